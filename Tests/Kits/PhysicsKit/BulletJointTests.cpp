// The kit's joints over Bullet on their own: descriptor checks, distance limits, breaking and the joints of a
// released actor.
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

    class BreakNotify : public NxUserNotify
    {
    public:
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
            sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, &allocator, &stream, NxPhysicsSDKDesc());
            ASSERT_NE(sdk, nullptr);
            NxSceneDesc desc;
            desc.gravity = NxVec3(0, -9.81f, 0);
            desc.userNotify = &notify;
            scene = sdk->createScene(desc);
            scene->setTiming(0.02f, 8, NX_TIMESTEP_FIXED);
        }
        void TearDown() override
        {
            NxFoundationSDK& foundation = sdk->getFoundationSDK();
            sdk->release();
            foundation.release();
        }
        NxActor* Ball(const NxVec3& position, NxReal mass = 1)
        {
            NxSphereShapeDesc sphere;
            sphere.radius = 0.25f;
            NxBodyDesc body;
            NxActorDesc actor;
            actor.globalPose.t = position;
            actor.body = &body;
            actor.shapes.push_back(&sphere);
            NxActor* a = scene->createActor(actor);
            a->updateMassFromShapes(0, mass);
            return a;
        }
        void Step(int count)
        {
            for (int i = 0; i < count; ++i)
            {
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
    NxActor* ball = Ball(NxVec3(0, 0, 0));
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
    tilted.localNormal[0] = NxVec3(0, 0, 1);
    refused.push_back({ "normal along the axis", &tilted });
    NxDistanceJointDesc distance;
    distance.maxDistance = -1;
    refused.push_back({ "negative distance", &distance });
    NxDistanceJointDesc crossed;
    crossed.minDistance = 2;
    crossed.maxDistance = 1;
    crossed.flags = NX_DJF_MAX_DISTANCE_ENABLED | NX_DJF_MIN_DISTANCE_ENABLED;
    refused.push_back({ "minimum above maximum", &crossed });
    NxD6JointDesc swing;
    swing.swing1Motion = NX_D6JOINT_MOTION_LIMITED;
    swing.swing1Limit.value = 3.5f;
    swing.swing2Motion = NX_D6JOINT_MOTION_LIMITED;
    refused.push_back({ "swing above pi", &swing });
    NxD6JointDesc wide;
    wide.swing1Motion = NX_D6JOINT_MOTION_LIMITED;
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
        if (what != "no actor")
            desc->actor[0] = ball;
        stream.messages.clear();
        EXPECT_EQ(scene->createJoint(*desc), nullptr) << what;
        EXPECT_EQ(stream.messages.size(), 1u) << what;
    }
    EXPECT_EQ(scene->getNbJoints(), 0u);

    // The same kinds accepted once mended.
    NxD6JointDesc limited;
    limited.actor[0] = ball;
    limited.swing1Motion = limited.swing2Motion = NX_D6JOINT_MOTION_LIMITED;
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
    desc.localAnchor[1] = NxVec3(0, 0, 0);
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
    desc.maxForce = 10;
    desc.userData = &desc;
    notify.release = false;
    NxJoint* joint = scene->createJoint(desc);
    ASSERT_NE(joint, nullptr);
    Step(1);
    ASSERT_EQ(notify.broken.size(), 1u);
    EXPECT_EQ(notify.broken[0], joint);
    EXPECT_GT(notify.impulses[0], 10);
    EXPECT_NEAR(notify.impulses[0], 5 * 9.81f, 2.0f);
    EXPECT_EQ(joint->getState(), NX_JS_BROKEN);
    EXPECT_EQ(scene->getNbJoints(), 1u) << "kept while the notify says no";
    stream.messages.clear();
    NxRevoluteJointDesc again;
    joint->isRevoluteJoint()->saveToDesc(again);
    EXPECT_EQ(again.userData, &desc);
    joint->isRevoluteJoint()->loadFromDesc(again);
    EXPECT_EQ(stream.messages, (std::vector<std::string>{ "NxRevoluteJoint::loadFromDesc: the joint is no longer simulating." }));
    Step(1);
    EXPECT_EQ(notify.broken.size(), 1u) << "broken once";
    scene->releaseJoint(*joint);
    EXPECT_EQ(scene->getNbJoints(), 0u);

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
    desc.xMotion = desc.yMotion = desc.zMotion = NX_D6JOINT_MOTION_LOCKED;
    NxJoint* joint = scene->createJoint(desc);
    ASSERT_NE(joint, nullptr);
    Step(5);
    scene->releaseActor(*b);
    EXPECT_EQ(joint->getState(), NX_JS_UNBOUND);
    NxActor *first = nullptr, *second = b;
    joint->getActors(&first, &second);
    EXPECT_EQ(first, a);
    EXPECT_EQ(second, nullptr);
    Step(5);
    EXPECT_LT(a->getGlobalPosition().y, -0.05f) << "nothing holds it";
    scene->releaseJoint(*joint);
    EXPECT_EQ(scene->getNbJoints(), 0u);
}
