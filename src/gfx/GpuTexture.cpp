/*
 * Implements the GL side of a texture: creation from an image converted to RGBA 8888 or from the
 * levels of an in-memory container, and deletion that gives back the device's memory count.
 * Sampler changes are pushed to the GL layer's record for the handle. GpuResource calls the
 * overrides, and the script methods expose the size, release and sampler codes.
 */
#include "gfx/GpuTexture.h"

#include <cstring>

#include "gfx/DIVAGfxDevice.h"
#include "gfx/DIVAImage.h"
#include "util/ByteOrder.h"
#include "util/Log.h"
#include "util/Matrix4x4.h"

namespace {

DIVAGfxDevice* Device()
{
    return RegistryHas<DIVAGfxDevice>() ? Registry<DIVAGfxDevice>() : nullptr;
}

// The image as tightly packed RGBA 8888 rows: the image itself when it is
// one already, else `converted` filled from it; null when it has no pixels.
const DIVAImage* AsRGBA8888(const DIVAImage& image, DIVAImage& converted)
{
    // An image without pixels yields nothing, and CreateFromImage then leaves the texture without
    // a handle.
    if (!image.Bitmap())
        return nullptr;
    if (image.GetPixelFormat() == PIXEL_FMT_TRUECOLOR) {
        // A truecolour image already in RGBA 8888 is uploaded straight from its own bitmap, with
        // no copy.
        if (image.GetColorFormat() == COLOR_FMT_RGBA_8888)
            return &image;
        converted.ConvertFrom(image, COLOR_FMT_RGBA_8888);
        return converted.Bitmap() ? &converted : nullptr;
    }
    // Other pixel formats are rebuilt pixel by pixel through GetColor, once converted has been
    // sized to the image.
    if (!converted.Init(image.Width(), image.Height(), COLOR_FMT_RGBA_8888))
        return nullptr;
    for (uint32_t y = 0; y < image.Height(); ++y)
        for (uint32_t x = 0; x < image.Width(); ++x)
            converted.SetPixel(x, y, image.GetColor(x, y));
    return &converted;
}

// The texture format a container names by its GL internal format; 0 for others.
uint32_t ContainerFormat(uint32_t glInternalFormat)
{
    switch (glInternalFormat) {
    case 0x8058: return TEXTURE_FMT_RGBA8;  // GL_RGBA8_OES
    case 0x83F1: return TEXTURE_FMT_DXT1;
    case 0x83F2: return TEXTURE_FMT_DXT3;
    case 0x83F3: return TEXTURE_FMT_DXT5;
    // An unknown internal format gives 0, which is passed on to CreateTexture as the level format.
    default: return 0;
    }
}

}  // namespace

GpuTexture::GpuTexture()
{
    DeclareTypeRecord<GpuTexture, DIVALuaObject, GpuResource>(this);
}

GpuTexture::~GpuTexture()
{
    // This runs before the GpuResource destructor, so the device drops its binding while the
    // texture is still whole.
    if (DIVAGfxDevice* device = Device())
        device->ReleaseBinding(this);
}

bool GpuTexture::ApplyAsState()
{
    DIVAGfxDevice* device = Device();
    return device && device->UseTexture(this);
}

void GpuTexture::CountGpuMemory(bool added)
{
    DIVAGfxDevice* device = Device();
    if (!device)
        return;
    device->gpuMemory = added ? device->gpuMemory + byteSize : device->gpuMemory - byteSize;
    // The device's total is shown in megabytes; for example, a total of 3145728 bytes logs as 3.
    const float megabytes = float(device->gpuMemory) * (1.0f / 1024) * (1.0f / 1024);
    LogById(nullptr, DIVAGfx_MemoryUse_SDFS, "TEXTURE", added ? "+" : "-", static_cast<unsigned long>(byteSize),
            double(megabytes), debugName.c_str());
}

void GpuTexture::DeleteGpuObject()
{
    CountGpuMemory(false);
    // Given back once: a later release must not subtract the bytes again.
    byteSize = 0;
    QORVGL_GLES::DestroyTexture(handle);
    handle = 0;
}

void GpuTexture::GetUVMatrix(Matrix4x4& matrix) const
{
    // The base texture's UVs are already its GL texture's, so the transform is the identity.
    matrix.MakeIdentity();
}

const SamplerState* GpuTexture::HandleSampler() const
{
    // The handle is looked up as a render target first, then as a plain texture.
    if (const RenderTargetSlot* target = QORVGL_GLES::FindRenderTarget(handle))
        return &target->sampler;
    if (const TextureSlot* texture = QORVGL_GLES::FindTexture(handle))
        return &texture->sampler;
    return nullptr;
}

void GpuTexture::SetFilter(uint32_t min, uint32_t mag)
{
    // Compared with the recorded codes, not with what GL holds.
    if (handle != 0 && (min != minFilter || mag != magFilter)) {
        // Without a sampler record the new codes are only stored; with one, the record's wrap
        // modes are kept.
        if (const SamplerState* sampler = HandleSampler())
            QORVGL_GLES::SetSamplerState(handle, sampler->wrapS, sampler->wrapT, min, mag);
    }
    minFilter = min;
    magFilter = mag;
}

void GpuTexture::SetWrap(uint32_t code)
{
    if (handle != 0 && code != wrap) {
        if (const SamplerState* sampler = HandleSampler())
            QORVGL_GLES::SetSamplerState(handle, code, code, sampler->minFilter, sampler->magFilter);
    }
    wrap = code;
}

void GpuTexture::CreateFromImage(const DIVAImage& image)
{
    // converted must live until CreateTexture returns, since level may point into its bitmap.
    DIVAImage converted;
    const DIVAImage* source = AsRGBA8888(image, converted);
    if (!source)
        return;
    width = source->Width();
    height = source->Height();
    // At most DIVAImage::kMaxBitmapBytes.
    const uint32_t bytes = uint32_t(source->GetRowSize() * height);
    const void* level = source->Bitmap();
    handle = QORVGL_GLES::CreateTexture(TEXTURE_FMT_RGBA8, 1, &width, &height, &level, &bytes);
    // Bytes are counted only when a handle was created; a failed upload leaves byteSize at 0 and
    // the counter unchanged.
    byteSize = handle ? bytes : 0;
    if (handle)
        CountGpuMemory(true);
}

void GpuTexture::CreateFromContainer(const uint8_t* bytes, uint32_t byteCount)
{
    DIVAGfxDevice* device = Device();
    if (!device || !device->hasContext)
        return;
    // Errors left by others would be reported as the upload's; a lost
    // context could answer for ever, so the drain is bounded.
    for (int i = 0; i < 16 && gl.GetError() != GL_NO_ERROR; ++i) {
    }
    if (!bytes || byteCount < kContainerHeaderBytes || std::memcmp(bytes, "QTX2", 4) != 0)
        return;
    // The format is read at byte 8 and the level count at byte 12; after the 24-byte header come
    // 12-byte records of width, height and size.
    const uint32_t levelFormat = ContainerFormat(LoadLE32(bytes + 8));
    const uint32_t levels = LoadLE32(bytes + 12);
    if (levels == 0 || levels > kMaxContainerLevels)
        return;
    uint32_t widths[kMaxContainerLevels], heights[kMaxContainerLevels], sizes[kMaxContainerLevels];
    const void* data[kMaxContainerLevels];
    // Level data begins after the records, so 3 levels start it at 24 + 36 = 60; the offset is
    // 64-bit so that adding 32-bit sizes cannot wrap.
    uint64_t offset = kContainerHeaderBytes + uint64_t(levels) * 12;
    if (offset > byteCount)
        return;
    for (uint32_t i = 0; i < levels; ++i) {
        const uint8_t* record = bytes + kContainerHeaderBytes + i * 12;
        widths[i] = LoadLE32(record);
        heights[i] = LoadLE32(record + 4);
        sizes[i] = LoadLE32(record + 8);
        // GL reads a whole uncompressed level whatever size the record gives.
        if (levelFormat == TEXTURE_FMT_RGBA8 && uint64_t(widths[i]) * heights[i] > sizes[i] / 4)
            return;
        // Each level must lie wholly inside the given bytes, and this is checked before its
        // pointer is taken.
        if (offset + sizes[i] > byteCount)
            return;
        data[i] = bytes + offset;
        offset += sizes[i];
    }
    // Reached only when every level has passed; any earlier return leaves handle as it was.
    handle = QORVGL_GLES::CreateTexture(levelFormat, levels, widths, heights, data, sizes);
}

// Script methods ------------------------------------------------------------------

int GpuTexture::getSize(lua_State* L)
{
    LuaStackView view(L);
    auto* self = ScriptSelf<GpuTexture>(view, "U");
    if (!self)
        return 0;
    // After ReleaseAll the size reads 0 x 0, since FreeCpuCopy clears it.
    view.PushUInt(self->width);
    view.PushUInt(self->height);
    return 2;
}

int GpuTexture::release(lua_State* L)
{
    LuaStackView view(L);
    auto* self = ScriptSelf<GpuTexture>(view, "U");
    if (self)
        self->ReleaseAll();
    return 0;
}

int GpuTexture::setFilter(lua_State* L)
{
    LuaStackView view(L);
    auto* self = ScriptSelf<GpuTexture>(view, "UNN");
    if (self)
        self->SetFilter(view.ReadUInt32(2, 0), view.ReadUInt32(3, 0));
    return 0;
}

int GpuTexture::setWrap(lua_State* L)
{
    LuaStackView view(L);
    auto* self = ScriptSelf<GpuTexture>(view, "UB");
    // true selects repeat, and anything else selects clamp to edge.
    if (self)
        self->SetWrap(view.ReadBool(2, false) ? WRAP_REPEAT : WRAP_CLAMP);
    return 0;
}

void GpuTexture::PublishScriptConstants(LuaStackView& view)
{
    GpuResource::PublishScriptConstants(view);
    // The filter constants are the same sampler codes that SetFilter records, and the TF names map
    // onto the texture formats.
    PublishConstants(view, {
                               {"TF_R8G8B8A8", TEXTURE_FMT_RGBA8},
                               {"TF_BC1", TEXTURE_FMT_DXT1},
                               {"TF_BC2", TEXTURE_FMT_DXT3},
                               {"TF_BC3", TEXTURE_FMT_DXT5},
                               {"MinFilterNearest", 1},
                               {"MinFilterLinear", 2},
                               {"MinFilterNearestMipmapNearest", 3},
                               {"MinFilterNearestMipmapLinear", 4},
                               {"MinFilterLinearMipmapNearest", 5},
                               {"MinFilterLinearMipmapLinear", 6},
                               {"MagFilterNearest", 1},
                               {"MagFilterLinear", 2},
                           });
}

void GpuTexture::RegisterScriptMethods(LuaStackView& view)
{
    // The base methods are registered first, so getAge and softRelease sit in the same table.
    GpuResource::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"getSize", &GpuTexture::getSize},
        {"release", &GpuTexture::release},
        {"setFilter", &GpuTexture::setFilter},
        {"setWrap", &GpuTexture::setWrap},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
