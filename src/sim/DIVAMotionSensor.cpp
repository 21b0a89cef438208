/*
 * Stores the three floats of each motion event as the latest level, forwards them to the sensor
 * callback, and lets scripts read them through getLevel alongside the base sensor methods.
 */
#include "sim/DIVAMotionSensor.h"

#include "sim/InputEvent.h"

DIVAMotionSensor::DIVAMotionSensor() : InputSensor(SENSOR_MOTION)
{
    DeclareTypeRecord<DIVAMotionSensor, InputSensor>(this);
}

void DIVAMotionSensor::ParseEvent(StreamBase& stream)
{
    x_ = InputEvent::ReadF32(stream);
    y_ = InputEvent::ReadF32(stream);
    z_ = InputEvent::ReadF32(stream);
    CallCallback({x_, y_, z_});
}

// Script methods ------------------------------------------------------------------

int DIVAMotionSensor::getLevel(lua_State* L)
{
    LuaStackView view(L);
    DIVAMotionSensor* self = ScriptSelf<DIVAMotionSensor>(view, "U");
    if (!self)
        return 0;
    // Pushes x, y and z in the order ParseEvent reads them; before any event all three read 0.
    lua_pushnumber(L, self->x_);
    lua_pushnumber(L, self->y_);
    lua_pushnumber(L, self->z_);
    return 3;
}

void DIVAMotionSensor::RegisterScriptMethods(LuaStackView& view)
{
    InputSensor::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"getLevel", &DIVAMotionSensor::getLevel},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
