#pragma once
// The engine's CPU-side bitmap: a size, a pixel format (true colour or a 4- or
// 8-bit palette index), a colour format for the pixels or palette entries,
// rows from top to bottom without gaps and, for indexed images, a palette.
// Colours cross the interface as RGBA 8888 words (red in the low byte).
// Out-of-range coordinates read 0 and write nothing.

#include <cstdint>
#include <memory>

#include "core/ScriptBinding.h"
#include "util/Color.h"

class DIVAImage : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAImage)

    static constexpr PixelFormat kNoPixelFormat = PixelFormat(3);
    static constexpr ColorFormat kNoColorFormat = ColorFormat(6);
    // The largest bitmap an image takes: what a 32-bit address space could give.
    static constexpr uint64_t kMaxBitmapBytes = 0x7FFFFFFF;

    DIVAImage();
    ~DIVAImage() override;

    void PublishScriptConstants(LuaStackView& view) override;
    void RegisterScriptMethods(LuaStackView& view) override;

    // Takes the formats and size and allocates a zeroed bitmap; false, and the
    // image empty, when the bitmap is too large to be had.
    bool Init(uint32_t width, uint32_t height, ColorFormat colorFormat, PixelFormat pixelFormat = PIXEL_FMT_TRUECOLOR);
    // Replaces both blocks for the current formats and size (palette zeroed).
    bool Allocate();
    void Clear();
    void ClearBitmap();
    uint64_t GetRowSize() const;

    uint32_t Width() const { return width_; }
    uint32_t Height() const { return height_; }
    PixelFormat GetPixelFormat() const { return pixelFormat_; }
    ColorFormat GetColorFormat() const { return colorFormat_; }
    const uint8_t* Bitmap() const { return bitmap_.get(); }
    uint8_t* MutableBitmap() { return bitmap_.get(); }

    // Raw values: the palette index or the packed colour.
    uint32_t GetPixel(uint32_t x, uint32_t y) const;
    void SetPixel(uint32_t x, uint32_t y, uint32_t value);
    uint32_t GetPaletteColor(uint32_t index) const;
    void SetPaletteColor(uint32_t index, uint32_t rgba);
    uint32_t GetColor(uint32_t x, uint32_t y) const;

    void Copy(const DIVAImage& source);
    void ConvertFrom(const DIVAImage& source, ColorFormat colorFormat);
    // Ranges are ordered and clamped into the image; colour 0 clears.
    void FillRect(uint32_t rgba, int32_t xMin, int32_t yMin, int32_t xMax, int32_t yMax);
    void ClearRect(int32_t xMin, int32_t yMin, int32_t xMax, int32_t yMax);
    // Copies the border pixels of the rectangle one pixel outward.
    void BleedRect(int32_t xMin, int32_t yMin, int32_t xMax, int32_t yMax);
    // Whether the two look alike by their colour distribution.
    bool Compare(const DIVAImage& other) const;

    // Four components from 0 to 1 as an RGBA 8888 word: each the low 8 bits
    // of the truncated component x 255.
    static uint32_t PackColor(float r, float g, float b, float a);

    static int bleedRect(lua_State* L);
    static int compare(lua_State* L);
    static int convertColors(lua_State* L);
    static int copy(lua_State* L);
    static int fillRect(lua_State* L);
    static int getColor32(lua_State* L);
    static int getFormat(lua_State* L);
    static int getRGBA(lua_State* L);
    static int getSize(lua_State* L);
    static int init(lua_State* L);
    static int setColor32(lua_State* L);
    static int setRGBA(lua_State* L);

private:
    uint32_t BytesPerPixel() const;
    uint32_t PaletteEntries() const;

    PixelFormat pixelFormat_ = kNoPixelFormat;
    ColorFormat colorFormat_ = kNoColorFormat;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    std::unique_ptr<uint8_t[]> bitmap_;
    std::unique_ptr<uint8_t[]> palette_;
};
