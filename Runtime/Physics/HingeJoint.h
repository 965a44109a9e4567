#pragma once
// The 3D joints over the kit's revolute, distance and D6 joints: the hinge turns its body about the joint axis
// with optional angle limits, motor and spring; the fixed joint locks the body to the connected body or the
// world; the spring joint keeps the two anchors within a distance range, pulled back by a spring.

#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/JointSpring.h"

// Angle limits in degrees; the hardness values stay 0 and are not stored.
struct JointLimits
{
    float min = 0;
    float minBounce = 0;
    float minHardness = 0;
    float max = 0;
    float maxBounce = 0;
    float maxHardness = 0;

    static const char* GetTypeString() { return "JointLimits"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(min, "min", 2048);
        transfer.Transfer(max, "max", 2048);
        transfer.Transfer(minBounce, "minBounce", 2048);
        transfer.Transfer(maxBounce, "maxBounce", 2048);
    }
};

struct JointMotor
{
    float targetVelocity = 0;  // degrees per second
    float force = 0;
    int32_t freeSpin = 0;

    static const char* GetTypeString() { return "JointMotor"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(targetVelocity, "targetVelocity", 2048);
        transfer.Transfer(force, "force");
        transfer.Transfer(freeSpin, "freeSpin", 256);
    }
};

// Degrees to the kit's radians, in single precision and in this order.
inline float JointRadians(float degrees) { return degrees / 360.0f * 2.0f * 3.1415927f; }

namespace Nerra
{
    class HingeJoint : public Joint
    {
    public:
        static constexpr int kClassID = ClassID::HingeJoint;

        explicit HingeJoint(MemoryLabel label) : Joint(label) {}
        ~HingeJoint() override = default;

        int GetClassID() const override { return kClassID; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
        NERRA_DECLARE_OBJECT_TRANSFERS

        void SetEnableCollision(bool enable) override;
        void Create() override;
        void ApplyFrameChanges(int mask) override;

        // The kind's own part of a revolute descriptor.
        void FillDescriptor(NxRevoluteJointDesc& desc) const;

        JointLimits m_Limits;
        JointSpring m_Spring;
        JointMotor m_Motor;
        bool m_UseLimits = false;
        bool m_UseMotor = false;
        bool m_UseSpring = false;
    };

    class FixedJoint : public Joint
    {
    public:
        static constexpr int kClassID = ClassID::FixedJoint;

        explicit FixedJoint(MemoryLabel label) : Joint(label) {}
        ~FixedJoint() override = default;

        int GetClassID() const override { return kClassID; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
        NERRA_DECLARE_OBJECT_TRANSFERS

        void SetEnableCollision(bool enable) override;
        void Create() override;
        void ApplyFrameChanges(int mask) override;
    };

    class SpringJoint : public Joint
    {
    public:
        static constexpr int kClassID = ClassID::SpringJoint;

        explicit SpringJoint(MemoryLabel label) : Joint(label) {}
        ~SpringJoint() override = default;

        int GetClassID() const override { return kClassID; }
        void Reset() override;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
        NERRA_DECLARE_OBJECT_TRANSFERS

        void SetEnableCollision(bool enable) override;
        void Create() override;
        void ApplyFrameChanges(int mask) override;

        void FillDescriptor(NxDistanceJointDesc& desc) const;

        // Given their values by Reset or by loading; zero until then.
        float m_MinDistance = 0;
        float m_MaxDistance = 0;
        float m_Spring = 0;
        float m_Damper = 0;
    };

    template<class TransferFunction>
    void HingeJoint::Transfer(TransferFunction& transfer)
    {
        TransferHead(transfer, true, true);
        transfer.Transfer(m_UseSpring, "m_UseSpring");
        transfer.Align();
        transfer.Transfer(m_Spring, "m_Spring");
        transfer.Transfer(m_UseMotor, "m_UseMotor");
        transfer.Align();
        transfer.Transfer(m_Motor, "m_Motor");
        transfer.Transfer(m_UseLimits, "m_UseLimits");
        transfer.Align();
        transfer.Transfer(m_Limits, "m_Limits");
        TransferTail(transfer);
    }

    template<class TransferFunction>
    void FixedJoint::Transfer(TransferFunction& transfer)
    {
        TransferHead(transfer, false, false);
        TransferTail(transfer);
    }

    template<class TransferFunction>
    void SpringJoint::Transfer(TransferFunction& transfer)
    {
        TransferHead(transfer, false, true);
        transfer.Transfer(m_Spring, "m_Spring", 2048);
        transfer.Transfer(m_Damper, "m_Damper", 2048);
        transfer.Transfer(m_MinDistance, "m_MinDistance", 2048);
        transfer.Transfer(m_MaxDistance, "m_MaxDistance", 2048);
        TransferTail(transfer);
    }
}
