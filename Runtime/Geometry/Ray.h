#pragma once
// A half line from its origin along its direction.

#include "Runtime/Math/Vector3.h"

struct Ray
{
    Vector3f origin;
    Vector3f direction;
};
