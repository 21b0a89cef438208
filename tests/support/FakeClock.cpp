/*
 * The test clock's reads and sleeps move its time forward. The constructor and destructor swap it
 * in and out as the platform clock source.
 */
#include "support/FakeClock.h"

#include "core/GlobalsRegistry.h"
#include "rez/REZ.h"
#include "sim/DIVASim.h"

FakeClock::FakeClock() : previous_(&platform::CurrentClockSource())
{
    platform::InstallClockSource(this);
}

FakeClock::~FakeClock()
{
    platform::InstallClockSource(previous_);
}

double FakeClock::Seconds()
{
    now_ += readTick;
    return now_;
}

void FakeClock::SleepMilliseconds(uint32_t milliseconds)
{
    now_ += milliseconds * 0.001;
    sleptMilliseconds += milliseconds;
}

void RunFramesOneStepEach(FakeClock& clock, uint32_t frames)
{
    for (uint32_t i = 0; i < frames; ++i) {
        // The step is read on each frame, so a changed step applies from the next frame.
        clock.Advance(Registry<DIVASim>()->step);
        REZUpdate();
    }
}
