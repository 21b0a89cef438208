/*
 * Implements the value record passed through attribute operations. Each setter stamps the kind's
 * type id and stores the value in the union, and each getter returns the value only when the
 * stamped id matches, otherwise its default. The ApplyTo handlers carry out ADD, GET and SET
 * against a caller's field, set the access flags, and return what the caller should store. Type
 * ids come from AttrTypeIdCounter on first use of each kind, so they are compared at run time and
 * never fixed.
 */
#include "sim/AttributeOp.h"

#include "sim/AttrTypeIdCounter.h"

// Each kind is keyed by a distinct C++ type; the matrix and colour traits use pointer types, so
// their ids differ from every value kind.
uint32_t AttributeOp::FloatType() { return AttrTypeIdCounter::IdOf<float>(); }
uint32_t AttributeOp::Vec3Type() { return AttrTypeIdCounter::IdOf<Vec3>(); }
uint32_t AttributeOp::QuaternionType() { return AttrTypeIdCounter::IdOf<Quaternion>(); }
uint32_t AttributeOp::MatrixTraitType() { return AttrTypeIdCounter::IdOf<const AffineMatrix*>(); }
uint32_t AttributeOp::ColorTraitType() { return AttrTypeIdCounter::IdOf<const float*>(); }
uint32_t AttributeOp::ShaderType() { return AttrTypeIdCounter::IdOf<DIVAShader*>(); }
uint32_t AttributeOp::ShaderUniformsType() { return AttrTypeIdCounter::IdOf<QORVShaderUniforms*>(); }
uint32_t AttributeOp::BlendFactorsType() { return AttrTypeIdCounter::IdOf<BlendFactors>(); }

void AttributeOp::Clear()
{
    // Type 0 is never handed out because numbering starts at 1, so after Clear every getter
    // returns its default.
    valueType = 0;
    accessFlags = 0;
}

void AttributeOp::SetFloat(float f)
{
    valueType = FloatType();
    value.f = f;
}

void AttributeOp::SetVec3(const Vec3& v)
{
    valueType = Vec3Type();
    value.v = v;
}

void AttributeOp::SetQuaternion(const Quaternion& q)
{
    valueType = QuaternionType();
    value.q = q;
}

float AttributeOp::ApplyToFloat(float field, AttrOpCode code, uint32_t access)
{
    accessFlags = access;
    switch (code) {
    case ATTR_OP_ADD: return field + GetFloat(field);
    case ATTR_OP_GET: SetFloat(field); return field;
    // SET with a record of another kind returns the field unchanged, since the field is passed as
    // the default.
    case ATTR_OP_SET: return GetFloat(field);
    // CHECK and any other code only leave the access flags behind and return the field as it is.
    default: return field;
    }
}

Vec3 AttributeOp::ApplyToVec3(const Vec3& field, AttrOpCode code)
{
    // Vector attributes always report read and write access, whatever the caller wants.
    accessFlags = ATTR_READ_WRITE;
    switch (code) {
    case ATTR_OP_ADD: {
        Vec3 sum = field;
        return sum.Add(GetVec3(field));
    }
    case ATTR_OP_GET: SetVec3(field); return field;
    case ATTR_OP_SET: return GetVec3(field);
    default: return field;
    }
}

Quaternion AttributeOp::ApplyToQuaternion(const Quaternion& field, AttrOpCode code, uint32_t access)
{
    accessFlags = access;
    switch (code) {
    case ATTR_OP_ADD: {
        const Quaternion q = GetQuaternion(field);
        return Quaternion{field.w + q.w, field.x + q.x, field.y + q.y, field.z + q.z};
    }
    case ATTR_OP_GET: SetQuaternion(field); return field;
    case ATTR_OP_SET: return GetQuaternion(field);
    default: return field;
    }
}

void AttributeOp::SetMatrixTrait(const AffineMatrix* matrix)
{
    valueType = MatrixTraitType();
    value.matrix = matrix;
}

void AttributeOp::SetColorTrait(const float* rgba)
{
    valueType = ColorTraitType();
    value.color = rgba;
}

const float* AttributeOp::ApplyToColorTrait(const float* rgba, AttrOpCode code)
{
    // Colour traits report read access only; SET, ADD and CHECK return the pointer untouched.
    accessFlags = ATTR_READ;
    if (code == ATTR_OP_GET)
        SetColorTrait(rgba);
    return rgba;
}

void AttributeOp::SetShader(DIVAShader* shader)
{
    valueType = ShaderType();
    value.shader = shader;
}

void AttributeOp::SetShaderUniforms(QORVShaderUniforms* uniforms)
{
    valueType = ShaderUniformsType();
    value.uniforms = uniforms;
}

void AttributeOp::SetBlendFactors(const BlendFactors& factors)
{
    valueType = BlendFactorsType();
    value.blend = factors;
}

BlendFactors AttributeOp::ApplyToBlendFactors(const BlendFactors& field, AttrOpCode code)
{
    accessFlags = ATTR_READ_WRITE;
    switch (code) {
    case ATTR_OP_GET: SetBlendFactors(field); return field;
    case ATTR_OP_SET: return GetBlendFactors(field);
    default: return field;
    }
}
