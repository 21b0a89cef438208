/*
 * Holds the last x and y read from the event stream; both read 0 until the first event arrives.
 */
#pragma once
// A joystick's vector.

#include "sim/InputSensor.h"

class DIVAJoystickSensor : public InputSensor {
    DIVA_FACTORY_CLASS(DIVAJoystickSensor)

    DIVAJoystickSensor();

    void ParseEvent(StreamBase& stream) override;

    void RegisterScriptMethods(LuaStackView& view) override;

    static int getVector(lua_State* L);

private:
    float x_ = 0;
    float y_ = 0;
};
