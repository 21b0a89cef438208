/*
 * Implements animations that push key-frame curve values into node attributes as their timer
 * advances. OnUpdate steps the timer and applies every link over the interval from the old time to
 * the new one: absolute links SET the curve's value at the end time, relative ones ADD the curve's
 * change over the interval. A link holds its curve through RetainedRef and its target weakly, and
 * a link lacking either is skipped.
 */
#include "sim/DIVAAnim.h"

#include "core/RetainedRef.h"
#include "sim/KeyframeCurve.h"

DIVAAnim::DIVAAnim()
{
    DeclareTypeRecord<DIVAAnim, DIVATimer>(this);
}

DIVAAnim::~DIVAAnim()
{
    ClearLinks();
}

void DIVAAnim::ClearLinks()
{
    // Releases each curve only; targets, attribute ids and flags stay until the array is remade.
    for (AnimCurveBinding& link : links_)
        RetainedRef<KeyframeCurve>::Set(link.curve, *this, nullptr);
}

void DIVAAnim::ReserveLinks(uint32_t count)
{
    ClearLinks();
    links_.InitWithin32Bits(count);
}

void DIVAAnim::BindLink(uint32_t index, KeyframeCurve* curve, DIVANode* target, AttrId attr, bool relative)
{
    // The index is 0-based here; the script setLink converts from 1-based.
    if (index >= links_.Count() || !curve || !target || !target->CheckAttribute(attr))
        return;
    AnimCurveBinding& link = links_[index];
    RetainedRef<KeyframeCurve>::Set(link.curve, *this, curve);
    link.target.Set(target);
    link.attr = attr;
    link.relative = relative;
    // The length only grows: rebinding a link to a shorter curve keeps the old length. Example:
    // curves of 2 and 3 seconds give a length of 3.
    const float length = curve->GetLength();
    if (length > length_)
        length_ = length;
    SetSpan(StartTime(), length_);
}

void DIVAAnim::OnUpdate(float step)
{
    const float t0 = CurrentTime();
    StepTime(step);
    ApplyLinks(t0, CurrentTime());
}

void DIVAAnim::ApplyLinks(float t0, float t1)
{
    // An empty interval writes absolute values only; relative links add nothing but their targets
    // still get an update request.
    if (t0 == t1) {
        ApplyLinksAt(t0);
        return;
    }
    for (AnimCurveBinding& link : links_) {
        DIVANode* target = link.target.GetAs<DIVANode>();
        if (!link.curve || !target)
            continue;
        AttributeOp op;
        if (link.relative) {
            link.curve->GetDeltaBetween(t0, t1, op);
            target->HandleAttrOp(link.attr, op, ATTR_OP_ADD);
        } else {
            // Absolute links take the value at the end time only, so keys passed between t0 and t1
            // have no effect.
            link.curve->GetValueAt(op, link.curve->FindSpan(t1));
            target->HandleAttrOp(link.attr, op, ATTR_OP_SET);
        }
        // Every live link asks its target to update, even when the operation changed nothing.
        target->RequestUpdate();
    }
}

void DIVAAnim::ApplyLinksAt(float t)
{
    for (AnimCurveBinding& link : links_) {
        DIVANode* target = link.target.GetAs<DIVANode>();
        if (!link.curve || !target)
            continue;
        if (!link.relative) {
            AttributeOp op;
            link.curve->GetValueAt(op, link.curve->FindSpan(t));
            target->HandleAttrOp(link.attr, op, ATTR_OP_SET);
        }
        target->RequestUpdate();
    }
}

// Script methods ------------------------------------------------------------------

int DIVAAnim::apply(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAAnim* self = ScriptSelf<DIVAAnim>(view, "U")) {
        const float t0 = view.ReadFloat(2, 0.0f);
        // With one time argument the interval is empty, so only absolute links are written.
        self->ApplyLinks(t0, view.ReadFloat(3, t0));
    }
    return 0;
}

int DIVAAnim::getLength(lua_State* L)
{
    LuaStackView view(L);
    DIVAAnim* self = ScriptSelf<DIVAAnim>(view, "U");
    if (!self)
        return 0;
    view.PushFloat(self->length_);
    return 1;
}

int DIVAAnim::reserveLinks(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAAnim* self = ScriptSelf<DIVAAnim>(view, "UN"))
        self->ReserveLinks(view.ReadUInt32(2, 0));
    return 0;
}

int DIVAAnim::setLink(lua_State* L)
{
    LuaStackView view(L);
    DIVAAnim* self = ScriptSelf<DIVAAnim>(view, "UNUUN");
    if (!self)
        return 0;
    DIVANode* target = view.GetObject<DIVANode>(4);
    if (!target)
        return 0;
    // The script index is 1-based; 0 wraps to the largest uint32 and BindLink ignores it. A
    // missing attribute id defaults to 0 and must still pass the target's CheckAttribute.
    self->BindLink(view.ReadUInt32(2, 1) - 1, view.GetObject<KeyframeCurve>(3), target, view.ReadUInt32(5, 0),
                   view.ReadBool(6, false));
    return 0;
}

void DIVAAnim::RegisterScriptMethods(LuaStackView& view)
{
    DIVATimer::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"apply", &DIVAAnim::apply},
        {"getLength", &DIVAAnim::getLength},
        {"reserveLinks", &DIVAAnim::reserveLinks},
        {"setLink", &DIVAAnim::setLink},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
