#pragma once
// Raw deflate on the way out: bytes written are compressed to the target
// through a 2048-byte buffer; Close finishes the deflate stream, so even a
// stream closed without writes leaves a valid (empty) deflate stream.

#include <zlib.h>

#include <cstdint>

#include "util/FilterStream.h"

class DeflateStream : public FilterStream {
public:
    DeflateStream() = default;
    ~DeflateStream() override;
    DeflateStream(const DeflateStream&) = delete;
    DeflateStream& operator=(const DeflateStream&) = delete;

    void Close() override;
    bool Open(StreamBase* target) override;

    uint32_t QueryCapabilities() const override;
    uint32_t GetCursor() const override;
    uint32_t GetLength() const override;
    uint32_t WriteBytes(const void* src, uint32_t n) override;

    // Given to zlib at Open.
    int level = 9;
    int windowBits = -15;

private:
    // Runs deflate over the pending input until it leaves output room.
    void Pump(int flush);

    uint32_t position_ = 0;  // stays 0: the deflater reports no position
    z_stream z_ = {};
};
