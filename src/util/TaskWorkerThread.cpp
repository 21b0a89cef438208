/*
 * Runs pushed tasks on one lazily started thread and hands finished ones back to the main thread
 * through two lists under one mutex. PushTask appends to pending and wakes the thread; each wake
 * makes WorkerLoop run a pass that moves every pending task through Execute into completed.
 * PublishCompleted drains completed by calling Publish. The lock is held only around list changes,
 * never while a task runs.
 */
#include "util/TaskWorkerThread.h"

#include "platform/WakeSignal.h"

TaskWorkerThread::~TaskWorkerThread()
{
    // The state is set before the wake, so the loop, rechecking it after its wait, leaves.
    thread_.SetState(NativeThread::STATE_STOPPING);
    if (thread_.WasStarted()) {
        platform::RaiseWakeSignal(wake_);
        thread_.Wait();
    }
    // The mutex and lists are released only after the join, when no other thread can hold the
    // mutex or touch the lists.
    listMutex_.Close();
    thread_.Close();
    DeleteTasks(pending_);
    DeleteTasks(completed_);
    platform::DestroyWakeSignal(wake_);
}

void TaskWorkerThread::DeleteTasks(IntrusiveList<WorkerTask>& list)
{
    while (ListLink<WorkerTask>* link = list.first) {
        list.Remove(link);
        delete link->object;
        delete link;
    }
}

void TaskWorkerThread::PushTask(WorkerTask* task)
{
    // The signal exists before the thread starts, since the loop waits on it.
    if (!wake_)
        wake_ = platform::CreateWakeSignal();
    auto* link = new ListLink<WorkerTask>;
    link->object = task;
    listMutex_.Lock();
    pending_.PushBack(link);
    listMutex_.Unlock();
    thread_.Start(&TaskWorkerThread::WorkerLoop, this);
    platform::RaiseWakeSignal(wake_);
}

void TaskWorkerThread::WorkerLoop(void* self, NativeThread* thread)
{
    auto* worker = static_cast<TaskWorkerThread*>(self);
    while (thread->GetState() == NativeThread::STATE_RUNNING) {
        worker->RunPass();
        platform::WaitWakeSignal(worker->wake_);
    }
}

// A task appended before the walk reads the current link's next runs in this
// pass, a later one in the next pass; none twice, none lost.
void TaskWorkerThread::RunPass()
{
    listMutex_.Lock();
    ListLink<WorkerTask>* link = pending_.first;
    listMutex_.Unlock();
    while (link) {
        listMutex_.Lock();
        ListLink<WorkerTask>* next = link->next;
        pending_.Remove(link);
        listMutex_.Unlock();

        link->object->Execute();

        listMutex_.Lock();
        completed_.PushBack(link);
        listMutex_.Unlock();
        link = next;
    }
}

void TaskWorkerThread::PublishCompleted()
{
    listMutex_.Lock();
    ListLink<WorkerTask>* link = completed_.first;
    listMutex_.Unlock();
    while (link) {
        listMutex_.Lock();
        ListLink<WorkerTask>* next = link->next;
        completed_.Remove(link);
        listMutex_.Unlock();

        link->object->Publish();
        // Only the link is freed here; Publish disposes of the task.
        delete link;
        link = next;
    }
}

bool TaskWorkerThread::StopRequested()
{
    return thread_.GetState() == NativeThread::STATE_STOPPING;
}

uint32_t TaskWorkerThread::PendingCount()
{
    NativeMutexLock lock(listMutex_);
    return pending_.count;
}

uint32_t TaskWorkerThread::CompletedCount()
{
    NativeMutexLock lock(listMutex_);
    return completed_.count;
}
