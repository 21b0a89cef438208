/*
 * Implements an off-screen render target that is also a texture. Init records the clamped size,
 * format and sample count. CreateGpuObject later builds the GL render target from those fields and
 * applies the inherited sampler settings. DeleteGpuObject destroys it and then lets GpuTexture
 * release its own part. The Lua methods call Init and edit the clear colour, the stencil value and
 * the clear flags.
 */
#include "gfx/DIVAFrameBuffer.h"

#include <algorithm>

#include "gfx/DIVAGfxDevice.h"
#include "util/Log.h"

DIVAFrameBuffer::DIVAFrameBuffer()
{
    DeclareTypeRecord<DIVAFrameBuffer, GpuTexture>(this);
}

DIVAFrameBuffer::~DIVAFrameBuffer()
{
    ReleaseAll();
}

void DIVAFrameBuffer::Init(uint32_t newWidth, uint32_t newHeight, uint32_t format, uint32_t sampleCount)
{
    // Releasing first means the old target is gone even when the new settings are then refused.
    ReleaseAll();
    DIVAGfxDevice* device = Registry<DIVAGfxDevice>();
    // Negative device limits count as 0, which clamps every size and sample count to 0, and
    // CreateGpuObject then builds nothing. A 4096 by 4096 request on a device reporting 2048
    // becomes 2048 by 2048.
    const uint32_t maxSize = uint32_t(std::max(device->maxRenderbufferSize, 0));
    const uint32_t maxSamples = uint32_t(std::max(device->maxSamples, 0));
    newWidth = std::min(newWidth, maxSize);
    newHeight = std::min(newHeight, maxSize);
    sampleCount = std::min(sampleCount, maxSamples);
    // Without support the fields keep their earlier values and the buffer is not invalidated.
    if (!device->frameBuffersSupported) {
        LogById(nullptr, DIVATexture_NoFramebuffer);
        return;
    }
    targetFormat = format;
    width = newWidth;
    height = newHeight;
    samples = sampleCount;
    Invalidate();
}

void DIVAFrameBuffer::CreateGpuObject()
{
    // A zero size or format leaves the handle at 0.
    if (width == 0 || height == 0 || targetFormat == 0)
        return;
    handle = QORVGL_GLES::CreateRenderTarget(targetFormat, width, height, samples);
    if (handle == 0) {
        LogText(nullptr, "Failed to create DIVAFrameBuffer( %d, %d, %d, %d ) : buffer not complete", int(width),
                int(height), int(targetFormat), int(samples));
        // A failed creation is logged with its four settings and releases the buffer.
        ReleaseAll();
        return;
    }
    QORVGL_GLES::SetSamplerState(handle, wrap, wrap, minFilter, magFilter);
}

void DIVAFrameBuffer::DeleteGpuObject()
{
    if (handle) {
        QORVGL_GLES::DestroyRenderTarget(handle);
        handle = 0;
    }
    GpuTexture::DeleteGpuObject();
}

// Script methods ------------------------------------------------------------------

int DIVAFrameBuffer::init(lua_State* L)
{
    LuaStackView view(L);
    // The "UNN" check requires the object and two numbers for width and height; format and samples
    // keep their current values when omitted.
    if (auto* self = ScriptSelf<DIVAFrameBuffer>(view, "UNN"))
        self->Init(view.ReadUInt32(2, 0), view.ReadUInt32(3, 0), view.ReadUInt32(4, self->targetFormat),
                   view.ReadUInt32(5, self->samples));
    return 0;
}

int DIVAFrameBuffer::setClearColor(lua_State* L)
{
    LuaStackView view(L);
    auto* self = ScriptSelf<DIVAFrameBuffer>(view, "U");
    if (!self)
        return 0;
    // Calling with the object alone turns colour clearing off. Any further argument turns it on
    // with missing components set to 0, so setClearColor(fb, 1) clears to (1, 0, 0, 0).
    self->clearFlags &= ~uint32_t(GL_COLOR_BUFFER_BIT);
    if (view.Top() >= 2) {
        for (int i = 0; i < 4; ++i)
            self->clearColor[i] = view.ReadFloat(2 + i, 0.0f);
        self->clearFlags |= GL_COLOR_BUFFER_BIT;
    }
    return 0;
}

int DIVAFrameBuffer::setClearDepth(lua_State* L)
{
    LuaStackView view(L);
    auto* self = ScriptSelf<DIVAFrameBuffer>(view, "U");
    if (!self)
        return 0;
    // A missing flag counts as false and turns depth clearing off.
    if (view.ReadBool(2, false))
        self->clearFlags |= GL_DEPTH_BUFFER_BIT;
    else
        self->clearFlags &= ~uint32_t(GL_DEPTH_BUFFER_BIT);
    return 0;
}

int DIVAFrameBuffer::setClearStencil(lua_State* L)
{
    LuaStackView view(L);
    auto* self = ScriptSelf<DIVAFrameBuffer>(view, "U");
    if (!self)
        return 0;
    // A missing value turns stencil clearing off but keeps the old clearStencil.
    self->clearFlags &= ~uint32_t(GL_STENCIL_BUFFER_BIT);
    if (view.Top() >= 2) {
        self->clearStencil = view.ReadInt32(2, 0);
        self->clearFlags |= GL_STENCIL_BUFFER_BIT;
    }
    return 0;
}

void DIVAFrameBuffer::PublishScriptConstants(LuaStackView& view)
{
    GpuTexture::PublishScriptConstants(view);
    PublishConstants(view, {
                               {"RTF_R8G8B8A8", RTF_R8G8B8A8},
                               {"RTF_R8G8B8A8_D32", RTF_R8G8B8A8_D32},
                               {"RTF_R8G8B8A8_D24_S8", RTF_R8G8B8A8_D24_S8},
                           });
}

void DIVAFrameBuffer::RegisterScriptMethods(LuaStackView& view)
{
    // The base methods are registered first, so an entry here with the same name replaces the base
    // one.
    GpuTexture::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"init", &DIVAFrameBuffer::init},
        {"setClearColor", &DIVAFrameBuffer::setClearColor},
        {"setClearDepth", &DIVAFrameBuffer::setClearDepth},
        {"setClearStencil", &DIVAFrameBuffer::setClearStencil},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
