// Frame buffers, render targets and render groups in the render table, drawn
// for real: a sprite prop covers pixels 4 to 11 of a 16 x 16 frame or target.

#include <gtest/gtest.h>

#include <string>

#include "gfx/DIVAFrameBuffer.h"
#include "gfx/QORVRenderGroup.h"
#include "gfx/QORVRenderTarget.h"
#include "rez/REZ.h"
#include "support/DeviceGlTest.h"
#include "support/GlCallRecorder.h"
#include "support/StdoutCapture.h"

namespace {

// Each test gets a solid red texture in the global red and two Lua helpers: sprite wraps a texture
// in a quad deck on a new prop, and pixel turns an image's float RGBA at (x, y) into text scaled
// to 0 to 255.
class RenderTargetTest : public DeviceGlTest {
public:
    void SetUp() override
    {
        DeviceGlTest::SetUp();
        SetGlobalObject("red", new SolidTexture(0xFF0000FF));
        ASSERT_EQ(Run("function sprite(texture)\n"
                      "  local d = DIVAGfxQuad2D.new(); d:setTexture(texture)\n"
                      "  local p = DIVAProp.new(); p:setDeck(d); return p\n"
                      "end\n"
                      "function pixel(image, x, y)\n"
                      "  local r, g, b, a = image:getRGBA(x, y)\n"
                      "  return string.format('%d %d %d %d', r * 255, g * 255, b * 255, a * 255)\n"
                      "end"),
                  "");
    }

    // Runs the script, then one update and one render; what the frame printed.
    std::string Frame(const std::string& script = "")
    {
        // The script runs before the capture starts, so the text returned is only what the update
        // and render printed.
        EXPECT_EQ(Run(script), "") << script;
        StdoutCapture capture;
        RunFramesOneStepEach(clock_, 1);
        REZRender();
        return capture.Finish();
    }

    std::string PixelText(int x, int y)
    {
        // Formatted as text so failures show readable channel values and compare like the Lua
        // pixel helper.
        const auto p = ReadPixel(x, y);
        return std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + " " +
               std::to_string(p[3]);
    }
};

TEST_F(RenderTargetTest, FrameBufferClearSettings)
{
    ASSERT_EQ(Run("fb = DIVAFrameBuffer.new()"), "");
    auto* fb = GlobalObject<DIVAFrameBuffer>("fb");
    const struct {
        const char* code;
        uint32_t flags;
        float red;
        int32_t stencil;
    } rows[] = {
        {"", GL_COLOR_BUFFER_BIT, 0, 0},
        {"fb:setClearColor()", 0, 0, 0},
        {"fb:setClearColor(1)", GL_COLOR_BUFFER_BIT, 1, 0},
        {"fb:setClearStencil(7)", GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, 1, 7},
        {"fb:setClearDepth(true)", GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, 1, 7},
        {"fb:setClearStencil()", GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, 1, 7},
        {"fb:setClearDepth()", GL_COLOR_BUFFER_BIT, 1, 7},
    };
    // Rows run one after another on the same buffer, so each row expects the state left by all the
    // rows before it: setClearStencil() drops the stencil flag but keeps the value 7.
    for (const auto& row : rows) {
        ASSERT_EQ(Run(row.code), "") << row.code;
        EXPECT_EQ(fb->clearFlags, row.flags) << row.code;
        EXPECT_EQ(fb->clearColor[0], row.red) << row.code;
        // Only the red channel is ever set; the other three stay 0.
        EXPECT_EQ(fb->clearColor[1] + fb->clearColor[2] + fb->clearColor[3], 0.0f) << row.code;
        EXPECT_EQ(fb->clearStencil, row.stencil) << row.code;
    }
    EXPECT_EQ(Run("assert(DIVAFrameBuffer.RTF_R8G8B8A8 == 1 and QORVRenderTarget.RTF_R8G8B8A8_D32 == 2 and "
                  "DIVAFrameBuffer.RTF_R8G8B8A8_D24_S8 == 3 and DIVAFrameBuffer.TF_BC1 == 34)"),
              "");
}

TEST_F(RenderTargetTest, InitClampsReleasesAndNeedsFrameBufferSupport)
{
    const uint32_t max = uint32_t(device->maxRenderbufferSize);
    // A width 100 over the device's maximum is clamped to that maximum; until Activate the buffer
    // stays pending.
    ASSERT_EQ(Run("fb = DIVAFrameBuffer.new(); fb:init(" + std::to_string(max + 100) + ", 1)"), "");
    auto* fb = GlobalObject<DIVAFrameBuffer>("fb");
    EXPECT_EQ(Run("local w, h = fb:getSize(); assert(w == " + std::to_string(max) + " and h == 1, w)"), "");
    EXPECT_EQ(fb->state, GpuResource::STATE_PENDING);

    ASSERT_EQ(Run("fb:init(8, 8)"), "");
    ASSERT_TRUE(fb->Activate());
    const GlesHandle first = fb->handle;
    ASSERT_NE(first, 0u);
    {
        // Scoped to the block so it counts only the re-init's calls.
        GlCallRecorder recorder;
        ASSERT_EQ(Run("fb:init(8, 8, DIVAFrameBuffer.RTF_R8G8B8A8_D24_S8)"), "");
        EXPECT_EQ(recorder.Count("glDeleteFramebuffers"), 1u) << "the first buffer is released";
    }
    // Re-init releases the old GL buffer, returning the handle to 0 and the state to pending with
    // the new format.
    EXPECT_EQ(fb->handle, 0u);
    EXPECT_EQ(fb->state, GpuResource::STATE_PENDING);
    EXPECT_EQ(fb->targetFormat, uint32_t(RTF_R8G8B8A8_D24_S8));
    EXPECT_EQ(fb->samples, 0u);
    ASSERT_TRUE(fb->Activate());

    // Without framebuffer support init prints a message and leaves the buffer released; the flag
    // is restored afterwards for the rest of the test.
    device->frameBuffersSupported = false;
    StdoutCapture capture;
    ASSERT_EQ(Run("fb:init(4, 4)"), "");
    EXPECT_NE(capture.Finish().find("OpenGL framebuffer object is unsupported"), std::string::npos);
    EXPECT_EQ(fb->state, GpuResource::STATE_RELEASED);
    device->frameBuffersSupported = true;
}

TEST_F(RenderTargetTest, ATargetRendersItsTableIntoATextureThatPropsDraw)
{
    Frame("rt = QORVRenderTarget.new(); rt:init(16, 16); rt:setClearColor(0, 1, 0, 1)\n"
          "rt:setRenderTable({ sprite(red) })\n"
          "DIVARenderMgr.setRenderTable({ rt, sprite(rt) })");
    // The outer sprite shows the whole target scaled into frame pixels 4 to 11, and the inner red
    // sprite covers the target's middle half, so frame pixels 6 to 9 are red and 4, 5, 10 and 11
    // green.
    EXPECT_EQ(PixelText(8, 8), "255 0 0 255");
    EXPECT_EQ(PixelText(5, 5), "0 255 0 255") << "the target's cleared border";
    // Outside the outer sprite nothing draws.
    EXPECT_EQ(PixelText(1, 1), "0 0 0 255");
    // setRenderTable(nil) removes the table, leaving getRenderTable nil.
    EXPECT_EQ(Run("assert(rt:getRenderTable()[1] ~= nil); rt:setRenderTable(nil); "
                  "assert(rt:getRenderTable() == nil)"),
              "");

    // Without a table the target still clears itself.
    Frame("rt:setClearColor(0, 0, 1, 1)");
    EXPECT_EQ(PixelText(8, 8), "0 0 255 255");
}

TEST_F(RenderTargetTest, AnOuterTargetIsClearedAgainWhenAnInnerOneIsPopped)
{
    ASSERT_EQ(Run("outer = QORVRenderTarget.new(); outer:init(16, 16)\n"
                  "inner = QORVRenderTarget.new(); inner:init(8, 8)\n"
                  "DIVARenderMgr.setRenderTable({ outer })"),
              "");
    // Runs one update and render and counts every glClear in it.
    auto clears = [&](const char* script) {
        EXPECT_EQ(Run(script), "");
        GlCallRecorder recorder;
        RunFramesOneStepEach(clock_, 1);
        REZRender();
        return recorder.Count("glClear");
    };
    const size_t alone = clears("");
    // Putting the inner target in the outer's table adds two clears: the inner one's own, and the
    // outer one's again once the inner is popped.
    EXPECT_EQ(clears("outer:setRenderTable({ inner })"), alone + 2);
}

TEST_F(RenderTargetTest, GrabsGiveTheTargetsPictureTopRowFirstAndCallOnce)
{
    const std::string setup =
        "rt = QORVRenderTarget.new(); rt:init(16, 16); rt:setClearColor(0, 1, 0, 1)\n"
        "top = sprite(red); top:setLoc(0, 0.5); rt:setRenderTable({ top })\n"
        "DIVARenderMgr.setRenderTable({ rt })\n"
        "calls = 0; other = 0\n"
        "small = DIVAImage.new(); small:init(3, 2, DIVAImage.COLOR_FMT_RGB_888)\n"
        "first = DIVAImage.new(); first:init(4, 4)\n"
        "rt:grabNextFrame(first, function() other = other + 1 end)\n"
        "rt:grabNextFrame(small, function() calls = calls + 1 end)\n";
    // The second grabNextFrame replaces the first request: only small is filled and only its
    // callback runs, while first keeps its width of 4.
    ASSERT_EQ(Run(setup), "");
    GlCallRecorder recorder;
    Frame();
    EXPECT_EQ(recorder.Count("glReadPixels"), 1u);
    // small is resized from 3 x 2 RGB to the target's 16 x 16 RGBA; with the sprite moved up, row
    // 2 counted from the top is red and row 13 green.
    EXPECT_EQ(Run("assert(calls == 1 and other == 0, calls .. ' ' .. other)\n"
                  "local w, h = small:getSize(); assert(w == 16 and h == 16)\n"
                  "assert(small:getFormat() == DIVAImage.COLOR_FMT_RGBA_8888)\n"
                  "assert(pixel(small, 8, 2) == '255 0 0 255', pixel(small, 8, 2))\n"
                  "assert(pixel(small, 8, 13) == '0 255 0 255', pixel(small, 8, 13))\n"
                  "local w1 = first:getSize(); assert(w1 == 4)"),
              "");
    Frame();
    // The request is spent by the first grab, so the next frame neither reads pixels for it nor
    // calls back.
    EXPECT_EQ(Run("assert(calls == 1)"), "") << "one grab per request";
}

TEST_F(RenderTargetTest, AMultisampledTargetGrabsIntoAnImageOnlyItHolds)
{
    // Four samples are requested; the check below only needs two or more.
    ASSERT_EQ(Run("rt = QORVRenderTarget.new(); rt:init(16, 16, DIVAFrameBuffer.RTF_R8G8B8A8, 4)\n"
                  "rt:setClearColor(0, 1, 0, 1); rt:setRenderTable({ sprite(red) })\n"
                  "DIVARenderMgr.setRenderTable({ rt })\n"
                  "weak = setmetatable({}, { __mode = 'v' }); weak[1] = DIVAImage.new()\n"
                  "rt:grabNextFrame(weak[1], function() grabbed = weak[1] end)\n"
                  "collectgarbage(); collectgarbage()\n"
                  "assert(weak[1] ~= nil, 'held until the grab')"),
              "");
    auto* target = GlobalObject<QORVRenderTarget>("rt");
    EXPECT_GE(target->samples, 2u);
    Frame();
    EXPECT_EQ(Run("assert(grabbed ~= nil)\n"
                  "assert(pixel(grabbed, 8, 8) == '255 0 0 255', pixel(grabbed, 8, 8))\n"
                  "assert(pixel(grabbed, 1, 1) == '0 255 0 255', pixel(grabbed, 1, 1))"),
              "");
}

TEST_F(RenderTargetTest, AFailingGrabCallbackIsReportedAndTheFrameGoesOn)
{
    // The callback raises an error; the frame reports it and still runs the function after rt.
    const std::string printed = Frame("rt = QORVRenderTarget.new(); rt:init(4, 4)\n"
                                      "rt:grabNextFrame(DIVAImage.new(), function() error('boom in the grab') end)\n"
                                      "DIVARenderMgr.setRenderTable({ rt, function() after = true end })");
    EXPECT_NE(printed.find("boom in the grab"), std::string::npos) << printed;
    EXPECT_EQ(Run("assert(after == true)"), "");
}

TEST_F(RenderTargetTest, ATargetThatIsNotReadyWalksNothingAndGrabsNothing)
{
    // rt is never given a size, so preparing it fails: its table doesn't run, the grab stays
    // requested and the red image is left as it was.
    Frame("rt = QORVRenderTarget.new()\n"
          "rt:setRenderTable({ function() ran = true end })\n"
          "image = DIVAImage.new(); image:init(2, 2); image:fillRect(0, 0, 2, 2, 1, 0, 0, 1)\n"
          "rt:grabNextFrame(image, function() called = true end)\n"
          "DIVARenderMgr.setRenderTable({ rt, function() after = true end })");
    EXPECT_EQ(Run("assert(ran == nil and called == nil and after == true)\n"
                  "local w = image:getSize(); assert(w == 2 and pixel(image, 1, 1) == '255 0 0 255')"),
              "");
    auto* target = GlobalObject<QORVRenderTarget>("rt");
    EXPECT_EQ(target->state, GpuResource::STATE_FAILED);
    EXPECT_TRUE(target->grab.Requested());
    // No frame buffer is left pushed after the failed target.
    EXPECT_TRUE(device->frameBufferStack.empty());
}

TEST_F(RenderTargetTest, ItemsThatContainThemselvesAreWalkedOnce)
{
    // rt and g each contain themselves and each other; an item already being walked is skipped
    // when reached again.
    Frame("count = 0\n"
          "rt = QORVRenderTarget.new(); rt:init(4, 4)\n"
          "g = QORVRenderGroup.new()\n"
          "rt:setRenderTable({ function() count = count + 1 end, rt, { g } })\n"
          "g:setRenderTable({ function() count = count + 10 end, g, rt })\n"
          "DIVARenderMgr.setRenderTable({ rt, g, function() after = true end })");
    // rt walks its table once (and g inside it, which reaches rt no more);
    // then g walks its table once, and rt inside it once more.
    EXPECT_EQ(Run("assert(after == true and count == 22, count)"), "");
    // Every target pushed during the nested walk was popped again.
    EXPECT_TRUE(device->frameBufferStack.empty());
}

TEST_F(RenderTargetTest, GroupsWalkTheirTableInPlace)
{
    ASSERT_EQ(Run("order = {}\n"
                  "function mark(name) return function() order[#order + 1] = name end end\n"
                  "g = QORVRenderGroup.new()\n"
                  "DIVARenderMgr.setRenderTable({ g, g })"),
              "");
    const struct {
        const char* table;
        const char* order;
        const char* printed;
    } rows[] = {
        {"nil", "", ""},
        {"{ mark('a'), 5, mark('b') }", "aa", ""},
        {"{ mark('a'), { mark('b') }, mark('c') }", "abcabc", ""},
        {"{ 'said by the group' }", "", "said by the group\nsaid by the group\n"},
    };
    for (const auto& row : rows) {
        const std::string printed = Frame(std::string("order = {}; g:setRenderTable(") + row.table + ")");
        EXPECT_EQ(Run(std::string("assert(table.concat(order) == '") + row.order + "', table.concat(order))"), "")
            << row.table;
        // The printed text is checked only when the row expects any.
        if (*row.printed) {
            EXPECT_NE(printed.find(row.printed), std::string::npos) << row.table << ": " << printed;
        }
    }
    // The table keeps the string as its first entry after being walked.
    EXPECT_EQ(Run("assert(g:getRenderTable()[1] == 'said by the group')"), "");

    // A group draws into whatever is bound.
    Frame("g:setRenderTable({ sprite(red) })");
    EXPECT_EQ(PixelText(8, 8), "255 0 0 255");
}

}  // namespace
