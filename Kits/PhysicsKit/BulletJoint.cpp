// Joints over Bullet: building the constraints from the descriptors, the impulses Bullet has no constraint
// for (hinge springs, distance ranges) and the break checks.
#include "Kits/PhysicsKit/BulletJoint.h"

#include <algorithm>
#include <cmath>

#include <BulletDynamics/ConstraintSolver/btGearConstraint.h>

namespace nxbullet
{
    namespace
    {
        constexpr btScalar kPi = SIMD_PI;
        // The share of a hard distance limit's error corrected per substep.
        constexpr btScalar kDistanceBias = 0.2f;

        // A zero-length vector, or one whose length is NaN, becomes the x axis, because the
        // comparison fails for both and nothing is divided by zero.
        btVector3 Unit(const NxVec3& v)
        {
            btVector3 b = ToBt(v);
            const btScalar length = b.length();
            return length > 0 ? b / length : btVector3(1, 0, 0);
        }

        // Columns c0, c1, c2 at the anchor.
        btTransform Frame(const btVector3& c0, const btVector3& c1, const btVector3& c2, const btVector3& origin)
        {
            // btMatrix3x3 takes its nine numbers row by row, so the three columns are passed
            // interleaved: first all the x parts, then y, then z.
            btMatrix3x3 basis(c0.x(), c1.x(), c2.x(), c0.y(), c1.y(), c2.y(), c0.z(), c1.z(), c2.z());
            return btTransform(basis, origin);
        }

        // Bullet gives static bodies an inverse mass of 0. The helpers below turn that into "takes
        // no share of an impulse" instead of dividing by a mass.
        bool Movable(const btRigidBody& body) { return body.getInvMass() > 0; }

        // How much the velocity of the point at r changes along n for a unit impulse along n: the
        // linear part 1/m plus what the turning adds. With r = 0 and a mass of 2 it is 0.5. n must
        // be of unit length, and r runs from the centre of mass in world axes.
        btScalar InverseMassAlong(const btRigidBody& body, const btVector3& r, const btVector3& n)
        {
            if (!Movable(body))
                return 0;
            const btVector3 rn = r.cross(n);
            return body.getInvMass() + rn.dot(body.getInvInertiaTensorWorld() * rn);
        }

        // The angular counterpart of InverseMassAlong: the change of spin about a unit axis for a
        // unit angular impulse about it.
        btScalar InverseInertiaAbout(const btRigidBody& body, const btVector3& axis)
        {
            return Movable(body) ? axis.dot(body.getInvInertiaTensorWorld() * axis) : 0;
        }

        // The velocity the body will have from gravity alone at the end of the substep.
        btVector3 PredictedVelocity(const btRigidBody& body, const btVector3& r, btScalar dt)
        {
            // Gravity acts at the centre of mass and adds no spin, so the same amount is added
            // whatever r is. A body at rest under 9.81 with dt = 0.01 is predicted to fall at
            // 0.0981.
            btVector3 v = body.getVelocityInLocalPoint(r);
            if (Movable(body) && !body.isStaticOrKinematicObject())
                v += body.getGravity() * dt;
            return v;
        }

        // Bullet's limit rows slow a body down before its stop and halt it dead where it would pass the stop within
        // the substep, short of it by up to a substep's travel; its locked row, fully corrected, ends the substep
        // on the stop.
        constexpr btScalar kBulletStopERP = 0.2f;
        constexpr btScalar kExactStopERP = 1;

        // Brings an angle into -pi..pi, so that a difference of two angles means the shorter way
        // round: 3 pi / 2 becomes -pi / 2.
        btScalar WrapAngle(btScalar a) { return std::atan2(std::sin(a), std::cos(a)); }

        // Rx(x) Ry(y) Rz(z).
        btMatrix3x3 FromAnglesXYZ(btScalar x, btScalar y, btScalar z)
        {
            btMatrix3x3 rx, ry, rz;
            rx.setRotation(btQuaternion(btVector3(1, 0, 0), x));
            ry.setRotation(btQuaternion(btVector3(0, 1, 0), y));
            rz.setRotation(btQuaternion(btVector3(0, 0, 1), z));
            return rx * ry * rz;
        }

        // Used in error messages. A value outside the enum's named types also reads as D6.
        const char* TypeName(NxJointType type)
        {
            switch (type)
            {
                case NX_JOINT_REVOLUTE: return "revolute";
                case NX_JOINT_DISTANCE: return "distance";
                default: return "D6";
            }
        }
    }

    JointCore::JointCore(Scene& scene, const NxJointDesc& desc) : m_Scene(scene), m_Type(desc.type)
    {
        // Stands for the world wherever an actor slot is null. It has mass 0 and sits at the
        // identity, so its local frame is the world frame. It must exist before Load, whose Build
        // makes the constraint from BodyOf.
        m_WorldBody.reset(new btRigidBody(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, nullptr)));
        for (int i = 0; i < 2; ++i)
            m_Actors[i] = static_cast<Actor*>(desc.actor[i]);
        // Load compares the descriptor's actors with m_Actors, so these are filled in first. Its
        // result is dropped here; CreateJoint has already checked the descriptor.
        Load(desc, "createJoint");
    }

    JointCore::~JointCore()
    {
        Remove();
        m_Constraint.reset();
    }

    // The one descriptor of the three stored that matches m_Type. The reference stays valid for
    // the joint's life, and its contents follow Load, SetBreakable and Unbind.
    const NxJointDesc& JointCore::Desc() const
    {
        switch (m_Type)
        {
            case NX_JOINT_REVOLUTE: return m_Revolute;
            case NX_JOINT_DISTANCE: return m_Distance;
            default: return m_D6;
        }
    }

    // Takes a new descriptor and rebuilds the constraint from it. All checks come before the first
    // write, so a refused descriptor leaves the stored one and the running constraint as they
    // were.
    bool JointCore::Load(const NxJointDesc& desc, const char* operation)
    {
        // This check must stay ahead of the static_casts below: they are valid only when the
        // descriptor's real type is the one m_Type names.
        if (desc.type != m_Type)
        {
            NX_KIT_REPORT(NXE_INVALID_PARAMETER, "%s: the descriptor is not of a %s joint.", operation, TypeName(m_Type));
            return false;
        }
        if (m_State != NX_JS_SIMULATING)
        {
            NX_KIT_REPORT(NXE_INVALID_OPERATION, "%s: the joint is no longer simulating.", operation);
            return false;
        }
        if (desc.actor[0] != m_Actors[0] || desc.actor[1] != m_Actors[1])
        {
            NX_KIT_REPORT(NXE_INVALID_PARAMETER, "%s: a joint's actors cannot change.", operation);
            return false;
        }
        if (!desc.isValid())
        {
            NX_KIT_REPORT(NXE_INVALID_PARAMETER, "%s: the %s joint descriptor is invalid.", operation, TypeName(m_Type));
            return false;
        }
        switch (m_Type)
        {
            case NX_JOINT_REVOLUTE: m_Revolute = static_cast<const NxRevoluteJointDesc&>(desc); break;
            case NX_JOINT_DISTANCE: m_Distance = static_cast<const NxDistanceJointDesc&>(desc); break;
            default: m_D6 = static_cast<const NxD6JointDesc&>(desc); break;
        }
        // The constraint is replaced, not adjusted, so a change of any field, the collision and
        // gear flags included, takes effect the same way.
        Build();
        return true;
    }

    // Copies out the stored descriptor, which also carries the limits given to SetBreakable and,
    // after Unbind, a null in place of the actor that went.
    void JointCore::Save(NxJointDesc& desc) const
    {
        if (desc.type != m_Type)
        {
            NX_KIT_REPORT(NXE_INVALID_PARAMETER, "saveToDesc: the descriptor is not of a %s joint.", TypeName(m_Type));
            return;
        }
        switch (m_Type)
        {
            case NX_JOINT_REVOLUTE: static_cast<NxRevoluteJointDesc&>(desc) = m_Revolute; break;
            case NX_JOINT_DISTANCE: static_cast<NxDistanceJointDesc&>(desc) = m_Distance; break;
            default: static_cast<NxD6JointDesc&>(desc) = m_D6; break;
        }
        // The joint object holds the current userData and name, so they overwrite the copies that
        // came with the stored descriptor.
        desc.userData = Self().userData;
        desc.name = Self().name;
    }

    void JointCore::SetBreakable(NxReal maxForce, NxReal maxTorque)
    {
        // Written as a negated comparison so that NaN is refused along with zero and negative
        // limits.
        if (!(maxForce > 0) || !(maxTorque > 0))
        {
            NX_KIT_REPORT(NXE_INVALID_PARAMETER, "setBreakable: the break limits must be above 0.");
            return;
        }
        // The limits go into all three descriptors, which saves a switch on the type; Desc reads
        // only the matching one. No rebuild is needed, as CheckBreak reads the limits afresh each
        // time.
        for (NxJointDesc* d : { static_cast<NxJointDesc*>(&m_Revolute), static_cast<NxJointDesc*>(&m_Distance),
                 static_cast<NxJointDesc*>(&m_D6) })
        {
            d->maxForce = maxForce;
            d->maxTorque = maxTorque;
        }
    }

    btRigidBody& JointCore::BodyOf(int slot) const
    {
        return m_Actors[slot] ? *m_Actors[slot]->Body() : *m_WorldBody;
    }

    // Works out the joint's frame on one body from the descriptor, in the coordinates Bullet
    // wants. It is computed on each call and not cached, so the substep code picks up a shifted
    // centre of mass or changed descriptor by calling it again.
    btTransform JointCore::BodyFrame(int slot) const
    {
        const NxJointDesc& d = Desc();
        const btVector3 axis = Unit(d.localAxis[slot]);
        const btVector3 normal = Unit(d.localNormal[slot]);
        const btVector3 anchor = ToBt(d.localAnchor[slot]);
        // Bullet's hinge turns about the z column of its frame, while the D6 has its twist about
        // the x column. The axis therefore goes last for a revolute joint and first otherwise;
        // both column orders are right-handed.
        const btTransform frame = m_Type == NX_JOINT_REVOLUTE ? Frame(normal, axis.cross(normal), axis, anchor)
                                                              : Frame(axis, normal, axis.cross(normal), anchor);
        // Without an actor the descriptor's frame is already in world space, which is the world
        // body's own frame.
        if (!m_Actors[slot])
            return frame;
        // The descriptor's frame is in the actor's frame; Bullet's body frame is the centre of mass.
        const btTransform centre = m_Actors[slot]->ActorPose().inverse() * m_Actors[slot]->Body()->getWorldTransform();
        // centre is the centre of mass as seen from the actor, and its inverse takes the frame
        // over to the body. With the centre at (0, 1, 0) and no rotation, an anchor at (0, 3, 0)
        // becomes (0, 2, 0).
        return centre.inverse() * frame;
    }

    // Takes the constraints out of the world before freeing them, since the world keeps plain
    // pointers to them. A second call finds null pointers and does nothing, so Build, Break,
    // Unbind and the destructor can each call it without checking.
    void JointCore::Remove()
    {
        if (m_Constraint && m_InWorld)
            m_Scene.World().removeConstraint(m_Constraint.get());
        if (m_Gear && m_InWorld)
            m_Scene.World().removeConstraint(m_Gear.get());
        m_InWorld = false;
        m_Constraint.reset();
        m_Gear.reset();
    }

    void JointCore::SetGearAxes()
    {
        // Bullet's gear holds wA . a + ratio wB . b at 0: with b the twist axis turned back, actor 0 turns
        // about the twist axis at the ratio times actor 1's rate.
        auto* gear = static_cast<btGearConstraint*>(m_Gear.get());
        // The axes are given in each body's own frame and Bullet turns them into the world. With a
        // ratio of 2 and actor 1 turning at 3 rad/s about the twist axis, actor 0 is driven to 6
        // rad/s.
        btVector3 a = BodyFrame(0).getBasis().getColumn(0);
        btVector3 b = -BodyFrame(1).getBasis().getColumn(0);
        gear->setAxisA(a);
        gear->setAxisB(b);
        gear->setRatio(m_D6.gearRatio);
    }

    // Replaces whatever constraint exists with one made from the stored descriptor. A joint that
    // is broken or unbound ends up with no constraint at all, because Remove runs before the state
    // check.
    void JointCore::Build()
    {
        Remove();
        if (m_State != NX_JS_SIMULATING)
            return;
        btRigidBody& a = BodyOf(0);
        btRigidBody& b = BodyOf(1);
        switch (m_Type)
        {
            case NX_JOINT_REVOLUTE:
                m_Constraint.reset(new btHingeConstraint(a, b, BodyFrame(0), BodyFrame(1)));
                break;
            case NX_JOINT_D6:
                m_Constraint.reset(new btGeneric6DofSpring2Constraint(a, b, BodyFrame(0), BodyFrame(1), RO_XYZ));
                ApplyD6Limits();
                // The x axes here are placeholders; SetGearAxes puts in the real ones before the
                // gear enters the world.
                if (m_D6.flags & NX_D6JOINT_GEAR_ENABLED)
                    m_Gear.reset(new btGearConstraint(a, b, btVector3(1, 0, 0), btVector3(1, 0, 0), m_D6.gearRatio));
                break;
            default:
                // Solved by impulses: no constraint, but the pair's collision filter follows the flag.
                m_Constraint.reset(new btPoint2PointConstraint(a, b, btVector3(0, 0, 0), btVector3(0, 0, 0)));
                m_Constraint->setEnabled(false);
                break;
        }
        // Bullet writes the force and torque it applied into m_Feedback, where CheckBreak reads
        // them. Only the main constraint reports; the gear has no feedback of its own.
        m_Constraint->setJointFeedback(&m_Feedback);
        m_Constraint->enableFeedback(true);
        m_Feedback = btJointFeedback();
        const bool collide = (Desc().jointFlags & NX_JF_COLLISION_ENABLED) != 0;
        // Bullet's second argument disables collision between the two linked bodies, hence the
        // negation.
        m_Scene.World().addConstraint(m_Constraint.get(), !collide);
        if (m_Gear)
        {
            SetGearAxes();
            m_Scene.World().addConstraint(m_Gear.get(), !collide);
        }
        m_InWorld = true;
        Wake();
    }

    // Bullet does not solve sleeping bodies, so a changed, broken or removed joint would show no
    // effect until something else touched them. Static and kinematic actors are left alone, as
    // forces do not move them.
    void JointCore::Wake()
    {
        for (Actor* actor : m_Actors)
            if (actor && actor->isDynamic() && !actor->IsKinematic())
                actor->Body()->activate(true);
    }

    // Sets the starting limits of all six axes, 0 to 2 linear and 3 to 5 angular, from the motions
    // in the descriptor. It runs when the constraint is built and again from RefreshDrives.
    void JointCore::ApplyD6Limits()
    {
        // Limited axes start as Bullet's limits; before each substep ApplyD6Substep decides how each one holds.
        auto* c = static_cast<btGeneric6DofSpring2Constraint*>(m_Constraint.get());
        const NxD6JointDesc& d = m_D6;
        const NxD6JointMotion linear[3] = { d.xMotion, d.yMotion, d.zMotion };
        for (int i = 0; i < 3; ++i)
        {
            // In Bullet's setLimit equal bounds lock an axis, so 0, 0 holds it at zero, and a
            // lower bound above the upper, such as 1, -1, leaves it free.
            const btScalar limit = d.linearLimit.value;
            if (linear[i] == NX_D6JOINT_MOTION_LOCKED)
                c->setLimit(i, 0, 0);
            else if (linear[i] == NX_D6JOINT_MOTION_LIMITED)
                c->setLimit(i, -limit, limit);
            else
                c->setLimit(i, 1, -1);
            c->setBounce(i, d.linearLimit.restitution);
        }
        // Twist about x, swing 1 about y (kept inside +-pi/2, the range of the middle angle), swing 2 about z.
        struct Angular
        {
            NxD6JointMotion motion;
            btScalar low, high, bounce;
        };
        // A swing 1 limit of 2.0 is cut to about 1.561, just short of pi / 2. ApplyD6Substep
        // repeats both caps, and the two places must agree.
        const btScalar s1 = btMin(btScalar(d.swing1Limit.value), kPi / 2 - 0.01f);
        const btScalar s2 = btMin(btScalar(d.swing2Limit.value), kPi);
        const Angular angular[3] = {
            { d.twistMotion, d.twistLimit.low.value, d.twistLimit.high.value, d.twistLimit.high.restitution },
            { d.swing1Motion, -s1, s1, d.swing1Limit.restitution }, { d.swing2Motion, -s2, s2, d.swing2Limit.restitution }
        };
        for (int i = 0; i < 3; ++i)
        {
            if (angular[i].motion == NX_D6JOINT_MOTION_LOCKED)
                c->setLimit(3 + i, 0, 0);
            else if (angular[i].motion == NX_D6JOINT_MOTION_LIMITED)
                c->setLimit(3 + i, angular[i].low, angular[i].high);
            else
                c->setLimit(3 + i, 1, -1);
            c->setBounce(3 + i, angular[i].bounce);
        }

        // Bullet's springs stay off: drives and soft limits are its motors, set before each substep.
        for (int i = 0; i < 6; ++i)
            c->enableSpring(i, false);
    }

    // Picks the drive for an axis. The two swing axes, 4 and 5, share one drive, and with the
    // slerp flag a single drive serves twist and both swings.
    const NxJointDriveDesc& JointCore::D6Drive(int axis) const
    {
        const NxD6JointDesc& d = m_D6;
        if (axis < 3)
            return axis == 0 ? d.xDrive : axis == 1 ? d.yDrive : d.zDrive;
        if (d.flags & NX_D6JOINT_SLERP_DRIVE)
            return d.slerpDrive;
        return axis == 3 ? d.twistDrive : d.swingDrive;
    }

    btScalar JointCore::D6TargetVelocity(int axis) const
    {
        const NxD6JointDesc& d = m_D6;
        const btScalar v[6] = { d.driveLinearVelocity.x, d.driveLinearVelocity.y, d.driveLinearVelocity.z,
            d.driveAngularVelocity.x, d.driveAngularVelocity.y, d.driveAngularVelocity.z };
        return v[axis];
    }

    btScalar JointCore::D6TargetPosition(int axis) const
    {
        const NxD6JointDesc& d = m_D6;
        if (axis < 3)
            return axis == 0 ? d.drivePosition.x : axis == 1 ? d.drivePosition.y : d.drivePosition.z;
        btQuaternion orientation = ToBt(d.driveOrientation);
        // A quaternion of almost no length has no direction to normalize, so it counts as no
        // rotation. The negated test sends NaN the same way.
        if (!(orientation.length2() > 1e-10f))
            return 0;
        btScalar yaw, pitch, roll;
        btMatrix3x3(orientation.normalized()).getEulerZYX(yaw, pitch, roll);
        // Axes 3, 4 and 5 turn about x, y and z, which are roll, pitch and yaw in the order Bullet
        // returns them.
        return axis == 3 ? roll : axis == 4 ? pitch : yaw;
    }

    // Sets up the D6 constraint for one substep: it measures where each axis is and how fast it
    // moves, lets the limits claim what they need, then gives the remaining motors to the drives.
    // The limits must come first, since an axis has a single motor and a soft limit outranks a
    // drive.
    void JointCore::ApplyD6Substep(NxReal dt)
    {
        auto* c = static_cast<btGeneric6DofSpring2Constraint*>(m_Constraint.get());
        c->setFrames(BodyFrame(0), BodyFrame(1));
        if (m_Gear)
            SetGearAxes();
        // The pivot positions, angles and axes read below are values cached in the constraint, and
        // this call brings them up to the bodies' present poses.
        c->calculateTransforms();
        const NxD6JointDesc& d = m_D6;
        // The kit's measure of each axis: actor 0 relative to actor 1. Bullet's relative pivot is the second
        // body's, its angles count the first body's turn already.
        btScalar position[6];
        for (int i = 0; i < 3; ++i)
        {
            // With actor 0 moved 0.3 along the joint's x axis from actor 1, Bullet reports -0.3
            // and position becomes 0.3. The angles need no change of sign.
            position[i] = -c->getRelativePivotPosition(i);
            position[3 + i] = c->getAngle(i);
        }

        btRigidBody& a = BodyOf(0);
        btRigidBody& b = BodyOf(1);
        const btTransform& frameA = c->getCalculatedTransformA();
        const btVector3 ra = frameA.getOrigin() - a.getCenterOfMassPosition();
        const btVector3 rb = c->getCalculatedTransformB().getOrigin() - b.getCenterOfMassPosition();
        // Each axis's rate in the kit's measure, with what gravity adds over the substep, and the mass the axis
        // moves.
        btScalar rate[6], mass[6];
        for (int i = 0; i < 6; ++i)
        {
            // Linear axes are the columns of the first body's joint frame. The angular ones come
            // from Bullet, because the axes its three angles turn about are not simply those
            // columns once the joint is bent.
            const btVector3 n = i < 3 ? frameA.getBasis().getColumn(i) : c->getAxis(i - 3);
            // An impulse acts on both bodies in opposite directions, so their inverse masses add
            // up. Two free bodies of mass 1, pushed through their centres, give 2 and so an
            // effective mass of 0.5.
            const btScalar inverseMass = i < 3 ? InverseMassAlong(a, ra, n) + InverseMassAlong(b, rb, n)
                                               : InverseInertiaAbout(a, n) + InverseInertiaAbout(b, n);
            rate[i] = i < 3 ? (PredictedVelocity(a, ra, dt) - PredictedVelocity(b, rb, dt)).dot(n)
                            : (a.getAngularVelocity() - b.getAngularVelocity()).dot(n);
            // A mass of 0 marks an axis on which neither body can move; springMotor then switches
            // its motor off.
            mass[i] = inverseMass > 0 ? 1 / inverseMass : 0;
        }
        // A spring and damper on an axis as its motor, implicit: the target is the velocity they give the axis by
        // the end of the substep, from the velocity gravity leaves it (so a weight sags by m g / k); the force
        // limit bounds the motor's impulse to force x substep.
        auto springMotor = [&](int i, btScalar error, btScalar velocity, btScalar spring, btScalar damping,
                               btScalar forceLimit) {
            // The formula comes from m (v' - v) = dt (k (error - dt v') + c (velocity - v')),
            // solved for the new velocity v'. Using v' on the right-hand side is what keeps stiff
            // springs from overshooting at large steps.
            const btScalar gain = dt * spring + damping;
            if (!(gain > 0) || !(mass[i] > 0))
            {
                c->enableMotor(i, false);
                return;
            }
            c->enableMotor(i, true);
            // Soft limits pass NX_MAX_REAL as their force limit. The cap keeps the number Bullet
            // multiplies by the time step well inside the range of a float.
            c->setMaxMotorForce(i, btMin(forceLimit, btScalar(1e9f)));
            // With mass 1, rate 0, dt 0.01, spring 100, no damping and an error of 0.1, the target
            // is 0.1 / 1.01, about 0.099.
            c->setTargetVelocity(i, (mass[i] * rate[i] + dt * (spring * error + damping * velocity)) / (mass[i] + dt * gain));
        };

        // Limited axes, in the kit's measure. A soft limit is free inside its range; beyond it its spring and
        // damper take the axis's motor, towards the limit. A hard limit with restitution is Bullet's own, bounce
        // and all; without, the axis is free until it would pass the limit within the substep, and is then held
        // on the limit for the substep.
        const NxD6JointMotion motion[6] = { d.xMotion, d.yMotion, d.zMotion, d.twistMotion, d.swing1Motion,
            d.swing2Motion };
        const btScalar s1 = btMin(btScalar(d.swing1Limit.value), kPi / 2 - 0.01f);
        const btScalar s2 = btMin(btScalar(d.swing2Limit.value), kPi);
        // Marks the axes whose motor a soft limit is using in this substep, so that the drive loop
        // below leaves them alone.
        bool motorTaken[6] = {};
        for (int i = 0; i < 6; ++i)
        {
            if (motion[i] != NX_D6JOINT_MOTION_LIMITED)
                continue;
            btScalar low, high;
            const NxJointLimitSoftDesc* end;
            if (i < 3)
            {
                low = -d.linearLimit.value;
                high = d.linearLimit.value;
                end = &d.linearLimit;
            }
            else if (i == 3)
            {
                low = d.twistLimit.low.value;
                high = d.twistLimit.high.value;
                // The two twist ends have their own spring, damping and restitution, and the
                // nearer end decides. For a range of -0.5 to 1.5 the middle is 0.5, so a position
                // of 0.2 uses the low end.
                end = position[i] < (low + high) / 2 ? &d.twistLimit.low : &d.twistLimit.high;
            }
            else
            {
                const btScalar swing = i == 4 ? s1 : s2;
                low = -swing;
                high = swing;
                end = i == 4 ? &d.swing1Limit : &d.swing2Limit;
            }
            // Bullet measures the linear axes the other way round; their range is symmetric.
            const btScalar sign = i < 3 ? -1 : 1;
            // A spring outranks restitution: with both set, the axis is treated as a soft limit
            // and does not bounce.
            if (end->spring > 0)
            {
                c->setLimit(i, 1, -1);
                if (position[i] < low || position[i] > high)
                {
                    // The error points back to the end that was passed: at 1.2 with a high end of
                    // 1 it is -0.2. The target velocity of 0 makes the damper resist motion either
                    // way.
                    springMotor(i, (position[i] < low ? low : high) - position[i], 0, end->spring, end->damping,
                        NX_MAX_REAL);
                    motorTaken[i] = true;
                }
                continue;
            }
            if (end->restitution > 0)
            {
                // Changing the sign swaps the two ends, so for linear axes high is passed first to
                // keep the lower bound below the upper. The limit is set again each substep, as
                // another branch may have left the axis free or held.
                c->setLimit(i, sign * (i < 3 ? high : low), sign * (i < 3 ? low : high));
                c->setParam(BT_CONSTRAINT_STOP_ERP, kBulletStopERP, i);
                continue;
            }
            // At 0.95 with a rate of 10 and dt = 0.01 the next position is 1.05, beyond a high end
            // of 1, so the axis is held at 1. The hold lasts for this substep only; the next one
            // measures again and may free the axis.
            const btScalar next = position[i] + rate[i] * dt;
            if (next < low || next > high)
            {
                const btScalar stop = sign * (next < low ? low : high);
                c->setLimit(i, stop, stop);
                c->setParam(BT_CONSTRAINT_STOP_ERP, kExactStopERP, i);
            }
            else
                c->setLimit(i, 1, -1);
        }

        // Drives on the other motors: a velocity drive a motor towards its target velocity with the force limit,
        // a position drive its spring and damper.
        for (int i = 0; i < 6; ++i)
        {
            if (motorTaken[i])
                continue;
            const NxJointDriveDesc& drive = D6Drive(i);
            const bool velocity = (drive.driveType & NX_D6JOINT_DRIVE_VELOCITY) != 0;
            if (drive.driveType & NX_D6JOINT_DRIVE_POSITION)
            {
                btScalar error = D6TargetPosition(i) - position[i];
                // Without wrapping, a target of 3 and a position of -3 would give an error of 6
                // and a drive nearly all the way round; wrapped, it is about -0.283.
                if (i >= 3)
                    error = WrapAngle(error);
                // With both drive types set, the target velocity goes to the damper; with position
                // alone, the damper works against all motion.
                springMotor(i, error, velocity ? D6TargetVelocity(i) : 0, drive.spring, drive.damping, drive.forceLimit);
                continue;
            }
            // An axis with neither drive type also comes through here, and has its motor switched
            // off.
            c->enableMotor(i, velocity);
            c->setMaxMotorForce(i, btMin(btScalar(drive.forceLimit), btScalar(1e9f)));
            c->setTargetVelocity(i, velocity ? D6TargetVelocity(i) : 0);
        }
    }

    // Moves one body directly when a D6 joint has drifted beyond its projection tolerances, and
    // tells whether it did. Rotation is corrected first, then position, because turning the body
    // can change the offset that is left.
    bool JointCore::Project()
    {
        const NxD6JointDesc& d = m_D6;
        if (m_Type != NX_JOINT_D6 || d.projectionMode == NX_JPM_NONE || m_State != NX_JS_SIMULATING || !m_Constraint)
            return false;
        // The joint's own body moves (actor 0), else the other one; bodies that do not simulate stay.
        auto free = [this](int slot) {
            return m_Actors[slot] && m_Actors[slot]->isDynamic() && !m_Actors[slot]->IsKinematic();
        };
        const int slot = free(0) ? 0 : free(1) ? 1 : -1;
        if (slot < 0)
            return false;
        auto* c = static_cast<btGeneric6DofSpring2Constraint*>(m_Constraint.get());
        Actor& actor = *m_Actors[slot];
        // The joint frame in the moving body's own coordinates, as last given to the constraint by
        // setFrames.
        const btTransform frame = slot == 0 ? c->getFrameOffsetA() : c->getFrameOffsetB();
        // Puts the moving body's joint frame at the world frame given, keeping the actor's own pose offset.
        auto place = [&](const btTransform& jointFrame) {
            // The joint frame in the world is body * frame, so the body pose that puts it at
            // jointFrame is jointFrame * frame^-1. The next line adds the actor's pose relative to
            // its centre of mass.
            const btTransform body = jointFrame * frame.inverse();
            actor.SetActorPose(body * (actor.Body()->getWorldTransform().inverse() * actor.ActorPose()));
        };

        bool moved = false;
        const NxD6JointMotion angularMotion[3] = { d.twistMotion, d.swing1Motion, d.swing2Motion };
        // Only this mode corrects angles. Any other mode that gets this far goes straight to the
        // position part.
        if (d.projectionMode == NX_JPM_POINT_MINDIST)
        {
            c->calculateTransforms();
            btScalar angles[3], allowed[3];
            const btScalar low[3] = { d.twistLimit.low.value, -d.swing1Limit.value, -d.swing2Limit.value };
            const btScalar high[3] = { d.twistLimit.high.value, d.swing1Limit.value, d.swing2Limit.value };
            for (int i = 0; i < 3; ++i)
            {
                // Free axes keep allowed equal to the measured angle, so they add nothing to the
                // rotation being compared.
                angles[i] = allowed[i] = c->getAngle(i);
                if (angularMotion[i] == NX_D6JOINT_MOTION_LOCKED)
                    allowed[i] = 0;
                else if (angularMotion[i] == NX_D6JOINT_MOTION_LIMITED)
                    allowed[i] = btClamped(angles[i], low[i], high[i]);
            }
            btQuaternion wanted;
            FromAnglesXYZ(allowed[0], allowed[1], allowed[2]).getRotation(wanted);
            btQuaternion q;
            FromAnglesXYZ(angles[0], angles[1], angles[2]).getRotation(q);
            // The tolerance decides whether to correct, not how far. With projectionAngle at 0.05,
            // a locked axis off by 0.1 goes back to 0 and not to 0.05.
            if (btFabs(q.angleShortestPath(wanted)) > d.projectionAngle)
            {
                const btTransform& a = c->getCalculatedTransformA();
                const btTransform& b = c->getCalculatedTransformB();
                // Bullet reads its angles from B^-1 A = Rx Ry Rz.
                const btMatrix3x3 relative = FromAnglesXYZ(allowed[0], allowed[1], allowed[2]);
                // From A = B R follows B = A R^T, so whichever body moves is turned to fit the
                // other. Its joint frame keeps its origin, so the body turns about its own anchor.
                if (slot == 0)
                    place(btTransform(b.getBasis() * relative, a.getOrigin()));
                else
                    place(btTransform(a.getBasis() * relative.transpose(), b.getOrigin()));
                moved = true;
            }
        }

        // Needed in every mode: the correction above may have moved a body, and without it the
        // cached transforms may be older than the poses.
        c->calculateTransforms();
        const btTransform& a = c->getCalculatedTransformA();
        const btTransform& b = c->getCalculatedTransformB();
        // The second anchor seen from the first, in the first body's joint axes. This is the
        // opposite sign to the measure in ApplyD6Substep, which does not matter here as the linear
        // range is symmetric.
        const btVector3 offset = a.getBasis().transpose() * (b.getOrigin() - a.getOrigin());
        const NxD6JointMotion linearMotion[3] = { d.xMotion, d.yMotion, d.zMotion };
        btVector3 allowed = offset;
        for (int i = 0; i < 3; ++i)
            if (linearMotion[i] == NX_D6JOINT_MOTION_LOCKED)
                allowed[i] = 0;
            else if (linearMotion[i] == NX_D6JOINT_MOTION_LIMITED)
                allowed[i] = btClamped(offset[i], btScalar(-d.linearLimit.value), btScalar(d.linearLimit.value));
        if ((offset - allowed).length() <= d.projectionDistance)
            return moved;
        // Only the part outside the allowed range is removed. With x locked, an offset of 0.5 and
        // a tolerance of 0.1, actor 0 moves the full 0.5 towards the other anchor, or actor 1
        // moves back by as much.
        const btVector3 shift = a.getBasis() * (offset - allowed);
        if (slot == 0)
            place(btTransform(a.getBasis(), a.getOrigin() + shift));
        else
            place(btTransform(b.getBasis(), b.getOrigin() - shift));
        return true;
    }

    void JointCore::BeforeSubstep(NxReal dt)
    {
        // Cleared ahead of the early return, so that CheckBreak cannot read an impulse from an
        // earlier substep.
        m_LastImpulse = 0;
        if (m_State != NX_JS_SIMULATING || !m_Constraint || !(dt > 0))
            return;
        // Bullet writes feedback only for the joints it solves. Clearing it means that a joint
        // whose bodies sleep through the substep shows no load instead of its last one.
        m_Feedback = btJointFeedback();
        switch (m_Type)
        {
            case NX_JOINT_REVOLUTE:
                static_cast<btHingeConstraint*>(m_Constraint.get())->setFrames(BodyFrame(0), BodyFrame(1));
                ApplyRevolute(dt);
                break;
            case NX_JOINT_D6: ApplyD6Substep(dt); break;
            default: ApplyDistance(dt); break;
        }
    }

    void JointCore::ApplyRevolute(NxReal dt)
    {
        auto* hinge = static_cast<btHingeConstraint*>(m_Constraint.get());
        const NxRevoluteJointDesc& d = m_Revolute;
        btRigidBody& a = BodyOf(0);
        btRigidBody& b = BodyOf(1);
        const btTransform worldA = a.getCenterOfMassTransform() * BodyFrame(0);
        const btTransform worldB = b.getCenterOfMassTransform() * BodyFrame(1);
        // The hinge axis is the z column, as BodyFrame lays it out for a revolute joint.
        const btVector3 axis = worldB.getBasis().getColumn(2);
        // The angle of body 0 relative to body 1 about the axis, and its rate.
        const btVector3 x0 = worldB.getBasis().transpose() * worldA.getBasis().getColumn(0);
        // x0 is body 0's reference direction seen in body 1's frame. After a quarter turn it is
        // (0, 1, 0) and the angle is pi / 2; the result lies in -pi..pi.
        const btScalar angle = std::atan2(x0.y(), x0.x());
        const btScalar rate = (a.getAngularVelocity() - b.getAngularVelocity()).dot(axis);

        if (d.flags & NX_RJF_LIMIT_ENABLED)
        {
            const btScalar low = d.limit.low.value, high = d.limit.high.value;
            // A range of a full turn or more stops nothing, so the limit is switched off with a
            // lower bound above the upper. The small margin lets -pi to pi count as a full turn
            // despite rounding.
            if (high - low >= 2 * kPi - 1e-4f)
                hinge->setLimit(1, -1);
            else
                hinge->setLimit(btMax(low, -kPi), btMin(high, kPi), 1.0f, 0.3f, 1.0f);
        }
        else
            hinge->setLimit(1, -1);

        bool motor = (d.flags & NX_RJF_MOTOR_ENABLED) != 0;
        // A free-spinning motor does not brake a joint already faster than its target.
        if (motor && d.motor.freeSpin &&
            ((d.motor.velTarget >= 0 && rate > d.motor.velTarget) || (d.motor.velTarget < 0 && rate < d.motor.velTarget)))
            motor = false;
        const btScalar target = btClamped(btScalar(d.motor.velTarget), btScalar(-1e6f), btScalar(1e6f));
        // Bullet's hinge motor takes the largest impulse per step, not a torque, so a maximum of
        // 100 with dt = 0.01 is passed as 1.
        hinge->enableAngularMotor(motor, target, d.motor.maxForce * dt);

        if (d.flags & NX_RJF_SPRING_ENABLED)
        {
            // Implicit: the impulse that meets the spring and damper at the end of the substep.
            const btScalar k = d.spring.spring, c = d.spring.damper;
            // Here gain already includes the factor dt that springMotor applies separately,
            // because this code solves for an impulse and not for a velocity.
            const btScalar gain = dt * dt * k + dt * c;
            const btScalar inverseInertia = InverseInertiaAbout(a, axis) + InverseInertiaAbout(b, axis);
            btScalar error = btScalar(d.spring.targetValue) - angle;
            error = std::atan2(std::sin(error), std::cos(error));
            // With dt 0.01, spring 100, no damper, an error of 0.1, rate 0 and an inverse inertia
            // of 1, the impulse is 0.1 / 1.01, about 0.099.
            const btScalar impulse = (dt * k * error - gain * rate) / (1 + gain * inverseInertia);
            if (Movable(a))
                a.applyTorqueImpulse(axis * impulse);
            if (Movable(b))
                b.applyTorqueImpulse(-axis * impulse);
        }
    }

    // Keeps the anchors' distance in its range by applying impulses to the bodies itself, before
    // Bullet steps. Inside the range it does nothing, and m_LastImpulse stays at the 0 set by
    // BeforeSubstep.
    void JointCore::ApplyDistance(NxReal dt)
    {
        const NxDistanceJointDesc& d = m_Distance;
        btRigidBody& a = BodyOf(0);
        btRigidBody& b = BodyOf(1);
        // The impulses below wake both bodies, so without this check a sleeping pair held at its
        // limit would be woken in each substep.
        const bool awake = (Movable(a) && a.isActive()) || (Movable(b) && b.isActive());
        if (!awake)
            return;
        const btVector3 pa = a.getCenterOfMassTransform() * BodyFrame(0).getOrigin();
        const btVector3 pb = b.getCenterOfMassTransform() * BodyFrame(1).getOrigin();
        const btVector3 ra = pa - a.getCenterOfMassPosition();
        const btVector3 rb = pb - b.getCenterOfMassPosition();
        const btVector3 delta = pa - pb;
        const btScalar distance = delta.length();
        // Anchors that coincide give no direction to push in, and the division below would fail.
        if (distance < 1e-6f)
            return;
        // n points from actor 1's anchor to actor 0's, so a positive impulse drives them apart and
        // a negative one pulls them together.
        const btVector3 n = delta / distance;
        btScalar error = 0;  // the change of distance wanted: negative to come closer
        if ((d.flags & NX_DJF_MAX_DISTANCE_ENABLED) && distance > d.maxDistance)
            error = d.maxDistance - distance;
        else if ((d.flags & NX_DJF_MIN_DISTANCE_ENABLED) && distance < d.minDistance)
            error = d.minDistance - distance;
        if (error == 0)
            return;
        const btScalar rate = (PredictedVelocity(a, ra, dt) - PredictedVelocity(b, rb, dt)).dot(n);
        const btScalar inverseMass = InverseMassAlong(a, ra, n) + InverseMassAlong(b, rb, n);
        // Neither body can be moved, and the hard limit below would divide by zero.
        if (!(inverseMass > 0))
            return;
        btScalar impulse;
        if (d.flags & NX_DJF_SPRING_ENABLED)
        {
            const btScalar k = d.spring.spring, c = d.spring.damper;
            const btScalar gain = dt * dt * k + dt * c;
            impulse = (dt * k * error - gain * rate) / (1 + gain * inverseMass);
        }
        else
            impulse = (kDistanceBias * error / dt - rate) / inverseMass;
        // A limit only pushes back towards the range.
        impulse = error < 0 ? btMin(impulse, btScalar(0)) : btMax(impulse, btScalar(0));
        if (Movable(a))
        {
            a.activate(true);
            a.applyImpulse(n * impulse, ra);
        }
        if (Movable(b))
        {
            b.activate(true);
            b.applyImpulse(-n * impulse, rb);
        }
        // Kept after clamping, so it is the impulse the bodies really got. CheckBreak divides it
        // by the substep to get a force.
        m_LastImpulse = impulse;
    }

    // Compares the joint's load over the last substep with the break limits, and breaks it when
    // one is passed. value is written only when the result is true, and dt must be the dt that
    // BeforeSubstep was given.
    bool JointCore::CheckBreak(NxReal dt, NxReal& value)
    {
        const NxJointDesc& d = Desc();
        // With both limits at NX_MAX_REAL the joint cannot break, so the load is not worked out.
        if (m_State != NX_JS_SIMULATING || !(dt > 0) || (d.maxForce >= NX_MAX_REAL && d.maxTorque >= NX_MAX_REAL))
            return false;
        btScalar force = 0, torque = 0;
        // An impulse of -2 over a substep of 0.01 counts as a force of 200.
        if (m_Type == NX_JOINT_DISTANCE)
            force = btFabs(m_LastImpulse) / dt;
        else
        {
            // The pull on the body that moves, and the torque it takes about the anchor.
            const int slot = m_Actors[0] ? 0 : 1;
            btRigidBody& body = BodyOf(slot);
            const btVector3 f = slot == 0 ? m_Feedback.m_appliedForceBodyA : m_Feedback.m_appliedForceBodyB;
            const btVector3 t = slot == 0 ? m_Feedback.m_appliedTorqueBodyA : m_Feedback.m_appliedTorqueBodyB;
            const btVector3 anchor = body.getCenterOfMassTransform() * BodyFrame(slot).getOrigin();
            force = f.length();
            // Bullet's torque is about the centre of mass and includes the lever arm of the force;
            // taking that out leaves the torque about the anchor. A force of (0, 10, 0) at an
            // anchor 1 along x from the centre gives (0, 0, 10), and 0 remains.
            torque = (t - (anchor - body.getCenterOfMassPosition()).cross(f)).length();
        }
        // The force is tested first, so when both limits are passed it is the force that value
        // reports.
        if (force > d.maxForce)
            value = force;
        else if (torque > d.maxTorque)
            value = torque;
        else
            return false;
        Break();
        return true;
    }

    // Breaking is final: with the state changed, Load refuses new descriptors and Build makes no
    // constraint. The bodies are woken so that they start to move without the joint.
    void JointCore::Break()
    {
        Remove();
        m_State = NX_JS_BROKEN;
        Wake();
    }

    // Lets go of an actor that is leaving. The constraint refers to the actor's body, so Remove
    // has to run while that body still exists. A joint that had already broken becomes unbound
    // too.
    void JointCore::Unbind(const Actor* actor)
    {
        if (m_Actors[0] != actor && m_Actors[1] != actor)
            return;
        Remove();
        m_State = NX_JS_UNBOUND;
        for (int i = 0; i < 2; ++i)
            if (m_Actors[i] == actor)
            {
                m_Actors[i] = nullptr;
                // The stored descriptors hold the actor as well; clearing it there keeps Save from
                // handing out a pointer to an actor that is gone.
                for (NxJointDesc* d : { static_cast<NxJointDesc*>(&m_Revolute), static_cast<NxJointDesc*>(&m_Distance),
                         static_cast<NxJointDesc*>(&m_D6) })
                    d->actor[i] = nullptr;
            }
        // The actor left holding nothing moves on its own now.
        Wake();
    }

    template<class Interface>
    NxScene& JointShell<Interface>::getScene() const
    {
        return GetScene();
    }

    // Values that are not finite are ignored and the old target stays. The new target is only
    // stored here; ApplyD6Substep reads it at the next substep.
    void D6Joint::setDrivePosition(const NxVec3& position)
    {
        if (position.isFinite())
            D6().drivePosition = position;
        RefreshDrives();
    }

    // The quaternion is stored as given, and D6TargetPosition normalizes it when reading, so it
    // need not be of unit length.
    void D6Joint::setDriveOrientation(const NxQuat& orientation)
    {
        if (orientation.isFinite())
            D6().driveOrientation = orientation;
        RefreshDrives();
    }

    void D6Joint::setDriveLinearVelocity(const NxVec3& velocity)
    {
        if (velocity.isFinite())
            D6().driveLinearVelocity = velocity;
        RefreshDrives();
    }

    void D6Joint::setDriveAngularVelocity(const NxVec3& velocity)
    {
        if (velocity.isFinite())
            D6().driveAngularVelocity = velocity;
        RefreshDrives();
    }

    // Sets no motors itself. It puts the limits back to their starting state and wakes the bodies,
    // so that a sleeping pair reacts to a new target. On a broken or unbound joint it does
    // nothing.
    void JointCore::RefreshDrives()
    {
        if (m_Type == NX_JOINT_D6 && m_Constraint && m_State == NX_JS_SIMULATING)
        {
            ApplyD6Limits();
            Wake();
        }
    }

    // Returns null after reporting an error when the descriptor is invalid, an actor belongs to
    // another scene or the type is unknown. A null actor is accepted and stands for the world.
    JointCore* CreateJoint(Scene& scene, const NxJointDesc& desc)
    {
        if (!desc.isValid())
        {
            NX_KIT_REPORT(NXE_INVALID_PARAMETER, "createJoint: the %s joint descriptor is invalid.", TypeName(desc.type));
            return nullptr;
        }
        for (NxActor* actor : desc.actor)
            if (actor && &actor->getScene() != &scene)
            {
                NX_KIT_REPORT(NXE_INVALID_PARAMETER, "createJoint: an actor of the joint is not one of this scene's.");
                return nullptr;
            }
        // There is no default case, so an unknown type drops out of the switch to the report
        // below.
        switch (desc.type)
        {
            case NX_JOINT_REVOLUTE: return new RevoluteJoint(scene, desc);
            case NX_JOINT_DISTANCE: return new DistanceJoint(scene, desc);
            case NX_JOINT_D6: return new D6Joint(scene, desc);
        }
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "createJoint: unknown joint type %d.", int(desc.type));
        return nullptr;
    }

    // getScene is defined in this source file, so the template has to be instantiated here for
    // each interface; other source files could not generate it and would fail to link.
    template class JointShell<NxRevoluteJoint>;
    template class JointShell<NxDistanceJoint>;
    template class JointShell<NxD6Joint>;
}
