// The wheel collider against the recording kit (its descriptor, setters, poses, refusals, transfer) and on Bullet
// (a body settling on four wheels and sliding sideways against the lateral curve).
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/WheelCollider.h"
#include "Runtime/Player/Hooks/PlayerLoopHooks.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/SerializedFileTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Physics/PhysicsComponentTest.h"

using NerraTest::FakeShapeState;
using NerraTest::LogCapture;

namespace
{
    // Used both ways: the error has to appear when a wheel finds no body, and has to stay away
    // once there is one.
    const char* const kNoBody = "WheelCollider requires an attached Rigidbody to function.";

    // Takes the values in the order in which the kit's log prints them, so Curve(0.5f, 30, 1.5f,
    // 20, 2) shows up as "0.5,30,1.5,20,2".
    WheelFrictionCurve Curve(float xe, float ye, float xa, float ya, float stiffness)
    {
        WheelFrictionCurve curve;
        curve.extremumSlip = xe;
        curve.extremumValue = ye;
        curve.asymptoteSlip = xa;
        curve.asymptoteValue = ya;
        curve.stiffnessFactor = stiffness;
        return curve;
    }

    // The kit and the component use different types for a curve, so the two are compared field by
    // field.
    void ExpectCurve(const NxTireFunctionDesc& f, const WheelFrictionCurve& c)
    {
        EXPECT_FLOAT_EQ(f.extremumSlip, c.extremumSlip);
        EXPECT_FLOAT_EQ(f.extremumValue, c.extremumValue);
        EXPECT_FLOAT_EQ(f.asymptoteSlip, c.asymptoteSlip);
        EXPECT_FLOAT_EQ(f.asymptoteValue, c.asymptoteValue);
        EXPECT_FLOAT_EQ(f.stiffnessFactor, c.stiffnessFactor);
    }

    // Holds what the tests on both kits share. ShapeCallsFrom and Fake need the recording kit; Kit
    // works on either one as long as the wheel has a shape.
    class WheelColliderTest : public NerraTest::PhysicsComponentTest
    {
    protected:
        // The position is in world space. Pass active as false when values have to be set before
        // the shape is made, because a component on an active object is set up as soon as it is
        // added.
        Nerra::GameObject* Make(const char* name, const Vector3f& position, bool active = true)
        {
            Nerra::GameObject* gameObject = objects.Add(NerraTest::NewGameObject(name, active));
            NerraTest::TransformOf(*gameObject).SetPosition(position);
            return gameObject;
        }
        // A body at the position and a wheel on a child of it, at the offset.
        WheelCollider* WheelUnder(Nerra::GameObject& car, const Vector3f& offset)
        {
            // The child is placed in the world first and parented afterwards, keeping its place,
            // so the offset becomes its local position. The wheel is added last: it looks up the
            // hierarchy for a body as soon as it is added, and without the parent it would log an
            // error and make no shape.
            Nerra::GameObject* child = Make("Wheel", NerraTest::TransformOf(car).GetPosition() + offset);
            NerraTest::TransformOf(*child).SetParent(&NerraTest::TransformOf(car));
            return Add<WheelCollider>(*child);
        }
        // Dereferences the shape, so the wheel must have one; a wheel without a body has none.
        static NxWheelShape& Kit(const WheelCollider& wheel) { return *wheel.GetShape()->isWheel(); }
        // Only for the recording kit: on a shape from another kit the cast gives null, which is
        // then dereferenced.
        static FakeShapeState& Fake(const Collider& collider) { return *dynamic_cast<FakeShapeState*>(collider.GetShape()); }
        // The calls from index on whose name starts with "shape." or "actor.", without their scene prefix.
        std::vector<std::string> ShapeCallsFrom(size_t from) const
        {
            std::vector<std::string> found;
            for (size_t i = from; i < kit->calls.size(); ++i)
            {
                const std::string& call = kit->calls[i];
                // "shape." is looked for first, so a call holding both names is cut at "shape.".
                // Calls with neither are left out, which keeps the scene's own calls from
                // upsetting the exact lists in the tests.
                const size_t at = call.find("shape.") != std::string::npos ? call.find("shape.") : call.find("actor.");
                if (at != std::string::npos)
                    found.push_back(call.substr(at));
            }
            return found;
        }
    };

    class FakeWheelColliderTest : public WheelColliderTest
    {
    protected:
        // The kit pointer is looked at only after the base SetUp has run. It is null on Bullet,
        // and skipping here keeps the test body from running and reading its calls.
        void SetUp() override
        {
            WheelColliderTest::SetUp();
            if (!kit)
                GTEST_SKIP();
        }
    };

    class BulletWheelColliderTest : public WheelColliderTest
    {
    protected:
        // The reverse of the check above: these tests need real simulation steps, which a
        // recording kit can't give, so they skip when there is one.
        void SetUp() override
        {
            WheelColliderTest::SetUp();
            if (kit)
                GTEST_SKIP();
        }
    };
}

INSTANTIATE_TEST_SUITE_P(Kits, FakeWheelColliderTest, ::testing::Values(true),
    [](const ::testing::TestParamInfo<bool>&) { return "Fake"; });
INSTANTIATE_TEST_SUITE_P(Kits, BulletWheelColliderTest, ::testing::Values(false),
    [](const ::testing::TestParamInfo<bool>&) { return "Bullet"; });

TEST_P(FakeWheelColliderTest, ConstructionAndResetValuesAndTheResetWheelsDescriptor)
{
    // Produce gives the object as its constructor leaves it, before any Reset, so the two sets of
    // defaults can be told apart: the built curves have tiny forces and a huge stiffness, the
    // reset ones 20000 and 10000 with a stiffness of 1.
    Object* made = Object::Produce(ClassID::WheelCollider, 0, kMemBaseObject, kCreateObjectDefault);
    WheelCollider& fresh = *static_cast<WheelCollider*>(made);
    const WheelFrictionCurve built = Curve(1, 0.02f, 2, 0.01f, 1000000);
    EXPECT_EQ(fresh.GetForwardFriction(), built);
    EXPECT_EQ(fresh.GetSidewaysFriction(), built);
    EXPECT_EQ(fresh.GetCenter(), Vector3f(0, 0, 0));
    EXPECT_FALSE(fresh.SupportsMaterial());
    fresh.Reset();
    EXPECT_EQ(fresh.GetForwardFriction(), Curve(1, 20000, 2, 10000, 1));
    EXPECT_EQ(fresh.GetSidewaysFriction(), Curve(1, 20000, 2, 10000, 1));
    EXPECT_FLOAT_EQ(fresh.GetRadius(), 1);
    EXPECT_FLOAT_EQ(fresh.GetSuspensionDistance(), 0.1f);
    EXPECT_FLOAT_EQ(fresh.GetSuspensionSpring().spring, 1);
    EXPECT_FLOAT_EQ(fresh.GetSuspensionSpring().damper, 0);
    EXPECT_FLOAT_EQ(fresh.GetSuspensionSpring().targetPosition, 0);
    EXPECT_FLOAT_EQ(fresh.GetMass(), 1);
    // Made outside the fixture's object list, so it has to be deleted by hand.
    DeleteObject(made);

    Nerra::GameObject* car = Make("Car", Vector3f(0, 1, 0));
    Rigidbody* body = Add<Rigidbody>(*car);
    const size_t before = kit->calls.size();
    WheelCollider* wheel = WheelUnder(*car, Vector3f(1, 0, 2));
    ASSERT_NE(wheel->GetShape(), nullptr);
    // The wheel was added without further settings, so the descriptor carries the Reset values.
    // The position is relative to the body: (1,0,2), not the world's (1,1,2). The inverse wheel
    // mass is 1 / 1.
    EXPECT_EQ(CountCalls("actor.createShape type=4 flags=0x120008 group=0 material=2 pos=(1,0,2) density=1 mass=-1 "
                         "skinWidth=-1 radius=1 suspensionTravel=0.1 suspension=1,0,0 longitudal=1,20000,2,10000,1 "
                         "lateral=1,20000,2,10000,1 inverseWheelMass=1 wheelFlags=6 motorTorque=0 brakeTorque=0 "
                         "steerAngle=0",
                  before),
        1u)
        << kit->calls.back();
    EXPECT_EQ(Fake(*wheel).material, 2);
    EXPECT_EQ(wheel->GetAttachedRigidbody(), body);
}

TEST_P(FakeWheelColliderTest, NoBodyUpTheHierarchyLogsAndMakesNoShapeUntilOneIsAddedAbove)
{
    Nerra::GameObject* parent = Make("Parent", Vector3f(0, 0, 0));
    Nerra::GameObject* child = Make("Child", Vector3f(0, 0, 0));
    NerraTest::TransformOf(*child).SetParent(&NerraTest::TransformOf(*parent));
    // Has to be capturing before the wheel is added, since the error is logged during Add.
    LogCapture log;
    WheelCollider* wheel = Add<WheelCollider>(*child);
    EXPECT_EQ(wheel->GetShape(), nullptr);
    EXPECT_TRUE(log.HasError(kNoBody));
    log.Clear();
    // There is nothing to push to yet, but the value must not be lost: the shape made further down
    // starts with this radius of 2.
    wheel->SetRadius(2);  // without a shape: stored only
    EXPECT_FLOAT_EQ(wheel->GetRadius(), 2);

    // The body goes on the parent, not on the wheel's own object, so the lookup has to climb one
    // level to find it.
    Rigidbody* body = Add<Rigidbody>(*parent);
    wheel->RecreateIfEnabled(nullptr);
    ASSERT_NE(wheel->GetShape(), nullptr);
    // The log was cleared after the first failure, so this covers just the time since then.
    EXPECT_FALSE(log.HasError(kNoBody));
    EXPECT_FLOAT_EQ(Kit(*wheel).getRadius(), 2);
    EXPECT_EQ(wheel->GetAttachedRigidbody(), body);
}

TEST_P(FakeWheelColliderTest, TheRadiusAndTravelFollowTheAbsoluteYScale)
{
    // Both lengths are multiplied by the absolute y scale: 0.5 * 3 = 1.5 and 0.1 * 3 = 0.3, the
    // same for -3. The 2 in x and z has no effect. A scale of 0 would give 0, and the result is
    // held at 1e-5 instead.
    const struct
    {
        const char* name;
        Vector3f scale;
        float radius, travel;
    } cases[] = {
        { "stretched", Vector3f(2, 3, 2), 1.5f, 0.3f },
        { "mirrored", Vector3f(1, -3, 1), 1.5f, 0.3f },
        { "flat", Vector3f(1, 0, 1), 1e-5f, 1e-5f },
    };
    // Earlier cars stay in the scene, so each case stands 5 units further along x.
    float x = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Nerra::GameObject* car = Make("Car", Vector3f(x, 0, 0));
        NerraTest::TransformOf(*car).SetLocalScale(c.scale);
        Add<Rigidbody>(*car);
        WheelCollider* wheel = Add<WheelCollider>(*car);
        // The shape exists by now, so these setters have to apply the scale themselves and can't
        // leave it to the build.
        wheel->SetRadius(0.5f);
        wheel->SetSuspensionDistance(0.1f);
        ASSERT_NE(wheel->GetShape(), nullptr);
        EXPECT_FLOAT_EQ(Kit(*wheel).getRadius(), c.radius);
        EXPECT_FLOAT_EQ(Kit(*wheel).getSuspensionTravel(), c.travel);
        x += 5;
    }
    // A scale change pushes both and wakes the body.
    Nerra::GameObject* car = Make("Scaled", Vector3f(-5, 0, 0));
    Add<Rigidbody>(*car);
    WheelCollider* wheel = Add<WheelCollider>(*car);
    // This wheel keeps its Reset values, a radius of 1 and a travel of 0.1, so a y scale of 2
    // makes them 2 and 0.2 with no setter called.
    const size_t before = kit->calls.size();
    NerraTest::TransformOf(*car).SetLocalScale(Vector3f(1, 2, 1));
    EXPECT_FLOAT_EQ(Kit(*wheel).getRadius(), 2);
    EXPECT_FLOAT_EQ(Kit(*wheel).getSuspensionTravel(), 0.2f);
    EXPECT_GT(CountCalls("actor.wakeUp 0.4", before), 0u);
}

TEST_P(FakeWheelColliderTest, EachSetterStoresPushesAndWakesTheBody)
{
    Nerra::GameObject* car = Make("Car", Vector3f(0, 1, 0));
    Add<Rigidbody>(*car);
    WheelCollider* wheel = WheelUnder(*car, Vector3f(0, 0, 0));
    ASSERT_NE(wheel->GetShape(), nullptr);

    // The index is taken again before each setter, so every list holds the calls of that one
    // setter alone.
    size_t before = kit->calls.size();
    wheel->SetSuspensionSpring(JointSpring{ 1000, 100, 0.25f });
    EXPECT_EQ(ShapeCallsFrom(before), (std::vector<std::string>{ "shape.setSuspension 1000,100,0.25", "actor.wakeUp 0.4" }));
    before = kit->calls.size();
    // A mass of 0 is raised to 1e-5, because the kit is given the inverse: 1 / 1e-5 = 100000,
    // where 1 / 0 would not be finite.
    wheel->SetMass(0);
    EXPECT_FLOAT_EQ(wheel->GetMass(), 1e-5f);
    EXPECT_EQ(ShapeCallsFrom(before), (std::vector<std::string>{ "shape.setInverseWheelMass 100000", "actor.wakeUp 0.4" }));
    before = kit->calls.size();
    wheel->SetCenter(Vector3f(0, -0.5f, 1));
    // Only the first and last calls are fixed here: the pose goes out first and a wake comes last,
    // and other calls may stand between them.
    EXPECT_EQ(ShapeCallsFrom(before).front(), "shape.setLocalPose (0,-0.5,1)");
    EXPECT_EQ(ShapeCallsFrom(before).back(), "actor.wakeUp 0.4");

    // One curve set twice: stored once (the same value) and pushed both times.
    const WheelFrictionCurve grip = Curve(0.5f, 30, 1.5f, 20, 2);
    // An equal value doesn't cut the setter short: the second call pushes and wakes again, so four
    // calls are expected.
    before = kit->calls.size();
    wheel->SetForwardFriction(grip);
    wheel->SetForwardFriction(grip);
    EXPECT_EQ(wheel->GetForwardFriction(), grip);
    EXPECT_EQ(ShapeCallsFrom(before), (std::vector<std::string>{ "shape.setLongitudalTireForceFunction 0.5,30,1.5,20,2",
                                          "actor.wakeUp 0.4", "shape.setLongitudalTireForceFunction 0.5,30,1.5,20,2",
                                          "actor.wakeUp 0.4" }));
    // The sideways curve lands in the kit's lateral function, and the forward curve in the one the
    // kit spells "longitudal".
    wheel->SetSidewaysFriction(grip);
    ExpectCurve(Kit(*wheel).getLateralTireForceFunction(), grip);
    ExpectCurve(Kit(*wheel).getLongitudalTireForceFunction(), grip);
}

TEST_P(FakeWheelColliderTest, LoadingPushesTheSevenValuesInOrderBeforeTheBase)
{
    Nerra::GameObject* car = Make("Car", Vector3f(0, 1, 0));
    Add<Rigidbody>(*car);
    WheelCollider* wheel = WheelUnder(*car, Vector3f(0, 0, 0));
    ASSERT_NE(wheel->GetShape(), nullptr);
    const size_t before = kit->calls.size();
    wheel->AwakeAfterLoad(0);
    // The order is center, radius, travel, spring, forward curve, sideways curve, mass. The center
    // wakes the body twice and the other six once each, which makes 3 + 6 * 2 = 15 calls.
    const std::vector<std::string> expected = { "shape.setLocalPose (0,0,0)", "actor.wakeUp 0.4", "actor.wakeUp 0.4",
        "shape.setRadius 1", "actor.wakeUp 0.4", "shape.setSuspensionTravel 0.1", "actor.wakeUp 0.4",
        "shape.setSuspension 1,0,0", "actor.wakeUp 0.4", "shape.setLongitudalTireForceFunction 1,20000,2,10000,1",
        "actor.wakeUp 0.4", "shape.setLateralTireForceFunction 1,20000,2,10000,1", "actor.wakeUp 0.4",
        "shape.setInverseWheelMass 1", "actor.wakeUp 0.4" };
    std::vector<std::string> calls = ShapeCallsFrom(before);
    // The base adds calls of its own after these, so the list is cut to the expected length before
    // the comparison. The size is asserted first, because resize would pad a short list with empty
    // strings.
    ASSERT_GE(calls.size(), expected.size());
    calls.resize(expected.size());
    EXPECT_EQ(calls, expected) << "then the base";
}

TEST_P(FakeWheelColliderTest, TriggersAndMaterialsAreRefusedAndTheIndexStaysTwo)
{
    // Inactive at first, so that the trigger flag is set before there is a shape and the build has
    // to refuse it too.
    Nerra::GameObject* car = Make("Car", Vector3f(0, 1, 0), false);
    Add<Rigidbody>(*car);
    WheelCollider* wheel = Add<WheelCollider>(*car);
    wheel->SetIsTrigger(true);
    car->Activate();
    ASSERT_NE(wheel->GetShape(), nullptr);
    EXPECT_FALSE(wheel->GetIsTrigger());
    EXPECT_FALSE(wheel->GetShape()->getFlag(NX_TRIGGER_ENABLE));

    auto material = NerraTest::MakeObject<PhysicMaterial>();
    material->Reset();
    material->AwakeAfterLoad(0);
    // An index of 2 would make the checks below pass even if the wheel took the material, so the
    // material must have another one.
    ASSERT_GT(material->GetMaterialIndex(), 2);
    LogCapture log;
    wheel->SetMaterial(PPtr<PhysicMaterial>(material->GetInstanceID()));
    EXPECT_TRUE(log.HasError("Setting the Material property is not supported for Colliders of type WheelCollider."));
    EXPECT_EQ(wheel->GetShape()->getMaterial(), 2);
    // Builds a new shape, which would pick up the material if the refused call had stored it after
    // all.
    wheel->ReCreate();
    EXPECT_EQ(wheel->GetShape()->getMaterial(), 2);
}

TEST_P(FakeWheelColliderTest, MovingTheWheelReposesItWithItsCenterAndANewParentKeepsItsBody)
{
    Nerra::GameObject* car = Make("Car", Vector3f(0, 1, 0));
    Rigidbody* body = Add<Rigidbody>(*car);
    WheelCollider* wheel = WheelUnder(*car, Vector3f(1, 0, 0));
    wheel->SetCenter(Vector3f(0, 0.5f, 0));
    ASSERT_NE(wheel->GetShape(), nullptr);
    // The local pose is the child's offset plus the center: (1,0,0) + (0,0.5,0) = (1,0.5,0).
    EXPECT_NEAR(Fake(*wheel).localPose.t.x, 1, 1e-5f);
    EXPECT_NEAR(Fake(*wheel).localPose.t.y, 0.5f, 1e-5f);
    size_t before = kit->calls.size();
    NerraTest::TransformOf(wheel->GetGameObject()).SetLocalPosition(Vector3f(-1, 0, 0));
    EXPECT_NEAR(Fake(*wheel).localPose.t.x, -1, 1e-5f);
    // Moving a wheel must not make the body work out its mass again; it is only woken.
    EXPECT_EQ(CountCalls("updateMassFromShapes", before), 0u);
    EXPECT_GT(CountCalls("actor.wakeUp 0.4", before), 0u);

    Nerra::GameObject* other = Make("Other", Vector3f(10, 0, 0));
    // The new parent has a body of its own, so there is another one the wheel could have switched
    // to. It still reports the first.
    Add<Rigidbody>(*other);
    NerraTest::TransformOf(wheel->GetGameObject()).SetParent(&NerraTest::TransformOf(*other));
    EXPECT_EQ(wheel->GetAttachedRigidbody(), body);
}

TEST_P(FakeWheelColliderTest, ContextDefaultsFitTheMeshBoundsAndResetTheCurves)
{
    auto mesh = NerraTest::MakeObject<Mesh>();
    // The bounds run from (-1,-1,0) to (1,3,2), so the center is (0,1,1) and the half extents are
    // (1,2,1). The radius expected below is the 2 in y, which is also the largest of the three.
    const Vector3f points[2] = { Vector3f(-1, -1, 0), Vector3f(1, 3, 2) };
    mesh->SetVertices(points, 2);
    mesh->RecalculateBounds();
    Nerra::GameObject* car = Make("Car", Vector3f(0, 0, 0));
    Add<MeshFilter>(*car)->SetSharedMesh(mesh.get());
    Add<Rigidbody>(*car);
    WheelCollider* wheel = Add<WheelCollider>(*car);
    // A curve unlike the default, so that its reset can be seen.
    wheel->SetForwardFriction(Curve(3, 3, 4, 3, 3));
    wheel->ResetToContextDefaults();
    EXPECT_EQ(wheel->GetCenter(), Vector3f(0, 1, 1));
    EXPECT_FLOAT_EQ(wheel->GetRadius(), 2) << "the half extent";
    EXPECT_FLOAT_EQ(wheel->GetSuspensionDistance(), 0.2f);
    EXPECT_EQ(wheel->GetForwardFriction(), Curve(1, 20000, 2, 10000, 1));
    ASSERT_NE(wheel->GetShape(), nullptr);
    EXPECT_FLOAT_EQ(Kit(*wheel).getRadius(), 2);
    // The mesh is a local and goes at the end of this test, before the fixture cleans up. The
    // car's filter refers to it, so the car is destroyed first.
    DestroyObjectChecked(car);
}

TEST_P(FakeWheelColliderTest, WriteReadWriteGivesTheSameBytesWithoutTheColliderPart)
{
    // Inactive and without a body, so there is no shape and the setters just store.
    WheelCollider* wheel = Add<WheelCollider>(*Make("Stored", Vector3f(0, 0, 0), false));
    wheel->SetCenter(Vector3f(1, 2, 3));
    wheel->SetRadius(0.3f);
    wheel->SetSuspensionDistance(0.2f);
    wheel->SetSuspensionSpring(JointSpring{ 1000, 100, 0.5f });
    wheel->SetMass(20);
    wheel->SetForwardFriction(Curve(0.4f, 1, 0.8f, 0.5f, 60000));
    wheel->SetSidewaysFriction(Curve(0.2f, 1, 0.5f, 0.75f, 50000));
    dynamic_array<uint8_t> first, second;
    WriteObjectToBuffer(*wheel, first);
    // The terms follow the field list below: object pointer, center, radius, travel, spring, mass,
    // two curves of five floats, and the enabled flag, which takes 4 bytes with its padding. That
    // makes 88, with no room for a trigger flag or a material.
    EXPECT_EQ(first.size(), 8u + 12 + 4 + 4 + 12 + 4 + 20 + 20 + 4);
    Object* copy = Object::Produce(ClassID::WheelCollider, 0, kMemBaseObject, kCreateObjectDefault);
    ReadObjectFromBuffer(*copy, first);
    WriteObjectToBuffer(*copy, second);
    EXPECT_EQ(std::vector<uint8_t>(first.begin(), first.end()), std::vector<uint8_t>(second.begin(), second.end()));
    const WheelCollider& read = *static_cast<WheelCollider*>(copy);
    EXPECT_EQ(read.GetSidewaysFriction(), Curve(0.2f, 1, 0.5f, 0.75f, 50000));
    EXPECT_FLOAT_EQ(read.GetSuspensionSpring().targetPosition, 0.5f);
    EXPECT_FLOAT_EQ(read.GetMass(), 20);
    DeleteObject(copy);

    TypeTree tree;
    GenerateTypeTree(*wheel, tree);
    EXPECT_EQ(std::string(tree.typeName.c_str()), "WheelCollider");
    // Each field becomes name:type:flags in one string, so a field that is added, dropped or moved
    // shows in a single comparison. The flags of m_GameObject are replaced by "-" and so are not
    // checked.
    std::string fields;
    for (const TypeTree& child : tree.children)
        fields += std::string(child.fieldName.c_str()) + ":" + child.typeName.c_str() + ":" +
                  (std::string(child.fieldName.c_str()) == "m_GameObject" ? std::string("-") : std::to_string(child.metaFlags)) + " ";
    EXPECT_EQ(fields, "m_GameObject:PPtr<GameObject>:- m_Center:Vector3f:0 m_Radius:float:2048 "
                      "m_SuspensionDistance:float:2048 m_SuspensionSpring:JointSpring:2048 m_Mass:float:2048 "
                      "m_ForwardFriction:WheelFrictionCurve:0 m_SidewaysFriction:WheelFrictionCurve:0 "
                      "m_Enabled:bool:16641 ");
    // Counting from 0 with m_GameObject first, child 6 is m_ForwardFriction. The index has to move
    // with the field list above.
    const TypeTree& curve = *std::next(tree.children.begin(), 6);
    std::string children;
    for (const TypeTree& child : curve.children)
        children += std::string(child.fieldName.c_str()) + ":" + std::to_string(child.metaFlags) + " ";
    EXPECT_EQ(children, "extremumSlip:2048 extremumValue:2048 asymptoteSlip:2048 asymptoteValue:2048 stiffnessFactor:2048 ");
}

TEST_P(BulletWheelColliderTest, ABodyOnFourWheelsSettlesOnItsSpringsAndSlidesSidewaysAgainstTheLateralCurve)
{
    NerraTest::ScopedSettingsManager<TimeManager, ManagerContext::kTimeManager> time;
    // The step counts below rest on this: 50 steps are one second, and the 150 steps of settling
    // are three.
    time->SetFixedDeltaTime(0.02f);
    // One unit high and centered at -0.5, so its top is at y = 0 and the heights below can be read
    // as distances from the ground.
    Nerra::GameObject* floor = Make("Floor", Vector3f(0, -0.5f, 0));
    NerraTest::TransformOf(*floor).SetLocalScale(Vector3f(100, 1, 100));
    Add<BoxCollider>(*floor);
    // Kept inactive until all four wheels are set up. It starts at 0.8 while a wheel reaches 0.2 +
    // 0.3 = 0.5 down, so it first drops by 0.3.
    Nerra::GameObject* car = Make("Car", Vector3f(0, 0.8f, 0), false);
    Rigidbody* body = Add<Rigidbody>(*car);
    body->SetMass(4);
    // The box reaches only 0.1 below the body's center, so at the rest height of about 0.49 it is
    // clear of the floor and the wheels alone carry the weight.
    Add<BoxCollider>(*car)->SetSize(Vector3f(1.6f, 0.2f, 2.4f));
    std::vector<WheelCollider*> wheels;
    for (const Vector3f& corner : { Vector3f(-0.8f, 0, -1.2f), Vector3f(0.8f, 0, -1.2f), Vector3f(-0.8f, 0, 1.2f),
             Vector3f(0.8f, 0, 1.2f) })
    {
        WheelCollider* wheel = WheelUnder(*car, corner);
        wheel->SetRadius(0.3f);
        wheel->SetSuspensionDistance(0.2f);
        wheel->SetSuspensionSpring(JointSpring{ 1000, 100, 0 });
        // Beyond a slip of 2 m/s the tire pushes back with 2 N.
        wheel->SetSidewaysFriction(Curve(1, 4, 2, 2, 1));
        wheels.push_back(wheel);
    }
    car->Activate();
    for (WheelCollider* wheel : wheels)
        ASSERT_NE(wheel->GetShape(), nullptr);
    // The sag and the braking are both worked out from 4 kg, so a mass changed by activation has
    // to stop the test here.
    ASSERT_FLOAT_EQ(body->GetMass(), 4);

    for (int i = 0; i < 150; ++i)
        GetPlayerLoopHooks().physicsSimulate();
    // The weight, 4 * 9.81 = 39.24 N, is spread over four springs of 1000 N/m, so each gives way
    // by 39.24 / 4000 = 0.00981.
    const float expected = 4 * 9.81f / (4 * 1000);
    for (WheelCollider* wheel : wheels)
    {
        NxWheelContactData contact;
        ASSERT_TRUE(Kit(*wheel).getContact(contact));
        // With the spring fully out the contact lies 0.2 + 0.3 = 0.5 from the wheel's center, so
        // what is missing from 0.5 is the compression. The tolerance is 2 percent of it, about
        // 0.0002.
        EXPECT_NEAR(0.2f + 0.3f - contact.contactPosition, expected, 0.02f * expected);
    }
    EXPECT_NEAR(NerraTest::TransformOf(*car).GetPosition().y, 0.5f - expected, 0.02f * expected);
    EXPECT_TRUE(body->GetActor()->isSleeping()) << "at rest on its springs";

    // Pushed sideways at 5 m/s, four tires hold it back with 8 N: 2 m/s less after one second, not none.
    body->SetVelocity(Vector3f(5, 0, 0));
    for (int i = 0; i < 50; ++i)
        GetPlayerLoopHooks().physicsSimulate();
    // Four tires at 2 N on 4 kg slow it by 2 m/s each second, so 5 becomes 3. The speed stays
    // above the asymptote slip of 2 throughout, so the force is the curve's flat 2 N and not the 4
    // N of its peak.
    EXPECT_NEAR(body->GetVelocity().x, 3, 0.15f);
    EXPECT_NEAR(NerraTest::TransformOf(*car).GetPosition().x, 4, 0.15f) << "(5 + 3) / 2 over the second";
    EXPECT_NEAR(NerraTest::TransformOf(*car).GetPosition().y, 0.5f - expected, 0.2f * expected) << "still on its wheels";
}

TEST_P(FakeWheelColliderTest, ACurveOrSpringTheKitRefusesIsReportedAndMakesNoShape)
{
    // Each case spoils one part of an otherwise usable wheel, so a missing check shows under its
    // own name. The setters accept these values; it is the making of the shape that refuses them.
    const struct
    {
        const char* name;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        void (*spoil)(WheelCollider&);
    } cases[] = {
        { "negative spring", [](WheelCollider& w) { w.SetSuspensionSpring(JointSpring{ -1, 0, 0 }); } },
        { "negative damper", [](WheelCollider& w) { w.SetSuspensionSpring(JointSpring{ 1, -2, 0 }); } },
        { "extremum beyond the asymptote", [](WheelCollider& w) { w.SetForwardFriction(Curve(3, 1, 2, 1, 1)); } },
        { "no extremum value", [](WheelCollider& w) { w.SetSidewaysFriction(Curve(1, 0, 2, 1, 1)); } },
        { "negative asymptote value", [](WheelCollider& w) { w.SetSidewaysFriction(Curve(1, 1, 2, -1, 1)); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Inactive, so that the bad value is only stored for now and the first shape is attempted
        // at Activate.
        Nerra::GameObject* car = Make("Car", Vector3f(0, 1, 0), false);
        Add<Rigidbody>(*car);
        WheelCollider* wheel = Add<WheelCollider>(*car);
        c.spoil(*wheel);
        // Starts after the value is set, so the error found below was logged by the activation.
        LogCapture log;
        car->Activate();
        EXPECT_EQ(wheel->GetShape(), nullptr);
        EXPECT_TRUE(log.HasError("This collider has some illegal parameters."));
    }
}
