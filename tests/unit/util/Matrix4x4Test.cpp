/*
 * Tests Matrix4x4, a 4x4 float matrix stored in m as sixteen values in row order, with the
 * translation in elements 12 to 14. FromRows fills m in that order, and kSample serves as a
 * general invertible matrix. The tests cover products, inversion (including the singular case),
 * the difference between the numeric identity check and the bitwise compare, and the builders.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "util/AffineMatrix.h"
#include "util/Matrix4x4.h"

namespace {

Matrix4x4 Identity()
{
    Matrix4x4 m;
    m.MakeIdentity();
    return m;
}

Matrix4x4 FromRows(std::initializer_list<float> values)
{
    Matrix4x4 m;
    int i = 0;
    for (float v : values)
        m.m[i++] = v;
    return m;
}

// A general matrix: rotation-like, scaled, translated, with a projective column.
const Matrix4x4 kSample = FromRows({2, 1, 0, 0.5f, -1, 3, 0.25f, 0, 0, 0.5f, 4, 0, 7, -2, 1, 1});

void ExpectNear(const Matrix4x4& a, const Matrix4x4& b, float tolerance)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "element " << i;
}

}  // namespace

TEST(Matrix4x4, ProductsWithTheIdentityGiveTheOtherFactor)
{
    Matrix4x4 out;
    Matrix4x4::MultiplyInto(Identity(), kSample, out);
    EXPECT_TRUE(Matrix4x4::CompareBytes(out, kSample));
    Matrix4x4::MultiplyInto(kSample, Identity(), out);
    EXPECT_TRUE(Matrix4x4::CompareBytes(out, kSample));
}

TEST(Matrix4x4, ProductAppliesTheSecondFactorFirst)
{
    Matrix4x4 scale = Identity(), move;
    scale.m[0] = scale.m[5] = scale.m[10] = 2;
    move.MakeTranslation2D(10, 20);
    // out = b x a: with row vectors, a point goes through b, then a.
    Matrix4x4 out;
    Matrix4x4::MultiplyInto(move, scale, out);
    float points[4][4] = {{1, 1, 0, 1}, {0, 0, 0, 1}, {1, 0, 0, 0}, {0, 0, 3, 1}};
    // Traced for (1,1,0,1): scaling gives (2,2,0,1), then the move adds (10,20) to give
    // (12,22,0,1). The direction (1,0,0,0) has w = 0 and is only scaled.
    out.TransformVec4(points);
    const float expected[4][4] = {{12, 22, 0, 1}, {10, 20, 0, 1}, {2, 0, 0, 0}, {10, 20, 6, 1}};
    for (int v = 0; v < 4; ++v)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(points[v][c], expected[v][c]) << v << "," << c;
    // The output may be one of the factors.
    Matrix4x4 inPlace = move;
    Matrix4x4::MultiplyInto(inPlace, scale, inPlace);
    EXPECT_TRUE(Matrix4x4::CompareBytes(inPlace, out));
}

TEST(Matrix4x4, InverseUndoesTheMatrix)
{
    Matrix4x4 scale = Identity();
    scale.m[0] = scale.m[5] = scale.m[10] = 2;
    Matrix4x4 inverse;
    ASSERT_TRUE(inverse.InvertFrom(scale));
    Matrix4x4 half = Identity();
    half.m[0] = half.m[5] = half.m[10] = 0.5f;
    EXPECT_TRUE(Matrix4x4::CompareBytes(inverse, half));

    ASSERT_TRUE(inverse.InvertFrom(kSample));
    Matrix4x4 product;
    Matrix4x4::MultiplyInto(kSample, inverse, product);
    ExpectNear(product, Identity(), 1e-5f);

    Matrix4x4 self = kSample;
    // Passing the same matrix as source and output must give the same bits as inverting into a
    // separate matrix.
    ASSERT_TRUE(self.InvertFrom(self));
    EXPECT_TRUE(Matrix4x4::CompareBytes(self, inverse)) << "inverting in place";
}

TEST(Matrix4x4, SingularMatrixCopiesTheSource)
{
    // Row 2 is twice row 0.
    Matrix4x4 singular = FromRows({1, 2, 3, 4, 0, 1, 0, 0, 2, 4, 6, 8, 0, 0, 0, 1});
    Matrix4x4 out = Identity();
    // On failure InvertFrom copies the source into the output rather than leaving the identity
    // there.
    EXPECT_FALSE(out.InvertFrom(singular));
    EXPECT_TRUE(Matrix4x4::CompareBytes(out, singular));
    // The all-zero matrix is singular too, and is copied the same way.
    EXPECT_FALSE(out.InvertFrom(Matrix4x4{}));
    EXPECT_TRUE(Matrix4x4::CompareBytes(out, Matrix4x4{}));
}

TEST(Matrix4x4, IdentityCheckIsNumericAndByteCompareIsBitwise)
{
    Matrix4x4 negativeZero = Identity();
    negativeZero.m[7] = -0.0f;
    // CheckIdentity compares values, and -0.0 equals 0.0; CompareBytes sees the sign bit differ.
    EXPECT_TRUE(negativeZero.CheckIdentity());
    EXPECT_FALSE(Matrix4x4::CompareBytes(negativeZero, Identity()));

    Matrix4x4 nearly = Identity();
    nearly.m[15] = std::nextafter(1.0f, 2.0f);
    // One float step above 1 already fails, so CheckIdentity allows no tolerance.
    EXPECT_FALSE(nearly.CheckIdentity());
    EXPECT_FALSE(Matrix4x4{}.CheckIdentity());

    Matrix4x4 nanA = Identity(), nanB = Identity();
    nanA.m[3] = nanB.m[3] = std::nanf("");
    // A NaN element fails CheckIdentity, since NaN compares unequal to 0.
    EXPECT_FALSE(nanA.CheckIdentity());
    EXPECT_TRUE(Matrix4x4::CompareBytes(nanA, nanB)) << "equal NaN patterns compare equal";
}

TEST(Matrix4x4, BuildersFillTheirRows)
{
    Matrix4x4 m;
    m.MakeTranslation2D(3, -4);
    EXPECT_TRUE(Matrix4x4::CompareBytes(m, FromRows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, -4, 0, 1})));

    // FromAffine2D puts its six values into rows 0, 1 and 3 at columns 0 and 1, so 5 and 6 become
    // the translation.
    m.FromAffine2D(1, 2, 3, 4, 5, 6);
    EXPECT_TRUE(Matrix4x4::CompareBytes(m, FromRows({1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 1, 0, 5, 6, 0, 1})));

    AffineMatrix affine;
    for (int i = 0; i < 12; ++i)
        affine.m[i] = float(i + 1);
    // The twelve affine values fill the first three columns of all four rows, and the last column
    // becomes 0, 0, 0, 1.
    m.FromAffine3D(affine);
    EXPECT_TRUE(Matrix4x4::CompareBytes(m, FromRows({1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1})));

    Matrix4x4 copy;
    copy.CopyFrom(m);
    EXPECT_TRUE(Matrix4x4::CompareBytes(copy, m));
}
