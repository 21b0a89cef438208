// Props drawing a grid of tiles through a tile deck: the colours of a tile
// map read back, the cells a view reaches (vertex capture), one cell by its
// address, wrapped tiles of repeating grids, grids without cells, and a deck
// whose draw drops what the cell walk reads.

#include <gtest/gtest.h>

#include "core/ScriptRuntime.h"
#include "scene/DIVAGrid.h"
#include "scene/DIVAProp.h"
#include "scene/DIVATileDeck2D.h"
#include "support/SceneDrawTest.h"

namespace {

class PropGridDrawTest : public SceneDrawTest {
public:
    void SetUp() override
    {
        SceneDrawTest::SetUp();
        // Red, green, blue, white: items 1 to 4 of a 4 x 1 tile deck.
        SetGlobalObject("sheet", new PixelTexture(4, 1, {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF}));
        ASSERT_EQ(Run("d = DIVATileDeck2D.new(); d:setSize(4, 1); d:setTexture(sheet)\n"
                      "g = DIVAGrid.new()\n"
                      "p = DIVAProp.new(); p:setDeck(d); p:setGrid(g); DIVARenderMgr.setRenderTable({ p })"),
                  "");
        prop = GlobalObject<DIVAProp>("p");
        grid = GlobalObject<DIVAGrid>("g");
    }

    // The batch after the prop drew `index` under the identity view.
    size_t QuadsDrawn(int32_t index = -1)
    {
        prop->BringUpToDate();
        BeginFrame();
        prop->Draw(index);
        return QuadCount();
    }

    DIVAProp* prop = nullptr;
    DIVAGrid* grid = nullptr;
};

// Draws one quad per call, and on its first call drops the prop's deck and
// grid, which nothing else holds, and collects garbage.
class DroppingDeck : public Deck {
public:
    explicit DroppingDeck(DIVAProp* prop) : prop_(prop) { DeclareTypeRecord<DroppingDeck, Deck>(this); }
    AxisAlignedBox GetAllItemsBounds() override { return ComputeItemBounds(0); }
    AxisAlignedBox ComputeItemBounds(uint32_t) override
    {
        AxisAlignedBox box;
        box.min = Vec3{-0.5f, -0.5f, 0.0f};
        box.max = Vec3{0.5f, 0.5f, 0.0f};
        return box;
    }
    void DrawItem(uint32_t, float, float, float, float, float, float) override
    {
        if (draws++ == 0) {
            prop_->SetDeck(nullptr);
            prop_->SetGrid(nullptr);
            lua_gc(Registry<ScriptRuntime>()->MainState(), LUA_GCCOLLECT, 0);
        }
    }
    static inline int draws = 0;

private:
    DIVAProp* prop_;
};

}  // namespace

// A 4 x 4 checkerboard of cells half a unit wide from (-1, -1): 4 pixels a cell.
TEST_F(PropGridDrawTest, ATileMapShowsTheColoursOfItsTiles)
{
    ASSERT_EQ(Run("g:initRectGrid(4, 4, 0.5, 0.5); p:setLoc(-1, -1)\n"
                  "for y = 1, 4 do for x = 1, 4 do g:setTile(x, y, (x + y) % 2 == 0 and 1 or 2) end end\n"
                  "g:setTile(4, 4, 3); g:setTile(1, 4, 0); g:setTile(4, 1, DIVAGrid.TILE_HIDE + 4)"),
              "");
    Frame();
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            Rgb want = (x + y) % 2 == 0 ? kRed : kGreen;
            if (x == 3 && y == 3)
                want = kBlue;
            else if ((x == 0 && y == 3) || (x == 3 && y == 0))
                want = kBlack;  // an empty and a hidden tile
            ExpectPixels("cell " + std::to_string(x) + ", " + std::to_string(y),
                         {{{x * 4 + 1, y * 4 + 1}, want}, {{x * 4 + 2, y * 4 + 3}, want}});
        }
    }
}

// The identity view sees model x and y from -1 to 1 around the prop's origin.
TEST_F(PropGridDrawTest, OnlyCellsInViewAndThePadOfTheDecksItemsAreDrawn)
{
    grid->InitRectGrid(1000, 1000, 1.0f, 1.0f, 0.0f, 0.0f);
    for (int32_t y = 0; y < 1000; ++y)
        for (int32_t x = 0; x < 1000; ++x)
            grid->SetTile({x, y}, 1);
    const struct {
        const char* setup;
        size_t quads;
    } rows[] = {
        {"p:setLoc(-500, -500)", 9},                 // cells 499 to 501 on both axes
        {"d:setRect(-1, -1, 1, 1)", 25},             // items twice a cell: one cell of pad all round
        {"d:setRect(-0.5, -0.5, 0.5, 0.5); p:setLoc(1, 1)", 1},  // only the corner cell (0, 0)
        {"p:setLoc(-999.5, -500)", 6},               // columns 998 to 1000, the last one past the grid
        {"p:setLoc(5, 5)", 1},                       // clamped to the corner cell, out of view
        {"p:setLoc(-500, -500); p:setScl(100, 100)", 4},  // model x and y from 499.99 to 500.01
    };
    for (const auto& row : rows) {
        ASSERT_EQ(Run(row.setup), "") << row.setup;
        EXPECT_EQ(QuadsDrawn(), row.quads) << row.setup;
    }
}

TEST_F(PropGridDrawTest, AnIndexDrawsExactlyOneCell)
{
    ASSERT_EQ(Run("g:initRectGrid(4, 4, 0.5, 0.5); for y = 1, 4 do g:setRow(y, 1, 2, 3, 4) end"), "");
    for (int32_t index : {0, 5, 15, 21}) {
        ASSERT_EQ(QuadsDrawn(index), 1u) << index;
        const std::vector<CapturedVertex> v = Vertices();
        const int32_t cell = index % 16;
        const float x = float(cell % 4) * 0.5f, y = float(cell / 4) * 0.5f;
        EXPECT_FLOAT_EQ(Corner(v, 0, 3).x, x) << index;
        EXPECT_FLOAT_EQ(Corner(v, 0, 3).y, y) << index;
        EXPECT_FLOAT_EQ(Corner(v, 0, 1).x, x + 0.5f) << index;
        EXPECT_FLOAT_EQ(Corner(v, 0, 0).u, float(cell % 4) * 0.25f) << index << ": the cell's tile";
    }
}

// A 2 x 2 grid of red, green / blue, white at the origin, cells half a unit:
// the view reaches cells -2 to 2 on both axes (the edge at 1 counts).
TEST_F(PropGridDrawTest, ARepeatingGridDrawsWrappedTilesBeyondItsEdges)
{
    ASSERT_EQ(Run("g:initRectGrid(2, 2, 0.5, 0.5); g:setRow(1, 1, 2); g:setRow(2, 3, 4)"), "");
    EXPECT_EQ(QuadsDrawn(), 4u) << "without repeat, the grid's own cells";
    ASSERT_EQ(Run("g:setRepeat(true)"), "");
    EXPECT_EQ(QuadsDrawn(), 25u);
    Frame();
    ExpectPixels("repeated", {{{9, 9}, kRed},
                              {{13, 9}, kGreen},
                              {{9, 13}, kBlue},
                              {{13, 13}, kWhite},
                              {{1, 1}, kRed},
                              {{5, 1}, kGreen},
                              {{6, 6}, kWhite},
                              {{1, 13}, kBlue}});
    ASSERT_EQ(Run("g:setRepeat(true, false)"), "");
    EXPECT_EQ(QuadsDrawn(), 10u) << "repeated along x only";
}

TEST_F(PropGridDrawTest, AGridWithoutCellsDrawsNothing)
{
    for (const char* setup : {"", "g:setRepeat(true)", "g:setSize(0, 4)", "g:setSize(4, 0, 1, 1)", "g:setSize(-1, -1)",
                              "g:setSize(4, 4, 0, 0)", "g:setSize(4, 4, 0 / 0, 1)"}) {
        ASSERT_EQ(Run(setup), "") << setup;
        if (!grid->HasCells())
            grid->SetTile({0, 0}, 1);
        else
            ASSERT_EQ(Run("for y = 1, 4 do g:setRow(y, 1, 1, 1, 1) end"), "");
        EXPECT_EQ(QuadsDrawn(), 0u) << setup;
        if (!grid->HasCells())
            EXPECT_EQ(QuadsDrawn(3), 0u) << setup;
    }
}

TEST_F(PropGridDrawTest, ADeckDroppingTheDeckAndGridMidWalkFreesNothingTheWalkReads)
{
    prop->SetGrid(nullptr);
    prop->SetDeck(nullptr);
    {
        StrongRef<DIVAGrid> fresh(new DIVAGrid);
        fresh->InitRectGrid(2, 2, 0.5f, 0.5f, 0.0f, 0.0f);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 2; ++x)
                fresh->SetTile({x, y}, 1);
        prop->SetGrid(fresh.Get());
        StrongRef<DroppingDeck> deck(new DroppingDeck(prop));
        prop->SetDeck(deck.Get());
    }
    DroppingDeck::draws = 0;
    prop->BringUpToDate();
    prop->Draw(-1);
    EXPECT_EQ(DroppingDeck::draws, 4) << "the walk ends with the deck it started with";
    EXPECT_EQ(prop->GetDeck(), nullptr);
    EXPECT_EQ(prop->Grid(), nullptr);
}

// In a layer showing 16 x 16 units on the 16 x 16 frame (world origin at
// pixel 8, 8): cells of 4 units, repeated, panned by the camera; without
// repeat, the frame of the grid decides whether the layer draws the prop.
TEST_F(PropGridDrawTest, ALayerDrawsTheCellsItsCameraSees)
{
    ASSERT_EQ(Run("viewport = DIVAViewport.new(); viewport:setSize(16, 16); viewport:setScale(16, 16)\n"
                  "camera = DIVACamera.new(); camera:setOrtho(); camera:setLoc(0, 0, 100)\n"
                  "layer = DIVALayer.new(); layer:setViewport(viewport); layer:setCamera(camera)\n"
                  "g:initRectGrid(2, 2, 4, 4); g:setRow(1, 1, 2); g:setRow(2, 3, 4); g:setRepeat(true)\n"
                  "layer:insertProp(p); DIVARenderMgr.setRenderTable({ layer })"),
              "");
    Frame();
    ExpectPixels("camera at 0", {{{9, 9}, kRed}, {{13, 9}, kGreen}, {{9, 13}, kBlue}, {{5, 5}, kWhite},
                                 {{1, 1}, kRed}});
    ASSERT_EQ(Run("camera:setLoc(4, 0, 100)"), "");
    Frame();
    ExpectPixels("camera at 4", {{{9, 9}, kGreen}, {{13, 9}, kRed}, {{5, 9}, kRed}});
    ASSERT_EQ(Run("g:setRepeat(false); p:forceUpdate(); camera:setLoc(20, 0, 100)"), "");
    Frame();
    ExpectPixels("grid out of view", {{{9, 9}, kBlack}, {{1, 1}, kBlack}});
    ASSERT_EQ(Run("camera:setLoc(4, 4, 100)"), "");
    Frame();
    ExpectPixels("the grid's frame in view", {{{5, 5}, kRed}, {{9, 9}, kWhite}, {{13, 13}, kBlack}});
}
