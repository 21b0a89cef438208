#pragma once
// Conversions between JSON text and Lua values through jansson. JSON null is
// the light userdata JSON_NULL, so nulls keep their places in arrays; a table
// with a length becomes an array, any other table an object.

#include "core/ScriptBinding.h"

class DIVAJsonParser : public virtual DIVALuaObject {
    DIVA_SINGLETON_CLASS(DIVAJsonParser)

    DIVAJsonParser();

    void PublishScriptConstants(LuaStackView& view) override;

    static int decode(lua_State* L);
    static int encode(lua_State* L);
};
