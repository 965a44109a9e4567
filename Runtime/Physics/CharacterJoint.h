/*
 * Holds the settings of the two joint components, the soft limit and drive records they are built
 * from, and the templates that store and load them. Angles stay in degrees and motions and modes
 * stay plain integers here; FillDescriptor converts them when a kit joint is made. Each Transfer
 * places its own fields between the base's head and tail, and that sequence is the stored layout.
 * Rotations derived while building a character joint are kept apart from the stored settings.
 */
#pragma once
// The joints over the kit's six-axis joint. The character joint is a ball and socket for limbs: linear motion
// locked, a twist range about the axis and two swing limits about the swing axis and their cross product. The
// configurable joint exposes the whole six-axis joint: each motion locked, limited or free, soft limits, six
// drives with their targets, projection, world-space configuration and which body takes which slot.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Physics/HingeJoint.h"

// A limit in degrees (angular) or distance units (linear), with how it gives way.
struct SoftJointLimit
{
    // The order of these four fields matters: CharacterJoint::Reset fills them by position, as in
    // { 70, 0, 0, 0 } for a limit of 70 with no bounce, spring or damper.
    float limit = 0;
    float bounciness = 0;
    float spring = 0;
    float damper = 0;

    static const char* GetTypeString() { return "SoftJointLimit"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The name strings and their order describe the stored record, so renaming a C++ member is
        // harmless as long as its string stays.
        transfer.Transfer(limit, "limit", 2048);
        transfer.Transfer(bounciness, "bounciness", 2048);
        transfer.Transfer(spring, "spring", 2048);
        transfer.Transfer(damper, "damper", 2048);
    }
};

// A drive of one degree of freedom; the mode is the kit's drive type (1 position, 2 velocity, 0 off).
struct JointDrive
{
    // Starts switched off, so a default drive applies nothing even though its force limit is at
    // the maximum.
    int32_t mode = 0;
    float positionSpring = 0;
    float positionDamper = 0;
    // The largest finite float, which in practice means no limit on the force.
    float maximumForce = 3.4028235e38f;

    static const char* GetTypeString() { return "JointDrive"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Declared before the fields are transferred, so the version applies to the record as a
        // whole.
        transfer.SetVersion(2);
        transfer.Transfer(mode, "mode", 2048);
        transfer.Transfer(positionSpring, "positionSpring", 2048);
        transfer.Transfer(positionDamper, "positionDamper", 2048);
        transfer.Transfer(maximumForce, "maximumForce", 2048);
    }
};

namespace Nerra
{
    // Stores its limits as the user gave them; CheckConsistency clamps the angles, and
    // FillDescriptor puts low and high twist in order for the kit.
    class CharacterJoint : public Joint
    {
    public:
        static constexpr int kClassID = ClassID::CharacterJoint;

        explicit CharacterJoint(MemoryLabel label) : Joint(label) {}
        ~CharacterJoint() override = default;

        int GetClassID() const override { return kClassID; }
        void CheckConsistency() override;
        void Reset() override;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
        NERRA_DECLARE_OBJECT_TRANSFERS

        void SetEnableCollision(bool enable) override;
        // Also refreshes the configuration rotation, which Create needs.
        void GetWorldFrame(Vector3f* anchor, Vector3f* axis, Vector3f* normal) override;
        void Create() override;
        void ApplyFrameChanges(int mask) override;
        // Setting m_SwingAxis directly changes only the stored value; this setter also pushes the
        // new axes to the joint.
        virtual void SetSwingAxis(const Vector3f& axis);

        // Leaves the drive orientation out, since that depends on the rotation Create records
        // after the joint exists.
        void FillDescriptor(NxD6JointDesc& desc) const;
        const Quaternionf& GetConfigurationRotation() const { return m_ConfigurationRotation; }
        const Quaternionf& GetRecordedRotation() const { return m_RecordedRotation; }

        // Need not be perpendicular to the joint's axis or of unit length: GetWorldFrame
        // orthonormalises the pair before using it.
        Vector3f m_SwingAxis = Vector3f(0, 1, 0);
        // Twist limits may be negative and are clamped to -180 to 180 degrees; the swing limits
        // below are clamped to 0 to 180.
        SoftJointLimit m_LowTwistLimit;
        SoftJointLimit m_HighTwistLimit;
        SoftJointLimit m_Swing1Limit;
        SoftJointLimit m_Swing2Limit;

    private:
        uint8_t m_RotationDriveSwitch = 0;  // nothing turns the built-in rotation drive on
        // The object's world rotation when Create last built a six-axis joint, at unit length, or
        // the identity if the transform's quaternion was almost zero.
        Quaternionf m_RecordedRotation = Quaternionf(0, 0, 0, 1);
        Vector3f m_TargetAngularVelocity = Vector3f(0, 0, 0);
        // Written by GetWorldFrame and read by Create; like the other private fields it is not
        // part of Transfer, so it is derived anew and not loaded.
        Quaternionf m_ConfigurationRotation = Quaternionf(0, 0, 0, 1);
        JointDrive m_RotationDrive;
    };

    // Unlike the character joint it keeps no derived rotations: its drive targets are plain
    // settings that FillDescriptor copies to the kit.
    class ConfigurableJoint : public Joint
    {
    public:
        static constexpr int kClassID = ClassID::ConfigurableJoint;

        explicit ConfigurableJoint(MemoryLabel label) : Joint(label) {}
        ~ConfigurableJoint() override = default;

        int GetClassID() const override { return kClassID; }
        void Reset() override;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
        NERRA_DECLARE_OBJECT_TRANSFERS

        void SetEnableCollision(bool enable) override;
        void GetWorldFrame(Vector3f* anchor, Vector3f* axis, Vector3f* normal) override;
        void Create() override;
        void ApplyFrameChanges(int mask) override;
        // Stores the axis and pushes the frames, which assigning the public member alone does not
        // do.
        virtual void SetSecondaryAxis(const Vector3f& axis);

        void FillDescriptor(NxD6JointDesc& desc) const;
        // The slot this object's own body takes in the kit joint: 0 normally, 1 when swapped.
        // Create and the axis updates both ask here, so they have to agree on the answer.
        int OwnSlot() const { return m_SwapBodies ? 1 : 0; }

        // Given their values by Reset or by loading; zero until then.
        int m_XMotion = 0, m_YMotion = 0, m_ZMotion = 0;
        // Like the linear motions, these are cast straight to the kit's motion type, so they have
        // to hold one of its values.
        int m_AngularXMotion = 0, m_AngularYMotion = 0, m_AngularZMotion = 0;
        SoftJointLimit m_LinearLimit;
        // May be given in either order; FillDescriptor swaps its copies when low is above high.
        SoftJointLimit m_LowAngularXLimit, m_HighAngularXLimit;
        SoftJointLimit m_AngularYLimit, m_AngularZLimit;
        JointDrive m_XDrive, m_YDrive, m_ZDrive;
        JointDrive m_AngularYZDrive, m_AngularXDrive, m_SlerpDrive;
        int m_ProjectionMode = 0;
        // A distance, while the angle below is in degrees and is converted for the kit. Reset
        // gives them 0.1 and 5.
        float m_ProjectionDistance = 0;
        float m_ProjectionAngle = 0;
        // Zero leaves the slerp flag off; other values turn it on.
        int m_RotationDriveMode = 0;
        bool m_ConfiguredInWorldSpace = false;
        bool m_SwapBodies = false;
        Vector3f m_TargetPosition = Vector3f(0, 0, 0);
        Quaternionf m_TargetRotation;
        Vector3f m_TargetVelocity = Vector3f(0, 0, 0);
        Vector3f m_TargetAngularVelocity = Vector3f(0, 0, 0);
        // Zero until Reset makes it +y or loading replaces it.
        Vector3f m_SecondaryAxis = Vector3f(0, 0, 0);
    };

    template<class TransferFunction>
    void CharacterJoint::Transfer(TransferFunction& transfer)
    {
        // The base's leading fields go first and its trailing ones last, so the fields in between
        // must keep their place for stored data to be read back.
        TransferHead(transfer, true, true);
        transfer.Transfer(m_SwingAxis, "m_SwingAxis");
        transfer.Transfer(m_LowTwistLimit, "m_LowTwistLimit");
        transfer.Transfer(m_HighTwistLimit, "m_HighTwistLimit");
        transfer.Transfer(m_Swing1Limit, "m_Swing1Limit");
        transfer.Transfer(m_Swing2Limit, "m_Swing2Limit");
        TransferTail(transfer);
    }

    template<class TransferFunction>
    void ConfigurableJoint::Transfer(TransferFunction& transfer)
    {
        TransferHead(transfer, true, true);
        transfer.Transfer(m_SecondaryAxis, "m_SecondaryAxis");
        // The order from here on is the stored one and differs from the member declarations, so
        // rearranging the class must not be carried over to this list.
        transfer.Transfer(m_XMotion, "m_XMotion");
        transfer.Transfer(m_YMotion, "m_YMotion");
        transfer.Transfer(m_ZMotion, "m_ZMotion");
        transfer.Transfer(m_AngularXMotion, "m_AngularXMotion");
        transfer.Transfer(m_AngularYMotion, "m_AngularYMotion");
        transfer.Transfer(m_AngularZMotion, "m_AngularZMotion");
        transfer.Transfer(m_LinearLimit, "m_LinearLimit");
        // Stored as set, even when low is above high; the ordering happens only in the kit
        // descriptor.
        transfer.Transfer(m_LowAngularXLimit, "m_LowAngularXLimit");
        transfer.Transfer(m_HighAngularXLimit, "m_HighAngularXLimit");
        transfer.Transfer(m_AngularYLimit, "m_AngularYLimit");
        transfer.Transfer(m_AngularZLimit, "m_AngularZLimit");
        transfer.Transfer(m_TargetPosition, "m_TargetPosition");
        transfer.Transfer(m_TargetVelocity, "m_TargetVelocity");
        transfer.Transfer(m_XDrive, "m_XDrive");
        transfer.Transfer(m_YDrive, "m_YDrive");
        transfer.Transfer(m_ZDrive, "m_ZDrive");
        transfer.Transfer(m_TargetRotation, "m_TargetRotation");
        transfer.Transfer(m_TargetAngularVelocity, "m_TargetAngularVelocity");
        transfer.Transfer(m_RotationDriveMode, "m_RotationDriveMode");
        transfer.Transfer(m_AngularXDrive, "m_AngularXDrive");
        transfer.Transfer(m_AngularYZDrive, "m_AngularYZDrive");
        transfer.Transfer(m_SlerpDrive, "m_SlerpDrive");
        transfer.Transfer(m_ProjectionMode, "m_ProjectionMode");
        transfer.Transfer(m_ProjectionDistance, "m_ProjectionDistance");
        transfer.Transfer(m_ProjectionAngle, "m_ProjectionAngle");
        transfer.Transfer(m_ConfiguredInWorldSpace, "m_ConfiguredInWorldSpace");
        transfer.Transfer(m_SwapBodies, "m_SwapBodies");
        // Two bools come just before, so the stream is brought back to its alignment before the
        // base's tail follows; a bool added later belongs above this call.
        transfer.Align();
        TransferTail(transfer);
    }
}
