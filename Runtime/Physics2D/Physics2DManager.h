#pragma once
// The 2D physics module: one Box2D world for the whole program, its static ground body, the contact
// listener and filter, and the registries of rigidbodies that drive the write-back of poses after each
// fixed step and their interpolation per frame. Published as the program's IPhysics2D.
//
// What the world needs beyond Box2D 2.4.1 is built around it here: the run-time tunables (restitution
// threshold, per-step translation and rotation limits, sleeping), sensor contacts tested again after the
// step, sensor pairs of kinematic bodies with static or kinematic bodies, and the body mass rule applied
// after every change of a body's fixtures, type or fixed rotation.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Physics2D/Physics2DQueries.h"
#include "Runtime/Utilities/LinkedList.h"
#include "box2d/b2_body.h"
#include "box2d/b2_math.h"
#include "box2d/b2_world_callbacks.h"

class b2World;
class b2Body;
class b2Fixture;
class b2Shape;
struct b2FixtureProxy;
struct b2FixtureDef;
class CollisionListener2D;
class ContactFilter2D;
class Rigidbody2D;

// The world's run-time tunables, set by Physics2DSettings::PublishTunables. The Baumgarte factors and the
// maximum corrections are kept but Box2D 2.4.1 uses its compiled values (the same as the defaults); the
// per-step translation and rotation limits work under the library's own (2 units, half a turn), which stay
// a ceiling.
struct Physics2DTunables
{
    float velocityThreshold = 1.0f;
    float maxLinearCorrection = 0.2f;
    float maxAngularCorrection = 8.0f * 0.017453292f;
    float maxTranslation = 100.0f;
    float maxTranslationSquared = 100.0f * 100.0f;
    float maxRotation = 360.0f * 0.017453292f;
    float maxRotationSquared = (360.0f * 0.017453292f) * (360.0f * 0.017453292f);
    float baumgarte = 0.2f;
    float toiBaumgarte = 0.75f;
    float timeToSleep = 0.5f;
    float linearSleepTolerance = 0.01f;
    float angularSleepTolerance = 2.0f * 0.017453292f;
};
const Physics2DTunables& GetPhysics2DTunables();
void SetPhysics2DTunables(const Physics2DTunables& tunables);

class Physics2DManager : public IPhysics2D
{
public:
    static constexpr int kDepthListCount = 64;

    Physics2DManager();
    ~Physics2DManager() override;
    Physics2DManager(const Physics2DManager&) = delete;
    Physics2DManager& operator=(const Physics2DManager&) = delete;

    // One world step and its follow-up: history, step, write-back, contact messages.
    void FixedUpdate() override;
    // Per-frame pose smoothing of the interpolated rigidbodies.
    void Interpolate() override;

    // The world step of a fixed step: velocities held to the per-step limits, b2World::Step, sensor contacts
    // tested against the solved poses, the kinematic sensor pairs, then sleeping.
    void StepWorld(float deltaTime, int velocityIterations, int positionIterations);

    // (Re)links the rigidbody into the depth list of its transform's ancestor count (63 at most).
    void AddRigidbody2D(Rigidbody2D& body);
    void RemoveRigidbody2D(Rigidbody2D& body);
    // Sets or clears the transform-changed support bit of every collider class.
    void SetTransformMessagesEnabled(bool enabled);
    bool GetTransformMessagesEnabled() const { return m_TransformMessagesEnabled != 0; }

    const std::vector<int>& GetColliderClasses() const { return m_ColliderClasses; }
    ListElement& GetDepthList(int depth) { return m_DepthLists[depth]; }
    ListElement& GetInterpolationList() { return m_InterpolationList; }
    bool GetRebuildInterpolationList() const { return m_RebuildInterpolationList != 0; }

    // The fixture is about to be destroyed: the touches the module reported for it end.
    void ForgetFixture(b2Fixture* fixture);

    // Queries. Depth is the z of a collider's world position; depth ranges are inclusive, infinities become
    // the largest finite floats and a range given backwards is turned round.
    // The segment from start to end: colliders holding the start first (fraction 0), then every collider the
    // segment crosses, each once at its nearest fixture, by fraction. Appends to the results.
    int Raycast(const Vector2f& start, const Vector2f& end, int layerMask, float minimumDepth, float maximumDepth,
        dynamic_array<RaycastHit2D>& results) const;
    // The colliders whose own plane the 3D ray crosses inside their outline, nearest first along the ray.
    int GetRayIntersection(const Vector3f& origin, const Vector3f& direction, float distance, int layerMask,
        dynamic_array<RaycastHit2D>& results) const;
    // The first min(length, hits) hits into the array.
    int GetRayIntersectionNonAlloc(const Vector3f& origin, const Vector3f& direction, float distance, int layerMask,
        RaycastHit2D* hits, int length) const;
    // The colliders holding the point, smallest depth first; each once.
    int OverlapPointAll(const Vector2f& point, int layerMask, float minimumDepth, float maximumDepth,
        dynamic_array<Collider2D*>& results) const;
    Collider2D* OverlapPoint(const Vector2f& point, int layerMask, float minimumDepth, float maximumDepth) const;

private:
    struct KinematicPair
    {
        b2Fixture* fixtureA;
        b2Fixture* fixtureB;
        int32_t childA;
        int32_t childB;
        uint32_t generation;
    };
    struct SleepRecord
    {
        float time = 0;
        uint32_t generation = 0;
    };

    void LimitVelocities(float deltaTime);
    void UpdateJointSprings();
    void UpdateSensorContacts();
    void UpdateKinematicPairs();
    void UpdateSleeping(float deltaTime);
    // Ends (and forgets) the kinematic sensor pairs for which ends(pair) holds.
    template<class Predicate>
    void EndKinematicPairs(Predicate ends);

    ListElement m_DepthLists[kDepthListCount];
    ListElement m_InterpolationList;
    std::vector<int> m_ColliderClasses;
    uint8_t m_TransformMessagesEnabled;
    uint8_t m_RebuildInterpolationList;

    uint32_t m_Generation;
    std::vector<KinematicPair> m_KinematicPairs;
    std::vector<b2FixtureProxy*> m_Candidates;
    std::unordered_map<b2Body*, SleepRecord> m_Sleep;
    std::vector<b2Body*> m_IslandStack;
    std::vector<b2Body*> m_Island;
};

// The module's globals; null before start-up and after shut-down.
Physics2DManager* GetPhysics2DManagerPtr();
b2World* GetPhysics2DWorld();
b2Body* GetPhysics2DGroundBody();
CollisionListener2D& GetCollisionListener2D();
ContactFilter2D& GetContactFilter2D();

// Start-up and shut-down (the class callbacks of Physics2DSettings).
void InitializePhysics2D();
void CleanupPhysics2D();

// The rule that sets a body's mass data (the rigidbody's mass over its colliders' shapes); Box2D's own
// until the rigidbody installs it. Applied by the calls below after every change of fixtures, body type or
// fixed rotation.
typedef void (*BodyMassRule)(b2Body& body);
void SetBodyMassRule(BodyMassRule rule);
void ApplyBodyMassRule(b2Body& body);
// A fixture made with the world's restitution threshold; the mass rule follows.
b2Fixture* CreateFixture2D(b2Body& body, b2FixtureDef& definition);
// Ends the fixture's reported touches, destroys it; the mass rule follows.
void DestroyFixture2D(b2Fixture& fixture);
void SetBodyType2D(b2Body& body, b2BodyType type);
void SetFixedRotation2D(b2Body& body, bool fixedRotation);
