#pragma once
// Operating-system threads: start one that runs a function, wait for its end.

struct PlatformThread;

using PlatformThreadEntry = void (*)(void* argument);

// The new thread runs entry(argument) at once; null when the system refused it.
PlatformThread* StartPlatformThread(PlatformThreadEntry entry, void* argument);
// Waits without time-out until the thread's entry has returned.
void WaitPlatformThread(PlatformThread* thread);
// Frees the record; a thread not waited for runs on detached.
void ClosePlatformThread(PlatformThread* thread);
