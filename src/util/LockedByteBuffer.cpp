/*
 * Keeps a byte block behind a mutex. Lock hands out the raw bytes and keeps the mutex until
 * Unlock; handedOut_ counts those hand-outs, and every method that replaces the bytes refuses
 * while it is non-zero. Load and the filter methods build a new block aside and move it in only on
 * success, so a failure leaves the old bytes. Base64, deflate and inflate run the bytes through a
 * filter stream into a memory stream, then copy the result back.
 */
#include "util/LockedByteBuffer.h"

#include <chrono>
#include <cstring>
#include <new>
#include <thread>

#include "util/Base64DecodeStream.h"
#include "util/Base64EncodeStream.h"
#include "util/DeflateStream.h"
#include "util/FixedBufferStream.h"
#include "util/InflateStream.h"
#include "util/MemoryStream.h"

LockedByteBuffer::~LockedByteBuffer()
{
    // Taking the lock makes destruction wait for any thread that still holds the mutex.
    platform::MutexLock hold(mutex_);
    bytes_.Clear();
}

uint8_t* LockedByteBuffer::Lock(uint32_t& size)
{
    // The mutex is still held on return, so other callers wait until the bytes are given back.
    mutex_.Lock();
    ++handedOut_;
    size = bytes_.Count();
    return bytes_.Data();
}

void LockedByteBuffer::Unlock()
{
    // A thread that does not hold the mutex must not change the count.
    mutex_.Lock();
    if (handedOut_ != 0) {
        --handedOut_;
        mutex_.Unlock();
    }
    mutex_.Unlock();
}

bool LockedByteBuffer::SetBytes(const void* block, uint32_t length)
{
    platform::MutexLock hold(mutex_);
    if (handedOut_ != 0)
        return false;
    // Built aside, so a failed allocation leaves the old bytes; for length 0 the result is an
    // empty buffer and nothing is copied.
    DynArray<uint8_t> copy;
    try {
        copy.Init(length);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (length != 0)
        std::memcpy(copy.Data(), block, length);
    bytes_ = std::move(copy);
    return true;
}

bool LockedByteBuffer::Clear()
{
    platform::MutexLock hold(mutex_);
    if (handedOut_ != 0)
        return false;
    bytes_.Clear();
    return true;
}

uint32_t LockedByteBuffer::GetSize()
{
    platform::MutexLock hold(mutex_);
    return bytes_.Count();
}

bool LockedByteBuffer::Acquire(const WaitAbandoned& abandoned)
{
    // Without a callback this blocks. With one, it polls every millisecond and gives up as soon as
    // the callback answers true.
    if (!abandoned) {
        mutex_.Lock();
        return true;
    }
    while (!mutex_.TryLock()) {
        if (abandoned())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool LockedByteBuffer::Load(StreamBase& source, const WaitAbandoned& abandoned)
{
    if (!Acquire(abandoned))
        return false;
    const bool loaded = ReadAll(source);
    mutex_.Unlock();
    return loaded;
}

bool LockedByteBuffer::ReadAll(StreamBase& source)
{
    // Runs with the mutex held by Load.
    if (handedOut_ != 0)
        return false;
    DynArray<uint8_t> loaded;
    try {
        loaded.Init(source.GetLength());
        // A file that gave fewer bytes than its length keeps no unread tail.
        const uint32_t got = source.ReadBytes(loaded.Data(), loaded.Count());
        // Resize keeps the first got bytes and drops the rest.
        if (got != loaded.Count())
            loaded.Resize(got);
    } catch (const std::bad_alloc&) {
        return false;
    }
    bytes_ = std::move(loaded);
    return true;
}

bool LockedByteBuffer::Save(const OpenDestination& open, const WaitAbandoned& abandoned)
{
    if (!Acquire(abandoned))
        return false;
    // The destination is opened under the lock; a null stream counts as failure.
    std::unique_ptr<StreamBase> destination = open();
    const bool saved = destination && WriteAll(*destination);
    mutex_.Unlock();
    return saved;
}

bool LockedByteBuffer::WriteAll(StreamBase& destination)
{
    const uint32_t written = destination.WriteBytes(bytes_.Data(), bytes_.Count());
    // A short write and a failing Flush both count as failure.
    return written == bytes_.Count() && destination.Flush() == 0;
}

bool LockedByteBuffer::ReplaceWith(MemoryStream& stream)
{
    // Runs with the mutex held by the filter methods.
    DynArray<uint8_t> result;
    try {
        result.Init(stream.GetLength());
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Rewound so the copy starts at the first byte, wherever the filter left the cursor.
    stream.SetCursor(0);
    if (stream.ReadBytes(result.Data(), result.Count()) != result.Count())
        return false;
    bytes_ = std::move(result);
    return true;
}

bool LockedByteBuffer::ApplyWriteFilter(FilterStream& filter)
{
    platform::MutexLock hold(mutex_);
    if (handedOut_ != 0)
        return false;
    MemoryStream output;
    // The writer must take every byte; the -1 of a refused open never equals a count.
    return FilterThroughWriter(filter, bytes_.Data(), bytes_.Count(), output) == bytes_.Count() &&
           ReplaceWith(output);
}

bool LockedByteBuffer::ApplyReadFilter(FilterStream& filter)
{
    platform::MutexLock hold(mutex_);
    if (handedOut_ != 0)
        return false;
    MemoryStream output;
    return FilterThroughReader(filter, bytes_.Data(), bytes_.Count(), output) && ReplaceWith(output);
}

bool LockedByteBuffer::Base64Encode()
{
    Base64EncodeStream encoder;
    // The encoder is used as a writer filter, the decoder below as a reader filter.
    return ApplyWriteFilter(encoder);
}

bool LockedByteBuffer::Base64Decode()
{
    Base64DecodeStream decoder;
    return ApplyReadFilter(decoder);
}

bool LockedByteBuffer::Deflate(int level, int windowBits)
{
    DeflateStream deflater;
    deflater.level = level;
    deflater.windowBits = windowBits;
    return ApplyWriteFilter(deflater);
}

bool LockedByteBuffer::Inflate(int windowBits)
{
    InflateStream inflater;
    // windowBits reaches zlib when the inflater is opened inside ApplyReadFilter, so it has to be
    // set before that call.
    inflater.windowBits = windowBits;
    return ApplyReadFilter(inflater);
}
