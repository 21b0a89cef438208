#pragma once

namespace platform {

// Operating-system threads: start one that runs a function, wait for its end.

struct Thread;

using ThreadEntry = void (*)(void* argument);

// The new thread runs entry(argument) at once; null when the system refused it.
Thread* StartThread(ThreadEntry entry, void* argument);
// Waits without time-out until the thread's entry has returned.
void WaitThread(Thread* thread);
// Frees the record; a thread not waited for runs on detached.
void CloseThread(Thread* thread);

}  // namespace platform
