#pragma once
// An axis-aligned rectangle in a plane.

struct Rect2D {
    float xMin = 0.0f;
    float xMax = 0.0f;
    float yMin = 0.0f;
    float yMax = 0.0f;
};
