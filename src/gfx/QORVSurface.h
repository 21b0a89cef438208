#pragma once
// A texture surface, the package resource of tag "SRF1": one GL texture with
// all its levels. The levels stay zlib-compressed in the package's mapped
// bytes and are inflated only while the GL texture is created.
//
// Body (little-endian, after the 12-byte header): GL format, a word not
// read, a reserved word, level count, the bytes counted while the GL texture
// exists; then per level a 16-byte record {raw size, width, height,
// compressed size} followed by its compressed bytes. The loader checks every
// record and its data against the entry before the surface is kept.

#include <cstdint>
#include <vector>

#include "data/QORVResource.h"
#include "gfx/GpuTexture.h"

class QORVSurface : public GpuTexture, public QORVResource {
    DIVA_FACTORY_CLASS(QORVSurface)

    static constexpr uint32_t kMaxLevels = 20;
    static constexpr uint32_t kLevelsAt = 32;
    static constexpr uint32_t kLevelRecordBytes = 16;

    // What a surface takes from its resource bytes. Level records point
    // into those bytes.
    struct Layout {
        uint32_t format = 0;  // TextureFormat
        uint32_t reserved = 0;
        uint32_t levelCount = 0;
        uint32_t byteSize = 0;
        const uint8_t* levels[kMaxLevels] = {};
    };
    struct Level {
        uint32_t rawSize, width, height, compressedSize;
        const uint8_t* data;
    };

    QORVSurface();
    ~QORVSurface() override;

    bool Load(ResourceEntry entry) override;

    // Reads the resource's `size` bytes (header included) into `layout`;
    // false with the reason when a level record or its data leave the bytes,
    // a raw size cannot hold its level or cannot come out of its data, or
    // the format or level count is not one a surface has.
    static bool ReadLayout(const uint8_t* bytes, uint32_t size, Layout& layout, const char*& reason);
    static Level LevelAt(const Layout& layout, uint32_t index);
    // Every level inflated; false unless each gives exactly its raw size.
    static bool InflateLevels(const Layout& layout, std::vector<std::vector<uint8_t>>& levels);

    bool CanRecreate() override { return true; }
    void BindGpuObject() override;
    void FreeCpuCopy() override {}
    void CreateGpuObject() override;
    void DeleteGpuObject() override;
    void ReloadSource() override {}

    const Layout& GetLayout() const { return layout_; }

private:
    Layout layout_;
};
