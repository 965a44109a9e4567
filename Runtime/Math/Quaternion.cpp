/*
 * Interpolates between two rotations and measures the angle between them, treating q and -q as the
 * same rotation.
 */
#include "Runtime/Math/Quaternion.h"

#include <algorithm>
#include <cmath>

Quaternionf QuaternionSlerp(const Quaternionf& a, const Quaternionf& b, float t)
{
    float d = Dot(a, b);
    Quaternionf target = b;
    if (d < 0.0f)
    {
        d = -d;
        target = -b;
    }
    // Closer together, sin(angle) nears zero as a divisor, so the blend below is linear.
    if (d < 0.95f)
    {
        float angle = std::acos(d);
        return (a * std::sin((1.0f - t) * angle) + target * std::sin(t * angle)) / std::sin(angle);
    }
    Quaternionf r = a + t * (target - a);
    return r / Magnitude(r);
}

float AngleBetweenQuaternions(const Quaternionf& a, const Quaternionf& b)
{
    // Rounding can push the dot product above 1, where acos returns NaN.
    float d = std::min(std::fabs(Dot(a, b)), 1.0f);
    return 2.0f * std::acos(d);
}
