/*
 * Renders a target by pushing it as the frame buffer and sizing the view, viewport and scissor to
 * its pixels. It then walks its render table, flushes batched vertices and pending deletes,
 * optionally grabs the result, pops the target and restores the caller's view size and viewport.
 * Scripts get and set the table and request a grab with an image and a callback, which is finished
 * by a later render that binds the target.
 */
#include "gfx/QORVRenderTarget.h"

#include <algorithm>

#include "core/QORVProfiler.h"
#include "core/ScriptRuntime.h"
#include "gfx/DIVAGfxDevice.h"
#include "gfx/DIVAImage.h"
#include "gfx/DIVARenderMgr.h"

namespace {

constexpr const char* kProfileSource = "src\\gfx\\QORVRenderTarget.cpp";

}  // namespace

QORVRenderTarget::QORVRenderTarget()
{
    DeclareTypeRecord<QORVRenderTarget, DIVAFrameBuffer, RenderItem>(this);
}

QORVRenderTarget::~QORVRenderTarget() = default;

void QORVRenderTarget::Render()
{
    RenderScope scope(*this);
    if (!scope.Entered())
        return;
    ProfileScope zone(Registry<QORVProfiler>(), "QORVRenderTarget::Render", kProfileSource, __LINE__);
    DIVAGfxDevice* device = Registry<DIVAGfxDevice>();
    float savedViewport[4];
    // The viewport and view size are saved before the push so that the enclosing frame buffer's
    // values return after the pop.
    std::copy(device->viewportRect, device->viewportRect + 4, savedViewport);
    const uint32_t savedWidth = device->viewWidth;
    const uint32_t savedHeight = device->viewHeight;
    // Covers the whole target, from 0 to width and from 0 to height.
    const float rect[4] = {0.0f, float(width), 0.0f, float(height)};

    device->PushFrameBuffer(this);
    // A target that could not be bound would draw into, and grab, whatever
    // is bound instead.
    if (state == STATE_READY) {
        device->viewWidth = width;
        device->viewHeight = height;
        device->ApplyViewport(rect);
        device->ApplyScissor(rect);
        renderTable.Walk();
        // Batched vertices are drawn while this target is still bound, so they land in it and not
        // in whatever frame buffer the pop restores.
        device->DrawPendingVertices();
        device->RunPendingDeletes();
        // The grab runs after the flush so that the read sees everything drawn this frame.
        if (grab.Requested())
            grab.Finish([this](DIVAImage& image) { GrabIntoImage(image); });
    }
    device->PopFrameBuffer();

    device->viewWidth = savedWidth;
    device->viewHeight = savedHeight;
    device->ApplyViewport(savedViewport);
}

void QORVRenderTarget::GrabIntoImage(DIVAImage& image)
{
    // The handle is bound for reading and then rebound as the render target, because the target
    // stays pushed until Render pops it.
    QORVGL_GLES::BindRenderTargetForReading(handle);
    Registry<DIVAGfxDevice>()->ReadPixelsIntoImage(image, width, height);
    QORVGL_GLES::BindRenderTarget(handle);
}

void QORVRenderTarget::GrabNextFrame(DIVAImage* image, LuaStackView& view, int callbackIndex)
{
    grab.Request(image, view, callbackIndex);
}

// Script methods ------------------------------------------------------------------

int QORVRenderTarget::getRenderTable(lua_State* L)
{
    LuaStackView view(L);
    auto* self = ScriptSelf<QORVRenderTarget>(view, "U");
    if (!self)
        return 0;
    self->renderTable.Push(view);
    return 1;
}

int QORVRenderTarget::setRenderTable(lua_State* L)
{
    LuaStackView view(L);
    if (auto* self = ScriptSelf<QORVRenderTarget>(view, "U"))
        self->renderTable.Set(view, 2);
    return 0;
}

int QORVRenderTarget::grabNextFrame(lua_State* L)
{
    LuaStackView view(L);
    auto* self = ScriptSelf<QORVRenderTarget>(view, "U");
    if (!self)
        return 0;
    // Without an image as argument 2, no grab is requested. Argument 3 is the callback's stack
    // index.
    if (DIVAImage* image = view.GetObject<DIVAImage>(2))
        self->GrabNextFrame(image, view, 3);
    return 0;
}

void QORVRenderTarget::RegisterScriptMethods(LuaStackView& view)
{
    DIVAFrameBuffer::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"getRenderTable", &QORVRenderTarget::getRenderTable},
        {"setRenderTable", &QORVRenderTarget::setRenderTable},
        {"grabNextFrame", &QORVRenderTarget::grabNextFrame},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
