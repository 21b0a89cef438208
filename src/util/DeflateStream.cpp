/*
 * Compresses bytes written into a target stream with zlib's deflate, using the public level and
 * windowBits at Open. WriteBytes hands the caller's buffer to zlib and Pump drains the output
 * through a 2048-byte stack buffer to the target. Close pumps with Z_FINISH and frees the
 * deflater, and Open calls Close first, so reopening finishes the previous stream.
 */
#include "util/DeflateStream.h"

#include "util/Compression.h"
#include "util/TextFormat.h"

namespace {

constexpr uint32_t kOutputSize = 2048;
constexpr int kMethodDeflate = 8;
constexpr int kMemLevel = 7;
constexpr int kDefaultStrategy = 0;

}  // namespace

DeflateStream::~DeflateStream()
{
    Close();
}

bool DeflateStream::Open(StreamBase* target)
{
    Close();
    if (target == nullptr)
        return false;
    z_ = z_stream{};
    // If initialisation fails, target_ stays null, so Close never calls deflateEnd on a deflater
    // that was not set up.
    if (deflateInit2(&z_, level, kMethodDeflate, windowBits, kMemLevel, kDefaultStrategy) != Z_OK)
        return false;
    target_ = target;
    return true;
}

void DeflateStream::Close()
{
    if (target_ != nullptr) {
        z_.next_in = nullptr;
        z_.avail_in = 0;
        Pump(Z_FINISH);
        deflateEnd(&z_);
    }
    position_ = 0;
    target_ = nullptr;
}

uint32_t DeflateStream::QueryCapabilities() const
{
    return target_ ? STREAM_CAN_WRITE : 0;
}

uint32_t DeflateStream::GetCursor() const
{
    return position_;
}

uint32_t DeflateStream::GetLength() const
{
    return position_;
}

void DeflateStream::Pump(int flush)
{
    uint8_t out[kOutputSize];
    do {
        z_.next_out = out;
        z_.avail_out = kOutputSize;
        const int result = deflate(&z_, flush);
        const uint32_t produced = kOutputSize - z_.avail_out;
        // A short target write stops pumping; input zlib has not consumed stays in avail_in, and
        // WriteBytes reports it as not written.
        if (produced != 0 && target_->WriteBytes(out, produced) < produced)
            return;
        if (result != Z_OK) {
            // Z_BUF_ERROR only says no progress was possible: not a failure.
            if (result != Z_STREAM_END && result != Z_BUF_ERROR)
                ConsolePrintf("%s\n", ZpipeErrorText(result));
            return;
        }
    } while (z_.avail_out == 0);
}

uint32_t DeflateStream::WriteBytes(const void* src, uint32_t n)
{
    if (n == 0 || target_ == nullptr)
        return 0;
    z_.next_in = static_cast<Bytef*>(const_cast<void*>(src));
    z_.avail_in = n;
    Pump(Z_NO_FLUSH);
    const uint32_t left = z_.avail_in;
    // The caller's buffer is let go so that a later Pump never reads from it.
    z_.next_in = nullptr;
    z_.avail_in = 0;
    return n - left;
}
