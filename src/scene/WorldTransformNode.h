#pragma once
// A node with a place in the world: a local-to-world matrix and its inverse,
// published as read-only world attributes. Subclasses compute both matrices
// in their node update; readers see the state of the last update.
//
// Scripts meet it only through subclasses: its class name and class holder
// are DIVANode's.

#include "sim/DIVANode.h"
#include "util/AffineMatrix.h"

class WorldTransformNode : public virtual DIVANode {
public:
    enum WorldAttr : uint32_t {
        ATTR_WORLD_X_LOC,
        ATTR_WORLD_Y_LOC,
        ATTR_WORLD_Z_LOC,
        ATTR_WORLD_Z_ROT,
        ATTR_WORLD_X_SCL,
        ATTR_WORLD_Y_SCL,
        ATTR_WORLD_Z_SCL,
        TRANSFORM_TRAIT,
    };

    WorldTransformNode();

    static uint32_t AttrSpace();
    static AttrId MakeAttrId(uint32_t index) { return PackAttrId(AttrSpace(), index); }

    bool HandleAttrOp(AttrId id, AttributeOp& op, AttrOpCode code) override;

    const AffineMatrix& LocalToWorld() const { return localToWorld_; }
    const AffineMatrix& WorldToLocal() const { return worldToLocal_; }
    // Local to world with its axes turned by the billboard's 3x3 part; the
    // translation stays.
    void GetBillboardMatrix(AffineMatrix& out, const AffineMatrix& billboard) const;

    Vec3 WorldLoc() const { return localToWorld_.GetTranslation(); }
    // Degrees; the x axis's x component is the one divided, so an unturned
    // node answers 90.
    float WorldRot() const;
    Vec3 WorldScl() const;
    // The x axis normalised; a zero axis as it is.
    Vec3 WorldDir() const;

    void PublishScriptConstants(LuaStackView& view) override;
    void RegisterScriptMethods(LuaStackView& view) override;

    static int getWorldDir(lua_State* L);
    static int getWorldLoc(lua_State* L);
    static int getWorldRot(lua_State* L);
    static int getWorldScl(lua_State* L);

protected:
    AffineMatrix localToWorld_ = AffineMatrix::Identity();
    AffineMatrix worldToLocal_ = AffineMatrix::Identity();
};

// Pushes the three components; returns 3.
int PushVec3(LuaStackView& view, const Vec3& v);
