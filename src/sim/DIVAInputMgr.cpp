/*
 * Input manager: devices by id plus a stream of queued event records. Writers check device, sensor
 * and type before appending a record at the cursor. Update, once per step, notes where writing
 * stopped, resets the sensors and rewinds. It then reads records up to that point, handing each to
 * its sensor's ParseEvent or skipping its payload, and rewinds again for the next step's writes.
 * Devices and a configuration string are exposed as fields of the published class table.
 */
#include "sim/DIVAInputMgr.h"

#include "core/ScriptRuntime.h"
#include "sim/InputEvent.h"

namespace {

constexpr const char* kConfiguration = "REZWin32";

}  // namespace

DIVAInputMgr::DIVAInputMgr()
{
    DeclareTypeRecord<DIVAInputMgr, DIVALuaObject>(this);
    events_.SetChunkSize(kEventChunkSize);
}

void DIVAInputMgr::SetClassField(LuaStackView& view, const char* field)
{
    lua_State* L = view.State();
    ScriptClassHolder* holder = GetScriptClassHolder();
    if (holder && holder->PushClassTable(view)) {
        // lua_insert moves the class table below the value, so lua_setfield stores the value and
        // pops it. The final pop then removes the table, or the value itself when there is no
        // holder.
        lua_insert(L, -2);
        lua_setfield(L, -2, field);
    }
    lua_pop(L, 1);
}

DIVAInputDevice* DIVAInputMgr::CreateDevice(uint32_t id)
{
    if (id >= devices_.Count())
        return nullptr;
    auto* device = new DIVAInputDevice;
    // Hold replaces and releases any device already at that id.
    devices_.Hold(id, device);
    if (RegistryHas<ScriptRuntime>()) {
        ScopedLuaStackView view = Registry<ScriptRuntime>()->ScopedStackView();
        device->PushSelf(view);
        // Every created device overwrites "device", so scripts see the one created last.
        SetClassField(view, "device");
    }
    return device;
}

void DIVAInputMgr::ResizeSensorTable(uint32_t deviceId, uint32_t count)
{
    if (DIVAInputDevice* device = Device(deviceId))
        device->ResizeSensorTable(count);
}

InputSensor* DIVAInputMgr::Sensor(uint32_t deviceId, uint32_t sensorId) const
{
    DIVAInputDevice* device = Device(deviceId);
    return device ? device->Sensor(sensorId) : nullptr;
}

void DIVAInputMgr::StoreConfigurationField()
{
    if (!RegistryHas<ScriptRuntime>())
        return;
    ScopedLuaStackView view = Registry<ScriptRuntime>()->ScopedStackView();
    lua_pushstring(view.State(), kConfiguration);
    SetClassField(view, "configuration");
}

// Writers -------------------------------------------------------------------------

bool DIVAInputMgr::Accepts(uint8_t deviceId, uint8_t sensorId, SensorType type) const
{
    InputSensor* sensor = Sensor(deviceId, sensorId);
    // Both the sensor's presence and its type are checked, so records for missing or mismatched
    // sensors never enter the stream.
    return sensor && sensor->sensorType == type;
}

void DIVAInputMgr::Queue(const InputEventBytes& record)
{
    events_.WriteBytes(record.Data(), record.Size());
}

void DIVAInputMgr::WriteButtonRecord(uint8_t deviceId, uint8_t sensorId, uint8_t down)
{
    if (!Accepts(deviceId, sensorId, SENSOR_BUTTON))
        return;
    InputEventBytes record(deviceId, sensorId, SENSOR_BUTTON);
    record.U8(down ? 1 : 0);
    Queue(record);
}

void DIVAInputMgr::WriteKeyRecord(uint8_t deviceId, uint8_t sensorId, uint32_t key, uint8_t down, uint8_t character)
{
    if (!Accepts(deviceId, sensorId, SENSOR_KEYBOARD))
        return;
    InputEventBytes record(deviceId, sensorId, SENSOR_KEYBOARD);
    record.U32(key);
    record.U8(down ? 1 : 0);
    record.U8(character);
    Queue(record);
}

void DIVAInputMgr::WritePointerRecord(uint8_t deviceId, uint8_t sensorId, int32_t x, int32_t y)
{
    if (!Accepts(deviceId, sensorId, SENSOR_POINTER))
        return;
    InputEventBytes record(deviceId, sensorId, SENSOR_POINTER);
    record.I32(x);
    record.I32(y);
    Queue(record);
}

void DIVAInputMgr::WriteWheelRecord(uint8_t deviceId, uint8_t sensorId, float delta)
{
    if (!Accepts(deviceId, sensorId, SENSOR_WHEEL))
        return;
    InputEventBytes record(deviceId, sensorId, SENSOR_WHEEL);
    record.F32(delta);
    Queue(record);
}

// The step ------------------------------------------------------------------------

void DIVAInputMgr::ResetSensors()
{
    // Table entries may be empty slots left by a resize, hence the null checks on devices and
    // sensors.
    for (uint32_t d = 0; d < devices_.Count(); ++d) {
        DIVAInputDevice* device = devices_.Get(d);
        for (uint32_t s = 0; device && s < device->SensorCount(); ++s) {
            if (InputSensor* sensor = device->Sensor(s))
                sensor->ResetFrameState();
        }
    }
    if (events_.CanSeek())
        events_.SetCursor(0);
}

void DIVAInputMgr::Update()
{
    // The cursor marks the end of what was written since the last rewind, so it must be read
    // before ResetSensors rewinds.
    const uint32_t end = events_.GetCursor();
    ResetSensors();
    InputEvent event;
    // Parsing also stops when no further header can be read.
    while (events_.GetCursor() < end && event.ReadHeader(events_)) {
        // A type beyond kLastType has no known payload size, so later records cannot be framed and
        // the parse stops there.
        if (event.type > InputEvent::kLastType)
            break;
        InputSensor* sensor = Sensor(event.device, event.sensor);
        // ParseEvent reads its own payload layout, so a record goes only to a sensor of the same
        // type.
        if (sensor && sensor->sensorType == event.type)
            sensor->ParseEvent(events_);
        else
            InputEvent::SkipPayload(events_, event.type);
    }
    // After the rewind, new writes start from the beginning, and anything unread after a stopped
    // parse is overwritten.
    if (events_.CanSeek())
        events_.SetCursor(0);
}
