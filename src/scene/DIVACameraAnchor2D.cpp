/*
 * Tracks a parent's world location through the INHERIT_LOC link and reports the script-set
 * rectangle shifted by it. SetParent makes the link, OnNodeUpdate copies the linked translation
 * each pass, and WorldRect combines the two for a fitter to read.
 */
#include "scene/DIVACameraAnchor2D.h"

#include <algorithm>

#include "scene/WorldTransformNode.h"
#include "sim/AttrTypeIdCounter.h"

DIVACameraAnchor2D::DIVACameraAnchor2D()
{
    DeclareTypeRecord<DIVACameraAnchor2D, DIVANode>(this);
}

uint32_t DIVACameraAnchor2D::AttrSpace() { return AttrTypeIdCounter::IdOf<DIVACameraAnchor2D>(); }

void DIVACameraAnchor2D::OnNodeUpdate()
{
    AttributeOp op;
    // With no link, or nothing read, the location keeps its last value.
    if (!ReadLinkedValue(MakeAttrId(INHERIT_LOC), op))
        return;
    if (const AffineMatrix* world = op.GetMatrixTrait(nullptr))
        location_ = world->GetTranslation();
}

void DIVACameraAnchor2D::SetParent(DIVANode* parent)
{
    // Links to the parent's world-transform trait, whose matrix OnNodeUpdate reads.
    LinkAttribute(MakeAttrId(INHERIT_LOC), parent, WorldTransformNode::MakeAttrId(WorldTransformNode::TRANSFORM_TRAIT));
}

void DIVACameraAnchor2D::SetRect(float x0, float y0, float x1, float y1)
{
    // Rect2D takes the x range then the y range, so the arguments are reordered; nothing is sorted
    // here.
    rect_ = Rect2D{x0, x1, y0, y1};
}

Rect2D DIVACameraAnchor2D::WorldRect() const
{
    const float x0 = rect_.xMin + location_.x, x1 = rect_.xMax + location_.x;
    const float y0 = rect_.yMin + location_.y, y1 = rect_.yMax + location_.y;
    // Sorting each axis here means a rect set as (10, 0, 0, 5) reads as x 0..10 and y 0..5.
    return Rect2D{std::min(x0, x1), std::max(x0, x1), std::min(y0, y1), std::max(y0, y1)};
}

// Script methods ------------------------------------------------------------------

int DIVACameraAnchor2D::setParent(lua_State* L)
{
    LuaStackView view(L);
    if (DIVACameraAnchor2D* self = ScriptSelf<DIVACameraAnchor2D>(view, "U"))
        self->SetParent(view.GetObject<DIVANode>(2));
    return 0;
}

int DIVACameraAnchor2D::setRect(lua_State* L)
{
    LuaStackView view(L);
    // Any missing coordinate defaults to 0.
    if (DIVACameraAnchor2D* self = ScriptSelf<DIVACameraAnchor2D>(view, "UNNNN"))
        self->SetRect(view.ReadFloat(2, 0.0f), view.ReadFloat(3, 0.0f), view.ReadFloat(4, 0.0f),
                      view.ReadFloat(5, 0.0f));
    return 0;
}

void DIVACameraAnchor2D::PublishScriptConstants(LuaStackView& view)
{
    // Publishes the single link index so scripts can name it.
    PublishAttrIds(view, AttrSpace(), {"INHERIT_LOC"});
}

void DIVACameraAnchor2D::RegisterScriptMethods(LuaStackView& view)
{
    DIVANode::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"setParent", &DIVACameraAnchor2D::setParent},
        {"setRect", &DIVACameraAnchor2D::setRect},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
