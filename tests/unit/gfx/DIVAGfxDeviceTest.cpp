// The graphics device drawing for real in the headless context: GL calls are
// counted by the recorder, pixels read back.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gfx/DIVAFrameBuffer.h"
#include "gfx/DIVAGfxDevice.h"
#include "gfx/DIVAImage.h"
#include "gfx/DIVARenderMgr.h"
#include "gfx/GpuTexture.h"
#include "gfx/VertexFormatPresets.h"
#include "scene/DIVAColor.h"
#include "support/GlCallRecorder.h"
#include "support/DeviceGlTest.h"
#include "support/EngineFixture.h"
#include "support/StdoutCapture.h"

namespace {

// kSize is the side of the square surface, and every target and pixel coordinate in this file is
// based on it.
constexpr uint32_t kSize = GlTest::kSurfaceSize;

// A frame buffer with a real render target of the surface's size.
class TargetFrameBuffer : public DIVAFrameBuffer {
public:
    // Passing false makes CreateGpuObject leave handle untouched, which is how the stack test gets
    // a buffer that fails to create.
    explicit TargetFrameBuffer(bool creatable = true) : creatable_(creatable) {}
    void CreateGpuObject() override
    {
        if (creatable_)
            handle = QORVGL_GLES::CreateRenderTarget(RTF_R8G8B8A8, kSize, kSize, 0);
    }

private:
    bool creatable_;
};

// This builds a minimal pass-through program so that the device's draws have a program to run
// under. It fixes the attribute locations at 0 for position and 2 for colour, and fails the test
// if linking does not succeed.
GLuint CompileProgram()
{
    static const char* kVertex =
        "attribute vec4 position;\n"
        "attribute vec4 color;\n"
        "varying vec4 vColor;\n"
        "void main() { gl_Position = position; vColor = color; }\n";
    static const char* kFragment =
        "precision mediump float;\n"
        "varying vec4 vColor;\n"
        "void main() { gl_FragColor = vColor; }\n";
    GLuint program = gl.CreateProgram();
    for (auto [type, source] : {std::pair{GLenum(GL_VERTEX_SHADER), kVertex}, {GL_FRAGMENT_SHADER, kFragment}}) {
        GLuint shader = gl.CreateShader(type);
        gl.ShaderSource(shader, 1, &source, nullptr);
        gl.CompileShader(shader);
        gl.AttachShader(program, shader);
        // The shader objects can be deleted right after attaching, since GL keeps an attached
        // shader alive until the program releases it.
        gl.DeleteShader(shader);
    }
    // GL attribute locations take effect only at link time, so these bindings have to come before
    // LinkProgram.
    gl.BindAttribLocation(program, 0, "position");
    gl.BindAttribLocation(program, 2, "color");
    gl.LinkProgram(program);
    GLint linked = 0;
    gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
    EXPECT_TRUE(linked);
    return program;
}

class GfxDeviceTest : public DeviceGlTest {
public:
    void TearDown() override
    {
        // Pending vertices are drawn while the program still exists; deleting it first would leave
        // the last flush with no program.
        device->DrawPendingVertices();
        if (program_)
            gl.DeleteProgram(program_);
        DeviceGlTest::TearDown();
    }

    void UseProgram()
    {
        // The program is compiled on the first use in a test and reused after that; TearDown
        // deletes it.
        if (!program_)
            program_ = CompileProgram();
        gl.UseProgram(program_);
    }

    // Counts of the glDrawArrays calls recorded, in order.
    static std::vector<double> DrawCounts(const GlCallRecorder& recorder)
    {
        // glDrawArrays takes mode, first and count, so args[2] is the number of vertices each draw
        // call sent.
        std::vector<double> counts;
        for (const auto& call : recorder.Calls())
            if (call.name == "glDrawArrays")
                counts.push_back(call.args[2]);
        return counts;
    }

    static std::vector<std::string> Names(const GlCallRecorder& recorder)
    {
        std::vector<std::string> names;
        for (const auto& call : recorder.Calls())
            names.push_back(call.name);
        return names;
    }

private:
    GLuint program_ = 0;
};

// Every row starts from a reset cache and a fresh recorder, so the counts show how the batch was
// split: equal state merges quads, and a state change or a full batch forces a draw.
TEST_F(GfxDeviceTest, BatchIsDrawnInOneCallUntilStateOrSpaceRunsOut)
{
    UseProgram();
    device->SetupTriangleDrawing();
    const struct {
        const char* what;
        std::function<void(GfxDeviceTest&)> draw;
        std::vector<double> counts;
    } rows[] = {
        {"two quads with equal state",
         [](GfxDeviceTest& t) {
             t.FullQuad();
             t.FullQuad();
             t.device->DrawPendingVertices();
         },
         {12}},
        {"a blend change between two quads",
         [](GfxDeviceTest& t) {
             BlendFactors add;
             add.SetPreset(BlendFactors::BLEND_ADD);
             t.FullQuad();
             t.device->ApplyBlendFactors(add);
             t.FullQuad();
             t.device->DrawPendingVertices();
         },
         {6, 6}},
        {"the 6,241st triangle fills the batch",
         [](GfxDeviceTest& t) {
             // 3121 quads make 6242 triangles. The batch draws when the 6241st triangle fills it,
             // sending 18,723 vertices, and the last triangle stays pending until the flush after
             // the check.
             for (int quad = 0; quad < 3121; ++quad)
                 t.FullQuad();
         },
         {6241 * 3}},
        {"BeginPrimitives with the current type keeps pending vertices",
         [](GfxDeviceTest& t) {
             t.FullQuad();
             t.device->BeginPrimitives(GL_TRIANGLES);
             t.FullQuad();
             t.device->DrawPendingVertices();
         },
         {12}},
        {"the state reset draws what came before it",
         [](GfxDeviceTest& t) {
             t.FullQuad();
             // ResetStateCache flushes the pending quad before it resets anything, so those six
             // vertices are drawn under the state they were emitted with.
             t.device->ResetStateCache();
         },
         {6}},
    };
    for (const auto& row : rows) {
        device->ResetStateCache();
        device->SetupTriangleDrawing();
        GlCallRecorder recorder;
        row.draw(*this);
        EXPECT_EQ(DrawCounts(recorder), row.counts) << row.what;
        // Whatever a row left pending is drawn here, after its counts were checked, so it cannot
        // leak into the next row's recorder.
        device->DrawPendingVertices();
    }
}

TEST_F(GfxDeviceTest, VariableLengthPrimitivesDrawAtTheirEndAndNeverOverrunTheBatch)
{
    UseProgram();
    // This format holds a coordinate and a colour per vertex, which the test counts as 20 bytes,
    // and it draws straight from the device's batch memory.
    const DIVAVertexFormat* format = Registry<VertexFormatPresets>()->Get(VERTEX_PRESET_COORD_COLOR);
    device->UseVertexFormat(format, VertexSource::FromMemory(device->Batch()));
    // Each strip is a GL_LINE_STRIP with one position and the draw colour per vertex. It is only
    // drawn at PrimitiveEnd, because a strip cannot be split across draws.
    auto strip = [&](uint32_t vertices) {
        device->BeginPrimitives(GL_LINE_STRIP);
        for (uint32_t i = 0; i < vertices; ++i) {
            device->EmitVertexPosition(float(i % 2), float(i % 3), 0.0f);
            device->EmitDrawColor();
        }
        device->PrimitiveEnd();
    };
    GlCallRecorder recorder;
    strip(5);
    ASSERT_EQ(recorder.DrawCalls(), 1u);
    // A five-vertex strip produces exactly one call, glDrawArrays(GL_LINE_STRIP, 0, 5), and leaves
    // nothing pending.
    EXPECT_EQ(recorder.Calls().back().args, (std::vector<double>{GL_LINE_STRIP, 0, 5}));
    EXPECT_FALSE(device->verticesPending);

    // 26,214 vertices of 20 bytes fit; one more is refused whole.
    recorder.Clear();
    strip(DIVAGfxDevice::kBatchBytes / 20);
    EXPECT_EQ(DrawCounts(recorder), std::vector<double>{26214});
    recorder.Clear();
    StdoutCapture capture;
    // A strip one vertex larger than the batch is neither drawn nor split: it is dropped with a
    // log message and the batch is emptied.
    strip(DIVAGfxDevice::kBatchBytes / 20 + 1);
    std::string log = capture.Finish();
    EXPECT_EQ(recorder.DrawCalls(), 0u);
    EXPECT_NE(log.find("larger than the vertex batch"), std::string::npos) << log;
    EXPECT_EQ(device->BatchBytes(), 0u);
    // The batch works on afterwards.
    strip(3);
    EXPECT_EQ(DrawCounts(recorder), std::vector<double>{3});
}

// Each setter is called twice with the same value under a fresh recorder; the second call has to
// be absorbed by the device's state cache.
TEST_F(GfxDeviceTest, RedundantSettersMakeNoGlCall)
{
    BlendFactors normal;
    const struct {
        const char* what;
        std::function<void(DIVAGfxDevice&)> set;
    } rows[] = {
        {"cull mode", [](DIVAGfxDevice& d) { d.SetCullMode(GL_BACK); }},
        {"cull off", [](DIVAGfxDevice& d) { d.SetCullMode(0); }},
        {"depth function", [](DIVAGfxDevice& d) { d.SetDepthFunc(GL_LEQUAL); }},
        {"depth mask", [](DIVAGfxDevice& d) { d.SetDepthMask(true); }},
        {"stencil test", [](DIVAGfxDevice& d) { d.SetStencilTest(false); }},
        {"stencil function", [](DIVAGfxDevice& d) { d.SetStencilFunc(GL_EQUAL, 1, 0x0F); }},
        {"stencil mask", [](DIVAGfxDevice& d) { d.SetStencilMask(0x0F); }},
        {"stencil operations", [](DIVAGfxDevice& d) { d.SetStencilOp(GL_KEEP, GL_INCR, GL_REPLACE); }},
        {"pen width", [](DIVAGfxDevice& d) { d.SetPenWidth(2.0f); }},
        {"blend factors", [normal](DIVAGfxDevice& d) { d.ApplyBlendFactors(normal); }},
        {"scissor box", [](DIVAGfxDevice& d) {
             float box[4] = {1, 5, 2, 6};
             d.ApplyScissor(box);
         }},
        {"pen colour", [](DIVAGfxDevice& d) { d.StorePenColor(0.5f, 0.5f, 0.5f, 1.0f); }},
    };
    for (const auto& row : rows) {
        GlCallRecorder recorder;
        row.set(*device);
        recorder.Clear();
        row.set(*device);
        // Any call recorded on the repeat means the cache missed, and its name is printed to
        // identify which state leaked.
        EXPECT_TRUE(recorder.Calls().empty()) << row.what << ": " << recorder.Calls().front().name;
    }

    // After the reset blending is off, so equal factors still enable it.
    device->ResetStateCache();
    GlCallRecorder recorder;
    device->ApplyBlendFactors(normal);
    EXPECT_EQ(recorder.CountWith("glEnable", 0, GL_BLEND), 1u);
    EXPECT_EQ(recorder.Count("glBlendFunc"), 1u);
}

// The expected list assumes eight texture units, each selected and unbound, followed by the fixed
// state writes. The reset leaves the full-surface scissor box, no vertex format, the stencil test
// on and depth writes off.
TEST_F(GfxDeviceTest, ResetStateCacheIssuesItsSequence)
{
    UseProgram();
    device->SetupTriangleDrawing();
    GlCallRecorder recorder;
    device->ResetStateCache();
    std::vector<std::string> names = Names(recorder);
    std::vector<std::string> expected;
    for (int unit = 0; unit < 8; ++unit) {
        expected.push_back("glActiveTexture");
        expected.push_back("glBindTexture");
    }
    for (const char* name : {"glDisable", "glDisable", "glDisable", "glEnable", "glStencilFunc", "glStencilOp",
                             "glStencilMask", "glDepthMask", "glBindBuffer", "glDisableVertexAttribArray",
                             "glDisableVertexAttribArray", "glDisableVertexAttribArray", "glLineWidth", "glScissor"})
        expected.push_back(name);
    EXPECT_EQ(names, expected);
    // The last call is glScissor with the whole surface, 0, 0, kSize, kSize.
    EXPECT_EQ(recorder.Calls().back().args, (std::vector<double>{0, 0, kSize, kSize}));
    EXPECT_EQ(device->currentFormat, nullptr);
    EXPECT_TRUE(device->stencilTest);
    EXPECT_FALSE(device->depthMask);
}

TEST_F(GfxDeviceTest, QuadsReadBackTheirColourAndGrabsPutTheTopRowFirst)
{
    UseProgram();
    device->ClearFrame();
    device->ResetStateCache();
    device->SetupTriangleDrawing();
    device->StorePenColor(1.5f, 0.0f, 0.0f, 1.0f);
    // The expected low byte for a red of 1.5 is 126, not 255, so out-of-range components are not
    // clamped before packing.
    EXPECT_EQ(device->packedDrawColor & 0xFF, 126u);
    device->StorePenColor(1.0f, 0.0f, 0.0f, 1.0f);
    // Quad takes left, bottom, right, top in clip space, so this one covers the top half of the
    // frame.
    Quad(-1, 0, 1, 1);  // the top half of the frame
    device->StorePenColor32(0xFF00FF00);
    Quad(-1, -1, 1, 0);
    device->DrawPendingVertices();
    // ReadPixel uses GL's bottom-up rows, so y = kSize - 2 is near the top (red) and y = 1 is near
    // the bottom (green).
    EXPECT_EQ(ReadPixel(2, kSize - 2), (std::array<uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(ReadPixel(2, 1), (std::array<uint8_t, 4>{0, 255, 0, 255}));

    auto* reused = new DIVAImage;
    reused->AddStrongRef();
    ASSERT_TRUE(reused->Init(kSize, kSize, COLOR_FMT_RGBA_8888));
    const uint8_t* pixels = reused->Bitmap();
    device->ReadFrameIntoImage(*reused);
    // The image already has the frame's size and format, so the read fills its existing bitmap
    // instead of allocating a new one.
    EXPECT_EQ(reused->Bitmap(), pixels);
    // The image's rows run top first, and its colours pack red in the low byte: 0xFF0000FF is
    // opaque red at row 0 and 0xFF00FF00 is green at the last row.
    EXPECT_EQ(reused->GetColor(0, 0), 0xFF0000FFu);
    EXPECT_EQ(reused->GetColor(0, kSize - 1), 0xFF00FF00u);

    // Palette and bitmap together are the frame's byte count; the bitmap alone
    // is not, so the image is replaced rather than overrun.
    auto* indexed = new DIVAImage;
    indexed->AddStrongRef();
    ASSERT_TRUE(indexed->Init(kSize, kSize, COLOR_FMT_RGB_888, PIXEL_FMT_INDEX_8));
    device->ReadFrameIntoImage(*indexed);
    // After the read, the indexed image has become an RGBA truecolour image that holds the whole
    // frame.
    EXPECT_EQ(indexed->GetPixelFormat(), PIXEL_FMT_TRUECOLOR);
    EXPECT_EQ(indexed->GetColorFormat(), COLOR_FMT_RGBA_8888);
    EXPECT_EQ(indexed->GetColor(3, 0), 0xFF0000FFu);
    EXPECT_EQ(indexed->GetColor(3, kSize - 1), 0xFF00FF00u);
    reused->DropStrongRef();
    indexed->DropStrongRef();
}

// The scissor box and depth writes are left as a layer would leave them, to show that the clear
// ignores both.
TEST_F(GfxDeviceTest, ClearFrameClearsTheWholeViewWithDepth)
{
    UseProgram();
    device->ResetStateCache();  // depth writes off, as a layer leaves them
    float box[4] = {0, 4, 0, 4};
    device->ApplyScissor(box);
    device->clearFlags = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
    device->clearColor = 0xFFFF0000;  // blue
    GlCallRecorder recorder;
    device->ClearFrame();
    std::vector<std::string> names = Names(recorder);
    auto clear = std::find(names.begin(), names.end(), "glClear");
    ASSERT_NE(clear, names.end());
    // Depth writes are turned on just before glClear so that the depth buffer is actually cleared,
    // and turned off again right after; the cache still reads false.
    EXPECT_EQ(*(clear - 1), "glDepthMask");
    EXPECT_EQ(recorder.Calls()[clear - names.begin() - 1].args[0], 1.0);
    EXPECT_EQ(*(clear + 1), "glDepthMask");
    EXPECT_FALSE(device->depthMask);
    // The scissor test is disabled for the clear, so the 4 by 4 box does not limit it.
    EXPECT_EQ(recorder.CountWith("glDisable", 0, GL_SCISSOR_TEST), 1u);
    // Outside the old scissor box too.
    EXPECT_EQ(ReadPixel(kSize - 1, kSize - 1), (std::array<uint8_t, 4>{0, 0, 255, 255}));

    // The scissor cache stayed true: the full-view box is already in force.
    recorder.Clear();
    float full[4] = {0, kSize, 0, kSize};
    device->ApplyScissor(full);
    EXPECT_TRUE(recorder.Calls().empty());

    // With no clear flags, ClearFrame issues no glClear at all.
    device->clearFlags = 0;
    recorder.Clear();
    device->ClearFrame();
    EXPECT_EQ(recorder.Count("glClear"), 0u);
}

// The weak table sees whether anything still keeps the colour's userdata.
TEST_F(GfxDeviceTest, ClearColourNodeIsHeldAndClearsWithItsFinalColour)
{
    // The weak table holds the colour's userdata without keeping it alive, so an entry that
    // survives collection shows that the device still holds it.
    device->clearColor = 0xFF0000FF;  // red, which the node must override
    ASSERT_EQ(Run("weak = setmetatable({}, {__mode = 'v'})\n"
                  "c = DIVAColor.new() c:setColor(0, 0, 1, 1) weak[1] = c\n"
                  "DIVAGfxDevice.setClearColor(0, 0, 0)\n"
                  "DIVAGfxDevice.setClearColor(c)"),
              "");
    // The node appears on the device only after a frame has run; setClearColor(c) replaced the
    // numeric colour set just before it.
    RunFramesOneStepEach(clock_, 1);
    DIVAColor* node = device->ClearColorNode();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(device->clearFlags & GL_COLOR_BUFFER_BIT, uint32_t(GL_COLOR_BUFFER_BIT));
    device->ClearFrame();
    EXPECT_EQ(ReadPixel(0, 0), (std::array<uint8_t, 4>{0, 0, 255, 255}));

    // The live node, not a copy; kept after the script lets go of it.
    ASSERT_EQ(Run("c:setColor(0, 1, 0, 1) c = nil collectgarbage() collectgarbage()"), "");
    RunFramesOneStepEach(clock_, 1);
    EXPECT_EQ(Run("assert(weak[1] ~= nil)"), "");
    EXPECT_EQ(device->ClearColorNode(), node);
    device->ClearFrame();
    EXPECT_EQ(ReadPixel(kSize - 1, kSize - 1), (std::array<uint8_t, 4>{0, 255, 0, 255}));

    const struct {
        const char* code;
        uint32_t flags;
    } rows[] = {
        {"DIVAGfxDevice.setClearColor(DIVAColor.new())", GL_COLOR_BUFFER_BIT},
        {"DIVAGfxDevice.setClearColor(nil)", GL_COLOR_BUFFER_BIT},
        {"DIVAGfxDevice.setClearColor()", 0},
        {"DIVAGfxDevice.setClearColor(1, 0, 0)", GL_COLOR_BUFFER_BIT},
    };
    // Each row first installs a fresh node that only the device holds, then replaces it. The flags
    // show each form's effect, and the weak entry must empty, which proves the device let go of
    // the old node. Only the no-argument form clears the colour bit.
    for (const auto& row : rows) {
        ASSERT_EQ(Run("c = DIVAColor.new() weak[1] = c DIVAGfxDevice.setClearColor(c) c = nil"), "") << row.code;
        ASSERT_EQ(Run(row.code), "") << row.code;
        EXPECT_EQ(device->clearFlags, row.flags) << row.code;
        EXPECT_EQ(Run("collectgarbage() collectgarbage() assert(weak[1] == nil)"), "") << row.code;
    }
    device->ClearFrame();
    // The last row set numeric red, so the clear now shows red.
    EXPECT_EQ(ReadPixel(0, 0), (std::array<uint8_t, 4>{255, 0, 0, 255}));

    // Losing the GPU state lets go of the node too; a colour still set when
    // the device dies is let go at teardown.
    ASSERT_EQ(Run("c = DIVAColor.new() weak[1] = c DIVAGfxDevice.setClearColor(c) c = nil"), "");
    // Releasing GPU state drops the node at once; InitForContext brings the context back, and the
    // last node is left for teardown to release.
    device->ReleaseGpuState();
    EXPECT_EQ(device->ClearColorNode(), nullptr);
    EXPECT_EQ(Run("collectgarbage() collectgarbage() assert(weak[1] == nil)"), "");
    device->InitForContext();
    ASSERT_EQ(Run("DIVAGfxDevice.setClearColor(DIVAColor.new())"), "");
}

TEST_F(GfxDeviceTest, ViewportAndScissorFlipYForGl)
{
    // The rect is left, right, top, bottom with y growing downwards. GL wants a bottom-left
    // origin, so a 50-pixel-high box at the top of a 600-pixel view starts at y = 600 - 50 = 550.
    device->SetViewRect(800, 600, 0, 0);
    GlCallRecorder recorder;
    float rect[4] = {0, 100, 0, 50};
    device->ApplyViewport(rect);
    EXPECT_EQ(recorder.Calls().back().args, (std::vector<double>{0, 550, 100, 50}));
    float reversed[4] = {100, 0, 50, 0};
    recorder.Clear();
    // Reversed edges describe the same box, so only the first ApplyScissor issues glScissor and
    // enables the test; the second finds the box already cached.
    device->ApplyScissor(reversed);
    device->ApplyScissor(rect);
    EXPECT_EQ(recorder.Count("glScissor"), 1u);
    EXPECT_EQ(recorder.CountWith("glEnable", 0, GL_SCISSOR_TEST), 1u);
    EXPECT_EQ(recorder.Calls().front().args, (std::vector<double>{0, 550, 100, 50}));

    // After DisableScissor the full-view box costs nothing and the test stays off.
    device->DisableScissor();
    recorder.Clear();
    float full[4] = {0, 800, 0, 600};
    device->ApplyScissor(full);
    EXPECT_TRUE(recorder.Calls().empty());

    // Screen space: one unit per pixel from the top-left corner, y downwards.
    device->SetCpuTransformStages(3);
    // Screen space also drops the CPU transform stages back to zero and sets the viewport to the
    // whole view, 0, 0, 800, 600.
    device->UseScreenSpace();
    EXPECT_EQ(device->cpuStageCount, 0u);
    EXPECT_EQ(recorder.Calls().front().args, (std::vector<double>{0, 0, 800, 600}));
    // The corners map top-left (0, 0) to (-1, 1), bottom-right (800, 600) to (1, -1), and the
    // centre (400, 300) to the origin.
    float corners[4][4] = {{0, 0, 0, 1}, {800, 600, 0, 1}, {400, 300, 0, 1}, {800, 0, 0, 1}};
    device->vertexMatrices[MATRIX_PROJECTION].TransformVec4(corners);
    const float expected[4][2] = {{-1, 1}, {1, -1}, {0, 0}, {1, 1}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(corners[k][0], expected[k][0]) << k;
        EXPECT_FLOAT_EQ(corners[k][1], expected[k][1]) << k;
    }
}

// Each push binds and clears the new buffer with its own settings. Each pop rebinds the buffer
// below and clears it again, and popping the last one returns to framebuffer 0.
TEST_F(GfxDeviceTest, FrameBufferStackRebindsAndReclearsTheOuterBuffer)
{
    TargetFrameBuffer outer;
    TargetFrameBuffer inner;
    TargetFrameBuffer broken(false);
    outer.clearColor[0] = 1.0f;
    outer.clearColor[3] = 1.0f;
    inner.clearColor[1] = 1.0f;
    inner.clearColor[3] = 1.0f;
    inner.clearFlags = GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    inner.clearStencil = 3;

    GlCallRecorder recorder;
    device->PushFrameBuffer(&outer);
    ASSERT_EQ(outer.state, GpuResource::STATE_READY);
    GLuint outerName = QORVGL_GLES::FindRenderTarget(outer.handle)->frameBuffer;
    // The inner buffer's stencil clear value of 3 is sent with glClearStencil, and its green clear
    // colour shows at the corner.
    device->PushFrameBuffer(&inner);
    EXPECT_EQ(recorder.CountWith("glClearStencil", 0, 3), 1u);
    EXPECT_EQ(ReadPixel(0, 0), (std::array<uint8_t, 4>{0, 255, 0, 255}));

    // A buffer that cannot be created is neither bound nor cleared.
    recorder.Clear();
    device->PushFrameBuffer(&broken);
    EXPECT_EQ(broken.state, GpuResource::STATE_FAILED);
    EXPECT_EQ(recorder.Count("glClear"), 0u);
    EXPECT_EQ(recorder.Count("glBindFramebuffer"), 0u);
    // The failed buffer still takes a stack entry, so it must be popped before the inner buffer
    // can be.
    device->PopFrameBuffer();

    recorder.Clear();
    device->PopFrameBuffer();
    // Popping the inner buffer binds the outer buffer's own framebuffer name and clears it with
    // its red colour again.
    EXPECT_EQ(recorder.CountWith("glBindFramebuffer", 1, outerName), 1u);
    EXPECT_EQ(recorder.CountWith("glClearColor", 0, 1.0), 1u);
    EXPECT_EQ(recorder.Count("glClear"), 1u);
    EXPECT_EQ(ReadPixel(0, 0), (std::array<uint8_t, 4>{255, 0, 0, 255}));

    recorder.Clear();
    device->PopFrameBuffer();
    EXPECT_EQ(recorder.CountWith("glBindFramebuffer", 1, 0), 1u);
    EXPECT_TRUE(device->frameBufferStack.empty());
}

// A texture is activated on its first use; using it again while it is still bound issues no
// glActiveTexture.
TEST_F(GfxDeviceTest, TexturesBindOnceAndLeaveNothingDangling)
{
    UseProgram();
    device->SetupTriangleDrawing();
    auto* texture = new SolidTexture;
    texture->AddStrongRef();
    GlCallRecorder recorder;
    EXPECT_TRUE(device->UseTexture(texture));
    EXPECT_EQ(texture->state, GpuResource::STATE_READY);
    EXPECT_TRUE(device->UseTexture(texture));
    EXPECT_EQ(recorder.Count("glActiveTexture"), 1u);

    // Evicted with vertices pending: they are drawn while the texture exists,
    // and the next use binds it again.
    FullQuad();
    recorder.Clear();
    EXPECT_TRUE(texture->TryEvict(0));
    std::vector<std::string> names = Names(recorder);
    auto draw = std::find(names.begin(), names.end(), "glDrawArrays");
    auto erase = std::find(names.begin(), names.end(), "glDeleteTextures");
    ASSERT_NE(draw, names.end());
    // The pending quad is drawn before glDeleteTextures, while the texture it samples still
    // exists.
    EXPECT_LT(draw, erase);
    EXPECT_EQ(device->textureUnits[0], nullptr);
    recorder.Clear();
    EXPECT_TRUE(device->UseTexture(texture));
    EXPECT_EQ(recorder.Count("glActiveTexture"), 1u);
    // The next use reloads the evicted texture and counts one reload.
    EXPECT_EQ(texture->reloads, 1);

    // Several units, then null unbinds all of them.
    auto* second = new SolidTexture(0xFF0000FF);
    second->AddStrongRef();
    GpuTexture* both[2] = {texture, second};
    EXPECT_TRUE(device->UseTextureArray(both, 2));
    EXPECT_EQ(device->boundUnits, 2u);
    // Binding null unbinds every unit that was bound, not just unit 0.
    EXPECT_TRUE(device->UseTexture(nullptr));
    EXPECT_EQ(device->boundUnits, 0u);
    EXPECT_EQ(device->textureUnits[1], nullptr);

    // A destroyed texture is forgotten.
    EXPECT_TRUE(device->UseTexture(second));
    // Dropping the last reference destroys the texture, and the device clears any unit that
    // pointed at it.
    second->DropStrongRef();
    EXPECT_EQ(device->textureUnits[0], nullptr);
    texture->DropStrongRef();

    // So is a destroyed vertex format.
    {
        // The format lives only inside this block, so its destruction has to clear the device's
        // current format pointer.
        DIVAVertexFormat format;
        format.DeclareAttribute(0, GL_FLOAT, 4, VERTEX_USE_COORD, false);
        device->UseVertexFormat(&format, VertexSource::FromMemory(device->Batch()));
    }
    EXPECT_EQ(device->currentFormat, nullptr);
}

TEST_F(GfxDeviceTest, StartUpFailuresReachTheHook)
{
    // The reason string is static so that the hook lambda can capture nothing and still write it.
    static std::string reason;
    reason.clear();
    DIVAGfxDevice::FatalErrorHook previous =
        DIVAGfxDevice::SetFatalErrorHook([](const char* text) { reason = text; });
    const struct {
        const char* version;
        bool programmable;
        const char* failure;
    } rows[] = {
        {"OpenGL ES 2.0 Mesa 22.3.6", true, ""},
        {"OpenGL ES 3.2 Mesa", true, ""},
        {"OpenGL ES-CM 1.1 Mesa", false, "Failure to query maxTextureUnits!"},
        {"", false, "Failure to parse the OpenGL version!"},
        {"garbage", false, "Failure to parse the OpenGL version!"},
    };
    for (const auto& row : rows) {
        reason.clear();
        GlCallRecorder recorder;
        recorder.OverrideString(GL_VERSION, row.version);
        StdoutCapture capture;
        device->InitForContext();
        std::string log = capture.Finish();
        EXPECT_EQ(reason, row.failure) << row.version;
        // The device keeps a context only when the failure text is empty.
        EXPECT_EQ(device->hasContext, !*row.failure) << row.version;
        EXPECT_EQ(device->programmable, row.programmable) << row.version;
        if (*row.failure) {
            EXPECT_NE(log.find(row.failure), std::string::npos) << log;
        }
    }
    // Without a hook the device only logs and keeps no context.
    DIVAGfxDevice::SetFatalErrorHook(nullptr);
    {
        GlCallRecorder recorder;
        recorder.OverrideString(GL_VERSION, "OpenGL ES-CM 1.1");
        StdoutCapture capture;
        device->InitForContext();
        EXPECT_NE(capture.Finish().find("maxTextureUnits"), std::string::npos);
    }
    EXPECT_FALSE(device->hasContext);
    DIVAGfxDevice::SetFatalErrorHook(previous);
    // The previous hook comes back, and starting up on the real context gives at least eight
    // texture units and a positive renderbuffer limit.
    device->InitForContext();
    EXPECT_TRUE(device->hasContext);
    EXPECT_GE(device->textureUnits.size(), 8u);
    EXPECT_GT(device->maxRenderbufferSize, 0);
}

TEST_F(GfxDeviceTest, ResourcesFollowTheirLifeCycleAcrossContexts)
{
    DIVARenderMgr* renderer = Registry<DIVARenderMgr>();
    SolidTexture ready, failed, pending;
    // The three textures cover the ready, failed and never-activated states; the device's resource
    // list grows by one per live resource and shrinks when one is destroyed.
    ASSERT_TRUE(ready.Activate());
    failed.state = GpuResource::STATE_FAILED;
    uint32_t listed = device->resources.count;
    {
        SolidTexture transient;
        EXPECT_EQ(device->resources.count, listed + 1);
    }
    EXPECT_EQ(device->resources.count, listed);

    // A new context forgets ready resources without deleting them and makes them pending again. It
    // reloads pending ones and leaves failed ones alone.
    device->InitForContext();
    EXPECT_EQ(ready.state, GpuResource::STATE_PENDING);
    EXPECT_EQ(ready.handle, 0u);  // forgotten, not deleted
    EXPECT_EQ(failed.state, GpuResource::STATE_FAILED);
    EXPECT_EQ(pending.state, GpuResource::STATE_PENDING);
    EXPECT_EQ(failed.reloads, 0);
    EXPECT_EQ(pending.reloads, 1);

    // Eviction by age, through the script methods of a frame buffer.
    auto* target = new TargetFrameBuffer;
    target->AddStrongRef();
    ASSERT_TRUE(target->Activate());
    renderer->frameCounter = 10;
    target->lastBoundFrame = 10;
    lua_State* state = L();
    LuaStackView view(state);
    view.PushObject(target);
    lua_setglobal(state, "target");
    // Age is the frame counter minus the frame the target was last bound in. softRelease evicts
    // only when the age is at least its argument, and returns false for a target that is already
    // pending.
    const struct {
        const char* code;
        uint32_t frame;
    } rows[] = {
        {"assert(target:getAge() == 0)", 10},
        {"assert(target:softRelease(1) == false)", 10},
        {"assert(target:getAge() == 5 and target:softRelease(6) == false)", 15},
        {"assert(target:softRelease(5) == true)", 15},
        {"assert(target:softRelease(0) == false)", 15},  // Pending now
    };
    for (const auto& row : rows) {
        renderer->frameCounter = row.frame;
        EXPECT_EQ(Run(row.code), "") << row.code;
    }
    EXPECT_EQ(target->state, GpuResource::STATE_PENDING);
    EXPECT_EQ(target->handle, 0u);
    // Bound in this very frame: age 0 still evicts.
    ASSERT_TRUE(target->Activate());
    // Activating again binds the target in frame 15, so its age is 0, and TryEvict(0) still
    // succeeds.
    EXPECT_TRUE(target->TryEvict(0));
    // The script global is cleared first so that Lua no longer refers to the target when the last
    // strong reference goes.
    lua_pushnil(state);
    lua_setglobal(state, "target");
    target->DropStrongRef();
    ready.ReleaseAll();
    EXPECT_EQ(ready.state, GpuResource::STATE_RELEASED);
}

TEST_F(GfxDeviceTest, DeferredDeletesRunInOrderAndANewContextDropsThem)
{
    const char* expected[] = {"glDeleteBuffers", "glDeleteFramebuffers", "glDeleteProgram",
                              "glDeleteShader",  "glDeleteTextures",     "glDeleteRenderbuffers"};
    // Each queued name is 900 plus its kind, so the names can be told apart, and the recorded
    // calls must come out in queue order.
    for (uint32_t kind = 0; kind <= 6; ++kind)
        device->QueueGlDelete(900 + kind, kind);
    GlCallRecorder recorder;
    device->RunPendingDeletes();
    EXPECT_EQ(Names(recorder), std::vector<std::string>(std::begin(expected), std::end(expected)));
    EXPECT_TRUE(device->deleteQueue.empty());

    // Names queued under an earlier context are not deleted in the new one.
    device->QueueGlDelete(950, GL_DELETE_BUFFER);
    recorder.Clear();
    // Starting a new context empties the queue without deleting anything, because those names
    // belonged to the old context.
    device->InitForContext();
    EXPECT_TRUE(device->deleteQueue.empty());
    EXPECT_EQ(recorder.Count("glDeleteBuffers"), 0u);
}

// Without a GL context ---------------------------------------------------------

class GfxDeviceNoContextTest : public EngineTest {
public:
    void SetUp() override
    {
        EngineTest::SetUp();
        device = Registry<DIVAGfxDevice>();
    }

    DIVAGfxDevice* device = nullptr;
};

TEST_F(GfxDeviceNoContextTest, ActivationBeforeTheContextLogsAndStaysPending)
{
    SolidTexture texture;
    StdoutCapture capture;
    // Without a context, activation fails and logs, the texture stays pending, and UseTexture
    // reports failure.
    bool activated = texture.Activate();
    bool used = device->UseTexture(&texture);
    std::string log = capture.Finish();
    EXPECT_FALSE(activated);
    EXPECT_FALSE(used);
    EXPECT_EQ(texture.state, GpuResource::STATE_PENDING);
    EXPECT_NE(log.find("Unable to bind graphics resource - missing graphics device"), std::string::npos) << log;
    EXPECT_EQ(texture.Age(), 0u);
    Registry<DIVARenderMgr>()->frameCounter = 7;
    // A texture that was never bound counts its age from frame 0, so the age equals the frame
    // counter; a pending texture cannot be evicted.
    EXPECT_EQ(texture.Age(), 7u);  // never bound: the frame counter itself
    EXPECT_FALSE(texture.TryEvict(0));
}

TEST_F(GfxDeviceNoContextTest, CpuStagesMultiplyWorldViewProjection)
{
    Matrix4x4 world, view, projection;
    world.MakeTranslation2D(10, 0);
    view.MakeIdentity();
    view.m[0] = 2;  // x doubled
    projection.MakeTranslation2D(0, 5);
    device->StoreVertexMatrix(MATRIX_WORLD, world);
    device->StoreVertexMatrix(MATRIX_VIEW, view);
    // The stage count is set before the projection is stored, and the stored projection still
    // reaches the product, so every later store refreshes cpuVertexMatrix.
    device->SetCpuTransformStages(3);
    device->StoreVertexMatrix(MATRIX_PROJECTION, projection);
    Matrix4x4 expected, product;
    Matrix4x4::MultiplyInto(view, world, product);
    Matrix4x4::MultiplyInto(projection, product, expected);
    EXPECT_TRUE(Matrix4x4::CompareBytes(device->cpuVertexMatrix, expected));
    EXPECT_TRUE(device->needsCpuTransform);

    // (1, 1) moves by the world, doubles in x by the view, then rises by 5.
    float uvs[4][2] = {};
    float corners[4][2] = {{1, 1}, {1, 1}, {1, 1}, {1, 1}};
    device->EmitQuadFromRects(corners, uvs);
    float written[4];
    std::memcpy(written, device->Batch(), sizeof written);
    // The corner (1, 1) is moved by the world to (11, 1), doubled in x by the view to (22, 1), and
    // raised 5 by the projection to (22, 6). The batch holds these transformed values.
    EXPECT_EQ(written[0], 22.0f);
    EXPECT_EQ(written[1], 6.0f);

    // A change to the world alone still reaches the product.
    world.MakeTranslation2D(0, 0);
    device->StoreVertexMatrix(MATRIX_WORLD, world);
    Matrix4x4::MultiplyInto(view, world, product);
    Matrix4x4::MultiplyInto(projection, product, expected);
    EXPECT_TRUE(Matrix4x4::CompareBytes(device->cpuVertexMatrix, expected));

    // Dropping to zero stages resets the CPU matrix to identity and switches off the CPU
    // transform.
    device->SetCpuTransformStages(0);
    EXPECT_TRUE(device->cpuVertexMatrix.CheckIdentity());
    EXPECT_FALSE(device->needsCpuTransform);
}

TEST_F(GfxDeviceNoContextTest, ClassFunctionsSetClearingAndPen)
{
    const struct {
        const char* code;
        uint32_t flags;
        uint32_t clearColor;
        int32_t clearStencil;
    } rows[] = {
        {"DIVAGfxDevice.setClearColor()", 0, 0xFF000000, 0},
        {"DIVAGfxDevice.setClearColor(0, 0, 0)", GL_COLOR_BUFFER_BIT, 0xFF000000, 0},
        {"DIVAGfxDevice.setClearColor(1, 0.5, 0, 0)", GL_COLOR_BUFFER_BIT, 0x00007FFF, 0},
        {"DIVAGfxDevice.setClearDepth(true)", GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, 0x00007FFF, 0},
        {"DIVAGfxDevice.setClearDepth(1)", GL_COLOR_BUFFER_BIT, 0x00007FFF, 0},
        {"DIVAGfxDevice.setClearStencil(7)", GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, 0x00007FFF, 7},
        {"DIVAGfxDevice.setClearStencil()", GL_COLOR_BUFFER_BIT, 0x00007FFF, 0},
    };
    for (const auto& row : rows) {
        ASSERT_EQ(Run(row.code), "") << row.code;
        EXPECT_EQ(device->clearFlags, row.flags) << row.code;
        EXPECT_EQ(device->clearColor, row.clearColor) << row.code;
        EXPECT_EQ(device->clearStencil, row.clearStencil) << row.code;
    }
    device->SetViewRect(320, 200, 4, 5);
    // Without a context, the queries report zero texture units, no programmable pipeline and zero
    // samples; the view size ignores the offsets, and a red of 1.5 packs to 0x7E in the low byte.
    EXPECT_EQ(Run("DIVAGfxDevice.setPenColor(1.5, 0, 0, 1)\n"
                  "local w, h = DIVAGfxDevice.getViewSize()\n"
                  "assert(w == 320 and h == 200)\n"
                  "assert(DIVAGfxDevice.getMaxTextureUnits() == 0)\n"
                  "assert(DIVAGfxDevice.isProgrammable() == false)\n"
                  "assert(DIVAGfxDevice.getMaxSampleCount() == 0)\n"
                  "assert(DIVAGfxDevice.affirmTexture('missing.png'):getSize() == 0)\n"
                  "DIVAGfxDevice.setLightDirection(0, 0, 1)\n"
                  "DIVAGfxDevice.setShadowTransform(1, 2, 3, 4)\n"
                  "DIVAGfxDevice.setPointSize(3)"),
              "");
    EXPECT_EQ(device->packedDrawColor, 0xFF00007Eu);
    EXPECT_EQ(device->lightDirection[2], 1.0f);
    EXPECT_EQ(device->shadowTransform[3], 4.0f);
}

}  // namespace
