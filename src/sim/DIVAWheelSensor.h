#pragma once
// A scroll wheel: the sum of every delta so far, and the last delta of this step.

#include "sim/InputSensor.h"

class DIVAWheelSensor : public InputSensor {
    DIVA_FACTORY_CLASS(DIVAWheelSensor)

    DIVAWheelSensor();

    void ParseEvent(StreamBase& stream) override;
    void ResetFrameState() override { delta_ = 0.0f; }

    float Value() const { return value_; }
    float Delta() const { return delta_; }

    void RegisterScriptMethods(LuaStackView& view) override;

    static int getValue(lua_State* L);
    static int getDelta(lua_State* L);

private:
    float value_ = 0.0f;
    float delta_ = 0.0f;
};
