#include "util/Quaternion.h"

#include <cmath>

#include "util/Geometry.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr double kRadiansToDegrees = 57.29577951308232;
// Arguments of atan2 this close to 0 are taken as 0, so that nearly
// axis-aligned rotations give clean angles.
constexpr float kAtanZero = 0.00001f;
// Below this angle the two rotations are taken as equal.
constexpr double kSlerpMinAngle = 0.001;

float SnapToZero(float v)
{
    return std::fabs(v) < kAtanZero ? 0.0f : v;
}

float Degrees(float radians)
{
    return float(double(radians) * kRadiansToDegrees);
}

float Clamp(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

} // namespace

void Quaternion::ToEulerDegrees(float& heading, float& attitude, float& bank) const
{
    heading = Degrees(std::atan2(SnapToZero(2.0f * (w * y - z * x)), SnapToZero(1.0f - 2.0f * (y * y + z * z))));
    attitude = Degrees(std::asin(Clamp(2.0f * (w * z + x * y), -1.0f, 1.0f)));
    bank = Degrees(std::atan2(SnapToZero(2.0f * (w * x - z * y)), SnapToZero(1.0f - 2.0f * (x * x + z * z))));
}

void Quaternion::FromEulerDegrees(float heading, float attitude, float bank)
{
    const float h = heading * kDegreesToRadians / 2.0f;
    const float a = attitude * kDegreesToRadians / 2.0f;
    const float b = bank * kDegreesToRadians / 2.0f;
    const float c1 = CosineBySine(h), s1 = SineOneFold(h);
    const float c2 = CosineBySine(a), s2 = SineOneFold(a);
    const float c3 = CosineBySine(b), s3 = SineOneFold(b);
    w = c1 * c2 * c3 - s1 * s2 * s3;
    x = s1 * s2 * c3 + c1 * c2 * s3;
    y = s1 * c2 * c3 + c1 * s2 * s3;
    z = c1 * s2 * c3 - s1 * c2 * s3;
}

void Quaternion::Slerp(Quaternion& out, float t, const Quaternion& q1, const Quaternion& q2)
{
    // Clamped on both sides: rounding can push the dot of opposite rotations
    // below -1, where acos has no value.
    const float cosTheta = Clamp(q1.w * q2.w + q1.x * q2.x + q1.y * q2.y + q1.z * q2.z, -1.0f, 1.0f);
    const float theta = std::acos(cosTheta);
    if (double(theta) < kSlerpMinAngle) {
        out = q1;
        return;
    }
    const float sinTheta = std::sin(theta);
    const float k1 = std::sin((1.0f - t) * theta);
    const float k2 = std::sin(t * theta);
    out = Quaternion{(k1 * q1.w + k2 * q2.w) / sinTheta, (k1 * q1.x + k2 * q2.x) / sinTheta,
                     (k1 * q1.y + k2 * q2.y) / sinTheta, (k1 * q1.z + k2 * q2.z) / sinTheta};
}
