/*
 * Checks the behaviour of a single DIVAImage: edge cases of its Lua interface, how PackColor turns
 * out-of-range float components into bytes, how indexed images keep indices while converting
 * palettes, how 4-bit rows clear at odd half-byte edges, and how Compare bins channel values. The
 * script rows run in one shared Lua context after eq and rgba are defined, and an empty string
 * from Run means a row passed. The remaining tests drive the C++ methods directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "gfx/DIVAImage.h"
#include "support/EngineFixture.h"

// The fixture supplies Run and a Lua state that persists across calls within one test.
class ImageScriptTest : public EngineTest {};

// Each row runs in the same context; `check` raises an error when it fails.
TEST_F(ImageScriptTest, EdgeCasesOfTheScriptInterface)
{
    // eq raises its error at level 2, so the message points at the row's own call rather than at
    // eq. ASSERT is used because every row needs these helpers.
    ASSERT_EQ(Run("function eq(a, b, what) if a ~= b then error(what .. ': ' .. tostring(a) .. ' ~= ' .."
                  " tostring(b), 2) end end\n"
                  "function rgba(img, x, y) local r, g, b, a = img:getRGBA(x, y)\n"
                  "  return math.floor(r * 255 + 0.5), math.floor(g * 255 + 0.5), math.floor(b * 255 + 0.5),"
                  " math.floor(a * 255 + 0.5) end\n"),
              "");
    // Packing multiplies by 255 and truncates to the low 8 bits: 0.5 gives 127.5 and so 0x7F, 1.5
    // gives 382 or 0x17E and so 0x7E, and -1 gives -255, whose low byte is 0x01.
    const struct {
        const char* name;
        const char* code;
    } rows[] = {
        {"a new image is empty",
         "local img = DIVAImage.new()\n"
         "local w, h = img:getSize() eq(w, 0, 'w') eq(h, 0, 'h') eq(img:getFormat(), 6, 'format')\n"
         "eq(img:getColor32(0, 0), 0, 'colour') img:setColor32(0, 0, 0xFFFFFFFF) eq(img:getColor32(0, 0), 0, 'set')"},
        {"init makes RGBA 8888 zeros",
         "local img = DIVAImage.new() img:init(4, 4)\n"
         "eq(img:getFormat(), DIVAImage.COLOR_FMT_RGBA_8888, 'format') local w, h = img:getSize() eq(w * h, 16, 'size')\n"
         "local r, g, b, a = img:getRGBA(0, 0) eq(r + g + b + a, 0, 'zeros')"},
        {"setRGBA truncates each component",
         "local img = DIVAImage.new() img:init(2, 2) img:setRGBA(1, 1, 1, 0.5, 0, 1)\n"
         "eq(img:getColor32(1, 1), 0xFF007FFF, 'packed')"},
        {"components wrap to their low 8 bits",
         "local img = DIVAImage.new() img:init(1, 1) img:setRGBA(0, 0, 1.5, -1, 0, 1)\n"
         "eq(img:getColor32(0, 0), 0xFF00017E, 'wrapped')"},
        {"alpha defaults to 1 in setRGBA",
         "local img = DIVAImage.new() img:init(1, 1) img:setRGBA(0, 0, 0, 0, 1)\n"
         "eq(img:getColor32(0, 0), 0xFFFF0000, 'opaque blue')"},
        {"565 keeps the top bits",
         "local img = DIVAImage.new() img:init(2, 2, DIVAImage.COLOR_FMT_RGB_565)\n"
         "img:setColor32(0, 0, 0xFFFFFFFF) eq(img:getColor32(0, 0), 0xFFF8FCF8, '565')"},
        // The colour helpers unpack 4444 low nibble first: red trades with alpha, green with blue.
        {"4444 keeps the top nibbles",
         "local img = DIVAImage.new() img:init(2, 2, DIVAImage.COLOR_FMT_RGBA_4444)\n"
         "img:setColor32(0, 0, 0x80402010) eq(img:getColor32(0, 0), 0x10204080, 'nibbles')\n"
         "img:setColor32(1, 0, 0x8F4F2F1F) eq(img:getColor32(1, 0), 0x10204080, 'low nibbles dropped')"},
        {"fillRect with no colour clears",
         "local img = DIVAImage.new() img:init(4, 4) img:fillRect(0, 0, 4, 4, 1, 1, 1, 1)\n"
         "img:fillRect(1, 1, 3, 3) eq(img:getColor32(1, 1), 0, 'cleared') eq(img:getColor32(0, 0), 0xFFFFFFFF, 'kept')\n"
         "img:fillRect(0, 0, 1, 1, 0, 0, 0, 0) eq(img:getColor32(0, 0), 0, 'zero components clear')"},
        {"fillRect defaults alpha to 0",
         "local img = DIVAImage.new() img:init(2, 2) img:fillRect(0, 0, 2, 2, 1, 1, 1)\n"
         "eq(img:getColor32(1, 1), 0x00FFFFFF, 'white, alpha 0')"},
        {"fillRect orders reversed ranges and clamps",
         "local a, b = DIVAImage.new(), DIVAImage.new() a:init(4, 4) b:init(4, 4)\n"
         "a:fillRect(3, 3, 1, 1, 1, 0, 0, 1) b:fillRect(1, 1, 3, 3, 1, 0, 0, 1)\n"
         "for y = 0, 3 do for x = 0, 3 do eq(a:getColor32(x, y), b:getColor32(x, y), 'swapped') end end\n"
         "eq(a:getColor32(2, 2), 0xFF0000FF, 'filled') eq(a:getColor32(3, 3), 0, 'max excluded')\n"
         "local c = DIVAImage.new() c:init(4, 4) c:fillRect(10, 10, 20, 20, 1, 1, 1, 1) c:fillRect(-9, 0, -1, 4, 1, 1, 1, 1)\n"
         "eq(c:compare(DIVAImage.new()), false, 'sizes differ')\n"
         "for y = 0, 3 do for x = 0, 3 do eq(c:getColor32(x, y), 0, 'outside') end end"},
        {"bleedRect over the whole image changes nothing",
         "local img = DIVAImage.new() img:init(3, 3)\n"
         "for i = 0, 8 do img:setColor32(i % 3, math.floor(i / 3), i * 0x01010101) end\n"
         "local before = img:copy() img:bleedRect(0, 0, 3, 3)\n"
         "for i = 0, 8 do eq(img:getColor32(i % 3, math.floor(i / 3)), before:getColor32(i % 3, math.floor(i / 3)), 'pixel') end"},
        {"bleedRect copies the border outward",
         "local img = DIVAImage.new() img:init(4, 4) img:fillRect(1, 1, 3, 3, 1, 0, 0, 1) img:setColor32(2, 2, 0xFF00FF00)\n"
         "img:bleedRect(1, 1, 3, 3)\n"
         "eq(img:getColor32(0, 1), 0xFF0000FF, 'left') eq(img:getColor32(3, 2), 0xFF00FF00, 'right')\n"
         "eq(img:getColor32(3, 3), 0xFF00FF00, 'corner') eq(img:getColor32(0, 0), 0xFF0000FF, 'top-left corner')"},
        {"compare",
         "local img = DIVAImage.new() img:init(3, 2) img:fillRect(0, 0, 2, 2, 1, 0.5, 0.25, 1)\n"
         "eq(img:compare(img:copy()), true, 'copy') local other = DIVAImage.new() other:init(2, 3)\n"
         "eq(img:compare(other), false, 'sizes') eq(DIVAImage.new():compare(DIVAImage.new()), false, 'empty')\n"
         "local black = DIVAImage.new() black:init(3, 2) eq(img:compare(black), false, 'different colours')"},
        {"convertColors and copy make new images",
         "local img = DIVAImage.new() img:init(2, 1) img:setColor32(0, 0, 0xFF336699)\n"
         "local c = img:convertColors(DIVAImage.COLOR_FMT_RGB_565) eq(c:getFormat(), 2, 'format')\n"
         "eq(c:getColor32(0, 0), 0xFF306498, 'converted') eq(img:getFormat(), 5, 'source kept')\n"
         "local d = img:convertColors(5) eq(d:getColor32(0, 0), 0xFF336699, 'same format copies')\n"
         "eq(img:copy():getColor32(0, 0), 0xFF336699, 'copy')"},
        {"negative coordinates read as unsigned fall outside",
         "local img = DIVAImage.new() img:init(2, 2) img:fillRect(0, 0, 2, 2, 1, 1, 1, 1)\n"
         "eq(img:getColor32(-1, 0), 0, 'read') img:setColor32(-1, -1, 0) eq(img:getColor32(1, 1), 0xFFFFFFFF, 'write')"},
        {"an image too large to allocate stays empty",
         "local img = DIVAImage.new() img:init(100000, 100000)\n"
         "local w, h = img:getSize() eq(w, 0, 'w') eq(img:getFormat(), 6, 'format') eq(img:getColor32(5, 5), 0, 'read')"},
    };
    // Every row runs in the one context, so a global one row defines is visible to later rows.
    for (const auto& row : rows)
        EXPECT_EQ(Run(row.code), "") << row.name;
}

TEST_F(ImageScriptTest, OutOfRangeComponentsPackWithoutUndefinedBehaviour)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Only the red component varies, so the packed word is just the red byte and the other
    // channels stay 0.
    const struct {
        float component;
        uint32_t packed;
    } rows[] = {
        {std::nanf(""), 0}, {inf, 0}, {-inf, 0}, {1e10f, 0}, {-1e10f, 0},
        {8421505.0f, 0},     // x 255 rounds to 2^31: past the range
        {8421504.0f, 0x80},  // x 255 = 2147483520, the last float inside
        {-0.5f, 0x81},        // -127
    };
    // Streaming the component names the failing value; NaN prints as nan.
    for (const auto& row : rows)
        EXPECT_EQ(DIVAImage::PackColor(row.component, 0, 0, 0), row.packed) << row.component;
    // The same through the script face, where the sanitizers watch the conversion.
    EXPECT_EQ(Run("local img = DIVAImage.new() img:init(1, 1)\n"
                  "for _, v in ipairs({0/0, 1/0, -1/0, 1e10, -1e10, 1e300}) do img:setRGBA(0, 0, v, v, v, v) end\n"
                  "img:fillRect(0, 0, 1, 1, 0/0, 1/0, -1/0, 1e10)\n"
                  "assert(img:getColor32(0, 0) == 0)"),
              "");
}

TEST(Image, IndexedImagesKeepIndicesAndConvertTheirPalette)
{
    DIVAImage image;
    ASSERT_TRUE(image.Init(3, 2, COLOR_FMT_RGBA_8888, PIXEL_FMT_INDEX_8));
    image.SetPaletteColor(0, 0xFF0000FF);
    image.SetPaletteColor(7, 0x80FFFFFF);
    // Index 256 lies past an 8-bit palette, so the set has no effect and the read returns 0.
    image.SetPaletteColor(256, 0x12345678);
    EXPECT_EQ(image.GetPaletteColor(256), 0u);
    image.SetPixel(2, 1, 7);
    EXPECT_EQ(image.GetColor(2, 1), 0x80FFFFFFu);
    // Pixel (0, 0) was never set, so it holds index 0 and reads palette entry 0.
    EXPECT_EQ(image.GetColor(0, 0), 0xFF0000FFu);

    DIVAImage converted;
    // ConvertFrom keeps the indices and converts only the palette into 4444.
    converted.ConvertFrom(image, COLOR_FMT_RGBA_4444);
    EXPECT_EQ(converted.GetPixelFormat(), PIXEL_FMT_INDEX_8);
    EXPECT_EQ(converted.GetPixel(2, 1), 7u) << "indices copied unchanged";
    // The expected colour is the 4444 value 0xFFF8 unpacked by the same helper the image uses, so
    // the check needs no hand-written value.
    EXPECT_EQ(converted.GetPaletteColor(7), ColorToRGBA32(0xFFF8, COLOR_FMT_RGBA_4444)) << "palette converted";

    DIVAImage copy;
    // Copy keeps the indices and the unconverted palette.
    copy.Copy(image);
    EXPECT_EQ(copy.GetPixel(2, 1), 7u);
    EXPECT_EQ(copy.GetPaletteColor(7), 0x80FFFFFFu);

    // Converting an image into itself reads the old pixels, not freed ones.
    image.ConvertFrom(image, COLOR_FMT_RGB_565);
    EXPECT_EQ(image.GetColorFormat(), COLOR_FMT_RGB_565);
    // After the self-conversion to 565, red 0xFF keeps its top five bits, 0xF8, while alpha reads
    // 0xFF.
    EXPECT_EQ(image.GetColor(0, 0), 0xFF0000F8u);
}

TEST(Image, FourBitImagesClearHalfBytesAtOddEdges)
{
    struct Row {
        int32_t xMin, xMax;
    };
    const Row rows[] = {{0, 8}, {1, 8}, {1, 6}, {1, 7}, {0, 5}, {2, 3}, {3, 4}, {1, 4}, {7, 1}};
    for (const Row& row : rows) {
        DIVAImage image;
        // Nine 4-bit pixels need five bytes per row, since the ninth pixel takes half of byte 4.
        ASSERT_TRUE(image.Init(9, 2, COLOR_FMT_RGBA_8888, PIXEL_FMT_INDEX_4));
        EXPECT_EQ(image.GetRowSize(), 5u);
        for (uint32_t y = 0; y < 2; ++y)
            for (uint32_t x = 0; x < 9; ++x)
                image.SetPixel(x, y, x + 1);
        // Only row 1 is cleared; rows such as {1, 8} start or end mid-byte, so the half-byte
        // beside the edge must survive.
        image.ClearRect(row.xMin, 1, row.xMax, 2);
        // Reversed ranges such as {7, 1} are expected to clear the same columns as {1, 7}.
        int32_t lo = std::min(row.xMin, row.xMax), hi = std::max(row.xMin, row.xMax);
        for (uint32_t x = 0; x < 9; ++x) {
            bool cleared = int32_t(x) >= lo && int32_t(x) < hi;
            EXPECT_EQ(image.GetPixel(x, 1), cleared ? 0u : x + 1) << row.xMin << ".." << row.xMax << " x=" << x;
            // Row 0 shares no byte with row 1, so every pixel there must keep x + 1.
            EXPECT_EQ(image.GetPixel(x, 0), x + 1) << "row outside the range";
        }
    }
}

// The rows put each channel's bins at 0x00 to 0x7F, 0x80 to 0xBF, 0xC0 to 0xFE and 0xFF alone; the
// last row shows that a difference in any one channel breaks the match.
TEST(Image, CompareBinsChannelsByRange)
{
    // Values in the same bin look alike; across a bin edge they do not.
    const struct {
        uint32_t a, b;
        bool alike;
    } rows[] = {
        {0x00000000, 0x7F7F7F7F, true},  {0x7F7F7F7F, 0x80808080, false}, {0x80808080, 0xBFBFBFBF, true},
        {0xBFBFBFBF, 0xC0C0C0C0, false}, {0xC0C0C0C0, 0xFEFEFEFE, true},  {0xFEFEFEFE, 0xFFFFFFFF, false},
        {0x000000FF, 0x0000FF00, false},
    };
    for (const auto& row : rows) {
        DIVAImage a, b;
        a.Init(2, 2, COLOR_FMT_RGBA_8888);
        b.Init(2, 2, COLOR_FMT_RGBA_8888);
        // The fill covers the whole 2 x 2 image, so every pixel holds the row's colour.
        a.FillRect(row.a, 0, 0, 2, 2);
        b.FillRect(row.b, 0, 0, 2, 2);
        EXPECT_EQ(a.Compare(b), row.alike) << std::hex << row.a << " " << row.b;
    }
}
