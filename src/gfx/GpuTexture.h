#pragma once
// The base of every texture the device draws with: one handle of the GL
// layer, bound on a texture unit when the device activates it.

#include "gfx/GpuResource.h"
#include "gfx/gles/QORVGL_GLES.h"

struct Matrix4x4;

class GpuTexture : public GpuResource {
public:
    static constexpr const char* kTypeName = "GpuTexture";

    GpuTexture();
    ~GpuTexture() override;

    bool ApplyAsState() override;
    bool CanRecreate() override { return false; }
    void BindGpuObject() override { QORVGL_GLES::BindTexture(handle); }
    void FreeCpuCopy() override {}
    void DeleteGpuObject() override;
    void ForgetGpuObject() override { handle = 0; }
    bool HasGpuObject() override { return handle != 0; }
    // Whether drawing with `other` needs no rebind after this one.
    virtual bool SharesTextureWith(const GpuTexture* other) const { return other == this; }
    // The transform from the texture's own UVs into its GL texture's.
    virtual void GetUVMatrix(Matrix4x4& matrix) const;

    GlesHandle handle = 0;
};
