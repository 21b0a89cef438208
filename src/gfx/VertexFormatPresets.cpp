/*
 * Builds the seven preset vertex formats once, at construction, from a constant table of attribute
 * lists. Each entry's position in its list becomes its GL attribute index, and only unsigned-byte
 * entries are declared normalised.
 */
#include "gfx/VertexFormatPresets.h"

#include "gfx/gles/GlEntryPoints.h"

namespace {

// One attribute: its component count, GL component type and VERTEX_USE_ value.
struct PresetAttribute {
    uint32_t components;
    uint32_t type;
    uint32_t use;
};

constexpr PresetAttribute kCoord4{4, GL_FLOAT, VERTEX_USE_COORD};
constexpr PresetAttribute kCoord3{3, GL_FLOAT, VERTEX_USE_COORD};
constexpr PresetAttribute kCoord2{2, GL_FLOAT, VERTEX_USE_COORD};
constexpr PresetAttribute kColor{4, GL_UNSIGNED_BYTE, VERTEX_USE_COLOR};
constexpr PresetAttribute kUV1{1, GL_FLOAT, VERTEX_USE_UV};
constexpr PresetAttribute kUV2{2, GL_FLOAT, VERTEX_USE_UV};
constexpr PresetAttribute kUV3{3, GL_FLOAT, VERTEX_USE_UV};
constexpr PresetAttribute kUV4{4, GL_FLOAT, VERTEX_USE_UV};

// count says how many of the six entries a preset uses; the rest stay zero and are never read.
struct PresetLayout {
    uint32_t count;
    PresetAttribute attributes[6];
};

// GL attribute indices follow the order; byte attributes are normalised.
constexpr PresetLayout kLayouts[VERTEX_PRESET_COUNT] = {
    {2, {kCoord4, kColor}},
    {3, {kCoord4, kUV2, kColor}},
    {5, {kCoord4, kUV3, kUV2, kColor, kColor}},
    {6, {kCoord4, kUV2, kColor, kUV1, kColor, kColor}},
    {2, {kCoord2, kUV2}},
    {3, {kCoord3, kUV3, kUV2}},
    {6, {kCoord4, kColor, kUV4, kUV4, kUV4, kUV4}},
};

}  // namespace

VertexFormatPresets::VertexFormatPresets()
{
    for (uint32_t preset = 0; preset < VERTEX_PRESET_COUNT; ++preset) {
        const PresetLayout& layout = kLayouts[preset];
        for (uint32_t i = 0; i < layout.count; ++i) {
            const PresetAttribute& a = layout.attributes[i];
            // Colour entries are the only GL_UNSIGNED_BYTE ones, so only they are normalised.
            // Example: preset 1 declares four coordinate floats at index 0, two UV floats at 1 and
            // four colour bytes at 2.
            formats_[preset].DeclareAttribute(i, a.type, a.components, a.use, a.type == GL_UNSIGNED_BYTE);
        }
    }
}
