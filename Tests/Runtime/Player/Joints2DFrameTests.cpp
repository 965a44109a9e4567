// The 2D joints on real bodies, the world stepped by the player loop at 0.02 s: periods and limits of
// hinges, springs and wheels, distance and slider joints, and the joint bases' rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/Joints2D.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Player/Physics2DFrameTestSupport.h"
#include "box2d/b2_distance_joint.h"
#include "box2d/b2_prismatic_joint.h"
#include "box2d/b2_revolute_joint.h"
#include "box2d/b2_wheel_joint.h"

namespace
{
    using namespace Physics2DFrame;
    constexpr float kPi = 3.14159265f;

    class Joints2DFrameTest : public Physics2DFrameTest
    {
    protected:
        Rigidbody2D& Ball(const char* name, const Vector3f& position, float radius = 0.5f)
        {
            Nerra::GameObject& gameObject = Object(name, position);
            CircleCollider2D& circle = Add<CircleCollider2D>(gameObject);
            circle.m_Radius = radius;
            circle.Recreate(false, nullptr);
            return Add<Rigidbody2D>(gameObject);
        }
        template<class T>
        T& Joint(Rigidbody2D& on, Rigidbody2D* connected = nullptr)
        {
            T& joint = Add<T>(on.GetGameObject());
            joint.SetConnectedRigidbody(connected);
            joint.ReCreate();
            return joint;
        }
        // The times at which the value crosses the level upwards, found between the steps by a straight line.
        static std::vector<float> UpwardCrossings(const std::vector<float>& values, float level)
        {
            std::vector<float> times;
            for (size_t i = 1; i < values.size(); ++i)
                if (values[i - 1] < level && values[i] >= level)
                    times.push_back(kStep * (float(i - 1) + (level - values[i - 1]) / (values[i] - values[i - 1])));
            return times;
        }
        static float MeanPeriod(const std::vector<float>& crossings, size_t periods)
        {
            EXPECT_GT(crossings.size(), periods);
            if (crossings.size() <= periods)
                return 0;
            return (crossings[periods] - crossings[0]) / float(periods);
        }
    };
}

TEST_F(Joints2DFrameTest, AHingedDiscSwingsWithThePendulumsPeriodStopsAtItsLimitAndTurnsWithItsMotor)
{
    // A disc of radius 0.5 hung 1 below the pivot at the origin: I = 0.125 + 1 about the pivot.
    const float start = 5 * kDegrees;
    Rigidbody2D& disc = Ball("Disc", Vector3f(std::sin(start), -std::cos(start), 0));
    HingeJoint2D& hinge = Joint<HingeJoint2D>(disc);
    hinge.SetAnchor(Vector2f(-std::sin(start), std::cos(start)));
    ASSERT_NE(hinge.GetJoint(), nullptr);
    EXPECT_EQ(hinge.GetJoint()->GetBodyB(), GetPhysics2DGroundBody()) << "no connected rigidbody: the ground";
    std::vector<float> x;
    for (int i = 0; i < 700; ++i)
    {
        PlayerLoop();
        x.push_back(disc.GetBody()->GetPosition().x);
    }
    const float expected = 2 * kPi * std::sqrt(1.125f / kGravity);
    EXPECT_NEAR(MeanPeriod(UpwardCrossings(x, 0), 5), expected, expected * 0.01f);

    // Released at 40 degrees with limits of 20 either way round its rest angle: it stops at 20.
    Nerra::GameObject& limitedObject = Ball("Limited", Vector3f(10 + std::sin(40 * kDegrees), -std::cos(40 * kDegrees), 0))
        .GetGameObject();
    Rigidbody2D& limited = *static_cast<Rigidbody2D*>(limitedObject.GetComponentExact(ClassID::Rigidbody2D));
    HingeJoint2D& stop = Add<HingeJoint2D>(limitedObject);
    stop.m_UseLimits = true;
    stop.m_AngleLimits.m_LowerAngle = -20;
    stop.m_AngleLimits.m_UpperAngle = 20;
    stop.SetConnectedAnchor(Vector2f(10, 0));
    stop.SetAnchor(Vector2f(-std::sin(40 * kDegrees), std::cos(40 * kDegrees)));
    Frames(150);
    const b2Vec2 at = limited.GetBody()->GetPosition();
    EXPECT_NEAR(std::atan2(at.x - 10, -at.y) / kDegrees, 20, 0.5f);

    // A motor of 90 degrees a second with ample torque, without gravity pulling it round unevenly.
    GetPhysics2DWorld()->SetGravity(b2Vec2(0, 0));
    Rigidbody2D& wheel = Ball("Motor", Vector3f(20, -1, 0));
    HingeJoint2D& motor = Add<HingeJoint2D>(wheel.GetGameObject());
    motor.m_UseMotor = true;
    motor.m_Motor.m_MotorSpeed = 90;
    motor.m_Motor.m_MaximumMotorForce = 10000;
    motor.SetConnectedAnchor(Vector2f(20, 0));
    motor.SetAnchor(Vector2f(0, 1));
    Frames(50);
    // The joint's speed is the ground's less the disc's; Box2D's iterations, sharing the step with the pivot's
    // constraint one unit away, leave it within 0.1 %.
    EXPECT_NEAR(-wheel.GetBody()->GetAngularVelocity(), 1.5707964f, 0.0016f);
    EXPECT_FLOAT_EQ(static_cast<b2RevoluteJoint*>(motor.GetJoint())->GetMotorSpeed(), 1.5707964f);
}

TEST_F(Joints2DFrameTest, ASpringOfTwoHertzKeepsItsPeriodWhenTheMassChangesAndFrequencyZeroIsRigid)
{
    GetPhysics2DWorld()->SetGravity(b2Vec2(0, 0));
    Rigidbody2D& weight = Ball("Weight", Vector3f(2.3f, 0, 0), 0.25f);
    SpringJoint2D& spring = Add<SpringJoint2D>(weight.GetGameObject());
    spring.m_Distance = 2;
    spring.m_Frequency = 2;
    spring.m_DampingRatio = 0;
    spring.ReCreate();
    ASSERT_NE(spring.GetJoint(), nullptr);
    for (const float mass : { 1.0f, 4.0f })
    {
        SCOPED_TRACE(mass);
        weight.SetMass(mass);
        weight.GetBody()->SetTransform(b2Vec2(2.3f, 0), 0);
        weight.GetBody()->SetLinearVelocity(b2Vec2(0, 0));
        std::vector<float> x;
        for (int i = 0; i < 150; ++i)
        {
            PlayerLoop();
            x.push_back(weight.GetBody()->GetPosition().x);
        }
        // Box2D 2.4.1's soft spring at 0.02 s a step runs about 2 % slow.
        EXPECT_NEAR(MeanPeriod(UpwardCrossings(x, 2), 4), 0.5f, 0.0125f);
    }

    Rigidbody2D& rigid = Ball("Rigid", Vector3f(10, 2, 0), 0.25f);
    SpringJoint2D& rod = Add<SpringJoint2D>(rigid.GetGameObject());
    rod.m_Distance = 2;
    rod.m_Frequency = 0;
    rod.SetConnectedAnchor(Vector2f(10, 0));
    rod.ReCreate();
    rigid.GetBody()->SetLinearVelocity(b2Vec2(0, 3));
    float farthest = 0;
    for (int i = 0; i < 50; ++i)
    {
        PlayerLoop();
        farthest = std::max(farthest, std::fabs((rigid.GetBody()->GetPosition() - b2Vec2(10, 0)).Length() - 2));
    }
    EXPECT_LT(farthest, 0.005f);
}

TEST_F(Joints2DFrameTest, DistanceJointsHoldOrOnlyLimitAndASliderMotorDrivesAlongItsAxis)
{
    // Hanging at 1.5 and pushed sideways: the distance holds.
    Rigidbody2D& bob = Ball("Bob", Vector3f(0, -1.5f, 0), 0.25f);
    DistanceJoint2D& rod = Add<DistanceJoint2D>(bob.GetGameObject());
    rod.m_Distance = 1.5f;
    rod.ReCreate();
    bob.GetBody()->SetLinearVelocity(b2Vec2(3, 0));
    float worst = 0;
    for (int i = 0; i < 100; ++i)
    {
        PlayerLoop();
        worst = std::max(worst, std::fabs(bob.GetBody()->GetPosition().Length() - 1.5f));
    }
    EXPECT_LT(worst, 0.005f);

    // A maximum only: thrown up from 1.5 below the anchor it comes closer, and falling back never passes 2.
    Rigidbody2D& rope = Ball("Rope", Vector3f(10, -1.5f, 0), 0.25f);
    DistanceJoint2D& line = Add<DistanceJoint2D>(rope.GetGameObject());
    line.m_Distance = 2;
    line.m_MaxDistanceOnly = true;
    line.SetConnectedAnchor(Vector2f(10, 0));
    line.ReCreate();
    rope.GetBody()->SetLinearVelocity(b2Vec2(0, 3));
    float nearest = 10, farthest = 0;
    for (int i = 0; i < 150; ++i)
    {
        PlayerLoop();
        const float length = (rope.GetBody()->GetPosition() - b2Vec2(10, 0)).Length();
        nearest = std::min(nearest, length);
        farthest = std::max(farthest, length);
    }
    EXPECT_LT(nearest, 1.2f);
    EXPECT_LT(farthest, 2.005f);
    EXPECT_GT(farthest, 1.99f);

    GetPhysics2DWorld()->SetGravity(b2Vec2(0, 0));
    Rigidbody2D& carriage = Ball("Carriage", Vector3f(20, 0, 0), 0.25f);
    SliderJoint2D& slider = Add<SliderJoint2D>(carriage.GetGameObject());
    slider.m_UseMotor = true;
    slider.m_Motor.m_MotorSpeed = 90;
    slider.SetConnectedAnchor(Vector2f(20, 0));
    slider.ReCreate();
    Frames(20);
    EXPECT_NEAR(std::fabs(carriage.GetVelocity().x), 1.5707964f, 1e-4f);
    EXPECT_NEAR(carriage.GetVelocity().y, 0, 1e-5f);
}

TEST_F(Joints2DFrameTest, TwoBodiesOnAWheelJointOfTwoHertzOscillateAlongItsAxisEveryHalfSecond)
{
    GetPhysics2DWorld()->SetGravity(b2Vec2(0, 0));
    Rigidbody2D& car = Ball("Car", Vector3f(0, 0, 0), 0.25f);
    Rigidbody2D& tyre = Ball("Tyre", Vector3f(0, -0.3f, 0), 0.25f);
    WheelJoint2D& wheel = Add<WheelJoint2D>(car.GetGameObject());
    wheel.m_Suspension.m_Frequency = 2;
    wheel.m_Suspension.m_DampingRatio = 0;
    wheel.SetConnectedRigidbody(&tyre);
    wheel.SetAnchor(Vector2f(0, 0));
    wheel.ReCreate();
    ASSERT_NE(wheel.GetJoint(), nullptr);
    // The anchors meet at rest: made 0.3 apart along the axis, they swing about the meeting point.
    std::vector<float> gap;
    for (int i = 0; i < 150; ++i)
    {
        PlayerLoop();
        gap.push_back(tyre.GetBody()->GetPosition().y - car.GetBody()->GetPosition().y);
    }
    EXPECT_NEAR(MeanPeriod(UpwardCrossings(gap, 0), 4), 0.5f, 0.0125f);
    EXPECT_NEAR(tyre.GetBody()->GetPosition().x - car.GetBody()->GetPosition().x, 0, 1e-3f) << "along the axis only";
}

TEST_F(Joints2DFrameTest, TheBasesRules)
{
    // A joint connected to its own rigidbody: the warning with the name, at every attempt.
    Rigidbody2D& self = Ball("Loner", Vector3f(0, 0, 0));
    {
        NerraTest::LogCapture capture;
        HingeJoint2D& hinge = Joint<HingeJoint2D>(self, &self);
        hinge.ReCreate();
        EXPECT_EQ(hinge.GetJoint(), nullptr);
        EXPECT_EQ(capture.Count(LogType_Warning), 2u) << "two attempts after the connection was set";
        EXPECT_TRUE(capture.Has(LogType_Warning, "Cannot create 2D joint on 'Loner' as it connects to itself.\n"));
    }

    // Added from code, a joint has its world joint at once (connected to the ground here).
    Rigidbody2D& plain = Ball("Plain", Vector3f(-5, 0, 0));
    EXPECT_NE(Add<HingeJoint2D>(plain.GetGameObject()).GetJoint(), nullptr);

    // The anchors are scaled, not rotated.
    Nerra::GameObject& scaled = Object("Scaled", Vector3f(0, 5, 0));
    NerraTest::TransformOf(scaled).SetLocalScale(Vector3f(2, 2, 1));
    NerraTest::TransformOf(scaled).SetRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.5f));
    Rigidbody2D& scaledBody = Add<Rigidbody2D>(scaled);
    HingeJoint2D& scaledHinge = Add<HingeJoint2D>(scaled);
    scaledHinge.SetConnectedAnchor(Vector2f(3, 4));
    scaledHinge.SetAnchor(Vector2f(1, 0));
    auto* revolute = static_cast<b2RevoluteJoint*>(scaledHinge.GetJoint());
    ASSERT_NE(revolute, nullptr);
    EXPECT_EQ(revolute->GetLocalAnchorA().x, 2);
    EXPECT_EQ(revolute->GetLocalAnchorA().y, 0);
    EXPECT_EQ(revolute->GetLocalAnchorB().x, 3) << "the ground's frame is the world's";
    EXPECT_EQ(revolute->GetLocalAnchorB().y, 4);

    // Disabling and enabling destroys and re-creates; an anchor set without a joint is only stored.
    scaledHinge.SetEnabled(false);
    EXPECT_EQ(scaledHinge.GetJoint(), nullptr);
    scaledHinge.SetAnchor(Vector2f(0.5f, 0));
    EXPECT_EQ(scaledHinge.GetJoint(), nullptr);
    EXPECT_EQ(scaledHinge.GetAnchor().x, 0.5f);
    scaledHinge.SetEnabled(true);
    ASSERT_NE(scaledHinge.GetJoint(), nullptr);
    EXPECT_EQ(static_cast<b2RevoluteJoint*>(scaledHinge.GetJoint())->GetLocalAnchorA().x, 1);

    // A deactivated connected body takes the joint away; it stays away until the joint is re-created.
    Rigidbody2D& partner = Ball("Partner", Vector3f(3, 5, 0));
    HingeJoint2D& pair = Joint<HingeJoint2D>(scaledBody, &partner);
    ASSERT_NE(pair.GetJoint(), nullptr);
    partner.GetGameObject().Deactivate();
    EXPECT_EQ(pair.GetJoint(), nullptr);
    pair.ReCreate();
    EXPECT_EQ(pair.GetJoint(), nullptr) << "its connected object is inactive";
    partner.GetGameObject().Activate();
    pair.ReCreate();
    EXPECT_NE(pair.GetJoint(), nullptr);

    // A joint without a rigidbody beside it makes none and says so.
    {
        NerraTest::LogCapture capture;
        Nerra::GameObject& bare = Object("Bare", Vector3f(0, -5, 0));
        HingeJoint2D& orphan = Add<HingeJoint2D>(bare);
        EXPECT_EQ(orphan.GetJoint(), nullptr);
        EXPECT_TRUE(capture.Has(LogType_Error, "'Bare'"));
    }

    // Non-finite anchors become (0, 0).
    const float nan = std::numeric_limits<float>::quiet_NaN();
    pair.m_Anchor = Vector2f(nan, 1);
    pair.m_ConnectedAnchor = Vector2f(1, std::numeric_limits<float>::infinity());
    pair.CheckConsistency();
    EXPECT_EQ(pair.GetAnchor().x, 0);
    EXPECT_EQ(pair.GetAnchor().y, 0);
    EXPECT_EQ(pair.GetConnectedAnchor().y, 0);
}

TEST_F(Joints2DFrameTest, TheKindsDefinitionsAndClamps)
{
    Rigidbody2D& body = Ball("Body", Vector3f(0, 0, 0));
    Rigidbody2D& other = Ball("Other", Vector3f(3, 0, 0));
    GetPhysics2DWorld()->SetGravity(b2Vec2(0, 0));

    // Hinge limits given the wrong way round are put in order; the defaults are 0 and 359 degrees.
    HingeJoint2D& hinge = Joint<HingeJoint2D>(body, &other);
    EXPECT_NEAR(static_cast<b2RevoluteJoint*>(hinge.GetJoint())->GetUpperLimit(), 6.2657f, 1e-4f);
    hinge.m_AngleLimits.m_LowerAngle = 30;
    hinge.m_AngleLimits.m_UpperAngle = -30;
    hinge.ReCreate();
    auto* revolute = static_cast<b2RevoluteJoint*>(hinge.GetJoint());
    EXPECT_FLOAT_EQ(revolute->GetLowerLimit(), -30 * 0.017453292f);
    EXPECT_FLOAT_EQ(revolute->GetUpperLimit(), 30 * 0.017453292f);

    // The rest angle: measured at creation, kept across SetAnchor, measured anew after disable and enable.
    hinge.SetEnabled(false);
    other.GetBody()->SetTransform(other.GetBody()->GetPosition(), 0.5f);
    hinge.SetEnabled(true);
    EXPECT_FLOAT_EQ(static_cast<b2RevoluteJoint*>(hinge.GetJoint())->GetReferenceAngle(), 0.5f);
    other.GetBody()->SetTransform(other.GetBody()->GetPosition(), 0.9f);
    hinge.SetAnchor(Vector2f(0.1f, 0));
    EXPECT_FLOAT_EQ(static_cast<b2RevoluteJoint*>(hinge.GetJoint())->GetReferenceAngle(), 0.5f);
    hinge.SetEnabled(false);
    hinge.SetEnabled(true);
    EXPECT_FLOAT_EQ(static_cast<b2RevoluteJoint*>(hinge.GetJoint())->GetReferenceAngle(), 0.9f);
    hinge.SetEnabled(false);

    // Slider: limits 2 and 1 used as they are, then put in order by the consistency check.
    SliderJoint2D& slider = Add<SliderJoint2D>(body.GetGameObject());
    slider.m_UseLimits = true;
    slider.m_TranslationLimits.m_LowerTranslation = 2;
    slider.m_TranslationLimits.m_UpperTranslation = 1;
    slider.m_Angle = 90;
    slider.ReCreate();
    auto* prismatic = static_cast<b2PrismaticJoint*>(slider.GetJoint());
    ASSERT_NE(prismatic, nullptr);
    // Box2D aborts on a range given backwards: the definition raises the upper limit to the lower one.
    EXPECT_EQ(prismatic->GetLowerLimit(), 2);
    EXPECT_EQ(prismatic->GetUpperLimit(), 2);
    EXPECT_EQ(slider.m_TranslationLimits.m_UpperTranslation, 1) << "the field is left to the consistency check";
    EXPECT_NEAR(prismatic->GetLocalAxisA().y, 1, 1e-6f);
    slider.CheckConsistency();
    EXPECT_EQ(slider.m_TranslationLimits.m_UpperTranslation, 2);
    slider.SetEnabled(false);

    // Wheel: the axis of 90 degrees in single precision; none without a connected rigidbody.
    WheelJoint2D& wheel = Add<WheelJoint2D>(body.GetGameObject());
    EXPECT_EQ(wheel.GetJoint(), nullptr);
    EXPECT_FLOAT_EQ(wheel.GetAxis().x, -4.371139e-8f);
    EXPECT_EQ(wheel.GetAxis().y, 1);
    wheel.SetConnectedRigidbody(&other);
    wheel.ReCreate();
    ASSERT_NE(wheel.GetJoint(), nullptr);
    EXPECT_FLOAT_EQ(static_cast<b2WheelJoint*>(wheel.GetJoint())->GetLocalAxisA().x, -4.371139e-8f);

    struct Clamp
    {
        float in;
        float distance;
        float frequency;
        float damping;
    };
    SpringJoint2D& spring = Add<SpringJoint2D>(body.GetGameObject());
    for (const Clamp& c : { Clamp{ -1, 0.005f, 0, 0 }, Clamp{ 2e6f, 1e6f, 1e6f, 1 }, Clamp{ 0.5f, 0.5f, 0.5f, 0.5f } })
    {
        spring.m_Distance = spring.m_Frequency = spring.m_DampingRatio = c.in;
        spring.CheckConsistency();
        EXPECT_EQ(spring.m_Distance, c.distance) << c.in;
        EXPECT_EQ(spring.m_Frequency, c.frequency) << c.in;
        EXPECT_EQ(spring.m_DampingRatio, c.damping) << c.in;
    }
}

TEST_F(Joints2DFrameTest, WriteReadWriteOfEachKindGivesTheSameBytes)
{
    Rigidbody2D& body = Ball("Body", Vector3f(0, 0, 0));
    Rigidbody2D& other = Ball("Other", Vector3f(3, 0, 0));
    const int kinds[] = { ClassID::DistanceJoint2D, ClassID::HingeJoint2D, ClassID::SliderJoint2D,
        ClassID::SpringJoint2D, ClassID::WheelJoint2D };
    for (const int kind : kinds)
    {
        SCOPED_TRACE(kind);
        auto& joint = *static_cast<AnchoredJoint2D*>(
            ProduceAndAttachComponent(body.GetGameObject(), kind, nullptr, nullptr, nullptr));
        joint.SetConnectedRigidbody(&other);
        joint.SetCollideConnected(true);
        joint.SetAnchor(Vector2f(0.25f, -0.5f));
        joint.SetConnectedAnchor(Vector2f(1.5f, 2));
        dynamic_array<uint8_t> bytes;
        WriteObjectToBuffer(joint, bytes);
        auto& copy = *static_cast<AnchoredJoint2D*>(
            ProduceAndAttachComponent(other.GetGameObject(), kind, nullptr, nullptr, nullptr));
        ReadObjectFromBuffer(copy, bytes);
        EXPECT_EQ(copy.GetConnectedAnchor().y, 2);
        EXPECT_EQ(copy.GetConnectedRigidbody(), &other);
        dynamic_array<uint8_t> again;
        WriteObjectToBuffer(copy, again);
        ASSERT_EQ(again.size(), bytes.size());
        EXPECT_EQ(0, std::memcmp(again.data(), bytes.data(), bytes.size()));
        DestroyObjectChecked(&joint);
        DestroyObjectChecked(&copy);
    }
    SliderJoint2D& slider = Add<SliderJoint2D>(body.GetGameObject());
    WheelJoint2D& wheel = Add<WheelJoint2D>(body.GetGameObject());
    TypeTree sliderTree, wheelTree;
    GenerateTypeTree(slider, sliderTree);
    GenerateTypeTree(wheel, wheelTree);
    const std::string sliderText = TypeTreeToString(sliderTree);
    const std::string wheelText = TypeTreeToString(wheelTree);
    EXPECT_NE(sliderText.find("Version{2}"), std::string::npos) << sliderText;
    EXPECT_NE(sliderText.find("JointTranslationLimits2D m_TranslationLimits"), std::string::npos) << sliderText;
    EXPECT_NE(wheelText.find("JointSuspension2D m_Suspension"), std::string::npos) << wheelText;
    EXPECT_NE(wheelText.find("Version{2}"), std::string::npos) << wheelText;
    EXPECT_NE(wheelText.find("PPtr<Rigidbody2D> m_ConnectedRigidBody"), std::string::npos) << wheelText;
}
