// Uniform records and their rules, with small programs drawing for real in
// the headless context: values compared before they flush, uploads read back
// from the driver and through pixels.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gfx/ShaderProgram.h"
#include "support/DeviceGlTest.h"
#include "support/EngineFixture.h"
#include "support/GlCallRecorder.h"
#include "support/StdoutCapture.h"
#include "util/Matrix4x4.h"

namespace {

using namespace test_glsl;
using Pixel = std::array<uint8_t, 4>;

// The centre of the test surface, which both the full quad and the sampled textures cover.
constexpr int kMid = GlTest::kSurfaceSize / 2;
constexpr Pixel kBlack{0, 0, 0, 255};
constexpr Pixel kWhite{255, 255, 255, 255};
constexpr Pixel kRed{255, 0, 0, 255};
constexpr Pixel kGreen{0, 255, 0, 255};
constexpr Pixel kBlue{0, 0, 255, 255};

// The raw bits of a float, so a stored word can be checked exactly and a stored -0 can be told
// apart from +0.
uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// Reads the first count values of a uniform through FloatAt.
std::vector<float> Floats(const ShaderUniform& uniform, uint32_t count)
{
    std::vector<float> values;
    for (uint32_t i = 0; i < count; ++i)
        values.push_back(uniform.FloatAt(i));
    return values;
}

using ShaderProgramTest = DeviceGlTest;
using ShaderDeclarationTest = EngineTest;

TEST_F(ShaderDeclarationTest, UniformsStartWithTheirCreationValueAndDirty)
{
    ShaderProgram program;
    program.DeclareUniform("world", UNIFORM_KIND_WORLD);
    program.DeclareUniform("colour", UNIFORM_KIND_DRAW_COLOR);
    program.DeclareUniform("light", UNIFORM_KIND_LIGHT_DIRECTION);
    program.DeclareUniform("plain", UNIFORM_VEC4);
    program.DeclareUniformSampler("sampler", 2);
    program.DeclareUniformVec3("elosc", {0.25f, 0.5f, 0.75f});
    program.DeclareUniformFloat("opacity", 1.0f);

    ASSERT_EQ(program.uniforms.size(), 7u);
    // Before the link the location is -1; a world uniform is a 4 by 4 matrix that starts as
    // identity, a draw colour starts white, and a plain vec4 starts at zero.
    const ShaderUniform& world = program.uniforms[0];
    EXPECT_EQ(world.type, uint32_t(UNIFORM_MAT4));
    EXPECT_EQ(world.kind, 0x10007u);
    EXPECT_EQ(world.location, -1);
    EXPECT_EQ(Floats(world, 16), (std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    EXPECT_EQ(Floats(program.uniforms[1], 4), (std::vector<float>{1, 1, 1, 1}));
    // The light direction's starting value is checked by bit pattern.
    EXPECT_EQ(program.uniforms[2].value[0], 0x3F3504F3u);
    EXPECT_EQ(program.uniforms[2].value[1], 0xBF3504F3u);
    EXPECT_EQ(program.uniforms[2].value[2], 0u);
    EXPECT_EQ(Floats(program.uniforms[3], 4), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_EQ(program.uniforms[4].kind, uint32_t(UNIFORM_SAMPLER));
    // A sampler declared for unit 2 stores the value 3.
    EXPECT_EQ(program.uniforms[4].IntAt(0), 3);
    EXPECT_EQ(Floats(program.uniforms[5], 3), (std::vector<float>{0.25f, 0.5f, 0.75f}));
    EXPECT_EQ(program.uniforms[6].FloatAt(0), 1.0f);
    // Every uniform and the program start dirty, so the first use uploads all of them.
    for (const ShaderUniform& uniform : program.uniforms)
        EXPECT_TRUE(uniform.dirty) << uniform.name;
    EXPECT_TRUE(program.uniformsDirty);
}

TEST_F(ShaderDeclarationTest, LayoutsBindTheirAttributeNamesAtThePresetIndices)
{
    const struct {
        uint32_t layout;
        std::vector<std::string> names;
    } rows[] = {
        {0, {"attr_position", "attr_color"}},
        {1, {"attr_position", "attr_uv", "attr_color"}},
        {3, {"attr_position", "attr_uv", "attr_color", "attr_f", "attr_colorm", "attr_colora"}},
        {5, {"attr_position0", "attr_position1", "attr_uv"}},
        {7, {"attr_position", "attr_color"}},  // outside 1 to 6: layout 0
    };
    for (const auto& row : rows) {
        ShaderProgram program;
        program.AddLayoutAttributes(row.layout);
        std::vector<std::string> names;
        for (uint32_t i = 0; i < program.attributes.size(); ++i) {
            // Each attribute's index equals its position in the layout's list.
            EXPECT_EQ(program.attributes[i].index, i) << row.layout;
            names.push_back(program.attributes[i].name);
        }
        EXPECT_EQ(names, row.names) << row.layout;
    }
}

TEST_F(ShaderProgramTest, SamplerValueIsTheTextureUnitPlusOne)
{
    StrongRef<SolidTexture> green(new SolidTexture(0xFF00FF00)), blue(new SolidTexture(0xFFFF0000)),
        red(new SolidTexture(0xFF0000FF));
    // The three textures are bound to units 0, 1 and 2 through UseTextureArray.
    GpuTexture* units[3] = {green.Get(), blue.Get(), red.Get()};
    const struct {
        int32_t value;
        int32_t unit;
        Pixel drawn;
    } rows[] = {{1, 0, kGreen}, {3, 2, kRed}};
    for (const auto& row : rows) {
        StrongRef<DIVAShader> shader = MakeShader(kPassVertex, kSamplerFragment);
        shader->program.DeclareUniformInt("s", UNIFORM_SAMPLER, row.value);
        BeginFrame();
        ASSERT_TRUE(device->UseTextureArray(units, 3));
        device->UseShader(shader.Get());
        FullQuad();
        device->DrawPendingVertices();
        EXPECT_EQ(UniformInt(shader->program.program, "s"), row.unit) << row.value;
        EXPECT_EQ(ReadPixel(kMid, kMid), row.drawn) << row.value;
        // The shader is released before the next row builds and binds a new one.
        device->UseShader(nullptr);
    }
}

TEST_F(ShaderProgramTest, MatricesGoUpTransposedAndAWorldTranslationMovesTheQuad)
{
    StrongRef<DIVAShader> shader = MakeShader(kWorldVertex, kColorFragment);
    // A world-kind uniform is filled from the device's stored world matrix.
    shader->program.DeclareUniform("W", UNIFORM_KIND_WORLD);
    Matrix4x4 identity;
    identity.MakeIdentity();
    device->StoreVertexMatrix(MATRIX_WORLD, identity);

    // Identity world, view and projection leave the left half where it is.
    BeginFrame();
    GlCallRecorder recorder;
    device->UseShader(shader.Get());
    // The quad spans x from -1 to 0 in clip space, the left half of the surface.
    Quad(-1, -1, 0, 1);
    device->DrawPendingVertices();
    // One matrix upload per draw, passed with transpose set to GL_TRUE (argument 2).
    EXPECT_EQ(recorder.Count("glUniformMatrix4fv"), 1u);
    EXPECT_EQ(recorder.CountWith("glUniformMatrix4fv", 2, GL_TRUE), 1u);
    EXPECT_EQ(ReadPixel(2, kMid), kWhite);
    EXPECT_EQ(ReadPixel(GlTest::kSurfaceSize - 2, kMid), kBlack);

    // Translation (1, 0) in row 3 moves it into the right half.
    Matrix4x4 moved;
    // A shift of 1 in clip space is half the surface width, which carries the left half into the
    // right half.
    moved.MakeTranslation2D(1.0f, 0.0f);
    device->ClearFrame();
    device->StoreVertexMatrix(MATRIX_WORLD, moved);
    Quad(-1, -1, 0, 1);
    device->DrawPendingVertices();
    EXPECT_EQ(ReadPixel(2, kMid), kBlack);
    EXPECT_EQ(ReadPixel(GlTest::kSurfaceSize - 2, kMid), kWhite);
    // Puts the identity back into the device's world matrix.
    device->StoreVertexMatrix(MATRIX_WORLD, identity);
}

TEST_F(ShaderProgramTest, ValuesAreComparedBeforeTheyFlushTheBatch)
{
    StrongRef<DIVAShader> shader = MakeShader(kPassVertex, kTintFragment);
    ShaderProgram& program = shader->program;
    program.DeclareUniformVec4("tint", UNIFORM_VEC4, {1, 1, 1, 1});
    BeginFrame();
    device->UseShader(shader.Get());
    FullQuad();

    GlCallRecorder recorder;
    // A changed value flushes the queued quad first, so that quad draws with the old tint; the
    // upload waits for the next draw.
    program.SetVec4ByName("tint", {1, 0, 0, 1});
    EXPECT_EQ(recorder.DrawCalls(), 1u) << "the queued quad keeps the old value";
    EXPECT_TRUE(device->uniformsDirty);
    FullQuad();
    EXPECT_EQ(recorder.Count("glUniform4fv"), 1u);

    // An equal value neither flushes the batch nor marks the uniform dirty, so the quads draw
    // together in red.
    program.SetVec4ByName("tint", {1, 0, 0, 1});
    EXPECT_EQ(recorder.DrawCalls(), 1u) << "an equal value flushes nothing";
    EXPECT_TRUE(device->verticesPending);
    EXPECT_FALSE(program.uniforms[0].dirty);
    FullQuad();
    EXPECT_EQ(recorder.Count("glUniform4fv"), 1u) << "nor is it uploaded again";
    device->DrawPendingVertices();
    EXPECT_EQ(ReadPixel(kMid, kMid), kRed);
    EXPECT_EQ(UniformFloats(program.program, "tint"), (std::array<float, 4>{1, 0, 0, 1}));

    // By name the declared type plays no part; unknown names change nothing.
    program.SetFloatByName("tint", 0.5f);
    program.SetFloatByName("missing", 0.25f);
    // A float set on a vec4 writes only component 0 and keeps the other three.
    EXPECT_EQ(Floats(program.uniforms[0], 4), (std::vector<float>{0.5f, 0, 0, 1}));
    // A float compares as a float: -0 equals 0 and marks nothing.
    program.SetFloatByName("tint", 0.0f);
    // The upload clears the dirty mark, so a later mark could only come from the -0 call.
    device->UploadDirtyUniforms();
    program.SetFloatByName("tint", -0.0f);
    EXPECT_EQ(program.uniforms[0].value[0], Bits(0.0f));
    EXPECT_FALSE(program.uniforms[0].dirty);
}

TEST_F(ShaderProgramTest, LinkDropsTheUniformsTheProgramLacksAndKeepsTheOthersInOrder)
{
    const std::string fragment =
        "uniform vec4 tint;\n"
        "uniform float extra;\n"
        "varying vec4 vary_color;\n"
        "void main() { gl_FragColor = vary_color * tint + vec4(extra); }\n";
    // The fragment declares 'extra', which is never declared on the program, and the program has
    // no 'unused'.
    StrongRef<DIVAShader> shader = MakeShader(kWorldVertex, fragment);
    ShaderProgram& program = shader->program;
    program.DeclareUniformVec4("tint", UNIFORM_VEC4, {0, 1, 0, 1});
    program.DeclareUniformFloat("unused", 2.0f);
    program.DeclareUniform("W", UNIFORM_KIND_WORLD);

    BeginFrame();
    StdoutCapture capture;
    device->UseShader(shader.Get());
    std::string console = capture.Finish();

    // The link drops 'unused' with one "Failed to bind" line and reports 'extra' as ignored; the
    // uniforms left keep their declared order and values.
    EXPECT_NE(console.find("\tFailed to bind uniform \"unused\"\n"), std::string::npos) << console;
    EXPECT_EQ(console.find("Failed to bind"), console.rfind("Failed to bind")) << console;
    EXPECT_NE(console.find("\tIgnored uniform \"extra\"\n"), std::string::npos) << console;
    ASSERT_EQ(program.uniforms.size(), 2u);
    EXPECT_EQ(program.uniforms[0].name, "tint");
    EXPECT_EQ(program.uniforms[1].name, "W");
    EXPECT_EQ(Floats(program.uniforms[0], 4), (std::vector<float>{0, 1, 0, 1}));
    EXPECT_EQ(program.FindUniform("unused"), nullptr);
    program.SetFloatByName("unused", 3.0f);  // nothing to set

    FullQuad();
    device->DrawPendingVertices();
    // The pixel is green from 'tint', since 'extra' is never set and so adds GL's starting uniform
    // value of zero.
    EXPECT_EQ(ReadPixel(kMid, kMid), kGreen);
}

TEST_F(ShaderProgramTest, MatrixProductsApplyWorldFirst)
{
    ShaderProgram program;
    program.DeclareUniform("wv", UNIFORM_KIND_WORLD_VIEW);
    program.DeclareUniform("vp", UNIFORM_KIND_VIEW_PROJECTION);
    program.DeclareUniform("wvp", UNIFORM_KIND_WORLD_VIEW_PROJECTION);
    Matrix4x4 world, view, projection;
    // The world shifts x by 1, the view turns a quarter turn about z, and the projection doubles
    // x.
    world.MakeTranslation2D(1, 0);
    view = Matrix4x4::MakeRotationZ(1.5707964f);
    projection.MakeIdentity();
    projection.m[0] = 2;
    program.SetMatrixUniforms(world, view, projection);

    // The origin moved by the world to (1, 0), turned a quarter to (0, 1),
    // scaled in x by the projection: still (0, 1).
    auto origin = [&](const char* name) {
        const ShaderUniform* u = program.FindUniform(name);
        return std::vector<float>{u->FloatAt(12), u->FloatAt(13)};
    };
    std::vector<float> wv = origin("wv"), wvp = origin("wvp");
    EXPECT_NEAR(wv[0], 0.0f, 1e-6f);
    EXPECT_NEAR(wv[1], 1.0f, 1e-6f);
    EXPECT_NEAR(wvp[0], 0.0f, 1e-6f);
    EXPECT_NEAR(wvp[1], 1.0f, 1e-6f);
    // The view's x axis (0, 1) then the projection's doubling of x: row 0 of VP.
    const ShaderUniform* vp = program.FindUniform("vp");
    EXPECT_NEAR(vp->FloatAt(0), 0.0f, 1e-6f);
    EXPECT_NEAR(vp->FloatAt(1), 1.0f, 1e-6f);
    // Row 1 of VP is the view's y axis (-1, 0) with x doubled by the projection, so element 4
    // reads -2.
    EXPECT_NEAR(vp->FloatAt(4), -2.0f, 1e-6f);
}

}  // namespace
