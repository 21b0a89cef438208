/*
 * Tests the geometry helpers: building, insetting and transforming axis-aligned boxes, box-plane
 * sides, view volumes made from inverse camera matrices, quaternion Euler conversion and slerp,
 * ease curves, point-in-quad, and a cosine computed by way of sine. Expected transformed bounds
 * come from CornerBounds, which maps all eight corners by hand. Camera matrices are built and
 * inverted in double with the small row-vector M4 helpers and only then rounded to float. The
 * ViewVolume tests then check bounds, corners, volume, plane signs and culling.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>

#include "util/AffineMatrix.h"
#include "util/AxisAlignedBox.h"
#include "util/EaseCurve.h"
#include "util/Geometry.h"
#include "util/Matrix4x4.h"
#include "util/Plane.h"
#include "util/Quaternion.h"
#include "util/ViewVolume.h"

namespace {

// The float nearest pi; the sine test relies on it lying just above pi.
constexpr float kPi = 3.1415927f;

AxisAlignedBox Box(float x0, float y0, float z0, float x1, float y1, float z1)
{
    return AxisAlignedBox{Vec3{x0, y0, z0}, Vec3{x1, y1, z1}};
}

// A box of half size h around (x, y, z).
AxisAlignedBox BoxAround(float x, float y, float z, float h)
{
    return Box(x - h, y - h, z - h, x + h, y + h, z + h);
}

void ExpectBoxNear(const AxisAlignedBox& got, const AxisAlignedBox& want, float tolerance)
{
    EXPECT_NEAR(got.min.x, want.min.x, tolerance);
    EXPECT_NEAR(got.min.y, want.min.y, tolerance);
    EXPECT_NEAR(got.min.z, want.min.z, tolerance);
    EXPECT_NEAR(got.max.x, want.max.x, tolerance);
    EXPECT_NEAR(got.max.y, want.max.y, tolerance);
    EXPECT_NEAR(got.max.z, want.max.z, tolerance);
}

// Row-vector 4x4 algebra in double, to build the test cameras.
struct M4 {
    double e[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

// A plain row-by-column product; with row vectors, Times(a, b) applies a first and then b.
M4 Times(const M4& a, const M4& b)
{
    M4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double s = 0;
            for (int k = 0; k < 4; ++k)
                s += a.e[4 * r + k] * b.e[4 * k + c];
            out.e[4 * r + c] = s;
        }
    return out;
}

// Gauss-Jordan elimination with partial pivoting. For each column, the row with the largest
// absolute entry is swapped into place, that row is scaled so the pivot is 1, and the column is
// cleared from every other row. The same steps applied to inv turn the identity into the inverse.
M4 Inverse(M4 a)
{
    M4 inv;
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a.e[4 * r + col]) > std::fabs(a.e[4 * pivot + col]))
                pivot = r;
        for (int c = 0; c < 4; ++c) {
            std::swap(a.e[4 * col + c], a.e[4 * pivot + c]);
            std::swap(inv.e[4 * col + c], inv.e[4 * pivot + c]);
        }
        const double p = a.e[4 * col + col];
        for (int c = 0; c < 4; ++c) {
            a.e[4 * col + c] /= p;
            inv.e[4 * col + c] /= p;
        }
        for (int r = 0; r < 4; ++r) {
            if (r == col)
                continue;
            const double f = a.e[4 * r + col];
            for (int c = 0; c < 4; ++c) {
                a.e[4 * r + c] -= f * a.e[4 * col + c];
                inv.e[4 * r + c] -= f * inv.e[4 * col + c];
            }
        }
    }
    return inv;
}

Matrix4x4 ToFloat(const M4& a)
{
    Matrix4x4 m;
    for (int i = 0; i < 16; ++i)
        m.m[i] = float(a.e[i]);
    return m;
}

M4 Translation(double x, double y, double z)
{
    M4 t;
    t.e[12] = x;
    t.e[13] = y;
    t.e[14] = z;
    return t;
}

// A camera at eye looking down -z with a 90 degree field of view, aspect 1,
// near 1 and far 100: the inverse of view x projection.
Matrix4x4 InversePerspectiveAt(double x, double y, double z)
{
    // A diagonal of 1 on x and y gives the 90 degree view with aspect 1. e[11] = -1 makes w = -z,
    // and e[10] = -101/99 with e[14] = -200/99 send z = -1 to depth -1 and z = -100 to depth 1.
    // The view translation is applied before the projection.
    const double n = 1, f = 100;
    M4 p;
    p.e[10] = (n + f) / (n - f);
    p.e[11] = -1;
    p.e[14] = 2 * n * f / (n - f);
    p.e[15] = 0;
    return ToFloat(Inverse(Times(Translation(-x, -y, -z), p)));
}

// Clip space onto x in [cx - 10, cx + 10], y in [cy - 5, cy + 5], z in
// [-100, -1], turned by angle about the z axis.
Matrix4x4 InverseOrthographic(float cx, float cy, float angleDegrees = 0)
{
    // Built directly as an inverse. Clip x of ±1 goes to cx ± 10 and clip y to cy ± 5, both turned
    // by the angle. Clip z maps by -49.5z - 50.5, so -1 gives -1 and 1 gives -100.
    const double a = angleDegrees * 3.14159265358979323846 / 180.0;
    M4 m;
    m.e[0] = 10 * std::cos(a);
    m.e[1] = 10 * std::sin(a);
    m.e[4] = -5 * std::sin(a);
    m.e[5] = 5 * std::cos(a);
    m.e[10] = -49.5;
    m.e[12] = cx;
    m.e[13] = cy;
    m.e[14] = -50.5;
    return ToFloat(m);
}

// Nine linear terms come first, then the translation in m[9] to m[11]. A point's x maps as m[0]x +
// m[3]y + m[6]z + m[9], and likewise for y and z.
AffineMatrix AffineTranslation(float x, float y, float z)
{
    return AffineMatrix{{1, 0, 0, 0, 1, 0, 0, 0, 1, x, y, z}};
}

// Negative edge components lower min and positive ones raise max. On x, the origin 1 with edges 2
// and -3 gives -2 to 3; on z, 3 with an edge of -5 gives -2 to 3.
TEST(AxisAlignedBox, FromOriginAndEdgesSendsNegativeComponentsToMin)
{
    AxisAlignedBox box;
    box.FromOriginAndEdges(Vec3{1, 2, 3}, Vec3{2, -1, 0}, Vec3{-3, 4, 0}, Vec3{0, 0, -5});
    ExpectBoxNear(box, Box(-2, 1, -2, 3, 6, 3), 0);
}

TEST(AxisAlignedBox, InsetByEpsilonCollapsesThinAxesOntoTheirCentre)
{
    struct Row {
        AxisAlignedBox in, want;
    };
    // Each face moves in by 0.0001. An axis thinner than twice that collapses to its midpoint, so
    // z from 4 to 4.0001 becomes 4.00005 at both ends.
    const Row rows[] = {
        {Box(1, 1, 1, 3, 3, 3), Box(1.0001f, 1.0001f, 1.0001f, 2.9999f, 2.9999f, 2.9999f)},
        {Box(0, 0, 0, 0, 0, 0), Box(0, 0, 0, 0, 0, 0)},
        {Box(5, -7, 2, 5, -7, 2), Box(5, -7, 2, 5, -7, 2)},
        // Only the thin axis collapses.
        {Box(0, 0, 4, 1, 1, 4.0001f), Box(0.0001f, 0.0001f, 4.00005f, 0.9999f, 0.9999f, 4.00005f)},
    };
    for (const Row& row : rows) {
        AxisAlignedBox box = row.in;
        box.InsetByEpsilon();
        ExpectBoxNear(box, row.want, 1e-6f);
        EXPECT_LE(box.min.x, box.max.x);
        EXPECT_LE(box.min.z, box.max.z);
    }
}

// The exact bounds, by brute force over the eight mapped corners.
template <typename Map>
AxisAlignedBox CornerBounds(const AxisAlignedBox& b, Map map)
{
    AxisAlignedBox out{map(b.min), map(b.min)};
    for (int i = 0; i < 8; ++i) {
        const Vec3 c = map(Vec3{i & 1 ? b.max.x : b.min.x, i & 2 ? b.max.y : b.min.y, i & 4 ? b.max.z : b.min.z});
        out.min = Vec3{std::fmin(out.min.x, c.x), std::fmin(out.min.y, c.y), std::fmin(out.min.z, c.z)};
        out.max = Vec3{std::fmax(out.max.x, c.x), std::fmax(out.max.y, c.y), std::fmax(out.max.z, c.z)};
    }
    return out;
}

TEST(AxisAlignedBox, TransformAffineGivesTheBoundsOfTheImage)
{
    const AxisAlignedBox box = Box(-1, 2, 0.5f, 3, 4, 1.5f);
    // A translation, a rotation with a mirror and a shear, and a scale whose negative terms swap
    // min and max.
    const AffineMatrix matrices[] = {
        AffineTranslation(10, -20, 30),
        // 30 degrees about z, a mirror in y, a shear of z into x.
        AffineMatrix{{0.8660254f, 0.5f, 0, 0.5f, -0.8660254f, 0, 2, 0, 1, 1, 1, 1}},
        AffineMatrix{{-2, 0, 0, 0, 3, 0, 0, 0, -0.5f, 0, 0, 0}},
    };
    for (const AffineMatrix& a : matrices) {
        const float* m = a.m;
        AxisAlignedBox got = box;
        got.TransformAffine(a);
        ExpectBoxNear(got, CornerBounds(box, [m](const Vec3& p) {
                          return Vec3{m[0] * p.x + m[3] * p.y + m[6] * p.z + m[9],
                                      m[1] * p.x + m[4] * p.y + m[7] * p.z + m[10],
                                      m[2] * p.x + m[5] * p.y + m[8] * p.z + m[11]};
                      }),
                      1e-5f);
    }
}

TEST(AxisAlignedBox, TransformMatrixIgnoresTheProjectiveColumn)
{
    const AxisAlignedBox box = Box(-1, 2, 0.5f, 3, 4, 1.5f);
    // The translation is in m[12] to m[14], while m[3], m[7], m[11] and m[15] are never read, so
    // there is no divide by w. By hand, x' = -2y + 5 over y in 2..4 gives -3..1, y' = x + 6 gives
    // 5..9, and z' = z + 7 gives 7.5..8.5.
    Matrix4x4 mat{{0, 1, 0, 0.25f, -2, 0, 0, 0.5f, 0, 0, 1, 2, 5, 6, 7, 4}};
    const float* m = mat.m;
    AxisAlignedBox got = box;
    got.TransformMatrix(mat);
    ExpectBoxNear(got, CornerBounds(box, [m](const Vec3& p) {
                      return Vec3{m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
                                  m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                                  m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
                  }),
                  1e-5f);
    ExpectBoxNear(got, Box(-3, 5, 7.5f, 1, 9, 8.5f), 1e-6f);
}

TEST(BoxPlaneSide, ReportsWhichSideTheBoxIsOn)
{
    const Plane xPlane{Vec3{1, 0, 0}, 0};
    const Plane tilted{Vec3{0.6f, 0.8f, 0}, -10};
    struct Row {
        AxisAlignedBox box;
        const Plane* plane;
        int side;
    };
    // 1 means the box lies wholly on the positive side, -1 wholly on the negative side, and 0
    // crossing or touching. For the tilted plane, centre (6, 8) gives 3.6 + 6.4 - 10 = 0, so it
    // crosses. Centre (12, 16) gives 10, and a box of half size 1 reaches at most 1.4 towards the
    // plane, so it stays on side 1.
    const Row rows[] = {
        {Box(1, -5, -5, 2, 5, 5), &xPlane, 1},
        {Box(-2, -5, -5, -1, 5, 5), &xPlane, -1},
        {Box(-1, 0, 0, 1, 1, 1), &xPlane, 0},
        // Touching the plane is crossing it.
        {Box(0, 0, 0, 1, 1, 1), &xPlane, 0},
        // A point this close to the plane lies on it.
        {Box(5e-7f, 0, 0, 5e-7f, 0, 0), &xPlane, 0},
        {Box(2e-6f, 0, 0, 2e-6f, 0, 0), &xPlane, 1},
        {BoxAround(6, 8, 0, 1), &tilted, 0},
        {BoxAround(12, 16, 0, 1), &tilted, 1},
        {BoxAround(0, 0, 50, 1), &tilted, -1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(BoxPlaneSide(row.box, *row.plane), row.side) << row.box.min.x << " " << row.box.min.y;
}

// A default volume has a zero box and no planes, so it culls a box away from the origin and keeps
// one around it.
TEST(ViewVolume, StartsZeroed)
{
    const ViewVolume v;
    ExpectBoxNear(v.bounds, Box(0, 0, 0, 0, 0, 0), 0);
    EXPECT_FALSE(v.hasPlanes);
    EXPECT_TRUE(v.CullsBox(BoxAround(5, 5, 5, 1)));
    EXPECT_FALSE(v.CullsBox(BoxAround(0, 0, 0, 1)));
}

// With no rotation, the bounding box is the volume itself, 20 by 10 by 99 = 19800, so no planes
// are needed.
TEST(ViewVolume, UnrotatedOrthographicVolumeIsCulledByItsBoxAlone)
{
    ViewVolume v;
    v.InitFromMatrix(InverseOrthographic(100, 200));
    EXPECT_FALSE(v.hasPlanes);
    ExpectBoxNear(v.bounds, Box(90, 195, -100, 110, 205, -1), 1e-4f);
    // Corner 0 is the near top-left, corner 6 the far bottom-right.
    EXPECT_NEAR(v.corners[0].x, 90, 1e-4f);
    EXPECT_NEAR(v.corners[0].y, 205, 1e-4f);
    EXPECT_NEAR(v.corners[0].z, -1, 1e-4f);
    EXPECT_NEAR(v.corners[6].x, 110, 1e-4f);
    EXPECT_NEAR(v.corners[6].y, 195, 1e-4f);
    EXPECT_NEAR(v.corners[6].z, -100, 1e-4f);
    EXPECT_NEAR(v.ComputeVolume(), 20.0 * 10.0 * 99.0, 0.05);
}

// Culling here rests on the bounding box alone. A box touching a face is kept, one 0.01 beyond is
// culled, and one enclosing the whole volume is kept.
TEST(ViewVolume, CullsOnlyBoxesBeyondTheBoundingBox)
{
    ViewVolume v;
    v.InitFromMatrix(InverseOrthographic(0, 0));
    const AxisAlignedBox b = v.bounds;
    struct Row {
        AxisAlignedBox box;
        bool culled;
    };
    const Row rows[] = {
        {BoxAround(0, 0, -50, 1), false},
        // Touching a face of the bounding box on each axis.
        {Box(b.max.x, 0, -50, b.max.x + 1, 1, -49), false},
        {Box(b.min.x - 1, 0, -50, b.min.x, 1, -49), false},
        {Box(0, b.max.y, -50, 1, b.max.y + 1, -49), false},
        {Box(0, 0, b.max.z, 1, 1, b.max.z + 1), false},
        {Box(0, 0, b.min.z - 1, 1, 1, b.min.z), false},
        // Just beyond.
        {Box(b.max.x + 0.01f, 0, -50, b.max.x + 1, 1, -49), true},
        {Box(0, b.min.y - 1, -50, 1, b.min.y - 0.01f, -49), true},
        {Box(0, 0, b.max.z + 0.01f, 1, 1, b.max.z + 1), true},
        // Containing the whole volume.
        {Box(-1000, -1000, -1000, 1000, 1000, 1000), false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(v.CullsBox(row.box), row.culled) << row.box.min.x << " " << row.box.min.y << " " << row.box.min.z;
}

TEST(ViewVolume, RotatedOrthographicVolumeUsesItsPlanes)
{
    ViewVolume v;
    v.InitFromMatrix(InverseOrthographic(0, 0, 45));
    EXPECT_TRUE(v.hasPlanes);
    EXPECT_NEAR(v.ComputeVolume(), 20.0 * 10.0 * 99.0, 0.05);
    EXPECT_FALSE(v.CullsBox(BoxAround(0, 0, -50, 1)));
    // Inside the bounding box's corner but outside the turned rectangle.
    EXPECT_TRUE(v.CullsBox(BoxAround(9, -9, -50, 0.5f)));
    EXPECT_FALSE(v.CullsBox(BoxAround(6, 6, -50, 0.5f)));
}

// The inside of every plane is its negative side, whatever the camera's place.
TEST(ViewVolume, PerspectiveVolumeCullsByPlanesWhereverTheCameraIs)
{
    // Eyes far from the origin check that plane signs do not depend on the camera's position.
    const Vec3 eyes[] = {{0, 0, 0}, {1000, 0, 0}, {-300, 250, 40}, {0, 0, 5000}};
    for (const Vec3& eye : eyes) {
        SCOPED_TRACE(testing::Message() << "eye " << eye.x << " " << eye.y << " " << eye.z);
        ViewVolume v;
        v.InitFromMatrix(InversePerspectiveAt(eye.x, eye.y, eye.z));
        EXPECT_TRUE(v.hasPlanes);
        // At depth 100 the 90 degree view reaches ±100. The box therefore spans eye ± 100 on x and
        // y, and on z runs from 100 below the eye to 1 below it.
        ExpectBoxNear(v.bounds, Box(eye.x - 100, eye.y - 100, eye.z - 100, eye.x + 100, eye.y + 100, eye.z - 1),
                      0.01f);
        // Frustum of half-widths 1 and 100 over a depth of 99.
        EXPECT_NEAR(v.ComputeVolume(), 99.0 / 3.0 * (4.0 + 40000.0 + 400.0), 1333332.0 * 1e-4);

        const Vec3 centre{eye.x, eye.y, eye.z - 50};
        for (const Plane& p : v.planes)
            EXPECT_LT(p.normal.x * centre.x + p.normal.y * centre.y + p.normal.z * centre.z + p.d, 0);

        struct Row {
            float dx, dy, dz, half;
            bool culled;
        };
        // At depth 50 the side planes stand at ±50, so offsets of 45 are inside, 60 outside and 50
        // straddling. At depth 90 they stand at ±90, so (95, 95) is outside even though it lies
        // inside the box's ±100.
        const Row rows[] = {
            {0, 0, -50, 1, false},
            {45, 0, -50, 1, false},
            {0, -45, -50, 1, false},
            {0, 0, -99, 0.5f, false},
            // Inside the bounding box, outside a side plane.
            {60, 0, -50, 1, true},
            {-60, 0, -50, 1, true},
            {0, 60, -50, 1, true},
            {0, -60, -50, 1, true},
            {95, 95, -90, 1, true},
            // Straddling a side plane.
            {50, 0, -50, 1, false},
            // Behind the eye and beyond the far face.
            {0, 0, 5, 1, true},
            {0, 0, -150, 1, true},
        };
        for (const Row& row : rows)
            EXPECT_EQ(v.CullsBox(BoxAround(eye.x + row.dx, eye.y + row.dy, eye.z + row.dz, row.half)), row.culled)
                << row.dx << " " << row.dy << " " << row.dz;
    }
}

// The volume is mapped by the matrix, and the rectangle is where it crosses z = 0. A z shift of 50
// moves z from -100..-1 to -50..49, giving the full x and y extents. Doubling x and shifting it by
// -100 turns 90..110 into 80..120. Shifts of 0 and 200 leave the whole volume on one side, and the
// rectangle stays untouched.
TEST(ViewVolume, GetPlaneRectFindsTheSectionByZZero)
{
    ViewVolume v;
    v.InitFromMatrix(InverseOrthographic(100, 200));
    const Rect2D untouched{-7, -7, -7, -7};
    struct Row {
        AffineMatrix matrix;
        bool found;
        Rect2D rect;
    };
    const Row rows[] = {
        {AffineTranslation(0, 0, 50), true, {90, 110, 195, 205}},
        {AffineMatrix{{2, 0, 0, 0, 1, 0, 0, 0, 1, -100, 0, 50}}, true, {80, 120, 195, 205}},
        // The whole volume on one side.
        {AffineTranslation(0, 0, 0), false, untouched},
        {AffineTranslation(0, 0, 200), false, untouched},
        // An edge crossing at its far end counts, one leaving from its near end does not.
        {AffineTranslation(0, 0, 100), true, {90, 110, 195, 205}},
        {AffineTranslation(0, 0, 1), false, untouched},
    };
    for (const Row& row : rows) {
        Rect2D rect = untouched;
        EXPECT_EQ(v.GetPlaneRect(row.matrix, rect), row.found);
        EXPECT_NEAR(rect.xMin, row.rect.xMin, 1e-3f);
        EXPECT_NEAR(rect.xMax, row.rect.xMax, 1e-3f);
        EXPECT_NEAR(rect.yMin, row.rect.yMin, 1e-3f);
        EXPECT_NEAR(rect.yMax, row.rect.yMax, 1e-3f);
    }
}

TEST(Quaternion, FromEulerDegreesTurnsAboutTheNamedAxes)
{
    const float h = std::sqrt(0.5f);
    struct Row {
        float heading, attitude, bank;
        Quaternion want;
    };
    // Quaternions are stored as w, x, y, z. Heading turns about y, attitude about z and bank about
    // x. 360 degrees of heading gives w = cos 180 = -1: the same rotation, with its sign kept
    // rather than made positive.
    const Row rows[] = {
        {0, 0, 0, {1, 0, 0, 0}},
        {90, 0, 0, {h, 0, h, 0}},
        {0, 90, 0, {h, 0, 0, h}},
        {0, 0, 90, {h, h, 0, 0}},
        {360, 0, 0, {-1, 0, 0, 0}},
        {-90, 0, 0, {h, 0, -h, 0}},
    };
    for (const Row& row : rows) {
        Quaternion q;
        q.FromEulerDegrees(row.heading, row.attitude, row.bank);
        EXPECT_NEAR(q.w, row.want.w, 1e-6f) << row.heading << " " << row.attitude << " " << row.bank;
        EXPECT_NEAR(q.x, row.want.x, 1e-6f);
        EXPECT_NEAR(q.y, row.want.y, 1e-6f);
        EXPECT_NEAR(q.z, row.want.z, 1e-6f);
    }
}

TEST(Quaternion, EulerAnglesSurviveARoundTrip)
{
    // Includes an attitude of -80 and headings and banks near ±180, all within 2e-3 degrees.
    const float angles[][3] = {{30, 20, 10}, {-120, 45, 170}, {179, -80, -179}, {0, 0, 45}, {90, 0, 0}};
    for (const auto& a : angles) {
        Quaternion q;
        q.FromEulerDegrees(a[0], a[1], a[2]);
        float heading, attitude, bank;
        q.ToEulerDegrees(heading, attitude, bank);
        EXPECT_NEAR(heading, a[0], 2e-3f);
        EXPECT_NEAR(attitude, a[1], 2e-3f);
        EXPECT_NEAR(bank, a[2], 2e-3f);
    }
}

TEST(Quaternion, ToEulerDegreesSnapsTinyTermsAndClampsTheSine)
{
    float heading, attitude, bank;
    // Off by 1e-6 in y: heading would be about 1e-4 degrees without the snap.
    Quaternion{1, 0, 1e-6f, 0}.ToEulerDegrees(heading, attitude, bank);
    EXPECT_EQ(heading, 0.0f);
    EXPECT_EQ(bank, 0.0f);
    // Not quite unit: 2 w z is above 1, and the attitude stays 90 rather than NaN.
    Quaternion{0.7072f, 0, 0, 0.7072f}.ToEulerDegrees(heading, attitude, bank);
    EXPECT_FLOAT_EQ(attitude, 90.0f);
    Quaternion{0.7072f, 0, 0, -0.7072f}.ToEulerDegrees(heading, attitude, bank);
    EXPECT_FLOAT_EQ(attitude, -90.0f);
}

TEST(Quaternion, SlerpFollowsTheArcBetweenItsEnds)
{
    Quaternion a, b, out;
    a.FromEulerDegrees(10, 20, 30);
    b = a;
    Quaternion::Slerp(out, 0.7f, a, b);
    // Equal ends must give a bit-identical result.
    EXPECT_EQ(std::memcmp(&out, &a, sizeof out), 0);

    const Quaternion identity;
    Quaternion quarter;
    quarter.FromEulerDegrees(90, 0, 0);
    struct Row {
        float t, headingDegrees;
    };
    // Heading h gives w = cos(h / 2) and y = sin(h / 2). t = 2 runs past the end of the arc, to
    // 180 degrees.
    const Row rows[] = {{0, 0}, {0.5f, 45}, {1, 90}, {0.25f, 22.5f}, {2, 180}};
    for (const Row& row : rows) {
        Quaternion::Slerp(out, row.t, identity, quarter);
        const float half = row.headingDegrees * kPi / 360.0f;
        EXPECT_NEAR(out.w, std::cos(half), 1e-6f) << row.t;
        EXPECT_NEAR(out.y, std::sin(half), 1e-6f) << row.t;
        EXPECT_EQ(out.x, 0.0f);
        EXPECT_EQ(out.z, 0.0f);
    }

    // Output may alias an input.
    out = identity;
    Quaternion::Slerp(out, 0.5f, out, quarter);
    EXPECT_NEAR(out.y, std::sin(kPi / 8), 1e-6f);
}

TEST(Quaternion, SlerpWithANegativeDotGoesTheLongWay)
{
    // 200 degrees of heading: the dot with the identity is cos 100 degrees.
    Quaternion far;
    far.FromEulerDegrees(200, 0, 0);
    Quaternion out;
    // There is no sign flip towards the shorter arc, so half way is heading 100, with a half angle
    // of 50 degrees.
    Quaternion::Slerp(out, 0.5f, Quaternion{}, far);
    EXPECT_NEAR(out.w, std::cos(50 * kPi / 180), 1e-6f);
    EXPECT_NEAR(out.y, std::sin(50 * kPi / 180), 1e-6f);
}

TEST(Quaternion, SlerpOfOppositeRotationsStaysFinite)
{
    // Each squared component rounds up: the dot of q with -q is below -1.
    const float c = 0.7071068f;
    const Quaternion q{c, c, 0, 0};
    ASSERT_LT(-(c * c + c * c), -1.0f);
    Quaternion out;
    Quaternion::Slerp(out, 0.25f, q, Quaternion{-c, -c, 0, 0});
    EXPECT_FALSE(std::isnan(out.w));
    EXPECT_FALSE(std::isnan(out.x));
}

TEST(EaseCurve, CurvesHaveTheirShapes)
{
    using namespace EaseType;
    struct Row {
        uint32_t type;
        float t, want;
    };
    // Quarter steps keep every power exact in floats.
    const Row rows[] = {
        {EASE_IN, 0, 0}, {EASE_IN, 0.25f, 1 - 0.31640625f}, {EASE_IN, 1, 1},
        {EASE_OUT, 0.5f, 0.0625f}, {EASE_OUT, 1, 1},
        {FLAT, 0, 0}, {FLAT, 0.999f, 0}, {FLAT, 1, 1}, {FLAT, 7, 1},
        {LINEAR, 0.3f, 0.3f}, {LINEAR, -2, -2},
        {SHARP_EASE_IN, 0.5f, 1 - 1.0f / 256}, {SHARP_EASE_IN, 1, 1},
        {SHARP_EASE_OUT, 0.5f, 1.0f / 64}, {SHARP_EASE_OUT, 1, 1},
        {SHARP_SMOOTH, 0.25f, 1.0f / 128}, {SHARP_SMOOTH, 0.5f, 0.5f}, {SHARP_SMOOTH, 0.75f, 1 - 1.0f / 128},
        {SMOOTH, 0.25f, 1.0f / 32}, {SMOOTH, 0.5f, 0.5f}, {SMOOTH, 0.75f, 1 - 1.0f / 32}, {SMOOTH, 1, 1},
        {SOFT_EASE_IN, 0.5f, 0.75f}, {SOFT_EASE_IN, 2, 0},
        {SOFT_EASE_OUT, 0.5f, 0.25f}, {SOFT_EASE_OUT, -1, 1},
        {SOFT_SMOOTH, 0.25f, 0.125f}, {SOFT_SMOOTH, 0.5f, 0.5f}, {SOFT_SMOOTH, 0.75f, 0.875f},
        // Values outside 0..1 are not clamped.
        {EASE_OUT, 2, 16}, {SMOOTH, 2, -7},
        // Unknown types give 0 rather than reading past the curves.
        {11, 0.5f, 0}, {0xFFFFFFFF, 0.5f, 0},
    };
    // The rows fit EASE_OUT as t to the fourth and EASE_IN as 1 - (1 - t) to the fourth. SMOOTH
    // fits 8t to the fourth below one half and 1 - 8(1 - t) to the fourth above, so t = 2 gives 1
    // - 8 = -7. Every result is compared exactly.
    for (const Row& row : rows)
        EXPECT_EQ(EaseCurveValue(row.type, row.t), row.want) << "type " << row.type << " t " << row.t;
}

TEST(EaseCurve, InterpolateBetweenTwoValues)
{
    using namespace EaseType;
    struct Row {
        uint32_t type;
        float from, to, t, want;
    };
    // Results are from + (to - from) x curve. FLAT returns the endpoints themselves, and an
    // unknown type returns from.
    const Row rows[] = {
        {LINEAR, 10, 20, 0.5f, 15},
        {SOFT_EASE_OUT, 10, 20, 0.5f, 12.5f},
        {SMOOTH, -4, 4, 0.5f, 0},
        // FLAT is exact: 0.1 + (0.3 - 0.1) x 1 would not give 0.3.
        {FLAT, 0.1f, 0.3f, 0.999f, 0.1f},
        {FLAT, 0.1f, 0.3f, 1, 0.3f},
        {11, 5, 9, 0.5f, 5},
        {0xFFFFFFFF, 5, 9, 1, 5},
    };
    for (const Row& row : rows)
        EXPECT_EQ(EaseInterpolate(row.type, row.from, row.to, row.t), row.want) << "type " << row.type;
}

TEST(PointInQuad, InsideMeansTheSameSideOfEveryEdge)
{
    const Point2D ccw[4] = {{0, 0}, {2, 0}, {2, 1}, {0, 1}};
    const Point2D cw[4] = {{0, 0}, {0, 1}, {2, 1}, {2, 0}};
    const Point2D diamond[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    struct Row {
        const Point2D (*quad)[4];
        float x, y;
        bool inside;
    };
    // Points on an edge or a corner are outside the counter-clockwise quad but inside the
    // clockwise one. For the diamond, |x| + |y| below 1 is inside: 0.8 is inside and 1.2 is not.
    const Row rows[] = {
        {&ccw, 1, 0.5f, true},
        {&ccw, 3, 0.5f, false},
        {&ccw, 1, -0.5f, false},
        // On an edge or a corner: outside a counter-clockwise quad, inside a clockwise one.
        {&ccw, 1, 0, false},
        {&ccw, 0, 0, false},
        {&cw, 1, 0.5f, true},
        {&cw, 3, 0.5f, false},
        {&cw, 1, 0, true},
        {&cw, 2, 1, true},
        {&diamond, 0.4f, 0.4f, true},
        {&diamond, 0.6f, 0.6f, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(PointInQuad(*row.quad, row.x, row.y), row.inside) << row.x << " " << row.y;
}

TEST(CosineBySine, MatchesTheCosineOverItsRange)
{
    // Exact at 0 and at pi, and within 2e-7 of std::cos from -1.5 to about 4.7.
    EXPECT_EQ(CosineBySine(0), 1.0f);
    EXPECT_EQ(CosineBySine(kPi), -1.0f);
    for (float x = -1.5f; x < 4.7f; x += 0.1f)
        EXPECT_NEAR(CosineBySine(x), std::cos(x), 2e-7f) << x;
}

TEST(CosineBySine, SineFoldsOnceAtPi)
{
    // The float nearest pi lies above pi, so it is folded to -sin(0).
    EXPECT_EQ(SineOneFold(kPi), 0.0f);
    EXPECT_NE(std::sin(kPi), 0.0f);
    // Above pi the result is the negated sine of x - pi, so 1.5 pi gives -1. Below pi it equals
    // std::sin exactly.
    EXPECT_NEAR(SineOneFold(1.5f * kPi), -1.0f, 1e-7f);
    EXPECT_EQ(SineOneFold(1.0f), std::sin(1.0f));
}

} // namespace
