#pragma once
// The component that makes a game object a moving body of the 2D world: its serialized settings, its
// Box2D body and the two list nodes through which the 2D manager writes poses back and interpolates them.

#include <cstdint>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LinkedList.h"

class b2Body;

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

    explicit Rigidbody2D(MemoryLabel label) : Nerra::Component(label), m_DepthNode(this), m_InterpolationNode(this) {}
    ~Rigidbody2D() override
    {
        m_DepthNode.RemoveFromList();
        m_InterpolationNode.RemoveFromList();
    }

    int GetClassID() const override { return kClassID; }

    b2Body* GetBody() const { return m_Body; }
    // The body's pose with the transform's z: position (body x, body y, transform z), rotation about z by
    // the body angle. Without a body, the transform's.
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;

    // Serialized settings.
    float m_Mass = 1;
    float m_LinearDrag = 0;
    float m_AngularDrag = 0.05f;
    float m_GravityScale = 1;
    bool m_FixedAngle = false;
    bool m_IsKinematic = false;
    uint8_t m_Interpolate = kNoInterpolation;
    uint8_t m_SleepingMode = 1;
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
