/*
 * Reads three doubles and three floats from each location event and keeps them as the latest
 * reading. It passes them to the callback, and getLocation pushes them to scripts, in the same
 * interleaved order: the first two doubles, the first float, the third double, then the last two
 * floats.
 */
#include "sim/DIVALocationSensor.h"

#include "sim/InputEvent.h"

DIVALocationSensor::DIVALocationSensor() : InputSensor(SENSOR_LOCATION)
{
    DeclareTypeRecord<DIVALocationSensor, InputSensor>(this);
}

void DIVALocationSensor::ParseEvent(StreamBase& stream)
{
    c1_ = InputEvent::ReadF64(stream);
    c2_ = InputEvent::ReadF64(stream);
    c3_ = InputEvent::ReadF64(stream);
    f1_ = InputEvent::ReadF32(stream);
    f2_ = InputEvent::ReadF32(stream);
    f3_ = InputEvent::ReadF32(stream);
    // This order differs from the read order. getLocation pushes the same sequence, so the
    // callback and scripts see the values in matching positions.
    CallCallback({c1_, c2_, f1_, c3_, f2_, f3_});
}

// Script methods ------------------------------------------------------------------

int DIVALocationSensor::getLocation(lua_State* L)
{
    LuaStackView view(L);
    DIVALocationSensor* self = ScriptSelf<DIVALocationSensor>(view, "U");
    if (!self)
        return 0;
    lua_pushnumber(L, self->c1_);
    lua_pushnumber(L, self->c2_);
    lua_pushnumber(L, self->f1_);
    lua_pushnumber(L, self->c3_);
    lua_pushnumber(L, self->f2_);
    lua_pushnumber(L, self->f3_);
    return 6;
}

void DIVALocationSensor::RegisterScriptMethods(LuaStackView& view)
{
    InputSensor::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"getLocation", &DIVALocationSensor::getLocation},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
