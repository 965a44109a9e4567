#pragma once
// Joints of the 3D physics kit: descriptors and the joint objects a scene makes from them. A joint ties two
// actors, or one actor and the world (a null actor), at a frame given in each actor's own frame: an anchor
// point, an axis and a normal perpendicular to it. The scene releases a joint, and it breaks when the force
// or torque that holds it together exceeds its break limits; the scene then tells its NxUserNotify.

#include "Kits/PhysicsKit/NxFoundation.h"

class NxActor;
class NxScene;
class NxRevoluteJoint;
class NxDistanceJoint;
class NxD6Joint;

enum NxJointType : int
{
    NX_JOINT_REVOLUTE = 1,
    NX_JOINT_DISTANCE = 2,
    NX_JOINT_D6 = 3,
};

enum NxJointState
{
    NX_JS_UNBOUND = 0,     // an actor of the joint was released: it holds nothing
    NX_JS_SIMULATING = 1,
    NX_JS_BROKEN = 2,
};

enum NxJointFlag
{
    NX_JF_COLLISION_ENABLED = 1,  // the two actors still collide with each other
    NX_JF_VISUALIZATION = 2,
};

enum NxJointProjectionMode : int
{
    NX_JPM_NONE = 0,
    NX_JPM_POINT_MINDIST = 1,
    NX_JPM_LINEAR_MINDIST = 2,
};

enum NxRevoluteJointFlag
{
    NX_RJF_LIMIT_ENABLED = 1,
    NX_RJF_MOTOR_ENABLED = 2,
    NX_RJF_SPRING_ENABLED = 4,
};

enum NxDistanceJointFlag
{
    NX_DJF_MAX_DISTANCE_ENABLED = 1,
    NX_DJF_MIN_DISTANCE_ENABLED = 2,
    NX_DJF_SPRING_ENABLED = 4,
};

enum NxD6JointMotion : int
{
    NX_D6JOINT_MOTION_LOCKED = 0,
    NX_D6JOINT_MOTION_LIMITED = 1,
    NX_D6JOINT_MOTION_FREE = 2,
};

enum NxD6JointDriveType
{
    NX_D6JOINT_DRIVE_POSITION = 1,
    NX_D6JOINT_DRIVE_VELOCITY = 2,
};

enum NxD6JointFlag
{
    NX_D6JOINT_SLERP_DRIVE = 1,
    NX_D6JOINT_GEAR_ENABLED = 2,
};

// One end of a limit: its value (an angle in radians or a distance), how much of the speed it gives back
// (0..1) and how hard it is (0..1).
struct NxJointLimitDesc
{
    NxReal value = 0;
    NxReal restitution = 0;
    NxReal hardness = 1;

    bool isValid() const;
};

struct NxJointLimitPairDesc
{
    NxJointLimitDesc low;
    NxJointLimitDesc high;

    // low.value <= high.value.
    bool isValid() const;
};

// A motor drives the joint's velocity to the target with at most the force; with free spin it only
// accelerates, never brakes.
struct NxMotorDesc
{
    NxReal velTarget = NX_MAX_REAL;
    NxReal maxForce = 0;
    NxU32 freeSpin = 0;

    bool isValid() const;
};

// A spring towards the target value, with a damper.
struct NxSpringDesc
{
    NxReal spring = 0;
    NxReal damper = 0;
    NxReal targetValue = 0;

    bool isValid() const;
};

// A limit that gives way like a spring when spring is above 0.
struct NxJointLimitSoftDesc
{
    NxReal value = 0;
    NxReal restitution = 0;
    NxReal spring = 0;
    NxReal damping = 0;

    bool isValid() const;
};

struct NxJointLimitSoftPairDesc
{
    NxJointLimitSoftDesc low;
    NxJointLimitSoftDesc high;

    bool isValid() const;
};

// A drive of one degree of freedom: position and/or velocity (NxD6JointDriveType bits).
struct NxJointDriveDesc
{
    NxU32 driveType = 0;
    NxReal spring = 0;
    NxReal damping = 0;
    NxReal forceLimit = NX_MAX_REAL;

    bool isValid() const;
};

struct NxJointDesc
{
    NxJointType type;
    NxActor* actor[2] = { nullptr, nullptr };  // null: the world
    NxVec3 localNormal[2] = { NxVec3(1, 0, 0), NxVec3(1, 0, 0) };
    NxVec3 localAxis[2] = { NxVec3(0, 0, 1), NxVec3(0, 0, 1) };
    NxVec3 localAnchor[2];
    NxReal maxForce = NX_MAX_REAL;   // break limits
    NxReal maxTorque = NX_MAX_REAL;
    void* userData = nullptr;
    const char* name = nullptr;
    NxU32 jointFlags = NX_JF_VISUALIZATION;

    virtual ~NxJointDesc() {}
    // Two different actors, at least one of them; finite unit axes and normals, perpendicular to each other;
    // break limits above 0.
    virtual bool isValid() const;

protected:
    explicit NxJointDesc(NxJointType t) : type(t) {}
    NxJointDesc(const NxJointDesc&) = default;
    NxJointDesc& operator=(const NxJointDesc&) = default;
};

// Turns about the axis; the angle is that of actor 0 about the axis relative to actor 1, from the normal.
struct NxRevoluteJointDesc : NxJointDesc
{
    NxJointLimitPairDesc limit;
    NxMotorDesc motor;
    NxSpringDesc spring;
    NxReal projectionDistance = 1;
    NxReal projectionAngle = 0.0872f;
    NxJointProjectionMode projectionMode = NX_JPM_NONE;
    NxU32 flags = 0;  // NxRevoluteJointFlag

    NxRevoluteJointDesc() : NxJointDesc(NX_JOINT_REVOLUTE) {}
    bool isValid() const override;
};

// Keeps the anchors' distance within [minDistance, maxDistance]; with the spring the limits are soft: the spring
// and damper pull back only outside the range.
struct NxDistanceJointDesc : NxJointDesc
{
    NxReal maxDistance = 0;
    NxReal minDistance = 0;
    NxSpringDesc spring;
    NxU32 flags = 0;  // NxDistanceJointFlag

    NxDistanceJointDesc() : NxJointDesc(NX_JOINT_DISTANCE) {}
    bool isValid() const override;
};

// Six degrees of freedom in the joint frame (x the axis, y the normal, z their cross product): three linear
// motions, the twist about x and the swings about y (swing 1) and z (swing 2).
struct NxD6JointDesc : NxJointDesc
{
    NxD6JointMotion xMotion = NX_D6JOINT_MOTION_FREE;
    NxD6JointMotion yMotion = NX_D6JOINT_MOTION_FREE;
    NxD6JointMotion zMotion = NX_D6JOINT_MOTION_FREE;
    NxD6JointMotion swing1Motion = NX_D6JOINT_MOTION_FREE;
    NxD6JointMotion swing2Motion = NX_D6JOINT_MOTION_FREE;
    NxD6JointMotion twistMotion = NX_D6JOINT_MOTION_FREE;

    NxJointLimitSoftDesc linearLimit;
    NxJointLimitSoftDesc swing1Limit;
    NxJointLimitSoftDesc swing2Limit;
    NxJointLimitSoftPairDesc twistLimit;

    NxJointDriveDesc xDrive, yDrive, zDrive;
    NxJointDriveDesc swingDrive, twistDrive;
    NxJointDriveDesc slerpDrive;

    NxVec3 drivePosition;
    NxQuat driveOrientation;
    NxVec3 driveLinearVelocity;
    NxVec3 driveAngularVelocity;

    NxJointProjectionMode projectionMode = NX_JPM_NONE;
    NxReal projectionDistance = 0.1f;
    NxReal projectionAngle = 0.0872f;
    NxReal gearRatio = 1;
    NxU32 flags = 0;  // NxD6JointFlag

    NxD6JointDesc() : NxJointDesc(NX_JOINT_D6) {}
    // Also refuses a limited swing outside 0..pi, a limited swing above pi/2 while the other swing is free, a
    // limited twist with low below -pi, high above pi or high below low, and the slerp drive while an angular
    // motion is locked.
    bool isValid() const override;
};

class NxJoint
{
public:
    virtual NxScene& getScene() const = 0;
    virtual NxJointType getType() const = 0;
    virtual NxJointState getState() const = 0;
    virtual void getActors(NxActor** actor0, NxActor** actor1) const = 0;
    virtual void setBreakable(NxReal maxForce, NxReal maxTorque) = 0;
    virtual void getBreakable(NxReal& maxForce, NxReal& maxTorque) const = 0;
    virtual NxRevoluteJoint* isRevoluteJoint() { return nullptr; }
    virtual NxDistanceJoint* isDistanceJoint() { return nullptr; }
    virtual NxD6Joint* isD6Joint() { return nullptr; }

    void* userData = nullptr;
    const char* name = nullptr;

protected:
    virtual ~NxJoint() {}
};

// loadFromDesc takes every value of a valid descriptor with the joint's own actors; it is refused, with a report,
// for an invalid one, other actors or a joint that is no longer simulating. saveToDesc fills the descriptor with
// the joint's current values.
class NxRevoluteJoint : public NxJoint
{
public:
    virtual void loadFromDesc(const NxRevoluteJointDesc& desc) = 0;
    virtual void saveToDesc(NxRevoluteJointDesc& desc) const = 0;
};

class NxDistanceJoint : public NxJoint
{
public:
    virtual void loadFromDesc(const NxDistanceJointDesc& desc) = 0;
    virtual void saveToDesc(NxDistanceJointDesc& desc) const = 0;
};

class NxD6Joint : public NxJoint
{
public:
    virtual void loadFromDesc(const NxD6JointDesc& desc) = 0;
    virtual void saveToDesc(NxD6JointDesc& desc) const = 0;
    virtual void setDrivePosition(const NxVec3& position) = 0;
    virtual void setDriveOrientation(const NxQuat& orientation) = 0;
    virtual void setDriveLinearVelocity(const NxVec3& velocity) = 0;
    virtual void setDriveAngularVelocity(const NxVec3& velocity) = 0;
};
