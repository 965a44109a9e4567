/*
 * Checks the tables and plain data behind a human: names, default description, muscle and goal
 * tables, and the memory layout, mask, reset and copies of a HumanPose. The pose tests fill poses
 * with recognisable values, run one operation and then look at two groups of fields: those it
 * should write, and those that reset and both copies leave alone. The second group is the look-at
 * data, the goal weights and the hands' grab settings, and a shared helper checks it. Most
 * comparisons are exact, because these operations move or clear values instead of computing them.
 */
#include "Runtime/Animation/kintra/Human.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Animation/kintra/Hand.h"
#include "Tests/Runtime/Animation/kintra/KintraTestSupport.h"

using namespace kintra;
using namespace kintra::human;
using kintra::hand::HandPose;

namespace
{
    // Compares bytes, so there is no tolerance, and 0 and -0 count as different.
    bool SameBits(const xform& a, const xform& b) { return std::memcmp(&a, &b, sizeof(xform)) == 0; }
    bool IsIdentity(const xform& x) { return SameBits(x, xformIdentity()); }

    xform Marker(float v)
    {
        // Marker(0.5) has the translation (0.5, 1.5, 2.5, 0) and the scale 3.5. The rotation is
        // normalised, so it stays a valid quaternion for any v.
        return xform{float4(v, v + 1.0f, v + 2.0f, 0.0f), normalize(float4(v, 0.5f, -0.25f, 1.0f)), float4(v + 3.0f)};
    }

    // Every field set to a value of its own.
    HumanPose MarkedPose(float base)
    {
        HumanPose pose;
        pose.m_RootX = Marker(base);
        pose.m_LookAtPosition = float4(base, 1.0f, 2.0f, 3.0f);
        pose.m_LookAtWeight = float4(0.1f, 0.2f, 0.3f, base);
        for (int k = 0; k < kGoalCount; ++k)
        {
            // The steps of 10 for goals and 100 for hands keep the transforms apart: with base 0.5
            // the goals start at 10.5, 20.5, 30.5 and 40.5, the hands at 100.5 and 200.5.
            pose.m_GoalArray[k].m_X = Marker(base + 10.0f * float(k + 1));
            pose.m_GoalArray[k].m_WeightT = base + 0.1f * float(k);
            pose.m_GoalArray[k].m_WeightR = base + 0.2f * float(k);
        }
        HandPose* hands[2] = {&pose.m_LeftHandPose, &pose.m_RightHandPose};
        for (int side = 0; side < 2; ++side)
        {
            hands[side]->m_GrabX = Marker(base + 100.0f * float(side + 1));
            // The offset of 20 continues the count on the right hand: the left runs from base to
            // base + 0.19, the right from base + 0.20 to base + 0.39. Swapped hands would show.
            for (int i = 0; i < hand::kDoFCount; ++i)
                hands[side]->m_DoFArray[i] = base + 0.01f * float(i + 20 * side);
            hands[side]->m_Override = base + 1.0f;
            hands[side]->m_CloseOpen = base + 2.0f;
            hands[side]->m_InOut = base + 3.0f;
            hands[side]->m_Grab = base + 4.0f;
        }
        for (int i = 0; i < kMuscleCount; ++i)
            pose.m_DoFArray[i] = base - 0.01f * float(i);
        return pose;
    }

    // Copies the fields that every copy leaves alone from one pose into another.
    void ExpectKeptFields(const HumanPose& actual, const HumanPose& expected)
    {
        // The two poses are compared here and neither is changed. This check reads two float4 from
        // the look-at position on, so it relies on the look-at weight lying directly behind it.
        EXPECT_EQ(std::memcmp(&actual.m_LookAtPosition, &expected.m_LookAtPosition, 2 * sizeof(float4)), 0);
        for (int k = 0; k < kGoalCount; ++k)
        {
            EXPECT_EQ(actual.m_GoalArray[k].m_WeightT, expected.m_GoalArray[k].m_WeightT);
            EXPECT_EQ(actual.m_GoalArray[k].m_WeightR, expected.m_GoalArray[k].m_WeightR);
        }
        const HandPose* a[2] = {&actual.m_LeftHandPose, &actual.m_RightHandPose};
        const HandPose* e[2] = {&expected.m_LeftHandPose, &expected.m_RightHandPose};
        for (int side = 0; side < 2; ++side)
        {
            EXPECT_TRUE(SameBits(a[side]->m_GrabX, e[side]->m_GrabX));
            EXPECT_EQ(a[side]->m_Override, e[side]->m_Override);
            EXPECT_EQ(a[side]->m_CloseOpen, e[side]->m_CloseOpen);
            EXPECT_EQ(a[side]->m_InOut, e[side]->m_InOut);
            EXPECT_EQ(a[side]->m_Grab, e[side]->m_Grab);
        }
    }

    // Bits 0 to 31 live in word0 and the rest in word1. Bit 34, for example, becomes bit 2 of
    // word1, as 34 & 31 = 2.
    void SetBit(HumanPoseMask& mask, int bit) { (bit < 32 ? mask.word0 : mask.word1) |= 1u << (bit & 31); }
}

TEST(KintraHumanNames, OneTableForBonesMusclesAndFingers)
{
    EXPECT_STREQ(hand::FingerName(0), "Thumb");
    EXPECT_STREQ(hand::FingerName(4), "Little");
    EXPECT_STREQ(hand::PhalangeName(0), "Proximal");
    EXPECT_STREQ(hand::PhalangeName(2), "Distal");
    EXPECT_STREQ(hand::FingerDoFName(0), "1 Stretched");
    EXPECT_STREQ(hand::FingerDoFName(1), "Spread");
    EXPECT_STREQ(hand::FingerDoFName(3), "3 Stretched");
    EXPECT_STREQ(HumanBoneName(kHips), "Hips");
    EXPECT_STREQ(HumanBoneName(kLeftToes), "LeftToes");
    EXPECT_STREQ(HumanBoneName(kJaw), "Jaw");
    EXPECT_STREQ(HumanMuscleName(0), "Spine Front-Back");
    EXPECT_STREQ(HumanMuscleName(28), "Right Upper Leg Twist In-Out");
    EXPECT_STREQ(HumanMuscleName(51), "Right Hand In-Out");
    // The phalanges follow the fingers in the same table, the bones the finger degrees of freedom.
    EXPECT_EQ(hand::FingerName(5), hand::PhalangeName(0));
    // EXPECT_EQ on two char pointers compares addresses, not text, so this asks for the very same
    // table entry. An index one past the end of a group reaches the first entry of the next: 4
    // finger degrees of freedom come before the bones, and 24 bones before the muscles.
    EXPECT_EQ(hand::FingerDoFName(4), HumanBoneName(0));
    EXPECT_EQ(HumanBoneName(24), HumanMuscleName(0));
}

TEST(KintraHumanDescription, DefaultsAndMassShares)
{
    const Human human;
    float shares = 0.0f;
    for (float share : human.m_HumanBoneMass)
        shares += share;
    // Adding up the rounded shares can miss one by a little, hence the tolerance. The single
    // shares below are compared exactly, which holds when they come from one division; multiplying
    // by a rounded 1 / 82.5 could differ in the last bit.
    EXPECT_NEAR(shares, 1.0f, 1e-6f);
    // Each share is the mass over exactly 82.5.
    EXPECT_EQ(human.m_HumanBoneMass[kHips], 12.0f / 82.5f);
    EXPECT_FLOAT_EQ(human.m_HumanBoneMass[kHips], 0.14545454f);
    EXPECT_EQ(human.m_HumanBoneMass[kChest], 24.0f / 82.5f);
    EXPECT_EQ(human.m_HumanBoneMass[kLeftToes], 0.2f / 82.5f);
    // Eyes and jaw weigh nothing, so they do not shift the centre of mass even when the human has
    // them.
    EXPECT_EQ(human.m_HumanBoneMass[kLeftEye], 0.0f);
    EXPECT_EQ(human.m_HumanBoneMass[kRightEye], 0.0f);
    EXPECT_EQ(human.m_HumanBoneMass[kJaw], 0.0f);
    // -1 stands for no node and no collider, so a new human has no bones until the index is
    // filled.
    for (int i = 0; i < kBoneCount; ++i)
    {
        EXPECT_EQ(human.m_HumanBoneIndex[i], -1);
        EXPECT_EQ(human.m_ColliderIndex[i], -1);
    }
    EXPECT_TRUE(IsIdentity(human.m_RootX));
    EXPECT_TRUE(human.m_Skeleton.IsNull());
    EXPECT_TRUE(human.m_SkeletonPose.IsNull());
    EXPECT_TRUE(human.m_LeftHand.IsNull());
    EXPECT_TRUE(human.m_RightHand.IsNull());
    EXPECT_EQ(human.m_HandlesCount, 0u);
    EXPECT_EQ(human.m_ColliderCount, 0u);
    EXPECT_EQ(human.m_Scale, 1.0f);
    EXPECT_EQ(human.m_ArmTwist, 0.5f);
    EXPECT_EQ(human.m_ForeArmTwist, 0.5f);
    EXPECT_EQ(human.m_UpperLegTwist, 0.5f);
    EXPECT_EQ(human.m_LegTwist, 0.5f);
    EXPECT_EQ(human.m_ArmStretch, 0.05f);
    EXPECT_EQ(human.m_LegStretch, 0.05f);
    EXPECT_EQ(human.m_FeetSpacing, 0.0f);
    EXPECT_FALSE(human.m_HasLeftHand);
    EXPECT_FALSE(human.m_HasRightHand);
}

TEST(KintraHumanDescription, EveryMuscleDrivesOneBoneAxis)
{
    // Counts how often each muscle appears in the table. A count of 0 would be a muscle without
    // effect, a count of 2 one that moves two axes. The 24 bones offer 72 axes for 52 muscles, so
    // 20 entries are -1.
    std::vector<int> seen(kMuscleCount, 0);
    for (int bone = 0; bone < kBoneCount; ++bone)
        for (int axis = 0; axis < 3; ++axis)
            if (kBoneMuscleIndex[bone][axis] != -1)
                ++seen[kBoneMuscleIndex[bone][axis]];
    for (int muscle = 0; muscle < kMuscleCount; ++muscle)
        EXPECT_EQ(seen[muscle], 1) << HumanMuscleName(muscle);
    // Rows as (x, y, z).
    EXPECT_EQ(std::vector<int>(kBoneMuscleIndex[kSpine], kBoneMuscleIndex[kSpine] + 3), (std::vector<int>{2, 1, 0}));
    // The row is copied into a vector so that a failure prints its three values. Here y has no
    // muscle.
    EXPECT_EQ(std::vector<int>(kBoneMuscleIndex[kLeftLowerArm], kBoneMuscleIndex[kLeftLowerArm] + 3),
        (std::vector<int>{40, -1, 39}));
    EXPECT_EQ(std::vector<int>(kBoneMuscleIndex[kRightToes], kBoneMuscleIndex[kRightToes] + 3),
        (std::vector<int>{-1, -1, 33}));
    EXPECT_EQ(std::vector<int>(kBoneMuscleIndex[kHips], kBoneMuscleIndex[kHips] + 3), (std::vector<int>{-1, -1, -1}));
}

TEST(KintraHumanDescription, GoalChainsAndAxes)
{
    // A row begins and ends with the same bone, the one the goal belongs to. The left and right
    // rows of a limb differ by one in each column.
    const int32_t chains[kGoalCount][4] = {{5, 1, 3, 5}, {6, 2, 4, 6}, {17, 13, 15, 17}, {18, 14, 16, 18}};
    EXPECT_EQ(std::memcmp(chains, kGoalBoneIndex, sizeof(chains)), 0);
    // Both feet share one rotation, while the hands have one each. The bytes are compared, so even
    // the sign of a zero component matters.
    const float4 expected[kGoalCount] = {float4(0.5f, -0.5f, 0.5f, 0.5f), float4(0.5f, -0.5f, 0.5f, 0.5f),
        float4(0.70710677f, 0.0f, 0.70710677f, 0.0f), float4(0.0f, 0.70710677f, 0.0f, 0.70710677f)};
    for (int goal = 0; goal < kGoalCount; ++goal)
    {
        float4 rotation;
        GoalAxesRotation(rotation, goal);
        EXPECT_EQ(std::memcmp(&rotation, &expected[goal], sizeof(float4)), 0) << goal;
    }
}

TEST(KintraHumanPose, LayoutAndDefaults)
{
    // The float4 members need addresses divisible by 16. That takes the alignment of the whole
    // struct and an offset divisible by 16 for each such member.
    EXPECT_EQ(alignof(HumanPose), 16u);
    EXPECT_EQ(offsetof(HumanPose, m_LookAtPosition) % 16, 0u);
    EXPECT_EQ(offsetof(HumanPose, m_LookAtWeight) % 16, 0u);
    EXPECT_EQ(offsetof(HumanPose, m_GoalArray) % 16, 0u);
    // The size matters for the array: if it were not a multiple of 16, the second goal would
    // already be misaligned.
    EXPECT_EQ(sizeof(HumanGoal) % 16, 0u);
    EXPECT_EQ(offsetof(HumanPose, m_LeftHandPose) % 16, 0u);
    EXPECT_EQ(offsetof(HumanPose, m_RightHandPose) % 16, 0u);
    EXPECT_EQ(sizeof(HandPose) % 16, 0u);
    EXPECT_LT(offsetof(HumanPose, m_RightHandPose), offsetof(HumanPose, m_DoFArray));

    // A vector puts the poses on the heap one behind the other, so this checks the allocation and
    // the spacing as well as the type.
    std::vector<HumanPose> poses(3);
    for (const HumanPose& pose : poses)
    {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(&pose) % 16, 0u);
        EXPECT_TRUE(IsIdentity(pose.m_RootX));
        EXPECT_EQ(pose.m_LookAtPosition.x, 0.0f);
        EXPECT_EQ(pose.m_LookAtWeight.w, 0.0f);
        for (const HumanGoal& goal : pose.m_GoalArray)
        {
            EXPECT_TRUE(IsIdentity(goal.m_X));
            EXPECT_EQ(goal.m_WeightT, 0.0f);
            EXPECT_EQ(goal.m_WeightR, 0.0f);
        }
        EXPECT_TRUE(IsIdentity(pose.m_LeftHandPose.m_GrabX));
        EXPECT_EQ(pose.m_RightHandPose.m_Grab, 0.0f);
        EXPECT_EQ(pose.m_RightHandPose.m_DoFArray[19], 0.0f);
        for (float value : pose.m_DoFArray)
            EXPECT_EQ(value, 0.0f);
    }
}

TEST(KintraHumanPoseMask, FullMaskAndLegs)
{
    HumanPoseMask mask;
    HumanPoseMaskSetAll(&mask);
    // The full mask has 32 + 27 = 59 bits: the root, 52 muscles, 4 goals and 2 hands. The top five
    // bits of word1 stay clear.
    EXPECT_EQ(mask.word0, 0xFFFFFFFFu);
    EXPECT_EQ(mask.word1, 0x07FFFFFFu);
    EXPECT_TRUE(HumanPoseMaskCoversLegs(&mask));

    HumanPoseMask leftLeg;
    for (int muscle = kLeftLegMuscleFirst; muscle < kLeftLegMuscleFirst + kLegMuscleCount; ++muscle)
        SetBit(leftLeg, kMaskMuscleFirstBit + muscle);
    EXPECT_FALSE(HumanPoseMaskCoversLegs(&leftLeg));

    HumanPoseMask legs;
    // A muscle's bit is its number plus one, since bit 0 is the root. Bits 19 to 34 are therefore
    // muscles 18 to 33, the two legs, and they straddle the border between the words.
    for (int bit = 19; bit <= 34; ++bit)
        SetBit(legs, bit);
    EXPECT_TRUE(HumanPoseMaskCoversLegs(&legs));
    for (int bit = 19; bit <= 34; ++bit)
    {
        // Clearing one of the sixteen bits at a time shows that each is required, on both sides of
        // the word border.
        HumanPoseMask missing = legs;
        (bit < 32 ? missing.word0 : missing.word1) &= ~(1u << (bit & 31));
        EXPECT_FALSE(HumanPoseMaskCoversLegs(&missing)) << bit;
    }
    HumanPoseMask empty;
    EXPECT_FALSE(HumanPoseMaskCoversLegs(&empty));
}

TEST(KintraHumanPose, ResetKeepsWeightsLookAtAndGrab)
{
    const HumanPose marked = MarkedPose(0.5f);
    HumanPose pose = marked;
    HumanPoseReset(&pose);
    EXPECT_TRUE(IsIdentity(pose.m_RootX));
    for (const HumanGoal& goal : pose.m_GoalArray)
        EXPECT_TRUE(IsIdentity(goal.m_X));
    for (float value : pose.m_DoFArray)
        EXPECT_EQ(value, 0.0f);
    for (int i = 0; i < hand::kDoFCount; ++i)
    {
        EXPECT_EQ(pose.m_LeftHandPose.m_DoFArray[i], 0.0f);
        EXPECT_EQ(pose.m_RightHandPose.m_DoFArray[i], 0.0f);
    }
    // These fields survive a reset. A pose that is to be blank throughout has to be constructed
    // anew.
    ExpectKeptFields(pose, marked);
}

TEST(KintraHumanPose, CopyTakesTransformsMusclesAndFingersOnly)
{
    // The bases keep the poses apart: the source's muscles lie between -0.26 and 0.25, the
    // original's between -3.51 and -3. A value found afterwards therefore tells which pose it came
    // from.
    const HumanPose source = MarkedPose(0.25f);
    const HumanPose original = MarkedPose(-3.0f);

    HumanPose full = original;
    HumanPoseCopy(&full, &source, false);
    EXPECT_TRUE(SameBits(full.m_RootX, source.m_RootX));
    for (int k = 0; k < kGoalCount; ++k)
        EXPECT_TRUE(SameBits(full.m_GoalArray[k].m_X, source.m_GoalArray[k].m_X));
    EXPECT_EQ(std::memcmp(full.m_DoFArray, source.m_DoFArray, sizeof(full.m_DoFArray)), 0);
    EXPECT_EQ(std::memcmp(full.m_LeftHandPose.m_DoFArray, source.m_LeftHandPose.m_DoFArray, 20 * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(full.m_RightHandPose.m_DoFArray, source.m_RightHandPose.m_DoFArray, 20 * sizeof(float)), 0);
    // The comparison is with the original, not the source: a full copy still leaves the target's
    // own look-at, weights and grab settings.
    ExpectKeptFields(full, original);

    HumanPose musclesOnly = original;
    // With the flag set, the root and goals stay the target's own, while muscles and fingers are
    // still copied. Finger value 7 of the right hand becomes 0.25 + 0.27 = 0.52.
    HumanPoseCopy(&musclesOnly, &source, true);
    EXPECT_TRUE(SameBits(musclesOnly.m_RootX, original.m_RootX));
    for (int k = 0; k < kGoalCount; ++k)
        EXPECT_TRUE(SameBits(musclesOnly.m_GoalArray[k].m_X, original.m_GoalArray[k].m_X));
    EXPECT_EQ(std::memcmp(musclesOnly.m_DoFArray, source.m_DoFArray, sizeof(musclesOnly.m_DoFArray)), 0);
    EXPECT_EQ(musclesOnly.m_RightHandPose.m_DoFArray[7], source.m_RightHandPose.m_DoFArray[7]);
    ExpectKeptFields(musclesOnly, original);
}

TEST(KintraHumanPose, MaskedCopy)
{
    const HumanPose source = MarkedPose(0.25f);
    const HumanPose original = MarkedPose(-3.0f);

    HumanPoseMask full;
    HumanPoseMaskSetAll(&full);
    HumanPose masked = original;
    HumanPose copied = original;
    // Both targets start as the same pose, so fields that neither function writes agree and the
    // whole struct can be compared at once.
    HumanPoseMaskedCopy(&masked, &source, &full);
    HumanPoseCopy(&copied, &source, false);
    EXPECT_EQ(std::memcmp(&masked, &copied, sizeof(HumanPose)), 0);

    HumanPoseMask empty;
    HumanPose cleared = original;
    // A clear bit does not mean that the target keeps its value: the part is reset, transforms to
    // the identity and values to zero.
    HumanPoseMaskedCopy(&cleared, &source, &empty);
    EXPECT_TRUE(IsIdentity(cleared.m_RootX));
    for (const HumanGoal& goal : cleared.m_GoalArray)
        EXPECT_TRUE(IsIdentity(goal.m_X));
    for (float value : cleared.m_DoFArray)
        EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(cleared.m_LeftHandPose.m_DoFArray[3], 0.0f);
    EXPECT_EQ(cleared.m_RightHandPose.m_DoFArray[19], 0.0f);
    ExpectKeptFields(cleared, original);

    // Root, muscle 19, goal 2 and the right hand.
    HumanPoseMask some;
    // Muscles begin at bit 1, goals at 53 and hands at 57, so 20 is muscle 19, 55 is goal 2 and 58
    // is the right hand.
    for (int bit : {0, 20, 55, 58})
        SetBit(some, bit);
    HumanPose part = original;
    HumanPoseMaskedCopy(&part, &source, &some);
    EXPECT_TRUE(SameBits(part.m_RootX, source.m_RootX));
    // Muscle 19 becomes 0.25 - 0.19 = 0.06. The others must be zero, not the -3 and below they
    // held before.
    for (int i = 0; i < kMuscleCount; ++i)
        EXPECT_EQ(part.m_DoFArray[i], i == 19 ? source.m_DoFArray[19] : 0.0f) << i;
    for (int k = 0; k < kGoalCount; ++k)
        EXPECT_TRUE(SameBits(part.m_GoalArray[k].m_X, k == 2 ? source.m_GoalArray[2].m_X : xformIdentity())) << k;
    EXPECT_EQ(part.m_LeftHandPose.m_DoFArray[5], 0.0f);
    EXPECT_EQ(part.m_RightHandPose.m_DoFArray[5], source.m_RightHandPose.m_DoFArray[5]);
    ExpectKeptFields(part, original);
}
