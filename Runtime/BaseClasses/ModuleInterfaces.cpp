/*
 * Holds one global pointer per optional module and hands it out through plain getters and setters,
 * and adds the colour space query and two bounding box helpers. A slot is null until its module
 * installs itself, and a setter replaces the pointer without deleting the old one, so the module
 * keeps ownership. The slots have no lock.
 */
#include "Runtime/BaseClasses/ModuleInterfaces.h"

#include <cmath>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Geometry/Intersection.h"

namespace
{
    IAnimation* s_Animation = nullptr;
    IAudio* s_Audio = nullptr;
    IPhysics* s_Physics = nullptr;
    IRaycast* s_Raycast = nullptr;
    ITerrainManager* s_TerrainManager = nullptr;
    IPhysics2D* s_Physics2D = nullptr;
    IAnimationStateNetworkProvider* s_AnimationStateNetworkProvider = nullptr;
    ActiveColorSpaceQuery s_ActiveColorSpaceQuery = nullptr;
    Collision2DFactory s_Collision2DFactory = nullptr;
}

IAnimation* GetIAnimation() { return s_Animation; }
void SetIAnimation(IAnimation* module) { s_Animation = module; }
IAudio* GetIAudio() { return s_Audio; }
void SetIAudio(IAudio* module) { s_Audio = module; }
IPhysics* GetIPhysics() { return s_Physics; }
void SetIPhysics(IPhysics* module) { s_Physics = module; }
IRaycast* GetIRaycast() { return s_Raycast; }
void SetIRaycast(IRaycast* module) { s_Raycast = module; }
ITerrainManager* GetITerrainManager() { return s_TerrainManager; }
void SetITerrainManager(ITerrainManager* module) { s_TerrainManager = module; }
IPhysics2D* GetIPhysics2D() { return s_Physics2D; }
void SetIPhysics2D(IPhysics2D* module) { s_Physics2D = module; }
IAnimationStateNetworkProvider* GetIAnimationStateNetworkProvider() { return s_AnimationStateNetworkProvider; }
void SetIAnimationStateNetworkProvider(IAnimationStateNetworkProvider* module)
{
    s_AnimationStateNetworkProvider = module;
}

void SetCollision2DFactory(Collision2DFactory factory) { s_Collision2DFactory = factory; }
Collision2DFactory GetCollision2DFactory() { return s_Collision2DFactory; }

void SetActiveColorSpaceQuery(ActiveColorSpaceQuery query)
{
    s_ActiveColorSpaceQuery = query;
}

// Asks the installed query about the player settings manager. Without the manager or without the
// query the answer is -1, so IsLinear() is then false.
int GetActiveColorSpace()
{
    GameManager* playerSettings = GetManagerFromContext(ManagerContext::kPlayerSettings);
    if (playerSettings == nullptr || s_ActiveColorSpaceQuery == nullptr)
        return -1;
    return s_ActiveColorSpaceQuery(*playerSettings);
}

// Relies on a new MinMaxAABB being inverted, so that the first point replaces both limits. The
// ends of a segment may come in either order: start x 5 and end x 2 give min 2 and max 5.
MinMaxAABB BoundsOfSegments(const SegmentRecord* segments, int count)
{
    MinMaxAABB box;
    for (int i = 0; i < count; ++i)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            box.min[axis] = std::fmin(box.min[axis], std::fmin(segments[i].start[axis], segments[i].end[axis]));
            box.max[axis] = std::fmax(box.max[axis], std::fmax(segments[i].start[axis], segments[i].end[axis]));
        }
    }
    return box;
}

namespace
{
    Vector3f Abs(const Vector3f& v) { return Vector3f(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }
}

// Turns the box into centre and half size for the overlap test, and stops at the first hit. A
// count of 0 gives false.
bool BoxIntersectsAny(const MinMaxAABB& box, const AABB* boxes, int count)
{
    // Abs makes a box with swapped corners usable: min 4 and max 2 give centre 3 and half size -1,
    // which becomes 1.
    const AABB self((box.min + box.max) * 0.5f, Abs((box.max - box.min) * 0.5f));
    for (int i = 0; i < count; ++i)
        if (IntersectAABBAABBInclusive(self, AABB(boxes[i].m_Center, Abs(boxes[i].m_Extent))))
            return true;
    return false;
}
