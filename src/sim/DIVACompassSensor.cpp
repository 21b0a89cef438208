/*
 * Compass sensor. Each event carries one 32-bit float heading, which replaces the stored value and
 * is passed to the script callback. getHeading returns the last heading parsed, or 0 before any
 * event.
 */
#include "sim/DIVACompassSensor.h"

#include "sim/InputEvent.h"

DIVACompassSensor::DIVACompassSensor() : InputSensor(SENSOR_COMPASS)
{
    DeclareTypeRecord<DIVACompassSensor, InputSensor>(this);
}

void DIVACompassSensor::ParseEvent(StreamBase& stream)
{
    // The heading is not reset per step, so it persists until the next event.
    heading_ = InputEvent::ReadF32(stream);
    CallCallback({heading_});
}

// Script methods ------------------------------------------------------------------

int DIVACompassSensor::getHeading(lua_State* L)
{
    LuaStackView view(L);
    DIVACompassSensor* self = ScriptSelf<DIVACompassSensor>(view, "U");
    if (!self)
        return 0;
    lua_pushnumber(L, self->heading_);
    return 1;
}

void DIVACompassSensor::RegisterScriptMethods(LuaStackView& view)
{
    InputSensor::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"getHeading", &DIVACompassSensor::getHeading},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
