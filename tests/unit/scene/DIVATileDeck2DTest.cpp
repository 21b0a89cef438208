// Tile sheets drawn into the batch and read back: the UVs of each item, the
// half-cell shift of staggered odd rows, positions with and without a shader
// of the deck's own, grids without cells, and the texture through
// serialisation.

#include <gtest/gtest.h>

#include "data/DIVASerializer.h"
#include "scene/DIVATileDeck2D.h"
#include "support/SceneDrawTest.h"

namespace {

// Eight solid tiles of one pixel each, four by two: red, green, blue, white
// on the first row (v from 0 to 0.5), yellow, cyan, magenta, grey below.
GpuTexture* NewTileSheet()
{
    return new PixelTexture(4, 2,
                            {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF, 0xFF00FFFF, 0xFFFFFF00, 0xFFFF00FF,
                             0xFF808080});
}

class TileDeckTest : public SceneDrawTest {
public:
    void SetUp() override
    {
        SceneDrawTest::SetUp();
        deck = StrongRef<DIVATileDeck2D>(new DIVATileDeck2D);
        SetGlobalObject("d", deck.Get());
    }

    // The batch after drawing one index word with the identity matrices.
    std::vector<CapturedVertex> DrawWord(uint32_t word)
    {
        BeginFrame();
        deck->Draw(word, nullptr, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f);
        return Vertices();
    }

    StrongRef<DIVATileDeck2D> deck;
};

}  // namespace

TEST_F(TileDeckTest, ItemsSampleTheirTileAndStaggeredOddRowsShiftByHalfACell)
{
    const struct {
        const char* setup;
        uint32_t word;
        float u0, v0, u1, v1;  // corner 0 (top left) and corner 2 (bottom right)
    } rows[] = {
        {"d:setSize(4, 2)", 6, 0.25f, 0.5f, 0.5f, 1.0f},
        {"d:setSize(4, 2)", 1, 0.0f, 0.0f, 0.25f, 0.5f},
        {"d:setSize(4, 2)", 9, 0.0f, 0.0f, 0.25f, 0.5f},  // wraps
        {"d:setSize(4, 2)", 0x20000004, 0.75f, 0.0f, 1.0f, 0.5f},  // a flip mirrors positions, not UVs
        {"d:setSize(4, 2, 0.25, 0.5, 0.125, 0, 0.125, 0.25)", 2, 0.375f, 0.0f, 0.5f, 0.25f},
        {"d:setSize(4, 2); d:setShape(DIVATileDeck2D.HEX_SHAPE)", 6, 0.375f, 0.5f, 0.625f, 1.0f},
        {"d:setSize(4, 2); d:setShape(DIVATileDeck2D.DIAMOND_SHAPE)", 5, 0.125f, 0.5f, 0.375f, 1.0f},
        {"d:setSize(4, 2); d:setShape(DIVATileDeck2D.DIAMOND_SHAPE)", 2, 0.25f, 0.0f, 0.5f, 0.5f},
        {"d:setSize(4, 2); d:setShape(DIVATileDeck2D.OBLIQUE_SHAPE)", 6, 0.25f, 0.5f, 0.5f, 1.0f},
        // A UV quad of the tile's left half.
        {"d:setSize(4, 2); d:setShape(0); d:setUVRect(-0.5, -0.5, 0, 0.5)", 6, 0.25f, 0.5f, 0.375f, 1.0f},
    };
    for (const auto& row : rows) {
        const std::string what = std::string(row.setup) + ", word " + std::to_string(row.word);
        ASSERT_EQ(Run(row.setup), "") << what;
        const std::vector<CapturedVertex> v = DrawWord(row.word);
        ASSERT_EQ(v.size(), 6u) << what;
        EXPECT_FLOAT_EQ(Corner(v, 0, 0).u, row.u0) << what;
        EXPECT_FLOAT_EQ(Corner(v, 0, 0).v, row.v0) << what;
        EXPECT_FLOAT_EQ(Corner(v, 0, 2).u, row.u1) << what;
        EXPECT_FLOAT_EQ(Corner(v, 0, 2).v, row.v1) << what;
    }
    // Positions are the deck's quad, x mirrored by the flip of the fourth row.
    std::vector<CapturedVertex> v = DrawWord(6);
    EXPECT_EQ(Corner(v, 0, 0).x, -0.5f);
    EXPECT_EQ(Corner(v, 0, 0).y, 0.5f);
    v = DrawWord(0x20000006);
    EXPECT_EQ(Corner(v, 0, 0).x, 0.5f);
}

TEST_F(TileDeckTest, ADeckWithItsOwnShaderWritesWorldSpacePositions)
{
    ASSERT_EQ(Run("d:setSize(4, 2)"), "");
    Matrix4x4 world, view;
    world.MakeTranslation2D(2.0f, 0.0f);
    view.MakeIdentity();
    view.m[0] = view.m[5] = 0.5f;
    device->StoreVertexMatrix(MATRIX_WORLD, world);
    device->StoreVertexMatrix(MATRIX_VIEW, view);

    std::vector<CapturedVertex> v = DrawWord(1);
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(Corner(v, 0, 0).x, 0.75f) << "world, view and projection on the CPU";
    EXPECT_FLOAT_EQ(Corner(v, 0, 0).y, 0.25f);

    StrongRef<DIVAShader> shader = MakeShader(test_glsl::kWorldVertex, test_glsl::kColorFragment);
    deck->SetShader(shader.Get());
    v = DrawWord(1);
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(Corner(v, 0, 0).x, 1.5f) << "the world matrix only";
    EXPECT_FLOAT_EQ(Corner(v, 0, 0).y, 0.5f);
    EXPECT_EQ(device->cpuStageCount, 1u);
}

TEST_F(TileDeckTest, AGridWithoutCellsDrawsNothing)
{
    for (const char* setup : {"", "d:setSize(0, 2)", "d:setSize(4, 0)", "d:setSize(-1, -1)", "d:setSize(0x80000000, 2)"}) {
        ASSERT_EQ(Run(setup), "") << setup;
        for (uint32_t word : {1u, 6u, 0x0FFFFFFFu})
            EXPECT_EQ(DrawWord(word).size(), 0u) << setup << ", word " << word;
    }
    ASSERT_EQ(Run("d:setSize(0, 2); local w, h = d:getCellSize(); assert(w == 1 / 0 and h == 0.5)"), "");
}

// Drawn by a prop scaled over the whole frame.
TEST_F(TileDeckTest, APropShowsTheColourOfItsTile)
{
    SetGlobalObject("sheet", NewTileSheet());
    ASSERT_EQ(Run("d:setSize(4, 2); d:setTexture(sheet)\n"
                  "p = DIVAProp.new(); p:setDeck(d); p:setScl(2, 2); DIVARenderMgr.setRenderTable({ p })"),
              "");
    const struct {
        uint32_t index;
        Rgb color;
    } rows[] = {{1, {255, 0, 0}}, {3, {0, 0, 255}}, {6, {0, 255, 255}}, {8, {128, 128, 128}}, {13, {255, 255, 0}}};
    for (const auto& row : rows) {
        ASSERT_EQ(Run("p:setIndex(" + std::to_string(row.index) + ")"), "");
        Frame();
        ExpectPixels("index " + std::to_string(row.index),
                     {{{1, 1}, row.color}, {{8, 8}, row.color}, {{14, 14}, row.color}});
    }
}

TEST_F(TileDeckTest, TheTextureAndGridSurviveSerialisation)
{
    ASSERT_EQ(Run("t = DIVATexture.new(); d:setTexture(t); d:setSize(4, 2); d:setShape(DIVATileDeck2D.HEX_SHAPE)\n"
                  "local text = DIVASerializer.serializeToString({ d, t })\n"
                  "assert(string.find(text, 'mTexture'), text)\n"
                  "copy = loadstring(text)()\n"
                  "d2, t2 = copy[1], copy[2]\n"
                  "assert(d2 ~= d and d2:getClassName() == 'DIVATileDeck2D' and t2 ~= t)\n"
                  "local w, h = d2:getSize(); assert(w == 4 and h == 2)\n"
                  "bare = loadstring(DIVASerializer.serializeToString(DIVATileDeck2D.new()))()"),
              "");
    auto* copy = GlobalObject<DIVATileDeck2D>("d2");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Texture(), GlobalObject<GpuTexture>("t2"));
    EXPECT_EQ(copy->Shape(), DIVAGridSpace::HEX_SHAPE);
    EXPECT_EQ(GlobalObject<DIVATileDeck2D>("bare")->Texture(), nullptr);
}
