#pragma once
// Operating-system mutexes that the holding thread may take again (each take
// is matched by one release).

struct PlatformMutex;

// Null when the system has none to give.
PlatformMutex* CreatePlatformMutex();
void DestroyPlatformMutex(PlatformMutex* mutex);
// Waits without time-out.
void LockPlatformMutex(PlatformMutex* mutex);
// False when the calling thread does not hold the mutex.
bool UnlockPlatformMutex(PlatformMutex* mutex);
