/*
 * Tests the conversion between a joint's rotation and its three degrees of freedom, in both
 * directions and for the different kinds of axes. The fixture builds a flat skeleton with one
 * child node per set of axes, and its Get and Set pass single rotations through the pose. Some
 * tests check one direction against known angles, including the numeric edges (w of zero, the
 * Euler poles, half angles near pi/2), and the last one checks that setting and reading back agree
 * on random input.
 */
#include "Runtime/Animation/kintra/SkeletonDoF.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "Tests/Runtime/Animation/kintra/KintraTestSupport.h"

using namespace kintra;
using namespace kintra::skeleton;

namespace
{
    bool SameBits(const float4& a, const float4& b) { return std::memcmp(&a, &b, sizeof(float4)) == 0; }

    // The axis must have unit length and the angle is in radians. An angle of 0.3 about x gives
    // about (0.149, 0, 0, 0.989).
    float4 AxisAngle(float x, float y, float z, float angle)
    {
        const float s = std::sin(0.5f * angle);
        return float4(x * s, y * s, z * s, std::cos(0.5f * angle));
    }

    // With the default limits of -1 and 1 the limit scaling divides by 1, so a degree of freedom
    // equals its angle and tests can compare radians directly.
    Axes MakeAxes(uint32_t type, const float4& minimum = float4(-1.0f), const float4& maximum = float4(1.0f))
    {
        Axes axes;
        axes.m_Type = type;
        axes.m_Limit.m_Min = minimum;
        axes.m_Limit.m_Max = maximum;
        return axes;
    }

    // Node 0 has no axes; node i + 1 uses axes i.
    class KintraJointDoF : public ::testing::Test
    {
    protected:
        // Call it once per test: a second call would drop the pointers to the first skeleton and
        // pose, and TearDown would count them as live blocks.
        void Build(const std::vector<Axes>& axes)
        {
            // Every node except the root is a direct child of node 0.
            std::vector<int32_t> parents(axes.size() + 1, 0);
            parents[0] = -1;
            m_Skeleton = KintraTest::MakeSkeleton(m_Allocator, parents, {});
            m_Skeleton->m_AxesCount = uint32_t(axes.size());
            m_Skeleton->m_AxesArray = AllocateArray<Axes>(m_Allocator, uint32_t(axes.size()), 16);
            for (size_t i = 0; i < axes.size(); ++i)
            {
                m_Skeleton->m_AxesArray[i] = axes[i];
                m_Skeleton->m_Node[i + 1].m_AxesId = int32_t(i);
            }
            // Made last, because the pose takes its node count from the skeleton.
            m_Pose = CreateSkeletonPose(m_Skeleton, m_Allocator);
        }

        void TearDown() override
        {
            DestroySkeletonPose(m_Pose, m_Allocator);
            if (m_Skeleton != nullptr)
            {
                // The axes array was allocated by Build and is reached through the skeleton, so it
                // goes before the skeleton does.
                m_Allocator.Deallocate(m_Skeleton->m_AxesArray.Get());
                KintraTest::DestroySkeleton(m_Skeleton, m_Allocator);
            }
            EXPECT_EQ(m_Allocator.LiveBlocks(), 0u);
        }

        // Overwrites the node's rotation in the pose and reads it back as degrees of freedom. Each
        // call also checks that w comes out as 0.
        float4 Get(int32_t node, const float4& q)
        {
            m_Pose->m_X[node].q = q;
            float4 dof;
            SkeletonGetDoF(dof, m_Skeleton, m_Pose, node);
            EXPECT_EQ(dof.w, 0.0f);
            return dof;
        }

        // Returns the rotation the pose now holds; the node's earlier rotation is lost.
        float4 Set(int32_t node, const float4& dof)
        {
            SkeletonSetDoF(m_Skeleton, m_Pose, dof, node);
            return m_Pose->m_X[node].q;
        }

        KintraTest::CountingAllocator m_Allocator;
        Skeleton* m_Skeleton = nullptr;
        SkeletonPose* m_Pose = nullptr;
    };
}

TEST(KintraJointLimits, ScaleEachSideOfTheRange)
{
    struct Case
    {
        float minimum, maximum, angle, dof;
    };
    const Case cases[] = {
        {-0.5f, 0.8f, -0.25f, -0.5f}, // m < 0: -angle / m
        {-0.5f, 0.8f, 0.4f, 0.5f},    // M > 0: angle / M
        {0.3f, 0.8f, -0.25f, -0.25f}, // m > 0: unscaled
        {0.0f, 0.8f, -0.25f, 0.0f},   // m = 0: that side is 0
        {-0.5f, -0.2f, 0.4f, 0.4f},   // M < 0: unscaled
        {-0.5f, 0.0f, 0.4f, 0.0f},    // M = 0
        {-0.5f, 0.8f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        Limit limit;
        limit.m_Min = float4(c.minimum);
        limit.m_Max = float4(c.maximum);
        // The same angle goes into x, y and z to show the lanes are treated alike. The 7 in w must
        // not come through.
        const float4 dof = LimitToDoF(limit, float4(c.angle, c.angle, c.angle, 7.0f));
        EXPECT_NEAR(dof.x, c.dof, 1e-6f) << c.minimum << " " << c.maximum << " " << c.angle;
        EXPECT_EQ(dof.x, dof.z);
        EXPECT_EQ(dof.w, 0.0f);
        // Back to the angle where the side is not flattened.
        if (c.minimum != 0.0f && c.maximum != 0.0f)
        {
            EXPECT_NEAR(LimitToAngle(limit, dof).x, c.angle, 1e-6f) << c.minimum << " " << c.maximum << " " << c.angle;
        }
    }
    Limit limit;
    limit.m_Min = float4(-0.5f);
    limit.m_Max = float4(0.8f);
    // The positive side scales by the maximum, 0.5 * 0.8 = 0.4, and the negative side by the size
    // of the minimum, -1 * 0.5 = -0.5.
    EXPECT_NEAR(LimitToAngle(limit, float4(0.5f)).x, 0.4f, 1e-7f);
    EXPECT_NEAR(LimitToAngle(limit, float4(-1.0f)).x, -0.5f, 1e-7f);
    limit.m_Min = float4(0.0f);
    limit.m_Max = float4(0.0f);
    EXPECT_EQ(LimitToAngle(limit, float4(-0.7f)).x, 0.0f);
    EXPECT_EQ(LimitToAngle(limit, float4(0.7f)).x, 0.0f);
}

TEST_F(KintraJointDoF, SwingTwistAndTwistSwingShareTheTwist)
{
    Build({MakeAxes(kAxesSwingTwist), MakeAxes(kAxesTwistSwing)});
    // A swing about y after a twist about x.
    const float4 q = quatMul(AxisAngle(0.0f, 1.0f, 0.0f, 0.4f), AxisAngle(1.0f, 0.0f, 0.0f, 0.3f));
    const float4 swingTwist = Get(1, q);
    const float4 twistSwing = Get(2, q);
    EXPECT_NEAR(swingTwist.x, 0.3f, 1e-5f);
    EXPECT_NEAR(swingTwist.y, 0.4f, 1e-5f);
    EXPECT_NEAR(swingTwist.z, 0.0f, 1e-5f);
    EXPECT_NEAR(twistSwing.x, swingTwist.x, 1e-6f);
    // The same rotation with the twist on the other side needs a swing axis turned by the twist.
    // The 0.4 about y then splits into about 0.38 on y and 0.12 in size on z, well past the
    // threshold.
    EXPECT_GT(std::fabs(twistSwing.y - swingTwist.y) + std::fabs(twistSwing.z - swingTwist.z), 1e-2f);

    // Twist alone, or swing alone: both agree.
    const float4 twist = AxisAngle(1.0f, 0.0f, 0.0f, 0.3f);
    EXPECT_TRUE(SameBits(Get(1, twist), Get(2, twist)));
}

TEST_F(KintraJointDoF, ZeroWDividesByOneMillionth)
{
    Build({MakeAxes(0)});
    const float4 withoutAxes = Get(0, float4(1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(withoutAxes.x, 1e6f);
    EXPECT_EQ(withoutAxes.y, 0.0f);
    EXPECT_TRUE(std::isfinite(withoutAxes.x));
    const float4 withAxes = Get(1, float4(0.0f, 1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(std::isfinite(withAxes.y));
    // With axes the result is an angle: twice the arctangent of 1e6 is just under pi.
    EXPECT_NEAR(withAxes.y, 3.14159f, 1e-4f);
}

TEST_F(KintraJointDoF, EulerPoleReportsAQuarterTurn)
{
    Build({MakeAxes(kAxesEuler)});
    // Worked out in double and rounded once at the end, so that the input lands as close to the
    // pole as intended.
    const double halfY = 0.5 * std::asin(0.999999); // s = sin(y) / 2 = 0.4999995
    const float4 ry(0.0f, float(std::sin(halfY)), 0.0f, float(std::cos(halfY)));
    const float4 q = quatMul(ry, AxisAngle(1.0f, 0.0f, 0.0f, 0.3f));
    const float s = q.w * q.y - q.x * q.z;
    // Stops the test if rounding has moved the input away from the pole, since the checks below
    // would then exercise the general case. The turn about x does not change s.
    ASSERT_GT(s, 0.499998987f);
    const float4 dof = Get(1, q);
    EXPECT_FLOAT_EQ(dof.y, 1.57079637f);
    // At the pole the x and z turns act about the same axis, so z is reported as 0 and x carries
    // the whole turn.
    EXPECT_EQ(dof.z, 0.0f);
    // The tolerance is loose because the true y angle is about 0.0014 short of a quarter turn.
    EXPECT_NEAR(dof.x, 0.3f, 2e-3f);

    // The other pole.
    const float4 mirrored = Get(1, float4(0.0f, -ry.y, 0.0f, ry.w));
    EXPECT_FLOAT_EQ(mirrored.y, -1.57079637f);
    EXPECT_EQ(mirrored.z, 0.0f);

    // Away from the poles: Rz Ry Rx.
    const float4 zy = quatMul(AxisAngle(0.0f, 0.0f, 1.0f, -0.2f), AxisAngle(0.0f, 1.0f, 0.0f, 0.5f));
    const float4 general = Get(1, quatMul(zy, AxisAngle(1.0f, 0.0f, 0.0f, 0.7f)));
    EXPECT_NEAR(general.x, 0.7f, 1e-5f);
    EXPECT_NEAR(general.y, 0.5f, 1e-5f);
    EXPECT_NEAR(general.z, -0.2f, 1e-5f);
}

TEST_F(KintraJointDoF, HalfAnglesAreQuantisedAndClamped)
{
    Build({MakeAxes(kAxesSwingTwist), MakeAxes(0)});
    // 0.5e-7 + pi/2 rounds back to pi/2; 1.5e-7 rounds to one step of 2^-23.
    EXPECT_TRUE(SameBits(Set(1, float4(1e-7f, 0.0f, 0.0f, 0.0f)), quatIdentity()));
    // Floats near pi/2 are 2^-23 apart, about 1.19e-7. The half angle 1.5e-7 is nearer to one step
    // than to two, so the result is the step itself, and the tight tolerance rules out 1.5e-7.
    const float4 step = Set(1, float4(3e-7f, 0.0f, 0.0f, 0.0f));
    EXPECT_NEAR(step.x, 0x1p-23f, 1e-13f);
    EXPECT_EQ(step.y, 0.0f);
    EXPECT_EQ(step.w, 1.0f);

    // Beyond pi both half angles clamp to the same bound.
    const float4 a = Set(2, float4(3.2f, 0.0f, 0.0f, 0.0f));
    const float4 b = Set(2, float4(4.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(SameBits(a, b));
    EXPECT_TRUE(std::isfinite(a.x));
    EXPECT_GT(a.x, 0.99f);
    const float4 c = Set(2, float4(-4.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_LT(c.x, -0.99f);
}

TEST_F(KintraJointDoF, SignIsTakenFromTheSignBitOnly)
{
    Axes negativeZero = MakeAxes(0);
    // Negative zero has its sign bit set but is not less than zero, so a plain comparison would
    // miss it.
    negativeZero.m_Sgn = float4(-0.0f, 1.0f, 1.0f, 1.0f);
    Axes negativeLarge = MakeAxes(0);
    // The size of the sign value must not matter: -5 flips x just as -0.0 does, without scaling
    // it.
    negativeLarge.m_Sgn = float4(-5.0f, 1.0f, 1.0f, 1.0f);
    Build({negativeZero, negativeLarge, MakeAxes(0)});
    const float4 flipped = Set(1, float4(0.5f, 0.2f, 0.0f, 0.0f));
    EXPECT_TRUE(SameBits(flipped, Set(2, float4(0.5f, 0.2f, 0.0f, 0.0f))));
    // The third node has no flip, so negating the input by hand must give identical bits.
    EXPECT_TRUE(SameBits(flipped, Set(3, float4(-0.5f, 0.2f, 0.0f, 0.0f))));
    EXPECT_NEAR(Get(1, flipped).x, 0.5f, 1e-4f);
}

TEST_F(KintraJointDoF, NodeWithoutAxesTakesTheTangentVector)
{
    Build({});
    m_Pose->m_X[0].t = float4(1.0f, 2.0f, 3.0f, 4.0f);
    m_Pose->m_X[0].s = float4(2.0f);
    const float4 q = Set(0, float4(0.3f, -0.5f, 0.7f, 9.0f));
    // The input's xyz is joined with w = 1 and normalised; the 9 in w is ignored. Reading back
    // divides by w, which cancels the normalisation: 0.3 / 1.353 over 1 / 1.353 is 0.3 again.
    EXPECT_TRUE(SameBits(q, normalize(float4(0.3f, -0.5f, 0.7f, 1.0f))));
    // Translation and scale were set beforehand to show that only the rotation is written.
    EXPECT_TRUE(SameBits(m_Pose->m_X[0].t, float4(1.0f, 2.0f, 3.0f, 4.0f)));
    EXPECT_TRUE(SameBits(m_Pose->m_X[0].s, float4(2.0f)));
    const float4 back = Get(0, q);
    EXPECT_NEAR(back.x, 0.3f, 1e-6f);
    EXPECT_NEAR(back.y, -0.5f, 1e-6f);
    EXPECT_NEAR(back.z, 0.7f, 1e-6f);
}

TEST_F(KintraJointDoF, SetThenGetRestoresTheValues)
{
    std::vector<Axes> axes;
    // The two sides differ on each axis, so mixing up minimum and maximum would show. The largest
    // angle, 1.2, stays far from the clamp at pi.
    const float4 minimum(-0.6f, -1.2f, -0.8f, 0.0f);
    const float4 maximum(0.9f, 0.5f, 1.1f, 0.0f);
    for (uint32_t type : {0u, 1u, 2u})
    {
        Axes a = MakeAxes(type, minimum, maximum);
        a.m_PreQ = normalize(float4(0.1f, -0.3f, 0.2f, 0.9f));
        a.m_PostQ = normalize(float4(-0.2f, 0.1f, 0.4f, 0.8f));
        a.m_Sgn = float4(1.0f, -1.0f, -0.0f, 1.0f);
        axes.push_back(a);
    }
    // Keeps the default limits of -1 and 1, which leaves the y angle clear of the poles at pi/2,
    // where x and z could not be told apart.
    Axes euler = MakeAxes(kAxesEuler);
    euler.m_PreQ = normalize(float4(0.3f, 0.1f, -0.1f, 0.9f));
    euler.m_PostQ = normalize(float4(0.0f, 0.2f, 0.1f, 0.95f));
    axes.push_back(euler);
    Build(axes);

    // The fixed seed repeats the same sequence of raw random numbers on every run.
    std::mt19937 random(1092);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (int round = 0; round < 200; ++round)
    {
        for (int32_t node = 1; node <= 4; ++node)
        {
            const float4 dof(value(random), value(random), value(random), 0.0f);
            Set(node, dof);
            float4 back;
            // Reads the rotation that Set left in the pose; Get would write one first.
            SkeletonGetDoF(back, m_Skeleton, m_Pose, node);
            // Leaves room for the rounding of half angles as well as for the quaternion products.
            const float tolerance = 1e-4f;
            EXPECT_NEAR(back.x, dof.x, tolerance) << "node " << node << " round " << round;
            EXPECT_NEAR(back.y, dof.y, tolerance) << "node " << node << " round " << round;
            EXPECT_NEAR(back.z, dof.z, tolerance) << "node " << node << " round " << round;
        }
    }
}
