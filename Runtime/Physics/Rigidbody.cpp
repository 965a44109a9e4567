#include "Runtime/Physics/Rigidbody.h"

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Transform/Transform.h"

Rigidbody::~Rigidbody()
{
    ReleaseActor(false);
}

void Rigidbody::ReleaseActor(bool reattach)
{
    if (m_Actor == nullptr)
        return;
    if (GetDynamicsScene() == nullptr)
    {
        // The kit went away with its scenes.
        m_Actor = nullptr;
        return;
    }
    std::vector<Collider*> colliders;
    for (NxU32 i = 0; i < m_Actor->getNbShapes(); ++i)
        if (Collider* collider = static_cast<Collider*>(m_Actor->getShapes()[i]->userData))
            colliders.push_back(collider);
    for (Collider* collider : colliders)
        collider->DetachFromRigidbody();
    m_Actor->getScene().releaseActor(*m_Actor);
    m_Actor = nullptr;
    if (reattach)
        for (Collider* collider : colliders)
            collider->RecreateIfEnabled(this);
}

void Rigidbody::Create(bool dynamic)
{
    NxScene* scene = GetDynamicsScene();
    if (m_Actor != nullptr || scene == nullptr)
        return;
    NxBodyDesc body;
    body.mass = m_Mass;
    body.massSpaceInertia = NxVec3(1, 1, 1);
    NxActorDesc desc;
    desc.body = dynamic ? &body : nullptr;
    desc.userData = this;
    if (Nerra::GameObject* gameObject = GetGameObjectPtr())
        if (Transform* transform = gameObject->GetTransformPtr())
        {
            Vector3f position;
            Quaternionf rotation;
            transform->GetPositionAndRotation(position, rotation);
            desc.globalPose.M.fromQuat(NxQuat(rotation.x, rotation.y, rotation.z, rotation.w));
            desc.globalPose.t = NxVec3(position.x, position.y, position.z);
        }
    m_Actor = scene->createActor(desc);
}

void Rigidbody::UpdateMassDistribution()
{
    if (m_Actor != nullptr)
        m_Actor->updateMassFromShapes(0, m_Mass);
}
