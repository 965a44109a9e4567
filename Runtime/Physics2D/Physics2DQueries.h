#pragma once
// The hit record of the 2D world's queries (Physics2DManager::Raycast and its neighbours).

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class Collider2D;

// Laid out as the script's RaycastHit2D, so hits are copied into a script array as they are; the collider
// is the engine object until the binding replaces it by its wrapper.
struct RaycastHit2D
{
    Vector2f centroid;
    Vector2f point;
    Vector2f normal;
    float distance;
    float fraction;
    Collider2D* collider;
};
