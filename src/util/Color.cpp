/*
 * Converts pixels between the packed colour formats by way of RGBA8888: each format packs from and
 * unpacks to the 32-bit value, and ConvertColorRun chains the two over runs in stack-sized blocks.
 * It also premultiplies alpha in place, blends two colours per channel, sizes palettes and pixels,
 * and reads and writes packed values of 1 to 4 little-endian bytes, through which every pixel
 * access here goes.
 */
#include "util/Color.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Pixels converted per block: the RGBA8888 staging buffer lives on the stack.
constexpr size_t kConvertBlock = 2048;

uint32_t Channel(uint32_t rgba, int shift)
{
    return (rgba >> shift) & 0xFFu;
}

uint32_t MakeRGBA32(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return r | (g << 8) | (b << 16) | (a << 24);
}

// Alpha is the low nibble, as ColorFromRGBA32 packs it; each colour becomes c * a / 16 rounded
// down, so even full alpha turns 15 into 14 (225 >> 4).
uint32_t Premultiply4444(uint32_t v)
{
    const uint32_t a = v & 0xF;
    const uint32_t r = (((v >> 12) & 0xF) * a) >> 4;
    const uint32_t g = (((v >> 8) & 0xF) * a) >> 4;
    const uint32_t b = (((v >> 4) & 0xF) * a) >> 4;
    return (r << 12) | (g << 8) | (b << 4) | a;
}

// Divides by 256 rather than 255, so an opaque channel loses a step: 255 * 255 >> 8 is 254, and
// alpha 0 clears every colour.
uint32_t Premultiply8888(uint32_t v)
{
    const uint32_t a = Channel(v, 24);
    return MakeRGBA32((Channel(v, 0) * a) >> 8, (Channel(v, 8) * a) >> 8, (Channel(v, 16) * a) >> 8, a);
}

#if defined(__SSE2__)
// Four RGBA8888 pixels at once; the same arithmetic as Premultiply8888.
void Premultiply8888x4(uint8_t* p)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaMask = _mm_set1_epi32(int32_t(0xFF000000u));
    const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i lo = _mm_unpacklo_epi8(px, zero);
    __m128i hi = _mm_unpackhi_epi8(px, zero);
    // Broadcasts each pixel's alpha, 16-bit lane 3 of its four, across all four of that pixel's
    // lanes.
    const __m128i alphaLo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(lo, 0xFF), 0xFF);
    const __m128i alphaHi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(hi, 0xFF), 0xFF);
    lo = _mm_srli_epi16(_mm_mullo_epi16(lo, alphaLo), 8);
    hi = _mm_srli_epi16(_mm_mullo_epi16(hi, alphaHi), 8);
    // Each product shifted right by 8 is at most 254, so the saturating pack loses nothing; the
    // alpha lane's product is then masked off and the original alpha put back.
    const __m128i colour = _mm_andnot_si128(alphaMask, _mm_packus_epi16(lo, hi));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_or_si128(colour, _mm_and_si128(px, alphaMask)));
}
#endif

void PremultiplyRun8888(uint8_t* p, size_t count)
{
    size_t i = 0;
#if defined(__SSE2__)
    // The vector path takes whole groups of four pixels and the scalar loop finishes the 0 to 3
    // that remain.
    for (; i + 4 <= count; i += 4)
        Premultiply8888x4(p + i * 4);
#endif
    for (; i < count; ++i)
        WritePackedValue(p + i * 4, Premultiply8888(ReadPackedValue(p + i * 4, 4)), 4);
}

} // namespace

uint32_t ColorFormatBits(ColorFormat format)
{
    switch (format) {
    case COLOR_FMT_A_8: return 8;
    case COLOR_FMT_RGB_888: return 24;
    case COLOR_FMT_RGB_565:
    case COLOR_FMT_RGBA_5551:
    case COLOR_FMT_RGBA_4444: return 16;
    case COLOR_FMT_RGBA_8888: return 32;
    }
    return 0;
}

uint32_t ColorFormatBytes(ColorFormat format)
{
    return ColorFormatBits(format) / 8;
}

uint32_t ColorFormatMask(ColorFormat format)
{
    const uint32_t bits = ColorFormatBits(format);
    // 1u << 32 is undefined, so 32 bits is handled apart; an unknown format has 0 bits and so mask
    // 0.
    return bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
}

uint32_t ColorFromRGBA32(uint32_t rgba, ColorFormat format)
{
    const uint32_t r = Channel(rgba, 0);
    const uint32_t g = Channel(rgba, 8);
    const uint32_t b = Channel(rgba, 16);
    const uint32_t a = Channel(rgba, 24);
    switch (format) {
    case COLOR_FMT_A_8: return a;
    case COLOR_FMT_RGB_888: return rgba & 0xFFFFFF;
    case COLOR_FMT_RGB_565: return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
    // Alpha collapses to a single bit with threshold 16, so any alpha of 16 or more is opaque.
    case COLOR_FMT_RGBA_5551: return (a >= 16 ? 0x8000u : 0u) | ((b >> 3) << 10) | ((g >> 3) << 5) | (r >> 3);
    case COLOR_FMT_RGBA_4444: return ((r >> 4) << 12) | ((g >> 4) << 8) | ((b >> 4) << 4) | (a >> 4);
    case COLOR_FMT_RGBA_8888: return rgba;
    }
    return 0;
}

// Narrow channels land at the top of their byte with the low bits zero. 4444
// is read low nibble first, the reverse of how it is packed: stored images
// depend on this order.
uint32_t ColorToRGBA32(uint32_t v, ColorFormat format)
{
    switch (format) {
    case COLOR_FMT_A_8: return MakeRGBA32(0, 0, 0, v & 0xFF);
    case COLOR_FMT_RGB_888: return (v & 0xFFFFFF) | 0xFF000000u;
    case COLOR_FMT_RGB_565:
        return MakeRGBA32(((v >> 11) & 0x1F) << 3, ((v >> 5) & 0x3F) << 2, (v & 0x1F) << 3, 0xFF);
    case COLOR_FMT_RGBA_5551:
        return MakeRGBA32((v & 0x1F) << 3, ((v >> 5) & 0x1F) << 3, ((v >> 10) & 0x1F) << 3,
                          (v & 0x8000) ? 0xFF : 0);
    case COLOR_FMT_RGBA_4444:
        return MakeRGBA32((v & 0xF) << 4, ((v >> 4) & 0xF) << 4, ((v >> 8) & 0xF) << 4, ((v >> 12) & 0xF) << 4);
    case COLOR_FMT_RGBA_8888: return v;
    }
    return 0;
}

uint32_t ReadColorAsRGBA32(const void* pixel, ColorFormat format)
{
    return ColorToRGBA32(ReadPackedValue(pixel, ColorFormatBytes(format)), format);
}

void ConvertColorRun(void* dst, ColorFormat dstFormat, const void* src, ColorFormat srcFormat, size_t count)
{
    const uint32_t srcBytes = ColorFormatBytes(srcFormat);
    const uint32_t dstBytes = ColorFormatBytes(dstFormat);
    // Unknown formats have 0 bytes per pixel, so nothing is written.
    if (srcBytes == 0 || dstBytes == 0)
        return;
    auto* out = static_cast<uint8_t*>(dst);
    auto* in = static_cast<const uint8_t*>(src);
    uint32_t block[kConvertBlock];
    while (count > 0) {
        const size_t n = count < kConvertBlock ? count : kConvertBlock;
        // RGBA8888 to RGBA8888 is copied byte for byte instead of unpacking and repacking each
        // pixel.
        if (srcFormat == COLOR_FMT_RGBA_8888 && dstFormat == COLOR_FMT_RGBA_8888) {
            std::memmove(out, in, n * 4);
        } else {
            // Every other pair goes through the staging block: n source pixels to RGBA8888, then
            // those n packed into the destination, at most 2048 per pass.
            for (size_t i = 0; i < n; ++i)
                block[i] = ReadColorAsRGBA32(in + i * srcBytes, srcFormat);
            for (size_t i = 0; i < n; ++i)
                WritePackedValue(out + i * dstBytes, ColorFromRGBA32(block[i], dstFormat), dstBytes);
        }
        in += n * srcBytes;
        out += n * dstBytes;
        count -= n;
    }
}

void PremultiplyColorRun(void* pixels, ColorFormat format, size_t count)
{
    auto* p = static_cast<uint8_t*>(pixels);
    switch (format) {
    case COLOR_FMT_RGBA_5551:
        // 5551 has no partial alpha: a pixel with its alpha bit clear is zeroed entirely and
        // opaque pixels are left as they are.
        for (size_t i = 0; i < count; ++i)
            if (!(ReadPackedValue(p + i * 2, 2) & 0x8000))
                WritePackedValue(p + i * 2, 0, 2);
        break;
    case COLOR_FMT_RGBA_4444:
        for (size_t i = 0; i < count; ++i)
            WritePackedValue(p + i * 2, Premultiply4444(ReadPackedValue(p + i * 2, 2)), 2);
        break;
    case COLOR_FMT_RGBA_8888:
        PremultiplyRun8888(p, count);
        break;
    // Other formats, A_8, the RGB ones and unknown values, are left unchanged.
    default:
        break;
    }
}

// Each channel moves by floor((c2 - c1) * w / 256); the arithmetic shift of a
// signed value is that floor. Channels never carry into each other.
uint32_t BlendRGBA32(uint32_t c1, uint32_t c2, uint8_t weight)
{
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int32_t from = int32_t(Channel(c1, shift));
        const int32_t diff = int32_t(Channel(c2, shift)) - from;
        // Example: from 10 to 0 at weight 128, diff * weight is -1280, shifted to -5, giving 5;
        // from 0 to 255 at weight 255 gives 254, so c2 is never quite reached.
        result |= (uint32_t(from + ((diff * int32_t(weight)) >> 8)) & 0xFFu) << shift;
    }
    return result;
}

uint32_t PaletteByteSize(PixelFormat pixelFormat, ColorFormat colorFormat)
{
    switch (pixelFormat) {
    // A palette holds one colour per index value: 16 for 4-bit indices, 256 for 8-bit, and none
    // for true colour.
    case PIXEL_FMT_INDEX_4: return 16 * ColorFormatBytes(colorFormat);
    case PIXEL_FMT_INDEX_8: return 256 * ColorFormatBytes(colorFormat);
    default: return 0;
    }
}

float PixelByteSize(PixelFormat pixelFormat, ColorFormat colorFormat)
{
    switch (pixelFormat) {
    case PIXEL_FMT_TRUECOLOR: return float(ColorFormatBytes(colorFormat));
    // Two 4-bit indices share one byte, hence the fraction.
    case PIXEL_FMT_INDEX_4: return 0.5f;
    case PIXEL_FMT_INDEX_8: return 1.0f;
    }
    return 0.0f;
}

uint32_t ReadPackedValue(const void* bytes, uint32_t size)
{
    // Sizes outside 1 to 4 read as 0 and write nothing, so a value never spans more than a
    // uint32_t.
    if (size < 1 || size > 4)
        return 0;
    const auto* p = static_cast<const uint8_t*>(bytes);
    uint32_t value = 0;
    for (uint32_t i = 0; i < size; ++i)
        value |= uint32_t(p[i]) << (8 * i);
    return value;
}

void WritePackedValue(void* bytes, uint32_t value, uint32_t size)
{
    if (size < 1 || size > 4)
        return;
    auto* p = static_cast<uint8_t*>(bytes);
    for (uint32_t i = 0; i < size; ++i)
        p[i] = uint8_t(value >> (8 * i));
}

void ColorVector::SetFromRGBA32(uint32_t rgba)
{
    // Multiplied by the float nearest 1/255 rather than divided: 255 need not give exactly 1.
    constexpr float kInv255 = 0.003921569f;
    r = float(Channel(rgba, 0)) * kInv255;
    g = float(Channel(rgba, 8)) * kInv255;
    b = float(Channel(rgba, 16)) * kInv255;
    a = float(Channel(rgba, 24)) * kInv255;
}
