/*
 * Builds a device's sensors. NewSensor maps a sensor type code to its sensor class. CreateSensor
 * stores the result in the device's table and, when a script runtime exists, sets it as a field of
 * the device's script object under the sensor's name. Scripts cannot construct devices.
 */
#include "sim/DIVAInputDevice.h"

#include "sim/DIVAButtonSensor.h"
#include "sim/DIVACompassSensor.h"
#include "sim/DIVAJoystickSensor.h"
#include "sim/DIVAKeyboardSensor.h"
#include "sim/DIVALocationSensor.h"
#include "sim/DIVAMotionSensor.h"
#include "sim/DIVAPointerSensor.h"
#include "sim/DIVATouchSensor.h"
#include "sim/DIVAWheelSensor.h"
#include "core/ScriptRuntime.h"
#include "sim/ScriptNewUnsupported.h"

DIVAInputDevice::DIVAInputDevice()
{
    DeclareTypeRecord<DIVAInputDevice, DIVALuaObject>(this);
}

namespace {

InputSensor* NewSensor(uint32_t type)
{
    // Unknown type codes give null, so CreateSensor creates nothing for them.
    switch (type) {
    case SENSOR_BUTTON: return new DIVAButtonSensor;
    case SENSOR_COMPASS: return new DIVACompassSensor;
    case SENSOR_JOYSTICK: return new DIVAJoystickSensor;
    case SENSOR_KEYBOARD: return new DIVAKeyboardSensor;
    case SENSOR_MOTION: return new DIVAMotionSensor;
    case SENSOR_LOCATION: return new DIVALocationSensor;
    case SENSOR_POINTER: return new DIVAPointerSensor;
    case SENSOR_TOUCH: return new DIVATouchSensor;
    case SENSOR_WHEEL: return new DIVAWheelSensor;
    default: return nullptr;
    }
}

}  // namespace

InputSensor* DIVAInputDevice::CreateSensor(uint32_t id, const char* sensorName, uint32_t type)
{
    // Ids at or past the table size are refused, so ResizeSensorTable must run first.
    if (id >= sensors_.Count())
        return nullptr;
    InputSensor* sensor = NewSensor(type);
    if (!sensor)
        return nullptr;
    // Update matches each record against sensorType, so it is set here from the requested type.
    sensor->sensorType = type;
    sensor->name = sensorName;
    SetSensor(id, sensor);
    if (RegistryHas<ScriptRuntime>()) {
        ScopedLuaStackView view = Registry<ScriptRuntime>()->ScopedStackView();
        PushSelf(view);
        sensor->PushSelf(view);
        // The device object lies below the sensor, so the sensor becomes its field; a second
        // sensor of the same name overwrites it.
        lua_setfield(view.State(), -2, sensorName);
    }
    return sensor;
}

void DIVAInputDevice::PublishScriptConstants(LuaStackView& view)
{
    PublishNewUnsupported(view);
}
