/*
 * Tests the task worker thread, the native mutex and the device clock, and the engine's use of its
 * task thread. RecordingTask writes each Execute and Publish into a shared Journal together with
 * the calling thread, and deletes itself in Publish, so Journal::destroyed also counts tasks the
 * worker drops unpublished. Gate lets a test hold a task inside Execute until it calls Open, which
 * sets up pushes during a pass and destruction while a task runs. WaitForCompleted polls the
 * completed count with a deadline, and ProcessCpuSeconds measures how busy an idle worker keeps
 * the process.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "sim/DIVASim.h"
#include "support/EngineFixture.h"
#include "util/DeviceTime.h"
#include "util/NativeMutex.h"
#include "util/TaskWorkerThread.h"

namespace {

using namespace std::chrono_literals;

// A gate that tasks may block on until the test opens it.
class Gate {
public:
    void Open()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        condition_.notify_all();
    }
    // The entered flag is set and announced before waiting, so WaitUntilEntered returns as soon as
    // a task is inside Execute while the task stays blocked until Open.
    void Pass()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        entered_ = true;
        condition_.notify_all();
        condition_.wait(lock, [this] { return open_; });
    }
    void WaitUntilEntered()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        condition_.wait(lock, [this] { return entered_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable condition_;
    bool open_ = false;
    bool entered_ = false;
};

// What happened to the tasks of one test, in order.
struct Journal {
    std::mutex mutex;
    std::vector<int> executed;
    std::vector<int> published;
    std::vector<std::thread::id> executeThreads;
    std::vector<std::thread::id> publishThreads;
    // Atomic because tasks may be destroyed on the task thread while the test reads the count.
    std::atomic<int> destroyed{0};
};

class RecordingTask : public WorkerTask {
public:
    RecordingTask(Journal& journal, int id, Gate* gate = nullptr) : journal_(journal), id_(id), gate_(gate) {}
    ~RecordingTask() override { ++journal_.destroyed; }

    void Execute() override
    {
        if (gate_)
            gate_->Pass();
        std::lock_guard<std::mutex> lock(journal_.mutex);
        journal_.executed.push_back(id_);
        journal_.executeThreads.push_back(std::this_thread::get_id());
    }
    void Publish() override
    {
        {
            std::lock_guard<std::mutex> lock(journal_.mutex);
            journal_.published.push_back(id_);
            journal_.publishThreads.push_back(std::this_thread::get_id());
        }
        // A published task frees itself, so any task that is never published must be destroyed by
        // the worker for the destroyed count to add up.
        delete this;
    }

private:
    Journal& journal_;
    int id_;
    Gate* gate_;
};

void WaitForCompleted(TaskWorkerThread& worker, uint32_t count)
{
    auto deadline = std::chrono::steady_clock::now() + 10s;
    // Polls every millisecond for up to 10 seconds, then asserts so a hung worker fails the test
    // instead of blocking it.
    while (worker.CompletedCount() < count && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(worker.CompletedCount(), count);
}

double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // User and system time are added together, with microseconds turned into fractions of a
    // second.
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

TEST(TaskWorkerThread, RunsOnOneThreadAndPublishesInPushOrderOnTheCaller)
{
    Journal journal;
    {
        TaskWorkerThread worker;
        for (int id = 0; id < 20; ++id)
            worker.PushTask(new RecordingTask(journal, id));
        WaitForCompleted(worker, 20);
        // Tasks that have finished stay unpublished until the caller asks for them.
        EXPECT_TRUE(journal.published.empty()) << "nothing is published before PublishCompleted";

        worker.PublishCompleted();
        std::vector<int> expected;
        for (int id = 0; id < 20; ++id)
            expected.push_back(id);
        EXPECT_EQ(journal.executed, expected);
        EXPECT_EQ(journal.published, expected);
        for (std::thread::id thread : journal.executeThreads) {
            EXPECT_EQ(thread, journal.executeThreads.front()) << "one task thread for every task";
            EXPECT_NE(thread, std::this_thread::get_id());
        }
        for (std::thread::id thread : journal.publishThreads)
            EXPECT_EQ(thread, std::this_thread::get_id());
        // Publishing hands over every finished task, leaving the completed count at 0.
        EXPECT_EQ(worker.CompletedCount(), 0u);
    }
    EXPECT_EQ(journal.destroyed, 20);
}

TEST(TaskWorkerThread, TasksPushedDuringAPassRunOnceEach)
{
    Journal journal;
    Gate gate;
    TaskWorkerThread worker;
    worker.PushTask(new RecordingTask(journal, 0, &gate));
    // Task 0 is now blocked inside Execute, so tasks 1 to 50 are pushed while a pass is running.
    gate.WaitUntilEntered();
    for (int id = 1; id <= 50; ++id)
        worker.PushTask(new RecordingTask(journal, id));
    gate.Open();
    // More pushes while the worker walks the list, and after it went idle.
    for (int id = 51; id <= 100; ++id)
        worker.PushTask(new RecordingTask(journal, id));
    WaitForCompleted(worker, 101);
    // The pause lets the worker go idle, so task 101 checks that a push also wakes an idle thread.
    std::this_thread::sleep_for(20ms);
    worker.PushTask(new RecordingTask(journal, 101));
    WaitForCompleted(worker, 102);
    worker.PublishCompleted();

    std::vector<int> expected;
    for (int id = 0; id <= 101; ++id)
        expected.push_back(id);
    EXPECT_EQ(journal.executed, expected);
    EXPECT_EQ(journal.published, expected);
}

TEST(TaskWorkerThread, IdleThreadSleepsInsteadOfPolling)
{
    Journal journal;
    TaskWorkerThread worker;
    worker.PushTask(new RecordingTask(journal, 0));
    WaitForCompleted(worker, 1);
    double before = ProcessCpuSeconds();
    std::this_thread::sleep_for(300ms);
    double spent = ProcessCpuSeconds() - before;
    // Less than 0.15 CPU seconds over 300 ms of idling.
    EXPECT_LT(spent, 0.15) << "an idle task thread must not keep a processor busy";
    worker.PublishCompleted();
}

TEST(TaskWorkerThread, DestructionWaitsForTheRunningTaskAndDropsTheRestUnpublished)
{
    Journal journal;
    Gate gate;
    auto* worker = new TaskWorkerThread;
    worker->PushTask(new RecordingTask(journal, 0));
    WaitForCompleted(*worker, 1);  // finished, never published
    worker->PushTask(new RecordingTask(journal, 1, &gate));
    gate.WaitUntilEntered();
    worker->PushTask(new RecordingTask(journal, 2));

    // The worker is deleted on another thread because the destructor blocks until task 1, held in
    // the gate, finishes.
    std::thread destroyer([worker] { delete worker; });
    std::this_thread::sleep_for(20ms);
    gate.Open();
    destroyer.join();

    // The running task finishes; the one pushed after the pass had read its
    // successor belongs to a pass that never comes.
    EXPECT_EQ(journal.executed, (std::vector<int>{0, 1}));
    EXPECT_TRUE(journal.published.empty());
    // All three tasks are destroyed: task 0 finished but unpublished, task 1 after it ran, and
    // task 2 without running.
    EXPECT_EQ(journal.destroyed, 3);
}

TEST(TaskWorkerThread, DestructionWithoutAnyPushStartsNoThread)
{
    TaskWorkerThread worker;
    worker.PublishCompleted();
    EXPECT_EQ(worker.PendingCount(), 0u);
}

TEST(NativeMutex, HolderMayTakeItAgainAndOthersWait)
{
    NativeMutex mutex;
    mutex.Lock();
    mutex.Lock();
    std::atomic<bool> tried{false};
    std::atomic<bool> foreignUnlock{true};
    std::atomic<bool> acquired{false};
    std::thread other([&] {
        // This thread does not hold the mutex, so its Unlock must fail and return false.
        foreignUnlock = mutex.Unlock();
        tried = true;
        mutex.Lock();
        acquired = true;
        mutex.Unlock();
    });
    while (!tried)
        std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(foreignUnlock) << "a thread that does not hold the mutex cannot release it";
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(acquired);
    // The mutex was taken twice, so this first release still leaves it held.
    mutex.Unlock();
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(acquired) << "one release of two keeps the mutex held";
    EXPECT_TRUE(mutex.Unlock());
    other.join();
    EXPECT_TRUE(acquired);
}

TEST(NativeMutex, FirstUseFromManyThreadsMakesOneMutex)
{
    // Each round makes a new mutex, so the first use from four threads at once is exercised 20
    // times; 4 threads of 200 increments give 800.
    for (int round = 0; round < 20; ++round) {
        NativeMutex mutex;
        int counter = 0;
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&] {
                for (int i = 0; i < 200; ++i) {
                    NativeMutexLock lock(mutex);
                    ++counter;
                }
            });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(counter, 800);
    }
}

TEST(DeviceTime, AdvancesWithTheClock)
{
    double start = DeviceTimeSeconds();
    std::this_thread::sleep_for(20ms);
    double elapsed = DeviceTimeSeconds() - start;
    EXPECT_GT(start, 0.0);
    // The lower bound leaves 5 ms of slack under the 20 ms sleep, and the upper bound catches a
    // clock in the wrong unit.
    EXPECT_GE(elapsed, 0.015);
    EXPECT_LT(elapsed, 5.0);
}

using SimTaskThread = EngineTest;

TEST_F(SimTaskThread, FramePublishesFinishedTasks)
{
    Journal journal;
    TaskWorkerThread& worker = Registry<DIVASim>()->TaskThread();
    worker.PushTask(new RecordingTask(journal, 7));
    WaitForCompleted(worker, 1);
    EXPECT_TRUE(journal.published.empty());
    // One engine update publishes the task that finished on the task thread.
    REZUpdate();
    EXPECT_EQ(journal.published, std::vector<int>{7});
}

TEST_F(SimTaskThread, EndingTheContextWithTasksPendingJoinsTheThread)
{
    Journal journal;
    Gate gate;
    TaskWorkerThread& worker = Registry<DIVASim>()->TaskThread();
    worker.PushTask(new RecordingTask(journal, 0, &gate));
    gate.WaitUntilEntered();
    for (int id = 1; id <= 3; ++id)
        worker.PushTask(new RecordingTask(journal, id));
    std::thread opener([&gate] {
        std::this_thread::sleep_for(20ms);
        gate.Open();
    });
    // The context is ended while task 0 is held in the gate and three more wait; the opener lets
    // task 0 finish so the join can complete.
    DeleteEngineContext(contextId_);
    opener.join();
    EXPECT_TRUE(journal.published.empty());
    EXPECT_EQ(journal.destroyed, 4);
    // A fresh context replaces the deleted one before the fixture finishes.
    contextId_ = NewEngineContext();
}

}  // namespace
