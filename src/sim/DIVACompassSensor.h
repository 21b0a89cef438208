/*
 * Holds the latest heading read by ParseEvent and returns it to scripts through getHeading.
 */
#pragma once
// A compass heading.

#include "sim/InputSensor.h"

class DIVACompassSensor : public InputSensor {
    DIVA_FACTORY_CLASS(DIVACompassSensor)

    DIVACompassSensor();

    void ParseEvent(StreamBase& stream) override;

    void RegisterScriptMethods(LuaStackView& view) override;

    static int getHeading(lua_State* L);

private:
    float heading_ = 0;
};
