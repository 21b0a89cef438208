/*
 * Holds a bitmap of true-colour pixels or 4- or 8-bit palette indices, with a palette for the
 * indexed formats, and exposes it to Lua. Init records the formats and size and then Allocate
 * sizes both buffers from them; any failure goes through Clear and leaves an empty image with no
 * format. Pixel and palette accessors check bounds and buffers, returning 0 or doing nothing when
 * they fail. GetColor resolves either kind of pixel to packed RGBA through the colour format or
 * the palette. The Lua methods act on the object ScriptSelf yields and return nothing without it,
 * while copy and convertColors return a new image pushed by PushNewImage.
 */
#include "gfx/DIVAImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

constexpr float kByteToUnit = 1.0f / 255.0f;
// Compare's limit on the summed difference of normalised channel histograms. The sum can reach 8:
// four channels, each contributing up to 2.
constexpr double kAlikeThreshold = 0.02;

// An ordered range clamped into 0..limit; false when it holds nothing.
bool ClampRange(int32_t a, int32_t b, uint32_t limit, uint32_t& low, uint32_t& high)
{
    // The int64 bounds keep the clamp free of overflow, and the result is half-open: high is one
    // past the last pixel. Example: a = 300, b = -5, limit 256 gives 0..256 and true. Equal ends,
    // or both ends past the limit (both clamp to the limit), give false.
    int64_t lo = std::min(a, b), hi = std::max(a, b);
    lo = std::clamp<int64_t>(lo, 0, limit);
    hi = std::clamp<int64_t>(hi, 0, limit);
    low = uint32_t(lo);
    high = uint32_t(hi);
    return lo < hi;
}

// A truncating conversion out of the 32-bit range (or of NaN) gives
// 0x80000000, whose low byte is 0.
uint32_t PackComponent(float component)
{
    float scaled = component * 255.0f;
    if (!(scaled > -2147483648.0f && scaled < 2147483648.0f))
        return 0;
    // Only the low byte is kept, so values outside 0..1 wrap rather than clamp. Example: 0.5 gives
    // 127, 1.0 gives 255, and 2.0 gives 510, stored as 254.
    return uint32_t(int32_t(scaled)) & 0xFF;
}

// The colour-distribution bin of a channel value: 0-127, 128-191, 192-254, 255.
uint32_t ChannelBin(uint32_t channel)
{
    // Scaling to 0..4 and subtracting 1 puts the boundaries at the listed values, and negative
    // results clamp to bin 0. Example: 127 gives 0.99 (bin 0), 128 gives 1.008 (bin 1), 192 gives
    // 2.01 (bin 2), 255 gives exactly 3.
    float v = float(channel) * kByteToUnit * 4.0f - 1.0f;
    return uint32_t(std::max(0.0f, v));
}

void CountColors(const DIVAImage& image, uint32_t width, uint32_t height, float counters[16])
{
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            // Counter index is channel x 4 + bin, with channel 0 taken from the lowest byte. The
            // counts ignore pixel positions.
            uint32_t rgba = image.GetColor(x, y);
            for (uint32_t channel = 0; channel < 4; ++channel)
                counters[channel * 4 + ChannelBin((rgba >> (channel * 8)) & 0xFF)] += 1.0f;
        }
    }
}

DIVAImage* PushNewImage(LuaStackView& view)
{
    // The image is pushed onto the Lua stack before the caller fills it, so the binding can return
    // it as its one result.
    DIVAImage* image = new DIVAImage();
    image->PushSelf(view);
    RecordCreationTrace(image, view.State());
    return image;
}

}  // namespace

DIVAImage::DIVAImage()
{
    DeclareTypeRecord<DIVAImage, DIVALuaObject>(this);
}

DIVAImage::~DIVAImage()
{
    // Clear releases both buffers.
    Clear();
}

uint32_t DIVAImage::BytesPerPixel() const
{
    switch (pixelFormat_) {
    // 4-bit images report 0 bytes here, since two pixels share a byte; every caller handles that
    // format before using this value.
    case PIXEL_FMT_TRUECOLOR: return ColorFormatBytes(colorFormat_);
    case PIXEL_FMT_INDEX_8: return 1;
    default: return 0;
    }
}

uint32_t DIVAImage::PaletteEntries() const
{
    switch (pixelFormat_) {
    case PIXEL_FMT_INDEX_4: return 16;
    case PIXEL_FMT_INDEX_8: return 256;
    default: return 0;
    }
}

uint64_t DIVAImage::GetRowSize() const
{
    switch (pixelFormat_) {
    case PIXEL_FMT_TRUECOLOR: return uint64_t(width_) * ColorFormatBytes(colorFormat_);
    // 4-bit rows round up to whole bytes: width 5 needs 3.
    case PIXEL_FMT_INDEX_4: return (uint64_t(width_) + 1) / 2;
    case PIXEL_FMT_INDEX_8: return width_;
    default: return 0;
    }
}

bool DIVAImage::Init(uint32_t width, uint32_t height, ColorFormat colorFormat, PixelFormat pixelFormat)
{
    // The formats and size must be set before Allocate, which derives the buffer sizes from them.
    pixelFormat_ = pixelFormat;
    colorFormat_ = colorFormat;
    width_ = width;
    height_ = height;
    return Allocate();
}

bool DIVAImage::Allocate()
{
    bitmap_.reset();
    palette_.reset();
    uint64_t rowSize = GetRowSize();
    // Checking height against the limit divided by the row size rejects oversized bitmaps without
    // computing a product that could overflow. A zero row size skips the check and allocates an
    // empty array.
    if (rowSize != 0 && height_ > kMaxBitmapBytes / rowSize) {
        Clear();
        return false;
    }
    // The trailing () zero-fills the buffer, so a new image starts with every byte 0; nothrow
    // turns allocation failure into a null pointer, which is tested below.
    bitmap_.reset(new (std::nothrow) uint8_t[rowSize * height_]());
    uint32_t paletteBytes = PaletteByteSize(pixelFormat_, colorFormat_);
    if (paletteBytes != 0)
        palette_.reset(new (std::nothrow) uint8_t[paletteBytes]());
    // A missing palette counts as failure only for formats that need one.
    if (!bitmap_ || (paletteBytes != 0 && !palette_)) {
        Clear();
        return false;
    }
    return true;
}

void DIVAImage::Clear()
{
    bitmap_.reset();
    palette_.reset();
    // With no pixel format, GetRowSize and BytesPerPixel return 0, so later size calculations
    // yield 0.
    pixelFormat_ = kNoPixelFormat;
    colorFormat_ = kNoColorFormat;
    width_ = height_ = 0;
}

void DIVAImage::ClearBitmap()
{
    if (bitmap_)
        std::memset(bitmap_.get(), 0, GetRowSize() * height_);
}

uint32_t DIVAImage::GetPixel(uint32_t x, uint32_t y) const
{
    if (x >= width_ || y >= height_ || !bitmap_)
        return 0;
    const uint8_t* row = bitmap_.get() + GetRowSize() * y;
    if (pixelFormat_ == PIXEL_FMT_INDEX_4)
        return (x & 1) ? row[x / 2] >> 4 : row[x / 2] & 0x0F;
    uint32_t bytes = BytesPerPixel();
    return ReadPackedValue(row + uint64_t(x) * bytes, bytes);
}

void DIVAImage::SetPixel(uint32_t x, uint32_t y, uint32_t value)
{
    if (x >= width_ || y >= height_ || !bitmap_)
        return;
    uint8_t* row = bitmap_.get() + GetRowSize() * y;
    if (pixelFormat_ == PIXEL_FMT_INDEX_4) {
        uint8_t& pair = row[x / 2];
        // The other pixel's nibble is kept, and only the low four bits of value are stored.
        pair = (x & 1) ? uint8_t((pair & 0x0F) | (value & 0x0F) << 4) : uint8_t((pair & 0xF0) | (value & 0x0F));
        return;
    }
    uint32_t bytes = BytesPerPixel();
    WritePackedValue(row + uint64_t(x) * bytes, value, bytes);
}

uint32_t DIVAImage::GetPaletteColor(uint32_t index) const
{
    if (!palette_ || index >= PaletteEntries())
        return 0;
    // The palette stores entries in the image's colour format; they are returned converted to
    // packed RGBA.
    return ReadColorAsRGBA32(palette_.get() + index * ColorFormatBytes(colorFormat_), colorFormat_);
}

void DIVAImage::SetPaletteColor(uint32_t index, uint32_t rgba)
{
    if (!palette_ || index >= PaletteEntries())
        return;
    uint32_t bytes = ColorFormatBytes(colorFormat_);
    WritePackedValue(palette_.get() + index * bytes, ColorFromRGBA32(rgba, colorFormat_), bytes);
}

// For indexed images, coordinates out of range make GetPixel return 0, so the result is palette
// entry 0's colour rather than 0.
uint32_t DIVAImage::GetColor(uint32_t x, uint32_t y) const
{
    if (!bitmap_)
        return 0;
    switch (pixelFormat_) {
    case PIXEL_FMT_TRUECOLOR: return ColorToRGBA32(GetPixel(x, y), colorFormat_);
    case PIXEL_FMT_INDEX_4:
    case PIXEL_FMT_INDEX_8: return GetPaletteColor(GetPixel(x, y));
    default: return 0;
    }
}

void DIVAImage::Copy(const DIVAImage& source)
{
    // Self-copy must be skipped, because Init would free the source's buffers before they were
    // read.
    if (&source == this)
        return;
    // If Init fails, this image is left empty rather than unchanged.
    if (!Init(source.width_, source.height_, source.colorFormat_, source.pixelFormat_))
        return;
    if (source.bitmap_)
        std::memcpy(bitmap_.get(), source.bitmap_.get(), GetRowSize() * height_);
    if (palette_ && source.palette_)
        std::memcpy(palette_.get(), source.palette_.get(), PaletteByteSize(pixelFormat_, colorFormat_));
}

void DIVAImage::ConvertFrom(const DIVAImage& source, ColorFormat colorFormat)
{
    if (colorFormat == source.colorFormat_) {
        Copy(source);
        return;
    }
    // Allocating would free the pixels being converted.
    if (&source == this) {
        DIVAImage original;
        original.Copy(*this);
        ConvertFrom(original, colorFormat);
        return;
    }
    if (!Init(source.width_, source.height_, colorFormat, source.pixelFormat_))
        return;
    // True-colour pixels are converted one by one, width x height of them. Indexed images keep
    // their indices as they are, and only the palette entries are converted. Any other pixel
    // format ends with just the zeroed buffers from Init.
    if (pixelFormat_ == PIXEL_FMT_TRUECOLOR && source.bitmap_) {
        ConvertColorRun(bitmap_.get(), colorFormat_, source.bitmap_.get(), source.colorFormat_,
                        size_t(width_) * height_);
    } else if (pixelFormat_ == PIXEL_FMT_INDEX_4 || pixelFormat_ == PIXEL_FMT_INDEX_8) {
        if (source.bitmap_)
            std::memcpy(bitmap_.get(), source.bitmap_.get(), GetRowSize() * height_);
        if (palette_ && source.palette_)
            ConvertColorRun(palette_.get(), colorFormat_, source.palette_.get(), source.colorFormat_,
                            PaletteEntries());
    }
}

void DIVAImage::FillRect(uint32_t rgba, int32_t xMin, int32_t yMin, int32_t xMax, int32_t yMax)
{
    // A colour of 0 is written as zero bytes through ClearRect, which also works on indexed
    // images; every other colour is filled only into true-colour images.
    if (rgba == 0) {
        ClearRect(xMin, yMin, xMax, yMax);
        return;
    }
    uint32_t x0, x1, y0, y1;
    // Either pair of corners may come in either order, and the maxima are exclusive. Example: (2,
    // 2, 0, 0) fills pixels 0..1 in both directions.
    if (!ClampRange(xMin, xMax, width_, x0, x1) || !ClampRange(yMin, yMax, height_, y0, y1))
        return;
    if (pixelFormat_ != PIXEL_FMT_TRUECOLOR)
        return;
    // The colour is converted to the stored format once, outside the loop.
    uint32_t packed = ColorFromRGBA32(rgba, colorFormat_);
    for (uint32_t y = y0; y < y1; ++y)
        for (uint32_t x = x0; x < x1; ++x)
            SetPixel(x, y, packed);
}

void DIVAImage::ClearRect(int32_t xMin, int32_t yMin, int32_t xMax, int32_t yMax)
{
    uint32_t x0, x1, y0, y1;
    if (!bitmap_ || !ClampRange(xMin, xMax, width_, x0, x1) || !ClampRange(yMin, yMax, height_, y0, y1))
        return;
    uint64_t rowSize = GetRowSize();
    for (uint32_t y = y0; y < y1; ++y) {
        uint8_t* row = bitmap_.get() + rowSize * y;
        if (pixelFormat_ == PIXEL_FMT_INDEX_4) {
            // Half-byte pixels at either end, whole bytes between.
            uint32_t first = x0, last = x1;
            if (first & 1)
                SetPixel(first++, y, 0);
            if (last > first && (last & 1))
                SetPixel(--last, y, 0);
            if (last > first)
                std::memset(row + first / 2, 0, (last - first) / 2);
        } else {
            uint64_t bytes = BytesPerPixel();
            std::memset(row + x0 * bytes, 0, (x1 - x0) * bytes);
        }
    }
}

// Copies the region's border pixels one pixel outward: first the left and right columns, then the
// rows above and below. 4-bit images are left alone.
void DIVAImage::BleedRect(int32_t xMin, int32_t yMin, int32_t xMax, int32_t yMax)
{
    uint32_t bytes = BytesPerPixel();
    if (pixelFormat_ == PIXEL_FMT_INDEX_4 || !bitmap_)
        return;
    int64_t x0 = std::max<int64_t>(xMin, 0), y0 = std::max<int64_t>(yMin, 0);
    int64_t x1 = std::min<int64_t>(xMax, width_), y1 = std::min<int64_t>(yMax, height_);
    // Nothing happens when the clipped region is empty or lies wholly outside the image.
    if (x1 <= x0 || y1 <= y0 || x0 >= width_ || y0 >= height_ || x1 <= 0 || y1 <= 0)
        return;
    if (x0 > 0 || x1 < width_) {
        for (int64_t y = y0; y < y1; ++y) {
            if (x0 > 0)
                SetPixel(uint32_t(x0 - 1), uint32_t(y), GetPixel(uint32_t(x0), uint32_t(y)));
            // Column x1 is the first pixel past the region's right edge.
            if (x1 < width_)
                SetPixel(uint32_t(x1), uint32_t(y), GetPixel(uint32_t(x1 - 1), uint32_t(y)));
        }
    }
    // The row span is widened by one pixel on each side that has room, so the rows copied below
    // carry the column pixels bled above and fill the corners. Example: region x 2..5 on width 8
    // copies columns 1..5, which is 5 pixels. When x0 is 1, x0 - 1 is also 0, so both cases start
    // at 0.
    int64_t spanStart = x0 <= 1 ? 0 : x0 - 1;
    int64_t spanEnd = x1 < width_ ? x1 + 1 : width_;
    uint64_t spanOffset = uint64_t(spanStart) * bytes;
    uint64_t spanBytes = uint64_t(spanEnd - spanStart) * bytes;
    uint64_t rowSize = GetRowSize();
    auto copyRow = [&](int64_t from, int64_t to) {
        std::memcpy(bitmap_.get() + rowSize * uint64_t(to) + spanOffset,
                    bitmap_.get() + rowSize * uint64_t(from) + spanOffset, spanBytes);
    };
    // The columns must already be bled when these rows are copied, so the corners pick up the bled
    // values.
    if (y0 > 0)
        copyRow(y0, y0 - 1);
    if (y1 < height_)
        copyRow(y1 - 1, y1);
}

bool DIVAImage::Compare(const DIVAImage& other) const
{
    if (width_ != other.width_ || height_ != other.height_)
        return false;
    // Empty images have no distribution: the original's sum was not a number.
    if (width_ == 0 || height_ == 0)
        return false;
    // Only colour distributions are compared, so the same pixels rearranged count as alike.
    // Example: with 200 pixels, one pixel moving to another bin in one channel gives a difference
    // of 2 x 0.005 = 0.01, which is under 0.02, so the result is true.
    float mine[16] = {}, theirs[16] = {};
    CountColors(*this, width_, height_, mine);
    CountColors(other, width_, height_, theirs);
    float scale = 1.0f / float(uint64_t(width_) * height_);
    float difference = 0.0f;
    for (int i = 0; i < 16; ++i)
        difference += std::fabs(mine[i] * scale - theirs[i] * scale);
    return double(difference) < kAlikeThreshold;
}

uint32_t DIVAImage::PackColor(float r, float g, float b, float a)
{
    // Red goes in the low byte and alpha in the high byte, the same layout CountColors and getRGBA
    // read.
    return PackComponent(r) | PackComponent(g) << 8 | PackComponent(b) << 16 | PackComponent(a) << 24;
}

int DIVAImage::bleedRect(lua_State* L)
{
    LuaStackView view(L);
    DIVAImage* self = ScriptSelf<DIVAImage>(view, "U");
    if (!self)
        return 0;
    // The four rect arguments default to 0.
    self->BleedRect(view.ReadInt32(2, 0), view.ReadInt32(3, 0), view.ReadInt32(4, 0), view.ReadInt32(5, 0));
    return 0;
}

int DIVAImage::compare(lua_State* L)
{
    LuaStackView view(L);
    DIVAImage* self = ScriptSelf<DIVAImage>(view, "UU");
    DIVAImage* other = self ? view.GetObject<DIVAImage>(2) : nullptr;
    if (!other)
        return 0;
    // Without an image in both places, nothing is returned.
    lua_pushboolean(L, self->Compare(*other));
    return 1;
}

int DIVAImage::convertColors(lua_State* L)
{
    LuaStackView view(L);
    DIVAImage* self = ScriptSelf<DIVAImage>(view, "UN");
    if (!self)
        return 0;
    // The new image is returned even when conversion fails, in which case it is empty. The target
    // format defaults to RGBA 8888.
    PushNewImage(view)->ConvertFrom(*self, ColorFormat(view.ReadUInt32(2, COLOR_FMT_RGBA_8888)));
    return 1;
}

int DIVAImage::copy(lua_State* L)
{
    LuaStackView view(L);
    DIVAImage* self = ScriptSelf<DIVAImage>(view, "U");
    if (!self)
        return 0;
    PushNewImage(view)->Copy(*self);
    return 1;
}

int DIVAImage::fillRect(lua_State* L)
{
    LuaStackView view(L);
    DIVAImage* self = ScriptSelf<DIVAImage>(view, "U");
    if (!self)
        return 0;
    // Colour comes from arguments 6..9 and the rect from 2..5. When the colour is omitted, every
    // channel is 0, so the call clears the rect instead of filling it.
    uint32_t rgba = PackColor(view.ReadFloat(6, 0.0f), view.ReadFloat(7, 0.0f), view.ReadFloat(8, 0.0f),
                              view.ReadFloat(9, 0.0f));
    self->FillRect(rgba, view.ReadInt32(2, 0), view.ReadInt32(3, 0), view.ReadInt32(4, 0), view.ReadInt32(5, 0));
    return 0;
}

int DIVAImage::getColor32(lua_State* L)
{
    LuaStackView view(L);
    DIVAImage* self = ScriptSelf<DIVAImage>(view, "UNN");
    if (!self)
        return 0;
    view.PushUInt(self->GetColor(view.ReadUInt32(2, 0), view.ReadUInt32(3, 0)));
    return 1;
}

int DIVAImage::getFormat(lua_State* L)
{
    LuaStackView view(L);
    DIVAImage* self = ScriptSelf<DIVAImage>(view, "U");
    if (!self)
        return 0;
    view.PushUInt(self->colorFormat_);
    return 1;
}

int DIVAImage::getRGBA(lua_State* L)
{
    LuaStackView view(L);
    DIVAImage* self = ScriptSelf<DIVAImage>(view, "UNN");
    if (!self)
        return 0;
    uint32_t rgba = self->GetColor(view.ReadUInt32(2, 0), view.ReadUInt32(3, 0));
    // Four floats are pushed in byte order, red first, each byte divided by 255.
    for (int shift = 0; shift < 32; shift += 8)
        view.PushFloat(float((rgba >> shift) & 0xFF) * kByteToUnit);
    return 4;
}

int DIVAImage::getSize(lua_State* L)
{
    LuaStackView view(L);
    DIVAImage* self = ScriptSelf<DIVAImage>(view, "U");
    if (!self)
        return 0;
    view.PushUInt(self->width_);
    view.PushUInt(self->height_);
    return 2;
}

int DIVAImage::init(lua_State* L)
{
    LuaStackView view(L);
    DIVAImage* self = ScriptSelf<DIVAImage>(view, "UNN");
    if (!self)
        return 0;
    // The pixel format comes from Init's declared default, and whether Init succeeded is not
    // reported to Lua.
    self->Init(view.ReadUInt32(2, 0), view.ReadUInt32(3, 0), ColorFormat(view.ReadUInt32(4, COLOR_FMT_RGBA_8888)));
    return 0;
}

int DIVAImage::setColor32(lua_State* L)
{
    LuaStackView view(L);
    DIVAImage* self = ScriptSelf<DIVAImage>(view, "UNNN");
    // Writes to images that are not true colour are ignored without any error.
    if (!self || self->pixelFormat_ != PIXEL_FMT_TRUECOLOR)
        return 0;
    uint32_t rgba = view.ReadUInt32(4, 0);
    self->SetPixel(view.ReadUInt32(2, 0), view.ReadUInt32(3, 0), ColorFromRGBA32(rgba, self->colorFormat_));
    return 0;
}

int DIVAImage::setRGBA(lua_State* L)
{
    LuaStackView view(L);
    DIVAImage* self = ScriptSelf<DIVAImage>(view, "UNNNNN");
    if (!self || self->pixelFormat_ != PIXEL_FMT_TRUECOLOR)
        return 0;
    // Colour channels default to 0 and alpha to 1, so omitted channels give opaque black.
    uint32_t rgba = PackColor(view.ReadFloat(4, 0.0f), view.ReadFloat(5, 0.0f), view.ReadFloat(6, 0.0f),
                              view.ReadFloat(7, 1.0f));
    self->SetPixel(view.ReadUInt32(2, 0), view.ReadUInt32(3, 0), ColorFromRGBA32(rgba, self->colorFormat_));
    return 0;
}

void DIVAImage::PublishScriptConstants(LuaStackView& view)
{
    // Some names share a value: FILTER_NEAREST and POW_TWO are both 1.
    PublishConstants(view, {
                               {"FILTER_LINEAR", 0},
                               {"FILTER_NEAREST", 1},
                               {"POW_TWO", 1},
                               {"QUANTIZE", 2},
                               {"TRUECOLOR", 4},
                               {"PREMULTIPLY_ALPHA", 8},
                               {"PIXEL_FMT_TRUECOLOR", PIXEL_FMT_TRUECOLOR},
                               {"PIXEL_FMT_INDEX_4", PIXEL_FMT_INDEX_4},
                               {"PIXEL_FMT_INDEX_8", PIXEL_FMT_INDEX_8},
                               {"COLOR_FMT_A_8", COLOR_FMT_A_8},
                               {"COLOR_FMT_RGB_888", COLOR_FMT_RGB_888},
                               {"COLOR_FMT_RGB_565", COLOR_FMT_RGB_565},
                               {"COLOR_FMT_RGBA_5551", COLOR_FMT_RGBA_5551},
                               {"COLOR_FMT_RGBA_4444", COLOR_FMT_RGBA_4444},
                               {"COLOR_FMT_RGBA_8888", COLOR_FMT_RGBA_8888},
                           });
}

void DIVAImage::RegisterScriptMethods(LuaStackView& view)
{
    static const luaL_Reg methods[] = {
        {"bleedRect", &DIVAImage::bleedRect},
        {"compare", &DIVAImage::compare},
        {"convertColors", &DIVAImage::convertColors},
        {"copy", &DIVAImage::copy},
        {"fillRect", &DIVAImage::fillRect},
        {"getColor32", &DIVAImage::getColor32},
        {"getFormat", &DIVAImage::getFormat},
        {"getRGBA", &DIVAImage::getRGBA},
        {"getSize", &DIVAImage::getSize},
        {"init", &DIVAImage::init},
        {"setColor32", &DIVAImage::setColor32},
        {"setRGBA", &DIVAImage::setRGBA},
        {nullptr, nullptr},
    };
    // With a null name, luaL_register puts the functions into the table on top of the Lua stack;
    // the table needs the nullptr pair at its end.
    luaL_register(view.State(), nullptr, methods);
}
