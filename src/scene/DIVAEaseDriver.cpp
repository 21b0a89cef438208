/*
 * Moves attributes of other nodes along ease curves as the timer runs. ReserveLinks sizes the
 * links first. AssignLink then fills a link with a fixed change, or AssignNodeLink with an
 * attribute that follows a source; an index past the reserved count is ignored. OnUpdate samples
 * progress before and after StepTime. For each live link it adds the difference of the eased
 * values to the target. PushNew and PushAttrEase build drivers for scripts, and ParseDeltas and
 * ParseGoals turn script arguments into value links.
 */
#include "scene/DIVAEaseDriver.h"

#include <cmath>

#include "util/EaseCurve.h"

namespace {

constexpr uint32_t kDefaultMode = EaseType::SMOOTH;

float Clamp01(float p) { return std::fmin(std::fmax(p, 0.0f), 1.0f); }

// def is the fallback that GetFloat answers with.
float ReadAttr(DIVANode& node, AttrId id, float def)
{
    AttributeOp op;
    node.HandleAttrOp(id, op, ATTR_OP_GET);
    return op.GetFloat(def);
}

}  // namespace

DIVAEaseDriver::DIVAEaseDriver()
{
    DeclareTypeRecord<DIVAEaseDriver, DIVATimer>(this);
}

void DIVAEaseDriver::ReserveLinks(uint32_t count)
{
    links_.InitWithin32Bits(count);
}

void DIVAEaseDriver::AssignLink(uint32_t index, DIVANode* target, AttrId attr, float change, uint32_t mode)
{
    if (index >= links_.Count())
        return;
    EaseDriverBinding& link = links_[index];
    link.source.Reset();
    link.sourceAttr = ATTR_NONE;
    link.target.Set(target);
    link.targetAttr = attr;
    link.startValue = 0.0f;
    // Start 0 and end change make the span equal to the change, which is how OnUpdate reads a
    // value link.
    link.endValue = change;
    link.mode = mode;
}

void DIVAEaseDriver::AssignNodeLink(uint32_t index, DIVANode* target, AttrId attr, DIVANode* source,
                                    AttrId sourceAttr, uint32_t mode)
{
    if (index >= links_.Count())
        return;
    EaseDriverBinding& link = links_[index];
    link.source.Set(source);
    link.sourceAttr = sourceAttr;
    link.target.Set(target);
    link.targetAttr = attr;
    link.startValue = target ? ReadAttr(*target, attr, 0.0f) : 0.0f;
    link.endValue = source ? ReadAttr(*source, sourceAttr, 0.0f) : 0.0f;
    link.mode = mode;
}

template <class ValueOf>
uint32_t DIVAEaseDriver::AssignChanges(DIVANode* target, uint32_t mode, uint32_t count, ValueOf valueOf)
{
    // Counting first sizes the links exactly; when every value is zero, nothing is reserved and
    // the existing links stay.
    uint32_t nonZero = 0;
    for (uint32_t k = 0; k < count; ++k)
        nonZero += valueOf(k).change != 0.0f ? 1 : 0;
    if (nonZero == 0)
        return 0;
    ReserveLinks(nonZero);
    uint32_t j = 0;
    for (uint32_t k = 0; k < count; ++k) {
        const Delta d = valueOf(k);
        if (d.change != 0.0f)
            AssignLink(j++, target, d.id, d.change, mode);
    }
    // Zero if ReserveLinks left no links.
    return links_.Count();
}

uint32_t DIVAEaseDriver::ParseDeltas(LuaStackView& view, int first, DIVANode* target, uint32_t mode,
                                     std::span<const Delta> deltas)
{
    return AssignChanges(target, mode, uint32_t(deltas.size()), [&](uint32_t k) {
        const Delta& d = deltas[k];
        const int index = first + int(k);
        // Example: with first 3 and deltas {id, 5}, a number 2 at argument 3 gives change 2; any
        // non-number there gives 5.
        return Delta{d.id, view.HasType(index, LUA_TNUMBER) ? view.ReadFloat(index, 0.0f) : d.change};
    });
}

uint32_t DIVAEaseDriver::ParseGoals(LuaStackView& view, int first, DIVANode* target, uint32_t mode,
                                    std::span<const Goal> goals)
{
    return AssignChanges(target, mode, uint32_t(goals.size()), [&](uint32_t k) {
        const Goal& g = goals[k];
        const int index = first + int(k);
        const float goal = view.HasType(index, LUA_TNUMBER) ? view.ReadFloat(index, 0.0f) : g.goal;
        // Example: current 10 and goal 4 give change -6.
        return Delta{g.id, goal - g.current};
    });
}

DIVAEaseDriver* DIVAEaseDriver::PushNew(LuaStackView& view, float length)
{
    auto* driver = new DIVAEaseDriver;
    driver->PushSelf(view);
    driver->SetSpan(0.0f, length);
    return driver;
}

void DIVAEaseDriver::PushAttrEase(LuaStackView& view, DIVANode* node, AttrId id, float delta, float length,
                                  uint32_t mode)
{
    DIVAEaseDriver* driver = PushNew(view, length);
    driver->ReserveLinks(1);
    driver->AssignLink(0, node, id, delta, mode);
    driver->StartUnderRoot();
}

void DIVAEaseDriver::OnUpdate(float step)
{
    // An empty span has no progress; the step below stops the timer.
    auto progress = [this] { return Length() != 0.0f ? Clamp01(CurrentTime() / Length() - Cycle()) : 0.0f; };
    const bool hadSpan = Length() != 0.0f;
    // Both samples are taken before StepTime, so the delta covers exactly this step.
    const float p0 = progress();
    const float c0 = Cycle();
    StepTime(step);
    // When no time passed, or the span was or became empty, the attributes are left alone.
    if (step == 0.0f || !hadSpan || Length() == 0.0f)
        return;
    const float p1 = progress();
    const float c1 = Cycle();

    for (EaseDriverBinding& link : links_) {
        DIVANode* target = link.target.GetAs<DIVANode>();
        if (!target)
            continue;
        const uint32_t mode = link.mode;
        float delta;
        if (DIVANode* source = link.source.GetAs<DIVANode>()) {
            // Node links advance only while the direction is positive.
            if (!(Direction() > 0.0f))
                continue;
            // From cycle 1 on, each sample is pinned to 1 instead of the wrapped progress.
            const float q0 = c0 >= 1.0f ? 1.0f : p0;
            const float q1 = c1 >= 1.0f ? 1.0f : p1;
            const float v0 = link.startValue;
            // The previous value uses the old end, so any move of the source since the last update
            // enters this delta.
            const float previous = EaseInterpolate(mode, v0, link.endValue, q0);
            const float followed =
                link.sourceAttr == ATTR_NONE ? link.endValue : ReadAttr(*source, link.sourceAttr, link.endValue);
            link.endValue = followed;
            delta = EaseInterpolate(mode, v0, followed, q1) - previous;
        } else {
            const float v0 = link.startValue;
            const float span = link.endValue - v0;
            if (span == 0.0f)
                continue;
            // Each finished cycle adds a whole span. Example: span 10, with a curve giving 0.8 at
            // 0.8 and 0.2 at 0.2, moving from cycle 0 at 0.8 to cycle 1 at 0.2 adds (10 + 2) - 8 =
            // 4.
            delta = (span * c1 + v0 + span * EaseCurveValue(mode, p1)) -
                    (span * c0 + v0 + span * EaseCurveValue(mode, p0));
        }
        if (delta == 0.0f)
            continue;
        AttributeOp op;
        op.SetFloat(delta);
        op.accessFlags = 0;
        target->HandleAttrOp(link.targetAttr, op, ATTR_OP_ADD);
        // Each target that received a change is asked to update.
        target->RequestUpdate();
    }
}

// Script methods ------------------------------------------------------------------

int DIVAEaseDriver::reserveLinks(lua_State* L)
{
    LuaStackView view(L);
    if (DIVAEaseDriver* self = ScriptSelf<DIVAEaseDriver>(view, "UN"))
        self->ReserveLinks(view.ReadUInt32(2, 0));
    return 0;
}

int DIVAEaseDriver::setLink(lua_State* L)
{
    LuaStackView view(L);
    DIVAEaseDriver* self = ScriptSelf<DIVAEaseDriver>(view, "UNUN");
    DIVANode* target = self ? view.GetObject<DIVANode>(3) : nullptr;
    if (!target)
        return 0;
    // Script indices are 1-based; a 0 wraps past any count and is ignored.
    const uint32_t index = view.ReadUInt32(2, 1) - 1;
    const AttrId attr = view.ReadUInt32(4, 0);
    // An object at argument 5 makes a node link, with argument 6 its source attribute and 7 the
    // mode; otherwise argument 5 is the change and 6 the mode.
    if (DIVANode* source = view.GetObject<DIVANode>(5, false))
        self->AssignNodeLink(index, target, attr, source, view.ReadUInt32(6, ATTR_NONE),
                             view.ReadUInt32(7, kDefaultMode));
    else
        self->AssignLink(index, target, attr, view.ReadFloat(5, 0.0f), view.ReadUInt32(6, kDefaultMode));
    return 0;
}

void DIVAEaseDriver::RegisterScriptMethods(LuaStackView& view)
{
    // Timer methods are registered first, then these into the same table.
    DIVATimer::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"reserveLinks", &DIVAEaseDriver::reserveLinks},
        {"setLink", &DIVAEaseDriver::setLink},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
