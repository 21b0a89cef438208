/*
 * Builds the wake signal from a mutex, a condition variable and a raised flag. Because the flag is
 * set under the mutex, a raise that comes before any wait is kept.
 */
#include "platform/WakeSignal.h"

#include <pthread.h>

namespace platform {

struct WakeSignal {
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t condition = PTHREAD_COND_INITIALIZER;
    bool raised = false;
};

WakeSignal* CreateWakeSignal()
{
    return new WakeSignal;
}

void DestroyWakeSignal(WakeSignal* signal)
{
    if (!signal)
        return;
    pthread_cond_destroy(&signal->condition);
    pthread_mutex_destroy(&signal->mutex);
    delete signal;
}

void RaiseWakeSignal(WakeSignal* signal)
{
    pthread_mutex_lock(&signal->mutex);
    signal->raised = true;
    pthread_cond_signal(&signal->condition);
    pthread_mutex_unlock(&signal->mutex);
}

void WaitWakeSignal(WakeSignal* signal)
{
    pthread_mutex_lock(&signal->mutex);
    // The loop rechecks the flag after spurious wake-ups. Clearing the flag afterwards means two
    // raises before a wait wake that wait only once.
    while (!signal->raised)
        pthread_cond_wait(&signal->condition, &signal->mutex);
    signal->raised = false;
    pthread_mutex_unlock(&signal->mutex);
}

}  // namespace platform
