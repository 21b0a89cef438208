/*
 * Runs DIVACoroutine scripts over frames of one 1/64 s step each and checks error reporting,
 * profiling names, the instruction-count hook and which coroutine is current after a nested
 * resume. The host print is redirected into hostPrints, and two registered script functions let
 * scripts move the fake clock and record the runtime's active coroutine.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ScriptRuntime.h"
#include "rez/REZ.h"
#include "sim/DIVAAction.h"
#include "sim/DIVACoroutine.h"
#include "support/EngineFixture.h"
#include "support/StdoutCapture.h"

namespace {

struct HostPrintRecord {
    std::string text;
    lua_State* state;
};

// File-level, since the plain C callbacks below can capture nothing; SetUp resets them for each
// test.
std::vector<HostPrintRecord> hostPrints;
FakeClock* testClock;
lua_State* probedCoroutine;

// The third argument is ignored.
void RecordHostPrint(const char* text, lua_State* L, int) { hostPrints.push_back({text, L}); }

// advanceClock(seconds): the injected clock moves on from inside a script.
int AdvanceClock(lua_State* L)
{
    // luaL_checknumber raises a Lua error if the first argument is not a number.
    testClock->Advance(luaL_checknumber(L, 1));
    return 0;
}

// probeActiveCoroutine(): remembers the runtime's current coroutine state.
int ProbeActiveCoroutine(lua_State*)
{
    probedCoroutine = Registry<ScriptRuntime>()->ActiveCoroutine();
    return 0;
}

// Scripts named "@coro.lua", so that tracebacks and debug names show their lines.
class CoroutineTest : public EngineTest {
public:
    void SetUp() override
    {
        EngineTest::SetUp();
        hostPrints.clear();
        testClock = &clock_;
        probedCoroutine = nullptr;
        CurrentEngineContext()->HostPrint = RecordHostPrint;
        lua_register(L(), "advanceClock", AdvanceClock);
        lua_register(L(), "probeActiveCoroutine", ProbeActiveCoroutine);
        ASSERT_EQ(RunNamed("DIVASim.setStep(1 / 64)"), "");
        // One frame runs before each test's own scripts.
        Frames(1);
    }

    void TearDown() override
    {
        // hookInstructionCount is static and one test lowers it, so the value read at construction
        // is put back.
        DIVACoroutine::hookInstructionCount = savedHookCount_;
        EngineTest::TearDown();
    }

    std::string RunNamed(const std::string& code) { return Run(code, "@coro.lua"); }

    void Frames(uint32_t n) { RunFramesOneStepEach(clock_, n); }

    lua_State* GlobalThread(const char* name)
    {
        lua_getglobal(L(), name);
        // lua_tothread yields null when the global is not a thread; the pop keeps the stack
        // balanced.
        lua_State* thread = lua_tothread(L(), -1);
        lua_pop(L(), 1);
        return thread;
    }

    const int savedHookCount_ = DIVACoroutine::hookInstructionCount;
};

TEST_F(CoroutineTest, ErrorsReachTheHostPrintWithTheThreadAndStopTheCoroutine)
{
    ASSERT_EQ(RunNamed(R"(
        tracebacks = {}
        DIVASim.setTraceback(function(message) tracebacks[#tracebacks + 1] = tostring(message) end)
        failing = DIVACoroutine.new()
        failing:run(function() coroutine.yield(); error("boom") end)
        failingThread = failing:getThread()
        tabled = DIVACoroutine.new()
        tabled:run(function() error({}) end)
        tabledThread = tabled:getThread()
    )"), "");
    // tabled fails at once, with no yield, so it is reported in the first frame; for a table error
    // the host print gets empty text and the traceback handler nil.
    Frames(1);
    ASSERT_EQ(hostPrints.size(), 1u);
    EXPECT_EQ(hostPrints[0].text, "");
    EXPECT_EQ(hostPrints[0].state, GlobalThread("tabledThread"));
    Frames(1);
    ASSERT_EQ(hostPrints.size(), 2u);
    EXPECT_EQ(hostPrints[1].text, "coro.lua:5: boom");
    EXPECT_EQ(hostPrints[1].state, GlobalThread("failingThread"));
    ASSERT_EQ(RunNamed(R"(
        assert(#tracebacks == 2 and tracebacks[1] == "nil" and tracebacks[2] == "coro.lua:5: boom")
        assert(not failing:isActive() and not tabled:isActive())
    )"), "");
}

TEST_F(CoroutineTest, SlowUpdateIsLoggedUnderTheFunctionsPosition)
{
    ASSERT_EQ(RunNamed(R"(
        DIVAActionMgr.setThreadInfoEnabled(true)
        DIVAActionMgr.setProfilingEnabled(true)
        co = DIVACoroutine.new()
        co:run(function()
            coroutine.yield()
            advanceClock(0.005)
            coroutine.yield()
        end)
        DIVAActionMgr.setThreadInfoEnabled(false)
        quick = DIVACoroutine.new()
        quick:run(function() while true do coroutine.yield() end end)
    )"), "");
    StdoutCapture capture;
    Frames(2);
    std::string log = capture.Finish();
    EXPECT_NE(log.find(": DIVACoroutine [Lua:@coro.lua:5]) step 15.62 ms took 5.0"), std::string::npos) << log;
    // quick's updates advance no clock, so none of them is logged.
    EXPECT_EQ(log.find("took 0."), std::string::npos) << log;
    // Without thread information the debug name stays empty.
    EXPECT_STREQ(GlobalObject<DIVACoroutine>("quick")->GetDebugName(), "");
}

TEST_F(CoroutineTest, CountHookReportsARunawayLoopAndLetsItRun)
{
    // Lowered so the hook fires many times inside the 100000-step loop.
    DIVACoroutine::hookInstructionCount = 1000;
    ASSERT_EQ(RunNamed(R"(
        local function spin()
            local n = 0
            for i = 1, 100000 do n = n + i end
            return n
        end
        co = DIVACoroutine.new()
        co:run(function()
            done = spin()
        end)
    )"), "");
    StdoutCapture capture;
    Frames(1);
    std::string out = capture.Finish();
    // From level 1: the caller of the function that spins.
    EXPECT_NE(out.find("stack traceback:\n\tcoro.lua:9 in function <coro.lua:8>"), std::string::npos) << out;
    lua_getglobal(L(), "done");
    // The loop ran to the end despite the reports: 100000 x 100001 / 2 = 5000050000.
    EXPECT_EQ(lua_tonumber(L(), -1), 5000050000.0);
    lua_pop(L(), 1);
    // The hook belongs to the resumption: a plain loop outside reports nothing.
    StdoutCapture quiet;
    ASSERT_EQ(RunNamed("local n = 0 for i = 1, 100000 do n = n + i end"), "");
    EXPECT_EQ(quiet.Finish().find("stack traceback:"), std::string::npos);
}

// A coroutine that resumes another is the current one again afterwards: what
// it creates then carries its own creation traceback.
TEST_F(CoroutineTest, ResumingAnotherCoroutineKeepsTheOuterOneCurrent)
{
    ScriptRuntime* runtime = Registry<ScriptRuntime>();
    // Needed for CreationTrace to have a record of made.
    runtime->SetLeakTrackingEnabled(true);
    ASSERT_EQ(RunNamed(R"(
        inner = DIVACoroutine.new()
        inner:run(function() while true do coroutine.yield() end end)
        outer = DIVACoroutine.new()
        outer:run(function()
            inner:resume()
            probeActiveCoroutine()
            made = DIVAAction.new()
        end)
        outerThread = outer:getThread()
    )"), "");
    Frames(1);
    lua_State* outer = GlobalThread("outerThread");
    ASSERT_NE(outer, nullptr);
    // Inside outer, after inner:resume returned, the active coroutine is outer's thread again.
    EXPECT_EQ(probedCoroutine, outer);
    // Once the frame is over no coroutine is active.
    EXPECT_EQ(runtime->ActiveCoroutine(), nullptr);
    DIVAAction* made = GlobalObject<DIVAAction>("made");
    ASSERT_NE(made, nullptr);
    const std::string* trace = runtime->CreationTrace(made);
    ASSERT_NE(trace, nullptr);
    EXPECT_NE(trace->find("coro.lua:8"), std::string::npos) << *trace;
}

}  // namespace
