#pragma once
// The smallest factory class: one class function and one instance method,
// each printing a fixed line, so scripts can see that publication, object
// creation, method dispatch and argument checks work.

#include "core/ScriptBinding.h"

class DIVAFoo : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAFoo)

public:
    DIVAFoo();

    void PublishScriptConstants(LuaStackView& view) override;
    void RegisterScriptMethods(LuaStackView& view) override;

    static int classHello(lua_State* L);
    static int instanceHello(lua_State* L);
};
