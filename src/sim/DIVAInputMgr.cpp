#include "sim/DIVAInputMgr.h"

DIVAInputMgr::DIVAInputMgr()
{
    DeclareTypeRecord<DIVAInputMgr, DIVALuaObject>(this);
}

DIVAInputDevice* DIVAInputMgr::CreateDevice(uint32_t id)
{
    if (id >= devices_.Count())
        return nullptr;
    auto* device = new DIVAInputDevice;
    devices_.Hold(id, device);
    return device;
}

void DIVAInputMgr::WriteButtonRecord(uint8_t deviceId, uint8_t sensorId, uint8_t down)
{
    DIVAInputDevice* device = Device(deviceId);
    InputSensor* sensor = device ? device->Sensor(sensorId) : nullptr;
    if (!sensor || sensor->sensorType != SENSOR_BUTTON)
        return;
    events_.insert(events_.end(), {deviceId, sensorId, uint8_t(SENSOR_BUTTON), uint8_t(down ? 1 : 0)});
}
