/*
 * Exercises the GLES layer against a live headless context: version parsing, clears read back as
 * pixels, texture and render-target creation, sampler state, handle slots, context acceptance and
 * extension lookup. A handle carries its kind in the top eight bits and a slot index below, and
 * FindTexture or FindRenderTarget turn it back into the layer's slot record so tests can inspect
 * the GL names and sizes it holds. StdoutCapture collects what the layer logs, so a missing
 * "glError" line shows its GL checks found nothing. GlCallRecorder yields the GL calls it saw,
 * counted by name and argument, and can override the strings GL returns.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "support/GlCallRecorder.h"
#include "support/GlTest.h"
#include "support/StdoutCapture.h"

namespace {

using Pixel = std::array<uint8_t, 4>;

// Opaque red as four 8-bit channels, what a clear to (1, 0, 0, 1) reads back as.
constexpr Pixel kRed{255, 0, 0, 255};

// One 4x4 block of each S3TC format: two 565 end colours and 2-bit indices,
// preceded for DXT3 by explicit 4-bit alphas and for DXT5 by two alpha end
// points and 3-bit indices.
std::vector<uint8_t> Dxt1Block() { return {0x00, 0xF8, 0x1F, 0x00, 0x00, 0x55, 0xAA, 0xFF}; }

std::vector<uint8_t> Dxt3Block()
{
    // Eight explicit-alpha bytes come first, then the eight-byte colour block, making the sixteen
    // bytes of one DXT3 block.
    std::vector<uint8_t> block(8, 0xF0);
    std::vector<uint8_t> color = Dxt1Block();
    block.insert(block.end(), color.begin(), color.end());
    return block;
}

std::vector<uint8_t> Dxt5Block()
{
    // Two alpha end points and six bytes of 3-bit indices come first, then the same colour block,
    // sixteen bytes in all.
    std::vector<uint8_t> block = {0xFF, 0x00, 0x49, 0x92, 0x24, 0x49, 0x92, 0x24};
    std::vector<uint8_t> color = Dxt1Block();
    block.insert(block.end(), color.begin(), color.end());
    return block;
}

// Creates a single-level texture: the one level's pointer and byte count go in one-element arrays,
// and width and height are passed by address as the per-level arrays CreateTexture takes.
GlesHandle MakeTexture(uint32_t format, uint32_t width, uint32_t height, const std::vector<uint8_t>& bytes)
{
    const void* data[] = {bytes.data()};
    uint32_t sizes[] = {uint32_t(bytes.size())};
    return QORVGL_GLES::CreateTexture(format, 1, &width, &height, data, sizes);
}

// A 4x4 RGBA8 single-level texture created with null data and size arrays, for tests that need
// only a valid texture handle.
GlesHandle MakeEmptyTexture()
{
    uint32_t size = 4;
    return QORVGL_GLES::CreateTexture(TEXTURE_FMT_RGBA8, 1, &size, &size, nullptr, nullptr);
}

}  // namespace

TEST(GlesVersion, MajorVersionComesFromTheVersionText)
{
    struct Row {
        const char* text;
        uint32_t major;
    };
    // Only the major number counts, whatever precedes or follows it: a profile suffix such as -CM,
    // lower case text and a bare number all parse, while empty and null text give 0.
    const Row rows[] = {
        {"OpenGL ES 3.2 Mesa 22.3.6", 3},
        {"OpenGL ES 2.0 (ANGLE 2.1)", 2},
        {"OpenGL ES-CM 1.1 Mesa", 1},
        {"opengl es 3.0", 3},
        {"3.1 vendor", 3},
        {"", 0},
        {nullptr, 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(QORVGL_GLES::ParseMajorVersion(row.text), row.major) << (row.text ? row.text : "null");
}

// Fixture for the tests that need the headless GL context.
class GlesLayerTest : public GlTest {};

TEST_F(GlesLayerTest, HeadlessContextClearsAndReadsBack)
{
    // Each row clears to a colour and expects it in both corners; channels round to the nearest
    // byte, so 0.5 becomes 128 (from 127.5) and 0.25 becomes 64 (from 63.75), and the zero-alpha
    // row shows the surface keeps alpha.
    const struct {
        float r, g, b, a;
        Pixel expected;
    } rows[] = {
        {1, 0, 0, 1, kRed},
        {0, 1, 0, 1, {0, 255, 0, 255}},
        {0, 0, 1, 0, {0, 0, 255, 0}},
        {0.5f, 0.25f, 1, 1, {128, 64, 255, 255}},
    };
    // A non-null renderer string confirms a context is current before any drawing call.
    const GLubyte* renderer = gl.GetString(GL_RENDERER);
    ASSERT_NE(renderer, nullptr);
    for (const auto& row : rows) {
        gl.ClearColor(row.r, row.g, row.b, row.a);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        EXPECT_EQ(ReadPixel(0, 0), row.expected) << row.r << " " << row.g << " " << row.b << " " << row.a;
        EXPECT_EQ(ReadPixel(kSurfaceSize - 1, kSurfaceSize - 1), row.expected);
    }
    // Any error left over from the clears and reads would show here.
    EXPECT_EQ(gl.GetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GlesLayerTest, TexturesOfEveryFormatUploadWithoutError)
{
    // An 8x8 texture takes 256 RGBA bytes or 64 luminance bytes; each compressed row below is one
    // 4x4 block.
    std::vector<uint8_t> rgba(8 * 8 * 4, 0x7F), luminance(8 * 8, 0x40);
    // upload is the GL format each slot must record for its layer format; for the compressed
    // formats these are raw enum values.
    const struct {
        uint32_t format;
        uint32_t size;
        std::vector<uint8_t> bytes;
        GLenum upload;
    } rows[] = {
        {TEXTURE_FMT_RGBA8, 8, rgba, GL_RGBA},
        {TEXTURE_FMT_LUMINANCE8, 8, luminance, GL_LUMINANCE},
        {TEXTURE_FMT_DXT1, 4, Dxt1Block(), 0x83F1},
        {TEXTURE_FMT_DXT3, 4, Dxt3Block(), 0x83F2},
        {TEXTURE_FMT_DXT5, 4, Dxt5Block(), 0x83F3},
    };
    std::vector<GlesHandle> handles;
    // Capture spans every create, update and bind below, so the glError check covers all of them.
    StdoutCapture capture;
    for (const auto& row : rows) {
        handles.push_back(MakeTexture(row.format, row.size, row.size, row.bytes));
        // A whole-texture update of the same bytes, as the movie deck does it.
        QORVGL_GLES::UpdateTexture(handles.back(), row.size, row.size, row.bytes.data(), uint32_t(row.bytes.size()));
        QORVGL_GLES::BindTexture(handles.back());
    }
    // Mipmapped storage takes every level; no level is no texture.
    std::vector<uint8_t> level0(4 * 4 * 4, 1), level1(2 * 2 * 4, 2), level2(4, 3);
    // The same array serves as widths and heights, so the levels are 4x4, 2x2 and 1x1, matching
    // the byte counts 64, 16 and 4 at four bytes a pixel.
    uint32_t widths[] = {4, 2, 1};
    const void* data[] = {level0.data(), level1.data(), level2.data()};
    uint32_t sizes[] = {64, 16, 4};
    GlesHandle mipmapped = QORVGL_GLES::CreateTexture(TEXTURE_FMT_RGBA8, 3, widths, widths, data, sizes);
    // A level count of 0 with otherwise valid arrays must yield the null handle 0.
    GlesHandle levelless = QORVGL_GLES::CreateTexture(TEXTURE_FMT_RGBA8, 0, widths, widths, data, sizes);
    std::string log = capture.Finish();

    EXPECT_EQ(log.find("glError"), std::string::npos) << log;
    for (size_t i = 0; i < handles.size(); ++i) {
        // The top eight bits of a handle name its kind; every row must come back as a texture.
        ASSERT_EQ(handles[i] >> 24, uint32_t(GLES_KIND_TEXTURE)) << rows[i].format;
        const TextureSlot* slot = QORVGL_GLES::FindTexture(handles[i]);
        ASSERT_NE(slot, nullptr);
        EXPECT_NE(slot->texture, 0u);
        EXPECT_EQ(slot->uploadFormat, rows[i].upload) << rows[i].format;
        EXPECT_EQ(slot->format, rows[i].format);
    }
    EXPECT_NE(mipmapped, 0u);
    EXPECT_EQ(levelless, 0u);
}

TEST_F(GlesLayerTest, RenderTargetsOfEveryFormatAreComplete)
{
    // Sample counts of 0 and 1 both mean single-sampled; only 2 or more gives the multisample
    // colour renderbuffer and resolve framebuffer checked below.
    const struct {
        uint32_t format;
        uint32_t samples;
        bool depth;
    } rows[] = {
        {RTF_R8G8B8A8, 0, false},        {RTF_R8G8B8A8, 4, false},        {RTF_R8G8B8A8_D32, 0, true},
        {RTF_R8G8B8A8_D32, 4, true},     {RTF_R8G8B8A8_D24_S8, 0, true},  {RTF_R8G8B8A8_D24_S8, 4, true},
        {RTF_R8G8B8A8_D24_S8, 1, true},
    };
    std::vector<GlesHandle> handles;
    StdoutCapture capture;
    for (const auto& row : rows)
        handles.push_back(QORVGL_GLES::CreateRenderTarget(row.format, 32, 16, row.samples));
    EXPECT_EQ(QORVGL_GLES::CreateRenderTarget(0, 8, 8, 0), 0u) << "no colour, no depth: incomplete";
    // Format code 4 is refused with handle 0 as well, here with four samples.
    EXPECT_EQ(QORVGL_GLES::CreateRenderTarget(4, 8, 8, 4), 0u);
    std::string log = capture.Finish();
    EXPECT_EQ(log.find("glError"), std::string::npos) << log;

    for (size_t i = 0; i < handles.size(); ++i) {
        const auto& row = rows[i];
        ASSERT_EQ(handles[i] >> 24, uint32_t(GLES_KIND_RENDER_TARGET)) << row.format << " x" << row.samples;
        const RenderTargetSlot* slot = QORVGL_GLES::FindRenderTarget(handles[i]);
        ASSERT_NE(slot, nullptr);
        // The row with 1 sample therefore expects no colour renderbuffer and no resolve
        // framebuffer.
        bool multisampled = row.samples >= 2;
        EXPECT_EQ(slot->depthRenderbuffer != 0, row.depth) << row.format;
        EXPECT_EQ(slot->colorRenderbuffer != 0, multisampled) << row.format;
        EXPECT_EQ(slot->resolveFrameBuffer != 0, multisampled) << row.format;
        // Every target keeps a colour texture, single- or multisampled; it is what sampling the
        // target binds.
        EXPECT_NE(slot->colorTexture, 0u);
        EXPECT_EQ(slot->width, 32u);
        EXPECT_EQ(slot->height, 16u);
        EXPECT_EQ(slot->samples, row.samples);

        // Binding makes the target the current framebuffer, so its completeness can be asked of GL
        // directly.
        QORVGL_GLES::BindRenderTarget(handles[i]);
        EXPECT_EQ(gl.CheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE)) << row.format;
    }
    QORVGL_GLES::BindRenderTarget(0);
    EXPECT_EQ(gl.GetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GlesLayerTest, MultisampledTargetResolvesIntoItsResolveFrameBuffer)
{
    // A four-sample target, so the clear lands in the multisample renderbuffer and reaching the
    // pixels needs a resolve.
    GlesHandle handle = QORVGL_GLES::CreateRenderTarget(RTF_R8G8B8A8_D24_S8, 8, 8, 4);
    ASSERT_NE(handle, 0u);
    // Copies the slot record; its resolveFrameBuffer and colorTexture are used below.
    const RenderTargetSlot slot = *QORVGL_GLES::FindRenderTarget(handle);
    QORVGL_GLES::BindRenderTarget(handle);
    gl.ClearColor(1, 0, 0, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    QORVGL_GLES::ResolveRenderTarget(handle);
    // Reading from the resolve framebuffer shows the red clear survived the resolve, checked in
    // both corners.
    gl.BindFramebuffer(GL_FRAMEBUFFER, slot.resolveFrameBuffer);
    EXPECT_EQ(ReadPixel(0, 0), kRed);
    EXPECT_EQ(ReadPixel(7, 7), kRed);

    // A single-sampled target is its own texture: resolving does nothing.
    GlesHandle single = QORVGL_GLES::CreateRenderTarget(RTF_R8G8B8A8, 8, 8, 0);
    // The recorder starts after setup, so only the two resolves and the bind below are seen.
    GlCallRecorder recorder;
    QORVGL_GLES::ResolveRenderTarget(single);
    // Handle 0 is not a render target and must make no GL call either.
    QORVGL_GLES::ResolveRenderTarget(0);
    EXPECT_TRUE(recorder.Calls().empty());
    // Sampling the multisampled target binds its resolved texture.
    QORVGL_GLES::BindTexture(handle);
    // Exactly one glBindTexture whose second argument is the target's resolved colour texture.
    EXPECT_EQ(recorder.CountWith("glBindTexture", 1, slot.colorTexture), 1u);
}

TEST_F(GlesLayerTest, SamplerStateReachesGlOnlyWhenChangedAndBound)
{
    GlesHandle texture = MakeEmptyTexture();
    GlesHandle target = QORVGL_GLES::CreateRenderTarget(RTF_R8G8B8A8, 4, 4, 0);
    // The same steps run for a plain texture and for a render target's texture.
    for (GlesHandle handle : {texture, target}) {
        GlCallRecorder recorder;
        QORVGL_GLES::BindTexture(handle);
        EXPECT_EQ(recorder.Count("glTexParameteri"), 0u) << "codes never changed: no parameters";

        // Arguments are the wrap S, wrap T, min filter and mag filter codes; a 0 code sends
        // nothing, and only the codes recorded last reach GL at the next bind.
        QORVGL_GLES::SetSamplerState(handle, 0, 0, 1, 0);
        QORVGL_GLES::SetSamplerState(handle, 0, 0, 6, 0);
        EXPECT_EQ(recorder.Count("glTexParameteri"), 0u) << "recorded, not applied";
        QORVGL_GLES::BindTexture(handle);
        EXPECT_EQ(recorder.Count("glTexParameteri"), 1u);
        // The min filter went out once, as code 6, the last one recorded, with its GL value as the
        // call's third argument.
        EXPECT_EQ(recorder.CountWith("glTexParameteri", 2, GL_LINEAR_MIPMAP_LINEAR), 1u);

        recorder.Clear();
        // Recording code 6 again matches what was already applied, so the next bind sends nothing.
        QORVGL_GLES::SetSamplerState(handle, 0, 0, 6, 0);
        QORVGL_GLES::BindTexture(handle);
        EXPECT_EQ(recorder.Count("glTexParameteri"), 0u) << "unchanged codes";

        recorder.Clear();
        // All four codes change, and the parameters go out in the order wrap S, wrap T, min
        // filter, mag filter.
        QORVGL_GLES::SetSamplerState(handle, 1, 2, 2, 1);
        QORVGL_GLES::BindTexture(handle);
        std::vector<std::pair<double, double>> sent;
        for (const auto& call : recorder.Calls())
            if (call.name == "glTexParameteri")
                sent.emplace_back(call.args[1], call.args[2]);
        std::vector<std::pair<double, double>> expected = {{GL_TEXTURE_WRAP_S, GL_REPEAT},
                                                           {GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE},
                                                           {GL_TEXTURE_MIN_FILTER, GL_LINEAR},
                                                           {GL_TEXTURE_MAG_FILTER, GL_NEAREST}};
        EXPECT_EQ(sent, expected);
    }
    // Codes 1 to 6 map to the six GL min filters; 0 and 7 map to 0.
    const struct {
        uint32_t code, gl;
    } minFilters[] = {{1, GL_NEAREST}, {2, GL_LINEAR}, {3, GL_NEAREST_MIPMAP_NEAREST}, {4, GL_NEAREST_MIPMAP_LINEAR},
                      {5, GL_LINEAR_MIPMAP_NEAREST}, {6, GL_LINEAR_MIPMAP_LINEAR}, {0, 0}, {7, 0}};
    for (const auto& row : minFilters)
        EXPECT_EQ(QORVGL_GLES::MinFilterToGL(row.code), row.gl) << row.code;
}

TEST_F(GlesLayerTest, HandleSlotsAreReusedLowestFirst)
{
    // Fresh textures take slots 0, 1 and 2 under texture kind 2.
    GlesHandle a = MakeEmptyTexture(), b = MakeEmptyTexture(), c = MakeEmptyTexture();
    EXPECT_EQ(a, 2u << 24 | 0);
    EXPECT_EQ(b, 2u << 24 | 1);
    EXPECT_EQ(c, 2u << 24 | 2);
    // Freeing c before a shows reuse goes by lowest index, not by release order.
    QORVGL_GLES::DestroyTexture(c);
    QORVGL_GLES::DestroyTexture(a);
    EXPECT_EQ(MakeEmptyTexture(), a) << "the lowest free slot first";
    EXPECT_EQ(MakeEmptyTexture(), c);
    // With slots 0 and 2 refilled, the next texture extends the table to slot 3.
    EXPECT_EQ(MakeEmptyTexture(), 2u << 24 | 3);

    // Render targets have their own table under kind 1, so their numbering starts again at 0.
    GlesHandle t0 = QORVGL_GLES::CreateRenderTarget(RTF_R8G8B8A8, 4, 4, 0);
    GlesHandle t1 = QORVGL_GLES::CreateRenderTarget(RTF_R8G8B8A8, 4, 4, 4);
    EXPECT_EQ(t0, 1u << 24 | 0);
    EXPECT_EQ(t1, 1u << 24 | 1);
    QORVGL_GLES::DestroyRenderTarget(t0);
    // FindRenderTarget still answers the freed slot, whose record has been cleared so its
    // frameBuffer reads 0.
    EXPECT_EQ(QORVGL_GLES::FindRenderTarget(t0)->frameBuffer, 0u) << "a released slot is zeroed";
    // The next target takes the freed slot 0 and so gets the same handle back.
    EXPECT_EQ(QORVGL_GLES::CreateRenderTarget(RTF_R8G8B8A8, 4, 4, 0), t0);

    // Handles of another kind, and stale indices past the table, make no GL call.
    GlCallRecorder recorder;
    for (GlesHandle stray : {3u << 24 | 0, 2u << 24 | 99, 1u << 24 | 99}) {
        QORVGL_GLES::BindTexture(stray);
        QORVGL_GLES::SetSamplerState(stray, 1, 1, 1, 1);
        // Even with null data and a zero size, a stray update must make no call.
        QORVGL_GLES::UpdateTexture(stray, 1, 1, nullptr, 0);
        QORVGL_GLES::BindRenderTarget(stray);
        QORVGL_GLES::ResolveRenderTarget(stray);
        QORVGL_GLES::DestroyTexture(stray);
        QORVGL_GLES::DestroyRenderTarget(stray);
    }
    EXPECT_TRUE(recorder.Calls().empty());
    // Handle 0 is the one non-slot handle that does reach GL, binding texture name 0.
    QORVGL_GLES::BindTexture(0);
    EXPECT_EQ(recorder.CountWith("glBindTexture", 1, 0), 1u);
}

TEST_F(GlesLayerTest, ContextBelowEs3IsRefused)
{
    const struct {
        const char* version;
        bool accepted;
    } rows[] = {
        {"OpenGL ES 2.0 Mesa 22.3.6", false},
        {"OpenGL ES-CM 1.1 Mesa", false},
        {"garbage", false},
        {"OpenGL ES 3.0 Mesa", true},
        {"OpenGL ES 3.2 Mesa 22.3.6", true},
    };
    // Each row overrides GL_VERSION and runs InitForContext again.
    for (const auto& row : rows) {
        GlCallRecorder recorder;
        recorder.OverrideString(GL_VERSION, row.version);
        StdoutCapture capture;
        // The result, HasContext and the log line must agree: versions below 3 and text with no
        // number are refused.
        bool accepted = QORVGL_GLES::InitForContext();
        std::string log = capture.Finish();
        EXPECT_EQ(accepted, row.accepted) << row.version;
        EXPECT_EQ(QORVGL_GLES::HasContext(), row.accepted);
        // The refusal message appears only for refused rows.
        EXPECT_EQ(log.find("OpenGL ES 3.0 is required") != std::string::npos, !row.accepted) << log;
    }
}

TEST_F(GlesLayerTest, ExtensionsComeFromTheExtensionString)
{
    // Lookup matches whole space-separated names, so a prefix of a listed name does not count.
    EXPECT_TRUE(QORVGL_GLES::HasExtension("GL_EXT_texture_compression_s3tc"));
    EXPECT_FALSE(QORVGL_GLES::HasExtension("GL_EXT_texture_compression"));
    EXPECT_FALSE(QORVGL_GLES::HasExtension("GL_EXT_texture_storage")) << "absent here, though its functions resolve";

    GlCallRecorder recorder;
    // The replaced extension string takes effect once InitForContext runs again.
    recorder.OverrideString(GL_EXTENSIONS, "GL_OES_rgb8_rgba8 GL_EXT_texture_compression_s3tc_srgb");
    ASSERT_TRUE(QORVGL_GLES::InitForContext());
    // The s3tc_srgb entry must not satisfy a search for plain s3tc.
    EXPECT_FALSE(QORVGL_GLES::HasExtension("GL_EXT_texture_compression_s3tc"));
    EXPECT_TRUE(QORVGL_GLES::HasExtension("GL_OES_rgb8_rgba8"));
    StdoutCapture capture;
    // Without the extension a DXT1 texture is refused with handle 0, the log names the missing
    // extension, and no GL texture name is generated.
    EXPECT_EQ(MakeTexture(TEXTURE_FMT_DXT1, 4, 4, Dxt1Block()), 0u);
    EXPECT_NE(capture.Finish().find("GL_EXT_texture_compression_s3tc"), std::string::npos);
    EXPECT_EQ(recorder.Count("glGenTextures"), 0u);
}

TEST_F(GlesLayerTest, GlErrorsAreLoggedWithTheirSourceLine)
{
    GlesHandle handle = MakeEmptyTexture();
    // Wrap code 3 has no GL value: the layer sends 0, which GL rejects.
    QORVGL_GLES::SetSamplerState(handle, 3, 0, 0, 0);
    StdoutCapture capture;
    // The bind applies the recorded wrap code, and the layer's check after that call logs the
    // error.
    QORVGL_GLES::BindTexture(handle);
    std::string log = capture.Finish();
    // The log line gives the numeric GL error and the layer's source file, followed by a line
    // number after the colon.
    EXPECT_NE(log.find("glError = 1280; QORVGL_GLES.cpp:"), std::string::npos) << log;
    EXPECT_EQ(gl.GetError(), GLenum(GL_NO_ERROR)) << "the check consumed the error";
}
