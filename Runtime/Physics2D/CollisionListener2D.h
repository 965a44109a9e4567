#pragma once
// Receives the 2D world's contacts during a step and keeps one record per pair of colliders; the step's
// follow-up turns the records' changes into the contact messages.
//
// Every begin and end reaches the fixture-pair entries, whether it comes from a world contact or from the
// module's own pairs (sensor contacts tested again after the step; sensor pairs of kinematic bodies with
// static or kinematic bodies, which the world never pairs). A sensor contact whose change the module has
// already reported is not reported again when the world sees the same change at its next step.

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "box2d/b2_world_callbacks.h"

class b2Fixture;

class CollisionListener2D : public b2ContactListener
{
public:
    enum PairState
    {
        kStateNone = 0,
        kStateEntered = 1,
        kStateExited = 2,
        kStateStaying = 3,
        kStateExitPending = 4,
    };
    struct PairRecord
    {
        int touchingCount = 0;
        int state = kStateNone;
    };

    ~CollisionListener2D() override {}
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    // Gives every live contact the world's restitution threshold.
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
    void PostSolve(b2Contact*, const b2ContactImpulse*) override {}

    // A touch between the two fixtures began or ended.
    void BeginFixturePair(b2Fixture* fixtureA, b2Fixture* fixtureB);
    void EndFixturePair(b2Fixture* fixtureA, b2Fixture* fixtureB);

    // After the step: a sensor contact tested against the solved poses. A change from what was reported
    // goes to the fixture-pair entries now. The generation marks the contact as still present.
    void UpdateSensorContact(b2Contact* contact, bool touching, uint32_t generation);
    // Ends the reported sensor touches whose contact was not seen in this generation (destroyed by the world
    // without telling, e.g. refused by the filter before it touched again).
    void EndMissingSensorContacts(uint32_t generation);
    // The fixture is about to be destroyed: its reported sensor touches end.
    void ForgetFixture(b2Fixture* fixture);

    // Before a collider's fixtures are destroyed: its live records take the state (exit pending when the
    // rebuilt fixtures may continue the touch, none to drop the record without an exit).
    void MarkColliderContacts(const void* collider, int state);
    // Forgets every record of the collider.
    void RemoveCollider(const void* collider);

    // Delivers the step's changes: entered pairs stay, exited (or exit-pending) pairs are forgotten.
    void ReportContacts();
    // Forgets every record (the world went away).
    void Clear();

    // The record of the pair of the two fixtures' owners (their colliders; the fixtures themselves when
    // they have none), in either order; null when there is none.
    const PairRecord* FindPair(const b2Fixture* fixtureA, const b2Fixture* fixtureB) const;
    size_t GetPairCount() const { return m_Pairs.size(); }

private:
    struct PairKey
    {
        uintptr_t first;
        uintptr_t second;
        bool operator==(const PairKey& other) const { return first == other.first && second == other.second; }
    };
    struct SensorKey
    {
        const b2Fixture* fixtureA;
        const b2Fixture* fixtureB;
        int32_t childA;
        int32_t childB;
        bool operator==(const SensorKey& other) const
        {
            return fixtureA == other.fixtureA && fixtureB == other.fixtureB && childA == other.childA &&
                   childB == other.childB;
        }
    };
    struct KeyHash
    {
        size_t operator()(const PairKey& key) const { return std::hash<uintptr_t>()(key.first * 31 + key.second); }
        size_t operator()(const SensorKey& key) const
        {
            return std::hash<uintptr_t>()(reinterpret_cast<uintptr_t>(key.fixtureA) * 31 +
                                          reinterpret_cast<uintptr_t>(key.fixtureB) + size_t(key.childA) * 7 +
                                          size_t(key.childB));
        }
    };

    static PairKey MakeKey(const b2Fixture* fixtureA, const b2Fixture* fixtureB);
    static SensorKey MakeSensorKey(const b2Contact* contact);
    static bool IsSensorContact(const b2Contact* contact);
    // Ends (and forgets) the reported sensor touches for which ends(key, generation seen) holds.
    template<class Predicate>
    void EndSensorTouches(Predicate ends);

    std::unordered_map<PairKey, PairRecord, KeyHash> m_Pairs;
    // The sensor contacts reported touching, with the generation in which they were last seen.
    std::unordered_map<SensorKey, uint32_t, KeyHash> m_SensorTouching;
};
