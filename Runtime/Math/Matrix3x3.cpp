/*
 * Fills, combines and inverts column-major 3x3 float matrices that hold rotation and scale. The
 * setters and in-place operations return the matrix itself so that calls can be chained, while the
 * inverting methods return a success flag. Inversion borrows the 4x4 elimination by widening the
 * matrix and cutting the result back. Inputs are not normalised, so the rotation builders depend
 * on unit axes, vectors and quaternions.
 */
#include "Runtime/Math/Matrix3x3.h"

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

#include <cmath>
#include <utility>

Matrix3x3f::Matrix3x3f(const Matrix4x4f& m)
{
    // Keeps the upper-left 3x3 part; the translation and the bottom row of m are dropped.
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            Get(row, column) = m.Get(row, column);
}

Matrix3x3f& Matrix3x3f::SetIdentity()
{
    SetZero();
    m_Data[0] = m_Data[4] = m_Data[8] = 1.0f;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetZero()
{
    for (float& f : m_Data)
        f = 0.0f;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetScale(const Vector3f& s)
{
    SetZero();
    m_Data[0] = s.x;
    m_Data[4] = s.y;
    m_Data[8] = s.z;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetBasisTransposed(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    for (int column = 0; column < 3; ++column)
    {
        Get(0, column) = a[column];
        Get(1, column) = b[column];
        Get(2, column) = c[column];
    }
    return *this;
}

Matrix3x3f& Matrix3x3f::SetAxisAngle(const Vector3f& a, float angle)
{
    // Rodrigues' formula: the sine terms are antisymmetric and set the sense of the turn. For a =
    // (0, 0, 1) and a quarter turn, c = 0 and s = 1, so (1, 0) = 1 and (0, 1) = -1, which turns x
    // into y.
    float c = std::cos(angle);
    float s = std::sin(angle);
    float t = 1.0f - c;
    Get(0, 0) = c + t * a.x * a.x;
    Get(1, 1) = c + t * a.y * a.y;
    Get(2, 2) = c + t * a.z * a.z;
    Get(1, 0) = t * a.x * a.y + s * a.z;
    Get(0, 1) = t * a.x * a.y - s * a.z;
    Get(2, 0) = t * a.x * a.z - s * a.y;
    Get(0, 2) = t * a.x * a.z + s * a.y;
    Get(2, 1) = t * a.y * a.z + s * a.x;
    Get(1, 2) = t * a.y * a.z - s * a.x;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetFromToRotation(const Vector3f& from, const Vector3f& to)
{
    double e = Dot(from, to);
    // Nearly parallel vectors leave here because the general case divides by the squared length of
    // their cross product, which goes to zero.
    if (e > 0.999999)
        return SetIdentity();

    if (e < -0.999999)
    {
        // Half turn about an axis perpendicular to from.
        Vector3f l = Cross(from, Vector3f(1.0f, 0.0f, 0.0f));
        // The x axis gives no perpendicular when from lies along it, so y takes over: from = (1,
        // 0, 0) gives l = (0, 0, 1), u = (0, 1, 0) and the diagonal matrix (-1, 1, -1).
        if (from.y * from.y + from.z * from.z < 1e-6f)
            l = Cross(from, Vector3f(0.0f, 1.0f, 0.0f));
        l = Normalize(l);
        Vector3f u = Cross(l, from);
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                Get(row, column) = u[row] * u[column] - from[row] * from[column] - l[row] * l[column];
        return *this;
    }

    float ef = (float)e;
    Vector3f v = Cross(from, to);
    // For unit vectors Dot(v, v) is 1 - e * e, so h equals 1 / (1 + e).
    float h = (1.0f - ef) / Dot(v, v);
    Get(0, 0) = ef + h * v.x * v.x;
    Get(0, 1) = h * v.x * v.y - v.z;
    Get(0, 2) = h * v.x * v.z + v.y;
    Get(1, 0) = h * v.x * v.y + v.z;
    Get(1, 1) = ef + h * v.y * v.y;
    Get(1, 2) = h * v.y * v.z - v.x;
    Get(2, 0) = h * v.x * v.z - v.y;
    Get(2, 1) = h * v.y * v.z + v.x;
    Get(2, 2) = ef + h * v.z * v.z;
    return *this;
}

Matrix3x3f& Matrix3x3f::MultiplyInPlace(const Matrix3x3f& other)
{
    // The temporary keeps both operands intact until the product is complete, so other may be this
    // matrix.
    float result[9];
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            result[row + 3 * column] = Get(row, 0) * other.Get(0, column) + Get(row, 1) * other.Get(1, column)
                + Get(row, 2) * other.Get(2, column);
    for (int i = 0; i < 9; ++i)
        m_Data[i] = result[i];
    return *this;
}

Matrix3x3f& Matrix3x3f::Transpose()
{
    std::swap(Get(0, 1), Get(1, 0));
    std::swap(Get(0, 2), Get(2, 0));
    std::swap(Get(1, 2), Get(2, 1));
    return *this;
}

bool Matrix3x3f::Invert()
{
    Matrix4x4f m = Matrix4x4f::FromMatrix3x3(*this);
    // The widened matrix has (0, 0, 0, 1) as last row and column, so the upper-left 3x3 part of
    // its inverse is the inverse wanted here.
    bool success = m.Invert(m);
    *this = Matrix3x3f(m);
    return success;
}

bool Matrix3x3f::InvertTranspose()
{
    bool success = Invert();
    Transpose();
    return success;
}

bool CompareApproximately(const Matrix3x3f& a, const Matrix3x3f& b, float epsilon)
{
    for (int i = 0; i < 9; ++i)
    {
        // The negated less-than makes a NaN difference count as a mismatch, as does one equal to
        // epsilon.
        if (!(std::fabs(a.m_Data[i] - b.m_Data[i]) < epsilon))
            return false;
    }
    return true;
}

void QuaternionToMatrix3x3(const Quaternionf& q, Matrix3x3f& m)
{
    // The factor 2 of each product is folded in here. For a quarter turn about z, zz and wz are
    // both 1, so (0, 0) = 0 and (1, 0) = 1.
    float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    m.Get(0, 0) = 1.0f - (yy + zz);
    m.Get(1, 1) = 1.0f - (xx + zz);
    m.Get(2, 2) = 1.0f - (xx + yy);
    m.Get(1, 0) = xy + wz;
    m.Get(0, 1) = xy - wz;
    m.Get(2, 0) = xz - wy;
    m.Get(0, 2) = xz + wy;
    m.Get(2, 1) = yz + wx;
    m.Get(1, 2) = yz - wx;
}
