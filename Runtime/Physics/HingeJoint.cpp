/*
 * Turns the stored settings of three joint kinds into kit descriptors. Each Create starts from a
 * blank descriptor of its kind and gives it to CreateKitJoint with a callback for the kind's own
 * part. Later frame and collision changes go through shared helpers, which take a blank descriptor
 * of the same type. The hinge and the spring also put their limits in order on the way to the kit
 * and leave the stored fields as they were entered.
 */
#include "Runtime/Physics/HingeJoint.h"

#include <utility>

#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Utilities/Log.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(Nerra::HingeJoint, "HingeJoint")
NERRA_IMPLEMENT_OBJECT_TRANSFERS(Nerra::FixedJoint, "FixedJoint")
NERRA_IMPLEMENT_OBJECT_TRANSFERS(Nerra::SpringJoint, "SpringJoint")

namespace Nerra
{
    namespace
    {
        // Brings a hinge limit into [-360, 360] degrees, with one error per clamped value.
        float ClampHingeLimit(float degrees)
        {
            const char* const kOutOfBounds =
                "Joint limits for hinge joint out of bounds. Limits need to be between -360 and 360 degrees.";
            if (degrees < -360.0f)
            {
                ErrorString(kOutOfBounds);
                return -360.0f;
            }
            if (degrees > 360.0f)
            {
                ErrorString(kOutOfBounds);
                return 360.0f;
            }
            return degrees;
        }
    }

    // ---- Hinge -------------------------------------------------------------------------------------------

    void HingeJoint::FillDescriptor(NxRevoluteJointDesc& desc) const
    {
        // Stored in degrees per second and converted for the kit: 90 becomes 90 / 360 * 2 * pi,
        // about 1.571 radians per second.
        desc.motor.velTarget = JointRadians(m_Motor.targetVelocity);
        desc.motor.maxForce = m_Motor.force;
        desc.motor.freeSpin = NxU32(m_Motor.freeSpin);

        // Clamping and swapping work on this local copy, so m_Limits keeps the entered values.
        NxJointLimitPairDesc limits;
        limits.low = { m_Limits.min, m_Limits.minBounce, m_Limits.minHardness };
        limits.high = { m_Limits.max, m_Limits.maxBounce, m_Limits.maxHardness };
        // Clamped while still in degrees, before the conversion: 400 logs an error and becomes
        // 360, about 6.283 radians.
        limits.low.value = JointRadians(ClampHingeLimit(limits.low.value));
        limits.high.value = JointRadians(ClampHingeLimit(limits.high.value));
        // Whole entries are swapped, so bounce and hardness stay with their angle: min 90 and max
        // -45 give a low of -45 with maxBounce and a high of 90 with minBounce.
        if (limits.low.value > limits.high.value)
            std::swap(limits.low, limits.high);
        desc.limit = limits;

        desc.spring.spring = m_Spring.spring;
        desc.spring.damper = m_Spring.damper;
        desc.spring.targetValue = JointRadians(m_Spring.targetPosition);

        // Assigned, not or-ed, so flags already in the descriptor are replaced. The values above
        // are written even when their flag is off.
        desc.flags = (m_UseLimits ? NX_RJF_LIMIT_ENABLED : 0) | (m_UseMotor ? NX_RJF_MOTOR_ENABLED : 0) |
                     (m_UseSpring ? NX_RJF_SPRING_ENABLED : 0);
    }

    void HingeJoint::Create()
    {
        NxRevoluteJointDesc desc;
        CreateKitJoint(desc, 0, [this](NxRevoluteJointDesc& d) { FillDescriptor(d); });
    }

    void HingeJoint::ApplyFrameChanges(int mask) { ApplyFrameChangesTo(NxRevoluteJointDesc(), mask); }

    void HingeJoint::SetEnableCollision(bool enable) { SetEnableCollisionOn(NxRevoluteJointDesc(), enable); }

    // ---- Fixed -------------------------------------------------------------------------------------------

    void FixedJoint::Create()
    {
        NxD6JointDesc desc;
        // All three translations and all three rotations are locked, which leaves nothing for the
        // callback below to fill in.
        desc.xMotion = desc.yMotion = desc.zMotion = NX_D6JOINT_MOTION_LOCKED;
        desc.swing1Motion = desc.swing2Motion = desc.twistMotion = NX_D6JOINT_MOTION_LOCKED;
        CreateKitJoint(desc, 0, [](NxD6JointDesc&) {});
    }

    void FixedJoint::ApplyFrameChanges(int mask) { ApplyFrameChangesTo(NxD6JointDesc(), mask); }

    void FixedJoint::SetEnableCollision(bool enable) { SetEnableCollisionOn(NxD6JointDesc(), enable); }

    // ---- Spring ------------------------------------------------------------------------------------------

    void SpringJoint::Reset()
    {
        Joint::Reset();
        m_MinDistance = 0;
        m_MaxDistance = 0.5f;
        m_Spring = 2.0f;
        m_Damper = 0.2f;
    }

    void SpringJoint::FillDescriptor(NxDistanceJointDesc& desc) const
    {
        desc.spring.spring = m_Spring;
        desc.spring.damper = m_Damper;
        // A minimum of 3 and a maximum of 1 reach the kit as 1 and 3. Equal values take the other
        // branch with the same result.
        if (m_MinDistance < m_MaxDistance)
        {
            desc.minDistance = m_MinDistance;
            desc.maxDistance = m_MaxDistance;
        }
        else
        {
            desc.minDistance = m_MaxDistance;
            desc.maxDistance = m_MinDistance;
        }
        // Or-ed in, so the descriptor's other flags stay. Both distance limits and the spring are
        // enabled whatever their values.
        desc.flags |= NX_DJF_MAX_DISTANCE_ENABLED | NX_DJF_MIN_DISTANCE_ENABLED | NX_DJF_SPRING_ENABLED;
    }

    void SpringJoint::Create()
    {
        NxDistanceJointDesc desc;
        CreateKitJoint(desc, 0, [this](NxDistanceJointDesc& d) { FillDescriptor(d); });
    }

    void SpringJoint::ApplyFrameChanges(int mask) { ApplyFrameChangesTo(NxDistanceJointDesc(), mask); }

    void SpringJoint::SetEnableCollision(bool enable) { SetEnableCollisionOn(NxDistanceJointDesc(), enable); }
}
