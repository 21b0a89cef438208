/*
 * Tests AffineMatrix, twelve floats holding three scaled axis columns followed by the translation.
 * Srt builds a matrix through ScaleRotateTranslate, and Reference builds the same twelve elements
 * from plain double-precision trigonometry, so the rotation tests compare the two element by
 * element. Other tests check that Inverse gives an inverse, including in place, and that a
 * singular source is copied instead; that products apply their factors in the order each method
 * names; that rectangle bounds are kept; and the round trip through Matrix4x4.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "util/AffineMatrix.h"
#include "util/Matrix4x4.h"

namespace {

// The float nearest pi/2.
constexpr float kQuarterTurn = 1.5707964f;

AffineMatrix Srt(Vec3 scale, Vec3 radians, Vec3 translation)
{
    AffineMatrix m;
    m.ScaleRotateTranslate(scale, radians, translation);
    return m;
}

// Plain-trigonometry reference of translation x Rz x Ry x Rx x scale.
AffineMatrix Reference(Vec3 s, Vec3 r, Vec3 t)
{
    // The reference is computed in double and rounded once to float, so the 2e-6 tolerance below
    // covers only the float path's own rounding.
    const double cx = std::cos(r.x), sx = std::sin(r.x), cy = std::cos(r.y), sy = std::sin(r.y);
    const double cz = std::cos(r.z), sz = std::sin(r.z);
    const double v[12] = {cz * cy * s.x, sz * cy * s.x, -sy * s.x,
                          (cz * sy * sx - sz * cx) * s.y, (sz * sy * sx + cz * cx) * s.y, cy * sx * s.y,
                          (cz * sy * cx + sz * sx) * s.z, (sz * sy * cx - cz * sx) * s.z, cy * cx * s.z,
                          t.x, t.y, t.z};
    AffineMatrix m;
    for (int i = 0; i < 12; ++i)
        m.m[i] = float(v[i]);
    return m;
}

// A tolerance of 0 demands bit-equal elements.
void ExpectNear(const AffineMatrix& a, const AffineMatrix& b, float tolerance, const char* what)
{
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(a.m[i], b.m[i], tolerance) << what << ", element " << i;
}

}  // namespace

TEST(AffineMatrix, NoRotationAndUnitScaleGiveTheIdentityWithTheTranslation)
{
    const AffineMatrix m = Srt({1, 1, 1}, {0, 0, 0}, {4, -5, 6});
    // The translation fills the last three elements; the first nine form the identity.
    const float want[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 4, -5, 6};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(m.m[i], want[i]) << "element " << i;
}

// 2 + pi/2 is past pi, so every cosine of 2 takes the folded sine; the matrix
// still matches plain trigonometry.
TEST(AffineMatrix, RotationsMatchPlainTrigonometryAcrossTheFold)
{
    const struct {
        Vec3 scale, radians, translation;
        const char* what;
    } rows[] = {
        {{1, 1, 1}, {2, 0, 0}, {0, 0, 0}, "2 about x"},
        {{1, 1, 1}, {0, 2, 0}, {0, 0, 0}, "2 about y"},
        {{1, 1, 1}, {0, 0, 2}, {0, 0, 0}, "2 about z"},
        {{2, 3, 0.5f}, {0.3f, -0.7f, 1.1f}, {1, 2, 3}, "all axes, scaled"},
        {{1, 1, 1}, {0, 0, 3.5f}, {0, 0, 0}, "past pi"},
    };
    for (const auto& row : rows)
        ExpectNear(Srt(row.scale, row.radians, row.translation), Reference(row.scale, row.radians, row.translation),
                   2e-6f, row.what);
    const AffineMatrix m = Srt({1, 1, 1}, {0, 0, 2}, {0, 0, 0});
    // Exact equality pins the float path for cos 2: the sine of 2 + pi/2 folded back by pi and
    // negated, since sin(x - pi) = -sin x.
    EXPECT_EQ(m.m[0], -std::sin(2.0f + kQuarterTurn - 3.1415927f));
}

TEST(AffineMatrix, InverseUndoesTheMatrixAndASingularOneIsCopied)
{
    const AffineMatrix m = Srt({2, 3, 4}, {0.4f, 0.2f, -1.0f}, {5, -6, 7});
    AffineMatrix inverse;
    ASSERT_TRUE(inverse.Inverse(m));
    AffineMatrix product = m;
    product.MultiplyRight(inverse);
    ExpectNear(product, AffineMatrix::Identity(), 1e-5f, "m x inverse");
    // In place.
    AffineMatrix same = m;
    // Using the same matrix as source and destination must give exactly the result of a separate
    // inverse.
    ASSERT_TRUE(same.Inverse(same));
    ExpectNear(same, inverse, 0.0f, "in place");

    // A zero scale on any axis makes the matrix singular. out starts as the earlier inverse, so
    // matching source shows it was overwritten.
    for (Vec3 flat : {Vec3{0, 1, 1}, Vec3{1, 0, 1}, Vec3{1, 1, 0}}) {
        const AffineMatrix source = Srt(flat, {0.5f, 0, 0.25f}, {1, 2, 3});
        AffineMatrix out = inverse;
        EXPECT_FALSE(out.Inverse(source));
        ExpectNear(out, source, 0.0f, "flattened");
    }
}

TEST(AffineMatrix, ProductsApplyTheirFactorsInOrder)
{
    // A quarter turn about z maps (1, 0) to (0, 1).
    const AffineMatrix turn = Srt({1, 1, 1}, {0, 0, kQuarterTurn}, {0, 0, 0});
    const AffineMatrix shift = Srt({1, 1, 1}, {0, 0, 0}, {10, 0, 0});
    const Vec3 p{1, 0, 0};
    const struct {
        AffineMatrix product;
        Vec3 want;
        const char* what;
    } rows[] = {
        // Turn first, then shift: (0, 1) + (10, 0).
        {[&] { AffineMatrix m = shift; m.MultiplyRight(turn); return m; }(), {10, 1, 0}, "MultiplyRight"},
        // Shift first, then turn: (11, 0) turned.
        {[&] { AffineMatrix m = shift; m.MultiplyLeft(turn); return m; }(), {0, 11, 0}, "MultiplyLeft"},
        {[&] { AffineMatrix m; m.SetProduct(turn, shift); return m; }(), {10, 1, 0}, "SetProduct(turn, shift)"},
        {[&] { AffineMatrix m = turn; m.SetProduct(m, shift); return m; }(), {10, 1, 0}, "SetProduct into first"},
    };
    for (const auto& row : rows) {
        const Vec3 q = row.product.TransformPoint(p);
        EXPECT_NEAR(q.x, row.want.x, 1e-5f) << row.what;
        EXPECT_NEAR(q.y, row.want.y, 1e-5f) << row.what;
        EXPECT_NEAR(q.z, row.want.z, 1e-5f) << row.what;
    }
}

// The rect is x from 1 to 2 and y from 3 to 4. Mirrored and moved, x becomes -2x + 1, giving -3 to
// -1, and y + 1 gives 4 to 5; the minimums stay below the maximums even when an axis is flipped.
TEST(AffineMatrix, TransformRectBoundsTheMappedCorners)
{
    const struct {
        AffineMatrix matrix;
        Rect2D want;
        const char* what;
    } rows[] = {
        // x' = -y, y' = x.
        {Srt({1, 1, 1}, {0, 0, kQuarterTurn}, {0, 0, 0}), {-4, -3, 1, 2}, "quarter turn"},
        {Srt({1, 1, 1}, {0, 0, -kQuarterTurn}, {0, 0, 0}), {3, 4, -2, -1}, "quarter turn back"},
        {Srt({-2, 1, 1}, {0, 0, 0}, {1, 1, 0}), {-3, -1, 4, 5}, "mirrored and moved"},
    };
    for (const auto& row : rows) {
        Rect2D r{1, 2, 3, 4};
        row.matrix.TransformRect(r);
        EXPECT_NEAR(r.xMin, row.want.xMin, 1e-5f) << row.what;
        EXPECT_NEAR(r.xMax, row.want.xMax, 1e-5f) << row.what;
        EXPECT_NEAR(r.yMin, row.want.yMin, 1e-5f) << row.what;
        EXPECT_NEAR(r.yMax, row.want.yMax, 1e-5f) << row.what;
        EXPECT_LE(r.xMin, r.xMax) << row.what;
        EXPECT_LE(r.yMin, r.yMax) << row.what;
    }
}

TEST(AffineMatrix, FromMatrix4x4AndBackResetsTheFourthColumn)
{
    Matrix4x4 source;
    for (int i = 0; i < 16; ++i)
        source.m[i] = float(i + 1);
    AffineMatrix affine;
    // Every fourth element of the source, indices 3, 7, 11 and 15, is dropped.
    affine.InitFromMatrix4x4(source);
    const float wantAffine[12] = {1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(affine.m[i], wantAffine[i]) << "element " << i;
    Matrix4x4 back;
    // The dropped slots come back as 0, 0, 0 and 1, not the source's 4, 8, 12 and 16.
    back.FromAffine3D(affine);
    const float want[16] = {1, 2, 3, 0, 5, 6, 7, 0, 9, 10, 11, 0, 13, 14, 15, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(back.m[i], want[i]) << "element " << i;
    EXPECT_EQ(affine.GetTranslation().y, 14.0f);
}

TEST(AffineMatrix, FloatAtan2DividesItsFirstArgument)
{
    // A zero second argument still gives exactly pi/2 in float, and the third-quadrant case
    // matches std::atan2.
    EXPECT_EQ(FloatAtan2(1, 0), float(std::numbers::pi / 2));
    EXPECT_EQ(FloatAtan2(0, 1), 0.0f);
    EXPECT_EQ(FloatAtan2(-1, -1), float(std::atan2(-1.0, -1.0)));
}
