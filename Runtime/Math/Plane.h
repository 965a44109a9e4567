#pragma once
// The points p with Dot(normal, p) + distance = 0.

#include "Runtime/Math/Vector3.h"

struct Plane
{
    Vector3f normal;
    float distance;
};
