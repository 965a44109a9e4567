/*
 * Turns a Mesh into a kit collision shape and rebuilds it as the mesh, the transform or the loaded
 * settings change. Create picks a shared or a private kit mesh and hands it to
 * CreateShapeFromMesh, which makes the shape; DetachFromRigidbody undoes both. m_SharedPhysicsMesh
 * tells the later release whether the kit mesh is the collider's to free, so it must keep its
 * value until the shape is gone. m_BuiltFromMesh holds the instance ID of the mesh the last Create
 * worked from, 0 for none.
 */
#include "Runtime/Physics/MeshCollider.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Transform/Transform.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(MeshCollider, "MeshCollider")

namespace
{
    constexpr int kTriangleKind = 0;
    constexpr int kConvexKind = 1;

    // The void pointer carries no kind, so convex must match what kitMesh really is; it selects
    // the release function.
    void ReleaseKitMesh(void* kitMesh, bool convex)
    {
        IPhysics* physics = GetIPhysics();
        if (physics == nullptr || kitMesh == nullptr)
            return;
        if (convex)
            physics->ReleaseNativeConvexMesh(kitMesh);
        else
            physics->ReleaseNativeTriangleMesh(kitMesh);
    }
}

MeshCollider::MeshCollider(MemoryLabel label)
    : Collider(label), m_SmoothSphereCollisions(false), m_Convex(false), m_SharedPhysicsMesh(false), m_BuiltFromMesh(0),
      m_MeshNode(this)
{
}

MeshCollider::~MeshCollider()
{
    // A component destroyed without being deactivated first would otherwise keep its private kit mesh.
    MeshCollider::DetachFromRigidbody();
}

void MeshCollider::InitializeClass()
{
    if (!HasMessageRegistry())
        return;
    RegisterMessageHandler(kClassID, Messages::kOnDidModifyMeshDelete,
        &MemberMessageHandler<MeshCollider, &MeshCollider::OnDidModifyMeshDelete>, 0);
}

// Only the shape and the link to the mesh go; m_Mesh and m_BuiltFromMesh keep their values.
void MeshCollider::OnDidModifyMeshDelete(MessageData&)
{
    DetachFromRigidbody();
}

// The shape itself is asked for its kind, since m_Convex may have changed after the shape was
// made.
void* MeshCollider::GetShapeKitMesh() const
{
    if (m_Shape == nullptr)
        return nullptr;
    if (NxConvexShape* convex = m_Shape->isConvexMesh())
        return &convex->getConvexMesh();
    if (NxTriangleMeshShape* triangles = m_Shape->isTriangleMesh())
        return &triangles->getTriangleMesh();
    return nullptr;
}

void MeshCollider::SetSharedMesh(const PPtr<Mesh>& mesh)
{
    // Compared with the mesh last built from, not with m_Mesh: AwakeAfterLoad passes m_Mesh
    // itself, which a load may have overwritten, and that must still lead to a rebuild.
    if (mesh.GetInstanceID() == m_BuiltFromMesh)
        return;
    m_Mesh = mesh;
    // An inactive collider only stores the reference.
    const Nerra::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActive())
        Create(nullptr);
}

// kitMesh must be of the kind m_Convex names, because the casts below are unchecked. The caller
// sets m_SharedPhysicsMesh beforehand, as the failure path reads it.
void MeshCollider::CreateShapeFromMesh(void* kitMesh, const Rigidbody* ignore)
{
    if (kitMesh == nullptr)
        return;
    const NxU32 flags = m_SmoothSphereCollisions ? NX_MESH_SMOOTH_SPHERE_COLLISIONS : 0;
    if (m_Convex)
    {
        NxConvexShapeDesc desc;
        desc.meshData = static_cast<NxConvexMesh*>(kitMesh);
        desc.meshFlags = flags;
        FinalizeCreate(desc, true, ignore);
    }
    else
    {
        NxTriangleMeshShapeDesc desc;
        desc.meshData = static_cast<NxTriangleMesh*>(kitMesh);
        desc.meshFlags = flags;
        FinalizeCreate(desc, true, ignore);
    }
    if (m_Shape == nullptr)
    {
        // Nothing holds the kit mesh: a private one goes now instead of leaking.
        m_MeshNode.RemoveFromList();
        if (!m_SharedPhysicsMesh)
            ReleaseKitMesh(kitMesh, m_Convex);
    }
}

void MeshCollider::Create(const Rigidbody* ignore)
{
    // The old shape goes first, while m_SharedPhysicsMesh still describes its kit mesh; the
    // branches below overwrite the flag.
    if (m_Shape != nullptr)
        DetachFromRigidbody();
    Mesh* mesh = m_Mesh;
    if (mesh == nullptr)
    {
        m_BuiltFromMesh = 0;
        return;
    }
    // Recorded before the checks below, so a mesh without vertices or primitives also counts as
    // handled, and SetSharedMesh returns early when given it again.
    m_BuiltFromMesh = mesh->GetInstanceID();
    if (mesh->GetVertexCount() == 0 || mesh->GetPrimitiveCount() == 0)
        return;
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return;
    Matrix4x4f scale;
    const TransformType type = GetTransform().GetWorldScaleMatrix(scale);
    void* kitMesh;
    if (type != NoScale || mesh->GetCollisionMesh().IsDirty())
    {
        m_SharedPhysicsMesh = false;
        kitMesh = physics->CreateNativeMeshFromMesh(*mesh, m_Convex ? kConvexKind : kTriangleKind, scale, int(type));
    }
    else
    {
        m_SharedPhysicsMesh = true;
        kitMesh = m_Convex ? mesh->GetSharedConvexMesh() : mesh->GetSharedTriangleMesh();
    }
    if (kitMesh == nullptr)
        return;
    // Linked before the shape is made, because CreateShapeFromMesh takes the node out again when
    // no shape results.
    mesh->AddObjectUser(m_MeshNode);
    CreateShapeFromMesh(kitMesh, ignore);
}

void MeshCollider::DetachFromRigidbody()
{
    m_MeshNode.RemoveFromList();
    if (m_Shape == nullptr)
        return;
    // Kind and kit mesh are both read from m_Shape, so they must be taken before the base class
    // detaches it. m_Convex would not do here: after a load it may already hold the new setting
    // while the shape is still of the old kind.
    const bool convex = m_Shape->isConvexMesh() != nullptr;
    void* kitMesh = GetShapeKitMesh();
    Collider::DetachFromRigidbody();
    if (!m_SharedPhysicsMesh)
        ReleaseKitMesh(kitMesh, convex);
}

// Makes a new shape over the same kit mesh. The base class's detach is called on purpose: this
// class's own would unlink the node and release a private kit mesh that the new shape still needs.
void MeshCollider::ReCreate()
{
    if (m_Shape == nullptr)
        return;
    void* kitMesh = GetShapeKitMesh();
    Collider::DetachFromRigidbody();
    CreateShapeFromMesh(kitMesh, nullptr);
}

// A private kit mesh has the scale baked in, so a new scale takes a full Create and not just a new
// pose.
bool MeshCollider::ScaleChanged()
{
    Create(nullptr);
    return true;
}

void MeshCollider::TransformChanged(uint32_t mask)
{
    Collider::TransformChanged(mask);
    if (m_Shape == nullptr)
    {
        // A collider that could not be built tries again.
        if (IsActiveAndEnabled())
            Create(nullptr);
        return;
    }
    if (Rigidbody* body = GetAttachedRigidbody())
    {
        Matrix4x4f pose;
        if (GetRelativePose(GetTransform(), *body->GetGameObject().GetTransformPtr(), pose))
            m_Shape->setLocalPose(ToKitPose(pose));
        // A collider on a child object can move relative to its body and so shift the mass; one on
        // the body's own object matters only when the scale changed.
        if (body->GetGameObjectPtr() != GetGameObjectPtr() || (mask & kScaleChanged) != 0)
            UpdateRigidbodyMass();
    }
    else
        UpdateStaticPose();
    // This comes last because Create replaces m_Shape, which the pose code above uses.
    if ((mask & kScaleChanged) != 0)
        ScaleChanged();
}

// The pose is updated with a zero center, as the collider has no center field of its own.
void MeshCollider::UpdateStaticPose()
{
    UpdateStaticPoseWithCenter(Vector3f(0, 0, 0));
}

void MeshCollider::AwakeAfterLoad(int awakeMode)
{
    if (m_Shape != nullptr)
    {
        // Loaded fields are checked against the live shape one by one: the kind here, then the
        // smoothing flag, then the mesh. Create may end without a shape, hence the second null
        // test.
        if (m_Convex != (m_Shape->isConvexMesh() != nullptr))
            Create(nullptr);
        if (m_Shape != nullptr)
        {
            NxU32 flags = 0;
            if (NxConvexShape* convex = m_Shape->isConvexMesh())
            {
                NxConvexShapeDesc desc;
                convex->saveToDesc(desc);
                flags = desc.meshFlags;
            }
            else if (NxTriangleMeshShape* triangles = m_Shape->isTriangleMesh())
            {
                NxTriangleMeshShapeDesc desc;
                triangles->saveToDesc(desc);
                flags = desc.meshFlags;
            }
            if (((flags & NX_MESH_SMOOTH_SPHERE_COLLISIONS) != 0) != m_SmoothSphereCollisions)
                Create(nullptr);
        }
        // Rebuilds if the load brought another mesh; after a Create above the IDs already agree
        // and this returns at once.
        SetSharedMesh(m_Mesh);
    }
    Collider::AwakeAfterLoad(awakeMode);
}

void MeshCollider::Reset()
{
    Collider::Reset();
    Nerra::GameObject* gameObject = GetGameObjectPtr();
    // Only an unassigned mesh is taken from the object's MeshFilter; a mesh already set is kept.
    if (gameObject != nullptr && m_Mesh.GetInstanceID() == 0)
    {
        if (auto* filter = dynamic_cast<MeshFilter*>(gameObject->GetComponentDerived(ClassID::MeshFilter)))
        {
            const PPtr<Mesh> mesh = filter->GetSharedMeshPPtr();
            // A filter without a mesh also gives ID 0, so nothing is rebuilt for it.
            if (mesh.GetInstanceID() != m_Mesh.GetInstanceID())
            {
                m_Mesh = mesh;
                if (gameObject->IsActive())
                    Create(nullptr);
            }
        }
    }
    m_SmoothSphereCollisions = false;
    m_Convex = false;
}
