// The raycast collider against the recording kit (its segment's pose, height, radius, mass rule, transfer) and on
// Bullet (a body standing on it).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/RaycastCollider.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Runtime/Player/Hooks/PlayerLoopHooks.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/SerializedFileTestSupport.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Tests/Kits/PhysicsKit/Fake/RecordingPhysicsKit.h"
#include "Tests/Runtime/Physics/PhysicsComponentTest.h"

using NerraTest::FakeActor;
using NerraTest::FakeShapeState;
using NerraTest::RecordingPhysicsKit;

namespace
{
    using ScopedPhysicsManager = NerraTest::ScopedSettingsManager<PhysicsManager, ManagerContext::kPhysicsManager>;

    // The kit under test: the recording fake (true) or Bullet.
    class RaycastColliderTest : public NerraTest::PhysicsComponentTest
    {
    protected:
        // Registers the new object with the fixture's object list and then sets its world
        // position. Passing false for active lets a test configure a collider before Activate, so
        // that the shape is first built with the final values.
        Nerra::GameObject* Make(const char* name, const Vector3f& position, bool active = true)
        {
            Nerra::GameObject* gameObject = objects.Add(NerraTest::NewGameObject(name, active));
            NerraTest::TransformOf(*gameObject).SetPosition(position);
            return gameObject;
        }
        // Only usable when the recording kit is running and the collider already has a shape. On
        // any other shape type the pointer cast gives null, and the dereference is then undefined,
        // so tests assert GetShape() first.
        static FakeShapeState& Fake(const Collider& collider)
        {
            return *dynamic_cast<FakeShapeState*>(collider.GetShape());
        }
    };

    // The base SetUp has to run first because the skip depends on the kit pointer, which is
    // non-null only for the recording fake. These tests read recorded calls and fake state, which
    // Bullet cannot supply.
    class FakeRaycastColliderTest : public RaycastColliderTest
    {
    protected:
        void SetUp() override
        {
            RaycastColliderTest::SetUp();
            if (!kit)
                GTEST_SKIP();
        }
    };

    // The mirror of the fake fixture: it skips when a recording kit is present, since these tests
    // need a real simulation step to move bodies.
    class BulletRaycastColliderTest : public RaycastColliderTest
    {
    protected:
        void SetUp() override
        {
            RaycastColliderTest::SetUp();
            if (kit)
                GTEST_SKIP();
        }
    };

    // Compares a kit vector with an engine vector component by component, so a failure names the
    // axis that is off.
    void ExpectVec(const NxVec3& actual, const Vector3f& expected, float tolerance = 1e-5f)
    {
        EXPECT_NEAR(actual.x, expected.x, tolerance);
        EXPECT_NEAR(actual.y, expected.y, tolerance);
        EXPECT_NEAR(actual.z, expected.z, tolerance);
    }
}

// The bool parameter chooses the kit, and the lambda turns it into a readable suffix for the test
// name.
INSTANTIATE_TEST_SUITE_P(Kits, FakeRaycastColliderTest, ::testing::Values(true),
    [](const ::testing::TestParamInfo<bool>&) { return "Fake"; });
INSTANTIATE_TEST_SUITE_P(Kits, BulletRaycastColliderTest, ::testing::Values(false),
    [](const ::testing::TestParamInfo<bool>&) { return "Bullet"; });

// The kit's capsule is centred on its origin, so the pose sits half the scaled length below the
// collider's center. Stretched: 1 * 3 gives height 3 and an offset of -1.5. Mirrored: 1 * -2 gives
// height 2, and the offset flips to +1.
TEST_P(FakeRaycastColliderTest, TheSegmentHangsFromTheCenterDownAndItsHeightIsTheScaledLength)
{
    struct Case
    {
        const char* name;
        Vector3f scale;
        float length;
        float kitHeight;
        // Relative to the object's position; the running x is added when comparing.
        Vector3f origin;
    };
    // The last row covers a zero length: the kit still gets a small positive height of 1e-5, while
    // the origin stays on the center.
    const Case cases[] = {
        { "unit", Vector3f(1, 1, 1), 1, 1, Vector3f(0, -0.5f, 0) },
        { "stretched", Vector3f(1, 3, 1), 1, 3, Vector3f(0, -1.5f, 0) },
        { "mirrored", Vector3f(2, -2, 1), 1, 2, Vector3f(0, 1, 0) },
        { "no length", Vector3f(1, 1, 1), 0, 1e-5f, Vector3f(0, 0, 0) },
    };
    // Each case gets its own spot, 5 units from the previous one, because the earlier objects stay
    // alive through the loop.
    float x = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Created inactive so that scale and length are both in place when Activate builds the
        // shape.
        Nerra::GameObject* gameObject = Make("Segment", Vector3f(x, 0, 0), false);
        NerraTest::TransformOf(*gameObject).SetLocalScale(c.scale);
        RaycastCollider* segment = Add<RaycastCollider>(*gameObject);
        segment->SetLength(c.length);
        gameObject->Activate();
        ASSERT_NE(segment->GetShape(), nullptr);
        NxCapsuleShape* capsule = segment->GetShape()->isCapsule();
        ASSERT_NE(capsule, nullptr);
        EXPECT_FLOAT_EQ(capsule->getHeight(), c.kitHeight);
        EXPECT_FLOAT_EQ(capsule->getRadius(), 1e-5f);
        // With no Rigidbody above it, the collider's placement is carried by its actor, so the
        // world pose is read there and not from the shape's local pose.
        const FakeActor& actor = dynamic_cast<const FakeActor&>(segment->GetShape()->getActor());
        ExpectVec(actor.pose.t, Vector3f(x, 0, 0) + c.origin);
        // The capsule's axis, its local Y, points down.
        ExpectVec(actor.pose.M * NxVec3(0, 1, 0), Vector3f(0, -1, 0), 1e-5f);
        x += 5;
    }
}

TEST_P(FakeRaycastColliderTest, ATriggerMadeAsOneGetsRoomAndOneSwitchedLaterKeepsItsRadius)
{
    Nerra::GameObject* gameObject = Make("Trigger", Vector3f(0, 0, 0), false);
    RaycastCollider* made = Add<RaycastCollider>(*gameObject);
    made->SetIsTrigger(true);
    gameObject->Activate();
    EXPECT_FLOAT_EQ(made->GetShape()->isCapsule()->getRadius(), 0.05f);

    // This object is active, so the shape already exists with the thin radius when SetIsTrigger
    // runs. The switch sets the trigger flag on the existing shape and leaves the radius alone;
    // only a shape created as a trigger gets 0.05.
    RaycastCollider* switched = Add<RaycastCollider>(*Make("Switched", Vector3f(3, 0, 0)));
    switched->SetIsTrigger(true);
    EXPECT_FLOAT_EQ(switched->GetShape()->isCapsule()->getRadius(), 1e-5f);
    EXPECT_TRUE(switched->GetShape()->getFlag(NX_TRIGGER_ENABLE));
}

TEST_P(FakeRaycastColliderTest, UnderABodyItAddsNoMassAndMovingItReposesItWithoutAMassUpdate)
{
    Nerra::GameObject* car = Make("Car", Vector3f(0, 2, 0));
    Rigidbody* body = Add<Rigidbody>(*car);
    body->SetMass(4);
    Nerra::GameObject* probe = Make("Probe", Vector3f(1, 2, 0));
    NerraTest::TransformOf(*probe).SetParent(&NerraTest::TransformOf(*car));
    // Gives the body a solid shape, so there is an inertia tensor to compare before and after the
    // segment is added.
    Add<BoxCollider>(*car);
    ASSERT_NE(body->GetActor(), nullptr);
    const NxVec3 inertia = body->GetActor()->getMassSpaceInertiaTensor();
    size_t before = kit->calls.size();
    RaycastCollider* segment = Add<RaycastCollider>(*probe);
    ASSERT_NE(segment->GetShape(), nullptr);
    EXPECT_EQ(segment->GetAttachedRigidbody(), body);
    EXPECT_FLOAT_EQ(body->GetActor()->getMass(), 4);
    ExpectVec(body->GetActor()->getMassSpaceInertiaTensor(), Vector3f(inertia.x, inertia.y, inertia.z));
    // Parenting keeps the probe's world position, so its offset from the car is (1, 2, 0) - (0, 2,
    // 0) = (1, 0, 0). Half of the length 1 is then taken off y, giving -0.5.
    ExpectVec(Fake(*segment).localPose.t, Vector3f(1, -0.5f, 0));

    before = kit->calls.size();
    NerraTest::TransformOf(*probe).SetLocalPosition(Vector3f(-1, 0, 0));
    ExpectVec(Fake(*segment).localPose.t, Vector3f(-1, -0.5f, 0));
    EXPECT_EQ(CountCalls("updateMassFromShapes", before), 0u);
    // A new parent does not move it to another body.
    Nerra::GameObject* other = Make("Other", Vector3f(10, 0, 0));
    Add<Rigidbody>(*other);
    NerraTest::TransformOf(*probe).SetParent(&NerraTest::TransformOf(*other));
    EXPECT_EQ(segment->GetAttachedRigidbody(), body);

    // One baseline serves both setters, so the final count of zero covers the center change and
    // the length change together.
    before = kit->calls.size();
    segment->SetCenter(Vector3f(0, 1, 0));
    EXPECT_GT(CountCalls("setLocalPose", before), 0u);
    segment->SetLength(2);
    EXPECT_FLOAT_EQ(segment->GetShape()->isCapsule()->getHeight(), 2);
    EXPECT_EQ(CountCalls("updateMassFromShapes", before), 0u);
}

TEST_P(FakeRaycastColliderTest, ContextDefaultsUseTheHalfExtentAndWriteReadWriteGivesTheSameBytes)
{
    RaycastCollider* segment = Add<RaycastCollider>(*Make("Stored", Vector3f(0, 0, 0), false));
    // The object has no mesh to fit, so the length falls back to 1.
    segment->ResetToContextDefaults();
    EXPECT_FLOAT_EQ(segment->GetLength(), 1);
    segment->SetCenter(Vector3f(1, 2, 3));
    segment->SetLength(0.75f);
    dynamic_array<uint8_t> first, second;
    WriteObjectToBuffer(*segment, first);
    // 8 + 8 + 4 + 16 = 36 bytes, where the last 16 are three floats of center and one of length.
    EXPECT_EQ(first.size(), 8u + 8 + 4 + 16) << "the collider part, then the center and the length";
    // Produced outside the fixture's object list, so the test must delete it itself.
    Object* copy = Object::Produce(ClassID::RaycastCollider, 0, kMemBaseObject, kCreateObjectDefault);
    ReadObjectFromBuffer(*copy, first);
    WriteObjectToBuffer(*copy, second);
    EXPECT_EQ(std::vector<uint8_t>(first.begin(), first.end()), std::vector<uint8_t>(second.begin(), second.end()));
    EXPECT_FLOAT_EQ(static_cast<RaycastCollider*>(copy)->GetLength(), 0.75f);
    DeleteObject(copy);

    TypeTree tree;
    GenerateTypeTree(*segment, tree);
    EXPECT_EQ(std::string(tree.typeName.c_str()), "RaycastCollider");
    std::string fields;
    // Every name is followed by a space, hence the trailing space in the expected string. The
    // order matters too, as it is the order of the serialized fields.
    for (const TypeTree& child : tree.children)
        fields += std::string(child.fieldName.c_str()) + " ";
    EXPECT_EQ(fields, "m_GameObject m_Material m_IsTrigger m_Enabled m_Center m_Length ");
    EXPECT_EQ(tree.children.back().metaFlags, 0x800u);
    EXPECT_EQ(std::string(tree.children.back().typeName.c_str()), "float");
}

// The points span y from -1 to 3, so the bounds have center (0, 1, 1) and half height 2, which
// become the collider's center and length.
TEST_P(FakeRaycastColliderTest, ContextDefaultsTakeTheMeshBoundsHalfHeightAsTheLength)
{
    auto mesh = NerraTest::MakeObject<Mesh>();
    const Vector3f points[2] = { Vector3f(-1, -1, 0), Vector3f(1, 3, 2) };
    mesh->SetVertices(points, 2);
    mesh->RecalculateBounds();
    Nerra::GameObject* gameObject = Make("Fitted", Vector3f(0, 0, 0));
    Add<MeshFilter>(*gameObject)->SetSharedMesh(mesh.get());
    RaycastCollider* segment = Add<RaycastCollider>(*gameObject);
    // A value unlike the expected 2, so the check passes only if the reset really overwrites it.
    segment->SetLength(7);
    segment->ResetToContextDefaults();
    EXPECT_FLOAT_EQ(segment->GetLength(), 2) << "the half extent, not doubled";
    EXPECT_EQ(segment->GetCenter(), Vector3f(0, 1, 1));
    ASSERT_NE(segment->GetShape(), nullptr);
    EXPECT_FLOAT_EQ(segment->GetShape()->isCapsule()->getHeight(), 2);
    // The mesh is a local that is released when the test body ends, so the object whose filter
    // refers to it is destroyed first.
    DestroyObjectChecked(gameObject);
}

// The floor is one unit thick and centred at y = -0.5, which puts its top at 0. The stilt starts
// at y = 2 with its segment reaching down to 1, so it drops one unit and rests at y = 1. With
// rotation free, a body on such a thin segment could topple and the height would mean nothing.
TEST_P(BulletRaycastColliderTest, ABodyWithFrozenRotationStandsOnItsSegmentItsLengthAboveTheFloor)
{
    NerraTest::ScopedSettingsManager<TimeManager, ManagerContext::kTimeManager> time;
    time->SetFixedDeltaTime(0.02f);
    Nerra::GameObject* floor = Make("Floor", Vector3f(0, -0.5f, 0));
    NerraTest::TransformOf(*floor).SetLocalScale(Vector3f(20, 1, 20));
    Add<BoxCollider>(*floor);
    Nerra::GameObject* stilt = Make("Stilt", Vector3f(0, 2, 0));
    Rigidbody* body = Add<Rigidbody>(*stilt);
    body->SetConstraints(112);
    RaycastCollider* segment = Add<RaycastCollider>(*stilt);
    segment->SetLength(1);
    segment->SetCenter(Vector3f(0, 0, 0));
    ASSERT_NE(segment->GetShape(), nullptr);
    // 150 steps of 0.02 make 3 simulated seconds, time to fall and settle.
    for (int i = 0; i < 150; ++i)
        GetPlayerLoopHooks().physicsSimulate();
    EXPECT_NEAR(NerraTest::TransformOf(*stilt).GetPosition().y, 1, 0.01f);
}
