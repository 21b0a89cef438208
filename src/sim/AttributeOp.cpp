#include "sim/AttributeOp.h"

#include "sim/AttrTypeIdCounter.h"

uint32_t AttributeOp::FloatType() { return AttrTypeIdCounter::IdOf<float>(); }
uint32_t AttributeOp::Vec3Type() { return AttrTypeIdCounter::IdOf<Vec3>(); }
uint32_t AttributeOp::QuaternionType() { return AttrTypeIdCounter::IdOf<Quaternion>(); }

void AttributeOp::Clear()
{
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
    case ATTR_OP_SET: return GetFloat(field);
    default: return field;
    }
}
