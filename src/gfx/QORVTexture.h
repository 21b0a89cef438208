#pragma once
// A rectangle of a surface, the package resource of tag "TEX1": a size and a
// 2D affine UV transform over the surface of the same package that it names.
// It owns no GL object: binding it binds its surface, and textures of one
// surface share the bind (an atlas). A TEX1 that names no surface gives a
// texture that never becomes usable.
//
// Body (little-endian, after the 12-byte header): surface entry index,
// width, height, then m00, m01, m10, m11, tx, ty as floats. A word the entry
// does not hold whole reads as 0.

#include <cstdint>

#include "core/RetainedRef.h"
#include "data/QORVResource.h"
#include "gfx/GpuTexture.h"

class QORVSurface;

class QORVTexture : public GpuTexture, public QORVResource {
    DIVA_FACTORY_CLASS(QORVTexture)

    QORVTexture();
    ~QORVTexture() override;

    bool Load(ResourceEntry entry) override;

    bool CanRecreate() override;
    void BindGpuObject() override;
    void FreeCpuCopy() override {}
    void CreateGpuObject() override;
    void DeleteGpuObject() override {}
    void ForgetGpuObject() override {}
    void ReloadSource() override {}
    bool HasGpuObject() override;
    bool SharesTextureWith(const GpuTexture* other) const override;
    void GetUVMatrix(Matrix4x4& matrix) const override;
    const GpuResource* GlObjectOwner() const override;

    QORVSurface* Surface() const { return surface_.Get(); }

    uint32_t surfaceIndex = 0;
    float uvTransform[6] = {};  // m00, m01, m10, m11, tx, ty

private:
    RetainedRef<QORVSurface> surface_{*this};
};
