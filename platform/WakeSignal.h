#pragma once

namespace platform {

// A one-shot wake-up between threads: Raise sets it, Wait blocks until it is
// set and clears it. A raise that comes before the wait is not lost.

struct WakeSignal;

// Null when the system has none to give.
WakeSignal* CreateWakeSignal();
void DestroyWakeSignal(WakeSignal* signal);
void RaiseWakeSignal(WakeSignal* signal);
void WaitWakeSignal(WakeSignal* signal);

}  // namespace platform
