#pragma once
// The monotonic high-resolution counter. Both calls answer false when the
// counter is unavailable and then leave their argument unchanged.

#include <cstdint>

namespace platform {

bool QueryPerfCounter(uint64_t& count);
// Counts per second.
bool QueryPerfFrequency(uint64_t& frequency);

}  // namespace platform
