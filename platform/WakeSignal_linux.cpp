#include "platform/WakeSignal.h"

#include <pthread.h>

struct PlatformWakeSignal {
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t condition = PTHREAD_COND_INITIALIZER;
    bool raised = false;
};

PlatformWakeSignal* CreatePlatformWakeSignal()
{
    return new PlatformWakeSignal;
}

void DestroyPlatformWakeSignal(PlatformWakeSignal* signal)
{
    if (!signal)
        return;
    pthread_cond_destroy(&signal->condition);
    pthread_mutex_destroy(&signal->mutex);
    delete signal;
}

void RaisePlatformWakeSignal(PlatformWakeSignal* signal)
{
    pthread_mutex_lock(&signal->mutex);
    signal->raised = true;
    pthread_cond_signal(&signal->condition);
    pthread_mutex_unlock(&signal->mutex);
}

void WaitPlatformWakeSignal(PlatformWakeSignal* signal)
{
    pthread_mutex_lock(&signal->mutex);
    while (!signal->raised)
        pthread_cond_wait(&signal->condition, &signal->mutex);
    signal->raised = false;
    pthread_mutex_unlock(&signal->mutex);
}
