// Shaders as GPU resources: linking at first use, failure, eviction and
// relinking, destruction while current, and the script methods.

#include <gtest/gtest.h>

#include <string>

#include "gfx/DIVARenderMgr.h"
#include "gfx/DIVAShader.h"
#include "support/DeviceGlTest.h"
#include "support/GlCallRecorder.h"
#include "support/StdoutCapture.h"

namespace {

using namespace test_glsl;
using Pixel = std::array<uint8_t, 4>;

// Centre coordinate of the square test surface, where the full-surface quad's colour is read back.
constexpr int kMid = GlTest::kSurfaceSize / 2;

// Adds two helpers to the device fixture: one fetches a shader created by a script, the other
// draws one frame with a given shader and samples its centre pixel.
class DIVAShaderTest : public DeviceGlTest {
public:
    // A shader made by a script, held by the global of that name.
    DIVAShader* ScriptShader(const char* global)
    {
        // Run returns the script's error text, so an empty string means the script ran; the new
        // shader is held by the named Lua global, not by the returned pointer.
        EXPECT_EQ(Run(std::string(global) + " = DIVAShader.new()"), "");
        lua_getglobal(L(), global);
        LuaStackView view(L());
        auto* shader = view.GetObject<DIVAShader>(-1);
        // Pops the global again so the helper leaves the Lua stack as it found it.
        lua_pop(L(), 1);
        return shader;
    }

    Pixel DrawFullQuad(DIVAShader* shader)
    {
        BeginFrame();
        device->UseShader(shader);
        FullQuad();
        // Flushes the queued quad so the pixel read afterwards sees it drawn.
        device->DrawPendingVertices();
        return ReadPixel(kMid, kMid);
    }
};

TEST_F(DIVAShaderTest, SoftReleaseOfAnIdleShaderRelinksItWithTheSameUniforms)
{
    DIVAShader* shader = ScriptShader("s");
    // One attribute and a red tint make the first draw come out pure red, which proves the uniform
    // value reached the linked program.
    shader->program.SetSources(kPassVertex, kTintFragment);
    shader->program.AddLayoutAttributes(1);
    shader->program.DeclareUniformVec4("tint", UNIFORM_VEC4, {1, 0, 0, 1});
    DIVARenderMgr* renderer = Registry<DIVARenderMgr>();
    // The shader is last bound in frame 10; its age is counted from that frame.
    renderer->frameCounter = 10;
    EXPECT_EQ(DrawFullQuad(shader), (Pixel{255, 0, 0, 255}));
    // Kept so the release below can be matched to a glDeleteProgram call for this exact program
    // name.
    uint32_t linked = shader->program.program;
    ASSERT_NE(linked, 0u);

    // Bound in this frame, or within the age: refused.
    EXPECT_EQ(Run("assert(s:softRelease(1) == false)"), "");
    renderer->frameCounter = 15;
    EXPECT_EQ(Run("assert(s:getAge() == 5) assert(s:softRelease(6) == false)"), "");
    // Recording starts after the refused attempts, so its counts cover only the release and the
    // relink.
    GlCallRecorder recorder;
    EXPECT_EQ(Run("assert(s:softRelease(5) == true)"), "");
    EXPECT_EQ(recorder.CountWith("glDeleteProgram", 0, linked), 1u);
    EXPECT_EQ(shader->program.program, 0u);
    EXPECT_EQ(shader->state, GpuResource::STATE_PENDING);
    // Without this the device would keep pointing at a shader whose program is gone.
    EXPECT_EQ(device->currentShader, nullptr) << "the device no longer holds it as current";

    // The next draw links again and the kept value reaches the new program.
    EXPECT_EQ(DrawFullQuad(shader), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(shader->state, GpuResource::STATE_READY);
    EXPECT_NE(shader->program.program, 0u);
    // Exactly one link between the release and the second draw.
    EXPECT_EQ(recorder.Count("glLinkProgram"), 1u);
    // Reads the tint straight from the new program, proving the value declared before the release
    // was applied again.
    EXPECT_EQ(UniformFloats(shader->program.program, "tint"), (std::array<float, 4>{1, 0, 0, 1}));
}

TEST_F(DIVAShaderTest, AProgramThatFailsEndsFailedAndLogsOnce)
{
    // Two ways to fail: no shader texts at all, and a fragment text with an undeclared name; each
    // row gives a piece of text that the failure log must contain.
    const struct {
        const char* what;
        std::string vertex, fragment;
        const char* logged;  // a part of the log expected once
    } rows[] = {
        {"a script's shader has no texts", "", "", "main"},
        {"a fragment text that does not compile", kPassVertex, "void main() { gl_FragColor = nonsense; }\n",
         "nonsense"},
    };
    for (const auto& row : rows) {
        // Each row reuses the global name; the previous row's shader is freed at the end of its
        // loop pass.
        DIVAShader* shader = ScriptShader("failing");
        shader->program.SetSources(row.vertex, row.fragment);
        shader->program.AddLayoutAttributes(1);

        std::string log;
        {
            GlCallRecorder recorder;
            BeginFrame();
            // Captures only the output of the first, failing use, which is where the single log is
            // expected.
            StdoutCapture firstUse;
            EXPECT_FALSE(shader->ApplyAsState()) << row.what;
            log = firstUse.Finish();
            FullQuad();
            device->DrawPendingVertices();
            // Bound again: no second link, no second log.
            StdoutCapture later;
            // Clears the current shader, so the second ApplyAsState is a fresh bind rather than a
            // repeat of the current one.
            device->UseShader(nullptr);
            EXPECT_FALSE(shader->ApplyAsState()) << row.what;
            EXPECT_EQ(later.Finish(), "") << row.what;
            EXPECT_EQ(recorder.Count("glLinkProgram"), 1u) << row.what;
            // Equal create and delete counts show the failed attempt gives back every GL program
            // and shader object it made.
            EXPECT_EQ(recorder.Count("glCreateProgram"), recorder.Count("glDeleteProgram")) << row.what;
            EXPECT_EQ(recorder.Count("glCreateShader"), recorder.Count("glDeleteShader")) << row.what;
        }
        // Nor after a new context, which links the built-in programs only.
        device->InitForContext();
        {
            GlCallRecorder recorder;
            StdoutCapture later;
            // Drops cached bindings from before the new context, so the apply that follows cannot
            // be skipped as already done.
            device->ResetStateCache();
            EXPECT_FALSE(shader->ApplyAsState()) << row.what;
            EXPECT_EQ(later.Finish(), "") << row.what;
            // No link at all: a failed shader stays failed across the new context instead of being
            // tried again.
            EXPECT_EQ(recorder.Count("glLinkProgram"), 0u) << row.what;
        }

        EXPECT_EQ(shader->state, GpuResource::STATE_FAILED) << row.what;
        EXPECT_EQ(shader->program.program, 0u) << row.what;
        EXPECT_NE(log.find(row.logged), std::string::npos) << row.what << ": " << log;
        device->UseShader(nullptr);
        // Dropping the global and collecting garbage frees this row's shader before the next row
        // creates another under the same name.
        EXPECT_EQ(Run("failing = nil collectgarbage()"), "");
    }
}

TEST_F(DIVAShaderTest, ADestroyedShaderIsNoLongerTheDevicesCurrentShader)
{
    StrongRef<DIVAShader> shader = MakeShader(kPassVertex, kTintFragment);
    // The tint comes from the draw-colour kind rather than a stored vector.
    shader->program.DeclareUniform("tint", UNIFORM_KIND_DRAW_COLOR);
    BeginFrame();
    device->UseShader(shader.Get());
    FullQuad();
    // The quad is only queued here; nothing has been drawn yet.
    uint32_t linked = shader->program.program;

    GlCallRecorder recorder;
    // Dropping the reference destroys the shader: its pending vertices are drawn first, then its
    // program is deleted and the device's current shader is cleared.
    shader.Reset();
    EXPECT_EQ(recorder.DrawCalls(), 1u) << "its pending vertices are drawn while it lives";
    EXPECT_EQ(recorder.CountWith("glDeleteProgram", 0, linked), 1u);
    EXPECT_EQ(device->currentShader, nullptr);
    // The hand-offs that reach the current shader now find none.
    device->StorePenColor(0.5f, 0.5f, 0.5f, 1.0f);
    float light[3] = {1, 0, 0};
    device->SetLightDirection(light);
    device->ResetPenColor();
}

TEST_F(DIVAShaderTest, ScriptMethodsOnlyCheckTheirSignatures)
{
    DIVAShader* shader = ScriptShader("s");
    const struct {
        const char* call;
        bool mismatch;
    } rows[] = {
        {"s:clearUniform(1)", false},
        {"s:declareUniform(1, 'name')", false},
        {"s:declareUniformFloat(1, 'name', 0.5)", false},
        {"s:declareUniformInt(1, 'name', 2)", false},
        {"s:declareUniformSampler(1, 'name', 1)", false},
        {"s:load('vertex', 'fragment')", false},
        {"s:reserveUniforms()", false},
        {"s:setVertexAttribute(1, 'attr_position')", false},
        {"s:declareUniform('name', 1)", true},
        {"s:load(1)", true},
        {"s:clearUniform('one')", true},
    };
    for (const auto& row : rows) {
        StdoutCapture capture;
        // Wrapping the call in select('#', ...) == 0 checks it returns no values; every row must
        // run without a script error, so a bad signature is only logged.
        std::string error = Run(std::string("assert(select('#', ") + row.call + ") == 0)");
        std::string log = capture.Finish();
        EXPECT_EQ(error, "") << row.call;
        // Only the three rows with swapped or wrong-typed arguments may print the mismatch
        // message.
        EXPECT_EQ(log.find("Param type mismatch at position") != std::string::npos, row.mismatch)
            << row.call << ": " << log;
    }
    // None of the calls, even load with two strings, changed the shader: it has no uniforms,
    // attributes or source, and is still pending.
    EXPECT_TRUE(shader->program.uniforms.empty());
    EXPECT_TRUE(shader->program.attributes.empty());
    EXPECT_TRUE(shader->program.vertexSource.empty());
    EXPECT_EQ(shader->state, GpuResource::STATE_PENDING);
    // Node and resource methods come with it.
    EXPECT_EQ(Run("for _, m in ipairs({'setAttrLink', 'setNodeLink', 'getAttr', 'getAge', 'softRelease'}) do "
                  "assert(type(s[m]) == 'function', m) end"),
              "");
}

}  // namespace
