/*
 * Tracks a state word per key code for the keyboard sensor. Each event updates that key's word,
 * calls the script callback with the code, the down flag and the character, and records the key so
 * ResetFrameState can clear its pressed and released bits when the step ends. Scripts query the
 * words through four methods that share PushKeyBits, and the SHIFT, CONTROL and ALT codes are
 * published as constants.
 */
#include "sim/DIVAKeyboardSensor.h"

#include "sim/InputEvent.h"

DIVAKeyboardSensor::DIVAKeyboardSensor() : InputSensor(SENSOR_KEYBOARD)
{
    DeclareTypeRecord<DIVAKeyboardSensor, InputSensor>(this);
}

// A key pressed and released in one step reads pressed and released, not
// held. The callback runs also for a code outside the table.
void DIVAKeyboardSensor::ParseEvent(StreamBase& stream)
{
    const uint32_t key = InputEvent::ReadU32(stream);
    const bool down = InputEvent::ReadU8(stream) != 0;
    const char character = char(InputEvent::ReadU8(stream));
    const bool known = key < kKeyCount;
    // Computed before the update. It is true when the key already has a pressed or released bit
    // this step, which means the key is already in changed_. Each key is therefore listed at most
    // once per step, so changedCount_ stays within kKeyCount.
    const bool changed = known && (keys_[key] & (INPUT_PRESSED | INPUT_RELEASED)) != 0;
    if (known)
        keys_[key] = PressOrRelease(keys_[key], down);
    if (HasCallback()) {
        ScopedLuaStackView view = MainStackView();
        if (PushCallback(view)) {
            lua_pushnumber(view.State(), key);
            lua_pushboolean(view.State(), down);
            // A character of 0 is pushed as an empty string, not as a one-byte string holding 0.
            lua_pushlstring(view.State(), &character, character ? 1 : 0);
            view.CallWithTraceback(3, 0);
        }
    }
    if (known && !changed)
        changed_[changedCount_++] = key;
}

void DIVAKeyboardSensor::ResetFrameState()
{
    // Only the recorded keys are touched, and only their pressed and released bits are cleared, so
    // the other bits of a key that stays down carry over to later steps.
    for (uint32_t i = 0; i < changedCount_; ++i)
        keys_[changed_[i]] &= ~uint32_t(INPUT_PRESSED | INPUT_RELEASED);
    changedCount_ = 0;
}

bool DIVAKeyboardSensor::KeyState(uint32_t key, uint32_t& state) const
{
    if (key >= kKeyCount)
        return false;
    state = keys_[key];
    return true;
}

// Script methods ------------------------------------------------------------------

int DIVAKeyboardSensor::PushKeyBits(lua_State* L, uint32_t bit, bool set)
{
    LuaStackView view(L);
    DIVAKeyboardSensor* self = ScriptSelf<DIVAKeyboardSensor>(view, "U");
    if (!self)
        return 0;
    uint32_t state = 0;
    // Each byte of a string is a code below 256, so every lookup succeeds. For example, "AB"
    // pushes two booleans, one for code 65 and one for code 66.
    if (lua_type(L, 2) == LUA_TSTRING) {
        size_t length = 0;
        const char* keys = lua_tolstring(L, 2, &length);
        // Raises a Lua error with this message when the stack cannot hold one result per byte.
        luaL_checkstack(L, int(length), "too many keys");
        for (size_t i = 0; i < length; ++i) {
            self->KeyState(uint8_t(keys[i]), state);
            lua_pushboolean(L, ((state & bit) != 0) == set);
        }
        return int(length);
    }
    // A non-number argument, or a code of 259 or more, returns no values.
    if (lua_type(L, 2) != LUA_TNUMBER || !self->KeyState(view.ReadUInt32(2, 0), state))
        return 0;
    // For keyIsUp, set is false, so the answer is true when the held bit is clear.
    lua_pushboolean(L, ((state & bit) != 0) == set);
    return 1;
}

int DIVAKeyboardSensor::keyDown(lua_State* L) { return PushKeyBits(L, INPUT_PRESSED, true); }
int DIVAKeyboardSensor::keyIsDown(lua_State* L) { return PushKeyBits(L, INPUT_HELD, true); }
int DIVAKeyboardSensor::keyIsUp(lua_State* L) { return PushKeyBits(L, INPUT_HELD, false); }
int DIVAKeyboardSensor::keyUp(lua_State* L) { return PushKeyBits(L, INPUT_RELEASED, true); }

void DIVAKeyboardSensor::PublishScriptConstants(LuaStackView& view)
{
    InputSensor::PublishScriptConstants(view);
    PublishConstants(view, {{"SHIFT", SHIFT}, {"CONTROL", CONTROL}, {"ALT", ALT}});
}

void DIVAKeyboardSensor::RegisterScriptMethods(LuaStackView& view)
{
    InputSensor::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"keyDown", &DIVAKeyboardSensor::keyDown},
        {"keyIsDown", &DIVAKeyboardSensor::keyIsDown},
        {"keyIsUp", &DIVAKeyboardSensor::keyIsUp},
        {"keyUp", &DIVAKeyboardSensor::keyUp},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
