#include "data/DIVAStreamReader.h"

#include "util/Base64DecodeStream.h"
#include "util/InflateStream.h"

DIVAStreamReader::DIVAStreamReader()
{
    DeclareTypeRecord<DIVAStreamReader, ScriptFilterStream>(this);
}

// Script face ------------------------------------------------------------------

int DIVAStreamReader::openBase64(lua_State* L)
{
    LuaStackView view(L);
    DIVAStreamReader* self = ScriptSelf<DIVAStreamReader>(view, "U");
    return self ? self->PushFilterOpened(view, std::make_shared<Base64DecodeStream>()) : 0;
}

int DIVAStreamReader::openDeflate(lua_State* L)
{
    LuaStackView view(L);
    DIVAStreamReader* self = ScriptSelf<DIVAStreamReader>(view, "U");
    if (!self)
        return 0;
    auto inflater = std::make_shared<InflateStream>();
    inflater->windowBits = view.ReadInt32(3, kDefaultWindowBits);
    return self->PushFilterOpened(view, std::move(inflater));
}

void DIVAStreamReader::PublishScriptConstants(LuaStackView& view)
{
    ScriptableStream::PublishScriptConstants(view);
    PublishConstants(view, {{"DEFAULT_WBITS", kDefaultWindowBits}});
}

void DIVAStreamReader::RegisterScriptMethods(LuaStackView& view)
{
    ScriptableStream::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"openBase64", &DIVAStreamReader::openBase64},
        {"openDeflate", &DIVAStreamReader::openDeflate},
        {"close", &ScriptableStream::close},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
