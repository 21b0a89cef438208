/*
 * Each number pushed is popped by lua_setfield into the table below it, so the stack ends
 * unchanged.
 */
#include "core/ScriptBinding.h"

void PublishConstants(LuaStackView& view, std::initializer_list<ScriptConstant> constants)
{
    lua_State* L = view.State();
    for (const ScriptConstant& constant : constants) {
        lua_pushnumber(L, constant.value);
        lua_setfield(L, -2, constant.name);
    }
}
