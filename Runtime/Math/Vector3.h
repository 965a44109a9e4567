/*
 * Defines the three-float vector used for positions, directions and Euler angles, with its
 * arithmetic as small inline functions. Length and normalisation are built on Dot, and the plain
 * versions check nothing. The routines declared at the end handle tiny or zero input and return a
 * defined direction for it.
 */
#pragma once
// Three-component float vector and the small routines built on it.

#include <cmath>

struct Vector3f
{
    float x, y, z;

    constexpr Vector3f() : x(0.0f), y(0.0f), z(0.0f) {}
    constexpr Vector3f(float inX, float inY, float inZ) : x(inX), y(inY), z(inZ) {}

    // Indexes from the address of x, so x, y and z must stay adjacent and in this order. i is not
    // checked and has to be 0, 1 or 2.
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    Vector3f& operator+=(const Vector3f& v) { x += v.x; y += v.y; z += v.z; return *this; }
    Vector3f& operator-=(const Vector3f& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    Vector3f& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    // Divides by s as given; callers in doubt about a zero length test it first.
    Vector3f& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
    Vector3f operator-() const { return Vector3f(-x, -y, -z); }

    static const char* GetTypeString() { return "Vector3f"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The names and their order are what the transfer object sees, so changing them changes
        // the transferred form.
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
    }

    // Exact comparison; use CompareApproximately for computed values.
    bool operator==(const Vector3f& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const Vector3f& v) const { return !(*this == v); }

    static constexpr Vector3f zero() { return Vector3f(0.0f, 0.0f, 0.0f); }
    static constexpr Vector3f one() { return Vector3f(1.0f, 1.0f, 1.0f); }
    static constexpr Vector3f xAxis() { return Vector3f(1.0f, 0.0f, 0.0f); }
    static constexpr Vector3f yAxis() { return Vector3f(0.0f, 1.0f, 0.0f); }
    static constexpr Vector3f zAxis() { return Vector3f(0.0f, 0.0f, 1.0f); }
};

inline Vector3f operator+(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x + b.x, a.y + b.y, a.z + b.z); }
inline Vector3f operator-(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x - b.x, a.y - b.y, a.z - b.z); }
inline Vector3f operator*(const Vector3f& v, float s) { return Vector3f(v.x * s, v.y * s, v.z * s); }
inline Vector3f operator*(float s, const Vector3f& v) { return Vector3f(v.x * s, v.y * s, v.z * s); }
inline Vector3f operator/(const Vector3f& v, float s) { return Vector3f(v.x / s, v.y / s, v.z / s); }

inline Vector3f Scale(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x * b.x, a.y * b.y, a.z * b.z); }
inline float Dot(const Vector3f& a, const Vector3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Order matters, as swapping the arguments flips the sign: xAxis cross yAxis is zAxis.
inline Vector3f Cross(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
inline float SqrMagnitude(const Vector3f& v) { return Dot(v, v); }
// The squares are floats and overflow to infinity once a component passes about 1.8e19.
inline float Magnitude(const Vector3f& v) { return std::sqrt(Dot(v, v)); }
// Needs a non-zero vector: a zero one divides 0 by 0 and gives NaN.
inline Vector3f Normalize(const Vector3f& v) { return v / Magnitude(v); }
// t is not clamped, so values outside 0 to 1 extrapolate.
inline Vector3f Lerp(const Vector3f& a, const Vector3f& b, float t) { return a * (1.0f - t) + b * t; }

inline bool CompareApproximately(const Vector3f& a, const Vector3f& b, float epsilon)
{
    // Compares squares to avoid the root. The test is strict, so an epsilon of 0 rejects even
    // equal vectors.
    return SqrMagnitude(a - b) < epsilon * epsilon;
}

// Normalises v treating components below 1e-5 in magnitude as zero; the zero vector gives (0, 1, 0).
// scale and largest are set so that 1 / |v| == scale / largest.
Vector3f NormalizeRobust(const Vector3f& v, float& scale, float& largest);
Vector3f NormalizeRobust(const Vector3f& v);
// inverseLength is 0 when v counts as zero, with (0, 1, 0) returned; for (3, 0, 4) it is 0.2.
Vector3f NormalizeRobustWithInverseLength(const Vector3f& v, float& inverseLength);

// A unit vector perpendicular to the unit vector n.
Vector3f OrthoNormalVector(const Vector3f& n);
// Makes normal unit length and tangent a unit vector perpendicular to it.
void OrthoNormalize(Vector3f* normal, Vector3f* tangent);

// Spherical interpolation of direction and linear interpolation of length.
Vector3f Vector3Slerp(const Vector3f& a, const Vector3f& b, float t);
