#pragma once
// A frame buffer that is a render item: placed in a render table, it clears
// itself and renders its own render table into itself; on request it then
// copies the picture into an image and calls a script function. A target
// that cannot be bound (never `init`ed, failed, or without frame-buffer
// support) walks nothing and grabs nothing.

#include <cstdint>

#include "gfx/DIVAFrameBuffer.h"
#include "gfx/FrameGrab.h"
#include "gfx/RenderItem.h"

class DIVAImage;

class QORVRenderTarget : public DIVAFrameBuffer, public RenderItem {
    DIVA_FACTORY_CLASS(QORVRenderTarget)

    QORVRenderTarget();
    ~QORVRenderTarget() override;

    void RegisterScriptMethods(LuaStackView& view) override;

    void Render() override;
    // The target's pixels into `image`: in place when its bitmap alone holds
    // them exactly, else the image becomes RGBA 8888 of the target's size.
    void GrabIntoImage(DIVAImage& image);
    // The image is held until the grab is done; the function at
    // `callbackIndex` replaces the previous one.
    void GrabNextFrame(DIVAImage* image, LuaStackView& view, int callbackIndex);

    static int getRenderTable(lua_State* L);
    static int setRenderTable(lua_State* L);
    static int grabNextFrame(lua_State* L);

    ItemRenderTable renderTable;
    FrameGrab grab{*this};
};
