/*
 * Implements DIVAFooMgr's one script function, singletonHello, which prints a fixed line.
 * PublishScriptConstants adds it to the table on top of the Lua stack.
 */
#include "core/DIVAFooMgr.h"

#include <cstdio>

DIVAFooMgr::DIVAFooMgr()
{
    DeclareTypeRecord<DIVAFooMgr, DIVALuaObject>(this);
}

int DIVAFooMgr::singletonHello(lua_State* L)
{
    std::printf("DIVAFooMgr singleton foo!\n");
    return 0;
}

void DIVAFooMgr::PublishScriptConstants(LuaStackView& view)
{
    static const luaL_Reg functions[] = {
        {"singletonHello", &DIVAFooMgr::singletonHello},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, functions);
}
