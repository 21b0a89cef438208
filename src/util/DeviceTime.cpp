#include "util/DeviceTime.h"

#include <cstdint>

#include "platform/Clock.h"

double DeviceTimeSeconds()
{
    static const double frequency = [] {
        uint64_t counts = 0;
        return platform::QueryPerfFrequency(counts) ? double(counts) : 0.0;
    }();
    uint64_t count = 0;
    if (frequency > 0 && platform::QueryPerfCounter(count))
        return double(count) / frequency;
    return 0.0;
}
