// Layers with decks that measure or draw by other means: props' bounds
// outlines drawn after the props in the debug-line styles, 3-D boxes from a
// bounds deck ordering an isometric scene, and script decks whose callbacks
// change the layer that is drawing them. The frame is 16 x 16 pixels and
// shows 16 x 16 world units centred on the origin (pixel 8, rows from the
// bottom).

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/DIVAGfxDevice.h"
#include "rez/REZ.h"
#include "scene/DIVALayer.h"
#include "support/GlCallRecorder.h"
#include "support/SceneDrawTest.h"

namespace {

constexpr const char* kScene =
    "viewport = DIVAViewport.new(); viewport:setSize(16, 16); viewport:setScale(16, 16)\n"
    "layer = DIVALayer.new(); layer:setViewport(viewport)\n"
    "DIVARenderMgr.setRenderTable({ layer })\n";

class LayerDebugLinesTest : public SceneDrawTest {
public:
    void SetUp() override
    {
        SceneDrawTest::SetUp();
        SetGlobalObject("white", new SolidTexture(0xFFFFFFFF));
        ASSERT_EQ(Run(kScene), "");
    }

    // The packed colours of the vertices of the segment batches drawn.
    static std::vector<uint32_t> LineColors(const GlCallRecorder& recorder)
    {
        std::vector<uint32_t> colors;
        for (const GlCallRecorder::Call* draw : recorder.DrawArraysCalls()) {
            if (draw->args[0] != GL_LINES)
                continue;
            std::vector<uint32_t> drawn = GlCallRecorder::ClientWords(*draw, 1);
            colors.insert(colors.end(), drawn.begin(), drawn.end());
        }
        return colors;
    }
};

}  // namespace

TEST_F(LayerDebugLinesTest, WorldBoundsOutlinesFollowTheStyle)
{
    // A white square from -4 to 4 whose bounds reach 5.5: its outline runs
    // through the centres of pixel columns and rows 2 and 13.
    ASSERT_EQ(Run("quad = DIVAGfxQuad2D.new(); quad:setTexture(white); quad:setRect(-4, -4, 4, 4)\n"
                  "p = DIVAProp.new(); p:setDeck(quad); p:setBounds(-5.5, -5.5, 0, 5.5, 5.5, 0)\n"
                  "layer:insertProp(p); layer:showDebugLines()\n"
                  "DIVADebugLines.setStyle(DIVADebugLines.PROP_WORLD_BOUNDS, 1, 1, 0, 0, 1)"),
              "");
    {
        GlCallRecorder recorder;
        Frame();
        const std::vector<uint32_t> colors = LineColors(recorder);
        EXPECT_EQ(colors, std::vector<uint32_t>(24, 0xFF0000FF));
    }
    for (auto [x, y] : {std::pair{2, 8}, {13, 8}, {8, 2}, {8, 13}})
        EXPECT_EQ(Pixel(x, y), kRed) << x << ", " << y;
    EXPECT_EQ(Pixel(3, 8), kBlack);
    EXPECT_EQ(Pixel(8, 8), kWhite) << "the outline comes after the props";

    struct Case {
        const char* script;
        Rgb edge;
    } cases[] = {
        {"DIVADebugLines.showStyle(DIVADebugLines.PROP_WORLD_BOUNDS, false)", kBlack},
        {"DIVADebugLines.showStyle(DIVADebugLines.PROP_WORLD_BOUNDS)", kRed},
        {"layer:showDebugLines(false)", kBlack},
        {"layer:showDebugLines(true); p:setVisible(false)", kBlack},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Run(c.script), "") << c.script;
        GlCallRecorder recorder;
        Frame();
        EXPECT_EQ(LineColors(recorder).size(), c.edge == kRed ? 24u : 0u) << c.script;
        EXPECT_EQ(Pixel(2, 8), c.edge) << c.script;
    }
}

TEST_F(LayerDebugLinesTest, BoundsDeckBoxesOrderAnIsometricScene)
{
    // Two props draw the same full-frame quad; their 3-D boxes come from the
    // bounds deck: a wall, and a character standing behind it (lower x + y)
    // or in front of it. The one drawn last colours the frame.
    ASSERT_EQ(Run("boxes = DIVABoundsDeck.new(); boxes:reserveBounds(3); boxes:reserveIndices(3)\n"
                  "boxes:setBounds(1, -4, 1, 0, 4, 1.5, 2)\n"     // the wall
                  "boxes:setBounds(2, -1, -3, 0, 1, -2, 1)\n"     // behind it
                  "boxes:setBounds(3, -1, 3, 0, 1, 4, 1)\n"       // in front of it
                  "quads = DIVAGfxQuadDeck2D.new(); quads:setTexture(white); quads:reserve(3)\n"
                  "for i = 1, 3 do quads:setRect(i, -8, -8, 8, 8) end\n"
                  "quads:setBoundsDeck(boxes)\n"
                  "wall = DIVAProp.new(); wall:setDeck(quads); wall:setIndex(1); wall:setColor(1, 0, 0, 1)\n"
                  "character = DIVAProp.new(); character:setDeck(quads); character:setIndex(2)\n"
                  "character:setColor(0, 1, 0, 1)\n"
                  "layer:insertProp(wall); layer:insertProp(character); layer:setSortMode(DIVALayer.SORT_ISO)"),
              "");
    Frame();
    EXPECT_EQ(Pixel(8, 8), kRed) << "the character behind the wall is drawn first";
    ASSERT_EQ(Run("character:setIndex(3)"), "");
    Frame();
    EXPECT_EQ(Pixel(8, 8), kGreen) << "in front of the wall it is drawn last";
    ASSERT_EQ(Run("character:setIndex(2)"), "");
    Frame();
    EXPECT_EQ(Pixel(8, 8), kRed) << "and behind it again";
}

TEST_F(LayerDebugLinesTest, DeckCallbacksThatChangeTheLayerFreeNothingBeingWalked)
{
    // Each script deck's callback empties the layer, asks it for props at a
    // point, drops its own prop's deck and collects; the other props of the
    // walk still draw. The script keeps the props, and with them the
    // callbacks of the decks they hold.
    ASSERT_EQ(Run("calls = 0; props = {}\n"
                  "function makeProp(x)\n"
                  "  local d = DIVAScriptDeck.new()\n"
                  "  d:setRect(-1, -1, 1, 1)\n"
                  "  local p = DIVAProp.new(); p:setDeck(d); p:setLoc(x, 0)\n"
                  "  d:setDrawCallback(function()\n"
                  "    calls = calls + 1\n"
                  "    layer:clear(); layer:propListForPoint(0, 0, 0, 4); layer:propListForPoint(0, 0, 0, 2)\n"
                  "    p:setDeck(nil); collectgarbage(); collectgarbage()\n"
                  "    DIVADraw.fillRect(-1, -1, 1, 1)\n"
                  "  end)\n"
                  "  layer:insertProp(p); props[#props + 1] = p\n"
                  "end\n"
                  "makeProp(-4); makeProp(4); layer:setSortMode(DIVALayer.SORT_ISO)\n"
                  "layer:showDebugLines(); DIVADebugLines.setStyle(DIVADebugLines.PROP_MODEL_BOUNDS)"),
              "");
    Frame();
    EXPECT_EQ(Pixel(4, 8), kWhite);
    EXPECT_EQ(Pixel(12, 8), kWhite);
    EXPECT_EQ(lua_gettop(L()), 0);
    ASSERT_EQ(Run("assert(calls == 2, calls); assert(layer:propList() == nil); collectgarbage()"), "");
    Frame();
    EXPECT_EQ(Pixel(4, 8), kBlack) << "the layer is empty now";
}
