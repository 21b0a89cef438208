/*
 * Tracks up to kMaxTouches touches from the touch payloads of the input stream and reports each
 * change to the script callback as (code, slot, x, y, tap count). Slots come from a free stack:
 * free_ entries from activeCount_ upward are the free slots, and active_[0..activeCount_) lists
 * the used ones in arrival order. ParseEvent fills and ends slots during a step. ResetFrameState,
 * run before the next step's events, clears the per-step bits, returns ended slots and drops old
 * taps. Each ended touch leaves a tap that raises the tap count of a new touch landing close by
 * soon after.
 */
#include "sim/DIVATouchSensor.h"

#include <cmath>

#include "sim/InputEvent.h"
#include "util/DeviceTime.h"

DIVATouchSensor::DIVATouchSensor() : InputSensor(SENSOR_TOUCH)
{
    DeclareTypeRecord<DIVATouchSensor, InputSensor>(this);
    // active_ and free_ have no initializers, so the slot lists must be built here before any
    // event arrives.
    ClearTouches();
}

void DIVATouchSensor::ClearTouches()
{
    // Every slot goes back on the free stack as 0..15. active_ entries get kMaxTouches, a slot
    // Slot() rejects, so PushSlotBit's default on an empty table pushes nothing.
    activeCount_ = 0;
    tapCount_ = 0;
    for (uint32_t i = 0; i < kMaxTouches; ++i) {
        slots_[i].state = 0;
        active_[i] = kMaxTouches;
        free_[i] = i;
    }
}

uint32_t DIVATouchSensor::FindTouchSlot(uint32_t touchId) const
{
    // Scans only listed slots; an ended slot stays listed with id 0 until the next reset.
    for (uint32_t i = 0; i < activeCount_; ++i) {
        if (slots_[active_[i]].touchId == touchId)
            return active_[i];
    }
    return kMaxTouches;
}

uint32_t DIVATouchSensor::CountRecentTaps(float x, float y, float time) const
{
    // The highest count among taps within tapMargin_ on both axes and newer than tapTime_.
    // Example: with a margin of 50 and a time of 0.6, a tap counted 1 at (100,100) at t=1.0
    // matches a down at (120,90) at t=1.4, giving 1.
    uint32_t most = 0;
    for (uint32_t i = 0; i < tapCount_; ++i) {
        const Tap& tap = taps_[i];
        if (std::fabs(tap.x - x) < tapMargin_ && std::fabs(tap.y - y) < tapMargin_ && tap.time > time - tapTime_ &&
            tap.tapCount > most)
            most = tap.tapCount;
    }
    return most;
}

// A down for a touch already tracked is a move; any other code for a tracked
// touch ends it, and the slot stays listed, with id 0, until the next reset.
void DIVATouchSensor::ParseEvent(StreamBase& stream)
{
    uint32_t code = InputEvent::ReadU32(stream);
    // A cancel payload has only the code, so nothing more is read. All touches and taps are
    // dropped with no per-touch callback.
    if (code == TOUCH_CANCEL) {
        ClearTouches();
        if (acceptCancel_)
            CallCallback({double(TOUCH_CANCEL)});
        return;
    }
    const uint32_t touchId = InputEvent::ReadU32(stream);
    const float x = InputEvent::ReadF32(stream);
    const float y = InputEvent::ReadF32(stream);
    const float time = InputEvent::ReadF32(stream);
    uint32_t slot = FindTouchSlot(touchId);

    if (code == TOUCH_DOWN && slot == kMaxTouches) {
        // With the table full the down is dropped with no callback, and later events for that id
        // then fail the lookup and are ignored too.
        if (activeCount_ == kMaxTouches)
            return;
        // Takes the free slot just above the listed range and lists it.
        slot = free_[activeCount_];
        active_[activeCount_++] = slot;
        // One more than the nearby recent taps, so the second quick tap at a spot gets 2.
        slots_[slot] = {INPUT_HELD | INPUT_PRESSED, time, x, y, touchId, CountRecentTaps(x, y, time) + 1};
    } else if (slot == kMaxTouches) {
        return;
    } else if (code == TOUCH_DOWN) {
        // A repeated down only moves the touch. A PRESSED bit set earlier in this step is kept.
        code = TOUCH_MOVE;
        Touch& touch = slots_[slot];
        touch = {touch.state | INPUT_HELD, time, x, y, touchId, touch.tapCount};
    } else {
        Touch& touch = slots_[slot];
        // At most kMaxTouches taps are remembered; further ones are dropped until expiry frees
        // room.
        if (tapCount_ < kMaxTouches)
            taps_[tapCount_++] = {touch.time, touch.x, touch.y, touch.tapCount};
        // The tap keeps the last down or move time and place, not the release. The whole state is
        // replaced, so a touch pressed and released in one step reads up but not down or isDown.
        // The count gets no +1, so it usually repeats the tap just stored.
        touch = {INPUT_RELEASED, time, x, y, 0, CountRecentTaps(x, y, time)};
    }
    const Touch& touch = slots_[slot];
    // The code passed is TOUCH_MOVE for a repeated down, otherwise the code received.
    CallCallback({double(code), double(slot), touch.x, touch.y, double(touch.tapCount)});
}

void DIVATouchSensor::ResetFrameState()
{
    // Captured because activeCount_ shrinks inside the loop.
    const uint32_t count = activeCount_;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t slot = active_[i];
        Touch& touch = slots_[slot];
        if (touch.state & INPUT_HELD) {
            touch.state &= ~uint32_t(INPUT_PRESSED | INPUT_RELEASED);
            // Held touches are copied down in order, so active_ stays in arrival order.
            active_[kept++] = slot;
        } else {
            touch.state = 0;
            // Each removal both shrinks the listed range and pushes the slot onto the free stack
            // at that spot, so at the end kept equals activeCount_.
            free_[--activeCount_] = slot;
        }
    }

    // Taps expire by the device clock, in the same seconds as event times.
    const float expired = float(DeviceTimeSeconds()) - tapTime_;
    for (uint32_t i = 0; i < tapCount_;) {
        if (taps_[i].time < expired)
            taps_[i] = taps_[--tapCount_];
        else
            ++i;
    }
    // Once nothing is tracked, this restores free_ to 0..15 and the sentinel entries.
    if (activeCount_ == 0 && tapCount_ == 0)
        ClearTouches();
}

// Script methods ------------------------------------------------------------------

int DIVATouchSensor::PushSlotBit(lua_State* L, uint32_t bit)
{
    LuaStackView view(L);
    DIVATouchSensor* self = ScriptSelf<DIVATouchSensor>(view, "U");
    const Touch* touch = self ? self->Slot(view.ReadUInt32(2, self->active_[0])) : nullptr;
    return touch ? PushStateBit(L, touch->state, bit) : 0;
}

// down: pressed this step; isDown: held; up: released this step.
int DIVATouchSensor::down(lua_State* L) { return PushSlotBit(L, INPUT_PRESSED); }
int DIVATouchSensor::isDown(lua_State* L) { return PushSlotBit(L, INPUT_HELD); }
int DIVATouchSensor::up(lua_State* L) { return PushSlotBit(L, INPUT_RELEASED); }

int DIVATouchSensor::getTouch(lua_State* L)
{
    LuaStackView view(L);
    DIVATouchSensor* self = ScriptSelf<DIVATouchSensor>(view, "U");
    // Defaults to slot 0, not the first active one. Any slot in the table answers, including an
    // ended slot (its release place) or an unused one (zeros).
    const Touch* touch = self ? self->Slot(view.ReadUInt32(2, 0)) : nullptr;
    if (!touch)
        return 0;
    view.PushFloat(touch->x);
    view.PushFloat(touch->y);
    view.PushUInt(touch->tapCount);
    return 3;
}

int DIVATouchSensor::getActiveTouches(lua_State* L)
{
    LuaStackView view(L);
    DIVATouchSensor* self = ScriptSelf<DIVATouchSensor>(view, "U");
    if (!self)
        return 0;
    // Room for one result per possible slot.
    luaL_checkstack(L, int(kMaxTouches), nullptr);
    for (uint32_t i = 0; i < self->activeCount_; ++i)
        view.PushUInt(self->active_[i]);
    return int(self->activeCount_);
}

int DIVATouchSensor::hasTouches(lua_State* L)
{
    LuaStackView view(L);
    DIVATouchSensor* self = ScriptSelf<DIVATouchSensor>(view, "U");
    if (!self)
        return 0;
    // Slots ended this step still count until the next reset.
    lua_pushboolean(L, self->activeCount_ != 0);
    return 1;
}

int DIVATouchSensor::setAcceptCancel(lua_State* L)
{
    LuaStackView view(L);
    if (DIVATouchSensor* self = ScriptSelf<DIVATouchSensor>(view, "UB"))
        self->acceptCancel_ = view.ReadBool(2, self->acceptCancel_);
    return 0;
}

int DIVATouchSensor::setTapMargin(lua_State* L)
{
    LuaStackView view(L);
    if (DIVATouchSensor* self = ScriptSelf<DIVATouchSensor>(view, "UN"))
        self->tapMargin_ = view.ReadFloat(2, 50.0f);
    return 0;
}

int DIVATouchSensor::setTapTime(lua_State* L)
{
    LuaStackView view(L);
    if (DIVATouchSensor* self = ScriptSelf<DIVATouchSensor>(view, "UN"))
        self->tapTime_ = view.ReadFloat(2, 0.6f);
    return 0;
}

void DIVATouchSensor::PublishScriptConstants(LuaStackView& view)
{
    InputSensor::PublishScriptConstants(view);
    // These are the values of the callback's first argument.
    PublishConstants(view, {
        {"TOUCH_DOWN", TOUCH_DOWN},
        {"TOUCH_MOVE", TOUCH_MOVE},
        {"TOUCH_UP", TOUCH_UP},
        {"TOUCH_CANCEL", TOUCH_CANCEL},
    });
}

void DIVATouchSensor::RegisterScriptMethods(LuaStackView& view)
{
    InputSensor::RegisterScriptMethods(view);
    static const luaL_Reg methods[] = {
        {"down", &DIVATouchSensor::down},
        {"isDown", &DIVATouchSensor::isDown},
        {"up", &DIVATouchSensor::up},
        {"getTouch", &DIVATouchSensor::getTouch},
        {"getActiveTouches", &DIVATouchSensor::getActiveTouches},
        {"hasTouches", &DIVATouchSensor::hasTouches},
        {"setAcceptCancel", &DIVATouchSensor::setAcceptCancel},
        {"setTapMargin", &DIVATouchSensor::setTapMargin},
        {"setTapTime", &DIVATouchSensor::setTapTime},
        {nullptr, nullptr},
    };
    // Adds to the table on top of the stack, after the base has registered setCallback.
    luaL_register(view.State(), nullptr, methods);
}
