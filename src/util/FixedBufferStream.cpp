/*
 * Implements the fixed-block stream. The Open variants set where the readable length and the
 * writable capacity start. Reads are bounded by the length; writes are bounded by the capacity and
 * push the length up.
 */
#include "util/FixedBufferStream.h"

#include <cstring>

void FixedBufferStream::Open(void* buffer, uint32_t size)
{
    OpenReadOnly(buffer, size);
    // OpenReadOnly clears writable_, so the writable pointer is set after it.
    writable_ = static_cast<uint8_t*>(buffer);
}

void FixedBufferStream::OpenReadOnly(const void* buffer, uint32_t size)
{
    buffer_ = static_cast<const uint8_t*>(buffer);
    writable_ = nullptr;
    cursor_ = 0;
    // A null block opens as an empty stream with no capacity.
    length_ = buffer ? size : 0;
    capacity_ = length_;
}

void FixedBufferStream::OpenForWriting(void* buffer, uint32_t size)
{
    Open(buffer, size);
    length_ = 0;
}

void FixedBufferStream::Close()
{
    buffer_ = nullptr;
    writable_ = nullptr;
    cursor_ = 0;
    length_ = 0;
    capacity_ = 0;
}

uint32_t FixedBufferStream::QueryCapabilities() const
{
    // A closed stream offers nothing.
    if (buffer_ == nullptr)
        return 0;
    return writable_ ? STREAM_CAN_READ | STREAM_CAN_WRITE | STREAM_CAN_SEEK
                     : STREAM_CAN_READ | STREAM_CAN_SEEK;
}

uint32_t FixedBufferStream::GetCursor() const
{
    return cursor_;
}

uint32_t FixedBufferStream::GetLength() const
{
    return length_;
}

int FixedBufferStream::SetCursor(uint32_t position)
{
    // Any position is accepted. A read at or beyond the length then returns 0, and so does a write
    // at or beyond the capacity.
    cursor_ = position;
    return 0;
}

uint32_t FixedBufferStream::ReadBytes(void* dest, uint32_t n)
{
    if (buffer_ == nullptr || cursor_ >= length_)
        return 0;
    if (n > length_ - cursor_)
        n = length_ - cursor_;
    std::memcpy(dest, buffer_ + cursor_, n);
    cursor_ += n;
    return n;
}

uint32_t FixedBufferStream::WriteBytes(const void* src, uint32_t n)
{
    if (writable_ == nullptr || cursor_ >= capacity_)
        return 0;
    // Example: with capacity 10, cursor 8 and 5 bytes asked, 2 are written and the cursor reaches
    // 10.
    if (n > capacity_ - cursor_)
        n = capacity_ - cursor_;
    std::memcpy(writable_ + cursor_, src, n);
    cursor_ += n;
    // A write after a seek past the length extends the length over the skipped bytes, which keep
    // whatever the block held.
    if (cursor_ > length_)
        length_ = cursor_;
    return n;
}
