/*
 * Builds, combines, inverts and applies the column-stored affine matrices. Every product goes
 * through one helper, and the three public multiply functions differ only in which operand goes on
 * the left. Inverse works on the 3x3 part and then derives the translation from it. TransformRect
 * maps a rectangle's corners in the xy plane and keeps their bounds.
 */
#include "util/AffineMatrix.h"

#include <algorithm>
#include <cmath>

#include "util/Geometry.h"
#include "util/Matrix4x4.h"

namespace {

// a x b into out: b applied first. out may alias a or b.
void Multiply(const AffineMatrix& a, const AffineMatrix& b, AffineMatrix& out)
{
    const float* x = a.m;
    const float* y = b.m;
    // The result is built in a local, so writing it into `out` is correct when `out` is a or b.
    AffineMatrix r;
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 3; ++row) {
            // Column c of the result is a's 3x3 part applied to column c of b; column 3 is b's
            // translation.
            r.m[3 * c + row] = x[row] * y[3 * c] + x[3 + row] * y[3 * c + 1] + x[6 + row] * y[3 * c + 2];
        }
    }
    for (int row = 0; row < 3; ++row)
        r.m[9 + row] += x[9 + row];
    out = r;
}

}  // namespace

AffineMatrix AffineMatrix::Identity()
{
    AffineMatrix identity;
    identity.m[0] = identity.m[4] = identity.m[8] = 1.0f;
    return identity;
}

void AffineMatrix::ScaleRotateTranslate(const Vec3& scale, const Vec3& radians, const Vec3& translation)
{
    const float cx = CosineBySine(radians.x), sx = SineOneFold(radians.x);
    const float cy = CosineBySine(radians.y), sy = SineOneFold(radians.y);
    const float cz = CosineBySine(radians.z), sz = SineOneFold(radians.z);
    // Each column is multiplied by one scale component (x, y, z), so the scale acts before the
    // rotation.
    m[0] = cz * cy * scale.x;
    m[1] = cy * sz * scale.x;
    m[2] = -(sy * scale.x);
    m[3] = (cz * sy * sx - cx * sz) * scale.y;
    m[4] = (sz * sy * sx + cz * cx) * scale.y;
    m[5] = cy * sx * scale.y;
    m[6] = (cz * sy * cx + sz * sx) * scale.z;
    m[7] = (sz * sy * cx - cz * sx) * scale.z;
    m[8] = cy * cx * scale.z;
    m[9] = translation.x;
    m[10] = translation.y;
    m[11] = translation.z;
}

bool AffineMatrix::Inverse(const AffineMatrix& source)
{
    const float* s = source.m;
    // Full 3x3 determinant. Only an exact zero is refused; a nearly singular matrix is still
    // inverted.
    const float det = s[8] * (s[0] * s[4] - s[1] * s[3]) - s[5] * (s[0] * s[7] - s[1] * s[6]) +
                      s[2] * (s[3] * s[7] - s[4] * s[6]);
    if (det == 0.0f) {
        *this = source;
        return false;
    }
    const float inv = 1.0f / det;
    AffineMatrix r;
    // The adjugate divided by the determinant gives the inverse of the 3x3 part.
    r.m[0] = (s[4] * s[8] - s[7] * s[5]) * inv;
    r.m[1] = (s[7] * s[2] - s[1] * s[8]) * inv;
    r.m[2] = (s[1] * s[5] - s[2] * s[4]) * inv;
    r.m[3] = (s[6] * s[5] - s[3] * s[8]) * inv;
    r.m[4] = (s[0] * s[8] - s[6] * s[2]) * inv;
    r.m[5] = (s[3] * s[2] - s[0] * s[5]) * inv;
    r.m[6] = (s[3] * s[7] - s[4] * s[6]) * inv;
    r.m[7] = -(s[0] * s[7] - s[1] * s[6]) * inv;
    r.m[8] = (s[0] * s[4] - s[1] * s[3]) * inv;
    // The inverse translation is minus the inverted 3x3 part applied to the old translation. A
    // pure translation (1,2,3) gives (-1,-2,-3).
    r.m[9] = -(r.m[0] * s[9] + r.m[3] * s[10] + r.m[6] * s[11]);
    r.m[10] = -(r.m[1] * s[9] + r.m[4] * s[10] + r.m[7] * s[11]);
    r.m[11] = -(r.m[2] * s[9] + r.m[5] * s[10] + r.m[8] * s[11]);
    *this = r;
    return true;
}

void AffineMatrix::MultiplyRight(const AffineMatrix& other) { Multiply(*this, other, *this); }

void AffineMatrix::MultiplyLeft(const AffineMatrix& other) { Multiply(other, *this, *this); }

// Passing second as the left operand makes first the one applied first.
void AffineMatrix::SetProduct(const AffineMatrix& first, const AffineMatrix& second) { Multiply(second, first, *this); }

void AffineMatrix::InitFromMatrix4x4(const Matrix4x4& source)
{
    for (int row = 0; row < 4; ++row) {
        for (int c = 0; c < 3; ++c)
            m[3 * row + c] = source.m[4 * row + c];
    }
}

Vec3 AffineMatrix::TransformPoint(const Vec3& p) const
{
    return Vec3{m[0] * p.x + m[3] * p.y + m[6] * p.z + m[9], m[1] * p.x + m[4] * p.y + m[7] * p.z + m[10],
                m[2] * p.x + m[5] * p.y + m[8] * p.z + m[11]};
}

void AffineMatrix::TransformRect(Rect2D& rect) const
{
    const float corners[4][2] = {
        {rect.xMin, rect.yMin}, {rect.xMax, rect.yMin}, {rect.xMax, rect.yMax}, {rect.xMin, rect.yMax}};
    Rect2D bounds;
    for (int i = 0; i < 4; ++i) {
        // z is taken as 0, so only the x and y columns and the translation matter.
        const float x = m[0] * corners[i][0] + m[3] * corners[i][1] + m[9];
        const float y = m[1] * corners[i][0] + m[4] * corners[i][1] + m[10];
        if (i == 0) {
            // The first corner seeds the bounds that the other three corners widen.
            bounds = Rect2D{x, x, y, y};
            continue;
        }
        bounds.xMin = std::min(bounds.xMin, x);
        bounds.xMax = std::max(bounds.xMax, x);
        bounds.yMin = std::min(bounds.yMin, y);
        bounds.yMax = std::max(bounds.yMax, y);
    }
    rect = bounds;
}

// Computed in double precision and rounded back to float.
float FloatAtan2(float y, float x) { return float(std::atan2(double(y), double(x))); }
