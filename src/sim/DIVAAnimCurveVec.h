#pragma once
// A key-frame curve of 3-vectors, interpolated component by component.

#include "sim/KeyframeCurve.h"

class DIVAAnimCurveVec : public TypedKeyframeCurve<Vec3> {
    DIVA_FACTORY_CLASS(DIVAAnimCurveVec)

    DIVAAnimCurveVec();

    void RegisterScriptMethods(LuaStackView& view) override;

    static int getValueAtTime(lua_State* L);
    static int setKey(lua_State* L);
};
