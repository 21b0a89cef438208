#include "util/NativeMutex.h"

#include "platform/Mutex.h"

PlatformMutex* NativeMutex::Get()
{
    PlatformMutex* mutex = mutex_.load(std::memory_order_acquire);
    if (mutex)
        return mutex;
    PlatformMutex* made = CreatePlatformMutex();
    // The first thread to publish its mutex wins; a loser frees its own.
    if (mutex_.compare_exchange_strong(mutex, made, std::memory_order_acq_rel))
        return made;
    DestroyPlatformMutex(made);
    return mutex;
}

void NativeMutex::Lock()
{
    LockPlatformMutex(Get());
}

bool NativeMutex::Unlock()
{
    return UnlockPlatformMutex(Get());
}

void NativeMutex::Close()
{
    DestroyPlatformMutex(mutex_.exchange(nullptr, std::memory_order_acq_rel));
}
