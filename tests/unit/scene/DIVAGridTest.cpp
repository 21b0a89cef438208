/*
 * Tests the grid space's mapping from world rectangles to cell ranges, its frames and centres for
 * each shape, and DIVAGrid's repeat flags, serialised fields and tile storage limits. RunOn binds
 * an object to the Lua global g before running a script. Deserialize builds a Lua table from
 * constructor text and feeds it to ReadSerialized. PackedTiles deflates raw 32-bit tiles and
 * base64-encodes them, the form in which the exact case below reads back through mData. TilesOf
 * copies a grid's tiles out for comparison.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "scene/DIVAGfxQuad2D.h"
#include "scene/DIVAGrid.h"
#include "support/EngineFixture.h"
#include "util/Compression.h"
#include "util/TextUtil.h"

namespace {

class DIVAGridTest : public EngineTest {
public:
    // Runs `code` with the object as the global "g"; "" on success.
    std::string RunOn(DIVALuaObject* object, const std::string& code)
    {
        LuaStackView view(L());
        view.PushObject(object);
        lua_setglobal(L(), "g");
        return Run(code);
    }

    // Reads a state table built by `fields` (Lua table constructor items).
    void Deserialize(DIVAGrid& grid, const std::string& fields)
    {
        // An ASSERT in a void helper returns only from the helper; the calling test goes on with
        // whatever state the grid then has.
        ASSERT_EQ(Run("state = {" + fields + "}"), "");
        LuaStackView view(L());
        lua_getglobal(L(), "state");
        grid.ReadSerialized(view, nullptr);
        lua_pop(L(), 1);
    }
};

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Rect2D lists xMin, xMax, yMin, yMax; this pad is a one-cell deck centred on its cell.
const Rect2D kUnitPad{-0.5f, 0.5f, -0.5f, 0.5f};

std::string Base64Of(const std::vector<uint8_t>& bytes)
{
    std::string text;
    EncodeBase64String(text, bytes.data(), uint32_t(bytes.size()));
    return text;
}

std::string PackedTiles(const std::vector<uint32_t>& tiles)
{
    DynArray<uint8_t> packed;
    // Four bytes per tile; a nonzero return from DeflateToArray fails the calling test.
    EXPECT_EQ(DeflateToArray(tiles.data(), uint32_t(tiles.size() * 4), packed), 0);
    return Base64Of(std::vector<uint8_t>(packed.begin(), packed.end()));
}

std::vector<uint32_t> TilesOf(const DIVAGrid& grid)
{
    return std::vector<uint32_t>(grid.Tiles(), grid.Tiles() + grid.TileCount());
}

}  // namespace

TEST_F(DIVAGridTest, CellRangeCoversTheRectanglePaddedByTheDeck)
{
    struct Case {
        const char* what;
        uint32_t shape;
        bool repeat;
        Rect2D world;
        Rect2D pad;
        GridCellRange want;
    };
    // Traced for the first case: the unit decks of cells 2 to 5 span x 2..6 and overlap 2.5..5.5,
    // while cell 1 ends at 2 and cell 6 starts at 6. The 2 x 2 deck reaches half a cell further
    // and takes in cells 1 and 6. The grid is 10 x 10, so bounded ranges clamp to 0..9, while
    // infinite, NaN or huge repeating locations give an empty range.
    const Case cases[] = {
        {"unit deck adds none", DIVAGridSpace::RECT_SHAPE, false, {2.5f, 5.5f, 1.5f, 3.5f}, kUnitPad, {{2, 1}, {5, 3}}},
        {"corners given in any order", DIVAGridSpace::RECT_SHAPE, false, {5.5f, 2.5f, 3.5f, 1.5f},
         {0.5f, -0.5f, 0.5f, -0.5f}, {{2, 1}, {5, 3}}},
        {"a deck of 2 x 2 widens by one", DIVAGridSpace::RECT_SHAPE, false, {2.5f, 5.5f, 1.5f, 3.5f},
         {-1, 1, -1, 1}, {{1, 0}, {6, 4}}},
        {"an empty pad narrows", DIVAGridSpace::RECT_SHAPE, false, {2.5f, 5.5f, 1.5f, 3.5f}, {}, {{3, 2}, {4, 2}}},
        {"clamped to the grid", DIVAGridSpace::RECT_SHAPE, false, {-5, 50, -3, 4}, kUnitPad, {{0, 0}, {9, 4}}},
        {"repeating grids are not clamped", DIVAGridSpace::RECT_SHAPE, true, {-5, 50, -3, 4}, kUnitPad,
         {{-5, -3}, {50, 4}}},
        {"offset subtracted", DIVAGridSpace::RECT_SHAPE, false, {3.5f, 6.5f, 1.5f, 3.5f}, kUnitPad, {{2, 1}, {5, 3}}},
        {"staggered shapes widen", DIVAGridSpace::DIAMOND_SHAPE, false, {2.5f, 5.5f, 1.5f, 3.5f}, kUnitPad,
         {{1, 0}, {5, 4}}},
        {"oblique widens to the left", DIVAGridSpace::OBLIQUE_SHAPE, false, {2.5f, 5.5f, 1.5f, 3.5f}, kUnitPad,
         {{1, 1}, {5, 3}}},
        {"infinite location", DIVAGridSpace::RECT_SHAPE, false, {-kInf, kInf, 0, 1}, kUnitPad, {}},
        {"NaN location", DIVAGridSpace::RECT_SHAPE, true, {kNaN, 1, 0, 1}, kUnitPad, {}},
        {"huge location on a repeating grid", DIVAGridSpace::RECT_SHAPE, true, {0, 1e12f, 0, 1}, kUnitPad, {}},
        {"huge location clamps on a bounded grid", DIVAGridSpace::RECT_SHAPE, false, {-1e12f, 1e12f, 0, 1e12f},
         kUnitPad, {{0, 0}, {9, 9}}},
    };
    for (const Case& c : cases) {
        StrongRef<DIVAGridSpace> space(new DIVAGridSpace);
        // Only the case named offset subtracted gets an x offset of 1, which moves its world
        // 3.5..6.5 back onto the first case's cells.
        space->SetSize(10, 10, 1, 1, std::strcmp(c.what, "offset subtracted") == 0 ? 1.0f : 0.0f, 0, 1, 1);
        space->SetShape(c.shape);
        space->SetRepeat(c.repeat, c.repeat);
        const GridCellRange range = space->GetCellRange(c.world, c.pad);
        // Empty ranges are judged by IsEmpty alone; their corners are not compared.
        if (c.want.IsEmpty()) {
            EXPECT_TRUE(range.IsEmpty()) << c.what;
            continue;
        }
        EXPECT_EQ(range.min.x, c.want.min.x) << c.what;
        EXPECT_EQ(range.min.y, c.want.min.y) << c.what;
        EXPECT_EQ(range.max.x, c.want.max.x) << c.what;
        EXPECT_EQ(range.max.y, c.want.max.y) << c.what;
    }
}

TEST_F(DIVAGridTest, UnitDeckPadsTheRangeByNothing)
{
    StrongRef<DIVAGfxQuad2D> deck(new DIVAGfxQuad2D);
    const AxisAlignedBox& box = deck->GetMaxBounds();
    // Builds the pad from the quad's maximum bounds in xMin, xMax, yMin, yMax order; it gives the
    // same cells as kUnitPad does in the first case above.
    const Rect2D pad{box.min.x, box.max.x, box.min.y, box.max.y};
    StrongRef<DIVAGridSpace> space(new DIVAGridSpace);
    space->SetSize(10, 10, 1, 1, 0, 0, 1, 1);
    const GridCellRange range = space->GetCellRange({2.5f, 5.5f, 1.5f, 3.5f}, pad);
    EXPECT_EQ(range.min.x, 2);
    EXPECT_EQ(range.min.y, 1);
    EXPECT_EQ(range.max.x, 5);
    EXPECT_EQ(range.max.y, 3);
}

TEST_F(DIVAGridTest, GridWithoutCellsOrCellSizeHasAnEmptyRange)
{
    StrongRef<DIVAGridSpace> space(new DIVAGridSpace);
    space->SetRepeat(true, true);
    // A 0 x 0 grid gives no cells even when it repeats on both axes.
    EXPECT_TRUE(space->GetCellRange({0, 10, 0, 10}, kUnitPad).IsEmpty()) << "0 x 0, repeating";
    space->SetSize(10, 0, 1, 1, 0, 0, 1, 1);
    EXPECT_TRUE(space->GetCellRange({0, 10, 0, 10}, kUnitPad).IsEmpty()) << "10 x 0";
    space->SetSize(10, 10, 0, 1, 0, 0, 1, 1);
    EXPECT_TRUE(space->GetCellRange({-1, 10, 0, 10}, kUnitPad).IsEmpty()) << "cell width 0";
    EXPECT_TRUE(space->GetCellRange({0, 0, 0, 10}, kUnitPad).IsEmpty()) << "0 / 0";

    // Conversions of such values are defined: saturated, NaN as 0.
    GridCell c = space->LocToCoord(5, 5);
    EXPECT_EQ(c.x, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(c.y, 5);
    c = space->LocToCoord(-5, kNaN);
    EXPECT_EQ(c.x, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(c.y, 0);
    // The hex shape saturates as well: -infinity and -1e30 both give INT32_MIN.
    space->SetShape(DIVAGridSpace::HEX_SHAPE);
    c = space->LocToCoord(-kInf, -1e30f);
    EXPECT_EQ(c.x, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(c.y, std::numeric_limits<int32_t>::min());
}

TEST_F(DIVAGridTest, FramesRectanglesAndCentresFollowTheStagger)
{
    StrongRef<DIVAGridSpace> space(new DIVAGridSpace);
    // 4 x 3 cells of 10 x 20, so the rectangular frame is 40 x 60 and cell (1, 1) centres at 15,
    // 30.
    space->SetSize(4, 3, 10, 20, 1, 2, 8, 16);
    struct Expect {
        const char* what;
        Rect2D got;
        Rect2D want;
    };
    auto check = [](const Expect& e) {
        EXPECT_FLOAT_EQ(e.got.xMin, e.want.xMin) << e.what;
        EXPECT_FLOAT_EQ(e.got.xMax, e.want.xMax) << e.what;
        EXPECT_FLOAT_EQ(e.got.yMin, e.want.yMin) << e.what;
        EXPECT_FLOAT_EQ(e.got.yMax, e.want.yMax) << e.what;
    };
    check({"rect frame", space->GetFrame(), {0, 40, 0, 60}});
    // Corners may come in either order: cells (1, 1) to (2, 3) span x 10..30 and y 20..80.
    check({"rect range", space->GetCellRangeRect({2, 3}, {1, 1}), {10, 30, 20, 80}});
    Point2D centre = space->GetCellCenter({1, 1});
    EXPECT_FLOAT_EQ(centre.x, 15);
    EXPECT_FLOAT_EQ(centre.y, 30);

    space->SetShape(DIVAGridSpace::DIAMOND_SHAPE);
    // The diamond frame grows by half a cell: x reaches 45, and y runs from -10 to 70.
    check({"staggered frame", space->GetFrame(), {0, 45, -10, 70}});
    // The odd row's shift counts twice in its maximum.
    check({"staggered range", space->GetCellRangeRect({1, 1}, {2, 2}), {15, 35, 10, 70}});
    centre = space->GetCellCenter({1, 1});
    // Odd row 1 is shifted by half a cell width, 15 + 5 = 20, while even row 2 stays at 15.
    EXPECT_FLOAT_EQ(centre.x, 20);
    EXPECT_FLOAT_EQ(centre.y, 30);
    EXPECT_FLOAT_EQ(space->GetCellCenter({1, 2}).x, 15);
}

TEST_F(DIVAGridTest, RepeatFormsAndSerialisedFields)
{
    StrongRef<DIVAGrid> grid(new DIVAGrid);
    struct Case {
        const char* call;
        uint32_t repeat;
    };
    // The flags come back as a bit set: x alone is 1, y alone is 2, both is 3, and no argument
    // counts as both.
    for (const Case& c : {Case{"g:setRepeat()", 3}, Case{"g:setRepeat(true)", 3}, Case{"g:setRepeat(true, false)", 1},
                          Case{"g:setRepeat(false, true)", 2}, Case{"g:setRepeat(false)", 0}}) {
        ASSERT_EQ(RunOn(grid.Get(), c.call), "") << c.call;
        EXPECT_EQ(grid->Repeat(), c.repeat) << c.call;
    }

    // Every field travels; the copy's tiles come from "mData".
    ASSERT_EQ(RunOn(grid.Get(), R"(
        g:initHexGrid(5, 4, 3, 1, 2)
        g:setRepeat(false, true)
        g:setTile(5, 4, 0xFFFFFFFF)
        copy = loadstring(DIVASerializer.serializeToString(g))())"),
              "");
    // The serialised text runs as a chunk that returns the copy. The all-ones tile in the last
    // cell checks that every bit of a tile survives.
    LuaStackView view(L());
    lua_getglobal(L(), "copy");
    DIVAGrid* copy = view.GetObject<DIVAGrid>(-1);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Repeat(), 2u);
    EXPECT_EQ(copy->Shape(), DIVAGridSpace::HEX_SHAPE);
    EXPECT_EQ(copy->XOffset(), grid->XOffset());
    EXPECT_EQ(copy->YOffset(), grid->YOffset());
    EXPECT_EQ(copy->CellHeight(), grid->CellHeight());
    EXPECT_EQ(copy->TileWidth(), grid->TileWidth());
    EXPECT_EQ(TilesOf(*copy), TilesOf(*grid.Get()));
    lua_pop(L(), 1);
}

TEST_F(DIVAGridTest, TileDataFillsAtMostTheGridAndZeroesTheRest)
{
    const std::string fields = "mWidth = 2, mHeight = 2, ";
    // 100000 tiles numbered from 1, far more than the four a 2 x 2 grid holds.
    std::vector<uint32_t> many(100000);
    for (uint32_t i = 0; i < many.size(); ++i)
        many[i] = i + 1;
    std::vector<uint8_t> invalidBlock = {0xFF, 0xFF, 0xFF};  // block type 3 is reserved
    struct Case {
        const char* what;
        std::string data;
        std::vector<uint32_t> want;
    };
    const Case cases[] = {
        {"exact", "mData = '" + PackedTiles({1, 2, 3, 0x80000004}) + "'", {1, 2, 3, 0x80000004}},
        {"beyond the grid stops at its end", "mData = '" + PackedTiles(many) + "'", {1, 2, 3, 4}},
        {"short data fills the leading tiles", "mData = '" + PackedTiles({7, 8}) + "'", {7, 8, 0, 0}},
        {"missing", "", {0, 0, 0, 0}},
        {"not a string", "mData = 5", {0, 0, 0, 0}},
        {"not base64", "mData = '@@@@!!!!'", {0, 0, 0, 0}},
        {"an invalid deflate block", "mData = '" + Base64Of(invalidBlock) + "'", {0, 0, 0, 0}},
    };
    // Each case starts from a fresh 2 x 2 grid with 99 in its first tile, so every row also shows
    // that the old tile is replaced.
    for (const Case& c : cases) {
        StrongRef<DIVAGrid> grid(new DIVAGrid);
        grid->SetSize(2, 2, 1, 1, 0, 0, 1, 1);
        grid->SetTile({0, 0}, 99);
        Deserialize(*grid.Get(), fields + c.data);
        EXPECT_EQ(TilesOf(*grid.Get()), c.want) << c.what;
    }

    // Without a size the text is not looked at; the old tiles are gone.
    StrongRef<DIVAGrid> grid(new DIVAGrid);
    grid->SetSize(2, 2, 1, 1, 0, 0, 1, 1);
    // A negative mWidth leaves width 0, and the data is skipped even though it is valid.
    Deserialize(*grid.Get(), "mWidth = -4, mData = '" + PackedTiles({1, 2}) + "'");
    EXPECT_EQ(grid->Width(), 0);
    EXPECT_EQ(grid->TileCount(), 0u);
}

TEST_F(DIVAGridTest, SizesWhoseTilesDoNotFitLeaveNoTiles)
{
    StrongRef<DIVAGrid> grid(new DIVAGrid);
    ASSERT_EQ(RunOn(grid.Get(), "g:setSize(3, 2)"), "");
    EXPECT_EQ(grid->TileCount(), 6u);
    // 65536 x 65536 is 2^32 tiles and 100000 x 100000 is 10^10, both past 32 bits; a width of -1
    // and two sides of 4294967295 also leave no tiles.
    for (const char* call : {"g:setSize(65536, 65536)", "g:setSize(-1, 7)", "g:setSize(4294967295, 4294967295)",
                             "g:initRectGrid(100000, 100000)"}) {
        ASSERT_EQ(RunOn(grid.Get(), call), "") << call;
        EXPECT_EQ(grid->TileCount(), 0u) << call;
        // With no tiles, setTile does nothing and getTile answers 0, even far outside the grid,
        // without a Lua error.
        ASSERT_EQ(RunOn(grid.Get(), R"(
            g:setTile(1, 1, 5)
            assert(g:getTile(1, 1) == 0)
            assert(g:getTile(65536, 65536) == 0))"),
                  "")
            << call;
    }
}
