#pragma once
// A clock source that tests drive. Installed for its lifetime (the previous
// source comes back afterwards). Every read moves it on by a tick, so that
// measured spans are never zero; a sleep moves it on by the time slept, and
// Advance by any amount, also from inside a simulation step. The defaults are
// powers of two, so sums of ticks and of steps such as 1/64 stay exact.

#include <cstdint>

#include "platform/Clock.h"

class FakeClock final : public platform::ClockSource {
public:
    FakeClock();
    ~FakeClock() override;
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    double Seconds() override;
    void SleepMilliseconds(uint32_t milliseconds) override;

    void Advance(double seconds) { now_ += seconds; }
    double Now() const { return now_; }

    double readTick = 0x1p-20;
    uint32_t sleptMilliseconds = 0;

private:
    double now_ = 1.0;
    platform::ClockSource* previous_;
};

// Runs `frames` host updates, each after the clock moved on by one simulation
// step; every frame after a resynchronising one thus runs one step.
void RunFramesOneStepEach(FakeClock& clock, uint32_t frames);
