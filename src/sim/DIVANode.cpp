/*
 * Keeps each node's incoming and outgoing links as two singly linked lists threaded through shared
 * AttributeLink records. It orders updates in the registered NodeUpdateList so that sources run
 * before their dependants. RequestUpdate marks a node Scheduled, appending it at the tail if it
 * was Idle and pulling its Idle sources in ahead of it as Active. RunUpdate copies the linked
 * values in, calls OnNodeUpdate, and schedules the link destinations. The script methods wrap
 * attribute reads, writes, links and eased drivers; starting a driver goes through a starter
 * installed from outside.
 */
#include "sim/DIVANode.h"

#include "core/DIVALogMgr.h"
#include "sim/NodeUpdateList.h"
#include "util/EaseCurve.h"

namespace {

// Returns null when no NodeUpdateList is registered; the scheduling helpers that use the list then
// return early.
NodeUpdateList* UpdateList() { return RegistryHas<NodeUpdateList>() ? Registry<NodeUpdateList>() : nullptr; }

// Unlinks `link` from the list starting at `head`, through the `next` member.
void RemoveFromList(AttributeLink*& head, AttributeLink* link, AttributeLink* AttributeLink::*next)
{
    // Walks a pointer to each link slot, so the head and inner links are unlinked the same way; a
    // link that is not in the list is left alone.
    for (AttributeLink** at = &head; *at; at = &((*at)->*next)) {
        if (*at == link) {
            *at = link->*next;
            link->*next = nullptr;
            return;
        }
    }
}

}  // namespace

DIVANode::DIVANode()
{
    DeclareTypeRecord<DIVANode, DIVALuaObject>(this);
}

// The nodes at the other ends lose their links and are not scheduled.
DIVANode::~DIVANode()
{
    // Each link is removed from the other node's list before it is deleted, so that node is not
    // left pointing at freed memory.
    while (AttributeLink* link = incoming_) {
        incoming_ = link->nextIncoming;
        RemoveFromList(link->source->outgoing_, link, &AttributeLink::nextOutgoing);
        delete link;
    }
    while (AttributeLink* link = outgoing_) {
        outgoing_ = link->nextOutgoing;
        RemoveFromList(link->destination->incoming_, link, &AttributeLink::nextIncoming);
        delete link;
    }
}

// Links ---------------------------------------------------------------------------

bool DIVANode::CheckAttribute(AttrId id)
{
    if (id == ATTR_NONE)
        return false;
    AttributeOp op;
    // The answer comes from the access bits that HandleAttrOp stores, not from its return value.
    HandleAttrOp(id, op, ATTR_OP_CHECK);
    return op.accessFlags != 0;
}

bool DIVANode::ReadLinkedValue(AttrId id, AttributeOp& op)
{
    for (AttributeLink* link = incoming_; link; link = link->nextIncoming) {
        // Only the first matching link whose source attribute carries ATTR_READ is used; op then
        // holds the source's value.
        if (SameAttr(link->destinationAttr, id) && (link->sourceAttr & ATTR_READ)) {
            link->source->HandleAttrOp(link->sourceAttr, op, ATTR_OP_GET);
            return true;
        }
    }
    return false;
}

AttributeLink* DIVANode::FindAttrLink(AttrId id) const
{
    for (AttributeLink* link = incoming_; link; link = link->nextIncoming) {
        if (SameAttr(link->destinationAttr, id))
            return link;
    }
    return nullptr;
}

void DIVANode::PushIncoming(AttributeLink* link)
{
    link->nextIncoming = incoming_;
    incoming_ = link;
}

void DIVANode::PushOutgoing(AttributeLink* link)
{
    link->nextOutgoing = outgoing_;
    outgoing_ = link;
}

void DIVANode::DetachLink(AttributeLink* link)
{
    // A link whose source is this node comes off the outgoing list; any other link comes off the
    // incoming list.
    if (link->source == this)
        RemoveFromList(outgoing_, link, &AttributeLink::nextOutgoing);
    else
        RemoveFromList(incoming_, link, &AttributeLink::nextIncoming);
    link->UpdateActive();
}

void DIVANode::LinkAttribute(AttrId d, DIVANode* s, AttrId a)
{
    if (d == ATTR_NONE)
        return;
    AttributeOp op;
    // A missing source, an ATTR_NONE source id, or an attribute the source lacks turns the call
    // into unlinking d.
    if (!s || a == ATTR_NONE || !s->CheckAttribute(a)) {
        HandleAttrOp(d, op, ATTR_OP_CHECK);
        ClearAttrLink(d);
        return;
    }
    HandleAttrOp(d, op, ATTR_OP_CHECK);
    // Ids are stored with their access bits OR-ed in, and DIVAScriptNode's HandleAttrOp masks them
    // off again to get the index.
    const AttrId full = d | op.accessFlags;
    op.Clear();
    s->HandleAttrOp(a, op, ATTR_OP_CHECK);
    const AttrId fullSource = a | op.accessFlags;

    // An existing link into d is reused. If it came from another node, it moves onto s's outgoing
    // list and keeps its place in this node's incoming list.
    AttributeLink* link = FindAttrLink(full);
    if (link) {
        if (link->source != s) {
            link->source->DetachLink(link);
            s->PushOutgoing(link);
        }
    } else {
        link = new AttributeLink;
        link->destination = this;
        link->destinationAttr = full;
        s->PushOutgoing(link);
        PushIncoming(link);
    }
    link->source = s;
    link->sourceAttr = fullSource;
    link->UpdateActive();
    // Reorders the update list so that s still runs before this node after the relink.
    KeepSourceBefore(s);
}

void DIVANode::LinkNode(DIVANode* s)
{
    if (!s || s == this)
        return;
    // Node links are the ones with destinationAttr ATTR_NONE; finding one from s already makes the
    // call a no-op.
    for (AttributeLink* link = incoming_; link; link = link->nextIncoming) {
        if (link->source == s && link->destinationAttr == ATTR_NONE)
            return;
    }
    auto* link = new AttributeLink;
    link->source = s;
    link->destination = this;
    s->PushOutgoing(link);
    PushIncoming(link);
    KeepSourceBefore(s);
}

// The kept links are put back in reverse order, as the walk finds them.
void DIVANode::ClearAttrLink(AttrId id)
{
    AttributeLink* kept = nullptr;
    uint32_t removed = 0;
    // Links are popped off the head one at a time. Matches are freed and the rest are pushed onto
    // kept. For example, if A, B, C is the list and B matches, the list becomes C, A.
    while (AttributeLink* link = incoming_) {
        incoming_ = link->nextIncoming;
        if (SameAttr(link->destinationAttr, id)) {
            RemoveFromList(link->source->outgoing_, link, &AttributeLink::nextOutgoing);
            delete link;
            ++removed;
        } else {
            link->nextIncoming = kept;
            kept = link;
        }
    }
    incoming_ = kept;
    // Schedules an update only when a link was removed, so clearing an attribute that has no link
    // costs nothing.
    if (removed)
        RequestUpdate();
}

void DIVANode::UnlinkNode(DIVANode* s)
{
    AttributeLink* kept = nullptr;
    while (AttributeLink* link = incoming_) {
        incoming_ = link->nextIncoming;
        // Attribute links from s stay in place; only node links are removed, and no update is
        // requested.
        if (link->destinationAttr == ATTR_NONE && link->source == s) {
            RemoveFromList(s->outgoing_, link, &AttributeLink::nextOutgoing);
            delete link;
        } else {
            link->nextIncoming = kept;
            kept = link;
        }
    }
    incoming_ = kept;
}

// Scheduling ----------------------------------------------------------------------

void DIVANode::ScheduleAtTail(DIVANode* node)
{
    NodeUpdateList* list = UpdateList();
    if (!list)
        return;
    // Only an Idle node is appended, so a node already in the list keeps its place and is just
    // marked Scheduled. Its Idle sources are inserted before it as Active.
    if (node->state_ == NodeState::Idle) {
        node->state_ = NodeState::Scheduled;
        list->Append(node);
        for (AttributeLink* link = node->incoming_; link; link = link->nextIncoming)
            link->source->ActivateBefore(node);
    }
    node->state_ = NodeState::Scheduled;
}

void DIVANode::RequestUpdate()
{
    // Requests are ignored while the node is Updating, because RunUpdate sets it Active at its end
    // and any Scheduled mark set now would be lost.
    if (state_ == NodeState::Updating)
        return;
    ScheduleAtTail(this);
}

void DIVANode::ActivateBefore(DIVANode* dependant)
{
    NodeUpdateList* list = UpdateList();
    // Only Idle nodes are inserted, and each is marked Active before the recursion, so the walk
    // stops at nodes already in the list, cycles included.
    if (state_ != NodeState::Idle || !list)
        return;
    list->InsertBefore(dependant, this);
    state_ = NodeState::Active;
    for (AttributeLink* link = incoming_; link; link = link->nextIncoming)
        link->source->ActivateBefore(this);
}

void DIVANode::KeepSourceBefore(DIVANode* s)
{
    NodeUpdateList* list = UpdateList();
    if (state_ == NodeState::Idle || !list)
        return;
    // An Idle source is simply pulled in ahead of this node. Otherwise the walk back from s looks
    // for this node; finding it means s sits after this node, so s is moved behind it unless this
    // node is mid-update.
    if (s->state_ == NodeState::Idle) {
        s->ActivateBefore(this);
        return;
    }
    for (DIVANode* node = s->previous_; node; node = node->previous_) {
        if (node == this) {
            if (state_ != NodeState::Updating)
                list->MoveAfter(s, this);
            return;
        }
    }
}

void DIVANode::CopyLinkedValues()
{
    AttributeOp op;
    AttributeLink* link = incoming_;
    while (link) {
        // A source that is still Scheduled is updated first, so the value pulled is from this
        // pass.
        if (link->active && link->source->state_ == NodeState::Scheduled) {
            link->source->ForceUpdate();
            // The source's callbacks may have unlinked this very link.
            if (!HasIncoming(link)) {
                // Restarts at the head. Links already copied are copied again, but their sources
                // are no longer Scheduled, so they are not rerun.
                link = incoming_;
                continue;
            }
        }
        if (link->active) {
            link->source->HandleAttrOp(link->sourceAttr, op, ATTR_OP_GET);
            HandleAttrOp(link->destinationAttr, op, ATTR_OP_SET);
        }
        link = link->nextIncoming;
    }
}

bool DIVANode::HasIncoming(const AttributeLink* wanted) const
{
    for (AttributeLink* link = incoming_; link; link = link->nextIncoming) {
        if (link == wanted)
            return true;
    }
    return false;
}

void DIVANode::ScheduleDependents()
{
    for (AttributeLink* link = outgoing_; link; link = link->nextOutgoing) {
        // An Updating destination is skipped; marking it Scheduled would be overwritten when its
        // RunUpdate sets Active.
        if (link->destination->state_ != NodeState::Updating)
            ScheduleAtTail(link->destination);
    }
}

void DIVANode::RunUpdate()
{
    // Set before copying, so that requests made by sources forced during the copy, or by
    // OnNodeUpdate, do not reschedule this node.
    state_ = NodeState::Updating;
    CopyLinkedValues();
    OnNodeUpdate();
    ScheduleDependents();
    state_ = NodeState::Active;
}

// A node outside the list stays Idle: marking it Active would keep every
// later request from putting it in the list.
void DIVANode::ForceUpdate()
{
    // Only a Scheduled node runs now; an Active or Updating node is left Active, the state
    // RunUpdate ends in.
    if (state_ == NodeState::Scheduled)
        RunUpdate();
    else if (state_ != NodeState::Idle)
        state_ = NodeState::Active;
}

bool DIVANode::GetAttrFloat(AttrId id, float& value)
{
    AttributeOp op;
    HandleAttrOp(id, op, ATTR_OP_GET);
    if (!op.accessFlags)
        return false;
    value = op.GetFloat(0.0f);
    return true;
}

bool DIVANode::SetAttrFloat(AttrId id, float value)
{
    if (!CheckAttribute(id))
        return false;
    // Setting a value directly breaks any incoming link first; otherwise the next update would
    // copy the source's value over it.
    ClearAttrLink(id);
    AttributeOp op;
    op.SetFloat(value);
    HandleAttrOp(id, op, ATTR_OP_SET);
    RequestUpdate();
    return true;
}

void PublishAttrIds(LuaStackView& view, uint32_t space, std::initializer_list<const char*> names)
{
    uint32_t index = 0;
    for (const char* name : names)
        view.WriteFieldUnsigned(name, PackAttrId(space, index++));
}

// Script methods ------------------------------------------------------------------

namespace {

DIVANode* NodeArgument(LuaStackView& view, int index) { return view.GetObject<DIVANode>(index); }

int AttributeNotFound(lua_State* L)
{
    LogById(L, DIVANode_AttributeNotFound);
    return 0;
}

DIVANode::AttrEaseStarter attrEaseStarter = nullptr;

// moveAttr and seekAttr have no immediate form: a length of 0 gives a driver
// that stops at its first update without moving the attribute.
int PushAttrDriver(LuaStackView& view, DIVANode* node, AttrId id, float delta)
{
    if (!attrEaseStarter)
        return 0;
    // Argument 4 is the length in seconds, default 0, and argument 5 is the ease mode, default
    // EaseType::SMOOTH.
    attrEaseStarter(view, node, id, delta, view.ReadFloat(4, 0.0f), view.ReadUInt32(5, EaseType::SMOOTH));
    return 1;
}

}  // namespace

void DIVANode::SetAttrEaseStarter(AttrEaseStarter starter)
{
    attrEaseStarter = starter;
}

int DIVANode::clearAttrLink(lua_State* L)
{
    LuaStackView view(L);
    if (DIVANode* self = ScriptSelf<DIVANode>(view, "UN"))
        self->ClearAttrLink(view.ReadUInt32(2, 0));
    return 0;
}

int DIVANode::clearNodeLink(lua_State* L)
{
    LuaStackView view(L);
    DIVANode* self = ScriptSelf<DIVANode>(view, "UU");
    // Argument 2 is read only when self is valid; a non-node argument makes the call do nothing.
    DIVANode* source = self ? NodeArgument(view, 2) : nullptr;
    if (source)
        self->UnlinkNode(source);
    return 0;
}

int DIVANode::forceUpdate(lua_State* L)
{
    LuaStackView view(L);
    if (DIVANode* self = ScriptSelf<DIVANode>(view, "U")) {
        self->RequestUpdate();
        // RequestUpdate first turns an Idle or Active node Scheduled, so ForceUpdate then runs it
        // at once.
        self->ForceUpdate();
    }
    return 0;
}

int DIVANode::getAttr(lua_State* L)
{
    LuaStackView view(L);
    DIVANode* self = ScriptSelf<DIVANode>(view, "UN");
    if (!self)
        return 0;
    float value = 0.0f;
    if (!self->GetAttrFloat(view.ReadUInt32(2, 0), value))
        return AttributeNotFound(L);
    view.PushFloat(value);
    return 1;
}

int DIVANode::getAttrLink(lua_State* L)
{
    LuaStackView view(L);
    DIVANode* self = ScriptSelf<DIVANode>(view, "UN");
    AttributeLink* link = self ? self->FindAttrLink(view.ReadUInt32(2, 0)) : nullptr;
    if (!link || !link->source)
        return 0;
    view.PushObject(link->source);
    // With sourceAttr ATTR_NONE only the source node is returned; otherwise the source id is
    // returned too, with its access bits included.
    if (link->sourceAttr == ATTR_NONE)
        return 1;
    view.PushUInt(link->sourceAttr);
    return 2;
}

int DIVANode::moveAttr(lua_State* L)
{
    LuaStackView view(L);
    DIVANode* self = ScriptSelf<DIVANode>(view, "UNNN");
    if (!self)
        return 0;
    const AttrId id = view.ReadUInt32(2, 0);
    if (!self->CheckAttribute(id))
        return AttributeNotFound(L);
    return PushAttrDriver(view, self, id, view.ReadFloat(3, 0.0f));
}

int DIVANode::scheduleUpdate(lua_State* L)
{
    LuaStackView view(L);
    if (DIVANode* self = ScriptSelf<DIVANode>(view, "U"))
        self->RequestUpdate();
    return 0;
}

int DIVANode::seekAttr(lua_State* L)
{
    LuaStackView view(L);
    DIVANode* self = ScriptSelf<DIVANode>(view, "UNNN");
    if (!self)
        return 0;
    const AttrId id = view.ReadUInt32(2, 0);
    if (!self->CheckAttribute(id))
        return AttributeNotFound(L);
    float current = 0.0f;
    if (!self->GetAttrFloat(id, current))
        return 0;
    // seekAttr turns a target into a delta. For example, a target of 10 from a current value of 4
    // gives a driver that moves by 6.
    return PushAttrDriver(view, self, id, view.ReadFloat(3, 0.0f) - current);
}

int DIVANode::setAttr(lua_State* L)
{
    LuaStackView view(L);
    DIVANode* self = ScriptSelf<DIVANode>(view, "UNN");
    if (self && !self->SetAttrFloat(view.ReadUInt32(2, 0), view.ReadFloat(3, 0.0f)))
        return AttributeNotFound(L);
    return 0;
}

int DIVANode::setAttrLink(lua_State* L)
{
    LuaStackView view(L);
    DIVANode* self = ScriptSelf<DIVANode>(view, "UNU");
    DIVANode* source = self ? NodeArgument(view, 3) : nullptr;
    if (!source)
        return 0;
    const AttrId id = view.ReadUInt32(2, 0);
    // The source id defaults to the destination id, which links attributes that have the same
    // number.
    const AttrId sourceId = view.ReadUInt32(4, id);
    if (!source->CheckAttribute(sourceId))
        return AttributeNotFound(L);
    self->LinkAttribute(id, source, sourceId);
    // Scheduled so that the new link's value is copied in on the next pass.
    self->RequestUpdate();
    return 0;
}

int DIVANode::setNodeLink(lua_State* L)
{
    LuaStackView view(L);
    DIVANode* self = ScriptSelf<DIVANode>(view, "UU");
    if (DIVANode* source = self ? NodeArgument(view, 2) : nullptr)
        self->LinkNode(source);
    return 0;
}

void DIVANode::RegisterScriptMethods(LuaStackView& view)
{
    static const luaL_Reg methods[] = {
        {"clearAttrLink", &DIVANode::clearAttrLink},
        {"clearNodeLink", &DIVANode::clearNodeLink},
        {"forceUpdate", &DIVANode::forceUpdate},
        {"getAttr", &DIVANode::getAttr},
        {"getAttrLink", &DIVANode::getAttrLink},
        {"moveAttr", &DIVANode::moveAttr},
        {"scheduleUpdate", &DIVANode::scheduleUpdate},
        {"seekAttr", &DIVANode::seekAttr},
        {"setAttr", &DIVANode::setAttr},
        {"setAttrLink", &DIVANode::setAttrLink},
        {"setNodeLink", &DIVANode::setNodeLink},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
