#include "Runtime/Physics2D/CollisionListener2D.h"

#include "Runtime/Physics2D/Physics2DManager.h"
#include "box2d/b2_contact.h"
#include "box2d/b2_fixture.h"

namespace
{
    uintptr_t PairOwner(const b2Fixture* fixture)
    {
        const uintptr_t owner = const_cast<b2Fixture*>(fixture)->GetUserData().pointer;
        return owner != 0 ? owner : reinterpret_cast<uintptr_t>(fixture);
    }
}

CollisionListener2D::PairKey CollisionListener2D::MakeKey(const b2Fixture* fixtureA, const b2Fixture* fixtureB)
{
    const uintptr_t a = PairOwner(fixtureA);
    const uintptr_t b = PairOwner(fixtureB);
    return a < b ? PairKey{ a, b } : PairKey{ b, a };
}

CollisionListener2D::SensorKey CollisionListener2D::MakeSensorKey(const b2Contact* contact)
{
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
    contact->SetRestitutionThreshold(GetPhysics2DTunables().velocityThreshold);
}

void CollisionListener2D::BeginFixturePair(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    PairRecord& record = m_Pairs[MakeKey(fixtureA, fixtureB)];
    if (record.state == kStateEntered || record.state == kStateStaying)
    {
        ++record.touchingCount;
        return;
    }
    record.touchingCount = 1;
    record.state = record.state == kStateExitPending ? kStateStaying : kStateEntered;
}

void CollisionListener2D::EndFixturePair(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    auto found = m_Pairs.find(MakeKey(fixtureA, fixtureB));
    if (found == m_Pairs.end())
        return;
    PairRecord& record = found->second;
    if (--record.touchingCount > 0)
        return;
    record.touchingCount = 0;
    // A dropped record stays dropped; an exit-pending one waits for the rebuilt fixtures.
    if (record.state != kStateNone && record.state != kStateExitPending)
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
            found->second = generation;
            return;
        }
        m_SensorTouching.emplace(key, generation);
        BeginFixturePair(contact->GetFixtureA(), contact->GetFixtureB());
    }
    else if (found != m_SensorTouching.end())
    {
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
        b2Fixture* fixtureA = const_cast<b2Fixture*>(it->first.fixtureA);
        b2Fixture* fixtureB = const_cast<b2Fixture*>(it->first.fixtureB);
        it = m_SensorTouching.erase(it);
        EndFixturePair(fixtureA, fixtureB);
    }
}

void CollisionListener2D::EndMissingSensorContacts(uint32_t generation)
{
    EndSensorTouches([generation](const SensorKey&, uint32_t seen) { return seen != generation; });
}

void CollisionListener2D::ForgetFixture(b2Fixture* fixture)
{
    EndSensorTouches(
        [fixture](const SensorKey& key, uint32_t) { return key.fixtureA == fixture || key.fixtureB == fixture; });
}

void CollisionListener2D::MarkColliderContacts(const void* collider, int state)
{
    const uintptr_t owner = reinterpret_cast<uintptr_t>(collider);
    for (auto& entry : m_Pairs)
        if ((entry.first.first == owner || entry.first.second == owner) && entry.second.state != kStateNone)
            entry.second.state = state;
}

void CollisionListener2D::RemoveCollider(const void* collider)
{
    const uintptr_t owner = reinterpret_cast<uintptr_t>(collider);
    for (auto it = m_Pairs.begin(); it != m_Pairs.end();)
        it = it->first.first == owner || it->first.second == owner ? m_Pairs.erase(it) : std::next(it);
}

void CollisionListener2D::ReportContacts()
{
    for (auto it = m_Pairs.begin(); it != m_Pairs.end();)
    {
        PairRecord& record = it->second;
        if (record.state == kStateExited || record.state == kStateNone || record.state == kStateExitPending)
        {
            it = m_Pairs.erase(it);
            continue;
        }
        if (record.state == kStateEntered)
            record.state = kStateStaying;
        ++it;
    }
}

void CollisionListener2D::Clear()
{
    m_Pairs.clear();
    m_SensorTouching.clear();
}

const CollisionListener2D::PairRecord* CollisionListener2D::FindPair(const b2Fixture* fixtureA,
    const b2Fixture* fixtureB) const
{
    auto found = m_Pairs.find(MakeKey(fixtureA, fixtureB));
    return found != m_Pairs.end() ? &found->second : nullptr;
}
