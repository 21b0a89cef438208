/*
 * Converts performance-counter ticks since a stored start count into milliseconds or microseconds,
 * using the counter frequency.
 */
#include "util/PerfTimer.h"

#include "platform/Clock.h"

PerfTimer::PerfTimer()
{
    uint64_t value;
    if (platform::QueryPerfFrequency(value) && value != 0)
        frequency_ = value;
    if (platform::QueryPerfCounter(value))
        start_ = value;
}

void PerfTimer::Restart()
{
    reserved_ = 0;
    uint64_t value;
    if (platform::QueryPerfCounter(value))
        start_ = value;
}

uint64_t PerfTimer::Elapsed() const
{
    uint64_t now = 0;
    platform::QueryPerfCounter(now);
    return now - start_;
}

double PerfTimer::ElapsedMilliseconds() const
{
    // With a frequency of 10,000,000 and 25,000 ticks elapsed: 0.0001 x 25,000 = 2.5 ms.
    return (1000.0 / double(frequency_)) * double(Elapsed());
}

double PerfTimer::ElapsedMicroseconds() const
{
    return (1000000.0 / double(frequency_)) * double(Elapsed());
}
