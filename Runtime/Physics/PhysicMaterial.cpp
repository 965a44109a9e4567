/*
 * Keeps a kit material in step with the serialized friction and bounce values. AwakeAfterLoad does
 * the main work: it builds a descriptor, creates the kit material or reloads it, and then sets the
 * anisotropy separately. Without a main scene it leaves the kit untouched, so the material gets
 * its kit counterpart at a later awake. When the physics manager names this asset as its default,
 * the values are also copied to the scene's material 0.
 */
#include "Runtime/Physics/PhysicMaterial.h"

#include <cmath>

#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Serialize/SerializationRenames.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(PhysicMaterial, "PhysicMaterial")

PhysicMaterial::PhysicMaterial(MemoryLabel label)
    : NamedObject(label), frictionDirection2(0, 0, 0), frictionCombine(0), bounceCombine(0), dynamicFriction(0.4f),
      staticFriction(0.4f), bounciness(0), dynamicFriction2(0), staticFriction2(0), m_MaterialIndex(-1),
      m_KitMaterial(nullptr)
{
}

PhysicMaterial::~PhysicMaterial()
{
    ReleaseNativeResources();
}

void PhysicMaterial::InitializeClass()
{
    RegisterAllowNameConversion("PhysicMaterial", "bouncyness", "bounciness");
}

void PhysicMaterial::Reset()
{
    NamedObject::Reset();
    frictionDirection2 = Vector3f(0, 0, 0);
    frictionCombine = 0;
    bounceCombine = 0;
    dynamicFriction = 0.4f;
    staticFriction = 0.4f;
    bounciness = 0;
    dynamicFriction2 = 0;
    staticFriction2 = 0;
}

bool PhysicMaterial::ReleaseNativeResources()
{
    if (m_KitMaterial)
    {
        // The kit material belongs to the scene. With no scene left there is nothing to release it
        // from, and only the pointer is dropped.
        if (NxScene* scene = GetDynamicsScene())
            scene->releaseMaterial(*m_KitMaterial);
        m_KitMaterial = nullptr;
    }
    return true;
}

void PhysicMaterial::AwakeAfterLoad(int awakeMode)
{
    NamedObject::AwakeAfterLoad(awakeMode);
    NxScene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return;

    NxMaterialDesc desc;
    desc.dynamicFriction = dynamicFriction;
    desc.staticFriction = staticFriction;
    // The kit gets a bounciness limited to 0..1, so 1.5 becomes 1, while the field itself keeps
    // its value.
    desc.restitution = bounciness < 0 ? 0 : (bounciness > 1 ? 1 : bounciness);
    desc.dynamicFrictionV = dynamicFriction2;
    desc.staticFrictionV = staticFriction2;
    desc.dirOfAnisotropy = NxVec3(1, 0, 0);
    desc.flags = 0;
    desc.frictionCombineMode = NxCombineMode(frictionCombine);
    desc.restitutionCombineMode = NxCombineMode(bounceCombine);
    // Reloading in place keeps the kit index, so shapes that already use it pick up the new
    // values.
    if (m_KitMaterial)
        m_KitMaterial->loadFromDesc(desc);
    else
    {
        m_KitMaterial = scene->createMaterial(desc);
        // A refused material keeps its index (-1, or 0 after a failed re-creation) and no kit material.
        if (m_KitMaterial == nullptr)
            return;
        m_MaterialIndex = m_KitMaterial->getMaterialIndex();
    }

    const Vector3f& d = frictionDirection2;
    // The direction need not be a unit vector: (0, 3, 4) has length 5 and is passed on as (0, 0.6,
    // 0.8). Dividing only in the branch above the minimum length also avoids a division by zero.
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    const NxU32 flags = m_KitMaterial->getFlags();
    if (length < kMinAnisotropyLength)
    {
        m_KitMaterial->setDirOfAnisotropy(NxVec3(0, 0, 0));
        m_KitMaterial->setFlags(flags & ~NxU32(NX_MF_ANISOTROPIC));
    }
    else
    {
        m_KitMaterial->setDirOfAnisotropy(NxVec3(d.x / length, d.y / length, d.z / length));
        m_KitMaterial->setFlags(flags | NX_MF_ANISOTROPIC);
    }

    PhysicsManager* manager = GetPhysicsManagerPtr();
    // An instance ID of 0 is excluded so that an unset default reference cannot match a material
    // that has no ID itself.
    if (manager && manager->GetDefaultMaterialReference().GetInstanceID() == GetInstanceID() && GetInstanceID() != 0)
        ApplyToDefaultMaterial();
}

void PhysicMaterial::ApplyToDefaultMaterial()
{
    NxScene* scene = GetDynamicsScene();
    if (scene == nullptr || m_KitMaterial == nullptr)
        return;
    NxMaterialDesc desc;
    desc.dirOfAnisotropy = NxVec3(1, 0, 0);
    m_KitMaterial->saveToDesc(desc);
    if (NxMaterial* defaultMaterial = scene->getMaterialFromIndex(0))
        defaultMaterial->loadFromDesc(desc);
}
