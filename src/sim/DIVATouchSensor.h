#pragma once
// Up to 16 touches in fixed slots, tracked by the host's touch ids, with the
// recent taps that let a quick tap at the same place count as a double (or
// triple...) tap. Times are seconds of the device clock.

#include "sim/InputSensor.h"

class DIVATouchSensor : public InputSensor {
    DIVA_FACTORY_CLASS(DIVATouchSensor)

    static constexpr uint32_t kMaxTouches = 16;
    enum : uint32_t { TOUCH_DOWN = 0, TOUCH_MOVE = 1, TOUCH_UP = 2, TOUCH_CANCEL = 3 };

    struct Touch {
        uint32_t state;
        float time, x, y;
        uint32_t touchId;
        uint32_t tapCount;
    };

    DIVATouchSensor();

    void ParseEvent(StreamBase& stream) override;
    void ResetFrameState() override;

    void ClearTouches();
    // The active slot of `touchId`, or kMaxTouches.
    uint32_t FindTouchSlot(uint32_t touchId) const;
    uint32_t CountRecentTaps(float x, float y, float time) const;

    // Null for a slot outside the table.
    const Touch* Slot(uint32_t slot) const { return slot < kMaxTouches ? &slots_[slot] : nullptr; }
    uint32_t ActiveCount() const { return activeCount_; }
    uint32_t FirstActiveEntry() const { return active_[0]; }

    void PublishScriptConstants(LuaStackView& view) override;
    void RegisterScriptMethods(LuaStackView& view) override;

    static int down(lua_State* L);
    static int isDown(lua_State* L);
    static int up(lua_State* L);
    static int getTouch(lua_State* L);
    static int getActiveTouches(lua_State* L);
    static int hasTouches(lua_State* L);
    static int setAcceptCancel(lua_State* L);
    static int setTapMargin(lua_State* L);
    static int setTapTime(lua_State* L);

private:
    struct Tap {
        float time, x, y;
        uint32_t tapCount;
    };

    // Pushes `bit` of the slot named by argument 2 (default: the first
    // active entry); nothing for a slot outside the table.
    static int PushSlotBit(lua_State* L, uint32_t bit);

    bool acceptCancel_ = false;
    uint32_t active_[kMaxTouches];
    uint32_t activeCount_ = 0;
    uint32_t free_[kMaxTouches];
    Tap taps_[kMaxTouches] = {};
    uint32_t tapCount_ = 0;
    Touch slots_[kMaxTouches] = {};
    float tapMargin_ = 50.0f;
    float tapTime_ = 0.6f;
};
