#pragma once
// A script stream over the bytes of a data buffer, in place. While open it
// holds the buffer and keeps its bytes locked: the task thread cannot load
// or save it, and writes change its bytes but never its size.

#include "core/ScriptBinding.h"
#include "data/ScriptableStream.h"
#include "util/FixedBufferStream.h"

class DIVADataBuffer;

class DIVADataBufferStream : public ScriptableStream {
    DIVA_FACTORY_CLASS(DIVADataBufferStream)

    DIVADataBufferStream();
    ~DIVADataBufferStream() override;

    void Open(DIVADataBuffer* buffer);
    void Close() override;

    void RegisterScriptMethods(LuaStackView& view) override;

    static int open(lua_State* L);

private:
    FixedBufferStream stream_;
    DIVADataBuffer* buffer_ = nullptr;  // held and locked while set
};
