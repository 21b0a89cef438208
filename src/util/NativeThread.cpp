/*
 * Runs one routine on a platform thread and keeps a state that other threads set and the routine
 * polls; every read and write of the state goes through the state mutex. Start fills in the
 * routine and user data before the platform thread starts on StartRoutine, which passes them on
 * with this object.
 */
#include "util/NativeThread.h"

#include "platform/Thread.h"

int32_t NativeThread::GetState()
{
    NativeMutexLock lock(stateMutex_);
    return state_;
}

void NativeThread::SetState(int32_t state)
{
    NativeMutexLock lock(stateMutex_);
    state_ = state;
}

void NativeThread::Start(Routine routine, void* userData)
{
    if (GetState() == STATE_RUNNING)
        return;
    // A thread stopped before must be gone before its record is replaced.
    Wait();
    platform::CloseThread(handle_);
    handle_ = nullptr;
    SetState(STATE_RUNNING);
    routine_ = routine;
    userData_ = userData;
    handle_ = platform::StartThread(&NativeThread::StartRoutine, this);
    if (!handle_)
        SetState(STATE_NEW);
}

void NativeThread::StartRoutine(void* self)
{
    auto* thread = static_cast<NativeThread*>(self);
    thread->routine_(thread->userData_, thread);
}

void NativeThread::Wait()
{
    platform::WaitThread(handle_);
}

void NativeThread::Close()
{
    platform::CloseThread(handle_);
    handle_ = nullptr;
    stateMutex_.Close();
}
