#pragma once
// A rectangle of pixels as an x range and a y range; a range covers min up to
// max - 1. Nothing here orders the ranges: callers do where it matters.

#include <algorithm>
#include <cstdint>

struct IntRect {
    int32_t xMin = 0;
    int32_t xMax = 0;
    int32_t yMin = 0;
    int32_t yMax = 0;

    int64_t Width() const { return int64_t(xMax) - xMin; }
    int64_t Height() const { return int64_t(yMax) - yMin; }

    void Order()
    {
        if (xMax < xMin)
            std::swap(xMin, xMax);
        if (yMax < yMin)
            std::swap(yMin, yMax);
    }

    // Clamps both of other's x values into this x range, both y values into the y range.
    void Clamp(IntRect& other) const
    {
        other.xMin = std::clamp(other.xMin, xMin, xMax);
        other.xMax = std::clamp(other.xMax, xMin, xMax);
        other.yMin = std::clamp(other.yMin, yMin, yMax);
        other.yMax = std::clamp(other.yMax, yMin, yMax);
    }

    // The overlap of this and a; false, result untouched, when either axis has
    // none. An overlap of zero width counts.
    bool Intersect(const IntRect& a, IntRect& result) const
    {
        IntRect overlap{std::max(xMin, a.xMin), std::min(xMax, a.xMax), std::max(yMin, a.yMin),
                        std::min(yMax, a.yMax)};
        if (overlap.xMin > overlap.xMax || overlap.yMin > overlap.yMax)
            return false;
        result = overlap;
        return true;
    }
};
