#include "util/Geometry.h"

#include <cmath>
#include <numbers>

namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;

} // namespace

bool PointInQuad(const Point2D (&quad)[4], float x, float y)
{
    int positive = 0;
    for (int i = 0; i < 4; ++i) {
        const Point2D& a = quad[i];
        const Point2D& b = quad[(i + 1) % 4];
        const float ax = a.x - x, ay = a.y - y;
        const float bx = b.x - x, by = b.y - y;
        if (ax * by - ay * bx > 0.0f)
            ++positive;
    }
    return positive == 0 || positive == 4;
}

// The fold is decided in double precision, so the float nearest pi (just above
// it) is folded.
float SineOneFold(float a)
{
    if (double(a) < std::numbers::pi)
        return std::sin(a);
    return -std::sin(a - kPi);
}

float CosineBySine(float x)
{
    return SineOneFold(x + kHalfPi);
}
