/*
 * Builds a kit wheel shape on the body found for this collider and passes each later change of its
 * settings on to that shape. Every setter stores its value even without a shape, and Create reads
 * the stored values into the descriptor. Sizes are scaled by the y axis alone, and changes to a
 * live shape end by waking the actor.
 */
#include "Runtime/Physics/WheelCollider.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Log.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(WheelCollider, "WheelCollider")

namespace
{
    // Lower limit for radius, suspension travel and mass, so that none reaches the kit as zero.
    constexpr float kSmallest = 1e-5f;

    // Starting curve for both directions: the force peaks at 20000 at slip 1 and falls to 10000 at
    // slip 2.
    WheelFrictionCurve ResetCurve()
    {
        WheelFrictionCurve curve;
        curve.extremumSlip = 1;
        curve.extremumValue = 20000;
        curve.asymptoteSlip = 2;
        curve.asymptoteValue = 10000;
        curve.stiffnessFactor = 1;
        return curve;
    }

    NxTireFunctionDesc ToKit(const WheelFrictionCurve& curve)
    {
        NxTireFunctionDesc function;
        function.extremumSlip = curve.extremumSlip;
        function.extremumValue = curve.extremumValue;
        function.asymptoteSlip = curve.asymptoteSlip;
        function.asymptoteValue = curve.asymptoteValue;
        function.stiffnessFactor = curve.stiffnessFactor;
        return function;
    }

    NxSpringDesc ToKit(const JointSpring& spring)
    {
        NxSpringDesc desc;
        desc.spring = spring.spring;
        desc.damper = spring.damper;
        desc.targetValue = spring.targetPosition;
        return desc;
    }
}

WheelCollider::WheelCollider(MemoryLabel label)
    : Collider(label), m_Center(0, 0, 0), m_Radius(1), m_SuspensionDistance(0.1f), m_Mass(1)
{
    // Reset repeats these starting values; keep the two in step.
    m_SuspensionSpring.spring = 1;
}

void WheelCollider::InitializeClass()
{
    if (!HasMessageRegistry())
        return;
    // The handler is the base class's, registered under this class's own ID.
    RegisterMessageHandler(kClassID, Messages::kOnTransformChanged,
        &MemberMessageHandler<Collider, &Collider::OnTransformChangedMessage>, MessageIdentifier::kIntParameter);
}

void WheelCollider::Reset()
{
    Collider::Reset();
    m_Center = Vector3f(0, 0, 0);
    m_SuspensionSpring = JointSpring();
    m_SuspensionSpring.spring = 1;
    m_ForwardFriction = ResetCurve();
    m_SidewaysFriction = ResetCurve();
    m_Radius = 1;
    m_SuspensionDistance = 0.1f;
    m_Mass = 1;
}

void WheelCollider::ResetToContextDefaults()
{
    Collider::ResetToContextDefaults();
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && GetGameObjectLocalBounds(GetGameObject(), bounds))
    {
        SetCenter(bounds.m_Center);
        // Takes the vertical half-size as the radius and a tenth of it as the travel: an extent of
        // 0.4 gives radius 0.4 and suspension 0.04.
        SetRadius(bounds.m_Extent.y);
        SetSuspensionDistance(0.1f * bounds.m_Extent.y);
    }
    else
    {
        SetCenter(Vector3f(0, 0, 0));
        SetRadius(1);
        SetSuspensionDistance(0.1f);
    }
    SetForwardFriction(ResetCurve());
    SetSidewaysFriction(ResetCurve());
}

void WheelCollider::AwakeAfterLoad(int awakeMode)
{
    // Sends the loaded values to a shape that already exists. Without one nothing needs sending,
    // because Create reads the same fields.
    if (m_Shape != nullptr)
    {
        SetCenter(m_Center);
        SetRadius(m_Radius);
        SetSuspensionDistance(m_SuspensionDistance);
        SetSuspensionSpring(m_SuspensionSpring);
        SetForwardFriction(m_ForwardFriction);
        SetSidewaysFriction(m_SidewaysFriction);
        SetMass(m_Mass);
    }
    Collider::AwakeAfterLoad(awakeMode);
}

// Only the y scale counts, and its sign is dropped: radius 0.5 under scale (3, -2, 1) gives 1.
float WheelCollider::GetScaledRadius() const
{
    return std::max(std::fabs(m_Radius * GetTransform().GetLossyScale().y), kSmallest);
}

float WheelCollider::GetScaledSuspensionDistance() const
{
    return std::max(std::fabs(m_SuspensionDistance * GetTransform().GetLossyScale().y), kSmallest);
}

// The limit is applied here as well as in SetMass, because loading can fill m_Mass without the
// setter. A mass of 0 gives about 100000 instead of a division by zero.
float WheelCollider::GetInverseWheelMass() const
{
    return 1 / std::max(m_Mass, kSmallest);
}

// A sleeping actor is not simulated, so a changed setting would show no effect until something
// else woke it.
void WheelCollider::WakeUp()
{
    if (m_Shape != nullptr)
        m_Shape->getActor().wakeUp(kWakeCounter);
}

void WheelCollider::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (m_Shape == nullptr)
        return;
    // Passes both the position and rotation flags so that the pose is worked out again from the
    // new center.
    TransformChanged(kPositionChanged | kRotationChanged);
    WakeUp();
}

void WheelCollider::SetRadius(float radius)
{
    m_Radius = radius;
    if (NxWheelShape* wheel = GetWheelShape())
    {
        wheel->setRadius(GetScaledRadius());
        WakeUp();
    }
}

void WheelCollider::SetSuspensionDistance(float distance)
{
    m_SuspensionDistance = distance;
    if (NxWheelShape* wheel = GetWheelShape())
    {
        wheel->setSuspensionTravel(GetScaledSuspensionDistance());
        WakeUp();
    }
}

void WheelCollider::SetSuspensionSpring(const JointSpring& spring)
{
    m_SuspensionSpring = spring;
    if (NxWheelShape* wheel = GetWheelShape())
    {
        wheel->setSuspension(ToKit(m_SuspensionSpring));
        WakeUp();
    }
}

void WheelCollider::SetForwardFriction(const WheelFrictionCurve& curve)
{
    // The comparison skips only the copy. The kit gets the curve either way, which AwakeAfterLoad
    // needs: it passes the member itself, so the two are equal there.
    if (curve != m_ForwardFriction)
        m_ForwardFriction = curve;
    if (NxWheelShape* wheel = GetWheelShape())
    {
        wheel->setLongitudalTireForceFunction(ToKit(curve));
        WakeUp();
    }
}

void WheelCollider::SetSidewaysFriction(const WheelFrictionCurve& curve)
{
    if (curve != m_SidewaysFriction)
        m_SidewaysFriction = curve;
    if (NxWheelShape* wheel = GetWheelShape())
    {
        wheel->setLateralTireForceFunction(ToKit(curve));
        WakeUp();
    }
}

void WheelCollider::SetMass(float mass)
{
    // Stores the limited value, so a mass of 0 or less reads back as 1e-5.
    m_Mass = std::max(mass, kSmallest);
    if (NxWheelShape* wheel = GetWheelShape())
    {
        wheel->setInverseWheelMass(GetInverseWheelMass());
        WakeUp();
    }
}

void WheelCollider::Create(const Rigidbody* ignore)
{
    // The old shape goes first, even if the body check below then fails; the collider is left
    // without a shape in that case.
    if (m_Shape != nullptr)
        DetachFromRigidbody();
    NxWheelShapeDesc desc;
    desc.materialIndex = kMaterialIndex;
    desc.radius = GetScaledRadius();
    desc.suspensionTravel = GetScaledSuspensionDistance();
    desc.suspension = ToKit(m_SuspensionSpring);
    desc.longitudalTireForceFunction = ToKit(m_ForwardFriction);
    desc.lateralTireForceFunction = ToKit(m_SidewaysFriction);
    desc.inverseWheelMass = GetInverseWheelMass();
    desc.wheelFlags = kWheelFlags;
    // Torques and steering start at zero on each build, so whatever drives the wheel has to set
    // them again after a rebuild.
    desc.motorTorque = 0;
    desc.brakeTorque = 0;
    desc.steerAngle = 0;
    // A wheel is never built as a trigger; a flag set earlier is cleared here.
    m_IsTrigger = false;
    // The search passes over the ignored body, so a wheel whose only body is being released ends
    // up here and gets no static shape.
    if (FindAttachedRigidbody(ignore) == nullptr)
    {
        ErrorStringObject("WheelCollider requires an attached Rigidbody to function.", GetInstanceID());
        return;
    }
    FinalizeCreate(desc, false, ignore);
}

// Sends both scaled sizes without comparing them to the old ones, so with a wheel shape it returns
// true even if the y scale stayed the same.
bool WheelCollider::ScaleChanged()
{
    NxWheelShape* wheel = GetWheelShape();
    if (wheel == nullptr)
        return false;
    wheel->setRadius(GetScaledRadius());
    wheel->setSuspensionTravel(GetScaledSuspensionDistance());
    WakeUp();
    return true;
}

bool WheelCollider::GetRelativePose(const Transform& colliderTransform, const Transform& bodyTransform, Matrix4x4f& out)
{
    return GetRelativePoseWithCenter(colliderTransform, bodyTransform, m_Center, out);
}

void WheelCollider::TransformChanged(uint32_t mask)
{
    // No base step: a new parent never moves the wheel to another body.
    if (m_Shape == nullptr)
        return;
    RefreshPose(mask, false);
    // Moving the wheel relative to its body changes the suspension contact, so a resting body has
    // to be simulated again.
    WakeUp();
}

void WheelCollider::UpdateStaticPose()
{
    UpdateStaticPoseWithCenter(m_Center);
}
