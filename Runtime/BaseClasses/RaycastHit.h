#pragma once
// What the ray-cast module (ModuleInterfaces.h) reports of the first collider a ray hit, and the records of
// its batch of segments.

#include <cstdint>

#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Math/Vector3.h"

struct RaycastHit
{
    Vector3f point = Vector3f(0, 0, 0);
    Vector3f normal = Vector3f(0, 0, 0);
    int colliderInstanceID = 0;
    // The collider's body; the collider's own id when it has none.
    int bodyInstanceID = 0;
};

// A segment of IRaycast::BatchIntersect: the caller's segment record.
struct BatchedRaycast : SegmentRecord
{
};
static_assert(sizeof(BatchedRaycast) == sizeof(SegmentRecord));

// One result of IRaycast::BatchIntersect: the index of the segment and its nearest hit.
struct BatchedRaycastResult
{
    int index = 0;
    RaycastHit hit;
};
