/*
 * Gives scripts a stream over a data buffer's own bytes. Open holds the buffer, locks its bytes,
 * wraps them in a fixed-size stream and makes that stream current, and Close undoes these steps in
 * reverse. The destructor and every reopen call Close first, so the stream is tied to at most one
 * buffer at a time.
 */
#include "data/DIVADataBufferStream.h"

#include "data/DIVADataBuffer.h"

DIVADataBufferStream::DIVADataBufferStream()
{
    DeclareTypeRecord<DIVADataBufferStream, ScriptableStream>(this);
}

DIVADataBufferStream::~DIVADataBufferStream()
{
    Close();
}

void DIVADataBufferStream::Open(DIVADataBuffer* buffer)
{
    // Releases any buffer opened before, along with its lock.
    Close();
    HoldObject(buffer);
    buffer_ = buffer;
    uint32_t size = 0;
    uint8_t* bytes = buffer->Lock(size);
    stream_.Open(bytes, size);
    SetCurrentStream(&stream_);
}

void DIVADataBufferStream::Close()
{
    // Close on a stream that is not open returns at once, so repeated calls do nothing.
    DIVADataBuffer* buffer = buffer_;
    if (!buffer)
        return;
    stream_.Close();
    SetCurrentStream(nullptr);
    buffer_ = nullptr;
    // The bytes are unlocked before the hold is released, after the stream has stopped using them.
    buffer->Unlock();
    ReleaseHeldObject(buffer);
}

// Script face ------------------------------------------------------------------

int DIVADataBufferStream::open(lua_State* L)
{
    LuaStackView view(L);
    DIVADataBufferStream* self = ScriptSelf<DIVADataBufferStream>(view, "UU");
    if (!self)
        return 0;
    DIVADataBuffer* buffer = view.GetObject<DIVADataBuffer>(2);
    // Argument 2 must be a data buffer; otherwise nothing is returned.
    if (!buffer)
        return 0;
    self->Open(buffer);
    lua_pushboolean(L, true);
    return 1;
}

void DIVADataBufferStream::RegisterScriptMethods(LuaStackView& view)
{
    // The base methods are registered first, then open and close are added to the same table.
    ScriptableStream::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"open", &DIVADataBufferStream::open},
        {"close", &ScriptableStream::close},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
