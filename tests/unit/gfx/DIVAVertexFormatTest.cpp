/*
 * Checks how DIVAVertexFormat lays out attributes and uses them: the preset registry's fixed
 * layouts, layouts that Lua scripts declare one attribute at a time, bounding boxes computed from
 * raw vertex bytes, and the GL calls of Bind and Unbind. ExpectLayout is the shared check and
 * compares a format, attribute by attribute, against a table of Expected rows and a stride. The
 * first three tests run in the engine fixture with its registries and Lua state. The last test
 * needs a GL context and records the calls the format makes while binding from a buffer and from
 * client memory.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gfx/DIVAVertexFormat.h"
#include "gfx/VertexFormatPresets.h"
#include "support/EngineFixture.h"
#include "support/GlCallRecorder.h"
#include "support/GlTest.h"
#include "util/AxisAlignedBox.h"

namespace {

// One row per attribute, in declaration order. index is zero-based even though scripts number
// attributes from 1, and offset counts bytes from the start of the vertex.
struct Expected {
    uint32_t index, components, type;
    bool normalised;
    uint32_t offset;
};

// The count is checked with ASSERT first so the loop never asks Attribute(i) for an index the
// format lacks; a failed ASSERT returns from this helper only. Each message carries `what` and the
// attribute number.
void ExpectLayout(const DIVAVertexFormat& format, const std::vector<Expected>& expected, uint32_t stride,
                  const char* what)
{
    ASSERT_EQ(format.AttributeCount(), expected.size()) << what;
    EXPECT_EQ(format.Stride(), stride) << what;
    for (uint32_t i = 0; i < expected.size(); ++i) {
        const VertexAttribute& a = format.Attribute(i);
        EXPECT_EQ(a.index, expected[i].index) << what << " #" << i;
        EXPECT_EQ(a.components, expected[i].components) << what << " #" << i;
        EXPECT_EQ(a.type, expected[i].type) << what << " #" << i;
        EXPECT_EQ(a.normalised, expected[i].normalised) << what << " #" << i;
        EXPECT_EQ(a.offset, expected[i].offset) << what << " #" << i;
    }
}

// Short names keep each table row on one line.
constexpr uint32_t F = GL_FLOAT, UB = GL_UNSIGNED_BYTE;

}  // namespace

class VertexFormatTest : public EngineTest {};

// Each offset is a running sum of component size times count, and the stride ends where the last
// attribute does: in preset 1, four floats take bytes 0 to 15, two floats take 16 to 23 and four
// bytes take 24 to 27, so the stride is 28.
TEST_F(VertexFormatTest, PresetsHaveTheirOffsetsAndStrides)
{
    // The array is sized by VERTEX_PRESET_COUNT, so a preset without a row here is
    // value-initialised with no attributes and stride 0, and the test fails for it.
    const struct {
        std::vector<Expected> attributes;
        uint32_t stride;
    } presets[VERTEX_PRESET_COUNT] = {
        {{{0, 4, F, false, 0}, {1, 4, UB, true, 16}}, 20},
        {{{0, 4, F, false, 0}, {1, 2, F, false, 16}, {2, 4, UB, true, 24}}, 28},
        {{{0, 4, F, false, 0}, {1, 3, F, false, 16}, {2, 2, F, false, 28}, {3, 4, UB, true, 36}, {4, 4, UB, true, 40}},
         44},
        {{{0, 4, F, false, 0},
          {1, 2, F, false, 16},
          {2, 4, UB, true, 24},
          {3, 1, F, false, 28},
          {4, 4, UB, true, 32},
          {5, 4, UB, true, 36}},
         40},
        {{{0, 2, F, false, 0}, {1, 2, F, false, 8}}, 16},
        {{{0, 3, F, false, 0}, {1, 3, F, false, 12}, {2, 2, F, false, 24}}, 32},
        {{{0, 4, F, false, 0},
          {1, 4, UB, true, 16},
          {2, 4, F, false, 20},
          {3, 4, F, false, 36},
          {4, 4, F, false, 52},
          {5, 4, F, false, 68}},
         84},
    };
    VertexFormatPresets* registry = Registry<VertexFormatPresets>();
    ASSERT_NE(registry, nullptr);
    for (uint32_t preset = 0; preset < VERTEX_PRESET_COUNT; ++preset) {
        std::string what = "preset " + std::to_string(preset);
        ExpectLayout(*registry->Get(preset), presets[preset].attributes, presets[preset].stride, what.c_str());
        // Every preset keeps its coordinate in slot 0.
        EXPECT_EQ(registry->Get(preset)->UseSlot(VERTEX_USE_COORD), 0) << what;
    }
    // Get returns null one past the last preset.
    EXPECT_EQ(registry->Get(VERTEX_PRESET_COUNT), nullptr);
}

TEST_F(VertexFormatTest, ScriptsDeclareAttributesAtTheRunningStride)
{
    // In `format`, the coordinate at 0 takes 8 bytes and the UV at 8 takes 8, and the colour
    // defaults to four normalised unsigned bytes at 16, giving stride 20. In `format2`, the normal
    // defaults to three unnormalised shorts at 4 and ends at 10; two normalised bytes follow at 10
    // and three floats at 12, ending at 24.
    ASSERT_EQ(Run("format = DIVAVertexFormat.new()\n"
                  "format:declareCoord(1, DIVAVertexFormat.GL_FLOAT, 2)\n"
                  "format:declareUV(2, DIVAVertexFormat.GL_FLOAT, 2)\n"
                  "format:declareColor(3, DIVAVertexFormat.GL_UNSIGNED_BYTE)\n"
                  "format2 = DIVAVertexFormat.new()\n"
                  "format2:declareColor(1, DIVAVertexFormat.GL_UNSIGNED_BYTE)\n"
                  "format2:declareAttribute(2, 0, 3)\n"
                  "format2:declareNormal(3, DIVAVertexFormat.GL_SHORT)\n"
                  "format2:declareAttribute(4, DIVAVertexFormat.GL_BYTE, 2, true)\n"
                  "format2:declareCoord(5, DIVAVertexFormat.GL_FLOAT, 3)\n"),
              "");
    lua_getglobal(L(), "format");
    // GetObject reads the value that lua_getglobal just pushed on top of the stack.
    auto* format = LuaStackView(L()).GetObject<DIVAVertexFormat>(-1);
    lua_getglobal(L(), "format2");
    auto* format2 = LuaStackView(L()).GetObject<DIVAVertexFormat>(-1);
    ASSERT_TRUE(format && format2);
    ExpectLayout(*format, {{0, 2, F, false, 0}, {1, 2, F, false, 8}, {2, 4, UB, true, 16}}, 20, "example");

    // Type 0 has size 0: the next attribute starts where it does.
    ExpectLayout(*format2,
                 {{0, 4, UB, true, 0},
                  {1, 3, 0, false, 4},
                  {2, 3, GL_SHORT, false, 4},
                  {3, 2, GL_BYTE, true, 10},
                  {4, 3, F, false, 12}},
                 24, "mixed");
    // The colour was declared at slot 0, but UseSlot now reports 3, the slot of the plain
    // attribute declared with script index 4; UV was never declared and gives -1.
    EXPECT_EQ(format2->UseSlot(VERTEX_USE_COLOR), 3) << "declareAttribute takes over the colour use";
    EXPECT_EQ(format2->UseSlot(VERTEX_USE_NORMAL), 2);
    EXPECT_EQ(format2->UseSlot(VERTEX_USE_UV), -1);
    EXPECT_EQ(format2->UseSlot(VERTEX_USE_COORD), 4);
}

TEST_F(VertexFormatTest, BoundsCoverEveryWholeVertex)
{
    DIVAVertexFormat format;
    format.DeclareAttribute(0, GL_UNSIGNED_BYTE, 4, VERTEX_USE_COLOR, true);
    format.DeclareAttribute(1, GL_FLOAT, 2, VERTEX_USE_COORD, false);
    // Mirrors the format: four colour bytes, then x and y at offset 4; the static_assert makes
    // sure no padding moves them off the 12-byte stride.
    struct Vertex {
        uint8_t color[4];
        float x, y;
    };
    static_assert(sizeof(Vertex) == 12);
    const Vertex vertices[] = {{{}, 0, 0}, {{}, 2, 1}, {{}, -1, 4}};
    AxisAlignedBox box;
    // 41 bytes hold three whole vertices plus 5 extra bytes, which are ignored. x takes 0, 2 and
    // -1 and y takes 0, 1 and 4, which gives the box below; with two-component coordinates z stays
    // 0.
    ASSERT_TRUE(format.ComputeBounds(vertices, sizeof vertices + 5, box));
    EXPECT_EQ(box.min.x, -1);
    EXPECT_EQ(box.max.x, 2);
    EXPECT_EQ(box.min.y, 0);
    EXPECT_EQ(box.max.y, 4);
    EXPECT_EQ(box.min.z, 0);
    EXPECT_EQ(box.max.z, 0);

    // Each of these formats fails differently: no attributes at all, a one-component coordinate, a
    // coordinate of shorts, and no coordinate use.
    DIVAVertexFormat empty, shortCoords, byteCoords, noCoords;
    shortCoords.DeclareAttribute(0, GL_FLOAT, 1, VERTEX_USE_COORD, false);
    byteCoords.DeclareAttribute(0, GL_SHORT, 2, VERTEX_USE_COORD, false);
    noCoords.DeclareAttribute(0, GL_FLOAT, 2, VERTEX_USE_UV, false);
    // 11 bytes are fewer than one 12-byte vertex.
    EXPECT_FALSE(format.ComputeBounds(vertices, 11, box)) << "no whole vertex";
    EXPECT_FALSE(empty.ComputeBounds(vertices, sizeof vertices, box));
    EXPECT_FALSE(shortCoords.ComputeBounds(vertices, sizeof vertices, box));
    EXPECT_FALSE(byteCoords.ComputeBounds(vertices, sizeof vertices, box));
    EXPECT_FALSE(noCoords.ComputeBounds(vertices, sizeof vertices, box));
}

class VertexFormatGlTest : public GlTest {};

// This preset has stride 28 with attributes at 0, 16 and 24; the buffer is sized for four vertices
// and left unfilled.
TEST_F(VertexFormatGlTest, BindingUsesOffsetsFromTheBufferOrTheAddress)
{
    const DIVAVertexFormat& format = *Registry<VertexFormatPresets>()->Get(VERTEX_PRESET_COORD_UV_COLOR);
    GLuint buffer = 0;
    gl.GenBuffers(1, &buffer);
    gl.BindBuffer(GL_ARRAY_BUFFER, buffer);
    gl.BufferData(GL_ARRAY_BUFFER, 28 * 4, nullptr, GL_STATIC_DRAW);
    std::vector<uint8_t> memory(28 * 4);
    const uint8_t* base = memory.data();

    // With a buffer source, the buffer is bound and the pointers are plain offsets. With a memory
    // source, buffer 0 is bound and each pointer is the base address plus the offset.
    const struct {
        VertexSource source;
        GLuint boundBuffer;
        uintptr_t base;
    } rows[] = {
        {VertexSource::FromBuffer(buffer), buffer, 0},
        {VertexSource::FromMemory(base), 0, reinterpret_cast<uintptr_t>(base)},
    };
    for (const auto& row : rows) {
        GlCallRecorder recorder;
        format.Bind(row.source);
        ASSERT_EQ(recorder.Count("glBindBuffer"), 1u);
        // The only glBindBuffer is the first call; args[1] is the buffer name, after the target.
        EXPECT_EQ(recorder.Calls()[0].args[1], double(row.boundBuffer));
        std::vector<double> pointers;
        for (const auto& call : recorder.Calls())
            if (call.name == "glVertexAttribPointer") {
                // In glVertexAttribPointer, args[4] is the stride and args[5] is the pointer or
                // offset.
                EXPECT_EQ(call.args[4], 28.0) << "stride";
                pointers.push_back(call.args[5]);
            }
        std::vector<double> expected = {double(row.base), double(row.base + 16), double(row.base + 24)};
        EXPECT_EQ(pointers, expected);
        EXPECT_EQ(recorder.Count("glEnableVertexAttribArray"), 3u);
        EXPECT_EQ(gl.GetError(), GLenum(GL_NO_ERROR));

        // Unbind binds buffer 0 once and disables the three arrays that Bind enabled.
        recorder.Clear();
        format.Unbind();
        EXPECT_EQ(recorder.CountWith("glBindBuffer", 1, 0), 1u);
        EXPECT_EQ(recorder.Count("glDisableVertexAttribArray"), 3u);
    }
    gl.DeleteBuffers(1, &buffer);
}
