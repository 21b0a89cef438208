#pragma once
// The monotonic high-resolution counter, and the clock source through which
// the engine reads time and sleeps. Both counter calls answer false when the
// counter is unavailable and then leave their argument unchanged.

#include <cstdint>

namespace platform {

bool QueryPerfCounter(uint64_t& count);
// Counts per second.
bool QueryPerfFrequency(uint64_t& frequency);

// What the device clock reads and how the frame loop sleeps. The system source
// (the counter above and a thread sleep of about one millisecond's resolution)
// serves until another is installed; tests install their own to drive time.
class ClockSource {
public:
    virtual ~ClockSource() = default;
    // Seconds since an arbitrary origin; 0 on every call without a counter.
    virtual double Seconds() = 0;
    virtual void SleepMilliseconds(uint32_t milliseconds) = 0;
};

ClockSource& CurrentClockSource();
// Null puts the system source back. Install only while no frame runs.
void InstallClockSource(ClockSource* source);

}  // namespace platform
