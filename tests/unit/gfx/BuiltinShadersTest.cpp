// The built-in programs compiled by the driver and drawn on the headless
// surface: a full-surface quad in the program's vertex-format preset, source
// textures made through the GL layer, the centre pixel read back.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gfx/BuiltinShaders.h"
#include "gfx/VertexFormatPresets.h"
#include "support/GlTest.h"

namespace {

constexpr const char* kPrefix = "#extension GL_OES_standard_derivatives : enable\nprecision highp float;\n";

// The info log of a shader or program, through its pair of query functions.
template <class GetLength, class GetText>
std::string InfoLog(GLuint object, GetLength getLength, GetText getText)
{
    GLint length = 0;
    getLength(object, GL_INFO_LOG_LENGTH, &length);
    std::string log(size_t(length > 0 ? length : 0), '\0');
    if (length > 0)
        getText(object, length, nullptr, log.data());
    return log.c_str();
}

struct LinkedProgram {
    GLuint program = 0;
    bool linked = false;
    std::string log;  // compile and link logs, empty when clean
};

GLuint CompileStage(GLenum type, const std::string& text, std::string& log)
{
    GLuint shader = gl.CreateShader(type);
    const char* sources[] = {kPrefix, text.c_str()};
    gl.ShaderSource(shader, 2, sources, nullptr);
    gl.CompileShader(shader);
    log += InfoLog(shader, gl.GetShaderiv, gl.GetShaderInfoLog);
    return shader;
}

LinkedProgram Link(BuiltinShaderId id)
{
    LinkedProgram result;
    GLuint vertex = CompileStage(GL_VERTEX_SHADER, BuiltinVertexText(id), result.log);
    GLuint fragment = CompileStage(GL_FRAGMENT_SHADER, BuiltinFragmentText(id), result.log);
    result.program = gl.CreateProgram();
    gl.AttachShader(result.program, vertex);
    gl.AttachShader(result.program, fragment);
    for (const ShaderAttribute& attribute : ShaderLayoutAttributes(BuiltinShader(id).layout))
        gl.BindAttribLocation(result.program, attribute.index, attribute.name);
    gl.LinkProgram(result.program);
    GLint linked = 0;
    gl.GetProgramiv(result.program, GL_LINK_STATUS, &linked);
    result.linked = linked != 0;
    result.log += InfoLog(result.program, gl.GetProgramiv, gl.GetProgramInfoLog);
    gl.DeleteShader(vertex);
    gl.DeleteShader(fragment);
    return result;
}

// A 1 x 1 source texture on a texture unit.
struct SourceTexel {
    uint32_t unit;
    uint32_t format;  // TEXTURE_FMT_RGBA8 or TEXTURE_FMT_LUMINANCE8
    uint8_t bytes[4];
};

struct UniformValue {
    const char* name;
    std::vector<float> value;  // 1, 4 or 16 floats
};

using Rgba = std::array<uint8_t, 4>;

// The vertices of a full-surface fan in the layout of a vertex-format preset:
// positions from (-1, -1) to (1, 1), uv from (0, 0) to (1, 1), one colour.
std::vector<uint8_t> FullQuad(uint32_t layout, Rgba color)
{
    static const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    std::vector<uint8_t> bytes;
    auto put = [&](const void* data, size_t size) {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
    };
    for (const auto& corner : corners) {
        float position[4] = {corner[0], corner[1], 0, 1};
        float uv[2] = {(corner[0] + 1) / 2, (corner[1] + 1) / 2};
        for (const ShaderAttribute& attribute : ShaderLayoutAttributes(layout)) {
            std::string name = attribute.name;
            if (name == "attr_position")
                put(position, std::strcmp(attribute.glslType, "vec2") == 0 ? 8 : 16);
            else if (name == "attr_uv")
                put(uv, sizeof uv);
            else if (name == "attr_color")
                put(color.data(), 4);
            else
                ADD_FAILURE() << "no test data for " << name;
        }
    }
    return bytes;
}

class BuiltinShadersTest : public GlTest {
public:
    static constexpr Rgba kClear = {0, 0, 255, 255};

    void TearDown() override
    {
        for (GlesHandle texture : textures_)
            QORVGL_GLES::DestroyTexture(texture);
        GlTest::TearDown();
    }

    // Draws program `id` over the whole surface cleared to kClear; returns the centre pixel.
    Rgba Draw(BuiltinShaderId id, const std::vector<SourceTexel>& texels, Rgba vertexColor,
              const std::vector<UniformValue>& uniforms)
    {
        LinkedProgram linked = Link(id);
        EXPECT_TRUE(linked.linked) << linked.log;
        gl.UseProgram(linked.program);
        for (const BuiltinUniform& uniform : BuiltinShader(id).uniforms)
            if (uniform.kind == 1)
                gl.Uniform1i(gl.GetUniformLocation(linked.program, uniform.name), uniform.intValue - 1);
        for (const UniformValue& uniform : uniforms) {
            GLint location = gl.GetUniformLocation(linked.program, uniform.name);
            EXPECT_GE(location, 0) << uniform.name;
            if (uniform.value.size() == 1)
                gl.Uniform1fv(location, 1, uniform.value.data());
            else if (uniform.value.size() == 4)
                gl.Uniform4fv(location, 1, uniform.value.data());
            else
                gl.UniformMatrix4fv(location, 1, GL_FALSE, uniform.value.data());
        }
        for (const SourceTexel& texel : texels) {
            uint32_t one = 1;
            uint32_t size = texel.format == TEXTURE_FMT_RGBA8 ? 4 : 1;
            const void* data = texel.bytes;
            gl.ActiveTexture(GL_TEXTURE0 + texel.unit);
            GlesHandle texture = QORVGL_GLES::CreateTexture(texel.format, 1, &one, &one, &data, &size);
            textures_.push_back(texture);
            QORVGL_GLES::BindTexture(texture);
        }
        gl.ActiveTexture(GL_TEXTURE0);

        uint32_t layout = BuiltinShader(id).layout;
        std::vector<uint8_t> vertices = FullQuad(layout, vertexColor);
        const DIVAVertexFormat& format = *Registry<VertexFormatPresets>()->Get(layout);
        gl.Viewport(0, 0, kSurfaceSize, kSurfaceSize);
        gl.ClearColor(kClear[0] / 255.0f, kClear[1] / 255.0f, kClear[2] / 255.0f, kClear[3] / 255.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        format.Bind(VertexSource::FromMemory(vertices.data()));
        gl.DrawArrays(GL_TRIANGLE_FAN, 0, 4);
        format.Unbind();
        gl.UseProgram(0);
        gl.DeleteProgram(linked.program);
        EXPECT_EQ(gl.GetError(), GLenum(GL_NO_ERROR));
        return ReadPixel(kSurfaceSize / 2, kSurfaceSize / 2);
    }

private:
    std::vector<GlesHandle> textures_;
};

TEST_F(BuiltinShadersTest, EveryProgramCompilesAndLinksWithoutLog)
{
    for (uint32_t id = 0; id < BUILTIN_SHADER_COUNT; ++id) {
        LinkedProgram linked = Link(BuiltinShaderId(id));
        EXPECT_TRUE(linked.linked) << BuiltinShader(BuiltinShaderId(id)).name;
        EXPECT_EQ(linked.log, "") << BuiltinShader(BuiltinShaderId(id)).name;
        gl.DeleteProgram(linked.program);
    }
}

TEST_F(BuiltinShadersTest, ProgramsComputeTheirPixels)
{
    const std::vector<float> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float size = float(kSurfaceSize);
    const std::vector<float> viewport = {size, size, 1 / size, 1 / size};
    const Rgba white = {255, 255, 255, 255};
    const Rgba red = {255, 0, 0, 255};
    const struct {
        const char* what;
        BuiltinShaderId id;
        std::vector<SourceTexel> texels;
        Rgba vertexColor;
        std::vector<UniformValue> uniforms;
        Rgba expected;
        int tolerance;
    } rows[] = {
        {"deck: texture times vertex colour", DECK2D_SHADER, {{0, TEXTURE_FMT_RGBA8, {200, 100, 50, 255}}},
         {255, 128, 255, 255}, {}, {200, 50, 50, 255}, 1},
        {"deck: texture alpha 0 is discarded", DECK2D_SHADER, {{0, TEXTURE_FMT_RGBA8, {200, 100, 50, 0}}}, white, {},
         kClear, 0},
        {"texture only: a red vertex colour is ignored", DECK2D_TEX_ONLY_SHADER,
         {{0, TEXTURE_FMT_RGBA8, {10, 200, 30, 255}}}, red, {}, {10, 200, 30, 255}, 0},
        {"YUV: video black", DECK2D_YUV_SHADER,
         {{0, TEXTURE_FMT_LUMINANCE8, {16}}, {1, TEXTURE_FMT_LUMINANCE8, {128}}, {2, TEXTURE_FMT_LUMINANCE8, {128}}},
         white, {}, {0, 0, 0, 255}, 2},
        {"YUV: video white", DECK2D_YUV_SHADER,
         {{0, TEXTURE_FMT_LUMINANCE8, {235}}, {1, TEXTURE_FMT_LUMINANCE8, {128}}, {2, TEXTURE_FMT_LUMINANCE8, {128}}},
         white, {}, {255, 255, 255, 255}, 2},
        {"light: premultiplied vertex colour", QORV_LIGHT_SHADER, {}, {200, 100, 50, 128},
         {{"transform", identity}, {"ucolor", {1, 1, 1, 1}}}, {100, 50, 25, 128}, 1},
        {"pass-through ease 0.5: every channel halved", QORV_POST_PROCESS_PASS_THROUGH_EASE,
         {{0, TEXTURE_FMT_RGBA8, {200, 100, 50, 250}}}, white, {{"ease", {0.5f}}}, {100, 50, 25, 125}, 1},
        {"daltonize: identity matrices keep the input", QORV_POST_PROCESS_DALTONIZE,
         {{0, TEXTURE_FMT_RGBA8, {200, 100, 50, 255}}}, white, {{"simulation", identity}, {"correction", identity}},
         {200, 100, 50, 255}, 1},
        {"fuzz: ease 0 keeps the input", QORV_POST_PROCESS_FUZZ, {{0, TEXTURE_FMT_RGBA8, {200, 100, 50, 255}}}, white,
         {{"ease", {0.0f}}, {"time", {1.5f}}}, {200, 100, 50, 255}, 0},
        {"fuzz: a transparent input is discarded", QORV_POST_PROCESS_FUZZ, {{0, TEXTURE_FMT_RGBA8, {200, 100, 50, 0}}},
         white, {{"ease", {1.0f}}}, kClear, 0},
        {"vertical Gaussian: flat grey halved", QORV_POST_PROCESS_GAUSSIAN_VERTICAL,
         {{0, TEXTURE_FMT_RGBA8, {128, 128, 128, 255}}}, white, {{"viewport", viewport}}, {64, 64, 64, 128}, 1},
        {"horizontal Gaussian: flat grey halved", QORV_POST_PROCESS_GAUSSIAN_HORIZONTAL,
         {{0, TEXTURE_FMT_RGBA8, {128, 128, 128, 255}}}, white, {{"viewport", viewport}}, {64, 64, 64, 128}, 1},
    };
    for (const auto& row : rows) {
        Rgba pixel = Draw(row.id, row.texels, row.vertexColor, row.uniforms);
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(pixel[c], row.expected[c], row.tolerance) << row.what << ", channel " << c;
    }
}

}  // namespace
