#include "scene/DIVAColor.h"

#include "scene/DIVAEaseDriver.h"
#include "sim/AttrTypeIdCounter.h"

namespace {

// NaN passes unchanged.
float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

}  // namespace

DIVAColor::DIVAColor()
{
    DeclareTypeRecord<DIVAColor, DIVANode>(this);
}

uint32_t DIVAColor::AttrSpace() { return AttrTypeIdCounter::IdOf<DIVAColor>(); }

void DIVAColor::OnNodeUpdate()
{
    for (int i = 0; i < 4; ++i)
        final_[i] = color_[i];
    AttributeOp op;
    if (ReadLinkedValue(MakeAttrId(INHERIT_COLOR), op)) {
        if (const float* parent = op.GetColorTrait(nullptr)) {
            for (int i = 0; i < 4; ++i)
                final_[i] *= parent[i];
        }
    }
    op.Clear();
    if (ReadLinkedValue(MakeAttrId(ADD_COLOR), op)) {
        if (const float* added = op.GetColorTrait(nullptr)) {
            for (int i = 0; i < 4; ++i)
                final_[i] += added[i];
        }
    }
}

bool DIVAColor::HandleAttrOp(AttrId id, AttributeOp& op, AttrOpCode code)
{
    if (AttrSpaceOf(id) != AttrSpace())
        return DIVANode::HandleAttrOp(id, op, code);
    const uint32_t index = id & ATTR_INDEX_MASK;
    if (index <= ATTR_A_COL) {
        color_[index] = Clamp01(op.ApplyToFloat(color_[index], code, ATTR_READ_WRITE));
        return true;
    }
    if (index == COLOR_TRAIT) {
        op.ApplyToColorTrait(final_, code);
        return true;
    }
    return false;
}

void DIVAColor::SetColor(float r, float g, float b, float a)
{
    color_[0] = r;
    color_[1] = g;
    color_[2] = b;
    color_[3] = a;
    RequestUpdate();
}

void DIVAColor::AddColor(float dr, float dg, float db, float da)
{
    SetColor(color_[0] + dr, color_[1] + dg, color_[2] + db, color_[3] + da);
}

void DIVAColor::SetParent(DIVANode* parent)
{
    LinkAttribute(MakeAttrId(INHERIT_COLOR), parent, MakeAttrId(COLOR_TRAIT));
}

// Script methods ------------------------------------------------------------------

namespace {

// Four values from argument 2 (missing ones 0), then length and mode.
bool ReadTimedColor(LuaStackView& view, float (&values)[4])
{
    for (int i = 0; i < 4; ++i)
        values[i] = view.ReadFloat(2 + i, 0.0f);
    return view.ReadFloat(6, 0.0f) > 0.0f;
}

}  // namespace

int DIVAColor::moveColor(lua_State* L)
{
    LuaStackView view(L);
    DIVAColor* self = ScriptSelf<DIVAColor>(view, "UNNNNN");
    if (!self)
        return 0;
    float d[4];
    if (ReadTimedColor(view, d))
        return TimedMoveUnavailable(L, "moveColor");
    self->AddColor(d[0], d[1], d[2], d[3]);
    return 0;
}

int DIVAColor::seekColor(lua_State* L)
{
    LuaStackView view(L);
    DIVAColor* self = ScriptSelf<DIVAColor>(view, "UNNNNN");
    if (!self)
        return 0;
    float goal[4];
    if (ReadTimedColor(view, goal))
        return TimedMoveUnavailable(L, "seekColor");
    self->SetColor(goal[0], goal[1], goal[2], goal[3]);
    return 0;
}

int DIVAColor::setColor(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAColor* self = ScriptSelf<DIVAColor>(view, "UNNN"))
        self->SetColor(view.ReadFloat(2, 0.0f), view.ReadFloat(3, 0.0f), view.ReadFloat(4, 0.0f),
                       view.ReadFloat(5, 1.0f));
    return 0;
}

int DIVAColor::setParent(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAColor* self = ScriptSelf<DIVAColor>(view, "U"))
        self->SetParent(view.GetObject<DIVANode>(2));
    return 0;
}

void DIVAColor::PublishScriptConstants(LuaStackView& view)
{
    DIVANode::PublishScriptConstants(view);
    PublishAttrIds(view, AttrSpace(),
                   {"ATTR_R_COL", "ATTR_G_COL", "ATTR_B_COL", "ATTR_A_COL", "ADD_COLOR", "INHERIT_COLOR", "COLOR_TRAIT"});
}

void DIVAColor::RegisterScriptMethods(LuaStackView& view)
{
    DIVANode::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"moveColor", &DIVAColor::moveColor},
        {"seekColor", &DIVAColor::seekColor},
        {"setColor", &DIVAColor::setColor},
        {"setParent", &DIVAColor::setParent},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
