/*
 * Linux clock built on CLOCK_MONOTONIC in nanoseconds, so the frequency is fixed at 1e9 counts per
 * second. SystemClockSource turns counts into seconds and sleeps with nanosleep.
 * CurrentClockSource returns the installed source, or the system one when none is installed.
 */
#include "platform/Clock.h"

#include <atomic>
#include <cerrno>
#include <ctime>

namespace platform {

bool QueryPerfCounter(uint64_t& count)
{
    timespec now;
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return false;
    // For example, 3 s and 250 ns gives 3000000250.
    count = uint64_t(now.tv_sec) * 1000000000u + uint64_t(now.tv_nsec);
    return true;
}

bool QueryPerfFrequency(uint64_t& frequency)
{
    frequency = 1000000000u;
    return true;
}

namespace {

class SystemClockSource final : public ClockSource {
public:
    double Seconds() override
    {
        // Computed once, on the first call.
        static const double frequency = [] {
            uint64_t counts = 0;
            return QueryPerfFrequency(counts) ? double(counts) : 0.0;
        }();
        uint64_t count = 0;
        if (frequency > 0 && QueryPerfCounter(count))
            return double(count) / frequency;
        return 0.0;
    }

    void SleepMilliseconds(uint32_t milliseconds) override
    {
        // For example, 1500 ms becomes {1, 500000000}. On EINTR, nanosleep writes the remaining
        // time back into `wait`, so each retry sleeps only what is left.
        timespec wait{time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000L};
        while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
        }
    }
};

SystemClockSource systemSource;
std::atomic<ClockSource*> installedSource{nullptr};

}  // namespace

ClockSource& CurrentClockSource()
{
    // The acquire pairs with the release in InstallClockSource, so the source's earlier writes are
    // visible here.
    ClockSource* source = installedSource.load(std::memory_order_acquire);
    return source ? *source : systemSource;
}

void InstallClockSource(ClockSource* source)
{
    installedSource.store(source, std::memory_order_release);
}

}  // namespace platform
