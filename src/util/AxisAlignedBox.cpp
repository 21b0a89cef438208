/*
 * Computes axis-aligned bounds from an origin and three edge vectors, and uses that to bound a box
 * after an affine or 4x4 transform, to shrink it slightly, or to merge it with another. Both
 * transforms reduce to FromOriginAndEdges: the image of the min corner plus the three transformed
 * axes, each scaled by the box's extent on that axis.
 */
#include "util/AxisAlignedBox.h"

#include <algorithm>
#include <initializer_list>

#include "util/AffineMatrix.h"
#include "util/Matrix4x4.h"

namespace {

constexpr float kInset = 0.0001f;

// Adds one edge component to whichever bound it moves: a negative one extends lo, any other
// extends hi. For edges (2,-1,0) and (0,3,0) from the origin, x spans 0..2 and y spans -1..3.
void Extend(float edge, float& lo, float& hi)
{
    if (edge < 0.0f)
        lo += edge;
    else
        hi += edge;
}

// Shrinks an axis by kInset on both sides; an axis thinner than twice kInset collapses to its
// midpoint, so min never ends up above max.
void InsetAxis(float& lo, float& hi)
{
    lo += kInset;
    hi -= kInset;
    if (lo > hi)
        lo = hi = (lo + hi) / 2.0f;
}

Vec3 Scaled(float x, float y, float z, float s)
{
    return Vec3{x * s, y * s, z * s};
}

} // namespace

void AxisAlignedBox::FromOriginAndEdges(const Vec3& origin, const Vec3& xEdge, const Vec3& yEdge, const Vec3& zEdge)
{
    min = origin;
    max = origin;
    for (const Vec3* edge : {&xEdge, &yEdge, &zEdge}) {
        Extend(edge->x, min.x, max.x);
        Extend(edge->y, min.y, max.y);
        Extend(edge->z, min.z, max.z);
    }
}

void AxisAlignedBox::InsetByEpsilon()
{
    InsetAxis(min.x, max.x);
    InsetAxis(min.y, max.y);
    InsetAxis(min.z, max.z);
}

// The image of a box is the parallelepiped spanned from the image of its min
// corner by the matrix's axes scaled by the box's extents; its bounds are exact.
void AxisAlignedBox::TransformAffine(const AffineMatrix& matrix)
{
    const float* m = matrix.m;
    FromOriginAndEdges(matrix.TransformPoint(min), Scaled(m[0], m[1], m[2], max.x - min.x),
                       Scaled(m[3], m[4], m[5], max.y - min.y), Scaled(m[6], m[7], m[8], max.z - min.z));
}

void AxisAlignedBox::TransformMatrix(const Matrix4x4& matrix)
{
    // Reads the matrix as columns of four, with the translation in m[12..14], and transforms the
    // min corner without dividing by w.
    const float* m = matrix.m;
    const Vec3 origin{m[0] * min.x + m[4] * min.y + m[8] * min.z + m[12],
                      m[1] * min.x + m[5] * min.y + m[9] * min.z + m[13],
                      m[2] * min.x + m[6] * min.y + m[10] * min.z + m[14]};
    FromOriginAndEdges(origin, Scaled(m[0], m[1], m[2], max.x - min.x), Scaled(m[4], m[5], m[6], max.y - min.y),
                       Scaled(m[8], m[9], m[10], max.z - min.z));
}

void AxisAlignedBox::Grow(const AxisAlignedBox& other)
{
    for (auto axis : {&Vec3::x, &Vec3::y, &Vec3::z}) {
        min.*axis = std::min(min.*axis, other.min.*axis);
        max.*axis = std::max(max.*axis, other.max.*axis);
    }
}
