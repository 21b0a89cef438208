#pragma once
// Attribute ids, the operation codes of DIVANode::HandleAttrOp and the value
// record both sides of an operation fill and read.
//
// An AttrId holds the index within its class (bits 0-15), the class's
// attribute space (bits 16-29) and, in link records and operation results
// only, the access bits READ and WRITE. Ids are matched on their low 30 bits.

#include <cstdint>

#include "gfx/BlendFactors.h"
#include "util/AffineMatrix.h"
#include "util/Quaternion.h"
#include "util/Vec3.h"

class DIVAShader;
class QORVShaderUniforms;

using AttrId = uint32_t;

inline constexpr AttrId ATTR_NONE = 0x3FFFFFFF;
inline constexpr AttrId ATTR_ID_MASK = 0x3FFFFFFF;
inline constexpr AttrId ATTR_READ = 0x40000000;
inline constexpr AttrId ATTR_WRITE = 0x80000000;
inline constexpr AttrId ATTR_READ_WRITE = ATTR_READ | ATTR_WRITE;
inline constexpr AttrId ATTR_INDEX_MASK = 0xFFFF;

// The id of attribute `index` in attribute space `space`.
inline constexpr AttrId PackAttrId(uint32_t space, uint32_t index)
{
    return ((space << 16) & ATTR_ID_MASK) | (index & ATTR_INDEX_MASK);
}
inline constexpr uint32_t AttrSpaceOf(AttrId id) { return (id & ATTR_ID_MASK) >> 16; }
inline constexpr bool SameAttr(AttrId a, AttrId b) { return (a & ATTR_ID_MASK) == (b & ATTR_ID_MASK); }

enum AttrOpCode : uint32_t {
    ATTR_OP_ADD = 1,
    ATTR_OP_CHECK = 2,
    ATTR_OP_GET = 3,
    ATTR_OP_SET = 4,
};

class AttributeOp {
public:
    // The value kinds' type ids, numbered on first use.
    static uint32_t FloatType();
    static uint32_t Vec3Type();
    static uint32_t QuaternionType();
    static uint32_t MatrixTraitType();
    static uint32_t ColorTraitType();
    static uint32_t ShaderType();
    static uint32_t ShaderUniformsType();
    static uint32_t BlendFactorsType();

    // Empties the record: no value, no access flags.
    void Clear();

    void SetFloat(float value);
    float GetFloat(float def) const { return valueType == FloatType() ? value.f : def; }
    // The common handler of float attributes; the caller stores the result
    // into its field.
    float ApplyToFloat(float field, AttrOpCode code, uint32_t access);

    void SetVec3(const Vec3& v);
    Vec3 GetVec3(const Vec3& def) const { return valueType == Vec3Type() ? value.v : def; }
    // The handler of read/write vector attributes; the caller stores the result.
    Vec3 ApplyToVec3(const Vec3& field, AttrOpCode code);

    void SetQuaternion(const Quaternion& q);
    Quaternion GetQuaternion(const Quaternion& def) const { return valueType == QuaternionType() ? value.q : def; }
    // Add sums the four components: no rotation product.
    Quaternion ApplyToQuaternion(const Quaternion& field, AttrOpCode code, uint32_t access);

    // A transform's local-to-world matrix, lent for the length of one operation.
    void SetMatrixTrait(const AffineMatrix* matrix);
    const AffineMatrix* GetMatrixTrait(const AffineMatrix* def) const
    {
        return valueType == MatrixTraitType() ? value.matrix : def;
    }

    // A colour's final r, g, b, a, lent likewise. The attribute is read-only:
    // no operation writes through it.
    void SetColorTrait(const float* rgba);
    const float* GetColorTrait(const float* def) const { return valueType == ColorTraitType() ? value.color : def; }
    const float* ApplyToColorTrait(const float* rgba, AttrOpCode code);

    // A prop's shader and uniform set, passed by pointer; the receiver holds
    // what it keeps.
    void SetShader(DIVAShader* shader);
    DIVAShader* GetShader(DIVAShader* def) const { return valueType == ShaderType() ? value.shader : def; }
    void SetShaderUniforms(QORVShaderUniforms* uniforms);
    QORVShaderUniforms* GetShaderUniforms(QORVShaderUniforms* def) const
    {
        return valueType == ShaderUniformsType() ? value.uniforms : def;
    }

    void SetBlendFactors(const BlendFactors& factors);
    BlendFactors GetBlendFactors(const BlendFactors& def) const
    {
        return valueType == BlendFactorsType() ? value.blend : def;
    }
    // The handler of read/write blend attributes; Add leaves the field. The
    // caller stores the result.
    BlendFactors ApplyToBlendFactors(const BlendFactors& field, AttrOpCode code);

    uint32_t valueType = 0;
    uint32_t accessFlags = 0;
    // Large enough for the largest value kind, a quaternion.
    union Value {
        float f;
        Vec3 v;
        Quaternion q;
        const AffineMatrix* matrix;
        const float* color;
        DIVAShader* shader;
        QORVShaderUniforms* uniforms;
        BlendFactors blend;
        Value() : q() {}
    } value;
};
