#pragma once
// A script stream over a growable memory stream of its own.

#include "core/ScriptBinding.h"
#include "data/ScriptableStream.h"
#include "util/MemoryStream.h"

class DIVAMemStream : public ScriptableStream {
    DIVA_FACTORY_CLASS(DIVAMemStream)

    DIVAMemStream();
    ~DIVAMemStream() override;

    // Discards the stored bytes; with a chunk size of 0 stays without a
    // current stream and returns false. A reserve that cannot be had is
    // left to the first writes.
    bool Open(uint32_t reserve, uint32_t chunkSize);
    void Close() override;

    MemoryStream& Memory() { return memory_; }

    void PublishScriptConstants(LuaStackView& view) override;
    void RegisterScriptMethods(LuaStackView& view) override;

    static int open(lua_State* L);

private:
    MemoryStream memory_;
};
