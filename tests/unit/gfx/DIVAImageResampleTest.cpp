/*
 * Checks how DIVAImage copies, resamples, reframes and pads images, and how the Lua bindings of
 * those operations read their arguments. The anonymous-namespace helpers do the bookkeeping: Fill
 * builds a source, Colours flattens a result in row-major order, and Framed with Ramp computes the
 * expected ramp of a source shown through a canvas offset. The first test builds each row into a
 * fresh DIVAImage and compares the size and every colour. It covers mirroring from reversed
 * ranges, clipping on either side, format mismatches that copy nothing and overlapping copies
 * within one image. Later tests cover palettes on padded canvases, the limits of NextPowerOfTwo
 * and the script face, where an empty string from Run means every assert passed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gfx/DIVAImage.h"
#include "support/EngineFixture.h"

namespace {

// Words hold red in the low byte and alpha in the top byte, the layout GetColor returns, so kRed
// is 0xFF0000FF.
constexpr uint32_t kRed = 0xFF0000FF, kBlack = 0xFF000000, kGreen = 0xFF00FF00;

// An RGBA 8888 image whose pixel i (row by row) is colours[i], or, when
// colours is empty, i + 1 as an opaque grey-blue ramp.
void Fill(DIVAImage& image, uint32_t width, uint32_t height, std::vector<uint32_t> colours = {},
          ColorFormat format = COLOR_FMT_RGBA_8888)
{
    // An ASSERT in a void helper returns only from Fill, so on a failed Init the loop is skipped
    // and the calling row fails on its size checks instead.
    ASSERT_TRUE(image.Init(width, height, format));
    // Pixel i lands at (i % width, i / width); for width 3, i = 4 goes to (1, 1). A non-empty
    // colours vector must hold at least width * height entries, since it is indexed without a
    // check.
    for (uint32_t i = 0; i < width * height; ++i)
        image.SetPixel(i % width, i / width, ColorFromRGBA32(colours.empty() ? 0xFF000000 | (i + 1) : colours[i], format));
}

// Same formula as Fill's default ramp; the + 1 keeps pixel 0 (Ramp(0) = 0xFF000001) distinct from
// the zero that Framed puts outside the source.
uint32_t Ramp(uint32_t i)
{
    return 0xFF000000 | (i + 1);
}

// Reads back in the same row-major order that Fill writes, so the result compares directly to an
// expected vector; an empty image gives an empty vector.
std::vector<uint32_t> Colours(const DIVAImage& image)
{
    std::vector<uint32_t> out;
    for (uint32_t y = 0; y < image.Height(); ++y)
        for (uint32_t x = 0; x < image.Width(); ++x)
            out.push_back(image.GetColor(x, y));
    return out;
}

// The ramp of a w x h image framed on a canvas: (x, y) of the canvas shows
// source (x + dx, y + dy), zero outside.
std::vector<uint32_t> Framed(uint32_t w, uint32_t h, uint32_t cw, uint32_t ch, int dx, int dy)
{
    // For Framed(3, 2, 5, 4, -1, -1), canvas (0, 0) maps to source (-1, -1), which is outside and
    // gives 0, while canvas (1, 1) maps to source (0, 0) and gives Ramp(0).
    std::vector<uint32_t> out;
    for (int y = 0; y < int(ch); ++y) {
        for (int x = 0; x < int(cw); ++x) {
            // Signed arithmetic lets a negative offset give a negative source coordinate instead
            // of wrapping to a huge unsigned one.
            int sx = x + dx, sy = y + dy;
            bool inside = sx >= 0 && sy >= 0 && sx < int(w) && sy < int(h);
            // sy * w + sx is Fill's pixel index, so the expected colour is the one Fill wrote
            // there.
            out.push_back(inside ? Ramp(uint32_t(sy) * w + uint32_t(sx)) : 0);
        }
    }
    return out;
}

}  // namespace

// Each row builds an image and reads every colour of the result back.
TEST(ImageResample, CopyingAndResamplingEdgeCases)
{
    using Build = std::function<void(DIVAImage& out)>;
    // Each row has a name that labels failures, a build step that fills out, and the expected
    // width, height and row-major colours.
    const struct Row {
        const char* name;
        Build build;
        uint32_t width, height;
        std::vector<uint32_t> colours;
    } rows[] = {
        {"resize to the same size is an exact copy",
         [](DIVAImage& out) { DIVAImage s; Fill(s, 3, 2); out.ResizeFrom(s, 3, 2, DIVAImage::FILTER_LINEAR); },
         3, 2, Framed(3, 2, 3, 2, 0, 0)},
        {"linear 2 to 4 samples 0, 0.5, 1, 1.5",
         [](DIVAImage& out) { DIVAImage s; Fill(s, 2, 1, {kRed, kBlack}); out.ResizeFrom(s, 4, 1, DIVAImage::FILTER_LINEAR); },
         4, 1, {kRed, 0xFF000080, kBlack, kBlack}},
        {"nearest 2 to 4 takes column 0 at 0.5",
         [](DIVAImage& out) { DIVAImage s; Fill(s, 2, 1, {kRed, kBlack}); out.ResizeFrom(s, 4, 1, DIVAImage::FILTER_NEAREST); },
         4, 1, {kRed, kRed, kBlack, kBlack}},
        {"any other filter acts as nearest",
         [](DIVAImage& out) { DIVAImage s; Fill(s, 2, 1, {kRed, kBlack}); out.ResizeFrom(s, 4, 1, 7); },
         4, 1, {kRed, kRed, kBlack, kBlack}},
        {"resize into 565 converts",
         [](DIVAImage& out) { DIVAImage s; Fill(s, 1, 1, {0xFFFFFFFF}, COLOR_FMT_RGB_565); out.ResizeFrom(s, 2, 1, 0); },
         2, 1, {0xFFF8FCF8, 0xFFF8FCF8}},
        {"a reversed source range mirrors; the first column samples x = 10",
         [](DIVAImage& out) {
             // The destination is made 10 wide beforehand because CopyRect writes into an existing
             // image; only the source is 12 wide.
             DIVAImage s; Fill(s, 12, 1); Fill(out, 10, 1, std::vector<uint32_t>(10, 0));
             // The source range runs from 10 down to 0 and the destination from 0 to 10; the first
             // destination column reads source column 10, which still lies inside the 12-wide
             // source, and the last reads column 1.
             out.CopyRect(s, DIVAImage::FILTER_NEAREST, IntRect{10, 0, 0, 1}, IntRect{0, 10, 0, 1});
         },
         10, 1, {Ramp(10), Ramp(9), Ramp(8), Ramp(7), Ramp(6), Ramp(5), Ramp(4), Ramp(3), Ramp(2), Ramp(1)}},
        // Mirrored sampling starts at the range's exclusive end, here below the source.
        {"a reversed destination range mirrors too",
         [](DIVAImage& out) {
             DIVAImage s; Fill(s, 1, 3); Fill(out, 1, 3, std::vector<uint32_t>(3, 0));
             // Destination row y reads source row 3 - y: row 0 reads row 3, past the 3-row source,
             // and keeps its 0; rows 1 and 2 read Ramp(2) and Ramp(1).
             out.CopyRect(s, DIVAImage::FILTER_LINEAR, IntRect{0, 1, 0, 3}, IntRect{0, 1, 3, 0});
         },
         1, 3, {0, Ramp(2), Ramp(1)}},
        {"a destination cut by the image takes the matching part of the source",
         [](DIVAImage& out) {
             // The zero fill gives a known background, so untouched pixels show as 0.
             DIVAImage s; Fill(s, 2, 1, {kRed, kGreen}); Fill(out, 2, 1, {0, 0});
             // The destination spans x -2 to 2 for a 2-wide source, so each source column covers
             // two destination columns: red falls on -2 and -1, outside the image, and green on 0
             // and 1.
             out.CopyRect(s, DIVAImage::FILTER_NEAREST, IntRect{0, 2, 0, 1}, IntRect{-2, 2, 0, 1});
         },
         2, 1, {kGreen, kGreen}},
        {"a source cut by its image fills the matching part of the destination",
         [](DIVAImage& out) {
             DIVAImage s; Fill(s, 1, 1, {kRed}); Fill(out, 4, 1, {0, 0, 0, 0});
             // The source span -1 to 1 doubles onto 0 to 4; column -1 is outside the source, so
             // destination 0 and 1 keep their zeros, and column 0 puts red on 2 and 3.
             out.CopyRect(s, DIVAImage::FILTER_NEAREST, IntRect{-1, 1, 0, 1}, IntRect{0, 4, 0, 1});
         },
         4, 1, {0, 0, kRed, kRed}},
        {"copyRect onto an indexed image writes nothing",
         [](DIVAImage& out) {
             // An indexed image starts with every index at 0, so after palette entry 0 is set to
             // green every pixel reads green; all-green afterwards shows that CopyRect changed no
             // index.
             DIVAImage s; Fill(s, 2, 1, {kRed, kRed}); out.Init(4, 1, COLOR_FMT_RGBA_8888, PIXEL_FMT_INDEX_8);
             out.SetPaletteColor(0, kGreen);
             out.CopyRect(s, DIVAImage::FILTER_LINEAR, IntRect{0, 2, 0, 1}, IntRect{0, 4, 0, 1});
         },
         4, 1, {kGreen, kGreen, kGreen, kGreen}},
        {"copyBits with srcX -3 and width 10 copies 7 columns from destX + 3",
         [](DIVAImage& out) {
             DIVAImage s; Fill(s, 10, 1); Fill(out, 12, 1, std::vector<uint32_t>(12, 0));
             // Arguments are source x and y, destination x and y, then width and height; the 3
             // columns left of the source are dropped, so source 0 to 6 land on destination 4 to
             // 10 and column 11 keeps its 0.
             out.CopyBits(s, -3, 0, 1, 0, 10, 1);
         },
         12, 1, {0, 0, 0, 0, Ramp(0), Ramp(1), Ramp(2), Ramp(3), Ramp(4), Ramp(5), Ramp(6), 0}},
        {"copyBits clips against the destination",
         [](DIVAImage& out) {
             DIVAImage s; Fill(s, 4, 2); Fill(out, 3, 2, std::vector<uint32_t>(6, 0));
             // Destination x -1 and y 1 leave only destination row 1, which gets source columns 1
             // to 3 of row 0; row 0 and the rest of the 4 x 4 request fall outside the 3 x 2
             // destination.
             out.CopyBits(s, 0, 0, -1, 1, 4, 4);
         },
         3, 2, {0, 0, 0, Ramp(1), Ramp(2), Ramp(3)}},
        {"copyBits between colour formats does nothing",
         [](DIVAImage& out) {
             // The source is RGB 888 while the destination is RGBA 8888, so the two colour formats
             // differ.
             DIVAImage s; Fill(s, 2, 1, {kRed, kRed}, COLOR_FMT_RGB_888); Fill(out, 2, 1, {0, 0});
             out.CopyBits(s, 0, 0, 0, 0, 2, 1);
         },
         2, 1, {0, 0}},
        {"copyBits between 4-bit images does nothing",
         [](DIVAImage& out) {
             // Index 1 is the only non-zero pixel, so a copy would show red through the
             // destination palette.
             DIVAImage s; s.Init(2, 1, COLOR_FMT_RGBA_8888, PIXEL_FMT_INDEX_4); s.SetPixel(0, 0, 1);
             out.Init(2, 1, COLOR_FMT_RGBA_8888, PIXEL_FMT_INDEX_4); out.SetPaletteColor(1, kRed);
             // The expected zeros mean every destination index stays 0 and reads the unset palette
             // entry 0.
             out.CopyBits(s, 0, 0, 0, 0, 2, 1);
         },
         2, 1, {0, 0}},
        {"copyBits within one image",
         [](DIVAImage& out) { Fill(out, 4, 1); out.CopyBits(out, 0, 0, 1, 0, 3, 1); },
         4, 1, {Ramp(0), Ramp(0), Ramp(1), Ramp(2)}},
        {"resizeCanvas frames with a one-pixel border of zeros",
         [](DIVAImage& out) { DIVAImage s; Fill(s, 3, 2); out.ResizeCanvasFrom(s, IntRect{-1, 4, -1, 3}); },
         5, 4, Framed(3, 2, 5, 4, -1, -1)},
        {"resizeCanvas to the image's own size copies",
         [](DIVAImage& out) { DIVAImage s; Fill(s, 3, 2); out.ResizeCanvasFrom(s, IntRect{0, 3, 0, 2}); },
         3, 2, Framed(3, 2, 3, 2, 0, 0)},
        {"resizeCanvas crops and orders reversed ranges",
         [](DIVAImage& out) { DIVAImage s; Fill(s, 4, 3); out.ResizeCanvasFrom(s, IntRect{3, 1, 2, 1}); },
         2, 1, Framed(4, 3, 2, 1, 1, 1)},
        {"resizeCanvas of an image onto itself",
         [](DIVAImage& out) { Fill(out, 2, 2); out.ResizeCanvasFrom(out, IntRect{1, 3, 0, 2}); },
         2, 2, Framed(2, 2, 2, 2, 1, 0)},
        {"resizeCanvas wholly outside the source is zero",
         [](DIVAImage& out) { DIVAImage s; Fill(s, 2, 2); out.ResizeCanvasFrom(s, IntRect{5, 7, 0, 1}); },
         2, 1, {0, 0}},
        {"padToPow2 of 100 x 1 zeroes the last 28 pixels",
         [](DIVAImage& out) { DIVAImage s; Fill(s, 100, 1); out.PadToPow2From(s); },
         128, 1, Framed(100, 1, 128, 1, 0, 0)},
        {"padToPow2 of 64 x 64 copies",
         [](DIVAImage& out) { DIVAImage s; Fill(s, 64, 64); out.PadToPow2From(s); },
         64, 64, Framed(64, 64, 64, 64, 0, 0)},
        {"canvas operations on an empty image give an empty image",
         [](DIVAImage& out) {
             // Both calls start from a source with no pixels; even the 3 x 3 canvas request leaves
             // out at 0 x 0.
             DIVAImage s; out.PadToPow2From(s); out.ResizeCanvasFrom(s, IntRect{-1, 2, -1, 2});
         },
         0, 0, {}},
    };
    // Each row gets a new out image, so no row sees pixels left by an earlier one.
    for (const Row& row : rows) {
        DIVAImage out;
        row.build(out);
        // Streaming row.name labels which row failed, since all rows run inside one test.
        EXPECT_EQ(out.Width(), row.width) << row.name;
        EXPECT_EQ(out.Height(), row.height) << row.name;
        EXPECT_EQ(Colours(out), row.colours) << row.name;
    }
}

TEST(ImageResample, CanvasKeepsThePaletteOfIndexedImages)
{
    DIVAImage source;
    // An RGB 888 palette still reads back with alpha 0xFF, as the check of 0xFF123456 at (1, 0)
    // shows.
    ASSERT_TRUE(source.Init(3, 1, COLOR_FMT_RGB_888, PIXEL_FMT_INDEX_8));
    source.SetPaletteColor(2, 0xFF123456);
    source.SetPixel(1, 0, 2);
    DIVAImage canvas;
    // Width 3 pads to 4; the canvas must stay indexed and carry the palette, or index 2 would not
    // read back as the set colour.
    canvas.PadToPow2From(source);
    EXPECT_EQ(canvas.GetPixelFormat(), PIXEL_FMT_INDEX_8);
    EXPECT_EQ(canvas.Width(), 4u);
    EXPECT_EQ(canvas.GetColor(1, 0), 0xFF123456u);
    // The padded column holds index 0 rather than a colour, so GetPixel reads the raw index.
    EXPECT_EQ(canvas.GetPixel(3, 0), 0u);
}

TEST(ImageResample, NextPowerOfTwo)
{
    const struct {
        uint32_t n, power;
    } rows[] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {100, 128}, {64, 64}, {0x80000000u, 0x80000000u}, {0x80000001u, 0}};
    for (const auto& row : rows)
        EXPECT_EQ(NextPowerOfTwo(row.n), row.power) << row.n;
}

class ImageResampleScriptTest : public EngineTest {};

TEST_F(ImageResampleScriptTest, ScriptMethodsReadTheirArgumentsAndDefaults)
{
    // copyRect takes the source corners and then the destination origin; with no destination
    // corner the strip keeps the source rect's 2 x 1 size, and a tenth argument picks the filter.
    // resizeCanvas with two numbers keeps the origin and sets the size; with four, (-1, -1, 5, 3)
    // gives 6 x 4 with the source one pixel in. Any failing assert makes Run return its message.
    EXPECT_EQ(Run("local s = DIVAImage.new() s:init(4, 2)\n"
                  "for i = 0, 7 do s:setColor32(i % 4, math.floor(i / 4), 0xFF000000 + i + 1) end\n"
                  "local d = DIVAImage.new() d:init(4, 2)\n"
                  "d:copyRect(s, 0, 0, 2, 1, 1, 1)\n"  // default destination: the source's size
                  "assert(d:getColor32(1, 1) == s:getColor32(0, 0) and d:getColor32(2, 1) == s:getColor32(1, 0))\n"
                  "assert(d:getColor32(3, 1) == 0 and d:getColor32(0, 0) == 0, 'only the copied strip')\n"
                  "local n = DIVAImage.new() n:init(4, 2) n:copyRect(s, 0, 0, 2, 1, 0, 0, 4, 1, DIVAImage.FILTER_NEAREST)\n"
                  "assert(n:getColor32(1, 0) == s:getColor32(0, 0), 'filter argument')\n"
                  "d:copyBits(s, 2, 0, 0, 0, 2, 2) assert(d:getColor32(0, 0) == s:getColor32(2, 0), 'copyBits')\n"
                  "local r = s:resize(8, 4) local w, h = r:getSize() assert(w == 8 and h == 4, 'resize size')\n"
                  "local c = s:resizeCanvas(6, 3) w, h = c:getSize() assert(w == 6 and h == 3, 'two-number form')\n"
                  "assert(c:getColor32(3, 1) == s:getColor32(3, 1) and c:getColor32(5, 2) == 0)\n"
                  "c = s:resizeCanvas(-1, -1, 5, 3) w, h = c:getSize() assert(w == 6 and h == 4, 'four-number form')\n"
                  "assert(c:getColor32(1, 1) == s:getColor32(0, 0) and c:getColor32(0, 0) == 0)\n"
                  "local p = s:padToPow2() w, h = p:getSize() assert(w == 4 and h == 2, 'already powers of two')\n"
                  "w, h = DIVAImage.new():padToPow2():getSize() assert(w == 0 and h == 0, 'empty')\n"),
              "");
}
