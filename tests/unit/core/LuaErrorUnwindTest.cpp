#include <gtest/gtest.h>

#include <string>

#include <lua.hpp>

namespace {

bool gGuardDestroyed = false;

struct DestructionFlag {
    ~DestructionFlag() { gGuardDestroyed = true; }
};

int RaiseWithLocalObject(lua_State* L)
{
    DestructionFlag guard;
    return luaL_error(L, "raised with a live local");
}

// Lua is linked in its C++ build so that an error raised in a C function
// unwinds the function's locals instead of jumping over their destructors.
TEST(LuaErrorUnwind, RunsDestructorsOfCFunctionLocals)
{
    lua_State* L = luaL_newstate();
    gGuardDestroyed = false;
    lua_pushcfunction(L, RaiseWithLocalObject);
    ASSERT_EQ(lua_pcall(L, 0, 0, 0), LUA_ERRRUN);
    EXPECT_TRUE(gGuardDestroyed);
    EXPECT_NE(std::string(lua_tostring(L, -1)).find("raised with a live local"), std::string::npos);
    lua_close(L);
}

} // namespace
