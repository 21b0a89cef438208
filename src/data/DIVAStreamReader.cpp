#include "data/DIVAStreamReader.h"

#include "util/Base64DecodeStream.h"
#include "util/InflateStream.h"

DIVAStreamReader::DIVAStreamReader()
{
    DeclareTypeRecord<DIVAStreamReader, ScriptableStream>(this);
}

DIVAStreamReader::~DIVAStreamReader()
{
    Close();
}

void DIVAStreamReader::Close()
{
    CloseFilter(link_);
}

// Script face ------------------------------------------------------------------

int DIVAStreamReader::openBase64(lua_State* L)
{
    LuaStackView view(L);
    DIVAStreamReader* self = ScriptSelf<DIVAStreamReader>(view, "U");
    return self ? self->PushFilterOpened(view, self->link_, std::make_shared<Base64DecodeStream>()) : 0;
}

int DIVAStreamReader::openDeflate(lua_State* L)
{
    LuaStackView view(L);
    DIVAStreamReader* self = ScriptSelf<DIVAStreamReader>(view, "U");
    if (!self)
        return 0;
    auto inflater = std::make_shared<InflateStream>();
    inflater->windowBits = view.ReadInt32(3, kDefaultWindowBits);
    return self->PushFilterOpened(view, self->link_, std::move(inflater));
}

int DIVAStreamReader::close(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAStreamReader* self = ScriptSelf<DIVAStreamReader>(view, "U"))
        self->Close();
    return 0;
}

void DIVAStreamReader::PublishScriptConstants(LuaStackView& view)
{
    ScriptableStream::PublishScriptConstants(view);
    lua_pushnumber(view.State(), kDefaultWindowBits);
    lua_setfield(view.State(), -2, "DEFAULT_WBITS");
}

void DIVAStreamReader::RegisterScriptMethods(LuaStackView& view)
{
    ScriptableStream::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"openBase64", &DIVAStreamReader::openBase64},
        {"openDeflate", &DIVAStreamReader::openDeflate},
        {"close", &DIVAStreamReader::close},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
