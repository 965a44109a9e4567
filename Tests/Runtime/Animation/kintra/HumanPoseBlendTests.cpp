/*
 * Checks mirroring, composing, weighting, blending and layering of whole HumanPose values.
 * MakePose turns a seed into a pose whose parts differ from each other, so that a mixed-up index
 * shows, and TransformOf lets one loop cover the goals and the root. Results are compared bit for
 * bit where values are only moved or the same arithmetic can be repeated, and with a tolerance
 * where rounding may differ. Several tests keep a copy of the output pose from before the call,
 * because look-at, goal weights and grab fields are expected to survive most of these operations.
 */
#include "Runtime/Animation/kintra/HumanPoseBlend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace kintra;
using namespace kintra::human;
using kintra::hand::HandPose;

namespace
{
    // Stricter than comparing values: 0 and -0 count as different, and the unused w components
    // have to match too.
    bool SameBits(const float4& a, const float4& b) { return std::memcmp(&a, &b, sizeof(float4)) == 0; }
    bool SameBits(const xform& a, const xform& b) { return std::memcmp(&a, &b, sizeof(xform)) == 0; }

    void ExpectNear(const float4& actual, const float4& expected, float tolerance, const char* what)
    {
        EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
        EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
        EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
        EXPECT_NEAR(actual.w, expected.w, tolerance) << what;
    }

    // Indices below kGoalCount give the goals and kGoalCount itself gives the root, which is why
    // the loops run to i <= kGoalCount. It needs a mutable pose, so const operands are cast by
    // callers that only read the result.
    xform& TransformOf(HumanPose& pose, int i) { return i < kGoalCount ? pose.m_GoalArray[i].m_X : pose.m_RootX; }

    // Distinct transforms (unit or given scales), muscles and fingers; look-at, weights and grab set.
    HumanPose MakePose(float seed, bool unitScale = true)
    {
        HumanPose pose;
        for (int i = 0; i <= kGoalCount; ++i)
        {
            // Each transform gets its own v, for example 0.4, 0.77 and 1.14 for the first three
            // with seed 0.4.
            const float v = seed + 0.37f * float(i);
            // The raw w is 0.9 throughout, so every rotation starts in the identity's hemisphere.
            // The non-unit scale has a negative z, which brings the sign rules of weighting and
            // layering into play.
            TransformOf(pose, i) = xform{float4(v, -0.5f * v, 0.25f + v, 0.0f),
                normalize(float4(0.2f * v, 0.1f - 0.05f * v, 0.3f, 0.9f)),
                unitScale ? float4(1.0f) : float4(1.0f + 0.1f * v, 2.0f, -0.5f, 1.0f)};
        }
        pose.m_LookAtPosition = float4(seed, 2.0f, 3.0f, 4.0f);
        pose.m_LookAtWeight = float4(0.5f, 0.25f, seed, 1.0f);
        for (int k = 0; k < kGoalCount; ++k)
        {
            pose.m_GoalArray[k].m_WeightT = 0.1f * float(k + 1);
            pose.m_GoalArray[k].m_WeightR = 0.2f * float(k + 1);
        }
        for (int i = 0; i < kMuscleCount; ++i)
            pose.m_DoFArray[i] = seed + 0.01f * float(i + 1);
        for (int i = 0; i < hand::kDoFCount; ++i)
        {
            pose.m_LeftHandPose.m_DoFArray[i] = seed - 0.02f * float(i + 1);
            pose.m_RightHandPose.m_DoFArray[i] = seed + 0.03f * float(i + 1);
        }
        // A different grab field is set on each hand, so an operation that swapped the hands
        // whole, instead of their fingers alone, would be caught.
        pose.m_LeftHandPose.m_Grab = seed + 7.0f;
        pose.m_RightHandPose.m_GrabX.t = float4(seed);
        return pose;
    }

    // Look-at, goal weights and the hands' grab fields as the destination held them.
    void ExpectUntouchedExtras(const HumanPose& actual, const HumanPose& before)
    {
        EXPECT_TRUE(SameBits(actual.m_LookAtPosition, before.m_LookAtPosition));
        EXPECT_TRUE(SameBits(actual.m_LookAtWeight, before.m_LookAtWeight));
        for (int k = 0; k < kGoalCount; ++k)
        {
            EXPECT_EQ(actual.m_GoalArray[k].m_WeightT, before.m_GoalArray[k].m_WeightT);
            EXPECT_EQ(actual.m_GoalArray[k].m_WeightR, before.m_GoalArray[k].m_WeightR);
        }
        EXPECT_EQ(actual.m_LeftHandPose.m_Grab, before.m_LeftHandPose.m_Grab);
        EXPECT_TRUE(SameBits(actual.m_RightHandPose.m_GrabX, before.m_RightHandPose.m_GrabX));
    }

    HumanPoseMask FullMask()
    {
        HumanPoseMask mask;
        HumanPoseMaskSetAll(&mask);
        return mask;
    }
}

TEST(KintraHumanPoseMirror, ExchangesSidesValueByValue)
{
    HumanPose pose = MakePose(0.4f);
    const HumanPose before = pose;
    HumanPoseMirror(&pose);

    // Among the first 18 muscles these change sign under mirroring; the others keep their value,
    // since they act alike on both sides.
    const int negated[] = {1, 2, 4, 5, 7, 8, 10, 11, 13, 15, 17};
    for (int i = 0; i < 18; ++i)
    {
        const bool flips = std::find(std::begin(negated), std::end(negated), i) != std::end(negated);
        EXPECT_EQ(pose.m_DoFArray[i], flips ? -before.m_DoFArray[i] : before.m_DoFArray[i]) << i;
    }
    // Muscles 18 to 25 trade places with 26 to 33 without a change of sign, and below 34 to 42 do
    // the same with 43 to 51.
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(pose.m_DoFArray[18 + i], before.m_DoFArray[26 + i]);
        EXPECT_EQ(pose.m_DoFArray[26 + i], before.m_DoFArray[18 + i]);
    }
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ(pose.m_DoFArray[34 + i], before.m_DoFArray[43 + i]);
        EXPECT_EQ(pose.m_DoFArray[43 + i], before.m_DoFArray[34 + i]);
    }
    // Each hand is compared with the other hand's old fingers, so overwriting one side before it
    // has been read would fail here.
    EXPECT_EQ(std::memcmp(pose.m_LeftHandPose.m_DoFArray, before.m_RightHandPose.m_DoFArray, 20 * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(pose.m_RightHandPose.m_DoFArray, before.m_LeftHandPose.m_DoFArray, 20 * sizeof(float)), 0);

    // Goal 0 takes goal 1's transform, mirrored and turned by (0, 1, 0, 0); goal 2 by (0, 0, 1, 0).
    const int from[kGoalCount] = {1, 0, 3, 2};
    for (int k = 0; k < kGoalCount; ++k)
    {
        const xform& source = before.m_GoalArray[from[k]].m_X;
        const xform& mirrored = pose.m_GoalArray[k].m_X;
        EXPECT_EQ(mirrored.t.x, -source.t.x) << k;
        EXPECT_EQ(mirrored.t.y, source.t.y) << k;
        EXPECT_EQ(mirrored.t.z, source.t.z) << k;
        const float4 turn = k < 2 ? float4(0.0f, 1.0f, 0.0f, 0.0f) : float4(0.0f, 0.0f, 1.0f, 0.0f);
        // Mirroring across the plane x = 0 negates the translation's x and the quaternion's y and
        // z. The turn then multiplies on the right, in the goal's own frame, and the product is
        // normalised.
        const float4 expected = normalize(quatMul(float4(source.q.x, -source.q.y, -source.q.z, source.q.w), turn));
        EXPECT_TRUE(SameBits(mirrored.q, expected)) << k;
        EXPECT_TRUE(SameBits(mirrored.s, source.s)) << k;
    }
    // Goal 0 from goal 1 written out: (x, -y, -z, w) (0, 1, 0, 0) = (z, w, x, y).
    const float4 q1 = before.m_GoalArray[1].m_X.q;
    ExpectNear(pose.m_GoalArray[0].m_X.q, float4(q1.z, q1.w, q1.x, q1.y), 2e-7f, "goal 0");

    // The root: no renormalisation.
    const xform& root = before.m_RootX;
    // Only signs change on the root, so its bits can be predicted exactly; normalising could
    // disturb the last digit.
    EXPECT_TRUE(SameBits(pose.m_RootX.q, float4(root.q.x, -root.q.y, -root.q.z, root.q.w)));
    EXPECT_EQ(pose.m_RootX.t.x, -root.t.x);
    ExpectUntouchedExtras(pose, before);
}

TEST(KintraHumanPoseMirror, TwiceRestoresThePose)
{
    HumanPose pose = MakePose(-0.7f, false);
    const HumanPose before = pose;
    HumanPoseMirror(&pose);
    HumanPoseMirror(&pose);
    EXPECT_EQ(std::memcmp(pose.m_DoFArray, before.m_DoFArray, sizeof(pose.m_DoFArray)), 0);
    EXPECT_EQ(std::memcmp(pose.m_LeftHandPose.m_DoFArray, before.m_LeftHandPose.m_DoFArray, 20 * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(pose.m_RightHandPose.m_DoFArray, before.m_RightHandPose.m_DoFArray, 20 * sizeof(float)), 0);
    EXPECT_TRUE(SameBits(pose.m_RootX, before.m_RootX));
    for (int k = 0; k < kGoalCount; ++k)
    {
        EXPECT_TRUE(SameBits(pose.m_GoalArray[k].m_X.t, before.m_GoalArray[k].m_X.t)) << k;
        EXPECT_TRUE(SameBits(pose.m_GoalArray[k].m_X.s, before.m_GoalArray[k].m_X.s)) << k;
        // The turn applied twice is a half turn: the same rotation up to the sign.
        const float4 q = pose.m_GoalArray[k].m_X.q;
        const float4 e = before.m_GoalArray[k].m_X.q;
        // The absolute value accepts q and -q, which are the same rotation. The goals are
        // normalised in each pass, so they are held to a tolerance while the root above must
        // return bit for bit.
        EXPECT_NEAR(std::fabs(dot(q, e)), 1.0f, 1e-6f) << k;
    }
}

TEST(KintraHumanPoseArithmetic, DifferenceUndoesCompose)
{
    const HumanPose a = MakePose(0.3f);
    const HumanPose b = MakePose(-0.9f);
    // The output starts as a third, distant pose, so a field that was not written would hold
    // values unlike the sum of a and b.
    HumanPose composed = MakePose(5.0f);
    const HumanPose extras = composed;
    HumanPoseCompose(&composed, &a, &b);
    ExpectUntouchedExtras(composed, extras);
    for (int i = 0; i < kMuscleCount; ++i)
        EXPECT_EQ(composed.m_DoFArray[i], a.m_DoFArray[i] + b.m_DoFArray[i]);
    EXPECT_TRUE(SameBits(composed.m_RootX, xformMul(a.m_RootX, b.m_RootX)));

    HumanPose difference = composed;
    // Composing multiplies b onto the right of a, so taking a away on the left gives b back. The
    // order of the last two arguments therefore matters.
    HumanPoseDifference(&difference, &composed, &a);
    for (int i = 0; i <= kGoalCount; ++i)
    {
        const xform& d = TransformOf(difference, i);
        const xform& e = TransformOf(const_cast<HumanPose&>(b), i);
        ExpectNear(d.t, e.t, 1e-5f, "t");
        ExpectNear(d.q, e.q, 1e-6f, "q");
        // Both operands have unit scale, so the scale of the difference is exactly 1, with no
        // rounding to allow for.
        EXPECT_TRUE(SameBits(d.s, float4(1.0f)));
    }
    for (int i = 0; i < kMuscleCount; ++i)
        EXPECT_NEAR(difference.m_DoFArray[i], b.m_DoFArray[i], 1e-6f);
    for (int i = 0; i < hand::kDoFCount; ++i)
    {
        EXPECT_NEAR(difference.m_LeftHandPose.m_DoFArray[i], b.m_LeftHandPose.m_DoFArray[i], 1e-6f);
        EXPECT_NEAR(difference.m_RightHandPose.m_DoFArray[i], b.m_RightHandPose.m_DoFArray[i], 1e-6f);
    }

    // In place: the output may be the first operand.
    HumanPose inPlace = a;
    // With the output as the first operand, each value must be read before it is overwritten. The
    // bits must match those of the call with separate poses.
    HumanPoseCompose(&inPlace, &inPlace, &b);
    EXPECT_EQ(std::memcmp(&inPlace.m_RootX, &composed.m_RootX, sizeof(xform)), 0);
    EXPECT_EQ(std::memcmp(inPlace.m_DoFArray, composed.m_DoFArray, sizeof(inPlace.m_DoFArray)), 0);
}

TEST(KintraHumanPoseArithmetic, WeightKeepsScaleSigns)
{
    HumanPose pose = MakePose(0.2f);
    // One zero, one negative and one positive scale, because weighting raises the magnitude to a
    // power and puts the sign back.
    pose.m_RootX.s = float4(0.0f, -4.0f, 9.0f, 1.0f);
    const HumanPose before = pose;

    HumanPose half = pose;
    HumanPoseWeight(&half, &pose, 0.5f);
    EXPECT_EQ(half.m_RootX.s.x, 0.0f);
    // The magnitude is raised to the weight: -4 gives -(4^0.5) = -2 and 9 gives 3, while a zero
    // scale stays zero.
    EXPECT_FLOAT_EQ(half.m_RootX.s.y, -2.0f);
    EXPECT_FLOAT_EQ(half.m_RootX.s.z, 3.0f);
    EXPECT_EQ(half.m_RootX.t.x, 0.5f * pose.m_RootX.t.x);
    EXPECT_TRUE(SameBits(half.m_RootX.q, quatWeight(pose.m_RootX.q, 0.5f)));
    EXPECT_EQ(half.m_DoFArray[10], 0.5f * pose.m_DoFArray[10]);
    EXPECT_EQ(half.m_RightHandPose.m_DoFArray[3], 0.5f * pose.m_RightHandPose.m_DoFArray[3]);
    ExpectUntouchedExtras(half, before);

    HumanPose none = pose;
    HumanPoseWeight(&none, &pose, 0.0f);
    // At weight zero every magnitude becomes 1: the zero scale turns into 1, and the negative one
    // into -1, so a reflection is not lost.
    EXPECT_EQ(none.m_RootX.s.x, 1.0f);
    EXPECT_EQ(none.m_RootX.s.y, -1.0f);
    ExpectNear(none.m_RootX.q, quatIdentity(), 1e-7f, "q");
    EXPECT_EQ(none.m_DoFArray[10], 0.0f);
}

TEST(KintraHumanPoseBlend, EmptyBlendIsTheIdentity)
{
    HumanPose output = MakePose(1.5f, false);
    const HumanPose before = output;
    // With a count of zero the pose and weight arrays may be null and must not be read. The output
    // was filled with other values first, so clearing it is visible.
    HumanPoseBlend(&output, nullptr, nullptr, 0);
    for (int i = 0; i <= kGoalCount; ++i)
        EXPECT_TRUE(SameBits(TransformOf(output, i), xformIdentity())) << i;
    for (float value : output.m_DoFArray)
        EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(output.m_LeftHandPose.m_DoFArray[0], 0.0f);
    ExpectUntouchedExtras(output, before);
}

TEST(KintraHumanPoseBlend, OnePoseAtHalfWeight)
{
    HumanPose pose = MakePose(0.6f, false);
    // Perfect squares with one negative, so the results at half weight are easy to read: 2, -3 and
    // 0.5.
    pose.m_RootX.s = float4(4.0f, -9.0f, 0.25f, 1.0f);
    const HumanPose* poses[] = {&pose};
    const float weights[] = {0.5f};
    HumanPose output;
    HumanPoseBlend(&output, poses, weights, 1);
    for (int i = 0; i <= kGoalCount; ++i)
    {
        const xform& x = TransformOf(pose, i);
        const xform& o = TransformOf(output, i);
        EXPECT_TRUE(SameBits(o.t, 0.5f * x.t)) << i;
        // The weight missing from 1 goes to the identity quaternion before normalising: half of
        // the rotation plus (0, 0, 0, 0.5).
        EXPECT_TRUE(SameBits(o.q, normalize(0.5f * x.q + float4(0.0f, 0.0f, 0.0f, 0.5f)))) << i;
        // Scales blend by powers, so weight 0.5 is the square root of the magnitude with the old
        // sign restored.
        ExpectNear(o.s, sgn(x.s) * float4(std::sqrt(std::fabs(x.s.x)), std::sqrt(std::fabs(x.s.y)),
            std::sqrt(std::fabs(x.s.z)), std::sqrt(std::fabs(x.s.w))), 1e-6f, "s");
    }
    EXPECT_FLOAT_EQ(output.m_RootX.s.y, -3.0f);
    EXPECT_EQ(output.m_DoFArray[7], 0.5f * pose.m_DoFArray[7]);
    EXPECT_EQ(output.m_RightHandPose.m_DoFArray[7], 0.5f * pose.m_RightHandPose.m_DoFArray[7]);
}

TEST(KintraHumanPoseBlend, IdentityTakesTheMissingWeightUpToOne)
{
    const HumanPose pose = MakePose(0.9f);
    const HumanPose* poses[] = {&pose};
    for (float weight : {-0.5f, 0.3f, 1.0f, 1.5f})
    {
        const float weights[] = {weight};
        HumanPose output;
        HumanPoseBlend(&output, poses, weights, 1);
        // The identity's share is clamped but the pose's weight is not. For weights -0.5, 0.3, 1
        // and 1.5 the share is 1, 0.7, 0 and 0, so beyond 1 normalising simply gives the pose's
        // rotation back.
        const float rest = weight < 0.0f ? 1.0f : (weight > 1.0f ? 0.0f : 1.0f - weight);
        EXPECT_TRUE(SameBits(output.m_RootX.q, normalize(weight * pose.m_RootX.q + float4(0.0f, 0.0f, 0.0f, rest))))
            << weight;
    }
}

TEST(KintraHumanPoseBlend, OppositeHemispheresAreFlipped)
{
    HumanPose a = MakePose(0.1f);
    HumanPose b = a;
    for (int i = 0; i <= kGoalCount; ++i)
        TransformOf(b, i).q = -TransformOf(a, i).q;
    const HumanPose* poses[] = {&a, &b};
    const float weights[] = {0.5f, 0.5f};
    HumanPose output;
    HumanPoseBlend(&output, poses, weights, 2);
    for (int i = 0; i <= kGoalCount; ++i)
        ExpectNear(TransformOf(output, i).q, TransformOf(a, i).q, 1e-6f, "q");
    EXPECT_NEAR(output.m_DoFArray[3], a.m_DoFArray[3], 1e-6f);

    // The output may be one of the poses.
    HumanPose* first = &a;
    // The separate result is saved before a is overwritten. As a is also the first input, the
    // blend must not write parts of it that it still has to read.
    const HumanPose expected = output;
    HumanPoseBlend(first, poses, weights, 2);
    EXPECT_TRUE(SameBits(a.m_RootX, expected.m_RootX));
}

TEST(KintraHumanPoseLayers, OverrideLayer)
{
    const HumanPose source = MakePose(0.8f, false);
    const HumanPose destination = MakePose(-0.3f, false);
    const HumanPoseMask full = FullMask();

    HumanPose layered = destination;
    HumanPose copied = destination;
    HumanPoseOverrideLayer(&layered, &source, 1.0f, &full);
    HumanPoseCopy(&copied, &source, false);
    // Both poses start from the same destination, so comparing the whole struct also covers fields
    // that neither call writes. Full weight with a full mask must equal a plain copy.
    EXPECT_EQ(std::memcmp(&layered, &copied, sizeof(HumanPose)), 0);

    HumanPoseMask muscle19;
    // Bit 0 of the mask is the root and the muscles follow it, so muscle i sits at bit i + 1 and
    // muscle 19 at bit 20.
    muscle19.word0 = 1u << 20;
    HumanPose one = destination;
    HumanPoseOverrideLayer(&one, &source, 0.7f, &muscle19);
    for (int i = 0; i < kMuscleCount; ++i)
    {
        if (i == 19)
        {
            // Compared exactly, so the expected sum has to use the same form as the layer:
            // destination times 0.3 plus source times 0.7. Writing it as d + 0.7 * (s - d) could
            // change the last bit.
            EXPECT_EQ(one.m_DoFArray[i], 0.3f * destination.m_DoFArray[i] + source.m_DoFArray[i] * 0.7f);
        }
        else
        {
            EXPECT_EQ(one.m_DoFArray[i], destination.m_DoFArray[i]) << i;
        }
    }
    // Relies on m_RootX being the first member: the bytes counted by the offset of m_DoFArray are
    // then everything ahead of the muscles. Moving members around would make this check cover
    // something else.
    EXPECT_EQ(std::memcmp(&one.m_RootX, &destination.m_RootX, offsetof(HumanPose, m_DoFArray)), 0);

    for (float weight : {0.0f, -0.5f})
    {
        HumanPose unchanged = destination;
        // A weight of zero or below must leave the pose alone entirely, without even normalising
        // its rotations.
        HumanPoseOverrideLayer(&unchanged, &source, weight, &full);
        EXPECT_EQ(std::memcmp(&unchanged, &destination, sizeof(HumanPose)), 0) << weight;
    }

    // Between: translations along the way, scales by powers with the nearer sign.
    HumanPose root = destination;
    HumanPoseMask rootOnly;
    rootOnly.word0 = 1u;
    HumanPoseOverrideLayer(&root, &source, 0.25f, &rootOnly);
    const xform& d = destination.m_RootX;
    const xform& s = source.m_RootX;
    ExpectNear(root.m_RootX.t, d.t + 0.25f * (s.t - d.t), 1e-6f, "t");
    // The scale is a weighted product of magnitudes, |d|^0.75 times |s|^0.25, not a straight mix
    // like the translation.
    EXPECT_NEAR(root.m_RootX.s.x, std::pow(std::fabs(d.s.x), 0.75f) * std::pow(std::fabs(s.s.x), 0.25f), 1e-5f);
    // Both poses have a z scale of -0.5, so the result must stay negative although only magnitudes
    // go into the powers.
    EXPECT_LT(root.m_RootX.s.z, 0.0f);
    // A source rotation on the far hemisphere is turned toward the destination's first.
    HumanPose near = destination;
    HumanPose far = destination;
    HumanPose flipped = source;
    flipped.m_RootX.q = -source.m_RootX.q;
    HumanPoseOverrideLayer(&near, &source, 0.25f, &rootOnly);
    HumanPoseOverrideLayer(&far, &flipped, 0.25f, &rootOnly);
    // The source and its negated quaternion describe one rotation, so the layer must give
    // identical bits for both.
    EXPECT_TRUE(SameBits(near.m_RootX.q, far.m_RootX.q));
    // Scale signs from the destination up to half way, from the source beyond it.
    for (float weight : {0.25f, 0.5f, 0.75f})
    {
        HumanPose signs = destination;
        HumanPose positive = source;
        // The destination's z scale is -0.5 and this one is 4, so the two disagree in sign and the
        // result shows whose sign was taken.
        positive.m_RootX.s = float4(2.0f, 2.0f, 4.0f, 1.0f);
        HumanPoseOverrideLayer(&signs, &positive, weight, &rootOnly);
        EXPECT_EQ(std::signbit(signs.m_RootX.s.z), weight <= 0.5f) << weight;
        // The magnitude does not depend on the sign switch: about 0.84 at weight 0.25, 1.41 at 0.5
        // and 2.38 at 0.75.
        EXPECT_NEAR(std::fabs(signs.m_RootX.s.z), std::pow(0.5f, 1.0f - weight) * std::pow(4.0f, weight), 1e-5f);
    }
    EXPECT_NEAR(dot(root.m_RootX.q, root.m_RootX.q), 1.0f, 1e-6f);
    EXPECT_TRUE(SameBits(root.m_GoalArray[0].m_X, destination.m_GoalArray[0].m_X));
    EXPECT_EQ(root.m_DoFArray[0], destination.m_DoFArray[0]);
}

TEST(KintraHumanPoseLayers, AdditiveLayer)
{
    const HumanPose destination = MakePose(0.45f, false);
    const HumanPoseMask full = FullMask();
    // A default-constructed pose serves as the identity; adding it changes nothing at any weight,
    // even beyond 1.
    const HumanPose identity;
    for (float weight : {0.3f, 1.0f, 2.5f})
    {
        HumanPose added = destination;
        HumanPoseAdditiveLayer(&added, &identity, weight, &full);
        // Everything but the rotations, which are renormalised, keeps its bits.
        for (int i = 0; i <= kGoalCount; ++i)
        {
            const xform& a = TransformOf(added, i);
            const xform& d = TransformOf(const_cast<HumanPose&>(destination), i);
            EXPECT_TRUE(SameBits(a.t, d.t)) << weight;
            EXPECT_TRUE(SameBits(a.s, d.s)) << weight;
            ExpectNear(a.q, d.q, 3e-7f, "q");
        }
        EXPECT_EQ(std::memcmp(added.m_DoFArray, destination.m_DoFArray, sizeof(added.m_DoFArray)), 0) << weight;
        // One comparison spans both hands, which works because the right hand's member directly
        // follows the left's.
        EXPECT_EQ(std::memcmp(&added.m_LeftHandPose, &destination.m_LeftHandPose, 2 * sizeof(HandPose)), 0) << weight;
        ExpectUntouchedExtras(added, destination);
    }

    const HumanPose source = MakePose(-0.2f);
    HumanPose added = destination;
    HumanPoseMask some;
    // Bits 0 and 5 select the root and muscle 4; muscle 5, at bit 6, must stay as it was.
    some.word0 = 1u | (1u << 5);
    // The second word starts at bit 32, so bit 57 is its bit 25. It reaches finger value 2 of the
    // left hand, and the right hand's must not change.
    some.word1 = 1u << (57 - 32);
    HumanPoseAdditiveLayer(&added, &source, 0.5f, &some);
    // The weighted source multiplies on the right of the destination, so it adds motion within the
    // destination's frame; swapping the factors would give another transform.
    EXPECT_TRUE(SameBits(added.m_RootX, xformMul(destination.m_RootX, xformWeight(source.m_RootX, 0.5f))));
    EXPECT_EQ(added.m_DoFArray[4], destination.m_DoFArray[4] + source.m_DoFArray[4] * 0.5f);
    EXPECT_EQ(added.m_DoFArray[5], destination.m_DoFArray[5]);
    EXPECT_EQ(added.m_LeftHandPose.m_DoFArray[2],
        destination.m_LeftHandPose.m_DoFArray[2] + source.m_LeftHandPose.m_DoFArray[2] * 0.5f);
    EXPECT_EQ(added.m_RightHandPose.m_DoFArray[2], destination.m_RightHandPose.m_DoFArray[2]);
    EXPECT_TRUE(SameBits(added.m_GoalArray[1].m_X, destination.m_GoalArray[1].m_X));

    HumanPose unchanged = destination;
    // At weight zero even the rotations keep their bits, unlike the identity layer above, where
    // they are normalised again.
    HumanPoseAdditiveLayer(&unchanged, &source, 0.0f, &full);
    EXPECT_EQ(std::memcmp(&unchanged, &destination, sizeof(HumanPose)), 0);
}
