#pragma once
// The frustum of a camera: its corners, their bounding box and, for volumes
// that fill their box poorly, six planes with the inside on the negative side.
// A prop is culled by the box first and by the planes only when needed.

#include "util/AxisAlignedBox.h"
#include "util/Plane.h"
#include "util/Rect2D.h"
#include "util/Vec3.h"

struct AffineMatrix;
struct Matrix4x4;

struct ViewVolume {
    enum { PLANE_LEFT, PLANE_RIGHT, PLANE_TOP, PLANE_BOTTOM, PLANE_NEAR, PLANE_FAR, PLANE_COUNT };

    // Zeroed until InitFromMatrix; corners 0-3 are the near face, 4-7 the far
    // face, each face going top-left, top-right, bottom-right, bottom-left.
    AxisAlignedBox bounds;
    Vec3 corners[8];
    Plane planes[PLANE_COUNT];
    bool hasPlanes = false;

    void InitFromMatrix(const Matrix4x4& inverseViewProjection);
    bool CullsBox(const AxisAlignedBox& box) const;
    // The bounds of the volume's section by the plane z = 0 of the space the
    // matrix maps into; the rectangle is left alone when there is none.
    bool GetPlaneRect(const AffineMatrix& matrix, Rect2D& rect) const;
    double ComputeVolume() const;
};
