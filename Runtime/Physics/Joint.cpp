/*
 * Keeps the kit joint between the component's own Rigidbody and a connected body or the world.
 * Awaking on an active game object creates the joint; deactivation, destruction and a change of
 * actors release it. FinalizeDescriptor readies both bodies, fills in the limits and actors and,
 * if no kit joint is left, has SetupFrames work out the frames, each in the space of its own body.
 * The anchor and axis setters store their value and name the affected frames in a mask for
 * ApplyFrameChanges.
 */
#include "Runtime/Physics/Joint.h"

#include <limits>
#include <utility>

#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace Nerra
{
    namespace
    {
        NxVec3 ToKit(const Vector3f& v) { return NxVec3(v.x, v.y, v.z); }

        // The kit takes the largest finite float for an unlimited break.
        NxReal BreakLimit(float value) { return std::isinf(value) && value > 0 ? NX_MAX_REAL : value; }

        Transform* TransformOfBody(const Rigidbody& body)
        {
            GameObject* gameObject = body.GetGameObjectPtr();
            return gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
        }

        // A null body, one without a game object and one on an inactive object all count as
        // inactive; the joint is then tied to the world.
        bool IsActiveBody(const Rigidbody* body)
        {
            GameObject* gameObject = body != nullptr ? body->GetGameObjectPtr() : nullptr;
            return gameObject != nullptr && gameObject->IsActive();
        }
    }

    NxScene* GetJointScene() { return GetDynamicsScene(); }

    Joint::Joint(MemoryLabel label)
        : Component(label), m_BreakForce(std::numeric_limits<float>::infinity()),
          m_BreakTorque(std::numeric_limits<float>::infinity())
    {
    }

    Joint::~Joint() { ReleaseKitJoint(); }

    void Joint::ReleaseKitJoint()
    {
        if (m_Joint == nullptr)
            return;
        // Without the kit its scenes went away with their joints.
        if (GetPhysicsSDK() != nullptr && GetJointScene() != nullptr)
            GetJointScene()->releaseJoint(*m_Joint);
        // Cleared even when there was no kit left to release it, so a second call does nothing.
        m_Joint = nullptr;
    }

    void Joint::AwakeAfterLoad(int awakeMode)
    {
        Component::AwakeAfterLoad(awakeMode);
        GameObject* gameObject = GetGameObjectPtr();
        if (gameObject != nullptr && gameObject->IsActive())
            Create();
        else
            ReleaseKitJoint();
    }

    void Joint::CheckConsistency()
    {
        Component::CheckConsistency();
        Rigidbody* connected = m_ConnectedBody;
        // A body cannot be joined to itself, so the link is dropped and the joint holds to the
        // world instead.
        if (connected != nullptr && connected == GetOwnBody())
            m_ConnectedBody = nullptr;
    }

    void Joint::Reset()
    {
        Component::Reset();
        // The anchor starts at the top of the local bounds on the y axis: a centre of 0.5 and an
        // extent of 1 give (0, 1.5, 0). Without bounds it is the origin.
        AABB bounds;
        if (GetGameObjectPtr() != nullptr && GetGameObjectLocalBounds(GetGameObject(), bounds))
            m_Anchor = Vector3f(0, bounds.m_Center.y + bounds.m_Extent.y, 0);
        else
            m_Anchor = Vector3f(0, 0, 0);
        m_ConnectedAnchor = Vector3f(0, 0, 0);
        m_AutoConfigureConnectedAnchor = true;
        m_Axis = Vector3f(1, 0, 0);
        // A live joint made before the reset (attaching awakes the component) takes the new frames.
        if (m_Joint != nullptr)
            ApplyFrameChanges(kChangeAxes | kChangeAnchors);
    }

    void Joint::Deactivate(DeactivateReason reason)
    {
        Component::Deactivate(reason);
        ReleaseKitJoint();
    }

    void Joint::SetAxis(const Vector3f& axis)
    {
        m_Axis = axis;
        ApplyFrameChanges(kChangeAxes);
    }

    void Joint::SetAnchor(const Vector3f& anchor)
    {
        m_Anchor = anchor;
        ApplyFrameChanges(kChangeAnchors);
    }

    void Joint::SetConnectedAnchor(const Vector3f& anchor)
    {
        // In automatic mode the next frame setup replaces this value.
        m_ConnectedAnchor = anchor;
        ApplyFrameChanges(kChangeAnchors);
    }

    void Joint::SetAutoConfigureConnectedAnchor(bool automatic)
    {
        m_AutoConfigureConnectedAnchor = automatic;
        ApplyFrameChanges(kChangeAxes | kChangeAnchors);
    }

    // Only stores the value, which FinalizeDescriptor turns into a flag; the joint kinds override
    // this to reach a live kit joint.
    void Joint::SetEnableCollision(bool enable) { m_EnableCollision = enable; }

    void Joint::GetWorldFrame(Vector3f* anchor, Vector3f* axis, Vector3f* normal)
    {
        // An axis shorter than about 0.003 gives no usable direction, so x stands in for it.
        // m_Axis itself is not changed.
        Vector3f a = SqrMagnitude(m_Axis) < 1e-5f ? Vector3f(1, 0, 0) : m_Axis;
        // The normal starts from the local anchor point.
        Vector3f n = Cross(a, m_Anchor);
        // With the anchor at the origin or along the axis the cross product is zero, and the
        // normal then depends on what OrthoNormalize makes of it.
        OrthoNormalize(&a, &n);
        const Transform& transform = *GetGameObject().GetTransformPtr();
        *anchor = transform.TransformPoint(m_Anchor);
        *axis = transform.TransformDirection(a);
        *normal = transform.TransformDirection(n);
    }

    Vector3f Joint::GetGlobalConnectedAnchor(bool automatic)
    {
        Rigidbody* connected = m_ConnectedBody;
        Transform* c = connected != nullptr ? TransformOfBody(*connected) : nullptr;
        // Automatic mode also overwrites m_ConnectedAnchor, so that both anchors meet at one world
        // point. For an anchor at world (3, 0, 0) and an unrotated, unscaled connected body at (1,
        // 0, 0), it stores (2, 0, 0).
        if (automatic)
        {
            const Vector3f world = GetGameObject().GetTransformPtr()->TransformPoint(m_Anchor);
            if (c != nullptr)
            {
                m_ConnectedAnchor = c->InverseTransformPoint(world);
                return c->TransformPoint(m_ConnectedAnchor);
            }
            m_ConnectedAnchor = world;
            return world;
        }
        // Without a connected body the stored anchor is already a world point.
        return c != nullptr ? c->TransformPoint(m_ConnectedAnchor) : m_ConnectedAnchor;
    }

    void Joint::SetupFrames(NxJointDesc& desc, int mask)
    {
        Vector3f anchor, axis, normal;
        GetWorldFrame(&anchor, &axis, &normal);
        const Vector3f connectedAnchor = GetGlobalConnectedAnchor(m_AutoConfigureConnectedAnchor);

        // Rotation only: a kit actor's frame is its body's position and rotation without scale.
        const Transform& own = *GetGameObject().GetTransformPtr();
        // Scale stays in the offset because only the rotation is undone: an anchor of (0, 1, 0) on
        // a body of scale 2 reaches the kit as (0, 2, 0).
        if (mask & kChangeAnchors)
            desc.localAnchor[0] = ToKit(own.InverseTransformDirection(anchor - own.GetPosition()));
        if (mask & kChangeAxes)
        {
            desc.localNormal[0] = ToKit(own.InverseTransformDirection(normal));
            desc.localAxis[0] = ToKit(own.InverseTransformDirection(axis));
        }

        Rigidbody* connected = m_ConnectedBody;
        Transform* c = IsActiveBody(connected) ? TransformOfBody(*connected) : nullptr;
        if (c != nullptr)
        {
            if (mask & kChangeAnchors)
                desc.localAnchor[1] = ToKit(c->InverseTransformDirection(connectedAnchor - c->GetPosition()));
            if (mask & kChangeAxes)
            {
                desc.localAxis[1] = ToKit(c->InverseTransformDirection(axis));
                desc.localNormal[1] = ToKit(c->InverseTransformDirection(normal));
            }
        }
        else
        {
            // The world side takes world points and directions as they are. This must match
            // FinalizeDescriptor, which leaves the actor null under the same IsActiveBody test.
            if (mask & kChangeAnchors)
                desc.localAnchor[1] = ToKit(connectedAnchor);
            if (mask & kChangeAxes)
            {
                desc.localAxis[1] = ToKit(axis);
                desc.localNormal[1] = ToKit(normal);
            }
        }
    }

    void Joint::FinalizeDescriptor(NxJointDesc& desc, int ownSlot)
    {
        desc.maxForce = BreakLimit(m_BreakForce);
        desc.maxTorque = BreakLimit(m_BreakTorque);
        // Stored as an Object pointer, so whoever reads it back must cast to Object first, not
        // straight to a joint type.
        desc.userData = static_cast<Object*>(this);
        // Both branches write the flag, so its earlier state in the descriptor does not matter.
        if (m_EnableCollision)
            desc.jointFlags |= NX_JF_COLLISION_ENABLED;
        else
            desc.jointFlags &= ~NxU32(NX_JF_COLLISION_ENABLED);

        const int otherSlot = 1 - ownSlot;
        NxActor* own = nullptr;
        if (Rigidbody* body = GetOwnBody())
        {
            // The actor has to exist before it is read, and it takes the transform's pose because
            // the frames below are worked out from the transforms.
            body->Create(true);
            body->SetPoseFromTransform();
            own = body->GetActor();
        }
        // Compared with the actors the descriptor came with: the same ones keep the kit joint,
        // while different ones, null included, release it below.
        bool changed = desc.actor[ownSlot] != own;
        desc.actor[ownSlot] = own;

        NxActor* other = nullptr;
        Rigidbody* connected = m_ConnectedBody;
        if (IsActiveBody(connected))
        {
            connected->Create(true);
            connected->SetPoseFromTransform();
            other = connected->GetActor();
        }
        changed = changed || desc.actor[otherSlot] != other;
        desc.actor[otherSlot] = other;

        // A kit joint cannot change its actors.
        if (changed)
            ReleaseKitJoint();
        // Frames are filled in only for a joint still to be made; for a surviving one the
        // descriptor's frames are left as they came.
        if (m_Joint == nullptr)
        {
            SetupFrames(desc, kChangeAxes | kChangeAnchors);
            // Each body's frames in the slot it took.
            if (ownSlot == 1)
                SwapFrames(desc);
        }
    }

    // SetupFrames puts the own body in slot 0 and the other side in slot 1. All three vectors must
    // move together, or a slot would mix two bodies' spaces.
    void Joint::SwapFrames(NxJointDesc& desc)
    {
        std::swap(desc.localAnchor[0], desc.localAnchor[1]);
        std::swap(desc.localAxis[0], desc.localAxis[1]);
        std::swap(desc.localNormal[0], desc.localNormal[1]);
    }

    Rigidbody* Joint::GetOwnBody() const
    {
        GameObject* gameObject = GetGameObjectPtr();
        return gameObject != nullptr ? dynamic_cast<Rigidbody*>(gameObject->GetComponentDerived(ClassID::Rigidbody))
                                     : nullptr;
    }

    bool Joint::CanMakeKitJoint()
    {
        // These cases return false without a message; only a missing Rigidbody is logged, with
        // this joint's instance ID.
        if (GetPhysicsSDK() == nullptr || GetJointScene() == nullptr || GetGameObjectPtr() == nullptr)
            return false;
        if (GetOwnBody() == nullptr)
        {
            ErrorStringObject(FormatString("The joint on the game object '%s' needs a Rigidbody on the same game object.",
                                  GetGameObject().GetName()),
                GetInstanceID());
            return false;
        }
        return true;
    }
}
