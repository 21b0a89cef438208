/*
 * Button sensor. ParseEvent reads one byte per queued event, folds it into a word of held, pressed
 * and released flags, then calls the script callback with the new down state. ResetFrameState
 * clears the pressed and released bits before each step's events are parsed. So down and up report
 * only edges seen in the current step, while isDown and isUp follow the held bit.
 */
#include "sim/DIVAButtonSensor.h"

#include "sim/InputEvent.h"

DIVAButtonSensor::DIVAButtonSensor() : InputSensor(SENSOR_BUTTON)
{
    DeclareTypeRecord<DIVAButtonSensor, InputSensor>(this);
}

void DIVAButtonSensor::ParseEvent(StreamBase& stream)
{
    // Any nonzero byte counts as down.
    const bool down = InputEvent::ReadU8(stream) != 0;
    // The state is updated before the callback runs, so a callback that queries the sensor sees
    // the new state.
    state_ = PressOrRelease(state_, down);
    if (!HasCallback())
        return;
    ScopedLuaStackView view = MainStackView();
    if (PushCallback(view)) {
        lua_pushboolean(view.State(), down);
        // One argument, the down flag, and no results.
        view.CallWithTraceback(1, 0);
    }
}

void DIVAButtonSensor::ResetFrameState()
{
    // The held bit survives, so a button stays down across steps that bring no new events.
    state_ &= ~uint32_t(INPUT_PRESSED | INPUT_RELEASED);
}

// Script methods ------------------------------------------------------------------

int DIVAButtonSensor::down(lua_State* L)
{
    LuaStackView view(L);
    DIVAButtonSensor* self = ScriptSelf<DIVAButtonSensor>(view, "U");
    return self ? PushStateBit(L, self->state_, INPUT_PRESSED) : 0;
}

int DIVAButtonSensor::isDown(lua_State* L)
{
    LuaStackView view(L);
    DIVAButtonSensor* self = ScriptSelf<DIVAButtonSensor>(view, "U");
    return self ? PushStateBit(L, self->state_, INPUT_HELD) : 0;
}

int DIVAButtonSensor::isUp(lua_State* L)
{
    LuaStackView view(L);
    DIVAButtonSensor* self = ScriptSelf<DIVAButtonSensor>(view, "U");
    // Inverting the whole word makes isUp true exactly when the held bit is clear, the opposite of
    // isDown.
    return self ? PushStateBit(L, ~self->state_, INPUT_HELD) : 0;
}

int DIVAButtonSensor::up(lua_State* L)
{
    LuaStackView view(L);
    DIVAButtonSensor* self = ScriptSelf<DIVAButtonSensor>(view, "U");
    return self ? PushStateBit(L, self->state_, INPUT_RELEASED) : 0;
}

void DIVAButtonSensor::RegisterScriptMethods(LuaStackView& view)
{
    InputSensor::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"down", &DIVAButtonSensor::down},
        {"isDown", &DIVAButtonSensor::isDown},
        {"isUp", &DIVAButtonSensor::isUp},
        {"up", &DIVAButtonSensor::up},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
