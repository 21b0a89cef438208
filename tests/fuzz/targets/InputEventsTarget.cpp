// The input event stream: the input is the queued bytes of one or more
// simulation steps, cut at kStepSeparator. Each run builds two devices with
// a sensor of every type: device 0 with sensor n of type n and script
// callbacks, device 1 with the types reversed, so records also meet sensors
// of another type. A script then reads every sensor's state.

#include <string>

#include "core/GlobalsRegistry.h"
#include "fuzz/FuzzSupport.h"
#include "sim/DIVAInputMgr.h"
#include "sim/InputEvent.h"
#include "support/FakeClock.h"

namespace {

// Each part of the input between separators is written and processed as one Update step.
constexpr std::string_view kStepSeparator = "STEP";
const char* const kSensorNames[] = {"button", "compass", "joystick", "keyboard", "motion",
                                    "location", "pointer", "touch", "wheel"};

// The script puts a counting callback on each named sensor of the class table's device. Every
// callback adds the number of arguments it receives to calls.
const char* const kCallbacks = R"(
    calls = 0
    local device = DIVAInputMgr.device
    for _, name in ipairs({"button", "compass", "joystick", "keyboard", "motion",
                           "location", "pointer", "touch", "wheel"}) do
      device[name]:setCallback(function(...) calls = calls + select("#", ...) end)
    end
    device.touch:setAcceptCancel(true)
)";

// Reads every sensor's state after each step. getTouch is called for each index from -1 to 17,
// which reaches past both ends of any touch table the seeds build.
const char* const kReadState = R"(
    local d = DIVAInputMgr.device
    d.button:isDown(); d.button:down(); d.button:up()
    d.compass:getHeading()
    d.joystick:getVector()
    d.keyboard:keyIsDown("A"); d.keyboard:keyDown(65); d.keyboard:keyUp(300)
    d.motion:getLevel()
    d.location:getLocation()
    d.pointer:getLoc()
    d.touch:hasTouches(); d.touch:isDown(); d.touch:down(); d.touch:up()
    local active = { d.touch:getActiveTouches() }
    for _, index in ipairs(active) do d.touch:getTouch(index) end
    for index = -1, 17 do d.touch:getTouch(index) end
    d.wheel:getValue(); d.wheel:getDelta()
)";

// Builds two devices with nine sensors each. A sensor's name is taken from its type, so device 1's
// sensor 0 is called "wheel".
void BuildDevices(DIVAInputMgr& input)
{
    input.ResizeDeviceTable(2);
    // Device 0 last, so that it is the class table's "device".
    for (uint32_t id : {1u, 0u}) {
        DIVAInputDevice* device = input.CreateDevice(id);
        input.ResizeSensorTable(id, 9);
        for (uint32_t sensor = 0; sensor < 9; ++sensor) {
            // Device 1 reverses the types. For example, sensor 0 gets 8 - 0 = 8 (wheel), and
            // sensor 8 gets type 0 (button).
            const uint32_t type = id == 0 ? sensor : 8 - sensor;
            device->CreateSensor(sensor, kSensorNames[type], type);
        }
    }
}

// The order matters: devices are built first, then callbacks are installed, then each step is
// written, updated and read back by script.
void Run(const uint8_t* data, size_t size)
{
    FuzzEngineState();
    DIVAInputMgr& input = *Registry<DIVAInputMgr>();
    BuildDevices(input);
    RunCheckScript(kCallbacks, "");
    for (std::string_view step : SplitFuzzParts(data, size, kStepSeparator)) {
        // Rewinding before the write puts each step's bytes at the start of the stream, not after
        // the previous step's bytes.
        input.EventStream().SetCursor(0);
        input.EventStream().WriteBytes(step.data(), uint32_t(step.size()));
        input.Update();
        RunCheckScript(kReadState, "");
    }
    // The stream is rewound and the device table is emptied, so the next run builds its devices
    // from nothing.
    input.EventStream().SetCursor(0);
    input.ResizeDeviceTable(0);
}

// A record as the host writes them: header, then the payload's fields.
class Record {
public:
    // The three header bytes are the device, the sensor and the type. Each field method appends
    // its value in host byte order and returns the record so calls can be chained. For example,
    // Record(0, 1, 1).F32(90) is 3 + 4 = 7 bytes.
    Record(uint8_t device, uint8_t sensor, uint8_t type) : bytes_{char(device), char(sensor), char(type)} {}
    Record& U8(uint8_t v) { return Raw(&v, 1); }
    Record& U32(uint32_t v) { return Raw(&v, 4); }
    Record& F32(float v) { return Raw(&v, 4); }
    Record& F64(double v) { return Raw(&v, 8); }
    operator std::string() const { return bytes_; }

private:
    Record& Raw(const void* v, size_t n)  // little-endian host
    {
        bytes_.append(static_cast<const char*>(v), n);
        return *this;
    }
    std::string bytes_;
};

std::vector<FuzzSeed> Seeds()
{
    // One record for each type, where device 0's sensor n has type n. Record sizes are 4, 7, 11,
    // 9, 15, … bytes.
    const std::string everyType = std::string(Record(0, 0, 0).U8(1)) + std::string(Record(0, 1, 1).F32(90)) +
                                  std::string(Record(0, 2, 2).F32(0.5f).F32(-0.5f)) +
                                  std::string(Record(0, 3, 3).U32('A').U8(1).U8('A')) +
                                  std::string(Record(0, 4, 4).F32(1).F32(2).F32(3)) +
                                  std::string(Record(0, 5, 5).F64(1.5).F64(2.5).F64(3.5).F32(4).F32(5).F32(6)) +
                                  std::string(Record(0, 6, 6).U32(uint32_t(-3)).U32(7)) +
                                  std::string(Record(0, 7, 7).U32(0).U32(42).F32(10).F32(20).F32(1)) +
                                  std::string(Record(0, 8, 8).F32(2));
    // 18 touch records with ids 0 to 17, more than the 16 valid indices kReadState probes beyond.
    std::string touches;
    for (uint32_t id = 0; id < 18; ++id)
        touches += Record(0, 7, 7).U32(0).U32(id).F32(float(id)).F32(1).F32(1);
    const std::string releases = std::string(Record(0, 7, 7).U32(2).U32(3).F32(3).F32(1).F32(1.1f)) +
                                 std::string(Record(0, 7, 7).U32(3));
    // Key 65 with 1 then 0 in the next field, plus a record whose key code is 0xFFFFFFFF.
    const std::string keys = std::string(Record(0, 3, 3).U32(65).U8(1).U8('a')) +
                             std::string(Record(0, 3, 3).U32(65).U8(0).U8('a')) +
                             std::string(Record(0, 3, 3).U32(0xFFFFFFFF).U8(1).U8(0));
    // Device 1's sensor 0 has type 8, so a type-0 record meets a wheel sensor there. The same
    // holds for sensor 8, whose type is 0. Device 5 does not exist. Type 9 lies past the nine
    // types, and its record has no payload.
    const std::string mismatched = std::string(Record(1, 0, 0).U8(1)) + std::string(Record(1, 8, 8).F32(1)) +
                                   std::string(Record(5, 0, 0).U8(1)) + std::string(Record(0, 0, 9));
    // "cut" stops after 40 bytes. The first four records take 31 bytes, so the cut falls 9 bytes
    // into the 15-byte motion record.
    return {
        {"every-type", BytesOf(everyType)},
        {"touch-steps", JoinFuzzParts({touches, releases, touches}, kStepSeparator)},
        {"keys", JoinFuzzParts({keys, keys}, kStepSeparator)},
        {"mismatched", BytesOf(mismatched)},
        {"cut", BytesOf(everyType.substr(0, 40))},
    };
}

}  // namespace

CORVANTA_FUZZ_TARGET(input_events, Run, Seeds)
