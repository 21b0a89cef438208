/*
 * Implements DIVAFoo's script entry points. classHello is published as a class-level function and
 * instanceHello is registered as an instance method. instanceHello prints only when ScriptSelf
 * accepts the first argument against the spec "U".
 */
#include "core/DIVAFoo.h"

#include <cstdio>

DIVAFoo::DIVAFoo()
{
    DeclareTypeRecord<DIVAFoo, DIVALuaObject>(this);
}

int DIVAFoo::classHello(lua_State* L)
{
    std::printf("DIVAFoo class foo!\n");
    return 0;
}

int DIVAFoo::instanceHello(lua_State* L)
{
    LuaStackView view(L);
    if (ScriptSelf<DIVAFoo>(view, "U"))
        std::printf("DIVAFoo instance foo!\n");
    return 0;
}

void DIVAFoo::PublishScriptConstants(LuaStackView& view)
{
    static const luaL_Reg functions[] = {
        {"classHello", &DIVAFoo::classHello},
        {nullptr, nullptr},
    };
    // A null library name makes luaL_register add the functions to the table on top of the stack.
    luaL_register(view.State(), nullptr, functions);
}

// The common methods come from publication, which registers them first.
void DIVAFoo::RegisterScriptMethods(LuaStackView& view)
{
    static const luaL_Reg methods[] = {
        {"instanceHello", &DIVAFoo::instanceHello},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
