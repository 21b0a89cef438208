/*
 * Exposes the encoding filters to scripts. openBase64 and openDeflate each hand OpenFromScript a
 * factory that builds the encoder stream, and close comes from ScriptableStream.
 */
#include "data/DIVAStreamWriter.h"

#include "util/Base64EncodeStream.h"
#include "util/DeflateStream.h"

DIVAStreamWriter::DIVAStreamWriter()
{
    DeclareTypeRecord<DIVAStreamWriter, ScriptFilterStream>(this);
}

// Script face ------------------------------------------------------------------

int DIVAStreamWriter::openBase64(lua_State* L)
{
    return OpenFromScript<DIVAStreamWriter>(L, [](LuaStackView&) { return std::make_shared<Base64EncodeStream>(); });
}

int DIVAStreamWriter::openDeflate(lua_State* L)
{
    return OpenFromScript<DIVAStreamWriter>(L, [](LuaStackView& view) {
        auto deflater = std::make_shared<DeflateStream>();
        // Script arguments 3 and 4 set the level and the window bits. Their defaults, 9 and -15,
        // are published as DEFAULT_LEVEL and DEFAULT_WBITS.
        deflater->level = view.ReadInt32(3, kDefaultLevel);
        deflater->windowBits = view.ReadInt32(4, kDefaultWindowBits);
        return deflater;
    });
}

void DIVAStreamWriter::PublishScriptConstants(LuaStackView& view)
{
    ScriptableStream::PublishScriptConstants(view);
    PublishConstants(view, {{"DEFAULT_LEVEL", kDefaultLevel}, {"DEFAULT_WBITS", kDefaultWindowBits}});
}

void DIVAStreamWriter::RegisterScriptMethods(LuaStackView& view)
{
    // The base constants and methods are registered first, then this class's own.
    ScriptableStream::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"openBase64", &DIVAStreamWriter::openBase64},
        {"openDeflate", &DIVAStreamWriter::openDeflate},
        {"close", &ScriptableStream::close},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
