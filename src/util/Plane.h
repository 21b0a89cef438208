#pragma once
// A plane with the signed distance normal . p + d; view volumes keep their
// inside on the negative side.

#include "util/AxisAlignedBox.h"
#include "util/Vec3.h"

struct Plane {
    Vec3 normal;
    float d = 0.0f;
};

// 1 when the box lies wholly on the positive side, -1 wholly on the negative
// side, 0 when the plane crosses it.
int BoxPlaneSide(const AxisAlignedBox& box, const Plane& plane);
