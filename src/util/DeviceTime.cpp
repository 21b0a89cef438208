/*
 * Returns the current time in seconds from the platform clock source.
 */
#include "util/DeviceTime.h"

#include "platform/Clock.h"

double DeviceTimeSeconds()
{
    return platform::CurrentClockSource().Seconds();
}
