/*
 * Holds the single script callback each sensor shares: Lua sets it with setCallback, and
 * CallCallback runs it on the main Lua state with numeric arguments. It also registers the base
 * method and constants that subclasses extend.
 */
#include "sim/InputSensor.h"

#include "sim/ScriptNewUnsupported.h"

InputSensor::InputSensor(SensorType type) : sensorType(type)
{
    DeclareTypeRecord<InputSensor, DIVALuaObject>(this);
}

bool InputSensor::PushCallback(LuaStackView& view)
{
    if (!callback_.IsSet())
        return false;
    if (callback_.PushValue(view))
        return true;
    // After a failed push one value is popped before reporting false.
    lua_pop(view.State(), 1);
    return false;
}

void InputSensor::CallCallback(std::initializer_list<double> arguments)
{
    if (!callback_.IsSet())
        return;
    // The main-state view is only opened once a callback is known to be set.
    ScopedLuaStackView view = MainStackView();
    if (!PushCallback(view))
        return;
    for (double argument : arguments)
        lua_pushnumber(view.State(), argument);
    // Arguments go in order as Lua numbers, and no results are kept.
    view.CallWithTraceback(int(arguments.size()), 0);
}

int InputSensor::setCallback(lua_State* L)
{
    LuaStackView view(L);
    if (InputSensor* self = ScriptSelf<InputSensor>(view, "U"))
        self->callback_.Assign(view, 2, false);
    return 0;
}

void InputSensor::PublishScriptConstants(LuaStackView& view)
{
    PublishNewUnsupported(view);
}

void InputSensor::RegisterScriptMethods(LuaStackView& view)
{
    // Subclasses call this first, then add their own methods to the same table.
    static const luaL_Reg methods[] = {
        {"setCallback", &InputSensor::setCallback},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
