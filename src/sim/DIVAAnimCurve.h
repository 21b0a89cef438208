#pragma once
// A key-frame curve of numbers. Besides its node value it answers the value
// at any time, serves timers as their key source, and draws itself as a line
// strip into the graphics device's batch.

#include "sim/KeyframeCurve.h"

class DIVAAnimCurve : public TypedKeyframeCurve<float> {
    DIVA_FACTORY_CLASS(DIVAAnimCurve)

    DIVAAnimCurve();

    // The value at the curve's time attribute, evaluated afresh.
    float GetCurrentValue() const { return ValueAtTime(time_); }
    // `resolution` + 1 vertices (t, value, 0) for t from 0 to the length, as
    // one line strip in the device's current drawing state.
    void DrawLineStrip(uint32_t resolution) override;

    void RegisterScriptMethods(LuaStackView& view) override;

    static int getValueAtTime(lua_State* L);
    static int setKey(lua_State* L);
};
