#pragma once
// A script stream that encodes Base64 or deflates raw deflate data into
// another script stream, its target, which it holds while open. Closing
// writes the tail (Base64 padding, the end of the deflate stream).

#include "core/ScriptBinding.h"
#include "data/ScriptFilterStream.h"

class DIVAStreamWriter : public ScriptFilterStream {
    DIVA_FACTORY_CLASS(DIVAStreamWriter)

    static constexpr int kDefaultLevel = 9;
    static constexpr int kDefaultWindowBits = -15;

    DIVAStreamWriter();

    void PublishScriptConstants(LuaStackView& view) override;
    void RegisterScriptMethods(LuaStackView& view) override;

    static int openBase64(lua_State* L);
    static int openDeflate(lua_State* L);
};
