#pragma once
// A mutex that the thread holding it may take again. It is made on first use;
// two threads using a fresh mutex at once still end up sharing one.

#include <atomic>

namespace platform {
class Mutex;
}

class NativeMutex {
public:
    NativeMutex() = default;
    ~NativeMutex();
    NativeMutex(const NativeMutex&) = delete;
    NativeMutex& operator=(const NativeMutex&) = delete;

    // Waits without time-out.
    void Lock();
    // False when the calling thread does not hold the mutex.
    bool Unlock();
    // Back to none; only while no thread holds or waits for it.
    void Close();

private:
    platform::Mutex* Get();

    std::atomic<platform::Mutex*> mutex_{nullptr};
};

// Holds a mutex for the lifetime of a scope.
class NativeMutexLock {
public:
    explicit NativeMutexLock(NativeMutex& mutex) : mutex_(mutex) { mutex_.Lock(); }
    ~NativeMutexLock() { mutex_.Unlock(); }
    NativeMutexLock(const NativeMutexLock&) = delete;
    NativeMutexLock& operator=(const NativeMutexLock&) = delete;

private:
    NativeMutex& mutex_;
};
