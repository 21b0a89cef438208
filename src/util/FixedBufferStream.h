#pragma once
// A stream over a byte block that its user owns and keeps alive while open.
// The length (readable bytes) never exceeds the capacity (the block's size).

#include <cstdint>

#include "util/StreamBase.h"

class FixedBufferStream : public StreamBase {
public:
    FixedBufferStream() = default;
    FixedBufferStream(void* buffer, uint32_t size) { Open(buffer, size); }

    // Over a block of size bytes, all readable: cursor 0, length = capacity = size.
    void Open(void* buffer, uint32_t size);
    // The same over bytes that must not change (a Lua string, a constant
    // block): reads and seeks only, writes take nothing.
    void OpenReadOnly(const void* buffer, uint32_t size);
    // Over a block of size writable bytes holding nothing yet: cursor 0,
    // length 0, capacity = size.
    void OpenForWriting(void* buffer, uint32_t size);
    void Close();

    uint32_t QueryCapabilities() const override;
    uint32_t GetCursor() const override;
    uint32_t GetLength() const override;
    uint32_t ReadBytes(void* dest, uint32_t n) override;
    int SetCursor(uint32_t position) override;
    uint32_t WriteBytes(const void* src, uint32_t n) override;

    uint32_t Capacity() const { return capacity_; }

private:
    const uint8_t* buffer_ = nullptr;
    uint8_t* writable_ = nullptr;  // the same block when it may be written, else none
    uint32_t cursor_ = 0;
    uint32_t length_ = 0;
    uint32_t capacity_ = 0;
};
