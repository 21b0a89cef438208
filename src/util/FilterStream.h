#pragma once
// A stream in front of another stream, its target, that transforms the bytes
// passing through. The filter never owns its target; the target must outlive
// the open filter.

#include "util/StreamBase.h"

class FilterStream : public StreamBase {
public:
    // Finishes the transformation (writes pending output) and detaches.
    virtual void Close() = 0;
    // Closes first, then attaches to target. A null target is refused.
    virtual bool Open(StreamBase* target) = 0;

    StreamBase* Target() const { return target_; }
    bool IsOpen() const { return target_ != nullptr; }

protected:
    StreamBase* target_ = nullptr;
};

class MemoryStream;

// Runs `length` bytes through a writer filter into `output`. Returns the
// bytes the filter took, or -1 when it refused to open.
int64_t FilterThroughWriter(FilterStream& writer, const void* bytes, uint32_t length, MemoryStream& output);
// Copies everything a reader filter yields over `length` bytes into `output`;
// false when the filter refuses to open.
bool FilterThroughReader(FilterStream& reader, const void* bytes, uint32_t length, MemoryStream& output);
