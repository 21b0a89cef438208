/*
 * The button's state lives as bit flags in one word. ParseEvent sets them from events and
 * ResetFrameState clears the per-step ones, while each of the four script functions reads a single
 * bit.
 */
#pragma once
// A button: held, and pressed or released during this step.

#include "sim/InputSensor.h"

class DIVAButtonSensor : public InputSensor {
    DIVA_FACTORY_CLASS(DIVAButtonSensor)

    DIVAButtonSensor();

    void ParseEvent(StreamBase& stream) override;
    void ResetFrameState() override;

    uint32_t State() const { return state_; }

    void RegisterScriptMethods(LuaStackView& view) override;

    static int down(lua_State* L);
    static int isDown(lua_State* L);
    static int isUp(lua_State* L);
    static int up(lua_State* L);

private:
    uint32_t state_ = 0;
};
