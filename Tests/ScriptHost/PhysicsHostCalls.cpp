#include "Tests/ScriptHost/HostCalls.h"

#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/ScriptBindings/ScriptRecords.h"

namespace
{
    // The settings' flag that colliders read when they make a trigger's shape.
    void Physics_SetRaycastsHitTriggers(MonoBoolean hit)
    {
        if (PhysicsManager* manager = GetPhysicsManagerPtr())
            manager->SetRaycastsHitTriggers(hit != 0);
    }

    MonoBoolean Physics_GetRaycastsHitTriggers()
    {
        PhysicsManager* manager = GetPhysicsManagerPtr();
        return manager == nullptr || manager->GetRaycastsHitTriggers() ? 1 : 0;
    }

    // What the managed record holds beyond what scripts see of it: the normal and the distance.
    float Physics_HitNormalAndDistance(const ScriptRecords::RaycastHit* hit, Vector3f* normal)
    {
        *normal = hit->normal;
        return hit->distance;
    }

    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestPhysics::SetRaycastsHitTriggers", Physics_SetRaycastsHitTriggers),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestPhysics::GetRaycastsHitTriggers", Physics_GetRaycastsHitTriggers),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestPhysics::HitNormalAndDistance", Physics_HitNormalAndDistance),
    };
}

NERRA_INTERNAL_CALL_TABLE(kPhysicsHostCalls, kCalls);

void RegisterPhysicsHostCalls()
{
    RegisterInternalCallTable(kPhysicsHostCalls);
}
