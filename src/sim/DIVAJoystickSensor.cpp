/*
 * Reads a two-float vector from each joystick event, keeps it as the latest reading, hands it to
 * the sensor's callback, and lets scripts read it through getVector alongside the base sensor's
 * methods.
 */
#include "sim/DIVAJoystickSensor.h"

#include "sim/InputEvent.h"

DIVAJoystickSensor::DIVAJoystickSensor() : InputSensor(SENSOR_JOYSTICK)
{
    DeclareTypeRecord<DIVAJoystickSensor, InputSensor>(this);
}

void DIVAJoystickSensor::ParseEvent(StreamBase& stream)
{
    x_ = InputEvent::ReadF32(stream);
    y_ = InputEvent::ReadF32(stream);
    CallCallback({x_, y_});
}

// Script methods ------------------------------------------------------------------

int DIVAJoystickSensor::getVector(lua_State* L)
{
    // Returns no values when argument 1 is not this sensor; otherwise it returns x then y.
    LuaStackView view(L);
    DIVAJoystickSensor* self = ScriptSelf<DIVAJoystickSensor>(view, "U");
    if (!self)
        return 0;
    lua_pushnumber(L, self->x_);
    lua_pushnumber(L, self->y_);
    return 2;
}

void DIVAJoystickSensor::RegisterScriptMethods(LuaStackView& view)
{
    // The base methods go into the table first, so a same-named method registered here would
    // replace the base one.
    InputSensor::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"getVector", &DIVAJoystickSensor::getVector},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
