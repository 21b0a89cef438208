// Uniform sets: their lists read natively after script calls, and props that
// apply them by name to the program they draw with, read back as pixels.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "gfx/DIVAShaderMgr.h"
#include "gfx/QORVShaderUniforms.h"
#include "rez/REZ.h"
#include "scene/DIVAProp.h"
#include "sim/AttributeOp.h"
#include "support/DeviceGlTest.h"
#include "support/EngineFixture.h"
#include "support/StdoutCapture.h"

namespace {

// Keeps the order the list holds its entries in, so a test can check position as well as
// membership, for example that setting 'a' a second time leaves it first.
template <class T>
std::vector<std::string> Names(const QORVShaderUniforms::List<T>& list)
{
    std::vector<std::string> names;
    for (const auto& entry : list.Entries())
        names.push_back(entry.name);
    return names;
}

}  // namespace

class ShaderUniformsTest : public EngineTest {
public:
    // Each call runs the script against a new set bound to the global u, so nothing carries over
    // from earlier calls; a non-empty Run result fails the check with the script attached, and the
    // returned pointer is whatever u holds once the script ends.
    QORVShaderUniforms* Set(const std::string& script)
    {
        EXPECT_EQ(Run("u = QORVShaderUniforms.new()\n" + script), "") << script;
        return GlobalObject<QORVShaderUniforms>("u");
    }
};

TEST_F(ShaderUniformsTest, ValuesAreStoredByNameAndMissingOnesRemove)
{
    // A colour given three components is stored with alpha 1, as the expected {1, 0, 0, 1} shows.
    QORVShaderUniforms* u = Set("u:setUniformColor('Modulate', 1, 0, 0)");
    ASSERT_NE(u->vec4s.Find("Modulate"), nullptr);
    EXPECT_EQ(std::vector<float>(u->vec4s.Find("Modulate")->v, u->vec4s.Find("Modulate")->v + 4),
              (std::vector<float>{1, 0, 0, 1}));

    // The sixteen arguments are read four at a time, and each group of four becomes a column of
    // the stored array: stored element 1 is argument 5 and stored element 4 is argument 2.
    u = Set("u:setUniformMat4x4('m', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16)");
    ASSERT_NE(u->mat4s.Find("m"), nullptr);
    EXPECT_EQ(std::vector<float>(u->mat4s.Find("m")->m, u->mat4s.Find("m")->m + 16),
              (std::vector<float>{1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16}))
        << "the rows of the stored matrix";

    // Setting an existing name replaces its value in place instead of appending, so the list stays
    // a, b and a reads 3.
    u = Set("u:setUniformFloat('a', 1); u:setUniformFloat('b', 2); u:setUniformFloat('a', 3)");
    EXPECT_EQ(Names(u->floats), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(*u->floats.Find("a"), 3.0f) << "the last value in the first place";

    // Samplers and ints both hold integers but sit in separate lists, so 's' is found only among
    // the samplers.
    u = Set("u:setUniformSampler('s', 3); u:setUniformInt('i', -4); u:setUniformVector2('v', 1, 2)");
    EXPECT_EQ(*u->samplers.Find("s"), 3);
    EXPECT_EQ(*u->ints.Find("i"), -4);
    EXPECT_EQ(u->ints.Find("s"), nullptr) << "each type has its own list";
    EXPECT_EQ(u->vec2s.Find("v")->v[1], 2.0f);

    // Each row sets a value, then removes it: by a missing or non-number
    // argument, or by the sentinel.
    const struct {
        const char* set;
        const char* remove;
    } removals[] = {
        {"u:setUniformFloat('x', 1)", "u:setUniformFloat('x')"},
        {"u:setUniformFloat('x', 1)", "u:setUniformFloat('x', 3.4028235e38)"},
        {"u:setUniformFloat('x', 1)", "u:setUniformFloat('x', 'half')"},
        {"u:setUniformInt('x', 1)", "u:setUniformInt('x', 2147483647)"},
        {"u:setUniformSampler('x', 1)", "u:setUniformSampler('x')"},
        {"u:setUniformSampler('x', 1)", "u:setUniformSampler('x', 2147483647)"},
        {"u:setUniformVector2('x', 1, 2)", "u:setUniformVector2('x', 1, 3.4028235e38)"},
        {"u:setUniformVector3('x', 1, 2, 3)", "u:setUniformVector3('x', 1, 2)"},
        {"u:setUniformVector4('x', 1, 2, 3, 4)", "u:setUniformVector4('x', 1, 2, nil, 4)"},
        {"u:setUniformColor('x', 1, 1, 1)", "u:setUniformColor('x', 1, 1)"},
        {"u:setUniformMat4x4('x', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16)",
         "u:setUniformMat4x4('x', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15)"},
    };
    for (const auto& row : removals) {
        // 'keep' is set between the set and the remove, so a total of one entry shows that the
        // remove took only 'x' and did not empty the set.
        u = Set(std::string(row.set) + "; u:setUniformFloat('keep', 1); " + row.remove);
        // All seven lists are summed, so an 'x' left behind in any type is caught, for example a
        // Vector3 'x' that a two-argument call did not remove.
        const size_t left = u->floats.Entries().size() + u->ints.Entries().size() + u->samplers.Entries().size() +
                            u->vec2s.Entries().size() + u->vec3s.Entries().size() + u->vec4s.Entries().size() +
                            u->mat4s.Entries().size();
        EXPECT_EQ(left, 1u) << row.remove;
        EXPECT_NE(u->floats.Find("keep"), nullptr) << row.remove;
    }

    // clearUniforms empties the value lists but leaves the driver, which goes only when
    // setUniformDriver is given nil.
    u = Set("u:setUniformDriver(function() end); u:setUniformFloat('a', 1); u:clearUniforms()");
    EXPECT_TRUE(u->floats.Entries().empty());
    EXPECT_TRUE(u->HasDriver()) << "clearing keeps the driver";
    ASSERT_EQ(Run("u:setUniformDriver(nil)"), "");
    EXPECT_FALSE(u->HasDriver());
}

// getShaderUniforms makes the set on its first call and returns that same object afterwards. A
// given set replaces it, a child linked to the attribute takes the parent's set after forceUpdate,
// and after nil the prop hands out a set other than the old one.
TEST_F(ShaderUniformsTest, APropMakesItsSetOnceAndTakesOneGivenOrLinked)
{
    // Stdout is captured so the test can check that none of these calls printed a "not available"
    // message.
    StdoutCapture capture;
    ASSERT_EQ(Run("p = DIVAProp.new(); u = p:getShaderUniforms(); assert(rawequal(u, p:getShaderUniforms()))\n"
                  "other = QORVShaderUniforms.new(); p:setShaderUniforms(other)\n"
                  "assert(rawequal(p:getShaderUniforms(), other))\n"
                  "child = DIVAProp.new()\n"
                  "child:setAttrLink(DIVAProp.ATTR_SHADER_UNIFORMS, p, DIVAProp.ATTR_SHADER_UNIFORMS)\n"
                  "child:forceUpdate()\n"
                  "assert(rawequal(child:getShaderUniforms(), other), 'the linked set')\n"
                  "p:setShaderUniforms(nil); assert(not rawequal(p:getShaderUniforms(), other))"),
              "");
    const std::string printed = capture.Finish();
    EXPECT_EQ(printed.find("not available"), std::string::npos) << printed;

    DIVAProp* p = GlobalObject<DIVAProp>("p");
    QORVShaderUniforms* other = GlobalObject<QORVShaderUniforms>("other");
    // The same attribute driven natively: ATTR_OP_SET with an op carrying the set stores it, and
    // ATTR_OP_GET writes it back into an empty op.
    AttributeOp op;
    op.SetShaderUniforms(other);
    EXPECT_TRUE(p->HandleAttrOp(DIVAProp::MakeAttrId(DIVAProp::ATTR_SHADER_UNIFORMS), op, ATTR_OP_SET));
    EXPECT_EQ(p->ShaderUniforms(), other);
    AttributeOp get;
    EXPECT_TRUE(p->HandleAttrOp(DIVAProp::MakeAttrId(DIVAProp::ATTR_SHADER_UNIFORMS), get, ATTR_OP_GET));
    EXPECT_EQ(get.GetShaderUniforms(nullptr), other);
}

// Drawing -------------------------------------------------------------------------

namespace {

// A white sprite over pixels 4 to 11, drawn with the world-map program, which
// multiplies its colour by "darken".
constexpr const char* kWorldMapProp =
    "d = DIVAGfxQuad2D.new(); d:setTexture(white)\n"
    "p = DIVAProp.new(); p:setDeck(d); p:setShader(DIVAShaderMgr.getShader(DIVAShaderMgr.WORLD_MAP_SHADER))\n"
    "u = p:getShaderUniforms()\n"
    "DIVARenderMgr.setRenderTable({ p })\n";

class UniformDrawTest : public DeviceGlTest {
public:
    void SetUp() override
    {
        DeviceGlTest::SetUp();
        // The white texture is registered before the script runs, because kWorldMapProp reads the
        // global white.
        SetGlobalObject("white", new SolidTexture(0xFFFFFFFF));
        ASSERT_EQ(Run(kWorldMapProp), "");
    }

    // One update and one render; what the frame printed.
    std::string Frame()
    {
        // The update runs before the capture starts, so the returned text holds only what the
        // render printed.
        RunFramesOneStepEach(clock_, 1);
        StdoutCapture capture;
        REZRender();
        return capture.Finish();
    }

    int Grey()
    {
        // Pixel (8, 8) lies inside the sprite, which covers 4 to 11; red equal to green shows the
        // pixel is grey.
        const std::array<uint8_t, 4> p = ReadPixel(8, 8);
        EXPECT_EQ(p[0], p[1]);
        return p[0];
    }

    // The GL name of the world-map program, which lets a test read a uniform's value back from the
    // driver.
    uint32_t WorldMapProgram() { return Registry<DIVAShaderMgr>()->GetShader(WORLD_MAP_SHADER)->program.program; }
};

}  // namespace

TEST_F(UniformDrawTest, APropsSetReachesItsProgramByName)
{
    Frame();
    // With no 'darken' in the set the sprite draws full white.
    EXPECT_EQ(Grey(), 255);
    ASSERT_EQ(Run("u:setUniformFloat('darken', 0.5)"), "");
    Frame();
    // 255 times 0.5 is 127.5, which rounds to 128 within the tolerance of 2.
    EXPECT_NEAR(Grey(), 128, 2);
    // Removed from the set: the program keeps what it last received.
    ASSERT_EQ(Run("u:setUniformFloat('darken'); u:setUniformFloat('missing', 2)"), "");
    Frame();
    EXPECT_NEAR(Grey(), 128, 2);
    // Read back from the driver, 'darken' still holds 0.5, and 'missing', which names no uniform
    // in the program, changed nothing.
    EXPECT_EQ(UniformFloats(WorldMapProgram(), "darken")[0], 0.5f);
}

TEST_F(UniformDrawTest, ADriverRunsBeforeEveryDrawAndItsErrorsAreContained)
{
    // The driver runs once per frame before the set is applied, so each frame shows its own value:
    // odd frames 0.25 (255 times 0.25 is about 64), even frames 1 (255).
    ASSERT_EQ(Run("n = 0\n"
                  "u:setUniformDriver(function(set)\n"
                  "  assert(rawequal(set, u)); n = n + 1\n"
                  "  set:setUniformFloat('darken', n % 2 == 1 and 0.25 or 1)\n"
                  "end)"),
              "");
    for (int frame = 1; frame <= 4; ++frame) {
        Frame();
        EXPECT_NEAR(Grey(), frame % 2 == 1 ? 64 : 255, 2) << "frame " << frame;
    }

    // The driver sets 0.5 and then raises an error. The frame still draws at 128, the error text
    // reaches stdout, and the Lua stack is left empty.
    ASSERT_EQ(Run("u:setUniformDriver(function(set) set:setUniformFloat('darken', 0.5); error('driver failed') end)"),
              "");
    const std::string printed = Frame();
    EXPECT_NE(printed.find("driver failed"), std::string::npos) << printed;
    EXPECT_NEAR(Grey(), 128, 2) << "the set is applied after the error";
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(UniformDrawTest, ADriverThatDropsTheShaderOrTheSetFreesNothingInUse)
{
    // A shader only the prop holds, made by the script.
    ASSERT_EQ(Run("local s = DIVAShader.new(); p:setShader(s); s = nil\n"
                  "u:setUniformDriver(function(set)\n"
                  "  p:setShader(nil); p:setShaderUniforms(QORVShaderUniforms.new())\n"
                  "  set:setUniformFloat('darken', 0.5); u = nil\n"
                  "  collectgarbage(); collectgarbage()\n"
                  "end)"),
              "");
    Frame();
    // The second frame draws with the new set, which has no driver, so the script runs only once.
    Frame();
    // A final collection after both frames; the prop must end with no shader and the Lua stack
    // must be empty.
    ASSERT_EQ(Run("collectgarbage(); collectgarbage()"), "");
    EXPECT_EQ(GlobalObject<DIVAProp>("p")->Shader(), nullptr);
    EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(UniformDrawTest, ASamplerValueIsTheTextureUnitPlusOne)
{
    SetGlobalObject("red", new SolidTexture(0xFF0000FF));
    SetGlobalObject("green", new SolidTexture(0xFF00FF00));
    // The script fills slots 1 and 2 of the multi-texture with red and green, and the deck
    // program, unlike the world-map program, samples through 'sampler0'.
    ASSERT_EQ(Run("multi = DIVAMultiTexture.new(); multi:reserve(2); multi:setTexture(1, red); multi:setTexture(2, green)\n"
                  "d:setTexture(multi); p:setShader(DIVAShaderMgr.getShader(DIVAShaderMgr.DECK2D_SHADER))"),
              "");
    Frame();
    std::array<uint8_t, 4> pixel = ReadPixel(8, 8);
    EXPECT_EQ((std::array<int, 3>{pixel[0], pixel[1], pixel[2]}), (std::array<int, 3>{255, 0, 0})) << "unit 0";
    // A sampler value of 2 selects texture unit 1, the green texture; with no value set the red
    // texture on unit 0 shows.
    ASSERT_EQ(Run("u:setUniformSampler('sampler0', 2)"), "");
    Frame();
    pixel = ReadPixel(8, 8);
    EXPECT_EQ((std::array<int, 3>{pixel[0], pixel[1], pixel[2]}), (std::array<int, 3>{0, 255, 0})) << "unit 1";
}
