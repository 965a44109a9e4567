#pragma once
// The kit's joints over Bullet. A revolute joint is a btHingeConstraint about the joint axis, its spring an
// implicit impulse applied before each substep; a D6 joint is a btGeneric6DofSpring2Constraint in the frame
// (axis, normal, axis x normal) with its motions as Bullet limits (a hard limit held on the limit, bounce from the
// restitution; a soft limit free inside its range), its drives and the springs of soft limits beyond their range
// as Bullet motors (an implicit spring and damper set as the motor's target before each substep, the force limit
// the motor's impulse bound), the gear a btGearConstraint on the twist axis, and projection a move of the joint's
// body after each substep; a distance joint is solved by impulses along the line between the anchors, implicit
// for the spring. Break limits are checked from the constraint's feedback after each substep: the force on the
// first body and the torque it takes about the anchor. Internal to Kits/PhysicsKit.

#include <memory>

#include "Kits/PhysicsKit/BulletKit.h"

namespace nxbullet
{
    class JointCore
    {
    public:
        JointCore(Scene& scene, const NxJointDesc& desc);
        virtual ~JointCore();
        JointCore(const JointCore&) = delete;
        JointCore& operator=(const JointCore&) = delete;

        virtual NxJoint& Self() = 0;
        virtual const NxJoint& Self() const = 0;
        NxJointType Type() const { return m_Type; }
        NxJointState State() const { return m_State; }
        Scene& GetScene() const { return m_Scene; }
        Actor* GetActor(int slot) const { return m_Actors[slot]; }
        const NxJointDesc& Desc() const;

        // Takes a valid descriptor of the joint's type with the joint's own actors; false (with a report) otherwise.
        bool Load(const NxJointDesc& desc, const char* operation);
        void Save(NxJointDesc& desc) const;
        void SetBreakable(NxReal maxForce, NxReal maxTorque);

        void BeforeSubstep(NxReal dt);
        // True when the joint broke in the substep, with the force or torque that broke it.
        bool CheckBreak(NxReal dt, NxReal& value);
        // Out of the world: broken, or one of its actors is going.
        void Break();
        void Unbind(const Actor* actor);
        // Wakes its moving actors.
        void Wake();
        // After a substep: a D6 joint stretched past its projection distance or angle is put back; true when it
        // moved a body.
        bool Project();

    protected:
        NxD6JointDesc& D6() { return m_D6; }
        // A D6 joint's limits and drives again after a drive target changed.
        void RefreshDrives();

    private:
        void Build();
        void Remove();
        btRigidBody& BodyOf(int slot) const;
        // The joint frame in the body's centre-of-mass frame (in the world for the world).
        btTransform BodyFrame(int slot) const;
        void ApplyRevolute(NxReal dt);
        void ApplyDistance(NxReal dt);
        void ApplyD6Limits();
        // Before each substep: the frames, the soft stops and the position drives' motors.
        void ApplyD6Substep(NxReal dt);
        void SetGearAxes();
        const NxJointDriveDesc& D6Drive(int axis) const;
        // The drive's targets on an axis, actor 0 relative to actor 1.
        btScalar D6TargetVelocity(int axis) const;
        btScalar D6TargetPosition(int axis) const;

        Scene& m_Scene;
        NxJointType m_Type;
        NxJointState m_State = NX_JS_SIMULATING;
        Actor* m_Actors[2];
        NxRevoluteJointDesc m_Revolute;
        NxDistanceJointDesc m_Distance;
        NxD6JointDesc m_D6;
        // The world's side: a body of its own that never moves.
        std::unique_ptr<btRigidBody> m_WorldBody;
        std::unique_ptr<btTypedConstraint> m_Constraint;
        std::unique_ptr<btTypedConstraint> m_Gear;  // a D6 joint's gear, when on
        btJointFeedback m_Feedback;
        bool m_InWorld = false;
        NxReal m_LastImpulse = 0;  // the distance joint's impulse of the last substep
    };

    template<class Interface>
    class JointShell : public Interface, public JointCore, public KitObject
    {
    public:
        JointShell(Scene& scene, const NxJointDesc& desc) : JointCore(scene, desc)
        {
            this->userData = desc.userData;
            this->name = desc.name;
        }
        NxJoint& Self() override { return *this; }
        const NxJoint& Self() const override { return *this; }
        NxScene& getScene() const override;
        NxJointType getType() const override { return Type(); }
        NxJointState getState() const override { return State(); }
        void getActors(NxActor** actor0, NxActor** actor1) const override
        {
            if (actor0)
                *actor0 = GetActor(0);
            if (actor1)
                *actor1 = GetActor(1);
        }
        void setBreakable(NxReal maxForce, NxReal maxTorque) override { SetBreakable(maxForce, maxTorque); }
        void getBreakable(NxReal& maxForce, NxReal& maxTorque) const override
        {
            maxForce = Desc().maxForce;
            maxTorque = Desc().maxTorque;
        }
        ~JointShell() override = default;
    };

    class RevoluteJoint final : public JointShell<NxRevoluteJoint>
    {
    public:
        using JointShell::JointShell;
        NxRevoluteJoint* isRevoluteJoint() override { return this; }
        void loadFromDesc(const NxRevoluteJointDesc& desc) override { Load(desc, "NxRevoluteJoint::loadFromDesc"); }
        void saveToDesc(NxRevoluteJointDesc& desc) const override { Save(desc); }
    };

    class DistanceJoint final : public JointShell<NxDistanceJoint>
    {
    public:
        using JointShell::JointShell;
        NxDistanceJoint* isDistanceJoint() override { return this; }
        void loadFromDesc(const NxDistanceJointDesc& desc) override { Load(desc, "NxDistanceJoint::loadFromDesc"); }
        void saveToDesc(NxDistanceJointDesc& desc) const override { Save(desc); }
    };

    class D6Joint final : public JointShell<NxD6Joint>
    {
    public:
        using JointShell::JointShell;
        NxD6Joint* isD6Joint() override { return this; }
        void loadFromDesc(const NxD6JointDesc& desc) override { Load(desc, "NxD6Joint::loadFromDesc"); }
        void saveToDesc(NxD6JointDesc& desc) const override { Save(desc); }
        void setDrivePosition(const NxVec3& position) override;
        void setDriveOrientation(const NxQuat& orientation) override;
        void setDriveLinearVelocity(const NxVec3& velocity) override;
        void setDriveAngularVelocity(const NxVec3& velocity) override;
    };

    // A new joint of the descriptor's kind; null (with a report) when it is refused.
    JointCore* CreateJoint(Scene& scene, const NxJointDesc& desc);
}
