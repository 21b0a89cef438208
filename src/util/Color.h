#pragma once
// Packed colour formats shared by every image and texture path. The common
// currency is RGBA8888 in a uint32_t: red in bits 0-7, green 8-15, blue 16-23,
// alpha 24-31, so its little-endian bytes are R, G, B, A.

#include <cstddef>
#include <cstdint>

// Values are stored in image files and published to scripts: any other value
// is an unknown format with 0 bits and packs and unpacks to 0.
enum ColorFormat : uint32_t {
    COLOR_FMT_A_8 = 0,
    COLOR_FMT_RGB_888 = 1,
    COLOR_FMT_RGB_565 = 2,
    COLOR_FMT_RGBA_5551 = 3,
    COLOR_FMT_RGBA_4444 = 4,
    COLOR_FMT_RGBA_8888 = 5,
};

enum PixelFormat : uint32_t {
    PIXEL_FMT_TRUECOLOR = 0,
    PIXEL_FMT_INDEX_4 = 1,
    PIXEL_FMT_INDEX_8 = 2,
};

uint32_t ColorFormatBits(ColorFormat format);
uint32_t ColorFormatBytes(ColorFormat format);
uint32_t ColorFormatMask(ColorFormat format);

uint32_t ColorFromRGBA32(uint32_t rgba, ColorFormat format);
uint32_t ColorToRGBA32(uint32_t packed, ColorFormat format);
uint32_t ReadColorAsRGBA32(const void* pixel, ColorFormat format);

void ConvertColorRun(void* dst, ColorFormat dstFormat, const void* src, ColorFormat srcFormat, size_t count);
void PremultiplyColorRun(void* pixels, ColorFormat format, size_t count);
uint32_t BlendRGBA32(uint32_t c1, uint32_t c2, uint8_t weight);

uint32_t PaletteByteSize(PixelFormat pixelFormat, ColorFormat colorFormat);
float PixelByteSize(PixelFormat pixelFormat, ColorFormat colorFormat);

uint32_t ReadPackedValue(const void* bytes, uint32_t size);
void WritePackedValue(void* bytes, uint32_t value, uint32_t size);

struct ColorVector {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    void SetFromRGBA32(uint32_t rgba);
};
