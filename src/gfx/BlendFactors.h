#pragma once
// The source and destination factors of GL blending, as GL enums.

#include <cstdint>

#include <GLES3/gl3.h>

struct BlendFactors {
    uint32_t source = GL_ONE;
    uint32_t destination = GL_ONE_MINUS_SRC_ALPHA;

    enum : uint32_t { BLEND_NORMAL = 0, BLEND_ADD = 1, BLEND_MULTIPLY = 2 };

    // Other modes leave the factors as they are.
    void SetPreset(uint32_t mode);
    bool operator==(const BlendFactors& other) const = default;
};
