/*
 * Drives a kit capsule controller that is moved by explicit displacements rather than by forces.
 * Create fills a descriptor from the fields and takes the controller's first shape as the
 * collider's own; a null m_Controller means there is none, and the other methods test for that.
 * Move lets the kit slide the capsule, then sends the hits queued by the shared report, and last
 * writes the new place back to the transform. Root motion from the animator enters through a
 * message, gains gravity and ends in the same Move.
 */
#include "Runtime/Physics/CharacterController.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Physics/ControllerManagerHolder.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Log.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(CharacterController, "CharacterController")

namespace
{
    // One factory serves all controllers. While it is null, hit messages are still sent but carry
    // a null managed object.
    ManagedControllerHitFactory s_HitFactory = nullptr;

    Vector3f ToVector(const NxExtendedVec3& v) { return Vector3f(float(v.x), float(v.y), float(v.z)); }
    Vector3f ToVector(const NxVec3& v) { return Vector3f(v.x, v.y, v.z); }
}

void SetManagedControllerHitFactory(ManagedControllerHitFactory factory) { s_HitFactory = factory; }
ManagedControllerHitFactory GetManagedControllerHitFactory() { return s_HitFactory; }

// ---- ControllerHitReport ---------------------------------------------------------------------------------

ControllerHitReport& GetControllerHitReport()
{
    // All controllers share this one report, so its queue has to be emptied after each move,
    // before another controller's hits are added.
    static ControllerHitReport s_Report;
    return s_Report;
}

NxControllerAction ControllerHitReport::onShapeHit(const NxControllerShapeHit& hit)
{
    const CharacterController* controller =
        hit.controller != nullptr ? static_cast<const CharacterController*>(hit.controller->userData) : nullptr;
    Nerra::GameObject* gameObject = controller != nullptr ? controller->GetGameObjectPtr() : nullptr;
    // Hits are recorded only if some component listens, which spares the queue and the later
    // message round for objects without a handler.
    if (gameObject == nullptr || !gameObject->AnyComponentHandles(Messages::kOnControllerColliderHit))
        return NX_ACTION_NONE;
    ControllerHit record;
    record.collider = hit.shape != nullptr ? static_cast<Collider*>(hit.shape->userData) : nullptr;
    record.point = ToVector(hit.worldPos);
    record.normal = ToVector(hit.worldNormal);
    record.moveDirection = ToVector(hit.dir);
    record.moveLength = hit.length;
    // The kit calls this in the middle of its move. Queuing the hit keeps handlers, which may
    // destroy or move things, from running until the kit has returned.
    m_Hits.push_back(record);
    return NX_ACTION_NONE;
}

NxControllerAction ControllerHitReport::onControllerHit(const NxControllersHit&) { return NX_ACTION_NONE; }

void ControllerHitReport::TakeHits(std::vector<ControllerHit>& out)
{
    // Clearing before the swap leaves the report empty whatever the caller's vector held.
    out.clear();
    out.swap(m_Hits);
}

// ---- CharacterController ---------------------------------------------------------------------------------

CharacterController::CharacterController(MemoryLabel label)
    : Collider(label), m_Controller(nullptr), m_MinMoveDistance(0), m_SkinWidth(0.08f), m_SlopeLimit(45),
      m_StepOffset(0.3f), m_Height(2), m_Radius(0.3f), m_Center(0, 0, 0), m_DetectCollisions(true),
      m_VerticalSpeed(0), m_Velocity(0, 0, 0), m_CollisionFlags(0)
{
}

CharacterController::~CharacterController()
{
    // Naming the class makes it plain that no override in a derived class can run from the
    // destructor.
    CharacterController::DetachFromRigidbody();
}

void CharacterController::InitializeClass()
{
    if (!HasMessageRegistry())
        return;
    RegisterMessageHandler(kClassID, Messages::kOnAnimatorMoveBuiltin,
        &MemberMessageHandler<CharacterController, &CharacterController::OnAnimatorMoveBuiltin>,
        Messages::kOnAnimatorMoveBuiltin.parameterClassID);
}

void CharacterController::OnAnimatorMoveBuiltin(MessageData& data)
{
    // The message carries the motion's address as an integer, with 0 for none. The handler works
    // on the sender's own struct, so the consumed flag reaches it directly.
    if (data.data != 0)
        ApplyBuiltinAnimatorMove(*reinterpret_cast<AnimatorRootMotion*>(data.data));
}

void CharacterController::Reset()
{
    Collider::Reset();
    m_MinMoveDistance = 0;
    m_SkinWidth = 0.08f;
    m_SlopeLimit = 45;
    m_StepOffset = 0.3f;
    m_Height = 2;
    m_Radius = 0.3f;
    m_Center = Vector3f(0, 0, 0);
}

void CharacterController::ResetToContextDefaults()
{
    Collider::ResetToContextDefaults();
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && GetGameObjectLocalBounds(GetGameObject(), bounds))
    {
        const Vector3f& c = bounds.m_Center;
        const Vector3f& e = bounds.m_Extent;
        // The center is not changed here, so sizes are measured from the object's origin to the
        // far side of the bounds. A bounds center of (0, 0.5, 0) with extents (0.3, 0.5, 0.2)
        // gives radius 0.3 and height 2.
        SetRadius(std::max(c.x + e.x, c.z + e.z));
        SetHeight(2 * (c.y + e.y));
    }
    else
    {
        SetRadius(0.5f);
        SetHeight(2);
    }
}

void CharacterController::AwakeAfterLoad(int awakeMode)
{
    const Nerra::GameObject* gameObject = GetGameObjectPtr();
    // Create replaces an existing controller, so newly loaded values take effect on a repeated
    // awake too.
    if (gameObject != nullptr && gameObject->IsActive())
        Create(nullptr);
    Collider::AwakeAfterLoad(awakeMode);
}

void CharacterController::GetGlobalExtents(float& radius, float& height) const
{
    const Vector3f s = GetTransform().GetLossyScale();
    const float q = std::max(std::fabs(s.x), std::fabs(s.z));
    radius = std::max(1e-5f, m_Radius * q);
    // The total height less both end caps: at scale 1 the constructor's height 2 and radius 0.3
    // leave 1.4 between the sphere centres.
    height = std::max(1e-5f, std::max(1e-5f, std::fabs(m_Height * s.y)) - 2 * m_Radius * q);
}

NxExtendedVec3 CharacterController::KitPosition() const
{
    const Vector3f p = GetTransform().TransformPoint(m_Center);
    return NxExtendedVec3(p.x, p.y, p.z);
}

void CharacterController::FillDescriptor(NxCapsuleControllerDesc& desc) const
{
    desc.position = KitPosition();
    // Up is the world's Y, so the capsule stays upright however the transform is turned.
    desc.upDirection = NX_Y;
    // The kit expects the cosine of the steepest walkable slope: 45 degrees becomes about 0.707.
    // Angles beyond 90 degrees would turn negative and are held at 0.
    desc.slopeLimit = std::max(0.0f, std::cos(m_SlopeLimit / 360.0f * 2.0f * 3.1415927f));
    desc.skinWidth = m_SkinWidth;
    desc.stepOffset = m_StepOffset;
    desc.callback = &GetControllerHitReport();
    desc.interactionFlag = NXIF_INTERACTION_USE_FILTER;
    // This pointer is how onShapeHit finds its way back from the kit's controller to the
    // component.
    desc.userData = const_cast<CharacterController*>(this);
    GetGlobalExtents(desc.radius, desc.height);
    desc.climbingMode = CLIMB_CONSTRAINED;
}

void CharacterController::Create(const Rigidbody*)
{
    NxCapsuleControllerDesc desc;
    FillDescriptor(desc);
    NxControllerManager* manager = GetControllerManager();
    if (m_Controller != nullptr)
    {
        if (manager != nullptr)
            manager->releaseController(*m_Controller);
        // The shape belonged to the released controller's actor, so both pointers must go
        // together. This happens before the scene check, so a failed rebuild leaves no stale
        // pointers.
        m_Controller = nullptr;
        m_Shape = nullptr;
    }
    NxScene* scene = GetDynamicsScene();
    // Without the kit there is nothing to make; its start-up said so.
    if (manager == nullptr || scene == nullptr)
        return;
    m_Controller = static_cast<NxCapsuleController*>(manager->createController(scene, desc));
    NxActor* actor = m_Controller != nullptr ? m_Controller->getActor() : nullptr;
    // A controller without a shape is of no use as a collider; it is given back and the component
    // stays in the same state as before any creation.
    if (actor == nullptr || actor->getNbShapes() == 0)
    {
        if (m_Controller != nullptr)
            manager->releaseController(*m_Controller);
        m_Controller = nullptr;
        ErrorStringObject("Could not create the character controller. Check its radius, height, skin width and "
                          "step offset.",
            GetInstanceID());
        return;
    }
    m_Shape = actor->getShapes()[0];
    m_Shape->userData = this;
    // The collision group is the object's layer, which matches the layer mask that Move hands to
    // the kit.
    m_Shape->setGroup(NxCollisionGroup(GetGameObject().GetLayer()));
    m_Controller->setCollision(m_DetectCollisions);
}

void CharacterController::DetachFromRigidbody()
{
    if (m_Controller == nullptr)
        return;
    // After the kit's clean-up the manager took its controllers with it.
    if (NxControllerManager* manager = GetControllerManager())
        manager->releaseController(*m_Controller);
    m_Controller = nullptr;
    m_Shape = nullptr;
}

void CharacterController::SetIsTrigger(bool trigger)
{
    if (trigger)
        ErrorStringObject("A Character Controller cannot be a trigger.", GetInstanceID());
    // The flag stays false whatever was asked, so a request for a trigger only logs an error.
    m_IsTrigger = false;
}

AABB CharacterController::GetBounds()
{
    if (m_Controller == nullptr)
        return Collider::GetBounds();
    float r, h;
    GetGlobalExtents(r, h);
    const Vector3f c = GetTransform().TransformPoint(m_Center);
    // Half the inner height plus one cap gives the upright half size: 1.4 / 2 + 0.3 = 1.
    return AABB(c, Vector3f(r, h / 2 + r, r));
}

bool CharacterController::ScaleChanged()
{
    if (m_Controller == nullptr)
        return false;
    float r, h;
    GetGlobalExtents(r, h);
    // Both values are pushed together because the inner height depends on the radius as well;
    // SetRadius and SetHeight rely on this, and on the null test above.
    m_Controller->setRadius(r);
    m_Controller->setHeight(h);
    return true;
}

void CharacterController::TransformChanged(uint32_t mask)
{
    if (m_Controller == nullptr)
        return;
    // Rotation is not handled, since the capsule stays upright.
    if (mask & kScaleChanged)
        ScaleChanged();
    if (mask & kPositionChanged)
    {
        m_Controller->setPosition(KitPosition());
        // Being placed from outside ends a fall, so the speed gathered so far is dropped.
        m_VerticalSpeed = 0;
    }
}

void CharacterController::SetRadius(float radius)
{
    m_Radius = radius;
    ScaleChanged();
}

void CharacterController::SetHeight(float height)
{
    m_Height = height;
    ScaleChanged();
}

uint32_t CharacterController::Move(const Vector3f& displacement)
{
    if (m_Controller == nullptr)
        return 0;
    const NxExtendedVec3 before = m_Controller->getDebugPosition();
    // The kit caches nearby geometry between moves and does not notice changes to it by itself.
    m_Controller->reportSceneChanged();
    const PhysicsManager* physics = GetPhysicsManagerPtr();
    // Without a physics manager every group collides.
    const NxU32 groups = physics != nullptr ? physics->GetLayerCollisionMask(GetGameObject().GetLayer()) : 0xFFFFFFFFu;
    NxU32 flags = 0;
    m_Controller->move(NxVec3(displacement.x, displacement.y, displacement.z), groups, m_MinMoveDistance, flags, 1.0f,
        nullptr);

    // The queue is emptied first: a move made by a hit handler starts with none of this move's hits.
    const bool disallowed = GetDisallowImmediateDestroy();
    // Handlers may ask to destroy objects while this loop still uses the controller and the hits.
    // The old setting is kept and restored, so that a move nested in a handler does not lift the
    // ban for the outer one.
    SetDisallowImmediateDestroy(true);
    std::vector<ControllerHit> hits;
    GetControllerHitReport().TakeHits(hits);
    for (const ControllerHit& hit : hits)
    {
        MonoObject* managed = s_HitFactory != nullptr ? s_HitFactory(*this, hit) : nullptr;
        MessageData data(Messages::kOnControllerColliderHit.parameterClassID, 0, managed);
        SendMessage(Messages::kOnControllerColliderHit, data);
        // A handler that disabled the controller or deactivated its object ends the move here.
        if (m_Controller == nullptr)
        {
            SetDisallowImmediateDestroy(disallowed);
            return flags;
        }
    }
    SetDisallowImmediateDestroy(disallowed);

    m_CollisionFlags = flags;
    // Landing stops the fall, so the next one starts from 0; an upward speed is left alone.
    if ((flags & NXCC_COLLISION_DOWN) && m_VerticalSpeed < 0)
        m_VerticalSpeed = 0;
    const Vector3f after = ToVector(m_Controller->getFilteredPosition());
    const TimeManager* time = GetTimeManagerPtr();
    const float inverseDeltaTime = time != nullptr ? time->GetActiveTime().inverseDeltaTime : 0;
    // Speed comes from the distance really covered, not the one asked for: 0.1 units at an inverse
    // delta time of 50 give 5 a second.
    m_Velocity = (after - ToVector(before)) * inverseDeltaTime;

    // The controller already stands there: its own transform handling must not place it again.
    const int message = Messages::kOnTransformChanged.messageID;
    const bool handled = HasMessageRegistry() && GetMessageHandler().HasMessageCallback(kClassID, message);
    // With the message left on, TransformChanged would also zero m_VerticalSpeed after each move
    // and a fall could never gather speed. The switch is for the whole class, so it must be turned
    // back on right after the transform has moved.
    if (handled)
        GetMessageHandler().SetMessageSupported(kClassID, message, false);
    // The reverse of KitPosition: the transform is shifted until its local center lies on the
    // kit's position.
    GetTransform().MovePointOnto(after, m_Center);
    if (handled)
        GetMessageHandler().SetMessageSupported(kClassID, message, true);
    return flags;
}

bool CharacterController::ApplyBuiltinAnimatorMove(AnimatorRootMotion& motion)
{
    if (!m_Enabled)
        return false;
    const TimeManager* time = GetTimeManagerPtr();
    const float dt = time != nullptr ? time->GetDeltaTime() : 0;
    const PhysicsManager* physics = GetPhysicsManagerPtr();
    const Vector3f gravity = physics != nullptr ? physics->GetGravity() : Vector3f(0, 0, 0);
    // Gravity builds up before the move, as Move may reset it on landing. With gravity -9.81 and
    // dt 0.02 each call adds -0.1962, and it does so even at weight 0.
    m_VerticalSpeed += gravity.y * dt;
    const float w = std::clamp(motion.gravityWeight, 0.0f, 1.0f);
    Vector3f step = motion.deltaPosition;
    // The weight blends falling with the clip's own vertical motion: 1 means gravity alone, 0 the
    // animation alone. A first frame at weight 1 with the numbers above drops 0.0039 units.
    step.y = (dt * m_VerticalSpeed) * w + motion.deltaPosition.y * (1 - w);
    Move(step);
    GetTransform().SetRotationUnnormalized(motion.rotation);
    // Set only when the motion was applied; a disabled controller returns earlier and leaves the
    // flag as it was.
    motion.consumed = true;
    return true;
}
