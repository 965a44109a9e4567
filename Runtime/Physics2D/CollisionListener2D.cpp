/*
 * Turns Box2D contacts between fixtures into enter, stay and exit messages between colliders. The
 * begin and end callbacks count touches per collider pair in m_Pairs, and PreSolve adds points,
 * normal and velocity. ReportContacts then copies the records into m_Pending, advances their
 * states and delivers the copies. Sensor touches can also arrive through UpdateSensorContact, and
 * m_SensorTouching keeps a touch from being counted on both routes. Receivers may destroy
 * colliders during delivery, so queued records are silenced by setting kStateNone and are not
 * erased.
 */
#include "Runtime/Physics2D/CollisionListener2D.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "box2d/b2_body.h"
#include "box2d/b2_collision.h"
#include "box2d/b2_contact.h"
#include "box2d/b2_fixture.h"
#include "box2d/b2_shape.h"

namespace
{
    Collider2D* ColliderOf(const b2Fixture* fixture)
    {
        return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
    }

    int64_t OwnerID(const b2Fixture* fixture)
    {
        // All fixtures of one collider share its id, so their contacts meet in a single pair
        // record.
        if (const Collider2D* collider = ColliderOf(fixture))
            return collider->GetInstanceID();
        // Fixtures without a collider (made by the module's own users) stand for themselves, above every id.
        return int64_t(reinterpret_cast<uintptr_t>(fixture) | (uint64_t(1) << 62));
    }

    bool UsableCollider(const Collider2D* collider)
    {
        // A fixture without a collider has nothing that could be disabled, so it never holds back
        // an exit.
        if (collider == nullptr)
            return true;
        const Nerra::GameObject* gameObject = collider->GetGameObjectPtr();
        return gameObject != nullptr && gameObject->IsActive() && collider->GetEnabled();
    }

    // The body whose motion a collider follows: its rigidbody's, else the ground.
    const b2Body* MovingBody(const b2Fixture* fixture)
    {
        const Collider2D* collider = ColliderOf(fixture);
        const Rigidbody2D* rigidbody = collider != nullptr ? collider->GetAttachedRigidbody() : nullptr;
        if (rigidbody != nullptr && rigidbody->GetBody() != nullptr)
            return rigidbody->GetBody();
        if (collider == nullptr)
            return fixture->GetBody();
        return GetPhysics2DGroundBody() != nullptr ? GetPhysics2DGroundBody() : fixture->GetBody();
    }

    b2Vec2 PointVelocity(const b2Body& body, const b2Vec2& point)
    {
        // Linear velocity plus the part from rotation about the centre of mass. With the centre at
        // (0, 0), velocity (1, 0), omega 2 and the point (0, 3), the result is (1 - 3 * 2, 0) =
        // (-5, 0).
        const b2Vec2 centre = body.GetWorldCenter();
        const b2Vec2 velocity = body.GetLinearVelocity();
        const float omega = body.GetAngularVelocity();
        return b2Vec2(velocity.x - (point.y - centre.y) * omega, velocity.y + (point.x - centre.x) * omega);
    }

    void Send(Nerra::Component* target, const MessageIdentifier& message, MessageData& data)
    {
        // Empty targets are normal: a side may lack a rigidbody or a collider, and Deliver blanks
        // duplicates.
        if (target != nullptr)
            target->SendMessage(message, data);
    }
}

CollisionListener2D::PairKey CollisionListener2D::MakeKey(const b2Fixture* fixtureA, const b2Fixture* fixtureB)
{
    const int64_t a = OwnerID(fixtureA);
    const int64_t b = OwnerID(fixtureB);
    // The smaller id goes first, so ids 7 and 3 give the key {3, 7} whichever fixture Box2D names
    // first.
    return a < b ? PairKey{ a, b } : PairKey{ b, a };
}

CollisionListener2D::SensorKey CollisionListener2D::MakeSensorKey(const b2Contact* contact)
{
    // The child indices are needed because one fixture can have several children, each with its
    // own contact.
    return SensorKey{ contact->GetFixtureA(), contact->GetFixtureB(), contact->GetChildIndexA(),
        contact->GetChildIndexB() };
}

bool CollisionListener2D::IsSensorContact(const b2Contact* contact)
{
    return contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor();
}

void CollisionListener2D::BeginContact(b2Contact* contact)
{
    if (IsSensorContact(contact))
    {
        // Already reported after the step in which the touch began.
        if (!m_SensorTouching.emplace(MakeSensorKey(contact), 0).second)
            return;
    }
    BeginFixturePair(contact->GetFixtureA(), contact->GetFixtureB());
}

void CollisionListener2D::EndContact(b2Contact* contact)
{
    if (IsSensorContact(contact))
    {
        // Already reported after the step in which the touch ended.
        if (m_SensorTouching.erase(MakeSensorKey(contact)) == 0)
            return;
    }
    EndFixturePair(contact->GetFixtureA(), contact->GetFixtureB());
}

void CollisionListener2D::PreSolve(b2Contact* contact, const b2Manifold*)
{
    // Set before the record lookup, so contacts without a usable record get the threshold too.
    contact->SetRestitutionThreshold(GetPhysics2DTunables().velocityThreshold);
    const b2Fixture* fixtureA = contact->GetFixtureA();
    const b2Fixture* fixtureB = contact->GetFixtureB();
    auto found = m_Pairs.find(MakeKey(fixtureA, fixtureB));
    if (found == m_Pairs.end())
        return;
    CollisionRecord2D& record = found->second;
    if (record.state != kStateEntered && record.state != kStateStaying && record.state != kStateExitPending)
        return;
    // Box2D calls PreSolve only for touching contacts that are not sensors, so the manifold has at
    // least one point and points[0] can be read below.
    const b2Manifold& manifold = *contact->GetManifold();
    b2WorldManifold world;
    world.Initialize(&manifold, fixtureA->GetBody()->GetTransform(), fixtureA->GetShape()->m_radius,
        fixtureB->GetBody()->GetTransform(), fixtureB->GetShape()->m_radius);
    // The velocity of B relative to A at the first contact point.
    const b2Vec2 velocity = PointVelocity(*MovingBody(fixtureB), world.points[0]) -
                            PointVelocity(*MovingBody(fixtureA), world.points[0]);
    // The record holds its pair in the order of the contact that made it; another contact of the same two
    // colliders may name them the other way round.
    const float sign = ColliderOf(fixtureA) == record.colliderA || ColliderOf(fixtureA) == nullptr ? 1.0f : -1.0f;
    // The record holds one manifold. When several fixtures of the two colliders touch, the last
    // PreSolve call wins.
    record.pointCount = manifold.pointCount;
    // Swapping the two sides reverses both the normal and the relative velocity. If the record has
    // P and Q but the contact names Q first with normal (0, 1), (0, -1) is stored.
    record.normal = Vector2f(sign * world.normal.x, sign * world.normal.y);
    for (int i = 0; i < 2; ++i)
    {
        record.points[i] = i < manifold.pointCount ? Vector2f(world.points[i].x, world.points[i].y) : Vector2f(0, 0);
        record.separations[i] = i < manifold.pointCount ? world.separations[i] : 0;
    }
    record.relativeVelocity = Vector2f(sign * velocity.x, sign * velocity.y);
}

void CollisionListener2D::BeginFixturePair(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    CollisionRecord2D& record = m_Pairs[MakeKey(fixtureA, fixtureB)];
    // A further contact of a touching pair only raises the count. Two pieces of one collider
    // landing on the same floor give a count of 2 and a single enter.
    if (record.state == kStateEntered || record.state == kStateStaying)
    {
        ++record.touchingCount;
        return;
    }
    Collider2D* colliderA = ColliderOf(fixtureA);
    Collider2D* colliderB = ColliderOf(fixtureB);
    record.touchingCount = 1;
    record.colliderA = colliderA;
    record.colliderB = colliderB;
    // Read again for each new touch, since a rebuild may have moved the collider to another body.
    record.rigidbodyA = colliderA != nullptr ? colliderA->GetAttachedRigidbody() : nullptr;
    record.rigidbodyB = colliderB != nullptr ? colliderB->GetAttachedRigidbody() : nullptr;
    record.flip = 0;
    record.isTrigger = fixtureA->IsSensor() || fixtureB->IsSensor();
    record.pointCount = 0;
    record.relativeVelocity = Vector2f(0, 0);
    // The collider was rebuilt and touches again before the report, so the pair carries on as
    // staying.
    if (record.state == kStateExitPending)
        record.state = kStateStaying;
    else
    {
        record.state = kStateEntered;
        record.reported = 0;
    }
}

void CollisionListener2D::EndFixturePair(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    auto found = m_Pairs.find(MakeKey(fixtureA, fixtureB));
    // The record may already be gone, for example after RemoveCollider.
    if (found == m_Pairs.end())
        return;
    CollisionRecord2D& record = found->second;
    // With a count of 2, the first end leaves 1 and the pair goes on touching; only the last one
    // can lead to an exit.
    if (--record.touchingCount > 0)
        return;
    record.touchingCount = 0;
    // If either collider is disabled or inactive no exit is sent, and the next report erases the
    // record.
    if (!UsableCollider(ColliderOf(fixtureA)) || !UsableCollider(ColliderOf(fixtureB)))
    {
        record.state = kStateNone;
        return;
    }
    // MarkColliderContacts has already decided what becomes of these records.
    if (record.state == kStateNone || record.state == kStateExitPending)
        return;
    // A touch that began and ended before its enter went out makes no message.
    if (!record.reported)
    {
        m_Pairs.erase(found);
        return;
    }
    // The record stays in the map until ReportContacts has queued the exit.
    record.state = kStateExited;
}

void CollisionListener2D::UpdateSensorContact(b2Contact* contact, bool touching, uint32_t generation)
{
    const SensorKey key = MakeSensorKey(contact);
    auto found = m_SensorTouching.find(key);
    if (touching)
    {
        if (found != m_SensorTouching.end())
        {
            // A touch that goes on only has its generation renewed, which keeps
            // EndMissingSensorContacts from ending it.
            found->second = generation;
            return;
        }
        m_SensorTouching.emplace(key, generation);
        BeginFixturePair(contact->GetFixtureA(), contact->GetFixtureB());
    }
    else if (found != m_SensorTouching.end())
    {
        // The entry goes here, so a later EndContact for the same touch finds nothing and does not
        // lower the count twice.
        m_SensorTouching.erase(found);
        EndFixturePair(contact->GetFixtureA(), contact->GetFixtureB());
    }
}

template<class Predicate>
void CollisionListener2D::EndSensorTouches(Predicate ends)
{
    for (auto it = m_SensorTouching.begin(); it != m_SensorTouching.end();)
    {
        if (!ends(it->first, it->second))
        {
            ++it;
            continue;
        }
        // The key lives in the entry, so both fixtures are copied out before the erase.
        // EndFixturePair does not change m_SensorTouching, which keeps the iterator valid.
        b2Fixture* fixtureA = const_cast<b2Fixture*>(it->first.fixtureA);
        b2Fixture* fixtureB = const_cast<b2Fixture*>(it->first.fixtureB);
        it = m_SensorTouching.erase(it);
        EndFixturePair(fixtureA, fixtureB);
    }
}

void CollisionListener2D::EndMissingSensorContacts(uint32_t generation)
{
    // Touches not stamped with this generation are ended, so the sensor contacts that still touch
    // have to go through UpdateSensorContact with the same number first.
    EndSensorTouches([generation](const SensorKey&, uint32_t seen) { return seen != generation; });
}

void CollisionListener2D::ForgetFixture(b2Fixture* fixture)
{
    // Call this while the fixture is still alive: EndFixturePair reads its user data. A key left
    // behind could also match a later fixture at the same address.
    EndSensorTouches(
        [fixture](const SensorKey& key, uint32_t) { return key.fixtureA == fixture || key.fixtureB == fixture; });
}

void CollisionListener2D::MarkColliderContacts(const Collider2D* collider, int state)
{
    for (auto& entry : m_Pairs)
    {
        CollisionRecord2D& record = entry.second;
        // A record already dropped stays dropped; marking it as exit pending would bring back an
        // exit.
        if ((record.colliderA == collider || record.colliderB == collider) && record.state != kStateNone)
            record.state = state;
    }
    // Queued copies are silenced whatever state is passed, so a receiver that rebuilds or destroys
    // a collider also stops that collider's undelivered messages.
    for (CollisionRecord2D& record : m_Pending)
        if (record.colliderA == collider || record.colliderB == collider)
            record.state = kStateNone;
}

template<class Predicate>
void CollisionListener2D::RemoveRecords(Predicate holds)
{
    for (auto it = m_Pairs.begin(); it != m_Pairs.end();)
        it = holds(it->second) ? m_Pairs.erase(it) : std::next(it);
    // Queued records are not erased, because Deliver may be holding a reference to one while a
    // receiver causes this call.
    for (CollisionRecord2D& record : m_Pending)
        if (holds(record))
            record.state = kStateNone;
}

void CollisionListener2D::RemoveCollider(const Collider2D* collider)
{
    RemoveRecords([collider](const CollisionRecord2D& record) {
        return record.colliderA == collider || record.colliderB == collider;
    });
}

void CollisionListener2D::RemoveRigidbody(const Rigidbody2D* rigidbody)
{
    // Records keep the rigidbodies as plain pointers and ReportContacts calls IsSleeping on them,
    // so this has to run before a rigidbody goes away.
    RemoveRecords([rigidbody](const CollisionRecord2D& record) {
        return record.rigidbodyA == rigidbody || record.rigidbodyB == rigidbody;
    });
}

void CollisionListener2D::ReportContacts()
{
    // A pair that touches across two reports and then parts is queued as enter, then stay, then
    // exit, and is erased with the exit.
    m_Pending.clear();
    for (auto it = m_Pairs.begin(); it != m_Pairs.end();)
    {
        CollisionRecord2D& record = it->second;
        switch (record.state)
        {
            // No touch came back after the rebuild, so the held exit goes out now.
            case kStateExitPending:
                record.state = kStateExited;
                [[fallthrough]];
            case kStateExited:
                m_Pending.push_back(record);
                it = m_Pairs.erase(it);
                continue;
            case kStateEntered:
                record.reported = 1;
                // The copy is taken before the state moves on, so the queue says entered while the
                // map already says staying.
                m_Pending.push_back(record);
                record.state = kStateStaying;
                break;
            case kStateStaying:
            {
                record.reported = 1;
                // Stay messages pause only when both sides have a sleeping rigidbody. A sleeping
                // body on a collider without a rigidbody keeps sending them.
                const bool asleep = record.rigidbodyA != nullptr && record.rigidbodyB != nullptr &&
                                    record.rigidbodyA->IsSleeping() && record.rigidbodyB->IsSleeping();
                if (!asleep)
                    m_Pending.push_back(record);
                break;
            }
            // Dropped records are cleared out here without a message.
            default:
                it = m_Pairs.erase(it);
                continue;
        }
        ++it;
    }
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    const bool stopOnDelete = settings != nullptr && settings->m_DeleteStopsCallbacks;
    // Receivers may neutralise queued records but never add any: the list keeps its size.
    for (size_t i = 0; i < m_Pending.size(); ++i)
        Deliver(m_Pending[i], stopOnDelete);
    m_Pending.clear();
}

void CollisionListener2D::Deliver(CollisionRecord2D& record, bool stopOnDelete)
{
    // An earlier receiver in the same report may have silenced this record.
    if (record.state == kStateNone)
        return;
    const bool trigger = record.isTrigger != 0;
    const MessageIdentifier* message;
    switch (record.state)
    {
        case kStateEntered: message = trigger ? &Messages::kOnTriggerEnter2D : &Messages::kOnCollisionEnter2D; break;
        case kStateExited: message = trigger ? &Messages::kOnTriggerExit2D : &Messages::kOnCollisionExit2D; break;
        default: message = trigger ? &Messages::kOnTriggerStay2D : &Messages::kOnCollisionStay2D; break;
    }
    // Rigidbody A, collider A (unless on the rigidbody's game object), then the same of B.
    Nerra::Component* targets[4] = { record.rigidbodyA, record.colliderA, record.rigidbodyB, record.colliderB };
    for (int side = 0; side < 2; ++side)
    {
        Rigidbody2D* rigidbody = side == 0 ? record.rigidbodyA : record.rigidbodyB;
        Collider2D* collider = side == 0 ? record.colliderA : record.colliderB;
        // When both sit on one game object, that object gets a single message for its side.
        if (rigidbody != nullptr && collider != nullptr && rigidbody->GetGameObjectPtr() == collider->GetGameObjectPtr())
            targets[side * 2 + 1] = nullptr;
    }
    for (int i = 0; i < 4; ++i)
    {
        const bool sideA = i < 2;
        // The receivers share one record, so the side has to be set again before each message.
        record.flip = sideA ? 1 : 0;
        if (trigger)
        {
            Collider2D* other = sideA ? record.colliderB : record.colliderA;
            MessageData data(Messages::kOnTriggerEnter2D.parameterClassID, reinterpret_cast<intptr_t>(other));
            Send(targets[i], *message, data);
        }
        else
        {
            // The parameter points into m_Pending, which is emptied after delivery, so the pointer
            // is good only during the message.
            MessageData data(MessageIdentifier::kCollision2DParameter, reinterpret_cast<intptr_t>(&record));
            Send(targets[i], *message, data);
        }
        // When a receiver has silenced the record and the setting is on, the remaining targets are
        // skipped. After the last target nothing is left to skip.
        if (stopOnDelete && i < 3 && record.state == kStateNone)
            return;
    }
}

void CollisionListener2D::Clear()
{
    // All touches are forgotten without exit messages.
    m_Pairs.clear();
    m_Pending.clear();
    m_SensorTouching.clear();
}

const CollisionRecord2D* CollisionListener2D::FindPair(const b2Fixture* fixtureA, const b2Fixture* fixtureB) const
{
    // The fixtures may be given in either order. The result points into m_Pairs and is valid only
    // until that record is erased, which ReportContacts does for ended pairs.
    auto found = m_Pairs.find(MakeKey(fixtureA, fixtureB));
    return found != m_Pairs.end() ? &found->second : nullptr;
}
