// The kit's joints over Bullet on their own: descriptor checks, distance limits, breaking, the joints of a
// released actor, and what the six-axis joint simulates of its soft limits, drives, projection and gear.
#include <algorithm>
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

    // Keeps a record of the breaks reported to it, in two vectors filled together, so impulses[i]
    // belongs to broken[i]. The joint pointers are for counting and comparing: once the kit has
    // released a joint, its entry must not be dereferenced.
    class BreakNotify : public NxUserNotify
    {
    public:
        // The answer decides what becomes of the joint. With false it stays in the scene in the
        // broken state until the test releases it; with true the kit releases it by itself.
        bool onJointBreak(NxReal impulse, NxJoint& joint) override
        {
            impulses.push_back(impulse);
            broken.push_back(&joint);
            return release;
        }
        bool release = true;
        std::vector<NxReal> impulses;
        std::vector<NxJoint*> broken;
    };

    class BulletJointKitTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The SDK is handed the addresses of two fixture members, so both have to outlive it.
            // They do, because TearDown releases the SDK before the members are destroyed.
            sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, &allocator, &stream, NxPhysicsSDKDesc());
            ASSERT_NE(sdk, nullptr);
            NxSceneDesc desc;
            desc.gravity = NxVec3(0, -9.81f, 0);
            // The scene gets a pointer to the notify, so a test can change its release flag
            // between steps and the next break sees the new answer.
            desc.userNotify = &notify;
            scene = sdk->createScene(desc);
            // The substep equals the 0.02 that Step passes to simulate, so one pass of Step is one
            // substep and step counts in the tests convert directly to time: 50 steps are one
            // second.
            scene->setTiming(0.02f, 8, NX_TIMESTEP_FIXED);
        }
        void TearDown() override
        {
            // The foundation has to be fetched while the SDK still exists, since it is released
            // after it. Scenes, actors and joints that a test leaves behind go with the SDK.
            NxFoundationSDK& foundation = sdk->getFoundationSDK();
            sdk->release();
            foundation.release();
        }
        // Makes a dynamic sphere whose mass is set after creation from its shape. The sphere and
        // body descriptors are passed on by address, so they are named locals that last through
        // the createActor call.
        NxActor* Ball(const NxVec3& position, NxReal mass = 1, NxReal radius = 0.25f, NxU32 bodyFlags = 0)
        {
            NxSphereShapeDesc sphere;
            sphere.radius = radius;
            NxBodyDesc body;
            body.flags = bodyFlags;
            NxActorDesc actor;
            actor.globalPose.t = position;
            actor.body = &body;
            actor.shapes.push_back(&sphere);
            NxActor* a = scene->createActor(actor);
            // Density 0 together with a total mass asks for exactly this mass, whatever the
            // radius.
            a->updateMassFromShapes(0, mass);
            return a;
        }
        void Step(int count)
        {
            for (int i = 0; i < count; ++i)
            {
                // Each simulate is paired with a fetch that blocks until the step is done, so
                // poses and callbacks are complete when Step returns.
                scene->simulate(0.02f);
                scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
            }
        }

        PlainAllocator allocator;
        MessageStream stream;
        BreakNotify notify;
        NxPhysicsSDK* sdk = nullptr;
        NxScene* scene = nullptr;
    };
}

TEST_F(BulletJointKitTest, TheChecksRefuseWhatEachDescriptorCannotHoldWithAReport)
{
    // The one valid actor, given to all the refused descriptors but the first and to the accepted
    // one at the end.
    NxActor* ball = Ball(NxVec3(0, 0, 0));
    // Holds pointers to the descriptors below, which therefore have to stay in scope until the
    // loop has run. The string names the case in a failure.
    std::vector<std::pair<std::string, NxJointDesc*>> refused;
    NxRevoluteJointDesc noActor;
    noActor.actor[0] = nullptr;
    refused.push_back({ "no actor", &noActor });
    NxRevoluteJointDesc limits;
    limits.limit.low.value = 1;
    limits.limit.high.value = -1;
    refused.push_back({ "limits out of order", &limits });
    NxRevoluteJointDesc motor;
    motor.motor.maxForce = -1;
    refused.push_back({ "negative motor force", &motor });
    NxRevoluteJointDesc damper;
    damper.spring.damper = -0.5f;
    refused.push_back({ "negative damper", &damper });
    NxRevoluteJointDesc tilted;
    // Only the normal is set, so the case relies on the descriptor's default axis also lying along
    // z; the two then span no frame.
    tilted.localNormal[0] = NxVec3(0, 0, 1);
    refused.push_back({ "normal along the axis", &tilted });
    NxDistanceJointDesc distance;
    distance.maxDistance = -1;
    refused.push_back({ "negative distance", &distance });
    NxDistanceJointDesc crossed;
    crossed.minDistance = 2;
    crossed.maxDistance = 1;
    // Both flags are set so that the two distances are really compared: a minimum of 2 against a
    // maximum of 1.
    crossed.flags = NX_DJF_MAX_DISTANCE_ENABLED | NX_DJF_MIN_DISTANCE_ENABLED;
    refused.push_back({ "minimum above maximum", &crossed });
    NxD6JointDesc swing;
    swing.swing1Motion = NX_D6JOINT_MOTION_LIMITED;
    // 3.5 is above pi (3.142). The other swing is limited too, so the tighter bound for a single
    // limited swing, tested next, is not what refuses it.
    swing.swing1Limit.value = 3.5f;
    swing.swing2Motion = NX_D6JOINT_MOTION_LIMITED;
    refused.push_back({ "swing above pi", &swing });
    NxD6JointDesc wide;
    wide.swing1Motion = NX_D6JOINT_MOTION_LIMITED;
    // 2.0 lies between pi/2 (1.571) and pi (3.142), so it is refused here, where swing2 is left
    // free, and accepted at the end of the test, where both swings are limited.
    wide.swing1Limit.value = 2.0f;
    refused.push_back({ "swing above pi/2 with the other free", &wide });
    NxD6JointDesc twist;
    twist.twistMotion = NX_D6JOINT_MOTION_LIMITED;
    twist.twistLimit.low.value = -3.5f;
    refused.push_back({ "twist below -pi", &twist });
    NxD6JointDesc slerp;
    slerp.flags = NX_D6JOINT_SLERP_DRIVE;
    slerp.twistMotion = NX_D6JOINT_MOTION_LOCKED;
    refused.push_back({ "slerp drive with a locked angle", &slerp });
    for (auto& [what, desc] : refused)
    {
        // The actor is filled in here so that each of these descriptors has one fault left, its
        // own. The first case must keep its null.
        if (what != "no actor")
            desc->actor[0] = ball;
        // Cleared per case, so that the count below means one report for this refusal and not a
        // running total.
        stream.messages.clear();
        EXPECT_EQ(scene->createJoint(*desc), nullptr) << what;
        EXPECT_EQ(stream.messages.size(), 1u) << what;
    }
    // A refused descriptor must leave nothing registered in the scene.
    EXPECT_EQ(scene->getNbJoints(), 0u);

    // The same kinds accepted once mended.
    NxD6JointDesc limited;
    limited.actor[0] = ball;
    limited.swing1Motion = limited.swing2Motion = NX_D6JOINT_MOTION_LIMITED;
    // The value refused above with the other swing free. Limiting both swings raises the bound
    // from pi/2 to pi.
    limited.swing1Limit.value = 2.0f;
    limited.twistMotion = NX_D6JOINT_MOTION_LIMITED;
    limited.twistLimit.low.value = -1;
    limited.twistLimit.high.value = 1;
    EXPECT_NE(scene->createJoint(limited), nullptr);
    EXPECT_EQ(scene->getNbJoints(), 1u);
}

TEST_F(BulletJointKitTest, AHardMaximumDistanceHoldsAHangingBall)
{
    NxActor* ball = Ball(NxVec3(0, -1, 0));
    NxDistanceJointDesc desc;
    desc.actor[0] = ball;
    // No second actor is set, so the joint is to the world and this anchor is a world point, the
    // origin.
    desc.localAnchor[1] = NxVec3(0, 0, 0);
    // The ball starts 1 below the anchor and has 0.5 left to fall, about 0.32 s or 16 steps. The
    // 150 steps below give it 3 s to reach the end and settle.
    desc.maxDistance = 1.5f;
    desc.flags = NX_DJF_MAX_DISTANCE_ENABLED;
    ASSERT_NE(scene->createJoint(desc), nullptr);
    Step(150);
    EXPECT_NEAR(ball->getGlobalPosition().y, -1.5f, 0.015f) << "it falls to the end of its range and stays";
}

TEST_F(BulletJointKitTest, ABrokenJointIsReportedInTheFetchAndReleasedOnlyWhenTheNotifyAgrees)
{
    NxActor* heavy = Ball(NxVec3(0, 0, 0), 5);
    NxRevoluteJointDesc desc;
    desc.actor[0] = heavy;
    // The 5 kg ball loads the joint with 5 * 9.81 = 49 N, almost five times this limit, so it
    // breaks in the first step.
    desc.maxForce = 10;
    // The descriptor's own address serves as a recognisable value, looked for again after
    // saveToDesc.
    desc.userData = &desc;
    notify.release = false;
    NxJoint* joint = scene->createJoint(desc);
    ASSERT_NE(joint, nullptr);
    Step(1);
    ASSERT_EQ(notify.broken.size(), 1u);
    EXPECT_EQ(notify.broken[0], joint);
    EXPECT_GT(notify.impulses[0], 10);
    // What is reported is a force, the weight of 49.05 N. An impulse over the 0.02 s step would be
    // about 0.98 and fail both checks.
    EXPECT_NEAR(notify.impulses[0], 5 * 9.81f, 2.0f);
    EXPECT_EQ(joint->getState(), NX_JS_BROKEN);
    EXPECT_EQ(scene->getNbJoints(), 1u) << "kept while the notify says no";
    // Cleared before the save as well as the load, so the comparison below also shows that saving
    // a broken joint reports nothing.
    stream.messages.clear();
    NxRevoluteJointDesc again;
    joint->isRevoluteJoint()->saveToDesc(again);
    EXPECT_EQ(again.userData, &desc);
    // Loading into a broken joint is refused with a report, while saving from it still works.
    joint->isRevoluteJoint()->loadFromDesc(again);
    EXPECT_EQ(stream.messages, (std::vector<std::string>{ "NxRevoluteJoint::loadFromDesc: the joint is no longer simulating." }));
    Step(1);
    EXPECT_EQ(notify.broken.size(), 1u) << "broken once";
    // The notify answered no, so the joint is still the test's to release.
    scene->releaseJoint(*joint);
    EXPECT_EQ(scene->getNbJoints(), 0u);

    // From here the kit releases the joint during the step, so the pointer in second must not be
    // used after it; the test looks at the counts instead.
    notify.release = true;
    NxJoint* second = scene->createJoint(desc);
    ASSERT_NE(second, nullptr);
    Step(1);
    EXPECT_EQ(notify.broken.size(), 2u);
    EXPECT_EQ(scene->getNbJoints(), 0u) << "released by the kit";
}

TEST_F(BulletJointKitTest, ReleasingAnActorLeavesItsJointUnboundUntilItIsReleased)
{
    NxActor* a = Ball(NxVec3(0, 0, 0));
    NxActor* b = Ball(NxVec3(1, 0, 0));
    NxD6JointDesc desc;
    desc.actor[0] = a;
    desc.actor[1] = b;
    // The angles are left free and neither actor is tied to the world, so the pair falls together.
    desc.xMotion = desc.yMotion = desc.zMotion = NX_D6JOINT_MOTION_LOCKED;
    NxJoint* joint = scene->createJoint(desc);
    ASSERT_NE(joint, nullptr);
    Step(5);
    // The actor goes before its joint. The joint object has to survive this, since the test goes
    // on to query it and releases it itself.
    scene->releaseActor(*b);
    EXPECT_EQ(joint->getState(), NX_JS_UNBOUND);
    // Each pointer starts with the opposite of what is expected, so the checks can pass only if
    // getActors writes both, the null for the released actor included.
    NxActor *first = nullptr, *second = b;
    joint->getActors(&first, &second);
    EXPECT_EQ(first, a);
    EXPECT_EQ(second, nullptr);
    Step(5);
    // Ten steps of free fall come to 9.81 * 0.02^2 * 55 = 0.22 m, well past this bound.
    EXPECT_LT(a->getGlobalPosition().y, -0.05f) << "nothing holds it";
    scene->releaseJoint(*joint);
    EXPECT_EQ(scene->getNbJoints(), 0u);
}

namespace
{
    // Radians per degree: multiply to get radians, as in 30 * kDegrees = 0.524, and divide to get
    // degrees back.
    constexpr NxReal kDegrees = 3.14159265f / 180;

    // A D6 joint of the actor to the world (or to the other actor) at the given anchors, axis along world z and
    // normal along world x, every motion locked.
    NxD6JointDesc LockedD6(NxActor* own, const NxVec3& ownAnchor, NxActor* other, const NxVec3& otherAnchor)
    {
        NxD6JointDesc desc;
        desc.actor[0] = own;
        desc.actor[1] = other;
        desc.localAnchor[0] = ownAnchor;
        desc.localAnchor[1] = otherAnchor;
        for (int i = 0; i < 2; ++i)
        {
            // Both frames get the same axis and normal, so for an unrotated actor they coincide
            // and the joint starts at angle zero. The third direction is z cross x, which is world
            // y.
            desc.localAxis[i] = NxVec3(0, 0, 1);
            desc.localNormal[i] = NxVec3(1, 0, 0);
        }
        // Everything starts locked so that a test frees or limits just the motion it studies and
        // the rest cannot drift.
        desc.xMotion = desc.yMotion = desc.zMotion = NX_D6JOINT_MOTION_LOCKED;
        desc.swing1Motion = desc.swing2Motion = desc.twistMotion = NX_D6JOINT_MOTION_LOCKED;
        return desc;
    }

    NxReal Distance(const NxVec3& a, const NxVec3& b) { return (a - b).magnitude(); }
}

TEST_F(BulletJointKitTest, ASoftTwistLimitLetsAPendulumPastAndSpringsItBackWhereAHardOneStopsIt)
{
    // A rod of 1 kg and 1 long (I = 0.334 about its top, 8 solver iterations) hangs from its top end, limited to +-30 degrees about the
    // pivot's z axis, and is swung at 3.83 rad/s (freely it would reach 60 degrees). By hand: at 30 degrees it
    // still has 1.795 J; a spring of 100 per radian against gravity's 2.45 N m takes that in 0.167 rad, a peak of
    // 39.5 degrees without the damper; with the damper (a damping ratio of 0.43) about 35.5.
    struct Case
    {
        const char* name;
        // Zero in both makes the limit hard; a spring above zero makes it soft and also turns on
        // the check that the rod comes back.
        NxReal spring, damper;
        NxReal lowestPeak, highestPeak;  // degrees
    };
    // The soft band starts at 33, clearly beyond the limit of 30, and ends at the peak worked out
    // without the damper. The hard band is the limit give or take half a degree.
    const Case cases[] = {
        { "hard", 0, 0, 29.5f, 30.5f },
        { "soft, spring 100, damper 5", 100, 5, 33, 39.5f },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NxBoxShapeDesc box;
        // Half sizes: the rod is 0.1 by 1 by 0.1. About its top that gives (0.1^2 + 1^2) / 12 +
        // 0.5^2 = 0.334 for 1 kg, the figure used above.
        box.dimensions = NxVec3(0.05f, 0.5f, 0.05f);
        NxBodyDesc body;
        body.solverIterationCount = 8;
        NxActorDesc actorDesc;
        // The centre lies half a length below the origin, so the rod's top, its anchor (0, 0.5,
        // 0), starts exactly on the pivot.
        actorDesc.globalPose.t = NxVec3(0, -0.5f, 0);
        actorDesc.body = &body;
        actorDesc.shapes.push_back(&box);
        NxActor* rod = scene->createActor(actorDesc);
        ASSERT_NE(rod, nullptr);
        rod->updateMassFromShapes(0, 1);
        NxD6JointDesc desc = LockedD6(rod, NxVec3(0, 0.5f, 0), nullptr, NxVec3(0, 0, 0));
        desc.twistMotion = NX_D6JOINT_MOTION_LIMITED;
        // The four values are the angle, the bounce, the spring and the damper. The bounce stays 0
        // in both cases.
        desc.twistLimit.low = { -30 * kDegrees, 0, c.spring, c.damper };
        desc.twistLimit.high = { 30 * kDegrees, 0, c.spring, c.damper };
        NxJoint* joint = scene->createJoint(desc);
        ASSERT_NE(joint, nullptr);
        rod->setAngularVelocity(NxVec3(0, 0, 3.83f));
        // The centre's velocity has to match the spin: 3.83 rad/s at 0.5 from the pivot is 1.915
        // along +x. Without it the joint would take energy out of the swing in the first step and
        // the hand calculation would no longer apply.
        rod->setLinearVelocity(NxVec3(3.83f * 0.5f, 0, 0));
        NxReal peak = 0, after = 0;
        bool back = false;
        for (int i = 0; i < 50; ++i)
        {
            Step(1);
            const NxVec3 p = rod->getGlobalPosition();
            // Zero when the rod hangs straight down and positive towards +x, the same sense as a
            // positive turn about z.
            const NxReal angle = std::atan2(p.x, -p.y) / kDegrees;
            // A step either raises the peak or, once the peak has passed 30, may be the first one
            // back inside the limit. Only that first return is kept in after.
            if (angle > peak)
                peak = angle;
            else if (peak > 30 && angle < 30 && !back)
            {
                back = true;
                after = angle;
            }
        }
        EXPECT_GE(peak, c.lowestPeak);
        EXPECT_LE(peak, c.highestPeak);
        // The hard case is not asked for a return, because its peak need not go above 30 at all.
        if (c.spring > 0)
        {
            EXPECT_TRUE(back) << "sprung back inside the limit, at " << after;
        }
        EXPECT_NEAR(rod->getGlobalPosition().magnitude(), 0.5f, 0.01f) << "the pivot held";
        // Joint first, then actor, so the next case starts in an empty scene and its rod does not
        // meet this one in the same place.
        scene->releaseJoint(*joint);
        scene->releaseActor(*rod);
    }
}

TEST_F(BulletJointKitTest, APositionDriveLiftsOnlyWhatItsForceLimitCarries)
{
    // A y drive to 1 above the world anchor, spring 1000 and damper 60, with a force limit of 20 N. A 1 kg body
    // (9.81 N) hangs at 1 - m g / k; a 3 kg one (29.4 N) sinks at g - F / m = 3.14, y = -1.57 after 1 s.
    struct Case
    {
        const char* name;
        NxReal mass, forceLimit;
        NxReal expected, tolerance;  // y after 1 s
    };
    // In numbers the expected heights are 0.990, -1.572 and 0.971. The limited heavy body falls,
    // while the same body without the limit is held.
    const Case cases[] = {
        { "light, limited", 1, 20, 1 - 9.81f / 1000, 0.03f },
        { "heavy, limited", 3, 20, -0.5f * (9.81f - 20.0f / 3), 0.1f },
        { "heavy, unlimited", 3, NX_MAX_REAL, 1 - 3 * 9.81f / 1000, 0.03f },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NxActor* body = Ball(NxVec3(0, 0, 0), c.mass);
        NxD6JointDesc desc = LockedD6(body, NxVec3(0, 0, 0), nullptr, NxVec3(0, 0, 0));
        // Turns the joint's frame so that its x, y and z lie along the world's. LockedD6 would put
        // the joint's y along world x, and the y drive would push sideways.
        desc.localAxis[0] = desc.localAxis[1] = NxVec3(1, 0, 0);
        desc.localNormal[0] = desc.localNormal[1] = NxVec3(0, 1, 0);
        // The driven direction has to be free; the other five motions stay locked, so the body can
        // only move up and down.
        desc.yMotion = NX_D6JOINT_MOTION_FREE;
        desc.yDrive.driveType = NX_D6JOINT_DRIVE_POSITION;
        desc.yDrive.spring = 1000;
        // Critical damping would be 2 * sqrt(1000 * 1) = 63 for the light body and 110 for the
        // heavy one, so both have settled within the second simulated here.
        desc.yDrive.damping = 60;
        desc.yDrive.forceLimit = c.forceLimit;
        desc.drivePosition = NxVec3(0, 1, 0);
        NxJoint* joint = scene->createJoint(desc);
        ASSERT_NE(joint, nullptr);
        Step(50);
        EXPECT_NEAR(body->getGlobalPosition().y, c.expected, c.tolerance);
        scene->releaseJoint(*joint);
        scene->releaseActor(*body);
    }
}

TEST_F(BulletJointKitTest, AVelocityDriveMovesActorZeroAtTheTargetVelocityRelativeToActorOne)
{
    // Gravity is off so that the drive is the only thing that moves the body.
    NxActor* body = Ball(NxVec3(0, 0, 0), 1, 0.25f, NX_BF_DISABLE_GRAVITY);
    NxD6JointDesc desc = LockedD6(body, NxVec3(0, 0, 0), nullptr, NxVec3(0, 0, 0));
    desc.localAxis[0] = desc.localAxis[1] = NxVec3(1, 0, 0);
    desc.localNormal[0] = desc.localNormal[1] = NxVec3(0, 1, 0);
    desc.xMotion = NX_D6JOINT_MOTION_FREE;
    desc.xDrive.driveType = NX_D6JOINT_DRIVE_VELOCITY;
    // No spring or damping is given: the drive aims at the velocity itself within 100 N. On 1 kg
    // that allows a change of 2 m/s per step, so 0.5 can be reached in the first one.
    desc.xDrive.forceLimit = 100;
    desc.driveLinearVelocity = NxVec3(0.5f, 0, 0);
    ASSERT_NE(scene->createJoint(desc), nullptr);
    Step(50);
    EXPECT_NEAR(body->getLinearVelocity().x, 0.5f, 1e-3f);
    // 0.5 m/s over 1 s. The tolerance of 0.02 equals two steps of travel at that speed.
    EXPECT_NEAR(body->getGlobalPosition().x, 0.5f, 0.02f);
}

TEST_F(BulletJointKitTest, ATwistPositionDriveTurnsTheBodyToTheDriveOrientation)
{
    NxActor* body = Ball(NxVec3(0, 0, 0), 1, 0.25f, NX_BF_DISABLE_GRAVITY);
    NxD6JointDesc desc = LockedD6(body, NxVec3(0, 0, 0), nullptr, NxVec3(0, 0, 0));
    desc.twistMotion = NX_D6JOINT_MOTION_FREE;
    desc.twistDrive.driveType = NX_D6JOINT_DRIVE_POSITION;
    desc.twistDrive.spring = 50;
    desc.twistDrive.damping = 5;
    // A quaternion holds half the angle: 22.5 degrees here, giving a sine of 0.383 and a cosine of
    // 0.924. The sine goes in x because the axis is the x of the joint's own frame, even though it
    // points along world z.
    const NxReal half = 45 * kDegrees / 2;
    desc.driveOrientation = NxQuat(std::sin(half), 0, 0, std::cos(half));  // about the joint's axis
    ASSERT_NE(scene->createJoint(desc), nullptr);
    Step(100);
    const NxMat33 turned = body->getGlobalOrientation();
    // The first column of the matrix is the body's x axis in the world, (cos a, sin a, 0) for a
    // turn by a about z.
    EXPECT_NEAR(std::atan2(turned.m[1][0], turned.m[0][0]) / kDegrees, 45, 0.5f) << "about world z, the joint axis";
}

TEST_F(BulletJointKitTest, ProjectionPullsAStretchedChainBackWithinItsDistanceInOneStep)
{
    // Five balls hang in a chain, links of 0.5 between them, stretched to twice that. Projection (0.1) puts every
    // joint within its distance after one step, whatever order the joints were made in; without it the solver
    // takes several steps.
    struct Case
    {
        const char* name;
        NxJointProjectionMode mode;
        bool tipFirst;
        bool within;
    };
    const Case cases[] = {
        { "point projection, root first", NX_JPM_POINT_MINDIST, false, true },
        { "point projection, tip first", NX_JPM_POINT_MINDIST, true, true },
        { "linear projection", NX_JPM_LINEAR_MINDIST, false, true },
        { "no projection", NX_JPM_NONE, false, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<NxActor*> balls;
        // The centres lie at -0.5, -1.5, down to -4.5, twice their distances at rest. The radius
        // of 0.2 is below half a link, so the balls do not touch even when the chain is pulled
        // together.
        for (int i = 0; i < 5; ++i)
            balls.push_back(Ball(NxVec3(0, -2 * (0.25f + 0.5f * NxReal(i)), 0), 1, 0.2f));
        std::vector<NxD6JointDesc> descs;
        for (int i = 0; i < 5; ++i)
        {
            // Each ball's top anchor is tied to the bottom anchor of the ball above, and the first
            // one's to the world origin. The first gap starts at 0.25 and the others at 0.5, all
            // beyond the projection distance.
            NxD6JointDesc d = LockedD6(balls[size_t(i)], NxVec3(0, 0.25f, 0), i ? balls[size_t(i) - 1] : nullptr,
                i ? NxVec3(0, -0.25f, 0) : NxVec3(0, 0, 0));
            d.swing1Motion = d.swing2Motion = d.twistMotion = NX_D6JOINT_MOTION_FREE;
            d.projectionMode = c.mode;
            d.projectionDistance = 0.1f;
            descs.push_back(d);
        }
        // The joints are then created from the free end upwards, so a projection that simply
        // followed creation order would move a ball after the one below it had been placed.
        if (c.tipFirst)
            std::reverse(descs.begin(), descs.end());
        std::vector<NxJoint*> joints;
        for (const NxD6JointDesc& d : descs)
        {
            joints.push_back(scene->createJoint(d));
            ASSERT_NE(joints.back(), nullptr);
        }
        Step(1);
        NxReal widest = 0;
        // Measures the gap at each joint from the poses after the step. Each descriptor carries
        // its own actors and anchors, so the reversed order makes no difference; a null second
        // actor means the anchor is already a world point.
        for (const NxD6JointDesc& d : descs)
        {
            const NxVec3 own = d.actor[0]->getGlobalPose() * d.localAnchor[0];
            const NxVec3 other = d.actor[1] ? d.actor[1]->getGlobalPose() * d.localAnchor[1] : d.localAnchor[1];
            widest = std::max(widest, Distance(own, other));
        }
        if (c.within)
            EXPECT_LE(widest, 0.1f);
        else
            EXPECT_GT(widest, 0.1f);
        for (NxJoint* joint : joints)
            scene->releaseJoint(*joint);
        for (NxActor* ball : balls)
            scene->releaseActor(*ball);
    }
}

TEST_F(BulletJointKitTest, PointProjectionTurnsALockedJointBackWithinItsAngle)
{
    struct Case
    {
        const char* name;
        NxJointProjectionMode mode;
        NxD6JointMotion twist;
        // For the two point projection cases this is the angle to land on; for the linear one it
        // is a lower bound, since the body begins at 90.
        NxReal expected;  // degrees about z after one step, within 1
    };
    const Case cases[] = {
        { "point projection, twist locked", NX_JPM_POINT_MINDIST, NX_D6JOINT_MOTION_LOCKED, 0 },
        { "point projection, twist limited to 20 with bounce", NX_JPM_POINT_MINDIST, NX_D6JOINT_MOTION_LIMITED, 20 },
        { "linear projection only", NX_JPM_LINEAR_MINDIST, NX_D6JOINT_MOTION_LOCKED, 60 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NxActor* body = Ball(NxVec3(0, 0, 0), 1, 0.25f, NX_BF_DISABLE_GRAVITY);
        NxD6JointDesc desc = LockedD6(body, NxVec3(0, 0, 0), nullptr, NxVec3(0, 0, 0));
        desc.twistMotion = c.twist;
        // A bouncing limit is Bullet's own, which corrects a fifth of the error per substep.
        desc.twistLimit.low = { -20 * kDegrees, 0.5f, 0, 0 };
        // Set in all three cases, but it matters where the twist is limited.
        desc.twistLimit.high = { 20 * kDegrees, 0.5f, 0, 0 };
        desc.projectionMode = c.mode;
        // The results are held to 1 degree, tighter than these 5: the error of 90 is beyond the
        // tolerance, and the projection is then expected to go back to the allowed angle itself,
        // not just to within 5 of it.
        desc.projectionAngle = 5 * kDegrees;
        NxJoint* joint = scene->createJoint(desc);
        ASSERT_NE(joint, nullptr);
        const NxReal half = 90 * kDegrees / 2;
        // Turned after the joint was made, so the joint's frames agree at zero and this is a true
        // error of 90 degrees.
        body->setGlobalOrientationQuat(NxQuat(0, 0, std::sin(half), std::cos(half)));
        Step(1);
        const NxMat33 turned = body->getGlobalOrientation();
        const NxReal angle = std::atan2(turned.m[1][0], turned.m[0][0]) / kDegrees;
        // Linear projection leaves the angle alone, and the solver must take back less than 30 of
        // the 90 degrees in the one step.
        if (c.mode == NX_JPM_LINEAR_MINDIST)
            EXPECT_GT(angle, c.expected) << "the solver alone turns it back part of the way";
        else
            EXPECT_NEAR(angle, c.expected, 1);
        EXPECT_NEAR(body->getGlobalPosition().magnitude(), 0, 1e-3f);
        scene->releaseJoint(*joint);
        scene->releaseActor(*body);
    }
}

TEST_F(BulletJointKitTest, TheGearTurnsActorZeroAtTheRatioOfActorOnesTwist)
{
    struct Case
    {
        const char* name;
        bool gear;
        NxReal ratio;
    };
    const Case cases[] = { { "ratio 2", true, 2 }, { "ratio -0.5", true, -0.5f }, { "no gear", false, 2 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NxActor* a = Ball(NxVec3(0, 0, 0), 1, 0.25f, NX_BF_DISABLE_GRAVITY);
        NxActor* b = Ball(NxVec3(0, 0, 0), 1, 0.25f, NX_BF_DISABLE_GRAVITY);
        // Both bodies sit at the same point with the same frames, so they share one twist axis.
        NxD6JointDesc desc = LockedD6(a, NxVec3(0, 0, 0), b, NxVec3(0, 0, 0));
        desc.twistMotion = NX_D6JOINT_MOTION_FREE;
        // The ratio is passed even without the flag, so the last case shows that it is the flag
        // which engages the gear.
        desc.flags = c.gear ? NX_D6JOINT_GEAR_ENABLED : 0;
        desc.gearRatio = c.ratio;
        NxJoint* joint = scene->createJoint(desc);
        ASSERT_NE(joint, nullptr);
        // Only b is spun; whatever a turns with has come through the joint. By hand, for equal
        // inertias, ratio 2 leaves about 0.2 on b and 0.4 on a.
        b->setAngularVelocity(NxVec3(0, 0, 1));
        Step(10);
        const NxReal wa = a->getAngularVelocity().z, wb = b->getAngularVelocity().z;
        // Without this the ratio check would also pass if both bodies had simply stopped.
        ASSERT_GT(std::fabs(wb), 0.1f);
        EXPECT_NEAR(wa, c.gear ? c.ratio * wb : 0, 0.02f);
        scene->releaseJoint(*joint);
        scene->releaseActor(*a);
        scene->releaseActor(*b);
    }
}
