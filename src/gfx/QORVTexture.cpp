/*
 * Loads a TEX1 entry into a surface reference, a size and a UV transform, and forwards every GL
 * operation to that surface. Creating, binding and the recreate and has-object queries all go to
 * the surface, so a texture without one reports no GL object and binds nothing.
 */
#include "gfx/QORVTexture.h"

#include <cstring>

#include "data/ResourcePackage.h"
#include "gfx/QORVSurface.h"
#include "util/ByteOrder.h"
#include "util/Matrix4x4.h"

QORVTexture::QORVTexture()
{
    DeclareTypeRecord<QORVTexture, GpuTexture, QORVResource>(this);
}

QORVTexture::~QORVTexture()
{
    ReleaseAll();
}

bool QORVTexture::Load(ResourceEntry entry)
{
    const uint32_t size = entry.size;
    if (!QORVResource::Load(std::move(entry)))
        return false;
    MMapStream stream = EntryStream();
    const uint8_t* bytes = size ? stream.MapPointer(size) : nullptr;
    // A word past the entry, or any word when nothing is mapped, reads as 0; the 64-bit sum keeps
    // an offset near 2^32 from wrapping.
    auto word = [&](uint32_t at) { return bytes && uint64_t(at) + 4 <= size ? LoadLE32(bytes + at) : 0u; };
    surfaceIndex = word(12);
    // Only a surface entry is asked for: another TEX1 (this one included) or
    // a model would be created and loaded for nothing.
    if (owner_ && owner_->EntryTag(surfaceIndex) == kTagSurface)
        surface_.Set(dynamic_cast<QORVSurface*>(owner_->GetResourceByIndex(surfaceIndex)));
    width = word(16);
    height = word(20);
    for (uint32_t i = 0; i < 6; ++i) {
        const uint32_t bits = word(24 + 4 * i);
        // Each float takes the bits of its little-endian word unchanged.
        std::memcpy(&uvTransform[i], &bits, 4);
    }
    return true;
}

bool QORVTexture::CanRecreate()
{
    return surface_ && surface_->CanRecreate();
}

void QORVTexture::CreateGpuObject()
{
    if (surface_)
        surface_->CreateIfPending();
}

bool QORVTexture::HasGpuObject()
{
    return surface_ && surface_->HasGpuObject();
}

void QORVTexture::BindGpuObject()
{
    if (surface_)
        surface_->Activate();
}

bool QORVTexture::SharesTextureWith(const GpuTexture* other) const
{
    // Two TEX1 textures share only when both name the same surface and it exists; any other
    // texture shares only with itself.
    if (const auto* texture = dynamic_cast<const QORVTexture*>(other))
        return surface_ && texture->surface_.Get() == surface_.Get();
    return other == this;
}

void QORVTexture::GetUVMatrix(Matrix4x4& matrix) const
{
    const float* m = uvTransform;
    matrix.FromAffine2D(m[0], m[1], m[2], m[3], m[4], m[5]);
}

const GpuResource* QORVTexture::GlObjectOwner() const
{
    return surface_.Get();
}
