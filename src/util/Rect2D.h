#pragma once
// An axis-aligned rectangle in a plane.

#include <algorithm>

struct Rect2D {
    float xMin = 0.0f;
    float xMax = 0.0f;
    float yMin = 0.0f;
    float yMax = 0.0f;

    // Each edge raised to the bounds' min edge on its axis, then lowered to
    // their max edge, so reversed bounds put every edge on the max edge.
    void ClampInto(const Rect2D& bounds)
    {
        auto clamp = [](float value, float lo, float hi) { return std::min(std::max(value, lo), hi); };
        xMin = clamp(xMin, bounds.xMin, bounds.xMax);
        xMax = clamp(xMax, bounds.xMin, bounds.xMax);
        yMin = clamp(yMin, bounds.yMin, bounds.yMax);
        yMax = clamp(yMax, bounds.yMin, bounds.yMax);
    }
};
