// Script decks: the draw callback's arguments and drawing state, pixels of a
// prop drawn through one, measuring by callbacks, errors, and callbacks that
// drop the deck they run for.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "gfx/DIVAGfxDevice.h"
#include "gfx/DIVAShaderMgr.h"
#include "gfx/VertexFormatPresets.h"
#include "rez/REZ.h"
#include "scene/DIVAProp.h"
#include "scene/DIVAScriptDeck.h"
#include "support/BoxExpect.h"
#include "support/DeviceGlTest.h"
#include "support/GlCallRecorder.h"
#include "support/StdoutCapture.h"

namespace {

class DIVAScriptDeckTest : public DeviceGlTest {
public:
    // Evaluates an expression into the global `result` and reads it back, popping what it pushed.
    // A non-number reads as 0, as lua_tonumber gives.
    double Number(const char* expression)
    {
        EXPECT_EQ(Run(std::string("result = ") + expression), "") << expression;
        lua_getglobal(L(), "result");
        const double value = lua_tonumber(L(), -1);
        lua_pop(L(), 1);
        return value;
    }
};

}  // namespace

TEST_F(DIVAScriptDeckTest, DrawCallbackGetsTheItemOffsetsAndScalesInTheLineState)
{
    ASSERT_EQ(Run("d = DIVAScriptDeck.new()\n"
                  "d:setDrawCallback(function(...) args = { ... }; DIVADraw.drawLine(0, 0, 1, 1) end)"),
              "");
    auto* deck = GlobalObject<DIVAScriptDeck>("d");
    ASSERT_NE(deck, nullptr);
    // A new script deck draws with the line shader by default.
    EXPECT_EQ(deck->defaultShaderId, uint32_t(LINE_SHADER));
    // The device starts in triangle drawing with no CPU stages, so the draw's own switch to the
    // coord-colour format and three stages shows.
    device->SetupTriangleDrawing();
    device->SetCpuTransformStages(0);

    struct Case {
        uint32_t word;
        const char* args;
    } cases[] = {
        {2, "2 1 2 4 5"},
        {0x20000003, "3 1 2 -4 5"},
        {0x40000001, "1 1 2 4 -5"},
    };
    for (const Case& c : cases) {
        GlCallRecorder recorder;
        deck->Draw(c.word, nullptr, 1, 2, 3, 4, 5);
        EXPECT_EQ(device->currentFormat, Registry<VertexFormatPresets>()->Get(VERTEX_PRESET_COORD_COLOR));
        EXPECT_EQ(device->cpuStageCount, 3u);
        ASSERT_EQ(Run("result = table.concat(args, ' ')"), "");
        lua_getglobal(L(), "result");
        EXPECT_STREQ(lua_tostring(L(), -1), c.args) << c.word;
        lua_pop(L(), 1);
        // drawLine issues exactly one glDrawArrays, as a line strip.
        ASSERT_EQ(recorder.DrawArraysCalls().size(), 1u);
        EXPECT_EQ(recorder.DrawArraysCalls()[0]->args[0], GL_LINE_STRIP);
    }
}

TEST_F(DIVAScriptDeckTest, WithoutADrawCallbackNothingChanges)
{
    ASSERT_EQ(Run("d = DIVAScriptDeck.new(); d:setRectCallback(function() return 1, 1, 2, 2 end)"), "");
    auto* deck = GlobalObject<DIVAScriptDeck>("d");
    device->SetupTriangleDrawing();
    device->SetCpuTransformStages(1);
    const DIVAVertexFormat* format = device->currentFormat;
    GlCallRecorder recorder;
    // Only a rect callback is set, so Draw makes no GL calls and leaves the format and stage count
    // as they were.
    deck->Draw(1, nullptr, 0, 0, 0, 1, 1);
    EXPECT_EQ(recorder.Calls().size(), 0u);
    EXPECT_EQ(device->currentFormat, format);
    EXPECT_EQ(device->cpuStageCount, 1u);
}

TEST_F(DIVAScriptDeckTest, PropsDrawThroughTheCallbackInTheirColour)
{
    ASSERT_EQ(Run("d = DIVAScriptDeck.new()\n"
                  "d:setDrawCallback(function(i, x, y, sx, sy) DIVADraw.fillRect(x - 0.5, y - 0.5, x, y) end)\n"
                  "p = DIVAProp.new(); p:setDeck(d); p:setColor(1, 0, 0, 1); p:setLoc(0.5, 0.5)\n"
                  "DIVARenderMgr.setRenderTable({ p })"),
              "");
    Frame();
    // After the frame the device keeps the deck's line shader.
    EXPECT_EQ(device->currentShader, Registry<DIVAShaderMgr>()->GetShader(LINE_SHADER));
    // The rect spans world 0 .. 0.5 on both axes: pixels 8 to 11.
    EXPECT_EQ(ReadPixel(9, 9), (std::array<uint8_t, 4>{255, 0, 0, 255}));
    // Pixels at 6 and 13 lie outside the square from 8 to 11 and stay unlit.
    EXPECT_EQ(ReadPixel(6, 9)[0], 0);
    EXPECT_EQ(ReadPixel(13, 13)[0], 0);
}

TEST_F(DIVAScriptDeckTest, CallbackErrorsAreReportedAndTheFrameGoesOn)
{
    ASSERT_EQ(Run("bad = DIVAScriptDeck.new(); bad:setDrawCallback(function() error('draw failed here') end)\n"
                  "bad:setRectCallback(function() error('measure failed here') end)\n"
                  "good = DIVAScriptDeck.new(); good:setDrawCallback(function() DIVADraw.fillRect(-1, -1, 1, 1) end)\n"
                  "p = DIVAProp.new(); p:setDeck(bad); q = DIVAProp.new(); q:setDeck(good)\n"
                  "DIVARenderMgr.setRenderTable({ p, q })"),
              "");
    StdoutCapture capture;
    Frame();
    // A measuring error counts as an all-zero box.
    ExpectBox(GlobalObject<DIVAScriptDeck>("bad")->ComputeItemBounds(1), {0, 0, 0, 0, 0, 0}, "failed measure");
    const std::string log = capture.Finish();
    EXPECT_NE(log.find("draw failed here"), std::string::npos) << log;
    EXPECT_NE(log.find("measure failed here"), std::string::npos) << log;
    // q, with no colour set, draws in white over the centre.
    EXPECT_EQ(ReadPixel(8, 8), (std::array<uint8_t, 4>{255, 255, 255, 255})) << "the next prop drew";
    // Both errors are handled with the Lua stack left empty.
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(DIVAScriptDeckTest, BoundsComeFromTheCallbacksOrTheRect)
{
    ASSERT_EQ(Run("d = DIVAScriptDeck.new(); d:setRect(5, 6, 1, 2)"), "");
    auto* deck = GlobalObject<DIVAScriptDeck>("d");
    // Item bounds keep setRect's numbers in the order given, min 5, 6 and max 1, 2, without
    // sorting.
    ExpectBox(deck->ComputeItemBounds(1), {5, 6, 0, 1, 2, 0}, "the rect, unordered");
    ExpectBox(deck->GetMaxBounds(), {-1, -2, 0, 1, 2, 0}, "all items: the rect, mirrored");

    struct Case {
        const char* results;
        std::array<float, 6> box;  // of item 7
    } cases[] = {
        {"10, 20, 0, 0", {0, 0, 0, 10, 20, 0}},
        {"i, -1", {0, -1, 0, 7, 0, 0}},
        {"'x', '3', nil, {}", {0, 0, 0, 0, 3, 0}},
        {"", {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Run(std::string("d:setRectCallback(function(i) return ") + c.results + " end)"), "");
        ExpectBox(deck->ComputeItemBounds(7), c.box, c.results);
    }
    ASSERT_EQ(Run("d:setRectCallback(function(...) return select('#', ...), 0, 0, 0 end)"), "");
    // select('#') counts one argument, so item 0 is still passed.
    ExpectBox(deck->ComputeItemBounds(0), {0, 0, 0, 1, 0, 0}, "item 0 is passed as well");

    // The total rect: called without arguments; setting it marks the bounds.
    ASSERT_EQ(Run("d:setTotalRectCallback(function(...) count = select('#', ...); return -4, 3, 2, -1 end)"), "");
    // Per axis, the total rect takes the larger magnitude of its two numbers and mirrors it: x
    // from -4 and 2 gives 4, and y from 3 and -1 gives 3.
    ExpectBox(deck->GetMaxBounds(), {-4, -3, 0, 4, 3, 0}, "total rect, mirrored");
    // The callback received no arguments.
    EXPECT_EQ(Number("count"), 0);
    ASSERT_EQ(Run("d:setRect(0, 0, 100, 100)"), "");
    ExpectBox(deck->GetMaxBounds(), {-4, -3, 0, 4, 3, 0}, "setRect marks nothing");
}

TEST_F(DIVAScriptDeckTest, CallbacksThatDropTheirDeckFreeNothingInUse)
{
    // The prop is the deck's only holder; each callback drops it and collects.
    ASSERT_EQ(Run("p = DIVAProp.new(); p:setColor(0, 1, 0, 1)\n"
                  "local d = DIVAScriptDeck.new()\n"
                  "d:setDrawCallback(function(i, x, y)\n"
                  "  p:setDeck(nil); collectgarbage(); collectgarbage()\n"
                  "  DIVADraw.fillRect(-1, -1, 1, 1)\n"
                  "end)\n"
                  "p:setDeck(d); DIVARenderMgr.setRenderTable({ p })"),
              "");
    // A weak reference watches the deck without holding it.
    WeakObjectRef drawn(GlobalObject<DIVAProp>("p")->GetDeck());
    Frame();
    // The callback dropped the prop's hold and collected mid-draw, yet its fill still reached the
    // screen in the prop's green.
    EXPECT_EQ(ReadPixel(8, 8), (std::array<uint8_t, 4>{0, 255, 0, 255})) << "the callback finished its drawing";
    ASSERT_EQ(Run("collectgarbage(); collectgarbage()"), "");
    // Collected after the frame, since nothing else held the deck.
    EXPECT_EQ(drawn.Get(), nullptr) << "freed once the draw ended";

    ASSERT_EQ(Run("local d = DIVAScriptDeck.new()\n"
                  "d:setTotalRectCallback(function() p:setDeck(nil); collectgarbage(); collectgarbage()\n"
                  "  return 1, 2, 3, 4 end)\n"
                  "p:setDeck(d)"),
              "");
    // Raw pointer taken while the prop still holds the deck; the measuring callback then drops
    // that hold.
    Deck* measured = GlobalObject<DIVAProp>("p")->GetDeck();
    WeakObjectRef weak(measured);
    // The deck outlives its own callback: 1, 2, 3, 4 measure as 3 in x and 4 in y, mirrored.
    ExpectBox(measured->GetMaxBounds(), {-3, -4, 0, 3, 4, 0}, "measured while dropped");
    ASSERT_EQ(Run("collectgarbage(); collectgarbage()"), "");
    EXPECT_EQ(weak.Get(), nullptr);
}
