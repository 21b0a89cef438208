/*
 * Implements a timer action that moves time_ through the span from startTime_ to endTime_ by
 * speed_ times the step, in the direction and wrapping rule its mode selects, and reports progress
 * through events. StepTime advances the time, and FireKeyframesBetween raises EVENT_TIMER_KEYFRAME
 * for each key of the attached curve that the move passed. WrapForward, WrapBackward and Reflect
 * bring an overshoot back into the span, raising end, loop and begin events. NORMAL and REVERSE
 * stop at their end; the other modes wrap until the span cannot bring the time back. MoveToTime
 * places the timer directly, and the time is exposed as a read-only attribute.
 */
#include "sim/DIVATimer.h"

#include <cmath>

#include "core/CountedObject.h"
#include "core/RetainedRef.h"
#include "sim/AttrTypeIdCounter.h"
#include "sim/DIVAAnimCurve.h"

namespace {

// A range test over the mode values: every value from CONTINUE to PING_PONG counts as wrapping.
bool IsWrapping(int32_t mode) { return mode >= DIVATimer::CONTINUE && mode <= DIVATimer::PING_PONG; }

// How far `t` lies outside [start, end]; 0 inside.
float DistanceOutside(float t, float start, float end)
{
    // For example, with a span of 0..1, -0.25 gives 0.25, 1.5 gives 0.5 and 0.7 gives 0.
    if (t < start)
        return start - t;
    return t > end ? t - end : 0.0f;
}

}  // namespace

DIVATimer::DIVATimer()
{
    DeclareTypeRecord<DIVATimer, DIVANode, DIVAAction>(this);
}

DIVATimer::~DIVATimer()
{
    // Releases the retained curve before the timer goes away.
    SetCurve(nullptr);
}

uint32_t DIVATimer::AttrSpace() { return AttrTypeIdCounter::IdOf<DIVATimer>(); }

float DIVATimer::CurrentTime() const
{
    // The continuing modes add cycle_ whole periods, so scripts see a time that keeps growing
    // across wraps, or shrinking in reverse.
    if (mode_ == CONTINUE || mode_ == CONTINUE_REVERSE)
        return time_ + cycle_ * Length();
    return time_;
}

void DIVATimer::SetSpan(float start, float end)
{
    startTime_ = start;
    endTime_ = end;
}

void DIVATimer::SetMode(int32_t mode)
{
    mode_ = mode;
    // PING_PONG starts forward; Reflect flips the direction later.
    direction_ = (mode == REVERSE || mode == CONTINUE_REVERSE || mode == LOOP_REVERSE) ? -1.0f : 1.0f;
}

void DIVATimer::SetCurve(DIVAAnimCurve* curve)
{
    RetainedRef<DIVAAnimCurve>::Set(curve_, *this, curve);
}

void DIVATimer::StopTimer()
{
    // Clears the attachment and the pause flag, then requests an update so the final time is
    // picked up.
    Attach(nullptr);
    SetPaused(false);
    RequestUpdate();
}

void DIVATimer::OnStart()
{
    // A reversed direction starts at endTime_ and runs toward startTime_.
    time_ = direction_ > 0.0f ? startTime_ : endTime_;
    cycle_ = 0.0f;
    timesExecuted_ = 0.0f;
    // BEGIN_SPAN carries the count of spans ended so far, which is 0 here.
    RaiseEvent(EVENT_TIMER_BEGIN_SPAN, [this](LuaStackView& view) {
        view.PushFloat(timesExecuted_);
        return 1;
    });
}

bool DIVATimer::IsDone()
{
    switch (mode_) {
    // NORMAL counts endTime_ itself as done, and REVERSE counts startTime_ as done. Wrapping modes
    // never report done and end only through StopTimer.
    case NORMAL: return time_ < startTime_ || time_ >= endTime_;
    case REVERSE: return time_ <= startTime_ || time_ > endTime_;
    default: return false;
    }
}

void DIVATimer::RaiseEndSpan()
{
    // Listeners get the count from before this span, so the first END_SPAN carries 0 and the
    // BEGIN_SPAN that follows carries 1.
    const float executed = timesExecuted_;
    timesExecuted_ += 1.0f;
    RaiseEvent(EVENT_TIMER_END_SPAN, [executed](LuaStackView& view) {
        view.PushFloat(executed);
        return 1;
    });
}

bool DIVATimer::WrapsFurther() const
{
    if (Length() > 0.0f)
        return true;
    // A zero, negative or NaN length could never bring the time back into the span, so the timer
    // stops.
    const_cast<DIVATimer*>(this)->StopTimer();
    return false;
}

bool DIVATimer::WrapForward(bool counting)
{
    RaiseEndSpan();
    if (!WrapsFurther())
        return false;
    const float past = time_ - endTime_;
    time_ -= Length();
    // If subtracting a period did not shrink the overshoot, as float rounding can cause at large
    // times, the while loop in StepTime could never end, so the timer stops.
    if (!(time_ - endTime_ < past)) {
        StopTimer();
        return false;
    }
    // Only CONTINUE counts cycles; LOOP leaves cycle_ alone, so CurrentTime stays inside the span.
    if (counting)
        cycle_ += 1.0f;
    RaiseEvent(EVENT_TIMER_LOOP);
    RaiseEvent(EVENT_TIMER_BEGIN_SPAN, [this](LuaStackView& view) {
        view.PushFloat(timesExecuted_);
        return 1;
    });
    const float t1 = std::fmin(time_, endTime_);
    // Fires the keys of the new pass from the span start. includeEnd is set while the time is
    // still past the end, because another wrap follows and the whole span was crossed.
    FireKeyframesBetween(startTime_, t1, t1 == endTime_);
    return true;
}

bool DIVATimer::WrapBackward(bool counting)
{
    RaiseEndSpan();
    if (!WrapsFurther())
        return false;
    const float before = startTime_ - time_;
    time_ += Length();
    // The same progress test as in WrapForward, applied to an undershoot below startTime_.
    if (!(startTime_ - time_ < before)) {
        StopTimer();
        return false;
    }
    if (counting)
        cycle_ -= 1.0f;
    RaiseEvent(EVENT_TIMER_LOOP);
    RaiseEvent(EVENT_TIMER_BEGIN_SPAN, [this](LuaStackView& view) {
        view.PushFloat(timesExecuted_);
        return 1;
    });
    const float t1 = std::fmax(time_, startTime_);
    FireKeyframesBetween(endTime_, t1, t1 == startTime_);
    return true;
}

bool DIVATimer::Reflect()
{
    RaiseEndSpan();
    if (!WrapsFurther())
        return false;
    const float outside = DistanceOutside(time_, startTime_, endTime_);
    const bool below = time_ < startTime_;
    // Mirrors the time across the bound it crossed: with a span of 0..1, 1.2 becomes 0.8 and -0.3
    // becomes 0.3.
    time_ = below ? startTime_ + (startTime_ - time_) : endTime_ - (time_ - endTime_);
    // The distance outside must shrink with each reflection, or the loop in StepTime could not
    // end, so the timer stops instead.
    if (!(DistanceOutside(time_, startTime_, endTime_) < outside)) {
        StopTimer();
        return false;
    }
    if (below) {
        const float t1 = std::fmin(time_, endTime_);
        // After bouncing off the start, the new leg runs forward, so keys fire from startTime_
        // toward the new time; the other branch runs backward from endTime_.
        FireKeyframesBetween(startTime_, t1, t1 == endTime_);
    } else {
        const float t1 = std::fmax(time_, startTime_);
        FireKeyframesBetween(endTime_, t1, t1 == startTime_);
    }
    // Flipped after the keys have fired, so later steps move the other way.
    direction_ *= -1.0f;
    RaiseEvent(EVENT_TIMER_LOOP);
    RaiseEvent(EVENT_TIMER_BEGIN_SPAN, [this](LuaStackView& view) {
        view.PushFloat(timesExecuted_);
        return 1;
    });
    return true;
}

void DIVATimer::StepTime(float step)
{
    const int32_t mode = mode_;
    // A zero length always stops the timer. A wrapping mode also stops on a negative or NaN
    // length, while NORMAL and REVERSE still run with one.
    if (Length() == 0.0f || (IsWrapping(mode) && !(Length() > 0.0f))) {
        StopTimer();
        return;
    }
    RaiseEvent(EVENT_TIMER_STEP);
    const float t0 = time_;
    // For example, speed 2, a 1/60 s step and direction -1 move the time back by 1/30.
    time_ += (speed_ * step) * direction_;
    switch (mode) {
    case NORMAL:
    case REVERSE: {
        const bool forward = mode == NORMAL;
        const float end = forward ? endTime_ : startTime_;
        // For example, NORMAL over 0..1 at 0.9, stepping by 0.2, reaches 1.1. END_SPAN is raised,
        // the time clamps to 1, keys from 0.9 up to and including 1 fire, cycle_ becomes 1 and the
        // timer stops.
        if (forward ? time_ >= end : time_ <= end) {
            RaiseEndSpan();
            time_ = end;
            FireKeyframesBetween(t0, end, true);
            cycle_ = forward ? 1.0f : -1.0f;
            StopTimer();
            return;
        }
        FireKeyframesBetween(t0, time_, false);
        break;
    }
    case CONTINUE:
    case LOOP:
        if (time_ < endTime_) {
            FireKeyframesBetween(t0, time_, false);
            break;
        }
        // Keys up to and including the end fire before the first wrap.
        FireKeyframesBetween(t0, endTime_, true);
        // One wrap per period of overshoot: a large step can wrap several times in one call, and
        // each wrap raises END_SPAN, LOOP and BEGIN_SPAN.
        while (time_ >= endTime_) {
            if (!WrapForward(mode == CONTINUE))
                return;
        }
        break;
    case CONTINUE_REVERSE:
    case LOOP_REVERSE:
        if (time_ > startTime_) {
            FireKeyframesBetween(t0, time_, false);
            break;
        }
        FireKeyframesBetween(t0, startTime_, true);
        while (time_ <= startTime_) {
            if (!WrapBackward(mode == CONTINUE_REVERSE))
                return;
        }
        break;
    case PING_PONG:
        // Inside the span, bounds included, the move only fires the keys it passed.
        if (startTime_ <= time_ && time_ <= endTime_) {
            FireKeyframesBetween(t0, time_, false);
            break;
        }
        while (time_ < startTime_ || time_ > endTime_) {
            if (!Reflect())
                return;
        }
        break;
    default: break;
    }
    // Reached only when the timer was not stopped; stopping has already requested an update.
    RequestUpdate();
}

void DIVATimer::FireKeyframesBetween(float a, float b, bool includeEnd)
{
    // An empty move, a missing curve or a curve without keys fires nothing.
    if (a == b || !curve_ || curve_->KeyCount() == 0)
        return;
    // Listeners may drop the curve or change its keys: it stays alive here,
    // and every key is re-checked against the current count.
    StrongRef<DIVAAnimCurve> curve(curve_);
    // The walk starts at the key found for a; a negative result starts it at key 0.
    const int32_t found = KeyframeCurve::FindKeyIndex(&curve->Key(0), curve->KeyCount(), a);
    const bool forward = b > a;
    for (int64_t i = found < 0 ? 0 : found; i >= 0 && i < int64_t(curve->KeyCount()); i += forward ? 1 : -1) {
        const float keyTime = curve->Key(uint32_t(i)).time;
        // Moving forward, keys in [a, b) fire, plus those at or past b when includeEnd is set.
        // Moving backward, keys in (b, a] fire, plus those at or before b.
        const bool fires = forward ? ((includeEnd && keyTime >= b) || (a <= keyTime && keyTime < b))
                                   : ((includeEnd && keyTime <= b) || (b < keyTime && keyTime <= a));
        if (fires) {
            const float value = curve->ValueOfSpan(CurveSpan{int32_t(i), 0.0f, 0.0f});
            RaiseEvent(EVENT_TIMER_KEYFRAME, [&](LuaStackView& view) {
                // Scripts get a 1-based key index, then the count of spans ended so far, the key's
                // time and its value.
                view.PushFloat(float(i + 1));
                view.PushFloat(timesExecuted_);
                view.PushFloat(keyTime);
                view.PushFloat(value);
                return 4;
            });
        }
        // Stops after the first key at or beyond b, so includeEnd fires at most one key past b.
        if (forward ? keyTime >= b : keyTime <= b)
            break;
    }
}

void DIVATimer::MoveToTime(float t)
{
    const float span = std::fabs(endTime_ - startTime_);
    // u counts periods from the start: a span of 0..2 and t = 5 give u = 2.5 and n = 2.
    const float u = (t - startTime_) / span;
    const float n = std::floor(u);
    float compared = t;
    switch (mode_) {
    case NORMAL:
    case REVERSE:
        // Clamped into the span without wrapping.
        time_ = t < startTime_ ? startTime_ : (t > endTime_ ? endTime_ : t);
        compared = time_;
        break;
    case CONTINUE:
    case CONTINUE_REVERSE:
    case LOOP:
    case LOOP_REVERSE:
    case PING_PONG:
        // An empty span, or a time too far for a finite position, leaves the
        // timer at its start.
        if (!std::isfinite(u)) {
            time_ = startTime_;
            cycle_ = 0.0f;
            break;
        }
        // Continuing the example, time_ becomes 1 and a CONTINUE timer gets cycle_ 2. PING_PONG
        // takes its direction from n, so after two bounces it moves forward.
        time_ = (u - n) * span + startTime_;
        cycle_ = (mode_ == CONTINUE || mode_ == CONTINUE_REVERSE) ? n : 0.0f;
        if (mode_ == PING_PONG)
            direction_ = std::fmod(n, 2.0f) != 0.0f ? -1.0f : 1.0f;  // floats past 2^24 are even
        break;
    default: break;
    }
    // Snaps to the requested time when rounding left it within 1e-5, so a time set inside the span
    // reads back exactly.
    if (std::fabs(time_ - compared) < 1e-5f)
        time_ = compared;
    RequestUpdate();
}

bool DIVATimer::HandleAttrOp(AttrId id, AttributeOp& op, AttrOpCode code)
{
    // Only this class's own attribute at index 0 is handled here; every other id goes to the node.
    if (AttrSpaceOf(id) != AttrSpace() || (id & ATTR_INDEX_MASK) != 0)
        return DIVANode::HandleAttrOp(id, op, code);
    // Reported as read-only: any op code other than GET changes nothing but is still answered as
    // handled.
    op.accessFlags = ATTR_READ;
    if (code == ATTR_OP_GET)
        op.SetFloat(CurrentTime());
    return true;
}

// Script methods ------------------------------------------------------------------

namespace {

DIVATimer* Self(LuaStackView& view, const char* signature = "U") { return ScriptSelf<DIVATimer>(view, signature); }

// Captureless lambdas convert to this function pointer, which gives each getter a single line.
int PushNumber(lua_State* L, float (*read)(const DIVATimer&))
{
    LuaStackView view(L);
    DIVATimer* self = Self(view);
    if (!self)
        return 0;
    view.PushFloat(read(*self));
    return 1;
}

}  // namespace

int DIVATimer::getMode(lua_State* L)
{
    // Modes come back as float numbers.
    return PushNumber(L, [](const DIVATimer& t) { return float(t.mode_); });
}

int DIVATimer::getPeriod(lua_State* L)
{
    return PushNumber(L, [](const DIVATimer& t) { return t.Length(); });
}

int DIVATimer::getTime(lua_State* L)
{
    return PushNumber(L, [](const DIVATimer& t) { return t.CurrentTime(); });
}

int DIVATimer::getTimesExecuted(lua_State* L)
{
    return PushNumber(L, [](const DIVATimer& t) { return t.timesExecuted_; });
}

int DIVATimer::setCurve(lua_State* L)
{
    LuaStackView view(L);
    DIVATimer* self = Self(view);
    if (!self)
        return 0;
    // The curve object is taken from argument 2 and retained through SetCurve.
    self->SetCurve(view.GetObject<DIVAAnimCurve>(2));
    self->RequestUpdate();
    return 0;
}

int DIVATimer::setMode(lua_State* L)
{
    LuaStackView view(L);
    if (DIVATimer* self = Self(view, "UN"))
        self->SetMode(view.ReadInt32(2, NORMAL));
    return 0;
}

int DIVATimer::setSpan(lua_State* L)
{
    LuaStackView view(L);
    DIVATimer* self = Self(view, "UN");
    if (!self)
        return 0;
    // One number gives a span starting at 0, so setSpan(3) is 0..3; two numbers give the start and
    // the end, as in setSpan(1, 3).
    if (view.HasType(3, LUA_TNUMBER))
        self->SetSpan(view.ReadFloat(2, 0.0f), view.ReadFloat(3, 1.0f));
    else
        self->SetSpan(0.0f, view.ReadFloat(2, 1.0f));
    return 0;
}

int DIVATimer::setSpeed(lua_State* L)
{
    LuaStackView view(L);
    if (DIVATimer* self = Self(view, "UN"))
        self->speed_ = view.ReadFloat(2, 1.0f);
    return 0;
}

int DIVATimer::setTime(lua_State* L)
{
    LuaStackView view(L);
    if (DIVATimer* self = Self(view))
        self->MoveToTime(view.ReadFloat(2, 0.0f));
    return 0;
}

void DIVATimer::PublishScriptConstants(LuaStackView& view)
{
    DIVAAction::PublishScriptConstants(view);
    // Written as an unsigned field next to the inherited action constants.
    view.WriteFieldUnsigned("ATTR_TIME", TimeAttrId());
    PublishConstants(view, {
                               {"EVENT_TIMER_KEYFRAME", EVENT_TIMER_KEYFRAME},
                               {"EVENT_TIMER_LOOP", EVENT_TIMER_LOOP},
                               {"EVENT_TIMER_STEP", EVENT_TIMER_STEP},
                               {"EVENT_TIMER_BEGIN_SPAN", EVENT_TIMER_BEGIN_SPAN},
                               {"EVENT_TIMER_END_SPAN", EVENT_TIMER_END_SPAN},
                               {"NORMAL", NORMAL},
                               {"REVERSE", REVERSE},
                               {"CONTINUE", CONTINUE},
                               {"CONTINUE_REVERSE", CONTINUE_REVERSE},
                               {"LOOP", LOOP},
                               {"LOOP_REVERSE", LOOP_REVERSE},
                               {"PING_PONG", PING_PONG},
                           });
}

void DIVATimer::RegisterScriptMethods(LuaStackView& view)
{
    DIVANode::RegisterScriptMethods(view);
    // The bases register first, so a later entry with the same name replaces the earlier one in
    // the method table.
    DIVAAction::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"getMode", &DIVATimer::getMode},
        {"getPeriod", &DIVATimer::getPeriod},
        {"getTime", &DIVATimer::getTime},
        {"getTimesExecuted", &DIVATimer::getTimesExecuted},
        {"setCurve", &DIVATimer::setCurve},
        {"setMode", &DIVATimer::setMode},
        {"setSpan", &DIVATimer::setSpan},
        {"setSpeed", &DIVATimer::setSpeed},
        {"setTime", &DIVATimer::setTime},
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, methods);
}
