#pragma once
// The base of every 3D collider: one kit shape in the main scene, living in the actor of the body the
// collider belongs to, or in a static actor of its own. The base decides when the shape exists and where;
// the subclasses build it and keep its dimensions and pose.

#include "Kits/PhysicsKit/NxPhysics.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsManager.h"

class Rigidbody;
class Transform;
struct MessageData;
struct Ray;

class Collider : public Nerra::Component
{
public:
    static constexpr int kClassID = ClassID::Collider;
    // Bit of the transform change mask that only colliders send: their own center or axis changed.
    static constexpr uint32_t kOwnChange = 0x80000000u;
    static constexpr uint32_t kPositionChanged = 0x1;
    static constexpr uint32_t kRotationChanged = 0x2;
    static constexpr uint32_t kScaleChanged = 0x8;
    static constexpr uint32_t kParentChanged = 0x20;

    explicit Collider(MemoryLabel label);
    ~Collider() override;

    int GetClassID() const override { return kClassID; }
    void AwakeAfterLoad(int awakeMode) override;
    void SupportedMessagesChanged(uint32_t mask) override;
    void Deactivate(Nerra::DeactivateReason reason) override;

    static void InitializeClass();
    static void CleanupClass() {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    NERRA_DECLARE_OBJECT_TRANSFERS

    // The collider's own operations, in their order; the subclasses override them.
    virtual void SetEnabled(bool enabled);
    virtual bool SupportsMaterial() const { return true; }
    virtual void SetIsTrigger(bool trigger);
    virtual AABB GetBounds();
    virtual void Create(const Rigidbody* ignore) = 0;
    // Fits the shape to the transform's scale; false when its size stayed as it was.
    virtual bool ScaleChanged() = 0;
    virtual void DetachFromRigidbody();
    virtual void ReCreate();
    virtual bool GetRelativePose(const Transform& colliderTransform, const Transform& bodyTransform, Matrix4x4f& out);
    virtual void TransformChanged(uint32_t mask);
    virtual void UpdateStaticPose() = 0;
    virtual NxCCDSkeleton* CreateCCDSkeleton(float scale);

    bool GetEnabled() const { return m_Enabled; }
    bool GetIsTrigger() const { return m_IsTrigger; }
    NxShape* GetShape() const { return m_Shape; }

    Rigidbody* FindAttachedRigidbody(const Rigidbody* ignore) const;
    // The body in the user data of the shape's actor; null without a shape or for a static actor.
    Rigidbody* GetAttachedRigidbody() const;
    void CreateIfNeeded();
    void RecreateIfEnabled(const Rigidbody* ignore);

    const PPtr<PhysicMaterial>& GetMaterial() const { return m_Material; }
    void SetMaterial(const PPtr<PhysicMaterial>& material);
    // The kit index of the material (its low 16 bits); 0 without one.
    NxMaterialIndex GetMaterialIndex() const;

    void UpdateRigidbodyMass();
    void UpdateCCDSkeleton();
    bool GetRelativePoseWithCenter(const Transform& colliderTransform, const Transform& bodyTransform,
        const Vector3f& center, Matrix4x4f& out);
    void UpdateStaticPoseWithCenter(const Vector3f& center);
    // This collider's shape alone against the ray; an infinite distance is the largest float.
    bool Raycast(const Ray& ray, float distance, PhysicsManager::RaycastHit& outHit);

    // The message handlers.
    void OnLayersChanged(MessageData& data);
    void OnForceRecreateCollider(MessageData& data);
    void OnTransformChangedMessage(MessageData& data);

protected:
    // The common end of every Create: flags, body, user data, material, group, check, then the shape.
    void FinalizeCreate(NxShapeDesc& desc, bool setMaterial, const Rigidbody* ignore);
    // The kit index a shape takes for the stored material; a class that brings its own keeps it.
    virtual NxMaterialIndex GetShapeMaterialIndex() const { return GetMaterialIndex(); }
    // The transform-change pattern of the primitive colliders, after the base; the segment and the wheel leave
    // the body's mass alone.
    void RefreshPose(uint32_t mask, bool updateMass = true);
    Transform& GetTransform() const;
    bool IsActiveAndEnabled() const;
    // The mesh of a skeleton, given to the SDK.
    static NxCCDSkeleton* MakeSkeleton(const Vector3f* vertices, int vertexCount, const uint32_t* triangles,
        int triangleCount);

    NxShape* m_Shape;
    PPtr<PhysicMaterial> m_Material;
    bool m_IsTrigger;
    bool m_Enabled;
};

// The finite check of a pose matrix (rotation, translation and the bottom-right entry).
bool IsFinitePose(const Matrix4x4f& matrix);
// The kit pose of a matrix's rotation part and translation.
NxMat34 ToKitPose(const Matrix4x4f& matrix);
NxMat34 ToKitPose(const Vector3f& position, const Quaternionf& rotation);

template<class TransferFunction>
void Collider::Transfer(TransferFunction& transfer)
{
    Nerra::Component::Transfer(transfer);
    if (SupportsMaterial())
        transfer.Transfer(m_Material, "m_Material", 2048);
    transfer.Transfer(m_IsTrigger, "m_IsTrigger", 2048);
    transfer.Transfer(m_Enabled, "m_Enabled", 257);
    transfer.Align();
}
