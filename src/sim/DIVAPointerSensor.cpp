#include "sim/DIVAPointerSensor.h"

#include "sim/InputEvent.h"

DIVAPointerSensor::DIVAPointerSensor() : InputSensor(SENSOR_POINTER)
{
    DeclareTypeRecord<DIVAPointerSensor, InputSensor>(this);
}

void DIVAPointerSensor::ParseEvent(StreamBase& stream)
{
    x_ = InputEvent::ReadI32(stream);
    y_ = InputEvent::ReadI32(stream);
    CallCallback({double(x_), double(y_)});
}

// Script methods ------------------------------------------------------------------

int DIVAPointerSensor::getLoc(lua_State* L)
{
    LuaStackView view(L);
    DIVAPointerSensor* self = ScriptSelf<DIVAPointerSensor>(view, "U");
    if (!self)
        return 0;
    lua_pushnumber(L, self->x_);
    lua_pushnumber(L, self->y_);
    return 2;
}

void DIVAPointerSensor::RegisterScriptMethods(LuaStackView& view)
{
    InputSensor::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"getLoc", &DIVAPointerSensor::getLoc},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
