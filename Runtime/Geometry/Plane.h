#pragma once
// The points p with Dot(normal, p) + distance = 0; in front where that value is positive. Four floats,
// so that arrays of planes are packed four floats apart.

#include "Runtime/Math/Vector3.h"

struct Plane
{
    Vector3f normal;
    float distance;

    float GetDistanceToPoint(const Vector3f& point) const { return Dot(normal, point) + distance; }
};

static_assert(sizeof(Plane) == 4 * sizeof(float), "planes are four floats");
