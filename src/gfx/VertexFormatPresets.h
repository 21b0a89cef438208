#pragma once
// The seven vertex formats the engine's own drawing uses, addressed by
// preset number. They live as long as the engine context.

#include <cstdint>

#include "core/GlobalsRegistry.h"
#include "gfx/DIVAVertexFormat.h"

enum VertexFormatPreset : uint32_t {
    VERTEX_PRESET_COORD_COLOR = 0,          // lines and fills, debug and bounds drawing, shadow maps
    VERTEX_PRESET_COORD_UV_COLOR = 1,       // the device's quads
    VERTEX_PRESET_COORD_UV3_UV_COLOR2 = 2,  // no engine drawing
    VERTEX_PRESET_MESH = 3,                 // package meshes
    VERTEX_PRESET_SCREEN_QUAD = 4,          // the full-screen post-process quad
    VERTEX_PRESET_COORD3_UV3_UV = 5,        // no engine drawing
    VERTEX_PRESET_KEYFRAME = 6,             // keyframe animations
    VERTEX_PRESET_COUNT = 7,
};

class VertexFormatPresets : public RegistrySingleton<VertexFormatPresets> {
public:
    VertexFormatPresets();

    // Null past the last preset.
    const DIVAVertexFormat* Get(uint32_t preset) const
    {
        return preset < VERTEX_PRESET_COUNT ? &formats_[preset] : nullptr;
    }

private:
    DIVAVertexFormat formats_[VERTEX_PRESET_COUNT];
};
