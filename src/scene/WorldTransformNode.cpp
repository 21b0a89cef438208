/*
 * Derives world location, rotation, scale and direction from the node's local-to-world matrix and
 * exposes them both as read-only attributes and as script getters. HandleAttrOp passes ids from
 * other attribute spaces to DIVANode and answers the rest from the matrix. The script methods read
 * the same matrix through the accessors. Both registration functions call DIVANode's version
 * first, so the base constants and methods are published as well.
 */
#include "scene/WorldTransformNode.h"

#include <cmath>

#include "sim/AttrTypeIdCounter.h"

namespace {

// 180 divided by pi.
constexpr double kRadiansToDegrees = 57.29577951308232;

// Length of one matrix column, used both for scale and for normalising.
float Length(float x, float y, float z) { return std::sqrt(x * x + y * y + z * z); }

}  // namespace

int PushVec3(LuaStackView& view, const Vec3& v)
{
    view.PushFloat(v.x);
    view.PushFloat(v.y);
    view.PushFloat(v.z);
    return 3;
}

WorldTransformNode::WorldTransformNode()
{
    DeclareTypeRecord<WorldTransformNode, DIVANode>(this);
}

uint32_t WorldTransformNode::AttrSpace() { return AttrTypeIdCounter::IdOf<WorldTransformNode>(); }

float WorldTransformNode::WorldRot() const
{
    // The product is formed in double and narrowed to float only once.
    return float(double(FloatAtan2(localToWorld_.m[0], localToWorld_.m[1])) * kRadiansToDegrees);
}

Vec3 WorldTransformNode::WorldScl() const
{
    const float* m = localToWorld_.m;
    // Each scale is the length of one basis column: m[0..2] is the x axis, m[3..5] the y axis and
    // m[6..8] the z axis. Example: an unrotated matrix with uniform scale 2 gives (2, 2, 2).
    return Vec3{Length(m[0], m[1], m[2]), Length(m[3], m[4], m[5]), Length(m[6], m[7], m[8])};
}

Vec3 WorldTransformNode::WorldDir() const
{
    const float* m = localToWorld_.m;
    const float length = Length(m[0], m[1], m[2]);
    // Without this guard the division below would produce NaN.
    if (length == 0.0f)
        return Vec3{m[0], m[1], m[2]};
    return Vec3{m[0] / length, m[1] / length, m[2] / length};
}

void WorldTransformNode::GetBillboardMatrix(AffineMatrix& out, const AffineMatrix& billboard) const
{
    AffineMatrix turn = billboard;
    // The billboard's translation is cleared so that only its 3x3 part turns the axes.
    turn.m[9] = turn.m[10] = turn.m[11] = 0.0f;
    out = localToWorld_;
    out.MultiplyLeft(turn);
    // The node's own translation is restored after the multiply, so billboarding never moves the
    // node.
    out.m[9] = localToWorld_.m[9];
    out.m[10] = localToWorld_.m[10];
    out.m[11] = localToWorld_.m[11];
}

// Read-only: a Set or Add computes the value and changes nothing.
bool WorldTransformNode::HandleAttrOp(AttrId id, AttributeOp& op, AttrOpCode code)
{
    // Ids from another attribute space belong to the base class.
    if (AttrSpaceOf(id) != AttrSpace())
        return DIVANode::HandleAttrOp(id, op, code);
    const uint32_t index = id & ATTR_INDEX_MASK;
    float value = 0.0f;
    switch (index) {
    case ATTR_WORLD_X_LOC: value = localToWorld_.m[9]; break;
    case ATTR_WORLD_Y_LOC: value = localToWorld_.m[10]; break;
    case ATTR_WORLD_Z_LOC: value = localToWorld_.m[11]; break;
    case ATTR_WORLD_Z_ROT: value = WorldRot(); break;
    case ATTR_WORLD_X_SCL: value = WorldScl().x; break;
    case ATTR_WORLD_Y_SCL: value = WorldScl().y; break;
    case ATTR_WORLD_Z_SCL: value = WorldScl().z; break;
    case TRANSFORM_TRAIT:
        // The trait is read-only. Only a Get hands out the matrix pointer; any other code still
        // reports the attribute as handled.
        op.accessFlags = ATTR_READ;
        if (code == ATTR_OP_GET)
            op.SetMatrixTrait(&localToWorld_);
        return true;
    // An unknown index in this space reports the attribute as unhandled.
    default: return false;
    }
    op.ApplyToFloat(value, code, ATTR_READ);
    return true;
}

// Script methods ------------------------------------------------------------------

int WorldTransformNode::getWorldDir(lua_State* L)
{
    LuaStackView view(L);
    auto* self = ScriptSelf<WorldTransformNode>(view, "U");
    // A missing self pushes nothing.
    return self ? PushVec3(view, self->WorldDir()) : 0;
}

int WorldTransformNode::getWorldLoc(lua_State* L)
{
    LuaStackView view(L);
    auto* self = ScriptSelf<WorldTransformNode>(view, "U");
    return self ? PushVec3(view, self->WorldLoc()) : 0;
}

int WorldTransformNode::getWorldRot(lua_State* L)
{
    LuaStackView view(L);
    auto* self = ScriptSelf<WorldTransformNode>(view, "U");
    if (!self)
        return 0;
    view.PushFloat(self->WorldRot());
    return 1;
}

int WorldTransformNode::getWorldScl(lua_State* L)
{
    LuaStackView view(L);
    auto* self = ScriptSelf<WorldTransformNode>(view, "U");
    return self ? PushVec3(view, self->WorldScl()) : 0;
}

void WorldTransformNode::PublishScriptConstants(LuaStackView& view)
{
    DIVANode::PublishScriptConstants(view);
    // The names follow the enum order, so each name must stay at the position of its enumerator.
    PublishAttrIds(view, AttrSpace(),
                   {"ATTR_WORLD_X_LOC", "ATTR_WORLD_Y_LOC", "ATTR_WORLD_Z_LOC", "ATTR_WORLD_Z_ROT", "ATTR_WORLD_X_SCL",
                    "ATTR_WORLD_Y_SCL", "ATTR_WORLD_Z_SCL", "TRANSFORM_TRAIT"});
}

void WorldTransformNode::RegisterScriptMethods(LuaStackView& view)
{
    DIVANode::RegisterScriptMethods(view);
    // The table ends with a null pair, as luaL_register requires.
    static const luaL_Reg methods[] = {
        {"getWorldDir", &WorldTransformNode::getWorldDir},
        {"getWorldLoc", &WorldTransformNode::getWorldLoc},
        {"getWorldRot", &WorldTransformNode::getWorldRot},
        {"getWorldScl", &WorldTransformNode::getWorldScl},
        {nullptr, nullptr},
    };
    // A null library name registers the methods into the table on top of the stack.
    luaL_register(view.State(), nullptr, methods);
}
