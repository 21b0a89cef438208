#pragma once
// A link between two nodes' attributes, on the source's outgoing list and the
// destination's incoming list at once. A link is active (its value is copied
// in the update pass) exactly when the source attribute has READ and the
// destination attribute has WRITE; a node link, a pure ordering dependency,
// has ATTR_NONE at both ends.

#include "sim/AttributeOp.h"

class DIVANode;

struct AttributeLink {
    DIVANode* source = nullptr;
    DIVANode* destination = nullptr;
    AttributeLink* nextOutgoing = nullptr;
    AttributeLink* nextIncoming = nullptr;
    AttrId sourceAttr = ATTR_NONE;
    AttrId destinationAttr = ATTR_NONE;
    bool active = false;

    void UpdateActive()
    {
        active = (sourceAttr & ATTR_READ) && (destinationAttr & ATTR_WRITE);
    }
    bool IsNodeLink() const { return destinationAttr == ATTR_NONE && sourceAttr == ATTR_NONE; }
};
