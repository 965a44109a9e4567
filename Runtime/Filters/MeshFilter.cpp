/*
 * Holds a reference to a mesh and passes it on to the MeshRenderer of the same game object. A
 * direct assignment is forwarded at once, while loading and added components go through
 * AssignMeshToRenderer, which forwards only a difference. The mesh's bounds are also offered to
 * other code through a callback registered with the class.
 */
#include "Runtime/Filters/MeshFilter.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshScriptOperations.h"
#include "Runtime/Serialize/SerializationRenames.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(MeshFilter, "MeshFilter")

namespace
{
    // Null without a game object or without such a component; the callers then do nothing, and the
    // mesh is handed over later when a renderer is added.
    MeshRenderer* FindMeshRenderer(Nerra::GameObject* gameObject)
    {
        if (gameObject == nullptr)
            return nullptr;
        return dynamic_cast<MeshRenderer*>(gameObject->GetComponentExact(ClassID::MeshRenderer));
    }

    // The bounds of the game object's mesh filter's mesh, when both exist.
    bool MeshFilterLocalBounds(Nerra::GameObject& gameObject, AABB& local)
    {
        MeshFilter* filter = static_cast<MeshFilter*>(gameObject.GetComponentExact(ClassID::MeshFilter));
        if (filter == nullptr)
            return false;
        const Mesh* mesh = filter->GetSharedMeshPPtr();
        if (mesh == nullptr)
            return false;
        local = mesh->GetLocalAABB();
        return true;
    }
}

void MeshFilter::InitializeClass()
{
    // Data stored under the old field and type names still loads into m_Mesh.
    RegisterAllowNameConversion("MeshFilter", "m_LodMesh", "m_Mesh");
    RegisterAllowTypeNameConversion("PPtr<LodMesh>", "PPtr<Mesh>");
    SetLocalBoundsSource(kMeshFilterBoundsSource, &MeshFilterLocalBounds);
    if (HasMessageRegistry())
        RegisterMessageHandler(kClassID, Messages::kOnDidAddComponent,
            &MemberMessageHandler<MeshFilter, &MeshFilter::OnDidAddComponent>, ClassID::Component);
}

void MeshFilter::CleanupClass()
{
    // Takes back the callback set in InitializeClass.
    SetLocalBoundsSource(kMeshFilterBoundsSource, nullptr);
}

void MeshFilter::AwakeAfterLoad(int awakeMode)
{
    Nerra::Component::AwakeAfterLoad(awakeMode);
    AssignMeshToRenderer();
}

void MeshFilter::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    if (MeshRenderer* renderer = FindMeshRenderer(GetGameObjectPtr()))
        renderer->SetSharedMesh(m_Mesh);
}

void MeshFilter::SetSharedMesh(Mesh* mesh)
{
    // Instance ID 0 stands for no mesh.
    SetSharedMesh(PPtr<Mesh>(mesh != nullptr ? mesh->GetInstanceID() : 0));
}

Mesh* MeshFilter::GetInstantiatedMesh()
{
    // The qualifier picks the free function; without it the name would find this member.
    Mesh* mesh = ::GetInstantiatedMesh(m_Mesh, *this);
    const int id = mesh != nullptr ? mesh->GetInstanceID() : 0;
    // An unchanged ID means the filter already held this mesh, and the renderer is then left
    // alone.
    if (id != m_Mesh.GetInstanceID())
        SetSharedMesh(mesh);
    return mesh;
}

void MeshFilter::AssignMeshToRenderer()
{
    MeshRenderer* renderer = FindMeshRenderer(GetGameObjectPtr());
    if (renderer != nullptr && renderer->GetSharedMeshPPtr() != m_Mesh)
        renderer->SetSharedMesh(m_Mesh);
}

void MeshFilter::OnDidAddComponent(MessageData&)
{
    AssignMeshToRenderer();
}
