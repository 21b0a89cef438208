#pragma once
// The base of the filtering script streams (reader, writer, hash writer):
// a filter opened over another script stream's current stream, its target,
// which it holds while open.

#include <memory>

#include "core/ScriptBinding.h"
#include "data/ScriptableStream.h"

class FilterStream;

class ScriptFilterStream : public ScriptableStream {
public:
    static constexpr const char* kTypeName = "ScriptFilterStream";

    ~ScriptFilterStream() override;

    // Finishes the filter (tails reach the target), drops it, no current
    // stream, releases the target.
    void Close() override;

protected:
    ScriptFilterStream();

    enum class AttachResult { NoTargetStream, Opened, Refused };

    // Closes, then makes `filter` this object's and opens it over the
    // target's current stream, holding the target. Sets no current stream.
    AttachResult AttachFilter(ScriptableStream& target, std::shared_ptr<FilterStream> filter);
    // The reader's and writer's open from a script: closes, takes the target
    // from argument 2 (no result when it is not a stream), attaches, and
    // makes the filter the current stream even when it could not open (it
    // then moves nothing). Pushes whether it is open; returns the count.
    int PushFilterOpened(LuaStackView& view, std::shared_ptr<FilterStream> filter);
    // A script open of class T: checks the signature, builds the filter from
    // the arguments with `make`, then PushFilterOpened.
    template <class T, class MakeFilter>
    static int OpenFromScript(lua_State* L, MakeFilter make)
    {
        LuaStackView view(L);
        T* self = ScriptSelf<T>(view, "U");
        return self ? self->PushFilterOpened(view, make(view)) : 0;
    }

    const std::shared_ptr<FilterStream>& Filter() const { return filter_; }
    // Whether the filter was opened over the target's stream.
    bool IsAttached() const { return attached_; }

private:
    ScriptableStream* target_ = nullptr;  // held while set
    std::shared_ptr<FilterStream> filter_;
    // A share of the target's current stream, which the filter points at.
    std::shared_ptr<StreamBase> targetStream_;
    bool attached_ = false;
};
