/*
 * Runs the 2D physics module: it owns the one Box2D world, steps it and carries the results to
 * transforms and messages. Start-up builds the manager, world and ground body and hangs two hooks
 * into the player loop. The fixed-step hook records history, steps the world, writes poses back
 * and then reports contacts; the interpolation hook later places awake bodies between or beyond
 * steps. Around Box2D's own step the manager limits velocities, refreshes joint springs, finds
 * sensor and kinematic touches, and puts islands to sleep. A generation number raised once per
 * step tells those last passes which records are current.
 */
#include "Runtime/Physics2D/Physics2DManager.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rotation.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/ContactFilter2D.h"
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Player/Hooks/PlayerLoopHooks.h"
#include "Runtime/Transform/Transform.h"
#include "box2d/b2_body.h"
#include "box2d/b2_collision.h"
#include "box2d/b2_contact.h"
#include "box2d/b2_fixture.h"
#include "box2d/b2_joint.h"
#include "box2d/b2_world.h"

namespace
{
    // Fixtures destroyed with their body end the touches the module reported for them.
    class DestructionListener2D : public b2DestructionListener
    {
    public:
        void SayGoodbye(b2Joint*) override {}
        // Box2D calls this while it destroys a whole body. b2Body::DestroyFixture does not call
        // it, which is why DestroyFixture2D forgets the fixture itself.
        void SayGoodbye(b2Fixture* fixture) override
        {
            if (Physics2DManager* manager = GetPhysics2DManagerPtr())
                manager->ForgetFixture(fixture);
        }
    };

    // Set by InitializePhysics2D and nulled by CleanupPhysics2D, so null means the module is not
    // running. The ground body belongs to the world and goes with it.
    struct Physics2DState
    {
        Physics2DManager* manager = nullptr;
        b2World* world = nullptr;
        b2Body* ground = nullptr;
    };

    Physics2DState s_State;
    CollisionListener2D s_Listener;
    ContactFilter2D s_Filter;
    DestructionListener2D s_Destruction;
    Physics2DTunables s_Tunables;
    // Null leaves the masses as Box2D computed them.
    BodyMassRule s_MassRule = nullptr;

    // NaN or infinity: every exponent bit set.
    bool IsFiniteBits(float value)
    {
        uint32_t bits;
        // Copying the bits avoids aliasing trouble, and the test holds even where the compiler
        // assumes there are no NaNs. Infinity is 0x7F800000 and fails; 1.0f is 0x3F800000 and
        // passes.
        std::memcpy(&bits, &value, sizeof bits);
        return (bits & 0x7F800000u) != 0x7F800000u;
    }

    // Valid for a node of a body only. A list's head is a bare ListElement with no data behind it,
    // so loops must stop before passing it here.
    Rigidbody2D* NodeOwner(ListElement* element) { return static_cast<ListNode<Rigidbody2D>*>(element)->GetData(); }

    // False for a rigidbody without a Box2D body as well as for a disabled one, so callers may use
    // m_Body freely once this returns true.
    bool BodyActive(const Rigidbody2D& rigidbody)
    {
        return rigidbody.m_Body != nullptr && rigidbody.m_Body->IsEnabled();
    }

    // The flag is up just while the transform is being set, so code which that call triggers can
    // tell the module's own write from an outside move. The position is kept afterwards as the
    // last one written by the module.
    void WritePose(Rigidbody2D& rigidbody, Transform& transform, const Vector3f& position, const Quaternionf& rotation)
    {
        rigidbody.m_WritingTransform = 1;
        transform.SetPositionAndRotation(position, rotation);
        rigidbody.m_LastWrittenPosition = position;
        rigidbody.m_WritingTransform = 0;
    }

    void SetTransformChangedSupport(int classID, bool supported)
    {
        // Without a registry, or while the message has no valid id yet, there is nothing to switch
        // and the call does nothing.
        if (!HasMessageRegistry() || Messages::kOnTransformChanged.messageID < 0)
            return;
        GetMessageHandler().SetMessageSupported(classID, Messages::kOnTransformChanged.messageID, supported);
    }

    void Physics2DStepHook()
    {
        // The module is looked up on each call rather than captured, so a hook that runs with no
        // module set does nothing.
        if (IPhysics2D* module = GetIPhysics2D())
            module->FixedUpdate();
    }

    void Physics2DInterpolateHook()
    {
        if (IPhysics2D* module = GetIPhysics2D())
            module->Interpolate();
    }

    // Collects the broad-phase proxies whose boxes overlap the query box.
    struct ProxyQuery
    {
        const b2BroadPhase* broadPhase;
        std::vector<b2FixtureProxy*>* found;
        bool QueryCallback(int32 proxyId)
        {
            // Proxies are only gathered here and examined after the query ends, so the listener
            // calls that follow do not run inside the tree walk.
            found->push_back(static_cast<b2FixtureProxy*>(broadPhase->GetUserData(proxyId)));
            // Returning false would end Box2D's query at the first hit.
            return true;
        }
    };

    // Whether a joint between the two bodies keeps them from colliding.
    bool JointForbidsCollision(const b2Body& bodyA, const b2Body& bodyB)
    {
        // Box2D enters a joint in the lists of both its bodies, so walking one list is enough. One
        // joint that forbids collision decides, whatever other joints between the two allow.
        for (const b2JointEdge* edge = bodyB.GetJointList(); edge != nullptr; edge = edge->next)
            if (edge->other == &bodyA && !edge->joint->GetCollideConnected())
                return true;
        return false;
    }
}

const Physics2DTunables& GetPhysics2DTunables() { return s_Tunables; }
// The limits and sleep values are read at each step, so a change counts from the next one. The
// velocity threshold is copied into a fixture when it is created, so existing fixtures keep the
// old value.
void SetPhysics2DTunables(const Physics2DTunables& tunables) { s_Tunables = tunables; }

// Null before InitializePhysics2D and after CleanupPhysics2D, as are the world and the ground body
// below.
Physics2DManager* GetPhysics2DManagerPtr() { return s_State.manager; }
b2World* GetPhysics2DWorld() { return s_State.world; }
b2Body* GetPhysics2DGroundBody() { return s_State.ground; }
CollisionListener2D& GetCollisionListener2D() { return s_Listener; }
ContactFilter2D& GetContactFilter2D() { return s_Filter; }

void InitializePhysics2D()
{
    // A started module stays as it is: a second class start-up keeps its world.
    if (s_State.manager != nullptr)
        return;
    // The object is built in memory from AllocateMemory, so it must be ended by an explicit
    // destructor call and FreeMemory with the same label, not by delete. The same goes for the
    // world.
    s_State.manager = new (AllocateMemory(sizeof(Physics2DManager), kMemPhysics, 16, __FILE__, __LINE__))
        Physics2DManager();
    SetIPhysics2D(s_State.manager);

    s_State.world = new (AllocateMemory(sizeof(b2World), kMemPhysics, 16, __FILE__, __LINE__))
        b2World(b2Vec2(0, -9.81f));
    // Box2D stores these as plain pointers. The three objects are static, so they outlive any
    // world made here.
    s_State.world->SetContactListener(&s_Listener);
    s_State.world->SetContactFilter(&s_Filter);
    s_State.world->SetDestructionListener(&s_Destruction);
    // Sleeping is the module's, with the tunables' time and tolerances.
    s_State.world->SetAllowSleeping(false);
    // A default definition gives a static body at the origin. It has no fixtures, so nothing can
    // touch it.
    const b2BodyDef ground;
    s_State.ground = s_State.world->CreateBody(&ground);

    // Installed last, once the world and manager that the hooks reach are complete.
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.physics2DStep = &Physics2DStepHook;
    hooks.physics2DInterpolate = &Physics2DInterpolateHook;
}

void CleanupPhysics2D()
{
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    // Each hook is cleared only if it still holds this module's function, so one installed by
    // other code stays in place.
    if (hooks.physics2DStep == &Physics2DStepHook)
        hooks.physics2DStep = nullptr;
    if (hooks.physics2DInterpolate == &Physics2DInterpolateHook)
        hooks.physics2DInterpolate = nullptr;
    if (s_State.world != nullptr)
    {
        s_State.world->~b2World();
        FreeMemory(s_State.world, kMemPhysics);
        s_State.world = nullptr;
        s_State.ground = nullptr;
    }
    // The listener is static and outlives the world, so what it holds must be dropped before
    // another world can be started.
    s_Listener.Clear();
    if (s_State.manager != nullptr)
    {
        s_State.manager->~Physics2DManager();
        FreeMemory(s_State.manager, kMemPhysics);
        s_State.manager = nullptr;
    }
    SetIPhysics2D(nullptr);
}

// ---- Bodies and fixtures -------------------------------------------------------------------------------

void SetBodyMassRule(BodyMassRule rule) { s_MassRule = rule; }

// Box2D recomputes a body's mass when its fixtures, type or fixed rotation change, which
// overwrites what the rule set. The functions below therefore make such changes and then call
// this; changing the b2Body directly would skip the rule.
void ApplyBodyMassRule(b2Body& body)
{
    if (s_MassRule != nullptr)
        s_MassRule(body);
}

b2Fixture* CreateFixture2D(b2Body& body, b2FixtureDef& definition)
{
    // Overwrites whatever the caller put there. In Box2D 2.4.1 this threshold belongs to each
    // fixture, not to the world.
    definition.restitutionThreshold = s_Tunables.velocityThreshold;
    b2Fixture* fixture = body.CreateFixture(&definition);
    ApplyBodyMassRule(body);
    return fixture;
}

void DestroyFixture2D(b2Fixture& fixture)
{
    // Read first, because the fixture is gone after DestroyFixture and the mass rule still needs
    // its body.
    b2Body* body = fixture.GetBody();
    // Touches are ended while the fixture is still valid. Without a manager there are no kinematic
    // pairs to end, so the listener alone is told.
    if (s_State.manager != nullptr)
        s_State.manager->ForgetFixture(&fixture);
    else
        s_Listener.ForgetFixture(&fixture);
    body->DestroyFixture(&fixture);
    ApplyBodyMassRule(*body);
}

void SetBodyType2D(b2Body& body, b2BodyType type)
{
    body.SetType(type);
    ApplyBodyMassRule(body);
}

void SetFixedRotation2D(b2Body& body, bool fixedRotation)
{
    body.SetFixedRotation(fixedRotation);
    ApplyBodyMassRule(body);
}

// ---- Physics2DManager ----------------------------------------------------------------------------------

Physics2DManager::Physics2DManager() : m_TransformMessagesEnabled(1), m_RebuildInterpolationList(1), m_Generation(0)
{
    // Gathers the ids of the classes derived from Collider2D once; SetTransformMessagesEnabled
    // goes through this list at each switch.
    Object::FindAllDerivedClasses(ClassID::Collider2D, m_ColliderClasses, true);
}

Physics2DManager::~Physics2DManager()
{
    // The nodes are members of the rigidbodies, so they are unlinked and not freed. A body that
    // outlives the manager is thus not left pointing at a destroyed list head.
    for (ListElement& list : m_DepthLists)
        while (list.IsInList())
            list.GetNext()->RemoveFromList();
    while (m_InterpolationList.IsInList())
        m_InterpolationList.GetNext()->RemoveFromList();
}

// Files the body under its number of ancestors: a root goes to list 0, a grandchild to list 2, and
// whatever is deeper than the last list goes into the last. Write-back walks these lists in order,
// because setting a parent's transform after its child's would carry the child along.
void Physics2DManager::AddRigidbody2D(Rigidbody2D& body)
{
    int depth = 0;
    for (Transform* parent = body.GetGameObject().GetTransformPtr()->GetParent(); parent != nullptr;
         parent = parent->GetParent())
        ++depth;
    body.m_DepthNode.InsertBefore(m_DepthLists[std::min(depth, kDepthListCount - 1)]);
    // The body joins the interpolation list during the next FixedUpdate, not here, so that the
    // list is filled in depth order.
    m_RebuildInterpolationList = 1;
}

void Physics2DManager::RemoveRigidbody2D(Rigidbody2D& body)
{
    body.m_DepthNode.RemoveFromList();
    body.m_InterpolationNode.RemoveFromList();
    m_RebuildInterpolationList = 1;
}

// While off, the module's own transform writes are not sent to the collider classes as moves from
// outside. Each switch to false needs a matching true on the way out.
void Physics2DManager::SetTransformMessagesEnabled(bool enabled)
{
    for (int classID : m_ColliderClasses)
        SetTransformChangedSupport(classID, enabled);
    m_TransformMessagesEnabled = enabled ? 1 : 0;
}

// Must run while the fixture still exists, since both the listener and the kinematic pairs refer
// to it by pointer.
void Physics2DManager::ForgetFixture(b2Fixture* fixture)
{
    s_Listener.ForgetFixture(fixture);
    EndKinematicPairs(
        [fixture](const KinematicPair& pair) { return pair.fixtureA == fixture || pair.fixtureB == fixture; });
}

// Ends the pairs for which the predicate is true. The index moves on only when a pair is kept,
// because erasing shifts the next one into the same slot.
template<class Predicate>
void Physics2DManager::EndKinematicPairs(Predicate ends)
{
    for (size_t i = 0; i < m_KinematicPairs.size();)
    {
        // A copy, since the erase below would leave a reference on the following pair. The pair is
        // out of the vector before the listener hears of it.
        const KinematicPair pair = m_KinematicPairs[i];
        if (!ends(pair))
        {
            ++i;
            continue;
        }
        m_KinematicPairs.erase(m_KinematicPairs.begin() + long(i));
        s_Listener.EndFixturePair(pair.fixtureA, pair.fixtureB);
    }
}

void Physics2DManager::FixedUpdate()
{
    TimeManager* time = GetTimeManagerPtr();
    if (s_State.world == nullptr || time == nullptr)
        return;

    // 1. History of the interpolated bodies.
    for (ListElement* element = m_InterpolationList.GetNext(); element != &m_InterpolationList;
         element = element->GetNext())
    {
        Rigidbody2D& rigidbody = *NodeOwner(element);
        if (!BodyActive(rigidbody))
            continue;
        // A body can still be listed after its interpolation was turned off. Dropping its history
        // keeps Interpolate from blending from an old pose if it is turned on again.
        if (rigidbody.m_Interpolate == Rigidbody2D::kNoInterpolation)
            rigidbody.m_HasHistory = 0;
        else
            rigidbody.RecordHistory();
    }

    // 2. The step.
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    // History has to be recorded before this call: it is the pose at the start of the step that
    // Interpolate blends from. Without settings, 8 velocity and 3 position iterations are used.
    StepWorld(time->GetFixedDeltaTime(), settings ? settings->m_VelocityIterations : 8,
        settings ? settings->m_PositionIterations : 3);

    // 3. and 4.
    SetTransformMessagesEnabled(false);
    // Emptied here and refilled during write-back, which visits bodies by depth, so Interpolate
    // also places parents before children.
    if (m_RebuildInterpolationList)
        while (m_InterpolationList.IsInList())
            m_InterpolationList.GetNext()->RemoveFromList();

    // 5. Write-back, parents before children.
    for (ListElement& list : m_DepthLists)
    {
        for (ListElement* element = list.GetNext(); element != &list;)
        {
            ListElement* next = element->GetNext();
            Rigidbody2D& rigidbody = *NodeOwner(element);
            element = next;
            if (!BodyActive(rigidbody))
                continue;
            b2Body& body = *rigidbody.m_Body;
            // Comes before the pose is read and before the sleep check, so sleeping bodies get it
            // too.
            rigidbody.EndRotationMove();
            if (m_RebuildInterpolationList && rigidbody.m_Interpolate != Rigidbody2D::kNoInterpolation)
                rigidbody.m_InterpolationNode.InsertBefore(m_InterpolationList);
            // A sleeping body has not moved, so its transform is left alone. The list insertion
            // above comes first, so a sleeping body is still there to be interpolated once it
            // wakes.
            if (!body.IsAwake())
                continue;
            b2Vec2 origin = body.GetPosition();
            float angle = body.GetAngle();
            if (!IsFiniteBits(origin.x) || !IsFiniteBits(origin.y) || !IsFiniteBits(angle))
            {
                rigidbody.ResetNonFinitePose();
                // The reset changes the body, so the pose is read again; the values taken before
                // it are the non-finite ones.
                origin = body.GetPosition();
                angle = body.GetAngle();
            }
            Transform& transform = *rigidbody.GetGameObject().GetTransformPtr();
            // Physics rules only x, y and the turn about z. The depth and the other two Euler
            // angles are kept from the transform, and the body's angle goes in as radians, as
            // Box2D gives it.
            Vector3f position = transform.GetPosition();
            position.x = origin.x;
            position.y = origin.y;
            Vector3f euler = QuaternionToEuler(transform.GetRotation());
            euler.z = angle;
            WritePose(rigidbody, transform, position, EulerToQuaternion(euler));
        }
    }

    // 6.
    m_RebuildInterpolationList = 0;
    SetTransformMessagesEnabled(true);

    // 7. The step's contact messages, with immediate destruction refused.
    const bool disallowed = GetDisallowImmediateDestroy();
    SetDisallowImmediateDestroy(true);
    s_Listener.ReportContacts();
    SetDisallowImmediateDestroy(disallowed);
}

void Physics2DManager::Interpolate()
{
    // Both early returns come before messages are switched off, so they have nothing to restore.
    if (!m_InterpolationList.IsInList())
        return;
    TimeManager* time = GetTimeManagerPtr();
    if (time == nullptr)
        return;
    SetTransformMessagesEnabled(false);
    // Here the rigidbody class is silenced as well as the colliders; FixedUpdate silences only the
    // colliders.
    SetTransformChangedSupport(ClassID::Rigidbody2D, false);

    // The time since the last fixed step. With 0.005 elapsed and a fixed step of 0.02, t is 0.25;
    // the clamp to 0..1 keeps a blend between its two poses.
    const float delta = float(time->GetCurTime()) - float(time->GetFixedTime());
    float t = delta / time->GetFixedDeltaTime();
    t = std::min(t, 1.0f);
    if (t < 0)
        t = 0;

    for (ListElement* element = m_InterpolationList.GetNext(); element != &m_InterpolationList;
         element = element->GetNext())
    {
        Rigidbody2D& rigidbody = *NodeOwner(element);
        // Skipped bodies keep the transform they have: those without a recorded start pose, and
        // those asleep, which are not moving.
        if (!BodyActive(rigidbody) || !rigidbody.m_HasHistory ||
            rigidbody.m_Interpolate == Rigidbody2D::kNoInterpolation || !rigidbody.m_Body->IsAwake())
            continue;
        b2Body& body = *rigidbody.m_Body;
        // Taken from the rigidbody, not from the transform, which an earlier frame may have left
        // at an in-between pose.
        const Vector3f current = rigidbody.GetPosition();
        const Quaternionf currentRotation = rigidbody.GetRotation();
        Vector3f position;
        Quaternionf rotation;
        if (rigidbody.m_Interpolate == Rigidbody2D::kInterpolate)
        {
            const Vector3f& previous = rigidbody.m_PreviousPosition;
            // A blend from the pose before the last step to the one after it, so the picture
            // trails the simulation. From x = 1 to x = 3 with t = 0.25 it gives 1.5.
            position = Vector3f(previous.x + t * (current.x - previous.x), previous.y + t * (current.y - previous.y),
                previous.z + t * (current.z - previous.z));
            rotation = QuaternionSlerp(rigidbody.m_PreviousRotation, currentRotation, t);
        }
        else
        {
            // Extrapolation goes ahead of the last step by the elapsed time itself, not by t: at a
            // velocity of 4 and 0.005 elapsed, x moves on by 0.02.
            const b2Vec2 velocity = body.GetLinearVelocity();
            position = Vector3f(current.x + velocity.x * delta, current.y + velocity.y * delta, current.z);
            // An angular velocity still waiting to be applied takes the place of the body's own.
            const float omega =
                rigidbody.m_AngularVelocityPending ? rigidbody.m_PendingAngularVelocity : body.GetAngularVelocity();
            const float speed = std::fabs(omega);
            // Keeps the division by speed below away from zero; a body that hardly turns keeps its
            // rotation.
            if (speed >= 1e-6f)
            {
                const float half = speed * delta * 0.5f;
                // A turn about z as a quaternion, built from half the angle. Dividing omega by
                // speed leaves its sign: for omega = -2 and delta = 0.5, half is 0.5 and the z
                // part is -sin(0.5).
                Quaternionf step(0, 0, (omega / speed) * std::sin(half), std::cos(half));
                const float length = Magnitude(step);
                step = length >= 1e-5f ? step * (1.0f / length) : Quaternionf::identity();
                rotation = step * currentRotation;
            }
            else
                rotation = currentRotation;
        }
        WritePose(rigidbody, *rigidbody.GetGameObject().GetTransformPtr(), position, rotation);
    }

    SetTransformChangedSupport(ClassID::Rigidbody2D, true);
    SetTransformMessagesEnabled(true);
}

// ---- The step ------------------------------------------------------------------------------------------

void Physics2DManager::StepWorld(float deltaTime, int velocityIterations, int positionIterations)
{
    // The order matters: velocities and springs must be set before Box2D solves, and the three
    // passes after it need the solved poses and the new generation.
    b2World* world = s_State.world;
    if (world == nullptr)
        return;
    LimitVelocities(deltaTime);
    UpdateJointSprings();
    // A world of static bodies only (the ground's at least) has nothing to move nor contacts to make.
    bool moving = false;
    for (const b2Body* body = world->GetBodyList(); body != nullptr && !moving; body = body->GetNext())
        moving = body->GetType() != b2_staticBody;
    if (moving)
        world->Step(deltaTime, velocityIterations, positionIterations);
    // Raised even when the world was not stepped. The passes below stamp what they meet with this
    // number and treat older stamps as gone.
    ++m_Generation;
    UpdateSensorContacts();
    UpdateKinematicPairs();
    UpdateSleeping(deltaTime);
}

void Physics2DManager::UpdateJointSprings()
{
    // Box2D 2.4.1 takes a spring's stiffness and damping; a frequency-based one follows the bodies' masses as
    // they are at each step.
    for (b2Joint* joint = s_State.world->GetJointList(); joint != nullptr; joint = joint->GetNext())
        if (Joint2D* component = reinterpret_cast<Joint2D*>(joint->GetUserData().pointer))
            component->UpdateSpring();
}

// Scales down a velocity that would carry a body beyond the limits in one step, keeping its
// direction. With a limit of 2 and a step of 0.02, a speed of 200 would move 4, so it is
// multiplied by 2 / 4 and becomes 100.
void Physics2DManager::LimitVelocities(float deltaTime)
{
    for (b2Body* body = s_State.world->GetBodyList(); body != nullptr; body = body->GetNext())
    {
        if (body->GetType() == b2_staticBody || !body->IsAwake())
            continue;
        const b2Vec2 velocity = body->GetLinearVelocity();
        const b2Vec2 translation = deltaTime * velocity;
        // Comparing squares needs no root in the usual case. It relies on the squared tunables
        // matching the plain ones used for the scaling.
        if (b2Dot(translation, translation) > s_Tunables.maxTranslationSquared)
            body->SetLinearVelocity((s_Tunables.maxTranslation / translation.Length()) * velocity);
        const float omega = body->GetAngularVelocity();
        const float rotation = deltaTime * omega;
        if (rotation * rotation > s_Tunables.maxRotationSquared)
            body->SetAngularVelocity(omega * (s_Tunables.maxRotation / std::fabs(rotation)));
    }
}

void Physics2DManager::UpdateSensorContacts()
{
    // Box2D 2.4.1 updates contacts only at the start of the next step: a sensor's touch that began or ended
    // in this one is found against the solved poses now.
    for (b2Contact* contact = s_State.world->GetContactList(); contact != nullptr; contact = contact->GetNext())
    {
        b2Fixture* fixtureA = contact->GetFixtureA();
        b2Fixture* fixtureB = contact->GetFixtureB();
        // Solid contacts are left to Box2D's own callbacks.
        if ((!fixtureA->IsSensor() && !fixtureB->IsSensor()) || !contact->IsEnabled())
            continue;
        // The contact list holds pairs whose broad-phase boxes overlap, which is not yet a touch,
        // so the shapes themselves are tested.
        const bool touching = b2TestOverlap(fixtureA->GetShape(), contact->GetChildIndexA(), fixtureB->GetShape(),
            contact->GetChildIndexB(), fixtureA->GetBody()->GetTransform(), fixtureB->GetBody()->GetTransform());
        s_Listener.UpdateSensorContact(contact, touching, m_Generation);
    }
    // A contact Box2D has dropped is not met in the loop, so its last stamp is older than this
    // generation and its touch can be ended.
    s_Listener.EndMissingSensorContacts(m_Generation);
}

void Physics2DManager::UpdateKinematicPairs()
{
    // Box2D 2.4.1 never pairs a kinematic body with a static or kinematic one; their sensor pairs are found
    // here, from each kinematic body's fixtures, and reported like the world's contacts.
    const b2BroadPhase& broadPhase = s_State.world->GetContactManager().m_broadPhase;
    // A member used as scratch space, so its storage is kept from step to step.
    std::vector<b2FixtureProxy*>& candidates = m_Candidates;
    for (b2Body* body = s_State.world->GetBodyList(); body != nullptr; body = body->GetNext())
    {
        if (body->GetType() != b2_kinematicBody || !body->IsEnabled())
            continue;
        for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
        {
            const b2Shape* shape = fixture->GetShape();
            for (int32 child = 0; child < shape->GetChildCount(); ++child)
            {
                b2AABB box;
                // The box is computed from the body's present pose, whereas the tree holds
                // enlarged boxes. The query may return too many proxies but the exact test below
                // sorts them out.
                shape->ComputeAABB(&box, body->GetTransform(), child);
                candidates.clear();
                ProxyQuery query{ &broadPhase, &candidates };
                broadPhase.Query(&query, box);
                for (b2FixtureProxy* proxy : candidates)
                {
                    b2Fixture* other = proxy->fixture;
                    b2Body* otherBody = other->GetBody();
                    // Pairs with a dynamic body are Box2D's own contacts and would be reported
                    // twice. Disabled bodies have no proxies in the tree and do not turn up.
                    if (otherBody == body || otherBody->GetType() == b2_dynamicBody)
                        continue;
                    // Two kinematic bodies: the pair is taken from the first of them only.
                    if (otherBody->GetType() == b2_kinematicBody && otherBody < body)
                        continue;
                    if (!fixture->IsSensor() && !other->IsSensor())
                        continue;
                    // Joints and the filter are consulted here because no b2Contact is made for
                    // these pairs, so Box2D does not apply either.
                    if (JointForbidsCollision(*body, *otherBody) || !s_Filter.ShouldCollide(fixture, other))
                        continue;
                    if (!b2TestOverlap(shape, child, other->GetShape(), proxy->childIndex, body->GetTransform(),
                            otherBody->GetTransform()))
                        continue;
                    // A pair is known by its child shapes too, so a chain touched at two edges
                    // counts as two pairs, each with its own begin and end.
                    auto known = std::find_if(m_KinematicPairs.begin(), m_KinematicPairs.end(),
                        [&](const KinematicPair& pair) {
                            return pair.fixtureA == fixture && pair.fixtureB == other && pair.childA == child &&
                                   pair.childB == proxy->childIndex;
                        });
                    if (known != m_KinematicPairs.end())
                    {
                        // Still touching: the new stamp alone keeps the pair alive, and no second
                        // begin is sent.
                        known->generation = m_Generation;
                        continue;
                    }
                    m_KinematicPairs.push_back(KinematicPair{ fixture, other, child, proxy->childIndex, m_Generation });
                    s_Listener.BeginFixturePair(fixture, other);
                }
            }
        }
    }
    // Pairs not stamped in this pass no longer overlap, or may no longer collide, and are ended.
    EndKinematicPairs([this](const KinematicPair& pair) { return pair.generation != m_Generation; });
}

// Builds islands by a depth-first walk from each awake body and compares the shortest rest time in
// each with the time to sleep. With 0.5 needed, a body that has rested 0.6 stays awake while one
// touching it has rested 0.1. At the end, records with an old stamp are erased, so the map does
// not keep pointers to destroyed bodies.
void Physics2DManager::UpdateSleeping(float deltaTime)
{
    // Box2D's own sleeping is off (its time and tolerances are compiled in); islands over touching contacts
    // and joints go to sleep together once every body in them has rested for the time to sleep.
    const float linearTolerance = s_Tunables.linearSleepTolerance * s_Tunables.linearSleepTolerance;
    const float angularTolerance = s_Tunables.angularSleepTolerance * s_Tunables.angularSleepTolerance;
    for (b2Body* seed = s_State.world->GetBodyList(); seed != nullptr; seed = seed->GetNext())
    {
        if (seed->GetType() == b2_staticBody)
            continue;
        SleepRecord& seedRecord = m_Sleep[seed];
        // Already handled this step, as part of an earlier seed's island.
        if (seedRecord.generation == m_Generation)
            continue;
        seedRecord.generation = m_Generation;
        if (!seed->IsAwake() || !seed->IsEnabled())
        {
            // Time spent asleep or disabled does not count as rest.
            seedRecord.time = 0;
            continue;
        }
        m_Island.clear();
        m_IslandStack.clear();
        m_IslandStack.push_back(seed);
        while (!m_IslandStack.empty())
        {
            b2Body* body = m_IslandStack.back();
            m_IslandStack.pop_back();
            m_Island.push_back(body);
            auto visit = [&](b2Body* other) {
                // Static bodies do not join islands; otherwise everything standing on the same
                // floor would form one island and keep itself awake.
                if (other->GetType() == b2_staticBody || !other->IsEnabled())
                    return;
                SleepRecord& record = m_Sleep[other];
                if (record.generation == m_Generation)
                    return;
                // Stamped when pushed, not when popped, so a body reached along several edges
                // enters the stack once.
                record.generation = m_Generation;
                m_IslandStack.push_back(other);
            };
            for (b2ContactEdge* edge = body->GetContactList(); edge != nullptr; edge = edge->next)
            {
                const b2Contact* contact = edge->contact;
                // Sensors exert no force, so a touch with one does not tie two bodies together.
                if (!contact->IsEnabled() || !contact->IsTouching() || contact->GetFixtureA()->IsSensor() ||
                    contact->GetFixtureB()->IsSensor())
                    continue;
                visit(edge->other);
            }
            for (b2JointEdge* edge = body->GetJointList(); edge != nullptr; edge = edge->next)
                visit(edge->other);
        }

        // The island holds at least its seed, so this starting value is always replaced.
        float minimumRest = FLT_MAX;
        for (b2Body* body : m_Island)
        {
            SleepRecord& record = m_Sleep[body];
            const b2Vec2 velocity = body->GetLinearVelocity();
            const float omega = body->GetAngularVelocity();
            if (!body->IsSleepingAllowed() || omega * omega > angularTolerance ||
                b2Dot(velocity, velocity) > linearTolerance)
            {
                // One moving body, or one not allowed to sleep, sets the minimum to 0. The loop
                // still goes on, so the others' rest times keep adding up.
                record.time = 0;
                minimumRest = 0;
            }
            else
            {
                record.time += deltaTime;
                minimumRest = std::min(minimumRest, record.time);
            }
        }
        if (minimumRest >= s_Tunables.timeToSleep)
            for (b2Body* body : m_Island)
            {
                // Box2D also zeroes the body's velocities here, so the small remaining drift ends.
                body->SetAwake(false);
                // After waking, the body must rest for the full time again.
                m_Sleep[body].time = 0;
            }
    }
    // Bodies no longer in the world.
    for (auto it = m_Sleep.begin(); it != m_Sleep.end();)
        it = it->second.generation == m_Generation ? std::next(it) : m_Sleep.erase(it);
}
