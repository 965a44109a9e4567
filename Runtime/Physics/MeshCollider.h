#pragma once
// A mesh collider: a kit convex or triangle shape built from a Mesh. Under an unscaled transform it uses the
// mesh's shared kit meshes; under any scale, or after the mesh changed, it cooks a private copy with the scale
// baked in, which it releases with its shape. It is one of its mesh's users, so the mesh's deletion takes the
// shape away.

#include "Runtime/Physics/Collider.h"
#include "Runtime/Utilities/LinkedList.h"

class Mesh;

class MeshCollider : public Collider
{
public:
    static constexpr int kClassID = ClassID::MeshCollider;

    explicit MeshCollider(MemoryLabel label);
    ~MeshCollider() override;

    int GetClassID() const override { return kClassID; }
    void AwakeAfterLoad(int awakeMode) override;
    void Reset() override;

    static void InitializeClass();
    static void CleanupClass() {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    NERRA_DECLARE_OBJECT_TRANSFERS

    void Create(const Rigidbody* ignore) override;
    bool ScaleChanged() override;
    void DetachFromRigidbody() override;
    void ReCreate() override;
    void TransformChanged(uint32_t mask) override;
    void UpdateStaticPose() override;

    const PPtr<Mesh>& GetSharedMesh() const { return m_Mesh; }
    void SetSharedMesh(const PPtr<Mesh>& mesh);
    bool GetConvex() const { return m_Convex; }
    void SetConvex(bool convex) { m_Convex = convex; }
    bool GetSmoothSphereCollisions() const { return m_SmoothSphereCollisions; }
    void SetSmoothSphereCollisions(bool smooth) { m_SmoothSphereCollisions = smooth; }
    // Whether the shape's kit mesh is the mesh's shared one (false: the collider's own copy).
    bool UsesSharedPhysicsMesh() const { return m_SharedPhysicsMesh; }
    // The kit mesh the shape was made from; null without a shape.
    void* GetShapeKitMesh() const;
    bool IsLinkedToMesh() const { return m_MeshNode.IsInList(); }

    void OnDidModifyMeshDelete(MessageData& data);

private:
    void CreateShapeFromMesh(void* kitMesh, const Rigidbody* ignore);

    bool m_SmoothSphereCollisions;
    bool m_Convex;
    bool m_SharedPhysicsMesh;
    PPtr<Mesh> m_Mesh;
    int m_BuiltFromMesh;
    ListNode<Object> m_MeshNode;
};

template<class TransferFunction>
void MeshCollider::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    Collider::Transfer(transfer);
    transfer.Transfer(m_SmoothSphereCollisions, "m_SmoothSphereCollisions");
    transfer.Transfer(m_Convex, "m_Convex");
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
}
