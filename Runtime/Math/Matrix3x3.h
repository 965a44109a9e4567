#pragma once
// 3x3 float matrix, column-major: element (row, column) at index row + 3 * column.

#include "Runtime/Math/Vector3.h"

class Matrix4x4f;
struct Quaternionf;

class Matrix3x3f
{
public:
    float m_Data[9];

    Matrix3x3f() = default;
    explicit Matrix3x3f(const Matrix4x4f& m);

    float& Get(int row, int column) { return m_Data[row + 3 * column]; }
    float Get(int row, int column) const { return m_Data[row + 3 * column]; }
    float& operator[](int i) { return m_Data[i]; }
    float operator[](int i) const { return m_Data[i]; }

    Matrix3x3f& SetIdentity();
    Matrix3x3f& SetZero();
    Matrix3x3f& SetScale(const Vector3f& s);
    // a, b and c become the rows.
    Matrix3x3f& SetBasisTransposed(const Vector3f& a, const Vector3f& b, const Vector3f& c);
    // Rotation by angle radians about the unit axis.
    Matrix3x3f& SetAxisAngle(const Vector3f& axis, float angle);
    // Rotation that turns the unit vector from into the unit vector to.
    Matrix3x3f& SetFromToRotation(const Vector3f& from, const Vector3f& to);

    // this = this * other
    Matrix3x3f& MultiplyInPlace(const Matrix3x3f& other);
    Matrix3x3f& Transpose();
    // On a singular matrix all elements become 0 and the result is false.
    bool Invert();
    bool InvertTranspose();

    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(
            m_Data[0] * v.x + m_Data[3] * v.y + m_Data[6] * v.z,
            m_Data[1] * v.x + m_Data[4] * v.y + m_Data[7] * v.z,
            m_Data[2] * v.x + m_Data[5] * v.y + m_Data[8] * v.z);
    }
    Vector3f GetColumn(int column) const
    {
        return Vector3f(m_Data[3 * column], m_Data[3 * column + 1], m_Data[3 * column + 2]);
    }

    static Matrix3x3f Identity() { Matrix3x3f m; m.SetIdentity(); return m; }
};

inline Matrix3x3f operator*(const Matrix3x3f& a, const Matrix3x3f& b)
{
    Matrix3x3f r = a;
    r.MultiplyInPlace(b);
    return r;
}

bool CompareApproximately(const Matrix3x3f& a, const Matrix3x3f& b, float epsilon);

// Rotation matrix of q taken as a unit quaternion (no normalisation).
void QuaternionToMatrix3x3(const Quaternionf& q, Matrix3x3f& out);
