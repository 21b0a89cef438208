#pragma once
// The simulation singleton: turns each host tick into fixed simulation steps
// under the loop flags, and owns the task thread whose finished tasks every
// frame publishes. It is the context's teardown hook: when the context ends,
// its EVENT_FINALIZE listener runs while every singleton still exists. Its
// class functions also carry the scripts' diagnostics of the Lua runtime and
// the window, display and desktop requests that go to the host.

#include <cstdint>
#include <memory>
#include <string>

#include "core/DisplaySettings.h"
#include "core/EventEmitter.h"
#include "core/GlobalsRegistry.h"
#include "core/ScriptBinding.h"
#include "util/TaskWorkerThread.h"

class LogFile;

// Fills `record` from the display-settings table at `index` (absent fields
// take their defaults) and answers true; answers false, leaving the record
// as it was, when the value is no table.
bool ReadDisplaySettings(int index, lua_State* L, DisplaySettings& record);
// Every field of the record but the mode map, as a new table on top.
void PushDisplaySettings(lua_State* L, const DisplaySettings& record);
// The mode map as a new array of {name, modes = {{width, height, frequencys}}}.
void PushDisplayModes(lua_State* L, const DisplayModeMap& modes);

class DIVASim : public RegistryTeardownHook, public SingletonEventEmitter {
    DIVA_SINGLETON_CLASS(DIVASim)

    enum : uint32_t { EVENT_FINALIZE = 0 };

    enum : uint32_t {
        SIM_LOOP_FORCE_STEP = 0x01,
        SIM_LOOP_ALLOW_BOOST = 0x02,
        SIM_LOOP_ALLOW_SPIN = 0x04,
        SIM_LOOP_NO_DEFICIT = 0x08,
        SIM_LOOP_NO_SURPLUS = 0x10,
        SIM_LOOP_LONG_DELAY = 0x20,  // no script constant of its own
        SIM_LOOP_RESET_CLOCK = 0x40,
        SIM_LOOP_ALLOW_SOAK = 0x80,

        LOOP_FLAGS_DEFAULT = SIM_LOOP_ALLOW_SPIN | SIM_LOOP_LONG_DELAY,
        LOOP_FLAGS_FIXED = SIM_LOOP_FORCE_STEP | SIM_LOOP_NO_DEFICIT | SIM_LOOP_NO_SURPLUS,
        LOOP_FLAGS_MULTISTEP = SIM_LOOP_ALLOW_SPIN | SIM_LOOP_NO_SURPLUS,
        LOOP_FLAGS_SOAK = SIM_LOOP_ALLOW_SOAK | SIM_LOOP_LONG_DELAY,
    };

    static constexpr uint32_t DEFAULT_STEPS_PER_SECOND = 60;
    static constexpr uint32_t DEFAULT_BOOST_THRESHOLD = 3;
    static constexpr uint32_t DEFAULT_LONG_DELAY_THRESHOLD = 10;
    static constexpr uint32_t DEFAULT_CPU_BUDGET = 2;
    static constexpr uint32_t DEFAULT_STEP_MULTIPLIER = 1;

    enum : int32_t { LOOP_RUNNING = 0, LOOP_PAUSED = 1, LOOP_RESYNC = 2 };

    DIVASim();

    void Finalize() override;
    void RunFrame();
    // Runs `count` sub-steps of `length` seconds; answers the device time they took.
    double Step(double length, uint32_t count);
    // Records the rate of the frame since the previous sample; answers that frame's length.
    double SampleFrameRate();

    // Calls the host only when the step changes.
    void SetStep(double value);
    // True pauses; false resumes with a resynchronising frame (a no-op unless paused).
    void PauseTimer(bool paused);

    void PublishScriptConstants(LuaStackView& view) override;

    // Clock and loop.
    static int getStep(lua_State* L);
    static int setStep(lua_State* L);
    static int setStepMultiplier(lua_State* L);
    static int getLoopFlags(lua_State* L);
    static int setLoopFlags(lua_State* L);
    static int clearLoopFlags(lua_State* L);
    static int setBoostThreshold(lua_State* L);
    static int setLongDelayThreshold(lua_State* L);
    static int setCpuBudget(lua_State* L);
    static int setTimerError(lua_State* L);
    static int pauseTimer(lua_State* L);
    static int getElapsedTime(lua_State* L);
    static int getElapsedFrames(lua_State* L);
    static int framesToTime(lua_State* L);
    static int timeToFrames(lua_State* L);
    static int getDeviceTime(lua_State* L);
    static int getPerformance(lua_State* L);
    static int getTimings(lua_State* L);
    static int setListener(lua_State* L);

    TaskWorkerThread& TaskThread() { return taskThread_; }

    // Diagnostics of the Lua runtime.
    static int forceGarbageCollection(lua_State* L);
    static int getLuaObjectCount(lua_State* L);
    static int getHistogram(lua_State* L);
    static int setHistogramEnabled(lua_State* L);
    static int reportHistogram(lua_State* L);
    static int setLeakTrackingEnabled(lua_State* L);
    static int reportLeaks(lua_State* L);
    static int setLuaAllocLogEnabled(lua_State* L);
    static int setTraceback(lua_State* L);
    static int getMemoryUsage(lua_State* L);
    static int crash(lua_State* L);

    // Window, display and desktop.
    static int openWindow(lua_State* L);
    static int getGfxCurrentDisplayMode(lua_State* L);
    static int getGfxDeviceDisplayModes(lua_State* L);
    static int setGfxDisplayMode(lua_State* L);
    static int enterFullscreenMode(lua_State* L);
    static int exitFullscreenMode(lua_State* L);
    static int showConsole(lua_State* L);
    static int setCursor(lua_State* L);
    static int shutdown(lua_State* L);
    static int showLogFolder(lua_State* L);
    static int visitURL(lua_State* L);
    static int copyToClipboard(lua_State* L);
    static int isTwitchEnabled(lua_State* L);
    static int isDXEnabled(lua_State* L);
    static int setFocus(lua_State* L);

    // The memory figures, in bytes times `unit`, as a new table on top.
    static void PushMemoryUsage(LuaStackView& view, float unit);
    // Ends the program through the host's fatal-error path; without one
    // installed the request is only logged.
    static void Crash();
    // Flushes the log file, then opens the logs folder on the desktop.
    static void ShowLogFolder();
    // Opens a URL or folder on the desktop; without a session only logs.
    static void OpenOnDesktop(const std::string& target);

    // Where the diagnostic reports go: the log's current file, the console
    // while none is open. Held for the whole report, which may run scripts.
    static std::shared_ptr<LogFile> ReportFile();

    static constexpr uint32_t kFrameRateSamples = 30;

    // The frame loop's state, read and written directly by the class functions.
    int32_t loopState = LOOP_RESYNC;
    double step = 1.0 / DEFAULT_STEPS_PER_SECOND;  // seconds
    double simTime = 0;                            // sum of the lengths of all steps run
    double realTime = 0;                           // measured frame time, which the simulation chases
    double lastDeviceTime = 0;                     // of the previous frame-rate sample
    float frameRate = 0;                           // average of the ring, frames per second
    float frameRateRing[kFrameRateSamples] = {};
    uint32_t ringIndex = 0;
    uint32_t loopFlags = LOOP_FLAGS_DEFAULT;
    double boostThreshold = DEFAULT_BOOST_THRESHOLD;         // in steps
    double longDelayThreshold = DEFAULT_LONG_DELAY_THRESHOLD;  // in steps
    double cpuBudget = DEFAULT_CPU_BUDGET;                   // wall time per frame, in steps
    uint32_t stepMultiplier = DEFAULT_STEP_MULTIPLIER;       // sub-steps per step call
    double timerError = 0;                                   // fraction of a step
    double lastFrameTime = 0;        // seconds the last unpaused frame took
    uint32_t lastFrameStepCount = 0;  // step calls of the last unpaused frame
    float focus[4] = {};  // x, y, sx, sy, for the shaders' focus uniform

private:
    // Destroyed with the singleton, which stops and joins the thread.
    TaskWorkerThread taskThread_;
};
