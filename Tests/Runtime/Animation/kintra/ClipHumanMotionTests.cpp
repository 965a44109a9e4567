/*
 * Builds small muscle clips from constant and linear curves, evaluates them at pairs of normalised
 * times, and compares the resulting motion, delta, previous feet and pose with transforms
 * recomputed from the same curves. The fixture's Evaluate holds the call order: sample the
 * previous root and feet into the output record, let the test alter that record, evaluate all
 * curves at the current clip time, then run the human motion on both. Other tests call
 * MotionXFromRootX directly on a clip that holds nothing but settings. Expected values are either
 * closed-form numbers in case tables or products built with Mul, Inverse and Unit.
 */
#include "Runtime/Animation/kintra/ClipHumanMotion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Animation/kintra/ClipTime.h"
#include "Runtime/Animation/kintra/HumanPoseBlend.h"
#include "Runtime/Animation/kintra/MuscleClipSampling.h"
#include "Runtime/Animation/kintra/MuscleClipValueNames.h"
#include "Tests/Runtime/Allocator/AllocatorFakes.h"
#include "Tests/Runtime/Animation/kintra/HumanoidFixture.h"
#include "Tests/Runtime/Animation/kintra/KintraTestSupport.h"
#include "Tests/Runtime/Animation/kintra/MuscleClipTestSupport.h"

using namespace kintra;
using namespace kintra::animation;
using KintraTest::ExpectLanesNear;
using KintraTest::ExpectXformNear;
using KintraTest::MuscleClipBuilder;
using KintraTest::RotationDifference;
using KintraTest::SameBits;

namespace
{
    constexpr float kPi = 3.14159265358979f;
    // One bound serves translation and scale lanes as well as rotation differences. Tests that
    // chain many products, or expect a simple sum, pass a bound of their own.
    constexpr float kTolerance = 2e-5f;
    // Curves per goal: three for translation, four for rotation. Goal g therefore starts at
    // kMuscleClipGoalFirst + 7 * g.
    constexpr int kGoalStride = 7;

    // The factor pi / 360 turns degrees into half the angle in radians, as a quaternion needs.
    // AboutY(90) has h = pi / 4 and gives (0, 0.7071, 0, 0.7071).
    float4 AboutY(float degrees)
    {
        const float h = degrees * kPi / 360.0f;
        return float4(0.0f, std::sin(h), 0.0f, std::cos(h));
    }
    float4 AboutX(float degrees)
    {
        const float h = degrees * kPi / 360.0f;
        return float4(std::sin(h), 0.0f, 0.0f, std::cos(h));
    }
    float4 AboutZ(float degrees)
    {
        const float h = degrees * kPi / 360.0f;
        return float4(0.0f, 0.0f, std::sin(h), std::cos(h));
    }

    // The default scale is one in all four lanes, w included, which is what the bitwise scale
    // checks against float4(1.0f) compare with.
    xform X(const float4& t, const float4& q, const float4& s = float4(1.0f)) { return xform{t, q, s}; }
    xform Inverse(const xform& x) { return xformInverse(x); }
    xform Mul(const xform& a, const xform& b) { return xformMul(a, b); }
    // Drops the scale a product picked up, so that an expected rigid transform can be compared
    // with a result whose scale must be exactly one. The argument is a copy; the caller's
    // transform keeps its scale.
    xform Unit(xform x)
    {
        x.s = float4(1.0f);
        return x;
    }

    void ExpectRotationNear(const float4& actual, const float4& expected, const char* what = "")
    {
        EXPECT_LT(RotationDifference(actual, expected), kTolerance) << what;
    }

    // Translation and rotation near, whatever the sign of the quaternions, scale exact.
    void ExpectRigidNear(const xform& actual, const xform& expected, const char* what = "")
    {
        ExpectLanesNear(actual.t, expected.t, kTolerance, what);
        ExpectRotationNear(actual.q, expected.q, what);
        EXPECT_TRUE(SameBits(actual.s, expected.s)) << what;
    }

    // A transform value set of the clip: three translation and four rotation curves, constant.
    void ConstantX(MuscleClipBuilder& builder, int first, const xform& x)
    {
        // The lane order is the order of the seven curves from first on. Scale has no curve, so
        // x.s is ignored here.
        const float lanes[7] = {x.t.x, x.t.y, x.t.z, x.q.x, x.q.y, x.q.z, x.q.w};
        for (int k = 0; k < 7; ++k)
            builder.Constant(first + k, lanes[k]);
    }

    // The motion the clips with motion curves carry over their clip time 0 .. 2 s: a walk that turns
    // a quarter turn about y, every lane linear in time (the rotation normalised when sampled).
    constexpr float kClipStop = 2.0f;
    xform MotionAt(float time)
    {
        // At the stop u is 1, giving the translation (3, 0.1, -2) and the unnormalised rotation
        // (0, 0.5, 0, 0.75). WalkingClip writes the same numbers as its stop keys, so the two must
        // change together.
        const float u = time / kClipStop;
        const float4 q(0.0f, 0.5f * u, 0.0f, 1.0f - 0.25f * u);
        return X(float4(1.5f * time, 0.1f * u, -time, 0.0f), normalize(q));
    }
    // The root the same clips carry: rising and tilting about x.
    xform RootAt(float time)
    {
        // The ends are (0.25, 0.9, 0) with rotation (0, 0.3, 0, 1) and (2.25, 1, 1) with (0.2,
        // 0.3, 0, 1), again repeated as keys in WalkingClip. The tilt grows from zero, so the root
        // differs from its own heading everywhere but at the start.
        const float u = time / kClipStop;
        const float4 q(0.2f * u, 0.3f, 0.0f, 1.0f);
        return X(float4(0.25f + time, 0.9f + 0.1f * u, 0.5f * time, 0.0f), normalize(q));
    }

    // Gives each of the seven lanes two keys, at 0 and at kClipStop. Halfway through the walking
    // motion q.y is 0.25 and q.w is 0.875, the same as in MotionAt; keys normalised beforehand
    // would give a different rotation between the ends.
    void LinearX(MuscleClipBuilder& builder, int first, const xform& at0, const xform& atStop)
    {
        const float a[7] = {at0.t.x, at0.t.y, at0.t.z, at0.q.x, at0.q.y, at0.q.z, at0.q.w};
        // The stop rotation unnormalised, so that the lanes are linear in time as MotionAt says.
        const float b[7] = {atStop.t.x, atStop.t.y, atStop.t.z, atStop.q.x, atStop.q.y, atStop.q.z, atStop.q.w};
        for (int k = 0; k < 7; ++k)
            builder.Linear(first + k, {{0.0f, a[k]}, {kClipStop, b[k]}});
    }

    // Both records are held by value, so a test can change the clip's flags, evaluate again and
    // still compare with the earlier result.
    struct Result
    {
        MotionOutput output;
        human::HumanPose pose;
    };

    // Owns whatever a test creates. Clips live in the chained allocator; caches and value buffers
    // come from the counting heap and are remembered so that TearDown can return them.
    struct ClipHumanMotionFixture : public ::testing::Test
    {
        memory::ChainedAllocator allocator{1 << 16};
        // Counts live blocks, which lets TearDown notice a cache or buffer that destruction did
        // not give back in full.
        KintraTest::CountingAllocator heap;
        std::vector<ClipMemory*> caches;
        std::vector<ClipOutput*> buffers;

        // Each Evaluate call adds a new cache and a new buffer, so a test with a case table leaves
        // many of them here. All go back to the heap they came from before the live count is
        // checked.
        void TearDown() override
        {
            for (ClipMemory* cache : caches)
                DestroyClipMemory(cache, heap);
            for (ClipOutput* buffer : buffers)
                DestroyClipOutput(buffer, heap);
            EXPECT_EQ(heap.LiveBlocks(), 0u);
        }

        // Clips without motion curves and with zero settings unless a test sets them.
        ClipMuscleConstant* Build(const MuscleClipBuilder& builder)
        {
            ClipMuscleConstant* clip = builder.Build(allocator);
            // With this flag set the motion's height would be the root's height minus the start's,
            // for example 1.05 - 1.0 = 0.05. Clearing it leaves the root's own height as the
            // baseline.
            clip->m_KeepOriginalPositionY = false;
            return clip;
        }

        // The walking clip: motion and root curves over 0 .. 2 s, constant feet and hands, two muscles.
        ClipMuscleConstant* WalkingClip()
        {
            MuscleClipBuilder builder;
            // The stop transforms are written out rather than taken from MotionAt and RootAt,
            // because those return normalised rotations and the keys must not be normalised.
            const xform stopMotion{float4(3.0f, 0.1f, -2.0f, 0.0f), float4(0.0f, 0.5f, 0.0f, 0.75f), float4(1.0f)};
            LinearX(builder, kMuscleClipMotionFirst, X(float4(0.0f), quatIdentity()), stopMotion);
            const xform stopRoot{float4(2.25f, 1.0f, 1.0f, 0.0f), float4(0.2f, 0.3f, 0.0f, 1.0f), float4(1.0f)};
            LinearX(builder, kMuscleClipRootFirst, X(float4(0.25f, 0.9f, 0.0f, 0.0f), float4(0.0f, 0.3f, 0.0f, 1.0f)),
                stopRoot);
            // Goal curves are relative to the root. Every goal gets a different x and a different
            // rotation, so goals mixed up with each other would show in a comparison.
            for (int g = 0; g < human::kGoalCount; ++g)
                ConstantX(builder, kMuscleClipGoalFirst + kGoalStride * g,
                    X(float4(0.1f * float(g + 1), -0.8f, 0.05f, 0.0f), normalize(float4(0.1f, 0.0f, 0.2f * float(g), 1.0f))));
            // Rises by 0.2 per second, so at clip time 1 s muscle 3 reads 0.2.
            builder.Linear(kMuscleClipMuscleFirst + 3, {{0.0f, 0.0f}, {kClipStop, 0.4f}});
            builder.Constant(kMuscleClipLeftHandFirst + 2, 0.3f);
            ClipMuscleConstant* clip = Build(builder);
            clip->m_StartTime = 0.0f;
            clip->m_StopTime = kClipStop;
            // These must equal the motion curves at both ends: a delta that crosses the loop is
            // composed through them, and any mismatch would appear as a jump at the crossing.
            clip->m_MotionStartX = MotionAt(0.0f);
            clip->m_MotionStopX = MotionAt(kClipStop);
            return clip;
        }

        // Every call makes a new cache, so no evaluation starts from sampling state left by
        // another. The fixture keeps the pointer and destroys it in TearDown.
        ClipMemory* Cache(const ClipMuscleConstant* clip)
        {
            caches.push_back(KintraTest::MakeClipCache(clip, heap));
            return caches.back();
        }

        // Sized by the clip's curve count; the buffer can serve another clip only if that has no
        // more curves.
        ClipOutput* Buffer(const ClipMuscleConstant* clip)
        {
            buffers.push_back(CreateClipOutput(GetClipCurveCount(clip), heap));
            return buffers.back();
        }

        // As a state's clip leaf runs it: the previous root and feet, every curve at the current clip
        // time, then the human motion. prepare may change the output record in between.
        template<typename Prepare>
        Result Evaluate(const ClipMuscleConstant* clip, const ClipSampleInput& input, Prepare prepare,
            human::HumanPose pose = human::HumanPose())
        {
            // The caller's pose is the starting content of the result and is updated in place.
            // This matters for goal scales, which no curve supplies.
            Result result{MotionOutput(), pose};
            ClipMemory* cache = Cache(clip);
            ClipOutput* values = Buffer(clip);
            // Fills the previous root and feet that the delta starts from, so it has to come
            // before the human motion. prepare runs after it, otherwise the sampling would
            // overwrite the values a test puts in.
            SampleClipPreviousRootAndFeet(clip, &input, &result.output, cache);
            prepare(result.output);
            float x;
            float cycle;
            // The clip's and the input's cycle offsets add up before the time is wrapped or
            // clamped. x and cycle are required outputs that are not used here.
            const ClipInput at{ComputeClipTime(input.m_NormalizedTime, clip->m_StartTime, clip->m_StopTime,
                clip->m_CycleOffset + input.m_CycleOffset, clip->m_LoopTime, input.m_Reverse, x, cycle)};
            // The next call takes the current root, goals and muscles from values, so all curves
            // must be evaluated at this time first.
            EvaluateClip(clip->m_Clip.Get(), &at, cache, values);
            EvaluateClipHumanMotion(clip, &input, values->m_Values, &result.output, &result.pose, cache);
            return result;
        }
        // Runs the evaluation with the output record exactly as the previous sampling left it, and
        // with a default pose.
        Result Evaluate(const ClipMuscleConstant* clip, const ClipSampleInput& input)
        {
            return Evaluate(clip, input, [](MotionOutput&) {});
        }
    };

    // Both times are normalised: 1 is the whole clip. For the walking clip of 2 s, 0.25 means clip
    // time 0.5 s.
    ClipSampleInput Times(float previous, float current)
    {
        ClipSampleInput input;
        input.m_PreviousNormalizedTime = previous;
        input.m_NormalizedTime = current;
        return input;
    }

    // Compares bits, not values: 0 and -0 count as different, and equal NaN patterns as the same.
    // This is stricter than == wherever a test claims that nothing changed.
    bool SameFloats(const float* a, const float* b, int count) { return std::memcmp(a, b, sizeof(float) * count) == 0; }

    // Covers the grab transform, all finger values and the four single floats, each on its own so
    // that padding cannot affect the answer.
    bool SameHandBits(const hand::HandPose& a, const hand::HandPose& b)
    {
        return SameBits(a.m_GrabX, b.m_GrabX) && SameFloats(a.m_DoFArray, b.m_DoFArray, hand::kDoFCount) &&
            SameFloats(&a.m_Override, &b.m_Override, 1) && SameFloats(&a.m_CloseOpen, &b.m_CloseOpen, 1) &&
            SameFloats(&a.m_InOut, &b.m_InOut, 1) && SameFloats(&a.m_Grab, &b.m_Grab, 1);
    }

    // Field by field: the records have padding.
    bool SamePoseBits(const human::HumanPose& a, const human::HumanPose& b)
    {
        bool same = SameBits(a.m_RootX, b.m_RootX) && SameBits(a.m_LookAtPosition, b.m_LookAtPosition) &&
            SameBits(a.m_LookAtWeight, b.m_LookAtWeight) && SameFloats(a.m_DoFArray, b.m_DoFArray, human::kMuscleCount) &&
            SameHandBits(a.m_LeftHandPose, b.m_LeftHandPose) && SameHandBits(a.m_RightHandPose, b.m_RightHandPose);
        // A goal's two weights are compared along with its transform, so a change to a weight
        // alone also makes the poses differ.
        for (int g = 0; g < human::kGoalCount; ++g)
            same = same && SameBits(a.m_GoalArray[g].m_X, b.m_GoalArray[g].m_X) &&
                SameFloats(&a.m_GoalArray[g].m_WeightT, &b.m_GoalArray[g].m_WeightT, 1) &&
                SameFloats(&a.m_GoalArray[g].m_WeightR, &b.m_GoalArray[g].m_WeightR, 1);
        return same;
    }

    // Compares the parts a clip evaluation computes, within tolerance: root, goals, muscles and
    // finger values. The root's scale must match exactly, while goal scales only have to be near.
    // Look-at values, goal weights and hand grabs are not compared.
    void ExpectPosesNear(const human::HumanPose& actual, const human::HumanPose& expected)
    {
        ExpectRigidNear(actual.m_RootX, expected.m_RootX, "root");
        for (int g = 0; g < human::kGoalCount; ++g)
        {
            ExpectLanesNear(actual.m_GoalArray[g].m_X.t, expected.m_GoalArray[g].m_X.t, kTolerance, "goal t");
            ExpectRotationNear(actual.m_GoalArray[g].m_X.q, expected.m_GoalArray[g].m_X.q, "goal q");
            ExpectLanesNear(actual.m_GoalArray[g].m_X.s, expected.m_GoalArray[g].m_X.s, kTolerance, "goal s");
        }
        for (int m = 0; m < human::kMuscleCount; ++m)
            EXPECT_NEAR(actual.m_DoFArray[m], expected.m_DoFArray[m], kTolerance) << m;
        for (int k = 0; k < hand::kDoFCount; ++k)
        {
            EXPECT_NEAR(actual.m_LeftHandPose.m_DoFArray[k], expected.m_LeftHandPose.m_DoFArray[k], kTolerance) << k;
            EXPECT_NEAR(actual.m_RightHandPose.m_DoFArray[k], expected.m_RightHandPose.m_DoFArray[k], kTolerance) << k;
        }
    }
}

// ---- The motion derived from a root ----

namespace
{
    // The heading of 40 degrees is applied outside the tilt of 10. The product then has y = sin 20
    // * cos 5 and w = cos 20 * cos 5, so normalising (0, y, 0, w) gives back exactly the 40
    // degrees and drops the tilt.
    const xform kTiltedRoot{float4(0.3f, 1.05f, 0.9f, 0.0f), quatMul(AboutY(40.0f), AboutX(10.0f)), float4(1.0f)};
    // Differs from the tilted root by 30 degrees of heading, 0.05 in height and (0.2, 0.6) in x
    // and z. These are the differences the keep cases below expect.
    const xform kStart{float4(0.1f, 1.0f, 0.3f, 0.0f), AboutY(10.0f), float4(1.0f)};
}

TEST_F(ClipHumanMotionFixture, WithoutSettingsTheMotionIsTheRootsPositionAndHeading)
{
    MuscleClipBuilder builder;
    ConstantX(builder, kMuscleClipRootFirst, kTiltedRoot);
    ClipMuscleConstant* clip = Build(builder);

    // The two identity transforms stand for the feet, which do not matter here because the height
    // is not taken from them.
    const xform motion = MotionXFromRootX(clip, kTiltedRoot, xformIdentity(), xformIdentity());
    EXPECT_TRUE(SameBits(motion.t, float4(0.3f, 1.05f, 0.9f, 0.0f)));
    // A heading of 40 degrees has the half angle 20: sin 20 = 0.34202 and cos 20 = 0.93969.
    ExpectLanesNear(motion.q, float4(0.0f, 0.34202f, 0.0f, 0.93969f), 1e-5f);
    EXPECT_TRUE(SameBits(motion.s, float4(1.0f)));

    // The pose keeps what the motion leaves: the tilt, at the motion's place.
    const Result r = Evaluate(clip, Times(0.2f, 0.4f));
    ExpectRigidNear(r.output.m_MotionX, motion, "motion");
    // The inverse motion times the root cancels both the position and the 40 degrees, leaving the
    // tilt of 10 degrees about x at the origin.
    ExpectRigidNear(r.pose.m_RootX, X(float4(0.0f), AboutX(10.0f)), "pose root");
}

TEST_F(ClipHumanMotionFixture, EachSettingGroupTakesTheRootsValueTheStartsOrTheirDifference)
{
    // Inputs are the six flags, the level and the offset in degrees; heading, also in degrees, and
    // t are the expected motion.
    struct Case
    {
        const char* name;
        bool loopOrientation, loopY, loopXZ, keepOrientation, keepY, keepXZ;
        float level, offset;
        float heading;
        float4 t;
    };
    // For root value r and start value s, a group gives r with no flag, r - s with keep, s with
    // loop and s - s = 0 with both. For the height that is 1.05, 0.05, 1.0 and 0. Position
    // differences are taken lane by lane and not turned by the start's heading. Level and offset
    // are added afterwards. The clamped offsets add at most about 180 degrees, so 360 on top of 40
    // gives 220, and -720 gives -140.
    const Case cases[] = {
        {"none", false, false, false, false, false, false, 0.0f, 0.0f, 40.0f, float4(0.3f, 1.05f, 0.9f, 0.0f)},
        {"keep orientation", false, false, false, true, false, false, 0.0f, 0.0f, 30.0f,
            float4(0.3f, 1.05f, 0.9f, 0.0f)},
        {"keep y", false, false, false, false, true, false, 0.0f, 0.0f, 40.0f, float4(0.3f, 0.05f, 0.9f, 0.0f)},
        {"keep xz", false, false, false, false, false, true, 0.0f, 0.0f, 40.0f, float4(0.2f, 1.05f, 0.6f, 0.0f)},
        {"loop orientation", true, false, false, false, false, false, 0.0f, 0.0f, 10.0f,
            float4(0.3f, 1.05f, 0.9f, 0.0f)},
        {"loop y", false, true, false, false, false, false, 0.0f, 0.0f, 40.0f, float4(0.3f, 1.0f, 0.9f, 0.0f)},
        {"loop xz", false, false, true, false, false, false, 0.0f, 0.0f, 40.0f, float4(0.1f, 1.05f, 0.3f, 0.0f)},
        {"loop and keep orientation", true, false, false, true, false, false, 0.0f, 0.0f, 0.0f,
            float4(0.3f, 1.05f, 0.9f, 0.0f)},
        {"loop and keep y", false, true, false, false, true, false, 0.0f, 0.0f, 40.0f, float4(0.3f, 0.0f, 0.9f, 0.0f)},
        {"loop and keep xz", false, false, true, false, false, true, 0.0f, 0.0f, 40.0f,
            float4(0.0f, 1.05f, 0.0f, 0.0f)},
        {"level", false, false, false, false, false, false, 0.2f, 0.0f, 40.0f, float4(0.3f, 1.25f, 0.9f, 0.0f)},
        {"level after loop and keep y", false, true, false, false, true, false, 0.2f, 0.0f, 40.0f,
            float4(0.3f, 0.2f, 0.9f, 0.0f)},
        {"offset", false, false, false, false, false, false, 0.0f, 30.0f, 70.0f, float4(0.3f, 1.05f, 0.9f, 0.0f)},
        {"offset after keep orientation", false, false, false, true, false, false, 0.0f, 30.0f, 60.0f,
            float4(0.3f, 1.05f, 0.9f, 0.0f)},
        {"offset after loop and keep orientation", true, false, false, true, false, false, 0.0f, -30.0f, -30.0f,
            float4(0.3f, 1.05f, 0.9f, 0.0f)},
        // Half angles beyond the clamp stop just short of a half turn.
        {"offset of a whole turn", false, false, false, false, false, false, 0.0f, 360.0f, 220.0f,
            float4(0.3f, 1.05f, 0.9f, 0.0f)},
        {"offset of minus a whole turn", false, false, false, false, false, false, 0.0f, -720.0f, -140.0f,
            float4(0.3f, 1.05f, 0.9f, 0.0f)},
    };
    for (const Case& c : cases)
    {
        // A bare record is enough, because MotionXFromRootX gets the root and feet as arguments
        // and reads settings and start transforms from the clip.
        ClipMuscleConstant clip;
        clip.m_StartX = kStart;
        clip.m_LoopBlendOrientation = c.loopOrientation;
        clip.m_LoopBlendPositionY = c.loopY;
        clip.m_LoopBlendPositionXZ = c.loopXZ;
        clip.m_KeepOriginalOrientation = c.keepOrientation;
        clip.m_KeepOriginalPositionY = c.keepY;
        clip.m_KeepOriginalPositionXZ = c.keepXZ;
        clip.m_Level = c.level;
        clip.m_OrientationOffsetY = c.offset;
        // The flags hold whether the clip loops or not.
        for (bool loop : {false, true})
        {
            clip.m_LoopTime = loop;
            const xform motion = MotionXFromRootX(&clip, kTiltedRoot, xformIdentity(), xformIdentity());
            ExpectLanesNear(motion.t, c.t, 1e-6f, c.name);
            // The w lane has to stay exactly zero through the subtractions and the added level.
            EXPECT_EQ(motion.t.w, 0.0f) << c.name;
            ExpectRotationNear(motion.q, AboutY(c.heading), c.name);
            EXPECT_TRUE(SameBits(motion.s, float4(1.0f))) << c.name;
        }
    }
}

TEST_F(ClipHumanMotionFixture, TheLevelRaisesTheMotionAndLowersThePoseRootRelativeToIt)
{
    MuscleClipBuilder builder;
    ConstantX(builder, kMuscleClipRootFirst, kTiltedRoot);
    ClipMuscleConstant* clip = Build(builder);
    // Both runs use the same curves and times, so the level is the one thing that separates them.
    const Result ground = Evaluate(clip, Times(0.2f, 0.4f));
    clip->m_Level = 0.2f;
    const Result raised = Evaluate(clip, Times(0.2f, 0.4f));
    ExpectLanesNear(raised.output.m_MotionX.t, ground.output.m_MotionX.t + float4(0.0f, 0.2f, 0.0f, 0.0f), 1e-6f);
    // Motion times pose root must still give the unchanged root curve. The motion turns about y
    // alone, so raising it by 0.2 lowers the root relative to it by exactly 0.2 in y.
    ExpectLanesNear(raised.pose.m_RootX.t, ground.pose.m_RootX.t - float4(0.0f, 0.2f, 0.0f, 0.0f), 1e-6f);
    ExpectRotationNear(raised.pose.m_RootX.q, ground.pose.m_RootX.q);
}

TEST_F(ClipHumanMotionFixture, TheHeightFromTheFeetIsTheLowestOfTheRootAndBothFeet)
{
    // The feet relative to the tilted root: one a metre below it (0.9848 below once tilted by 10 degrees).
    const xform below = X(float4(0.1f, -1.0f, 0.0f, 0.0f), quatIdentity());
    // Both this foot and the next remain above the root after the tilt, so in the case that uses
    // the pair the root itself is the lowest point.
    const xform above = X(float4(-0.1f, 0.2f, 0.0f, 0.0f), quatIdentity());
    const xform higher = X(float4(0.1f, 0.4f, 0.3f, 0.0f), AboutZ(20.0f));
    // The foot one metre below the root ends up cos 10 = 0.9848 below it, at height 1.05 - 0.9848
    // = 0.0652. Its x offset does not matter, because the tilt is about x.
    const float tiltedDrop = std::cos(10.0f * kPi / 180.0f);
    // Start feet: the lower one 0.95 below the start root.
    ClipMuscleConstant clip;
    // The start root is at height 1.0 and has no tilt, so the start feet are at 0.1 and 0.05, and
    // the lowest start height is 0.05.
    clip.m_StartX = kStart;
    clip.m_LeftFootStartX = X(float4(0.1f, -0.9f, 0.0f, 0.0f), quatIdentity());
    clip.m_RightFootStartX = X(float4(-0.1f, -0.95f, 0.0f, 0.0f), quatIdentity());
    clip.m_KeepOriginalPositionY = false;

    struct Case
    {
        const char* name;
        bool fromFeet, loopY, keepY;
        xform left, right;
        float height;
    };
    // With the flag, the current and the start height are both the lowest of three points. Keep y
    // then gives 0.0652 - 0.05 = 0.0152, where the roots alone would give 0.05.
    const Case cases[] = {
        {"left foot below", true, false, false, below, above, 1.05f - tiltedDrop},
        {"right foot below", true, false, false, above, below, 1.05f - tiltedDrop},
        {"both above", true, false, false, above, higher, 1.05f},
        {"feet ignored without the flag", false, false, false, below, below, 1.05f},
        {"loop y takes the lowest start foot", true, true, false, above, above, 0.05f},
        {"loop y without the flag takes the start root", false, true, false, below, below, 1.0f},
        {"keep y from the lowest start foot", true, false, true, below, above, 1.05f - tiltedDrop - 0.05f},
    };
    for (const Case& c : cases)
    {
        clip.m_HeightFromFeet = c.fromFeet;
        clip.m_LoopBlendPositionY = c.loopY;
        clip.m_KeepOriginalPositionY = c.keepY;
        const xform motion = MotionXFromRootX(&clip, kTiltedRoot, c.left, c.right);
        EXPECT_NEAR(motion.t.y, c.height, 1e-6f) << c.name;
        // The feet influence the height and nothing else, so x and z must come through from the
        // root bit for bit.
        EXPECT_EQ(motion.t.x, 0.3f) << c.name;
        EXPECT_EQ(motion.t.z, 0.9f) << c.name;
    }
}

TEST_F(ClipHumanMotionFixture, ARootWithoutVerticalPartHasTheIdentityHeading)
{
    ClipMuscleConstant clip;
    clip.m_KeepOriginalPositionY = false;
    // These are half turns about horizontal axes. Their y and w lanes are both zero, so the
    // heading (0, y, 0, w) has no length to normalise and the identity must be returned instead of
    // NaN lanes.
    for (const float4& q : {float4(1.0f, 0.0f, 0.0f, 0.0f), float4(0.0f, 0.0f, 1.0f, 0.0f),
             float4(0.6f, 0.0f, -0.8f, 0.0f)})
    {
        const xform motion = MotionXFromRootX(&clip, X(float4(1.0f, 2.0f, 3.0f, 0.0f), q), xformIdentity(),
            xformIdentity());
        EXPECT_TRUE(SameBits(motion.q, quatIdentity()));
        EXPECT_TRUE(SameBits(motion.t, float4(1.0f, 2.0f, 3.0f, 0.0f)));
    }
    // Near such a rotation the heading is still a unit rotation about y.
    const xform motion = MotionXFromRootX(&clip, X(float4(0.0f), normalize(float4(1.0f, 1e-3f, 0.0f, 2e-3f))),
        xformIdentity(), xformIdentity());
    EXPECT_EQ(motion.q.x, 0.0f);
    EXPECT_EQ(motion.q.z, 0.0f);
    // Here y and w are only about 0.001 and 0.002, yet still long enough to normalise, so their
    // squares must add up to one again. The x and z lanes are set to zero exactly, not just made
    // small.
    EXPECT_NEAR(motion.q.y * motion.q.y + motion.q.w * motion.q.w, 1.0f, 1e-5f);
}

// ---- The evaluation ----

TEST_F(ClipHumanMotionFixture, MotionCurvesGiveTheDeltaTheMotionAndThePoseRelativeToIt)
{
    // Covers the plain path with motion curves: no looping, no blend and no mirror. Every part of
    // the result can be predicted from MotionAt and RootAt.
    ClipMuscleConstant* clip = WalkingClip();
    // The two feet have different uniform scales, and one has a rotation, so a swapped foot or a
    // lost scale would be noticed.
    const xform left = X(float4(0.2f, -0.8f, 0.05f, 0.0f), quatIdentity(), float4(2.0f, 2.0f, 2.0f, 1.0f));
    const xform right = X(float4(-0.2f, -0.7f, 0.0f, 0.0f), AboutX(5.0f), float4(0.5f));
    const Result r = Evaluate(clip, Times(0.25f, 0.5f), [&](MotionOutput& o) {
        o.m_PrevLeftFootX = left;
        o.m_PrevRightFootX = right;
        // Neither 7 nor 8 occurs in the clip, so the checks at the end can tell fields that were
        // left alone from fields rewritten with the clip's values.
        o.m_MotionStartX = X(float4(7.0f), quatIdentity());
        o.m_MotionStopX = X(float4(8.0f), quatIdentity());
        o.m_GravityWeight = 0.5f;
    });

    // Normalised 0.25 and 0.5 of a 2 s clip are clip times 0.5 s and 1 s.
    const xform previous = MotionAt(0.5f);
    const xform current = MotionAt(1.0f);
    // The delta is expressed in the previous motion's frame: previous times delta gives current.
    ExpectRigidNear(r.output.m_DX, Mul(Inverse(previous), current), "delta");
    ExpectRigidNear(r.output.m_MotionX, current, "motion");
    // The pose root is the root curve seen from the motion, with its scale reset to one.
    const xform relativeRoot = Unit(Mul(Inverse(current), RootAt(1.0f)));
    ExpectRigidNear(r.pose.m_RootX, relativeRoot, "root");
    for (int g = 0; g < human::kGoalCount; ++g)
    {
        // The goal as its curves hold it, relative to the root. Multiplying by relativeRoot moves
        // it into the motion's frame, like the rest of the pose.
        const xform goal =
            X(float4(0.1f * float(g + 1), -0.8f, 0.05f, 0.0f), normalize(float4(0.1f, 0.0f, 0.2f * float(g), 1.0f)));
        ExpectXformNear(r.pose.m_GoalArray[g].m_X, Mul(relativeRoot, goal), kTolerance, "goal");
    }
    // Muscle 3 runs from 0 to 0.4 over 2 s, so at 1 s it is 0.2. The finger value is constant and
    // must arrive exactly.
    EXPECT_NEAR(r.pose.m_DoFArray[3], 0.2f, 1e-6f);
    EXPECT_EQ(r.pose.m_LeftHandPose.m_DoFArray[2], 0.3f);

    // The previous feet relative to the previous motion, with the scales they came with.
    const xform previousRelative = Unit(Mul(Inverse(previous), RootAt(0.5f)));
    // The feet came in relative to the previous root and go out relative to the previous motion,
    // so the previous root's place under its motion is applied from the left.
    ExpectXformNear(r.output.m_PrevLeftFootX, Mul(previousRelative, left), kTolerance, "left");
    ExpectXformNear(r.output.m_PrevRightFootX, Mul(previousRelative, right), kTolerance, "right");
    EXPECT_TRUE(SameBits(r.output.m_PrevLeftFootX.s, left.s));
    EXPECT_TRUE(SameBits(r.output.m_PrevRightFootX.s, right.s));

    // Read, never written.
    xform sampledPrevious;
    ClipMemory* cache = Cache(clip);
    // Samples the root again at 0.5 s with a fresh cache. Equal bits show that the record still
    // holds the raw sampled root, not one made relative to the motion.
    SampleClipRootX(sampledPrevious, clip, cache, 0.5f);
    EXPECT_TRUE(SameBits(r.output.m_PrevRootX, sampledPrevious));
    EXPECT_TRUE(SameBits(r.output.m_MotionStartX, X(float4(7.0f), quatIdentity())));
    EXPECT_TRUE(SameBits(r.output.m_MotionStopX, X(float4(8.0f), quatIdentity())));
    EXPECT_EQ(r.output.m_GravityWeight, 0.5f);
}

TEST_F(ClipHumanMotionFixture, LoopingDeltasCrossTheLoopThroughTheStartAndStopMotions)
{
    const xform start = MotionAt(0.0f);
    const xform stop = MotionAt(kClipStop);
    // Selects the expected product. A forward crossing goes from previous to stop and then from
    // start to current; a backward one goes from previous to start and then from stop to current.
    enum Kind { kPlain, kForwardAcrossEnd, kBackwardAcrossStart, kIdentity };
    // The x values are the places in the cycle after the offset is added and whole cycles are
    // removed. The expected motions are computed from them.
    struct Case
    {
        float previous, current, offset;
        float xPrevious, xCurrent;
        Kind kind;
    };
    // A difference of 0.8 within the cycle counts as a short step of 0.2 across the loop. A
    // difference of exactly half a cycle, in either direction, does not cross. In the offset case
    // 0.6 + 0.3 = 0.9 and 0.8 + 0.3 = 1.1, which wraps to 0.1, so the step crosses forwards.
    const Case cases[] = {
        {0.9f, 0.1f, 0.0f, 0.9f, 0.1f, kForwardAcrossEnd},
        {0.1f, 0.9f, 0.0f, 0.1f, 0.9f, kBackwardAcrossStart},
        {0.25f, 0.75f, 0.0f, 0.25f, 0.75f, kPlain},
        {0.75f, 0.25f, 0.0f, 0.75f, 0.25f, kPlain},
        {0.4f, 0.4f, 0.0f, 0.4f, 0.4f, kIdentity},
        // Whole cycles apart: the same place in the cycle.
        {0.25f, 2.25f, 0.0f, 0.25f, 0.25f, kIdentity},
        // The offset moves both times across the end.
        {0.6f, 0.8f, 0.3f, 0.9f, 0.1f, kForwardAcrossEnd},
        {1.2f, 1.3f, 0.0f, 0.2f, 0.3f, kPlain},
    };
    ClipMuscleConstant* clip = WalkingClip();
    clip->m_LoopTime = true;
    for (const Case& c : cases)
    {
        ClipSampleInput input = Times(c.previous, c.current);
        input.m_CycleOffset = c.offset;
        const Result r = Evaluate(clip, input);
        // Multiplying by kClipStop turns a place in the cycle into seconds, the unit MotionAt
        // takes.
        const xform previous = MotionAt(kClipStop * c.xPrevious);
        const xform current = MotionAt(kClipStop * c.xCurrent);
        xform expected = xformIdentity();
        if (c.kind == kPlain)
            expected = Mul(Inverse(previous), current);
        else if (c.kind == kForwardAcrossEnd)
            expected = Mul(Inverse(previous), Mul(stop, Mul(Inverse(start), current)));
        else if (c.kind == kBackwardAcrossStart)
            expected = Mul(Inverse(previous), Mul(start, Mul(Inverse(stop), current)));
        ExpectRigidNear(r.output.m_DX, expected, "delta");
        if (c.kind == kIdentity)
        {
            // Equal places must give the exact identity, not an inverse times itself with rounding
            // left over, which would let a paused clip drift.
            EXPECT_TRUE(SameBits(r.output.m_DX, xformIdentity())) << c.previous;
        }
        ExpectRigidNear(r.output.m_MotionX, current, "motion");
    }
}

TEST_F(ClipHumanMotionFixture, DeltasOfALoopingPlaybackAddUpToOneStrideACycle)
{
    // Covers both sources of the motion: its own curves, and the root curves run through the
    // clip's settings.
    for (bool motion : {true, false})
    {
        ClipMuscleConstant* clip = WalkingClip();
        clip->m_LoopTime = true;
        if (!motion)
        {
            // An index of -1 marks a value as having no curve. With all seven motion values
            // unmapped, the evaluation derives the motion from the root instead.
            for (int v = 0; v < 7; ++v)
                clip->m_IndexArray[kMuscleClipMotionFirst + v] = -1;
            // The root at the start and, through the delta pose, at the stop.
            clip->m_StartX = RootAt(0.0f);
            // Chosen so that start times the inverse of this delta is the root at the stop. The
            // clip stores no stop root, so a loop crossing has to recover it in this way.
            clip->m_DeltaPose.m_RootX = Mul(Inverse(RootAt(kClipStop)), RootAt(0.0f));
            // A non-zero offset and level show that the start and stop motions pass through the
            // same settings as the sampled ones. Otherwise every crossing would add an error.
            clip->m_OrientationOffsetY = 15.0f;
            clip->m_Level = 0.1f;
        }
        // Without motion curves the start motion comes from the start root and feet through the
        // same function the evaluation uses.
        const xform start = motion ? clip->m_MotionStartX
                                   : MotionXFromRootX(clip, clip->m_StartX, clip->m_LeftFootStartX,
                                         clip->m_RightFootStartX);
        xform stopRoot;
        // Stores the second argument times the inverse of the third in the first. That undoes the
        // delta, which leads from the stop pose back to the start pose.
        XformTimesInverse(stopRoot, clip->m_StartX, clip->m_DeltaPose.m_RootX);
        xform leftStop;
        xform rightStop;
        XformTimesInverse(leftStop, clip->m_LeftFootStartX, clip->m_DeltaPose.m_GoalArray[0].m_X);
        XformTimesInverse(rightStop, clip->m_RightFootStartX, clip->m_DeltaPose.m_GoalArray[1].m_X);
        const xform stop = motion ? clip->m_MotionStopX : MotionXFromRootX(clip, stopRoot, leftStop, rightStop);

        const float first = 0.1f;
        // Equal times are used just to read the motion at the starting place, 0.1 of the cycle.
        const xform at = Evaluate(clip, Times(first, first)).output.m_MotionX;
        xform total = xformIdentity();
        // Forty steps of 0.05 run from 0.1 to 2.1, two whole cycles. The place in the clip is the
        // same at both ends, and the loop is crossed twice.
        for (int i = 0; i < 40; ++i)
        {
            const Result r = Evaluate(clip, Times(first + 0.05f * float(i), first + 0.05f * float(i + 1)));
            // Each delta is relative to the motion before it, so it is multiplied on from the
            // right. Resetting the scale keeps rounding from building up there.
            total = Unit(Mul(total, r.output.m_DX));
        }
        // Two cycles: back at the same place in the clip, two strides on.
        const xform stride = Unit(Mul(stop, Inverse(start)));
        // The in-cycle steps cancel, leaving at to stop, start to stop, and start to at. Written
        // with stride = stop * inverse(start), that is inverse(at) * stride * stride * at.
        const xform expected = Unit(Mul(Inverse(at), Mul(stride, Mul(stride, at))));
        // Wider than kTolerance, because the rounding of forty evaluations and products adds up.
        ExpectLanesNear(total.t, expected.t, 1e-4f, motion ? "with motion curves" : "derived");
        EXPECT_LT(RotationDifference(total.q, expected.q), 1e-4f) << motion;
    }
}

TEST_F(ClipHumanMotionFixture, DeltasWithoutLoopingRunFromTheClampedPreviousTime)
{
    // The walking clip is used without loop time, so times are clamped to 0 .. 1 instead of
    // wrapped.
    ClipMuscleConstant* clip = WalkingClip();
    // Both beyond the stop: the delta is nothing, the motion the one at the stop.
    const Result clamped = Evaluate(clip, Times(1.3f, 1.2f));
    ExpectRigidNear(clamped.output.m_DX, xformIdentity(), "clamped delta");
    ExpectRigidNear(clamped.output.m_MotionX, MotionAt(kClipStop), "clamped motion");

    // Across the stop no loop crossing applies.
    const Result across = Evaluate(clip, Times(0.9f, 0.1f));
    // The same step from 0.9 to 0.1 would cross the end in a looping clip. Here it is a direct
    // move back from 1.8 s to 0.2 s.
    ExpectRigidNear(across.output.m_DX, Mul(Inverse(MotionAt(1.8f)), MotionAt(0.2f)), "backwards");

    // Reversed: 1 - x.
    ClipSampleInput reversed = Times(0.25f, 0.5f);
    reversed.m_Reverse = true;
    const Result back = Evaluate(clip, reversed);
    // The previous time 0.25 becomes 0.75, or 1.5 s, and the current 0.5 stays in the middle at 1
    // s. The delta therefore runs backwards through the clip.
    ExpectRigidNear(back.output.m_DX, Mul(Inverse(MotionAt(1.5f)), MotionAt(1.0f)), "reversed");
}

TEST_F(ClipHumanMotionFixture, EqualTimesGiveTheIdentityDeltaWhateverThePreviousRoot)
{
    // Has root curves but no motion curves, so the previous motion is derived from m_PrevRootX and
    // a changed previous root can reach the delta.
    MuscleClipBuilder builder;
    LinearX(builder, kMuscleClipRootFirst, X(float4(0.0f, 1.0f, 0.0f, 0.0f), quatIdentity()),
        X(float4(2.0f, 1.0f, 1.0f, 0.0f), float4(0.0f, 0.5f, 0.0f, 1.0f)));
    ClipMuscleConstant* clip = Build(builder);
    // A previous root unlike the root at that time.
    auto elsewhere = [](MotionOutput& o) { o.m_PrevRootX = X(float4(5.0f, 0.0f, 5.0f, 0.0f), AboutY(90.0f)); };
    for (bool loop : {false, true})
    {
        clip->m_LoopTime = loop;
        // The previous root is far from the current one, so a delta computed from it would be
        // large. Equal times must skip that computation in both loop modes.
        const Result r = Evaluate(clip, Times(0.4f, 0.4f), elsewhere);
        EXPECT_TRUE(SameBits(r.output.m_DX, xformIdentity())) << loop;
    }
    // Not so when the times as given differ, even where both clamp to the stop: the delta starts at
    // the previous root's motion.
    clip->m_LoopTime = false;
    const xform from = X(float4(5.0f, 0.0f, 5.0f, 0.0f), AboutY(90.0f));
    // In the second pair 1.3 and 1.2 both clamp to the stop, yet they differ as passed in, so the
    // delta is still computed from the previous root.
    for (const ClipSampleInput& input : {Times(0.4f, 0.6f), Times(1.3f, 1.2f)})
    {
        const Result r = Evaluate(clip, input, elsewhere);
        // The altered root has a heading but no tilt, and the clip applies no settings, so the
        // motion derived from it is that root itself.
        ExpectRigidNear(r.output.m_DX, Mul(Inverse(from), r.output.m_MotionX), "delta");
    }
}

TEST_F(ClipHumanMotionFixture, AClipWithoutRootOrMotionCurvesMovesByTheInverseOfThePreviousMotion)
{
    MuscleClipBuilder builder;
    // One muscle curve is enough to show that the curves are still evaluated when root and motion
    // have none.
    builder.Constant(kMuscleClipMuscleFirst + 7, 0.25f);
    ClipMuscleConstant* clip = Build(builder);
    const xform previousRoot = X(float4(1.0f, 0.5f, -2.0f, 0.0f), quatMul(AboutY(-60.0f), AboutZ(15.0f)));
    const Result r = Evaluate(clip, Times(0.2f, 0.5f), [&](MotionOutput& o) { o.m_PrevRootX = previousRoot; });
    // With neither root nor motion curves the current motion and the pose root are the exact
    // identity.
    EXPECT_TRUE(SameBits(r.output.m_MotionX, xformIdentity()));
    EXPECT_TRUE(SameBits(r.pose.m_RootX, xformIdentity()));
    // The roll of 15 degrees about z is inside the heading, so it drops out and -60 degrees about
    // y remains. The current motion is the identity, so the delta is just the inverse of this one.
    const xform previousMotion = X(float4(1.0f, 0.5f, -2.0f, 0.0f), AboutY(-60.0f));
    ExpectRigidNear(r.output.m_DX, Inverse(previousMotion), "delta");
    EXPECT_EQ(r.pose.m_DoFArray[7], 0.25f);
}

TEST_F(ClipHumanMotionFixture, ThePreviousRootsScaleChangesNothing)
{
    for (bool motion : {true, false})
    {
        ClipMuscleConstant* clip = WalkingClip();
        if (!motion)
        {
            for (int v = 0; v < 7; ++v)
                clip->m_IndexArray[kMuscleClipMotionFirst + v] = -1;
        }
        // Looping, the pose blend and the height from the feet are all switched on, so that the
        // previous root is used in several computations through which its scale could leak.
        clip->m_LoopTime = true;
        clip->m_LoopBlend = true;
        clip->m_HeightFromFeet = true;
        clip->m_DeltaPose.m_RootX = X(float4(0.1f, 0.2f, 0.3f, 0.0f), AboutY(20.0f));
        const Result plain = Evaluate(clip, Times(0.3f, 0.6f));
        const Result scaled = Evaluate(clip, Times(0.3f, 0.6f),
            [](MotionOutput& o) { o.m_PrevRootX.s = float4(2.0f, 0.5f, 3.0f, 1.0f); });
        // Compared bit for bit: the scale has to be dropped before any arithmetic, not cancelled
        // out afterwards.
        EXPECT_TRUE(SameBits(plain.output.m_DX, scaled.output.m_DX)) << motion;
        EXPECT_TRUE(SameBits(plain.output.m_PrevLeftFootX, scaled.output.m_PrevLeftFootX)) << motion;
        EXPECT_TRUE(SameBits(plain.output.m_PrevRightFootX, scaled.output.m_PrevRightFootX)) << motion;
        EXPECT_TRUE(SamePoseBits(plain.pose, scaled.pose)) << motion;
    }
}

TEST_F(ClipHumanMotionFixture, ResultScalesAreOneAndTheFeetAndGoalsKeepTheirOwn)
{
    for (bool blend : {false, true})
    {
        ClipMuscleConstant* clip = WalkingClip();
        clip->m_LoopTime = true;
        clip->m_LoopBlend = blend;
        // Scales other than one in the delta show how the blend weights them; the negative x lane
        // of the hand tests the sign as well.
        clip->m_DeltaPose.m_GoalArray[human::kLeftFootGoal].m_X.s = float4(4.0f, 4.0f, 4.0f, 1.0f);
        clip->m_DeltaPose.m_GoalArray[human::kLeftHandGoal].m_X.s = float4(-4.0f, 1.0f, 1.0f, 1.0f);
        // The incoming goal scales have no curves to replace them, so they must survive. The
        // root's scale of 9 must be replaced by one.
        human::HumanPose pose;
        for (int g = 0; g < human::kGoalCount; ++g)
            pose.m_GoalArray[g].m_X.s = float4(2.0f, 3.0f, 0.5f, 1.0f);
        pose.m_RootX.s = float4(9.0f);
        const float4 footScale(2.0f, 0.25f, 1.0f, 1.0f);
        const Result r = Evaluate(
            clip, Times(0.0f, 0.5f),
            [&](MotionOutput& o) {
                o.m_PrevLeftFootX.s = footScale;
                o.m_PrevRightFootX.s = footScale;
            },
            pose);
        EXPECT_TRUE(SameBits(r.output.m_DX.s, float4(1.0f))) << blend;
        EXPECT_TRUE(SameBits(r.output.m_MotionX.s, float4(1.0f))) << blend;
        EXPECT_TRUE(SameBits(r.pose.m_RootX.s, float4(1.0f))) << blend;
        // At x 0.5 the weighted scale of the delta's foot goal is 2, of its hand goal (-2, 1, 1, 1).
        const float4 leftFoot = blend ? float4(4.0f, 6.0f, 1.0f, 1.0f) : float4(2.0f, 3.0f, 0.5f, 1.0f);
        // The magnitude is raised to the weight and the sign is kept: 4 to the power 0.5 is 2, and
        // -4 gives -2. The foot goal's (2, 3, 0.5) becomes (4, 6, 1), while the hand goal changes
        // in x alone, to (-4, 3, 0.5).
        const float4 leftHand = blend ? float4(-4.0f, 3.0f, 0.5f, 1.0f) : float4(2.0f, 3.0f, 0.5f, 1.0f);
        ExpectLanesNear(r.pose.m_GoalArray[human::kLeftFootGoal].m_X.s, leftFoot, 1e-5f, "left foot goal");
        ExpectLanesNear(r.pose.m_GoalArray[human::kLeftHandGoal].m_X.s, leftHand, 1e-5f, "left hand goal");
        // The delta's scale for this goal was not changed, so the incoming scale is expected with
        // and without the blend.
        ExpectLanesNear(r.pose.m_GoalArray[human::kRightFootGoal].m_X.s, float4(2.0f, 3.0f, 0.5f, 1.0f), 1e-5f, "right foot");
        // The previous feet at x 0: the delta weighted by 0 has unit scale.
        ExpectLanesNear(r.output.m_PrevLeftFootX.s, footScale, 1e-6f, "previous left foot");
        ExpectLanesNear(r.output.m_PrevRightFootX.s, footScale, 1e-6f, "previous right foot");
    }
}

TEST_F(ClipHumanMotionFixture, MirroringOnceMirrorsThePoseAndDeltaAndSwapsTheFeet)
{
    ClipMuscleConstant* clip = WalkingClip();
    clip->m_LoopTime = true;
    // The step from 0.9 to 0.2 crosses the loop, so the mirrored delta is one composed through the
    // start and stop motions.
    const ClipSampleInput times = Times(0.9f, 0.2f);
    // The feet differ in position, rotation and scale, which makes a missing swap visible in each
    // part.
    auto feet = [](MotionOutput& o) {
        o.m_PrevLeftFootX = X(float4(0.2f, -0.8f, 0.1f, 0.0f), AboutX(10.0f), float4(2.0f));
        o.m_PrevRightFootX = X(float4(-0.25f, -0.7f, 0.0f, 0.0f), AboutZ(-20.0f), float4(3.0f));
    };
    const Result plain = Evaluate(clip, times, feet);

    struct Case
    {
        bool clipMirror, inputMirror, mirrored;
    };
    // Mirroring is the exclusive or of the clip's flag and the input's: either one alone mirrors,
    // both together cancel.
    const Case cases[] = {{true, false, true}, {false, true, true}, {true, true, false}};
    for (const Case& c : cases)
    {
        clip->m_Mirror = c.clipMirror;
        ClipSampleInput input = times;
        input.m_Mirror = c.inputMirror;
        const Result r = Evaluate(clip, input, feet);
        // The motion and the sampled previous root are reported unmirrored in every case;
        // mirroring affects the delta, the feet and the pose.
        EXPECT_TRUE(SameBits(r.output.m_MotionX, plain.output.m_MotionX));
        EXPECT_TRUE(SameBits(r.output.m_PrevRootX, plain.output.m_PrevRootX));
        if (!c.mirrored)
        {
            EXPECT_TRUE(SameBits(r.output.m_DX, plain.output.m_DX));
            EXPECT_TRUE(SameBits(r.output.m_PrevLeftFootX, plain.output.m_PrevLeftFootX));
            EXPECT_TRUE(SameBits(r.output.m_PrevRightFootX, plain.output.m_PrevRightFootX));
            EXPECT_TRUE(SamePoseBits(r.pose, plain.pose));
            continue;
        }
        // Mirroring across the plane x = 0 negates the x translation and the y and z lanes of the
        // rotation.
        const xform& d = plain.output.m_DX;
        EXPECT_TRUE(SameBits(r.output.m_DX,
            X(float4(-d.t.x, d.t.y, d.t.z, d.t.w), float4(d.q.x, -d.q.y, -d.q.z, d.q.w), d.s)));
        // Each previous foot is the other one, mirrored and turned half about y.
        auto swapped = [](const xform& f) {
            // The quaternion (0, 1, 0, 0) is the half turn about y, applied on the foot's own side
            // after the mirroring.
            return X(float4(-f.t.x, f.t.y, f.t.z, f.t.w),
                quatMul(float4(f.q.x, -f.q.y, -f.q.z, f.q.w), float4(0.0f, 1.0f, 0.0f, 0.0f)), f.s);
        };
        ExpectXformNear(r.output.m_PrevLeftFootX, swapped(plain.output.m_PrevRightFootX), 1e-6f, "left");
        ExpectXformNear(r.output.m_PrevRightFootX, swapped(plain.output.m_PrevLeftFootX), 1e-6f, "right");
        human::HumanPose mirrored = plain.pose;
        // The expected pose is the finished unmirrored pose put through the mirror, so mirroring
        // has to come after the pose is relative to the motion.
        human::HumanPoseMirror(&mirrored);
        EXPECT_TRUE(SamePoseBits(r.pose, mirrored));
    }
}

// ---- The loop pose blend ----

namespace
{
    // A looping clip whose stop pose differs from its start pose.
    void SetLoopDelta(ClipMuscleConstant* clip)
    {
        // Both flags are needed: the blend has no effect in a clip that does not loop.
        clip->m_LoopTime = true;
        clip->m_LoopBlend = true;
        human::HumanPose& delta = clip->m_DeltaPose;
        // Root and goal deltas are applied from the right and muscle deltas are added, each
        // weighted by the place in the cycle: nothing at 0, the whole delta at 1.
        delta.m_RootX = X(float4(0.1f, -0.2f, 0.3f, 0.0f), normalize(float4(0.05f, 0.1f, 0.0f, 1.0f)));
        for (int g = 0; g < human::kGoalCount; ++g)
            delta.m_GoalArray[g].m_X =
                X(float4(0.02f * float(g), 0.05f, -0.03f, 0.0f), AboutY(8.0f * float(g + 1)), float4(1.0f));
        // Muscle 3 has a curve in the walking clip and muscle 20 has none, so the delta must be
        // added in both cases.
        delta.m_DoFArray[3] = 0.5f;
        delta.m_DoFArray[20] = -0.4f;
        delta.m_LeftHandPose.m_DoFArray[2] = 0.2f;
        delta.m_RightHandPose.m_DoFArray[5] = -0.6f;
    }
}

TEST_F(ClipHumanMotionFixture, TheLoopBlendAddsTheWeightedDeltaPose)
{
    for (bool motion : {true, false})
    {
        ClipMuscleConstant* clip = WalkingClip();
        if (!motion)
        {
            for (int v = 0; v < 7; ++v)
                clip->m_IndexArray[kMuscleClipMotionFirst + v] = -1;
        }
        clip->m_StartX = RootAt(0.0f);
        SetLoopDelta(clip);
        const human::HumanPose& delta = clip->m_DeltaPose;

        // x is the place in the cycle and thus the expected blend weight, listed separately
        // because reversing changes it.
        struct Case
        {
            float current;
            bool reverse;
            float x;
        };
        // Reversed from 0 the cycle position is 1.
        const Case cases[] = {{0.0f, false, 0.0f}, {0.5f, false, 0.5f}, {0.0f, true, 1.0f}, {0.7f, false, 0.7f}};
        for (const Case& c : cases)
        {
            // Equal times are enough, since this test looks at the motion and the pose and not at
            // the delta.
            ClipSampleInput input = Times(c.current, c.current);
            input.m_Reverse = c.reverse;
            // Just the blend flag changes between the two runs, so the unblended result can serve
            // as the base for the expected one.
            clip->m_LoopBlend = false;
            const Result unblended = Evaluate(clip, input);
            clip->m_LoopBlend = true;
            const Result blended = Evaluate(clip, input);

            const xform current = blended.output.m_MotionX;
            EXPECT_TRUE(SameBits(current, unblended.output.m_MotionX));
            // Absolute root and goals, as filled from the values.
            const xform root = Mul(current, unblended.pose.m_RootX);
            const xform stopRoot = Mul(clip->m_StartX, Inverse(delta.m_RootX));
            const xform start = motion ? clip->m_MotionStartX
                                       : MotionXFromRootX(clip, clip->m_StartX, clip->m_LeftFootStartX,
                                             clip->m_RightFootStartX);
            xform leftStop;
            xform rightStop;
            XformTimesInverse(leftStop, clip->m_LeftFootStartX, delta.m_GoalArray[0].m_X);
            XformTimesInverse(rightStop, clip->m_RightFootStartX, delta.m_GoalArray[1].m_X);
            const xform stop = motion ? clip->m_MotionStopX : MotionXFromRootX(clip, stopRoot, leftStop, rightStop);
            // Takes the root relative to its motion at the stop and at the start, and forms the
            // change from the first to the second. Whatever part of the root's change the motion
            // already carries cancels out, so it is not applied twice.
            const xform rootDelta =
                Unit(Mul(Inverse(Unit(Mul(Inverse(stop), stopRoot))), Unit(Mul(Inverse(start), clip->m_StartX))));
            const xform blendedRoot = Mul(root, xformWeight(rootDelta, c.x));

            human::HumanPose expected = unblended.pose;
            expected.m_RootX = Unit(Mul(Inverse(current), blendedRoot));
            for (int g = 0; g < human::kGoalCount; ++g)
            {
                // Undoes the unblended root to get the goal as its curves hold it. The weighted
                // goal delta is applied there, and the blended root then carries the goal into the
                // motion's frame.
                const xform goal = Mul(Inverse(unblended.pose.m_RootX), unblended.pose.m_GoalArray[g].m_X);
                expected.m_GoalArray[g].m_X =
                    Mul(expected.m_RootX, Mul(goal, xformWeight(delta.m_GoalArray[g].m_X, c.x)));
            }
            // Muscles, like finger values below, are blended by plain addition: value plus x times
            // delta.
            for (int m = 0; m < human::kMuscleCount; ++m)
                expected.m_DoFArray[m] += c.x * delta.m_DoFArray[m];
            for (int k = 0; k < hand::kDoFCount; ++k)
            {
                expected.m_LeftHandPose.m_DoFArray[k] += c.x * delta.m_LeftHandPose.m_DoFArray[k];
                expected.m_RightHandPose.m_DoFArray[k] += c.x * delta.m_RightHandPose.m_DoFArray[k];
            }
            ExpectPosesNear(blended.pose, expected);
            // At weight 0 the blended pose must match the unblended one, whatever the delta holds.
            if (c.x == 0.0f)
                ExpectPosesNear(blended.pose, unblended.pose);
        }
    }
}

TEST_F(ClipHumanMotionFixture, AMuscleOfATenthWithAHalfDeltaIsPointThreeFiveHalfway)
{
    MuscleClipBuilder builder;
    builder.Constant(kMuscleClipMuscleFirst + 11, 0.1f);
    builder.Constant(kMuscleClipRightHandFirst + 4, 0.1f);
    ClipMuscleConstant* clip = Build(builder);
    clip->m_LoopTime = true;
    clip->m_LoopBlend = true;
    clip->m_DeltaPose.m_DoFArray[11] = 0.5f;
    clip->m_DeltaPose.m_RightHandPose.m_DoFArray[4] = 0.5f;
    const Result r = Evaluate(clip, Times(0.25f, 0.5f));
    // The base of 0.1 plus half of the delta 0.5 is 0.1 + 0.25 = 0.35, for the muscle and for the
    // finger value alike.
    EXPECT_NEAR(r.pose.m_DoFArray[11], 0.35f, 1e-7f);
    EXPECT_NEAR(r.pose.m_RightHandPose.m_DoFArray[4], 0.35f, 1e-7f);
}

TEST_F(ClipHumanMotionFixture, OnlyTheRootChangeTheMotionLeavesReachesTheRoot)
{
    // A root with a tilt under a heading-only start; the delta's root a pure translation.
    const xform root = X(float4(0.4f, 1.1f, 0.2f, 0.0f), quatMul(AboutY(25.0f), AboutX(-12.0f)));
    MuscleClipBuilder builder;
    ConstantX(builder, kMuscleClipRootFirst, root);
    ClipMuscleConstant* clip = Build(builder);
    // With a start that has a heading and no tilt, the delta's vertical 0.4 stays vertical when
    // the stop root is worked out from it.
    clip->m_StartX = X(float4(0.1f, 1.0f, -0.3f, 0.0f), AboutY(30.0f));
    clip->m_DeltaPose.m_RootX = X(float4(0.2f, 0.4f, 0.6f, 0.0f), quatIdentity());
    clip->m_LoopTime = true;

    struct Case
    {
        const char* name;
        bool loopY;
        float lift;
    };
    // Halfway, half of the delta's vertical 0.4 with the height blended; nothing without loop-blend flags.
    const Case cases[] = {{"loop y", true, 0.2f}, {"no flag", false, 0.0f}};
    for (const Case& c : cases)
    {
        clip->m_LoopBlendPositionY = c.loopY;
        clip->m_LoopBlend = false;
        const Result unblended = Evaluate(clip, Times(0.5f, 0.5f));
        clip->m_LoopBlend = true;
        const Result blended = Evaluate(clip, Times(0.5f, 0.5f));
        EXPECT_TRUE(SameBits(blended.output.m_MotionX, unblended.output.m_MotionX)) << c.name;
        const xform& before = unblended.pose.m_RootX;
        // The root delta is applied from the right, in the root's own frame, so the lift is turned
        // by the tilted root before it is added.
        const float4 lifted = before.t + quatRotate(before.q, float4(0.0f, c.lift, 0.0f, 0.0f));
        ExpectLanesNear(blended.pose.m_RootX.t, lifted, 1e-5f, c.name);
        ExpectRotationNear(blended.pose.m_RootX.q, before.q, c.name);
    }
}

TEST_F(ClipHumanMotionFixture, TheLoopBlendWeightsThePreviousRootAndFeetByThePreviousPosition)
{
    ClipMuscleConstant* clip = WalkingClip();
    clip->m_StartX = RootAt(0.0f);
    SetLoopDelta(clip);
    const xform left = X(float4(0.2f, -0.8f, 0.1f, 0.0f), AboutX(10.0f), float4(2.0f));
    const xform right = X(float4(-0.25f, -0.7f, 0.0f, 0.0f), AboutZ(-20.0f));
    // The previous time 0.3 is clip time 0.6 s and also the weight for the previous root and feet.
    // The current time 0.6 would be the wrong weight.
    const Result r = Evaluate(clip, Times(0.3f, 0.6f), [&](MotionOutput& o) {
        o.m_PrevLeftFootX = left;
        o.m_PrevRightFootX = right;
    });
    const human::HumanPose& delta = clip->m_DeltaPose;
    const xform stopRoot = Mul(clip->m_StartX, Inverse(delta.m_RootX));
    // The clip has motion curves, so the start and stop motions are the stored ones and need not
    // be derived from roots.
    const xform rootDelta = Unit(Mul(Inverse(Unit(Mul(Inverse(clip->m_MotionStopX), stopRoot))),
        Unit(Mul(Inverse(clip->m_MotionStartX), clip->m_StartX))));
    const xform previousRoot = RootAt(0.6f);
    const xform blendedRoot = Mul(previousRoot, xformWeight(rootDelta, 0.3f));
    const xform relative = Unit(Mul(Inverse(MotionAt(0.6f)), blendedRoot));
    // The foot gets its weighted goal delta first; then the blended previous root, relative to the
    // previous motion, moves it into that motion's frame.
    ExpectXformNear(r.output.m_PrevLeftFootX, Mul(relative, Mul(left, xformWeight(delta.m_GoalArray[0].m_X, 0.3f))),
        kTolerance, "left");
    ExpectXformNear(r.output.m_PrevRightFootX,
        Mul(relative, Mul(right, xformWeight(delta.m_GoalArray[1].m_X, 0.3f))), kTolerance, "right");
    // m_PrevRootX keeps the root sampled at the previous time.
    xform sampled;
    SampleClipRootX(sampled, clip, Cache(clip), 0.6f);
    EXPECT_TRUE(SameBits(r.output.m_PrevRootX, sampled));
}

TEST_F(ClipHumanMotionFixture, TheLoopBlendWithoutLoopTimeChangesNothing)
{
    ClipMuscleConstant* clip = WalkingClip();
    clip->m_StartX = RootAt(0.0f);
    SetLoopDelta(clip);
    for (bool loopTime : {false, true})
    {
        clip->m_LoopTime = loopTime;
        clip->m_LoopBlend = false;
        const Result off = Evaluate(clip, Times(0.3f, 0.6f));
        clip->m_LoopBlend = true;
        const Result on = Evaluate(clip, Times(0.3f, 0.6f));
        const bool same = SamePoseBits(off.pose, on.pose) && SameBits(off.output.m_DX, on.output.m_DX) &&
            SameBits(off.output.m_PrevLeftFootX, on.output.m_PrevLeftFootX);
        // Requires equality without loop time and a difference with it. The second half shows that
        // this delta does change a result, so the first is not true by accident.
        EXPECT_EQ(same, !loopTime);
    }
}

TEST_F(ClipHumanMotionFixture, EvaluationsAllocateNothing)
{
    ClipMuscleConstant* clip = WalkingClip();
    clip->m_LoopTime = true;
    clip->m_StartX = RootAt(0.0f);
    SetLoopDelta(clip);
    // The clip mirrors and the inputs alternate below, so mirrored and unmirrored evaluations both
    // run.
    clip->m_Mirror = true;
    ClipMuscleConstant* derived = WalkingClip();
    for (int v = 0; v < 7; ++v)
        derived->m_IndexArray[kMuscleClipMotionFirst + v] = -1;
    SetLoopDelta(derived);
    derived->m_HeightFromFeet = true;

    // Caches and the value buffer allocate when created, so they are made before the recording
    // starts.
    ClipMemory* cache = Cache(clip);
    ClipMemory* derivedCache = Cache(derived);
    // One buffer serves both clips, because WalkingClip builds them with the same curves.
    ClipOutput* values = Buffer(clip);
    MotionOutput output;
    human::HumanPose pose;

    // Every label the runtime or the library could ask; operator new's label last, since the route
    // keeps its list through it.
    AllocatorTest::RecordingAllocator recorder(GetMemoryManager().GetAllocator(kMemDefault), SIZE_MAX);
    {
        AllocatorTest::LabelRoute route({kMemAnimation, kMemDefault, kMemMallocFree, kMemNewDelete}, &recorder);
        // A thousand steps of 0.013 cover 13 cycles, with many loop crossings. The i & 1 and i % 3
        // patterns combine both mirror states with both clips.
        for (int i = 0; i < 1000; ++i)
        {
            ClipSampleInput input = Times(0.013f * float(i), 0.013f * float(i + 1));
            input.m_Mirror = (i & 1) != 0;
            const bool own = (i % 3) != 0;
            const ClipMuscleConstant* c = own ? clip : derived;
            ClipMemory* m = own ? cache : derivedCache;
            // Clip time in seconds, 2 * 0.013 per step. The largest value is 0.026 * 76 = 1.976,
            // which stays inside the clip.
            const ClipInput at{0.026f * float(i % 77)};
            EvaluateClip(c->m_Clip.Get(), &at, m, values);
            EvaluateClipHumanMotion(c, &input, values->m_Values, &output, &pose, m);
        }
        // Checked before the two deliberate allocations below, so any entry at this point would
        // come from the evaluations.
        EXPECT_TRUE(recorder.Alignments().empty());
        // The route sees what is asked. The new expression's result goes through a volatile, so an
        // optimising build cannot leave the pair out.
        FreeMemory(AllocateMemory(8, kMemAnimation), kMemAnimation);
        int* volatile allocated = new int(1);
        delete allocated;
    }
    // One entry from AllocateMemory and one from the new expression. Had the route not been in
    // effect, the empty list above would prove nothing.
    EXPECT_EQ(recorder.Alignments().size(), 2u);
}
