#pragma once
// An empty GL texture of a format and size its owner sets before the first
// bind; the owner then replaces level 0 whenever new pixels arrive. It
// cannot be evicted: after a lost context it comes back empty and its owner
// refills it.

#include <cstdint>

#include "data/QORVResource.h"
#include "gfx/GpuTexture.h"

class QORVDynamicTexture : public GpuTexture, public QORVResource {
    DIVA_FACTORY_CLASS(QORVDynamicTexture)

    QORVDynamicTexture();
    ~QORVDynamicTexture() override;

    bool CanRecreate() override { return false; }
    void BindGpuObject() override;
    void FreeCpuCopy() override {}
    void CreateGpuObject() override;
    void DeleteGpuObject() override;
    void ReloadSource() override {}

    // Replaces level 0 with `byteSize` bytes of width x height pixels;
    // nothing before the GL texture exists, or when the bytes of an
    // uncompressed level are fewer than the level needs.
    void Refill(const void* bytes, uint32_t byteSize);
};
