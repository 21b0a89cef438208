#pragma once
// A mutex that the thread holding it may take again (each Lock needs its
// Unlock). It is made at construction, so two threads' first uses can never
// make two mutexes.

#include <memory>

namespace platform {

class Mutex {
public:
    Mutex();
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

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

// Holds a Mutex for one scope.
class MutexLock {
public:
    explicit MutexLock(Mutex& mutex) : mutex_(mutex) { mutex_.Lock(); }
    ~MutexLock() { mutex_.Unlock(); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

private:
    Mutex& mutex_;
};

}  // namespace platform
