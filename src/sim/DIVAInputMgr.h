#pragma once
// The input singleton: a table of devices indexed by an 8-bit device id and
// the byte stream of queued input events (layout in InputEvent.h). The host
// writes events at the stream's cursor; each simulation step rewinds the
// stream and parses what was written since the last step into the sensors.

#include <cstdint>

#include "core/HeldObjectArray.h"
#include "core/ScriptBinding.h"
#include "sim/DIVAInputDevice.h"
#include "util/MemoryStream.h"

class InputEventBytes;

class DIVAInputMgr : public virtual DIVALuaObject {
    DIVA_SINGLETON_CLASS(DIVAInputMgr)

    static constexpr uint32_t kEventChunkSize = 1024;

    DIVAInputMgr();

    // Clears the device table and gives it `count` empty entries.
    void ResizeDeviceTable(uint32_t count) { devices_.Resize(count); }
    // Creates device `id` (below the table size) and makes it the class
    // table's "device".
    DIVAInputDevice* CreateDevice(uint32_t id);
    uint32_t DeviceCount() const { return devices_.Count(); }
    DIVAInputDevice* Device(uint32_t id) const { return devices_.Get(id); }
    // Clears the sensor table of a present device and gives it `count` empty entries.
    void ResizeSensorTable(uint32_t device, uint32_t count);
    // The sensor of a present device, or null.
    InputSensor* Sensor(uint32_t device, uint32_t sensor) const;
    // Sets the class table's "configuration" to the host's name.
    void StoreConfigurationField();

    // Each writer queues one event when the device and sensor exist and the
    // sensor has the writer's type; otherwise the event is dropped silently.
    void WriteButtonRecord(uint8_t device, uint8_t sensor, uint8_t down);
    void WriteKeyRecord(uint8_t device, uint8_t sensor, uint32_t key, uint8_t down, uint8_t character);
    void WritePointerRecord(uint8_t device, uint8_t sensor, int32_t x, int32_t y);
    void WriteWheelRecord(uint8_t device, uint8_t sensor, float delta);

    MemoryStream& EventStream() { return events_; }

    // Once per simulation step: resets the sensors, then parses the queued
    // events into them. A record whose device or sensor is gone, or whose
    // sensor now has another type, is skipped by the size of its own type; a
    // type beyond the last ends the parse.
    void Update();
    // Every present sensor's per-step state, then the stream rewound.
    void ResetSensors();

private:
    bool Accepts(uint8_t device, uint8_t sensor, SensorType type) const;
    void Queue(const InputEventBytes& record);
    // Sets a field of the published class table to the value on top, and pops it.
    void SetClassField(LuaStackView& view, const char* field);

    HeldObjectArray<DIVAInputDevice> devices_{*this};
    MemoryStream events_;
};
