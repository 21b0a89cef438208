/*
 * Builds a filtering script stream over another script stream. AttachFilter takes a filter, holds
 * the target, and opens the filter over a held share of the target's current stream.
 * PushFilterOpened does the same for a script open, taking the target from argument 2, and makes
 * the filter this object's current stream. Close undoes all of it and also runs from the
 * destructor.
 */
#include "data/ScriptFilterStream.h"

#include <utility>

#include "util/FilterStream.h"

ScriptFilterStream::ScriptFilterStream()
{
    DeclareTypeRecord<ScriptFilterStream, ScriptableStream>(this);
}

ScriptFilterStream::~ScriptFilterStream()
{
    ScriptFilterStream::Close();
}

void ScriptFilterStream::Close()
{
    if (filter_) {
        // The filter closes before the target's share is dropped, so its tail still reaches the
        // target.
        filter_->Close();
        filter_.reset();
    }
    SetCurrentStream(nullptr);
    targetStream_.reset();
    attached_ = false;
    if (ScriptableStream* target = std::exchange(target_, nullptr))
        ReleaseHeldObject(target);
}

ScriptFilterStream::AttachResult ScriptFilterStream::AttachFilter(ScriptableStream& target,
                                                                  std::shared_ptr<FilterStream> filter)
{
    ScriptFilterStream::Close();
    filter_ = std::move(filter);
    if (!target.CurrentStream())
        return AttachResult::NoTargetStream;
    HoldObject(&target);
    target_ = &target;
    targetStream_ = target.ShareCurrentStream();
    attached_ = true;
    return filter_->Open(targetStream_.get()) ? AttachResult::Opened : AttachResult::Refused;
}

int ScriptFilterStream::PushFilterOpened(LuaStackView& view, std::shared_ptr<FilterStream> filter)
{
    ScriptFilterStream::Close();
    ScriptableStream* target = view.GetObject<ScriptableStream>(2);
    if (!target)
        return 0;
    const bool opened = AttachFilter(*target, std::move(filter)) != AttachResult::NoTargetStream;
    if (opened)
        SetCurrentStream(filter_.get(), filter_);
    lua_pushboolean(view.State(), opened);
    return 1;
}
