#pragma once
// The base of everything a render table can draw: layers, props, render
// targets, render groups, post-process passes and shadow maps.

#include "core/ScriptBinding.h"

class RenderItem : public virtual DIVALuaObject {
public:
    static constexpr const char* kTypeName = "RenderItem";

    RenderItem();

    // Draws the item into the device's current target.
    virtual void Render() = 0;
};
