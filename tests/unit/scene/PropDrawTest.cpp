// Props in the render table drawing quad decks for real in the headless
// context, read back as pixels after one update and one render. Decks draw
// with their default built-in program unless a test sets a shader. The frame is 16 x 16 pixels and
// the projection the identity, so one world unit is 8 pixels and a new
// sprite covers pixels 4 to 11 on both axes (rows counted from the bottom).

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "gfx/DIVAGfxDevice.h"
#include "gfx/DIVAShaderMgr.h"
#include "support/ImageFixtures.h"
#include "support/SceneDrawTest.h"
#include "support/TempDir.h"

namespace {

class PropDrawTest : public SceneDrawTest {
public:
    void SetUp() override
    {
        SceneDrawTest::SetUp();
        // Red, green on the top row; blue, white below.
        SetGlobalObject("quadrants", new PixelTexture(2, 2, {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF}));
        SetGlobalObject("white", new PixelTexture(1, 1, {0xFFFFFFFF}));
    }

    // Runs the script, draws a frame and compares each listed pixel.
    void ExpectFrame(const std::string& script, std::initializer_list<std::pair<std::array<int, 2>, Rgb>> pixels)
    {
        ASSERT_EQ(Run(script), "") << script;
        Frame();
        ExpectPixels(script, pixels);
    }
};

}  // namespace

TEST_F(PropDrawTest, NewPropDrawsItemOneAtItsOriginWithTheDefaultState)
{
    ExpectFrame("d = DIVAGfxQuad2D.new(); d:setTexture(quadrants)\n"
                "p = DIVAProp.new(); p:setDeck(d); DIVARenderMgr.setRenderTable({ p })",
                {{{4, 11}, kRed}, {{11, 11}, kGreen}, {{4, 4}, kBlue}, {{11, 4}, kWhite},
                 {{3, 8}, kBlack}, {{12, 8}, kBlack}, {{8, 3}, kBlack}, {{8, 12}, kBlack}});
    EXPECT_EQ(device->currentShader, Registry<DIVAShaderMgr>()->GetShader(0)) << "the decks' default program";
    EXPECT_FALSE(device->depthMask) << "depth mask off";
    EXPECT_EQ(device->cullMode, 0u);
    EXPECT_EQ(device->depthFunc, 0u);
    EXPECT_EQ(device->blendFactors, (BlendFactors{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}));
}

TEST_F(PropDrawTest, MovingTurningAndScalingMoveThePixels)
{
    ASSERT_EQ(Run("d = DIVAGfxQuad2D.new(); d:setTexture(quadrants)\n"
                  "p = DIVAProp.new(); p:setDeck(d); DIVARenderMgr.setRenderTable({ p })"),
              "");
    ExpectFrame("p:setLoc(0.25, -0.5)", {{{6, 7}, kRed}, {{13, 0}, kWhite}, {{5, 4}, kBlack}});
    ExpectFrame("p:setLoc(0, 0); p:setRot(0, 0, 90)", {{{4, 4}, kRed}, {{4, 11}, kGreen}, {{11, 11}, kWhite}});
    ExpectFrame("p:setRot(0, 0, 0); p:setScl(0.5, 2)",
                {{{6, 15}, kRed}, {{9, 0}, kWhite}, {{5, 8}, kBlack}, {{10, 8}, kBlack}});
}

TEST_F(PropDrawTest, ParentsMoveAndColourTheirChildren)
{
    ASSERT_EQ(Run("d = DIVAGfxQuad2D.new(); d:setTexture(quadrants)\n"
                  "parent = DIVAProp.new(); child = DIVAProp.new(); child:setDeck(d); child:setParent(parent)\n"
                  "DIVARenderMgr.setRenderTable({ child })"),
              "");
    ExpectFrame("parent:setLoc(0.5, 0.5)", {{{8, 15}, kRed}, {{15, 8}, kWhite}, {{7, 7}, kBlack}});
    // The final colour is the child's times the parent's.
    ExpectFrame("parent:setLoc(0, 0); parent:setColor(0.5, 1, 1); child:setColor(1, 0.5, 1)",
                {{{11, 4}, {128, 128, 255}}, {{4, 4}, {0, 0, 255}}});
    // A hidden parent hides the child through ATTR_VISIBLE.
    ExpectFrame("parent:setVisible(false)", {{{11, 4}, kBlack}});
}

TEST_F(PropDrawTest, BlendModesCombineWithTheFrame)
{
    ASSERT_EQ(Run("DIVAGfxDevice.setClearColor(0.5, 0.5, 0.5, 1)\n"
                  "d = DIVAGfxQuad2D.new(); d:setTexture(white)\n"
                  "p = DIVAProp.new(); p:setDeck(d); p:setColor(1, 0, 0, 0.5); DIVARenderMgr.setRenderTable({ p })"),
              "");
    struct Case {
        const char* blend;
        Rgb color;
    } cases[] = {
        {"p:setBlendMode()", {255, 64, 64}},                          // src + dst (1 - src alpha)
        {"p:setBlendMode(DIVAProp.BLEND_ADD)", {255, 128, 128}},      // src alpha + dst
        {"p:setBlendMode(DIVAProp.BLEND_MULTIPLY)", {128, 0, 0}},     // src x dst
        {"p:setBlendMode(DIVAProp.GL_ZERO, DIVAProp.GL_ONE)", {128, 128, 128}},
    };
    for (const Case& c : cases)
        ExpectFrame(c.blend, {{{8, 8}, c.color}, {{1, 1}, {128, 128, 128}}});
}

TEST_F(PropDrawTest, SpriteSheetsDrawTheChosenItemWrappedByTheItemCount)
{
    ASSERT_EQ(Run("d = DIVAGfxQuadDeck2D.new(); d:setTexture(quadrants); d:reserve(3)\n"
                  "d:setUVRect(1, 0, 0, 0.5, 0.5); d:setUVRect(2, 0.5, 0, 1, 0.5); d:setUVRect(3, 0, 0.5, 0.5, 1)\n"
                  "p = DIVAProp.new(); p:setDeck(d); DIVARenderMgr.setRenderTable({ p })"),
              "");
    struct Case {
        const char* index;
        Rgb color;
    } cases[] = {
        {"p:setIndex(1)", kRed},  {"p:setIndex(2)", kGreen}, {"p:setIndex(3)", kBlue},
        {"p:setIndex(5)", kGreen}, {"p:setIndex(7)", kRed},
    };
    for (const Case& c : cases)
        ExpectFrame(c.index, {{{5, 5}, c.color}, {{10, 10}, c.color}, {{3, 3}, kBlack}});
}

TEST_F(PropDrawTest, IndexFlagsAndRemappersMirrorOrHideItems)
{
    ASSERT_EQ(Run("d = DIVAGfxQuadDeck2D.new(); d:setTexture(quadrants); d:reserve(3)\n"
                  "p = DIVAProp.new(); p:setDeck(d); DIVARenderMgr.setRenderTable({ p })"),
              "");
    ExpectFrame("p:setIndex(0x20000001)", {{{4, 11}, kGreen}, {{11, 11}, kRed}, {{4, 4}, kWhite}});
    ExpectFrame("p:setIndex(0x40000001)", {{{4, 11}, kBlue}, {{11, 4}, kGreen}});
    ExpectFrame("p:setIndex(0x80000001)", {{{4, 11}, kBlack}, {{8, 8}, kBlack}});

    // Item 3 is the left half of the quad showing the left texels, so that
    // its mirror lies in the right half.
    ASSERT_EQ(Run("d:setRect(3, -0.5, -0.5, 0, 0.5); d:setUVRect(3, 0, 1, 0.5, 0)\n"
                  "r = DIVADeckRemapper.new(); r:reserve(4); r:setRemap(2, 0x20000003); p:setRemapper(r)"),
              "");
    ExpectFrame("p:setIndex(3)", {{{5, 10}, kRed}, {{5, 5}, kBlue}, {{10, 10}, kBlack}});
    ExpectFrame("p:setIndex(2)", {{{5, 10}, kBlack}, {{10, 10}, kRed}, {{10, 5}, kBlue}});
    ExpectFrame("p:setIndex(0x20000002)", {{{5, 10}, kRed}, {{10, 10}, kBlack}});
    ExpectFrame("p:setIndex(0x80000002)", {{{5, 10}, kBlack}, {{10, 10}, kBlack}});
}

TEST_F(PropDrawTest, NaNInfinitiesAndHugeIndicesDrawNothing)
{
    ASSERT_EQ(Run("d = DIVAGfxQuad2D.new(); d:setTexture(white)\n"
                  "p = DIVAProp.new(); p:setDeck(d); DIVARenderMgr.setRenderTable({ p })"),
              "");
    for (const char* index : {"0/0", "1/0", "-1/0", "1e30", "0"})
        ExpectFrame(std::string("p:setIndex(") + index + ")", {{{8, 8}, kBlack}});
    ExpectFrame("p:setIndex(2^32 + 1)", {{{8, 8}, kWhite}});
}

TEST_F(PropDrawTest, QuadListsDrawTheirPairsAndNothingOutsideTheArrays)
{
    // Quad i sits in its own pixel columns 3.2 i to 3.2 i + 2; pair i shows quad i.
    ASSERT_EQ(Run("d = DIVAGfxQuadListDeck2D.new(); d:setTexture(white)\n"
                  "d:reserveLists(2); d:reservePairs(5); d:reserveQuads(5); d:reserveUVQuads(1)\n"
                  "d:setUVRect(1, 0, 0, 1, 1)\n"
                  "for i = 1, 5 do local x = -1 + 0.4 * (i - 1); d:setRect(i, x, -1, x + 0.25, 1); d:setPair(i, 1, i) end\n"
                  "p = DIVAProp.new(); p:setDeck(d); DIVARenderMgr.setRenderTable({ p })"),
              "");
    ExpectFrame("d:setList(1, 4, 3)",
                {{{1, 8}, kWhite}, {{4, 8}, kBlack}, {{7, 8}, kBlack}, {{10, 8}, kWhite}, {{13, 8}, kWhite}});
    ExpectFrame("p:setIndex(2)", {{{1, 8}, kBlack}, {{10, 8}, kBlack}, {{13, 8}, kBlack}});
    // After smaller reserves the pairs name quads past the arrays: skipped.
    ExpectFrame("p:setIndex(1); d:reserveQuads(3)", {{{1, 8}, kBlack}, {{10, 8}, kBlack}, {{13, 8}, kBlack}});
    ExpectFrame("d:setRect(1, -1, -1, -0.75, 1)", {{{1, 8}, kWhite}, {{10, 8}, kBlack}});
    ExpectFrame("d:reserveUVQuads(0)", {{{1, 8}, kBlack}});
    ExpectFrame("d:reserveUVQuads(1); d:reserveLists(1)", {{{1, 8}, kBlack}});
}

TEST_F(PropDrawTest, ThePropsTextureAndUVTransformApplyToTheDecksItems)
{
    TempDir temp;
    PngFixture green;
    green.width = green.height = 1;
    green.samples = {0, 255, 0, 255};
    const Bytes png = EncodePng(green);
    temp.WriteFile("green.png", std::string(png.begin(), png.end()));
    lua_pushstring(L(), (temp / "green.png").c_str());
    lua_setglobal(L(), "path");

    ASSERT_EQ(Run("d = DIVAGfxQuad2D.new(); d:setTexture(quadrants)\n"
                  "p = DIVAProp.new(); p:setDeck(d); DIVARenderMgr.setRenderTable({ p })"),
              "");
    ExpectFrame("local t = p:setTexture(path); assert(t:getClassName() == 'DIVATexture' and t:getSize() == 1)",
                {{{4, 11}, kGreen}, {{11, 4}, kGreen}});
    ExpectFrame("assert(select('#', p:setTexture(nil)) == 0)", {{{4, 11}, kRed}, {{11, 4}, kWhite}});
    // A UV transform moves the texture under the quad: half a texture left.
    ExpectFrame("t = DIVATransform.new(); t:setLoc(0.5, 0); p:setUVTransform(t)",
                {{{4, 11}, kGreen}, {{11, 11}, kGreen}, {{4, 4}, kWhite}});
    ExpectFrame("p:setUVTransform(nil)", {{{4, 11}, kRed}});
}

// The linked shader wins over the prop's, the prop's over the deck's.
TEST_F(PropDrawTest, ShadersAreChosenLinkedThenPropThenDeck)
{
    std::vector<StrongRef<DIVAShader>> shaders;
    for (auto [name, rgb] : {std::pair{"red", "1.0, 0.0, 0.0"}, {"green", "0.0, 1.0, 0.0"}, {"blue", "0.0, 0.0, 1.0"}}) {
        shaders.push_back(
            MakeShader(test_glsl::kPassVertex, std::string("void main() { gl_FragColor = vec4(") + rgb + ", 1.0); }\n"));
        SetGlobalObject(name, shaders.back().Get());
    }
    ASSERT_EQ(Run("d = DIVAGfxQuad2D.new(); d:setTexture(white); d:setShader(red)\n"
                  "p = DIVAProp.new(); p:setDeck(d); DIVARenderMgr.setRenderTable({ p })"),
              "");
    ExpectFrame("", {{{8, 8}, kRed}});
    ExpectFrame("p:setShader(green)", {{{8, 8}, kGreen}});
    ExpectFrame("p:setShader(blue, true)", {{{8, 8}, kBlue}});
    ExpectFrame("p:setShader(nil, true)", {{{8, 8}, kGreen}});
    // A parent's linked shader reaches the child through ATTR_SHADER.
    ExpectFrame("parent = DIVAProp.new(); parent:setShader(red, true); p:setParent(parent)", {{{8, 8}, kRed}});
    ExpectFrame("p:setShader(nil)", {{{8, 8}, kRed}});
}
