/*
 * Drives the input manager of a headless host end to end. C++ writers and hand-built records go
 * into the manager's event stream, a frame runs, and the result is read back as sensor state in
 * C++ and through the script bindings. InputTest binds device 0 to the Lua global `device`.
 * TouchTest narrows that device to a single touch sensor. Records are parsed only when Frame runs,
 * so each test queues first and asserts after, and per-step flags such as pressed or delta are
 * read before the next Frame clears them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sim/DIVAButtonSensor.h"
#include "sim/DIVAInputMgr.h"
#include "sim/DIVASim.h"
#include "sim/DIVATouchSensor.h"
#include "support/EngineFixture.h"
#include "support/QueuedEvents.h"
#include "support/StdoutCapture.h"

namespace {

// Device 0 as the host sets it up, reachable from scripts as `device`; the
// resynchronising first frame is behind.
class InputTest : public HostInputTest {
public:
    void SetUp() override
    {
        HostInputTest::SetUp();
        input = Registry<DIVAInputMgr>();
        device = input->Device(0);
        ASSERT_EQ(Run("device = DIVAInputMgr.device"), "");
        Frame();
    }

    // Advances the host one frame; queued records are parsed only then, so every write made before
    // it is seen by the same frame.
    void Frame() { RunFramesOneStepEach(clock_, 1); }

    // Runs a chunk that must pass its asserts.
    void Expect(const std::string& code) { EXPECT_EQ(Run(code), "") << code; }

    // Looks a sensor up by index and casts it to a button; used only on indices the tests know
    // hold buttons (3, 4 and 5, and 1 once it is recreated as one).
    DIVAButtonSensor* Button(uint32_t id) { return device->Sensor(id)->CastTo<DIVAButtonSensor>(); }

    DIVAInputMgr* input = nullptr;
    DIVAInputDevice* device = nullptr;
};

TEST_F(InputTest, WritersQueueTheLayoutsBytes)
{
    // Each case pairs a writer call with the exact bytes it should append: device, sensor, record
    // type, then the payload, with multi-byte fields low byte first. An empty vector means the
    // writer refused and queued nothing.
    struct Case {
        const char* what;
        std::function<void(DIVAInputMgr&)> write;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"button", [](DIVAInputMgr& m) { m.WriteButtonRecord(0, 3, 7); }, {0, 3, 0, 1}},
        {"button up", [](DIVAInputMgr& m) { m.WriteButtonRecord(0, 5, 0); }, {0, 5, 0, 0}},
        {"key", [](DIVAInputMgr& m) { m.WriteKeyRecord(0, 0, 0x102, 9, 'a'); }, {0, 0, 3, 0x02, 0x01, 0, 0, 1, 'a'}},
        {"pointer", [](DIVAInputMgr& m) { m.WritePointerRecord(0, 1, -2, 0x01020304); },
         {0, 1, 6, 0xFE, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1}},
        {"wheel", [](DIVAInputMgr& m) { m.WriteWheelRecord(0, 2, -1.0f); }, {0, 2, 8, 0, 0, 0x80, 0xBF}},
        {"wheel on a button", [](DIVAInputMgr& m) { m.WriteWheelRecord(0, 3, 1.0f); }, {}},
        {"key on the pointer", [](DIVAInputMgr& m) { m.WriteKeyRecord(0, 1, 65, 1, 0); }, {}},
        {"pointer beyond the sensors", [](DIVAInputMgr& m) { m.WritePointerRecord(0, 6, 1, 1); }, {}},
        {"button beyond the devices", [](DIVAInputMgr& m) { m.WriteButtonRecord(1, 3, 1); }, {}},
    };
    // Worked layouts: a button with any nonzero state stores payload 1 (7 becomes 1), and key code
    // 0x102 becomes 0x02, 0x01, 0, 0 before the down flag and char. Pointer x of -2 is 0xFE then
    // three 0xFF. Writers check their target, so a wheel on button sensor 3, a key on pointer
    // sensor 1, sensor 6 past the device's six sensors and device 1 all queue nothing.
    for (const Case& c : cases) {
        // Rewinding to 0 before each write makes QueuedEventBytes show only this case's record.
        input->EventStream().SetCursor(0);
        c.write(*input);
        EXPECT_EQ(QueuedEventBytes(*input), c.bytes) << c.what;
    }
    // Leaves the stream empty so later frames parse none of these records.
    input->EventStream().SetCursor(0);
}

TEST_F(InputTest, HandBuiltRecordsOfEveryTypeReachTheirSensors)
{
    const char* names[] = {"button", "compass", "joystick", "keyboard", "motion",
                           "location", "pointer", "touch", "wheel"};
    // Replaces device 0's sensors with nine slots so that slot, type and name share one index from
    // 0 to 8, and each record below addresses sensor N with type N.
    input->ResizeSensorTable(0, 9);
    for (uint32_t type = 0; type < 9; ++type)
        ASSERT_NE(device->CreateSensor(type, names[type], type), nullptr);
    // Every callback records its arguments under its sensor's name.
    Expect(R"(
        got = {}
        for _, name in ipairs({"button", "compass", "joystick", "keyboard", "motion",
                               "location", "pointer", "touch", "wheel"}) do
          device[name]:setCallback(function(...)
            local args = {}
            for i = 1, select("#", ...) do args[i] = tostring((select(i, ...))) end
            got[name] = table.concat(args, " ")
          end)
        end)");

    const float now = float(clock_.Now());
    // Payloads as the parser reads them: button one byte; compass one float; joystick two floats;
    // keyboard code, down byte, char byte; motion three floats; location three doubles then three
    // floats; pointer two 32-bit values read back signed, so uint32_t(-3) arrives as -3; touch
    // code, id, x, y, time; wheel one float.
    QueueRecord(*input, RecordBytes(0, 0, 0).U8(1));
    QueueRecord(*input, RecordBytes(0, 1, 1).F32(90.0f));
    QueueRecord(*input, RecordBytes(0, 2, 2).F32(0.5f).F32(-0.5f));
    QueueRecord(*input, RecordBytes(0, 3, 3).U32('A').U8(1).U8('A'));
    QueueRecord(*input, RecordBytes(0, 4, 4).F32(1).F32(2).F32(3));
    QueueRecord(*input, RecordBytes(0, 5, 5).F64(1.5).F64(2.5).F64(3.5).F32(4).F32(5).F32(6));
    QueueRecord(*input, RecordBytes(0, 6, 6).U32(uint32_t(-3)).U32(7));
    QueueRecord(*input, RecordBytes(0, 7, 7).U32(DIVATouchSensor::TOUCH_DOWN).U32(42).F32(10).F32(20).F32(now));
    QueueRecord(*input, RecordBytes(0, 8, 8).F32(2));
    Frame();

    // Callback order need not follow record order: location reports 1.5 2.5 4 3.5 5 6, with the
    // first float between the second and third doubles, and getLocation answers in that same
    // order.
    Expect(R"(
        local want = {
          button = "true", compass = "90", joystick = "0.5 -0.5", keyboard = "65 true A", motion = "1 2 3",
          location = "1.5 2.5 4 3.5 5 6", pointer = "-3 7", touch = "0 0 10 20 1", wheel = "2",
        }
        for name, args in pairs(want) do
          assert(got[name] == args, name .. ": " .. tostring(got[name]))
        end
        assert(device.button:isDown() and device.button:down())
        assert(device.compass:getHeading() == 90)
        local x, y = device.joystick:getVector()
        assert(x == 0.5 and y == -0.5)
        assert(device.keyboard:keyIsDown("A") and device.keyboard:keyDown(65))
        local a, b, c = device.motion:getLevel()
        assert(a == 1 and b == 2 and c == 3)
        assert(table.concat({device.location:getLocation()}, " ") == "1.5 2.5 4 3.5 5 6")
        x, y = device.pointer:getLoc()
        assert(x == -3 and y == 7)
        assert(device.touch:hasTouches() and device.touch:isDown() and device.touch:down())
        assert(table.concat({device.touch:getTouch(0)}, " ") == "10 20 1")
        assert(device.wheel:getValue() == 2 and device.wheel:getDelta() == 2)
    )");
}

TEST_F(InputTest, RecordsWhoseSensorWentAreSkippedByTheirOwnSize)
{
    input->WritePointerRecord(0, 1, 5, 6);   // its sensor becomes a button
    input->WriteWheelRecord(0, 2, 1.5f);     // its sensor goes
    // Device 4 does not exist and sensor 9 is past the table; both records are skipped by their
    // own size and parsing goes on.
    QueueRecord(*input, RecordBytes(4, 0, 7).U32(DIVATouchSensor::TOUCH_DOWN).U32(1).F32(1).F32(1).F32(1));
    QueueRecord(*input, RecordBytes(0, 9, 7).U32(DIVATouchSensor::TOUCH_CANCEL));
    input->WriteButtonRecord(0, 3, 1);
    QueueRecord(*input, RecordBytes(0, 4, 9).U8(1));  // ends the parse
    input->WriteButtonRecord(0, 5, 1);

    // These changes come after queueing, so the parser meets a pointer record whose sensor is now
    // a button (1) and a wheel record whose sensor is gone (2).
    device->CreateSensor(1, "pointer", SENSOR_BUTTON);
    device->SetSensor(2, nullptr);
    Frame();
    // Only button 3, queued before the unknown type, is applied; button 5 after it is lost,
    // because parsing stops at the record it cannot size.
    EXPECT_EQ(Button(1)->State(), 0u);
    EXPECT_EQ(Button(3)->State(), uint32_t(INPUT_HELD | INPUT_PRESSED));
    EXPECT_EQ(Button(4)->State(), 0u);
    EXPECT_EQ(Button(5)->State(), 0u);

    // The stream was rewound: the next frame parses only what came since.
    input->WriteButtonRecord(0, 4, 1);
    Frame();
    EXPECT_EQ(Button(4)->State(), uint32_t(INPUT_HELD | INPUT_PRESSED));
    EXPECT_EQ(Button(5)->State(), 0u);
}

TEST_F(InputTest, CallbacksFireOnlyInTheFirstStepOfAFrame)
{
    Expect(R"(
        DIVASim.clearLoopFlags()
        DIVASim.setLoopFlags(DIVASim.LOOP_FLAGS_FIXED)
        DIVASim.setStepMultiplier(2)
        calls = 0
        device.mouseLeft:setCallback(function(down) calls = calls + 1 end)
    )");
    DIVASim* sim = Registry<DIVASim>();
    const double before = sim->simTime;
    // With fixed stepping and multiplier 2, one frame runs two steps. The record is parsed in the
    // first step, which sets held and pressed and fires the callback once.
    input->WriteButtonRecord(0, 3, 1);
    Frame();
    EXPECT_EQ(sim->simTime - before, 2 * sim->step);
    // The second step reset the pressed bit and found no events.
    Expect("assert(calls == 1 and device.mouseLeft:isDown() and not device.mouseLeft:down())");
}

TEST_F(InputTest, PressAndReleaseInOneStepReadDownAndUpButNotHeld)
{
    Expect(R"(
        keys = {}
        device.keyboard:setCallback(function(code, down, char)
          keys[#keys + 1] = code .. "," .. tostring(down) .. "," .. char
        end))");
    Expect("left = device.mouseLeft");
    // Down and up for the same button and the same key land in one step, so both edge flags are
    // set while the held state ends released.
    input->WriteButtonRecord(0, 3, 1);
    input->WriteButtonRecord(0, 3, 0);
    input->WriteKeyRecord(0, 0, 'W', 1, 0);
    input->WriteKeyRecord(0, 0, 'W', 0, 0);
    // Key code 0 with a char gets a down and no up, so it stays held into the next frame.
    input->WriteKeyRecord(0, 0, 0, 1, 'x');
    Frame();
    Expect("assert(left:down() and left:up() and not left:isDown() and left:isUp())");
    // The callback gets code, down and char; records written with char 0 show an empty char after
    // the second comma.
    Expect(R"(
        local k = device.keyboard
        assert(k:keyDown("W") and k:keyUp("W") and not k:keyIsDown("W") and k:keyIsUp("W"))
        assert(k:keyDown(0) and k:keyIsDown(0))
        assert(table.concat(keys, " ") == "87,true, 87,false, 0,true,x", table.concat(keys, " "))
    )");
    // The next step clears only the edge flags; key 0 never got an up record and still reads as
    // held.
    Frame();
    Expect("assert(not left:down() and not left:up() and not left:isDown() and left:isUp())");
    Expect("local k = device.keyboard; assert(not k:keyDown('W') and not k:keyUp('W') and not k:keyDown(0))");
    Expect("assert(device.keyboard:keyIsDown(0))");
}

TEST_F(InputTest, WheelSumsItsDeltasAndForgetsTheDeltaNextStep)
{
    Expect("wheel = device.wheel");
    input->WriteWheelRecord(0, 2, 1.0f);
    Frame();
    // The value sums every record (1 + 0.5 + 2 = 3.5), while the delta is the last record's amount
    // in the step, 2, not the 2.5 of this frame's two records.
    input->WriteWheelRecord(0, 2, 0.5f);
    input->WriteWheelRecord(0, 2, 2.0f);
    Frame();
    Expect("assert(wheel:getDelta() == 2 and wheel:getValue() == 3.5)");
    // A frame with no records resets the delta to 0 and keeps the value.
    Frame();
    Expect("assert(wheel:getDelta() == 0 and wheel:getValue() == 3.5)");
}

class TouchTest : public InputTest {
public:
    void SetUp() override
    {
        InputTest::SetUp();
        // Shrinks device 0 to one slot holding a touch sensor, so touch records address sensor 0
        // with type 7.
        input->ResizeSensorTable(0, 1);
        touch = device->CreateSensor(0, "touch", SENSOR_TOUCH)->CastTo<DIVATouchSensor>();
        ASSERT_EQ(Run("touch = device.touch"), "");
    }

    void Touch(uint32_t code, uint32_t id, float x, float y)
    {
        // Stamps the current clock as the event time, which tap counting compares across taps.
        QueueRecord(*input, RecordBytes(0, 0, 7).U32(code).U32(id).F32(x).F32(y).F32(float(clock_.Now())));
    }

    // A tap: down in one frame, up in the next. Answers the tap count of the down.
    uint32_t Tap(uint32_t id, float x, float y)
    {
        Touch(DIVATouchSensor::TOUCH_DOWN, id, x, y);
        Frame();
        // The count is read between the two frames, while the touch id still has a slot.
        const uint32_t count = touch->Slot(touch->FindTouchSlot(id))->tapCount;
        Touch(DIVATouchSensor::TOUCH_UP, id, x, y);
        Frame();
        return count;
    }

    DIVATouchSensor* touch = nullptr;
};

TEST_F(TouchTest, TapsNearInPlaceAndTimeCountUp)
{
    EXPECT_EQ(Tap(1, 100, 100), 1u);
    clock_.Advance(0.3);
    // Offsets of 10 and 5 pixels after 0.3 s, and a return after 0.2 s, stay inside the margins,
    // so counts climb 1, 2, 3; a move of 100 in x restarts at 1.
    EXPECT_EQ(Tap(2, 110, 95), 2u);
    clock_.Advance(0.2);
    EXPECT_EQ(Tap(3, 100, 100), 3u);
    clock_.Advance(0.2);
    EXPECT_EQ(Tap(4, 200, 100), 1u);  // beyond the margin
    // A full second plus an empty frame lets the earlier taps age out, so the same spot counts 1
    // again.
    clock_.Advance(1.0);
    Frame();                          // the history expires
    EXPECT_EQ(Tap(5, 100, 100), 1u);
}

TEST_F(TouchTest, EndedTouchStaysListedUntilTheNextStep)
{
    Expect("log = {}; touch:setCallback(function(...) log[#log + 1] = table.concat({...}, ',') end)");
    Touch(DIVATouchSensor::TOUCH_DOWN, 7, 1, 2);
    Touch(DIVATouchSensor::TOUCH_DOWN, 7, 3, 4);  // a move
    Frame();
    Touch(DIVATouchSensor::TOUCH_UP, 7, 5, 6);
    Touch(DIVATouchSensor::TOUCH_UP, 8, 5, 6);    // not tracked: nothing
    Frame();
    // Each entry starts with the event code: a second down on a tracked id is reported as a move
    // (1) and the up as 2, with x and y in the third and fourth fields.
    Expect("assert(table.concat(log, ' ') == '0,0,1,2,1 1,0,3,4,1 2,0,5,6,1', table.concat(log, ' '))");
    // In the frame of the up, the ended touch still answers hasTouches and up(), and
    // getActiveTouches still yields its slot 0, though isDown is false.
    Expect("assert(touch:hasTouches() and touch:up() and not touch:isDown() and touch:getActiveTouches() == 0)");
    // One more step drops it from the list.
    Frame();
    Expect("assert(not touch:hasTouches() and select('#', touch:getActiveTouches()) == 0)");
}

TEST_F(TouchTest, SeventeenthTouchAndSilentCancel)
{
    Expect("calls = 0; touch:setCallback(function() calls = calls + 1 end)");
    // Seventeen distinct ids go down in one frame; the table holds 16, so the last one is dropped
    // with no callback.
    for (uint32_t id = 1; id <= 17; ++id)
        Touch(DIVATouchSensor::TOUCH_DOWN, id, float(id * 100), 0);
    Frame();
    EXPECT_EQ(touch->ActiveCount(), 16u);
    Expect("assert(calls == 16 and select('#', touch:getActiveTouches()) == 16)");
    // A cancel record carries only its code. By default it clears every touch without calling
    // back.
    QueueRecord(*input, RecordBytes(0, 0, 7).U32(DIVATouchSensor::TOUCH_CANCEL));
    Frame();
    EXPECT_EQ(touch->ActiveCount(), 0u);
    Expect("assert(calls == 16)");
    // Once cancels are accepted, the same record fires the callback exactly once.
    Expect("touch:setAcceptCancel(true)");
    QueueRecord(*input, RecordBytes(0, 0, 7).U32(DIVATouchSensor::TOUCH_CANCEL));
    Frame();
    Expect("assert(calls == 17)");
}

TEST_F(TouchTest, IndicesOutsideTheTablesAnswerNothing)
{
    // Slots 16, 300 and -1 all fall outside the 16-entry table, so each query returns no values at
    // all rather than nil.
    Expect(R"(
        for _, slot in ipairs({16, 300, -1}) do
          for _, query in ipairs({"down", "isDown", "up", "getTouch"}) do
            assert(select("#", touch[query](touch, slot)) == 0, query .. " " .. slot)
          end
        end
        -- With no touch the default slot is the cleared list's 16.
        assert(select("#", touch:isDown()) == 0)
        assert(select("#", touch:getTouch()) == 3)
    )");
}

TEST_F(InputTest, KeyCodesOutsideTheTableChangeNothingButCallBack)
{
    Expect("codes = {}; device.keyboard:setCallback(function(code) codes[#codes + 1] = code end)");
    // Codes 300 and 0xFFFFFFFF lie past the key table, so key state stays untouched. The callback
    // still fires with the unsigned code, and 0xFFFFFFFF reads as 4294967295.
    input->WriteKeyRecord(0, 0, 300, 1, 0);
    input->WriteKeyRecord(0, 0, 0xFFFFFFFF, 1, 0);
    Frame();
    Expect("assert(#codes == 2 and codes[1] == 300 and codes[2] == 4294967295)");
    Expect("assert(select('#', device.keyboard:keyDown(300)) == 0)");
}

TEST_F(InputTest, ScriptsCannotCreateDevicesOrSensors)
{
    // Each class's new() returns nothing and prints the unsupported-method message instead of
    // raising, so the chunk runs cleanly while stdout carries the message.
    for (const char* cls : {"DIVAInputDevice", "DIVAButtonSensor", "DIVAKeyboardSensor", "DIVATouchSensor"}) {
        StdoutCapture capture;
        std::string error = Run(std::string("assert(select('#', ") + cls + ".new()) == 0)");
        std::string text = capture.Finish();
        EXPECT_EQ(error, "") << cls;
        EXPECT_NE(text.find("Method 'new' is unsupported"), std::string::npos) << cls << ": " << text;
    }
}

}  // namespace
