// The 2D colliders as engine components on the ground body: their shapes checked at chosen points through
// OverlapPoint and by their fixture counts, rebuilds on transform changes, materials, collisions of a ball
// with an edge line, a box sliding along an edge chain, and their binary forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Physics2DShapes.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Sprites/Sprite.h"
#include "Runtime/Sprites/SpriteRenderer.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "box2d/b2_body.h"
#include "box2d/b2_chain_shape.h"
#include "box2d/b2_circle_shape.h"
#include "box2d/b2_edge_shape.h"
#include "box2d/b2_fixture.h"
#include "box2d/b2_polygon_shape.h"
#include "box2d/b2_world.h"
#include "Tools/BuildPaths/BuildPaths.h"

namespace
{
    using ScopedSettings = NerraTest::ScopedSettingsManager<Physics2DSettings, ManagerContext::kPhysics2DSettings>;

    // Gives each test a running 2D physics module, default 2D settings and an owner for its game
    // objects. A test may change the world's gravity or the settings freely, because TearDown
    // replaces both.
    class Collider2DTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            InitializePhysics2D();
            settings = std::make_unique<ScopedSettings>();
            (*settings)->Reset();
        }
        // Order matters: the colliders go while the world holding their fixtures and the settings
        // they read still exist. The cleanup and new start then give the next test an empty world
        // with its own gravity.
        void TearDown() override
        {
            objects.DeleteAll();
            settings.reset();
            CleanupPhysics2D();
            InitializePhysics2D();
        }

        // The transform is set before the component is attached, so the first fixtures are already
        // built at that position and scale. The game object stays owned by `objects`; the returned
        // reference is valid until that is emptied. The cast relies on T::kClassID producing a T.
        template<class T>
        T& Add(const char* name, const Vector3f& position = Vector3f(0, 0, 0),
            const Vector3f& scale = Vector3f(1, 1, 1))
        {
            Nerra::GameObject* gameObject = objects.Add(NerraTest::NewGameObject(name));
            NerraTest::TransformOf(*gameObject).SetPosition(position);
            NerraTest::TransformOf(*gameObject).SetLocalScale(scale);
            return *static_cast<T*>(ProduceAndAttachComponent(*gameObject, T::kClassID, nullptr, nullptr, nullptr));
        }
        static std::vector<Vector2f> Points(std::initializer_list<Vector2f> points) { return points; }
        // Edits the stored paths in place and then calls Recreate, which turns them into fixtures.
        // Setting the count first also drops paths left from an earlier call.
        static void SetPaths(PolygonCollider2D& polygon, const std::vector<std::vector<Vector2f>>& paths)
        {
            polygon.GetPaths().SetPathCount(paths.size());
            for (size_t i = 0; i < paths.size(); ++i)
                polygon.GetPaths().SetPath(int(i), paths[i].data(), paths[i].size());
            polygon.Recreate(false, nullptr);
        }

        std::unique_ptr<ScopedSettings> settings;
        NerraTest::OwnedGameObjects objects;
    };

    // A point in world space and the answer that OverlapPoint has to give there.
    struct Probe
    {
        Vector2f point;
        bool inside;
    };

    // Uses EXPECT, so one wrong probe does not hide the results of those after it.
    void ExpectProbes(const Collider2D& collider, std::initializer_list<Probe> probes, const char* what)
    {
        for (const Probe& probe : probes)
            EXPECT_EQ(collider.OverlapPoint(probe.point), probe.inside)
                << what << " at " << probe.point.x << "," << probe.point.y;
    }
}

TEST_F(Collider2DTest, BoxesAndCirclesLieOnTheGroundInWorldSpaceAndRefuseDegenerateShapes)
{
    BoxCollider2D& box = Add<BoxCollider2D>("Box", Vector3f(3, 1, 0));
    ASSERT_EQ(box.GetFixtures().size(), 1u);
    EXPECT_EQ(box.GetFixtures()[0]->GetBody(), GetPhysics2DGroundBody());
    // The fixture's user data holds the collider's address; the contact filter finds the collider
    // of a fixture through it.
    EXPECT_EQ(box.GetFixtures()[0]->GetUserData().pointer, reinterpret_cast<uintptr_t>(&box));
    EXPECT_EQ(box.GetAttachedRigidbody(), nullptr);
    // The box spans x 2.5 to 3.5 and y 0.5 to 1.5. The origin would be inside if the shape were
    // left in local space.
    ExpectProbes(box, { { Vector2f(3.4f, 1.4f), true }, { Vector2f(3.6f, 1), false }, { Vector2f(0, 0), false } },
        "unit box at (3, 1)");

    // The y scale of 0 puts all four corners at y = 0, so there is no area to build a fixture
    // from.
    BoxCollider2D& flat = Add<BoxCollider2D>("Flat", Vector3f(0, 0, 0), Vector3f(1, 0, 1));
    EXPECT_EQ(flat.GetFixtures().size(), 0u) << "four corners on a line";
    ExpectProbes(flat, { { Vector2f(0, 0), false } }, "flat box");

    BoxCollider2D& tiny = Add<BoxCollider2D>("Tiny");
    // Zero and negative sides are both raised to 1e-4. The stored size is then valid, yet it is
    // far too small to survive the welding of corners.
    tiny.SetSize(Vector2f(0, -3));
    EXPECT_EQ(tiny.GetSize().x, 1e-4f);
    EXPECT_EQ(tiny.GetSize().y, 1e-4f);
    EXPECT_EQ(tiny.GetFixtures().size(), 0u) << "corners closer than 0.05 weld";
    // A width of 0.2 is above the welding distance, so a fixture appears again. Its half width is
    // 0.1, which puts 0.09 inside and 0.11 outside.
    tiny.SetSize(Vector2f(0.2f, 2));
    ASSERT_EQ(tiny.GetFixtures().size(), 1u);
    ExpectProbes(tiny, { { Vector2f(0.09f, 0.9f), true }, { Vector2f(0.11f, 0), false } }, "0.2 by 2");

    CircleCollider2D& dot = Add<CircleCollider2D>("Dot");
    // The radius is written straight to the field, so the range check and the rebuild have to be
    // called by hand. Unlike the box, a circle has no corners to weld and gets a fixture even at
    // the minimum radius.
    dot.m_Radius = 0;
    dot.CheckConsistency();
    EXPECT_EQ(dot.m_Radius, 1e-4f);
    dot.Recreate(false, nullptr);
    ASSERT_EQ(dot.GetFixtures().size(), 1u);
    EXPECT_EQ(dot.GetFixtures()[0]->GetShape()->m_radius, 1e-4f);

    CircleCollider2D& mirrored = Add<CircleCollider2D>("Mirrored", Vector3f(0, 5, 0), Vector3f(-2, 1, 1));
    ASSERT_EQ(mirrored.GetFixtures().size(), 1u);
    // The sign of the scale is dropped and the circle stays round: it reaches 1 sideways, where
    // the scale is -2, and also upwards, where the scale is 1.
    EXPECT_EQ(mirrored.GetFixtures()[0]->GetShape()->m_radius, 1.0f);
    ExpectProbes(mirrored,
        { { Vector2f(0.95f, 5), true }, { Vector2f(1.05f, 5), false }, { Vector2f(0, 5.95f), true } },
        "circle scaled (-2, 1)");
}

TEST_F(Collider2DTest, EdgesWeldNearPointsAndNeedTwo)
{
    EdgeCollider2D& edge = Add<EdgeCollider2D>("Edge");
    ASSERT_EQ(edge.GetFixtures().size(), 2u) << "the reset's line, one chain per face";
    // The second point is only 0.001 from the first and welds into it, which leaves the line from
    // 0 to 1.
    const Vector2f three[] = { Vector2f(0, 0), Vector2f(0.001f, 0), Vector2f(1, 0) };
    EXPECT_TRUE(edge.SetPoints(three, 3));
    ASSERT_EQ(edge.GetFixtures().size(), 2u) << "one chain per face";
    // A Box2D chain collides on one side only, so the same line is built twice, in point order and
    // reversed. Both references point into the current fixtures and must not be used after the
    // next SetPoints, which replaces them.
    const b2ChainShape& forward = *static_cast<const b2ChainShape*>(edge.GetFixtures()[0]->GetShape());
    const b2ChainShape& backward = *static_cast<const b2ChainShape*>(edge.GetFixtures()[1]->GetShape());
    ASSERT_EQ(forward.m_count, 2);
    EXPECT_EQ(forward.m_vertices[0].x, 0);
    EXPECT_EQ(forward.m_vertices[1].x, 1);
    // Each ghost vertex lies one segment beyond its end: 0 - (1 - 0) = -1 before the start and 1 +
    // (1 - 0) = 2 after the end.
    EXPECT_EQ(forward.m_prevVertex.x, -1) << "the ghost vertices carry the line on";
    EXPECT_EQ(forward.m_nextVertex.x, 2);
    ASSERT_EQ(backward.m_count, 2);
    EXPECT_EQ(backward.m_vertices[0].x, 1);
    EXPECT_EQ(backward.m_vertices[1].x, 0);
    EXPECT_EQ(forward.m_radius, b2_polygonRadius);

    // Dropping the two middle points leaves (0, 0) and (1, 0), just enough for one segment.
    const Vector2f damaged[] = { Vector2f(0, 0), Vector2f(NAN, 0), Vector2f(1, INFINITY), Vector2f(1, 0) };
    EXPECT_TRUE(edge.SetPoints(damaged, 4));
    ASSERT_EQ(edge.GetFixtures().size(), 2u) << "points that are not numbers are left out";
    EXPECT_EQ(static_cast<const b2ChainShape*>(edge.GetFixtures()[0]->GetShape())->m_count, 2);

    const Vector2f near[] = { Vector2f(0, 0), Vector2f(0.005f, 0.0f) };
    // Two points are accepted and stored, hence true, but at 0.005 apart they weld into one and no
    // chain can be built. Success therefore does not promise fixtures.
    EXPECT_TRUE(edge.SetPoints(near, 2));
    EXPECT_EQ(edge.GetFixtures().size(), 0u);
    // A count of 1 is refused before anything is stored; the two points still there are those of
    // the call before.
    EXPECT_FALSE(edge.SetPoints(three, 1));
    EXPECT_EQ(edge.GetPoints().size(), 2u) << "a refused set changes nothing";

    const Vector2f zigzag[] = { Vector2f(-2, 0), Vector2f(0, 1), Vector2f(2, 0), Vector2f(4, 1) };
    EXPECT_TRUE(edge.SetPoints(zigzag, 4));
    ASSERT_EQ(edge.GetFixtures().size(), 2u);
    EXPECT_EQ(edge.GetFixtures()[0]->GetShape()->GetChildCount(), 3) << "one chain of three segments";
    // The probe lies under the peak at (0, 1), where a filled outline would contain it.
    ExpectProbes(edge, { { Vector2f(0, 0.5f), false } }, "a line holds no area");

    // Back to the first point: a loop, its joint at the start as smooth as the others.
    const Vector2f square[] = { Vector2f(0, 0), Vector2f(2, 0), Vector2f(2, 2), Vector2f(0, 2), Vector2f(0, 0.001f) };
    // The fifth point is 0.001 from the first, which counts as the same place and closes the line.
    // The start is repeated as the fifth vertex, and the ghosts are the real neighbours (0, 2) and
    // (2, 0) instead of points beyond the ends.
    EXPECT_TRUE(edge.SetPoints(square, 5));
    ASSERT_EQ(edge.GetFixtures().size(), 2u);
    const b2ChainShape& loop = *static_cast<const b2ChainShape*>(edge.GetFixtures()[0]->GetShape());
    ASSERT_EQ(loop.m_count, 5) << "four corners and the closing one";
    EXPECT_EQ(loop.GetChildCount(), 4);
    EXPECT_EQ(loop.m_prevVertex.y, 2) << "the corner before the start";
    EXPECT_EQ(loop.m_nextVertex.x, 2) << "the corner after the end";
}

TEST_F(Collider2DTest, ABoxSlidesAlongAChainOfSegmentsWithoutCatchingAtTheJointsOnEitherFace)
{
    // Ten collinear segments of 2; a frictionless box slides at 4 along them, resting on the face that its
    // gravity presses it against. One Box2D chain alone would hold it on one face only.
    struct Case
    {
        const char* name;
        bool rightToLeft;
        float side;  // +1 on top, -1 underneath (gravity reversed)
    };
    // Reversing the points swaps the faces of the two chains. Each of the two fixtures is thus the
    // one that carries the box in two of the four cases.
    const Case cases[] = {
        { "points left to right, on top", false, 1 },
        { "points right to left, on top", true, 1 },
        { "points left to right, underneath", false, -1 },
        { "points right to left, underneath", true, -1 },
    };
    b2World& world = *GetPhysics2DWorld();
    // Set on the world itself. The bodies choose their direction through gravityScale: a scale of
    // -1 turns the -10 into +10 and presses the box up against the underside.
    world.SetGravity(b2Vec2(0, -10));
    float y = 0;  // each case on a line of its own
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The chains of earlier cases stay in the world until TearDown, so 10 units between lines
        // keep them out of the box's way.
        y += 10;
        std::vector<Vector2f> points;
        for (int i = 0; i <= 10; ++i)
            points.push_back(Vector2f(c.rightToLeft ? 10.0f - 2 * i : -10.0f + 2 * i, y));
        ASSERT_TRUE(Add<EdgeCollider2D>("Chain").SetPoints(points.data(), points.size()));
        b2BodyDef def;
        def.type = b2_dynamicBody;
        // Starts the box where it should rest: half its height, 0.25, plus one b2_polygonRadius of
        // skin for the box and one for the chain. A larger gap would add a drop and a bounce to
        // the measured speeds.
        def.position.Set(-9, y + c.side * (0.25f + b2_polygonRadius * 2));
        def.linearVelocity.Set(4, 0);
        def.gravityScale = c.side;
        b2Body* box = world.CreateBody(&def);
        b2PolygonShape shape;
        shape.SetAsBox(0.25f, 0.25f);
        b2FixtureDef fixture;
        fixture.shape = &shape;
        fixture.density = 1;
        // Box2D mixes friction as the root of the product, so a zero on the box cancels whatever
        // friction the chain has.
        fixture.friction = 0;
        box->CreateFixture(&fixture);

        float slowest = 4, fastest = 4;
        // From -9 to 9 at 4 a second is 18 units at 0.08 a step, about 225 steps. The limit of 300
        // leaves room and still ends the loop if the box gets stuck.
        for (int i = 0; i < 300 && box->GetPosition().x < 9; ++i)
        {
            GetPhysics2DManagerPtr()->StepWorld(0.02f, 8, 3);
            if (i < 5)
                continue;  // settling onto the face
            slowest = std::min(slowest, box->GetLinearVelocity().x);
            fastest = std::max(fastest, box->GetLinearVelocity().x);
        }
        EXPECT_GE(box->GetPosition().x, 9) << "it got along the whole chain";
        // A box that catches at a joint and gets over it would still arrive, so the speed is held
        // within 1 percent as well, between 3.96 and 4.04.
        EXPECT_GT(slowest, 4 * 0.99f);
        EXPECT_LT(fastest, 4 * 1.01f);
        EXPECT_NEAR(box->GetPosition().y, y + c.side * (0.25f + 2 * b2_polygonRadius), 0.02f) << "on its face";
        // This body belongs to no component, so `objects` will not remove it; the chain's game
        // object does belong to `objects`.
        world.DestroyBody(box);
    }
}

TEST_F(Collider2DTest, PolygonsAreCutIntoConvexPiecesWithHolesAndDropBadPaths)
{
    PolygonCollider2D& polygon = Add<PolygonCollider2D>("Polygon");
    ASSERT_EQ(polygon.GetPolygon().GetPathCount(), 1u);
    EXPECT_EQ(polygon.GetPolygon().GetPath(0).size(), 5u) << "the reset's pentagon";
    EXPECT_EQ(polygon.GetPolygon().GetPath(0)[0].y, 1.0f) << "its first point straight above";
    // Five points in convex position fit into one Box2D polygon, which takes up to eight, so
    // nothing has to be cut.
    EXPECT_EQ(polygon.GetFixtures().size(), 1u);

    struct Case
    {
        const char* what;
        std::vector<std::vector<Vector2f>> paths;
        // The count is given as a range because the exact cuts are not part of the contract. The
        // probes check that the pieces together cover the right area.
        int minimumFixtures;
        int maximumFixtures;
        std::vector<Probe> probes;
    };
    const std::vector<Vector2f> square = Points({ Vector2f(-2, -2), Vector2f(2, -2), Vector2f(2, 2), Vector2f(-2, 2) });
    // A bad first path empties the whole collider, even with a good square after it, while a bad
    // later path costs only itself. In the far point case, (5.5, 0.2) would lie inside the second
    // triangle if that path had been kept.
    const std::vector<Case> cases = {
        { "L shape",
            { Points({ Vector2f(0, 0), Vector2f(3, 0), Vector2f(3, 1), Vector2f(1, 1), Vector2f(1, 3),
                Vector2f(0, 3) }) },
            2, 4, { { Vector2f(2.5f, 0.5f), true }, { Vector2f(0.5f, 2.5f), true }, { Vector2f(2, 2), false } } },
        { "square with a hole",
            { square, Points({ Vector2f(-1, -1), Vector2f(1, -1), Vector2f(1, 1), Vector2f(-1, 1) }) }, 2, 8,
            { { Vector2f(0, 0), false }, { Vector2f(1.5f, 0), true }, { Vector2f(0, -1.5f), true } } },
        { "first path of two points", { Points({ Vector2f(0, 0), Vector2f(1, 0) }), square }, 0, 0,
            { { Vector2f(0, 0), false } } },
        { "a point far away drops its path only",
            { square, Points({ Vector2f(5, 0), Vector2f(2e6f, 0), Vector2f(6, 1) }) }, 1, 1,
            { { Vector2f(0, 0), true }, { Vector2f(5.5f, 0.2f), false } } },
        { "a sliver is skipped", { square, Points({ Vector2f(10, 0), Vector2f(11, 0), Vector2f(10.5f, 1e-7f) }) }, 1, 1,
            { { Vector2f(1, 1), true } } },
    };
    for (const Case& c : cases)
    {
        // The same collider serves all cases, so each one also checks that the pieces of the
        // previous shape are gone.
        SetPaths(polygon, c.paths);
        const int fixtures = int(polygon.GetFixtures().size());
        EXPECT_GE(fixtures, c.minimumFixtures) << c.what;
        EXPECT_LE(fixtures, c.maximumFixtures) << c.what;
        for (const Probe& probe : c.probes)
            EXPECT_EQ(polygon.OverlapPoint(probe.point), probe.inside)
                << c.what << " at " << probe.point.x << "," << probe.point.y;
    }
}

// Needs neither world nor components: WeldConvexPolygon works on plain points and returns how many
// it kept, with 0 for a refused polygon.
TEST(Physics2DShapes, TheConvexTestWeldsWrapsAndRefusesSmallPolygons)
{
    struct Case
    {
        const char* what;
        std::vector<b2Vec2> points;
        int kept;
    };
    // Either winding is accepted. At 0.04 apart two corners weld and a triangle remains. The tiny
    // triangle has corners well apart but a height of 1e-7, so it falls to the area rule and not
    // to welding.
    const std::vector<Case> cases = {
        { "unit square", { b2Vec2(0, 0), b2Vec2(1, 0), b2Vec2(1, 1), b2Vec2(0, 1) }, 4 },
        { "clockwise square", { b2Vec2(0, 0), b2Vec2(0, 1), b2Vec2(1, 1), b2Vec2(1, 0) }, 4 },
        { "two points weld", { b2Vec2(0, 0), b2Vec2(0.04f, 0), b2Vec2(1, 0), b2Vec2(0, 1) }, 3 },
        { "all weld", { b2Vec2(0, 0), b2Vec2(0.01f, 0), b2Vec2(0, 0.01f) }, 0 },
        { "on a line", { b2Vec2(0, 0), b2Vec2(1, 0), b2Vec2(2, 0) }, 0 },
        { "two points", { b2Vec2(0, 0), b2Vec2(1, 0) }, 0 },
        { "nine points", std::vector<b2Vec2>(9, b2Vec2(0, 0)), 0 },
        { "tiny area", { b2Vec2(0, 0), b2Vec2(1, 0), b2Vec2(0.5f, 1e-7f) }, 0 },
        { "not finite", { b2Vec2(0, 0), b2Vec2(1, 0), b2Vec2(0.5f, INFINITY) }, 0 },
    };
    for (const Case& c : cases)
    {
        // Box2D polygons hold at most eight vertices. Longer input has to be refused before it is
        // copied, since a ninth point would run past this array.
        b2Vec2 kept[8];
        EXPECT_EQ(WeldConvexPolygon(c.points.data(), int(c.points.size()), kept), c.kept) << c.what;
    }
}

TEST_F(Collider2DTest, MovingTheTransformRebuildsTheFixturesThere)
{
    BoxCollider2D& box = Add<BoxCollider2D>("Moved");
    ExpectProbes(box, { { Vector2f(0, 0), true }, { Vector2f(10, 0), false } }, "before");
    // No Recreate or world step follows: the transform's message alone has to move the fixtures.
    NerraTest::TransformOf(box.GetGameObject()).SetPosition(Vector3f(10, 0, 0));
    ExpectProbes(box, { { Vector2f(0, 0), false }, { Vector2f(10, 0), true } }, "after the move");
    NerraTest::TransformOf(box.GetGameObject()).SetLocalScale(Vector3f(4, 1, 1));
    // Four wide around x = 10 is 8 to 12, so 11.9 is inside and 12.1 outside.
    ExpectProbes(box, { { Vector2f(11.9f, 0), true }, { Vector2f(12.1f, 0), false } }, "after the scale");
    // While the manager writes poses back, the class bit keeps the message away.
    GetPhysics2DManagerPtr()->SetTransformMessagesEnabled(false);
    // The transform is now at 20 but the fixtures stay at 10. Messages have to be switched on
    // again afterwards, or later moves would go unnoticed too.
    NerraTest::TransformOf(box.GetGameObject()).SetPosition(Vector3f(20, 0, 0));
    GetPhysics2DManagerPtr()->SetTransformMessagesEnabled(true);
    ExpectProbes(box, { { Vector2f(10, 0), true }, { Vector2f(20, 0), false } }, "during the write-back");

    // Disabling removes the fixtures. Enabling builds them from the transform as it is now, which
    // also picks up the move to 20 that was kept from the collider.
    box.SetEnabled(false);
    EXPECT_EQ(box.GetFixtures().size(), 0u);
    ExpectProbes(box, { { Vector2f(20, 0), false } }, "disabled");
    box.SetEnabled(true);
    ExpectProbes(box, { { Vector2f(20, 0), true } }, "enabled again");
    // The trigger flag reaches the fixture without a Recreate. The fixture is fetched again, as a
    // rebuild may have replaced it.
    box.SetIsTrigger(true);
    ASSERT_EQ(box.GetFixtures().size(), 1u);
    EXPECT_TRUE(box.GetFixtures()[0]->IsSensor());
}

TEST_F(Collider2DTest, TheMaterialThenTheDefaultMaterialThenFrictionPointFourWithoutBounce)
{
    BoxCollider2D& box = Add<BoxCollider2D>("Plain");
    ASSERT_EQ(box.GetFixtures().size(), 1u);
    // Neither the collider nor the settings name a material here, so these are the built-in
    // values.
    EXPECT_EQ(box.GetFixtures()[0]->GetFriction(), 0.4f);
    EXPECT_EQ(box.GetFixtures()[0]->GetRestitution(), 0);

    auto fallback = NerraTest::MakeObject<PhysicsMaterial2D>();
    fallback->friction = 0.7f;
    fallback->bounciness = 0.25f;
    (*settings)->m_DefaultMaterial = fallback.get();
    // Friction and bounce are stored in the fixture when it is built. Assigning a material to a
    // field changes nothing until the next rebuild.
    box.Recreate(false, nullptr);
    EXPECT_EQ(box.GetFixtures()[0]->GetFriction(), 0.7f);
    EXPECT_EQ(box.GetFixtures()[0]->GetRestitution(), 0.25f);

    auto ice = NerraTest::MakeObject<PhysicsMaterial2D>();
    ice->friction = 0.05f;
    ice->bounciness = 0.9f;
    // The default material is still set, so 0.05 instead of 0.7 shows that the collider's own
    // material comes first.
    box.m_Material = ice.get();
    box.Recreate(false, nullptr);
    EXPECT_EQ(box.GetFixtures()[0]->GetFriction(), 0.05f);
    EXPECT_EQ(box.GetFixtures()[0]->GetRestitution(), 0.9f);
    // Both materials die at the end of this test, before TearDown runs. The references are cleared
    // first, so that neither the collider nor the settings point to a destroyed object.
    box.m_Material = nullptr;
    (*settings)->m_DefaultMaterial = nullptr;
    box.Recreate(false, nullptr);
}

TEST_F(Collider2DTest, ABallCollidesWithAnEdgeLineFromAboveAndFromBelow)
{
    EdgeCollider2D& edge = Add<EdgeCollider2D>("Line");
    const Vector2f line[] = { Vector2f(-5, 0), Vector2f(5, 0) };
    ASSERT_TRUE(edge.SetPoints(line, 2));
    b2World& world = *GetPhysics2DWorld();
    // Makes a plain Box2D ball of radius 0.25 at x = 0 without a component. The caller has to
    // destroy the body.
    auto ball = [&](float y, float vy) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(0, y);
        def.linearVelocity.Set(0, vy);
        b2Body* body = world.CreateBody(&def);
        b2CircleShape circle;
        circle.m_radius = 0.25f;
        body->CreateFixture(&circle, 1);
        return body;
    };
    b2Body* dropped = ball(2, 0);
    // Starts 2 below the line at 12 upwards, fast enough under ordinary gravity to rise far above
    // the line if nothing stopped it.
    b2Body* thrown = ball(-2, 12);
    float highest = -2;
    for (int i = 0; i < 100; ++i)
    {
        GetPhysics2DManagerPtr()->StepWorld(0.02f, 8, 3);
        // The highest point is kept for every step. A ball that passed through and fell back would
        // look right at the end but not here.
        highest = std::max(highest, thrown->GetPosition().y);
    }
    // After 100 steps, 2 seconds, the centre is one radius above the line; the tolerance leaves
    // room for the chain's skin.
    EXPECT_NEAR(dropped->GetPosition().y, 0.25f, 0.02f) << "rests on the line";
    EXPECT_LT(highest, 0) << "stopped from below";
    world.DestroyBody(dropped);
    world.DestroyBody(thrown);
}

TEST_F(Collider2DTest, WriteReadWriteOfEachColliderGivesTheSameBytes)
{
    BoxCollider2D& box = Add<BoxCollider2D>("Box");
    box.SetSize(Vector2f(2, 3));
    box.SetCenter(Vector2f(0.5f, -1));
    CircleCollider2D& circle = Add<CircleCollider2D>("Circle");
    // Plain field and path writes are enough in this test, as only the stored data is compared and
    // not the fixtures.
    circle.m_Radius = 2.5f;
    EdgeCollider2D& edge = Add<EdgeCollider2D>("Edge");
    const Vector2f points[] = { Vector2f(1, 2), Vector2f(3, 4), Vector2f(5, 7) };
    edge.SetPoints(points, 3);
    PolygonCollider2D& polygon = Add<PolygonCollider2D>("Polygon");
    const Vector2f hole[] = { Vector2f(-0.2f, -0.2f), Vector2f(0.2f, -0.2f), Vector2f(0, 0.2f) };
    // Path 0 remains the pentagon from the reset and the hole becomes path 1, so the list of paths
    // is written with more than one entry.
    polygon.GetPaths().SetPathCount(2);
    polygon.GetPaths().SetPath(1, hole, 3);
    for (Collider2D* collider : std::initializer_list<Collider2D*>{ &box, &circle, &edge, &polygon })
    {
        collider->SetIsTrigger(true);
        dynamic_array<uint8_t> bytes;
        WriteObjectToBuffer(*collider, bytes);
        Nerra::GameObject* holder = objects.Add(NerraTest::NewGameObject("Copy"));
        // The copy starts from the defaults of the same class, so values that match afterwards
        // must have come from the buffer.
        Collider2D& copy = *static_cast<Collider2D*>(
            ProduceAndAttachComponent(*holder, collider->GetClassID(), nullptr, nullptr, nullptr));
        ReadObjectFromBuffer(copy, bytes);
        EXPECT_TRUE(copy.GetIsTrigger());
        dynamic_array<uint8_t> again;
        WriteObjectToBuffer(copy, again);
        // The sizes are asserted first, because memcmp over bytes.size() would read past the end
        // of a shorter second buffer.
        ASSERT_EQ(again.size(), bytes.size()) << collider->GetClassID();
        EXPECT_EQ(0, std::memcmp(again.data(), bytes.data(), bytes.size())) << collider->GetClassID();
    }
    EXPECT_EQ(static_cast<BoxCollider2D*>(&box)->GetCenter().y, -1);

    TypeTree tree;
    // Comparing bytes cannot notice a renamed or retyped field, since writing and reading would
    // change together. The text of the type tree pins the names and sizes.
    GenerateTypeTree(polygon, tree);
    const std::string text = TypeTreeToString(tree);
    for (const char* line : { "  PPtr<PhysicsMaterial2D> m_Material // ByteSize{8}",
             "  bool m_IsTrigger // ByteSize{1}", "  Polygon2D m_Poly // ByteSize{-1}",
             "    vector m_Paths // ByteSize{-1}",
             "            Vector2f data // ByteSize{8}, Index{16}, IsArray{0}, Version{1}, MetaFlag{200000}" })
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

TEST_F(Collider2DTest, APolygonColliderAddedBesideASpriteTakesTheSpritesOutline)
{
    std::ifstream in(NerraBuild::SourcePath("Tools/SampleData/SampleSprite.png"), std::ios::binary);
    // An unreadable file gives an empty vector here; loading the texture is asserted below before
    // anything depends on it.
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto texture = NerraTest::MakeObject<Texture2D>();
    ASSERT_TRUE(LoadPNGIntoTexture(*texture, png.data(), png.size()));
    auto sprite = NerraTest::MakeObject<Sprite>();
    sprite->SetRect(Rectf(0, 0, float(texture->GetDataWidth()), float(texture->GetDataHeight())));
    sprite->SetPixelsToUnits(8.0f);
    sprite->GetRenderData().texture = PPtr<Texture2D>(texture.get());

    Nerra::GameObject* gameObject = objects.Add(NerraTest::NewGameObject("Sprite"));
    auto* renderer = static_cast<SpriteRenderer*>(
        ProduceAndAttachComponent(*gameObject, ClassID::SpriteRenderer, nullptr, nullptr, nullptr));
    // The sprite has to be set before the polygon collider is attached, because the outline is
    // taken at the moment the collider is added.
    renderer->SetSprite(sprite.get());
    auto& polygon = *static_cast<PolygonCollider2D*>(
        ProduceAndAttachComponent(*gameObject, ClassID::PolygonCollider2D, nullptr, nullptr, nullptr));

    Nerra::PolygonPaths expected;
    // These arguments have to match those the collider uses when it is added, or the two outlines
    // differ.
    expected.SetPathsFromSprite(sprite.get(), Vector2f(0, 0), 0.25f, 200, true);
    ASSERT_GE(expected.GetPathCount(), 1u);
    // Asserted before the loops, since the expected counts are used as indices into the collider's
    // own paths.
    ASSERT_EQ(polygon.GetPolygon().GetPathCount(), expected.GetPathCount());
    for (size_t p = 0; p < expected.GetPathCount(); ++p)
    {
        ASSERT_EQ(polygon.GetPolygon().GetPath(p).size(), expected.GetPath(p).size()) << p;
        for (size_t i = 0; i < expected.GetPath(p).size(); ++i)
        {
            // Exact equality is right here: both outlines come from the same calculation on the
            // same input.
            EXPECT_EQ(polygon.GetPolygon().GetPath(p)[i].x, expected.GetPath(p)[i].x);
            EXPECT_EQ(polygon.GetPolygon().GetPath(p)[i].y, expected.GetPath(p)[i].y);
        }
    }
    // The opaque square of texels 2 to 13 (at 8 a unit around the middle) is solid; outside the picture is not.
    EXPECT_GE(polygon.GetFixtures().size(), 1u);
    // The square reaches 6 / 8 = 0.75 from the middle each way, so 0.6 is inside and 1.2 is well
    // outside.
    ExpectProbes(polygon, { { Vector2f(-0.6f, -0.6f), true }, { Vector2f(0.6f, 0.3f), true },
                              { Vector2f(1.2f, 0), false } }, "sprite outline");
}

TEST_F(Collider2DTest, WithoutTheModuleAColliderBuildsNothingAndForgetsTheFixturesThatWentWithTheWorld)
{
    BoxCollider2D& box = Add<BoxCollider2D>("Box");
    ASSERT_EQ(box.GetFixtures().size(), 1u);
    // The world takes the fixtures with it while the collider still lists them. Disabling must
    // therefore drop the list without handing those dead pointers to Box2D.
    CleanupPhysics2D();
    box.SetEnabled(false);
    EXPECT_EQ(box.GetFixtures().size(), 0u);
    box.SetEnabled(true);
    EXPECT_EQ(box.GetFixtures().size(), 0u);
    EXPECT_FALSE(box.OverlapPoint(Vector2f(0, 0)));
    // The new world starts empty, and the explicit Recreate puts the box into it. The module is
    // also running again by the time TearDown cleans it up.
    InitializePhysics2D();
    box.Recreate(false, nullptr);
    ASSERT_EQ(box.GetFixtures().size(), 1u);
    EXPECT_TRUE(box.OverlapPoint(Vector2f(0, 0)));
}

TEST_F(Collider2DTest, AParentChangeAloneRebuildsOnlyWhenTheRigidbodyFoundChangesAndModesDecideTheAwakeRebuild)
{
    BoxCollider2D& box = Add<BoxCollider2D>("Child");
    Nerra::GameObject* parent = objects.Add(NerraTest::NewGameObject("Parent"));
    NerraTest::TransformOf(*parent).SetPosition(Vector3f(5, 0, 0));
    // Kept only to compare addresses, so it is never followed after a possible rebuild.
    const b2Fixture* before = box.GetFixtures()[0];
    // The same (no) rigidbody after the change: the 0x20 message alone rebuilds nothing.
    MessageData parentChanged(MessageIdentifier::kIntParameter, 0x20);
    // The messages are handed to the collider directly, so each bit can be tried alone without a
    // real change in the hierarchy.
    box.TransformChanged(parentChanged);
    EXPECT_EQ(box.GetFixtures()[0], before);
    MessageData moved(MessageIdentifier::kIntParameter, 0x1);
    box.TransformChanged(moved);
    // Only the presence of a fixture is checked. Box2D reuses freed blocks, so a rebuilt fixture
    // may have the old address and comparing pointers would prove nothing.
    EXPECT_NE(box.GetFixtures().size(), 0u);

    struct Case
    {
        int mode;
        bool rebuilds;
    };
    for (const Case& c : { Case{ 0, true }, Case{ 4, true }, Case{ 16, true }, Case{ 8, false }, Case{ 2, false } })
    {
        // A size written as loading writes it: only a rebuild shows it.
        Vector2f* size = const_cast<Vector2f*>(&box.GetSize());
        *size = Vector2f(6, 1);
        // Builds the box 6 wide, reaching to 3, before the size goes back to 1 behind its back.
        // The point at 2.9 is then inside only as long as the old fixtures stand; a rebuild
        // shrinks the reach to 0.5.
        box.Recreate(false, nullptr);
        *size = Vector2f(1, 1);
        box.AwakeAfterLoad(c.mode);
        EXPECT_EQ(box.OverlapPoint(Vector2f(2.9f, 0)), !c.rebuilds) << c.mode;
        *size = Vector2f(1, 1);
    }
}
