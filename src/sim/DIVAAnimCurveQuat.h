#pragma once
// A key-frame curve of rotations: stored as quaternions, given and reported
// as Euler angles in degrees, interpolated along the arc between two keys
// (never flipped to the shorter one).

#include "sim/KeyframeCurve.h"

class DIVAAnimCurveQuat : public TypedKeyframeCurve<Quaternion> {
    DIVA_FACTORY_CLASS(DIVAAnimCurveQuat)

    DIVAAnimCurveQuat();

    void RegisterScriptMethods(LuaStackView& view) override;

    static int getValueAtTime(lua_State* L);
    static int setKey(lua_State* L);
};
