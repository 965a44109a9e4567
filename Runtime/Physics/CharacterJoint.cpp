/*
 * Turns the settings of two joint components into descriptors for the kit's six-axis joint and
 * keeps the joint's frame in step with them. In both classes Create hands the base class a
 * callback that runs FillDescriptor, which converts degrees to radians and orders the twist
 * limits. GetWorldFrame derives the world anchor and axes from the game object's transform and the
 * stored local axes. The character joint's GetWorldFrame also stores m_ConfigurationRotation,
 * which its Create reads when it sets the drive orientation, so the frame has to be computed
 * first.
 */
#include "Runtime/Physics/CharacterJoint.h"

#include <algorithm>
#include <utility>

#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Rotation.h"
#include "Runtime/Transform/Transform.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(Nerra::CharacterJoint, "CharacterJoint")
NERRA_IMPLEMENT_OBJECT_TRANSFERS(Nerra::ConfigurableJoint, "ConfigurableJoint")

namespace Nerra
{
    namespace
    {
        NxVec3 ToKit(const Vector3f& v) { return NxVec3(v.x, v.y, v.z); }
        // Both sides keep w last here, so the components pass straight through without reordering.
        NxQuat ToKit(const Quaternionf& q) { return NxQuat(q.x, q.y, q.z, q.w); }

        // An angular soft limit: its limit in radians.
        NxJointLimitSoftDesc AngularLimit(const SoftJointLimit& l)
        {
            // The braces fill the kit struct by position: angle, bounciness, spring, damper. A
            // limit of 70 degrees becomes about 1.222 and one of -20 about -0.349; the other three
            // values pass unconverted.
            return { JointRadians(l.limit), l.bounciness, l.spring, l.damper };
        }

        NxJointDriveDesc Drive(const JointDrive& d)
        {
            // Filled by position as well; the mode goes through as the kit's raw drive type
            // number, so it has to be a value the kit knows.
            return { NxU32(d.mode), d.positionSpring, d.positionDamper, d.maximumForce };
        }

        // Shared by FillDescriptor and the callbacks of the frame and collision changes, so each
        // descriptor they touch marks twist and both swings as limited.
        void LimitAngularMotions(NxD6JointDesc& desc)
        {
            desc.swing1Motion = desc.swing2Motion = desc.twistMotion = NX_D6JOINT_MOTION_LIMITED;
        }

        // The axis (with its fallback) and normal, orthonormalised.
        void LocalAxes(const Vector3f& axis, const Vector3f& normal, Vector3f& outAxis, Vector3f& outNormal)
        {
            // The test is on the squared length, so an axis shorter than about 0.003 counts as
            // missing. A zero axis with normal (0, 1, 0) gives (1, 0, 0) and (0, 1, 0). Only the
            // axis has a fallback; the normal is used as given.
            outAxis = SqrMagnitude(axis) < 1e-5f ? Vector3f(1, 0, 0) : axis;
            outNormal = normal;
            OrthoNormalize(&outAxis, &outNormal);
        }
    }

    // ---- Character ---------------------------------------------------------------------------------------

    void CharacterJoint::Reset()
    {
        Joint::Reset();
        m_RotationDrive.positionSpring = 50;
        m_RotationDrive.positionDamper = 5;
        m_RotationDrive.maximumForce = 20;
        // The limits are in degrees: twist may run from -20 to 70, the first swing reaches 40, and
        // the second is limited at zero.
        m_LowTwistLimit = { -20, 0, 0, 0 };
        m_HighTwistLimit = { 70, 0, 0, 0 };
        m_Swing1Limit = { 40, 0, 0, 0 };
        m_Swing2Limit = { 0, 0, 0, 0 };
    }

    // Clamps only the angles: a twist of 200 becomes 180 and a swing of -30 becomes 0. It does not
    // order the low and high twist limits; FillDescriptor does that on its own copies.
    void CharacterJoint::CheckConsistency()
    {
        Joint::CheckConsistency();
        m_LowTwistLimit.limit = std::clamp(m_LowTwistLimit.limit, -180.0f, 180.0f);
        m_HighTwistLimit.limit = std::clamp(m_HighTwistLimit.limit, -180.0f, 180.0f);
        m_Swing1Limit.limit = std::clamp(m_Swing1Limit.limit, 0.0f, 180.0f);
        m_Swing2Limit.limit = std::clamp(m_Swing2Limit.limit, 0.0f, 180.0f);
    }

    // Besides answering the frame, this overwrites m_ConfigurationRotation, so calling it changes
    // the joint's state.
    void CharacterJoint::GetWorldFrame(Vector3f* anchor, Vector3f* axis, Vector3f* normal)
    {
        Vector3f a, n;
        LocalAxes(m_Axis, m_SwingAxis, a, n);
        const Transform& t = *GetGameObject().GetTransformPtr();
        *anchor = t.TransformPoint(m_Anchor);
        *axis = t.TransformDirection(a);
        *normal = t.TransformDirection(n);
        // The rotation taking the world axis to +x, the normal to +y and their cross product to +z: the frame's
        // vectors as the matrix's rows.
        const Vector3f c = Cross(*axis, *normal);
        Matrix3x3f m;
        const Vector3f rows[3] = { *axis, *normal, c };
        for (int r = 0; r < 3; ++r)
        {
            // With orthonormal axis and normal, the cross product as third row makes this a proper
            // rotation and not a mirror image, which a quaternion could not hold. For an unrotated
            // object with axis +x and normal +y the rows form the identity.
            m.Get(r, 0) = rows[r].x;
            m.Get(r, 1) = rows[r].y;
            m.Get(r, 2) = rows[r].z;
        }
        Quaternionf frame;
        MatrixToQuaternion(m, frame);
        // The conjugate stands in for the inverse, which holds only while the transform's rotation
        // has unit length.
        m_ConfigurationRotation = Conjugate(t.GetRotation()) * frame;
    }

    void CharacterJoint::FillDescriptor(NxD6JointDesc& desc) const
    {
        desc.xMotion = desc.yMotion = desc.zMotion = NX_D6JOINT_MOTION_LOCKED;
        NxJointLimitSoftPairDesc twist;
        twist.low = AngularLimit(m_LowTwistLimit);
        twist.high = AngularLimit(m_HighTwistLimit);
        // Whole limits are swapped, so bounciness, spring and damper travel with their angle. A
        // low of 30 and a high of -10 reach the kit as -10 and 30, while the members keep the
        // order they were given.
        if (twist.low.value > twist.high.value)
            std::swap(twist.low, twist.high);
        desc.twistLimit = twist;
        desc.swing1Limit = AngularLimit(m_Swing1Limit);
        desc.swing2Limit = AngularLimit(m_Swing2Limit);
        LimitAngularMotions(desc);
        desc.driveAngularVelocity = ToKit(m_TargetAngularVelocity);
        desc.flags = NX_D6JOINT_SLERP_DRIVE;
        // One set of rotation drive settings goes to all three angular drives, so they agree
        // whichever of them the kit uses.
        for (NxJointDriveDesc* d : { &desc.swingDrive, &desc.twistDrive, &desc.slerpDrive })
        {
            d->driveType = m_RotationDriveSwitch;
            d->spring = m_RotationDrive.positionSpring;
            d->damping = m_RotationDrive.positionDamper;
            d->forceLimit = m_RotationDrive.maximumForce;
        }
    }

    void CharacterJoint::Create()
    {
        NxD6JointDesc desc;
        CreateKitJoint(desc, 0, [this](NxD6JointDesc& d) { FillDescriptor(d); });
        // If no six-axis joint came out of the creation, the recorded rotation keeps its earlier
        // value.
        NxD6Joint* joint = m_Joint != nullptr ? m_Joint->isD6Joint() : nullptr;
        if (joint == nullptr)
            return;
        const Quaternionf rotation = GetGameObject().GetTransformPtr()->GetRotation();
        const float length = Magnitude(rotation);
        // Normalised so that the conjugate below is a true inverse; a near-zero quaternion becomes
        // the identity instead of being divided by almost nothing.
        m_RecordedRotation = length < 1e-5f ? Quaternionf(0, 0, 0, 1) : rotation / length;
        const Quaternionf& c = m_ConfigurationRotation;
        // The inverse of the starting rotation, re-expressed through the configuration rotation,
        // which changes its axis but not its angle. With an identity configuration, a start of 90
        // degrees about y gives -90 degrees about y.
        joint->setDriveOrientation(ToKit(c * Conjugate(m_RecordedRotation) * Conjugate(c)));
    }

    void CharacterJoint::ApplyFrameChanges(int mask)
    {
        // The base gets a fresh descriptor, so the callback has to mark the angular motions again.
        ApplyFrameChangesTo(NxD6JointDesc(), mask, [](NxD6JointDesc& d) { LimitAngularMotions(d); });
    }

    void CharacterJoint::SetEnableCollision(bool enable)
    {
        SetEnableCollisionOn(NxD6JointDesc(), enable, [](NxD6JointDesc& d) { LimitAngularMotions(d); });
    }

    void CharacterJoint::SetSwingAxis(const Vector3f& axis)
    {
        // Stored before the push because GetWorldFrame reads the member.
        m_SwingAxis = axis;
        ApplyFrameChanges(kChangeAxes);
    }

    // ---- Configurable ------------------------------------------------------------------------------------

    void ConfigurableJoint::Reset()
    {
        Joint::Reset();
        m_XMotion = m_YMotion = m_ZMotion = NX_D6JOINT_MOTION_FREE;
        m_AngularXMotion = m_AngularYMotion = m_AngularZMotion = NX_D6JOINT_MOTION_FREE;
        m_LinearLimit = m_LowAngularXLimit = m_HighAngularXLimit = m_AngularYLimit = m_AngularZLimit = SoftJointLimit();
        // A default drive has mode 0, no spring or damper, and the largest float as its force
        // limit.
        m_XDrive = m_YDrive = m_ZDrive = m_AngularYZDrive = m_AngularXDrive = m_SlerpDrive = JointDrive();
        m_ProjectionMode = 0;
        m_ProjectionDistance = 0.1f;
        m_ProjectionAngle = 5;
        m_RotationDriveMode = 0;
        // GetWorldFrame reads this flag and OwnSlot the next one, so both are cleared before the
        // frames are pushed at the end.
        m_ConfiguredInWorldSpace = false;
        m_SwapBodies = false;
        m_TargetPosition = m_TargetVelocity = m_TargetAngularVelocity = Vector3f(0, 0, 0);
        m_TargetRotation = Quaternionf(0, 0, 0, 1);
        m_SecondaryAxis = Vector3f(0, 1, 0);
        // The base pushed its frames before the secondary axis was reset.
        if (m_Joint != nullptr)
            ApplyFrameChanges(kChangeAxes);
    }

    // World-space configuration affects only the two directions, which are then used as stored;
    // the anchor is local to the object in either case.
    void ConfigurableJoint::GetWorldFrame(Vector3f* anchor, Vector3f* axis, Vector3f* normal)
    {
        Vector3f a, n;
        LocalAxes(m_Axis, m_SecondaryAxis, a, n);
        const Transform& t = *GetGameObject().GetTransformPtr();
        *anchor = t.TransformPoint(m_Anchor);
        *axis = m_ConfiguredInWorldSpace ? a : t.TransformDirection(a);
        *normal = m_ConfiguredInWorldSpace ? n : t.TransformDirection(n);
    }

    void ConfigurableJoint::FillDescriptor(NxD6JointDesc& desc) const
    {
        desc.xMotion = NxD6JointMotion(m_XMotion);
        desc.yMotion = NxD6JointMotion(m_YMotion);
        desc.zMotion = NxD6JointMotion(m_ZMotion);
        // The kit names angular motions by role: y is the first swing, z the second, and x the
        // twist. The limits and drives below follow the same mapping.
        desc.swing1Motion = NxD6JointMotion(m_AngularYMotion);
        desc.swing2Motion = NxD6JointMotion(m_AngularZMotion);
        desc.twistMotion = NxD6JointMotion(m_AngularXMotion);
        // A linear limit is a distance, so it skips the radian conversion the angular limits get.
        desc.linearLimit = { m_LinearLimit.limit, m_LinearLimit.bounciness, m_LinearLimit.spring, m_LinearLimit.damper };
        desc.swing1Limit = AngularLimit(m_AngularYLimit);
        desc.swing2Limit = AngularLimit(m_AngularZLimit);
        NxJointLimitSoftPairDesc twist;
        twist.low = AngularLimit(m_LowAngularXLimit);
        twist.high = AngularLimit(m_HighAngularXLimit);
        // The kit gets the smaller angle as low, with its softness values attached; the stored
        // limits stay as set.
        if (twist.low.value > twist.high.value)
            std::swap(twist.low, twist.high);
        desc.twistLimit = twist;
        desc.xDrive = Drive(m_XDrive);
        desc.yDrive = Drive(m_YDrive);
        desc.zDrive = Drive(m_ZDrive);
        desc.swingDrive = Drive(m_AngularYZDrive);
        desc.twistDrive = Drive(m_AngularXDrive);
        desc.slerpDrive = Drive(m_SlerpDrive);
        desc.projectionMode = NxJointProjectionMode(m_ProjectionMode);
        desc.projectionDistance = m_ProjectionDistance;
        desc.projectionAngle = JointRadians(m_ProjectionAngle);
        // Any mode other than zero selects the slerp drive.
        desc.flags = m_RotationDriveMode != 0 ? NX_D6JOINT_SLERP_DRIVE : 0;
        desc.driveAngularVelocity = ToKit(m_TargetAngularVelocity);
        // Passed on as set, without the change of frame that the character joint applies to its
        // drive orientation.
        desc.driveOrientation = ToKit(m_TargetRotation);
        desc.driveLinearVelocity = ToKit(m_TargetVelocity);
        desc.drivePosition = ToKit(m_TargetPosition);
    }

    void ConfigurableJoint::Create()
    {
        NxD6JointDesc desc;
        // The drive targets are already in the descriptor, so nothing has to be set on the joint
        // afterwards.
        CreateKitJoint(desc, OwnSlot(), [this](NxD6JointDesc& d) { FillDescriptor(d); }, true);
    }

    void ConfigurableJoint::ApplyFrameChanges(int mask)
    {
        // Uses the same slot as Create, so the frame goes to the body that this object was given.
        // The callback changes nothing.
        ApplyFrameChangesTo(NxD6JointDesc(), mask, [](NxD6JointDesc&) {}, OwnSlot());
    }

    void ConfigurableJoint::SetEnableCollision(bool enable) { SetEnableCollisionOn(NxD6JointDesc(), enable); }

    void ConfigurableJoint::SetSecondaryAxis(const Vector3f& axis)
    {
        m_SecondaryAxis = axis;
        ApplyFrameChangesTo(NxD6JointDesc(), kChangeAxes, [](NxD6JointDesc&) {}, OwnSlot());
    }
}
