#pragma once
// A timer that moves node attributes along ease curves: every update adds to
// each linked attribute the change of its eased value since the previous
// update, so drivers on one attribute sum and scripts may write it between
// them. A value link moves its attribute by a fixed total; a node link eases
// from the attribute's value at link time towards a source attribute's
// current value. Targets and sources are weak: a collected target disables
// its link, a collected source turns it into a value link.
//
// Links are sized once; an update allocates nothing.

#include <span>

#include "core/CountedObject.h"
#include "sim/DIVATimer.h"
#include "util/DynArray.h"

struct EaseDriverBinding {
    WeakObjectRef source;
    AttrId sourceAttr = ATTR_NONE;
    WeakObjectRef target;
    AttrId targetAttr = ATTR_NONE;
    float startValue = 0.0f;
    float endValue = 0.0f;
    uint32_t mode = 0;
};

class DIVAEaseDriver : public DIVATimer {
    DIVA_FACTORY_CLASS(DIVAEaseDriver)

    // One attribute of a scripted move or seek: its id and, for a move, the
    // default change; for a seek, the current value and the default goal.
    struct Delta {
        AttrId id;
        float change;
    };
    struct Goal {
        AttrId id;
        float current;
        float goal;
    };

    DIVAEaseDriver();

    void OnUpdate(float step) override;

    // Frees the links, then makes `count` empty ones. A count whose bytes do
    // not fit in 32 bits leaves none.
    void ReserveLinks(uint32_t count);
    uint32_t LinkCount() const { return links_.Count(); }
    void AssignLink(uint32_t index, DIVANode* target, AttrId attr, float change, uint32_t mode);
    void AssignNodeLink(uint32_t index, DIVANode* target, AttrId attr, DIVANode* source, AttrId sourceAttr,
                        uint32_t mode);

    // Value k is the number at argument first + k, else the default; for a
    // goal, minus the current value. When any is non-zero, the links become
    // one value link on `target` per non-zero value, in order. Answers the
    // number of links made.
    uint32_t ParseDeltas(LuaStackView& view, int first, DIVANode* target, uint32_t mode,
                         std::span<const Delta> deltas);
    uint32_t ParseGoals(LuaStackView& view, int first, DIVANode* target, uint32_t mode,
                        std::span<const Goal> goals);

    // A new driver with span [0, length], pushed onto the view; the caller
    // adds its links and then calls StartUnderRoot.
    static DIVAEaseDriver* PushNew(LuaStackView& view, float length);
    // Attached under the action manager's root with its pause cleared.
    void StartUnderRoot() { Start(nullptr); }
    // A started one-link driver, pushed: the nodes' moveAttr and seekAttr.
    static void PushAttrEase(LuaStackView& view, DIVANode* node, AttrId id, float delta, float length,
                             uint32_t mode);

    void RegisterScriptMethods(LuaStackView& view) override;

    static int reserveLinks(lua_State* L);
    static int setLink(lua_State* L);

private:
    template <class ValueOf>
    uint32_t AssignChanges(DIVANode* target, uint32_t mode, uint32_t count, ValueOf valueOf);

    DynArray<EaseDriverBinding> links_;
};
