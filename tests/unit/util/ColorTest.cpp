/*
 * Checks the colour helpers against hand-worked tables: format sizes, packing and unpacking a
 * single RGBA32 colour, little-endian byte reads and writes, run conversion, premultiplication,
 * blending, palette sizes and float scaling. Most tests walk a table of rows and print the failing
 * row's inputs. The run tests derive their expectations from the single-pixel functions, so those
 * must hold first. Guard bytes of 0xCD catch writes past a run.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "util/Color.h"

namespace {

constexpr ColorFormat kFormats[] = {COLOR_FMT_A_8,       COLOR_FMT_RGB_888,   COLOR_FMT_RGB_565,
                                    COLOR_FMT_RGBA_5551, COLOR_FMT_RGBA_4444, COLOR_FMT_RGBA_8888};
// Treated as unknown: every table expects it to give zero sizes, a zero colour, untouched output
// or an unchanged pixel.
constexpr ColorFormat kUnknownFormat = ColorFormat(6);

// Colours whose channels cover the edges of every narrow field.
constexpr uint32_t kSampleColours[] = {0x00000000, 0xFFFFFFFF, 0xFF0000FF, 0x0F00FF00, 0x10FF0000,
                                       0x80808080, 0x7F010203, 0x12345678, 0xF0E0D0C0, 0x08070605};

TEST(ColorFormat, SizesFollowTheFormat)
{
    struct Row {
        ColorFormat format;
        uint32_t bits, bytes, mask;
    };
    // Bytes are bits / 8, and the mask has that many low ones, so 24 bits gives 3 bytes and
    // 0xFFFFFF. Both unknown values, even one with every bit set, give zero for all three.
    const Row rows[] = {
        {COLOR_FMT_A_8, 8, 1, 0xFF},
        {COLOR_FMT_RGB_888, 24, 3, 0xFFFFFF},
        {COLOR_FMT_RGB_565, 16, 2, 0xFFFF},
        {COLOR_FMT_RGBA_5551, 16, 2, 0xFFFF},
        {COLOR_FMT_RGBA_4444, 16, 2, 0xFFFF},
        {COLOR_FMT_RGBA_8888, 32, 4, 0xFFFFFFFF},
        {kUnknownFormat, 0, 0, 0},
        {ColorFormat(0xFFFFFFFF), 0, 0, 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ColorFormatBits(row.format), row.bits) << row.format;
        EXPECT_EQ(ColorFormatBytes(row.format), row.bytes) << row.format;
        EXPECT_EQ(ColorFormatMask(row.format), row.mask) << row.format;
    }
}

TEST(ColorFormat, PackingKeepsTheHighBitsOfEachChannel)
{
    struct Row {
        uint32_t rgba;
        ColorFormat format;
        uint32_t packed;
    };
    // In RGBA32 red is the low byte and alpha the high one, and packing keeps each channel's top
    // bits. Red 0xFF in 565 gives 0x1F at bits 11 to 15, hence 0xF800. In 0x00070307 red and blue
    // are 7 and green is 3, all below the lowest kept bit (8 for five-bit fields, 4 for six-bit
    // green), so it packs to 0. In 4444, 0x8040C020 (red 0x20, green 0xC0, blue 0x40, alpha 0x80)
    // packs from the top nibble down as 0x2C48.
    const Row rows[] = {
        {0x12345678, COLOR_FMT_A_8, 0x12},
        {0x12345678, COLOR_FMT_RGB_888, 0x345678},
        {0xFF0000FF, COLOR_FMT_RGB_565, 0xF800},
        {0xFF00FF00, COLOR_FMT_RGB_565, 0x07E0},
        {0xFFFF0000, COLOR_FMT_RGB_565, 0x001F},
        {0x00070307, COLOR_FMT_RGB_565, 0x0000},
        // The alpha bit is the alpha byte's high nibble being non-zero.
        {0x0FFFFFFF, COLOR_FMT_RGBA_5551, 0x7FFF},
        {0x10000000, COLOR_FMT_RGBA_5551, 0x8000},
        {0xFF0000FF, COLOR_FMT_RGBA_5551, 0x801F},
        {0x00FF0000, COLOR_FMT_RGBA_5551, 0x7C00},
        {0xFF0000FF, COLOR_FMT_RGBA_4444, 0xF00F},
        {0x8040C020, COLOR_FMT_RGBA_4444, 0x2C48},
        {0x12345678, COLOR_FMT_RGBA_8888, 0x12345678},
        {0x12345678, kUnknownFormat, 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ColorFromRGBA32(row.rgba, row.format), row.packed)
            << std::hex << row.rgba << " format " << row.format;
}

TEST(ColorFormat, UnpackingShiftsEachChannelToTheTopOfItsByte)
{
    struct Row {
        uint32_t packed;
        ColorFormat format;
        uint32_t rgba;
    };
    // A field goes to the top of its byte with zeros below, so a five-bit 0x1F becomes 0xF8 and a
    // six-bit 0x3F becomes 0xFC. Formats without alpha unpack as opaque, A_8 unpacks with zero
    // colour, and a clear 5551 alpha bit gives alpha 0.
    const Row rows[] = {
        {0x80, COLOR_FMT_A_8, 0x80000000},
        {0x345678, COLOR_FMT_RGB_888, 0xFF345678},
        {0xF800, COLOR_FMT_RGB_565, 0xFF0000F8},
        {0x07E0, COLOR_FMT_RGB_565, 0xFF00FC00},
        {0xFFFF, COLOR_FMT_RGB_565, 0xFFF8FCF8},
        {0x801F, COLOR_FMT_RGBA_5551, 0xFF0000F8},
        {0x7FFF, COLOR_FMT_RGBA_5551, 0x00F8F8F8},
        // 4444 is read low nibble first: red and alpha, green and blue trade places.
        {0xF00F, COLOR_FMT_RGBA_4444, 0xF00000F0},
        {0x2C48, COLOR_FMT_RGBA_4444, 0x20C04080},
        {0x12345678, COLOR_FMT_RGBA_8888, 0x12345678},
        {0x12345678, kUnknownFormat, 0},
        // Bits beyond the format's width are ignored.
        {0xABCDF800, COLOR_FMT_RGB_565, 0xFF0000F8},
        {0x1234, COLOR_FMT_A_8, 0x34000000},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ColorToRGBA32(row.packed, row.format), row.rgba)
            << std::hex << row.packed << " format " << row.format;
}

TEST(ColorFormat, ReadColorReadsTheFormatsBytesLittleEndian)
{
    // Read little-endian, the first four bytes form 0x12345678. RGB_888 takes three of them and
    // adds opaque alpha, and A_8 takes one. bytes + 5 is one past the array, and only the unknown
    // format is handed it.
    const uint8_t bytes[5] = {0x78, 0x56, 0x34, 0x12, 0xAA};
    struct Row {
        ColorFormat format;
        uint32_t rgba;
    };
    const Row rows[] = {
        {COLOR_FMT_A_8, 0x78000000},
        {COLOR_FMT_RGB_888, 0xFF345678},
        {COLOR_FMT_RGBA_4444, ColorToRGBA32(0x5678, COLOR_FMT_RGBA_4444)},
        {COLOR_FMT_RGBA_8888, 0x12345678},
        {kUnknownFormat, 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ReadColorAsRGBA32(bytes, row.format), row.rgba) << row.format;
    // An unknown format reads nothing, so a zero-length pixel is safe.
    EXPECT_EQ(ReadColorAsRGBA32(bytes + 5, kUnknownFormat), 0u);
}

// Stores each packed colour in the format's byte size, so pixel i starts at i times that size. An
// unknown format yields an empty buffer.
std::vector<uint8_t> PackRun(const std::vector<uint32_t>& rgba, ColorFormat format)
{
    const uint32_t size = ColorFormatBytes(format);
    std::vector<uint8_t> bytes(rgba.size() * size);
    for (size_t i = 0; i < rgba.size(); ++i)
        WritePackedValue(bytes.data() + i * size, ColorFromRGBA32(rgba[i], format), size);
    return bytes;
}

// Longer than two blocks of the converter, so block boundaries are crossed.
std::vector<uint32_t> LongRun()
{
    // 4133 pixels, 37 past two 2048-pixel blocks, filled by a linear congruential step so that
    // neighbouring pixels differ in every channel.
    std::vector<uint32_t> run(2 * 2048 + 37);
    uint32_t x = 0x9E3779B9;
    for (uint32_t& c : run) {
        x = x * 1664525u + 1013904223u;
        c = x;
    }
    // The ten sample colours land on indices 2043 to 2052, straddling the end of the first block.
    for (size_t i = 0; i < std::size(kSampleColours); ++i)
        run[2048 - 5 + i] = kSampleColours[i];
    return run;
}

// The reference unpacks each source pixel and repacks it into the target format. ConvertColorRun
// must reproduce those bytes for all 36 ordered pairs, including each format converted to itself.
TEST(ConvertColorRun, EveryPairOfFormatsMatchesPixelByPixelConversion)
{
    const std::vector<uint32_t> colours = LongRun();
    const size_t n = colours.size();
    for (ColorFormat from : kFormats)
        for (ColorFormat to : kFormats) {
            SCOPED_TRACE(testing::Message() << "from " << from << " to " << to);
            const std::vector<uint8_t> src = PackRun(colours, from);
            const uint32_t fromSize = ColorFormatBytes(from);
            std::vector<uint32_t> want(n);
            for (size_t i = 0; i < n; ++i)
                want[i] = ReadColorAsRGBA32(src.data() + i * fromSize, from);
            const std::vector<uint8_t> expected = PackRun(want, to);

            // A guard byte after the run must survive.
            std::vector<uint8_t> dst(expected.size() + 1, 0xCD);
            ConvertColorRun(dst.data(), to, src.data(), from, n);
            EXPECT_EQ(dst.back(), 0xCD);
            dst.pop_back();
            EXPECT_EQ(dst, expected);
        }
}

// An unknown source or target format, or a count of zero, must leave every destination byte as it
// was.
TEST(ConvertColorRun, UnknownFormatsWriteNothing)
{
    const std::vector<uint8_t> src = PackRun({0x11223344, 0x55667788}, COLOR_FMT_RGBA_8888);
    std::vector<uint8_t> dst(8, 0xCD);
    ConvertColorRun(dst.data(), COLOR_FMT_RGBA_8888, src.data(), kUnknownFormat, 2);
    EXPECT_EQ(dst, std::vector<uint8_t>(8, 0xCD));
    ConvertColorRun(dst.data(), kUnknownFormat, src.data(), COLOR_FMT_RGBA_8888, 2);
    EXPECT_EQ(dst, std::vector<uint8_t>(8, 0xCD));
    ConvertColorRun(dst.data(), COLOR_FMT_RGBA_8888, src.data(), COLOR_FMT_RGBA_8888, 0);
    EXPECT_EQ(dst, std::vector<uint8_t>(8, 0xCD));
}

// Three-byte pixels are stepped by three, so the second pixel starts at src[3], and each output
// pixel gains alpha 0xFF.
TEST(ConvertColorRun, ReadsTwentyFourBitPixelsAsThreeBytes)
{
    const uint8_t src[6] = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60};
    uint8_t dst[8] = {};
    ConvertColorRun(dst, COLOR_FMT_RGBA_8888, src, COLOR_FMT_RGB_888, 2);
    const uint8_t want[8] = {0x10, 0x20, 0x30, 0xFF, 0x40, 0x50, 0x60, 0xFF};
    EXPECT_EQ(std::vector<uint8_t>(dst, dst + 8), std::vector<uint8_t>(want, want + 8));
}

TEST(PremultiplyColorRun, ScalesColourByAlpha)
{
    struct Row {
        ColorFormat format;
        uint32_t before, after;
    };
    // Each colour channel becomes channel times alpha, shifted right by the channel width. 0xFF at
    // alpha 0x80 gives 255 x 128 >> 8 = 127, and full alpha gives 254, so opaque colours drop one
    // step. In 4444, 0xF848 has alpha 8 and nibbles 15, 8 and 4, giving 7, 4 and 2: 0x7428. A 5551
    // pixel is either cleared or kept whole.
    const Row rows[] = {
        {COLOR_FMT_RGBA_8888, 0x80FFFFFF, 0x807F7F7F},
        {COLOR_FMT_RGBA_8888, 0xFFFFFFFF, 0xFFFEFEFE},
        {COLOR_FMT_RGBA_8888, 0x00FFFFFF, 0x00000000},
        {COLOR_FMT_RGBA_8888, 0x40804020, 0x40201008},
        // 4444 as packed, alpha in the low nibble: an opaque 15 becomes 14.
        {COLOR_FMT_RGBA_4444, 0xFFFF, 0xEEEF},
        {COLOR_FMT_RGBA_4444, 0xF848, 0x7428},
        {COLOR_FMT_RGBA_4444, 0xFFF0, 0x0000},
        {COLOR_FMT_RGBA_5551, 0x7FFF, 0x0000},
        {COLOR_FMT_RGBA_5551, 0x8123, 0x8123},
        // Formats without alpha are left alone.
        {COLOR_FMT_RGB_565, 0x1234, 0x1234},
        {COLOR_FMT_A_8, 0x12, 0x12},
        {COLOR_FMT_RGB_888, 0x123456, 0x123456},
        {kUnknownFormat, 0x12345678, 0x12345678},
    };
    for (const Row& row : rows) {
        uint8_t pixel[4];
        // All four bytes are written. The unknown format reads back with size 4, so that row
        // checks that none of the four changed.
        WritePackedValue(pixel, row.before, 4);
        PremultiplyColorRun(pixel, row.format, 1);
        const uint32_t size = ColorFormatBytes(row.format) ? ColorFormatBytes(row.format) : 4;
        EXPECT_EQ(ReadPackedValue(pixel, size), row.after) << std::hex << row.before << " format " << row.format;
    }
}

// Runs of four go through the vector path, the rest one by one: both must agree.
TEST(PremultiplyColorRun, LongRunsMatchThePerPixelRule)
{
    // 15 pixels make three groups of four plus three. Starting at pixel 0, 1 or 2 shifts where the
    // groups begin and how many pixels are left over, and pixels before start must stay as they
    // were.
    std::vector<uint32_t> colours = LongRun();
    colours.resize(4 * 3 + 3);
    for (size_t start = 0; start < 3; ++start) {
        std::vector<uint8_t> bytes = PackRun(colours, COLOR_FMT_RGBA_8888);
        bytes.push_back(0xCD);
        PremultiplyColorRun(bytes.data() + start * 4, COLOR_FMT_RGBA_8888, colours.size() - start);
        EXPECT_EQ(bytes.back(), 0xCD);
        for (size_t i = 0; i < colours.size(); ++i) {
            const uint32_t c = colours[i];
            const uint32_t a = c >> 24;
            const uint32_t want = i < start ? c
                                            : (((c & 0xFF) * a) >> 8) | ((((c >> 8) & 0xFF) * a) >> 8) << 8 |
                                                  ((((c >> 16) & 0xFF) * a) >> 8) << 16 | (a << 24);
            EXPECT_EQ(ReadPackedValue(bytes.data() + i * 4, 4), want) << "pixel " << i << " start " << start;
        }
    }
}

TEST(BlendRGBA32, MovesEachChannelTowardsTheSecondColour)
{
    struct Row {
        uint32_t c1, c2;
        uint8_t weight;
        uint32_t want;
    };
    // Each channel moves by (c2 - c1) x weight / 256, rounded down, so weight 255 stops short when
    // rising. 0 towards 255 gains 254.00 and lands on 0xFE, while 255 towards 0 moves -254.004,
    // which rounds down to -255 and lands on 0. Weight 128 halves the gap: 0x80 towards 0 gives
    // 0x40.
    const Row rows[] = {
        {0xFF000080, 0xFF000000, 128, 0xFF000040},
        {0x12345678, 0xFEDCBA98, 0, 0x12345678},
        {0x00000000, 0xFFFFFFFF, 255, 0xFEFEFEFE},
        {0xFFFFFFFF, 0x00000000, 255, 0x00000000},
        // Differences are signed and rounded down: -16 x 1 / 256 moves by -1.
        {0x00000010, 0x00000000, 1, 0x0000000F},
        {0x00000001, 0x00000000, 128, 0x00000000},
        {0x00000000, 0x00000010, 1, 0x00000000},
        // No carry from one channel into the next.
        {0x00FF00FF, 0xFF00FF00, 128, 0x7F7F7F7F},
    };
    for (const Row& row : rows)
        EXPECT_EQ(BlendRGBA32(row.c1, row.c2, row.weight), row.want)
            << std::hex << row.c1 << " " << row.c2 << " " << std::dec << int(row.weight);
}

TEST(BlendRGBA32, FullWeightLandsWithinOneStepOfTheSecondColour)
{
    // Over every pair of sample colours, weight 255 must leave each of the four channels within
    // one step of c2's.
    for (uint32_t c1 : kSampleColours)
        for (uint32_t c2 : kSampleColours) {
            const uint32_t got = BlendRGBA32(c1, c2, 255);
            for (int shift = 0; shift < 32; shift += 8) {
                const int g = int((got >> shift) & 0xFF), want = int((c2 >> shift) & 0xFF);
                EXPECT_LE(std::abs(g - want), 1) << std::hex << c1 << " " << c2;
            }
        }
}

TEST(PixelFormat, PaletteAndPixelSizes)
{
    struct Row {
        PixelFormat pixel;
        ColorFormat colour;
        uint32_t palette;
        float pixelBytes;
    };
    // Palette bytes are entries times colour bytes: 16 entries for a 4-bit index (16 x 4 = 64) and
    // 256 for an 8-bit one (256 x 3 = 768). An indexed pixel's size ignores the colour format,
    // even an unknown one.
    const Row rows[] = {
        {PIXEL_FMT_TRUECOLOR, COLOR_FMT_RGBA_8888, 0, 4.0f},
        {PIXEL_FMT_TRUECOLOR, COLOR_FMT_RGB_888, 0, 3.0f},
        {PIXEL_FMT_TRUECOLOR, kUnknownFormat, 0, 0.0f},
        {PIXEL_FMT_INDEX_4, COLOR_FMT_RGBA_8888, 64, 0.5f},
        {PIXEL_FMT_INDEX_4, COLOR_FMT_RGB_565, 32, 0.5f},
        {PIXEL_FMT_INDEX_4, kUnknownFormat, 0, 0.5f},
        {PIXEL_FMT_INDEX_8, COLOR_FMT_RGB_888, 768, 1.0f},
        {PIXEL_FMT_INDEX_8, COLOR_FMT_A_8, 256, 1.0f},
        {PixelFormat(3), COLOR_FMT_RGBA_8888, 0, 0.0f},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(PaletteByteSize(row.pixel, row.colour), row.palette) << row.pixel << " " << row.colour;
        EXPECT_EQ(PixelByteSize(row.pixel, row.colour), row.pixelBytes) << row.pixel << " " << row.colour;
    }
}

TEST(PackedValue, ReadsAndWritesOneToFourBytes)
{
    // Sizes 0 and 5 lie outside 1..4, so they write nothing and read 0. Size 3 writes 0x11, 0x22
    // and 0x33, low byte first, and reads them back as 0x332211.
    for (uint32_t size = 0; size <= 5; ++size) {
        uint8_t bytes[6] = {0xCD, 0xCD, 0xCD, 0xCD, 0xCD, 0xCD};
        WritePackedValue(bytes, 0x44332211, size);
        const uint32_t written = size >= 1 && size <= 4 ? size : 0;
        for (uint32_t i = 0; i < 6; ++i)
            EXPECT_EQ(bytes[i], i < written ? 0x11 * (i + 1) : 0xCD) << "size " << size << " byte " << i;
        // Built in 64 bits because shifting a 32-bit 1 by 32 for size 4 is undefined.
        const uint32_t want = written ? uint32_t(0x44332211ull & ((1ull << (8 * written)) - 1)) : 0;
        EXPECT_EQ(ReadPackedValue(bytes, size), want) << "size " << size;
    }
}

TEST(ColorVector, ChannelsScaleByTheFloatNearestOneOver255)
{
    ColorVector v;
    // r comes from the low byte, so the channels are r 0, g 64, b 128 and a 255. The exact checks
    // require the product with 0.003921569f rather than a division by 255, and the NEAR checks
    // bound how far apart those two are.
    v.SetFromRGBA32(0xFF804000);
    EXPECT_EQ(v.r, 0.0f);
    EXPECT_EQ(v.g, 64.0f * 0.003921569f);
    EXPECT_EQ(v.b, 128.0f * 0.003921569f);
    EXPECT_EQ(v.a, 255.0f * 0.003921569f);
    EXPECT_NEAR(v.a, 1.0f, 1e-6f);
    EXPECT_NEAR(v.b, 128.0f / 255.0f, 1e-6f);
}

} // namespace
