/*
 * Exposes the decoding filters to scripts. openBase64 and openDeflate each hand OpenFromScript a
 * factory that builds the decoder stream, and close comes from ScriptableStream.
 */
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
    return OpenFromScript<DIVAStreamReader>(L, [](LuaStackView&) { return std::make_shared<Base64DecodeStream>(); });
}

int DIVAStreamReader::openDeflate(lua_State* L)
{
    return OpenFromScript<DIVAStreamReader>(L, [](LuaStackView& view) {
        auto inflater = std::make_shared<InflateStream>();
        // The third script argument sets the window bits; it defaults to kDefaultWindowBits, which
        // scripts see as DEFAULT_WBITS.
        inflater->windowBits = view.ReadInt32(3, kDefaultWindowBits);
        return inflater;
    });
}

void DIVAStreamReader::PublishScriptConstants(LuaStackView& view)
{
    // The base constants and methods are registered first, then this class's own.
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
