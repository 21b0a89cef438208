#pragma once
// The shapes of a transition over a normalised time t (0 at the start, 1 at
// the end). The type numbers are stored in key frames and published to
// scripts; a namespace keeps the short names out of the global scope.

#include <cstdint>

namespace EaseType {
enum : uint32_t {
    EASE_IN = 0,
    EASE_OUT = 1,
    FLAT = 2,
    LINEAR = 3,
    SHARP_EASE_IN = 4,
    SHARP_EASE_OUT = 5,
    SHARP_SMOOTH = 6,
    SMOOTH = 7,
    SOFT_EASE_IN = 8,
    SOFT_EASE_OUT = 9,
    SOFT_SMOOTH = 10,
    EASE_TYPE_COUNT = 11,
};
} // namespace EaseType

// t is not clamped. A type outside 0..10 gives 0.
float EaseCurveValue(uint32_t easeType, float t);
// from + (to - from) x the curve; FLAT gives exactly from or to, and a type
// above 10 gives from.
float EaseInterpolate(uint32_t easeType, float from, float to, float t);
