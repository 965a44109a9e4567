#pragma once
// Receives the 2D world's contacts during a step and keeps one record per pair of colliders; after the step
// it turns the records' changes into the trigger and collision messages of the colliders' and rigidbodies'
// game objects.
//
// Every begin and end reaches the fixture-pair entries, whether it comes from a world contact or from the
// module's own pairs (sensor contacts tested again after the step; sensor pairs of kinematic bodies with
// static or kinematic bodies, which the world never pairs). A sensor contact whose change the module has
// already reported is not reported again when the world sees the same change at its next step.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Runtime/Math/Vector2.h"
#include "box2d/b2_world_callbacks.h"

class b2Fixture;
class Collider2D;
class Rigidbody2D;

// One pair of colliders in contact, and the payload of its collision messages.
struct CollisionRecord2D
{
    Rigidbody2D* rigidbodyA = nullptr;
    Rigidbody2D* rigidbodyB = nullptr;
    Collider2D* colliderA = nullptr;
    Collider2D* colliderB = nullptr;
    int pointCount = 0;
    int touchingCount = 0;
    // From A towards B.
    Vector2f normal = Vector2f(0, 0);
    Vector2f points[2] = { Vector2f(0, 0), Vector2f(0, 0) };
    float separations[2] = { 0, 0 };
    // B's body's velocity less A's at contact point 0.
    Vector2f relativeVelocity = Vector2f(0, 0);
    int state = 0;
    // 1 while delivered to A's side.
    uint8_t flip = 0;
    uint8_t isTrigger = 0;
    // An enter or stay was queued.
    uint8_t reported = 0;
};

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
    typedef CollisionRecord2D PairRecord;

    ~CollisionListener2D() override {}
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    // Gives the contact the world's restitution threshold and fills its pair's points, normal and relative
    // velocity.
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
    // rebuilt fixtures may continue the touch, none to drop the record without an exit); its queued records
    // are neutralised.
    void MarkColliderContacts(const Collider2D* collider, int state);
    // Forgets every record of the collider; its queued records are neutralised.
    void RemoveCollider(const Collider2D* collider);
    // Forgets every record of the rigidbody; its queued records are neutralised.
    void RemoveRigidbody(const Rigidbody2D* rigidbody);

    // Delivers the step's messages.
    void ReportContacts();
    // Forgets every record (the world went away).
    void Clear();

    // The record of the pair of the two fixtures' colliders (the fixtures themselves when they have none), in
    // either order; null when there is none.
    const CollisionRecord2D* FindPair(const b2Fixture* fixtureA, const b2Fixture* fixtureB) const;
    size_t GetPairCount() const { return m_Pairs.size(); }

private:
    // The two owners' ids, the smaller first: a collider's instance id, else the fixture's address.
    struct PairKey
    {
        int64_t first;
        int64_t second;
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
        size_t operator()(const PairKey& key) const
        {
            return std::hash<uint64_t>()(uint64_t(key.first) * 1000003u + uint64_t(key.second));
        }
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
    // Erases the map records and neutralises the queued ones for which holds(record) is true.
    template<class Predicate>
    void RemoveRecords(Predicate holds);
    void Deliver(CollisionRecord2D& record, bool stopOnDelete);

    std::unordered_map<PairKey, CollisionRecord2D, KeyHash> m_Pairs;
    std::vector<CollisionRecord2D> m_Pending;
    // The sensor contacts reported touching, with the generation in which they were last seen.
    std::unordered_map<SensorKey, uint32_t, KeyHash> m_SensorTouching;
};
