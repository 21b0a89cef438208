/*
 * Keeps one grab request: the image is retained through the owner, and the callback is kept as an
 * owner value. CallBack pushes that value and calls it protected with no arguments.
 */
#include "gfx/FrameGrab.h"

#include "core/ScriptRuntime.h"
#include "gfx/DIVAImage.h"

FrameGrab::FrameGrab(DIVALuaObject& owner) : owner_(owner), image_(owner) {}

FrameGrab::~FrameGrab() = default;

void FrameGrab::Request(DIVAImage* image, LuaStackView& view, int callbackIndex)
{
    image_.Set(image);
    owner_.KeepValue(view, callbackIndex, callback_);
    requested_ = true;
}

void FrameGrab::CallBack()
{
    if (callback_ == DIVALuaObject::kNoValue || callback_ == LUA_REFNIL)
        return;
    ScopedLuaStackView view = Registry<ScriptRuntime>()->ScopedStackView();
    if (owner_.PushKeptValue(view, callback_))
        view.CallProtected(0);
}
