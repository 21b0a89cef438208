// The post-process programs drawn for real by a pass over the 16 x 16 frame
// and read back. Inputs are textures bound on units 0 to 3 before the pass,
// which then draws without a texture of its own; uniforms are set on the
// built-in programs directly. A pass puts v = 0 at the bottom, so texel
// (x, y) of a 16 x 16 source lands on frame pixel (x, y), rows counted from
// the bottom.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "gfx/DIVAShaderMgr.h"
#include "gfx/QORVFullscreenProp.h"
#include "gfx/QORVPostProcess.h"
#include "support/DeviceGlTest.h"
#include "util/Matrix4x4.h"

namespace {

using Rgba = std::array<int, 4>;

// The frame's side, 16.
constexpr uint32_t kSize = GlTest::kSurfaceSize;
// One step of a 32-level colour cube, in bytes, plus rounding.
constexpr int kCubeStep = 9;

// Red goes in the lowest byte and alpha in the highest, the layout every texture and clear colour
// here uses; in it, 0xFFFF0000 is opaque blue.
uint32_t Pack(const Rgba& c)
{
    return uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16 | uint32_t(c[3]) << 24;
}

// Every texel different: red follows x, green y, blue both.
Rgba PatternAt(uint32_t x, uint32_t y)
{
    // Red and green run from 8 to 248 in steps of 16, and blue falls from 255 at (0,0) to 30 at
    // (15,15); since red and green encode x and y, no two texels match.
    return {int(x * 16 + 8), int(y * 16 + 8), int(255 - x * 9 - y * 6), 255};
}

std::vector<uint32_t> Pixels(uint32_t width, uint32_t height, const std::function<Rgba(uint32_t, uint32_t)>& at)
{
    // Row-major, rows from y = 0, so pixel (x, y) is at y × width + x.
    std::vector<uint32_t> pixels;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            pixels.push_back(Pack(at(x, y)));
    return pixels;
}

// The identity colour cube: 32 slices of 32 x 32 side by side, blue picking
// the slice, red along each slice's width, green down the rows.
std::vector<uint32_t> IdentityCube()
{
    // The image is 1024 × 32: x / 32 picks the slice (blue), x % 32 the red step and y the green
    // step.
    return Pixels(1024, 32, [](uint32_t x, uint32_t y) {
        // Maps steps 0 to 31 onto 0 to 255 with rounding: step 16 gives 131.6, so 132.
        auto level = [](uint32_t i) { return int(std::lround(i * 255.0 / 31.0)); };
        return Rgba{level(x % 32), level(y), level(x / 32), 255};
    });
}

// Glyph k of the 2048 x 16 font strip is solid in this colour.
Rgba GlyphColor(uint32_t k)
{
    // k runs from 0 to 255, one glyph per 8 columns; for example, glyph 155 is (155, 100, 61,
    // 255).
    return {int(k), int(255 - k), int(k * 7 % 256), 255};
}

float Luminance(const Rgba& c)
{
    // Rec. 709 luminance weights applied to 0 to 255 channels.
    return 0.2126f * float(c[0]) + 0.7152f * float(c[1]) + 0.0722f * float(c[2]);
}

float Overlay(float base, float blend)
{
    // The overlay blend on values from 0 to 1: a doubled multiply for dark bases and a doubled
    // screen for light ones.
    return base < 0.5f ? 2 * base * blend : 1 - 2 * (1 - base) * (1 - blend);
}

class PostProcessProgramsTest : public DeviceGlTest {
public:
    void SetUp() override
    {
        DeviceGlTest::SetUp();
        // A fresh pass for each test.
        pass.Reset(new QORVPostProcess);
    }

    void TearDown() override
    {
        // The pass and the textures are dropped before the device fixture tears down.
        pass.Reset();
        textures_.clear();
        DeviceGlTest::TearDown();
    }

    GpuTexture* Texture(uint32_t width, uint32_t height, std::vector<uint32_t> pixels,
                        uint32_t filter = GpuTexture::FILTER_NEAREST)
    {
        // textures_ holds the strong reference, so the returned pointer stays valid until
        // TearDown. Nearest filtering by default maps each texel to one frame pixel.
        textures_.emplace_back(new PixelTexture(width, height, std::move(pixels), filter));
        return textures_.back().Get();
    }
    GpuTexture* Flat(const Rgba& c) { return Texture(kSize, kSize, Pixels(kSize, kSize, [&](auto, auto) { return c; })); }
    GpuTexture* Pattern() { return Texture(kSize, kSize, Pixels(kSize, kSize, PatternAt)); }

    // A uniform set here stays on the built-in program for the passes that follow in the test.
    ShaderProgram& Program(uint32_t id) { return Registry<DIVAShaderMgr>()->GetShader(id)->program; }

    // A cleared frame, the inputs on units 0 up, then the pass with `effect`.
    void DrawPass(int32_t effect, std::vector<GpuTexture*> units, uint32_t clear = 0xFF000000)
    {
        // The clear colour shows wherever the pass discards a fragment.
        device->clearColor = clear;
        BeginFrame();
        // units[i] goes on texture unit i.
        ASSERT_TRUE(device->UseTextureArray(units.data(), uint32_t(units.size())));
        // SetEffect picks the program before Render draws.
        pass->SetEffect(effect);
        pass->Render();
    }

    Rgba Pixel(int x, int y)
    {
        const std::array<uint8_t, 4> p = ReadPixel(x, y);
        return {p[0], p[1], p[2], p[3]};
    }

    // Every frame pixel against `want`, channel by channel within `tolerance`
    // (alpha only when `alpha`); stops at the first pixel that differs.
    void ExpectFrame(const std::function<Rgba(uint32_t, uint32_t)>& want, int tolerance, const std::string& what,
                     bool alpha = false)
    {
        for (uint32_t y = 0; y < kSize; ++y) {
            for (uint32_t x = 0; x < kSize; ++x) {
                const Rgba got = Pixel(int(x), int(y)), expected = want(x, y);
                // Three channels unless alpha is asked for.
                for (int c = 0; c < (alpha ? 4 : 3); ++c) {
                    if (std::abs(got[c] - expected[c]) > tolerance) {
                        ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") channel " << c << " is "
                                      << got[c] << ", want " << expected[c] << " within " << tolerance;
                        // One message per frame, not one per pixel.
                        return;
                    }
                }
            }
        }
    }

    void ExpectFlat(const Rgba& want, int tolerance, const std::string& what, bool alpha = false)
    {
        ExpectFrame([&](auto, auto) { return want; }, tolerance, what, alpha);
    }

    StrongRef<QORVPostProcess> pass;

private:
    std::vector<StrongRef<GpuTexture>> textures_;
};

// Tolerance 0 with alpha included demands an exact copy.
TEST_F(PostProcessProgramsTest, PassThroughCopiesTheSourceTexelForTexel)
{
    DrawPass(QORVPostProcess::PASS_THROUGH, {Pattern()});
    ExpectFrame(PatternAt, 0, "pass-through", true);
}

// Checks that each 2 × 2 block starting at even coordinates is uniform and differs from the pixel
// just left of it and just below it. Every pattern texel is unique, so a block of another size or
// alignment would break one of these checks.
TEST_F(PostProcessProgramsTest, PixelateMakesBlocksOfTwoByTwoPixelsByDefault)
{
    DrawPass(QORVPostProcess::PIXELATE, {Pattern()});
    for (int by = 0; by < int(kSize); by += 2) {
        for (int bx = 0; bx < int(kSize); bx += 2) {
            const Rgba block = Pixel(bx, by);
            for (auto [dx, dy] : {std::pair{1, 0}, {0, 1}, {1, 1}})
                ASSERT_EQ(Pixel(bx + dx, by + dy), block) << "block at (" << bx << ", " << by << ")";
            if (bx > 0) {
                ASSERT_NE(Pixel(bx - 1, by), block) << "blocks are 2 pixels wide, at (" << bx << ", " << by << ")";
            }
            if (by > 0) {
                ASSERT_NE(Pixel(bx, by - 1), block) << "blocks are 2 pixels high, at (" << bx << ", " << by << ")";
            }
        }
    }
}

TEST_F(PostProcessProgramsTest, ColourCubesMapThroughTheFirstCubeAndBlendTowardsTheSecond)
{
    // Units in this test: 0 is the source, 1 the overlay input, 2 the first cube and 3 the second.
    GpuTexture* identity = Texture(1024, 32, IdentityCube());
    const Rgba magenta{255, 0, 255, 255};
    GpuTexture* flatCube = Texture(1024, 32, std::vector<uint32_t>(1024 * 32, Pack(magenta)));
    GpuTexture* grey = Flat({128, 128, 128, 255});
    GpuTexture* source = Texture(kSize, kSize, Pixels(kSize, kSize, [](uint32_t x, uint32_t y) {
                                     return Rgba{int(x * 17), int(y * 17), int((x + y) * 8), 255};
                                 }));
    // The same colours as the source texture, used for the expectations.
    auto sourceAt = [](uint32_t x, uint32_t y) { return Rgba{int(x * 17), int(y * 17), int((x + y) * 8), 255}; };

    for (uint32_t id : {uint32_t(QORV_POST_PROCESS_COLOR_CUBE), uint32_t(QORV_POST_PROCESS_COLOR_CUBE_OVERLAY)}) {
        const int32_t effect =
            id == QORV_POST_PROCESS_COLOR_CUBE ? QORVPostProcess::COLOR_CUBE : QORVPostProcess::COLOR_CUBE_OVERLAY;
        const std::string name = BuiltinShader(BuiltinShaderId(id)).name;
        // Unit 1 holds the neutral overlay: a flat 0.5 grey changes nothing.
        DrawPass(effect, {source, grey, identity, flatCube});
        ExpectFrame(sourceAt, kCubeStep, name + " with cc_lerp 0 and the identity cube");

        // The uniform is set per program, so the other program keeps its own cc_lerp.
        Program(id).SetFloatByName("cc_lerp", 1.0f);
        DrawPass(effect, {source, grey, identity, flatCube});
        ExpectFlat(magenta, 1, name + " with cc_lerp 1 reads the second cube", true);

        Program(id).SetFloatByName("cc_lerp", 0.5f);
        DrawPass(effect, {source, grey, identity, flatCube});
        // Halfway between the source and magenta: pixel (2, 3) is (34, 51, 40), which gives (144,
        // 25, 147).
        ExpectFrame([&](uint32_t x, uint32_t y) {
            const Rgba c = sourceAt(x, y);
            return Rgba{(c[0] + 255) / 2, c[1] / 2, (c[2] + 255) / 2, 255};
        }, kCubeStep, name + " with cc_lerp 0.5 halfway");
    }
}

// Base (51, 204, 128) on blend (153, 77, 230): red 0.2 is dark, so 2 × 0.2 × 0.6 = 0.24, which
// rounds to 61; green 0.8 is light and takes the screen branch. The identity cube then leaves each
// result within one cube step.
TEST_F(PostProcessProgramsTest, ColourCubeOverlayAppliesTheOverlayFormulaFirst)
{
    GpuTexture* identity = Texture(1024, 32, IdentityCube());
    const Rgba base{51, 204, 128, 255}, blend{153, 77, 230, 255};
    DrawPass(QORVPostProcess::COLOR_CUBE_OVERLAY, {Flat(base), Flat(blend), identity, identity});
    Rgba want{0, 0, 0, 255};
    for (int c = 0; c < 3; ++c)
        want[c] = int(std::lround(Overlay(base[c] / 255.0f, blend[c] / 255.0f) * 255));
    ExpectFlat(want, kCubeStep, "overlay, then the identity cube");
}

TEST_F(PostProcessProgramsTest, AsciiMixesTheSourceWithItsCellColourTimesTheGlyphOfItsBrightness)
{
    // Each 8 columns of the 2048-wide strip hold one glyph's colour.
    GpuTexture* font = Texture(2048, 16, Pixels(2048, 16, [](uint32_t x, uint32_t) { return GlyphColor(x / 8); }));
    const std::array<uint32_t, 2> asciiIds = {QORV_POST_PROCESS_ASCII, QORV_POST_PROCESS_DALTONIZE_ASCII};
    const std::array<int32_t, 2> effects = {QORVPostProcess::ASCII, QORVPostProcess::DALTONIZE_ASCII};
    for (size_t i = 0; i < asciiIds.size(); ++i) {
        const std::string name = BuiltinShader(BuiltinShaderId(asciiIds[i])).name;
        DrawPass(effects[i], {Pattern(), font});
        ExpectFrame(PatternAt, 2, name + " with ease 0 returns the source");
    }

    // Only the plain ASCII program gets ease 1.
    Program(QORV_POST_PROCESS_ASCII).SetFloatByName("ease", 1.0f);
    struct Case {
        Rgba source;
        uint32_t glyph;
    } cases[] = {
        {{255, 255, 255, 255}, 0},  // the brightest cells take glyph 0
        {{100, 100, 100, 255}, 155},  // (1 - 100/255) x 256 = 155.6
        {{0, 0, 0, 255}, 255},
        {{255, 0, 0, 255}, 170},  // brightness 1/3
    };
    // A source channel times a glyph channel, as bytes.
    auto product = [](int channel, const Rgba& glyph, int ch) { return int(std::lround(channel * glyph[ch] / 255.0)); };
    for (const Case& c : cases) {
        // Glyph = (1 − brightness) × 256 rounded down and kept at most 255. White gives 0, black
        // gives 256 kept as 255, and pure red with brightness 1/3 gives 170.7, so 170. The frame
        // is the source times that glyph's colour.
        DrawPass(QORVPostProcess::ASCII, {Flat(c.source), font});
        const Rgba glyph = GlyphColor(c.glyph);
        Rgba want{0, 0, 0, 255};
        for (int ch = 0; ch < 3; ++ch)
            want[ch] = product(c.source[ch], glyph, ch);
        ExpectFlat(want, 2, "ASCII of a flat image, glyph " + std::to_string(c.glyph));
    }

    // Two cells of 8 x 16: the left one averages three columns of 200 and
    // five of 0 to 75 (glyph 180), the right one is a flat 100 (glyph 155).
    DrawPass(QORVPostProcess::ASCII, {Texture(kSize, kSize, Pixels(kSize, kSize, [](uint32_t x, uint32_t) {
                                                  // Left cell mean: (3 × 200) / 8 = 75, so (1 −
                                                  // 75/255) × 256 = 180.7, taken as 180.
                                                  const int v = x < 3 ? 200 : x < 8 ? 0 : 100;
                                                  return Rgba{v, v, v, 255};
                                              })),
                                      font});
    ExpectFrame([&](uint32_t x, uint32_t) {
        const int mean = x < 8 ? 75 : 100;
        const Rgba glyph = GlyphColor(x < 8 ? 180 : 155);
        return Rgba{product(mean, glyph, 0), product(mean, glyph, 1), product(mean, glyph, 2), 255};
    }, 2, "ASCII of two cells");
}

// With the program's own matrices, both daltonize passes copy the pattern within 2.
TEST_F(PostProcessProgramsTest, DaltonizeWithIdentityMatricesReturnsTheInputAndAppliesCorrectionToTheLoss)
{
    for (int32_t effect : {QORVPostProcess::DALTONIZE, QORVPostProcess::DALTONIZE_FUZZ}) {
        DrawPass(effect, {Pattern()});
        ExpectFrame(PatternAt, 2, "effect " + std::to_string(effect) + " with identity matrices", true);
    }
    // A simulation that loses everything: the correction adds the whole
    // input back, doubling it before the clamp.
    Matrix4x4 zero;
    std::fill(std::begin(zero.m), std::end(zero.m), 0.0f);
    Program(QORV_POST_PROCESS_DALTONIZE).SetMat4ByName("simulation", zero);
    DrawPass(QORVPostProcess::DALTONIZE, {Flat({40, 100, 200, 255})});
    // (40, 100, 200) doubles to (80, 200, 400), and blue clamps to 255.
    ExpectFlat({80, 200, 255, 255}, 2, "daltonize with a zero simulation", true);
}

TEST_F(PostProcessProgramsTest, DesaturationMixesTowardsTheLuminanceGrey)
{
    DrawPass(QORVPostProcess::DESATURATION, {Pattern()});
    ExpectFrame(PatternAt, 0, "desat_ease 0 keeps the source");

    Program(QORV_POST_PROCESS_DESATURATION).SetFloatByName("desat_ease", 1.0f);
    DrawPass(QORVPostProcess::DESATURATION, {Pattern()});
    // At (0, 0) the pattern (8, 8, 255) has luminance 1.70 + 5.72 + 18.41 = 25.8, so the grey is
    // 26.
    ExpectFrame([](uint32_t x, uint32_t y) {
        const int l = int(std::lround(Luminance(PatternAt(x, y))));
        return Rgba{l, l, l, 255};
    }, 1, "desat_ease 1 gives the luminance grey", true);
}

TEST_F(PostProcessProgramsTest, FuzzWithEaseZeroReturnsTheInput)
{
    // Both passes that include fuzz.
    for (int32_t effect : {QORVPostProcess::FUZZ, QORVPostProcess::DALTONIZE_FUZZ}) {
        DrawPass(effect, {Pattern()});
        ExpectFrame(PatternAt, 2, "effect " + std::to_string(effect) + " with ease 0", true);
    }
}

TEST_F(PostProcessProgramsTest, FuzzAndDaltonizeDiscardFullyTransparentPixels)
{
    // Transparent red at (3, 5) and nowhere else.
    auto source = [](uint32_t x, uint32_t y) { return x == 3 && y == 5 ? Rgba{255, 0, 0, 0} : Rgba{0, 255, 0, 255}; };
    // Opaque blue in Pack's layout, the frame colour under any discarded pixel.
    const uint32_t blue = 0xFFFF0000;
    for (int32_t effect : {QORVPostProcess::DALTONIZE, QORVPostProcess::FUZZ, QORVPostProcess::DALTONIZE_FUZZ}) {
        DrawPass(effect, {Texture(kSize, kSize, Pixels(kSize, kSize, source))}, blue);
        // The alpha-0 texel leaves the blue clear colour, while its neighbour shows the opaque
        // green source.
        EXPECT_EQ(Pixel(3, 5), (Rgba{0, 0, 255, 255})) << "effect " << effect << " keeps the frame under it";
        EXPECT_EQ(Pixel(4, 5), (Rgba{0, 255, 0, 255})) << "effect " << effect;
    }
}

TEST_F(PostProcessProgramsTest, FuzzShiftsTheSourceSidewaysUnderScanLinesWithEaseOne)
{
    Program(QORV_POST_PROCESS_FUZZ).SetFloatByName("ease", 1.0f);
    DrawPass(QORVPostProcess::FUZZ, {Flat({200, 200, 200, 255})});
    // Scan lines: sin((y - 0.5) x PI / 4)^2 x 0.25 + 0.75 at the pixel centre y + 0.5.
    for (int y = 0; y < 8; ++y) {
        // Row 0 gives 150, row 1 gives 175 and row 2 gives 200, from 200 × (0.25 × sin² + 0.75).
        const double wave = std::sin(y * 3.14159265358979 / 4);
        const int want = int(std::lround(200 * (wave * wave * 0.25 + 0.75)));
        EXPECT_NEAR(Pixel(5, y)[0], want, 2) << "row " << y;
    }
}

// A source black left of x = 8 and white from there, read linearly: a point
// pushed right from pixel 7 catches some white. Fuzz pushes right where its
// sign is +1: bands of two rows (35), every other row (36).
TEST_F(PostProcessProgramsTest, FuzzPushesAlternateBandsOfRowsOppositeWays)
{
    GpuTexture* edge = Texture(kSize, kSize, Pixels(kSize, kSize, [](uint32_t x, uint32_t) {
                                   return x < 8 ? Rgba{0, 0, 0, 255} : Rgba{255, 255, 255, 255};
                               }),
                               GpuTexture::FILTER_LINEAR);
    struct Case {
        int32_t effect;
        uint32_t program;
        // For FUZZ, rows 2, 3, 6, 7 and so on are pushed right; for DALTONIZE_FUZZ, rows 1, 3, 5
        // and so on are.
        bool (*pushedRight)(int y);
    } cases[] = {
        {QORVPostProcess::FUZZ, QORV_POST_PROCESS_FUZZ, [](int y) { return y / 2 % 2 == 1; }},
        {QORVPostProcess::DALTONIZE_FUZZ, QORV_POST_PROCESS_DALTONIZE_FUZZ, [](int y) { return y % 2 == 1; }},
    };
    for (const Case& c : cases) {
        Program(c.program).SetFloatByName("ease", 1.0f);
        DrawPass(c.effect, {edge});
        // Red above 0 at pixel 7 means the sample moved right, into the white half.
        for (int y = 0; y < int(kSize); ++y)
            EXPECT_EQ(Pixel(7, y)[0] > 0, c.pushedRight(y)) << "effect " << c.effect << " row " << y;
    }
}

// The base's alpha of 100 does not show, because the result is checked as opaque.
TEST_F(PostProcessProgramsTest, OverlayCombinesTwoImagesByTheOverlayFormula)
{
    const Rgba base{51, 204, 128, 100}, blend{153, 77, 230, 255};
    DrawPass(QORVPostProcess::OVERLAY, {Flat(base), Flat(blend)});
    Rgba want{0, 0, 0, 255};
    for (int c = 0; c < 3; ++c)
        want[c] = int(std::lround(Overlay(base[c] / 255.0f, blend[c] / 255.0f) * 255));
    ExpectFlat(want, 1, "overlay, opaque", true);
}

TEST_F(PostProcessProgramsTest, DownsampleReadsTheLowerLeftCornerOfEachDestinationPixel)
{
    auto sourceAt = [](uint32_t x, uint32_t y) { return Rgba{int(x * 8), int(y * 8), 77, 255}; };
    // A 32 × 32 source goes into the 16 × 16 frame: pixel (3, 4) must equal source texel (6, 8),
    // which is (48, 64, 77), exactly.
    DrawPass(QORVPostProcess::DOWNSAMPLE, {Texture(2 * kSize, 2 * kSize, Pixels(2 * kSize, 2 * kSize, sourceAt))});
    ExpectFrame([&](uint32_t x, uint32_t y) { return sourceAt(2 * x, 2 * y); }, 0, "downsample by 2");
}

TEST_F(PostProcessProgramsTest, GaussiansHalveOrKeepAFlatGreyAndBlurAlongTheirAxes)
{
    struct Case {
        int32_t effect;
        int flatGrey;     // of 200
        bool vertical;    // a lone pixel spreads up and down
        bool horizontal;  // and sideways
    } cases[] = {
        {QORVPostProcess::GAUSSIAN_VERTICAL, 100, true, false},
        {QORVPostProcess::GAUSSIAN_HORIZONTAL, 100, false, true},
        {QORVPostProcess::GAUSSIAN_DUAL, 200, true, true},
    };
    // A single white texel at (8, 8) on black.
    auto lone = [](uint32_t x, uint32_t y) { return x == 8 && y == 8 ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 255}; };
    for (const Case& c : cases) {
        const std::string name = "effect " + std::to_string(c.effect);
        DrawPass(c.effect, {Flat({200, 200, 200, 255})});
        // One-axis passes halve a flat 200 to 100, while the dual pass keeps 200.
        ExpectFlat({c.flatGrey, c.flatGrey, c.flatGrey, 255}, 2, name + " of a flat grey");

        DrawPass(c.effect, {Texture(kSize, kSize, Pixels(kSize, kSize, lone))});
        // Two pixels from the lone texel along each axis; only a pass that blurs along that axis
        // lights the pixel.
        EXPECT_EQ(Pixel(8, 6)[0] > 0, c.vertical) << name << " below the lone pixel";
        EXPECT_EQ(Pixel(6, 8)[0] > 0, c.horizontal) << name << " beside the lone pixel";
        EXPECT_EQ(Pixel(0, 0)[0], 0) << name << " far from it";
    }
}

TEST_F(PostProcessProgramsTest, BloomMergeAddsTheBlurredImageAndMayDesaturateTheSum)
{
    const Rgba scene{60, 80, 20, 255}, blur{100, 50, 200, 255};
    Program(QORV_POST_PROCESS_BLOOM_MERGE).SetFloatByName("bloom_ease", 0.5f);
    DrawPass(QORVPostProcess::BLOOM_MERGE, {Flat(scene), Flat(blur)});
    // 60 + 100 × 0.5 = 110, 80 + 50 × 0.5 = 105 and 20 + 200 × 0.5 = 120.
    const Rgba sum{110, 105, 120, 255};
    ExpectFlat(sum, 1, "t0 + t1 x bloom_ease");

    ShaderProgram& desaturating = Program(QORV_POST_PROCESS_BLOOM_MERGE_DESATURATION);
    desaturating.SetFloatByName("bloom_ease", 0.5f);
    desaturating.SetFloatByName("desat_ease", 0.5f);
    DrawPass(QORVPostProcess::BLOOM_MERGE_DESATURATION, {Flat(scene), Flat(blur)});
    // The luminance of (110, 105, 120) is about 107.1, so red becomes (110 + 107.1) / 2 = 108.6,
    // or 109.
    const float l = Luminance(sum);
    ExpectFlat({int(std::lround((sum[0] + l) / 2)), int(std::lround((sum[1] + l) / 2)),
                int(std::lround((sum[2] + l) / 2)), 255},
               1, "halfway to the luminance of the sum");
}

}  // namespace
