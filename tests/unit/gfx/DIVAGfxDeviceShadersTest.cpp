// The device's shader side: what binding pushes into a program, what reaches
// the current program as the device's values change, and the draw colour
// that only the current program receives.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "gfx/DIVAShader.h"
#include "sim/DIVASim.h"
#include "support/DeviceGlTest.h"
#include "support/GlCallRecorder.h"
#include "util/Matrix4x4.h"

namespace {

using namespace test_glsl;
using Pixel = std::array<uint8_t, 4>;

constexpr int kMid = GlTest::kSurfaceSize / 2;

// Every semantic uniform feeds the colour, so that none is dropped at link;
// the fragment text weighs it too little to show.
const std::string kSemanticVertex = std::string(kAttributes) +
    "uniform mat4 W; uniform mat4 V; uniform mat4 P; uniform mat4 WV; uniform mat4 VP; uniform mat4 WVP;\n"
    "uniform mat4 UV0; uniform mat4 UV1; uniform mat4 UV3;\n"
    "uniform vec4 SUV; uniform vec3 L; uniform vec4 F; uniform float T; uniform vec4 VPORT;\n"
    "void main() {\n"
    "  gl_Position = attr_position;\n"
    "  vary_uv = attr_uv;\n"
    "  vary_color = W[0] + V[0] + P[0] + WV[0] + VP[0] + WVP[0] + UV0[0] + UV1[0] + UV3[0]\n"
    "             + SUV + vec4(L, T) + F + VPORT;\n"
    "}\n";
const char* kDrawColorFragment =
    "uniform vec4 ucolor;\n"
    "varying vec4 vary_color;\n"
    "void main() { gl_FragColor = ucolor + vary_color * 1e-6; }\n";

std::vector<float> Floats(const DIVAShader& shader, const char* name, uint32_t count)
{
    std::vector<float> values;
    const ShaderUniform* uniform = shader.program.FindUniform(name);
    for (uint32_t i = 0; uniform && i < count; ++i)
        values.push_back(uniform->FloatAt(i));
    return values;
}

Matrix4x4 Translation(float x, float y)
{
    Matrix4x4 matrix;
    matrix.MakeTranslation2D(x, y);
    return matrix;
}

// A texture whose own UVs map into part of its GL texture.
class AtlasTexture : public SolidTexture {
public:
    void GetUVMatrix(Matrix4x4& matrix) const override { matrix.FromAffine2D(0.5f, 0, 0, 0.5f, 0.25f, 0); }
};

class DeviceShadersTest : public DeviceGlTest {
public:
    StrongRef<DIVAShader> SemanticShader()
    {
        StrongRef<DIVAShader> shader = MakeShader(kSemanticVertex, kDrawColorFragment);
        ShaderProgram& p = shader->program;
        const std::pair<const char*, uint32_t> declared[] = {
            {"W", UNIFORM_KIND_WORLD},
            {"V", UNIFORM_KIND_VIEW},
            {"P", UNIFORM_KIND_PROJECTION},
            {"WV", UNIFORM_KIND_WORLD_VIEW},
            {"VP", UNIFORM_KIND_VIEW_PROJECTION},
            {"WVP", UNIFORM_KIND_WORLD_VIEW_PROJECTION},
            {"UV0", UNIFORM_KIND_UV_MATRIX_0},
            {"UV1", UNIFORM_KIND_UV_MATRIX_0 + 0x10000},
            {"UV3", UNIFORM_KIND_UV_MATRIX_0 + 0x30000},
            {"SUV", UNIFORM_KIND_SHADOW_TRANSFORM},
            {"L", UNIFORM_KIND_LIGHT_DIRECTION},
            {"F", UNIFORM_KIND_FOCUS},
            {"T", UNIFORM_KIND_TIME},
            {"VPORT", UNIFORM_KIND_VIEWPORT},
            {"ucolor", UNIFORM_KIND_DRAW_COLOR},
        };
        for (const auto& [name, kind] : declared)
            p.DeclareUniform(name, kind);
        return shader;
    }

    float TimeAfterBinding(double simTime, double step)
    {
        DIVASim* sim = Registry<DIVASim>();
        sim->simTime = simTime;
        sim->step = step;
        StrongRef<DIVAShader> shader = SemanticShader();
        device->UseShader(nullptr);
        device->UseShader(shader.Get());
        device->UseShader(nullptr);
        return shader->program.FindUniform("T")->FloatAt(0);
    }
};

// Every device value is stored before the shader exists, so each uniform checked below can only
// have come from the single UseShader call.
TEST_F(DeviceShadersTest, BindingPushesTheDevicesValuesButNotTheDrawColour)
{
    device->StoreVertexMatrix(MATRIX_WORLD, Translation(1, 2));
    device->StoreVertexMatrix(MATRIX_VIEW, Translation(10, 20));
    device->StoreVertexMatrix(MATRIX_PROJECTION, Translation(100, 200));
    device->StoreUVMatrix(Translation(0.5f, 0));
    float light[3] = {0, 0, -1};
    device->SetLightDirection(light);
    float shadow[4] = {2, 3, 4, 5};
    device->SetShadowTransform(shadow);
    DIVASim* sim = Registry<DIVASim>();
    float focus[4] = {0.1f, 0.2f, 1, 1};
    std::copy(focus, focus + 4, sim->focus);
    // This advances the simulation by 90 steps of the current step length, which gives the time
    // uniform its 90 whole steps.
    sim->Step(sim->step, 90);
    device->SetViewRect(1280, 720, 0, 0);
    device->StorePenColor(1, 0, 0, 1);

    StrongRef<DIVAShader> shader = SemanticShader();
    device->UseShader(shader.Get());
    ASSERT_EQ(shader->state, GpuResource::STATE_READY);
    // All 15 declared names are still present after linking, so none was dropped as unused and
    // every lookup below finds its uniform.
    ASSERT_EQ(shader->program.uniforms.size(), 15u) << "every declared uniform is in use";
    // Binding only fills the program's client-side copies; the device stays dirty until
    // UploadDirtyUniforms sends them to GL.
    EXPECT_TRUE(device->uniformsDirty);

    const DIVAShader& s = *shader.Get();
    EXPECT_EQ(Floats(s, "W", 16)[12], 1);
    EXPECT_EQ(Floats(s, "V", 16)[13], 20);
    EXPECT_EQ(Floats(s, "P", 16)[12], 100);
    // The combined matrices carry the summed translations: WV gets world 1 + view 10 = 11 in x, VP
    // gets view 20 + projection 200 = 220 in y, and WVP gets 1 + 10 + 100 = 111 in x.
    EXPECT_EQ(Floats(s, "WV", 16)[12], 11);
    EXPECT_EQ(Floats(s, "VP", 16)[13], 220);
    EXPECT_EQ(Floats(s, "WVP", 16)[12], 111);
    EXPECT_EQ(Floats(s, "UV0", 16)[12], 0.5f);
    // Only unit 0 received the user UV matrix; texture units are declared by adding the unit
    // number in steps of 0x10000, as UV1 and UV3 are.
    EXPECT_EQ(Floats(s, "UV1", 16)[12], 0) << "unit 1 holds identity";
    EXPECT_EQ(Floats(s, "UV1", 16)[0], 1);
    EXPECT_EQ(Floats(s, "SUV", 4), (std::vector<float>{2, 3, 4, 5}));
    EXPECT_EQ(Floats(s, "L", 3), (std::vector<float>{0, 0, -1}));
    EXPECT_EQ(Floats(s, "F", 4), (std::vector<float>{0.1f, 0.2f, 1, 1}));
    EXPECT_EQ(Floats(s, "T", 1)[0], 90 * 0.016666668f) << "90 steps of 1/60 are 90 whole steps";
    // The viewport uniform packs width, height and their reciprocals: 1/1280 = 0.00078125 and
    // 1/720.
    EXPECT_EQ(Floats(s, "VPORT", 4), (std::vector<float>{1280, 720, 0.00078125f, 1.0f / 720.0f}));
    EXPECT_FLOAT_EQ(Floats(s, "VPORT", 4)[3], 0.0013888889f);
    // The pen was set to red, but the program still holds the all-ones value it started with,
    // because binding never pushes the draw colour.
    EXPECT_EQ(Floats(s, "ucolor", 4), (std::vector<float>{1, 1, 1, 1})) << "binding does not push it";

    // What the program holds in GL after the upload before a vertex.
    device->UploadDirtyUniforms();
    // The upload clears the device's dirty flag, and the values read back from GL match the client
    // copies checked above.
    EXPECT_FALSE(device->uniformsDirty);
    EXPECT_EQ(UniformFloats(s.program.program, "VPORT"), (std::array<float, 4>{1280, 720, 0.00078125f,
                                                                                1.0f / 720.0f}));
    EXPECT_EQ(UniformFloats(s.program.program, "T")[0], 90 * 0.016666668f);
    // This puts the view back to the surface size so that later tests see the fixture's viewport.
    device->SetViewRect(kSurfaceSize, kSurfaceSize, 0, 0);
}

// With the shader current, each row changes one device value and checks that the program's copy
// follows at once and that both dirty flags are raised.
TEST_F(DeviceShadersTest, TheCurrentProgramFollowsTheDevicesChanges)
{
    StrongRef<DIVAShader> shader = SemanticShader();
    StrongRef<AtlasTexture> atlas(new AtlasTexture);
    BeginFrame();
    device->UseShader(shader.Get());
    const struct {
        const char* what;
        std::function<void(DIVAGfxDevice&)> change;
        const char* uniform;
        uint32_t word;
        float value;
    } rows[] = {
        {"world", [](DIVAGfxDevice& d) { d.StoreVertexMatrix(MATRIX_WORLD, Translation(3, 0)); }, "WVP", 12, 3},
        {"projection", [](DIVAGfxDevice& d) { d.StoreVertexMatrix(MATRIX_PROJECTION, Translation(0, 4)); },
         "VP", 13, 4},
        {"user UV matrix", [](DIVAGfxDevice& d) { d.StoreUVMatrix(Translation(0, 0.5f)); }, "UV0", 13, 0.5f},
        {"a texture's UV matrix",
         [&](DIVAGfxDevice& d) {
             // Both units get the atlas, so unit 1's UV matrix becomes the atlas's own matrix and
             // its 0.25 x offset lands in word 12.
             GpuTexture* units[2] = {atlas.Get(), atlas.Get()};
             d.UseTextureArray(units, 2);
         },
         "UV1", 12, 0.25f},
        {"light direction",
         [](DIVAGfxDevice& d) {
             float light[3] = {0, 1, 0};
             d.SetLightDirection(light);
         },
         "L", 1, 1},
        {"shadow transform",
         [](DIVAGfxDevice& d) {
             float shadow[4] = {0, 0, 0, 7};
             d.SetShadowTransform(shadow);
         },
         "SUV", 3, 7},
        {"pen colour", [](DIVAGfxDevice& d) { d.StorePenColor(0.5f, 1, 1, 1); }, "ucolor", 0, 0.5f},
        {"ambient colour", [](DIVAGfxDevice& d) { d.StoreAmbientColor(1, 0.25f, 1, 1); }, "ucolor", 1, 0.25f},
    };
    for (const auto& row : rows) {
        // Uploading first clears the dirty flags left by the previous row, so the flags checked
        // below can only have been raised by this row's change.
        device->UploadDirtyUniforms();
        row.change(*device);
        EXPECT_EQ(shader->program.FindUniform(row.uniform)->FloatAt(row.word), row.value) << row.what;
        EXPECT_TRUE(shader->program.uniformsDirty) << row.what;
        EXPECT_TRUE(device->uniformsDirty) << row.what;
    }
    // The pen, ambient colour and every vertex matrix stage are restored to their defaults so that
    // later tests start from neutral device state.
    device->ResetPenColor();
    device->StoreAmbientColor(1, 1, 1, 1);
    Matrix4x4 identity;
    identity.MakeIdentity();
    for (uint32_t stage = 0; stage < MATRIX_STAGE_COUNT; ++stage)
        device->StoreVertexMatrix(stage, identity);
}

// Two programs share one fragment text. Each full quad is read at the centre pixel, so the pixel
// shows exactly the ucolor value that program holds.
TEST_F(DeviceShadersTest, AProgramBoundAfterThePenChangedKeepsTheDrawColourItLastReceived)
{
    StrongRef<DIVAShader> first = MakeShader(kPassVertex, kDrawColorFragment);
    StrongRef<DIVAShader> second = MakeShader(kPassVertex, kDrawColorFragment);
    first->program.DeclareUniform("ucolor", UNIFORM_KIND_DRAW_COLOR);
    second->program.DeclareUniform("ucolor", UNIFORM_KIND_DRAW_COLOR);
    auto draw = [&](DIVAShader* shader) {
        device->UseShader(shader);
        FullQuad();
        device->DrawPendingVertices();
        return ReadPixel(kMid, kMid);
    };

    BeginFrame();
    device->UseShader(first.Get());
    device->StorePenColor(1, 0, 0, 1);
    // The pen changed while the first program was current, so only the first received red; the
    // second still shows the starting white of 255 in every channel.
    EXPECT_EQ(draw(second.Get()), (Pixel{255, 255, 255, 255})) << "never received one: the creation value";
    EXPECT_EQ(draw(first.Get()), (Pixel{255, 0, 0, 255}));
    device->StorePenColor(0, 1, 0, 1);
    EXPECT_EQ(draw(first.Get()), (Pixel{0, 255, 0, 255}));
    // Even after a second pen change, binding the second program does not hand it the new colour,
    // because binding never pushes the draw colour.
    EXPECT_EQ(draw(second.Get()), (Pixel{255, 255, 255, 255}));
    device->ResetPenColor();
}

// Each row's expected time is the number of whole steps in simTime times the float 0.016666668,
// whatever the step length is. For example, 3 s at 1/60 gives 180 steps, and 0.05 s at 0.02 gives
// 2.5, which counts as 2.
TEST_F(DeviceShadersTest, TheTimeUniformCountsWholeStepsForEveryStep)
{
    const struct {
        const char* what;
        double simTime, step;
        float time;
    } rows[] = {
        {"a step of 1/60 after 3 s", 3.0, 1.0 / 60, 180 * 0.016666668f},
        {"a part step does not count", 0.05, 0.02, 2 * 0.016666668f},
        {"a step of 0 before any time", 0.0, 0.0, 0.0f},
        {"a step of 0 after boosted time", 1.5, 0.0, HUGE_VALF},
        {"a step so small the count leaves the float range", 1.0, 1e-300, HUGE_VALF},
    };
    // A zero step after nonzero time, and a step so small that the count overflows, both give
    // HUGE_VALF, while a zero step at zero time gives 0.
    for (const auto& row : rows)
        EXPECT_EQ(TimeAfterBinding(row.simTime, row.step), row.time) << row.what;
}

}  // namespace
