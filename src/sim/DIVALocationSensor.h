#pragma once
// A location source: three coordinates in double precision and three
// further values.

#include "sim/InputSensor.h"

class DIVALocationSensor : public InputSensor {
    DIVA_FACTORY_CLASS(DIVALocationSensor)

    DIVALocationSensor();

    void ParseEvent(StreamBase& stream) override;

    void RegisterScriptMethods(LuaStackView& view) override;

    static int getLocation(lua_State* L);

private:
    double c1_ = 0;
    double c2_ = 0;
    double c3_ = 0;
    float f1_ = 0;
    float f2_ = 0;
    float f3_ = 0;
};
