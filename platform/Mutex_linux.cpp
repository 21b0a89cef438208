#include "platform/Mutex.h"

#include <pthread.h>

struct PlatformMutex {
    pthread_mutex_t mutex;
};

PlatformMutex* CreatePlatformMutex()
{
    pthread_mutexattr_t attributes;
    if (pthread_mutexattr_init(&attributes) != 0)
        return nullptr;
    // A recursive mutex also checks its owner: an unlock by a thread that
    // does not hold it is refused, as a Win32 mutex refuses it.
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    auto* mutex = new PlatformMutex;
    int status = pthread_mutex_init(&mutex->mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
    if (status != 0) {
        delete mutex;
        return nullptr;
    }
    return mutex;
}

void DestroyPlatformMutex(PlatformMutex* mutex)
{
    if (!mutex)
        return;
    pthread_mutex_destroy(&mutex->mutex);
    delete mutex;
}

void LockPlatformMutex(PlatformMutex* mutex)
{
    if (mutex)
        pthread_mutex_lock(&mutex->mutex);
}

bool UnlockPlatformMutex(PlatformMutex* mutex)
{
    return mutex && pthread_mutex_unlock(&mutex->mutex) == 0;
}
