// Grid decks: which cells a brush draws, in which order and where, their
// bounds, their drawing defaults, and brushes whose cell draws drop the grid
// deck's members.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/DIVAShaderMgr.h"
#include "scene/DIVAGridDeck2D.h"
#include "scene/DIVAScriptDeck.h"
#include "support/BoxExpect.h"
#include "support/EngineFixture.h"
#include "support/StdoutCapture.h"

namespace {

// Records every item it is asked to draw.
class RecordingDeck : public Deck {
public:
    // Only the item, the position and the scales are kept, and the defaulted == lets whole call
    // lists be compared with EXPECT_EQ.
    struct Call {
        uint32_t item;
        float x, y, xScale, yScale;
        bool operator==(const Call&) const = default;
    };

    RecordingDeck() { DeclareTypeRecord<RecordingDeck, Deck>(this); }
    // Empty bounds keep the recorder out of the bounds checks, so only its drawing is observed.
    AxisAlignedBox GetAllItemsBounds() override { return {}; }
    AxisAlignedBox ComputeItemBounds(uint32_t) override { return {}; }
    void DrawItem(uint32_t item, float x, float y, float, float xScale, float yScale, float) override
    {
        calls.push_back({item, x, y, xScale, yScale});
    }

    std::vector<Call> calls;
};

class DIVAGridDeck2DTest : public EngineTest {
public:
    void SetUp() override
    {
        EngineTest::SetUp();
        recorder = new RecordingDeck;
        LuaStackView view(L());
        view.PushObject(recorder);
        lua_setglobal(L(), "recorder");
        // A 4 x 3 grid of unit cells whose tile at (x, y) is item 1 + x + 4y.
        ASSERT_EQ(Run("grid = DIVAGrid.new(); grid:setSize(4, 3, 1, 1)\n"
                      "for y = 1, 3 do for x = 1, 4 do grid:setTile(x, y, x + 4 * (y - 1)) end end\n"
                      "gd = DIVAGridDeck2D.new(); gd:setGrid(grid); gd:setDeck(recorder)"),
                  "");
        // Lua's 1-based loop stores item 5 with setTile(1, 2, 5) in cell (0, 1), and draws later
        // report that cell as item 5.
        deck = GlobalObject<DIVAGridDeck2D>("gd");
    }

    RecordingDeck* recorder = nullptr;
    DIVAGridDeck2D* deck = nullptr;
};

}  // namespace

TEST_F(DIVAGridDeck2DTest, BrushesDrawTheirCellsRowByRow)
{
    // setBrush takes a 1-based index and cell, then width, height and optional offsets. (1, 1, 3,
    // 2) becomes cells 0..2 by 0..1. Brush 2 covers the two cells from (1, 2), offset by 0.25 and
    // 0.5.
    ASSERT_EQ(Run("gd:reserveBrushes(2); gd:setBrush(1, 1, 1, 3, 2); gd:setBrush(2, 2, 3, 2, 1, 0.25, 0.5)"), "");
    const GridBrush& b = deck->Brush(0);
    EXPECT_EQ((std::vector<int32_t>{b.xMin, b.yMin, b.xMax, b.yMax}), (std::vector<int32_t>{0, 0, 2, 1}));

    // Item 1 is brush 1. Each cell is drawn at its centre, 0.5 past its corner, counted from the
    // offset 10, 20, one row after another.
    deck->Draw(1, nullptr, 10, 20, 0, 1, 1);
    using Call = RecordingDeck::Call;
    EXPECT_EQ(recorder->calls, (std::vector<Call>{{1, 10.5f, 20.5f, 1, 1},
                                                  {2, 11.5f, 20.5f, 1, 1},
                                                  {3, 12.5f, 20.5f, 1, 1},
                                                  {5, 10.5f, 21.5f, 1, 1},
                                                  {6, 11.5f, 21.5f, 1, 1},
                                                  {7, 12.5f, 21.5f, 1, 1}}));

    // The brush's first cell lands at the offset, moved by the brush's own
    // offset (not scaled); cells are spaced by the scale.
    recorder->calls.clear();
    // Traced for item 10: x = 0.25 + 0.5 * 2 = 1.25 and y = 0.5 + 0.5 * 3 = 2; the next cell lies
    // 2 further in x.
    deck->Draw(2, nullptr, 0, 0, 0, 2, 3);
    EXPECT_EQ(recorder->calls, (std::vector<Call>{{10, 1.25f, 2.0f, 2, 3}, {11, 3.25f, 2.0f, 2, 3}}));

    // Item 3 wraps to brush 1.
    recorder->calls.clear();
    // With two brushes, item 3 gives (3 - 1) mod 2 + 1 = brush 1, so all six of its cells are
    // drawn again.
    deck->Draw(3, nullptr, 0, 0, 0, 1, 1);
    EXPECT_EQ(recorder->calls.size(), 6u);
}

TEST_F(DIVAGridDeck2DTest, BrushesLargerThanTheGridRepeatItsTiles)
{
    // The brush starts at cell (2, 2) and is 4 wide, so its cells 2 to 5 wrap to columns 2, 3, 0
    // and 1 of the 4-wide grid, giving items 11, 12, 9 and 10.
    ASSERT_EQ(Run("gd:reserveBrushes(1); gd:setBrush(1, 3, 3, 4, 1)"), "");
    deck->Draw(1, nullptr, 0, 0, 0, 1, 1);
    std::vector<uint32_t> items;
    std::vector<float> xs;
    for (const auto& call : recorder->calls) {
        items.push_back(call.item);
        xs.push_back(call.x);
    }
    EXPECT_EQ(items, (std::vector<uint32_t>{11, 12, 9, 10}));
    EXPECT_EQ(xs, (std::vector<float>{0.5f, 1.5f, 2.5f, 3.5f})) << "positions follow the unwrapped cells";

    // Hidden and empty tiles draw nothing; a grid without cells draws nothing.
    recorder->calls.clear();
    // Cell (2, 2) becomes empty and (3, 2) hidden, which leaves only the wrapped items 9 and 10.
    ASSERT_EQ(Run("grid:setTile(3, 3, 0); grid:setTile(4, 3, DIVAGrid.TILE_HIDE + 12)"), "");
    deck->Draw(1, nullptr, 0, 0, 0, 1, 1);
    EXPECT_EQ(recorder->calls.size(), 2u);
    recorder->calls.clear();
    // A zero width, and then a zero height, each end the draw before any cell is reached.
    ASSERT_EQ(Run("grid:setSize(0, 3, 1, 1)"), "");
    deck->Draw(1, nullptr, 0, 0, 0, 1, 1);
    EXPECT_TRUE(recorder->calls.empty());
    ASSERT_EQ(Run("grid:setSize(4, 0, 1, 1)"), "");
    deck->Draw(1, nullptr, 0, 0, 0, 1, 1);
    EXPECT_TRUE(recorder->calls.empty());
}

TEST_F(DIVAGridDeck2DTest, BoundsCoverTheBrushesCells)
{
    ExpectBox(deck->GetAllItemsBounds(), {0, 0, 0, 0, 0, 0}, "no brushes");
    ASSERT_EQ(Run("gd:reserveBrushes(3); gd:setBrush(1, 1, 1, 3, 2)\n"
                  "gd:setBrush(2, 1, 1, 1, 1, -5, 2); gd:setBrush(3, 2, 2, 2, 2, 4, -3)"),
              "");
    // Bounds run in cells from the brush's own offset, not from its grid position: brush 2 is one
    // cell at -5, 2, so it spans -5..-4 by 2..3.
    ExpectBox(deck->ComputeItemBounds(1), {0, 0, 0, 3, 2, 0}, "item 1");
    ExpectBox(deck->ComputeItemBounds(2), {-5, 2, 0, -4, 3, 0}, "item 2");
    // Item 6 with three brushes gives (6 - 1) mod 3 + 1 = brush 3, which is 2 x 2 cells from 4,
    // -3.
    ExpectBox(deck->ComputeItemBounds(6), {4, -3, 0, 6, -1, 0}, "item 6 wraps to brush 3");
    ExpectBox(deck->GetAllItemsBounds(), {-5, -3, 0, 6, 3, 0}, "all three brushes");
    // GetMaxBounds mirrors about zero using the largest extent on each axis: x reaches 6 and -5,
    // so it spans -6..6, and y spans -3..3.
    ExpectBox(deck->GetMaxBounds(), {-6, -3, 0, 6, 3, 0}, "mirrored");
    ASSERT_EQ(Run("gd:setBrush(1, 1, 1, 4, 5)"), "");
    // After brush 1 is resized to 4 x 5, the y extent is 5, so the maximum is recomputed after
    // setBrush and not kept from before.
    ExpectBox(deck->GetMaxBounds(), {-6, -5, 0, 6, 5, 0}, "setBrush marks the bounds");
}

TEST_F(DIVAGridDeck2DTest, SetGridTakesOnlyGridsAndTheDefaultsComeFromTheInnerDeck)
{
    // Position 2 counts gd as 1; the failed cast clears the grid and raises no Lua error.
    StdoutCapture capture;
    ASSERT_EQ(Run("gd:setGrid(DIVAProp.new())"), "");
    const std::string log = capture.Finish();
    EXPECT_EQ(deck->Grid(), nullptr);
    EXPECT_NE(log.find("Bad cast at position 2"), std::string::npos) << log;

    // A prop passed as the deck is refused the same way and leaves the grid set just before
    // untouched.
    ASSERT_EQ(Run("gd:setGrid(grid); gd:setDeck(DIVAProp.new())"), "");
    EXPECT_EQ(deck->InnerDeck(), nullptr);
    EXPECT_NE(deck->Grid(), nullptr);
    ASSERT_EQ(Run("gd:setGrid()"), "");
    EXPECT_EQ(deck->Grid(), nullptr) << "no argument clears it";

    DIVAShaderMgr* shaders = Registry<DIVAShaderMgr>();
    Deck::GfxDefaults defaults;
    // defaults is reused across the calls below, so each check sees what that call wrote over the
    // previous result.
    deck->GetGfxDefaults(defaults);
    EXPECT_EQ(defaults.shader, nullptr) << "without a deck or own shader the state is left";
    ASSERT_EQ(Run("inner = DIVAScriptDeck.new(); gd:setDeck(inner)"), "");
    deck->GetGfxDefaults(defaults);
    EXPECT_EQ(defaults.shader, shaders->GetShader(LINE_SHADER)) << "the inner deck's default";
    // The grid deck's own shader takes precedence over the inner deck's default.
    ASSERT_EQ(Run("own = DIVAShader.new(); gd:setShader(own)"), "");
    deck->GetGfxDefaults(defaults);
    EXPECT_EQ(defaults.shader, GlobalObject<DIVAShader>("own"));
}

TEST_F(DIVAGridDeck2DTest, CellDrawsThatDropTheMembersFreeNothingInUse)
{
    // The inner script deck draws cell by cell; at its second cell it drops
    // the grid deck's deck and grid, and the grid deck itself. The script
    // keeps the inner deck, so its callback outlives the drop.
    ASSERT_EQ(Run("drawn = {}\n"
                  "inner = DIVAScriptDeck.new()\n"
                  "inner:setDrawCallback(function(i)\n"
                  "  drawn[#drawn + 1] = i\n"
                  "  if #drawn == 2 then\n"
                  "    gd:setDeck(nil); gd:setGrid(nil); gd = nil; grid = nil; holder:setDeck(nil)\n"
                  "    collectgarbage(); collectgarbage()\n"
                  "  end\n"
                  "end)\n"
                  "gd:setDeck(inner); gd:reserveBrushes(1); gd:setBrush(1, 1, 1, 3, 2)\n"
                  "holder = DIVAProp.new(); holder:setDeck(gd)"),
              "");
    // Weak references let the test see both objects freed without keeping them alive itself.
    WeakObjectRef grid(deck->Grid());
    WeakObjectRef outer(deck);
    // The whole brush is drawn, even though the callback at the second cell drops every Lua
    // reference to the grid deck and the grid.
    deck->Draw(1, nullptr, 0, 0, 0, 1, 1);
    ASSERT_EQ(Run("collectgarbage(); collectgarbage()\n"
                  "result = table.concat(drawn, ' ')"),
              "");
    lua_getglobal(L(), "result");
    EXPECT_STREQ(lua_tostring(L(), -1), "1 2 3 5 6 7") << "the brush was drawn to its end with the dropped grid";
    lua_pop(L(), 1);
    // Both objects are gone only after the draw has returned and the script has collected again.
    EXPECT_EQ(grid.Get(), nullptr);
    EXPECT_EQ(outer.Get(), nullptr);
}

TEST_F(DIVAGridDeck2DTest, ReservingRefusesCountsBeyond32BitsOfBytes)
{
    // 2^31 brushes exceed 32 bits of bytes, and the refusal also drops the two brushes reserved
    // before, leaving none.
    ASSERT_EQ(Run("gd:reserveBrushes(2); gd:reserveBrushes(2^31)"), "");
    EXPECT_EQ(deck->BrushCount(), 0u);
    ASSERT_EQ(Run("gd:reserveBrushes(3)"), "");
    EXPECT_EQ(deck->BrushCount(), 3u);
    // A freshly reserved brush starts with every field at zero.
    const GridBrush& b = deck->Brush(2);
    EXPECT_EQ((std::vector<float>{float(b.xMin), float(b.yMin), float(b.xMax), float(b.yMax), b.xOffset, b.yOffset}),
              (std::vector<float>{0, 0, 0, 0, 0, 0}));
    // Indices 0 and 4 lie outside the three reserved brushes, and those calls end without a Lua
    // error.
    ASSERT_EQ(Run("gd:setBrush(0, 1, 1, 1, 1); gd:setBrush(4, 1, 1, 1, 1)\n"
                  "gd:setBrush(3, 2^31 - 1, 1, 2^31 - 1, 1)"),
              "");
    EXPECT_EQ(deck->Brush(2).xMin, INT32_MAX - 1);
    // Traced: x 2^31 - 1 becomes xMin 2^31 - 2, and xMax = xMin + width - 1 = 2^32 - 4, which
    // wraps to -4 in 32 bits.
    EXPECT_EQ(deck->Brush(2).xMax, -4) << "wraps, no overflow";
}
