// The 2D contact filter's rules on collider fixtures: bodies that are not dynamic, disabled colliders and the
// layer matrix read in the world's fixture order; and two falling boxes on two layers in the world.
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/ContactFilter2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "box2d/b2_body.h"
#include "box2d/b2_fixture.h"
#include "box2d/b2_polygon_shape.h"
#include "box2d/b2_world.h"

namespace
{
    using ScopedSettings = NerraTest::ScopedSettingsManager<Physics2DSettings, ManagerContext::kPhysics2DSettings>;
    using ScopedTime = NerraTest::ScopedSettingsManager<TimeManager, ManagerContext::kTimeManager>;

    // Remembers instance ids instead of pointers, so a test may destroy its own objects early. The
    // lookup in TearDown then finds nothing for those ids and skips them.
    class ContactFilter2DTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            InitializePhysics2D();
            settings = std::make_unique<ScopedSettings>();
            (*settings)->Reset();
            time = std::make_unique<ScopedTime>();
            (*time)->Reset();
        }
        void TearDown() override
        {
            for (int id : roots)
                if (auto* gameObject = static_cast<Nerra::GameObject*>(Object::FindLoadedObject(id)))
                    DestroyGameObjectHierarchy(*gameObject);
            time.reset();
            settings.reset();
            // Contacts gathered during one test must not be left for the next, as their colliders
            // have just been destroyed.
            GetCollisionListener2D().Clear();
        }

        // Layer and position are set before the components are attached. With a rigidbody the box
        // leaves the ground body for a dynamic one, so fixtures should be fetched only after this
        // returns.
        BoxCollider2D& Box(const char* name, const Vector3f& position, uint32_t layer, bool rigidbody)
        {
            Nerra::GameObject* gameObject = NerraTest::NewGameObject(name);
            roots.push_back(gameObject->GetInstanceID());
            gameObject->SetLayer(layer);
            NerraTest::TransformOf(*gameObject).SetPosition(position);
            auto& box = *static_cast<BoxCollider2D*>(
                ProduceAndAttachComponent(*gameObject, ClassID::BoxCollider2D, nullptr, nullptr, nullptr));
            if (rigidbody)
                ProduceAndAttachComponent(*gameObject, ClassID::Rigidbody2D, nullptr, nullptr, nullptr);
            return box;
        }
        Physics2DSettings& Settings() { return **settings; }

        std::unique_ptr<ScopedSettings> settings;
        std::unique_ptr<ScopedTime> time;
        std::vector<int> roots;
    };
}

TEST_F(ContactFilter2DTest, TheRulesInOrder)
{
    // One dynamic box on layer 8 against two without a rigidbody on layer 9, which share the
    // ground body.
    BoxCollider2D& moving = Box("Moving", Vector3f(0, 0, 0), 8, true);
    BoxCollider2D& still = Box("Still", Vector3f(5, 0, 0), 9, false);
    BoxCollider2D& otherStill = Box("OtherStill", Vector3f(9, 0, 0), 9, false);
    b2Fixture* a = moving.GetFixtures()[0];
    b2Fixture* b = still.GetFixtures()[0];
    b2Fixture* c = otherStill.GetFixtures()[0];
    ContactFilter2D& filter = GetContactFilter2D();

    EXPECT_TRUE(filter.ShouldCollide(a, b));
    EXPECT_FALSE(filter.ShouldCollide(b, c)) << "neither dynamic, no sensor";
    otherStill.SetIsTrigger(true);
    // Fetched again because changing the trigger flag may replace the fixture.
    c = otherStill.GetFixtures()[0];
    EXPECT_TRUE(filter.ShouldCollide(b, c)) << "a sensor pairs with anything";

    // The matrix word of fixture A's layer, the bit of fixture B's.
    Settings().m_LayerCollisionMatrix[8] &= ~(1u << 9);
    // The order of the arguments counts: (a, b) reads bit 9 of word 8, just cleared, while (b, a)
    // reads bit 8 of word 9, still set. Keeping two layers apart in either order takes both bits.
    EXPECT_FALSE(filter.ShouldCollide(a, b));
    EXPECT_TRUE(filter.ShouldCollide(b, a));
    Settings().m_LayerCollisionMatrix[8] = 0xFFFFFFFFu;
    Settings().m_LayerCollisionMatrix[9] &= ~(1u << 8);
    EXPECT_TRUE(filter.ShouldCollide(a, b));
    EXPECT_FALSE(filter.ShouldCollide(b, a));
    Settings().m_LayerCollisionMatrix[9] = 0xFFFFFFFFu;

    // A disabled collider: its own fixtures are gone, so a fixture that still names it stands in.
    still.SetEnabled(false);
    EXPECT_EQ(still.GetFixtures().size(), 0u);
    b2PolygonShape square;
    square.SetAsBox(0.5f, 0.5f);
    b2FixtureDef definition;
    definition.shape = &square;
    definition.userData.pointer = reinterpret_cast<uintptr_t>(&still);
    b2Fixture* stand = GetPhysics2DGroundBody()->CreateFixture(&definition);
    EXPECT_FALSE(filter.ShouldCollide(a, stand));
    EXPECT_FALSE(filter.ShouldCollide(stand, a));
    still.SetEnabled(true);
    // The same fixture is accepted now: the filter asks whether the collider is enabled at the
    // time of the call, not when the fixture was made.
    EXPECT_TRUE(filter.ShouldCollide(a, stand));
    // No collider lists this fixture, so it would stay on the ground body if it were not destroyed
    // here.
    GetPhysics2DGroundBody()->DestroyFixture(stand);
}

TEST_F(ContactFilter2DTest, TwoBoxesOnTwoLayersRestOnEachOtherOrPassThroughByTheMatrix)
{
    for (const bool collide : { true, false })
    {
        SCOPED_TRACE(collide);
        // Both words are changed, because the order in which the world passes the two fixtures is
        // not under the test's control.
        Settings().m_LayerCollisionMatrix[8] = collide ? 0xFFFFFFFFu : ~(1u << 9);
        Settings().m_LayerCollisionMatrix[9] = collide ? 0xFFFFFFFFu : ~(1u << 8);
        // One high around -0.5, so its top face is at y = 0. Its layer 0 is untouched by the
        // matrix changes and holds both boxes.
        BoxCollider2D& ground = Box("Ground", Vector3f(0, -0.5f, 0), 0, false);
        ground.SetSize(Vector2f(20, 1));
        BoxCollider2D& lower = Box("Lower", Vector3f(0, 0.52f, 0), 9, true);
        BoxCollider2D& upper = Box("Upper", Vector3f(0, 2.5f, 0), 8, true);
        for (int i = 0; i < 100; ++i)
            GetPhysics2DManagerPtr()->FixedUpdate();
        // Half a box, 0.5, plus two skins of 0.01, less the small overlap of about 0.005 that
        // Box2D allows, gives 0.515. Stacked on that, the upper box is at 0.515 + 1.015 = 1.53.
        EXPECT_NEAR(lower.GetGameObject().GetTransformPtr()->GetPosition().y, 0.515f, 0.01f) << "on the ground";
        // On the lower box (one more box and two more skins), or through it onto the ground.
        EXPECT_NEAR(upper.GetGameObject().GetTransformPtr()->GetPosition().y, collide ? 1.53f : 0.515f, 0.01f);
        // The second pass uses the same places, so the boxes of the first must be gone before it
        // starts.
        for (int id : roots)
            if (auto* gameObject = static_cast<Nerra::GameObject*>(Object::FindLoadedObject(id)))
                DestroyGameObjectHierarchy(*gameObject);
        roots.clear();
    }
}
