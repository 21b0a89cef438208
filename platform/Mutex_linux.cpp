/*
 * Implements the recursive Mutex over a pthread mutex kept in a heap Handle, so the header needs
 * no pthread include. Each method maps straight onto one pthread call and reports success by a
 * zero return.
 */
#include "platform/Mutex.h"

#include <pthread.h>

namespace platform {

struct Mutex::Handle {
    pthread_mutex_t mutex;
};

Mutex::Mutex() : handle_(new Handle)
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&handle_->mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

Mutex::~Mutex()
{
    pthread_mutex_destroy(&handle_->mutex);
}

void Mutex::Lock()
{
    pthread_mutex_lock(&handle_->mutex);
}

bool Mutex::TryLock()
{
    return pthread_mutex_trylock(&handle_->mutex) == 0;
}

bool Mutex::Unlock()
{
    return pthread_mutex_unlock(&handle_->mutex) == 0;
}

}  // namespace platform
