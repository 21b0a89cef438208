#pragma once
// The graphics device started over the headless context of GlTest, with a
// frame of the surface's size, and what drawing tests share: quads in clip
// space, textures of one colour and frames of the render table.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/CountedObject.h"
#include "gfx/DIVAGfxDevice.h"
#include "gfx/DIVAShader.h"
#include "gfx/GpuTexture.h"
#include "rez/REZ.h"
#include "support/FakeClock.h"
#include "support/GlTest.h"

// A texture of one RGBA pixel (red in the low byte), made through the GL layer.
class SolidTexture : public GpuTexture {
public:
    explicit SolidTexture(uint32_t rgba = 0xFFFFFFFF) : rgba_(rgba) {}
    bool CanRecreate() override { return true; }
    void CreateGpuObject() override
    {
        uint32_t one = 1, bytes = 4;
        const void* data = &rgba_;
        handle = QORVGL_GLES::CreateTexture(TEXTURE_FMT_RGBA8, 1, &one, &one, &data, &bytes);
    }
    void ReloadSource() override { ++reloads; }
    int reloads = 0;

private:
    uint32_t rgba_;
};

// A texture of RGBA pixels (red in the low byte), row 0 first, clamped and
// sampled with the given filter code.
class PixelTexture : public GpuTexture {
public:
    PixelTexture(uint32_t width, uint32_t height, std::vector<uint32_t> pixels, uint32_t filter = FILTER_NEAREST)
        : width_(width), height_(height), filter_(filter), pixels_(std::move(pixels))
    {
    }
    bool CanRecreate() override { return true; }
    void CreateGpuObject() override
    {
        const void* data = pixels_.data();
        const uint32_t bytes = uint32_t(pixels_.size() * 4);
        handle = QORVGL_GLES::CreateTexture(TEXTURE_FMT_RGBA8, 1, &width_, &height_, &data, &bytes);
        QORVGL_GLES::SetSamplerState(handle, WRAP_CLAMP, WRAP_CLAMP, filter_, filter_);
    }
    void ReloadSource() override {}

private:
    uint32_t width_, height_, filter_;
    std::vector<uint32_t> pixels_;
};

// Small programs over vertex layout 1 (position, uv, colour).
namespace test_glsl {

inline constexpr const char* kAttributes =
    "attribute vec4 attr_position;\n"
    "attribute vec2 attr_uv;\n"
    "attribute vec4 attr_color;\n"
    "varying vec2 vary_uv;\n"
    "varying vec4 vary_color;\n";
// Positions as written.
inline const std::string kPassVertex = std::string(kAttributes) +
    "void main() { gl_Position = attr_position; vary_uv = attr_uv; vary_color = attr_color; }\n";
// Positions times the world matrix W, the vector on the left.
inline const std::string kWorldVertex = std::string(kAttributes) +
    "uniform mat4 W;\n"
    "void main() { gl_Position = attr_position * W; vary_uv = attr_uv; vary_color = attr_color; }\n";
inline constexpr const char* kColorFragment =
    "varying vec4 vary_color;\n"
    "void main() { gl_FragColor = vary_color; }\n";
inline constexpr const char* kTintFragment =
    "uniform vec4 tint;\n"
    "varying vec4 vary_color;\n"
    "void main() { gl_FragColor = vary_color * tint; }\n";
inline constexpr const char* kSamplerFragment =
    "uniform sampler2D s;\n"
    "varying vec2 vary_uv;\n"
    "void main() { gl_FragColor = texture2D(s, vary_uv); }\n";

}  // namespace test_glsl

class DeviceGlTest : public GlTest {
public:
    void SetUp() override
    {
        GlTest::SetUp();
        device = Registry<DIVAGfxDevice>();
        device->SetViewRect(kSurfaceSize, kSurfaceSize, 0, 0);
        device->InitForContext();
    }

    void TearDown() override
    {
        device->DrawPendingVertices();
        device->UnbindTextures();
        device->UseShader(nullptr);
        GlTest::TearDown();
    }

    // A quad in clip space from (x0, y0) to (x1, y1), UVs 0 to 1.
    void Quad(float x0, float y0, float x1, float y1)
    {
        float positions[4][4] = {{x0, y0, 0, 1}, {x1, y0, 0, 1}, {x1, y1, 0, 1}, {x0, y1, 0, 1}};
        float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        device->EmitQuad(positions, uvs);
    }

    void FullQuad() { Quad(-1, -1, 1, 1); }

    // A fresh frame of quads: cleared to opaque black, state reset, triangles
    // of vertex preset 1 over the batch.
    void BeginFrame()
    {
        device->ClearFrame();
        device->ResetStateCache();
        device->SetupTriangleDrawing();
    }

    // One update (so that the node pass runs) and one render of the render table.
    void Frame()
    {
        RunFramesOneStepEach(clock_, 1);
        REZRender();
    }

    // The value GL holds for a uniform of the program, read back from the driver.
    static std::array<float, 4> UniformFloats(uint32_t program, const char* name)
    {
        using GetUniformfv = void (*)(GLuint, GLint, GLfloat*);
        static auto get = reinterpret_cast<GetUniformfv>(platform::GetGLProcAddress("glGetUniformfv"));
        std::array<float, 4> value{};
        get(program, gl.GetUniformLocation(program, name), value.data());
        return value;
    }
    static int32_t UniformInt(uint32_t program, const char* name)
    {
        using GetUniformiv = void (*)(GLuint, GLint, GLint*);
        static auto get = reinterpret_cast<GetUniformiv>(platform::GetGLProcAddress("glGetUniformiv"));
        GLint value = 0;
        get(program, gl.GetUniformLocation(program, name), &value);
        return value;
    }

    // A shader over the texts, with the attributes of `layout`; not linked
    // until it is first bound.
    static StrongRef<DIVAShader> MakeShader(const std::string& vertex, const std::string& fragment,
                                            uint32_t layout = 1)
    {
        StrongRef<DIVAShader> shader(new DIVAShader);
        shader->program.SetSources(vertex, fragment);
        shader->program.AddLayoutAttributes(layout);
        return shader;
    }

    DIVAGfxDevice* device = nullptr;
};
