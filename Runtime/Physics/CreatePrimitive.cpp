#include "Runtime/Physics/CreatePrimitive.h"

#include "Runtime/BaseClasses/ClassRecord.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Runtime/Shaders/Material.h"

namespace
{
    struct PrimitiveRecord
    {
        const char* name;
        const char* collider;
        const char* mesh;
    };

    const PrimitiveRecord kPrimitives[] = {
        { "Sphere", "SphereCollider", "New-Sphere.fbx" },
        { "Capsule", "CapsuleCollider", "New-Capsule.fbx" },
        { "Cylinder", "CapsuleCollider", "New-Cylinder.fbx" },
        { "Cube", "BoxCollider", "Cube.fbx" },
        { "Plane", "MeshCollider", "New-Plane.fbx" },
        { "Quad", "MeshCollider", "Quad.fbx" },
    };

    // Whether objects of the named class can be made in this build.
    bool HasCode(const char* className)
    {
        const ClassRecord* record = Object::FindClassRecord(Object::FindClassIDByName(className));
        return record != nullptr && record->factory != nullptr && !record->isAbstract;
    }
}

const char* GetPrimitiveMeshName(int kind)
{
    return kind >= 0 && kind <= kPrimitiveQuad ? kPrimitives[kind].mesh : nullptr;
}

Nerra::GameObject* CreatePrimitive(int kind)
{
    if (kind < 0 || kind > kPrimitiveQuad)
        return nullptr;
    const PrimitiveRecord& primitive = kPrimitives[kind];

    // A game object as code makes one, with the components whose classes this build has; the others
    // join when their code does.
    Nerra::GameObject* gameObject = CreateGameObjectWithComponents(primitive.name, nullptr);
    for (const char* name : { "Transform", "MeshFilter", primitive.collider, "MeshRenderer" })
        if (HasCode(name))
            AddComponentUnchecked(*gameObject, Object::FindClassIDByName(name), nullptr, nullptr);

    // The built-in mesh of the shape (none when the resources lack it), which also reaches the renderer.
    if (MeshFilter* filter = dynamic_cast<MeshFilter*>(gameObject->GetComponentDerived(ClassID::MeshFilter)))
        filter->SetSharedMesh(static_cast<Mesh*>(GetBuiltinResources().GetResource(ClassID::Mesh, primitive.mesh)));

    if (kind == kPrimitiveCapsule || kind == kPrimitiveCylinder)
    {
        IPhysics* physics = GetIPhysics();
        Nerra::Component* capsule = gameObject->GetComponentDerived(ClassID::CapsuleCollider);
        // The physics module owns the collider class; it receives the component it made.
        if (physics != nullptr && capsule != nullptr)
            physics->SetCapsuleColliderHeight(*reinterpret_cast<CapsuleCollider*>(capsule), 2.0f);
    }
    else if (kind != kPrimitiveSphere)
    {
        // Fitted to the mesh: reset, defaults of the context, then awoken as made from code.
        if (Nerra::Component* collider = gameObject->GetComponentDerived(ClassID::Collider))
            SmartResetObject(*collider);
    }

    if (Renderer* renderer = dynamic_cast<Renderer*>(gameObject->GetComponentDerived(ClassID::Renderer)))
    {
        if (renderer->GetMaterialCount() == 0)
            renderer->SetMaterialCount(1);
        renderer->SetMaterial(PPtr<Nerra::Material>(Nerra::Material::GetDefaultMaterial()), 0);
    }
    return gameObject;
}
