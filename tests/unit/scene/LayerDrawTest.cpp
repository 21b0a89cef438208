// Layers drawing their props for real in the headless context, read back as
// pixels. The frame is 16 x 16 pixels; the layer's viewport covers it and
// shows 16 x 16 world units, so one unit is one pixel and the world origin is
// the frame's centre (pixel column and row 8, rows counted from the bottom).

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "gfx/DIVAGfxDevice.h"
#include "rez/REZ.h"
#include "scene/DIVALayer.h"
#include "support/SceneDrawTest.h"

namespace {

// `layer` over the whole frame with `quad`, a white square from -4 to 4, and
// `makeProp(r, g, b, x)`, a prop of that colour at x inserted into the layer.
constexpr const char* kScene =
    "viewport = DIVAViewport.new(); viewport:setSize(16, 16); viewport:setScale(16, 16)\n"
    "layer = DIVALayer.new(); layer:setViewport(viewport)\n"
    "quad = DIVAGfxQuad2D.new(); quad:setTexture(white); quad:setRect(-4, -4, 4, 4)\n"
    "function makeProp(r, g, b, x)\n"
    "  local p = DIVAProp.new(); p:setDeck(quad); p:setColor(r, g, b, 1); p:setLoc(x or 0, 0)\n"
    "  layer:insertProp(p); return p\n"
    "end\n"
    "DIVARenderMgr.setRenderTable({ layer })\n";

class LayerDrawTest : public SceneDrawTest {
public:
    void SetUp() override
    {
        SceneDrawTest::SetUp();
        SetGlobalObject("white", new SolidTexture(0xFFFFFFFF));
        ASSERT_EQ(Run(kScene), "");
        layer = GlobalObject<DIVALayer>("layer");
    }

    std::string Eval(const std::string& expression)
    {
        EXPECT_EQ(Run("result = tostring(" + expression + ")"), "") << expression;
        lua_getglobal(L(), "result");
        std::string value = lua_tostring(L(), -1);
        lua_pop(L(), 1);
        return value;
    }

    DIVALayer* layer = nullptr;
};

// A deck that, while its first prop draws, clears the layer, lets Lua
// collect whatever nothing holds any more and asks the layer for its props.
class ClearingDeck : public Deck {
public:
    AxisAlignedBox GetAllItemsBounds() override { return ComputeItemBounds(0); }
    AxisAlignedBox ComputeItemBounds(uint32_t) override { return AxisAlignedBox{Vec3{-1, -1, 0}, Vec3{1, 1, 0}}; }
    void DrawItem(uint32_t, float, float, float, float, float, float) override
    {
        ++draws;
        if (!layer)
            return;
        DIVALayer* clearing = layer;
        layer = nullptr;
        clearing->Clear();
        lua_gc(state, LUA_GCCOLLECT, 0);
        std::vector<DIVAProp*> props;
        clearing->Collection().GatherPropsAtPoint(0, 0, 0, SORT_PRIORITY_ASCENDING, props);
        gathered = props.size();
    }

    DIVALayer* layer = nullptr;
    lua_State* state = nullptr;
    int draws = 0;
    size_t gathered = 99;
};

}  // namespace

// Boxes along x: c in front of b in front of a, whatever the insertion
// order. Each draws its colour at its own x, so the overlap shows the last.
TEST_F(LayerDrawTest, IsoSortDrawsBackToFrontWhateverTheInsertionOrderAndResortsOnMoves)
{
    for (const char* order : {"a, b, c", "c, b, a", "b, c, a"}) {
        ASSERT_EQ(Run("layer:clear(); layer:setSortMode(DIVALayer.SORT_ISO)\n"
                      "local function boxed(r, g, b, x)\n"
                      "  local p = DIVAProp.new(); p:setDeck(quad); p:setColor(r, g, b, 1); p:setLoc(x, 0)\n"
                      "  p:setBounds(0, 0, 0, 1, 1, 1); return p\n"
                      "end\n"
                      "a, b, c = boxed(1, 0, 0, 0), boxed(0, 1, 0, 2), boxed(0, 0, 1, 4)\n"
                      "for _, p in ipairs({ " + std::string(order) + " }) do layer:insertProp(p) end"),
                  "");
        Frame();
        ExpectPixels(order, {{{9, 8}, kBlue}, {{7, 8}, kGreen}, {{5, 8}, kRed}});
        EXPECT_EQ(Eval("a:getPriority() .. b:getPriority() .. c:getPriority()"), "012") << order;

        ASSERT_EQ(Run("a:setLoc(6, 0)"), "");
        Frame();
        ExpectPixels(std::string(order) + ", a moved", {{{11, 8}, kRed}, {{9, 8}, kBlue}, {{7, 8}, kGreen}});
        EXPECT_EQ(Eval("a:getPriority() .. b:getPriority() .. c:getPriority()"), "201") << order;
    }
}

// The slow sort numbers from 1; a sort transform that mirrors x reverses the
// order, and keeps the transform's matrix of the moment it was set.
TEST_F(LayerDrawTest, SlowSortAndSortTransform)
{
    ASSERT_EQ(Run("layer:setSortMode(DIVALayer.SORT_ISO_SLOW)\n"
                  "a, b = makeProp(1, 0, 0, 0), makeProp(0, 1, 0, 2)\n"
                  "a:setBounds(0, 0, 0, 1, 4, 1); b:setBounds(0, 0, 0, 1, 4, 1)"),
              "");
    Frame();
    ExpectPixels("slow", {{{7, 8}, kGreen}});
    EXPECT_EQ(Eval("a:getPriority() .. b:getPriority()"), "12");

    ASSERT_EQ(Run("mirror = DIVATransform.new(); mirror:setScl(-1, 1, 1)\n"
                  "layer:setSortTransform(mirror); mirror:setScl(1, 1, 1)"),
              "");
    Frame();
    ExpectPixels("mirrored", {{{7, 8}, kRed}});
    EXPECT_EQ(Eval("a:getPriority() .. b:getPriority()"), "21");
}

// Three boxes in front of each other in a cycle still draw, each once, and
// the diagnostic mode counts the cycle; a still frame keeps the report.
TEST_F(LayerDrawTest, CycleIsDrawnAndReported)
{
    ASSERT_EQ(Run("layer:setSortMode(DIVALayer.SORT_ISO_DBG)\n"
                  "a, b, c = makeProp(1, 0, 0), makeProp(0, 1, 0), makeProp(0, 0, 1)\n"
                  "a:setBounds(1, 0, 0, 2, 2, 1); a:setDebugName('A')\n"
                  "b:setBounds(0, 1, 0, 1, 2, 3); b:setDebugName('B')\n"
                  "c:setBounds(0, 0, 1, 2, 1, 2); c:setDebugName('C')"),
              "");
    Frame();
    const std::string report = Eval("layer:getDebugIso()");
    EXPECT_NE(report.find("AllProps: 3, SortedProps: 3, Overlaps: 0, Errors: 1\n"), std::string::npos) << report;
    EXPECT_EQ(Eval("a:getPriority() .. c:getPriority() .. b:getPriority()"), "012");
    ExpectPixels("B drawn last", {{{8, 8}, kGreen}});
    Frame();
    EXPECT_EQ(Eval("layer:getDebugIso()"), report);
}

// The last prop drawn covers the others at the origin.
TEST_F(LayerDrawTest, PriorityAndMembershipOrders)
{
    ASSERT_EQ(Run("a, b, c = makeProp(1, 0, 0), makeProp(0, 1, 0), makeProp(0, 0, 1)\n"
                  "a:setPriority(5); b:setPriority(-3); c:setPriority(1)"),
              "");
    const struct {
        const char* mode;
        Rgb last;
    } rows[] = {
        {"DIVALayer.SORT_PRIORITY_ASCENDING", kRed},
        {"DIVALayer.SORT_PRIORITY_DESCENDING", kGreen},
        {"DIVALayer.SORT_NONE", kBlue},
        {"9", kBlue},
    };
    for (const auto& row : rows) {
        ASSERT_EQ(Run(std::string("layer:setSortMode(") + row.mode + ")"), "");
        Frame();
        ExpectPixels(row.mode, {{{8, 8}, row.last}});
    }
    ASSERT_EQ(Run("c:setPriority(9); layer:setSortMode(DIVALayer.SORT_PRIORITY_ASCENDING)"), "");
    Frame();
    ExpectPixels("priority changed", {{{8, 8}, kBlue}});
}

// Only props in the view are gathered; while nothing changes, a frame
// neither gathers nor sorts.
TEST_F(LayerDrawTest, CullingAndStillFrames)
{
    ASSERT_EQ(Run("near, far = makeProp(1, 1, 1, 0), makeProp(1, 1, 1, 40)\n"
                  "hidden = makeProp(1, 0, 0, 0); hidden:setVisible(false)\n"
                  "layer:setSortMode(DIVALayer.SORT_ISO)"),
              "");
    Frame();
    ASSERT_EQ(layer->Collection().Visible().size(), 1u);
    EXPECT_EQ(layer->Collection().Visible()[0], GlobalObject<DIVAProp>("near"));
    ExpectPixels("hidden not drawn", {{{8, 8}, kWhite}});
    const uint32_t gathers = layer->Collection().GatherCount();

    Frame();
    EXPECT_EQ(layer->Collection().GatherCount(), gathers) << "still frame";
    ASSERT_EQ(Run("far:setLoc(2, 0)"), "");
    Frame();
    EXPECT_EQ(layer->Collection().GatherCount(), gathers + 1) << "a prop moved";
    EXPECT_EQ(layer->Collection().Visible().size(), 2u);
    ASSERT_EQ(Run("camera = DIVACamera.new(); camera:setOrtho(); camera:setLoc(0, 0, 100)\n"
                  "layer:setCamera(camera)"), "");
    Frame();
    EXPECT_EQ(layer->Collection().GatherCount(), gathers + 2) << "the view changed";
    Frame();
    EXPECT_EQ(layer->Collection().GatherCount(), gathers + 2);
}

// Drawing stays inside the viewport rectangle (which the layer's own
// location moves); the camera and the parallax move the picture; the layer's
// colour tints its props; a hidden layer or one without a viewport draws
// nothing. Rows of the frame count from the bottom.
TEST_F(LayerDrawTest, ViewportCameraParallaxAndTint)
{
    ASSERT_EQ(Run("big = makeProp(1, 1, 1); big:setScl(4, 4)\n"
                  "viewport:setSize(4, 4, 12, 12); viewport:setScale(8, 8)"),
              "");
    Frame();
    ExpectPixels("inside the viewport", {{{4, 4}, kWhite}, {{11, 11}, kWhite}, {{4, 11}, kWhite}});
    ExpectPixels("outside", {{{3, 8}, kBlack}, {{12, 8}, kBlack}, {{8, 3}, kBlack}, {{8, 12}, kBlack},
                             {{0, 0}, kBlack}, {{15, 15}, kBlack}});
    ASSERT_EQ(Run("layer:setLoc(2, 0)"), "");
    Frame();
    ExpectPixels("moved viewport", {{{5, 8}, kBlack}, {{6, 8}, kWhite}, {{13, 8}, kWhite}, {{14, 8}, kBlack}});

    ASSERT_EQ(Run("layer:setLoc(0, 0); big:setScl(1, 1); big:setLoc(0, 0)\n"
                  "viewport:setSize(16, 16); viewport:setScale(16, 16)\n"
                  "camera = DIVACamera.new(); camera:setOrtho(); camera:setLoc(4, 0, 100); layer:setCamera(camera)"),
              "");
    Frame();
    ExpectPixels("camera at 4", {{{0, 8}, kWhite}, {{7, 8}, kWhite}, {{8, 8}, kBlack}});
    ASSERT_EQ(Run("camera:setLoc(8, 0, 100); layer:setParallax(0.5, 1, 1)"), "");
    Frame();
    ExpectPixels("camera at 8, parallax 0.5", {{{0, 8}, kWhite}, {{7, 8}, kWhite}, {{8, 8}, kBlack}});

    ASSERT_EQ(Run("layer:setCamera(); layer:setColor(0, 0, 1, 1)"), "");
    Frame();
    ExpectPixels("tinted", {{{8, 8}, kBlue}});
    ASSERT_EQ(Run("layer:setVisible(false)"), "");
    Frame();
    ExpectPixels("hidden layer", {{{8, 8}, kBlack}});
    ASSERT_EQ(Run("bare = DIVALayer.new(); bare:insertProp(big); DIVARenderMgr.setRenderTable({ bare })"), "");
    Frame();
    ExpectPixels("no viewport", {{{8, 8}, kBlack}});
}

// The walk holds the props it draws: a deck that clears the layer in the
// middle of it and has Lua collect them frees nothing still being walked.
TEST_F(LayerDrawTest, ClearingTheLayerMidDrawFreesNothingBeingWalked)
{
    StrongRef<ClearingDeck> deck(new ClearingDeck);
    deck->layer = layer;
    deck->state = L();
    SetGlobalObject("clearing", deck.Get());
    ASSERT_EQ(Run("for i = 1, 3 do local p = DIVAProp.new(); p:setDeck(clearing); layer:insertProp(p) end\n"
                  "collectgarbage('collect')"),
              "");
    Frame();
    EXPECT_EQ(deck->draws, 3) << "every prop of the walk draws";
    EXPECT_EQ(deck->gathered, 0u);
    EXPECT_EQ(Run("assert(layer:propList() == nil)"), "");
    Run("clearing = nil; collectgarbage('collect')");
    Frame();
    EXPECT_EQ(deck->draws, 3);
}
