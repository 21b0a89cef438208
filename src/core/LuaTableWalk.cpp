/*
 * Helpers for walks over Lua values: a protected tostring with a fallback text, and a flat key and
 * value copy of a table.
 */
#include "core/LuaTableWalk.h"

#include <lua.hpp>

#include "core/LuaStackView.h"

std::string ToStringProtected(lua_State* L, int index, const char* fallback)
{
    index = LuaStackView(L).NormalizeIndex(index);
    lua_getglobal(L, "tostring");
    lua_pushvalue(L, index);
    std::string text = fallback;
    if (lua_pcall(L, 1, 1, 0) == 0 && lua_type(L, -1) == LUA_TSTRING)
        text = lua_tostring(L, -1);
    lua_pop(L, 1);
    return text;
}

int PushEntryCopy(lua_State* L, int table)
{
    table = LuaStackView(L).NormalizeIndex(table);
    lua_newtable(L);
    int copy = lua_gettop(L);
    int count = 0;
    lua_pushnil(L);
    while (lua_next(L, table)) {
        // The key copy goes to 2n+1 and the value to 2n+2, so the original key stays on the stack
        // for the next lua_next.
        lua_pushvalue(L, -2);
        lua_rawseti(L, copy, 2 * count + 1);
        lua_rawseti(L, copy, 2 * count + 2);
        ++count;
    }
    return count;
}
