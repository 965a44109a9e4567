/*
 * Stores a rotation as four floats and supplies the arithmetic to combine, invert, compare and
 * apply it. The component-wise operators do not keep unit length, while the rotation functions
 * assume it, so results of sums or scaling need normalising before use. Both q and -q stand for
 * one rotation, but the equality and comparison functions treat them as different.
 */
#pragma once
// Rotation quaternion (x, y, z, w) and the operations on it.

#include "Runtime/Math/Vector3.h"

#include <cmath>

struct Quaternionf
{
    float x, y, z, w;

    // The default is the identity rotation, not all zeros.
    constexpr Quaternionf() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    constexpr Quaternionf(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    // Indexes from x onwards, so the four floats must stay adjacent and in this order; i must be 0
    // to 3 and is not checked.
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    Quaternionf& operator+=(const Quaternionf& q) { x += q.x; y += q.y; z += q.z; w += q.w; return *this; }
    Quaternionf& operator-=(const Quaternionf& q) { x -= q.x; y -= q.y; z -= q.z; w -= q.w; return *this; }
    Quaternionf& operator*=(float s) { x *= s; y *= s; z *= s; w *= s; return *this; }
    Quaternionf& operator/=(float s) { x /= s; y /= s; z /= s; w /= s; return *this; }
    Quaternionf operator-() const { return Quaternionf(-x, -y, -z, -w); }

    static const char* GetTypeString() { return "Quaternionf"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The names identify the components to the transfer object, so renaming one changes the
        // transferred layout.
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }

    // Exact comparison: a NaN component makes a quaternion unequal even to itself.
    bool operator==(const Quaternionf& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    bool operator!=(const Quaternionf& q) const { return !(*this == q); }

    static constexpr Quaternionf identity() { return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f); }
};

inline Quaternionf operator+(const Quaternionf& a, const Quaternionf& b) { return Quaternionf(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
inline Quaternionf operator-(const Quaternionf& a, const Quaternionf& b) { return Quaternionf(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
inline Quaternionf operator*(const Quaternionf& q, float s) { return Quaternionf(q.x * s, q.y * s, q.z * s, q.w * s); }
inline Quaternionf operator*(float s, const Quaternionf& q) { return Quaternionf(q.x * s, q.y * s, q.z * s, q.w * s); }
inline Quaternionf operator/(const Quaternionf& q, float s) { return Quaternionf(q.x / s, q.y / s, q.z / s, q.w / s); }

// Hamilton product: the rotation b followed by a.
inline Quaternionf operator*(const Quaternionf& a, const Quaternionf& b)
{
    // The order of operands matters. A quarter turn about z, (0, 0, 0.707, 0.707), multiplied by
    // itself gives (0, 0, 1, 0), a half turn.
    return Quaternionf(
        a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
        a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
        a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
        a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

inline float Dot(const Quaternionf& a, const Quaternionf& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
inline float SqrMagnitude(const Quaternionf& q) { return Dot(q, q); }
inline float Magnitude(const Quaternionf& q) { return std::sqrt(Dot(q, q)); }
// Equals the inverse rotation for a unit quaternion; for other lengths the squared length would
// have to be divided out.
inline Quaternionf Conjugate(const Quaternionf& q) { return Quaternionf(-q.x, -q.y, -q.z, q.w); }

// Unit length; a quaternion shorter than 1e-5 becomes the identity.
inline Quaternionf NormalizeSafe(const Quaternionf& q)
{
    float length = Magnitude(q);
    // Guards the division, since a quaternion this short has no dependable direction.
    if (length < 1e-5f)
        return Quaternionf::identity();
    return q / length;
}

inline bool CompareApproximately(const Quaternionf& a, const Quaternionf& b, float epsilon)
{
    // Compares squared distances to save the square root. The identity and its negation differ by
    // 4 in squared distance, so they do not match at small epsilon.
    return SqrMagnitude(a - b) < epsilon * epsilon;
}

// Rotates v by the rotation matrix of q taken as a unit quaternion.
inline Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v)
{
    // Uses the same nine matrix elements as QuaternionToMatrix3x3 and applies them directly,
    // without storing a matrix.
    float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    return Vector3f(
        (1.0f - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
        (xy + wz) * v.x + (1.0f - (xx + zz)) * v.y + (yz - wx) * v.z,
        (xz - wy) * v.x + (yz + wx) * v.y + (1.0f - (xx + yy)) * v.z);
}

// Rotation by angle radians about the unit axis.
inline Quaternionf AxisAngleToQuaternion(const Vector3f& axis, float angle)
{
    // Quaternions carry half the angle: a half turn about z has s = 1 and w = 0, giving (0, 0, 1,
    // 0). A longer or shorter axis would spoil the unit length.
    float s = std::sin(angle * 0.5f);
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f));
}

// Spherical interpolation along the shorter arc; the near-parallel case is linear and normalised.
Quaternionf QuaternionSlerp(const Quaternionf& a, const Quaternionf& b, float t);
// Angle in radians between two unit quaternions.
float AngleBetweenQuaternions(const Quaternionf& a, const Quaternionf& b);
