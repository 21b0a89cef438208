// The built-in programs drawn as the engine draws them: bound by id through
// the device, fed by its semantic uniforms and by name, over a full-surface
// quad in the vertex-format preset of the program's layout; the centre pixel
// read back.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "gfx/BuiltinShaders.h"
#include "gfx/DIVAShaderMgr.h"
#include "gfx/VertexFormatPresets.h"
#include "support/DeviceGlTest.h"
#include "util/Matrix4x4.h"

namespace {

using Rgba = std::array<uint8_t, 4>;

// A uniform that Draw sets by name before drawing; Draw tells a matrix from a float by the
// vector's length.
struct NamedUniform {
    const char* name;
    std::vector<float> value;  // 1 float, or 16 for a matrix
};

uint32_t Packed(Rgba c)
{
    // Red goes in the low byte and alpha in the high byte, e.g. {200, 100, 50, 255} gives
    // 0xFF3264C8.
    return uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16 | uint32_t(c[3]) << 24;
}

// A full-surface fan in the layout of a vertex-format preset that the device
// does not write itself: positions from (-1, -1) to (1, 1), uv from (0, 0)
// to (1, 1), one colour.
std::vector<uint8_t> FanVertices(uint32_t layout, Rgba color)
{
    // The corners run around the square in order, so a four-vertex triangle fan covers the whole
    // surface.
    static const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    std::vector<uint8_t> bytes;
    auto put = [&](const void* data, size_t size) {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
    };
    for (const auto& corner : corners) {
        float position[4] = {corner[0], corner[1], 0, 1};
        // uv is (p + 1) / 2, mapping clip -1 to 0 and 1 to 1, so the centre pixel samples the
        // texture's middle.
        float uv[2] = {(corner[0] + 1) / 2, (corner[1] + 1) / 2};
        // Attributes are written in the layout's own order, so each vertex's bytes match the
        // preset; a vec2 position takes x and y (8 bytes), any other takes all four floats (16
        // bytes).
        for (const ShaderAttribute& attribute : ShaderLayoutAttributes(layout)) {
            std::string name = attribute.name;
            if (name == "attr_position")
                put(position, std::string(attribute.glslType) == "vec2" ? 8 : 16);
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

class BuiltinShadersTest : public DeviceGlTest {
public:
    // Draws program `id` over the whole frame, textures on units 0 up, and
    // returns the centre pixel. The frame starts opaque black.
    Rgba Draw(BuiltinShaderId id, const std::vector<Rgba>& texels, Rgba vertexColor,
              const std::vector<NamedUniform>& uniforms)
    {
        BeginFrame();
        // textures owns the solid textures until Draw returns, so the raw pointers in units stay
        // valid while the device uses them.
        std::vector<std::unique_ptr<SolidTexture>> textures;
        std::vector<GpuTexture*> units;
        for (Rgba texel : texels) {
            textures.push_back(std::make_unique<SolidTexture>(Packed(texel)));
            units.push_back(textures.back().get());
        }
        if (!units.empty()) {
            // A program without textures skips binding, so no texture state is set for it.
            EXPECT_TRUE(device->UseTextureArray(units.data(), uint32_t(units.size())));
        }
        device->UseBuiltinShader(id);
        DIVAShader* shader = Registry<DIVAShaderMgr>()->GetShader(id);
        // Uniforms set by name below go to shader->program, so the manager's program for this id
        // must be the one the device bound.
        EXPECT_EQ(device->currentShader, shader);
        for (const NamedUniform& uniform : uniforms) {
            if (uniform.value.size() == 16) {
                Matrix4x4 matrix;
                std::copy(uniform.value.begin(), uniform.value.end(), matrix.m);
                shader->program.SetMat4ByName(uniform.name, matrix);
            } else {
                shader->program.SetFloatByName(uniform.name, uniform.value[0]);
            }
        }

        uint32_t layout = BuiltinShader(id).layout;
        std::vector<uint8_t> vertices;
        // This is the layout the device fills itself from the pen colour, so the quad goes through
        // its own pending-vertex path; every other layout gets a fan built here and a direct
        // DrawArrays.
        if (layout == VERTEX_PRESET_COORD_UV_COLOR) {
            device->StorePenColor(vertexColor[0] / 255.0f, vertexColor[1] / 255.0f, vertexColor[2] / 255.0f,
                                  vertexColor[3] / 255.0f);
            FullQuad();
            device->DrawPendingVertices();
        } else {
            vertices = FanVertices(layout, vertexColor);
            device->UseVertexFormat(Registry<VertexFormatPresets>()->Get(layout),
                                    VertexSource::FromMemory(vertices.data()));
            // The direct DrawArrays bypasses DrawPendingVertices, so the uniforms changed above
            // are uploaded first or the draw would use stale values.
            device->UploadDirtyUniforms();
            gl.DrawArrays(GL_TRIANGLE_FAN, 0, 4);
            // The vertex source points into vertices, which is freed when Draw returns, so the
            // format is cleared once the draw is done.
            device->UseVertexFormat(nullptr, VertexSource{});
        }
        device->UnbindTextures();
        // Any GL error raised by binding, uploading or drawing fails the row before its pixel is
        // read.
        EXPECT_EQ(gl.GetError(), GLenum(GL_NO_ERROR));
        return ReadPixel(kSurfaceSize / 2, kSurfaceSize / 2);
    }
};

TEST_F(BuiltinShadersTest, ProgramsComputeTheirPixels)
{
    // Column-major or not, this 16-float identity reads the same, so the daltonize row does not
    // depend on matrix order.
    const std::vector<float> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const Rgba black = {0, 0, 0, 255};
    const Rgba white = {255, 255, 255, 255};
    const Rgba red = {255, 0, 0, 255};
    const Rgba grey = {128, 128, 128, 255};
    const Rgba orange = {200, 100, 50, 255};
    const Rgba clearOrange = {200, 100, 50, 0};
    const struct {
        const char* what;
        BuiltinShaderId id;
        std::vector<Rgba> texels;
        Rgba vertexColor;
        std::vector<NamedUniform> uniforms;
        Rgba expected;
        int tolerance;
    } rows[] = {
        {"deck: texture times vertex colour", DECK2D_SHADER, {orange}, {255, 128, 255, 255}, {}, {200, 50, 50, 255}, 1},
        {"deck: texture alpha 0 is discarded", DECK2D_SHADER, {clearOrange}, white, {}, black, 0},
        {"texture only: a red vertex colour is ignored", DECK2D_TEX_ONLY_SHADER, {{10, 200, 30, 255}}, red, {},
         {10, 200, 30, 255}, 0},
        {"YUV: video black", DECK2D_YUV_SHADER, {{16, 0, 0, 255}, {128, 0, 0, 255}, {128, 0, 0, 255}}, white, {},
         black, 2},
        {"YUV: video white", DECK2D_YUV_SHADER, {{235, 0, 0, 255}, {128, 0, 0, 255}, {128, 0, 0, 255}}, white, {},
         white, 2},
        {"light: premultiplied vertex colour", QORV_LIGHT_SHADER, {}, {200, 100, 50, 128}, {}, {100, 50, 25, 128}, 1},
        {"pass-through ease 0.5: every channel halved", QORV_POST_PROCESS_PASS_THROUGH_EASE, {{200, 100, 50, 250}},
         white, {{"ease", {0.5f}}}, {100, 50, 25, 125}, 1},
        {"daltonize: identity matrices keep the input", QORV_POST_PROCESS_DALTONIZE, {orange}, white,
         {{"simulation", identity}, {"correction", identity}}, orange, 1},
        {"fuzz: ease 0 keeps the input", QORV_POST_PROCESS_FUZZ, {orange}, white, {{"ease", {0.0f}}}, orange, 0},
        {"fuzz: a transparent input is discarded", QORV_POST_PROCESS_FUZZ, {clearOrange}, white, {{"ease", {1.0f}}},
         black, 0},
        {"vertical Gaussian: flat grey halved", QORV_POST_PROCESS_GAUSSIAN_VERTICAL, {grey}, white, {},
         {64, 64, 64, 128}, 1},
        {"horizontal Gaussian: flat grey halved", QORV_POST_PROCESS_GAUSSIAN_HORIZONTAL, {grey}, white, {},
         {64, 64, 64, 128}, 1},
    };
    for (const auto& row : rows) {
        // Each row draws on a fresh frame from BeginFrame, so a discarded fragment leaves the
        // opaque black it started with.
        Rgba pixel = Draw(row.id, row.texels, row.vertexColor, row.uniforms);
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(pixel[c], row.expected[c], row.tolerance) << row.what << ", channel " << c;
    }
}

}  // namespace
