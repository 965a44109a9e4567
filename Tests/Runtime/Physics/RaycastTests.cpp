// The script queries and the ray-cast module: what they ask of the kit (recording kit), and on Bullet the
// batch of segments from several threads at once, triggers, short segments and the ids of the hits.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/BaseClasses/RaycastHit.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Tests/Kits/PhysicsKit/Fake/RecordingPhysicsKit.h"

using NerraTest::RecordingPhysicsKit;

namespace
{
    using ScopedPhysicsManager = NerraTest::ScopedSettingsManager<PhysicsManager, ManagerContext::kPhysicsManager>;

    // Cuts a recorded call that starts with "scene" after its first dot, so
    // "scene1.overlapAABBShapes min=..." gives "overlapAABBShapes min=...". The first dot is the
    // right one, because the arguments hold dots too, as in 3.40282e+38. A call with another
    // start, or without a dot, comes back unchanged.
    std::string Unprefixed(const std::string& call)
    {
        const size_t dot = call.find('.');
        return call.compare(0, 5, "scene") == 0 && dot != std::string::npos ? call.substr(dot + 1) : call;
    }

    // The cast is unchecked, so T has to be the very class that T::kClassID names. The object owns
    // the new component; callers only borrow the pointer.
    template<class T>
    T* AddTo(Nerra::GameObject& gameObject)
    {
        return static_cast<T*>(ProduceAndAttachComponent(gameObject, T::kClassID, nullptr, nullptr, nullptr));
    }

    class RaycastFakeTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The recording kit has to exist before InitializePhysics runs, and TearDown keeps it
            // until CleanupPhysics is done, so the engine does not outlive the kit it calls.
            kit = std::make_unique<RecordingPhysicsKit>();
            NerraTest::EnsureGameObjectModel();
            if (GetPhysicsSDK() == nullptr)
                InitializePhysics();
        }
        void TearDown() override
        {
            // Objects go first, while the scene that holds their shapes still exists; then the
            // engine's physics, and the kit last.
            objects.DeleteAll();
            CleanupPhysics();
            kit.reset();
        }
        std::unique_ptr<RecordingPhysicsKit> kit;
        NerraTest::OwnedGameObjects objects;
    };
}

// Checks the translation in both directions. The fake answers with the shape and numbers planted
// here, so a failure points at the conversion in PhysicsManager or in the module and not at any
// geometry.
TEST_F(RaycastFakeTest, TheClosestQueryAsksForEveryShapeKindAndFieldWithTheMaskAndTheLargestFloat)
{
    Nerra::GameObject* go = objects.Add(NerraTest::NewGameObject("Box"));
    BoxCollider* box = AddTo<BoxCollider>(*go);
    kit->raycastAnswer = box->GetShape();
    kit->raycastHit.worldImpact = NxVec3(1, 2, 3);
    kit->raycastHit.worldNormal = NxVec3(0, 1, 0);
    kit->raycastHit.faceID = 7;
    kit->raycastHit.distance = 2.5f;
    kit->raycastHit.u = 0.25f;
    kit->raycastHit.v = 0.5f;
    // The number of calls before the query is the index of the first call the query makes, so
    // setup calls do not matter.
    const size_t from = kit->calls.size();
    PhysicsManager::RaycastHit hit{};
    // An infinite distance must not reach the kit: it arrives as the largest float, 3.40282e+38.
    // The mask 0x12 goes through unchanged.
    ASSERT_TRUE(PhysicsManager::Raycast(Ray{ Vector3f(0, 0, 0), Vector3f(0, 0, 1) }, INFINITY, hit, 0x12));
    EXPECT_EQ(Unprefixed(kit->calls[from]),
        "raycastClosestShape orig=(0,0,0) dir=(0,0,1) type=3 groups=0x12 maxDist=3.40282e+38 hints=0xFFFFFFFF");
    EXPECT_EQ(hit.collider, box);
    EXPECT_EQ(hit.point, Vector3f(1, 2, 3));
    EXPECT_EQ(hit.normal, Vector3f(0, 1, 0));
    EXPECT_EQ(hit.faceID, 7u);
    EXPECT_EQ(hit.distance, 2.5f);
    EXPECT_EQ(hit.uv, Vector2f(0.25f, 0.5f));

    // The module's record: ids, and the collider's own id for the body of a static collider.
    RaycastHit moduleHit;
    ASSERT_TRUE(GetIRaycast()->Raycast(Ray{ Vector3f(0, 0, 0), Vector3f(0, 0, 1) }, 10, -1, moduleHit));
    EXPECT_EQ(moduleHit.colliderInstanceID, box->GetInstanceID());
    EXPECT_EQ(moduleHit.bodyInstanceID, box->GetInstanceID());
    EXPECT_EQ(moduleHit.point, Vector3f(1, 2, 3));
    // A null shape is the fake's way to report a miss.
    kit->raycastAnswer = nullptr;
    EXPECT_FALSE(PhysicsManager::Raycast(Ray{ Vector3f(0, 0, 0), Vector3f(0, 0, 1) }, 10, hit, -1));
}

// The planted answers name the second collider twice, around the first one. The result must keep
// that order and the duplicate, so neither sorting by collider nor merging is allowed.
TEST_F(RaycastFakeTest, AllHitsKeepTheKitsOrderAndDuplicatesInOneReusedArray)
{
    Nerra::GameObject* a = objects.Add(NerraTest::NewGameObject("A"));
    Nerra::GameObject* b = objects.Add(NerraTest::NewGameObject("B"));
    BoxCollider* first = AddTo<BoxCollider>(*a);
    SphereCollider* second = AddTo<SphereCollider>(*b);
    kit->raycastHit.distance = 1;
    kit->raycastAllAnswers = { second->GetShape(), first->GetShape(), second->GetShape() };
    const size_t from = kit->calls.size();
    // Kept as a reference, not a copy, since the address and the storage of the returned array are
    // compared further down. The mask -5 is printed as its unsigned bit pattern, 0xFFFFFFFB.
    const std::vector<PhysicsManager::RaycastHit>& hits =
        PhysicsManager::RaycastAll(Ray{ Vector3f(0, 0, -5), Vector3f(0, 0, 1) }, 100, -5);
    EXPECT_EQ(Unprefixed(kit->calls[from]),
        "raycastAllShapes orig=(0,0,-5) dir=(0,0,1) type=3 groups=0xFFFFFFFB maxDist=100 hints=0xFFFFFFFF");
    ASSERT_EQ(hits.size(), 3u);
    const Collider* order[] = { second, first, second };
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(hits[i].collider, order[i]) << i;
        EXPECT_EQ(hits[i].distance, 1.0f + float(i)) << "not sorted";
    }
    // Taken before the second query. An array that held three hits has room for one, so emptying
    // and refilling it needs no new allocation. From that query on, hits shows the new contents as
    // well, which is why the checks on the three hits come earlier.
    const PhysicsManager::RaycastHit* storage = hits.data();
    kit->raycastAllAnswers = { first->GetShape() };
    const std::vector<PhysicsManager::RaycastHit>& again =
        PhysicsManager::RaycastAll(Ray{ Vector3f(0, 0, -5), Vector3f(0, 0, 1) }, 100, -1);
    EXPECT_EQ(&again, &hits) << "one array";
    EXPECT_EQ(again.size(), 1u) << "emptied per call";
    EXPECT_EQ(again.data(), storage) << "its storage reused";
}

// Queries must cope with a missing scene by answering false, an empty array or 0 instead of
// reaching through a null pointer.
TEST_F(RaycastFakeTest, WithoutTheKitEveryQueryAnswersNothing)
{
    // The same order as in TearDown, which then runs both calls a second time; they have to accept
    // that there is nothing left to do.
    objects.DeleteAll();
    CleanupPhysics();
    ASSERT_EQ(GetDynamicsScene(), nullptr);
    PhysicsManager::RaycastHit hit{};
    EXPECT_FALSE(PhysicsManager::Raycast(Ray{ Vector3f(0, 0, 0), Vector3f(0, 0, 1) }, 10, hit, -1));
    EXPECT_TRUE(PhysicsManager::RaycastAll(Ray{ Vector3f(0, 0, 0), Vector3f(0, 0, 1) }, 10, -1).empty());
    // A module of the test's own, so the check does not depend on what GetIRaycast() gives after
    // the cleanup.
    PhysXRaycast module;
    BatchedRaycast segment{};
    // Gives the segment a length of 1. A batch skips segments of a millionth or less, and a zero
    // count should come from the missing scene instead.
    segment.end[2] = 1;
    BatchedRaycastResult result;
    EXPECT_EQ(module.BatchIntersect(&segment, 1, &result, -1, false), 0);
    RaycastHit moduleHit;
    EXPECT_FALSE(module.Raycast(Ray{ Vector3f(0, 0, 0), Vector3f(0, 0, 1) }, 10, -1, moduleHit));
}

// The segments run from (-1,0,0) to (2,0,0) and from (0,3,0) to (0,0,-4). Their common bounds are
// (-1,0,-4) to (2,3,0), and each side is moved out by 0.00001, which keeps the box from being
// flat. The fake gathers no shapes here, so the batch reports 0 hits.
TEST_F(RaycastFakeTest, ABatchGathersStaticOrAllShapesOverTheGrownBoundsOfItsSegments)
{
    BatchedRaycast segments[2] = {};
    segments[0].start[0] = -1;
    segments[0].end[0] = 2;
    segments[1].start[1] = 3;
    segments[1].end[2] = -4;
    BatchedRaycastResult results[2];
    for (bool staticOnly : { true, false })
    {
        const size_t from = kit->calls.size();
        EXPECT_EQ(GetIRaycast()->BatchIntersect(segments, 2, results, 0x30, staticOnly), 0);
        // Has to be an ASSERT: without a recorded call the index below would be out of range.
        ASSERT_GT(kit->calls.size(), from);
        EXPECT_EQ(Unprefixed(kit->calls[from]), std::string("overlapAABBShapes min=(-1.00001,-1e-05,-4.00001) "
                                                            "max=(2.00001,3.00001,1e-05) type=") +
                                                    (staticOnly ? "1" : "3") + " nbShapes=256 groups=0x30");
    }
}

namespace
{
    // The engine started on Bullet.
    class RaycastBulletTest : public ::testing::Test
    {
    protected:
        // Cleans up before starting, so that a kit left running by an earlier test is not taken
        // over. The settings manager comes last and is reset, so each test begins with default
        // settings.
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            CleanupPhysics();
            InitializePhysics();
            ASSERT_NE(GetDynamicsScene(), nullptr);
            manager = std::make_unique<ScopedPhysicsManager>();
            (*manager)->Reset();
        }
        void TearDown() override
        {
            objects.DeleteAll();
            manager.reset();
            CleanupPhysics();
        }
        // The object is made inactive and activated only after its place, scale and trigger state
        // are set, so the collider comes to life with its final values. A box of size 1 at height
        // 0 has its top at 0.5, the height the tests expect for hits.
        BoxCollider* Box(const char* name, const Vector3f& position, float size, bool trigger = false)
        {
            Nerra::GameObject* go = objects.Add(NerraTest::NewGameObject(name, false));
            NerraTest::TransformOf(*go).SetPosition(position);
            NerraTest::TransformOf(*go).SetLocalScale(Vector3f(size, size, size));
            BoxCollider* box = AddTo<BoxCollider>(*go);
            box->SetIsTrigger(trigger);
            go->Activate();
            return box;
        }
        std::unique_ptr<ScopedPhysicsManager> manager;
        NerraTest::OwnedGameObjects objects;
    };

    // Copies both ends into the plain float arrays of the batch record, axis by axis.
    BatchedRaycast Segment(const Vector3f& start, const Vector3f& end)
    {
        BatchedRaycast segment{};
        for (int axis = 0; axis < 3; ++axis)
        {
            segment.start[axis] = start[axis];
            segment.end[axis] = end[axis];
        }
        return segment;
    }
}

// A single-threaded run gives the reference, and four simultaneous runs over the same segments
// must reproduce it exactly. Boxes are 1 wide and 3 apart, while the segments step by 0.3 in x. Of
// every ten columns the three at -0.4, -0.1 and 0.2 from a box centre hit, so about 300 of the
// 1000 segments do.
TEST_F(RaycastBulletTest, BatchesFromFourThreadsAtOnceGiveTheOneThreadAnswer)
{
    // A row of boxes along x; segments falling onto them from above, some between them.
    for (int i = 0; i < 10; ++i)
        Box("Row", Vector3f(float(i) * 3, 0, 0), 1);
    std::vector<BatchedRaycast> segments;
    for (int i = 0; i < 1000; ++i)
    {
        // Ten rows of a hundred: x runs from -0.4 to 29.3, and z from -0.45 to 0.45, which stays
        // inside the boxes' half width of 0.5. The start height varies from 1 to 1.6, so the
        // segments differ in length too.
        const float x = float(i % 100) * 0.3f - 0.4f;
        const float z = float(i / 100) * 0.1f - 0.45f;
        segments.push_back(Segment(Vector3f(x, 1 + float(i % 7) * 0.1f, z), Vector3f(x + 0.05f, -1, z)));
    }
    // One slot per segment is the most a batch can fill. Hits are packed at the front, and index
    // tells which segment each one belongs to.
    std::vector<BatchedRaycastResult> expected(segments.size());
    IRaycast& raycast = *GetIRaycast();
    const int count = raycast.BatchIntersect(segments.data(), int(segments.size()), expected.data(), -1, true);
    ASSERT_GT(count, 100);
    ASSERT_LT(count, 1000);
    // Results in segment order, each on the top face of a box, its ids the collider's.
    for (int r = 0; r < count; ++r)
    {
        const BatchedRaycastResult& result = expected[size_t(r)];
        if (r > 0)
        {
            // Strictly greater, so a segment gives at most one hit.
            EXPECT_GT(result.index, expected[size_t(r - 1)].index);
        }
        EXPECT_NEAR(result.hit.point.y, 0.5f, 1e-4f);
        EXPECT_NEAR(result.hit.normal.y, 1, 1e-4f);
        EXPECT_NE(result.hit.colliderInstanceID, 0);
        EXPECT_EQ(result.hit.bodyInstanceID, result.hit.colliderInstanceID);
    }

    // All buffers have their full size before a thread starts, and each worker writes only to its
    // own count and answers; the segments and the module are shared. A count of -1 would show a
    // worker that stored nothing.
    std::vector<std::vector<BatchedRaycastResult>> answers(4, std::vector<BatchedRaycastResult>(segments.size()));
    std::vector<int> counts(4, -1);
    std::vector<std::thread> workers;
    // w is captured by value, because the loop changes it while the threads are already running.
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&, w] {
            counts[size_t(w)] =
                raycast.BatchIntersect(segments.data(), int(segments.size()), answers[size_t(w)].data(), -1, true);
        });
    // Every worker is joined before the first answer is read.
    for (std::thread& worker : workers)
        worker.join();
    for (int w = 0; w < 4; ++w)
    {
        // An ASSERT, since a different count would make the comparison below read slots that were
        // not filled.
        ASSERT_EQ(counts[size_t(w)], count) << w;
        for (int r = 0; r < count; ++r)
        {
            const BatchedRaycastResult& a = answers[size_t(w)][size_t(r)];
            const BatchedRaycastResult& b = expected[size_t(r)];
            EXPECT_EQ(a.index, b.index);
            EXPECT_EQ(a.hit.point, b.hit.point);
            EXPECT_EQ(a.hit.colliderInstanceID, b.hit.colliderInstanceID);
        }
    }
}

// The trigger spans heights 1.5 to 2.5, above the solid box with its top at 0.5, so a segment
// falling from 5 meets the trigger first. The batch must pass through it under either setting.
TEST_F(RaycastBulletTest, ABatchSkipsTriggersInBothSettingsAndSegmentsOfAMillionthOrLess)
{
    for (bool hitTriggers : { true, false })
    {
        (*manager)->SetRaycastsHitTriggers(hitTriggers);
        BoxCollider* trigger = Box("Trigger", Vector3f(0, 2, 0), 1, true);
        BoxCollider* solid = Box("Solid", Vector3f(0, 0, 0), 1);
        // Only the first segment may hit. The second is a millionth long and ends far above the
        // box. The third is equally short but crosses the top face at 0.5, so it would give a hit
        // if its length did not rule it out.
        const BatchedRaycast segments[] = {
            Segment(Vector3f(0, 5, 0), Vector3f(0, -5, 0)),
            Segment(Vector3f(0.1f, 0.6f, 0), Vector3f(0.1f, 0.6f - 1e-6f, 0)),
            Segment(Vector3f(0.1f, 0.5000005f, 0), Vector3f(0.1f, 0.4999995f, 0)),
        };
        BatchedRaycastResult results[3];
        const int count = GetIRaycast()->BatchIntersect(segments, 3, results, -1, false);
        ASSERT_EQ(count, 1) << hitTriggers;
        EXPECT_EQ(results[0].index, 0);
        EXPECT_EQ(results[0].hit.colliderInstanceID, solid->GetInstanceID()) << "through the trigger";
        EXPECT_NEAR(results[0].hit.point.y, 0.5f, 1e-4f);
        // The scene query sees the trigger only while ray casts hit triggers.
        PhysicsManager::RaycastHit hit{};
        // The same path as a plain ray, for contrast: here the setting does decide whether the
        // trigger or the solid box is returned.
        ASSERT_TRUE(PhysicsManager::Raycast(Ray{ Vector3f(0, 5, 0), Vector3f(0, -1, 0) }, 10, hit, -1));
        EXPECT_EQ(hit.collider, hitTriggers ? static_cast<Collider*>(trigger) : solid);
        // The next round puts its boxes in the same places, so these have to be gone first.
        objects.DeleteAll();
    }
}
