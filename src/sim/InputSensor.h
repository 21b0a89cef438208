#pragma once
// The base of the nine sensor classes: a type code, the name under which the
// device's Lua object holds the sensor, and one script callback. Each step
// the input manager resets the per-step state of every sensor, then hands
// each queued event to its sensor, which reads exactly its payload, updates
// its state and calls the callback. Scripts cannot create sensors.

#include <cstdint>
#include <initializer_list>
#include <string>

#include "core/ScriptBinding.h"
#include "core/ScriptRef.h"

class StreamBase;

enum SensorType : uint32_t {
    SENSOR_BUTTON = 0,
    SENSOR_COMPASS = 1,
    SENSOR_JOYSTICK = 2,
    SENSOR_KEYBOARD = 3,
    SENSOR_MOTION = 4,
    SENSOR_LOCATION = 5,
    SENSOR_POINTER = 6,
    SENSOR_TOUCH = 7,
    SENSOR_WHEEL = 8,
};

// State words of buttons, keys and touches.
enum : uint32_t {
    INPUT_HELD = 1,
    INPUT_PRESSED = 2,    // during this step
    INPUT_RELEASED = 4,   // during this step
};

// The state word after a press (down) or a release.
inline uint32_t PressOrRelease(uint32_t state, bool down)
{
    return down ? (state | INPUT_HELD | INPUT_PRESSED) : ((state & ~uint32_t(INPUT_HELD)) | INPUT_RELEASED);
}

class InputSensor : public virtual DIVALuaObject {
public:
    static constexpr const char* kTypeName = "InputSensor";

    explicit InputSensor(SensorType type);

    // Reads one payload of the sensor's type from the cursor.
    virtual void ParseEvent(StreamBase& stream) = 0;
    virtual void ResetFrameState() {}

    bool HasCallback() const { return callback_.IsSet(); }
    // Calls the callback, when one is set, with numbers for arguments.
    void CallCallback(std::initializer_list<double> arguments);

    void PublishScriptConstants(LuaStackView& view) override;
    void RegisterScriptMethods(LuaStackView& view) override;

    static int setCallback(lua_State* L);

    uint32_t sensorType;
    std::string name;

protected:
    // Pushes the callback on a view of the main state; false when none is set.
    bool PushCallback(LuaStackView& view);

    ScriptRef callback_;
};

// Pushes a state bit as a boolean.
inline int PushStateBit(lua_State* L, uint32_t state, uint32_t bit)
{
    lua_pushboolean(L, (state & bit) != 0);
    return 1;
}
