#pragma once
// The scene's affine transform, stored by columns: the x axis (elements 0-2),
// the y axis (3-5), the z axis (6-8) and the translation (9-11). A point p maps
// to (m0 px + m3 py + m6 pz + m9, m1 px + m4 py + m7 pz + m10,
//     m2 px + m5 py + m8 pz + m11).
// Column vectors: in a product A x B, B is applied first.

#include "util/Rect2D.h"
#include "util/Vec3.h"

struct Matrix4x4;

struct AffineMatrix {
    float m[12] = {};

    static AffineMatrix Identity();

    // this = translation x Rz x Ry x Rx x scale; angles in radians.
    void ScaleRotateTranslate(const Vec3& scale, const Vec3& radians, const Vec3& translation);
    // A 3x3 part with a determinant of exactly 0 copies the source and
    // answers false. The source may be this matrix.
    bool Inverse(const AffineMatrix& source);
    // this = this x other: other applied first.
    void MultiplyRight(const AffineMatrix& other);
    // this = other x this: this applied first.
    void MultiplyLeft(const AffineMatrix& other);
    // this = second x first: first applied first. Either may be this matrix.
    void SetProduct(const AffineMatrix& first, const AffineMatrix& second);
    // Rows 0-3 of the 4x4 matrix without their fourth elements.
    void InitFromMatrix4x4(const Matrix4x4& source);

    Vec3 GetTranslation() const { return Vec3{m[9], m[10], m[11]}; }
    Vec3 TransformPoint(const Vec3& p) const;
    // The bounds of the rectangle's four corners mapped in the xy plane.
    void TransformRect(Rect2D& rect) const;
};

// atan2(y, x) taken in double precision.
float FloatAtan2(float y, float x);
