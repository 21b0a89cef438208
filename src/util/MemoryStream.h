#pragma once
// A growable in-memory stream of fixed-size chunks. Byte i lies in chunk
// i / chunk size at offset i mod chunk size; chunks never move once made, so
// growth never copies stored bytes. Cursor and length are independent: a raw
// SetCursor may leave the cursor past the length.

#include <cstdint>

#include "util/DynArray.h"
#include "util/StreamBase.h"

class MemoryStream : public StreamBase {
public:
    static constexpr uint32_t kDefaultChunkSize = 2048;

    MemoryStream() = default;
    ~MemoryStream() override;
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    uint32_t QueryCapabilities() const override;
    uint32_t GetCursor() const override;
    uint32_t GetLength() const override;
    uint32_t ReadBytes(void* dest, uint32_t n) override;
    int SetCursor(uint32_t position) override;
    uint32_t WriteBytes(const void* src, uint32_t n) override;

    // Ensures chunks for n bytes; false when they cannot be had (too many for
    // 32-bit positions, or out of memory), with the stream unchanged.
    bool Reserve(uint32_t n);
    // Frees every chunk and the table; the length drops to 0 with them.
    void FreeChunks();
    // FreeChunks, and the cursor back to 0.
    void Clear();

    uint32_t ChunkSize() const { return chunkSize_; }
    uint32_t ChunkCount() const { return chunks_.Count(); }
    // Only while no chunks exist; a size of 0 is refused. Returns whether set.
    bool SetChunkSize(uint32_t size);

private:
    // Copies between the chunks at [cursor_, cursor_ + n) and a flat buffer.
    void CopyOut(void* dest, uint32_t n) const;
    void CopyIn(const void* src, uint32_t n);

    uint32_t chunkSize_ = kDefaultChunkSize;
    DynArray<uint8_t*> chunks_;
    uint32_t cursor_ = 0;
    uint32_t length_ = 0;
};
