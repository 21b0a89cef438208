/*
 * Script side of the vector curve. getValueAtTime returns one sample as three numbers, and setKey
 * builds a Vec3 key from the three values ReadScriptKey reads. RegisterScriptMethods puts both
 * over the base curve's methods.
 */
#include "sim/DIVAAnimCurveVec.h"

DIVAAnimCurveVec::DIVAAnimCurveVec()
{
    DeclareTypeRecord<DIVAAnimCurveVec, KeyframeCurve>(this);
}

// Script methods ------------------------------------------------------------------

int DIVAAnimCurveVec::getValueAtTime(lua_State* L)
{
    LuaStackView view(L);
    DIVAAnimCurveVec* self = ScriptSelf<DIVAAnimCurveVec>(view, "UN");
    if (!self)
        return 0;
    // The time defaults to 0 when argument 2 is absent. x, y and z are pushed in that order, so
    // the call returns three results.
    const Vec3 v = self->ValueAtTime(view.ReadFloat(2, 0.0f));
    view.PushFloat(v.x);
    view.PushFloat(v.y);
    view.PushFloat(v.z);
    return 3;
}

int DIVAAnimCurveVec::setKey(lua_State* L)
{
    LuaStackView view(L);
    DIVAAnimCurveVec* self = ScriptSelf<DIVAAnimCurveVec>(view, "UNNNN");
    if (!self)
        return 0;
    const ScriptKey key = ReadScriptKey(view, 3);
    // The key layout matches the rotation curve's, but the three values are used directly as
    // components, with no angle conversion.
    self->SetKey(key.index, key.time, Vec3{key.values[0], key.values[1], key.values[2]}, key.easeType, key.weight, L);
    return 0;
}

void DIVAAnimCurveVec::RegisterScriptMethods(LuaStackView& view)
{
    KeyframeCurve::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"getValueAtTime", &DIVAAnimCurveVec::getValueAtTime},
        {"setKey", &DIVAAnimCurveVec::setKey},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
