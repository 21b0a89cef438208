/*
 * Script side of the rotation curve. getValueAtTime and setKey convert between the stored
 * quaternions and Euler degrees. RegisterScriptMethods adds both after the base curve's methods.
 * setKey takes its key fields from ReadScriptKey, starting at argument 3.
 */
#include "sim/DIVAAnimCurveQuat.h"

DIVAAnimCurveQuat::DIVAAnimCurveQuat()
{
    DeclareTypeRecord<DIVAAnimCurveQuat, KeyframeCurve>(this);
}

// Script methods ------------------------------------------------------------------

int DIVAAnimCurveQuat::getValueAtTime(lua_State* L)
{
    LuaStackView view(L);
    DIVAAnimCurveQuat* self = ScriptSelf<DIVAAnimCurveQuat>(view, "UN");
    if (!self)
        return 0;
    float x, y, z;
    // A missing time argument reads as 0. The three angles come back as three separate Lua
    // numbers, not as a table.
    self->ValueAtTime(view.ReadFloat(2, 0.0f)).ToEulerDegrees(x, y, z);
    view.PushFloat(x);
    view.PushFloat(y);
    view.PushFloat(z);
    return 3;
}

int DIVAAnimCurveQuat::setKey(lua_State* L)
{
    LuaStackView view(L);
    DIVAAnimCurveQuat* self = ScriptSelf<DIVAAnimCurveQuat>(view, "UNNNN");
    if (!self)
        return 0;
    const ScriptKey key = ReadScriptKey(view, 3);
    Quaternion value;
    // The key's three values are taken as angles in degrees and stored as one quaternion.
    value.FromEulerDegrees(key.values[0], key.values[1], key.values[2]);
    self->SetKey(key.index, key.time, value, key.easeType, key.weight, L);
    return 0;
}

void DIVAAnimCurveQuat::RegisterScriptMethods(LuaStackView& view)
{
    // The base methods are registered first, so these two entries overwrite any base field of the
    // same name in the table on top.
    KeyframeCurve::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"getValueAtTime", &DIVAAnimCurveQuat::getValueAtTime},
        {"setKey", &DIVAAnimCurveQuat::setKey},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
