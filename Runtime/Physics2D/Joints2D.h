#pragma once
// The five 2D joint kinds over Box2D 2.4.1, each filling one definition from its fields. Angles and motor
// speeds are degrees (per second) in the fields and radians in the definitions.
//
// What Box2D 2.4.1 lacks is built around it: the rope is a distance joint with minimum 0 and the maximum as
// its length; a rigid distance joint has minimum = maximum = length; a spring given by a frequency and a
// damping ratio (spring and wheel joints) gets its stiffness and damping from b2LinearStiffness, set again
// before every world step from the bodies' masses at that moment.

#include "Runtime/Physics2D/Joint2D.h"

struct JointMotor2D
{
    float m_MotorSpeed = 0;
    float m_MaximumMotorForce = 10000;
    static const char* GetTypeString() { return "JointMotor2D"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_MotorSpeed, "m_MotorSpeed");
        transfer.Transfer(m_MaximumMotorForce, "m_MaximumMotorForce");
    }
};

struct JointAngleLimit2D
{
    float m_LowerAngle = 0;
    float m_UpperAngle = 359;
    static const char* GetTypeString() { return "JointAngleLimit2D"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_LowerAngle, "m_LowerAngle");
        transfer.Transfer(m_UpperAngle, "m_UpperAngle");
    }
};

struct JointTranslationLimits2D
{
    float m_LowerTranslation = 0;
    float m_UpperTranslation = 0;
    static const char* GetTypeString() { return "JointTranslationLimits2D"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_LowerTranslation, "m_LowerTranslation");
        transfer.Transfer(m_UpperTranslation, "m_UpperTranslation");
    }
};

struct JointSuspension2D
{
    float m_DampingRatio = 0.7f;
    float m_Frequency = 2;
    float m_Angle = 90;
    static const char* GetTypeString() { return "JointSuspension2D"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_DampingRatio, "m_DampingRatio");
        transfer.Transfer(m_Frequency, "m_Frequency");
        transfer.Transfer(m_Angle, "m_Angle");
    }
};

class DistanceJoint2D : public AnchoredJoint2D
{
public:
    static constexpr int kClassID = ClassID::DistanceJoint2D;
    explicit DistanceJoint2D(MemoryLabel label) : AnchoredJoint2D(label) {}
    int GetClassID() const override { return kClassID; }
    void CheckConsistency() override;
    void Reset() override;
    void Create() override;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        AnchoredJoint2D::Transfer(transfer);
        transfer.Transfer(m_Distance, "m_Distance");
        transfer.Transfer(m_MaxDistanceOnly, "m_MaxDistanceOnly");
        transfer.Align();
    }
    NERRA_DECLARE_OBJECT_TRANSFERS

    float m_Distance = 1;
    bool m_MaxDistanceOnly = false;
};

// The rest angle a hinge or slider keeps across its re-creations.
class ReferenceAngleJoint2D : public AnchoredJoint2D
{
public:
    explicit ReferenceAngleJoint2D(MemoryLabel label) : AnchoredJoint2D(label) {}
    void Destroy(bool keepReferenceAngle) override;
    // The saved angle, else the connected body's angle less the own body's.
    float GetReferenceAngle();

    bool m_HasSavedReferenceAngle = false;
    float m_SavedReferenceAngle = 0;
};

class HingeJoint2D : public ReferenceAngleJoint2D
{
public:
    static constexpr int kClassID = ClassID::HingeJoint2D;
    explicit HingeJoint2D(MemoryLabel label) : ReferenceAngleJoint2D(label) {}
    int GetClassID() const override { return kClassID; }
    void CheckConsistency() override;
    void Reset() override;
    void Create() override;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        AnchoredJoint2D::Transfer(transfer);
        transfer.Transfer(m_UseMotor, "m_UseMotor");
        transfer.Align();
        transfer.Transfer(m_Motor, "m_Motor");
        transfer.Transfer(m_UseLimits, "m_UseLimits");
        transfer.Align();
        transfer.Transfer(m_AngleLimits, "m_AngleLimits");
    }
    NERRA_DECLARE_OBJECT_TRANSFERS

    JointMotor2D m_Motor;
    JointAngleLimit2D m_AngleLimits;
    bool m_UseMotor = false;
    bool m_UseLimits = false;
};

class SliderJoint2D : public ReferenceAngleJoint2D
{
public:
    static constexpr int kClassID = ClassID::SliderJoint2D;
    explicit SliderJoint2D(MemoryLabel label) : ReferenceAngleJoint2D(label) {}
    int GetClassID() const override { return kClassID; }
    void CheckConsistency() override;
    void Reset() override;
    void Create() override;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        AnchoredJoint2D::Transfer(transfer);
        transfer.Transfer(m_Angle, "m_Angle");
        transfer.Transfer(m_UseMotor, "m_UseMotor");
        transfer.Align();
        transfer.Transfer(m_Motor, "m_Motor");
        transfer.Transfer(m_UseLimits, "m_UseLimits");
        transfer.Align();
        transfer.Transfer(m_TranslationLimits, "m_TranslationLimits");
    }
    NERRA_DECLARE_OBJECT_TRANSFERS

    float m_Angle = 0;
    JointMotor2D m_Motor;
    JointTranslationLimits2D m_TranslationLimits;
    bool m_UseMotor = false;
    bool m_UseLimits = false;
};

class SpringJoint2D : public AnchoredJoint2D
{
public:
    static constexpr int kClassID = ClassID::SpringJoint2D;
    explicit SpringJoint2D(MemoryLabel label) : AnchoredJoint2D(label) {}
    int GetClassID() const override { return kClassID; }
    void CheckConsistency() override;
    void Reset() override;
    void Create() override;
    void UpdateSpring() override;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        AnchoredJoint2D::Transfer(transfer);
        transfer.Transfer(m_Distance, "m_Distance");
        transfer.Transfer(m_DampingRatio, "m_DampingRatio");
        transfer.Transfer(m_Frequency, "m_Frequency");
    }
    NERRA_DECLARE_OBJECT_TRANSFERS

    float m_Distance = 1;
    float m_DampingRatio = 0;
    float m_Frequency = 1;
};

class WheelJoint2D : public AnchoredJoint2D
{
public:
    static constexpr int kClassID = ClassID::WheelJoint2D;
    explicit WheelJoint2D(MemoryLabel label) : AnchoredJoint2D(label) {}
    int GetClassID() const override { return kClassID; }
    void CheckConsistency() override;
    void Reset() override;
    void Create() override;
    void UpdateSpring() override;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        AnchoredJoint2D::Transfer(transfer);
        transfer.Transfer(m_Suspension, "m_Suspension");
        transfer.Transfer(m_UseMotor, "m_UseMotor");
        transfer.Align();
        transfer.Transfer(m_Motor, "m_Motor");
    }
    NERRA_DECLARE_OBJECT_TRANSFERS

    // The local axis of the own body: (cos a, sin a), a = (m_Angle / 360) · 2 · π in single precision.
    Vector2f GetAxis() const;

    JointSuspension2D m_Suspension;
    JointMotor2D m_Motor;
    bool m_UseMotor = false;
};
