#include "util/InflateStream.h"

#include <cstring>

#include "util/Compression.h"
#include "util/TextFormat.h"

namespace {

constexpr uint32_t kInputSize = 2048;

void ReportZlibResult(int result)
{
    // Z_BUF_ERROR only says no progress was possible: not a failure.
    if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
        ConsolePrintf("%s\n", ZpipeErrorText(result));
}

}  // namespace

InflateStream::~InflateStream()
{
    Close();
}

bool InflateStream::Open(StreamBase* target)
{
    Close();
    if (target == nullptr)
        return false;
    z_ = z_stream{};
    if (inflateInit2(&z_, windowBits) != Z_OK)
        return false;
    target_ = target;
    base_ = target->GetCursor();
    input_.reset(new uint8_t[kInputSize]);
    cache_.reset(new uint8_t[2 * kBlockSize]);
    for (int i = 0; i < 2; ++i)
        slots_[i] = Slot{-1, 0, 0, cache_.get() + i * kBlockSize};
    lastInflated_ = -1;
    return true;
}

void InflateStream::Close()
{
    if (target_ != nullptr) {
        inflateEnd(&z_);
        input_.reset();
        cache_.reset();
        slots_[0] = slots_[1] = Slot{};
    }
    target_ = nullptr;
    base_ = cursor_ = total_ = highest_ = 0;
    totalKnown_ = false;
    lastInflated_ = -1;
}

uint32_t InflateStream::QueryCapabilities() const
{
    return target_ ? STREAM_CAN_READ | STREAM_CAN_SEEK : 0;
}

uint32_t InflateStream::GetCursor() const
{
    return cursor_;
}

uint32_t InflateStream::GetLength() const
{
    return total_ > highest_ ? total_ : highest_;
}

bool InflateStream::IsAtEnd() const
{
    return totalKnown_ && cursor_ >= total_;
}

int InflateStream::SetCursor(uint32_t position)
{
    cursor_ = position;
    return 0;
}

bool InflateStream::BeyondTotal(uint32_t block) const
{
    return totalKnown_ && uint64_t(block) * kBlockSize >= total_;
}

void InflateStream::InflateBlock(Slot& slot, uint32_t block)
{
    slot.block = int32_t(block);
    slot.start = block * kBlockSize;
    slot.valid = 0;
    if (BeyondTotal(block))
        return;
    z_.next_out = slot.data;
    z_.avail_out = kBlockSize;
    while (z_.avail_out != 0) {
        // With the input used up zlib may still hold output (a long match,
        // bits already taken in): it says Z_BUF_ERROR once it has none.
        if (z_.avail_in == 0) {
            z_.next_in = input_.get();
            z_.avail_in = target_->ReadBytes(input_.get(), kInputSize);
        }
        const int result = inflate(&z_, Z_SYNC_FLUSH);
        if (result != Z_OK) {
            ReportZlibResult(result);
            break;
        }
    }
    slot.valid = kBlockSize - z_.avail_out;
    lastInflated_ = int32_t(block);
    if (slot.valid < kBlockSize) {
        // The last block: a truncated or corrupt stream ends here too.
        const uint64_t end = uint64_t(slot.start) + slot.valid;
        total_ = end > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(end);
        totalKnown_ = true;
    }
}

void InflateStream::Restart()
{
    // zlib's state points back at its own z_stream, so the record is reset
    // in place rather than replaced by a copy; on failure the old state stays.
    inflateReset2(&z_, windowBits);
    z_.next_in = nullptr;
    z_.avail_in = 0;
    if (target_->CanSeek())
        target_->Seek(base_, STREAM_SEEK_SET);
    lastInflated_ = -1;
}

void InflateStream::LoadBlock(uint32_t block)
{
    Slot& slot = slots_[block % 2];
    Slot& other = slots_[1 - block % 2];
    const int32_t previous = slot.block;
    if (previous == int32_t(block))
        return;
    if (previous != -1 && int32_t(block) < previous) {
        Restart();
        for (uint32_t b = 0; b < block && !BeyondTotal(b); ++b)
            InflateBlock(slot, b);
    } else if (lastInflated_ != int32_t(block) - 1) {
        Restart();
        for (uint32_t b = 0; b < block && !BeyondTotal(b); ++b)
            InflateBlock(other, b);
    }
    // Ends holding block b, with no valid bytes when it lies past the end.
    InflateBlock(slot, block);
}

uint32_t InflateStream::ReadBytes(void* dest, uint32_t n)
{
    if (n == 0 || target_ == nullptr)
        return 0;
    uint8_t* out = static_cast<uint8_t*>(dest);
    uint32_t copied = 0;
    while (n > 0) {
        const uint32_t block = cursor_ / kBlockSize;
        LoadBlock(block);
        if (totalKnown_ && cursor_ >= total_) {
            cursor_ = total_;
            break;
        }
        const Slot& slot = slots_[block % 2];
        const uint32_t offset = cursor_ - slot.start;
        if (offset >= slot.valid)
            break;
        uint32_t take = slot.valid - offset;
        if (take > n)
            take = n;
        std::memcpy(out + copied, slot.data + offset, take);
        copied += take;
        cursor_ += take;
        n -= take;
        if (cursor_ == 0)  // wrapped past the last 32-bit position
            break;
    }
    if (cursor_ > highest_)
        highest_ = cursor_;
    return copied;
}
