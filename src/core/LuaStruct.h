#pragma once
// The struct library for scripts: struct.pack, struct.unpack and struct.size
// convert between Lua values and binary strings laid out by a format.

#include <lua.hpp>

// Registers the table "struct" as a global and in package.loaded; leaves it
// on the stack.
int luaopen_struct(lua_State* L);
