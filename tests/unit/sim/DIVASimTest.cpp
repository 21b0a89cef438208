#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/DIVALogMgr.h"
#include "sim/DIVAActionMgr.h"
#include "sim/DIVASim.h"
#include "support/EngineFixture.h"
#include "support/RecordingAction.h"

namespace {

// A power of two: step sums and the fake clock's read ticks stay exact.
constexpr double kStep = 1.0 / 64;

// The frame loop on the fake clock, watched by an action under the root that
// records the length of every sub-step. The first frame after the context was
// made has run already, so the recorder's own zero first update is behind it.
class FrameLoopTest : public EngineTest {
public:
    void SetUp() override
    {
        EngineTest::SetUp();
        sim = Registry<DIVASim>();
        sim->step = kStep;
        recorder = RecordingAction::Make("recorder", journal);
        recorder->Attach(Registry<DIVAActionMgr>()->GetOrCreateRoot());
        Frame(0);
        journal.clear();
    }

    void TearDown() override
    {
        recorder.Reset();
        EngineTest::TearDown();
    }

    // Runs one frame after the clock moved on by `seconds`; answers the step
    // lengths the recorder saw in it.
    std::vector<float> Frame(double seconds)
    {
        clock_.Advance(seconds);
        size_t before = journal.size();
        REZUpdate();
        std::vector<float> steps;
        for (size_t i = before; i < journal.size(); ++i)
            steps.push_back(journal[i].step);
        return steps;
    }

    double Backlog() const { return sim->realTime - sim->simTime; }

    DIVASim* sim = nullptr;
    std::vector<UpdateRecord> journal;
    StrongRef<RecordingAction> recorder;
};

std::vector<float> Steps(std::initializer_list<double> lengths)
{
    std::vector<float> steps;
    for (double length : lengths)
        steps.push_back(float(length));
    return steps;
}

// The fake clock's ticks make measured times slightly longer than the time
// advanced; this bound covers them.
constexpr double kTicks = 1e-4;

using FirstFrameTest = EngineTest;

TEST_F(FirstFrameTest, RunsOneZeroStepAndDropsTheTimeSinceConstruction)
{
    DIVASim* sim = Registry<DIVASim>();
    sim->step = kStep;
    std::vector<UpdateRecord> journal;
    StrongRef<RecordingAction> first = RecordingAction::Make("first", journal);
    first->Attach(Registry<DIVAActionMgr>()->GetOrCreateRoot());

    clock_.Advance(5 * kStep);
    REZUpdate();
    EXPECT_EQ(journal, (std::vector<UpdateRecord>{{"first", 0, 0.0f}}));
    EXPECT_EQ(sim->simTime, 0.0);
    EXPECT_EQ(sim->realTime, 0.0);
    EXPECT_EQ(sim->lastFrameStepCount, 1u);
    // The first step of non-zero length waits for a whole step of real time.
    clock_.Advance(kStep / 2);
    REZUpdate();
    EXPECT_EQ(journal.size(), 1u);
    clock_.Advance(kStep / 2);
    REZUpdate();
    EXPECT_EQ(journal.back(), (UpdateRecord{"first", 0, float(kStep)}));
    first.Reset();
}

TEST_F(FrameLoopTest, BacklogRunsWholeStepsAndCarriesTheRest)
{
    // Stage 15 runs one step, the spin one more; half a step is carried.
    EXPECT_EQ(Frame(2.5 * kStep), Steps({kStep, kStep}));
    EXPECT_EQ(sim->lastFrameStepCount, 2u);
    EXPECT_NEAR(Backlog(), 0.5 * kStep, kTicks);
    EXPECT_EQ(Frame(0.5 * kStep), Steps({kStep}));
    EXPECT_EQ(sim->simTime, 3 * kStep);
}

TEST_F(FrameLoopTest, StallBeyondTheLongDelayRunsOneStepAndDropsTheRest)
{
    EXPECT_EQ(Frame(12 * kStep), Steps({kStep}));
    EXPECT_EQ(sim->lastFrameStepCount, 1u);
    EXPECT_EQ(Backlog(), 0.0);
    // Without the long-delay bit the spin catches it all up: the steps cost
    // next to no wall time.
    sim->loopFlags = DIVASim::SIM_LOOP_ALLOW_SPIN;
    EXPECT_EQ(Frame(12 * kStep), std::vector<float>(12, float(kStep)));
}

TEST_F(FrameLoopTest, BoostRunsOneStepOfTheWholeBacklogAndNothingElse)
{
    sim->loopFlags = DIVASim::SIM_LOOP_ALLOW_BOOST | DIVASim::SIM_LOOP_FORCE_STEP | DIVASim::SIM_LOOP_ALLOW_SPIN;
    // However long the boost step takes, no budget is charged for it and no
    // forced or spin step follows.
    recorder->onUpdate = [this](float) { clock_.Advance(10 * kStep); };
    std::vector<float> steps = Frame(4 * kStep);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_NEAR(steps[0], 4 * kStep, kTicks);
    EXPECT_EQ(sim->lastFrameStepCount, 1u);
    EXPECT_NEAR(Backlog(), 0.0, kTicks);
    // At the threshold itself there is no boost, only the usual step.
    recorder->onUpdate = nullptr;
    sim->loopFlags = DIVASim::SIM_LOOP_ALLOW_BOOST;
    clock_.readTick = 0;
    sim->SampleFrameRate();
    sim->realTime = sim->simTime;
    EXPECT_EQ(Frame(3 * kStep), Steps({kStep}));
}

TEST_F(FrameLoopTest, PauseFreezesTheClockAndTimingsButNotTheFrameRate)
{
    ASSERT_EQ(Frame(kStep).size(), 1u);
    double elapsed = sim->simTime;
    double frameTime = sim->lastFrameTime;
    uint32_t ring = sim->ringIndex;
    float rate = sim->frameRate;
    ASSERT_EQ(Run("DIVASim.pauseTimer()"), "");
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(Frame(kStep), Steps({}));
    ASSERT_EQ(Run("elapsed = DIVASim.getElapsedTime(); frameTime, count = DIVASim.getTimings()"), "");
    lua_getglobal(L(), "elapsed");
    lua_getglobal(L(), "frameTime");
    lua_getglobal(L(), "count");
    EXPECT_EQ(lua_tonumber(L(), -3), elapsed);
    EXPECT_EQ(lua_tonumber(L(), -2), frameTime * 1000);
    EXPECT_EQ(lua_tonumber(L(), -1), 1);
    lua_pop(L(), 3);
    EXPECT_EQ(sim->ringIndex, (ring + 20) % DIVASim::kFrameRateSamples);
    EXPECT_GT(sim->frameRate, rate);  // the ring is still filling up

    // Resuming runs one zero step and catches nothing up.
    ASSERT_EQ(Run("DIVASim.pauseTimer(false)"), "");
    EXPECT_EQ(Frame(kStep), Steps({0.0}));
    EXPECT_EQ(sim->simTime, elapsed);
    EXPECT_EQ(Frame(kStep), Steps({kStep}));
}

TEST_F(FrameLoopTest, PauseTimerPausesUnlessGivenFalse)
{
    const struct {
        const char* call;
        int32_t before;
        int32_t after;
    } cases[] = {
        {"DIVASim.pauseTimer()", DIVASim::LOOP_RUNNING, DIVASim::LOOP_PAUSED},
        {"DIVASim.pauseTimer(true)", DIVASim::LOOP_RESYNC, DIVASim::LOOP_PAUSED},
        {"DIVASim.pauseTimer(0)", DIVASim::LOOP_RUNNING, DIVASim::LOOP_PAUSED},
        {"DIVASim.pauseTimer(nil)", DIVASim::LOOP_RUNNING, DIVASim::LOOP_PAUSED},
        {"DIVASim.pauseTimer(false)", DIVASim::LOOP_PAUSED, DIVASim::LOOP_RESYNC},
        {"DIVASim.pauseTimer(false)", DIVASim::LOOP_RUNNING, DIVASim::LOOP_RUNNING},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        sim->loopState = c.before;
        ASSERT_EQ(Run(c.call), "");
        EXPECT_EQ(sim->loopState, c.after);
    }
}

TEST_F(FrameLoopTest, ResetClockResynchronisesTheNextUnpausedFrame)
{
    ASSERT_EQ(Run("DIVASim.setLoopFlags(DIVASim.SIM_LOOP_RESET_CLOCK)"), "");
    EXPECT_EQ(Frame(3 * kStep), Steps({0.0}));
    EXPECT_EQ(sim->loopFlags, uint32_t(DIVASim::LOOP_FLAGS_DEFAULT));
    EXPECT_EQ(sim->simTime, 0.0);

    // Set while paused, the bit waits: the paused frames leave it alone.
    sim->PauseTimer(true);
    ASSERT_EQ(Run("DIVASim.setLoopFlags(DIVASim.SIM_LOOP_RESET_CLOCK)"), "");
    EXPECT_EQ(Frame(kStep), Steps({}));
    EXPECT_EQ(Frame(kStep), Steps({}));
    EXPECT_TRUE(sim->loopFlags & DIVASim::SIM_LOOP_RESET_CLOCK);
    sim->PauseTimer(false);
    EXPECT_EQ(Frame(3 * kStep), Steps({0.0}));
    EXPECT_FALSE(sim->loopFlags & DIVASim::SIM_LOOP_RESET_CLOCK);
    EXPECT_EQ(Frame(kStep), Steps({kStep}));
}

TEST_F(FrameLoopTest, TimerErrorSnapsFramesNearWholeSteps)
{
    sim->step = 1.0 / 60;
    sim->timerError = 0.1;
    clock_.readTick = 0;
    const struct {
        double measured;
        double counted;
    } cases[] = {
        {0.0170, 1.0 / 60},  // 1.02 steps
        {0.0160, 1.0 / 60},  // 0.96 steps
        {0.0250, 0.0250},    // 1.5 steps: kept
        {0.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.measured);
        double before = sim->realTime;
        Frame(c.measured);
        EXPECT_NEAR(sim->realTime - before, c.counted, 1e-12);
    }
}

TEST_F(FrameLoopTest, FixedLoopWithMultiplierRunsThreeSubStepsEveryFrame)
{
    sim->loopFlags = DIVASim::LOOP_FLAGS_FIXED;
    sim->stepMultiplier = 3;
    for (double seconds : {0.0, 0.5 * kStep, kStep, 10 * kStep}) {
        SCOPED_TRACE(seconds);
        double before = sim->simTime;
        EXPECT_EQ(Frame(seconds), Steps({kStep, kStep, kStep}));
        EXPECT_EQ(sim->lastFrameStepCount, 1u);
        EXPECT_EQ(sim->simTime - before, 3 * kStep);
        // No surplus pulls real time up to the simulation, no deficit drops it.
        EXPECT_EQ(sim->realTime, sim->simTime);
    }
}

TEST_F(FrameLoopTest, StepsStopWhenTheirMeasuredTimeUsesUpTheBudget)
{
    const struct {
        double stepCost;  // in steps, taken inside each step
        size_t steps;
    } cases[] = {
        {0.0, 5},  // the whole backlog of 5 steps
        {0.5, 4},  // the budget of 2 steps runs out after four
        {1.5, 2},  // still positive after the first, spent after the second
        {2.5, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stepCost);
        sim->SampleFrameRate();  // the previous row's step costs are not this frame's
        sim->realTime = sim->simTime;
        recorder->onUpdate = [this, &c](float) { clock_.Advance(c.stepCost * kStep); };
        EXPECT_EQ(Frame(5 * kStep).size(), c.steps);
        EXPECT_EQ(sim->lastFrameStepCount, c.steps);
    }
}

TEST_F(FrameLoopTest, SoakSleepsAwayTheBudgetButOneStepAndTwoMilliseconds)
{
    sim->loopFlags = DIVASim::LOOP_FLAGS_SOAK | DIVASim::SIM_LOOP_FORCE_STEP;
    const struct {
        double stepCost;      // seconds taken inside the step
        uint32_t sleptMs;     // 1 ms sleeps until at most 2 ms beyond one step remain
    } cases[] = {
        {0.0, 14},    // budget 31.25 ms, one step 15.625 ms: 13.625 ms to sleep
        {0.005, 9},   // 5 ms of it went to the step
        {0.016, 0},   // less than a step left
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stepCost);
        recorder->onUpdate = [this, &c](float) { clock_.Advance(c.stepCost); };
        sim->SampleFrameRate();
        clock_.sleptMilliseconds = 0;
        Frame(0);
        EXPECT_EQ(clock_.sleptMilliseconds, c.sleptMs);
        double unslept = 2 * kStep - c.stepCost - clock_.sleptMilliseconds * 0.001;
        if (c.sleptMs > 0) {
            EXPECT_GT(unslept - kStep, 0.001);
            EXPECT_LE(unslept - kStep, 0.002);
        }
    }
}

TEST_F(FrameLoopTest, FrameOfZeroLengthRecordsNoFrameRateSample)
{
    clock_.readTick = 0;
    sim->SampleFrameRate();  // takes up the ticks of the reads since the last sample
    uint32_t ring = sim->ringIndex;
    float rate = sim->frameRate;
    EXPECT_EQ(sim->SampleFrameRate(), 0.0);
    EXPECT_EQ(sim->ringIndex, ring);
    EXPECT_EQ(sim->frameRate, rate);

    clock_.Advance(0.25);
    float before = 0;
    for (uint32_t i = 0; i < DIVASim::kFrameRateSamples; ++i)
        before += i == ring ? 0.0f : sim->frameRateRing[i];
    EXPECT_EQ(sim->SampleFrameRate(), 0.25);
    EXPECT_EQ(sim->frameRateRing[ring], 4.0f);
    EXPECT_EQ(sim->ringIndex, (ring + 1) % DIVASim::kFrameRateSamples);
    EXPECT_FLOAT_EQ(sim->frameRate, (before + 4.0f) * 0.033333335f);
}

}  // namespace

namespace {

class SimScriptTest : public EngineTest {
public:
    // The value of a Lua expression as a number (nil gives NaN).
    double Number(const std::string& expression)
    {
        EXPECT_EQ(Run("probe = " + expression), "");
        lua_getglobal(L(), "probe");
        double value = lua_isnumber(L(), -1) ? lua_tonumber(L(), -1) : std::nan("");
        lua_pop(L(), 1);
        return value;
    }

    static inline std::vector<double> hostSteps;
};

TEST_F(SimScriptTest, ConstantsHaveTheirFixedValues)
{
    const struct {
        const char* name;
        double value;
    } constants[] = {
        {"EVENT_FINALIZE", 0},          {"SIM_LOOP_FORCE_STEP", 1},        {"SIM_LOOP_ALLOW_BOOST", 2},
        {"SIM_LOOP_ALLOW_SPIN", 4},     {"SIM_LOOP_NO_DEFICIT", 8},        {"SIM_LOOP_NO_SURPLUS", 16},
        {"SIM_LOOP_RESET_CLOCK", 64},   {"SIM_LOOP_ALLOW_SOAK", 128},      {"LOOP_FLAGS_DEFAULT", 36},
        {"LOOP_FLAGS_FIXED", 25},       {"LOOP_FLAGS_MULTISTEP", 20},      {"LOOP_FLAGS_SOAK", 160},
        {"DEFAULT_STEPS_PER_SECOND", 60}, {"DEFAULT_BOOST_THRESHOLD", 3},  {"DEFAULT_LONG_DELAY_THRESHOLD", 10},
        {"DEFAULT_CPU_BUDGET", 2},      {"DEFAULT_STEP_MULTIPLIER", 1},
    };
    for (const auto& c : constants)
        EXPECT_EQ(Number(std::string("DIVASim.") + c.name), c.value) << c.name;
}

TEST_F(SimScriptTest, SetStepCallsTheHostOnlyWhenTheStepChanges)
{
    hostSteps.clear();
    CurrentEngineContext()->HostSetSimStep = [](double step) { hostSteps.push_back(step); };
    ASSERT_EQ(Run("DIVASim.setStep(DIVASim.getStep())"), "");
    EXPECT_TRUE(hostSteps.empty());
    ASSERT_EQ(Run("DIVASim.setStep(1 / 30)"), "");
    EXPECT_EQ(hostSteps, std::vector<double>{1.0 / 30});
    ASSERT_EQ(Run("DIVASim.setStep(1 / 30); DIVASim.setStep()"), "");
    EXPECT_EQ(hostSteps, (std::vector<double>{1.0 / 30, 1.0 / 60}));
    EXPECT_EQ(Number("DIVASim.getStep()"), 1.0 / 60);
}

TEST_F(SimScriptTest, SettersStoreWhatTheLoopReads)
{
    DIVASim* sim = Registry<DIVASim>();
    const struct {
        const char* call;
        double DIVASim::*field;
        double expected;
    } cases[] = {
        {"DIVASim.setBoostThreshold(4.5)", &DIVASim::boostThreshold, 4.5},
        {"DIVASim.setBoostThreshold()", &DIVASim::boostThreshold, 3},
        {"DIVASim.setLongDelayThreshold(20)", &DIVASim::longDelayThreshold, 20},
        {"DIVASim.setLongDelayThreshold()", &DIVASim::longDelayThreshold, 10},
        {"DIVASim.setCpuBudget(3.7)", &DIVASim::cpuBudget, 3},  // a whole number of steps
        {"DIVASim.setCpuBudget()", &DIVASim::cpuBudget, 2},
        {"DIVASim.setTimerError(0.25)", &DIVASim::timerError, 0.25},
        {"DIVASim.setTimerError()", &DIVASim::timerError, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        ASSERT_EQ(Run(c.call), "");
        EXPECT_EQ(sim->*c.field, c.expected);
    }
    ASSERT_EQ(Run("DIVASim.setStepMultiplier(3)"), "");
    EXPECT_EQ(sim->stepMultiplier, 3u);
    ASSERT_EQ(Run("DIVASim.setStepMultiplier()"), "");
    EXPECT_EQ(sim->stepMultiplier, 1u);
}

TEST_F(SimScriptTest, LoopFlagsAreSetAndClearedBitwise)
{
    EXPECT_EQ(Number("DIVASim.getLoopFlags()"), 36);
    EXPECT_EQ(Number("(function() DIVASim.setLoopFlags(DIVASim.SIM_LOOP_FORCE_STEP); return DIVASim.getLoopFlags() end)()"), 37);
    EXPECT_EQ(Number("(function() DIVASim.setLoopFlags(); return DIVASim.getLoopFlags() end)()"), 37);
    EXPECT_EQ(Number("(function() DIVASim.clearLoopFlags(DIVASim.SIM_LOOP_ALLOW_SPIN); return DIVASim.getLoopFlags() end)()"), 33);
    EXPECT_EQ(Number("(function() DIVASim.setLoopFlags(0xFFFF); DIVASim.clearLoopFlags(); return DIVASim.getLoopFlags() end)()"), 0);
}

TEST_F(SimScriptTest, ClockConversionsUseTheStepAndCheckTheirArgumentAlways)
{
    ASSERT_EQ(Run("DIVASim.setStep(0.25)"), "");
    EXPECT_EQ(Number("DIVASim.framesToTime(6)"), 1.5);
    EXPECT_EQ(Number("DIVASim.timeToFrames(2)"), 8);
    Registry<DIVASim>()->simTime = 0.75;
    EXPECT_EQ(Number("DIVASim.getElapsedTime()"), 0.75);
    EXPECT_EQ(Number("DIVASim.getElapsedFrames()"), 3);
    EXPECT_EQ(Number("DIVASim.getDeviceTime()"), clock_.Now() + clock_.readTick);

    Registry<DIVALogMgr>()->SetTypeCheckLuaParams(false);
    for (const char* call : {"DIVASim.framesToTime('2')", "DIVASim.timeToFrames()", "DIVASim.timeToFrames({})"}) {
        SCOPED_TRACE(call);
        EXPECT_EQ(Number(std::string("select('#', ") + call + ")"), 0);
    }
}

}  // namespace
