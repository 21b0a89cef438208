#pragma once
// The graphics device's 4x4 matrix: 16 floats read as rows. Rows 0-2 are the
// images of the x, y and z axes, row 3 the translation (elements 12-14).
// Points are row vectors on the left, p' = p x M:
//   x' = x m0 + y m4 + z m8 + w m12, ..., w' = x m3 + y m7 + z m11 + w m15.
// In a product A x B, A is applied first. Matrices go to GL with transpose set.

struct AffineMatrix;
struct Rect2D;

struct Matrix4x4 {
    float m[16] = {};

    void MakeIdentity();
    void CopyFrom(const Matrix4x4& source) { *this = source; }
    // out = b x a: the transform that applies b, then a. out may be a or b.
    static void MultiplyInto(const Matrix4x4& a, const Matrix4x4& b, Matrix4x4& out);
    // This transform, then `next`: chains read in application order.
    Matrix4x4 Then(const Matrix4x4& next) const
    {
        Matrix4x4 out;
        MultiplyInto(next, *this, out);
        return out;
    }
    // Inverse by cofactors. A determinant of exactly 0 copies the source and
    // answers false. The source may be this matrix.
    bool InvertFrom(const Matrix4x4& source);
    // Exact comparison with the identity: -0 counts as 0.
    bool CheckIdentity() const;
    // Bitwise: 0 and -0 differ, equal NaN patterns are equal.
    static bool CompareBytes(const Matrix4x4& a, const Matrix4x4& b);
    void MakeTranslation2D(float x, float y);
    // m0 = cos, m1 = sin, m4 = -sin, m5 = cos: counter-clockwise for row vectors.
    static Matrix4x4 MakeRotationZ(float radians);
    // Projections to clip space, GL's depth range; n and f are the near and
    // far distances. Equal planes give infinities.
    void InitOrthographic(float xScale, float yScale, float n, float f);
    void InitPerspective(float xScale, float yScale, float n, float f);
    // Rows (a, b, 0, 0), (c, d, 0, 0), (0, 0, 1, 0), (tx, ty, 0, 1).
    void FromAffine2D(float a, float b, float c, float d, float tx, float ty);
    // The affine matrix's axes become rows 0-2 and its translation row 3.
    void FromAffine3D(const AffineMatrix& affine);
    // Replaces each of the four vectors v by v x this.
    void TransformVec4(float vectors[4][4]) const;
    // The lengths of the x, y and z axis rows (m0-m2, m4-m6, m8-m10).
    void GetAxisLengths(float& x, float& y, float& z) const;
    // The bounds of the rectangle's four corners moved in the plane z = 0
    // (rows 0, 1 and 3; no division by w).
    void TransformRect(Rect2D& rect) const;
};
