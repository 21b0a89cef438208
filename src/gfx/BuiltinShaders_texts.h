#pragma once
// The GLSL pieces the built-in programs' texts are composed from
// (BuiltinShaders.cpp). A fragment text is its inputs, the common block, the
// program's blocks in order and its own text; a block declares the uniforms
// only it reads and takes the rest as arguments.

#include <cstdint>
#include <span>

#include "gfx/BuiltinShaders.h"

namespace builtin_glsl {

struct Field {
    const char* type;
    const char* name;
};

// The fields VS_OUTPUT has after `position`, and the uniforms and `qorv_main`.
struct VertexProgram {
    std::span<const Field> outputs;
    const char* text;
};

enum VertexProgramId : uint8_t {
    VS_PASS_THROUGH,
    VS_COLOR_PASS_THROUGH,
    VS_MESH,
    VS_WALL,
    VS_FLOOR,
    VS_RING,
    VS_SCAN,
    VS_MODEL,
    VS_MODEL_SHADOW,
    VS_VECTOR,
    VS_LIGHT,
    VS_POST,
    VS_COUNT,
};

struct FragmentProgram {
    const char* blocks[2];  // null where unused
    const char* text;       // uniforms and `qorv_main`
};

constexpr uint32_t kFirstPostProcessId = QORV_POST_PROCESS_PIXELATE;

extern const VertexProgram kVertexPrograms[VS_COUNT];
extern const char* const kCommonBlock;
// By id, and by id - kFirstPostProcessId.
extern const FragmentProgram kSceneFragments[kFirstPostProcessId];
extern const FragmentProgram kPostFragments[BUILTIN_SHADER_COUNT - kFirstPostProcessId];

}  // namespace builtin_glsl
