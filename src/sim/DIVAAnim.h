#pragma once
// A timer that drives node attributes from key-frame curves. Each link binds
// a curve to one attribute of a target node; every step writes the curve's
// value at the new time, or for a relative link adds the curve's change over
// the step, so several relative animations on one attribute add up. Targets
// are weak: a collected target only disables its links.

#include "core/CountedObject.h"
#include "sim/DIVATimer.h"
#include "util/DynArray.h"

class KeyframeCurve;

struct AnimCurveBinding {
    KeyframeCurve* curve = nullptr;  // held by the animation
    WeakObjectRef target;
    AttrId attr = 0;
    bool relative = false;
};

class DIVAAnim : public DIVATimer {
    DIVA_FACTORY_CLASS(DIVAAnim)

    DIVAAnim();
    ~DIVAAnim() override;

    void OnUpdate(float step) override;
    void ApplyLinks(float t0, float t1);
    // Absolute links only.
    void ApplyLinksAt(float t);
    // Ignored for an index beyond the links, no curve, or a target without
    // the attribute. The span ends at the longest curve bound so far.
    void BindLink(uint32_t index, KeyframeCurve* curve, DIVANode* target, AttrId attr, bool relative);
    // Releases every link's curve, then makes `count` empty links; a count
    // whose bytes do not fit in 32 bits leaves none.
    void ReserveLinks(uint32_t count);
    void ClearLinks();
    float AnimLength() const { return length_; }

    void RegisterScriptMethods(LuaStackView& view) override;

    static int apply(lua_State* L);
    static int getLength(lua_State* L);
    static int reserveLinks(lua_State* L);
    static int setLink(lua_State* L);

private:
    float length_ = 0.0f;
    DynArray<AnimCurveBinding> links_;
};
