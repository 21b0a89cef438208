#pragma once
// The base of every object whose state scripts reach as numbered attributes.
// Attributes are read and written through HandleAttrOp. Links copy a source
// attribute into a destination attribute whenever the destination updates;
// a node link only orders updates. A node that changes asks to be scheduled,
// and the per-context NodeUpdateList updates it in the next pass, after the
// nodes it depends on.
//
// Invariant: a node is Idle exactly when it is not in the update list.

#include <cstdint>
#include <initializer_list>

#include "core/ScriptBinding.h"
#include "sim/AttributeLink.h"
#include "sim/AttributeOp.h"

enum class NodeState : uint32_t {
    Idle = 0,       // not in the list
    Active = 1,     // in the list to order its dependants, or updated in this pass
    Scheduled = 2,  // in the list, to be updated
    Updating = 3,
};

class DIVANode : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVANode)

    DIVANode();
    ~DIVANode() override;

    virtual void OnNodeUpdate() {}
    // Answers true when the id is one of the class's attributes; a handled
    // operation stores the attribute's access bits in the record, also Check.
    virtual bool HandleAttrOp(AttrId id, AttributeOp& op, AttrOpCode code) { return false; }

    // Links.
    bool CheckAttribute(AttrId id);
    bool ReadLinkedValue(AttrId id, AttributeOp& op);
    AttributeLink* FindAttrLink(AttrId id) const;
    void LinkAttribute(AttrId destination, DIVANode* source, AttrId sourceId);
    void LinkNode(DIVANode* source);
    void ClearAttrLink(AttrId id);
    void UnlinkNode(DIVANode* source);
    void DetachLink(AttributeLink* link);

    // Scheduling.
    void RequestUpdate();
    void ActivateBefore(DIVANode* dependant);
    void KeepSourceBefore(DIVANode* source);
    void ForceUpdate();
    void CopyLinkedValues();
    void ScheduleDependents();
    // The state machine of one update: Scheduled -> Updating -> (pulled
    // values, OnNodeUpdate, dependants scheduled).
    void RunUpdate();

    // The float value of an attribute; false when the node has no such attribute.
    bool GetAttrFloat(AttrId id, float& value);
    // Breaks the attribute's link, sets it and schedules the node; false when
    // the node has no such attribute.
    bool SetAttrFloat(AttrId id, float value);

    NodeState State() const { return state_; }
    DIVANode* NextInList() const { return next_; }
    AttributeLink* IncomingLinks() const { return incoming_; }
    AttributeLink* OutgoingLinks() const { return outgoing_; }

    void RegisterScriptMethods(LuaStackView& view) override;

    // moveAttr and seekAttr push a started driver easing attribute `id` of
    // `node` by `delta` over `length` seconds. The driver class lives in the
    // scene layer, which installs the starter when it publishes the class;
    // until then both methods return nothing.
    using AttrEaseStarter = void (*)(LuaStackView& view, DIVANode* node, AttrId id, float delta, float length,
                                     uint32_t mode);
    static void SetAttrEaseStarter(AttrEaseStarter starter);

    static int clearAttrLink(lua_State* L);
    static int clearNodeLink(lua_State* L);
    static int forceUpdate(lua_State* L);
    static int getAttr(lua_State* L);
    static int getAttrLink(lua_State* L);
    static int moveAttr(lua_State* L);
    static int scheduleUpdate(lua_State* L);
    static int seekAttr(lua_State* L);
    static int setAttr(lua_State* L);
    static int setAttrLink(lua_State* L);
    static int setNodeLink(lua_State* L);

private:
    friend class NodeUpdateList;

    bool HasIncoming(const AttributeLink* link) const;
    void PushIncoming(AttributeLink* link);
    void PushOutgoing(AttributeLink* link);
    // Marks an idle dependant Scheduled at the tail, its idle sources ahead of it.
    static void ScheduleAtTail(DIVANode* node);

    AttributeLink* incoming_ = nullptr;
    AttributeLink* outgoing_ = nullptr;
    NodeState state_ = NodeState::Idle;
    DIVANode* previous_ = nullptr;
    DIVANode* next_ = nullptr;
};

// Publishes the full ids of an attribute space's indices 0, 1, ... under the
// names given in index order.
void PublishAttrIds(LuaStackView& view, uint32_t space, std::initializer_list<const char*> names);
