#pragma once
// Anything the graphics device can take as drawing state: resources and
// multi-textures.

#include "core/ScriptBinding.h"

class BindableState : public virtual DIVALuaObject {
public:
    static constexpr const char* kTypeName = "BindableState";

    BindableState();

    // Makes this the device's current state of its kind; answers whether it
    // can be drawn with.
    virtual bool ApplyAsState() { return false; }
};
