/*
 * Holds a node's RGBA colour and works out the colour it passes on. Each node pass copies the set
 * colour, multiplies it by a parent colour linked into INHERIT_COLOR, then adds one linked into
 * ADD_COLOR. The result is what COLOR_TRAIT reports and what a child reaches through SetParent.
 * Scripts change the set components at once, or over time through an ease driver.
 */
#include "scene/DIVAColor.h"

#include "scene/DIVAEaseDriver.h"
#include "sim/AttrTypeIdCounter.h"
#include "util/EaseCurve.h"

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
    // Starts from the set colour each pass, so the parent's factor is applied once and not
    // compounded.
    for (int i = 0; i < 4; ++i)
        final_[i] = color_[i];
    AttributeOp op;
    if (ReadLinkedValue(MakeAttrId(INHERIT_COLOR), op)) {
        if (const float* parent = op.GetColorTrait(nullptr)) {
            for (int i = 0; i < 4; ++i)
                final_[i] *= parent[i];
        }
    }
    // Resets the op so the first read's colour is not seen in the second.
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
    // Ids from other attribute spaces go to the base node.
    if (AttrSpaceOf(id) != AttrSpace())
        return DIVANode::HandleAttrOp(id, op, code);
    const uint32_t index = id & ATTR_INDEX_MASK;
    // Indices up to ATTR_A_COL are the four components; each write is clamped to 0..1, so 1.2 is
    // stored as 1.
    if (index <= ATTR_A_COL) {
        color_[index] = Clamp01(op.ApplyToFloat(color_[index], code, ATTR_READ_WRITE));
        return true;
    }
    if (index == COLOR_TRAIT) {
        // The trait reports the final colour, not the set one.
        op.ApplyToColorTrait(final_, code);
        return true;
    }
    return false;
}

// Unlike attribute writes, these values are stored unclamped.
void DIVAColor::SetColor(float r, float g, float b, float a)
{
    color_[0] = r;
    color_[1] = g;
    color_[2] = b;
    color_[3] = a;
    // Asks for a node pass so final_ picks up the change.
    RequestUpdate();
}

void DIVAColor::AddColor(float dr, float dg, float db, float da)
{
    SetColor(color_[0] + dr, color_[1] + dg, color_[2] + db, color_[3] + da);
}

void DIVAColor::SetParent(DIVANode* parent)
{
    // Links this colour's INHERIT_COLOR to the parent's COLOR_TRAIT, its final colour.
    LinkAttribute(MakeAttrId(INHERIT_COLOR), parent, MakeAttrId(COLOR_TRAIT));
}

// Script methods ------------------------------------------------------------------

namespace {

// A length above 0 (argument 6) starts an ease driver over the four
// components, one link per non-zero change; answers whether it did.
bool StartTimedColor(LuaStackView& view, DIVAColor& color, bool seek)
{
    const float length = view.ReadFloat(6, 0.0f);
    // Written as a negated test so that NaN, 0 and negative lengths all fall back to the instant
    // change.
    if (!(length > 0.0f))
        return false;
    DIVAEaseDriver* driver = DIVAEaseDriver::PushNew(view, length);
    // Argument 7 picks the ease curve, smooth by default.
    const uint32_t mode = view.ReadUInt32(7, EaseType::SMOOTH);
    DIVAEaseDriver::Goal goals[4];
    DIVAEaseDriver::Delta deltas[4];
    for (uint32_t i = 0; i < 4; ++i) {
        const AttrId id = DIVAColor::MakeAttrId(DIVAColor::ATTR_R_COL + i);
        // Goals start from the current components and deltas from zero; parsing reads the script's
        // numbers from argument 2 onward.
        goals[i] = {id, color.Color()[i], 0.0f};
        deltas[i] = {id, 0.0f};
    }
    if (seek)
        driver->ParseGoals(view, 2, &color, mode, goals);
    else
        driver->ParseDeltas(view, 2, &color, mode, deltas);
    driver->StartUnderRoot();
    return true;
}

float Component(LuaStackView& view, int i) { return view.ReadFloat(2 + i, 0.0f); }

}  // namespace

int DIVAColor::moveColor(lua_State* L)
{
    LuaStackView view(L);
    DIVAColor* self = ScriptSelf<DIVAColor>(view, "UNNNNN");
    if (!self)
        return 0;
    // The timed path answers the driver it pushed onto the stack.
    if (StartTimedColor(view, *self, false))
        return 1;
    // moveColor adds the four numbers to the current colour, where seekColor sets them.
    self->AddColor(Component(view, 0), Component(view, 1), Component(view, 2), Component(view, 3));
    return 0;
}

int DIVAColor::seekColor(lua_State* L)
{
    LuaStackView view(L);
    DIVAColor* self = ScriptSelf<DIVAColor>(view, "UNNNNN");
    if (!self)
        return 0;
    if (StartTimedColor(view, *self, true))
        return 1;
    self->SetColor(Component(view, 0), Component(view, 1), Component(view, 2), Component(view, 3));
    return 0;
}

int DIVAColor::setColor(lua_State* L)
{
    LuaStackView view(L);
    // The signature requires RGB; alpha defaults to 1 when it is left out.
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
