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
