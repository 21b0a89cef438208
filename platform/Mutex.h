#pragma once
// A mutex that the thread holding it may take again (each Lock needs its
// Unlock). It is made at construction, so two threads' first uses can never
// make two mutexes.

#include <memory>

class PlatformMutex {
public:
    PlatformMutex();
    ~PlatformMutex();
    PlatformMutex(const PlatformMutex&) = delete;
    PlatformMutex& operator=(const PlatformMutex&) = delete;

    // Waits without time-out.
    void Lock();
    // Takes the mutex only when that needs no wait; whether it was taken.
    bool TryLock();
    // False when the calling thread does not hold the mutex.
    bool Unlock();

private:
    struct Handle;
    std::unique_ptr<Handle> handle_;
};

// Holds a PlatformMutex for one scope.
class PlatformMutexLock {
public:
    explicit PlatformMutexLock(PlatformMutex& mutex) : mutex_(mutex) { mutex_.Lock(); }
    ~PlatformMutexLock() { mutex_.Unlock(); }
    PlatformMutexLock(const PlatformMutexLock&) = delete;
    PlatformMutexLock& operator=(const PlatformMutexLock&) = delete;

private:
    PlatformMutex& mutex_;
};
