/*
 * Converts rotations between matrices, quaternions and Euler angles, and builds rotations from
 * directions. The look functions form an orthonormal frame in a matrix and pass it to
 * MatrixToQuaternion; the from-to turn takes the same last step. Euler angles are read back from a
 * matrix, so a quaternion is expanded to one first. Lengths of input directions are mostly taken
 * in double, and failure is reported by a false result or the identity.
 */
#include "Runtime/Math/Rotation.h"

#include <cmath>

void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& q)
{
    // With a positive trace w is large enough to divide by. The identity has trace 3, so s = 2, w
    // = 1 and the factor becomes 0.25.
    float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    if (trace > 0.0f)
    {
        float s = std::sqrt(trace + 1.0f);
        q.w = s * 0.5f;
        s = 0.5f / s;
        q.x = (m.Get(2, 1) - m.Get(1, 2)) * s;
        q.y = (m.Get(0, 2) - m.Get(2, 0)) * s;
        q.z = (m.Get(1, 0) - m.Get(0, 1)) * s;
    }
    else
    {
        // Otherwise the largest diagonal element picks the component solved first, which keeps the
        // divisor s well away from zero. A half turn about x has the diagonal 1, -1, -1: i = 0, s
        // = 2, x = 1 and w = 0.
        static const int kNext[3] = { 1, 2, 0 };
        int i = 0;
        if (m.Get(1, 1) > m.Get(0, 0))
            i = 1;
        if (m.Get(2, 2) > m.Get(i, i))
            i = 2;
        int j = kNext[i];
        int k = kNext[j];
        float s = std::sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0f);
        float* components[3] = { &q.x, &q.y, &q.z };
        *components[i] = s * 0.5f;
        s = 0.5f / s;
        q.w = (m.Get(k, j) - m.Get(j, k)) * s;
        *components[j] = (m.Get(j, i) + m.Get(i, j)) * s;
        *components[k] = (m.Get(k, i) + m.Get(i, k)) * s;
    }
    // Removes the length error left by rounding or by a matrix that is not quite orthonormal.
    q /= Magnitude(q);
}

namespace
{
    // The float threshold, compared exactly as a float length would be.
    const double kLengthThreshold = 1e-5f;

    // Lengths in double: the squared length of a float vector overflows once a component passes about 1.8e19.
    double LengthOf(const Vector3f& v)
    {
        return std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
    }

    Vector3f DividedBy(const Vector3f& v, double length)
    {
        return Vector3f(float(v.x / length), float(v.y / length), float(v.z / length));
    }
}

bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f* out)
{
    const double viewLength = LengthOf(view);
    // A NaN length passes this test and the next one, since comparisons with NaN are false; the
    // check on y below stops it.
    if (viewLength < kLengthThreshold)
    {
        out->SetIdentity();
        return false;
    }
    Vector3f z = DividedBy(view, viewLength);
    // up need not be unit length or perpendicular to view, but the cross product shrinks with it,
    // so an up shorter than 1e-5 fails as a parallel one does.
    Vector3f x = Cross(up, z);
    const double xLength = LengthOf(x);
    if (xLength < kLengthThreshold)
    {
        out->SetIdentity();
        return false;
    }
    x = DividedBy(x, xLength);
    Vector3f y = Cross(z, x);
    // Written as a negated "less than" so that NaN fails too.
    if (!(std::fabs(SqrMagnitude(y) - 1.0f) < 1e-6f))
        return false;
    for (int row = 0; row < 3; ++row)
    {
        out->Get(row, 0) = x[row];
        out->Get(row, 1) = y[row];
        out->Get(row, 2) = z[row];
    }
    return true;
}

bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf* out)
{
    // The local matrix takes the identity written on failure, which keeps out unchanged.
    Matrix3x3f m;
    if (!LookRotationToMatrix(view, up, &m))
        return false;
    MatrixToQuaternion(m, *out);
    return true;
}

Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to)
{
    const double fromLength = LengthOf(from);
    const double toLength = LengthOf(to);
    if (fromLength < kLengthThreshold || toLength < kLengthThreshold)
        return Quaternionf::identity();
    Matrix3x3f m;
    m.SetFromToRotation(DividedBy(from, fromLength), DividedBy(to, toLength));
    Quaternionf q;
    MatrixToQuaternion(m, q);
    return q;
}

bool LookRotationOrTurnToQuaternion(const Vector3f& forward, const Vector3f& up, Quaternionf* out)
{
    // Fails when up is parallel to forward, for example when looking straight up; the turn from
    // the z axis needs no up.
    if (LookRotationToQuaternion(forward, up, out))
        return true;
    if (!(Magnitude(forward) > 1e-5f))
        return false;
    *out = FromToQuaternion(Vector3f::zAxis(), forward);
    return true;
}

Quaternionf EulerToQuaternion(const Vector3f& euler)
{
    // Product of the three half-angle quaternions, y * x * z. A quarter turn about x alone gives
    // (0.7071, 0, 0, 0.7071).
    float cx = std::cos(euler.x * 0.5f), sx = std::sin(euler.x * 0.5f);
    float cy = std::cos(euler.y * 0.5f), sy = std::sin(euler.y * 0.5f);
    float cz = std::cos(euler.z * 0.5f), sz = std::sin(euler.z * 0.5f);
    return Quaternionf(
        sx * cy * cz + cx * sy * sz,
        cx * sy * cz - sx * cy * sz,
        cx * cy * sz - sx * sy * cz,
        cx * cy * cz + sx * sy * sz);
}

namespace
{
    const float kTwoPI = 6.2831855f;
    const float kWrapLow = -0.0001f;
    const float kWrapHigh = 6.2830853f;

    float WrapAngle(float angle)
    {
        // Shifts by one turn at most, enough for asin and atan2 results: -1.5707964 becomes
        // 4.712389. Rounding noise such as -0.00005 stays instead of jumping to nearly a full
        // turn.
        if (angle < kWrapLow)
            angle += kTwoPI;
        else if (angle > kWrapHigh)
            angle -= kTwoPI;
        return angle;
    }
}

bool MatrixToEuler(const Matrix3x3f& m, Vector3f& euler)
{
    // This element is -sin(x). Beyond 0.999 in magnitude, x is within about 2.6 degrees of a
    // quarter turn and cos(x), a factor of the other atan2 arguments, is too small to rely on.
    float m12 = m.Get(1, 2);
    if (m12 < 0.999f)
    {
        if (m12 > -0.999f)
        {
            euler.x = std::asin(-m12);
            euler.y = std::atan2(m.Get(0, 2), m.Get(2, 2));
            euler.z = std::atan2(m.Get(1, 0), m.Get(1, 1));
            euler.x = WrapAngle(euler.x);
            euler.y = WrapAngle(euler.y);
            euler.z = WrapAngle(euler.z);
            return true;
        }
        // At x = 90 degrees the matrix fixes only y - z, so z becomes 0 and y takes the
        // difference.
        euler.x = 1.5707964f;
        euler.y = WrapAngle(std::atan2(m.Get(0, 1), m.Get(0, 0)));
        euler.z = 0.0f;
        return false;
    }
    // x is -90 degrees, written as 270; here only y + z is fixed, and y takes the sum.
    euler.x = 4.712389f;
    euler.y = WrapAngle(std::atan2(-m.Get(0, 1), m.Get(0, 0)));
    euler.z = 0.0f;
    return false;
}

Vector3f QuaternionToEuler(const Quaternionf& q)
{
    Vector3f euler(0.0f, 0.0f, 0.0f);
    Matrix3x3f m;
    QuaternionToMatrix3x3(q, m);
    // The result can be ignored because the angles are written in the gimbal-lock cases as well.
    MatrixToEuler(m, euler);
    return euler;
}
