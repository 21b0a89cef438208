#pragma once
// The pointer's position in window pixels.

#include "sim/InputSensor.h"

class DIVAPointerSensor : public InputSensor {
    DIVA_FACTORY_CLASS(DIVAPointerSensor)

    DIVAPointerSensor();

    void ParseEvent(StreamBase& stream) override;

    void RegisterScriptMethods(LuaStackView& view) override;

    static int getLoc(lua_State* L);

private:
    int32_t x_ = 0;
    int32_t y_ = 0;
};
