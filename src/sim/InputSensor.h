#pragma once
// The base of the nine sensor classes: a type code and the name under which
// the device's Lua object holds the sensor.

#include <cstdint>
#include <string>

#include "core/ScriptBinding.h"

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

class InputSensor : public virtual DIVALuaObject {
public:
    static constexpr const char* kTypeName = "InputSensor";

    explicit InputSensor(SensorType type);

    uint32_t sensorType;
    std::string name;
};

// Declares a sensor class: its Lua type name and holder, and a constructor
// that gives it its type code.
#define DIVA_SENSOR_CLASS(T, TYPE)                                                    \
    class T : public InputSensor {                                                    \
        DIVA_FACTORY_CLASS(T)                                                         \
        T() : InputSensor(TYPE) { DeclareTypeRecord<T, InputSensor>(this); }          \
    };
