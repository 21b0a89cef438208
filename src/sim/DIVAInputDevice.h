#pragma once
// An input device: a table of sensors indexed by an 8-bit sensor id, each held
// by the device and reachable from scripts as a field of the device's object.

#include <string>

#include "core/HeldObjectArray.h"
#include "core/ScriptBinding.h"
#include "sim/InputSensor.h"

class DIVAInputDevice : public virtual DIVALuaObject {
    DIVA_FACTORY_CLASS(DIVAInputDevice)

    DIVAInputDevice();

    // Clears the sensor table and gives it `count` empty entries.
    void ResizeSensorTable(uint32_t count) { sensors_.Resize(count); }
    // Creates the sensor class of `type` at `id`, replacing what was there.
    InputSensor* CreateSensor(uint32_t id, const char* sensorName, uint32_t type);
    // Stores `sensor` at `id`, releasing the sensor held there before.
    void SetSensor(uint32_t id, InputSensor* sensor) { sensors_.Hold(id, sensor); }

    uint32_t SensorCount() const { return sensors_.Count(); }
    InputSensor* Sensor(uint32_t id) const { return sensors_.Get(id); }

    // Scripts cannot create devices.
    void PublishScriptConstants(LuaStackView& view) override;

    std::string name = "device";

private:
    HeldObjectArray<InputSensor> sensors_{*this};
};
