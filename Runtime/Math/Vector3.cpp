/*
 * Implements the normalising, perpendicular-vector and spherical interpolation routines. They
 * share the 1e-5 threshold, below which a length or component counts as zero and a fixed fallback
 * or plain interpolation takes over. OrthoNormalVector supplies a direction wherever the inputs
 * leave one undetermined.
 */
#include "Runtime/Math/Vector3.h"

#include "Runtime/Math/Matrix3x3.h"

#include <cmath>

namespace
{
    const float kRobustThreshold = 1e-5f;
}

Vector3f NormalizeRobust(const Vector3f& v, float& scale, float& largest)
{
    Vector3f a(v);
    for (int i = 0; i < 3; ++i)
    {
        if (std::fabs(a[i]) < kRobustThreshold)
            a[i] = 0.0f;
    }
    float ax = std::fabs(a.x), ay = std::fabs(a.y), az = std::fabs(a.z);
    int m;
    if (az > ax && az > ay)
        m = 2;
    else if (ay > ax)
        m = 1;
    else
        m = 0;

    float magnitude = std::fabs(a[m]);
    if (magnitude == 0.0f)
    {
        scale = 0.0f;
        largest = 1.0f;
        return Vector3f(0.0f, 1.0f, 0.0f);
    }
    // Dividing by the largest component keeps the squares between 0 and 1, so they cannot
    // overflow. For (3, 0, 4): largest = 4, du = 0.75, scale = 0.8, the result is (0.6, 0, 0.8)
    // and 1 / length = 0.8 / 4.
    int u = (m + 1) % 3;
    int w = (m + 2) % 3;
    float du = a[u] / magnitude;
    float dw = a[w] / magnitude;
    scale = 1.0f / std::sqrt(1.0f + du * du + dw * dw);
    Vector3f result;
    result[m] = a[m] > 0.0f ? scale : -scale;
    result[u] = du * scale;
    result[w] = dw * scale;
    largest = magnitude;
    return result;
}

Vector3f NormalizeRobust(const Vector3f& v)
{
    float scale, largest;
    return NormalizeRobust(v, scale, largest);
}

Vector3f NormalizeRobustWithInverseLength(const Vector3f& v, float& inverseLength)
{
    float scale, largest;
    Vector3f result = NormalizeRobust(v, scale, largest);
    inverseLength = scale / largest;
    return result;
}

Vector3f OrthoNormalVector(const Vector3f& n)
{
    // Choosing the plane by z keeps the sum under the root at about 0.5 or more for a unit n.
    if (std::fabs(n.z) > 0.70710677f)
    {
        float k = 1.0f / std::sqrt(n.y * n.y + n.z * n.z);
        return Vector3f(0.0f, -n.z * k, n.y * k);
    }
    float k = 1.0f / std::sqrt(n.x * n.x + n.y * n.y);
    return Vector3f(-n.y * k, n.x * k, 0.0f);
}

void OrthoNormalize(Vector3f* normal, Vector3f* tangent)
{
    // The normal must be unit length before the tangent's projection on it is subtracted.
    float normalLength = Magnitude(*normal);
    if (normalLength > kRobustThreshold)
        *normal /= normalLength;
    else
        *normal = Vector3f(1.0f, 0.0f, 0.0f);

    *tangent -= Dot(*normal, *tangent) * *normal;
    float tangentLength = Magnitude(*tangent);
    if (tangentLength < kRobustThreshold)
        *tangent = OrthoNormalVector(*normal);
    else
        *tangent /= tangentLength;
}

Vector3f Vector3Slerp(const Vector3f& a, const Vector3f& b, float t)
{
    float la = Magnitude(a);
    float lb = Magnitude(b);
    if (la < kRobustThreshold || lb < kRobustThreshold)
        return Lerp(a, b, t);

    float c = Dot(a, b) / (la * lb);
    // Nearly parallel vectors have a cross product too short to give a reliable axis.
    if (c > 0.99999f)
        return Lerp(a, b, t);

    float length = la * (1.0f - t) + lb * t;
    Vector3f direction = a / la;
    Vector3f axis;
    float angle;
    // Opposite vectors have no unique axis either, so a perpendicular one is picked and swept
    // through half a turn.
    if (c < -0.99999f)
    {
        axis = OrthoNormalVector(direction);
        angle = t * 3.14159265358979323846f;
    }
    else
    {
        axis = Normalize(Cross(a, b));
        angle = std::acos(c) * t;
    }
    Matrix3x3f rotation;
    rotation.SetAxisAngle(axis, angle);
    // From (2, 0, 0) to (0, 4, 0) at t = 0.5: length 3, turned 45 degrees, about (2.12, 2.12, 0).
    return length * rotation.MultiplyVector3(direction);
}
