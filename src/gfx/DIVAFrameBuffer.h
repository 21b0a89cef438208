#pragma once
// An off-screen colour buffer (with optional depth, stencil and multisampling)
// that is also a texture. Its handle names a render target of the GL layer;
// the clear settings apply whenever the graphics device binds it as the frame
// buffer. `init` sends it back to Pending: it is created at its next bind.

#include "gfx/GpuTexture.h"
#include "gfx/gles/GlEntryPoints.h"

class DIVAFrameBuffer : public GpuTexture {
    DIVA_FACTORY_CLASS(DIVAFrameBuffer)

    DIVAFrameBuffer();
    ~DIVAFrameBuffer() override;

    void PublishScriptConstants(LuaStackView& view) override;
    void RegisterScriptMethods(LuaStackView& view) override;

    bool CanRecreate() override { return true; }
    void CreateGpuObject() override;
    void DeleteGpuObject() override;
    void ReloadSource() override {}

    // Releases the buffer, then takes the size (clamped to the device's
    // renderbuffer size), format and sample count (clamped to its maximum).
    // Without frame-buffer support the buffer stays Released.
    void Init(uint32_t width, uint32_t height, uint32_t format, uint32_t samples);

    static int init(lua_State* L);
    static int setClearColor(lua_State* L);
    static int setClearDepth(lua_State* L);
    static int setClearStencil(lua_State* L);

    // GL clear bits: colour 0x4000, depth 0x100, stencil 0x400. A depth
    // clear uses GL's current clear depth.
    uint32_t clearFlags = GL_COLOR_BUFFER_BIT;
    float clearColor[4] = {};
    int32_t clearStencil = 0;
    uint32_t targetFormat = RTF_R8G8B8A8;  // RenderTargetFormat
    uint32_t samples = 0;
};
