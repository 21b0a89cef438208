/*
 * Holds a node's pivot, location, rotation in degrees, scale and shear, and builds its
 * local-to-world matrix from them. Each setter stores its value and calls RequestUpdate.
 * UpdateLocalToWorld builds a scale-rotate-translate matrix, applies the shear, and then either
 * combines it with a parent transform linked through INHERIT_TRANSFORM or only carries the
 * location through an INHERIT_LOC link; it finishes by storing the inverse. Twelve floats are
 * addressed by index in the order pivot, location, rotation, scale, and Field, the attribute
 * handler and the move and seek script methods all share that indexing.
 */
#include "scene/DIVATransform.h"

#include <cmath>

#include "scene/DIVAEaseDriver.h"
#include "sim/AttrTypeIdCounter.h"
#include "util/EaseCurve.h"

namespace {

// This is pi divided by 180.
constexpr float kDegreesToRadians = 0.017453292f;

Vec3 Scaled(const Vec3& v, float s) { return Vec3{v.x * s, v.y * s, v.z * s}; }

// Only the z angle is kept in [0, 360]; an exact negative multiple of 360
// becomes 360.
float NormalisedDegrees(float z)
{
    // For example, 370 becomes 10 and 360 becomes 0.
    if (z >= 360.0f)
        return float(std::fmod(double(z), 360.0));
    // For example, -30 gives fmod -30, plus 360, which is 330.
    if (z < 0.0f)
        return float(std::fmod(double(z), 360.0) + 360.0);
    return z;
}

}  // namespace

DIVATransform::DIVATransform()
{
    DeclareTypeRecord<DIVATransform, WorldTransformNode>(this);
}

uint32_t DIVATransform::AttrSpace() { return AttrTypeIdCounter::IdOf<DIVATransform>(); }

// The index must be below 12. index / 3 picks the group and index % 3 picks the component; for
// example, 7 is rotation.y.
float& DIVATransform::Field(uint32_t index)
{
    Vec3* groups[] = {&pivot_, &location_, &rotation_, &scale_};
    Vec3& group = *groups[index / 3];
    return index % 3 == 0 ? group.x : (index % 3 == 1 ? group.y : group.z);
}

void DIVATransform::AddToFields(uint32_t first, const float* values, uint32_t count)
{
    // All values are added first, and a single update is requested after them.
    for (uint32_t i = 0; i < count; ++i)
        Field(first + i) += values[i];
    RequestUpdate();
}

void DIVATransform::SetFields(uint32_t first, const float* values, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        Field(first + i) = values[i];
    RequestUpdate();
}

void DIVATransform::SetPiv(const Vec3& v)
{
    pivot_ = v;
    RequestUpdate();
}

void DIVATransform::SetLoc(const Vec3& v)
{
    location_ = v;
    RequestUpdate();
}

void DIVATransform::SetRot(const Vec3& degrees)
{
    rotation_ = degrees;
    RequestUpdate();
}

void DIVATransform::SetScl(const Vec3& v)
{
    scale_ = v;
    RequestUpdate();
}

void DIVATransform::SetShear(ShearAxis axis, float a, float b)
{
    // Shear values are stored in pairs, two per axis, starting at 2 * axis.
    shear_[2 * axis] = a;
    shear_[2 * axis + 1] = b;
    RequestUpdate();
}

void DIVATransform::SetParent(DIVANode* parent)
{
    LinkAttribute(MakeAttrId(INHERIT_TRANSFORM), parent, WorldTransformNode::MakeAttrId(TRANSFORM_TRAIT));
}

// Multiplies on the right by the shear: a model point (x, y, z) is first
// moved to (x + s2 y + s4 z, s0 x + y + s5 z, s1 x + s3 y + z).
void DIVATransform::ApplyShear(AffineMatrix& matrix) const
{
    float* m = matrix.m;
    const float* s = shear_;
    // The three columns of the 3x3 part are copied before any are written, because combine writes
    // back into m. The translation in m[9..11] is left unchanged.
    const Vec3 c0{m[0], m[1], m[2]}, c1{m[3], m[4], m[5]}, c2{m[6], m[7], m[8]};
    const auto combine = [](const Vec3& a, float ka, const Vec3& b, float kb, const Vec3& c, float kc, float* out) {
        out[0] = ka * a.x + kb * b.x + kc * c.x;
        out[1] = ka * a.y + kb * b.y + kc * c.y;
        out[2] = ka * a.z + kb * b.z + kc * c.z;
    };
    combine(c0, 1.0f, c1, s[0], c2, s[1], m);
    combine(c0, s[2], c1, 1.0f, c2, s[3], m + 3);
    // For example, with only s0 = 0.5, the model point (2,0,0) is first moved to (2,1,0).
    combine(c0, s[4], c1, s[5], c2, 1.0f, m + 6);
}

void DIVATransform::UpdateLocalToWorld()
{
    // The z angle is wrapped before it is used, and the wrapped value is stored back in rotation_.
    rotation_.z = NormalisedDegrees(rotation_.z);
    AffineMatrix local;
    local.ScaleRotateTranslate(scale_, Scaled(rotation_, kDegreesToRadians), location_);
    ApplyShear(local);

    AttributeOp op;
    // With a linked parent transform, the world matrix is the product of local and the parent's
    // matrix. Otherwise rotation and scale stay local, and only the translation is replaced by the
    // location carried through the INHERIT_LOC link's matrix.
    if (ReadLinkedValue(MakeAttrId(INHERIT_TRANSFORM), op) && op.GetMatrixTrait(nullptr)) {
        localToWorld_.SetProduct(local, *op.GetMatrixTrait(nullptr));
    } else {
        localToWorld_ = local;
        // This clears anything the first read left in op, so the INHERIT_LOC read starts empty.
        op.Clear();
        if (ReadLinkedValue(MakeAttrId(INHERIT_LOC), op) && op.GetMatrixTrait(nullptr)) {
            const Vec3 placed = op.GetMatrixTrait(nullptr)->TransformPoint(location_);
            localToWorld_.m[9] = placed.x;
            localToWorld_.m[10] = placed.y;
            localToWorld_.m[11] = placed.z;
        }
    }
    // WorldToLocal, and with it the basis getters and worldToModel, read this inverse, so it must
    // be rebuilt after every change to localToWorld_.
    worldToLocal_.Inverse(localToWorld_);
}

bool DIVATransform::HandleAttrOp(AttrId id, AttributeOp& op, AttrOpCode code)
{
    // Ids from another attribute space, or with an index above ATTR_TRANSLATE, go to the base
    // class.
    const uint32_t index = id & ATTR_INDEX_MASK;
    if (AttrSpaceOf(id) != AttrSpace() || index > ATTR_TRANSLATE)
        return WorldTransformNode::HandleAttrOp(id, op, code);
    // Each single float is reached through Field, using the same index order.
    if (index <= ATTR_Z_SCL) {
        float& field = Field(index);
        field = op.ApplyToFloat(field, code, ATTR_READ_WRITE);
        return true;
    }
    if (index == ATTR_TRANSLATE) {
        location_ = op.ApplyToVec3(location_, code);
        return true;
    }
    // Only the index between ATTR_Z_SCL and ATTR_TRANSLATE reaches this point. It exposes the
    // rotation as a quaternion built from, and written back to, the Euler degrees.
    op.accessFlags = ATTR_READ_WRITE;
    if (code == ATTR_OP_CHECK)
        return true;
    Quaternion q;
    q.FromEulerDegrees(rotation_.x, rotation_.y, rotation_.z);
    switch (code) {
    case ATTR_OP_ADD: q = op.ApplyToQuaternion(q, code, ATTR_READ_WRITE); break;
    case ATTR_OP_GET: op.SetQuaternion(q); return true;
    case ATTR_OP_SET:
        // A set whose value is not a quaternion leaves the rotation unchanged but still reports
        // the attribute as handled.
        if (op.valueType != AttributeOp::QuaternionType())
            return true;
        q = op.GetQuaternion(q);
        break;
    default: return true;
    }
    // Only add and set reach this point; get has already returned.
    q.ToEulerDegrees(rotation_.x, rotation_.y, rotation_.z);
    return true;
}

// Serialisation keeps the 2-D placement: x and y of pivot, location and
// scale, and the z angle. Reading schedules nothing.
void DIVATransform::ReadSerialized(LuaStackView& view, DIVADeserializer*)
{
    // Missing fields default to 0 for pivot, location and angle, and to 1 for scale. The z
    // components and the x and y angles keep their current values.
    pivot_.x = view.ReadFloatField("mPiv.mX", 0.0f);
    pivot_.y = view.ReadFloatField("mPiv.mY", 0.0f);
    location_.x = view.ReadFloatField("mLoc.mX", 0.0f);
    location_.y = view.ReadFloatField("mLoc.mY", 0.0f);
    scale_.x = view.ReadFloatField("mScale.mX", 1.0f);
    scale_.y = view.ReadFloatField("mScale.mY", 1.0f);
    rotation_.z = view.ReadFloatField("mDegrees", 0.0f);
}

void DIVATransform::WriteSerialized(LuaStackView& view, DIVASerializer*)
{
    view.WriteFieldFloat("mPiv.mX", pivot_.x);
    view.WriteFieldFloat("mPiv.mY", pivot_.y);
    view.WriteFieldFloat("mLoc.mX", location_.x);
    view.WriteFieldFloat("mLoc.mY", location_.y);
    view.WriteFieldFloat("mScale.mX", scale_.x);
    view.WriteFieldFloat("mScale.mY", scale_.y);
    view.WriteFieldFloat("mDegrees", rotation_.z);
}

// Script methods ------------------------------------------------------------------

namespace {

DIVATransform* Self(LuaStackView& view) { return ScriptSelf<DIVATransform>(view, "U"); }

Vec3 ReadVec3(LuaStackView& view, int first, float def)
{
    return Vec3{view.ReadFloat(first, def), view.ReadFloat(first + 1, def), view.ReadFloat(first + 2, def)};
}

// Pushes row `row` of worldToLocal_ across its four columns. For row 0 that is m[0], m[3], m[6]
// and m[9], the last being the translation term.
int PushBasis(lua_State* L, uint32_t row)
{
    LuaStackView view(L);
    DIVATransform* self = Self(view);
    if (!self)
        return 0;
    const float* m = self->WorldToLocal().m;
    for (uint32_t c = 0; c < 4; ++c)
        view.PushFloat(m[3 * c + row]);
    return 4;
}

// The values from argument 2, then length and mode. A length above 0 starts
// an ease driver with one link per non-zero change (a seek's missing goals are
// 0, and 1 for the scale); otherwise a move adds the values (missing ones 0)
// and a seek stores them (missing ones `missingGoal`).
int MoveOrSeek(lua_State* L, uint32_t first, uint32_t count, bool seek, float missingGoal = 0.0f)
{
    LuaStackView view(L);
    DIVATransform* self = Self(view);
    if (!self)
        return 0;
    // The length follows the values. For three fields, the values are arguments 2 to 4, the length
    // is argument 5 and the mode is argument 6; for nine fields, the length is argument 11.
    const float length = view.ReadFloat(int(count) + 2, 0.0f);
    if (length > 0.0f) {
        DIVAEaseDriver* driver = DIVAEaseDriver::PushNew(view, length);
        const uint32_t mode = view.ReadUInt32(int(count) + 3, EaseType::SMOOTH);
        DIVAEaseDriver::Goal goals[9];
        DIVAEaseDriver::Delta deltas[9];
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t field = first + i;
            const AttrId id = DIVATransform::MakeAttrId(field);
            float current = 0.0f;
            self->GetAttrFloat(id, current);
            // Each goal starts from the field's current value. Its value for a missing goal is 1
            // for scale fields, which are the last group in Field's layout, and 0 for the others.
            goals[i] = {id, current, field >= DIVATransform::ATTR_X_SCL ? 1.0f : 0.0f};
            deltas[i] = {id, 0.0f};
        }
        if (seek)
            driver->ParseGoals(view, 2, self, mode, {goals, count});
        else
            driver->ParseDeltas(view, 2, self, mode, {deltas, count});
        driver->StartUnderRoot();
        // The script gets one result back, and the fields change over time through the driver, not
        // here.
        return 1;
    }
    float values[9];
    for (uint32_t i = 0; i < count; ++i)
        values[i] = view.ReadFloat(int(i) + 2, seek ? missingGoal : 0.0f);
    if (seek)
        self->SetFields(first, values, count);
    else
        self->AddToFields(first, values, count);
    return 0;
}

}  // namespace

int DIVATransform::addLoc(lua_State* L)
{
    LuaStackView view(L);
    if (DIVATransform* self = Self(view))
        self->SetLoc(self->GetLoc().Add(ReadVec3(view, 2, 0.0f)));
    return 0;
}

int DIVATransform::addPiv(lua_State* L)
{
    LuaStackView view(L);
    if (DIVATransform* self = Self(view))
        self->SetPiv(self->GetPiv().Add(ReadVec3(view, 2, 0.0f)));
    return 0;
}

int DIVATransform::addRot(lua_State* L)
{
    LuaStackView view(L);
    if (DIVATransform* self = Self(view))
        self->SetRot(self->GetRot().Add(ReadVec3(view, 2, 0.0f)));
    return 0;
}

int DIVATransform::addScl(lua_State* L)
{
    LuaStackView view(L);
    if (DIVATransform* self = Self(view))
        self->SetScl(self->GetScl().Add(ReadVec3(view, 2, 0.0f)));
    return 0;
}

int DIVATransform::getLoc(lua_State* L)
{
    LuaStackView view(L);
    DIVATransform* self = Self(view);
    return self ? PushVec3(view, self->GetLoc()) : 0;
}

int DIVATransform::getPiv(lua_State* L)
{
    LuaStackView view(L);
    DIVATransform* self = Self(view);
    return self ? PushVec3(view, self->GetPiv()) : 0;
}

int DIVATransform::getRot(lua_State* L)
{
    LuaStackView view(L);
    DIVATransform* self = Self(view);
    return self ? PushVec3(view, self->GetRot()) : 0;
}

int DIVATransform::getScl(lua_State* L)
{
    LuaStackView view(L);
    DIVATransform* self = Self(view);
    return self ? PushVec3(view, self->GetScl()) : 0;
}

int DIVATransform::modelToWorld(lua_State* L)
{
    LuaStackView view(L);
    DIVATransform* self = Self(view);
    return self ? PushVec3(view, self->ModelToWorld(ReadVec3(view, 2, 0.0f))) : 0;
}

// Nine fields starting at the location cover location, rotation and scale in Field's order; the
// pivot is not included.
int DIVATransform::move(lua_State* L) { return MoveOrSeek(L, ATTR_X_LOC, 9, false); }
int DIVATransform::moveLoc(lua_State* L) { return MoveOrSeek(L, ATTR_X_LOC, 3, false); }
int DIVATransform::movePiv(lua_State* L) { return MoveOrSeek(L, ATTR_X_PIV, 3, false); }
int DIVATransform::moveRot(lua_State* L) { return MoveOrSeek(L, ATTR_X_ROT, 3, false); }
int DIVATransform::moveScl(lua_State* L) { return MoveOrSeek(L, ATTR_X_SCL, 3, false); }
int DIVATransform::seek(lua_State* L) { return MoveOrSeek(L, ATTR_X_LOC, 9, true); }
int DIVATransform::seekLoc(lua_State* L) { return MoveOrSeek(L, ATTR_X_LOC, 3, true); }

int DIVATransform::setParent(lua_State* L)
{
    LuaStackView view(L);
    if (DIVATransform* self = Self(view))
        self->SetParent(view.GetObject<DIVANode>(2));
    return 0;
}

int DIVATransform::seekPiv(lua_State* L) { return MoveOrSeek(L, ATTR_X_PIV, 3, true); }
int DIVATransform::seekRot(lua_State* L) { return MoveOrSeek(L, ATTR_X_ROT, 3, true); }
// On the instant path, missing scale values are 1, so a seek with one value leaves the other two
// axes at 1.
int DIVATransform::seekScl(lua_State* L) { return MoveOrSeek(L, ATTR_X_SCL, 3, true, 1.0f); }

int DIVATransform::setLoc(lua_State* L)
{
    LuaStackView view(L);
    if (DIVATransform* self = Self(view))
        self->SetLoc(ReadVec3(view, 2, 0.0f));
    return 0;
}

int DIVATransform::setPiv(lua_State* L)
{
    LuaStackView view(L);
    if (DIVATransform* self = Self(view))
        self->SetPiv(ReadVec3(view, 2, 0.0f));
    return 0;
}

int DIVATransform::setRot(lua_State* L)
{
    LuaStackView view(L);
    if (DIVATransform* self = Self(view))
        self->SetRot(ReadVec3(view, 2, 0.0f));
    return 0;
}

int DIVATransform::setScl(lua_State* L)
{
    LuaStackView view(L);
    if (DIVATransform* self = Self(view)) {
        const float x = view.ReadFloat(2, 0.0f);
        // The y scale defaults to x and z defaults to 1, so setScl(2) gives (2,2,1).
        self->SetScl(Vec3{x, view.ReadFloat(3, x), view.ReadFloat(4, 1.0f)});
    }
    return 0;
}

int DIVATransform::setShearByX(lua_State* L)
{
    LuaStackView view(L);
    if (DIVATransform* self = Self(view))
        self->SetShear(SHEAR_BY_X, view.ReadFloat(2, 0.0f), view.ReadFloat(3, 0.0f));
    return 0;
}

int DIVATransform::setShearByY(lua_State* L)
{
    LuaStackView view(L);
    if (DIVATransform* self = Self(view))
        self->SetShear(SHEAR_BY_Y, view.ReadFloat(2, 0.0f), view.ReadFloat(3, 0.0f));
    return 0;
}

int DIVATransform::setShearByZ(lua_State* L)
{
    LuaStackView view(L);
    if (DIVATransform* self = Self(view))
        self->SetShear(SHEAR_BY_Z, view.ReadFloat(2, 0.0f), view.ReadFloat(3, 0.0f));
    return 0;
}

int DIVATransform::worldToModel(lua_State* L)
{
    LuaStackView view(L);
    DIVATransform* self = Self(view);
    return self ? PushVec3(view, self->WorldToModel(ReadVec3(view, 2, 0.0f))) : 0;
}

int DIVATransform::getXBasis(lua_State* L) { return PushBasis(L, 0); }
int DIVATransform::getYBasis(lua_State* L) { return PushBasis(L, 1); }
int DIVATransform::getZBasis(lua_State* L) { return PushBasis(L, 2); }

int DIVATransform::getWBasis(lua_State* L)
{
    LuaStackView view(L);
    if (!Self(view))
        return 0;
    // The fourth row of an affine matrix is always (0,0,0,1), so it is pushed without reading the
    // matrix.
    for (float v : {0.0f, 0.0f, 0.0f, 1.0f})
        view.PushFloat(v);
    return 4;
}

void DIVATransform::PublishScriptConstants(LuaStackView& view)
{
    WorldTransformNode::PublishScriptConstants(view);
    // The names are listed in the order of their attribute indices, starting at ATTR_X_PIV.
    PublishAttrIds(view, AttrSpace(),
                   {"ATTR_X_PIV", "ATTR_Y_PIV", "ATTR_Z_PIV", "ATTR_X_LOC", "ATTR_Y_LOC", "ATTR_Z_LOC", "ATTR_X_ROT",
                    "ATTR_Y_ROT", "ATTR_Z_ROT", "ATTR_X_SCL", "ATTR_Y_SCL", "ATTR_Z_SCL", "ATTR_ROTATE_QUAT",
                    "ATTR_TRANSLATE", "INHERIT_LOC", "INHERIT_TRANSFORM"});
}

void DIVATransform::RegisterScriptMethods(LuaStackView& view)
{
    // The base class's methods are registered first, then this class's methods are added to the
    // same table.
    WorldTransformNode::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"addLoc", &DIVATransform::addLoc},
        {"addPiv", &DIVATransform::addPiv},
        {"addRot", &DIVATransform::addRot},
        {"addScl", &DIVATransform::addScl},
        {"getLoc", &DIVATransform::getLoc},
        {"getPiv", &DIVATransform::getPiv},
        {"getRot", &DIVATransform::getRot},
        {"getScl", &DIVATransform::getScl},
        {"modelToWorld", &DIVATransform::modelToWorld},
        {"move", &DIVATransform::move},
        {"moveLoc", &DIVATransform::moveLoc},
        {"movePiv", &DIVATransform::movePiv},
        {"moveRot", &DIVATransform::moveRot},
        {"moveScl", &DIVATransform::moveScl},
        {"seek", &DIVATransform::seek},
        {"seekLoc", &DIVATransform::seekLoc},
        {"setParent", &DIVATransform::setParent},
        {"seekPiv", &DIVATransform::seekPiv},
        {"seekRot", &DIVATransform::seekRot},
        {"seekScl", &DIVATransform::seekScl},
        {"setLoc", &DIVATransform::setLoc},
        {"setPiv", &DIVATransform::setPiv},
        {"setRot", &DIVATransform::setRot},
        {"setScl", &DIVATransform::setScl},
        {"setShearByX", &DIVATransform::setShearByX},
        {"setShearByY", &DIVATransform::setShearByY},
        {"setShearByZ", &DIVATransform::setShearByZ},
        {"worldToModel", &DIVATransform::worldToModel},
        {"getXBasis", &DIVATransform::getXBasis},
        {"getYBasis", &DIVATransform::getYBasis},
        {"getZBasis", &DIVATransform::getZBasis},
        {"getWBasis", &DIVATransform::getWBasis},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
