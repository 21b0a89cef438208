#include "util/LineCountingStream.h"

uint32_t LineCountingStream::QueryCapabilities() const
{
    return target_ ? STREAM_CAN_READ | STREAM_CAN_SEEK : 0;
}

uint32_t LineCountingStream::GetCursor() const
{
    return target_ ? target_->GetCursor() : kStreamNoCursor;
}

uint32_t LineCountingStream::GetLength() const
{
    return target_ ? target_->GetLength() : kStreamUnknownLength;
}

bool LineCountingStream::ReadOne(uint8_t& byte)
{
    if (target_->ReadBytes(&byte, 1) != 1)
        return false;
    if (byte == '\n')
        ++line;
    return true;
}

uint32_t LineCountingStream::ReadBytes(void* dest, uint32_t n)
{
    if (target_ == nullptr)
        return 0;
    const uint32_t cursor = target_->GetCursor();
    const uint32_t length = target_->GetLength();
    if (length != kStreamUnknownLength) {
        const uint32_t available = cursor < length ? length - cursor : 0;
        if (n > available)
            n = available;
    }
    // A failed byte ends the read: the count says how many bytes are real.
    uint8_t* out = static_cast<uint8_t*>(dest);
    uint32_t got = 0;
    while (got < n && ReadOne(out[got]))
        ++got;
    return got;
}

// One byte back: move the target back, read the byte to see whether it is a
// line feed, move back again. False when the target refuses the move.
bool LineCountingStream::StepBack()
{
    if (!target_->CanSeek())
        return false;
    const uint32_t cursor = target_->GetCursor();
    if (cursor == 0 || target_->Seek(cursor - 1, STREAM_SEEK_SET) != 0)
        return false;
    uint8_t byte = 0;
    if (target_->ReadBytes(&byte, 1) != 1)
        return false;
    if (target_->Seek(cursor - 1, STREAM_SEEK_SET) != 0)
        return false;
    if (byte == '\n' && line > 1)
        --line;
    return true;
}

int LineCountingStream::SetCursor(uint32_t position)
{
    if (target_ == nullptr)
        return -1;
    const uint32_t cursor = target_->GetCursor();
    if (position > cursor) {
        uint8_t byte;
        for (uint32_t i = position - cursor; i != 0 && ReadOne(byte); --i) {
        }
    } else {
        for (uint32_t i = cursor - position; i != 0 && StepBack(); --i) {
        }
    }
    return 0;
}
