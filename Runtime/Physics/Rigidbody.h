#pragma once
// The simulated 3D body: one dynamic kit actor that the colliders of its game object and of its children
// without a body of their own put their shapes into. The actor's user data is the body. While the game object
// is active the actor lives in the main scene, else in the never-simulated inactive scene, keeping its state.

#include <cstdint>

#include "Kits/PhysicsKit/NxPhysics.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LinkedList.h"

struct AnimatorRootMotion;
struct MessageData;
class Rigidbody;

// The pose a body had at its last fixed step, for the manager's interpolation list.
struct RigidbodyInterpolationNode : ListElement
{
    Vector3f position = Vector3f(0, 0, 0);
    Quaternionf rotation = Quaternionf(0, 0, 0, 1);
    Rigidbody* body = nullptr;
    // Set when the body was placed rather than simulated since the last step.
    int teleported = 1;
};

class Rigidbody : public Nerra::Component
{
public:
    static constexpr int kClassID = ClassID::Rigidbody;
    static constexpr float kMinimumMass = 1e-7f;
    // 0.4 s; the kit's default wake counter.
    static constexpr float kWakeCounter = NX_DEFAULT_WAKE_COUNTER;
    enum Interpolation : uint8_t
    {
        kNoInterpolation = 0,
        kInterpolate = 1,
        kExtrapolate = 2,
    };

    explicit Rigidbody(MemoryLabel label);
    ~Rigidbody() override;

    int GetClassID() const override { return kClassID; }
    void AwakeAfterLoad(int awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;
    void SupportedMessagesChanged(uint32_t mask) override;
    void Deactivate(Nerra::DeactivateReason reason) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    NERRA_DECLARE_OBJECT_TRANSFERS

    // Registers the transform-change and root-motion handlers.
    static void InitializeClass();
    static void CleanupClass() {}

    NxActor* GetActor() const { return m_Actor; }
    bool IsInMainScene() const { return m_Actor != nullptr && m_InMainScene; }
    // Makes sure the actor exists in the main scene (active) or in the inactive scene; a move between
    // scenes keeps the actor's whole body description.
    void Create(bool active);
    // Releases the actor after its colliders gave up their shapes; with reattach they are made again, each in
    // the next body up its hierarchy or static.
    void ReleaseActor(bool reattach);
    void SetPoseFromTransform();

    void SetMass(float mass);
    // The actor's current mass; the stored mass without an actor.
    float GetMass() const;
    void UpdateMassDistribution();
    void SetIsKinematic(bool kinematic);
    bool GetIsKinematic() const { return m_IsKinematic; }
    void SetUseGravity(bool use);
    bool GetUseGravity() const { return m_UseGravity; }
    void SetConstraints(int constraints);
    int GetConstraints() const { return m_Constraints; }
    // 0 discrete; any other value continuous, 2 also against other moving bodies.
    void SetCollisionDetectionMode(int mode);
    int GetCollisionDetectionMode() const { return m_CollisionDetection; }
    void SetInterpolation(int interpolation);
    int GetInterpolation() const { return m_Interpolate; }
    void SetDrag(float drag);
    float GetDrag() const { return m_Drag; }
    void SetAngularDrag(float drag);
    float GetAngularDrag() const { return m_AngularDrag; }

    Vector3f GetVelocity() const;
    void SetVelocity(const Vector3f& velocity);
    Vector3f GetAngularVelocity() const;
    void SetAngularVelocity(const Vector3f& velocity);
    void AddForce(const Vector3f& force, int mode);
    void AddRelativeForce(const Vector3f& force, int mode);
    void AddTorque(const Vector3f& torque, int mode);
    void AddRelativeTorque(const Vector3f& torque, int mode);
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void SetPosition(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);
    void MoveRotation(const Quaternionf& rotation);
    bool IsSleeping() const;

    // The stored settings of a body not awake yet (a tool writing a level); the actor takes them when made.
    void SetStoredSettings(float mass, bool useGravity, bool isKinematic)
    {
        m_Mass = mass;
        m_UseGravity = useGravity;
        m_IsKinematic = isKinematic;
    }

    // Set when a kinematic actor was moved from its transform or by animation.
    bool GetKinematicMoved() const { return m_KinematicMoved; }
    void ClearKinematicMoved() { m_KinematicMoved = false; }
    RigidbodyInterpolationNode* GetInterpolationNode() const { return m_InterpolationNode; }
    bool IsOnDepthList() const { return m_DepthNode.IsInList(); }

    void TransformChanged(uint32_t mask);
    void AnimatorMove(AnimatorRootMotion& motion);
    void OnTransformChangedMessage(MessageData& data);
    void OnAnimatorMoveMessage(MessageData& data);

private:
    void UpdateInterpolationNode();
    void UpdateDepthList();
    void DeleteInterpolationNode();
    void SetKinematicFlag(bool kinematic);
    template<class KitValue>
    void Place(const KitValue& value, void (NxActor::*set)(const KitValue&), void (NxActor::*move)(const KitValue&));

    ListNode<Rigidbody> m_DepthNode;
    NxActor* m_Actor = nullptr;
    float m_Mass = 1.0f;
    float m_Drag = 0.0f;
    float m_AngularDrag = 0.05f;
    bool m_InMainScene = false;
    bool m_ImplicitMassDistribution = true;
    bool m_UseGravity = true;
    bool m_IsKinematic = false;
    int m_Constraints = 0;
    int m_CollisionDetection = 0;
    int m_AppliedCollisionDetection = 0;
    uint8_t m_Interpolate = kNoInterpolation;
    bool m_KinematicMoved = false;
    RigidbodyInterpolationNode* m_InterpolationNode = nullptr;
};

template<class TransferFunction>
void Rigidbody::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    Nerra::Component::Transfer(transfer);
    transfer.Transfer(m_Mass, "m_Mass", 2048);
    transfer.Transfer(m_Drag, "m_Drag", 2048);
    transfer.Transfer(m_AngularDrag, "m_AngularDrag", 2048);
    transfer.Transfer(m_UseGravity, "m_UseGravity", 2048);
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    transfer.Align();
    transfer.Transfer(m_Constraints, "m_Constraints", 0x400001);
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
}
