/*
 * Gives scripts a stream over an in-memory buffer that the object owns. Open clears the buffer,
 * sets its chunk size and reserve, and only then makes it current. Close and the destructor detach
 * the buffer from the base stream; Close also empties it.
 */
#include "data/DIVAMemStream.h"

DIVAMemStream::DIVAMemStream()
{
    DeclareTypeRecord<DIVAMemStream, ScriptableStream>(this);
}

DIVAMemStream::~DIVAMemStream()
{
    SetCurrentStream(nullptr);
}

bool DIVAMemStream::Open(uint32_t reserve, uint32_t chunkSize)
{
    // Detaching first means a refused chunk size leaves no current stream over the emptied buffer.
    SetCurrentStream(nullptr);
    memory_.Clear();
    if (!memory_.SetChunkSize(chunkSize))
        return false;
    memory_.Reserve(reserve);
    SetCurrentStream(&memory_);
    return true;
}

void DIVAMemStream::Close()
{
    SetCurrentStream(nullptr);
    memory_.Clear();
}

// Script face ------------------------------------------------------------------

int DIVAMemStream::open(lua_State* L)
{
    LuaStackView view(L);
    DIVAMemStream* self = ScriptSelf<DIVAMemStream>(view, "U");
    if (!self)
        return 0;
    const uint32_t reserve = view.ReadUInt32(2, 0);
    // Without arguments the reserve is 0 and the chunk size is the published default.
    const uint32_t chunkSize = view.ReadUInt32(3, MemoryStream::kDefaultChunkSize);
    lua_pushboolean(L, self->Open(reserve, chunkSize));
    return 1;
}

void DIVAMemStream::PublishScriptConstants(LuaStackView& view)
{
    ScriptableStream::PublishScriptConstants(view);
    PublishConstants(view, {{"DEFAULT_CHUNK_SIZE", MemoryStream::kDefaultChunkSize}});
}

void DIVAMemStream::RegisterScriptMethods(LuaStackView& view)
{
    ScriptableStream::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"open", &DIVAMemStream::open},
        {"close", &ScriptableStream::close},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
