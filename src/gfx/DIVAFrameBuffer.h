#pragma once
// An off-screen colour buffer that is also a texture. Its handle names a
// render target of the GL layer; the clear settings apply whenever the
// graphics device binds it.

#include "gfx/GpuTexture.h"
#include "gfx/gles/GlEntryPoints.h"

class DIVAFrameBuffer : public GpuTexture {
    DIVA_FACTORY_CLASS(DIVAFrameBuffer)

    DIVAFrameBuffer();
    ~DIVAFrameBuffer() override;

    bool CanRecreate() override { return true; }
    // The buffers are made by render targets; a bare frame buffer has none.
    void CreateGpuObject() override {}
    void DeleteGpuObject() override;
    void ReloadSource() override {}

    // GL clear bits: colour 0x4000, depth 0x100, stencil 0x400.
    uint32_t clearFlags = GL_COLOR_BUFFER_BIT;
    float clearColor[4] = {};
    int32_t clearStencil = 0;
};
