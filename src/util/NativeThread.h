#pragma once
// A thread that runs one routine. Its state (0 never started, 1 running,
// 3 stop requested) is the routine's cue to return; the routine itself never
// changes it.

#include <cstdint>

#include "util/NativeMutex.h"

namespace platform {
struct Thread;
}

class NativeThread {
public:
    enum : int32_t { STATE_NEW = 0, STATE_RUNNING = 1, STATE_STOPPING = 3 };

    using Routine = void (*)(void* userData, NativeThread* thread);

    NativeThread() = default;
    ~NativeThread() { Close(); }
    NativeThread(const NativeThread&) = delete;
    NativeThread& operator=(const NativeThread&) = delete;

    int32_t GetState();
    void SetState(int32_t state);

    // Does nothing while running; otherwise starts a thread for the routine.
    void Start(Routine routine, void* userData);
    // Waits without time-out for a started routine to return.
    void Wait();
    bool WasStarted() const { return handle_ != nullptr; }
    // Frees the thread record and the state mutex.
    void Close();

private:
    static void StartRoutine(void* self);

    NativeMutex stateMutex_;
    int32_t state_ = STATE_NEW;
    Routine routine_ = nullptr;
    void* userData_ = nullptr;
    platform::Thread* handle_ = nullptr;
};
