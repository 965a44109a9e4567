/*
 * Converts rotations between Euler angles, quaternions and matrices, builds them from directions,
 * and interpolates and normalises vectors, comparing with hand-worked values or with a second
 * route through the same library. The tests share no state beyond the constants and two helpers.
 * Where a quaternion's sign is free the comparison accepts both signs; elsewhere the sign is
 * pinned too. Many outputs start at values that no right answer has, such as 9 or -1, so that a
 * function which fails to write them is noticed.
 */
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rotation.h"
#include "Runtime/Math/Vector3.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    const float kPI = 3.14159265358979323846f;
    const float kDeg = kPI / 180.0f;

    // Quaternions q and -q are the same rotation.
    bool SameRotation(const Quaternionf& a, const Quaternionf& b, float epsilon)
    {
        return CompareApproximately(a, b, epsilon) || CompareApproximately(a, -b, epsilon);
    }

    Matrix3x3f AxisAngle(const Vector3f& axis, float angle)
    {
        Matrix3x3f m;
        m.SetAxisAngle(axis, angle);
        return m;
    }
}

TEST(Rotation, EulerOrderIsZThenXThenY)
{
    Vector3f euler(0.3f, -1.1f, 2.0f);
    Quaternionf qx = AxisAngleToQuaternion(Vector3f(1, 0, 0), euler.x);
    Quaternionf qy = AxisAngleToQuaternion(Vector3f(0, 1, 0), euler.y);
    Quaternionf qz = AxisAngleToQuaternion(Vector3f(0, 0, 1), euler.z);
    // The rightmost factor acts first, so this product turns about z, then x, then y. Three
    // different non-zero angles make another order give another result.
    EXPECT_TRUE(CompareApproximately(EulerToQuaternion(euler), qy * qx * qz, 1e-6f));
}

TEST(Rotation, EulerRoundTripsModuloTwoPi)
{
    // x stays within 86 degrees of level, because at 90 degrees y and z can no longer be told
    // apart. y and z have no such limit, so 400 and -120 degrees are fair input.
    const Vector3f kCases[] = {
        Vector3f(0, 0, 0),
        Vector3f(10 * kDeg, 20 * kDeg, 30 * kDeg),
        Vector3f(-45 * kDeg, 170 * kDeg, -120 * kDeg),
        Vector3f(86 * kDeg, -90 * kDeg, 359 * kDeg),
        Vector3f(-86 * kDeg, 400 * kDeg, 1 * kDeg),
    };
    for (const Vector3f& euler : kCases)
    {
        Vector3f back = QuaternionToEuler(EulerToQuaternion(euler));
        for (int i = 0; i < 3; ++i)
        {
            // The accepted range is one full turn shifted down by 0.0001: a tiny negative angle
            // may stay negative, and the top is 2 pi - 0.0001 = 6.2830853.
            EXPECT_GE(back[i], -0.0001f);
            EXPECT_LE(back[i], 6.2830853f);
            // Measures the distance to the nearest multiple of 2 pi. An x of -45 degrees comes
            // back as 315; the difference of 360 degrees leaves a remainder of about 0.
            float difference = std::remainder(back[i] - euler[i], 2.0f * kPI);
            EXPECT_NEAR(difference, 0.0f, 2e-4f) << "component " << i << " of " << euler.x << " " << euler.y << " " << euler.z;
        }
    }
}

TEST(Rotation, MatrixToEulerWrapAndGimbalCases)
{
    struct Case
    {
        Vector3f axis;
        float angle;
        // False when x is a quarter turn up or down; the angles are still written then.
        bool result;
        Vector3f euler;
    };
    // A y of -0.00005 is within the tolerance and stays negative, while -0.001 is past it and
    // becomes 2 pi - 0.001. The -90 degrees about x come out as 270 degrees, 4.712389.
    const Case kCases[] = {
        { Vector3f(0, 1, 0), -0.00005f, true, Vector3f(0, -0.00005f, 0) },
        { Vector3f(0, 1, 0), -0.001f, true, Vector3f(0, 6.2821855f, 0) },
        { Vector3f(0, 0, 1), -0.5f, true, Vector3f(0, 0, 2.0f * kPI - 0.5f) },
        { Vector3f(1, 0, 0), -90 * kDeg, false, Vector3f(4.712389f, 0, 0) },
        { Vector3f(1, 0, 0), 90 * kDeg, false, Vector3f(1.5707964f, 0, 0) },
    };
    for (const Case& c : kCases)
    {
        Vector3f euler(9, 9, 9);
        EXPECT_EQ(MatrixToEuler(AxisAngle(c.axis, c.angle), euler), c.result) << c.angle;
        EXPECT_TRUE(CompareApproximately(euler, c.euler, 2e-6f)) << euler.x << " " << euler.y << " " << euler.z;
    }

    // In gimbal lock z is 0 and y carries the whole rest of the rotation.
    Quaternionf locked = EulerToQuaternion(Vector3f(90 * kDeg, 30 * kDeg, 20 * kDeg));
    Vector3f euler = QuaternionToEuler(locked);
    EXPECT_EQ(euler.z, 0.0f);
    EXPECT_NEAR(euler.x, 1.5707964f, 1e-6f);
    // The separate 30 and 20 degrees cannot be recovered, since at this x both turn about the same
    // line. Only the rebuilt rotation is comparable, and with a wider tolerance.
    EXPECT_TRUE(SameRotation(EulerToQuaternion(euler), locked, 1e-3f));
}

TEST(Rotation, MatrixToQuaternionTakesEveryBranch)
{
    // The trace of a unit quaternion's matrix is 4w² - 1. A w of about 0.05 makes it roughly
    // -0.99, which leads to the branches for the largest of x, y and z; a half turn has w = 0 and
    // trace -1.
    const Quaternionf kCases[] = {
        Quaternionf(0, 0, 0, 1),                                      // trace > 0
        NormalizeSafe(Quaternionf(0.9f, 0.1f, 0.2f, 0.05f)),          // x largest
        NormalizeSafe(Quaternionf(0.1f, 0.9f, -0.2f, 0.05f)),         // y largest
        NormalizeSafe(Quaternionf(-0.1f, 0.2f, 0.9f, 0.05f)),         // z largest
        Quaternionf(1, 0, 0, 0),                                      // half turns
        Quaternionf(0, 1, 0, 0),
        Quaternionf(0, 0, 1, 0),
    };
    for (const Quaternionf& q : kCases)
    {
        Matrix3x3f m;
        QuaternionToMatrix3x3(q, m);
        Quaternionf back;
        MatrixToQuaternion(m, back);
        EXPECT_NEAR(Magnitude(back), 1.0f, 1e-6f);
        // q and -q give the same matrix, so the sign is lost on the way and either may come back.
        EXPECT_TRUE(SameRotation(back, q, 1e-5f)) << q.x << " " << q.y << " " << q.z << " " << q.w;
    }
}

TEST(Rotation, FromToRotation)
{
    struct Case
    {
        Vector3f from, to;
    };
    // The lengths differ because only directions matter. The two opposite pairs have a zero cross
    // product, so the vectors themselves supply no axis, and the last pair needs no turn.
    const Case kCases[] = {
        { Vector3f(1, 0, 0), Vector3f(0, 1, 0) },
        { Vector3f(0, 0, 2), Vector3f(3, 0, 3) },
        { Vector3f(0, 1, 0), Vector3f(0, -1, 0) },
        { Vector3f(1, 2, 3), Vector3f(-1, -2, -3) },
        { Vector3f(1, 1, 1), Vector3f(1, 1, 1) },
    };
    for (const Case& c : kCases)
    {
        Quaternionf q = FromToQuaternion(c.from, c.to);
        EXPECT_NEAR(Magnitude(q), 1.0f, 1e-5f);
        // Judges the quaternion by what it does to the vector: for opposite directions many axes
        // are correct, so its components are not compared.
        Vector3f turned = RotateVectorByQuat(q, Normalize(c.from));
        EXPECT_TRUE(CompareApproximately(turned, Normalize(c.to), 1e-5f)) << turned.x << " " << turned.y << " " << turned.z;
    }

    Matrix3x3f half;
    half.SetFromToRotation(Vector3f(1, 0, 0), Vector3f(-1, 0, 0));
    Matrix3x3f expected;
    // A half turn about y negates x and z. Unlike the loop above, this pins the axis chosen for x
    // to -x.
    expected.SetScale(Vector3f(-1, 1, -1));
    EXPECT_TRUE(CompareApproximately(half, expected, 1e-6f));

    // A zero or very short vector has no usable direction, on either side, and the answer is
    // exactly no turn.
    EXPECT_EQ(FromToQuaternion(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), Quaternionf::identity());
    EXPECT_EQ(FromToQuaternion(Vector3f(1, 0, 0), Vector3f(0, 1e-6f, 0)), Quaternionf::identity());
}

TEST(Rotation, LookRotation)
{
    Quaternionf q(9, 9, 9, 9);
    ASSERT_TRUE(LookRotationToQuaternion(Vector3f(1, 0, 0), Vector3f(0, 1, 0), &q));
    // The rotation carries z onto the view direction and y onto up.
    EXPECT_TRUE(CompareApproximately(RotateVectorByQuat(q, Vector3f(0, 0, 1)), Vector3f(1, 0, 0), 1e-6f));
    EXPECT_TRUE(CompareApproximately(RotateVectorByQuat(q, Vector3f(0, 1, 0)), Vector3f(0, 1, 0), 1e-6f));

    // The up vector is made perpendicular to the view.
    Matrix3x3f m;
    // Up (0, 1, 1) loses its part along the view z and becomes (0, 1, 0), which leaves the
    // identity.
    ASSERT_TRUE(LookRotationToMatrix(Vector3f(0, 0, 5), Vector3f(0, 1, 1), &m));
    EXPECT_TRUE(CompareApproximately(m, Matrix3x3f::Identity(), 1e-6f));

    const Quaternionf kUntouched(9, 9, 9, 9);
    q = kUntouched;
    // A view parallel to up, or of zero length, defines no frame. The quaternion version then
    // returns false and does not touch its output, so callers can keep an earlier value.
    EXPECT_FALSE(LookRotationToQuaternion(Vector3f(0, 2, 0), Vector3f(0, 1, 0), &q));
    EXPECT_EQ(q, kUntouched);
    EXPECT_FALSE(LookRotationToQuaternion(Vector3f(0, 0, 0), Vector3f(0, 1, 0), &q));
    EXPECT_EQ(q, kUntouched);

    // The matrix version differs on failure: it overwrites the output with the identity. The scale
    // of 5 beforehand shows that the identity was really written.
    m.SetScale(Vector3f(5, 5, 5));
    EXPECT_FALSE(LookRotationToMatrix(Vector3f(0, 1e-6f, 0), Vector3f(0, 1, 0), &m));
    EXPECT_TRUE(CompareApproximately(m, Matrix3x3f::Identity(), 0.0f + 1e-9f));
}

// Directions far beyond the range where a float's squared length overflows give the rotations of their
// unit directions, not NaN.
TEST(Rotation, HugeDirectionsGiveTheRotationsOfTheirUnitDirections)
{
    struct Case
    {
        Vector3f huge, unit;
    };
    // The largest float is about 3.4e38, so even 1e20 squared, 1e40, is already infinite. In the
    // second case the component itself is close to the limit.
    const Case kCases[] = {
        { Vector3f(1e30f, 0, 1e30f), Vector3f(1, 0, 1) },
        { Vector3f(0, 0, -3e38f), Vector3f(0, 0, -1) },
        { Vector3f(-2e20f, 1e20f, 2e20f), Vector3f(-2, 1, 2) },
    };
    for (const Case& c : kCases)
    {
        Quaternionf expected, actual;
        ASSERT_TRUE(LookRotationToQuaternion(c.unit, Vector3f(0, 1, 0), &expected));
        ASSERT_TRUE(LookRotationToQuaternion(c.huge, Vector3f(0, 1, 0), &actual)) << c.huge.x;
        EXPECT_TRUE(SameRotation(actual, expected, 1e-6f)) << c.huge.x;
        // A huge up vector only gives the direction of up.
        ASSERT_TRUE(LookRotationToQuaternion(c.unit, Vector3f(0, 1e30f, 0), &actual));
        EXPECT_TRUE(SameRotation(actual, expected, 1e-6f)) << c.huge.x;
        const Quaternionf turn = FromToQuaternion(Vector3f(0, 0, 1), c.huge);
        EXPECT_TRUE(SameRotation(turn, FromToQuaternion(Vector3f(0, 0, 1), c.unit), 1e-6f)) << c.huge.x;
    }
    // Along up there is no frame; the plain turn of a huge vector is still finite.
    const Quaternionf up = FromToQuaternion(Vector3f(0, 0, 1), Vector3f(0, 1e30f, 0));
    EXPECT_TRUE(SameRotation(up, FromToQuaternion(Vector3f(0, 0, 1), Vector3f(0, 1, 0)), 1e-6f));
}

TEST(Rotation, QuaternionSlerp)
{
    Quaternionf a = AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.2f);
    Quaternionf b = AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.8f);
    for (float t : { 0.0f, 0.25f, 0.5f, 1.0f })
    {
        // The angle moves evenly from 0.2 to 1.8: at t = 0.25 it is 0.2 + 0.4 = 0.6.
        Quaternionf expected = AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.2f + 1.6f * t);
        EXPECT_TRUE(CompareApproximately(QuaternionSlerp(a, b, t), expected, 1e-5f)) << t;
        // q and -q: the shorter arc, so always q.
        EXPECT_TRUE(CompareApproximately(QuaternionSlerp(a, -a, t), a, 1e-6f)) << t;
    }
    // Going through -b takes the shorter arc too.
    EXPECT_TRUE(SameRotation(QuaternionSlerp(a, -b, 0.5f), AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.0f), 1e-5f));

    // Above 0.95 the path is linear, then normalised.
    Quaternionf c(0, 0, 0, 1);
    Quaternionf d(0.28f, 0, 0, 0.96f);
    // Makes sure that this pair lies on the linear side of the threshold; otherwise the next check
    // would test the other path.
    ASSERT_NEAR(Dot(c, d), 0.96f, 1e-6f);
    // The midpoint is (0.14, 0, 0, 0.98), of length about 0.99, so leaving out the normalisation
    // would show.
    Quaternionf linear = c + 0.5f * (d - c);
    linear /= Magnitude(linear);
    EXPECT_TRUE(CompareApproximately(QuaternionSlerp(c, d, 0.5f), linear, 1e-7f));

    // Below 0.95 the result is not normalised.
    Quaternionf g(0.0f, 0.0f, 0.0f, 1.5f), h(0.0f, 0.6f, 0.0f, 0.0f);
    // The dot product is 0, so the angle is 90 degrees and both weights are sin(45 degrees). The
    // lengths 1.5 and 0.6 pass through: w is about 1.061 and y about 0.424.
    Quaternionf r = QuaternionSlerp(g, h, 0.5f);
    EXPECT_NEAR(r.w, 1.5f * std::sin(kPI / 4.0f), 1e-5f);
    EXPECT_NEAR(r.y, 0.6f * std::sin(kPI / 4.0f), 1e-5f);

    // The blend is divided by sin(angle), not multiplied by its inverse: the two round apart here.
    Quaternionf p(0.1f, 0.2f, 0.3f, 0.9f), s(0.7f, -0.1f, 0.2f, 0.4f);
    const float ps = Dot(p, s);
    ASSERT_LT(ps, 0.95f);
    const float angle = std::acos(ps);
    // The weights are computed with the same expressions and grouping as the result needs, because
    // the comparison below is exact to the last bit.
    const float wa = std::sin((1.0f - 0.3f) * angle), wb = std::sin(0.3f * angle), sine = std::sin(angle);
    const Quaternionf divided = (p * wa + s * wb) / sine;
    const Quaternionf multiplied = (p * wa + s * wb) * (1.0f / sine);
    // Guards the test itself: if both forms rounded alike, the exact comparison below could not
    // tell them apart.
    ASSERT_NE(divided, multiplied);
    EXPECT_EQ(QuaternionSlerp(p, s, 0.3f), divided);

    // The full turn between the rotations, 1.8 - 0.2, not the half angle that the quaternions' dot
    // product gives. Negating one side changes nothing.
    EXPECT_NEAR(AngleBetweenQuaternions(a, b), 1.6f, 1e-5f);
    EXPECT_NEAR(AngleBetweenQuaternions(a, -b), 1.6f, 1e-5f);
    // The dot product here is about 1.01, for which acos would give NaN, so the result has to be
    // exactly 0.
    EXPECT_EQ(AngleBetweenQuaternions(a, a * 1.01f), 0.0f);
}

TEST(Vector3, NormalizeRobust)
{
    struct Case
    {
        Vector3f in, out;
        // The largest absolute component, and 1 / length. An input too short to normalise gives 1
        // and 0 instead, with (0, 1, 0) as its direction.
        float largest, inverseLength;
    };
    // (3, 4, 0) has length 5, hence an inverse of 0.2. In the last case 3e20 squared would
    // overflow, yet the length 5e20 must still give 2e-21.
    const Case kCases[] = {
        { Vector3f(3, 4, 0), Vector3f(0.6f, 0.8f, 0), 4.0f, 0.2f },
        { Vector3f(1e-6f, 0, 0), Vector3f(0, 1, 0), 1.0f, 0.0f },
        { Vector3f(0, 0, 0), Vector3f(0, 1, 0), 1.0f, 0.0f },
        { Vector3f(-2, 1e-6f, 0), Vector3f(-1, 0, 0), 2.0f, 0.5f },
        { Vector3f(0, 0, -5), Vector3f(0, 0, -1), 5.0f, 0.2f },
        { Vector3f(1, 1, 1), Vector3f(0.57735026f, 0.57735026f, 0.57735026f), 1.0f, 0.57735026f },
        { Vector3f(1e-30f, 2e-30f, 0), Vector3f(0, 1, 0), 1.0f, 0.0f },
        { Vector3f(3e20f, 0, 4e20f), Vector3f(0.6f, 0, 0.8f), 4e20f, 2e-21f },
    };
    for (const Case& c : kCases)
    {
        float scale = -1.0f, largest = -1.0f;
        Vector3f n = NormalizeRobust(c.in, scale, largest);
        EXPECT_TRUE(CompareApproximately(n, c.out, 1e-6f)) << n.x << " " << n.y << " " << n.z;
        EXPECT_FLOAT_EQ(largest, c.largest);
        float inverse = -1.0f;
        NormalizeRobustWithInverseLength(c.in, inverse);
        EXPECT_FLOAT_EQ(inverse, c.inverseLength);
    }
}

TEST(Vector3, Slerp)
{
    // Length and direction are interpolated apart: the length goes from 1 to 2 and is 1.5 halfway,
    // while the direction is at 45 degrees, so x equals y.
    Vector3f r = Vector3Slerp(Vector3f(1, 0, 0), Vector3f(0, 2, 0), 0.5f);
    EXPECT_NEAR(Magnitude(r), 1.5f, 1e-6f);
    EXPECT_NEAR(r.x, r.y, 1e-6f);
    EXPECT_NEAR(r.z, 0.0f, 1e-6f);

    // Opposite vectors turn about a perpendicular axis.
    Vector3f opposite = Vector3Slerp(Vector3f(0, 0, 1), Vector3f(0, 0, -3), 0.5f);
    // Halfway between lengths 1 and 3, and halfway through the half turn, which leaves nothing
    // along z. The perpendicular axis itself is not pinned.
    EXPECT_NEAR(Magnitude(opposite), 2.0f, 1e-5f);
    EXPECT_NEAR(opposite.z, 0.0f, 1e-5f);

    // Degenerate inputs interpolate linearly.
    EXPECT_EQ(Vector3Slerp(Vector3f(0, 0, 0), Vector3f(0, 4, 0), 0.25f), Vector3f(0, 1, 0));
    // Parallel vectors have no axis to turn about, just as a zero vector has no direction.
    EXPECT_EQ(Vector3Slerp(Vector3f(1, 0, 0), Vector3f(3, 0, 0), 0.5f), Vector3f(2, 0, 0));
}

TEST(Vector3, OrthoNormalize)
{
    struct Case
    {
        Vector3f normal, tangent;
    };
    const Case kCases[] = {
        { Vector3f(0, 0, 3), Vector3f(1, 0, 1) },
        { Vector3f(1, 1, 0), Vector3f(2, 2, 0) },   // parallel tangent
        { Vector3f(0, 0, 0), Vector3f(0, 1, 0) },   // zero normal becomes x
        { Vector3f(0, 0, -1), Vector3f(0, 0, 0) },
    };
    for (const Case& c : kCases)
    {
        Vector3f n = c.normal, t = c.tangent;
        // Rewrites both vectors in place. Even a parallel or zero tangent must end as a unit
        // vector perpendicular to the normal.
        OrthoNormalize(&n, &t);
        EXPECT_NEAR(Magnitude(n), 1.0f, 1e-6f);
        EXPECT_NEAR(Magnitude(t), 1.0f, 1e-6f);
        EXPECT_NEAR(Dot(n, t), 0.0f, 1e-6f);
    }
    Vector3f n(0, 0, 0), t(0, 1, 0);
    // The tangent is already perpendicular to the substituted x normal, so it comes through
    // exactly unchanged.
    OrthoNormalize(&n, &t);
    EXPECT_EQ(n, Vector3f(1, 0, 0));
    EXPECT_EQ(t, Vector3f(0, 1, 0));
    // Many unit vectors are perpendicular to a given one; these two checks fix which is chosen,
    // sign included.
    EXPECT_EQ(OrthoNormalVector(Vector3f(0, 0, 1)), Vector3f(0, -1, 0));
    EXPECT_EQ(OrthoNormalVector(Vector3f(1, 0, 0)), Vector3f(0, 1, 0));
}
