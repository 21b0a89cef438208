#pragma once
// The smallest singleton class: one class function printing a fixed line.

#include "core/ScriptBinding.h"

class DIVAFooMgr : public virtual DIVALuaObject {
    DIVA_SINGLETON_CLASS(DIVAFooMgr)

public:
    DIVAFooMgr();

    void PublishScriptConstants(LuaStackView& view) override;

    static int singletonHello(lua_State* L);
};
