// The kit's wheel shapes over Bullet on their own: the descriptor check, the tire-force law, a wheel that never
// collides, the suspension's rest point and the tire forces along and across the wheel.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kits/PhysicsKit/NxPhysics.h"
#include "Tests/Kits/PhysicsKit/BulletKitTestSupport.h"

namespace
{
    using PlainAllocator = BulletTest::CountingAllocator;
    using BulletTest::MessageStream;
    using BulletTest::At;

    // Arguments go in slip and value pairs, extremum first and then asymptote, with the stiffness
    // last. Curve(1, 4, 2, 2, 1) therefore peaks at 4 for a slip of 1 and holds 2 from a slip of 2
    // on.
    NxTireFunctionDesc Curve(NxReal xe, NxReal ye, NxReal xa, NxReal ya, NxReal stiffness)
    {
        NxTireFunctionDesc f;
        f.extremumSlip = xe;
        f.extremumValue = ye;
        f.asymptoteSlip = xa;
        f.asymptoteValue = ya;
        f.stiffnessFactor = stiffness;
        return f;
    }

    // Each test gets its own SDK, scene and floor from SetUp. The SDK is handed the addresses of
    // the allocator and the stream, so both are fixture members and outlive the release in
    // TearDown. Shape order matters as well: Body puts the box at index 0 and the wheels after it,
    // which is why WheelOf looks at index 1 by default.
    class BulletWheelTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, &allocator, &stream, NxPhysicsSDKDesc());
            ASSERT_NE(sdk, nullptr);
            NxSceneDesc desc;
            desc.gravity = NxVec3(0, -9.81f, 0);
            scene = sdk->createScene(desc);
            scene->setTiming(1.0f, 8, NX_TIMESTEP_VARIABLE);
            // The floor's top at y = 0.
            NxBoxShapeDesc floor;
            // Dimensions are half extents: a half height of 0.5 around a centre at y = -0.5 puts
            // the top at 0.
            floor.dimensions = NxVec3(50, 0.5f, 50);
            NxActorDesc actor;
            actor.globalPose = At(0, -0.5f, 0);
            actor.shapes.push_back(&floor);
            scene->createActor(actor);
        }
        void TearDown() override
        {
            // The foundation is fetched while the SDK still exists, because the SDK can't be asked
            // for it after its release.
            NxFoundationSDK& foundation = sdk->getFoundationSDK();
            sdk->release();
            foundation.release();
        }
        // A body of the mass with a small box at its centre and the wheels, rotations frozen.
        NxActor* Body(const NxVec3& position, NxReal mass, const std::vector<NxWheelShapeDesc>& wheels)
        {
            NxBoxShapeDesc box;
            box.dimensions = NxVec3(0.1f, 0.1f, 0.1f);
            NxBodyDesc body;
            // With rotations frozen, tire forces at the ground can't pitch or roll the body, so
            // the wheels keep pointing straight down and the expected numbers need only linear
            // motion.
            body.flags |= NX_BF_FROZEN_ROT_X | NX_BF_FROZEN_ROT_Y | NX_BF_FROZEN_ROT_Z;
            NxActorDesc desc;
            desc.globalPose = At(position.x, position.y, position.z);
            desc.body = &body;
            desc.shapes.push_back(&box);
            // The descriptor stores pointers, so the loop must take references into the caller's
            // vector. Pointers to per-iteration copies would dangle by the time createActor reads
            // them.
            for (const NxWheelShapeDesc& wheel : wheels)
                desc.shapes.push_back(&wheel);
            NxActor* actor = scene->createActor(desc);
            // A density of 0 with a total mass gives the body exactly that mass, whatever the
            // shapes' volumes. A refused descriptor leaves the actor null, which is passed on for
            // the test to check.
            if (actor)
                actor->updateMassFromShapes(0, mass);
            return actor;
        }
        static NxWheelShapeDesc Wheel(NxReal radius, NxReal travel, NxReal spring, NxReal damper)
        {
            NxWheelShapeDesc wheel;
            wheel.radius = radius;
            wheel.suspensionTravel = travel;
            wheel.suspension.spring = spring;
            wheel.suspension.damper = damper;
            // Both flags make the slips velocities in m/s, so the curves' slip values in the tests
            // can be compared with body speeds directly.
            wheel.wheelFlags = NX_WF_INPUT_LAT_SLIPVELOCITY | NX_WF_INPUT_LNG_SLIPVELOCITY;
            return wheel;
        }
        static NxWheelShape* WheelOf(NxActor& actor, NxU32 index = 1) { return actor.getShapes()[index]->isWheel(); }
        // A step is 0.02 s, so 50 steps make one second. The blocking fetch means that positions
        // and contacts read afterwards belong to the finished step.
        void Step(int count)
        {
            for (int i = 0; i < count; ++i)
            {
                scene->simulate(0.02f);
                scene->flushStream();
                scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
            }
        }

        PlainAllocator allocator;
        MessageStream stream;
        NxPhysicsSDK* sdk = nullptr;
        NxScene* scene = nullptr;
    };
}

TEST_F(BulletWheelTest, TheDescriptorCheckRefusesBadSpringsCurvesAndWheels)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*change)(NxWheelShapeDesc&);
        bool valid;
    };
    const Case cases[] = {
        { "the defaults", [](NxWheelShapeDesc&) {}, true },
        { "a spring and a damper of 0", [](NxWheelShapeDesc& d) { d.suspension = NxSpringDesc(); }, true },
        { "a negative spring", [](NxWheelShapeDesc& d) { d.suspension.spring = -1; }, false },
        { "a negative damper", [](NxWheelShapeDesc& d) { d.suspension.damper = -0.5f; }, false },
        { "extremum slip at the asymptote slip", [](NxWheelShapeDesc& d) { d.lateralTireForceFunction.extremumSlip = 2; },
            false },
        { "extremum slip beyond the asymptote slip",
            [](NxWheelShapeDesc& d) { d.longitudalTireForceFunction.extremumSlip = 3; }, false },
        { "an extremum value of 0", [](NxWheelShapeDesc& d) { d.longitudalTireForceFunction.extremumValue = 0; }, false },
        { "a negative asymptote value", [](NxWheelShapeDesc& d) { d.lateralTireForceFunction.asymptoteValue = -1; },
            false },
        { "a radius of 0", [](NxWheelShapeDesc& d) { d.radius = 0; }, false },
        { "a negative travel", [](NxWheelShapeDesc& d) { d.suspensionTravel = -0.1f; }, false },
        { "an inverse wheel mass of 0", [](NxWheelShapeDesc& d) { d.inverseWheelMass = 0; }, false },
        { "a NaN stiffness", [](NxWheelShapeDesc& d) { d.lateralTireForceFunction.stiffnessFactor = std::nanf(""); },
            false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NxWheelShapeDesc wheel = Wheel(0.3f, 0.2f, 1000, 100);
        // Each case spoils one property of a wheel that is otherwise valid, so a refusal can only
        // come from that property.
        c.change(wheel);
        EXPECT_EQ(wheel.isValid(), c.valid);
        // Clearing the messages first ties the later check to this case. isValid, the result of
        // createShape and the presence of a report must all agree.
        stream.messages.clear();
        NxActor* actor = Body(NxVec3(0, 2, 0), 1, {});
        ASSERT_NE(actor, nullptr);
        NxShape* shape = actor->createShape(wheel);
        EXPECT_EQ(shape != nullptr, c.valid);
        EXPECT_EQ(stream.messages.empty(), c.valid);
        if (shape)
        {
            ASSERT_NE(shape->isWheel(), nullptr);
            EXPECT_EQ(shape->getType(), NX_SHAPE_WHEEL);
        }
        scene->releaseActor(*actor);
    }
}

TEST_F(BulletWheelTest, TheCurveRisesToTheExtremumMovesToTheAsymptoteAndStaysThere)
{
    // The stiffness of 10 scales the whole curve, so the peak is 40 and the tail 20. Halfway up,
    // at slip 0.5, the curve has already reached 0.75 of the peak, which gives 30; halfway down,
    // at slip 2, it is midway between 40 and 20. A slip of -0.5 also gives +30: the result is a
    // magnitude, and its direction has to come from elsewhere.
    const NxTireFunctionDesc curve = Curve(1, 4, 3, 2, 10);
    const struct
    {
        NxReal slip, force;
    } cases[] = {
        { 0, 0 }, { 0.5f, 10 * 4 * 0.75f }, { -0.5f, 10 * 4 * 0.75f }, { 1, 40 }, { 2, 30 }, { 3, 20 }, { 50, 20 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR(curve.hermiteEval(c.slip), c.force, 1e-4f) << c.slip;
}

TEST_F(BulletWheelTest, AWheelNeverCollidesAndRayCastsPassThroughIt)
{
    // A wheel held in the air; a ball dropped through its whole reach and a ray along it.
    NxWheelShapeDesc wheel = Wheel(0.5f, 0.5f, 10, 1);
    NxActor* holder = Body(NxVec3(0, 3, 0), 1, { wheel });
    ASSERT_NE(holder, nullptr);
    // Kinematic, the holder stays at y = 3 through all the steps, with no suspension force or
    // gravity to move it.
    holder->raiseBodyFlag(NX_BF_KINEMATIC);
    NxSphereShapeDesc ball;
    ball.radius = 0.1f;
    NxBodyDesc body;
    NxActorDesc desc;
    // At x = 0.3 the ball spans 0.2 to 0.4, which clears the box's edge at 0.1 but lies inside the
    // wheel's radius of 0.5.
    desc.globalPose = At(0.3f, 4, 0);
    desc.body = &body;
    desc.shapes.push_back(&ball);
    NxActor* falling = scene->createActor(desc);
    ASSERT_NE(falling, nullptr);
    // The fall of 3.9 m takes about 0.9 s, and 60 steps give it 1.2 s.
    Step(60);
    EXPECT_NEAR(falling->getGlobalPosition().y, 0.1f, 0.02f) << "on the floor, not on the wheel";

    NxRay ray;
    // The ray starts at 2.2, above the lowest point of the wheel's reach at 2.0, and meets the
    // box's underside at 2.9.
    ray.orig = NxVec3(0, 2.2f, 0);
    ray.dir = NxVec3(0, 1, 0);
    NxRaycastHit hit;
    EXPECT_EQ(scene->raycastClosestShape(ray, NX_ALL_SHAPES, hit, 0xFFFFFFFFu, 10), holder->getShapes()[0])
        << "the body's box, not its wheel";
    NxBounds3 bounds;
    holder->getShapes()[1]->getWorldBounds(bounds);
    EXPECT_NEAR(bounds.min.y, 3 - 0.5f - 0.5f, 1e-4f) << "down to the wheel's bottom at full extension";
    EXPECT_NEAR(bounds.max.y, 3.5f, 1e-4f);
}

TEST_F(BulletWheelTest, TheSuspensionRestsWhereTheSpringCarriesTheLoadPastItsTarget)
{
    // The load of 2 * 9.81 N on a spring of 500 compresses it by 0.039. A target of 0.5 shifts the
    // spring's zero point by half the travel of 0.2, so the compression becomes 0.139.
    const struct
    {
        NxReal target;
        NxReal compression;
    } cases[] = { { 0, 2 * 9.81f / 500 }, { 0.5f, 2 * 9.81f / 500 + 0.5f * 0.2f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.target);
        NxWheelShapeDesc wheel = Wheel(0.3f, 0.2f, 500, 50);
        wheel.suspension.targetValue = c.target;
        NxActor* car = Body(NxVec3(0, 0.6f, 0), 2, { wheel });
        ASSERT_NE(car, nullptr);
        Step(150);
        NxWheelContactData contact;
        ASSERT_TRUE(WheelOf(*car)->getContact(contact));
        // The contact position is the distance from the wheel's origin down to the ground. Fully
        // extended it would be travel plus radius, 0.5, and what is missing from that is the
        // compression.
        EXPECT_NEAR(0.2f + 0.3f - contact.contactPosition, c.compression, 0.02f * c.compression);
        EXPECT_NEAR(contact.contactForce, 2 * 9.81f, 0.2f);
        EXPECT_NEAR(contact.contactNormal.y, 1, 1e-4f);
        EXPECT_NEAR(car->getGlobalPosition().y, 0.5f - c.compression, 0.02f * c.compression);
        scene->releaseActor(*car);
    }
}

TEST_F(BulletWheelTest, ALockedWheelSkidsAgainstTheCurveAndAFreeOneRollsOn)
{
    // Sliding forward at 5 m/s, the longitudinal slip stays beyond the asymptote: 2 N against a body of 2 kg.
    NxWheelShapeDesc locked = Wheel(0.3f, 0.2f, 500, 50);
    locked.longitudalTireForceFunction = Curve(1, 4, 2, 2, 1);
    locked.lateralTireForceFunction = Curve(1, 4, 2, 2, 1);
    locked.brakeTorque = 1e6f;
    NxWheelShapeDesc free = Wheel(0.3f, 0.2f, 500, 50);
    // A height of 0.461 is the rest height, 0.5 - 0.039, so the bodies hardly bounce before they
    // are set moving.
    NxActor* skidding = Body(NxVec3(0, 0.461f, 0), 2, { locked });
    NxActor* rolling = Body(NxVec3(10, 0.461f, 0), 2, { free });
    ASSERT_NE(skidding, nullptr);
    ASSERT_NE(rolling, nullptr);
    Step(50);
    skidding->setLinearVelocity(NxVec3(0, 0, 5));
    rolling->setLinearVelocity(NxVec3(0, 0, 5));
    Step(50);
    // The curve gives 2 N for slips from 2 up, so a body of 2 kg loses 1 m/s in the one second: 5
    // becomes 4.
    EXPECT_NEAR(skidding->getLinearVelocity().z, 5 - 1.0f * 2 / 2, 0.05f);
    EXPECT_NEAR(WheelOf(*skidding)->getAxleSpeed(), 0, 1.0f) << "held by the brake";
    // The free wheel (a disc of 1 kg) takes its spin from the body once, then rolls on: 2 * 5 / (2 + 1 / 2).
    EXPECT_NEAR(rolling->getLinearVelocity().z, 4, 0.02f);
    EXPECT_NEAR(WheelOf(*rolling)->getAxleSpeed() * 0.3f, rolling->getLinearVelocity().z, 0.05f) << "rolling";
    NxWheelContactData contact;
    ASSERT_TRUE(WheelOf(*skidding)->getContact(contact));
    EXPECT_NEAR(contact.longitudalDirection.z, 1, 1e-4f);
    EXPECT_LT(contact.longitudalImpulse, 0) << "against the motion";
    // The slip is the rim's speed minus the ground speed, here 0 - 4.
    EXPECT_NEAR(contact.longitudalSlip, -4, 0.1f) << "the rim stands, the ground passes at the body's speed";

    // Sideways the same curve holds it back laterally.
    skidding->setLinearVelocity(NxVec3(5, 0, 0));
    Step(25);
    EXPECT_NEAR(skidding->getLinearVelocity().x, 5 - 0.5f * 2 / 2, 0.05f);
}

TEST_F(BulletWheelTest, WithoutTheVelocityFlagsTheSlipsAreTheAngleAndTheRatio)
{
    NxWheelShapeDesc wheel = Wheel(0.3f, 0.2f, 500, 50);
    wheel.wheelFlags = 0;
    wheel.brakeTorque = 1e6f;
    NxActor* car = Body(NxVec3(0, 0.461f, 0), 2, { wheel });
    ASSERT_NE(car, nullptr);
    Step(50);
    // Weightless for one step so that the reported slips are the ones set.
    car->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
    car->setLinearVelocity(NxVec3(2, 0, 2));
    NxWheelShape* shape = WheelOf(*car);
    // An extremum value of 0 is not a valid curve, so a tiny one is used. The tires then hardly
    // change the velocity during the step whose slips are read.
    shape->setLongitudalTireForceFunction(Curve(1, 1e-6f, 2, 1e-6f, 1));
    shape->setLateralTireForceFunction(Curve(1, 1e-6f, 2, 1e-6f, 1));
    Step(1);
    NxWheelContactData contact;
    ASSERT_TRUE(shape->getContact(contact));
    // Equal speeds along and across the wheel give an angle of atan(2 / 2), a quarter of pi. The
    // ratio is (0 - 2) / 2 = -1.
    EXPECT_NEAR(contact.lateralSlip, 3.14159265f / 4, 0.01f);
    EXPECT_NEAR(contact.longitudalSlip, -1, 0.01f) << "the standing rim against the ground's 2 m/s";
}

TEST_F(BulletWheelTest, WheelsAndSweptSegmentsStandOnTheTrianglesOfAHeightField)
{
    // 3 x 3 samples of height 100 at a scale of 0.01: a flat field 1 above its actor, 20 x 20 wide.
    std::vector<NxU32> samples(9, 100);
    NxHeightFieldDesc field;
    field.nbRows = 3;
    field.nbColumns = 3;
    field.sampleStride = 4;
    field.samples = samples.data();
    NxHeightField* heights = sdk->createHeightField(field);
    ASSERT_NE(heights, nullptr);
    NxHeightFieldShapeDesc ground;
    ground.heightField = heights;
    ground.heightScale = 0.01f;
    ground.rowScale = 10;
    ground.columnScale = 10;
    // The samples carry material 0, so a hole material of 127 matches none of them and the field
    // is solid throughout.
    ground.holeMaterial = 127;
    NxActorDesc terrain;
    terrain.globalPose = At(200, 0, 200);
    terrain.shapes.push_back(&ground);
    ASSERT_NE(scene->createActor(terrain), nullptr);

    // Local (13, 7) is 0.3 and 0.7 into its cell, exactly on the diagonal shared by its two
    // triangles, so the wheel must find ground on an edge too. The stilt at local (6, 14) also
    // stands on a diagonal.
    NxActor* car = Body(NxVec3(213, 1.6f, 207), 2, { Wheel(0.3f, 0.2f, 500, 50) });
    ASSERT_NE(car, nullptr);
    // A segment 0.5 long hanging from its body's centre, its axis down.
    NxCapsuleShapeDesc segment;
    // The radius is negligible, so the rest height comes from the length alone: the lower end is
    // 0.25 + 0.25 below the body's centre, which puts the body at 1.5.
    segment.radius = 1e-5f;
    segment.height = 0.5f;
    segment.flags = NX_SWEPT_SHAPE;
    segment.localPose.M.fromQuat(NxQuat(1, 0, 0, 0));
    segment.localPose.t = NxVec3(0, -0.25f, 0);
    NxActor* stilt = Body(NxVec3(206, 2, 214), 1, {});
    ASSERT_NE(stilt, nullptr);
    ASSERT_NE(stilt->createShape(segment), nullptr);
    // The segment was added after Body had set the mass, so the mass is set again with it
    // included, at the same total of 1.
    stilt->updateMassFromShapes(0, 1);
    Step(150);
    const NxReal compression = 2 * 9.81f / 500;
    EXPECT_NEAR(car->getGlobalPosition().y, 1 + 0.5f - compression, 0.02f * compression);
    EXPECT_NEAR(stilt->getGlobalPosition().y, 1.5f, 0.01f);
}
