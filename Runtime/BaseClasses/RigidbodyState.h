#pragma once
// The pose and velocities of a 3D body as the physics module sets and reads them (ModuleInterfaces.h).

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

struct RigidbodyState
{
    Vector3f position = Vector3f(0, 0, 0);
    Quaternionf rotation = Quaternionf(0, 0, 0, 1);
    Vector3f velocity = Vector3f(0, 0, 0);
    Vector3f angularVelocity = Vector3f(0, 0, 0);
};
