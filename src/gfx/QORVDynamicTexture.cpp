/*
 * Keeps a GL texture that is made empty from the owner's format and size, clamped and linearly
 * filtered, and rewritten only through Refill. Binding, creating and refilling do nothing while
 * the handle is 0, and the destructor releases everything through ReleaseAll.
 */
#include "gfx/QORVDynamicTexture.h"

QORVDynamicTexture::QORVDynamicTexture()
{
    DeclareTypeRecord<QORVDynamicTexture, GpuTexture, QORVResource>(this);
}

QORVDynamicTexture::~QORVDynamicTexture()
{
    ReleaseAll();
}

void QORVDynamicTexture::BindGpuObject()
{
    if (handle)
        GpuTexture::BindGpuObject();
}

void QORVDynamicTexture::CreateGpuObject()
{
    if (handle)
        return;
    // Null pixel data allocates the level without filling it. A zero handle from a failed create
    // skips the sampler setup, and binds and refills stay idle.
    handle = QORVGL_GLES::CreateTexture(format, 1, &width, &height, nullptr, nullptr);
    if (handle)
        QORVGL_GLES::SetSamplerState(handle, WRAP_CLAMP, WRAP_CLAMP, FILTER_LINEAR, FILTER_LINEAR);
}

void QORVDynamicTexture::DeleteGpuObject()
{
    // Nothing was counted, so nothing is logged.
    QORVGL_GLES::DestroyTexture(handle);
    handle = 0;
}

void QORVDynamicTexture::Refill(const void* bytes, uint32_t byteSize)
{
    // GL reads a whole uncompressed level whatever byte size it is given.
    const uint32_t pixelBytes = format == TEXTURE_FMT_RGBA8 ? 4 : format == TEXTURE_FMT_LUMINANCE8 ? 1 : 0;
    // The size is multiplied in 64 bits so that a large texture cannot wrap. For example, 256 x
    // 128 RGBA8 needs 131072 bytes. Any other format counts 0 bytes a pixel, so any byte size
    // passes.
    if (handle && bytes && uint64_t(width) * height * pixelBytes <= byteSize)
        QORVGL_GLES::UpdateTexture(handle, width, height, bytes, byteSize);
}
