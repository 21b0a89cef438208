#pragma once
// A script stream that decodes Base64 or inflates raw deflate data read from
// another script stream, its target, which it holds while open.

#include "core/ScriptClassHolder.h"
#include "data/ScriptableStream.h"

class DIVAStreamReader : public ScriptableStream {
    DIVA_FACTORY_CLASS(DIVAStreamReader)

    static constexpr int kDefaultWindowBits = -15;

    DIVAStreamReader();
    ~DIVAStreamReader() override;

    void Close();

    void PublishScriptConstants(LuaStackView& view) override;
    void RegisterScriptMethods(LuaStackView& view) override;

    static int openBase64(lua_State* L);
    static int openDeflate(lua_State* L);
    static int close(lua_State* L);

private:
    FilterLink link_;
};
