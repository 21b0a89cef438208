#include "util/DeviceTime.h"

#include "platform/Clock.h"

double DeviceTimeSeconds()
{
    return CurrentClockSource().Seconds();
}
