/*
 * Wraps pthreads. StartThread hands the entry and argument to the new thread in a heap StartRecord
 * and returns a Thread record holding the id and a joined flag. WaitThread joins at most once, and
 * CloseThread detaches a thread that was not joined before freeing its record.
 */
#include "platform/Thread.h"

#include <pthread.h>

namespace platform {

struct Thread {
    pthread_t id;
    bool joined;
};

namespace {

// Owned by the new thread, so closing the record early cannot pull it away.
struct StartRecord {
    ThreadEntry entry;
    void* argument;
};

void* RunEntry(void* record)
{
    // Copies the record and frees it before running the entry, so no start data outlives the
    // thread's launch.
    StartRecord start = *static_cast<StartRecord*>(record);
    delete static_cast<StartRecord*>(record);
    start.entry(start.argument);
    return nullptr;
}

}  // namespace

Thread* StartThread(ThreadEntry entry, void* argument)
{
    auto* start = new StartRecord{entry, argument};
    auto* thread = new Thread{pthread_t(), false};
    // When creation fails the new thread never ran, so both records are freed here.
    if (pthread_create(&thread->id, nullptr, &RunEntry, start) != 0) {
        delete start;
        delete thread;
        return nullptr;
    }
    return thread;
}

void WaitThread(Thread* thread)
{
    if (!thread || thread->joined)
        return;
    pthread_join(thread->id, nullptr);
    thread->joined = true;
}

void CloseThread(Thread* thread)
{
    if (!thread)
        return;
    if (!thread->joined)
        pthread_detach(thread->id);
    delete thread;
}

}  // namespace platform
