#include "util/ViewVolume.h"

#include <cmath>

#include "util/AffineMatrix.h"
#include "util/Matrix4x4.h"

namespace {

// Corners of the clip cube, near face (z = -1) first.
constexpr float kCubeCorners[8][3] = {
    {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}, {-1, -1, -1},
    {-1, 1, 1},  {1, 1, 1},  {1, -1, 1},  {-1, -1, 1},
};

// Three corners of each plane, indexed by PLANE_*, wound so that all normals
// point the same way through the volume's surface.
constexpr int kPlaneCorners[ViewVolume::PLANE_COUNT][3] = {
    {0, 4, 7}, {2, 6, 5}, {1, 5, 4}, {3, 7, 6}, {1, 0, 3}, {4, 5, 6},
};

// Each face's corners in order around it, and the corner its plane is taken at.
constexpr int kFaceCorners[ViewVolume::PLANE_COUNT][4] = {
    {0, 4, 7, 3}, {1, 5, 6, 2}, {0, 1, 5, 4}, {3, 7, 6, 2}, {0, 1, 2, 3}, {4, 5, 6, 7},
};
constexpr int kFaceReference[ViewVolume::PLANE_COUNT] = {0, 2, 0, 2, 0, 4};

constexpr int kCullOrder[ViewVolume::PLANE_COUNT] = {
    ViewVolume::PLANE_NEAR, ViewVolume::PLANE_FAR, ViewVolume::PLANE_LEFT,
    ViewVolume::PLANE_RIGHT, ViewVolume::PLANE_TOP, ViewVolume::PLANE_BOTTOM,
};

constexpr int kEdges[12][2] = {
    {0, 4}, {1, 5}, {2, 6}, {3, 7}, {0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4},
};

// A plane with the clip centre this far on its positive side is turned
// round; a length below the other counts as zero.
constexpr float kOutsideEpsilon = 0.000001f;
constexpr double kLengthEpsilon = 0.000001;

// A volume filling this much of its bounding box is culled by the box alone.
constexpr float kFillForPlanes = 0.95f;

Vec3 Difference(const Vec3& a, const Vec3& b)
{
    Vec3 d = a;
    return d.Subtract(b);
}

float Dot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vec3 Project(const float* m, const float (&p)[3])
{
    const float x = p[0], y = p[1], z = p[2];
    const float w = m[3] * x + m[7] * y + m[11] * z + m[15];
    return Vec3{(m[0] * x + m[4] * y + m[8] * z + m[12]) / w, (m[1] * x + m[5] * y + m[9] * z + m[13]) / w,
                (m[2] * x + m[6] * y + m[10] * z + m[14]) / w};
}

// The image of the clip cube's centre, which lies inside the volume. Like the
// corners it is divided by its w: undivided, a perspective volume away from
// the origin would have some planes turned the wrong way.
Vec3 ClipCentre(const float* m)
{
    const float w = m[15];
    if (w == 0.0f)
        return Vec3{m[12], m[13], m[14]};
    return Vec3{m[12] / w, m[13] / w, m[14] / w};
}

AxisAlignedBox BoundsOf(const Vec3 (&points)[8])
{
    AxisAlignedBox box{points[0], points[0]};
    for (const Vec3& p : points) {
        box.min = Vec3{std::fmin(box.min.x, p.x), std::fmin(box.min.y, p.y), std::fmin(box.min.z, p.z)};
        box.max = Vec3{std::fmax(box.max.x, p.x), std::fmax(box.max.y, p.y), std::fmax(box.max.z, p.z)};
    }
    return box;
}

Plane PlaneThrough(const Vec3& a, const Vec3& b, const Vec3& c)
{
    Vec3 n = Cross(Difference(b, a), Difference(c, a));
    const float length = std::sqrt(Dot(n, n));
    n = Vec3{n.x / length, n.y / length, n.z / length};
    return Plane{n, -Dot(n, a)};
}

void Flip(Plane& plane)
{
    plane.normal = Vec3{-plane.normal.x, -plane.normal.y, -plane.normal.z};
    plane.d = -plane.d;
}

double Distance(const Vec3& a, const Vec3& b)
{
    const Vec3 d = Difference(a, b);
    const double length = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
    return length < kLengthEpsilon ? 0.0 : length;
}

// Bretschneider's formula from the four sides and the two diagonals.
double QuadArea(const Vec3& q0, const Vec3& q1, const Vec3& q2, const Vec3& q3)
{
    const double a = Distance(q0, q1), b = Distance(q1, q2), c = Distance(q2, q3), d = Distance(q3, q0);
    const double p = Distance(q0, q2), q = Distance(q1, q3);
    const double s = (a + b + c + d) / 2.0;
    const double sides = a * c + b * d;
    return std::sqrt((s - a) * (s - b) * (s - c) * (s - d) - (sides + p * q) * (sides - p * q) / 4.0);
}

void IncludePoint(Rect2D& r, bool started, float x, float y)
{
    if (!started) {
        r = Rect2D{x, x, y, y};
        return;
    }
    r = Rect2D{std::fmin(r.xMin, x), std::fmax(r.xMax, x), std::fmin(r.yMin, y), std::fmax(r.yMax, y)};
}

bool Disjoint(const AxisAlignedBox& a, const AxisAlignedBox& b)
{
    return a.min.x > b.max.x || b.min.x > a.max.x || a.min.y > b.max.y || b.min.y > a.max.y ||
           a.min.z > b.max.z || b.min.z > a.max.z;
}

} // namespace

void ViewVolume::InitFromMatrix(const Matrix4x4& matrix)
{
    for (int i = 0; i < 8; ++i)
        corners[i] = Project(matrix.m, kCubeCorners[i]);
    bounds = BoundsOf(corners);

    const Vec3 inside = ClipCentre(matrix.m);
    for (int i = 0; i < PLANE_COUNT; ++i) {
        const int* k = kPlaneCorners[i];
        planes[i] = PlaneThrough(corners[k[0]], corners[k[1]], corners[k[2]]);
        if (Dot(planes[i].normal, inside) + planes[i].d >= kOutsideEpsilon)
            Flip(planes[i]);
    }

    const float boxVolume =
        (bounds.max.x - bounds.min.x) * (bounds.max.y - bounds.min.y) * (bounds.max.z - bounds.min.z);
    hasPlanes = float(ComputeVolume()) / boxVolume < kFillForPlanes;
}

// Divergence theorem over the six faces: with outward normals, a third of the
// sum of (n . p) x area.
double ViewVolume::ComputeVolume() const
{
    double sum = 0.0;
    for (int i = 0; i < PLANE_COUNT; ++i) {
        const int* f = kFaceCorners[i];
        const double area = QuadArea(corners[f[0]], corners[f[1]], corners[f[2]], corners[f[3]]);
        sum += double(Dot(planes[i].normal, corners[kFaceReference[i]])) * area;
    }
    return sum / 3.0;
}

bool ViewVolume::CullsBox(const AxisAlignedBox& box) const
{
    if (Disjoint(box, bounds))
        return true;
    if (!hasPlanes)
        return false;
    for (int plane : kCullOrder)
        if (BoxPlaneSide(box, planes[plane]) == 1)
            return true;
    return false;
}

bool ViewVolume::GetPlaneRect(const AffineMatrix& matrix, Rect2D& rect) const
{
    Vec3 mapped[8];
    for (int i = 0; i < 8; ++i)
        mapped[i] = matrix.TransformPoint(corners[i]);
    bool found = false;
    Rect2D r;
    for (const auto& edge : kEdges) {
        const Vec3& a = mapped[edge[0]];
        const Vec3& b = mapped[edge[1]];
        if (a.z == b.z)
            continue;
        const float t = -a.z / (b.z - a.z);
        if (!(t > 0.0f && t <= 1.0f))
            continue;
        IncludePoint(r, found, a.x + t * (b.x - a.x), a.y + t * (b.y - a.y));
        found = true;
    }
    if (found)
        rect = r;
    return found;
}
