#include "Runtime/Physics/Rigidbody.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Transform/Transform.h"

Rigidbody::~Rigidbody()
{
    if (m_Actor != nullptr)
        m_Actor->getScene().releaseActor(*m_Actor);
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
