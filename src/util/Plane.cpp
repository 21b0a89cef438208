/*
 * Classifies a box against a plane by comparing the signed distance of the box's centre with its
 * half-extents projected onto the normal.
 */
#include "util/Plane.h"

#include <cmath>

namespace {

// A centre this close to the plane counts as on it.
constexpr float kOnPlane = 0.000001f;

} // namespace

int BoxPlaneSide(const AxisAlignedBox& box, const Plane& plane)
{
    const Vec3& n = plane.normal;
    const Vec3 c{(box.min.x + box.max.x) / 2.0f, (box.min.y + box.max.y) / 2.0f, (box.min.z + box.max.z) / 2.0f};
    const Vec3 e{(box.max.x - box.min.x) / 2.0f, (box.max.y - box.min.y) / 2.0f, (box.max.z - box.min.z) / 2.0f};
    float m = n.x * c.x + n.y * c.y + n.z * c.z + plane.d;
    if (std::fabs(m) < kOnPlane)
        m = 0.0f;
    const float r = std::fabs(n.x * e.x) + std::fabs(n.y * e.y) + std::fabs(n.z * e.z);
    // Box (0,0,0)-(2,2,2), normal (1,0,0), d -5: m = 1 - 5 = -4 and r = 1, so the result is -1.
    if (m > r)
        return 1;
    if (m < -r)
        return -1;
    return 0;
}
