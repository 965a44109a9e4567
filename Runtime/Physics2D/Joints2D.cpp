// The 2D joint bases and the five kinds.
#include "Runtime/Physics2D/Joints2D.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "box2d/b2_body.h"
#include "box2d/b2_distance_joint.h"
#include "box2d/b2_joint.h"
#include "box2d/b2_prismatic_joint.h"
#include "box2d/b2_revolute_joint.h"
#include "box2d/b2_wheel_joint.h"
#include "box2d/b2_world.h"

// Turns the settings of the 2D joint components into Box2D joints and keeps each world joint in
// step with its component. Enabling, loading and anchor changes lead to ReCreate, which destroys
// the old joint and, when the component is enabled and active, calls the kind's Create. Create
// tests CanCreate, fills a Box2D definition and passes it to CreateJoint, which adds the bodies
// and shared fields and stores the result in m_Joint. Creation can be refused at several points,
// so a null m_Joint is a normal state that later calls test for. Springs are set after creation,
// because their stiffness depends on the masses of the joined bodies.
NERRA_IMPLEMENT_OBJECT_TRANSFERS(Joint2D, "Joint2D")
NERRA_IMPLEMENT_OBJECT_TRANSFERS(AnchoredJoint2D, "AnchoredJoint2D")
NERRA_IMPLEMENT_OBJECT_TRANSFERS(DistanceJoint2D, "DistanceJoint2D")
NERRA_IMPLEMENT_OBJECT_TRANSFERS(HingeJoint2D, "HingeJoint2D")
NERRA_IMPLEMENT_OBJECT_TRANSFERS(SliderJoint2D, "SliderJoint2D")
NERRA_IMPLEMENT_OBJECT_TRANSFERS(SpringJoint2D, "SpringJoint2D")
NERRA_IMPLEMENT_OBJECT_TRANSFERS(WheelJoint2D, "WheelJoint2D")

namespace
{
    constexpr float kDegreesToRadians = 0.017453292f;
    constexpr float kLargest = 1e6f;

    // The negated comparison also catches NaN, which fails every comparison and so becomes the low
    // bound: with bounds 0.005 and 1e6, NaN gives 0.005 and infinity gives 1e6.
    float Clamp(float value, float low, float high)
    {
        if (!(value >= low))
            return low;
        return value > high ? high : value;
    }

    // The speed keeps its sign, which gives the motor's direction; the force is a magnitude and is
    // held at 0 or above.
    void ClampMotor(JointMotor2D& motor)
    {
        motor.m_MotorSpeed = Clamp(motor.m_MotorSpeed, -kLargest, kLargest);
        motor.m_MaximumMotorForce = Clamp(motor.m_MaximumMotorForce, 0, kLargest);
    }

    bool IsFinite(const Vector2f& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

    Rigidbody2D* RigidbodyOn(const Nerra::GameObject& gameObject)
    {
        return static_cast<Rigidbody2D*>(gameObject.GetComponentExact(ClassID::Rigidbody2D));
    }

    // A null component, or one without a game object, counts as inactive.
    bool ObjectActive(const Nerra::Component* component)
    {
        const Nerra::GameObject* gameObject = component != nullptr ? component->GetGameObjectPtr() : nullptr;
        return gameObject != nullptr && gameObject->IsActive();
    }

    template<class Action>
    void ForEachJoint(b2Body& body, Action action)
    {
        std::vector<Joint2D*> joints;
        // Joints whose user data is 0 belong to no component and are skipped. The search keeps a
        // component from being acted on twice.
        for (b2JointEdge* edge = body.GetJointList(); edge != nullptr; edge = edge->next)
            if (Joint2D* joint = reinterpret_cast<Joint2D*>(edge->joint->GetUserData().pointer))
                if (std::find(joints.begin(), joints.end(), joint) == joints.end())
                    joints.push_back(joint);
        for (Joint2D* joint : joints)
            action(*joint);
    }

    // The spring of a frequency and damping ratio over the two bodies' masses.
    void LinearSpring(float& stiffness, float& damping, float frequency, float dampingRatio, b2Joint& joint)
    {
        // Box2D derives both values from the effective mass of the pair. Two bodies of mass 2 have
        // an effective mass of 1, so frequency 1 and damping ratio 0.5 give a stiffness of about
        // 39.5 and a damping of about 6.28.
        b2LinearStiffness(stiffness, damping, frequency, dampingRatio, joint.GetBodyA(), joint.GetBodyB());
    }
}

void ReCreateBodyJoints2D(b2Body& body)
{
    ForEachJoint(body, [](Joint2D& joint) { joint.ReCreate(); });
}

// Box2D frees a body's joints together with the body, so calling this before the body is destroyed
// lets each component clear m_Joint while its joint still exists.
void DestroyBodyJoints2D(b2Body& body)
{
    ForEachJoint(body, [](Joint2D& joint) { joint.Destroy(false); });
}

// ---- Joint2D -------------------------------------------------------------------------------------------

bool Joint2D::IsActiveInHierarchy() const { return ObjectActive(this); }

// Mode 0 rebuilds even a live joint, so that loaded settings reach the world; with only bit 4 set,
// a live joint is left as it is.
void Joint2D::AwakeAfterLoad(int awakeMode)
{
    Behaviour::AwakeAfterLoad(awakeMode);
    // Made from code, the second reset took away the joint that attaching made: it is made again.
    if (awakeMode == 0 || ((awakeMode & 0x4) != 0 && m_Joint == nullptr))
        ReCreate();
}

void Joint2D::Reset()
{
    Behaviour::Reset();
    // Goes through the virtual Destroy, so a hinge or slider also drops its saved angle. No joint
    // is made here; the component stays without one until the next ReCreate.
    Destroy(false);
    m_ConnectedRigidBody = nullptr;
    m_CollideConnected = false;
}

void Joint2D::Deactivate(Nerra::DeactivateReason reason)
{
    // Passing false drops the saved reference angle, so an object activated again in another pose
    // takes its rest angle from that pose.
    Destroy(false);
    Behaviour::Deactivate(reason);
}

void Joint2D::AddToManager() { ReCreate(); }

void Joint2D::RemoveFromManager() { Destroy(false); }

void Joint2D::ReCreate()
{
    // Must come before Create: CreateJoint overwrites m_Joint without destroying what it held, and
    // the old joint would stay in the world. Passing true lets a hinge or slider carry its rest
    // angle over to the new joint.
    Destroy(true);
    if (IsActiveInHierarchy() && GetEnabled())
        Create();
}

void Joint2D::Destroy(bool)
{
    if (m_Joint == nullptr)
        return;
    // Without a world the joint went with it.
    if (b2World* world = GetPhysics2DWorld())
        world->DestroyJoint(m_Joint);
    // Cleared even when there is no world, as the pointer would otherwise refer to a joint that is
    // gone. A second Destroy then returns early.
    m_Joint = nullptr;
}

Rigidbody2D* Joint2D::GetConnectedRigidbody() const { return m_ConnectedRigidBody; }

b2Body* Joint2D::GetOwnBody()
{
    Nerra::GameObject* gameObject = GetGameObjectPtr();
    Rigidbody2D* rigidbody = gameObject != nullptr ? RigidbodyOn(*gameObject) : nullptr;
    return rigidbody != nullptr ? rigidbody->EnsureBody() : nullptr;
}

b2Body* Joint2D::GetConnectedBody()
{
    if (Rigidbody2D* connected = m_ConnectedRigidBody)
        return connected->EnsureBody();
    return GetPhysics2DGroundBody();
}

// Having no connected rigidbody is accepted, since the ground body takes its place. The
// component's own enabled flag is not tested here but in ReCreate.
bool Joint2D::CanCreate() const
{
    if (!IsActiveInHierarchy() || GetPhysics2DWorld() == nullptr)
        return false;
    const Rigidbody2D* connected = m_ConnectedRigidBody;
    return connected == nullptr || ObjectActive(connected);
}

// Each early return leaves m_Joint as it was, which is null when called by way of ReCreate. A
// missing world or connected body is passed over silently, while a missing own rigidbody and a
// joint to itself are reported.
void Joint2D::CreateJoint(b2JointDef& definition)
{
    if (!IsActiveInHierarchy())
        return;
    b2World* world = GetPhysics2DWorld();
    b2Body* own = GetOwnBody();
    b2Body* connected = GetConnectedBody();
    if (world == nullptr || connected == nullptr)
        return;
    if (own == nullptr)
    {
        // A joint needs a rigidbody beside it.
        ErrorStringObject(FormatString("Cannot create 2D joint on '%s' as it has no Rigidbody2D.\n",
                              GetGameObject().GetName()),
            GetInstanceID());
        return;
    }
    // Box2D asserts that a joint's two bodies differ. This happens when the connected rigidbody is
    // the one beside the joint.
    if (own == connected)
    {
        ReportMessage(FormatString("Cannot create 2D joint on '%s' as it connects to itself.\n",
                          GetGameObject().GetName()).c_str(),
            0, __FILE__, __LINE__, kWarning, GetInstanceID());
        return;
    }
    definition.bodyA = own;
    definition.bodyB = connected;
    // When false, Box2D keeps the two joined bodies from colliding with each other.
    definition.collideConnected = m_CollideConnected;
    // ForEachJoint casts this value back to Joint2D, so it must be the address of the Joint2D base
    // and nothing else.
    definition.userData.pointer = reinterpret_cast<uintptr_t>(this);
    // Box2D copies what it needs from the definition, so the caller's local one may go out of
    // scope afterwards.
    m_Joint = world->CreateJoint(&definition);
}

// ---- AnchoredJoint2D -----------------------------------------------------------------------------------

void AnchoredJoint2D::CheckConsistency()
{
    Joint2D::CheckConsistency();
    // One bad coordinate resets the whole anchor: (NaN, 3) becomes (0, 0), not (0, 3).
    if (!IsFinite(m_Anchor))
        m_Anchor = Vector2f(0, 0);
    if (!IsFinite(m_ConnectedAnchor))
        m_ConnectedAnchor = Vector2f(0, 0);
}

void AnchoredJoint2D::Reset()
{
    Joint2D::Reset();
    m_Anchor = Vector2f(0, 0);
    m_ConnectedAnchor = Vector2f(0, 0);
}

void AnchoredJoint2D::SetAnchor(const Vector2f& anchor)
{
    // Stored even without a joint, for the next Create to read. A live joint has to be made again
    // because Box2D offers no setter for its local anchors.
    m_Anchor = anchor;
    if (m_Joint != nullptr)
        ReCreate();
}

void AnchoredJoint2D::SetConnectedAnchor(const Vector2f& anchor)
{
    m_ConnectedAnchor = anchor;
    if (m_Joint != nullptr)
        ReCreate();
}

// Box2D bodies carry no scale, so it is multiplied in here: anchor (1, 0.5) under scale (2, 2)
// becomes (2, 1), and a negative scale mirrors the anchor. Without a connected rigidbody the
// connected anchor is passed on unscaled.
void AnchoredJoint2D::MapAnchors(b2Vec2& localAnchorA, b2Vec2& localAnchorB) const
{
    const Vector3f ownScale = GetGameObject().GetTransformPtr()->GetLossyScale();
    Vector3f connectedScale(1, 1, 1);
    if (const Rigidbody2D* connected = m_ConnectedRigidBody)
        connectedScale = connected->GetGameObject().GetTransformPtr()->GetLossyScale();
    localAnchorA.Set(m_Anchor.x * ownScale.x, m_Anchor.y * ownScale.y);
    localAnchorB.Set(m_ConnectedAnchor.x * connectedScale.x, m_ConnectedAnchor.y * connectedScale.y);
}

// ---- DistanceJoint2D -----------------------------------------------------------------------------------

void DistanceJoint2D::CheckConsistency()
{
    AnchoredJoint2D::CheckConsistency();
    // The lower bound keeps the length above zero; a NaN distance ends up there too.
    m_Distance = Clamp(m_Distance, 0.005f, kLargest);
}

void DistanceJoint2D::Reset()
{
    AnchoredJoint2D::Reset();
    m_Distance = 1;
    m_MaxDistanceOnly = false;
}

void DistanceJoint2D::Create()
{
    if (!CanCreate())
        return;
    b2DistanceJointDef definition;
    MapAnchors(definition.localAnchorA, definition.localAnchorB);
    definition.length = m_Distance;
    // Box2D 2.4.1 has no rope: a maximum only is a range from 0; rigid is a range of one length.
    definition.minLength = m_MaxDistanceOnly ? 0.0f : m_Distance;
    // With distance 3, a maximum-only joint has the range 0 to 3 and pulls only at 3; a rigid one
    // has the range 3 to 3.
    definition.maxLength = m_Distance;
    // Zero stiffness means no spring, so the length limits alone act on the bodies.
    definition.stiffness = 0;
    definition.damping = 0;
    CreateJoint(definition);
}

// ---- Hinge and slider ----------------------------------------------------------------------------------

void ReferenceAngleJoint2D::Destroy(bool keepReferenceAngle)
{
    // Has to read the angle before the base class clears m_Joint. Without a live joint even a call
    // with true drops the saved angle, so it lasts for just one re-creation. Whatever is not a
    // revolute joint is cast to a prismatic one, so other kinds cannot use this base as it stands.
    if (keepReferenceAngle && m_Joint != nullptr)
    {
        m_SavedReferenceAngle = m_Joint->GetType() == e_revoluteJoint
            ? static_cast<b2RevoluteJoint*>(m_Joint)->GetReferenceAngle()
            : static_cast<b2PrismaticJoint*>(m_Joint)->GetReferenceAngle();
        m_HasSavedReferenceAngle = true;
    }
    else
        m_HasSavedReferenceAngle = false;
    AnchoredJoint2D::Destroy(keepReferenceAngle);
}

// Box2D measures the joint angle as the connected body's angle less the own body's, less this
// reference. Bodies at 0.5 (own) and 0.75 radians give 0.25, so a new joint starts at angle 0. If
// the own body has turned to 1.0 by the time of a re-creation, the saved 0.25 makes the joint
// start at -0.5, and the limits still count from the first rest pose.
float ReferenceAngleJoint2D::GetReferenceAngle()
{
    if (m_HasSavedReferenceAngle)
        return m_SavedReferenceAngle;
    const b2Body* own = GetOwnBody();
    const b2Body* connected = GetConnectedBody();
    return (connected != nullptr ? connected->GetAngle() : 0.0f) - (own != nullptr ? own->GetAngle() : 0.0f);
}

void HingeJoint2D::CheckConsistency()
{
    AnchoredJoint2D::CheckConsistency();
    ClampMotor(m_Motor);
    // The two limits may stay in either order here, as Create sorts them.
    m_AngleLimits.m_LowerAngle = Clamp(m_AngleLimits.m_LowerAngle, -kLargest, kLargest);
    m_AngleLimits.m_UpperAngle = Clamp(m_AngleLimits.m_UpperAngle, -kLargest, kLargest);
}

void HingeJoint2D::Reset()
{
    AnchoredJoint2D::Reset();
    m_UseMotor = false;
    m_Motor = JointMotor2D();
    m_UseLimits = false;
    m_AngleLimits = JointAngleLimit2D();
}

void HingeJoint2D::Create()
{
    if (!CanCreate())
        return;
    b2RevoluteJointDef definition;
    MapAnchors(definition.localAnchorA, definition.localAnchorB);
    definition.referenceAngle = GetReferenceAngle();
    definition.enableLimit = m_UseLimits;
    const float lower = m_AngleLimits.m_LowerAngle * kDegreesToRadians;
    const float upper = m_AngleLimits.m_UpperAngle * kDegreesToRadians;
    // Limits given as 90 and -45 degrees become a lower angle of about -0.785 and an upper one of
    // about 1.571 radians.
    definition.lowerAngle = std::min(lower, upper);
    definition.upperAngle = std::max(lower, upper);
    definition.enableMotor = m_UseMotor;
    definition.motorSpeed = m_Motor.m_MotorSpeed * kDegreesToRadians;
    // The motor settings are shared with the slider; for a hinge the maximum force is used as a
    // torque.
    definition.maxMotorTorque = m_Motor.m_MaximumMotorForce;
    CreateJoint(definition);
}

void SliderJoint2D::CheckConsistency()
{
    AnchoredJoint2D::CheckConsistency();
    ClampMotor(m_Motor);
    JointTranslationLimits2D& limits = m_TranslationLimits;
    limits.m_LowerTranslation = Clamp(limits.m_LowerTranslation, -kLargest, kLargest);
    limits.m_UpperTranslation = Clamp(limits.m_UpperTranslation, -kLargest, kLargest);
    // A backwards range is not swapped as for the hinge: 5 and 2 become 5 and 5, which holds the
    // slider at 5 while limits are on.
    if (limits.m_UpperTranslation < limits.m_LowerTranslation)
        limits.m_UpperTranslation = limits.m_LowerTranslation;
    m_Angle = Clamp(m_Angle, -kLargest, kLargest);
}

void SliderJoint2D::Reset()
{
    AnchoredJoint2D::Reset();
    m_Angle = 0;
    m_UseMotor = false;
    m_Motor = JointMotor2D();
    m_UseLimits = false;
    m_TranslationLimits = JointTranslationLimits2D();
}

void SliderJoint2D::Create()
{
    if (!CanCreate())
        return;
    b2PrismaticJointDef definition;
    MapAnchors(definition.localAnchorA, definition.localAnchorB);
    const float angle = m_Angle * kDegreesToRadians;
    // The axis lies in the own body's frame and has unit length by construction: 0 degrees gives
    // (1, 0), 90 degrees gives (0, 1).
    definition.localAxisA.Set(std::cos(angle), std::sin(angle));
    definition.referenceAngle = GetReferenceAngle();
    definition.enableLimit = m_UseLimits;
    // Box2D refuses (aborts on) a range given backwards: the upper limit is raised to the lower one, as the
    // consistency check does.
    definition.lowerTranslation = m_TranslationLimits.m_LowerTranslation;
    definition.upperTranslation =
        std::max(m_TranslationLimits.m_LowerTranslation, m_TranslationLimits.m_UpperTranslation);
    definition.enableMotor = m_UseMotor;
    definition.maxMotorForce = m_Motor.m_MaximumMotorForce;
    definition.motorSpeed = m_Motor.m_MotorSpeed * kDegreesToRadians;
    CreateJoint(definition);
}

// ---- SpringJoint2D -------------------------------------------------------------------------------------

void SpringJoint2D::CheckConsistency()
{
    AnchoredJoint2D::CheckConsistency();
    m_Distance = Clamp(m_Distance, 0.005f, kLargest);
    m_Frequency = Clamp(m_Frequency, 0, kLargest);
    m_DampingRatio = Clamp(m_DampingRatio, 0, 1);
}

void SpringJoint2D::Reset()
{
    AnchoredJoint2D::Reset();
    m_Distance = 1;
    m_DampingRatio = 0;
    m_Frequency = 1;
}

void SpringJoint2D::Create()
{
    if (!CanCreate())
        return;
    b2DistanceJointDef definition;
    MapAnchors(definition.localAnchorA, definition.localAnchorB);
    definition.length = m_Distance;
    // Frequency 0 is rigid; else a free range with the spring over it.
    definition.minLength = m_Frequency > 0 ? 0.0f : m_Distance;
    // FLT_MAX leaves the length unbounded above, so the spring alone pulls the bodies back towards
    // m_Distance.
    definition.maxLength = m_Frequency > 0 ? FLT_MAX : m_Distance;
    definition.stiffness = 0;
    definition.damping = 0;
    CreateJoint(definition);
    // Must follow CreateJoint, since the stiffness is worked out from the bodies of the finished
    // joint. If creation was refused, m_Joint is null and the call does nothing.
    UpdateSpring();
}

void SpringJoint2D::UpdateSpring()
{
    // At frequency 0 the stiffness stays 0 and the equal length limits set in Create keep the
    // joint rigid.
    if (m_Joint == nullptr || m_Frequency <= 0)
        return;
    float stiffness, damping;
    LinearSpring(stiffness, damping, m_Frequency, m_DampingRatio, *m_Joint);
    // The cast holds because Create makes this component's joint from a distance joint definition.
    b2DistanceJoint& joint = *static_cast<b2DistanceJoint*>(m_Joint);
    joint.SetStiffness(stiffness);
    joint.SetDamping(damping);
}

// ---- WheelJoint2D --------------------------------------------------------------------------------------

void WheelJoint2D::CheckConsistency()
{
    AnchoredJoint2D::CheckConsistency();
    ClampMotor(m_Motor);
    m_Suspension.m_DampingRatio = Clamp(m_Suspension.m_DampingRatio, 0, 1);
    m_Suspension.m_Frequency = Clamp(m_Suspension.m_Frequency, 0, kLargest);
    m_Suspension.m_Angle = Clamp(m_Suspension.m_Angle, -kLargest, kLargest);
}

void WheelJoint2D::Reset()
{
    AnchoredJoint2D::Reset();
    m_Suspension = JointSuspension2D();
    m_UseMotor = false;
    m_Motor = JointMotor2D();
}

Vector2f WheelJoint2D::GetAxis() const
{
    // Turns degrees into radians by way of the fraction of a full turn: 90 gives 0.25 of a turn,
    // about 1.571 radians, and so the axis (0, 1).
    const float angle = (m_Suspension.m_Angle / 360.0f) * 2.0f * 3.1415927f;
    return Vector2f(std::cos(angle), std::sin(angle));
}

// Unlike the other kinds, a wheel does not fall back to the ground body: without a connected
// rigidbody it quietly stays without a joint.
void WheelJoint2D::Create()
{
    // Only between two rigidbodies.
    if (!CanCreate() || m_ConnectedRigidBody.GetInstanceID() == 0 || GetConnectedRigidbody() == nullptr)
        return;
    b2WheelJointDef definition;
    MapAnchors(definition.localAnchorA, definition.localAnchorB);
    const Vector2f axis = GetAxis();
    definition.localAxisA.Set(axis.x, axis.y);
    definition.enableMotor = m_UseMotor;
    definition.maxMotorTorque = m_Motor.m_MaximumMotorForce;
    definition.motorSpeed = m_Motor.m_MotorSpeed * kDegreesToRadians;
    // The suspension's stiffness needs both bodies' masses, so it starts at 0 and UpdateSpring
    // sets it once the joint exists.
    definition.stiffness = 0;
    definition.damping = 0;
    CreateJoint(definition);
    UpdateSpring();
}

// Works as for the spring joint, with the suspension's frequency and damping ratio. Calling it
// again before each step lets a changed body mass reach the stiffness, so the suspension keeps its
// frequency.
void WheelJoint2D::UpdateSpring()
{
    if (m_Joint == nullptr || m_Suspension.m_Frequency <= 0)
        return;
    float stiffness, damping;
    LinearSpring(stiffness, damping, m_Suspension.m_Frequency, m_Suspension.m_DampingRatio, *m_Joint);
    b2WheelJoint& joint = *static_cast<b2WheelJoint*>(m_Joint);
    joint.SetStiffness(stiffness);
    joint.SetDamping(damping);
}
