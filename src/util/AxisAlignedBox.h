#pragma once
// Bounds of props and decks: min and max corners on each axis.

#include "util/Rect2D.h"
#include "util/Vec3.h"

struct AffineMatrix;
struct Matrix4x4;

struct AxisAlignedBox {
    Vec3 min;
    Vec3 max;

    // The rectangle at z = 0, its bounds taken as they are.
    static AxisAlignedBox OfRect(const Rect2D& rect)
    {
        return {{rect.xMin, rect.yMin, 0.0f}, {rect.xMax, rect.yMax, 0.0f}};
    }
    // Bounds of the parallelepiped spanned by three edges from an origin.
    void FromOriginAndEdges(const Vec3& origin, const Vec3& xEdge, const Vec3& yEdge, const Vec3& zEdge);
    void InsetByEpsilon();
    // Each minimum lowered to the other's, each maximum raised to the other's.
    void Grow(const AxisAlignedBox& other);
    void TransformAffine(const AffineMatrix& matrix);
    // Uses only the affine part: the result is not divided by w.
    void TransformMatrix(const Matrix4x4& matrix);
};
