#include "Tests/ScriptHost/HostCalls.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/BaseClasses/RigidbodyState.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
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

    // The hit triangle of a mesh collider and the barycentric u, v of the point in it.
    int Physics_HitTriangle(const ScriptRecords::RaycastHit* hit, Vector2f* barycentric)
    {
        *barycentric = hit->barycentric;
        return int(hit->triangleIndex);
    }

    // The body's state as the physics module reads it from the actor; false without an actor.
    MonoBoolean Physics_GetRigidbodyState(MonoObject* body, Vector3f* position, Quaternionf* rotation,
        Vector3f* velocity, Vector3f* angularVelocity)
    {
        Rigidbody* native = ManagedWrapperTo<Rigidbody>(body);
        IPhysics* physics = GetIPhysics();
        if (native == nullptr || native->GetActor() == nullptr || physics == nullptr)
            return 0;
        RigidbodyState state;
        physics->GetRigidbodyState(*native, state);
        *position = state.position;
        *rotation = state.rotation;
        *velocity = state.velocity;
        *angularVelocity = state.angularVelocity;
        return 1;
    }

    // The actor's body flags (1 gravity off, 128 kinematic); -1 without an actor.
    int Physics_GetRigidbodyFlags(MonoObject* body)
    {
        Rigidbody* native = ManagedWrapperTo<Rigidbody>(body);
        NxActor* actor = native != nullptr ? native->GetActor() : nullptr;
        if (actor == nullptr)
            return -1;
        return (actor->readBodyFlag(NX_BF_DISABLE_GRAVITY) ? 1 : 0) | (actor->readBodyFlag(NX_BF_KINEMATIC) ? 128 : 0);
    }

    // A joint's break force and its body's mass, which scripts cannot set, taken by the kit joint at once;
    // false for no kit joint.
    MonoBoolean Physics_SetJointBreakForce(MonoObject* joint, float force, float bodyMass)
    {
        auto* native = dynamic_cast<Nerra::Joint*>(ManagedWrapperToObject(joint));
        if (native == nullptr)
            return 0;
        if (auto* body = dynamic_cast<Rigidbody*>(native->GetGameObject().GetComponentDerived(ClassID::Rigidbody)))
            body->SetMass(bodyMass);
        native->SetBreakForce(force);
        native->Create();
        return native->GetKitJoint() != nullptr ? 1 : 0;
    }

    // A character controller's move; scripts have no call of their own for it. -1 for no controller.
    int Physics_MoveController(MonoObject* controller, const Vector3f* motion)
    {
        CharacterController* native = ManagedWrapperTo<CharacterController>(controller);
        return native != nullptr ? int(native->Move(*motion)) : -1;
    }

    // The controller's size, so that a test need not depend on its fit to the renderers.
    void Physics_SizeController(MonoObject* controller, float radius, float height)
    {
        if (CharacterController* native = ManagedWrapperTo<CharacterController>(controller))
        {
            native->SetRadius(radius);
            native->SetHeight(height);
        }
    }

    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestPhysics::SetJointBreakForce", Physics_SetJointBreakForce),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestPhysics::MoveController", Physics_MoveController),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestPhysics::SizeController", Physics_SizeController),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestPhysics::GetRigidbodyState", Physics_GetRigidbodyState),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestPhysics::GetRigidbodyFlags", Physics_GetRigidbodyFlags),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestPhysics::SetRaycastsHitTriggers", Physics_SetRaycastsHitTriggers),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestPhysics::GetRaycastsHitTriggers", Physics_GetRaycastsHitTriggers),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestPhysics::HitNormalAndDistance", Physics_HitNormalAndDistance),
        NERRA_INTERNAL_CALL("Nerra.Tests.Host.TestPhysics::HitTriangle", Physics_HitTriangle),
    };
}

NERRA_INTERNAL_CALL_TABLE(kPhysicsHostCalls, kCalls);

void RegisterPhysicsHostCalls()
{
    RegisterInternalCallTable(kPhysicsHostCalls);
}
