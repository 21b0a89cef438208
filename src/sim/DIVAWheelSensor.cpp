/*
 * Turns wheel payloads into a running total plus the latest delta, passes each delta to the
 * callback, and lets scripts read both values.
 */
#include "sim/DIVAWheelSensor.h"

#include "sim/InputEvent.h"

DIVAWheelSensor::DIVAWheelSensor() : InputSensor(SENSOR_WHEEL)
{
    DeclareTypeRecord<DIVAWheelSensor, InputSensor>(this);
}

void DIVAWheelSensor::ParseEvent(StreamBase& stream)
{
    // Only the last event of a step stays in delta_, while value_ adds all of them. Deltas 1 then
    // 2 in one step leave delta 2 and raise value by 3.
    delta_ = InputEvent::ReadF32(stream);
    value_ += delta_;
    CallCallback({delta_});
}

// Script methods ------------------------------------------------------------------

int DIVAWheelSensor::getValue(lua_State* L)
{
    LuaStackView view(L);
    DIVAWheelSensor* self = ScriptSelf<DIVAWheelSensor>(view, "U");
    if (!self)
        return 0;
    view.PushFloat(self->value_);
    return 1;
}

int DIVAWheelSensor::getDelta(lua_State* L)
{
    LuaStackView view(L);
    DIVAWheelSensor* self = ScriptSelf<DIVAWheelSensor>(view, "U");
    if (!self)
        return 0;
    view.PushFloat(self->delta_);
    return 1;
}

void DIVAWheelSensor::RegisterScriptMethods(LuaStackView& view)
{
    InputSensor::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"getValue", &DIVAWheelSensor::getValue},
        {"getDelta", &DIVAWheelSensor::getDelta},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
