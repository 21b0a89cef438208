#pragma once
// The one background thread for work that may block on the disk. The main
// thread pushes tasks; the task thread runs their Execute one at a time in
// push order; once per frame the main thread runs the Publish of every
// finished task, in the same order, so completions reach scripts on the main
// thread only. The thread starts with the first push and sleeps while there
// is nothing to do.

#include <cstdint>

#include "util/IntrusiveList.h"
#include "util/NativeMutex.h"
#include "util/NativeThread.h"

namespace platform {
struct WakeSignal;
}

class WorkerTask {
public:
    virtual ~WorkerTask() = default;
    // Runs on the task thread.
    virtual void Execute() = 0;
    // Runs on the main thread after Execute and disposes of the task.
    virtual void Publish() = 0;
};

class TaskWorkerThread {
public:
    TaskWorkerThread() = default;
    // Stops and joins the thread; tasks still listed are deleted, neither run
    // nor published.
    ~TaskWorkerThread();
    TaskWorkerThread(const TaskWorkerThread&) = delete;
    TaskWorkerThread& operator=(const TaskWorkerThread&) = delete;

    // Main thread. Takes the task; it stays alive at least until its Publish.
    void PushTask(WorkerTask* task);
    // Main thread, once per frame.
    void PublishCompleted();

    // Whether the thread has been told to stop (its owner is ending).
    bool StopRequested();

    uint32_t PendingCount();
    uint32_t CompletedCount();

private:
    static void WorkerLoop(void* self, NativeThread* thread);
    void RunPass();
    static void DeleteTasks(IntrusiveList<WorkerTask>& list);

    IntrusiveList<WorkerTask> pending_;
    IntrusiveList<WorkerTask> completed_;
    NativeThread thread_;
    NativeMutex listMutex_;
    platform::WakeSignal* wake_ = nullptr;
};
