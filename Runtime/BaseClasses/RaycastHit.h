#pragma once
// What a ray cast of the ray-cast module (ModuleInterfaces.h) reports of the first collider it hit.

#include <cstdint>

#include "Runtime/Math/Vector3.h"

class Collider;

struct RaycastHit
{
    Vector3f point = Vector3f(0, 0, 0);
    Vector3f normal = Vector3f(0, 0, 0);
    uint32_t faceID = 0;
    float distance = 0.0f;
    float barycentric[2] = {0, 0};
    Collider* collider = nullptr;
};
