#pragma once
// The editable placement of a scene object: pivot, location, rotation in
// degrees, scale and shear, turned into the world matrices in the node update,
// under an optional parent linked through INHERIT_TRANSFORM (the whole parent
// matrix) or INHERIT_LOC (only the parent's mapping of the location).
//
// The pivot is stored and published only; the matrices ignore it.

#include "scene/WorldTransformNode.h"

class DIVATransform : public WorldTransformNode {
    DIVA_FACTORY_CLASS(DIVATransform)

    // Indices 0-11 are float fields in this order; the two inherit ids are
    // link targets that answer no operation.
    enum Attr : uint32_t {
        ATTR_X_PIV,
        ATTR_Y_PIV,
        ATTR_Z_PIV,
        ATTR_X_LOC,
        ATTR_Y_LOC,
        ATTR_Z_LOC,
        ATTR_X_ROT,
        ATTR_Y_ROT,
        ATTR_Z_ROT,
        ATTR_X_SCL,
        ATTR_Y_SCL,
        ATTR_Z_SCL,
        ATTR_ROTATE_QUAT,
        ATTR_TRANSLATE,
        INHERIT_LOC,
        INHERIT_TRANSFORM,
    };
    enum ShearAxis : uint32_t { SHEAR_BY_X, SHEAR_BY_Y, SHEAR_BY_Z };

    DIVATransform();

    static uint32_t AttrSpace();
    static AttrId MakeAttrId(uint32_t index) { return PackAttrId(AttrSpace(), index); }

    void OnNodeUpdate() override { UpdateLocalToWorld(); }
    bool HandleAttrOp(AttrId id, AttributeOp& op, AttrOpCode code) override;
    void UpdateLocalToWorld();

    Vec3 GetPiv() const { return pivot_; }
    Vec3 GetLoc() const { return location_; }
    Vec3 GetRot() const { return rotation_; }
    Vec3 GetScl() const { return scale_; }
    // Each setter and adder schedules the node.
    void SetPiv(const Vec3& v);
    void SetLoc(const Vec3& v);
    void SetRot(const Vec3& degrees);
    void SetScl(const Vec3& v);
    void SetShear(ShearAxis axis, float a, float b);
    // The float fields first..first + count - 1 (attribute order) are
    // increased by, or set to, the values; then the node is scheduled.
    void AddToFields(uint32_t first, const float* values, uint32_t count);
    void SetFields(uint32_t first, const float* values, uint32_t count);
    // A null or attribute-less parent clears the link.
    void SetParent(DIVANode* parent);

    Vec3 ModelToWorld(const Vec3& p) const { return localToWorld_.TransformPoint(p); }
    Vec3 WorldToModel(const Vec3& p) const { return worldToLocal_.TransformPoint(p); }

    void PublishScriptConstants(LuaStackView& view) override;
    void RegisterScriptMethods(LuaStackView& view) override;
    void ReadSerialized(LuaStackView& view, DIVADeserializer* deserializer) override;
    void WriteSerialized(LuaStackView& view, DIVASerializer* serializer) override;

    static int addLoc(lua_State* L);
    static int addPiv(lua_State* L);
    static int addRot(lua_State* L);
    static int addScl(lua_State* L);
    static int getLoc(lua_State* L);
    static int getPiv(lua_State* L);
    static int getRot(lua_State* L);
    static int getScl(lua_State* L);
    static int modelToWorld(lua_State* L);
    static int move(lua_State* L);
    static int moveLoc(lua_State* L);
    static int movePiv(lua_State* L);
    static int moveRot(lua_State* L);
    static int moveScl(lua_State* L);
    static int seek(lua_State* L);
    static int seekLoc(lua_State* L);
    static int setParent(lua_State* L);
    static int seekPiv(lua_State* L);
    static int seekRot(lua_State* L);
    static int seekScl(lua_State* L);
    static int setLoc(lua_State* L);
    static int setPiv(lua_State* L);
    static int setRot(lua_State* L);
    static int setScl(lua_State* L);
    static int setShearByX(lua_State* L);
    static int setShearByY(lua_State* L);
    static int setShearByZ(lua_State* L);
    static int worldToModel(lua_State* L);
    static int getXBasis(lua_State* L);
    static int getYBasis(lua_State* L);
    static int getZBasis(lua_State* L);
    static int getWBasis(lua_State* L);

private:
    float& Field(uint32_t index);
    void ApplyShear(AffineMatrix& matrix) const;

    float shear_[6] = {};
    Vec3 pivot_;
    Vec3 location_;
    Vec3 scale_{1.0f, 1.0f, 1.0f};
    Vec3 rotation_;
};
