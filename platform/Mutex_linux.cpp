#include "platform/Mutex.h"

#include <pthread.h>

struct PlatformMutex::Handle {
    pthread_mutex_t mutex;
};

PlatformMutex::PlatformMutex() : handle_(new Handle)
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&handle_->mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

PlatformMutex::~PlatformMutex()
{
    pthread_mutex_destroy(&handle_->mutex);
}

void PlatformMutex::Lock()
{
    pthread_mutex_lock(&handle_->mutex);
}

bool PlatformMutex::TryLock()
{
    return pthread_mutex_trylock(&handle_->mutex) == 0;
}

bool PlatformMutex::Unlock()
{
    return pthread_mutex_unlock(&handle_->mutex) == 0;
}
