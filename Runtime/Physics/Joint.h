#pragma once
// The base of the 3D joint components. A joint ties the Rigidbody of its game object to a connected body, or
// to the world, through at most one kit joint in the main scene. The base keeps the fields every joint shares,
// works out the joint's frame (anchor, axis, normal) in each body's frame, fills the common part of the kit
// descriptor and decides when the kit joint is made, reloaded, made anew or released; the subclasses pick the
// kit joint type and fill its own fields.

#include "Kits/PhysicsKit/NxPhysics.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Physics/Rigidbody.h"

namespace Nerra
{
    class Joint : public Component
    {
    public:
        static constexpr int kClassID = ClassID::Joint;
        // The frame-change masks: the axes (axis and normal), the anchors, both.
        static constexpr int kChangeAxes = 1;
        static constexpr int kChangeAnchors = 2;

        explicit Joint(MemoryLabel label);
        ~Joint() override;

        int GetClassID() const override { return kClassID; }
        void AwakeAfterLoad(int awakeMode) override;
        void CheckConsistency() override;
        void Reset() override;
        void Deactivate(DeactivateReason reason) override;

        // The joint's own operations, in their order.
        virtual void SetAxis(const Vector3f& axis);
        virtual void SetAnchor(const Vector3f& anchor);
        virtual void SetConnectedAnchor(const Vector3f& anchor);
        virtual void SetAutoConfigureConnectedAnchor(bool automatic);
        virtual void SetEnableCollision(bool enable);
        // The world anchor, axis and normal.
        virtual void GetWorldFrame(Vector3f* anchor, Vector3f* axis, Vector3f* normal);
        // Builds the kit descriptor and makes or reloads the kit joint.
        virtual void Create() = 0;
        // Pushes recomputed frames (kChangeAxes, kChangeAnchors) into a live kit joint.
        virtual void ApplyFrameChanges(int mask) = 0;

        void ReleaseKitJoint();
        // The connected anchor in the world; with automatic set, the connected anchor is rewritten on the way.
        Vector3f GetGlobalConnectedAnchor(bool automatic);
        // The local anchors, axes and normals of both slots (0 the own body, 1 the connected body or the world).
        void SetupFrames(NxJointDesc& desc, int mask);
        // Break limits, user data, collision bit and actors; a changed actor releases the kit joint, and a joint
        // to be made gets both frames.
        void FinalizeDescriptor(NxJointDesc& desc, int ownSlot);

        NxJoint* GetKitJoint() const { return m_Joint; }
        // The kit is about to release its joint (it broke).
        void ForgetKitJoint() { m_Joint = nullptr; }

        const Vector3f& GetAxis() const { return m_Axis; }
        const Vector3f& GetAnchor() const { return m_Anchor; }
        const Vector3f& GetConnectedAnchor() const { return m_ConnectedAnchor; }
        bool GetAutoConfigureConnectedAnchor() const { return m_AutoConfigureConnectedAnchor; }
        bool GetEnableCollision() const { return m_EnableCollision; }
        float GetBreakForce() const { return m_BreakForce; }
        float GetBreakTorque() const { return m_BreakTorque; }
        // Stored only; the kit joint takes them at the next Create.
        void SetBreakForce(float force) { m_BreakForce = force; }
        void SetBreakTorque(float torque) { m_BreakTorque = torque; }
        Rigidbody* GetConnectedBody() const { return m_ConnectedBody; }
        void SetConnectedBody(Rigidbody* body) { m_ConnectedBody = body; }

    protected:
        // The creation sequence over the kit joint type of Desc; desc starts at the class's defaults and fill
        // writes the kind's own fields after the read-back.
        // With remakeBroken, a kit joint found broken after the load is released and made anew.
        template<class Desc, class Fill>
        void CreateKitJoint(Desc& desc, int ownSlot, Fill fill, bool remakeBroken = false);
        // adjust runs on the read-back before the frames; with the own body in slot 1 the new frames are exchanged.
        template<class Desc, class Adjust>
        void ApplyFrameChangesTo(Desc desc, int mask, Adjust adjust, int ownSlot = 0);
        template<class Desc>
        void ApplyFrameChangesTo(Desc desc, int mask)
        {
            ApplyFrameChangesTo(desc, mask, [](Desc&) {});
        }
        template<class Desc, class Adjust>
        void SetEnableCollisionOn(Desc desc, bool enable, Adjust adjust);
        template<class Desc>
        void SetEnableCollisionOn(Desc desc, bool enable)
        {
            SetEnableCollisionOn(desc, enable, [](Desc&) {});
        }
        // Exchanges the two slots' anchors, axes and normals.
        static void SwapFrames(NxJointDesc& desc);

        // The head and tail of every subclass's transfer (items written by the subclass's choice).
        template<class TransferFunction>
        void TransferHead(TransferFunction& transfer, bool axis, bool anchors);
        template<class TransferFunction>
        void TransferTail(TransferFunction& transfer);

        Rigidbody* GetOwnBody() const;
        // True when the kit may be called: a main scene and a body (a missing body is logged).
        bool CanMakeKitJoint();

        NxJoint* m_Joint = nullptr;
        bool m_AutoConfigureConnectedAnchor = true;
        Vector3f m_Anchor = Vector3f(0, 0, 0);
        Vector3f m_ConnectedAnchor = Vector3f(0, 0, 0);
        Vector3f m_Axis = Vector3f(1, 0, 0);
        float m_BreakForce;
        float m_BreakTorque;
        bool m_EnableCollision = false;
        PPtr<Rigidbody> m_ConnectedBody;
    };

    // The read-back and load of each kit joint type.
    inline void SaveKitJoint(NxJoint& joint, NxRevoluteJointDesc& desc)
    {
        if (NxRevoluteJoint* j = joint.isRevoluteJoint())
            j->saveToDesc(desc);
    }
    inline void SaveKitJoint(NxJoint& joint, NxDistanceJointDesc& desc)
    {
        if (NxDistanceJoint* j = joint.isDistanceJoint())
            j->saveToDesc(desc);
    }
    inline void SaveKitJoint(NxJoint& joint, NxD6JointDesc& desc)
    {
        if (NxD6Joint* j = joint.isD6Joint())
            j->saveToDesc(desc);
    }
    inline void LoadKitJoint(NxJoint& joint, const NxRevoluteJointDesc& desc)
    {
        if (NxRevoluteJoint* j = joint.isRevoluteJoint())
            j->loadFromDesc(desc);
    }
    inline void LoadKitJoint(NxJoint& joint, const NxDistanceJointDesc& desc)
    {
        if (NxDistanceJoint* j = joint.isDistanceJoint())
            j->loadFromDesc(desc);
    }
    inline void LoadKitJoint(NxJoint& joint, const NxD6JointDesc& desc)
    {
        if (NxD6Joint* j = joint.isD6Joint())
            j->loadFromDesc(desc);
    }

    NxScene* GetJointScene();

    template<class Desc, class Fill>
    void Joint::CreateKitJoint(Desc& desc, int ownSlot, Fill fill, bool remakeBroken)
    {
        if (!CanMakeKitJoint())
            return;
        if (m_Joint != nullptr && m_Joint->getState() == NX_JS_SIMULATING)
            SaveKitJoint(*m_Joint, desc);
        fill(desc);
        FinalizeDescriptor(desc, ownSlot);
        if (m_Joint != nullptr)
        {
            LoadKitJoint(*m_Joint, desc);
            if (!remakeBroken || m_Joint->getState() != NX_JS_BROKEN)
                return;
            ReleaseKitJoint();
        }
        m_Joint = GetJointScene()->createJoint(desc);
    }

    template<class Desc, class Adjust>
    void Joint::ApplyFrameChangesTo(Desc desc, int mask, Adjust adjust, int ownSlot)
    {
        GameObject* gameObject = GetGameObjectPtr();
        if (m_Joint == nullptr || gameObject == nullptr || !gameObject->IsActive())
            return;
        SaveKitJoint(*m_Joint, desc);
        adjust(desc);
        if (ownSlot == 1)
        {
            // Back to the own body in slot 0 for the frames, then each body's frames to its own slot again.
            SwapFrames(desc);
            SetupFrames(desc, mask);
            SwapFrames(desc);
        }
        else
            SetupFrames(desc, mask);
        LoadKitJoint(*m_Joint, desc);
    }

    template<class Desc, class Adjust>
    void Joint::SetEnableCollisionOn(Desc desc, bool enable, Adjust adjust)
    {
        if (m_Joint != nullptr)
        {
            SaveKitJoint(*m_Joint, desc);
            adjust(desc);
            if (enable)
                desc.jointFlags |= NX_JF_COLLISION_ENABLED;
            else
                desc.jointFlags &= ~NxU32(NX_JF_COLLISION_ENABLED);
            LoadKitJoint(*m_Joint, desc);
        }
        m_EnableCollision = enable;
    }

    template<class TransferFunction>
    void Joint::TransferHead(TransferFunction& transfer, bool axis, bool anchors)
    {
        Component::Transfer(transfer);
        transfer.Transfer(m_ConnectedBody, "m_ConnectedBody", 2048);
        if (!anchors)
            return;
        transfer.Transfer(m_Anchor, "m_Anchor", 2048);
        if (axis)
            transfer.Transfer(m_Axis, "m_Axis", 2048);
        transfer.Transfer(m_AutoConfigureConnectedAnchor, "m_AutoConfigureConnectedAnchor", 2048);
        transfer.Align();
        transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor", 2048);
    }

    template<class TransferFunction>
    void Joint::TransferTail(TransferFunction& transfer)
    {
        transfer.Transfer(m_BreakForce, "m_BreakForce");
        transfer.Transfer(m_BreakTorque, "m_BreakTorque");
        transfer.Transfer(m_EnableCollision, "m_EnableCollision");
    }
}
