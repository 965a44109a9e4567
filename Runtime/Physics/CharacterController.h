#pragma once
// A character controller: the game object moves by displacement as an upright capsule of the kit's controller
// library, which slides along walls, climbs steps and refuses steep slopes. The controller's actor holds one
// capsule shape, which is this collider's shape for ray casts and contacts. Moves tell the scripts about the
// shapes they touched ("OnControllerColliderHit") and the animator's root motion moves it with gravity.

#include <vector>

#include "Kits/PhysicsKit/NxController.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Physics/Collider.h"

struct AnimatorRootMotion;
typedef struct _MonoObject MonoObject;

// One shape a move touched, as the hit report queues it.
struct ControllerHit
{
    Collider* collider;
    Vector3f point;
    Vector3f normal;
    Vector3f moveDirection;
    float moveLength;
};

// The kit's hit callback of every controller: queues the touched shapes of a move whose game object has a
// component that takes "OnControllerColliderHit"; answers no action, so nothing is pushed.
class ControllerHitReport : public NxUserControllerHitReport
{
public:
    NxControllerAction onShapeHit(const NxControllerShapeHit& hit) override;
    NxControllerAction onControllerHit(const NxControllersHit& hit) override;

    // Moves the queued hits into out and leaves the queue empty.
    void TakeHits(std::vector<ControllerHit>& out);
    size_t QueuedCount() const { return m_Hits.size(); }

private:
    std::vector<ControllerHit> m_Hits;
};

ControllerHitReport& GetControllerHitReport();

class CharacterController : public Collider
{
public:
    static constexpr int kClassID = ClassID::CharacterController;

    explicit CharacterController(MemoryLabel label);
    ~CharacterController() override;

    int GetClassID() const override { return kClassID; }
    void AwakeAfterLoad(int awakeMode) override;
    void Reset() override;
    void ResetToContextDefaults() override;

    static void InitializeClass();
    static void CleanupClass() {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    NERRA_DECLARE_OBJECT_TRANSFERS

    void SetIsTrigger(bool trigger) override;
    AABB GetBounds() override;
    void Create(const Rigidbody* ignore) override;
    bool ScaleChanged() override;
    void DetachFromRigidbody() override;
    void TransformChanged(uint32_t mask) override;
    // Never reached: the controller's actor is the kit's.
    void UpdateStaticPose() override {}

    // Moves by the displacement; answers the kit's collision flags (1 sides, 2 above, 4 below).
    uint32_t Move(const Vector3f& displacement);
    // Root motion: gravity on the vertical part, weighted; false while disabled.
    bool ApplyBuiltinAnimatorMove(AnimatorRootMotion& motion);
    void OnAnimatorMoveBuiltin(MessageData& data);

    // The kit capsule's radius and height (between the end spheres' centres), each at least 1e-5.
    void GetGlobalExtents(float& radius, float& height) const;
    // The kit descriptor this component's controller is made from.
    void FillDescriptor(NxCapsuleControllerDesc& desc) const;

    void SetRadius(float radius);
    void SetHeight(float height);
    float GetRadius() const { return m_Radius; }
    float GetHeight() const { return m_Height; }
    float GetSlopeLimit() const { return m_SlopeLimit; }
    void SetSlopeLimit(float degrees) { m_SlopeLimit = degrees; }
    float GetStepOffset() const { return m_StepOffset; }
    void SetStepOffset(float offset) { m_StepOffset = offset; }
    float GetSkinWidth() const { return m_SkinWidth; }
    void SetSkinWidth(float width) { m_SkinWidth = width; }
    float GetMinMoveDistance() const { return m_MinMoveDistance; }
    void SetMinMoveDistance(float distance) { m_MinMoveDistance = distance; }
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center) { m_Center = center; }
    bool GetDetectCollisions() const { return m_DetectCollisions; }
    void SetDetectCollisions(bool detect) { m_DetectCollisions = detect; }

    NxCapsuleController* GetController() const { return m_Controller; }
    float GetVerticalSpeed() const { return m_VerticalSpeed; }
    void SetVerticalSpeed(float speed) { m_VerticalSpeed = speed; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    uint32_t GetCollisionFlags() const { return m_CollisionFlags; }

private:
    NxExtendedVec3 KitPosition() const;

    NxCapsuleController* m_Controller;
    float m_MinMoveDistance;
    float m_SkinWidth;
    float m_SlopeLimit;
    float m_StepOffset;
    float m_Height;
    float m_Radius;
    Vector3f m_Center;
    bool m_DetectCollisions;
    float m_VerticalSpeed;
    Vector3f m_Velocity;
    uint32_t m_CollisionFlags;
};

// The script side's maker of the managed hit object of one queued hit; the script bindings install it.
typedef MonoObject* (*ManagedControllerHitFactory)(CharacterController& controller, const ControllerHit& hit);
void SetManagedControllerHitFactory(ManagedControllerHitFactory factory);
ManagedControllerHitFactory GetManagedControllerHitFactory();

template<class TransferFunction>
void CharacterController::Transfer(TransferFunction& transfer)
{
    // The collider part's material, trigger and enabled flags are not stored: a loaded controller is always
    // enabled, without material, never a trigger.
    Nerra::Component::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Height, "m_Height", 2048);
    transfer.Transfer(m_Radius, "m_Radius", 2048);
    transfer.Transfer(m_SlopeLimit, "m_SlopeLimit", 2048);
    transfer.Transfer(m_StepOffset, "m_StepOffset", 2048);
    transfer.Transfer(m_SkinWidth, "m_SkinWidth", 2048);
    transfer.Transfer(m_MinMoveDistance, "m_MinMoveDistance");
    transfer.Transfer(m_Center, "m_Center");
}
