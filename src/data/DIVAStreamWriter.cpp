#include "data/DIVAStreamWriter.h"

#include "util/Base64EncodeStream.h"
#include "util/DeflateStream.h"

DIVAStreamWriter::DIVAStreamWriter()
{
    DeclareTypeRecord<DIVAStreamWriter, ScriptableStream>(this);
}

DIVAStreamWriter::~DIVAStreamWriter()
{
    Close();
}

void DIVAStreamWriter::Close()
{
    CloseFilter(link_);
}

// Script face ------------------------------------------------------------------

int DIVAStreamWriter::openBase64(lua_State* L)
{
    LuaStackView view(L);
    DIVAStreamWriter* self = ScriptSelf<DIVAStreamWriter>(view, "U");
    return self ? self->PushFilterOpened(view, self->link_, std::make_shared<Base64EncodeStream>()) : 0;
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
    return self->PushFilterOpened(view, self->link_, std::move(deflater));
}

int DIVAStreamWriter::close(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAStreamWriter* self = ScriptSelf<DIVAStreamWriter>(view, "U"))
        self->Close();
    return 0;
}

void DIVAStreamWriter::PublishScriptConstants(LuaStackView& view)
{
    ScriptableStream::PublishScriptConstants(view);
    lua_pushnumber(view.State(), kDefaultLevel);
    lua_setfield(view.State(), -2, "DEFAULT_LEVEL");
    lua_pushnumber(view.State(), kDefaultWindowBits);
    lua_setfield(view.State(), -2, "DEFAULT_WBITS");
}

void DIVAStreamWriter::RegisterScriptMethods(LuaStackView& view)
{
    ScriptableStream::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"openBase64", &DIVAStreamWriter::openBase64},
        {"openDeflate", &DIVAStreamWriter::openDeflate},
        {"close", &DIVAStreamWriter::close},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
