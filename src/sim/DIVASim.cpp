/*
 * Drives the simulation clock. Each RunFrame call measures the frame, runs garbage, HTTP and task
 * housekeeping, then runs zero or more steps so that simTime chases realTime under the loop flags,
 * the CPU budget and the thresholds. Step is the only place simTime advances, and each sub-step
 * updates input, actions and the node update list in that order. The static functions are the Lua
 * class functions: most read or write the singleton's fields directly, and they do nothing and
 * return no values when no DIVASim is registered. The display-settings helpers convert between Lua
 * tables and DisplaySettings through shared key tables, so reading and pushing use the same keys.
 */
#include "sim/DIVASim.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "core/DIVALogMgr.h"
#include "core/HostServices.h"
#include "core/ScriptRuntime.h"
#include "gfx/DIVAGfxDevice.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/ProcessInfo.h"
#include "services/HttpTransferManager.h"
#include "sim/DIVAActionMgr.h"
#include "sim/DIVAInputMgr.h"
#include "sim/NodeUpdateList.h"
#include "util/ByteOrder.h"
#include "util/DeviceTime.h"
#include "vfs/UserFolders.h"

namespace {

// Both lookups answer null instead of failing when the registry lacks the object, so every caller
// below must check the result.
ScriptRuntime* Runtime() { return RegistryHas<ScriptRuntime>() ? Registry<ScriptRuntime>() : nullptr; }
DIVASim* Sim() { return RegistryHas<DIVASim>() ? Registry<DIVASim>() : nullptr; }

// Only a real boolean true counts; a number, a string or nil reads as false.
bool IsTrue(lua_State* L, int index) { return lua_type(L, index) == LUA_TBOOLEAN && lua_toboolean(L, index); }

// The soak stage leaves this much of its budget (beyond one step) unslept.
constexpr double kSoakMargin = 0.002;

// The display-settings table: its keys, the record's fields and the defaults
// of keys a script leaves out.
struct BoolSetting {
    const char* key;
    // A pointer to member, so one loop can read or write each listed field of any record.
    bool DisplaySettings::*field;
};
// Reading and pushing both walk these tables, so adding a row adds the key in both directions.
constexpr BoolSetting kBoolSettings[] = {
    {"bFullscreen", &DisplaySettings::fullscreen},
    {"bVsync", &DisplaySettings::vsync},
    {"dx11", &DisplaySettings::dx11},
};

struct IntSetting {
    const char* key;
    int32_t DisplaySettings::*field;
    // Used by ReadDisplaySettings when the key is missing; for example, a table without width
    // reads as 1280.
    int32_t def;
};
constexpr IntSetting kIntSettings[] = {
    {"iFrequency", &DisplaySettings::frequency, 0},
    {"width", &DisplaySettings::width, 1280},
    {"height", &DisplaySettings::height, 720},
    {"winFlags", &DisplaySettings::winFlags, 0},
    {"winShow", &DisplaySettings::winShow, 0},
    {"winMinPositionX", &DisplaySettings::winMinPositionX, 0},
    {"winMinPositionY", &DisplaySettings::winMinPositionY, 0},
    {"winMaxPositionX", &DisplaySettings::winMaxPositionX, 0},
    {"winMaxPositionY", &DisplaySettings::winMaxPositionY, 0},
    {"winPositionX", &DisplaySettings::winPositionX, 0},
    {"winPositionY", &DisplaySettings::winPositionY, 0},
    {"winWidth", &DisplaySettings::winWidth, 0},
    {"winHeight", &DisplaySettings::winHeight, 0},
};

constexpr const char* kDisplayNameKey = "sDisplay";
constexpr const char* kDefaultDisplayName = "\\\\.\\DISPLAY1";

// The factor of getMemoryUsage's unit letter; bytes for any other text.
float MemoryUnit(const char* unit)
{
    // An empty string has the terminator as its first char and falls through to bytes. Only the
    // first letter counts, so "KB", "kilo" and "k" all give 1/1024.
    switch (unit[0]) {
    case 'K':
    case 'k':
        return 1.0f / 1024;
    case 'M':
    case 'm':
        return 1.0f / 1048576;
    default:
        return 1.0f;
    }
}

void SetNumberField(lua_State* L, const char* key, double value)
{
    lua_pushnumber(L, value);
    // Stores into the table just below the pushed number, which was on top before the call; the
    // number is popped.
    lua_setfield(L, -2, key);
}

}  // namespace

DIVASim::DIVASim()
{
    DeclareTypeRecord<DIVASim, DIVALuaObject, SingletonEventEmitter>(this);
    // Seeds the frame-rate clock, so the first SampleFrameRate measures from construction rather
    // than from zero.
    lastDeviceTime = DeviceTimeSeconds();
}

void DIVASim::Finalize()
{
    RaiseEvent(EVENT_FINALIZE);
}

// Housekeeping first, then as many steps as the clock and the loop flags
// allow. Scripts run inside the steps and may change the flags and the step:
// both are read anew at each stage, so a change acts later in the same frame.
void DIVASim::RunFrame()
{
    // Taken before any housekeeping, so lastFrameTime covers the whole frame, garbage steps and
    // HTTP work included.
    const double t0 = DeviceTimeSeconds();
    if (ScriptRuntime* runtime = Runtime())
        runtime->StepGarbage(50);
    double dt = SampleFrameRate();
    if (RegistryHas<HttpTransferManager>())
        Registry<HttpTransferManager>()->Process();
    // Published before the steps, so a completion reaches the scripts in the
    // frame's own action walk.
    taskThread_.PublishCompleted();

    // Snaps a frame length that lies within timerError steps of a whole number of steps. With a
    // step of 1/60 s and timerError 0.05, dt = 0.0170 s gives x = 1.02 and f = 0.02, so dt becomes
    // exactly one step. dt = 0.0165 s gives f = 0.99 ≥ 0.95, which is also one step.
    if (timerError != 0) {
        double x = dt / step;
        double n = std::floor(x);
        double f = x - n;
        if (timerError >= f)
            dt = n * step;
        else if (f >= 1 - timerError)
            dt = (n + 1) * step;
    }
    // Added even while paused; the resynchronising frame after a resume discards it.
    realTime += dt;
    // Paused frames keep the last frame's time and step count.
    if (loopState == LOOP_PAUSED)
        return;

    // A one-shot request: the flag is cleared here and acts as a resynchronisation in this same
    // frame.
    if (loopFlags & SIM_LOOP_RESET_CLOCK) {
        loopState = LOOP_RESYNC;
        loopFlags &= ~uint32_t(SIM_LOOP_RESET_CLOCK);
    }
    // The wall-clock time the steps may spend; with the default budget of 2 and a 1/60 s step,
    // that is about 33 ms. Each Step returns the time it took, which is subtracted.
    double budget = cpuBudget * step;
    uint32_t steps = 0;
    // A resynchronising frame drops the time behind it and runs one zero step.
    if (loopState == LOOP_RESYNC) {
        // realTime is pulled back to simTime, so time that passed while paused or before the first
        // frame never turns into catch-up steps.
        realTime = simTime;
        loopState = LOOP_RUNNING;
        budget -= Step(0.0, 1);
        steps = 1;
    }
    double backlog = realTime - simTime;

    // After a stall of more than longDelayThreshold steps (10 by default, about 167 ms at 60 steps
    // per second), one normal step runs and the rest of the backlog is forgotten instead of
    // replayed.
    if ((loopFlags & SIM_LOOP_LONG_DELAY) && backlog > longDelayThreshold * step) {
        budget -= Step(step, 1);
        realTime = simTime;
        backlog = 0;
        steps += 1;
    }
    // A snapshot for the boost and forced-step checks. The spin and soak checks re-read loopFlags,
    // because a step that just ran may have changed it.
    const uint32_t flags = loopFlags;
    // A boost replaces regular stepping for this frame. With the default threshold of 3, a 0.06 s
    // backlog at a 1/60 s step becomes a single 0.06 s step.
    if ((flags & SIM_LOOP_ALLOW_BOOST) && backlog > boostThreshold * step) {
        // One step of the whole backlog, charged to no budget.
        Step(backlog, 1);
        steps += 1;
    } else {
        // FORCE_STEP runs one step even with no backlog or no budget left, so the sim can run
        // ahead of realTime; NO_SURPLUS below decides whether that lead is kept.
        if ((flags & SIM_LOOP_FORCE_STEP) || (backlog >= step && budget > 0)) {
            budget -= Step(step, stepMultiplier);
            steps += 1;
            // One call covers stepMultiplier sub-steps, so that many steps of backlog are paid,
            // and backlog can go negative.
            backlog -= stepMultiplier * step;
        }
        if (loopFlags & SIM_LOOP_ALLOW_SPIN) {
            // Keeps catching up while a whole step is owed and budget remains. A step that
            // overruns the budget ends the loop only after it has run.
            while (backlog >= step && budget > 0) {
                budget -= Step(step, stepMultiplier);
                steps += 1;
                backlog -= stepMultiplier * step;
            }
        }
        if (loopFlags & SIM_LOOP_ALLOW_SOAK) {
            const double s0 = DeviceTimeSeconds();
            // Sleeps away the budget left after reserving one step, waking kSoakMargin early. With
            // 33 ms of budget, 5 ms spent and a 16.7 ms step, remaining is about 11.6 ms, and the
            // loop sleeps about 9.6 ms in 1 ms naps. A negative remainder skips sleeping.
            const double remaining = budget - step;
            while (remaining - (DeviceTimeSeconds() - s0) > kSoakMargin)
                platform::CurrentClockSource().SleepMilliseconds(1);
        }
    }

    // Read again after all the steps, because scripts run inside them.
    const uint32_t endFlags = loopFlags;
    // NO_DEFICIT drops a backlog of a whole step or more that the frame could not run, so the sim
    // never falls further and further behind.
    if ((endFlags & SIM_LOOP_NO_DEFICIT) && realTime - simTime >= step)
        realTime = simTime;
    // NO_SURPLUS lets realTime catch up with a sim that ran ahead, for example after a forced
    // step, so the lead is not repaid by skipping later frames.
    if ((endFlags & SIM_LOOP_NO_SURPLUS) && simTime > realTime)
        realTime = simTime;
    lastFrameTime = DeviceTimeSeconds() - t0;
    // Counts Step calls, not sub-steps: a call with stepMultiplier 4 counts once, and the resync's
    // zero-length step counts too.
    lastFrameStepCount = steps;
}

double DIVASim::Step(double length, uint32_t count)
{
    const double t1 = DeviceTimeSeconds();
    // A count of zero runs nothing and answers only the time of the two clock reads.
    for (uint32_t i = 0; i < count; ++i) {
        // The first sub-step of a frame consumes every event queued since the last one.
        if (RegistryHas<DIVAInputMgr>())
            Registry<DIVAInputMgr>()->Update();
        if (RegistryHas<DIVAActionMgr>())
            Registry<DIVAActionMgr>()->Update(NarrowToFloat(length));
        if (RegistryHas<NodeUpdateList>())
            Registry<NodeUpdateList>()->UpdatePass();
        // Advances once per sub-step, so after Step(step, 3) simTime has grown by three steps.
        simTime += length;
    }
    return DeviceTimeSeconds() - t1;
}

double DIVASim::SampleFrameRate()
{
    const double now = DeviceTimeSeconds();
    const double dt = now - lastDeviceTime;
    lastDeviceTime = now;
    // A zero or negative gap records nothing, which avoids a division by zero; the gap is still
    // returned to RunFrame.
    if (dt > 0) {
        frameRateRing[ringIndex] = NarrowToFloat(1.0 / dt);
        // The ring overwrites its oldest sample, and the index wraps from 29 to 0.
        ringIndex = (ringIndex + 1) % kFrameRateSamples;
        float sum = 0;
        for (float rate : frameRateRing)
            sum += rate;
        // Multiplies by 1/30, the ring's size. The zeroed entries count in the average, so it
        // reads low until the first 30 samples fill the ring.
        frameRate = sum * 0.033333335f;
    }
    return dt;
}

void DIVASim::SetStep(double value)
{
    // Equal values return early, so the host is called only when the step changes.
    if (value == step)
        return;
    step = value;
    CallHostSetSimStep(value);
}

void DIVASim::PauseTimer(bool paused)
{
    // Pausing sets paused from any state, resync included; resuming while running leaves the state
    // as it is.
    if (paused)
        loopState = LOOP_PAUSED;
    else if (loopState == LOOP_PAUSED)
        loopState = LOOP_RESYNC;
}

void DIVASim::PushMemoryUsage(LuaStackView& view, float unit)
{
    lua_State* L = view.State();
    const ScriptRuntime* runtime = Runtime();
    // A missing runtime or graphics device reports zero for its figure.
    const int64_t luaBytes = runtime ? runtime->LuaBytes() : 0;
    const int64_t gpuBytes = RegistryHas<DIVAGfxDevice>() ? Registry<DIVAGfxDevice>()->gpuMemory : 0;
    auto figure = [&](const char* key, float bytes) { SetNumberField(L, key, bytes * unit); };
    lua_newtable(L);
    figure("lua", float(luaBytes));
    // LUA_GCCOUNTB is Lua's byte remainder of the heap size in kilobytes. It is taken from the
    // calling state, not from the runtime's own total.
    figure("_luagc_count", float(lua_gc(L, LUA_GCCOUNTB, 0)));
    figure("texture", float(gpuBytes));
    uint64_t virtualBytes = 0, residentBytes = 0;
    // The two system figures appear only when the platform could read them, so a script must allow
    // for their absence.
    if (platform::ReadMemoryUse(virtualBytes, residentBytes)) {
        figure("_sys_vs", float(virtualBytes));
        figure("_sys_rss", float(residentBytes));
    }
    // The total adds only the Lua and GPU figures, never the system ones, and sums them as
    // integers before converting to float.
    figure("total", float(luaBytes + gpuBytes));
}

void DIVASim::Crash()
{
    DIVAGfxDevice::RaiseFatalError("DIVASim.crash: a script asked to end the program");
}

void DIVASim::ShowLogFolder()
{
    // Flushing before the folder opens makes the newest log lines visible in its files.
    if (RegistryHas<DIVALogMgr>()) {
        DIVALogMgr* log = Registry<DIVALogMgr>();
        if (log->IsFileOpen())
            log->Flush();
    }
    const std::string folder = UserFolders::Logs();
    // An empty folder path makes no desktop call.
    if (!folder.empty())
        OpenOnDesktop(folder);
}

void DIVASim::OpenOnDesktop(const std::string& target)
{
    // Other outcomes, failures included, pass silently; only a missing desktop session is logged.
    if (platform::OpenWithDesktop(target) == platform::OpenOutcome::NoSession)
        LogText(nullptr, "No desktop session: not opening '%s'", target.c_str());
}

bool ReadDisplaySettings(int index, lua_State* L, DisplaySettings& record)
{
    // A non-table reads nothing, so the caller can fall back, as openWindow does with a null
    // record.
    if (!lua_istable(L, index))
        return false;
    LuaStackView view(L);
    // A relative index such as -1 would shift with each lua_getfield push, so it is made absolute
    // first.
    index = view.NormalizeIndex(index);
    for (const BoolSetting& setting : kBoolSettings) {
        lua_getfield(L, index, setting.key);
        // Each field is pushed, read from the top and popped, which keeps the stack balanced.
        record.*setting.field = view.ReadBool(-1, false);
        lua_pop(L, 1);
    }
    lua_getfield(L, index, kDisplayNameKey);
    // Only the bools, the name and the listed ints are set; the record's mode map is left
    // untouched.
    record.displayName = view.ReadString(-1, kDefaultDisplayName);
    lua_pop(L, 1);
    for (const IntSetting& setting : kIntSettings) {
        lua_getfield(L, index, setting.key);
        record.*setting.field = view.ReadInt32(-1, setting.def);
        lua_pop(L, 1);
    }
    return true;
}

void PushDisplaySettings(lua_State* L, const DisplaySettings& record)
{
    lua_newtable(L);
    for (const BoolSetting& setting : kBoolSettings) {
        lua_pushboolean(L, record.*setting.field);
        lua_setfield(L, -2, setting.key);
    }
    // Pushed with its length, so a name containing zero bytes is kept whole.
    lua_pushlstring(L, record.displayName.data(), record.displayName.size());
    lua_setfield(L, -2, kDisplayNameKey);
    for (const IntSetting& setting : kIntSettings)
        SetNumberField(L, setting.key, record.*setting.field);
}

void PushDisplayModes(lua_State* L, const DisplayModeMap& modes)
{
    // During the nested loops the stack holds the result array, a display table, its modes array,
    // a mode table and a rates array. Each lua_rawseti at -2 appends the top value into its parent
    // and pops it.
    lua_newtable(L);
    int displayIndex = 1;
    for (const auto& [name, sizes] : modes) {
        lua_newtable(L);
        // An empty name leaves the name key out rather than storing an empty string.
        if (!name.empty()) {
            lua_pushlstring(L, name.data(), name.size());
            lua_setfield(L, -2, "name");
        }
        lua_newtable(L);
        int modeIndex = 1;
        for (const auto& [size, rates] : sizes) {
            lua_newtable(L);
            SetNumberField(L, "width", size.first);
            SetNumberField(L, "height", size.second);
            lua_newtable(L);
            int rateIndex = 1;
            for (int32_t rate : rates) {
                lua_pushnumber(L, rate);
                lua_rawseti(L, -2, rateIndex++);
            }
            // The key is spelled frequencys, and scripts read it under that name.
            lua_setfield(L, -2, "frequencys");
            lua_rawseti(L, -2, modeIndex++);
        }
        lua_setfield(L, -2, "modes");
        // Displays are numbered from 1 in the map's iteration order.
        lua_rawseti(L, -2, displayIndex++);
    }
}

std::shared_ptr<LogFile> DIVASim::ReportFile()
{
    if (RegistryHas<DIVALogMgr>())
        return Registry<DIVALogMgr>()->ShareCurrentFile();
    // This is the aliasing constructor with an empty owner: the pointer refers to the console log
    // but owns nothing, so releasing it never deletes the console.
    return std::shared_ptr<LogFile>(std::shared_ptr<LogFile>(), &LogFile::Console());
}

// Clock and loop ------------------------------------------------------------------

int DIVASim::getStep(lua_State* L)
{
    DIVASim* sim = Sim();
    if (!sim)
        return 0;
    lua_pushnumber(L, sim->step);
    return 1;
}

int DIVASim::setStep(lua_State* L)
{
    if (DIVASim* sim = Sim())
        sim->SetStep(LuaStackView(L).ReadDouble(1, 1.0 / DEFAULT_STEPS_PER_SECOND));
    return 0;
}

int DIVASim::setStepMultiplier(lua_State* L)
{
    if (DIVASim* sim = Sim())
        sim->stepMultiplier = LuaStackView(L).ReadUInt32(1, DEFAULT_STEP_MULTIPLIER);
    return 0;
}

int DIVASim::getLoopFlags(lua_State* L)
{
    DIVASim* sim = Sim();
    if (!sim)
        return 0;
    lua_pushnumber(L, sim->loopFlags);
    return 1;
}

int DIVASim::setLoopFlags(lua_State* L)
{
    // ORs the given bits in rather than replacing them. To switch presets, for example from
    // LOOP_FLAGS_DEFAULT to LOOP_FLAGS_FIXED, call clearLoopFlags first, or SPIN and LONG_DELAY
    // stay set.
    if (DIVASim* sim = Sim())
        sim->loopFlags |= LuaStackView(L).ReadUInt32(1, 0);
    return 0;
}

int DIVASim::clearLoopFlags(lua_State* L)
{
    // With no argument, every flag is cleared.
    if (DIVASim* sim = Sim())
        sim->loopFlags &= ~LuaStackView(L).ReadUInt32(1, 0xFFFFFFFFu);
    return 0;
}

int DIVASim::setBoostThreshold(lua_State* L)
{
    if (DIVASim* sim = Sim())
        sim->boostThreshold = LuaStackView(L).ReadDouble(1, DEFAULT_BOOST_THRESHOLD);
    return 0;
}

int DIVASim::setLongDelayThreshold(lua_State* L)
{
    if (DIVASim* sim = Sim())
        sim->longDelayThreshold = LuaStackView(L).ReadDouble(1, DEFAULT_LONG_DELAY_THRESHOLD);
    return 0;
}

int DIVASim::setCpuBudget(lua_State* L)
{
    if (DIVASim* sim = Sim())
        sim->cpuBudget = LuaStackView(L).ReadUInt32(1, DEFAULT_CPU_BUDGET);
    return 0;
}

int DIVASim::setTimerError(lua_State* L)
{
    if (DIVASim* sim = Sim())
        sim->timerError = LuaStackView(L).ReadDouble(1, 0.0);
    return 0;
}

// Only a boolean false resumes; anything else, no argument included, pauses.
int DIVASim::pauseTimer(lua_State* L)
{
    if (DIVASim* sim = Sim())
        sim->PauseTimer(!(lua_type(L, 1) == LUA_TBOOLEAN && !lua_toboolean(L, 1)));
    return 0;
}

int DIVASim::getElapsedTime(lua_State* L)
{
    DIVASim* sim = Sim();
    if (!sim)
        return 0;
    lua_pushnumber(L, sim->simTime);
    return 1;
}

int DIVASim::getElapsedFrames(lua_State* L)
{
    DIVASim* sim = Sim();
    if (!sim)
        return 0;
    // A double, fractional whenever simTime is not a whole count of the current step, for example
    // after the step changed; 1.5 s at 1/60 s gives 90.
    lua_pushnumber(L, sim->simTime / sim->step);
    return 1;
}

// These two check their signature even while type checking is off.
int DIVASim::framesToTime(lua_State* L)
{
    DIVASim* sim = Sim();
    if (!sim || !LuaStackView(L).VerifyArgTypes(1, "N"))
        return 0;
    // For example, 30 frames at a 1/60 s step give 0.5 s. The current step is used, not the step
    // those frames ran at.
    lua_pushnumber(L, lua_tonumber(L, 1) * sim->step);
    return 1;
}

int DIVASim::timeToFrames(lua_State* L)
{
    DIVASim* sim = Sim();
    if (!sim || !LuaStackView(L).VerifyArgTypes(1, "N"))
        return 0;
    lua_pushnumber(L, lua_tonumber(L, 1) / sim->step);
    return 1;
}

int DIVASim::getDeviceTime(lua_State* L)
{
    lua_pushnumber(L, DeviceTimeSeconds());
    return 1;
}

int DIVASim::getPerformance(lua_State* L)
{
    DIVASim* sim = Sim();
    if (!sim)
        return 0;
    lua_pushnumber(L, sim->frameRate);
    return 1;
}

int DIVASim::getTimings(lua_State* L)
{
    DIVASim* sim = Sim();
    if (!sim)
        return 0;
    // The frame's wall time in milliseconds, then the number of Step calls it made; both are kept
    // from the last unpaused frame.
    lua_pushnumber(L, sim->lastFrameTime * 1000.0);
    lua_pushnumber(L, sim->lastFrameStepCount);
    return 2;
}

int DIVASim::setListener(lua_State* L)
{
    LuaStackView view(L);
    if (DIVASim* sim = Sim())
        sim->StoreListenerFromScript(view);
    return 0;
}

// Diagnostics ---------------------------------------------------------------------

int DIVASim::forceGarbageCollection(lua_State*)
{
    if (RegistryHas<NodeUpdateList>())
        Registry<NodeUpdateList>()->UpdatePass();
    if (ScriptRuntime* runtime = Runtime())
        runtime->CollectAllGarbage();
    return 0;
}

int DIVASim::getLuaObjectCount(lua_State* L)
{
    ScriptRuntime* runtime = Runtime();
    lua_pushnumber(L, runtime ? runtime->LiveObjectCount() : 0);
    return 1;
}

int DIVASim::getHistogram(lua_State* L)
{
    ScriptRuntime* runtime = Runtime();
    if (!runtime)
        return 0;
    LuaStackView view(L);
    runtime->PushLiveObjectCounts(view);
    return 1;
}

int DIVASim::setHistogramEnabled(lua_State* L)
{
    if (ScriptRuntime* runtime = Runtime())
        runtime->SetHistogramEnabled(IsTrue(L, 1));
    return 0;
}

int DIVASim::reportHistogram(lua_State*)
{
    if (ScriptRuntime* runtime = Runtime())
        runtime->ReportHistogram(*ReportFile());
    return 0;
}

int DIVASim::setLeakTrackingEnabled(lua_State* L)
{
    if (ScriptRuntime* runtime = Runtime())
        runtime->SetLeakTrackingEnabled(IsTrue(L, 1));
    return 0;
}

int DIVASim::reportLeaks(lua_State* L)
{
    ScriptRuntime* runtime = Runtime();
    if (!runtime)
        return 0;
    // The clear flag is read before the report, and the records are cleared only after they have
    // been written out.
    bool clear = IsTrue(L, 1);
    // Holding the pointer keeps the chosen file alive for the whole report, even if the log
    // switches files meanwhile.
    std::shared_ptr<LogFile> file = ReportFile();
    runtime->ReportLeaks(*file);
    if (clear)
        runtime->ClearLeakRecords();
    return 0;
}

int DIVASim::setLuaAllocLogEnabled(lua_State* L)
{
    if (ScriptRuntime* runtime = Runtime())
        runtime->SetAllocLogEnabled(IsTrue(L, 1));
    return 0;
}

// A callable (a function, or a table with "__call") becomes the script
// traceback, nil removes it; any other value would only fail at every
// reported error, so it changes nothing.
int DIVASim::setTraceback(lua_State* L)
{
    ScriptRuntime* runtime = Runtime();
    LuaStackView view(L);
    if (!runtime || !(lua_isnoneornil(L, 1) || view.IsCallable(1)))
        return 0;
    runtime->SetScriptTraceback(view, 1);
    return 0;
}

int DIVASim::getMemoryUsage(lua_State* L)
{
    LuaStackView view(L);
    // With no argument the unit is empty and the figures are in bytes; "KB" or "MB" scale them.
    PushMemoryUsage(view, MemoryUnit(view.ReadString(1, "")));
    return 1;
}

int DIVASim::crash(lua_State*)
{
    Crash();
    return 0;
}

// Window, display and desktop -----------------------------------------------------

// Checks its signature even while type checking is off.
int DIVASim::openWindow(lua_State* L)
{
    // Argument 1 must be a string; argument 2 is optional.
    if (!LuaStackView(L).VerifyArgTypes(1, "S"))
        return 0;
    DisplaySettings record;
    const bool hasRecord = ReadDisplaySettings(2, L, record);
    // A missing or non-table second argument passes a null record.
    CallHostOpenWindow(lua_tostring(L, 1), hasRecord ? &record : nullptr);
    return 0;
}

int DIVASim::getGfxCurrentDisplayMode(lua_State* L)
{
    bool provided = false;
    const DisplaySettings record = CallHostGetDisplayMode(&provided);
    // When the host does not supply a mode, nothing is returned.
    if (!provided)
        return 0;
    PushDisplaySettings(L, record);
    return 1;
}

int DIVASim::getGfxDeviceDisplayModes(lua_State* L)
{
    // Always answers a table, which is empty when the host lists no modes.
    PushDisplayModes(L, CallHostGetDisplayMode().modes);
    return 1;
}

int DIVASim::setGfxDisplayMode(lua_State* L)
{
    DisplaySettings record;
    bool accepted = false;
    // A non-table argument returns false without calling the host. A host that gives no answer
    // makes the call return nothing.
    if (ReadDisplaySettings(1, L, record)) {
        bool provided = false;
        accepted = CallHostSetDisplayMode(record, &provided);
        if (!provided)
            return 0;
    }
    lua_pushboolean(L, accepted);
    return 1;
}

int DIVASim::enterFullscreenMode(lua_State*)
{
    CallHostEnterFullscreen();
    return 0;
}

int DIVASim::exitFullscreenMode(lua_State*)
{
    CallHostExitFullscreen();
    return 0;
}

int DIVASim::showConsole(lua_State* L)
{
    // Only a boolean true shows the console; any other value passes 0.
    CallHostShowConsole(IsTrue(L, 1) ? 1 : 0);
    return 0;
}

int DIVASim::setCursor(lua_State* L)
{
    CallHostSetCursor(int(LuaStackView(L).ReadUInt32(1, 0)));
    return 0;
}

int DIVASim::shutdown(lua_State*)
{
    CallHostShutdown();
    return 0;
}

int DIVASim::showLogFolder(lua_State*)
{
    ShowLogFolder();
    return 0;
}

int DIVASim::visitURL(lua_State* L)
{
    // An absent argument becomes an empty string, which is still handed to OpenOnDesktop.
    OpenOnDesktop(LuaStackView(L).ReadString(1, ""));
    return 0;
}

int DIVASim::copyToClipboard(lua_State* L)
{
    platform::CurrentDesktop().SetClipboardText(LuaStackView(L).ReadString(1, ""));
    return 0;
}

int DIVASim::isTwitchEnabled(lua_State* L)
{
    // A constant answer that reads no state.
    lua_pushboolean(L, false);
    return 1;
}

int DIVASim::isDXEnabled(lua_State* L)
{
    lua_pushboolean(L, true);
    return 1;
}

int DIVASim::setFocus(lua_State* L)
{
    DIVASim* sim = Sim();
    if (!sim)
        return 0;
    LuaStackView view(L);
    // Missing arguments default to 0, 0, 1 and 1. All four are read before the copy, so the field
    // is written in one go.
    const float focus[4] = {view.ReadFloat(1, 0), view.ReadFloat(2, 0), view.ReadFloat(3, 1), view.ReadFloat(4, 1)};
    std::copy(std::begin(focus), std::end(focus), sim->focus);
    return 0;
}

void DIVASim::PublishScriptConstants(LuaStackView& view)
{
    PublishConstants(view, {
        {"EVENT_FINALIZE", EVENT_FINALIZE},
        {"SIM_LOOP_FORCE_STEP", SIM_LOOP_FORCE_STEP},
        {"SIM_LOOP_ALLOW_BOOST", SIM_LOOP_ALLOW_BOOST},
        {"SIM_LOOP_ALLOW_SPIN", SIM_LOOP_ALLOW_SPIN},
        {"SIM_LOOP_NO_DEFICIT", SIM_LOOP_NO_DEFICIT},
        {"SIM_LOOP_NO_SURPLUS", SIM_LOOP_NO_SURPLUS},
        {"SIM_LOOP_RESET_CLOCK", SIM_LOOP_RESET_CLOCK},
        {"SIM_LOOP_ALLOW_SOAK", SIM_LOOP_ALLOW_SOAK},
        {"LOOP_FLAGS_DEFAULT", LOOP_FLAGS_DEFAULT},
        {"LOOP_FLAGS_FIXED", LOOP_FLAGS_FIXED},
        {"LOOP_FLAGS_MULTISTEP", LOOP_FLAGS_MULTISTEP},
        {"LOOP_FLAGS_SOAK", LOOP_FLAGS_SOAK},
        {"DEFAULT_STEPS_PER_SECOND", DEFAULT_STEPS_PER_SECOND},
        {"DEFAULT_BOOST_THRESHOLD", DEFAULT_BOOST_THRESHOLD},
        {"DEFAULT_LONG_DELAY_THRESHOLD", DEFAULT_LONG_DELAY_THRESHOLD},
        {"DEFAULT_CPU_BUDGET", DEFAULT_CPU_BUDGET},
        {"DEFAULT_STEP_MULTIPLIER", DEFAULT_STEP_MULTIPLIER},
    });
    static const luaL_Reg functions[] = {
        {"getStep", &DIVASim::getStep},
        {"setStep", &DIVASim::setStep},
        {"setStepMultiplier", &DIVASim::setStepMultiplier},
        {"getLoopFlags", &DIVASim::getLoopFlags},
        {"setLoopFlags", &DIVASim::setLoopFlags},
        {"clearLoopFlags", &DIVASim::clearLoopFlags},
        {"setBoostThreshold", &DIVASim::setBoostThreshold},
        {"setLongDelayThreshold", &DIVASim::setLongDelayThreshold},
        {"setCpuBudget", &DIVASim::setCpuBudget},
        {"setTimerError", &DIVASim::setTimerError},
        {"pauseTimer", &DIVASim::pauseTimer},
        {"getElapsedTime", &DIVASim::getElapsedTime},
        {"getElapsedFrames", &DIVASim::getElapsedFrames},
        {"framesToTime", &DIVASim::framesToTime},
        {"timeToFrames", &DIVASim::timeToFrames},
        {"getDeviceTime", &DIVASim::getDeviceTime},
        {"getPerformance", &DIVASim::getPerformance},
        {"getTimings", &DIVASim::getTimings},
        {"setListener", &DIVASim::setListener},
        {"forceGarbageCollection", &DIVASim::forceGarbageCollection},
        {"getLuaObjectCount", &DIVASim::getLuaObjectCount},
        {"getHistogram", &DIVASim::getHistogram},
        {"setHistogramEnabled", &DIVASim::setHistogramEnabled},
        {"reportHistogram", &DIVASim::reportHistogram},
        {"setLeakTrackingEnabled", &DIVASim::setLeakTrackingEnabled},
        {"reportLeaks", &DIVASim::reportLeaks},
        {"setLuaAllocLogEnabled", &DIVASim::setLuaAllocLogEnabled},
        {"setTraceback", &DIVASim::setTraceback},
        {"getMemoryUsage", &DIVASim::getMemoryUsage},
        {"crash", &DIVASim::crash},
        {"openWindow", &DIVASim::openWindow},
        {"getGfxCurrentDisplayMode", &DIVASim::getGfxCurrentDisplayMode},
        {"getGfxDeviceDisplayModes", &DIVASim::getGfxDeviceDisplayModes},
        {"setGfxDisplayMode", &DIVASim::setGfxDisplayMode},
        {"enterFullscreenMode", &DIVASim::enterFullscreenMode},
        {"exitFullscreenMode", &DIVASim::exitFullscreenMode},
        {"showConsole", &DIVASim::showConsole},
        {"setCursor", &DIVASim::setCursor},
        {"shutdown", &DIVASim::shutdown},
        {"showLogFolder", &DIVASim::showLogFolder},
        {"visitURL", &DIVASim::visitURL},
        {"copyToClipboard", &DIVASim::copyToClipboard},
        {"isTwitchEnabled", &DIVASim::isTwitchEnabled},
        {"isDXEnabled", &DIVASim::isDXEnabled},
        {"setFocus", &DIVASim::setFocus},
        {nullptr, nullptr},
    };
    // With no library name, luaL_register puts the functions into the table on top of the stack,
    // which the caller has prepared.
    luaL_register(view.State(), nullptr, functions);
}
