/*
 * Keeps the latest three-axis reading. Each axis starts at 0 and is overwritten by every parsed
 * event.
 */
#pragma once
// A motion sensor's level on three axes.

#include "sim/InputSensor.h"

class DIVAMotionSensor : public InputSensor {
    DIVA_FACTORY_CLASS(DIVAMotionSensor)

    DIVAMotionSensor();

    void ParseEvent(StreamBase& stream) override;

    void RegisterScriptMethods(LuaStackView& view) override;

    static int getLevel(lua_State* L);

private:
    float x_ = 0;
    float y_ = 0;
    float z_ = 0;
};
