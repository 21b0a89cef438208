#pragma once
// The declarations of the engine's built-in programs: for each id its name,
// script constant, vertex layout, uniforms with their initial values and its
// two GLSL ES 1.00 texts. The texts come without the prefix that the compile
// step puts in front of every source (the derivatives extension and the
// default float precision).
//
// Layout i binds the attributes of vertex-format preset i at the preset's
// indices; a program drawn with another preset reads the wrong attributes.

#include <cstdint>
#include <span>
#include <string>

enum BuiltinShaderId : uint32_t {
    DECK2D_SHADER,
    DECK2D_TEX_ONLY_SHADER,
    DECK2D_YUV_SHADER,
    FONT_SHADER,
    FONT_SHADER_SDF,
    LINE_SHADER,
    MESH_SHADER,
    WALL_SHADER,
    FLOOR_SHADER,
    FLOOR_SHADOW_SHADER,
    SOUNDRING_SHADER,
    SCAN_SHADER,
    DESATURATION_SHADER,
    PIXELATE_SHADER,
    FLAT_SHADER,
    WORLD_MAP_SHADER,
    QORV_MODEL_SHADER,
    QORV_MODEL_FLOOR_SHADER,
    QORV_MODEL_FOW_SHADER,
    QORV_MODEL_OVERLAY_SHADER,
    QORV_MODEL_SHADOWLIT_SHADER,
    QORV_MODEL_DESATURATION_SHADER,
    QORV_MODEL_HILITE_SHADER,
    QORV_ANIMX_SHADER,
    QORV_LIGHT_SHADER,
    QORV_SHUTTER,
    QORV_SHADOWMAP_SHADER,
    QORV_POST_PROCESS_PIXELATE,
    QORV_POST_PROCESS_PASS_THROUGH,
    QORV_POST_PROCESS_PASS_THROUGH_EASE,
    QORV_POST_PROCESS_COLOR_CUBE,
    QORV_POST_PROCESS_COLOR_CUBE_OVERLAY,
    QORV_POST_PROCESS_ASCII,
    QORV_POST_PROCESS_DALTONIZE,
    QORV_POST_PROCESS_DESATURATION,
    QORV_POST_PROCESS_FUZZ,
    QORV_POST_PROCESS_DALTONIZE_FUZZ,
    QORV_POST_PROCESS_DALTONIZE_ASCII,
    QORV_POST_PROCESS_OVERLAY,
    QORV_POST_PROCESS_DOWNSAMPLE,
    QORV_POST_PROCESS_GAUSSIAN_VERTICAL,
    QORV_POST_PROCESS_GAUSSIAN_HORIZONTAL,
    QORV_POST_PROCESS_GAUSSIAN_DUAL,
    QORV_POST_PROCESS_BLOOM_MERGE,
    QORV_POST_PROCESS_BLOOM_MERGE_DESATURATION,
    BUILTIN_SHADER_COUNT,
};

struct ShaderAttribute {
    uint32_t index;
    const char* name;      // "attr_" + the field of VS_INPUT
    const char* glslType;
};

// How a declared uniform gets its value: the creation value of its kind, or
// the given one through the declaration of that width.
enum class UniformInit : uint8_t { Creation, Int, Float, Vec2, Vec3, Vec4 };

struct BuiltinUniform {
    const char* name;
    uint32_t kind;
    UniformInit init;
    int32_t intValue;  // Int; a sampler's is its texture unit + 1
    float value[4];    // Float to Vec4
};

struct BuiltinShaderDecl {
    const char* name;         // console and log name
    const char* luaConstant;  // null: scripts reach the id by number
    uint32_t layout;
    std::span<const BuiltinUniform> uniforms;  // in declaration order
};

// An id past the table reads id 0.
const BuiltinShaderDecl& BuiltinShader(BuiltinShaderId id);

// The attribute bindings of a layout in index order; a layout outside 1 to 6 gives layout 0.
std::span<const ShaderAttribute> ShaderLayoutAttributes(uint32_t layout);

std::string BuiltinVertexText(BuiltinShaderId id);
std::string BuiltinFragmentText(BuiltinShaderId id);
