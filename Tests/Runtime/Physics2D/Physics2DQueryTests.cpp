// The 2D queries over engine colliders on the ground body: the ray against the colliders' planes, the segment
// cast and the point overlaps, with their acceptance rules and orders.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/ScriptBindings/ScriptRecords.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/SettingsTestSupport.h"

// The native record is copied into the script's array as it is.
static_assert(sizeof(RaycastHit2D) == sizeof(ScriptRecords::RaycastHit2D));
// Equal sizes alone would not notice two swapped fields of the same type, so the place of each
// field is compared as well.
static_assert(offsetof(RaycastHit2D, centroid) == offsetof(ScriptRecords::RaycastHit2D, centroid));
static_assert(offsetof(RaycastHit2D, point) == offsetof(ScriptRecords::RaycastHit2D, point));
static_assert(offsetof(RaycastHit2D, normal) == offsetof(ScriptRecords::RaycastHit2D, normal));
static_assert(offsetof(RaycastHit2D, distance) == offsetof(ScriptRecords::RaycastHit2D, distance));
static_assert(offsetof(RaycastHit2D, fraction) == offsetof(ScriptRecords::RaycastHit2D, fraction));
static_assert(offsetof(RaycastHit2D, collider) == offsetof(ScriptRecords::RaycastHit2D, collider));

namespace
{
    using ScopedSettings = NerraTest::ScopedSettingsManager<Physics2DSettings, ManagerContext::kPhysics2DSettings>;
    // As a layer mask, -1 has all 32 bits set and lets every layer through.
    constexpr int kAll = -1;

    class Physics2DQueryTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            InitializePhysics2D();
            settings = std::make_unique<ScopedSettings>();
            (*settings)->Reset();
            manager = GetPhysics2DManagerPtr();
        }
        // The objects go while the world still exists; the restart then leaves no colliders behind
        // that could add to the counts of the next test.
        void TearDown() override
        {
            objects.DeleteAll();
            settings.reset();
            CleanupPhysics2D();
            InitializePhysics2D();
        }

        // The box is built at its position with the default size first; SetSize then rebuilds it
        // with the wanted one.
        BoxCollider2D& Box(const Vector3f& position, const Vector2f& size = Vector2f(1, 1))
        {
            Nerra::GameObject* gameObject = objects.Add(NerraTest::NewGameObject("Box"));
            NerraTest::TransformOf(*gameObject).SetPosition(position);
            auto& box = *static_cast<BoxCollider2D*>(
                ProduceAndAttachComponent(*gameObject, ClassID::BoxCollider2D, nullptr, nullptr, nullptr));
            box.SetSize(size);
            return box;
        }
        // Empties `hits` before each query, so indices and counts always belong to the latest ray.
        // Anything needed from an earlier ray has to be read before the next call.
        int Ray(const Vector3f& origin, const Vector3f& direction, float distance, int mask = kAll)
        {
            hits.clear();
            return manager->GetRayIntersection(origin, direction, distance, mask, hits);
        }

        std::unique_ptr<ScopedSettings> settings;
        NerraTest::OwnedGameObjects objects;
        Physics2DManager* manager = nullptr;
        dynamic_array<RaycastHit2D> hits;
    };
}

TEST_F(Physics2DQueryTest, ARayAlongZMeetsOverlappingCollidersNearestPlaneFirst)
{
    BoxCollider2D& front = Box(Vector3f(0, 0, 0));
    BoxCollider2D& back = Box(Vector3f(0.2f, 0, 1));
    // A ray meets a collider where it crosses the plane at the collider's z. At x = 0.1 it is
    // inside both boxes, which span -0.5 to 0.5 and -0.3 to 0.7.
    ASSERT_EQ(Ray(Vector3f(0.1f, 0.1f, -10), Vector3f(0, 0, 1), 100), 2);
    EXPECT_EQ(hits[0].collider, &front);
    EXPECT_EQ(hits[1].collider, &back);
    // For a ray of finite length both fields hold the share of that length: 10 units of 100 give
    // 0.1.
    EXPECT_FLOAT_EQ(hits[0].distance, 10.0f / 100);
    EXPECT_FLOAT_EQ(hits[0].fraction, 10.0f / 100);
    EXPECT_FLOAT_EQ(hits[1].distance, 11.0f / 100);
    EXPECT_FLOAT_EQ(hits[0].point.x, 0.1f);

    // From the other side the plane at z = 1 is 9 away and the one at z = 0 is 10 away, so the
    // order turns round.
    ASSERT_EQ(Ray(Vector3f(0.1f, 0.1f, 10), Vector3f(0, 0, -1), 100), 2);
    EXPECT_EQ(hits[0].collider, &back);
    EXPECT_EQ(hits[1].collider, &front);

    // A ray parallel to the planes never crosses one, even when it runs straight through an
    // outline.
    EXPECT_EQ(Ray(Vector3f(-5, 0, 0), Vector3f(1, 0, 0), 100), 0) << "no z component";

    ASSERT_EQ(Ray(Vector3f(0.1f, 0.1f, -10), Vector3f(0, 0, 1), INFINITY), 2);
    // An infinite ray has no length to divide by, so both fields hold plain units, 10 and 11.
    EXPECT_FLOAT_EQ(hits[0].distance, 10);
    EXPECT_FLOAT_EQ(hits[0].fraction, 10);
    EXPECT_FLOAT_EQ(hits[1].distance, 11);

    // A slanted ray meets each plane at its own point: only the box whose outline holds that point counts.
    // From (-0.4, -1) by (0.4, 1): x = 0 at z = 0 (inside the front box), 0.4 at z = 1 (inside the back one).
    ASSERT_EQ(Ray(Vector3f(-0.4f, 0, -1), Vector3f(0.4f, 0, 1), 100), 2);
    EXPECT_NEAR(hits[1].point.x, 0.4f, 1e-5f);
    // From (-1.2, -1) by (0.6, 1): x = -0.6 at z = 0 (outside the front box), 0 at z = 1 (inside the back one).
    ASSERT_EQ(Ray(Vector3f(-1.2f, 0, -1), Vector3f(0.6f, 0, 1), 100), 1);
    EXPECT_EQ(hits[0].collider, &back);

    RaycastHit2D array[2];
    const Vector3f origin(0.1f, 0.1f, -10), along(0, 0, 1);
    // The return value is the number of records written, limited by the room given. With room for
    // one, it is the nearest hit that is kept.
    EXPECT_EQ(manager->GetRayIntersectionNonAlloc(origin, along, 100, kAll, array, 0), 0);
    EXPECT_EQ(manager->GetRayIntersectionNonAlloc(origin, along, 100, kAll, array, 1), 1);
    EXPECT_EQ(array[0].collider, &front);
}

TEST_F(Physics2DQueryTest, TriggersLayersAndDepthsDecideWhatTheQueriesSee)
{
    // Three boxes with the same outline that differ only in depth, so the order and the choices
    // below rest on z alone.
    BoxCollider2D& trigger = Box(Vector3f(0, 0, 0));
    trigger.SetIsTrigger(true);
    BoxCollider2D& high = Box(Vector3f(0, 0, 2));
    BoxCollider2D& low = Box(Vector3f(0, 0, -1));
    dynamic_array<Collider2D*> all;
    EXPECT_EQ(manager->OverlapPointAll(Vector2f(0, 0), kAll, -INFINITY, INFINITY, all), 3);
    // Results come in order of rising z: -1, 0, 2. The single overlap returns the first of them.
    EXPECT_EQ(all[0], &low);
    EXPECT_EQ(all[1], &trigger);
    EXPECT_EQ(all[2], &high);
    EXPECT_EQ(manager->OverlapPoint(Vector2f(0, 0), kAll, -INFINITY, INFINITY), &low);
    // Limits given the wrong way round act like the same range in order.
    EXPECT_EQ(manager->OverlapPoint(Vector2f(0, 0), kAll, 5, -5), manager->OverlapPoint(Vector2f(0, 0), kAll, -5, 5));
    // The trigger lies exactly on the lower limit of 0, and the box at -1 falls outside.
    EXPECT_EQ(manager->OverlapPoint(Vector2f(0, 0), kAll, 0, 2), &trigger) << "the range is inclusive";

    (*settings)->m_RaycastsHitTriggers = false;
    EXPECT_EQ(manager->OverlapPointAll(Vector2f(0, 0), kAll, -INFINITY, INFINITY, all), 2);
    // Only the trigger lies between these depths, and with triggers switched off nothing is left.
    EXPECT_EQ(manager->OverlapPoint(Vector2f(0, 0), kAll, -0.5f, 0.5f), nullptr);
    Ray(Vector3f(0, 0, -10), Vector3f(0, 0, 1), INFINITY);
    for (const RaycastHit2D& hit : hits)
        EXPECT_NE(hit.collider, &trigger);
    // Without this count the loop above would also pass on an empty list.
    EXPECT_EQ(hits.size(), 2u);
    (*settings)->m_RaycastsHitTriggers = true;

    high.GetGameObject().SetLayer(31);
    // Layer 31 is the sign bit, so the mask is negative as an int and still has to work as a plain
    // set of bits.
    EXPECT_EQ(manager->OverlapPoint(Vector2f(0, 0), int(1u << 31), -INFINITY, INFINITY), &high);
    EXPECT_EQ(manager->OverlapPoint(Vector2f(0, 0), int(1u << 30), -INFINITY, INFINITY), nullptr);
}

TEST_F(Physics2DQueryTest, ASegmentReportsTheColliderAtItsStartFirstAndEachColliderOnce)
{
    BoxCollider2D& around = Box(Vector3f(0, 0, 0), Vector2f(2, 2));
    // An L of several convex pieces, crossed by the segment through two of them.
    Nerra::GameObject* gameObject = objects.Add(NerraTest::NewGameObject("L"));
    auto& ell = *static_cast<PolygonCollider2D*>(
        ProduceAndAttachComponent(*gameObject, ClassID::PolygonCollider2D, nullptr, nullptr, nullptr));
    const Vector2f outline[] = { Vector2f(3, -1), Vector2f(6, -1), Vector2f(6, 0), Vector2f(4, 0), Vector2f(4, 2),
        Vector2f(3, 2) };
    ell.GetPaths().SetPathCount(1);
    ell.GetPaths().SetPath(0, outline, 6);
    ell.Recreate(false, nullptr);
    // The check for one report per collider means something only if the L really consists of
    // several fixtures.
    ASSERT_GT(ell.GetFixtures().size(), 1u);

    dynamic_array<RaycastHit2D> results;
    // The segment starts inside the box and enters the L at x = 3, which is 3 of its 10 units and
    // so a fraction of 0.3. Unlike the finite ray along z, the distance here is in units.
    ASSERT_EQ(manager->Raycast(Vector2f(0, -0.5f), Vector2f(10, -0.5f), kAll, -INFINITY, INFINITY, results), 2);
    EXPECT_EQ(results[0].collider, &around);
    EXPECT_EQ(results[0].fraction, 0);
    EXPECT_EQ(results[0].distance, 0);
    EXPECT_EQ(results[0].point.x, 0);
    // A start inside a shape crosses no surface that could give a normal, so the reversed
    // direction of the segment is used.
    EXPECT_EQ(results[0].normal.x, -1) << "back towards the start";
    EXPECT_EQ(results[0].normal.y, 0);
    EXPECT_EQ(results[1].collider, &ell);
    EXPECT_NEAR(results[1].point.x, 3, 1e-4f);
    EXPECT_NEAR(results[1].distance, 3, 1e-4f);
    EXPECT_NEAR(results[1].fraction, 0.3f, 1e-5f);
    EXPECT_EQ(results[1].normal.x, -1);

    results.clear();
    // A segment without length acts as a point test: empty space gives nothing, while the middle
    // of the box still gives one hit.
    EXPECT_EQ(manager->Raycast(Vector2f(8, 8), Vector2f(8, 8), kAll, -INFINITY, INFINITY, results), 0);
    EXPECT_EQ(manager->Raycast(Vector2f(0, 0), Vector2f(0, 0), kAll, -INFINITY, INFINITY, results), 1);
    EXPECT_EQ(results[0].normal.x, 0) << "no direction: no normal";
}

TEST_F(Physics2DQueryTest, NonFinitePointsAndRaysAnswerNothingFromBoxPolygonOrCircle)
{
    BoxCollider2D& box = Box(Vector3f(0, 0, 0), Vector2f(2, 2));
    Nerra::GameObject* polygonObject = objects.Add(NerraTest::NewGameObject("Polygon"));
    auto& polygon = *static_cast<PolygonCollider2D*>(
        ProduceAndAttachComponent(*polygonObject, ClassID::PolygonCollider2D, nullptr, nullptr, nullptr));
    const Vector2f square[] = { Vector2f(-1, -1), Vector2f(1, -1), Vector2f(1, 1), Vector2f(-1, 1) };
    polygon.GetPaths().SetPathCount(1);
    polygon.GetPaths().SetPath(0, square, 4);
    polygon.Recreate(false, nullptr);
    Nerra::GameObject* circleObject = objects.Add(NerraTest::NewGameObject("Circle"));
    auto& circle = *static_cast<CircleCollider2D*>(
        ProduceAndAttachComponent(*circleObject, ClassID::CircleCollider2D, nullptr, nullptr, nullptr));
    const Collider2D* colliders[] = { &box, &polygon, &circle };

    // What the same queries see from a point inside all three.
    dynamic_array<Collider2D*> all;
    // These counts show that all three shapes answer at an ordinary point, so the zeros below are
    // due to the values and not to missing colliders.
    ASSERT_EQ(manager->OverlapPointAll(Vector2f(0.1f, 0.1f), kAll, -INFINITY, INFINITY, all), 3);
    ASSERT_EQ(Ray(Vector3f(0.1f, 0.1f, -10), Vector3f(0, 0, 1), INFINITY), 3);

    const float nan = std::nanf("");
    // Comparisons with NaN are false, so a test that only asks whether a point is beyond an edge
    // would take NaN for inside. Each kind of shape has to turn such values away, also when just
    // one coordinate is affected.
    const Vector2f points[] = { Vector2f(nan, nan), Vector2f(nan, 0), Vector2f(0, nan), Vector2f(INFINITY, 0),
        Vector2f(0, -INFINITY), Vector2f(INFINITY, INFINITY) };
    for (const Vector2f& p : points)
    {
        SCOPED_TRACE(testing::Message() << "point " << p.x << ", " << p.y);
        EXPECT_EQ(manager->OverlapPointAll(p, kAll, -INFINITY, INFINITY, all), 0);
        EXPECT_EQ(manager->OverlapPoint(p, kAll, -INFINITY, INFINITY), nullptr);
        for (const Collider2D* collider : colliders)
            EXPECT_FALSE(collider->OverlapPoint(p)) << collider->GetGameObject().GetName();
        dynamic_array<RaycastHit2D> results;
        // The damaged point is tried as the start and then as the end, each time with a good point
        // inside all shapes at the other end.
        EXPECT_EQ(manager->Raycast(p, Vector2f(0.1f, 0.1f), kAll, -INFINITY, INFINITY, results), 0);
        EXPECT_EQ(manager->Raycast(Vector2f(0.1f, 0.1f), p, kAll, -INFINITY, INFINITY, results), 0);
        EXPECT_TRUE(results.empty());
        EXPECT_EQ(Ray(Vector3f(p.x, p.y, -10), Vector3f(0, 0, 1), INFINITY), 0);
        // Here the origin is good and the direction is damaged, which would spoil the crossing
        // point on every plane.
        EXPECT_EQ(Ray(Vector3f(0.1f, 0.1f, -10), Vector3f(p.x, p.y, 1), INFINITY), 0);
    }
    EXPECT_EQ(Ray(Vector3f(0.1f, 0.1f, nan), Vector3f(0, 0, 1), INFINITY), 0);
    EXPECT_EQ(Ray(Vector3f(0.1f, 0.1f, -10), Vector3f(0, 0, nan), INFINITY), 0);
    // An infinite distance is a valid request, as used above, but NaN is not.
    EXPECT_EQ(Ray(Vector3f(0.1f, 0.1f, -10), Vector3f(0, 0, 1), nan), 0);
    RaycastHit2D array[4];
    // The array has room for four, so the 0 comes from the origin and not from a lack of space.
    EXPECT_EQ(
        manager->GetRayIntersectionNonAlloc(Vector3f(nan, 0, -10), Vector3f(0, 0, 1), INFINITY, kAll, array, 4), 0);
}
