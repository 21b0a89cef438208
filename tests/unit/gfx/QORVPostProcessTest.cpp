// Post-process passes and full-screen props: which program a pass draws
// with, what its renders cost in GL calls, the state it leaves behind, its
// script face, and full-screen props drawn from the render table over the
// 16 x 16 frame.

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <string>

#include "gfx/DIVAShaderMgr.h"
#include "gfx/QORVFullscreenProp.h"
#include "gfx/QORVPostProcess.h"
#include "rez/REZ.h"
#include "support/DeviceGlTest.h"
#include "support/GlCallRecorder.h"
#include "support/ImageFixtures.h"
#include "support/TempDir.h"
#include "util/Matrix4x4.h"
#include "util/ViewVolume.h"

namespace {

using Rgba = std::array<int, 4>;

bool GlEnabled(GLenum cap)
{
    using IsEnabled = GLboolean (*)(GLenum);
    static auto isEnabled = reinterpret_cast<IsEnabled>(platform::GetGLProcAddress("glIsEnabled"));
    return isEnabled(cap) == GL_TRUE;
}

class PostProcessTest : public DeviceGlTest {
public:
    void SetUp() override
    {
        DeviceGlTest::SetUp();
        white_.Reset(new PixelTexture(1, 1, {0xFFFFFFFF}));
    }

    void TearDown() override
    {
        white_.Reset();
        DeviceGlTest::TearDown();
    }

    DIVAShader* Shader(uint32_t id) { return Registry<DIVAShaderMgr>()->GetShader(id); }

    Rgba Pixel(int x, int y)
    {
        const std::array<uint8_t, 4> p = ReadPixel(x, y);
        return {p[0], p[1], p[2], p[3]};
    }

    // Within one step: file textures premultiply their alpha.
    static bool Near(const Rgba& got, const Rgba& want)
    {
        for (int c = 0; c < 4; ++c)
            if (std::abs(got[c] - want[c]) > 1)
                return false;
        return true;
    }

    // A 16 x 16 PNG whose top half is red and bottom half green, in the
    // global "path".
    void PublishRedTopPng()
    {
        PngFixture png;
        png.width = png.height = kSurfaceSize;
        for (uint32_t y = 0; y < kSurfaceSize; ++y)
            for (uint32_t x = 0; x < kSurfaceSize; ++x)
                png.samples.insert(png.samples.end(), {uint16_t(y < 8 ? 255 : 0), uint16_t(y < 8 ? 0 : 255), 0, 255});
        const Bytes bytes = EncodePng(png);
        temp_.WriteFile("redtop.png", std::string(bytes.begin(), bytes.end()));
        lua_pushstring(L(), (temp_ / "redtop.png").c_str());
        lua_setglobal(L(), "path");
    }

    StrongRef<GpuTexture> white_;

private:
    TempDir temp_;
};

TEST_F(PostProcessTest, EffectsDrawOneStripWithTheirPrograms)
{
    struct Row {
        int32_t effect;  // -2: never set
        uint32_t program;
    } rows[] = {
        {QORVPostProcess::PIXELATE, QORV_POST_PROCESS_PIXELATE},
        {QORVPostProcess::PASS_THROUGH, QORV_POST_PROCESS_PASS_THROUGH},
        {QORVPostProcess::BLOOM_MERGE_DESATURATION, QORV_POST_PROCESS_BLOOM_MERGE_DESATURATION},
        {QORVPostProcess::COLOR_CUBE, QORV_POST_PROCESS_COLOR_CUBE},
        {-2, QORV_POST_PROCESS_PASS_THROUGH},
    };
    for (const Row& row : rows) {
        StrongRef<QORVPostProcess> pass(new QORVPostProcess);
        if (row.effect != -2)
            pass->SetEffect(row.effect);
        // Clears the device's current shader so the pass has to bind its own program; the next
        // checks then require that program to be current and exactly one glUseProgram whose first
        // argument is its handle.
        device->UseShader(nullptr);
        GlCallRecorder recorder;
        pass->Render();
        EXPECT_EQ(device->currentShader, Shader(row.program)) << "effect " << row.effect;
        EXPECT_EQ(recorder.CountWith("glUseProgram", 0, Shader(row.program)->program.program), 1u)
            << "effect " << row.effect;
        // One glDrawArrays per render: a triangle strip from vertex 0 with four vertices, the
        // full-screen quad.
        const auto draws = recorder.DrawArraysCalls();
        ASSERT_EQ(draws.size(), 1u) << "effect " << row.effect;
        EXPECT_EQ(draws[0]->args, (std::vector<double>{GL_TRIANGLE_STRIP, 0, 4})) << "effect " << row.effect;
    }
}

TEST_F(PostProcessTest, EffectsOutsideTheTableDrawNothing)
{
    // 17 is one past the last named effect, since ScriptFace numbers the seventeen names 0 to 16;
    // the negative and extreme values check both ends of the range.
    for (int32_t effect : {17, -1, INT_MAX, INT_MIN}) {
        StrongRef<QORVPostProcess> pass(new QORVPostProcess);
        pass->SetEffect(effect);
        GlCallRecorder recorder;
        pass->Render();
        // An effect with no program neither binds a program nor draws.
        EXPECT_EQ(recorder.DrawCalls(), 0u) << "effect " << effect;
        EXPECT_EQ(recorder.Count("glUseProgram"), 0u) << "effect " << effect;
    }
}

// The first render creates the strip's buffer and uploads 64 bytes, four vertices of 16 bytes
// each; every later render only draws from that buffer.
TEST_F(PostProcessTest, OnlyTheFirstRenderUploadsTheStrip)
{
    StrongRef<QORVPostProcess> pass(new QORVPostProcess);
    GlCallRecorder recorder;
    pass->Render();
    EXPECT_EQ(recorder.Count("glGenBuffers"), 1u);
    ASSERT_EQ(recorder.Count("glBufferData"), 1u);
    // Argument index 1 of glBufferData is the byte size.
    EXPECT_EQ(recorder.CountWith("glBufferData", 1, 64), 1u) << "four vertices of 16 bytes";
    for (int frame = 0; frame < 3; ++frame) {
        // Cleared each frame so the counts cover only that frame's render.
        recorder.Clear();
        pass->Render();
        EXPECT_EQ(recorder.Count("glGenBuffers") + recorder.Count("glBufferData"), 0u) << "frame " << frame;
        const auto draws = recorder.DrawArraysCalls();
        ASSERT_EQ(draws.size(), 1u) << "frame " << frame;
        EXPECT_EQ(draws[0]->args, (std::vector<double>{GL_TRIANGLE_STRIP, 0, 4})) << "frame " << frame;
    }
}

TEST_F(PostProcessTest, APassLeavesCullingDepthBlendingAndScissoringOff)
{
    // Each piece of state is first set to something other than what the pass leaves, so the checks
    // show that Render turned it off and didn't just find it off.
    device->SetCullMode(GL_BACK);
    device->SetDepthFunc(GL_LESS);
    device->SetDepthMask(true);
    device->ApplyBlendFactors(BlendFactors{GL_ONE, GL_ONE});
    const float rect[4] = {2, 6, 3, 9};
    device->ApplyScissor(rect);

    StrongRef<QORVPostProcess> pass(new QORVPostProcess);
    pass->Render();
    // The device's cached fields are checked first, then the live GL state, so a cache that
    // disagrees with GL also fails.
    EXPECT_EQ(device->cullMode, 0u);
    EXPECT_EQ(device->depthFunc, 0u);
    EXPECT_FALSE(device->depthMask);
    EXPECT_FALSE(device->blending);
    // The scissor is reset to cover the whole 16 x 16 surface, whatever the rectangle set above.
    EXPECT_EQ(std::vector<float>(device->scissorRect, device->scissorRect + 4),
              (std::vector<float>{0, float(kSurfaceSize), 0, float(kSurfaceSize)}));
    for (GLenum cap : {GL_CULL_FACE, GL_DEPTH_TEST, GL_BLEND, GL_SCISSOR_TEST})
        EXPECT_FALSE(GlEnabled(cap)) << "capability 0x" << std::hex << cap;
    // Starts at GL_TRUE so the check also fails if the query writes nothing.
    GLboolean depthWrites = GL_TRUE;
    using GetBooleanv = void (*)(GLenum, GLboolean*);
    reinterpret_cast<GetBooleanv>(platform::GetGLProcAddress("glGetBooleanv"))(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_EQ(depthWrites, GL_FALSE);
    // Blending comes back with the next blend state.
    device->ApplyBlendFactors(BlendFactors{GL_ONE, GL_ONE});
    EXPECT_TRUE(GlEnabled(GL_BLEND));
}

TEST_F(PostProcessTest, APassDrawsItsTextureOverTheFrameFromTheRenderTable)
{
    // The render table holds only the pass, so every pixel comes from the PNG through the pass.
    PublishRedTopPng();
    ASSERT_EQ(Run("pass = QORVPostProcess.new(); pass:setTexture(path); DIVARenderMgr.setRenderTable({ pass })"), "");
    Frame();
    // The pass puts the texture's first row at the bottom, where a render
    // target keeps its bottom row.
    EXPECT_PRED2(Near, Pixel(3, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_PRED2(Near, Pixel(12, 15), (Rgba{0, 255, 0, 255}));
}

TEST_F(PostProcessTest, APassReadingAMultiTextureTakesUnitOneFromItsSecondEntry)
{
    // Both textures are 1 x 1, so every pixel the pass samples has the same colour.
    StrongRef<GpuTexture> base(new PixelTexture(1, 1, {0xFF80CC33}));   // (51, 204, 128)
    StrongRef<GpuTexture> blend(new PixelTexture(1, 1, {0xFFE64D99}));  // (153, 77, 230)
    SetGlobalObject("base", base.Get());
    SetGlobalObject("blend", blend.Get());
    // setTexture returns the multi-texture it was given; the pass reads unit 0 from entry 1 and
    // unit 1 from entry 2.
    ASSERT_EQ(Run("m = DIVAMultiTexture.new(); m:reserve(2); m:setTexture(1, base); m:setTexture(2, blend)\n"
                  "pass = QORVPostProcess.new(); pass:setEffect(QORVPostProcess.OVERLAY)\n"
                  "assert(rawequal(pass:setTexture(m), m)); DIVARenderMgr.setRenderTable({ pass })"),
              "");
    Frame();
    // Overlay per channel: 2ab below a base of 0.5, else 1 - 2(1 - a)(1 - b).
    EXPECT_PRED2(Near, Pixel(5, 5), (Rgba{61, 184, 230, 255}));
    EXPECT_EQ(device->boundUnits, 2u);
}

TEST_F(PostProcessTest, ScriptFace)
{
    // ipairs runs from 1, so each name's value is its place in the list minus one: PASS_THROUGH is
    // 0 and BLOOM_MERGE_DESATURATION is 16. setEffect returns no values.
    ASSERT_EQ(Run("pass = QORVPostProcess.new()\n"
                  "local names = { 'PASS_THROUGH', 'COLOR_CUBE', 'COLOR_CUBE_OVERLAY', 'ASCII', 'DALTONIZE',\n"
                  "  'DESATURATION', 'FUZZ', 'DALTONIZE_FUZZ', 'DALTONIZE_ASCII', 'OVERLAY', 'PIXELATE', 'DOWNSAMPLE',\n"
                  "  'GAUSSIAN_VERTICAL', 'GAUSSIAN_HORIZONTAL', 'GAUSSIAN_DUAL', 'BLOOM_MERGE', 'BLOOM_MERGE_DESATURATION' }\n"
                  "for value, name in ipairs(names) do assert(QORVPostProcess[name] == value - 1, name) end\n"
                  "assert(select('#', pass:setEffect(QORVPostProcess.PIXELATE)) == 0)"),
              "");
    auto* pass = GlobalObject<QORVPostProcess>("pass");
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(pass->GetEffect(), QORVPostProcess::PIXELATE);

    SetGlobalObject("white", white_.Get());
    ASSERT_EQ(Run("assert(rawequal(pass:setTexture(white), white))"), "");
    // Texture() returns a BindableState pointer, so white_ is cast to compare the same object.
    EXPECT_EQ(pass->Texture(), static_cast<BindableState*>(white_.Get()));
    // Before each case the texture is set again, so every case is seen clearing a set texture; the
    // empty string calls setTexture with no argument.
    for (const char* nothing : {"42", "{}", ""}) {
        ASSERT_EQ(Run("pass:setTexture(white); assert(select('#', pass:setTexture(" + std::string(nothing) + ")) == 0)"),
                  "")
            << nothing;
        EXPECT_EQ(pass->Texture(), nullptr) << "setTexture(" << nothing << ") clears the texture";
    }
}

// Full-screen props ----------------------------------------------------------------

TEST_F(PostProcessTest, AFullscreenPropWithoutADeckCoversTheFrameWithItsTexture)
{
    // Unlike a pass, the prop keeps the texture's top row at the top of the frame: rows 8 to 15
    // red, 0 to 7 green.
    PublishRedTopPng();
    ASSERT_EQ(Run("p = QORVFullscreenProp.new(); p:setShader(DIVAShaderMgr.getShader(28)); p:setTexture(path)\n"
                  "DIVARenderMgr.setRenderTable({ p })"),
              "");
    Frame();
    for (int x : {0, 7, 15}) {
        EXPECT_PRED2(Near, Pixel(x, 15), (Rgba{255, 0, 0, 255})) << "the texture's top row at the top, x " << x;
        EXPECT_PRED2(Near, Pixel(x, 8), (Rgba{255, 0, 0, 255})) << x;
        EXPECT_PRED2(Near, Pixel(x, 7), (Rgba{0, 255, 0, 255})) << x;
        EXPECT_PRED2(Near, Pixel(x, 0), (Rgba{0, 255, 0, 255})) << x;
    }

    // In a layer whose camera looks far away from the prop, still the whole frame.
    ASSERT_EQ(Run("viewport = DIVAViewport.new(); viewport:setSize(16, 16); viewport:setScale(16, 16)\n"
                  "camera = DIVACamera.new(); camera:setOrtho(); camera:setLoc(5000, -3000, 100)\n"
                  "layer = DIVALayer.new(); layer:setViewport(viewport); layer:setCamera(camera)\n"
                  "layer:insertProp(p); DIVARenderMgr.setRenderTable({ layer })"),
              "");
    Frame();
    EXPECT_PRED2(Near, Pixel(2, 14), (Rgba{255, 0, 0, 255})) << "from a layer";
    EXPECT_PRED2(Near, Pixel(13, 1), (Rgba{0, 255, 0, 255})) << "from a layer";

    ASSERT_EQ(Run("p:setVisible(false)"), "");
    // Made after setVisible, so it counts only the hidden frame.
    GlCallRecorder recorder;
    Frame();
    EXPECT_EQ(recorder.DrawCalls(), 0u) << "a hidden prop draws nothing";
    // The red that filled the top row in the frames before is gone.
    EXPECT_EQ(Pixel(7, 15), (Rgba{0, 0, 0, 255}));
}

TEST_F(PostProcessTest, AFullscreenPropWritesSixClipSpaceVerticesThroughTheBatch)
{
    // A bare prop with a shader and the white texture, drawn straight through Draw rather than
    // from a render table.
    StrongRef<QORVFullscreenProp> prop(new QORVFullscreenProp);
    prop->SetShader(Shader(QORV_POST_PROCESS_PASS_THROUGH));
    prop->SetTexture(white_.Get());
    // Far from the origin and scaled: the prop ignores its transform.
    prop->SetLoc(Vec3{50, -70, 3});
    // Brings the location into effect before drawing, so the matching positions below show the
    // transform is ignored.
    prop->BringUpToDate();
    BeginFrame();
    GlCallRecorder recorder;
    // Each Draw only adds vertices to the device's pending batch; DrawPendingVertices flushes both
    // props as one glDrawArrays.
    prop->Draw(-1);
    prop->Draw(-1);
    device->DrawPendingVertices();
    const auto draws = recorder.DrawArraysCalls();
    ASSERT_EQ(draws.size(), 1u) << "two props with one state share a draw";
    // Twelve vertices: two props, each two triangles of three.
    EXPECT_EQ(draws[0]->args, (std::vector<double>{GL_TRIANGLES, 0, 12}));
    const std::vector<std::vector<float>> corners = {{-1, -1}, {-1, 1}, {1, 1}, {-1, -1}, {1, 1}, {1, -1}};
    // The v coordinate is flipped: clip y -1 takes v 1 and y 1 takes v 0.
    const std::vector<std::vector<float>> uvs = {{0, 1}, {0, 0}, {1, 0}, {0, 1}, {1, 0}, {1, 1}};
    // Attribute 0 holds positions and attribute 1 texture coordinates, two floats per vertex.
    const auto positions = GlCallRecorder::ClientFloats(*draws[0], 0);
    const auto coords = GlCallRecorder::ClientFloats(*draws[0], 1);
    ASSERT_EQ(positions.size(), 12u);
    ASSERT_EQ(coords.size(), 12u);
    for (size_t v = 0; v < 12; ++v) {
        // v % 6 because the second prop repeats the first prop's six vertices.
        EXPECT_EQ(positions[v], corners[v % 6]) << "vertex " << v;
        EXPECT_EQ(coords[v], uvs[v % 6]) << "vertex " << v;
    }
}

TEST_F(PostProcessTest, AFullscreenPropIsNeverCulled)
{
    StrongRef<QORVFullscreenProp> prop(new QORVFullscreenProp);
    AxisAlignedBox box;
    // The extent is unbounded, so culling can't rely on the box measured for the prop.
    EXPECT_EQ(prop->MeasureExtent(box), DIVAProp::EXTENT_UNBOUNDED);
    // A view of clip space moved far away from the prop.
    Matrix4x4 away;
    // Moving the view 1000 units on x and y makes the volume cull the prop's world bounds;
    // IsVisibleInView still says the prop is visible.
    away.MakeTranslation2D(1000, 1000);
    ViewVolume far;
    far.InitFromMatrix(away);
    ASSERT_TRUE(far.CullsBox(prop->GetWorldBounds())) << "the prop's own box is out of view";
    EXPECT_TRUE(prop->IsVisibleInView(far));
}

TEST_F(PostProcessTest, PassThroughWithEaseScalesAllFourChannels)
{
    // Alpha 200 is not premultiplied into the colour, so ease shows directly on each of the four
    // channels.
    StrongRef<GpuTexture> source(new PixelTexture(1, 1, {0xC8643296}));  // (150, 50, 100, 200)
    SetGlobalObject("source", source.Get());
    // GL_ONE, GL_ZERO replaces the frame with the shader's output, alpha included, so the pixel
    // read back is that output.
    ASSERT_EQ(Run("p = QORVFullscreenProp.new(); p:setShader(DIVAShaderMgr.getShader(29)); p:setTexture(source)\n"
                  "p:setBlendMode(DIVAProp.GL_ONE, DIVAProp.GL_ZERO); DIVARenderMgr.setRenderTable({ p })"),
              "");
    ShaderProgram& program = Shader(QORV_POST_PROCESS_PASS_THROUGH_EASE)->program;
    struct Case {
        float ease;
        Rgba want;
    } cases[] = {{0.5f, {75, 25, 50, 100}}, {0.0f, {0, 0, 0, 0}}, {1.0f, {150, 50, 100, 200}}};
    for (const Case& c : cases) {
        // Set straight on the program before each frame; nothing on the prop carries the value.
        program.SetFloatByName("ease", c.ease);
        Frame();
        const Rgba got = Pixel(9, 4);
        for (int ch = 0; ch < 4; ++ch)
            EXPECT_NEAR(got[ch], c.want[ch], 1) << "ease " << c.ease << " channel " << ch;
    }
}

}  // namespace

TEST_F(PostProcessTest, APassAppliesItsUniformSetAtEveryRender)
{
    StrongRef<GpuTexture> source(new PixelTexture(1, 1, {0xFF3264C8}));  // (200, 100, 50)
    SetGlobalObject("source", source.Get());
    // getUniforms returns the same set object on every call, so a value set through u reaches the
    // pass.
    ASSERT_EQ(Run("pass = QORVPostProcess.new(); pass:setEffect(QORVPostProcess.DESATURATION); pass:setTexture(source)\n"
                  "u = pass:getUniforms(); assert(u:getClassName() == 'QORVShaderUniforms')\n"
                  "assert(rawequal(u, pass:getUniforms()), 'one set per pass')\n"
                  "DIVARenderMgr.setRenderTable({ pass })"),
              "");
    Frame();
    EXPECT_PRED2(Near, Pixel(4, 4), (Rgba{200, 100, 50, 255})) << "desat_ease starts at 0";
    ASSERT_EQ(Run("u:setUniformFloat('desat_ease', 1)"), "");
    Frame();
    // 118 matches luminance weights 0.2126, 0.7152 and 0.0722 over (200, 100, 50): 42.5 + 71.5 +
    // 3.6.
    EXPECT_PRED2(Near, Pixel(4, 4), (Rgba{118, 118, 118, 255})) << "the luminance grey at the next render";
}

TEST_F(PostProcessTest, AUniformDriverChangesAPassEveryFrame)
{
    StrongRef<GpuTexture> black(new PixelTexture(1, 1, {0xFF000000}));
    StrongRef<GpuTexture> white(new PixelTexture(1, 1, {0xFFFFFFFF}));
    SetGlobalObject("black", black.Get());
    SetGlobalObject("white", white.Get());
    // Unit 0 is black and unit 1 white, so the red channel follows bloom_ease: at a timer time of
    // 0.05 it is 0.5, red near 128, and from 0.1 on it stays at 255.
    ASSERT_EQ(Run("m = DIVAMultiTexture.new(); m:reserve(2); m:setTexture(1, black); m:setTexture(2, white)\n"
                  "pass = QORVPostProcess.new(); pass:setEffect(QORVPostProcess.BLOOM_MERGE); pass:setTexture(m)\n"
                  "timer = DIVATimer.new(); timer:setSpan(100); timer:start()\n"
                  "pass:getUniforms():setUniformDriver(function(set)\n"
                  "  set:setUniformFloat('bloom_ease', timer:getTime() * 10) end)\n"
                  "DIVARenderMgr.setRenderTable({ pass })"),
              "");
    // -1 so any first reading lies above it; the increase is only checked from frame 2 on.
    int previous = -1;
    for (int frame = 0; frame < 5; ++frame) {
        Frame();
        // The time is read after each Frame, the value the driver used for that frame's render.
        ASSERT_EQ(Run("t = timer:getTime()"), "");
        lua_getglobal(L(), "t");
        const double time = lua_tonumber(L(), -1);
        lua_pop(L(), 1);
        const int got = Pixel(8, 8)[0];
        EXPECT_NEAR(got, std::min(255.0, 255 * time * 10), 1) << "frame " << frame;
        if (frame > 1) {
            EXPECT_GT(got, previous) << "frame " << frame;
        }
        previous = got;
    }
}

TEST_F(PostProcessTest, APassOverARenderTargetShowsTheTargetsTopAtTheTopOfTheFrame)
{
    // The render table lists rt before the pass, so the target is drawn before the pass samples
    // its texture.
    SetGlobalObject("white", white_.Get());
    // The target is cleared green; its table paints the upper half red.
    ASSERT_EQ(Run("local top = DIVAGfxQuad2D.new(); top:setTexture(white); top:setRect(-1, 0, 1, 1)\n"
                  "local prop = DIVAProp.new(); prop:setDeck(top); prop:setColor(1, 0, 0, 1)\n"
                  "rt = QORVRenderTarget.new(); rt:init(16, 16); rt:setClearColor(0, 1, 0, 1)\n"
                  "rt:setRenderTable({ prop })\n"
                  "pass = QORVPostProcess.new(); pass:setEffect(QORVPostProcess.PASS_THROUGH); pass:setTexture(rt)\n"
                  "DIVARenderMgr.setRenderTable({ rt, pass })"),
              "");
    Frame();
    // The target's top is at the top of the frame, where the PNG pass above put its first row at
    // the bottom.
    EXPECT_PRED2(Near, Pixel(4, 12), (Rgba{255, 0, 0, 255}));
    EXPECT_PRED2(Near, Pixel(11, 3), (Rgba{0, 255, 0, 255}));

    ASSERT_EQ(Run("pass:setEffect(QORVPostProcess.DESATURATION); pass:getUniforms():setUniformFloat('desat_ease', 1)"),
              "");
    Frame();
    // Changing the effect and its ease on the same pass turns the red into a grey with equal
    // channels strictly between 0 and 255.
    const Rgba grey = Pixel(4, 12);
    EXPECT_TRUE(grey[0] == grey[1] && grey[1] == grey[2] && grey[0] > 0 && grey[0] < 255)
        << int(grey[0]) << " " << int(grey[1]) << " " << int(grey[2]);
}
