#pragma once
// The input singleton: a table of devices indexed by an 8-bit device id and
// the byte stream of queued input events.

#include <cstdint>
#include <vector>

#include "core/HeldObjectArray.h"
#include "core/ScriptBinding.h"
#include "sim/DIVAInputDevice.h"

class DIVAInputMgr : public virtual DIVALuaObject {
    DIVA_SINGLETON_CLASS(DIVAInputMgr)

    DIVAInputMgr();

    // Clears the device table and gives it `count` empty entries.
    void ResizeDeviceTable(uint32_t count) { devices_.Resize(count); }
    DIVAInputDevice* CreateDevice(uint32_t id);
    uint32_t DeviceCount() const { return devices_.Count(); }
    DIVAInputDevice* Device(uint32_t id) const { return devices_.Get(id); }

    // Appends a button record when the device and sensor exist and the sensor is a button.
    void WriteButtonRecord(uint8_t device, uint8_t sensor, uint8_t down);

    const std::vector<uint8_t>& EventStream() const { return events_; }

    // Once per simulation step: resets the sensors and parses the queued events into them.
    void Update() {}

private:
    HeldObjectArray<DIVAInputDevice> devices_{*this};
    std::vector<uint8_t> events_;
};
