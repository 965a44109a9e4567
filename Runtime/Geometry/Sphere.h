#pragma once
// A ball as centre and radius.

#include "Runtime/Math/Vector3.h"

struct Sphere
{
    Vector3f center;
    float radius = 0.0f;
};
