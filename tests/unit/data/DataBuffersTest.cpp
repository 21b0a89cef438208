/*
 * Drives DIVADataIOAction, the action that loadAsync and saveAsync on a DIVADataBuffer return,
 * through the engine fixture's Lua state and task thread. A script sets up the buffer, the
 * callback and the stop listener. RunFramesUntil then steps the simulation one frame at a time,
 * bumping a Lua frame counter, until a Lua condition holds. BlockingTask occupies the task thread
 * behind a gate, so a load can be held in the queue while a test detaches and collects the action
 * or ends the whole engine context. One death test runs in a child process so that a hang while
 * ending the context is caught by an alarm.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include <unistd.h>

#include "sim/DIVAActionMgr.h"
#include "data/DIVADataIOAction.h"
#include "sim/DIVASim.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace {

using namespace std::chrono_literals;

// Keeps the task thread busy until opened, so that the tasks behind it wait.
class BlockingTask : public WorkerTask {
public:
    // Open sets the flag under the mutex before notifying, so a waiter that checks the flag and
    // then sleeps cannot miss the wake-up.
    struct Gate {
        std::mutex mutex;
        std::condition_variable condition;
        bool open = false;
        void Open()
        {
            std::lock_guard<std::mutex> lock(mutex);
            open = true;
            condition.notify_all();
        }
    };

    explicit BlockingTask(Gate& gate) : gate_(gate) {}
    // The predicate form of wait rechecks open. A gate opened before Execute runs lets it return
    // at once, and spurious wake-ups do not end it early.
    void Execute() override
    {
        std::unique_lock<std::mutex> lock(gate_.mutex);
        gate_.condition.wait(lock, [this] { return gate_.open; });
    }
    // The task deletes itself when published, so it has to be created with new and handed to the
    // task thread.
    void Publish() override { delete this; }

private:
    Gate& gate_;
};

class DataIOActionTest : public EngineTest {
public:
    // Runs frames of one step each (the global `frame` counts them) until
    // `done` is true in Lua, at most for a few seconds of waiting for the
    // task thread.
    void RunFramesUntil(const char* done)
    {
        // Ten seconds of wall time bound the loop, and the 1 ms sleep gives the task thread time
        // to work between frames. frame is bumped before the step, so a callback run in the nth
        // step sees frame equal to n.
        auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!Truthy(done) && std::chrono::steady_clock::now() < deadline) {
            ASSERT_EQ(Run("frame = frame + 1"), "");
            RunFramesOneStepEach(clock_, 1);
            std::this_thread::sleep_for(1ms);
        }
        // Reaching the deadline fails the test and shows the unmet condition as the message.
        ASSERT_TRUE(Truthy(done)) << done;
    }

    bool Truthy(const std::string& expression)
    {
        // Folds any Lua value into a boolean global: nil and false read as false, everything else
        // as true.
        Run("probe = (" + expression + ") and true or false");
        lua_getglobal(L(), "probe");
        bool value = lua_toboolean(L(), -1) != 0;
        lua_pop(L(), 1);
        return value;
    }

    // A level-2 long bracket passes paths and file contents into the script without escape
    // processing.
    std::string Quoted(const std::string& text) { return "[==[" + text + "]==]"; }

    TempDir folder_;
};

TEST_F(DataIOActionTest, LoadCallsBackWithTheBufferThenStops)
{
    struct Case {
        const char* label;
        bool exists;
        std::string contents;  // of the file
        std::string before;    // the buffer before the load
        std::string after;     // what the callback sees
    } cases[] = {
        {"text", true, "hello", "old", "hello"},
        {"binary with zeros", true, std::string("a\0b\0", 4), "", std::string("a\0b\0", 4)},
        {"empty file", true, "", "old", ""},
        {"missing file", false, "", "unchanged", "unchanged"},
    };
    // In the missing-file case the callback still runs, and the buffer keeps its earlier contents.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.exists)
            folder_.WriteFile("data.bin", c.contents);
        else
            std::remove((folder_ / "data.bin").c_str());
        ASSERT_EQ(Run("frame = 0; got = nil; stopped = nil\n"
                      "buffer = DIVADataBuffer.new()\n"
                      "buffer:setString(" + Quoted(c.before) + ")\n"
                      // A C header read of the buffer releases its lock again.
                      "DIVADataBuffer.toCppHeader(buffer, 'bytes')\n"
                      "action = buffer:loadAsync(" + Quoted(folder_ / "data.bin") + ")\n"
                      "assert(action:getClassName() == 'DIVADataIOAction')\n"
                      "action:setCallback(function(b)\n"
                      "  got = { same = rawequal(b, buffer), text = b:getString(), frame = frame }\n"
                      "end)\n"
                      "action:setListener(DIVAAction.EVENT_STOP, function(a)\n"
                      "  stopped = { same = rawequal(a, action), frame = frame, after = got ~= nil }\n"
                      "end)"),
                  "");
        RunFramesUntil("stopped");
        // The callback gets the very buffer that started the load, and the stop listener gets the
        // action. The callback has already run by the time the stop fires.
        EXPECT_TRUE(Truthy("got.same and stopped.same and stopped.after"));
        lua_getglobal(L(), "got");
        lua_getfield(L(), -1, "text");
        size_t length = 0;
        const char* text = lua_tolstring(L(), -1, &length);
        EXPECT_EQ(std::string(text, length), c.after);
        lua_pop(L(), 2);
        // Pushed in the first frame's step, published at the earliest in the
        // second frame, whose step stops the action.
        EXPECT_TRUE(Truthy("got.frame >= 2 and stopped.frame == got.frame"));
        // The action can still be used from Lua after it has stopped.
        EXPECT_TRUE(Truthy("action:getClassName() == 'DIVADataIOAction'"));
    }
}

TEST_F(DataIOActionTest, SaveWritesTheBufferAndCallsBack)
{
    // The path names a subfolder that does not exist yet, and the test expects the save to create
    // it. got should be 11, the length of 'saved bytes'.
    ASSERT_EQ(Run("frame = 0\n"
                  "buffer = DIVADataBuffer.new()\n"
                  "buffer:setString('saved bytes')\n"
                  "action = buffer:saveAsync(" + Quoted(folder_ / "out/save.bin") + ")\n"
                  "action:setCallback(function(b) got = b:getSize() end)\n"
                  "action:setListener(DIVAAction.EVENT_STOP, function() stopped = true end)"),
              "");
    RunFramesUntil("stopped");
    EXPECT_TRUE(Truthy("got == 11"));
    EXPECT_EQ(folder_.ReadFile("out/save.bin"), "saved bytes");
}

TEST_F(DataIOActionTest, ActionWithoutCallbackStillStopsAndANewOneNeverDoes)
{
    folder_.WriteFile("data.bin", "x");
    // idle is created but never started, so its stop listener must stay silent while the started
    // load stops.
    ASSERT_EQ(Run("frame = 0\n"
                  "buffer = DIVADataBuffer.new()\n"
                  "action = buffer:loadAsync(" + Quoted(folder_ / "data.bin") + ")\n"
                  "action:setListener(DIVAAction.EVENT_STOP, function() stopped = true end)\n"
                  "idle = DIVADataIOAction.new()\n"
                  "idle:setListener(DIVAAction.EVENT_STOP, function() idleStopped = true end)"),
              "");
    RunFramesUntil("stopped");
    EXPECT_TRUE(Truthy("buffer:getString() == 'x' and not idleStopped"));
}

TEST_F(DataIOActionTest, ErrorInCallbackStillFinishesTheAction)
{
    folder_.WriteFile("data.bin", "x");
    ASSERT_EQ(Run("frame = 0\n"
                  "action = DIVADataBuffer.new():loadAsync(" + Quoted(folder_ / "data.bin") + ")\n"
                  "action:setCallback(function() error('callback failed') end)\n"
                  "action:setListener(DIVAAction.EVENT_STOP, function() stopped = true end)"),
              "");
    // An error raised inside the callback must not keep the stop listener from firing.
    RunFramesUntil("stopped");
}

TEST_F(DataIOActionTest, ActionDetachedAndCollectedWhileItsTaskRunsIsSafe)
{
    folder_.WriteFile("data.bin", "late");
    // Creating the root action manager before counting keeps its own objects out of the comparison
    // at the end.
    Registry<DIVAActionMgr>()->GetOrCreateRoot();
    int32_t before = Registry<ScriptRuntime>()->LiveObjectCount();
    BlockingTask::Gate gate;
    // The blocking task goes first, so the load pushed by the next update waits behind it and
    // stays in STATE_TASK_RUNNING.
    Registry<DIVASim>()->TaskThread().PushTask(new BlockingTask(gate));
    ASSERT_EQ(Run("frame = 0\n"
                  "buffer = DIVADataBuffer.new()\n"
                  "action = buffer:loadAsync(" + Quoted(folder_ / "data.bin") + ")\n"
                  "action:setCallback(function() called = true end)"),
              "");
    REZUpdate();  // pushes the load behind the blocking task

    lua_getglobal(L(), "action");
    auto* action = LuaStackView(L()).GetObject<DIVADataIOAction>(-1);
    lua_pop(L(), 1);
    ASSERT_NE(action, nullptr);
    ASSERT_EQ(action->state, uint32_t(DIVADataIOAction::STATE_TASK_RUNNING));
    // Attaching to nullptr detaches the action. With the globals cleared, garbage collection can
    // reclaim the action and the buffer while their task is still queued.
    action->Attach(nullptr);
    ASSERT_EQ(Run("action = nil; buffer = nil"), "");
    Registry<ScriptRuntime>()->CollectAllGarbage();

    gate.Open();
    auto deadline = std::chrono::steady_clock::now() + 10s;
    // Waits up to ten seconds for both the blocking task and the load to complete on the task
    // thread.
    while (Registry<DIVASim>()->TaskThread().CompletedCount() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    REZUpdate();  // publishes: the action finishes without its collected callback
    REZUpdate();
    // The second update and a final collection let the finished action be released, so the live
    // object count drops back to its starting value.
    Registry<ScriptRuntime>()->CollectAllGarbage();
    EXPECT_FALSE(Truthy("called"));
    EXPECT_EQ(Registry<ScriptRuntime>()->LiveObjectCount(), before) << "action and buffer are freed";
}

TEST_F(DataIOActionTest, EndingTheContextWithALoadPendingIsSafe)
{
    folder_.WriteFile("data.bin", "x");
    BlockingTask::Gate gate;
    // The task thread is blocked before the load is pushed, so ending the context finds the load
    // still pending.
    Registry<DIVASim>()->TaskThread().PushTask(new BlockingTask(gate));
    ASSERT_EQ(Run("frame = 0\n"
                  "action = DIVADataBuffer.new():loadAsync(" + Quoted(folder_ / "data.bin") + ")\n"
                  "action:setCallback(function() called = true end)"),
              "");
    REZUpdate();
    // The main thread is inside DeleteEngineContext while the task thread waits on the gate, so
    // only another thread can open it. The 20 ms delay lets the deletion usually start first.
    std::thread opener([&gate] {
        std::this_thread::sleep_for(20ms);
        gate.Open();
    });
    DeleteEngineContext(contextId_);
    opener.join();
    // A fresh context replaces the deleted one, so contextId_ names a live context again for the
    // rest of the fixture.
    contextId_ = NewEngineContext();
}

// The stream keeps the buffer locked by the main thread, so the load waits
// for it on the task thread while the context ends and joins that thread.
// Runs in a process of its own, which a hang would leave to the alarm.
TEST(DataIOActionDeathTest, EndingTheContextWhileAStreamHoldsTheLoadingBufferReturns)
{
    // The threadsafe style starts the child by re-executing the test binary instead of only
    // forking.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits with 2 if the script fails, and alarm(10) ends a hung child by a signal.
    // Only a context deletion that returns in time therefore yields exit code 0. std::_Exit skips
    // destructors and exit handlers, and the empty pattern accepts any output.
    EXPECT_EXIT(
        {
            alarm(10);
            TempDir folder;
            folder.WriteFile("data.bin", "x");
            const int id = NewEngineContext();
            const std::string code = "buffer = DIVADataBuffer.new(); buffer:setString('abc')\n"
                                     "stream = DIVADataBufferStream.new(); stream:open(buffer)\n"
                                     "action = buffer:loadAsync([==[" + (folder / "data.bin") + "]==])\n";
            if (luaL_dostring(Registry<ScriptRuntime>()->MainState(), code.c_str()) != 0)
                std::_Exit(2);
            REZUpdate();  // pushes the load, which waits for the buffer
            std::this_thread::sleep_for(50ms);
            DeleteEngineContext(id);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
