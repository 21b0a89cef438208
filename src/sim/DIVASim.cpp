#include "sim/DIVASim.h"

#include <cmath>

#include "core/DIVALogMgr.h"
#include "core/HostServices.h"
#include "core/ScriptRuntime.h"
#include "platform/Clock.h"
#include "services/HttpTransferManager.h"
#include "sim/DIVAActionMgr.h"
#include "sim/DIVAInputMgr.h"
#include "sim/NodeUpdateList.h"
#include "util/ByteOrder.h"
#include "util/DeviceTime.h"

namespace {

ScriptRuntime* Runtime() { return RegistryHas<ScriptRuntime>() ? Registry<ScriptRuntime>() : nullptr; }
DIVASim* Sim() { return RegistryHas<DIVASim>() ? Registry<DIVASim>() : nullptr; }

bool IsTrue(lua_State* L, int index) { return lua_type(L, index) == LUA_TBOOLEAN && lua_toboolean(L, index); }

// The soak stage leaves this much of its budget (beyond one step) unslept.
constexpr double kSoakMargin = 0.002;

}  // namespace

DIVASim::DIVASim()
{
    DeclareTypeRecord<DIVASim, DIVALuaObject, SingletonEventEmitter>(this);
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
    const double t0 = DeviceTimeSeconds();
    if (ScriptRuntime* runtime = Runtime())
        runtime->StepGarbage(50);
    double dt = SampleFrameRate();
    if (RegistryHas<HttpTransferManager>())
        Registry<HttpTransferManager>()->Process();
    // Published before the steps, so a completion reaches the scripts in the
    // frame's own action walk.
    taskThread_.PublishCompleted();

    if (timerError != 0) {
        double x = dt / step;
        double n = std::floor(x);
        double f = x - n;
        if (timerError >= f)
            dt = n * step;
        else if (f >= 1 - timerError)
            dt = (n + 1) * step;
    }
    realTime += dt;
    // Paused frames keep the last frame's time and step count.
    if (loopState == LOOP_PAUSED)
        return;

    if (loopFlags & SIM_LOOP_RESET_CLOCK) {
        loopState = LOOP_RESYNC;
        loopFlags &= ~uint32_t(SIM_LOOP_RESET_CLOCK);
    }
    double budget = cpuBudget * step;
    uint32_t steps = 0;
    // A resynchronising frame drops the time behind it and runs one zero step.
    if (loopState == LOOP_RESYNC) {
        realTime = simTime;
        loopState = LOOP_RUNNING;
        budget -= Step(0.0, 1);
        steps = 1;
    }
    double backlog = realTime - simTime;

    if ((loopFlags & SIM_LOOP_LONG_DELAY) && backlog > longDelayThreshold * step) {
        budget -= Step(step, 1);
        realTime = simTime;
        backlog = 0;
        steps += 1;
    }
    const uint32_t flags = loopFlags;
    if ((flags & SIM_LOOP_ALLOW_BOOST) && backlog > boostThreshold * step) {
        // One step of the whole backlog, charged to no budget.
        Step(backlog, 1);
        steps += 1;
    } else {
        if ((flags & SIM_LOOP_FORCE_STEP) || (backlog >= step && budget > 0)) {
            budget -= Step(step, stepMultiplier);
            steps += 1;
            backlog -= stepMultiplier * step;
        }
        if (loopFlags & SIM_LOOP_ALLOW_SPIN) {
            while (backlog >= step && budget > 0) {
                budget -= Step(step, stepMultiplier);
                steps += 1;
                backlog -= stepMultiplier * step;
            }
        }
        if (loopFlags & SIM_LOOP_ALLOW_SOAK) {
            const double s0 = DeviceTimeSeconds();
            const double remaining = budget - step;
            while (remaining - (DeviceTimeSeconds() - s0) > kSoakMargin)
                platform::CurrentClockSource().SleepMilliseconds(1);
        }
    }

    const uint32_t endFlags = loopFlags;
    if ((endFlags & SIM_LOOP_NO_DEFICIT) && realTime - simTime >= step)
        realTime = simTime;
    if ((endFlags & SIM_LOOP_NO_SURPLUS) && simTime > realTime)
        realTime = simTime;
    lastFrameTime = DeviceTimeSeconds() - t0;
    lastFrameStepCount = steps;
}

double DIVASim::Step(double length, uint32_t count)
{
    const double t1 = DeviceTimeSeconds();
    for (uint32_t i = 0; i < count; ++i) {
        // The first sub-step of a frame consumes every event queued since the last one.
        if (RegistryHas<DIVAInputMgr>())
            Registry<DIVAInputMgr>()->Update();
        if (RegistryHas<DIVAActionMgr>())
            Registry<DIVAActionMgr>()->Update(NarrowToFloat(length));
        if (RegistryHas<NodeUpdateList>())
            Registry<NodeUpdateList>()->UpdatePass();
        simTime += length;
    }
    return DeviceTimeSeconds() - t1;
}

double DIVASim::SampleFrameRate()
{
    const double now = DeviceTimeSeconds();
    const double dt = now - lastDeviceTime;
    lastDeviceTime = now;
    if (dt > 0) {
        frameRateRing[ringIndex] = NarrowToFloat(1.0 / dt);
        ringIndex = (ringIndex + 1) % kFrameRateSamples;
        float sum = 0;
        for (float rate : frameRateRing)
            sum += rate;
        frameRate = sum * 0.033333335f;
    }
    return dt;
}

void DIVASim::SetStep(double value)
{
    if (value == step)
        return;
    step = value;
    CallHostSetSimStep(value);
}

void DIVASim::PauseTimer(bool paused)
{
    if (paused)
        loopState = LOOP_PAUSED;
    else if (loopState == LOOP_PAUSED)
        loopState = LOOP_RESYNC;
}

std::shared_ptr<LogFile> DIVASim::ReportFile()
{
    if (RegistryHas<DIVALogMgr>())
        return Registry<DIVALogMgr>()->ShareCurrentFile();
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
    if (DIVASim* sim = Sim())
        sim->loopFlags |= LuaStackView(L).ReadUInt32(1, 0);
    return 0;
}

int DIVASim::clearLoopFlags(lua_State* L)
{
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
    lua_pushnumber(L, sim->simTime / sim->step);
    return 1;
}

// These two check their signature even while type checking is off.
int DIVASim::framesToTime(lua_State* L)
{
    DIVASim* sim = Sim();
    if (!sim || !LuaStackView(L).VerifyArgTypes(1, "N"))
        return 0;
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
    bool clear = IsTrue(L, 1);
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
        {nullptr, nullptr},
    };
    luaL_register(view.State(), nullptr, functions);
}
