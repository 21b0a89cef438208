#pragma once
// A request to copy the next finished frame into an image and then call a
// script function. The owner holds the image until the copy is done and keeps
// the function on its Lua side.

#include <cstdint>

#include "core/DIVALuaObject.h"
#include "core/RetainedRef.h"

class DIVAImage;

class FrameGrab {
public:
    explicit FrameGrab(DIVALuaObject& owner);
    ~FrameGrab();
    FrameGrab(const FrameGrab&) = delete;
    FrameGrab& operator=(const FrameGrab&) = delete;

    bool Requested() const { return requested_; }
    // A null image reads nothing; the function at `callbackIndex` replaces
    // the previous one.
    void Request(DIVAImage* image, LuaStackView& view, int callbackIndex);
    // Ends the request: `read(DIVAImage&)` fills the image, which is released
    // before the callback, since the callback may ask for the next grab.
    template <class Read>
    void Finish(Read&& read)
    {
        requested_ = false;
        if (DIVAImage* image = image_.Get()) {
            read(*image);
            image_.Set(nullptr);
        }
        CallBack();
    }

private:
    void CallBack();

    DIVALuaObject& owner_;
    RetainedRef<DIVAImage> image_;
    int32_t callback_ = DIVALuaObject::kNoValue;
    bool requested_ = false;
};
