// The checks of the joint descriptors, shared by every backend of the interface.
#include "Kits/PhysicsKit/NxJoints.h"

#include <cmath>
#include <initializer_list>

namespace
{
    // As a float this rounds to the value that pi itself rounds to, so a limit set to pi in single
    // precision equals it and passes the range tests below.
    constexpr NxReal kPi = 3.14159265f;

    bool Finite(NxReal v) { return std::isfinite(v); }
    // Allows for rounding: a length of 1.0005 passes, 1.002 does not, and neither does a zero
    // vector.
    bool UnitLength(const NxVec3& v) { return v.isFinite() && std::fabs(v.magnitude() - 1) < 1e-3f; }
    bool InUnitRange(NxReal v) { return Finite(v) && v >= 0 && v <= 1; }
}

bool NxJointLimitDesc::isValid() const { return Finite(value) && InUnitRange(restitution) && InUnitRange(hardness); }

// Equal ends are allowed, which leaves a single permitted value.
bool NxJointLimitPairDesc::isValid() const { return low.isValid() && high.isValid() && low.value <= high.value; }

// The target velocity may be infinite, but the force may not.
bool NxMotorDesc::isValid() const { return !std::isnan(velTarget) && Finite(maxForce) && maxForce >= 0; }

bool NxSpringDesc::isValid() const
{
    return Finite(spring) && spring >= 0 && Finite(damper) && damper >= 0 && Finite(targetValue);
}

bool NxJointLimitSoftDesc::isValid() const
{
    return Finite(value) && InUnitRange(restitution) && Finite(spring) && spring >= 0 && Finite(damping) &&
           damping >= 0;
}

bool NxJointLimitSoftPairDesc::isValid() const { return low.isValid() && high.isValid() && low.value <= high.value; }

bool NxJointDriveDesc::isValid() const
{
    // Masks out the two known bits, so 0 to 3 pass and 4 is refused. An infinite force limit is
    // accepted.
    return (driveType & ~NxU32(NX_D6JOINT_DRIVE_POSITION | NX_D6JOINT_DRIVE_VELOCITY)) == 0 && Finite(spring) &&
           spring >= 0 && Finite(damping) && damping >= 0 && !std::isnan(forceLimit) && forceLimit >= 0;
}

bool NxJointDesc::isValid() const
{
    // Catches the same actor given twice and also two nulls, which would tie the world to itself.
    if (actor[0] == actor[1])
        return false;
    for (int i = 0; i < 2; ++i)
    {
        if (!UnitLength(localAxis[i]) || !UnitLength(localNormal[i]) || !localAnchor[i].isFinite())
            return false;
        // For unit vectors the dot product is the cosine of the angle between them, so this allows
        // about 0.06 degrees off perpendicular.
        if (std::fabs(localAxis[i].dot(localNormal[i])) > 1e-3f)
            return false;
    }
    return !std::isnan(maxForce) && maxForce > 0 && !std::isnan(maxTorque) && maxTorque > 0;
}

bool NxRevoluteJointDesc::isValid() const
{
    // Limit, motor and spring are checked whatever the flags say, so a limit with low above high
    // is refused even while it is disabled.
    return NxJointDesc::isValid() && limit.isValid() && motor.isValid() && spring.isValid() &&
           Finite(projectionDistance) && projectionDistance >= 0 && Finite(projectionAngle) && projectionAngle >= 0 &&
           projectionMode >= NX_JPM_NONE && projectionMode <= NX_JPM_LINEAR_MINDIST;
}

bool NxDistanceJointDesc::isValid() const
{
    if (!NxJointDesc::isValid() || !spring.isValid())
        return false;
    if (!Finite(maxDistance) || maxDistance < 0 || !Finite(minDistance) || minDistance < 0)
        return false;
    const NxU32 both = NX_DJF_MAX_DISTANCE_ENABLED | NX_DJF_MIN_DISTANCE_ENABLED;
    // The order of the distances matters only when both limits are on. A minimum of 2 with the
    // default maximum of 0 passes if only the minimum is enabled.
    return (flags & both) != both || minDistance <= maxDistance;
}

bool NxD6JointDesc::isValid() const
{
    if (!NxJointDesc::isValid())
        return false;
    for (NxD6JointMotion m : { xMotion, yMotion, zMotion, swing1Motion, swing2Motion, twistMotion })
        if (m < NX_D6JOINT_MOTION_LOCKED || m > NX_D6JOINT_MOTION_FREE)
            return false;
    // The twist ends are checked one by one, not as a pair, so that their order counts only when
    // the twist is limited, further down.
    if (!linearLimit.isValid() || !swing1Limit.isValid() || !swing2Limit.isValid() || !twistLimit.low.isValid() ||
        !twistLimit.high.isValid())
        return false;
    for (const NxJointDriveDesc* d : { &xDrive, &yDrive, &zDrive, &swingDrive, &twistDrive, &slerpDrive })
        if (!d->isValid())
            return false;
    // Pairs each swing's motion and limit with the motion of the other swing, so one loop can test
    // both ways round.
    const struct
    {
        NxD6JointMotion motion;
        NxReal limit;
        NxD6JointMotion other;
    } swings[2] = { { swing1Motion, swing1Limit.value, swing2Motion }, { swing2Motion, swing2Limit.value, swing1Motion } };
    for (const auto& s : swings)
        if (s.motion == NX_D6JOINT_MOTION_LIMITED)
        {
            if (s.limit < 0 || s.limit > kPi)
                return false;
            // With the other swing free, a limit of 1.2 passes and 2.0 is refused, as pi/2 is
            // about 1.57. If the other swing is locked or limited, 2.0 passes.
            if (s.limit > kPi / 2 && s.other == NX_D6JOINT_MOTION_FREE)
                return false;
        }
    if (twistMotion == NX_D6JOINT_MOTION_LIMITED &&
        (twistLimit.low.value < -kPi || twistLimit.high.value > kPi || twistLimit.high.value < twistLimit.low.value))
        return false;
    // The slerp drive needs all three angular motions unlocked; limited ones will do.
    if ((flags & NX_D6JOINT_SLERP_DRIVE) &&
        (swing1Motion == NX_D6JOINT_MOTION_LOCKED || swing2Motion == NX_D6JOINT_MOTION_LOCKED ||
            twistMotion == NX_D6JOINT_MOTION_LOCKED))
        return false;
    // The drive orientation has to be finite, but its length is not checked here.
    if (!drivePosition.isFinite() || !driveOrientation.isFinite() || !driveLinearVelocity.isFinite() ||
        !driveAngularVelocity.isFinite())
        return false;
    // The gear ratio may be zero or negative, and it is checked even when the gear flag is off.
    return Finite(projectionDistance) && projectionDistance >= 0 && Finite(projectionAngle) && projectionAngle >= 0 &&
           Finite(gearRatio) && projectionMode >= NX_JPM_NONE && projectionMode <= NX_JPM_LINEAR_MINDIST;
}
