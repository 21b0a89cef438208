/*
 * Gives the default bodies of the stream interface and helpers built only on its virtual
 * operations: checked seeks, peeks, strings, stream-to-stream copies and formatted text. The seek,
 * peek, copy and print helpers check QueryCapabilities first and return -1 or 0 when a needed
 * capability is missing. The rest of their work goes through GetCursor, GetLength, ReadBytes,
 * WriteBytes and SetCursor, so a concrete stream gets every helper by overriding those.
 */
#include "util/StreamBase.h"

#include "util/TextFormat.h"

namespace {

constexpr uint32_t kCopyBlock = 1024;

// The acceptance rule of every checked move: back to or below the cursor, or
// anywhere up to a known length.
bool AcceptsTarget(uint32_t target, uint32_t cursor, uint32_t length)
{
    return target <= cursor || (length != kStreamUnknownLength && target <= length);
}

}  // namespace

int StreamBase::Flush()
{
    return 0;
}

uint32_t StreamBase::GetLength() const
{
    return kStreamUnknownLength;
}

bool StreamBase::IsAtEnd() const
{
    return GetCursor() == GetLength();
}

uint32_t StreamBase::ReadBytes(void*, uint32_t)
{
    return 0;
}

int StreamBase::SetCursor(uint32_t)
{
    return -1;
}

StreamBase::~StreamBase() = default;

uint32_t StreamBase::WriteBytes(const void*, uint32_t)
{
    return 0;
}

int StreamBase::Seek(uint32_t offset, uint32_t whence)
{
    if (!CanSeek())
        return -1;
    const uint32_t cursor = GetCursor();
    const uint32_t length = GetLength();
    uint32_t target = 0;
    switch (whence) {
    case STREAM_SEEK_SET:
        target = offset;
        break;
    case STREAM_SEEK_CUR:
        // Wraps in 32 bits: cursor 10 with offset 0xFFFFFFFB gives target 5, a move back by 5.
        target = cursor + offset;
        break;
    case STREAM_SEEK_END:
        if (length == kStreamUnknownLength)
            return -1;
        target = length + offset;
        break;
    default:
        break;
    }
    // With cursor 10 and target 20, an unknown length refuses the move and a length of 30 allows
    // it.
    if (!AcceptsTarget(target, cursor, length))
        return -1;
    return SetCursor(target);
}

uint32_t StreamBase::PeekBytes(void* dest, uint32_t n)
{
    const uint32_t caps = QueryCapabilities();
    // A stream that can seek but not read still calls ReadBytes; one that cannot seek keeps the
    // bytes consumed, since the cursor is not restored.
    if ((caps & (STREAM_CAN_READ | STREAM_CAN_SEEK)) == 0)
        return 0;
    const uint32_t cursor = GetCursor();
    const uint32_t got = ReadBytes(dest, n);
    if (caps & STREAM_CAN_SEEK)
        Seek(cursor, STREAM_SEEK_SET);
    return got;
}

std::string StreamBase::ReadString(uint32_t n)
{
    if (n == 0)
        return std::string();
    std::string text;
    if (n <= kCopyBlock) {
        char buffer[kCopyBlock];
        // Only the count ReadBytes returned is copied, so a short read gives a shorter text.
        text.assign(buffer, ReadBytes(buffer, n));
    } else {
        // A length read from damaged data may be huge: the text grows with
        // the bytes that really come, never to the length up front.
        constexpr uint32_t kPiece = 64 * 1024;
        for (uint32_t left = n; left != 0;) {
            const uint32_t want = left < kPiece ? left : kPiece;
            const size_t at = text.size();
            text.resize(at + want);
            const uint32_t got = ReadBytes(text.data() + at, want);
            text.resize(at + got);
            if (got < want)
                break;
            left -= got;
        }
    }
    // The cut comes after reading, so all bytes read are consumed even when a NUL comes early.
    const size_t nul = text.find('\0');
    if (nul != std::string::npos)
        text.resize(nul);
    return text;
}

std::string StreamBase::ReadPaddedString()
{
    // A stream with fewer than 4 bytes left gives length 0 and so the empty text.
    const uint32_t length = Read<uint32_t>(0);
    std::string text = ReadString(length);
    // Length 5 gives (4 - 1) % 4 = 3 padding bytes; length 8 gives 0.
    const uint32_t padding = (4 - length % 4) % 4;
    if (padding != 0 && CanSeek())
        Seek(padding, STREAM_SEEK_CUR);
    return text;
}

uint32_t StreamBase::WriteStream(StreamBase& source)
{
    if (!source.CanRead() || !CanWrite())
        return 0;
    unsigned char block[kCopyBlock];
    uint32_t total = 0;
    for (;;) {
        // A block shorter than requested ends the copy, as does a short write, so total counts
        // only the bytes written.
        const uint32_t got = source.ReadBytes(block, kCopyBlock);
        if (got != 0) {
            const uint32_t put = WriteBytes(block, got);
            total += put;
            if (put < got)
                break;
        }
        if (got < kCopyBlock)
            break;
    }
    return total;
}

uint32_t StreamBase::WriteStream(StreamBase& source, uint32_t n)
{
    if (!source.CanRead() || !CanWrite())
        return 0;
    unsigned char block[kCopyBlock];
    uint32_t total = 0;
    for (;;) {
        // Short writes do not stop the copy, so total may stay below n while
        // the source runs on; the request never exceeds what n still allows.
        const uint32_t request = total < n ? (n - total < kCopyBlock ? n - total : kCopyBlock) : 0;
        const uint32_t got = source.ReadBytes(block, request);
        if (got != 0)
            total += WriteBytes(block, got);
        if (got < kCopyBlock)
            break;
    }
    return total;
}

uint32_t StreamBase::Printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const uint32_t written = VPrintf(format, args);
    va_end(args);
    return written;
}

uint32_t StreamBase::VPrintf(const char* format, va_list args)
{
    if (!CanWrite())
        return 0;
    FormatBuffer buffer;
    const int r = buffer.Format(format, args);
    // An empty result or an encoding error writes nothing.
    if (r <= 0)
        return 0;
    return WriteBytes(buffer.Data(), uint32_t(r));
}
