#pragma once
// An action that advances a time across a span [start, end] by the
// simulation step, in one of seven play modes, raising events at every step,
// at span ends, at wraps and at the keys of an optional curve it passes. As
// a node it publishes the current time as the read-only ATTR_TIME.
//
// Invariant: a step always ends. A wrap that no longer brings the time
// closer to the span (an infinite time, float rounding far past a small
// span), or a span that is empty or reversed in a wrapping mode, stops the
// timer instead.

#include "sim/DIVAAction.h"
#include "sim/DIVANode.h"

class DIVAAnimCurve;

class DIVATimer : public DIVANode, public DIVAAction {
    DIVA_FACTORY_CLASS(DIVATimer)

    enum Mode : int32_t { NORMAL, REVERSE, CONTINUE, CONTINUE_REVERSE, LOOP, LOOP_REVERSE, PING_PONG };
    enum Event : uint32_t {
        EVENT_TIMER_KEYFRAME = 1,
        EVENT_TIMER_LOOP = 2,
        EVENT_TIMER_STEP = 3,
        EVENT_TIMER_BEGIN_SPAN = 4,
        EVENT_TIMER_END_SPAN = 5,
    };

    DIVATimer();
    ~DIVATimer() override;

    static uint32_t AttrSpace();
    static AttrId TimeAttrId() { return PackAttrId(AttrSpace(), 0); }

    void StepTime(float step);
    void OnStart() override;
    void OnUpdate(float step) override { StepTime(step); }
    bool IsDone() override;
    void MoveToTime(float t);
    bool HandleAttrOp(AttrId id, AttributeOp& op, AttrOpCode code) override;

    // time + cycle x span in the CONTINUE modes, else time.
    float CurrentTime() const;
    float Length() const { return endTime_ - startTime_; }
    float Cycle() const { return cycle_; }
    float Direction() const { return direction_; }
    int32_t Mode() const { return mode_; }
    float StartTime() const { return startTime_; }
    float EndTime() const { return endTime_; }
    void SetSpan(float start, float end);
    void SetMode(int32_t mode);
    void SetCurve(DIVAAnimCurve* curve);

    void PublishScriptConstants(LuaStackView& view) override;
    void RegisterScriptMethods(LuaStackView& view) override;

    static int getMode(lua_State* L);
    static int getPeriod(lua_State* L);
    static int getTime(lua_State* L);
    static int getTimesExecuted(lua_State* L);
    static int setCurve(lua_State* L);
    static int setMode(lua_State* L);
    static int setSpan(lua_State* L);
    static int setSpeed(lua_State* L);
    static int setTime(lua_State* L);

protected:
    // Detaches the timer, clears its pause and schedules its node update.
    void StopTimer();

private:
    // Keys in [a, b) (forward) or (b, a] (backward), plus the keys at or past
    // b when `includeEnd`.
    void FireKeyframesBetween(float a, float b, bool includeEnd);
    void RaiseEndSpan();
    // One wrap of the looping modes and ping-pong; false when the timer had
    // to stop (the span emptied, or the wrap made no progress).
    bool WrapForward(bool counting);
    bool WrapBackward(bool counting);
    bool Reflect();
    bool WrapsFurther() const;

    DIVAAnimCurve* curve_ = nullptr;
    float time_ = 0.0f;
    float cycle_ = 0.0f;
    float speed_ = 1.0f;
    float direction_ = 1.0f;
    int32_t mode_ = NORMAL;
    float timesExecuted_ = 0.0f;
    float startTime_ = 0.0f;
    float endTime_ = 1.0f;
};
