/*
 * Keeps an intrusive, doubly linked list of nodes through their previous_ and next_ fields, taking
 * a strong reference on each node while it is linked. Append and the insert functions go through
 * Link. Remove and Empty undo each link and release its reference. UpdatePass runs the scheduled
 * nodes in list order, then empties the list and returns every node to Idle.
 */
#include "sim/NodeUpdateList.h"

#include "sim/DIVANode.h"

NodeUpdateList::~NodeUpdateList()
{
    Empty();
}

void NodeUpdateList::Link(DIVANode* previous, DIVANode* node, DIVANode* next)
{
    // Each reference taken here is balanced by the release in Remove or Empty.
    static_cast<CountedObject*>(node)->AddStrongRef();
    node->previous_ = previous;
    node->next_ = next;
    if (previous)
        previous->next_ = node;
    else
        first_ = node;
    if (next)
        next->previous_ = node;
    else
        last_ = node;
}

void NodeUpdateList::Append(DIVANode* node)
{
    Link(last_, node, nullptr);
}

void NodeUpdateList::InsertBefore(DIVANode* anchor, DIVANode* node)
{
    // The anchor must be in the list; with no previous node, `node` becomes the first.
    Link(anchor->previous_, node, anchor);
}

void NodeUpdateList::InsertAfter(DIVANode* anchor, DIVANode* node)
{
    Link(anchor, node, anchor->next_);
}

void NodeUpdateList::Remove(DIVANode* node)
{
    if (node->previous_)
        node->previous_->next_ = node->next_;
    else
        first_ = node->next_;
    if (node->next_)
        node->next_->previous_ = node->previous_;
    else
        last_ = node->previous_;
    node->previous_ = nullptr;
    node->next_ = nullptr;
    static_cast<CountedObject*>(node)->DropStrongRef();
}

void NodeUpdateList::MoveAfter(DIVANode* anchor, DIVANode* node)
{
    // Remove drops the list's reference, so without this hold the node could be destroyed before
    // InsertAfter runs.
    StrongRef<DIVANode> hold(node);
    Remove(node);
    InsertAfter(anchor, node);
}

void NodeUpdateList::UpdatePass()
{
    // The next node is read after the update: it may have appended dependants.
    for (DIVANode* node = first_; node; node = node->next_) {
        if (node->state_ == NodeState::Scheduled)
            node->RunUpdate();
        // A node visited but not scheduled is still marked, and Empty then returns it to Idle.
        node->state_ = NodeState::Active;
    }
    Empty();
}

// Unlinked first, released after: a release may destroy a node, whose
// destructor must find no list around it.
void NodeUpdateList::Empty()
{
    DIVANode* node = first_;
    first_ = last_ = nullptr;
    while (node) {
        DIVANode* next = node->next_;
        node->previous_ = nullptr;
        node->next_ = nullptr;
        node->state_ = NodeState::Idle;
        static_cast<CountedObject*>(node)->DropStrongRef();
        node = next;
    }
}
