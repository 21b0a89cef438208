#pragma once
// The engine's CPU-side bitmap: a size, a pixel format (true colour or a 4- or
// 8-bit palette index), a colour format for the pixels or palette entries,
// rows from top to bottom without gaps and, for indexed images, a palette.
// Colours cross the interface as RGBA 8888 words (red in the low byte).
// Out-of-range coordinates read 0 and write nothing.

#include <cstdint>
#include <memory>

#include "core/ScriptBinding.h"
#include "gfx/IntRect.h"
#include "util/Color.h"

class LockedByteBuffer;
class StreamBase;

// n when n is 0, 1 or a power of two, else the smallest power of two above n;
// 0 when that does not fit in 32 bits.
uint32_t NextPowerOfTwo(uint32_t n);

// Signature checks by peeking; on a stream that cannot seek the peeked bytes are gone.
bool StreamIsPng(StreamBase& stream);
// A start-of-image marker followed by an APPn marker.
bool StreamIsJpeg(StreamBase& stream);

class DIVAImage : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAImage)

    static constexpr PixelFormat kNoPixelFormat = PixelFormat(3);
    static constexpr ColorFormat kNoColorFormat = ColorFormat(6);
    // The largest bitmap an image takes: what a 32-bit address space could give.
    static constexpr uint64_t kMaxBitmapBytes = 0x7FFFFFFF;
    // The largest side and pixel count a decoder accepts from a file header,
    // so that a forged header cannot claim memory the data never fills.
    static constexpr uint32_t kMaxDecodedSide = 16384;
    static constexpr uint64_t kMaxDecodedPixels = uint64_t(1) << 26;

    // Transform flags of the loaders.
    static constexpr uint32_t POW_TWO = 1;
    static constexpr uint32_t QUANTIZE = 2;
    static constexpr uint32_t TRUECOLOR = 4;
    static constexpr uint32_t PREMULTIPLY_ALPHA = 8;
    // Resampling filters; any other value acts as nearest.
    static constexpr uint32_t FILTER_LINEAR = 0;
    static constexpr uint32_t FILTER_NEAREST = 1;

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

    // Copies raw pixels between images of the same formats, clipped to both;
    // 4-bit images are never copied. The source may be this image.
    void CopyBits(const DIVAImage& source, int32_t srcX, int32_t srcY, int32_t destX, int32_t destY,
                  int32_t width, int32_t height);
    // Scales (and flips, where exactly one of a pair of ranges is reversed)
    // the source rectangle into the destination one; only true-colour images
    // receive pixels, unless the sizes and formats match exactly.
    void CopyRect(const DIVAImage& source, uint32_t filter, IntRect sourceRect, IntRect destRect);
    // This image becomes a canvas over the given ranges of the source's
    // coordinates, zero outside the source. The source may be this image.
    void ResizeCanvasFrom(const DIVAImage& source, IntRect canvas);
    void PadToPow2From(const DIVAImage& source);
    // This image gets the source's formats and the given size, zeroed, and
    // the whole source scaled into it.
    void ResizeFrom(const DIVAImage& source, uint32_t width, uint32_t height, uint32_t filter);

    // The loaders clear the image first. A file that is not PNG or JPEG, or
    // that is broken, leaves it empty; an unsupported colour layout leaves it
    // sized without a bitmap. Broken files are logged.
    void LoadFromFile(const char* path, uint32_t transform);
    void LoadFromBuffer(LockedByteBuffer& buffer, uint32_t transform);
    void LoadFromStream(StreamBase& stream, uint32_t transform);
    bool LoadPng(StreamBase& stream, uint32_t transform);
    bool LoadJpeg(StreamBase& stream, uint32_t transform);
    // Only true-colour A 8, RGB 888 and RGBA 8888 images with pixels can be written.
    bool CanWritePng() const;
    // False when the image cannot be written or the stream failed.
    bool WritePng(StreamBase& stream) const;
    // Refuses, or fails to write, with a log line.
    bool WritePngFile(const char* path);

    // Four components from 0 to 1 as an RGBA 8888 word: each the low 8 bits
    // of the truncated component x 255.
    static uint32_t PackColor(float r, float g, float b, float a);

    static int bleedRect(lua_State* L);
    static int compare(lua_State* L);
    static int convertColors(lua_State* L);
    static int copy(lua_State* L);
    static int copyBits(lua_State* L);
    static int copyRect(lua_State* L);
    static int fillRect(lua_State* L);
    static int getColor32(lua_State* L);
    static int getFormat(lua_State* L);
    static int getRGBA(lua_State* L);
    static int getSize(lua_State* L);
    static int init(lua_State* L);
    static int load(lua_State* L);
    static int loadFromBuffer(lua_State* L);
    static int padToPow2(lua_State* L);
    static int resize(lua_State* L);
    static int resizeCanvas(lua_State* L);
    static int setColor32(lua_State* L);
    static int setRGBA(lua_State* L);
    static int writePNG(lua_State* L);

private:
    friend struct PngDecoder;
    friend struct JpegDecoder;

    uint8_t* Row(uint32_t y) { return bitmap_.get() + GetRowSize() * y; }
    uint32_t BytesPerPixel() const;
    uint32_t PaletteEntries() const;

    PixelFormat pixelFormat_ = kNoPixelFormat;
    ColorFormat colorFormat_ = kNoColorFormat;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    std::unique_ptr<uint8_t[]> bitmap_;
    std::unique_ptr<uint8_t[]> palette_;
};
