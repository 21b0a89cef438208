/*
 * Loads an SRF1 surface in two steps. Load maps the entry's bytes, and ReadLayout checks the
 * format, the level count and every level record against the entry size, keeping pointers to the
 * records in layout_; the first level then gives the surface's width and height. The compressed
 * levels are not copied at load. CreateGpuObject later inflates them all with InflateLevels,
 * creates the GL texture with clamp wrapping and linear filtering, and counts the header's byte
 * size as GPU memory. A failure at any step leaves handle 0, so BindGpuObject and DeleteGpuObject
 * then do nothing.
 */
#include "gfx/QORVSurface.h"

#include <zlib.h>

#include "util/ByteOrder.h"
#include "util/Log.h"

namespace {

// The texture format of an SRF1 GL format word; 0 for one a surface cannot have.
uint32_t SurfaceFormat(uint32_t glFormat)
{
    switch (glFormat) {
    case 0x1908: return TEXTURE_FMT_RGBA8;  // GL_RGBA
    case 0x83F1: return TEXTURE_FMT_DXT1;
    case 0x83F2: return TEXTURE_FMT_DXT3;
    case 0x83F3: return TEXTURE_FMT_DXT5;
    default: return 0;
    }
}

// The bytes GL reads for a level of the format.
uint64_t LevelBytes(uint32_t format, uint32_t width, uint32_t height)
{
    if (format == TEXTURE_FMT_RGBA8)
        return uint64_t(width) * height * 4;
    // The S3TC formats store one block per started 4x4 tile, 8 bytes for DXT1 and 16 for the
    // others: a 10x6 DXT1 level is 3 by 2 blocks, 48 bytes. Widening to 64 bits first keeps the
    // product from overflowing.
    const uint64_t blocks = ((uint64_t(width) + 3) / 4) * ((uint64_t(height) + 3) / 4);
    return blocks * (format == TEXTURE_FMT_DXT1 ? 8 : 16);
}

// zlib's format cannot expand data by more than this factor, so a larger raw
// size can never be met and is refused before anything is allocated.
constexpr uint64_t kMaxInflateRatio = 1032;

}  // namespace

QORVSurface::QORVSurface()
{
    DeclareTypeRecord<QORVSurface, GpuTexture, QORVResource>(this);
}

QORVSurface::~QORVSurface()
{
    ReleaseAll();
}

bool QORVSurface::ReadLayout(const uint8_t* bytes, uint32_t size, Layout& layout, const char*& reason)
{
    // Reset first, so a refused entry leaves no level pointers from an earlier call.
    layout = Layout{};
    // The whole 32-byte fixed part, header included, must be present before the words at offsets
    // 12 to 28 are read.
    if (!bytes || size < kLevelsAt) {
        reason = "the body ends before the level table";
        return false;
    }
    layout.format = SurfaceFormat(LoadLE32(bytes + 12));
    layout.reserved = LoadLE32(bytes + 20);
    layout.levelCount = LoadLE32(bytes + 24);
    layout.byteSize = LoadLE32(bytes + 28);
    if (layout.format == 0) {
        reason = "its GL format is none of GL_RGBA and the three S3TC formats";
        return false;
    }
    if (layout.levelCount == 0 || layout.levelCount > kMaxLevels) {
        reason = "its level count is 0 or above 20";
        return false;
    }
    // A 64-bit offset, so adding a compressed size near 2^32 cannot wrap past the bound checks.
    uint64_t at = kLevelsAt;
    for (uint32_t i = 0; i < layout.levelCount; ++i) {
        if (at + kLevelRecordBytes > size) {
            reason = "a level record passes the end of the entry";
            return false;
        }
        // The record pointer is stored before LevelAt, because LevelAt reads the record through
        // layout.levels.
        layout.levels[i] = bytes + at;
        const Level level = LevelAt(layout, i);
        at += kLevelRecordBytes;
        if (at + level.compressedSize > size) {
            reason = "a level's data passes the end of the entry";
            return false;
        }
        // A level must be non-empty, and its raw size at least what GL reads; more is allowed. For
        // example, a 4x4 RGBA8 level needs a rawSize of at least 64.
        if (level.width == 0 || level.height == 0 ||
            uint64_t(level.rawSize) < LevelBytes(layout.format, level.width, level.height)) {
            reason = "a level's raw size cannot hold its width and height";
            return false;
        }
        // The check above makes every raw size at least 4, so a compressed size of 0 is always
        // refused here.
        if (level.rawSize > kMaxInflateRatio * level.compressedSize) {
            reason = "a level's raw size is more than its data can inflate to";
            return false;
        }
        at += level.compressedSize;
    }
    return true;
}

QORVSurface::Level QORVSurface::LevelAt(const Layout& layout, uint32_t index)
{
    const uint8_t* record = layout.levels[index];
    return {LoadLE32(record), LoadLE32(record + 4), LoadLE32(record + 8), LoadLE32(record + 12),
            record + kLevelRecordBytes};
}

bool QORVSurface::InflateLevels(const Layout& layout, std::vector<std::vector<uint8_t>>& levels)
{
    // Every output vector starts empty; on failure the whole output is cleared, so a caller never
    // gets part of the levels.
    levels.assign(layout.levelCount, {});
    for (uint32_t i = 0; i < layout.levelCount; ++i) {
        const Level level = LevelAt(layout, i);
        levels[i].resize(level.rawSize);
        // uncompress reads the room it has from length and writes the byte count it produced back
        // into it.
        uLongf length = level.rawSize;
        // A short level would leave bytes GL reads undefined.
        if (uncompress(levels[i].data(), &length, level.data, level.compressedSize) != Z_OK ||
            length != level.rawSize) {
            levels.clear();
            return false;
        }
    }
    return true;
}

bool QORVSurface::Load(ResourceEntry entry)
{
    // The size is taken before entry is moved into the base Load.
    const uint32_t size = entry.size;
    if (!QORVResource::Load(std::move(entry)))
        return false;
    MMapStream stream = EntryStream();
    // An empty entry maps nothing and is refused with the default reason.
    const uint8_t* bytes = size ? stream.MapPointer(size) : nullptr;
    const char* reason = "its bytes are not mapped";
    if (!bytes || !ReadLayout(bytes, size, layout_, reason)) {
        LogText(nullptr, "QORVSurface '%s' is refused: %s", Name().c_str(), reason);
        return false;
    }
    format = layout_.format;
    // ReadLayout guarantees at least one level, so level 0 exists; its size becomes the texture's
    // size.
    const Level first = LevelAt(layout_, 0);
    width = first.width;
    height = first.height;
    return true;
}

void QORVSurface::BindGpuObject()
{
    if (handle)
        GpuTexture::BindGpuObject();
}

void QORVSurface::CreateGpuObject()
{
    // A texture that already exists is not created again.
    if (handle)
        return;
    std::vector<std::vector<uint8_t>> inflated;
    if (!InflateLevels(layout_, inflated)) {
        LogText(nullptr, "QORVSurface '%s': a level does not inflate to its raw size", Name().c_str());
        return;
    }
    // Fixed arrays are enough because ReadLayout caps levelCount at kMaxLevels.
    uint32_t widths[kMaxLevels], heights[kMaxLevels], sizes[kMaxLevels];
    const void* data[kMaxLevels];
    for (uint32_t i = 0; i < layout_.levelCount; ++i) {
        const Level level = LevelAt(layout_, i);
        widths[i] = level.width;
        heights[i] = level.height;
        sizes[i] = level.rawSize;
        // These pointers are valid only while inflated lives, which is until this method returns.
        data[i] = inflated[i].data();
    }
    handle = QORVGL_GLES::CreateTexture(format, layout_.levelCount, widths, heights, data, sizes);
    if (!handle)
        return;
    QORVGL_GLES::SetSamplerState(handle, WRAP_CLAMP, WRAP_CLAMP, FILTER_LINEAR, FILTER_LINEAR);
    // The header's byte count, not the sum of the inflated sizes, is what gets counted for this
    // texture.
    byteSize = layout_.byteSize;
    CountGpuMemory(true);
}

void QORVSurface::DeleteGpuObject()
{
    if (handle)
        GpuTexture::DeleteGpuObject();
}
