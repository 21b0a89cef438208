#pragma once
// Elapsed time from the performance counter since construction or the last
// Restart. Counts are unsigned 64-bit; a counter that fails leaves the start
// at 0 and the frequency at 1.

#include <cstdint>

class PerfTimer {
public:
    PerfTimer();

    void Restart();
    double ElapsedMilliseconds() const;
    double ElapsedMicroseconds() const;

private:
    uint64_t Elapsed() const;

    uint64_t reserved_ = 0;
    uint64_t start_ = 0;
    uint64_t frequency_ = 1;
};
