#pragma once
// The keyboard: a state word per key code (0-258: Windows virtual-key codes,
// a typed character as code 0, and SHIFT, CONTROL, ALT as 256-258) and the
// keys whose pressed or released bits this step set, to clear them at the
// next reset. Codes outside the table change nothing and read as nothing.

#include "sim/InputSensor.h"

class DIVAKeyboardSensor : public InputSensor {
    DIVA_FACTORY_CLASS(DIVAKeyboardSensor)

    static constexpr uint32_t kKeyCount = 259;
    enum : uint32_t { SHIFT = 256, CONTROL = 257, ALT = 258 };

    DIVAKeyboardSensor();

    void ParseEvent(StreamBase& stream) override;
    void ResetFrameState() override;

    // A key's state word; false when the code is outside the table.
    bool KeyState(uint32_t key, uint32_t& state) const;

    void PublishScriptConstants(LuaStackView& view) override;
    void RegisterScriptMethods(LuaStackView& view) override;

    static int keyDown(lua_State* L);
    static int keyIsDown(lua_State* L);
    static int keyIsUp(lua_State* L);
    static int keyUp(lua_State* L);

private:
    // Pushes one boolean per key named by argument 2 (a key code or a
    // string of one-byte codes): whether `bit` of its state equals `set`.
    static int PushKeyBits(lua_State* L, uint32_t bit, bool set);

    uint32_t keys_[kKeyCount] = {};
    uint32_t changed_[kKeyCount] = {};
    uint32_t changedCount_ = 0;
};
