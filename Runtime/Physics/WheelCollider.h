#pragma once
// A wheel collider: one kit wheel shape in its body's actor, with a suspension spring, a wheel mass and two
// tire-force curves. Its radius and suspension travel follow the transform's y scale. It has no shape without a
// body, never becomes a trigger and keeps the kit's frictionless material 2.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/JointSpring.h"

// A tire-force curve: the force rises to the extremum, then moves to the asymptote, scaled by the stiffness.
struct WheelFrictionCurve
{
    float extremumSlip = 1;
    float extremumValue = 0.02f;
    float asymptoteSlip = 2;
    float asymptoteValue = 0.01f;
    float stiffnessFactor = 1000000;

    bool operator==(const WheelFrictionCurve& o) const
    {
        return extremumSlip == o.extremumSlip && extremumValue == o.extremumValue && asymptoteSlip == o.asymptoteSlip &&
               asymptoteValue == o.asymptoteValue && stiffnessFactor == o.stiffnessFactor;
    }
    bool operator!=(const WheelFrictionCurve& o) const { return !(*this == o); }

    static const char* GetTypeString() { return "WheelFrictionCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(extremumSlip, "extremumSlip", 2048);
        transfer.Transfer(extremumValue, "extremumValue", 2048);
        transfer.Transfer(asymptoteSlip, "asymptoteSlip", 2048);
        transfer.Transfer(asymptoteValue, "asymptoteValue", 2048);
        transfer.Transfer(stiffnessFactor, "stiffnessFactor", 2048);
    }
};

class WheelCollider : public Collider
{
public:
    static constexpr int kClassID = ClassID::WheelCollider;
    // The scene's material with friction disabled.
    static constexpr NxMaterialIndex kMaterialIndex = 2;
    // Both slips given to the kit as velocities.
    static constexpr NxU32 kWheelFlags = 6;
    static constexpr float kWakeCounter = 0.4f;

    explicit WheelCollider(MemoryLabel label);

    int GetClassID() const override { return kClassID; }
    void AwakeAfterLoad(int awakeMode) override;
    void Reset() override;
    void ResetToContextDefaults() override;

    static void InitializeClass();
    static void CleanupClass() {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    NERRA_DECLARE_OBJECT_TRANSFERS

    bool SupportsMaterial() const override { return false; }
    void Create(const Rigidbody* ignore) override;
    bool ScaleChanged() override;
    bool GetRelativePose(const Transform& colliderTransform, const Transform& bodyTransform, Matrix4x4f& out) override;
    void TransformChanged(uint32_t mask) override;
    void UpdateStaticPose() override;

    const Vector3f& GetCenter() const { return m_Center; }
    float GetRadius() const { return m_Radius; }
    float GetSuspensionDistance() const { return m_SuspensionDistance; }
    const JointSpring& GetSuspensionSpring() const { return m_SuspensionSpring; }
    const WheelFrictionCurve& GetForwardFriction() const { return m_ForwardFriction; }
    const WheelFrictionCurve& GetSidewaysFriction() const { return m_SidewaysFriction; }
    float GetMass() const { return m_Mass; }

    void SetCenter(const Vector3f& center);
    void SetRadius(float radius);
    void SetSuspensionDistance(float distance);
    void SetSuspensionSpring(const JointSpring& spring);
    void SetForwardFriction(const WheelFrictionCurve& curve);
    void SetSidewaysFriction(const WheelFrictionCurve& curve);
    void SetMass(float mass);

    // max(|value * lossy scale y|, 1e-5) of the radius and the suspension distance; 1 / max(m_Mass, 1e-5).
    float GetScaledRadius() const;
    float GetScaledSuspensionDistance() const;
    float GetInverseWheelMass() const;

protected:
    NxMaterialIndex GetShapeMaterialIndex() const override { return kMaterialIndex; }

private:
    NxWheelShape* GetWheelShape() const { return m_Shape != nullptr ? m_Shape->isWheel() : nullptr; }
    void WakeUp();

    Vector3f m_Center;
    JointSpring m_SuspensionSpring;
    WheelFrictionCurve m_ForwardFriction;
    WheelFrictionCurve m_SidewaysFriction;
    float m_Radius;
    float m_SuspensionDistance;
    float m_Mass;
};

template<class TransferFunction>
void WheelCollider::Transfer(TransferFunction& transfer)
{
    // Not the collider part: a wheel stores no material and is never a trigger.
    Nerra::Component::Transfer(transfer);
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_Radius, "m_Radius", 2048);
    transfer.Transfer(m_SuspensionDistance, "m_SuspensionDistance", 2048);
    transfer.Transfer(m_SuspensionSpring, "m_SuspensionSpring", 2048);
    transfer.Transfer(m_Mass, "m_Mass", 2048);
    transfer.Transfer(m_ForwardFriction, "m_ForwardFriction");
    transfer.Transfer(m_SidewaysFriction, "m_SidewaysFriction");
    transfer.Transfer(m_Enabled, "m_Enabled", 257);
    transfer.Align();
}
