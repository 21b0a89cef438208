/*
 * Keeps stream bytes in separately allocated chunks listed in a pointer table. Reserve grows the
 * table by copying the chunk pointers into a larger one and allocating new chunks after them.
 * Reads and writes clamp n first, then copy in pieces that each end at a chunk boundary at most.
 */
#include "util/MemoryStream.h"

#include <cstring>
#include <new>

MemoryStream::~MemoryStream()
{
    FreeChunks();
}

uint32_t MemoryStream::QueryCapabilities() const
{
    return STREAM_CAN_READ | STREAM_CAN_WRITE | STREAM_CAN_SEEK;
}

uint32_t MemoryStream::GetCursor() const
{
    return cursor_;
}

uint32_t MemoryStream::GetLength() const
{
    return length_;
}

int MemoryStream::SetCursor(uint32_t position)
{
    cursor_ = position;
    return 0;
}

bool MemoryStream::SetChunkSize(uint32_t size)
{
    if (size == 0 || chunks_.Count() != 0)
        return false;
    chunkSize_ = size;
    return true;
}

bool MemoryStream::Reserve(uint32_t n)
{
    if (n <= length_)
        return true;
    // Asks for n / chunkSize_ + 1 chunks: 5000 bytes with 2048-byte chunks asks for 3 chunks (6144
    // bytes).
    const uint64_t needed = uint64_t(n / chunkSize_) + 1;
    const uint32_t have = chunks_.Count();
    if (needed <= have)
        return true;
    if (needed > 0xFFFFFFFFu)
        return false;
    DynArray<uint8_t*> table;
    try {
        table.Init(uint32_t(needed));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (uint32_t i = 0; i < have; ++i)
        table[i] = chunks_[i];
    for (uint32_t i = have; i < table.Count(); ++i) {
        table[i] = new (std::nothrow) uint8_t[chunkSize_];
        if (table[i] == nullptr) {
            // Only chunks made in this call are freed; the old ones remain in chunks_, so the
            // stream is left as it was.
            for (uint32_t j = have; j < i; ++j)
                delete[] table[j];
            return false;
        }
    }
    // Only the table is replaced, not the chunks it points to, so bytes already stored keep their
    // addresses.
    chunks_ = std::move(table);
    return true;
}

void MemoryStream::FreeChunks()
{
    for (uint8_t* chunk : chunks_)
        delete[] chunk;
    chunks_.Clear();
    length_ = 0;  // the bytes are gone; a later read must not reach for them
}

void MemoryStream::Clear()
{
    FreeChunks();
    cursor_ = 0;
}

void MemoryStream::CopyOut(void* dest, uint32_t n) const
{
    uint8_t* out = static_cast<uint8_t*>(dest);
    uint32_t pos = cursor_;
    while (n != 0) {
        const uint32_t offset = pos % chunkSize_;
        // With 2048-byte chunks, cursor 2000 and n = 100, the first piece is 48 bytes from chunk 0
        // and the second is 52 bytes from chunk 1.
        const uint32_t part = n < chunkSize_ - offset ? n : chunkSize_ - offset;
        std::memcpy(out, chunks_[pos / chunkSize_] + offset, part);
        out += part;
        pos += part;
        n -= part;
    }
}

void MemoryStream::CopyIn(const void* src, uint32_t n)
{
    const uint8_t* in = static_cast<const uint8_t*>(src);
    uint32_t pos = cursor_;
    while (n != 0) {
        const uint32_t offset = pos % chunkSize_;
        const uint32_t part = n < chunkSize_ - offset ? n : chunkSize_ - offset;
        std::memcpy(chunks_[pos / chunkSize_] + offset, in, part);
        in += part;
        pos += part;
        n -= part;
    }
}

uint32_t MemoryStream::ReadBytes(void* dest, uint32_t n)
{
    // A cursor at or past the length reads nothing.
    const uint32_t available = cursor_ < length_ ? length_ - cursor_ : 0;
    if (n > available)
        n = available;
    if (n == 0)
        return 0;
    CopyOut(dest, n);
    cursor_ += n;
    return n;
}

uint32_t MemoryStream::WriteBytes(const void* src, uint32_t n)
{
    // Positions are 32-bit: a write never runs past the last addressable byte.
    const uint32_t room = 0xFFFFFFFFu - cursor_;
    if (n > room)
        n = room;
    // The clamp above keeps the end passed to Reserve at most 0xFFFFFFFF. When Reserve fails,
    // nothing is written and the cursor stays where it was.
    if (n == 0 || !Reserve(cursor_ + n))
        return 0;
    CopyIn(src, n);
    cursor_ += n;
    if (cursor_ > length_)
        length_ = cursor_;
    return n;
}
