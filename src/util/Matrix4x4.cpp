/*
 * Builds and applies the row-major 4x4 matrices described in the header. Constructors start from
 * the zero matrix that default initialization gives and set only the elements they need. Products,
 * inverses and transforms compute into a temporary or saved locals before writing, so a result may
 * overwrite an operand.
 */
#include "util/Matrix4x4.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "util/AffineMatrix.h"
#include "util/Rect2D.h"

void Matrix4x4::MakeIdentity()
{
    *this = Matrix4x4{};
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

// Row i of the result is b's row i times a: a sum of a's rows weighted by
// b's row, accumulated row by row as a 4-wide vector unit would.
void Matrix4x4::MultiplyInto(const Matrix4x4& a, const Matrix4x4& b, Matrix4x4& out)
{
    // The temporary lets out alias a or b; writing straight into out would change elements still
    // being read.
    Matrix4x4 result;
    for (int i = 0; i < 4; ++i) {
        const float* weights = &b.m[i * 4];
        float* row = &result.m[i * 4];
        for (int c = 0; c < 4; ++c) {
            // Computes result[i][c] as the sum over k of b[i][k] times a[k][c], which makes the
            // result b x a.
            row[c] = weights[0] * a.m[c] + weights[1] * a.m[4 + c];
            row[c] = row[c] + weights[2] * a.m[8 + c];
            row[c] = row[c] + weights[3] * a.m[12 + c];
        }
    }
    out = result;
}

bool Matrix4x4::InvertFrom(const Matrix4x4& source)
{
    const float* a = source.m;
    // 2x2 minors of rows 0-1 (s) and rows 2-3 (c).
    float s0 = a[0] * a[5] - a[1] * a[4];
    float s1 = a[0] * a[6] - a[2] * a[4];
    float s2 = a[0] * a[7] - a[3] * a[4];
    float s3 = a[1] * a[6] - a[2] * a[5];
    float s4 = a[1] * a[7] - a[3] * a[5];
    float s5 = a[2] * a[7] - a[3] * a[6];
    float c5 = a[10] * a[15] - a[11] * a[14];
    float c4 = a[9] * a[15] - a[11] * a[13];
    float c3 = a[9] * a[14] - a[10] * a[13];
    float c2 = a[8] * a[15] - a[11] * a[12];
    float c1 = a[8] * a[14] - a[10] * a[12];
    float c0 = a[8] * a[13] - a[9] * a[12];
    // A Laplace expansion along the split between rows 0-1 and rows 2-3. For the identity, s0 = c5
    // = 1 and every other minor is 0, so the determinant is 1.
    float determinant = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // Only an exact 0 is refused; a nearly singular matrix still inverts, with very large
    // elements.
    if (determinant == 0.0f) {
        *this = source;
        return false;
    }
    float k = 1.0f / determinant;
    Matrix4x4 inverse;
    float* b = inverse.m;
    b[0] = (a[5] * c5 - a[6] * c4 + a[7] * c3) * k;
    b[1] = (-a[1] * c5 + a[2] * c4 - a[3] * c3) * k;
    b[2] = (a[13] * s5 - a[14] * s4 + a[15] * s3) * k;
    b[3] = (-a[9] * s5 + a[10] * s4 - a[11] * s3) * k;
    b[4] = (-a[4] * c5 + a[6] * c2 - a[7] * c1) * k;
    b[5] = (a[0] * c5 - a[2] * c2 + a[3] * c1) * k;
    b[6] = (-a[12] * s5 + a[14] * s2 - a[15] * s1) * k;
    b[7] = (a[8] * s5 - a[10] * s2 + a[11] * s1) * k;
    b[8] = (a[4] * c4 - a[5] * c2 + a[7] * c0) * k;
    b[9] = (-a[0] * c4 + a[1] * c2 - a[3] * c0) * k;
    b[10] = (a[12] * s4 - a[13] * s2 + a[15] * s0) * k;
    b[11] = (-a[8] * s4 + a[9] * s2 - a[11] * s0) * k;
    b[12] = (-a[4] * c3 + a[5] * c1 - a[6] * c0) * k;
    b[13] = (a[0] * c3 - a[1] * c1 + a[2] * c0) * k;
    b[14] = (-a[12] * s3 + a[13] * s1 - a[14] * s0) * k;
    b[15] = (a[8] * s3 - a[9] * s1 + a[10] * s0) * k;
    *this = inverse;
    return true;
}

bool Matrix4x4::CheckIdentity() const
{
    for (int i = 0; i < 16; ++i) {
        float expected = i % 5 == 0 ? 1.0f : 0.0f;
        if (m[i] != expected)
            return false;
    }
    return true;
}

bool Matrix4x4::CompareBytes(const Matrix4x4& a, const Matrix4x4& b)
{
    return std::memcmp(a.m, b.m, sizeof a.m) == 0;
}

void Matrix4x4::MakeTranslation2D(float x, float y)
{
    MakeIdentity();
    m[12] = x;
    m[13] = y;
}

Matrix4x4 Matrix4x4::MakeRotationZ(float radians)
{
    Matrix4x4 rotation;
    float c = std::cos(radians), s = std::sin(radians);
    rotation.m[0] = c;
    rotation.m[1] = s;
    rotation.m[4] = -s;
    rotation.m[5] = c;
    rotation.m[10] = 1.0f;
    rotation.m[15] = 1.0f;
    return rotation;
}

void Matrix4x4::InitOrthographic(float xScale, float yScale, float n, float f)
{
    *this = Matrix4x4{};
    m[0] = xScale;
    m[5] = yScale;
    // With n = 1 and f = 3, m10 = -1 and m14 = -2, so eye-space z = -1 maps to -1 and z = -3 maps
    // to 1.
    m[10] = -2.0f / (f - n);
    m[14] = -(f + n) / (f - n);
    m[15] = 1.0f;
}

void Matrix4x4::InitPerspective(float xScale, float yScale, float n, float f)
{
    *this = Matrix4x4{};
    m[0] = xScale;
    m[5] = yScale;
    // Leaving m15 at 0 with m11 = -1 makes w' = -z. With n = 1 and f = 3, m10 = -2 and m14 = -3: z
    // = -1 gives depth -1/1 = -1, and z = -3 gives 3/3 = 1.
    m[10] = (n + f) / (n - f);
    m[11] = -1.0f;
    m[14] = 2.0f * n * f / (n - f);
}

void Matrix4x4::FromAffine2D(float a, float b, float c, float d, float tx, float ty)
{
    MakeIdentity();
    m[0] = a;
    m[1] = b;
    m[4] = c;
    m[5] = d;
    m[12] = tx;
    m[13] = ty;
}

void Matrix4x4::FromAffine3D(const AffineMatrix& affine)
{
    // Reads the affine matrix as four rows of three and sets column 3 to (0, 0, 0, 1).
    for (int row = 0; row < 4; ++row) {
        for (int c = 0; c < 3; ++c)
            m[row * 4 + c] = affine.m[row * 3 + c];
        m[row * 4 + 3] = row == 3 ? 1.0f : 0.0f;
    }
}

void Matrix4x4::TransformVec4(float vectors[4][4]) const
{
    for (int v = 0; v < 4; ++v) {
        // The components are saved first because every output element needs all four inputs while
        // the row is being overwritten.
        float x = vectors[v][0], y = vectors[v][1], z = vectors[v][2], w = vectors[v][3];
        for (int c = 0; c < 4; ++c)
            vectors[v][c] = x * m[c] + y * m[4 + c] + z * m[8 + c] + w * m[12 + c];
    }
}

void Matrix4x4::TransformRect(Rect2D& rect) const
{
    const float xs[4] = {rect.xMin, rect.xMax, rect.xMax, rect.xMin};
    const float ys[4] = {rect.yMin, rect.yMin, rect.yMax, rect.yMax};
    Rect2D out;
    // The first moved corner seeds the bounds. A quarter-turn rotation gives x' = -y and y' = x,
    // so the rectangle 0..2 by 0..1 has corners (0,0), (0,2), (-1,2) and (-1,0), with bounds x
    // -1..0 and y 0..2.
    for (int i = 0; i < 4; ++i) {
        const float x = m[0] * xs[i] + m[4] * ys[i] + m[12];
        const float y = m[1] * xs[i] + m[5] * ys[i] + m[13];
        out.xMin = i ? std::min(out.xMin, x) : x;
        out.xMax = i ? std::max(out.xMax, x) : x;
        out.yMin = i ? std::min(out.yMin, y) : y;
        out.yMax = i ? std::max(out.yMax, y) : y;
    }
    rect = out;
}
