#pragma once
// A block of bytes guarded by a mutex, because the task thread may load or
// save it while the main thread uses it. Every operation holds the mutex for
// its own duration; Lock hands the bytes out and keeps the mutex until the
// matching Unlock. The mutex may be taken again by the thread holding it.
//
// While the bytes are handed out, operations that would move or resize them
// are refused: only the holding thread can reach them then, and it still
// points into the block (an open buffer stream, say).

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/Mutex.h"
#include "util/DynArray.h"

class FilterStream;
class MemoryStream;
class StreamBase;

class LockedByteBuffer {
public:
    LockedByteBuffer() = default;
    virtual ~LockedByteBuffer();
    LockedByteBuffer(const LockedByteBuffer&) = delete;
    LockedByteBuffer& operator=(const LockedByteBuffer&) = delete;

    // Takes the mutex and keeps it; the bytes stay where they are until the
    // matching Unlock. Null for an empty buffer.
    uint8_t* Lock(uint32_t& size);
    void Unlock();

    // The operations below return false when refused (bytes handed out) or
    // short of memory; the bytes are then unchanged.
    bool SetBytes(const void* block, uint32_t length);
    bool Clear();
    uint32_t GetSize();

    // Asked, while a load or save waits for the mutex, whether to give the
    // wait up: the task thread does when it is being stopped, since the
    // thread joining it may be the one holding the bytes.
    using WaitAbandoned = std::function<bool()>;

    // Save opens its destination only once it holds the mutex: a save given
    // up must not have emptied the file. Null: the destination did not open.
    using OpenDestination = std::function<std::unique_ptr<StreamBase>()>;

    // Load keeps exactly the bytes the stream gave. Save is true only when
    // every byte was written and flushed. Both are false, with the bytes and
    // the destination unchanged, when their wait was given up.
    bool Load(StreamBase& source, const WaitAbandoned& abandoned = nullptr);
    bool Save(const OpenDestination& open, const WaitAbandoned& abandoned = nullptr);

    // Writes all bytes through the filter into a memory stream, or reads
    // everything the filter yields from the bytes, and keeps the result. A
    // filter that cannot open (bad deflate parameters) leaves the bytes as
    // they were.
    bool ApplyWriteFilter(FilterStream& filter);
    bool ApplyReadFilter(FilterStream& filter);
    bool Base64Encode();
    bool Base64Decode();
    bool Deflate(int level, int windowBits);
    bool Inflate(int windowBits);

private:
    // Takes the mutex; with `abandoned` set it polls, asking between tries,
    // and is false when told to give up first.
    bool Acquire(const WaitAbandoned& abandoned);
    // Mutex held.
    bool ReadAll(StreamBase& source);
    bool WriteAll(StreamBase& destination);
    // Replaces the bytes with the stream's contents; mutex held, not handed out.
    bool ReplaceWith(MemoryStream& stream);

    platform::Mutex mutex_;
    DynArray<uint8_t> bytes_;
    uint32_t handedOut_ = 0;  // Lock calls not yet matched by Unlock
};

// Lock and Unlock for one scope.
class LockedBytes {
public:
    explicit LockedBytes(LockedByteBuffer& buffer) : buffer_(buffer), data_(buffer.Lock(size_)) {}
    ~LockedBytes() { buffer_.Unlock(); }
    LockedBytes(const LockedBytes&) = delete;
    LockedBytes& operator=(const LockedBytes&) = delete;

    uint8_t* Data() const { return data_; }
    uint32_t Size() const { return size_; }

private:
    LockedByteBuffer& buffer_;
    uint32_t size_ = 0;
    uint8_t* data_;
};
