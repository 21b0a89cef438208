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
    LuaStackView view(L);
    DIVAStreamWriter* self = ScriptSelf<DIVAStreamWriter>(view, "U");
    return self ? self->PushFilterOpened(view, std::make_shared<Base64EncodeStream>()) : 0;
}

int DIVAStreamWriter::openDeflate(lua_State* L)
{
    LuaStackView view(L);
    DIVAStreamWriter* self = ScriptSelf<DIVAStreamWriter>(view, "U");
    if (!self)
        return 0;
    auto deflater = std::make_shared<DeflateStream>();
    deflater->level = view.ReadInt32(3, kDefaultLevel);
    deflater->windowBits = view.ReadInt32(4, kDefaultWindowBits);
    return self->PushFilterOpened(view, std::move(deflater));
}

void DIVAStreamWriter::PublishScriptConstants(LuaStackView& view)
{
    ScriptableStream::PublishScriptConstants(view);
    PublishConstants(view, {{"DEFAULT_LEVEL", kDefaultLevel}, {"DEFAULT_WBITS", kDefaultWindowBits}});
}

void DIVAStreamWriter::RegisterScriptMethods(LuaStackView& view)
{
    ScriptableStream::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"openBase64", &DIVAStreamWriter::openBase64},
        {"openDeflate", &DIVAStreamWriter::openDeflate},
        {"close", &ScriptableStream::close},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
