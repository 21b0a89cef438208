#pragma once
// The GL program inside every shader: its two source texts, the GL shader and
// program objects, the attribute bindings and the declared uniforms.
//
// A uniform's value lives in its record. Every change is compared with the
// stored value first; a real change draws the device's pending vertices (they
// keep the old value), marks the uniform and the device dirty, and the device
// uploads it just before its next vertex. An equal value costs nothing.
//
// A uniform's kind is its semantic << 16 | its type. The device fills the
// uniforms whose whole kind is one of the UNIFORM_KIND_ values below; kinds
// with semantic 0 are filled by name by whoever owns the program.
//
// Life: filled (texts, attributes, uniforms) right after its shader is made,
// linked at the shader's first activation. A link that fails keeps no GL
// object, so the shader ends Failed. Linking drops the declared uniforms the
// program lacks and marks the rest dirty, so values reach a relinked program.

#include <cstdint>
#include <string>
#include <vector>

struct Matrix4x4;
class QORVShaderUniforms;

enum UniformType : uint32_t {
    UNIFORM_SAMPLER = 1,  // value: texture unit + 1
    UNIFORM_INT = 2,
    UNIFORM_FLOAT = 3,
    UNIFORM_VEC2 = 4,
    UNIFORM_VEC3 = 5,
    UNIFORM_VEC4 = 6,
    UNIFORM_MAT4 = 7,  // the rows of a row-vector matrix, uploaded transposed
};

enum UniformSemantic : uint32_t {
    SEMANTIC_NONE = 0,
    SEMANTIC_WORLD = 1,
    SEMANTIC_VIEW = 2,
    SEMANTIC_PROJECTION = 3,
    SEMANTIC_WORLD_VIEW = 4,
    SEMANTIC_VIEW_PROJECTION = 5,
    SEMANTIC_WORLD_VIEW_PROJECTION = 6,
    SEMANTIC_SHADOW_TRANSFORM = 7,
    SEMANTIC_DRAW_COLOR = 8,
    SEMANTIC_LIGHT_DIRECTION = 9,
    SEMANTIC_FOCUS = 10,
    SEMANTIC_TIME = 11,
    SEMANTIC_VIEWPORT = 12,
    SEMANTIC_UV_MATRIX_0 = 16,  // units 0 to 3: 16 to 19
};

constexpr uint32_t UniformKind(uint32_t semantic, uint32_t type)
{
    return semantic << 16 | type;
}

// The kinds the device fills.
enum : uint32_t {
    UNIFORM_KIND_WORLD = UniformKind(SEMANTIC_WORLD, UNIFORM_MAT4),                                  // 0x10007
    UNIFORM_KIND_VIEW = UniformKind(SEMANTIC_VIEW, UNIFORM_MAT4),                                    // 0x20007
    UNIFORM_KIND_PROJECTION = UniformKind(SEMANTIC_PROJECTION, UNIFORM_MAT4),                        // 0x30007
    UNIFORM_KIND_WORLD_VIEW = UniformKind(SEMANTIC_WORLD_VIEW, UNIFORM_MAT4),                        // 0x40007
    UNIFORM_KIND_VIEW_PROJECTION = UniformKind(SEMANTIC_VIEW_PROJECTION, UNIFORM_MAT4),              // 0x50007
    UNIFORM_KIND_WORLD_VIEW_PROJECTION = UniformKind(SEMANTIC_WORLD_VIEW_PROJECTION, UNIFORM_MAT4),  // 0x60007
    UNIFORM_KIND_SHADOW_TRANSFORM = UniformKind(SEMANTIC_SHADOW_TRANSFORM, UNIFORM_VEC4),            // 0x70006
    UNIFORM_KIND_DRAW_COLOR = UniformKind(SEMANTIC_DRAW_COLOR, UNIFORM_VEC4),                        // 0x80006
    UNIFORM_KIND_LIGHT_DIRECTION = UniformKind(SEMANTIC_LIGHT_DIRECTION, UNIFORM_VEC3),              // 0x90005
    UNIFORM_KIND_FOCUS = UniformKind(SEMANTIC_FOCUS, UNIFORM_VEC4),                                  // 0xA0006
    UNIFORM_KIND_TIME = UniformKind(SEMANTIC_TIME, UNIFORM_FLOAT),                                   // 0xB0003
    UNIFORM_KIND_VIEWPORT = UniformKind(SEMANTIC_VIEWPORT, UNIFORM_VEC4),                            // 0xC0006
    UNIFORM_KIND_UV_MATRIX_0 = UniformKind(SEMANTIC_UV_MATRIX_0, UNIFORM_MAT4),                      // 0x100007
};

struct ShaderUniform {
    // Creation value: zero, identity for a mat4, (1, 1, 1, 1) for the draw
    // colour, (0.70710677, -0.70710677, 0) for the light direction.
    ShaderUniform(std::string name, uint32_t kind);

    // When dirty: clears dirty and makes the type's glUniform call.
    void Upload();

    float FloatAt(uint32_t word) const;
    int32_t IntAt(uint32_t word) const;

    uint32_t type;
    uint32_t kind;
    std::string name;  // matched byte for byte
    int32_t location = -1;
    bool dirty = true;
    uint32_t value[16] = {};  // words; floats by their bits
};

class ShaderProgram {
public:
    struct AttributeBinding {
        uint32_t index;
        std::string name;
    };

    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // Declaration, before the first link.
    void SetSources(std::string vertex, std::string fragment);
    void AddAttribute(const char* name, uint32_t index);
    // The attribute names of a layout (BuiltinShaders.h) at their indices; a
    // layout outside 1 to 6 gives layout 0.
    void AddLayoutAttributes(uint32_t layout);
    void DeclareUniform(const char* name, uint32_t kind);
    void DeclareUniformInt(const char* name, uint32_t kind, int32_t value);
    void DeclareUniformSampler(const char* name, uint32_t unit);  // stores unit + 1
    void DeclareUniformFloat(const char* name, float value);
    void DeclareUniformVec2(const char* name, const float (&value)[2]);
    void DeclareUniformVec3(const char* name, const float (&value)[3]);
    void DeclareUniformVec4(const char* name, uint32_t kind, const float (&value)[4]);

    // Every uniform of the kind, over the width of the kind's type.
    void SetUniformByKind(uint32_t kind, const float* values);
    void SetTime(float seconds);
    void SetLightDirection(const float (&direction)[3]);
    // Semantics 1 to 6, the three products computed once.
    void SetMatrixUniforms(const Matrix4x4& world, const Matrix4x4& view, const Matrix4x4& projection);

    // The first uniform of the name. Its declared type plays no part: the
    // words given overwrite the leading words of its value. No such
    // uniform: nothing.
    void SetIntByName(const char* name, int32_t value);
    void SetFloatByName(const char* name, float value);
    void SetVec2ByName(const char* name, const float (&value)[2]);
    void SetVec3ByName(const char* name, const float (&value)[3]);
    void SetVec4ByName(const char* name, const float (&value)[4]);
    void SetMat4ByName(const char* name, const Matrix4x4& value);

    // The set's driver first, then its values by name: ints, floats, vec2s,
    // vec3s, vec4s, mat4s, samplers. The set is held while this runs; the
    // caller holds the shader that owns the program, which a driver may drop.
    void ApplyUniformSet(QORVShaderUniforms* set);

    const ShaderUniform* FindUniform(const char* name) const;

    // Compiles and links; false when either failed, with the logs logged and
    // no GL object kept.
    bool Link();
    // Uploads every dirty uniform in declaration order; clears uniformsDirty.
    void UploadUniforms();
    // Deletes the GL objects at once.
    void Release();
    // Drops the names of a lost context without GL calls.
    void Forget();

    uint32_t vertexShader = 0;
    uint32_t fragmentShader = 0;
    uint32_t program = 0;
    std::string vertexSource;
    std::string fragmentSource;
    std::vector<AttributeBinding> attributes;
    std::vector<ShaderUniform> uniforms;  // declaration order
    bool uniformsDirty = false;

private:
    ShaderUniform& Declare(const char* name, uint32_t kind);
    void SetByName(const char* name, const uint32_t* words, uint32_t count, bool asFloat);
    void SetKindWords(uint32_t kind, const uint32_t* words, uint32_t count, bool asFloat);
};
