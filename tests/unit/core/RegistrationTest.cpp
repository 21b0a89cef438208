/*
 * Checks what registering the script classes into an engine context sets up: the order in which
 * global-registry indices are fixed, the sim finalize listener, the action stop listener, button
 * records and the wheel sensor in the input manager, and the graphics view rect. Script listeners
 * are Lua C closures made by SetRecorder. Each call appends its recorded name, plus the type of
 * its first argument if there is one, to the vector that calls points at. A recording test points
 * calls at a local log before anything can fire and clears it when it reaches its end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/DIVAAction.h"
#include "sim/DIVAActionMgr.h"
#include "sim/DIVAButtonSensor.h"
#include "gfx/DIVAGfxDevice.h"
#include "sim/DIVAInputMgr.h"
#include "gfx/DIVARenderMgr.h"
#include "sim/DIVASim.h"
#include "data/DIVAXmlParser.h"
#include "services/HttpTransferManager.h"
#include "sim/NodeUpdateList.h"
#include "core/RegisterScriptClasses.h"
#include "services/QORVSteamWorkshop.h"
#include "gfx/VertexFormatPresets.h"
#include "core/QORVProfiler.h"
#include "support/EngineFixture.h"
#include "support/QueuedEvents.h"

namespace {

// Indices are fixed per process by the first touch, so this runs in a fresh
// process of its own.
TEST(RegistrationDeathTest, FirstContextFixesIndicesInRegistrationOrder)
{
    // The threadsafe style runs the body in a freshly started copy of the test binary, so no
    // earlier test in this process can already have fixed an index.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // std::_Exit ends the child without running static destructors, so the exit code shows only
    // whether the ordering check held.
    EXPECT_EXIT(
        {
            NewEngineContext();
            bool ordered = GlobalsRegistry::IndexOf<QORVProfiler>() == 0 &&
                           GlobalsRegistry::IndexOf<ScriptRuntime>() == 1 &&
                           GlobalsRegistry::IndexOf<DIVAGfxDevice>() < GlobalsRegistry::IndexOf<HttpTransferManager>() &&
                           GlobalsRegistry::IndexOf<DIVAXmlParser>() < GlobalsRegistry::IndexOf<DIVAActionMgr>() &&
                           GlobalsRegistry::IndexOf<NodeUpdateList>() < GlobalsRegistry::IndexOf<VertexFormatPresets>() &&
                           GlobalsRegistry::IndexOf<DIVASim>() + 1 == GlobalsRegistry::IndexOf<DIVARenderMgr>() &&
                           // a holder, then the singleton its publication makes
                           GlobalsRegistry::IndexOf<SingletonClassHolder<QORVSteamWorkshop>>() + 1 ==
                               GlobalsRegistry::IndexOf<QORVSteamWorkshop>() &&
                           GlobalsRegistry::IndexOf<FactoryClassHolder<DIVAAction>>() >
                               GlobalsRegistry::IndexOf<DIVARenderMgr>();
            std::_Exit(ordered ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Record dereferences this without a check, so it must point at a live log whenever a recorder can
// be called.
std::vector<std::string>* calls;

// The name comes from upvalue 1, set by SetRecorder. When the closure gets arguments, the Lua type
// name of the first one is appended, so a stop listener passed the action logs "stop:userdata". It
// returns no values to Lua.
int Record(lua_State* L)
{
    std::string entry = lua_tostring(L, lua_upvalueindex(1));
    if (lua_gettop(L) > 0)
        entry += std::string(":") + luaL_typename(L, 1);
    calls->push_back(entry);
    return 0;
}

// lua_pushcclosure pops the pushed name into the closure's single upvalue, and lua_setglobal then
// pops the closure into the named global, leaving the stack as it was.
void SetRecorder(lua_State* L, const char* global, const char* name)
{
    lua_pushstring(L, name);
    lua_pushcclosure(L, &Record, 1);
    lua_setglobal(L, global);
}

TEST(Registration, SimFinalizeListenerRunsAtContextTeardown)
{
    std::vector<std::string> log;
    calls = &log;
    // The returned id is what DeleteEngineContext needs to tear this context down.
    int id = NewEngineContext();
    lua_State* L = Registry<ScriptRuntime>()->MainState();
    SetRecorder(L, "onFinalize", "finalize");
    ASSERT_EQ(luaL_dostring(L, "DIVASim.setListener(DIVASim.EVENT_FINALIZE, onFinalize)"), 0);
    ASSERT_EQ(luaL_dostring(L, "DIVASim.setListener(DIVASim, 'x', onFinalize)"), 0);  // no number: ignored
    EXPECT_TRUE(log.empty());
    DeleteEngineContext(id);
    // A single entry shows that the call without a numeric event added nothing. The missing
    // ":type" suffix shows that the finalize listener is called with no arguments.
    EXPECT_EQ(log, (std::vector<std::string>{"finalize"}));
    calls = nullptr;
}

// A registry that no context owns is still alive at shut-down; it is
// destroyed as the current registry, so its hooks reach its own runtime.
TEST(Registration, FinalizeAllTearsEachRegistryDownAsTheCurrentOne)
{
    std::vector<std::string> log;
    calls = &log;
    // One full context cycle makes sure the process-wide start-up has already run before a
    // registry is built by hand.
    DeleteEngineContext(NewEngineContext());  // the process-wide start-up has run
    GlobalsRegistry* registry = GlobalsRegistry::Create();
    RegisterScriptClasses(registry);
    lua_State* L = Registry<ScriptRuntime>()->MainState();
    SetRecorder(L, "onFinalize", "finalize");
    ASSERT_EQ(luaL_dostring(L, "DIVASim.setListener(DIVASim.EVENT_FINALIZE, onFinalize)"), 0);
    // With no current registry left, the finalize entry can only appear if FinalizeAll makes each
    // live registry current while tearing it down.
    GlobalsRegistry::SetCurrent(nullptr);
    GlobalsRegistry::FinalizeAll();
    EXPECT_EQ(log, (std::vector<std::string>{"finalize"}));
    EXPECT_EQ(GlobalsRegistry::Current(), nullptr);
    EXPECT_FALSE(GlobalsRegistry::IsLive(registry));
    calls = nullptr;
}

// Its fixture supplies the context, L() and Run, which returns a chunk's error text, or an empty
// string on success.
class RegistrationTest : public EngineTest {};

TEST_F(RegistrationTest, StopListenerReceivesTheActionFirst)
{
    std::vector<std::string> log;
    calls = &log;
    SetRecorder(L(), "onStop", "stop");
    ASSERT_EQ(Run("action = DIVAAction.new(); action:setListener(DIVAAction.EVENT_STOP, onStop)"), "");
    lua_getglobal(L(), "action");
    // Reads the native action out of the userdata the script stored, then pops it so the stack is
    // balanced again.
    auto* action = LuaStackView(L()).GetObject<DIVAAction>(-1);
    lua_pop(L(), 1);
    ASSERT_NE(action, nullptr);

    // Attaching to the root fires nothing. Detaching through Attach(nullptr) fires the stop
    // listener once, with the action as its argument.
    DIVAAction* root = Registry<DIVAActionMgr>()->GetOrCreateRoot();
    action->Attach(root);
    EXPECT_TRUE(log.empty());
    action->Attach(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"stop:userdata"}));

    // A plain action with no children is done at its first update.
    action->Attach(root);
    // A single update finishes the childless action, which fires the stop listener a second time
    // and detaches it from the root.
    REZUpdate();
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(action->Parent(), nullptr);
    calls = nullptr;
}

// A record is queued only when the device index is inside the device table, the sensor index is
// inside that device's sensor table, the entry exists, and its type is SENSOR_BUTTON. A queued
// record is 4 bytes.
TEST_F(RegistrationTest, ButtonRecordsNeedDeviceSensorAndButtonType)
{
    DIVAInputMgr* input = Registry<DIVAInputMgr>();
    // Before the device table is sized, a posted mouse button queues nothing.
    PostMouseButtonEvent(3, true);  // no device yet
    EXPECT_TRUE(QueuedEventBytes(*input).empty());

    input->ResizeDeviceTable(1);
    DIVAInputDevice* device = input->CreateDevice(0);
    device->ResizeSensorTable(6);
    device->CreateSensor(1, "pointer", SENSOR_POINTER);
    device->CreateSensor(3, "mouseLeft", SENSOR_BUTTON);

    struct Case {
        uint8_t device, sensor;
        bool written;
    } cases[] = {
        {0, 3, true},   // a button sensor
        {0, 1, false},  // a pointer sensor
        {0, 4, false},  // an empty entry
        {0, 9, false},  // beyond the sensor table
        {1, 3, false},  // beyond the device table
    };
    for (const Case& c : cases) {
        size_t before = QueuedEventBytes(*input).size();
        input->WriteButtonRecord(c.device, c.sensor, 7);
        EXPECT_EQ(QueuedEventBytes(*input).size() - before, c.written ? 4u : 0u)
            << int(c.device) << "/" << int(c.sensor);
    }
    // Only the first case wrote anything, so the queue holds just its record for device 0, sensor
    // 3.
    EXPECT_EQ(QueuedEventBytes(*input), (std::vector<uint8_t>{0, 3, 0, 1}));
    EXPECT_EQ(Run("assert(DIVAInputMgr and true)"), "");
}

// With a two-entry sensor table, slot 2 does not exist and nothing is installed. Once the table
// holds three entries, the wheel lands in slot 2.
TEST_F(RegistrationTest, WheelSensorInstallsOnlyWithThreeSensors)
{
    DIVAInputMgr* input = Registry<DIVAInputMgr>();
    input->ResizeDeviceTable(1);
    DIVAInputDevice* device = input->CreateDevice(0);
    device->ResizeSensorTable(2);
    InstallWheelSensor();
    EXPECT_EQ(device->Sensor(2), nullptr);

    device->ResizeSensorTable(3);
    InstallWheelSensor();
    InputSensor* wheel = device->Sensor(2);
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->sensorType, uint32_t(SENSOR_WHEEL));
    EXPECT_EQ(wheel->name, "wheel");

    lua_State* state = L();
    LuaStackView view(state);
    // Pushing the device to Lua exposes its sensors by name, so the wheel can be reached as
    // device.wheel.
    device->PushSelf(view);
    lua_setglobal(state, "device");
    EXPECT_EQ(Run("assert(device.wheel:getClassName() == 'DIVAWheelSensor')"), "");
}

TEST_F(RegistrationTest, ViewRectReachesTheGraphicsDevice)
{
    // The arguments go in as width, height, x and y, as the four checks below read them back.
    SetGfxViewRect(640, 480, 10, 20);
    DIVAGfxDevice* gfx = Registry<DIVAGfxDevice>();
    EXPECT_EQ(gfx->viewWidth, 640u);
    EXPECT_EQ(gfx->viewHeight, 480u);
    EXPECT_EQ(gfx->viewX, 10);
    EXPECT_EQ(gfx->viewY, 20);
}

}  // namespace
