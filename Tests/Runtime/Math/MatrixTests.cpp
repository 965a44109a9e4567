/*
 * Exercises 4x4 and 3x3 matrices: storage layout, multiplication order, projections, inversion,
 * determinants, scale classification and point transforms. Helpers turn row-wise literals into
 * matrices and check for zeroed results, and one shared unit rotation feeds the transform cases.
 * Expected values come either from hand-worked numbers or from a second route to the same result,
 * such as a product with the inverse or a general inverse against an affine one. Several cases
 * pass the same matrix as input and output, since callers may do so.
 */
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rotation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // Lets the tables below be written as matrices are read, row by row. Going through Get(row,
    // column) puts each value in its column-major place.
    Matrix4x4f FromRows(const float (&rows)[4][4])
    {
        Matrix4x4f m;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                m.Get(r, c) = rows[r][c];
        return m;
    }

    void ExpectAllZero(const Matrix4x4f& m)
    {
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(m[i], 0.0f) << "element " << i;
    }

    // The literal has a squared length of 1.02, so it is normalised first. The conversion to a
    // matrix does not do this itself, and the inverse and scale checks need a pure rotation.
    const Quaternionf kSomeRotation = NormalizeSafe(Quaternionf(0.3f, -0.5f, 0.2f, 0.8f));
}

TEST(Matrix4x4, LayoutIsColumnMajorWithTranslationAt12To14)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(m[12], 1.0f);
    EXPECT_EQ(m[13], 2.0f);
    EXPECT_EQ(m[14], 3.0f);
    EXPECT_EQ(m[15], 1.0f);
    // Row 0, column 3 is index 0 + 3 * 4 = 12, the same element as above.
    EXPECT_EQ(m.Get(0, 3), 1.0f);
    Vector3f p = m.MultiplyPoint3(Vector3f(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(p, Vector3f(2.0f, 3.0f, 4.0f));
}

TEST(Matrix4x4, ProductOrderAndInPlaceAliasing)
{
    Matrix4x4f t, s;
    t.SetTranslate(Vector3f(10.0f, 0.0f, 0.0f));
    s.SetScale(Vector3f(2.0f, 3.0f, 4.0f));
    // t * s scales first, then translates.
    Matrix4x4f ts = t * s;
    // x becomes 1 * 2 + 10 = 12; the opposite order would give (1 + 10) * 2 = 22.
    EXPECT_EQ(ts.MultiplyPoint3(Vector3f(1.0f, 1.0f, 1.0f)), Vector3f(12.0f, 3.0f, 4.0f));

    Matrix4x4f a = t;
    // The output is also the left operand here, and the right operand in the next block. A product
    // that stored elements before it had finished reading its inputs would mix old and new values.
    Matrix4x4Multiply(a.GetPtr(), s.GetPtr(), a.GetPtr());
    EXPECT_TRUE(CompareApproximately(a, ts, 1e-6f));

    Matrix4x4f b = s;
    Matrix4x4Multiply(t.GetPtr(), b.GetPtr(), b.GetPtr());
    EXPECT_TRUE(CompareApproximately(b, ts, 1e-6f));

    Matrix4x4f c = t;
    c.MultiplyInPlace(s);
    EXPECT_TRUE(CompareApproximately(c, ts, 1e-6f));

    Matrix4x4f affine;
    MultiplyAffineMatrices(t, s, affine);
    EXPECT_TRUE(CompareApproximately(affine, ts, 1e-6f));
}

TEST(Matrix4x4, ScaleAndTranslateMultiplyOnTheRight)
{
    Matrix4x4f m;
    m.SetTR(Vector3f(1.0f, 2.0f, 3.0f), kSomeRotation);
    Matrix4x4f expected, s, t;
    s.SetScale(Vector3f(2.0f, -1.0f, 0.5f));
    t.SetTranslate(Vector3f(4.0f, 5.0f, 6.0f));
    expected = m * s * t;
    Matrix4x4f actual = m;
    // Scale returns the matrix itself, so Translate acts on the already scaled one. The
    // translation is therefore scaled to (8, -5, 3) and rotated before it is added to the
    // position.
    actual.Scale(Vector3f(2.0f, -1.0f, 0.5f)).Translate(Vector3f(4.0f, 5.0f, 6.0f));
    EXPECT_TRUE(CompareApproximately(actual, expected, 1e-5f));

    Matrix4x4f trs;
    trs.SetTRS(Vector3f(1.0f, 2.0f, 3.0f), kSomeRotation, Vector3f(2.0f, -1.0f, 0.5f));
    EXPECT_TRUE(CompareApproximately(trs, m * s, 1e-6f));
}

TEST(Matrix4x4, TRInverseUndoesTR)
{
    Vector3f position(3.0f, -7.0f, 12.5f);
    Matrix4x4f tr, inverse;
    tr.SetTR(position, kSomeRotation);
    inverse.SetTRInverse(position, kSomeRotation);
    // Both orders are checked, as the translation part is handled differently in each: one rotates
    // the negated position, the other the inverse's own translation.
    EXPECT_TRUE(CompareApproximately(inverse * tr, Matrix4x4f::Identity(), 1e-5f));
    EXPECT_TRUE(CompareApproximately(tr * inverse, Matrix4x4f::Identity(), 1e-5f));
}

TEST(Matrix4x4, ProjectionsMatchTheirFormulas)
{
    Matrix4x4f ortho;
    ortho.SetOrtho(-2.0f, 4.0f, -1.0f, 3.0f, 0.5f, 10.5f);
    // The box is 6 wide, 4 high and 10 deep, giving scales 2/6, 2/4 and -2/10. Offsets are the
    // negated sum of opposite planes over the same extent, for depth -(10.5 + 0.5) / 10 = -1.1.
    EXPECT_FLOAT_EQ(ortho.Get(0, 0), 2.0f / 6.0f);
    EXPECT_FLOAT_EQ(ortho.Get(1, 1), 0.5f);
    EXPECT_FLOAT_EQ(ortho.Get(2, 2), -0.2f);
    EXPECT_FLOAT_EQ(ortho.Get(0, 3), -2.0f / 6.0f);
    EXPECT_FLOAT_EQ(ortho.Get(1, 3), -0.5f);
    EXPECT_FLOAT_EQ(ortho.Get(2, 3), -1.1f);
    EXPECT_EQ(ortho.Get(3, 3), 1.0f);
    EXPECT_EQ(ortho.Get(3, 2), 0.0f);

    // Top comes before bottom: the point at the top edge on the near plane maps to y = +1.
    Matrix4x4f frustum;
    // The planes are uneven, top 2 and bottom -0.5, so the off-centre term (2 - 0.5) / 2.5 is not
    // zero and a swap of the two arguments would flip its sign.
    frustum.SetFrustum(-1.0f, 1.0f, 2.0f, -0.5f, 1.0f, 100.0f);
    EXPECT_FLOAT_EQ(frustum.Get(1, 1), 2.0f / 2.5f);
    EXPECT_FLOAT_EQ(frustum.Get(1, 2), 1.5f / 2.5f);
    EXPECT_EQ(frustum.Get(3, 2), -1.0f);
    EXPECT_EQ(frustum.Get(3, 3), 0.0f);
    // The near plane lies at z = -1, as the view looks down negative z: 0.8 * 2 - 0.6 = 1, divided
    // by w = 1.
    float topClipY = frustum.Get(1, 1) * 2.0f + frustum.Get(1, 2) * -1.0f;
    float topClipW = frustum.Get(3, 2) * -1.0f;
    EXPECT_FLOAT_EQ(topClipY / topClipW, 1.0f);
    float nearZ = (frustum.Get(2, 2) * -1.0f + frustum.Get(2, 3)) / topClipW;
    EXPECT_FLOAT_EQ(nearZ, -1.0f);

    Matrix4x4f perspective, cotan;
    // Half of 90 degrees has a cotangent of 1, which the aspect of 2 halves for x. Depth terms are
    // -(11 + 1) / 10 = -1.2 and -2 * 11 * 1 / 10 = -2.2.
    perspective.SetPerspective(90.0f, 2.0f, 1.0f, 11.0f);
    EXPECT_NEAR(perspective.Get(1, 1), 1.0f, 1e-6f);
    EXPECT_NEAR(perspective.Get(0, 0), 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(perspective.Get(2, 2), -1.2f);
    EXPECT_FLOAT_EQ(perspective.Get(2, 3), -2.2f);
    EXPECT_EQ(perspective.Get(3, 2), -1.0f);
    EXPECT_EQ(perspective.Get(3, 3), 0.0f);
    // The cotangent goes into both x and y unchanged, since this variant takes no aspect.
    cotan.SetPerspectiveCotan(3.0f, 1.0f, 11.0f);
    EXPECT_EQ(cotan.Get(0, 0), 3.0f);
    EXPECT_EQ(cotan.Get(1, 1), 3.0f);
    EXPECT_EQ(cotan.Get(2, 2), perspective.Get(2, 2));
}

TEST(Matrix4x4, InvertOfRegularMatricesGivesTheInverse)
{
    const float kCases[][4][4] = {
        { { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 }, { 0, 0, 0, 1 } },
        // Needs row exchanges in every column.
        { { 0, 0, 0, 2 }, { 0, 0, 3, 0 }, { 0, 4, 0, 0 }, { 5, 0, 0, 0 } },
        { { 2, -1, 0, 3 }, { 1, 4, 2, -1 }, { 0, 3, -2, 1 }, { 1, 0, 1, 5 } },
        // A projection (bottom row not affine).
        { { 1.5f, 0, 0.2f, 0 }, { 0, 2, 0.1f, 0 }, { 0, 0, -1.01f, -0.2f }, { 0, 0, -1, 0 } },
    };
    for (const auto& rows : kCases)
    {
        Matrix4x4f m = FromRows(rows), inverse;
        ASSERT_TRUE(m.Invert(inverse));
        EXPECT_TRUE(CompareApproximately(m * inverse, Matrix4x4f::Identity(), 1e-5f));
        EXPECT_TRUE(CompareApproximately(inverse * m, Matrix4x4f::Identity(), 1e-5f));

        Matrix4x4f same = m;
        // Inverting into itself must give the same result, so the input has to be read in full
        // before the output is stored.
        ASSERT_TRUE(same.Invert(same));
        EXPECT_TRUE(CompareApproximately(same, inverse, 1e-6f));
    }
    // The identity involves no rounding, so its inverse is compared exactly.
    Matrix4x4f identity = Matrix4x4f::Identity(), inverse;
    ASSERT_TRUE(identity.Invert(inverse));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(inverse[i], identity[i]);
}

TEST(Matrix4x4, InvertOfSingularMatricesFailsWithZeros)
{
    const float kCases[][4][4] = {
        { { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } },
        // Zero first column.
        { { 0, 1, 2, 3 }, { 0, 4, 5, 6 }, { 0, 7, 8, 9 }, { 0, 1, 1, 1 } },
        // Two equal rows: the last pivot vanishes.
        { { 1, 2, 3, 4 }, { 2, 0, 1, 1 }, { 1, 2, 3, 4 }, { 0, 1, 0, 2 } },
        // Zero last column.
        { { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 }, { 0, 0, 0, 0 } },
    };
    for (const auto& rows : kCases)
    {
        Matrix4x4f m = FromRows(rows), out;
        // Starting from the identity shows that the failing call writes the zeros itself instead
        // of leaving the output alone.
        out.SetIdentity();
        EXPECT_FALSE(m.Invert(out));
        ExpectAllZero(out);
    }
}

TEST(Matrix4x4, InvertAffine)
{
    Matrix4x4f m, inverse, general;
    // The negative z scale gives a determinant of 2 * 0.5 * -3 = -3, so a mirrored matrix must
    // also count as invertible.
    m.SetTRS(Vector3f(1.0f, -2.0f, 3.0f), kSomeRotation, Vector3f(2.0f, 0.5f, -3.0f));
    ASSERT_TRUE(m.InvertAffine(inverse));
    ASSERT_TRUE(m.Invert(general));
    EXPECT_TRUE(CompareApproximately(inverse, general, 1e-5f));
    EXPECT_EQ(inverse.Get(3, 0), 0.0f);
    EXPECT_EQ(inverse.Get(3, 3), 1.0f);

    Matrix4x4f tiny, out;
    // The determinant is about 1e-27, too small to be accepted although it is not zero. The output
    // is then cleared, as with a general inverse that fails.
    tiny.SetScale(Vector3f(1e-9f, 1e-9f, 1e-9f));
    out.SetIdentity();
    EXPECT_FALSE(tiny.InvertAffine(out));
    ExpectAllZero(out);

    // Just above the threshold: det = 1e-12, det^2 = 1e-24.
    Matrix4x4f small;
    small.SetScale(Vector3f(1e-4f, 1e-4f, 1e-4f));
    EXPECT_TRUE(small.InvertAffine(out));
    // The tolerance of 1 is only one part in ten thousand of the expected value.
    EXPECT_NEAR(out.Get(0, 0), 1e4f, 1.0f);
}

TEST(Matrix4x4, DeterminantInDoublePrecision)
{
    const float kRows[4][4] = { { 2, -1, 0, 3 }, { 1, 4, 2, -1 }, { 0, 3, -2, 1 }, { 1, 0, 1, 5 } };
    EXPECT_DOUBLE_EQ(FromRows(kRows).GetDeterminant(), -132.0);

    Matrix4x4f scale;
    scale.SetScale(Vector3f(2.0f, 3.0f, -4.0f));
    EXPECT_DOUBLE_EQ(scale.GetDeterminant(), -24.0);

    // A product that underflows in float stays exact in double.
    scale.SetScale(Vector3f(1e-20f, 1e-20f, 1e-5f));
    EXPECT_NEAR(scale.GetDeterminant(), 1e-45, 1e-50);
}

TEST(Matrix4x4, ComputeTransformScaleType)
{
    struct Case
    {
        Vector3f scale;
        TransformType type;
        // Expected output scale: the common factor for a uniform scale, and 1 for the other two
        // types.
        float uniform;
    };
    // Classification goes by axis length, so signs don't matter: (-1, -1, -1) counts as no scale
    // and (-2, 2, 2) as uniform 2. A zero scale is equal on all axes but still reported as
    // non-uniform. The second row differs from 1 by less than the epsilon of 1e-5.
    const Case kCases[] = {
        { Vector3f(1.0f, 1.0f, 1.0f), NoScale, 1.0f },
        { Vector3f(1.0000001f, 1.0f, 1.0f), NoScale, 1.0f },
        { Vector3f(-1.0f, -1.0f, -1.0f), NoScale, 1.0f },
        { Vector3f(2.0f, 2.0f, 2.0f), UniformScale, 2.0f },
        { Vector3f(-2.0f, 2.0f, 2.0f), UniformScale, 2.0f },
        { Vector3f(1.0f, 2.0f, 3.0f), NonUniformScale, 1.0f },
        { Vector3f(0.0f, 0.0f, 0.0f), NonUniformScale, 1.0f },
    };
    for (const Case& c : kCases)
    {
        Matrix4x4f m;
        m.SetTRS(Vector3f(5.0f, 6.0f, 7.0f), kSomeRotation, c.scale);
        // No case expects -1, so a type for which the function left this untouched would fail.
        float uniform = -1.0f;
        EXPECT_EQ(ComputeTransformScaleType(m, uniform, 1e-5f), c.type) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
        EXPECT_NEAR(uniform, c.uniform, 1e-5f);
    }
}

TEST(Matrix4x4, ConstructionFromBasesAndMatrix3x3)
{
    Vector3f a(1, 2, 3), b(4, 5, 6), c(7, 8, 9), t(10, 11, 12);
    Matrix4x4f rows;
    rows.SetBasisTransposed(a, b, c);
    EXPECT_EQ(rows.Get(0, 1), 2.0f);
    EXPECT_EQ(rows.Get(2, 0), 7.0f);
    EXPECT_EQ(rows.Get(0, 3), 0.0f);
    EXPECT_EQ(rows.Get(3, 3), 1.0f);

    Matrix4x4f columns;
    columns.SetPositionAndBasis(t, a, b, c);
    EXPECT_EQ(columns.GetAxis(0), a);
    EXPECT_EQ(columns.GetAxis(2), c);
    EXPECT_EQ(columns.GetPosition(), t);
    EXPECT_EQ(columns.Get(3, 0), 0.0f);
    EXPECT_EQ(columns.Get(3, 3), 1.0f);

    // The 3x3 matrix keeps only the axes, so the trip back yields position zero and a bottom row
    // of 0, 0, 0, 1.
    Matrix3x3f m3(columns);
    Matrix4x4f back = Matrix4x4f::FromMatrix3x3(m3);
    EXPECT_EQ(back.GetAxis(1), b);
    EXPECT_EQ(back.GetPosition(), Vector3f(0, 0, 0));
    EXPECT_EQ(back.Get(3, 1), 0.0f);
    EXPECT_EQ(back.Get(3, 3), 1.0f);

    Matrix4x4f transposed = columns;
    transposed.Transpose();
    // The x translation moves from (0, 3) to (3, 0), and b.x = 4 from (0, 1) to (1, 0).
    EXPECT_EQ(transposed.Get(3, 0), 10.0f);
    EXPECT_EQ(transposed.Get(1, 0), 4.0f);
}

TEST(Matrix4x4, TransformPoints)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(1.0f, 2.0f, 3.0f), kSomeRotation, Vector3f(2.0f, 2.0f, 2.0f));
    const Vector3f in[3] = { Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 2, 3) };
    Vector3f packed3[3], packed4[3];
    // The 3x3 form applies rotation and scale only, while the 3x4 form adds the translation; each
    // is compared with the matching single-point method.
    TransformPoints3x3Packed(m, in, packed3, 3);
    TransformPoints3x4Packed(m, in, packed4, 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(CompareApproximately(packed3[i], m.MultiplyVector3(in[i]), 1e-6f));
        EXPECT_TRUE(CompareApproximately(packed4[i], m.MultiplyPoint3(in[i]), 1e-6f));
    }

    // Strided: points inside 16-byte records, written into 20-byte records.
    struct In { Vector3f p; float pad; };
    struct Out { float pad0; Vector3f p; float pad1; };
    In strided[3];
    Out written[3];
    for (int i = 0; i < 3; ++i)
    {
        strided[i] = { in[i], -1.0f };
        // 7 and 8 stand guard on either side of the point, so a write outside its 12 bytes is
        // noticed.
        written[i] = { 7.0f, Vector3f(), 8.0f };
    }
    // Strides are in bytes and count from one point to the next, not the gap between them. The
    // pointers address the first point itself, which in the output record lies 4 bytes in.
    TransformPoints3x4(m, &strided[0].p, sizeof(In), &written[0].p, sizeof(Out), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(CompareApproximately(written[i].p, packed4[i], 1e-6f));
        EXPECT_EQ(written[i].pad0, 7.0f);
        EXPECT_EQ(written[i].pad1, 8.0f);
    }
    TransformPoints3x3(m, &strided[0].p, sizeof(In), &written[0].p, sizeof(Out), 3);
    EXPECT_TRUE(CompareApproximately(written[2].p, packed3[2], 1e-6f));

    Vector3f untouched[1] = { Vector3f(9, 9, 9) };
    // With a count of zero, neither the packed nor the strided form may write even one point.
    TransformPoints3x3Packed(m, in, untouched, 0);
    TransformPoints3x4Packed(m, in, untouched, 0);
    TransformPoints3x3(m, in, 12, untouched, 12, 0);
    TransformPoints3x4(m, in, 12, untouched, 12, 0);
    EXPECT_EQ(untouched[0], Vector3f(9, 9, 9));
}

TEST(Matrix3x3, InvertAndNormalMatrix)
{
    Matrix3x3f m;
    QuaternionToMatrix3x3(kSomeRotation, m);
    Matrix3x3f s;
    s.SetScale(Vector3f(2.0f, 4.0f, 0.5f));
    // m is now rotation times a non-uniform scale. With rotation alone the inverse transpose would
    // equal m, and the comparison below would prove little.
    m.MultiplyInPlace(s);
    Matrix3x3f inverse = m;
    ASSERT_TRUE(inverse.Invert());
    EXPECT_TRUE(CompareApproximately(m * inverse, Matrix3x3f::Identity(), 1e-5f));

    Matrix3x3f normal = m;
    ASSERT_TRUE(normal.InvertTranspose());
    Matrix3x3f transposedInverse = inverse;
    transposedInverse.Transpose();
    EXPECT_TRUE(CompareApproximately(normal, transposedInverse, 1e-6f));

    Matrix3x3f singular;
    // One zero scale removes a whole axis, so there is no inverse and all nine elements are
    // cleared in place, including the two that were 1.
    singular.SetScale(Vector3f(1.0f, 0.0f, 1.0f));
    EXPECT_FALSE(singular.Invert());
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(singular[i], 0.0f);

    Matrix3x3f rows;
    rows.SetBasisTransposed(Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9));
    EXPECT_EQ(rows.Get(0, 2), 3.0f);
    EXPECT_EQ(rows.Get(2, 0), 7.0f);
}

TEST(Matrix3x3, QuaternionToMatrixIsNotNormalised)
{
    // A rotation of 90 degrees about z.
    Quaternionf q(0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f));
    Matrix3x3f m;
    QuaternionToMatrix3x3(q, m);
    EXPECT_TRUE(CompareApproximately(m.MultiplyVector3(Vector3f(1, 0, 0)), Vector3f(0, 1, 0), 1e-6f));
    Matrix4x4f m4;
    QuaternionToMatrix4x4(q, m4);
    EXPECT_TRUE(CompareApproximately(m4.MultiplyPoint3(Vector3f(1, 0, 0)), Vector3f(0, 1, 0), 1e-6f));
    EXPECT_EQ(m4.GetPosition(), Vector3f(0, 0, 0));
    EXPECT_EQ(m4.Get(3, 3), 1.0f);

    // Twice the length: the formula is applied as it stands.
    Matrix3x3f doubled;
    // With x, y and z zero, every term that contains w drops out, so even length 2 yields the
    // identity.
    QuaternionToMatrix3x3(Quaternionf(0.0f, 0.0f, 0.0f, 2.0f), doubled);
    EXPECT_TRUE(CompareApproximately(doubled, Matrix3x3f::Identity(), 0.0f + 1e-7f));
    // Element (1, 1) is 1 - 2 * (x * x + z * z) = 1 - 8 = -7; a normalised quaternion would give
    // -1.
    QuaternionToMatrix3x3(Quaternionf(2.0f, 0.0f, 0.0f, 0.0f), doubled);
    EXPECT_EQ(doubled.Get(1, 1), -7.0f);
}
