#pragma once
// A script stream that decodes Base64 or inflates raw deflate data read from
// another script stream, its target, which it holds while open.

#include "core/ScriptBinding.h"
#include "data/ScriptFilterStream.h"

class DIVAStreamReader : public ScriptFilterStream {
    DIVA_FACTORY_CLASS(DIVAStreamReader)

    static constexpr int kDefaultWindowBits = -15;

    DIVAStreamReader();

    void PublishScriptConstants(LuaStackView& view) override;
    void RegisterScriptMethods(LuaStackView& view) override;

    static int openBase64(lua_State* L);
    static int openDeflate(lua_State* L);
};
