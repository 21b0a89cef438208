/*
 * Hands out process-wide type numbers from one atomic counter that starts at 1.
 */
#include "sim/AttrTypeIdCounter.h"

#include <atomic>

uint32_t AttrTypeIdCounter::Next()
{
    static std::atomic<uint32_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}
