#pragma once
// The component that makes a game object a moving body of the 2D world: its serialized settings, its
// Box2D body (made on the first awake with an active game object, or on a joint's request) and the two list
// nodes through which the 2D manager writes poses back and interpolates them. The body's mass is always
// m_Mass; its colliders decide only the centre of mass and how the inertia is spread.

#include <cstdint>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LinkedList.h"

class b2Body;
struct MessageData;

class Rigidbody2D : public Nerra::Component
{
public:
    static constexpr int kClassID = ClassID::Rigidbody2D;
    enum Interpolation : uint8_t
    {
        kNoInterpolation = 0,
        kInterpolate = 1,
        kExtrapolate = 2,
    };
    enum SleepingMode : uint8_t
    {
        kNeverSleep = 0,
        kStartAwake = 1,
        kStartAsleep = 2,
    };

    explicit Rigidbody2D(MemoryLabel label) : Nerra::Component(label), m_DepthNode(this), m_InterpolationNode(this) {}
    ~Rigidbody2D() override
    {
        m_DepthNode.RemoveFromList();
        m_InterpolationNode.RemoveFromList();
    }

    // Registers the transform and root-motion handlers and installs the body mass rule.
    static void InitializeClass();
    static void CleanupClass();

    int GetClassID() const override { return kClassID; }
    void AwakeAfterLoad(int awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(Nerra::DeactivateReason reason) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    NERRA_DECLARE_OBJECT_TRANSFERS

    // The body, made at the transform's pose (the origin while the game object is inactive) when there is none.
    b2Body* EnsureBody();
    // Moves or drops the colliders' fixtures, forgets the contacts, destroys the joints and the body.
    void DestroyBody();
    b2Body* GetBody() const { return m_Body; }

    // The body's pose with the transform's z: position (body x, body y, transform z), rotation about z by
    // the body angle. Without a body, the transform's.
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    // Linear velocity; (0, 0) without a body.
    Vector2f GetVelocity() const;
    // Degrees per second; 0 without a body.
    float GetAngularVelocity() const;
    bool IsSleeping() const;
    bool IsBodyActive() const;

    void SetMass(float mass);
    void SetGravityScale(float scale);
    void SetIsKinematic(bool kinematic);
    void SetSleepingMode(uint8_t mode);
    float GetMass() const { return m_Mass; }
    float GetGravityScale() const { return m_GravityScale; }
    bool GetIsKinematic() const { return m_IsKinematic; }
    uint8_t GetSleepingMode() const { return m_SleepingMode; }

    // A dynamic body is pushed at its centre of mass and woken.
    void ApplyCentralForce(const Vector2f& force);
    // Turns the body to the angle (radians) in one fixed step, the shortest way; the angular velocity and
    // damping it had come back after that step.
    void SteerToAngle(float angle);
    // The pose before the step, for interpolation.
    void RecordHistory();
    // A NaN or infinite pose: the origin, angle 0, no velocities, the joints made again.
    void ResetNonFinitePose();
    // Every enabled collider of the game object and its active descendants builds its fixtures again.
    void RecreateColliders();
    // After the step that a SteerToAngle turned: the saved angular velocity and the damping go back.
    void EndRotationMove();

    // "OnTransformChanged": moves the body with its transform.
    void TransformChanged(MessageData& data);
    // "OnAnimatorMoveBuiltin": the animator's root motion moves the body instead of the transform.
    void ApplyRootMotion(MessageData& data);

    // The mass rule of every body that belongs to a rigidbody (Box2D's own for the others).
    static void ApplyMassRule(b2Body& body);

    // Serialized settings.
    float m_Mass = 1;
    float m_LinearDrag = 0;
    float m_AngularDrag = 0.05f;
    float m_GravityScale = 1;
    bool m_FixedAngle = false;
    bool m_IsKinematic = false;
    uint8_t m_Interpolate = kNoInterpolation;
    uint8_t m_SleepingMode = kStartAwake;
    uint8_t m_CollisionDetection = 0;

    // Run-time state.
    b2Body* m_Body = nullptr;
    // The interpolation record.
    Vector3f m_PreviousPosition = Vector3f(0, 0, 0);
    Quaternionf m_PreviousRotation = Quaternionf::identity();
    Vector3f m_LastWrittenPosition = Vector3f(0, 0, 0);
    float m_PendingAngularVelocity = 0;
    uint8_t m_WritingTransform = 0;
    uint8_t m_HasHistory = 0;
    uint8_t m_AngularVelocityPending = 0;
    // The manager's depth list and interpolation list link through these.
    ListNode<Rigidbody2D> m_DepthNode;
    ListNode<Rigidbody2D> m_InterpolationNode;
};

template<class TransferFunction>
void Rigidbody2D::Transfer(TransferFunction& transfer)
{
    Nerra::Component::Transfer(transfer);
    transfer.Transfer(m_Mass, "m_Mass");
    transfer.Transfer(m_LinearDrag, "m_LinearDrag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
    transfer.Transfer(m_GravityScale, "m_GravityScale");
    transfer.Transfer(m_FixedAngle, "m_FixedAngle");
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    transfer.Transfer(m_SleepingMode, "m_SleepingMode");
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
    transfer.Align();
}
