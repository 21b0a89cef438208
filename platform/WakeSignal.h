#pragma once
// A one-shot wake-up between threads: Raise sets it, Wait blocks until it is
// set and clears it. A raise that comes before the wait is not lost.

struct PlatformWakeSignal;

// Null when the system has none to give.
PlatformWakeSignal* CreatePlatformWakeSignal();
void DestroyPlatformWakeSignal(PlatformWakeSignal* signal);
void RaisePlatformWakeSignal(PlatformWakeSignal* signal);
void WaitPlatformWakeSignal(PlatformWakeSignal* signal);
