#include "util/NativeMutex.h"

#include "platform/Mutex.h"

NativeMutex::~NativeMutex()
{
    Close();
}

platform::Mutex* NativeMutex::Get()
{
    platform::Mutex* mutex = mutex_.load(std::memory_order_acquire);
    if (mutex)
        return mutex;
    auto* made = new platform::Mutex;
    // The first thread to publish its mutex wins; a loser frees its own.
    if (mutex_.compare_exchange_strong(mutex, made, std::memory_order_acq_rel))
        return made;
    delete made;
    return mutex;
}

void NativeMutex::Lock()
{
    Get()->Lock();
}

bool NativeMutex::Unlock()
{
    return Get()->Unlock();
}

void NativeMutex::Close()
{
    delete mutex_.exchange(nullptr, std::memory_order_acq_rel);
}
