#include "platform/Clock.h"

#include <ctime>

namespace platform {

bool QueryPerfCounter(uint64_t& count)
{
    timespec now;
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return false;
    count = uint64_t(now.tv_sec) * 1000000000u + uint64_t(now.tv_nsec);
    return true;
}

bool QueryPerfFrequency(uint64_t& frequency)
{
    frequency = 1000000000u;
    return true;
}

}  // namespace platform
