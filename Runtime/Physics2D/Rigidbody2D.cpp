#include "Runtime/Physics2D/Rigidbody2D.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Math/Rotation.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Transform/Transform.h"
#include "box2d/b2_body.h"
#include "box2d/b2_fixture.h"
#include "box2d/b2_world.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(Rigidbody2D, "Rigidbody2D")

namespace
{
    constexpr float kLargest = 1e6f;

    float Clamp(float value, float low, float high)
    {
        // NaN goes to the low end.
        if (!(value >= low))
            return low;
        return value > high ? high : value;
    }

    bool IsActiveObject(const Rigidbody2D& rigidbody)
    {
        const Nerra::GameObject* gameObject = rigidbody.GetGameObjectPtr();
        return gameObject != nullptr && gameObject->IsActive();
    }

    float ZAngle(const Quaternionf& rotation) { return QuaternionToEuler(rotation).z; }

}

void Rigidbody2D::InitializeClass()
{
    SetBodyMassRule(&Rigidbody2D::ApplyMassRule);
    if (!HasMessageRegistry())
        return;
    RegisterMessageHandler(kClassID, Messages::kOnTransformChanged,
        &MemberMessageHandler<Rigidbody2D, &Rigidbody2D::TransformChanged>, MessageIdentifier::kIntParameter);
    RegisterMessageHandler(kClassID, Messages::kOnAnimatorMoveBuiltin,
        &MemberMessageHandler<Rigidbody2D, &Rigidbody2D::ApplyRootMotion>,
        Messages::kOnAnimatorMoveBuiltin.parameterClassID);
}

void Rigidbody2D::CleanupClass() { SetBodyMassRule(nullptr); }

void Rigidbody2D::Reset()
{
    Nerra::Component::Reset();
    m_Mass = 1;
    m_LinearDrag = 0;
    m_AngularDrag = 0.05f;
    m_GravityScale = 1;
    m_FixedAngle = false;
    m_IsKinematic = false;
    m_Interpolate = kNoInterpolation;
    m_SleepingMode = kStartAwake;
    m_CollisionDetection = 0;
}

void Rigidbody2D::CheckConsistency()
{
    Nerra::Component::CheckConsistency();
    m_Mass = Clamp(m_Mass, 0.0001f, kLargest);
    m_LinearDrag = Clamp(m_LinearDrag, 0, kLargest);
    m_AngularDrag = Clamp(m_AngularDrag, 0, kLargest);
    m_GravityScale = Clamp(m_GravityScale, -kLargest, kLargest);
    if (m_Interpolate >= 3)
        m_Interpolate = kNoInterpolation;
    if (m_SleepingMode >= 3)
        m_SleepingMode = kStartAwake;
    if (m_CollisionDetection >= 2)
        m_CollisionDetection = 0;
}

// ---- The body ------------------------------------------------------------------------------------------

b2Body* Rigidbody2D::EnsureBody()
{
    if (m_Body != nullptr)
        return m_Body;
    b2World* world = GetPhysics2DWorld();
    if (world == nullptr)
        return nullptr;
    b2BodyDef definition;
    definition.type = m_IsKinematic ? b2_kinematicBody : b2_dynamicBody;
    definition.userData.pointer = reinterpret_cast<uintptr_t>(this);
    definition.bullet = m_CollisionDetection == 1;
    definition.linearDamping = m_LinearDrag;
    definition.angularDamping = m_AngularDrag;
    definition.gravityScale = m_GravityScale;
    definition.fixedRotation = m_FixedAngle;
    definition.allowSleep = m_SleepingMode != kNeverSleep;
    definition.awake = m_SleepingMode != kStartAsleep;
    definition.enabled = true;
    if (IsActiveObject(*this))
    {
        const Transform& transform = *GetGameObject().GetTransformPtr();
        const Vector3f position = transform.GetPosition();
        definition.position.Set(position.x, position.y);
        definition.angle = ZAngle(transform.GetRotation());
    }
    m_Body = world->CreateBody(&definition);
    ApplyMassRule(*m_Body);
    m_HasHistory = 0;
    if (Physics2DManager* manager = GetPhysics2DManagerPtr())
        manager->AddRigidbody2D(*this);
    return m_Body;
}

void Rigidbody2D::DestroyBody()
{
    if (m_Body == nullptr)
        return;
    b2World* world = GetPhysics2DWorld();
    if (world == nullptr)
    {
        // The body went with the world.
        m_Body = nullptr;
        if (Physics2DManager* manager = GetPhysics2DManagerPtr())
            manager->RemoveRigidbody2D(*this);
        return;
    }
    std::vector<Collider2D*> colliders;
    for (b2Fixture* fixture = m_Body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
        if (Collider2D* collider = reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer))
            if (std::find(colliders.begin(), colliders.end(), collider) == colliders.end())
                colliders.push_back(collider);
    const bool active = IsActiveObject(*this);
    for (Collider2D* collider : colliders)
    {
        if (active)
            collider->Recreate(false, this);
        else
            collider->DestroyFixtures(false);
    }
    GetCollisionListener2D().RemoveRigidbody(this);
    DestroyBodyJoints2D(*m_Body);
    world->DestroyBody(m_Body);
    m_Body = nullptr;
    if (Physics2DManager* manager = GetPhysics2DManagerPtr())
        manager->RemoveRigidbody2D(*this);
}

void Rigidbody2D::Deactivate(Nerra::DeactivateReason reason)
{
    Nerra::Component::Deactivate(reason);
    DestroyBody();
}

void Rigidbody2D::AwakeAfterLoad(int awakeMode)
{
    Nerra::Component::AwakeAfterLoad(awakeMode);
    if (m_Body == nullptr && IsActiveObject(*this))
        EnsureBody();
    if ((awakeMode & (0x1 | 0x4)) == 0)
    {
        SetMass(m_Mass);
        m_LinearDrag = Clamp(m_LinearDrag, 0, kLargest);
        if (m_Body != nullptr)
            m_Body->SetLinearDamping(m_LinearDrag);
        m_AngularDrag = Clamp(m_AngularDrag, 0, kLargest);
        if (m_Body != nullptr && !m_AngularVelocityPending)
            m_Body->SetAngularDamping(m_AngularDrag);
        SetGravityScale(m_GravityScale);
        SetIsKinematic(m_IsKinematic);
        if (m_Body != nullptr)
        {
            SetFixedRotation2D(*m_Body, m_FixedAngle);
            m_Body->SetBullet(m_CollisionDetection == 1);
        }
        m_HasHistory = 0;
        SetSleepingMode(m_SleepingMode);
    }
    if (awakeMode & 0x4)
        RecreateColliders();
}

void Rigidbody2D::RecreateColliders()
{
    Nerra::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    std::vector<Nerra::Component*> components;
    CollectComponentsInChildren(*gameObject, false, ClassID::Collider2D, components);
    for (Nerra::Component* component : components)
    {
        Collider2D& collider = *static_cast<Collider2D*>(component);
        if (collider.GetEnabled())
            collider.Recreate(false, nullptr);
    }
}

// ---- The mass rule -------------------------------------------------------------------------------------

void Rigidbody2D::ApplyMassRule(b2Body& body)
{
    Rigidbody2D* rigidbody = reinterpret_cast<Rigidbody2D*>(body.GetUserData().pointer);
    // Static and kinematic bodies have no mass; bodies of no rigidbody keep Box2D's rule.
    if (rigidbody == nullptr || body.GetType() != b2_dynamicBody)
        return;
    float mass = 0;
    float inertia = 0;
    b2Vec2 weighted(0, 0);
    for (b2Fixture* fixture = body.GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
    {
        if (fixture->GetDensity() == 0)
            continue;
        const Collider2D* collider = reinterpret_cast<const Collider2D*>(fixture->GetUserData().pointer);
        if (collider != nullptr && collider->GetIsTrigger())
            continue;
        b2MassData data;
        fixture->GetMassData(&data);
        mass += data.mass;
        weighted += data.mass * data.center;
        inertia += data.I;
    }
    b2Vec2 centre(0, 0);
    if (mass > 0)
        centre = (1.0f / mass) * weighted;
    else
        mass = 1;
    b2MassData result;
    result.mass = rigidbody->m_Mass;
    result.center = centre;
    float centralInertia;
    if (rigidbody->m_FixedAngle)
        centralInertia = 0;
    else if (inertia > 0)
        centralInertia = (inertia - mass * b2Dot(centre, centre)) * (rigidbody->m_Mass / mass);
    else
        centralInertia = 1;
    // Box2D takes the inertia about the body origin.
    result.I = rigidbody->m_FixedAngle ? 0.0f : centralInertia + result.mass * b2Dot(centre, centre);
    // Box2D takes the centre's share off again and aborts unless something positive is left: far from the
    // origin the float sum can lose the central inertia.
    if (!rigidbody->m_FixedAngle && std::isfinite(result.I))
        while (result.I - result.mass * b2Dot(centre, centre) <= 0)
            result.I = std::nextafter(result.I, FLT_MAX);
    body.SetMassData(&result);
}

// ---- Setters and getters -------------------------------------------------------------------------------

void Rigidbody2D::SetMass(float mass)
{
    m_Mass = Clamp(mass, 0.0001f, kLargest);
    if (m_Body != nullptr)
        ApplyMassRule(*m_Body);
}

void Rigidbody2D::SetGravityScale(float scale)
{
    m_GravityScale = Clamp(scale, -kLargest, kLargest);
    if (m_Body == nullptr)
        return;
    m_Body->SetGravityScale(m_GravityScale);
    if (m_GravityScale != 0)
        m_Body->SetAwake(true);
}

void Rigidbody2D::SetIsKinematic(bool kinematic)
{
    m_IsKinematic = kinematic;
    if (m_Body == nullptr)
        return;
    SetBodyType2D(*m_Body, kinematic ? b2_kinematicBody : b2_dynamicBody);
    m_Body->SetAwake(true);
    if (!kinematic)
        return;
    if (m_AngularVelocityPending)
    {
        m_PendingAngularVelocity = 0;
        return;
    }
    m_Body->SetLinearVelocity(b2Vec2(0, 0));
    m_Body->SetAngularVelocity(0);
}

void Rigidbody2D::SetSleepingMode(uint8_t mode)
{
    m_SleepingMode = mode;
    if (m_Body == nullptr)
        return;
    m_Body->SetSleepingAllowed(mode != kNeverSleep);
    if (mode == kNeverSleep)
        m_Body->SetAwake(true);
}

Vector3f Rigidbody2D::GetPosition() const
{
    Vector3f position = GetGameObject().GetTransformPtr()->GetPosition();
    if (m_Body != nullptr)
    {
        position.x = m_Body->GetPosition().x;
        position.y = m_Body->GetPosition().y;
    }
    return position;
}

Quaternionf Rigidbody2D::GetRotation() const
{
    if (m_Body != nullptr)
        return AxisAngleToQuaternion(Vector3f(0, 0, 1), m_Body->GetAngle());
    return GetGameObject().GetTransformPtr()->GetRotation();
}

Vector2f Rigidbody2D::GetVelocity() const
{
    if (m_Body == nullptr)
        return Vector2f(0, 0);
    const b2Vec2 velocity = m_Body->GetLinearVelocity();
    return Vector2f(velocity.x, velocity.y);
}

float Rigidbody2D::GetAngularVelocity() const
{
    if (m_Body == nullptr)
        return 0;
    return (m_AngularVelocityPending ? m_PendingAngularVelocity : m_Body->GetAngularVelocity()) * 57.29578f;
}

bool Rigidbody2D::IsSleeping() const { return m_Body != nullptr && !m_Body->IsAwake(); }

bool Rigidbody2D::IsBodyActive() const { return m_Body != nullptr && m_Body->IsEnabled(); }

void Rigidbody2D::ApplyCentralForce(const Vector2f& force)
{
    if (m_Body == nullptr || m_Body->GetType() != b2_dynamicBody)
        return;
    m_Body->ApplyForceToCenter(b2Vec2(force.x, force.y), true);
}

void Rigidbody2D::SteerToAngle(float angle)
{
    if (m_Body == nullptr)
        return;
    const TimeManager* time = GetTimeManagerPtr();
    const float fixedDelta = time != nullptr ? time->GetFixedDeltaTime() : 0.02f;
    const float turn = angle - m_Body->GetAngle();
    const float omega = std::atan2(std::sin(turn), std::cos(turn)) / fixedDelta;
    if (!m_AngularVelocityPending)
        m_PendingAngularVelocity = m_Body->GetAngularVelocity();
    if (m_Body->GetType() != b2_staticBody)
    {
        if (omega != 0)
            m_Body->SetAwake(true);
        m_Body->SetAngularVelocity(omega);
    }
    m_Body->SetAngularDamping(0);
    m_AngularVelocityPending = 1;
}

void Rigidbody2D::EndRotationMove()
{
    if (!m_AngularVelocityPending || m_Body == nullptr)
        return;
    m_AngularVelocityPending = 0;
    if (m_Body->GetType() != b2_staticBody)
    {
        if (m_PendingAngularVelocity != 0)
            m_Body->SetAwake(true);
        m_Body->SetAngularVelocity(m_PendingAngularVelocity);
    }
    m_Body->SetAngularDamping(m_AngularDrag);
}

void Rigidbody2D::RecordHistory()
{
    m_PreviousPosition = GetPosition();
    m_PreviousRotation = GetRotation();
    m_HasHistory = 1;
}

void Rigidbody2D::ResetNonFinitePose()
{
    if (m_Body == nullptr)
        return;
    m_Body->SetTransform(b2Vec2(0, 0), 0);
    if (m_Body->GetType() != b2_staticBody)
    {
        m_Body->SetLinearVelocity(b2Vec2(0, 0));
        m_Body->SetAngularVelocity(0);
    }
    ReCreateBodyJoints2D(*m_Body);
}

// ---- Messages ------------------------------------------------------------------------------------------

void Rigidbody2D::TransformChanged(MessageData& data)
{
    if (m_Body == nullptr)
        return;
    Physics2DManager* manager = GetPhysics2DManagerPtr();
    const bool messagesEnabled = manager == nullptr || manager->GetTransformMessagesEnabled();
    if (!messagesEnabled)
    {
        // The manager is writing: this rigidbody's own write, or a body that writes its own pose.
        if (m_WritingTransform)
            return;
        if (m_Body->GetType() == b2_dynamicBody && m_Body->IsAwake())
            return;
    }
    const int mask = int(data.data);
    if ((mask & 0x20) && manager != nullptr)
        manager->AddRigidbody2D(*this);

    const Transform& transform = *GetGameObject().GetTransformPtr();
    const bool positionChanged = (mask & 0x1) != 0;
    const bool rotationChanged = (mask & 0x2) != 0;
    if (positionChanged || rotationChanged)
    {
        const Vector3f position = transform.GetPosition();
        bool teleport = positionChanged;
        if (teleport && m_HasHistory && m_Interpolate == kInterpolate &&
            std::fabs(position.x - m_LastWrittenPosition.x) <= 0.0001f &&
            std::fabs(position.y - m_LastWrittenPosition.y) <= 0.0001f)
            teleport = false;
        b2Vec2 origin = m_Body->GetPosition();
        float angle = m_Body->GetAngle();
        if (positionChanged)
            origin.Set(position.x, position.y);
        if (rotationChanged)
            angle = ZAngle(transform.GetRotation());
        if (rotationChanged || teleport)
        {
            m_Body->SetTransform(origin, angle);
            m_Body->SetAwake(true);
        }
        if (messagesEnabled)
        {
            if (teleport)
                m_HasHistory = 0;
            if (rotationChanged)
                EndRotationMove();
        }
    }
    else if ((mask & 0x8) == 0)
        return;
    if (m_Body != nullptr)
        ReCreateBodyJoints2D(*m_Body);
}

void Rigidbody2D::ApplyRootMotion(MessageData& data)
{
    AnimatorRootMotion* motion = reinterpret_cast<AnimatorRootMotion*>(data.data);
    if (m_Body == nullptr || motion == nullptr || motion->consumed)
        return;
    const float angle = ZAngle(motion->rotation);
    if (m_Body->GetType() == b2_kinematicBody)
    {
        const b2Vec2 origin = m_Body->GetPosition();
        m_Body->SetTransform(b2Vec2(origin.x + motion->deltaPosition.x, origin.y + motion->deltaPosition.y), angle);
    }
    else if (m_Body->GetType() == b2_dynamicBody)
    {
        const TimeManager* time = GetTimeManagerPtr();
        const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0;
        const float inverse = deltaTime > 0 ? 1.0f / deltaTime : 0;
        const Vector3f a = motion->deltaPosition * inverse;
        const b2Vec2 current = m_Body->GetLinearVelocity();
        const Vector3f c(current.x, current.y, 0);
        const Vector3f u = RotateVectorByQuat(GetGameObject().GetTransformPtr()->GetRotation(), Vector3f(0, 1, 0));
        const float w = motion->gravityWeight;
        const float ua = Dot(u, a);
        const Vector3f v = a - u * ua + u * ((1 - w) * ua + w * Dot(u, c));
        if (m_GravityScale > 0)
        {
            const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
            const Vector2f gravity = settings != nullptr ? settings->m_Gravity : Vector2f(0, -9.81f);
            const float share = -(1 - w) * m_GravityScale * m_Mass;
            ApplyCentralForce(Vector2f(share * gravity.x, share * gravity.y));
        }
        if (v.x != 0 || v.y != 0)
            m_Body->SetAwake(true);
        m_Body->SetLinearVelocity(b2Vec2(v.x, v.y));
        SteerToAngle(angle);
    }
    m_Body->SetAwake(true);
    motion->consumed = true;
}
