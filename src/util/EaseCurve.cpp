/*
 * Maps an ease type number to a curve value over t, and blends two values by that curve. Every
 * curve is built by Power from whole powers of t, or of t - 1 and 2t - 2.
 */
#include "util/EaseCurve.h"

namespace {

// Powers by repeated multiplication in floats; the curves are defined that way.
float Power(float v, int n)
{
    // For n of 1 the loop does not run and v itself comes back; n below 1 also gives v.
    float p = v;
    for (int i = 1; i < n; ++i)
        p *= v;
    return p;
}

float EaseIn(float t, int n)
{
    // Example with n = 2: EaseIn(0.5, 2) = 1 - 0.25 = 0.75, so the curve rises fast and flattens
    // at t = 1.
    return 1.0f - Power(t - 1.0f, n);
}

// Rises as t^n over the first half and mirrors it over the second.
float Smooth(float t, int n)
{
    // Example with n = 4: t = 0.25 gives 0.5^4 / 2 = 0.03125, and t = 0.75 gives (2 - 0.0625) / 2
    // = 0.96875.
    if (t < 0.5f)
        return Power(2.0f * t, n) / 2.0f;
    return (2.0f - Power(2.0f * t - 2.0f, n)) / 2.0f;
}

} // namespace

float EaseCurveValue(uint32_t easeType, float t)
{
    switch (easeType) {
    case EaseType::EASE_IN: return EaseIn(t, 4);
    case EaseType::EASE_OUT: return Power(t, 4);
    case EaseType::FLAT: return t < 1.0f ? 0.0f : 1.0f;
    case EaseType::LINEAR: return t;
    case EaseType::SHARP_EASE_IN: return EaseIn(t, 8);
    case EaseType::SHARP_EASE_OUT: return Power(t, 6);
    case EaseType::SHARP_SMOOTH: return Smooth(t, 6);
    case EaseType::SMOOTH: return Smooth(t, 4);
    case EaseType::SOFT_EASE_IN: return EaseIn(t, 2);
    case EaseType::SOFT_EASE_OUT: return Power(t, 2);
    case EaseType::SOFT_SMOOTH: return Smooth(t, 2);
    default: return 0.0f;
    }
}

float EaseInterpolate(uint32_t easeType, float from, float to, float t)
{
    // Tested before the range check and before the blend, so that from + (to - from) x 1 cannot
    // round away from to.
    if (easeType == EaseType::FLAT)
        return t < 1.0f ? from : to;
    if (easeType >= EaseType::EASE_TYPE_COUNT)
        return from;
    return from + (to - from) * EaseCurveValue(easeType, t);
}
