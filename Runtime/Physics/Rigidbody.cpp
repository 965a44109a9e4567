/*
 * Ties the component to a kit actor that lives in the dynamics scene while the object is active
 * and in the inactive scene otherwise. Create makes the actor or moves it between the scenes, and
 * ReleaseActor frees it after detaching its colliders. Apart from mass and interpolation, the
 * settings' setters change nothing without an actor, so AwakeAfterLoad creates it before pushing
 * the loaded values. Transform changes flow into the actor through TransformChanged, and animation
 * root motion through AnimatorMove. Membership in the manager's interpolation and depth lists
 * depends on being in the main scene.
 */
#include "Runtime/Physics/Rigidbody.h"

#include <new>
#include <vector>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Log.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(Rigidbody, "Rigidbody")

namespace
{
    constexpr int kRaycastColliderClassID = 140;
    // Bits of the mask that arrives with a transform-changed message; TransformChanged decodes
    // them.
    constexpr NxU32 kPositionChanged = 0x1;
    constexpr NxU32 kRotationChanged = 0x2;
    constexpr NxU32 kScaleChanged = 0x8;
    constexpr NxU32 kAnimatedAtPhysicsRate = 0x10;

    NxVec3 ToKit(const Vector3f& v) { return NxVec3(v.x, v.y, v.z); }
    Vector3f FromKit(const NxVec3& v) { return Vector3f(v.x, v.y, v.z); }
    NxQuat ToKit(const Quaternionf& q) { return NxQuat(q.x, q.y, q.z, q.w); }
    NxMat33 RotationMatrix(const Quaternionf& q)
    {
        NxMat33 m;
        m.fromQuat(ToKit(q));
        return m;
    }

    Transform* TransformOf(const Rigidbody& body)
    {
        Nerra::GameObject* gameObject = body.GetGameObjectPtr();
        return gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    }

    // Counts the parents: a root has depth 0, its child 1.
    int DepthOf(const Transform& transform)
    {
        int depth = 0;
        for (const Transform* parent = transform.GetParent(); parent != nullptr; parent = parent->GetParent())
            ++depth;
        return depth;
    }
}

Rigidbody::Rigidbody(MemoryLabel label) : Nerra::Component(label), m_DepthNode(this) {}

Rigidbody::~Rigidbody()
{
    // Colliders are detached but not recreated, since this body is going away.
    ReleaseActor(false);
    m_DepthNode.RemoveFromList();
    DeleteInterpolationNode();
}

void Rigidbody::InitializeClass()
{
    if (!HasMessageRegistry())
        return;
    RegisterMessageHandler(kClassID, Messages::kOnTransformChanged,
        &MemberMessageHandler<Rigidbody, &Rigidbody::OnTransformChangedMessage>, MessageIdentifier::kIntParameter);
    RegisterMessageHandler(kClassID, Messages::kOnAnimatorMoveBuiltin,
        &MemberMessageHandler<Rigidbody, &Rigidbody::OnAnimatorMoveMessage>,
        Messages::kOnAnimatorMoveBuiltin.parameterClassID);
}

void Rigidbody::OnTransformChangedMessage(MessageData& data)
{
    TransformChanged(uint32_t(data.data));
}

void Rigidbody::OnAnimatorMoveMessage(MessageData& data)
{
    // The payload is a pointer to the root motion in integer form; zero means there is none to
    // apply.
    if (data.data != 0)
        AnimatorMove(*reinterpret_cast<AnimatorRootMotion*>(data.data));
}

// ---- Actor ---------------------------------------------------------------------------------------------

void Rigidbody::Create(bool active)
{
    // An actor already in the wanted scene is kept, so repeated calls cost nothing and leave its
    // motion alone.
    if (m_Actor != nullptr && m_InMainScene == active)
        return;
    NxScene* scene = active ? GetDynamicsScene() : GetInactiveScene();
    // Without a target scene an existing actor stays where it is.
    if (scene == nullptr)
        return;

    NxBodyDesc body;
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        body.solverIterationCount = NxU32(manager->GetSolverIterationCount());
    if (m_Actor != nullptr)
    {
        // Moving between scenes: everything the actor holds goes with it.
        const NxU32 iterations = body.solverIterationCount;
        // Saving the body overwrites the whole description, including the iteration count, so the
        // manager's current count is set aside before and written back after.
        m_Actor->saveBodyToDesc(body);
        body.solverIterationCount = iterations;
        ReleaseActor(true);
    }
    else
    {
        // The description holds no shapes from which an inertia could be worked out, so an
        // explicit one is given. UpdateMassDistribution can replace it later.
        body.massSpaceInertia = NxVec3(1, 1, 1);
        body.mass = m_Mass;
        body.linearDamping = m_Drag;
        body.angularDamping = m_AngularDrag;
        if (!m_UseGravity)
            body.flags |= NX_BF_DISABLE_GRAVITY;
        if (m_IsKinematic)
            body.flags |= NX_BF_KINEMATIC;
        // The constraints are stored as the kit's own freeze flags, so they can be merged without
        // translation.
        body.flags |= NxU32(m_Constraints);
    }

    NxActorDesc desc;
    desc.body = &body;
    // The contact reports read this pointer back to find the body of an actor.
    desc.userData = this;
    m_Actor = scene->createActor(desc);
    if (m_Actor != nullptr)
    {
        // Set before the calls below, because the interpolation node depends on whether the body
        // is in the main scene.
        m_InMainScene = active;
        if (active)
            if (Nerra::GameObject* gameObject = GetGameObjectPtr())
                SupportedMessagesChanged(gameObject->GetMessageMask());
    }
    UpdateInterpolationNode();
}

void Rigidbody::ReleaseActor(bool reattach)
{
    if (m_Actor != nullptr)
    {
        // The colliders are copied out first, so detaching may change the actor's shape array
        // without upsetting the walk.
        std::vector<Collider*> colliders;
        for (NxU32 i = 0; i < m_Actor->getNbShapes(); ++i)
            if (Collider* collider = static_cast<Collider*>(m_Actor->getShapes()[i]->userData))
                colliders.push_back(collider);
        // Must come before the actor is released: the kit frees an actor's shapes with it, and the
        // colliders would be left with dangling shape pointers.
        for (Collider* collider : colliders)
            collider->DetachFromRigidbody();
        // Without the kit its scenes went away with their actors.
        if (GetPhysicsSDK() != nullptr)
            m_Actor->getScene().releaseActor(*m_Actor);
        // Cleared before the colliders are recreated, so none of them can reach the released actor
        // through this body.
        m_Actor = nullptr;
        m_InMainScene = false;
        if (reattach)
            for (Collider* collider : colliders)
                collider->RecreateIfEnabled(this);
        DeleteInterpolationNode();
        // Marks the mode as applied, so a later SetCollisionDetectionMode with the stored value
        // returns early instead of rebuilding every collider again.
        m_AppliedCollisionDetection = m_CollisionDetection;
    }
    m_DepthNode.RemoveFromList();
}

// A node exists only while interpolation is on, the body is in the main scene and there is a
// manager; if one of these fails, the node is deleted. Call it after a change to any of them.
void Rigidbody::UpdateInterpolationNode()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (m_Interpolate != kNoInterpolation && IsInMainScene() && manager != nullptr)
    {
        if (m_InterpolationNode == nullptr)
        {
            // Raw memory with placement new, aligned to at least 16 bytes. DeleteInterpolationNode
            // must therefore call the destructor itself and free under the same label.
            void* memory = AllocateMemory(sizeof(RigidbodyInterpolationNode), kMemPhysics,
                int(alignof(RigidbodyInterpolationNode) > 16 ? alignof(RigidbodyInterpolationNode) : 16), __FILE__,
                __LINE__);
            m_InterpolationNode = new (memory) RigidbodyInterpolationNode();
            m_InterpolationNode->body = this;
        }
        // A node that is already listed keeps its place.
        if (!m_InterpolationNode->IsInList())
            m_InterpolationNode->InsertBefore(manager->GetInterpolationList());
        return;
    }
    DeleteInterpolationNode();
}

void Rigidbody::DeleteInterpolationNode()
{
    if (m_InterpolationNode == nullptr)
        return;
    m_InterpolationNode->~RigidbodyInterpolationNode();
    FreeMemory(m_InterpolationNode, kMemPhysics);
    m_InterpolationNode = nullptr;
}

void Rigidbody::UpdateDepthList()
{
    // Taken off first, so a body that left the main scene or changed depth never stays in an old
    // list.
    m_DepthNode.RemoveFromList();
    PhysicsManager* manager = GetPhysicsManagerPtr();
    const Transform* transform = TransformOf(*this);
    if (!IsInMainScene() || manager == nullptr || transform == nullptr)
        return;
    int depth = DepthOf(*transform);
    // The last list takes every body at depth kDepthListCount - 1 or deeper, so bodies in it are
    // no longer told apart by depth.
    if (depth >= PhysicsManager::kDepthListCount - 1)
    {
        ErrorStringObject("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange",
            GetInstanceID());
        depth = PhysicsManager::kDepthListCount - 1;
    }
    m_DepthNode.InsertBefore(manager->GetDepthList(depth));
}

// ---- Object lifecycle ----------------------------------------------------------------------------------

void Rigidbody::AwakeAfterLoad(int awakeMode)
{
    Nerra::Component::AwakeAfterLoad(awakeMode);
    Nerra::GameObject* gameObject = GetGameObjectPtr();
    const bool active = gameObject != nullptr && gameObject->IsActive();
    // Comes first because most setters below return at once without an actor.
    Create(active);
    // With this bit set, the stored settings are not pushed into the actor again.
    if ((awakeMode & 1) == 0)
    {
        SetIsKinematic(m_IsKinematic);
        SetMass(m_Mass);
        SetDrag(m_Drag);
        SetAngularDrag(m_AngularDrag);
        SetUseGravity(m_UseGravity);
        SetCollisionDetectionMode(m_CollisionDetection);
        SetConstraints(m_Constraints);
    }
    UpdateInterpolationNode();
    // After the settings, because the pose is applied differently once the actor's kinematic flag
    // is set.
    if (active)
        SetPoseFromTransform();
    // The flag only has meaning for a kinematic body, so a dynamic one starts with it cleared.
    if (m_Actor != nullptr && !m_Actor->readBodyFlag(NX_BF_KINEMATIC))
        m_KinematicMoved = false;
    // This bit makes colliders in the whole hierarchy below rebuild, not just those on this
    // object.
    if ((awakeMode & 8) != 0)
        if (Transform* transform = TransformOf(*this))
        {
            MessageData data;
            transform->SendMessageToHierarchy(Messages::kForceRecreateCollider, data);
        }
    // Last, when the actor and its scene are settled.
    UpdateDepthList();
}

void Rigidbody::CheckConsistency()
{
    Nerra::Component::CheckConsistency();
    // Written as a negated comparison so that NaN, which fails every comparison, is also replaced
    // by the minimum.
    if (!(m_Mass > kMinimumMass))
        m_Mass = kMinimumMass;
}

void Rigidbody::Reset()
{
    Nerra::Component::Reset();
    // With an actor the defaults go through the setters, so the kit and the fields change
    // together. Without one most setters would return early, so the fields are written directly.
    if (m_Actor != nullptr)
    {
        SetMass(1);
        SetAngularDrag(0.05f);
        SetDrag(0);
        SetConstraints(0);
        SetKinematicFlag(false);
        m_Actor->clearBodyFlag(NX_BF_DISABLE_GRAVITY);
        m_Actor->wakeUp(kWakeCounter);
        m_UseGravity = true;
        SetCollisionDetectionMode(0);
    }
    else
    {
        m_Mass = 1;
        m_AngularDrag = 0.05f;
        m_Drag = 0;
        m_Constraints = 0;
        m_IsKinematic = false;
        m_UseGravity = true;
        m_CollisionDetection = 0;
        m_AppliedCollisionDetection = 0;
    }
    m_Interpolate = kNoInterpolation;
}

void Rigidbody::Deactivate(Nerra::DeactivateReason reason)
{
    // When the whole object is being destroyed, moving the actor to the inactive scene would be
    // wasted work; the destructor releases it.
    if (reason != Nerra::kGameObjectIsBeingDestroyed)
        Create(false);
    // Also covers the destroy case, where Create was not called to take the body off its list.
    m_DepthNode.RemoveFromList();
}

void Rigidbody::SupportedMessagesChanged(uint32_t mask)
{
    // The actor group carries the contact-report mode, which follows from the messages the
    // object's components listen to.
    if (m_Actor != nullptr)
        m_Actor->setGroup(NxActorGroup(Nerra::ContactReportModeForMessageMask(mask)));
}

// ---- Settings ------------------------------------------------------------------------------------------

void Rigidbody::SetMass(float mass)
{
    // Stored even without an actor; Create passes it on later.
    m_Mass = mass;
    if (m_Actor == nullptr)
        return;
    // With implicit distribution the inertia has to follow the new mass. Otherwise only the mass
    // changes, and a center of mass or inertia set by hand is kept.
    if (m_ImplicitMassDistribution)
        UpdateMassDistribution();
    else
        m_Actor->setMass(mass);
}

float Rigidbody::GetMass() const
{
    return m_Actor != nullptr ? m_Actor->getMass() : m_Mass;
}

void Rigidbody::UpdateMassDistribution()
{
    if (m_Actor == nullptr || !m_ImplicitMassDistribution)
        return;
    // One solid shape is enough to let the kit do the work. Triggers and raycast colliders do not
    // count, so a body that has only those goes to the fallback below.
    for (NxU32 i = 0; i < m_Actor->getNbShapes(); ++i)
    {
        NxShape* shape = m_Actor->getShapes()[i];
        if ((shape->getFlag(NX_TRIGGER_ON_ENTER) || shape->getFlag(NX_TRIGGER_ON_LEAVE) ||
                shape->getFlag(NX_TRIGGER_ON_STAY)))
            continue;
        const Collider* collider = static_cast<const Collider*>(shape->userData);
        if (collider != nullptr && collider->GetClassID() == kRaycastColliderClassID)
            continue;
        // Density 0 tells the kit to scale the shapes' mass to the given total.
        m_Actor->updateMassFromShapes(0, m_Mass);
        return;
    }
    // No solid shape: the body becomes a point-like mass at its origin with unit inertia, so it
    // can still be moved and turned.
    m_Actor->setMass(m_Mass);
    m_Actor->setCMassOffsetLocalPosition(NxVec3(0, 0, 0));
    m_Actor->setMassSpaceInertiaTensor(NxVec3(1, 1, 1));
}

void Rigidbody::SetKinematicFlag(bool kinematic)
{
    // Needs an actor; SetIsKinematic and Reset check for it first.
    if (kinematic)
        m_Actor->raiseBodyFlag(NX_BF_KINEMATIC);
    else
        m_Actor->clearBodyFlag(NX_BF_KINEMATIC);
    m_IsKinematic = kinematic;
    UpdateInterpolationNode();
    m_KinematicMoved = false;
}

void Rigidbody::SetIsKinematic(bool kinematic)
{
    if (m_Actor == nullptr)
        return;
    SetKinematicFlag(kinematic);
}

void Rigidbody::SetUseGravity(bool use)
{
    if (m_Actor == nullptr)
        return;
    if (use)
    {
        m_Actor->clearBodyFlag(NX_BF_DISABLE_GRAVITY);
        // A sleeping body would otherwise keep hanging in place after gravity is turned on.
        m_Actor->wakeUp(kWakeCounter);
    }
    else
        m_Actor->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
    m_UseGravity = use;
}

void Rigidbody::SetConstraints(int constraints)
{
    if (m_Actor == nullptr)
        return;
    // Wakes the body only if a constraint is released: going from bits 110 to 010 leaves 100,
    // which wakes it, while going from 010 to 110 leaves 0.
    if ((m_Constraints & ~constraints) != 0)
        m_Actor->wakeUp(kWakeCounter);
    // All freeze flags are cleared before the wanted ones are raised, so none from the old set
    // survives.
    m_Actor->clearBodyFlag(NX_BF_FROZEN);
    if ((constraints & NX_BF_FROZEN) != 0)
        m_Actor->raiseBodyFlag(NxBodyFlag(constraints & NX_BF_FROZEN));
    // Bits outside the freeze group are dropped, which keeps the field fit for merging into body
    // flags in Create.
    m_Constraints = constraints & NX_BF_FROZEN;
}

void Rigidbody::SetCollisionDetectionMode(int mode)
{
    // Compared with the applied mode, not the stored one, since loading can change the stored one
    // without touching the shapes.
    if (m_Actor == nullptr || mode == m_AppliedCollisionDetection)
        return;
    // Both fields are set before the colliders are rebuilt, so a collider that asks during
    // ReCreate sees the new mode.
    m_CollisionDetection = mode;
    m_AppliedCollisionDetection = mode;
    // Copied out because recreating a collider replaces its shape in the array being read.
    std::vector<Collider*> colliders;
    for (NxU32 i = 0; i < m_Actor->getNbShapes(); ++i)
        if (Collider* collider = static_cast<Collider*>(m_Actor->getShapes()[i]->userData))
            colliders.push_back(collider);
    for (Collider* collider : colliders)
        collider->ReCreate();
}

void Rigidbody::SetInterpolation(int interpolation)
{
    m_Interpolate = uint8_t(interpolation);
    // Without an actor the value is only stored; Create updates the node later.
    if (m_Actor != nullptr)
        UpdateInterpolationNode();
}

void Rigidbody::SetDrag(float drag)
{
    if (m_Actor == nullptr)
        return;
    m_Drag = drag;
    m_Actor->setLinearDamping(drag);
}

void Rigidbody::SetAngularDrag(float drag)
{
    if (m_Actor == nullptr)
        return;
    m_AngularDrag = drag;
    m_Actor->setAngularDamping(drag);
}

// ---- Motion --------------------------------------------------------------------------------------------

Vector3f Rigidbody::GetVelocity() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->getLinearVelocity()) : Vector3f(0, 0, 0);
}

void Rigidbody::SetVelocity(const Vector3f& velocity)
{
    if (m_Actor != nullptr)
        m_Actor->setLinearVelocity(ToKit(velocity));
}

Vector3f Rigidbody::GetAngularVelocity() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->getAngularVelocity()) : Vector3f(0, 0, 0);
}

void Rigidbody::SetAngularVelocity(const Vector3f& velocity)
{
    if (m_Actor != nullptr)
        m_Actor->setAngularVelocity(ToKit(velocity));
}

void Rigidbody::AddForce(const Vector3f& force, int mode)
{
    // A kinematic body is not driven by forces, so the call is dropped. The last argument wakes a
    // sleeping body.
    if (m_Actor != nullptr && !m_Actor->readBodyFlag(NX_BF_KINEMATIC))
        m_Actor->addForce(ToKit(force), NxForceMode(mode), true);
}

void Rigidbody::AddRelativeForce(const Vector3f& force, int mode)
{
    // Same rule, but the force is given in the body's own axes, so it turns with the body.
    if (m_Actor != nullptr && !m_Actor->readBodyFlag(NX_BF_KINEMATIC))
        m_Actor->addLocalForce(ToKit(force), NxForceMode(mode), true);
}

void Rigidbody::AddTorque(const Vector3f& torque, int mode)
{
    if (m_Actor != nullptr && !m_Actor->readBodyFlag(NX_BF_KINEMATIC))
        m_Actor->addTorque(ToKit(torque), NxForceMode(mode), true);
}

void Rigidbody::AddRelativeTorque(const Vector3f& torque, int mode)
{
    if (m_Actor != nullptr && !m_Actor->readBodyFlag(NX_BF_KINEMATIC))
        m_Actor->addLocalTorque(ToKit(torque), NxForceMode(mode), true);
}

Vector3f Rigidbody::GetPosition() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->getGlobalPosition()) : Vector3f(0, 0, 0);
}

Quaternionf Rigidbody::GetRotation() const
{
    // Without an actor the answer is the identity rotation, not a zero quaternion.
    if (m_Actor == nullptr)
        return Quaternionf(0, 0, 0, 1);
    const NxQuat q = m_Actor->getGlobalOrientationQuat();
    return Quaternionf(q.x, q.y, q.z, q.w);
}

// Kinematic: set, then moved to the same place; dynamic: set, an interpolated body counting as teleported.
template<class KitValue>
void Rigidbody::Place(const KitValue& value, void (NxActor::*set)(const KitValue&),
    void (NxActor::*move)(const KitValue&))
{
    if (m_Actor == nullptr)
        return;
    // The set call places the body at once. The move call to the same value replaces an earlier
    // move target, which would otherwise pull the body away again in the next step.
    if (m_Actor->readBodyFlag(NX_BF_KINEMATIC))
    {
        (m_Actor->*set)(value);
        (m_Actor->*move)(value);
        // The flag is true only for a kinematic target taken from the transform; a pose given
        // directly clears it.
        m_KinematicMoved = false;
        return;
    }
    // Tells interpolation that this was a jump, not motion to be smoothed.
    if (m_InterpolationNode != nullptr)
        m_InterpolationNode->teleported = 1;
    (m_Actor->*set)(value);
}

void Rigidbody::SetPosition(const Vector3f& position)
{
    Place(ToKit(position), &NxActor::setGlobalPosition, &NxActor::moveGlobalPosition);
}

void Rigidbody::SetRotation(const Quaternionf& rotation)
{
    Place(ToKit(rotation), &NxActor::setGlobalOrientationQuat, &NxActor::moveGlobalOrientationQuat);
}

void Rigidbody::MoveRotation(const Quaternionf& rotation)
{
    if (m_Actor == nullptr)
        return;
    const NxMat33 matrix = RotationMatrix(rotation);
    // Unlike SetRotation, a kinematic body only gets a target and turns towards it during the
    // step, and a dynamic one is not marked as teleported.
    if (m_Actor->readBodyFlag(NX_BF_KINEMATIC))
    {
        m_Actor->moveGlobalOrientation(matrix);
        m_KinematicMoved = false;
    }
    else
        m_Actor->setGlobalOrientation(matrix);
}

bool Rigidbody::IsSleeping() const
{
    return m_Actor != nullptr && m_Actor->isSleeping();
}

void Rigidbody::SetPoseFromTransform()
{
    const Transform* transform = TransformOf(*this);
    if (m_Actor == nullptr || transform == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    NxMat34 pose;
    pose.M = RotationMatrix(rotation);
    pose.t = ToKit(position);
    m_Actor->setGlobalPose(pose);
    // The kinematic target must match the new pose, or the next step would carry the body back to
    // an older target.
    if (m_Actor->readBodyFlag(NX_BF_KINEMATIC))
    {
        m_Actor->moveGlobalPose(pose);
        m_KinematicMoved = true;
    }
}

void Rigidbody::TransformChanged(uint32_t mask)
{
    if (m_Actor == nullptr)
        return;
    const bool kinematic = m_Actor->readBodyFlag(NX_BF_KINEMATIC);
    PhysicsManager* manager = GetPhysicsManagerPtr();
    // While the transform feed is off, an awake dynamic body ignores transform changes because the
    // simulation owns its pose. Kinematic and sleeping bodies still follow.
    if (manager != nullptr && !manager->GetTransformFeed() && !kinematic && !m_Actor->isSleeping())
        return;
    const Transform* transform = TransformOf(*this);
    if (transform == nullptr)
        return;

    // Examples: mask 0x1 gives kPosition, 0x2 kRotation, 0x3 or 0x8 kPose. A mask of 0x10 alone
    // gives kNothing and the call ends.
    enum { kNothing, kPose, kRotation, kPosition } what = kNothing;
    if ((mask & (kPositionChanged | kRotationChanged)) == (kPositionChanged | kRotationChanged) ||
        (mask & kScaleChanged) != 0)
        what = kPose;
    else if ((mask & kRotationChanged) != 0)
        what = kRotation;
    else if ((mask & kPositionChanged) != 0)
        what = kPosition;
    if (what == kNothing)
        return;

    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    NxMat34 pose;
    pose.M = RotationMatrix(rotation);
    pose.t = ToKit(position);

    if (kinematic)
    {
        // For a change animated at the physics rate the jump is skipped and only the target is
        // set, so the body travels there during the step. Any other change also places it at once.
        if ((mask & kAnimatedAtPhysicsRate) == 0)
        {
            if (what == kPose)
                m_Actor->setGlobalPose(pose);
            else if (what == kRotation)
                m_Actor->setGlobalOrientation(pose.M);
            else
                m_Actor->setGlobalPosition(pose.t);
        }
        if (what == kPose)
            m_Actor->moveGlobalPose(pose);
        else if (what == kRotation)
            m_Actor->moveGlobalOrientation(pose.M);
        else
            m_Actor->moveGlobalPosition(pose.t);
        m_KinematicMoved = true;
        return;
    }
    // Only the changed part is written, so a new position leaves the actor's own rotation as it
    // is.
    if (what == kPose)
        m_Actor->setGlobalPose(pose);
    else if (what == kRotation)
        m_Actor->setGlobalOrientation(pose.M);
    else
        m_Actor->setGlobalPosition(pose.t);
    if (m_InterpolationNode != nullptr)
        m_InterpolationNode->teleported = 1;
}

void Rigidbody::AnimatorMove(AnimatorRootMotion& motion)
{
    // Root motion is applied once; whoever takes it sets consumed.
    if (m_Actor == nullptr || motion.consumed)
        return;
    if (m_Actor->readBodyFlag(NX_BF_KINEMATIC))
    {
        // The translation is a step added to the actor's position, while the rotation is absolute
        // and replaces the old one.
        SetPosition(GetPosition() + motion.deltaPosition);
        SetRotation(motion.rotation);
        motion.consumed = true;
        return;
    }
    // Read before MoveRotation below, so both conversions, into local axes and back, use the same
    // orientation.
    const Quaternionf q = GetRotation();
    const Quaternionf inverse = Conjugate(q);
    const Vector3f v = GetVelocity();
    const float w = motion.gravityWeight;
    float delta = 0;
    if (TimeManager* time = GetTimeManagerPtr())
        delta = time->IsUsingFixedTimeStep() ? time->GetFixedDeltaTime() : time->GetDeltaTime();
    // A frame without elapsed time gives the animation no velocity.
    const float s = delta > 0 ? 1.0f / delta : 0.0f;
    // Turns the step into a velocity in the body's axes: 0.1 units in 0.02 seconds is 5 units per
    // second.
    const Vector3f a = RotateVectorByQuat(inverse, motion.deltaPosition * s);
    const Vector3f vLocal = RotateVectorByQuat(inverse, v);
    // The animation decides x and z, while y is blended by the gravity weight. With w 0.25, a body
    // speed of -4 and an animated speed of 2, y becomes -1 + 1.5 = 0.5; with w 1 the body's own
    // falling speed stays.
    const Vector3f local(a.x, w * vLocal.y + (1 - w) * a.y, a.z);
    const Vector3f gravity = GetPhysicsManagerPtr() != nullptr ? GetPhysicsManagerPtr()->GetGravity() : Vector3f(0, 0, 0);
    m_Actor->addForce(ToKit(gravity * -(1 - w)), NX_FORCE, true);
    m_Actor->setLinearVelocity(ToKit(RotateVectorByQuat(q, local)));
    MoveRotation(motion.rotation);
    motion.consumed = true;
}
