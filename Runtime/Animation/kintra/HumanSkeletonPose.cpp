/*
 * Turns a muscle-space pose into local transforms of skeleton nodes. HumanPoseToSkeletonPose
 * drives the rest: it places root and goals through x, folds the muscles of absent bones into
 * their neighbors, applies the muscles to the joints and computes the global pose. From that it
 * measures a body frame, made of the center of mass and the torso's rotation, and expresses the
 * hips in it, so the root transform can carry the body. With a second pose b, the muscles are then
 * written again from b while the hips stay as a placed them.
 */
#include "Runtime/Animation/kintra/HumanSkeletonPose.h"

#include "Runtime/Animation/kintra/Hand.h"
#include "Runtime/Animation/kintra/SkeletonDoF.h"

namespace kintra
{
namespace human
{
    namespace
    {
        bool Present(const Human* human, int bone) { return human->m_HumanBoneIndex[bone] >= 0; }

        float4 Position(const Human* human, const SkeletonPose* global, int bone)
        {
            // Indexes with the stored node directly, so the bone must be present; callers test
            // optional bones first.
            return global->m_X[human->m_HumanBoneIndex[bone]].t;
        }

        // to += share * from, then from = 0.
        void Fold(float* muscles, int from, int to, float share)
        {
            muscles[to] += share * muscles[from];
            muscles[from] = 0.0f;
        }

        // The shoulders take the upper arms' front-back (first) and down-up (second) muscles.
        void FoldShoulder(float* muscles, int shoulder, int arm)
        {
            // Only a share of the shoulder's value reaches the arm: a second shoulder muscle of
            // 0.4 adds 0.1125.
            muscles[arm] += 0.15f * muscles[shoulder];
            muscles[arm + 1] += 0.28125f * muscles[shoulder + 1];
            muscles[shoulder] = 0.0f;
            muscles[shoulder + 1] = 0.0f;
        }

        float4 Quaternion(const float4& x, const float4& y, const float4& z)
        {
            const float m00 = x.x, m10 = x.y, m20 = x.z;
            const float m01 = y.x, m11 = y.y, m21 = y.z;
            const float m02 = z.x, m12 = z.y, m22 = z.z;
            float4 q;
            // The sums of the diagonal choose a branch whose own diagonal term is at least 1, so
            // the normalize below does not meet a zero quaternion. A half turn about y has
            // diagonal -1, 1, -1, takes the third branch and gives (0, 4, 0, 0), normalized to (0,
            // 1, 0, 0).
            if (m00 >= 0.0f)
            {
                if (m11 + m22 >= 0.0f)
                    q = float4(m21 - m12, m02 - m20, m10 - m01, 1.0f + m00 + m11 + m22);
                else
                    q = float4(1.0f + m00 - (m11 + m22), m01 + m10, m02 + m20, m21 - m12);
            }
            else if (m11 - m22 >= 0.0f)
                q = float4(m01 + m10, (m11 - m22) + 1.0f - m00, m21 + m12, m02 - m20);
            else
                q = float4(m02 + m20, m21 + m12, 1.0f - m00 - (m11 - m22), m10 - m01);
            return normalize(q);
        }
    }

    void FoldMissingBoneMuscles(const Human* human, HumanPose* pose)
    {
        // Edits the pose in place, so it is called on the working copy c. Folded sources become 0,
        // so a second call adds nothing. Without a neck, neck 0.2 and head 0.3 end as head 0.5.
        float* m = pose->m_DoFArray;
        if (!Present(human, kNeck))
            for (int i = 0; i < 3; ++i)
                Fold(m, 6 + i, 9 + i, 1.0f);
        if (!Present(human, kChest))
            for (int i = 0; i < 3; ++i)
                Fold(m, 3 + i, i, 1.0f);
        if (!Present(human, kLeftShoulder))
            FoldShoulder(m, 34, 36);
        if (!Present(human, kRightShoulder))
            FoldShoulder(m, 43, 45);
    }

    void BoneMusclesToSkeletonPose(const Human* human, const HumanPose* pose, SkeletonPose* local, int bone)
    {
        const int32_t node = human->m_HumanBoneIndex[bone];
        if (node < 0)
            return;
        float lanes[3];
        for (int axis = 0; axis < 3; ++axis)
        {
            const int32_t muscle = kBoneMuscleIndex[bone][axis];
            // An axis without a muscle is passed as 0.
            lanes[axis] = muscle < 0 ? 0.0f : pose->m_DoFArray[muscle];
        }
        skeleton::SkeletonSetDoF(human->m_Skeleton.Get(), local, float4(lanes[0], lanes[1], lanes[2], 0.0f), node);
    }

    void HumanPoseMusclesToSkeletonPose(const Human* human, const HumanPose* pose, SkeletonPose* local)
    {
        // Starts after the hips, bone 0, which HumanPoseToSkeletonPose places from the body frame.
        for (int bone = 1; bone < kBoneCount; ++bone)
            BoneMusclesToSkeletonPose(human, pose, local, bone);
        const Skeleton* skeleton = human->m_Skeleton.Get();
        if (human->m_HasLeftHand)
            hand::HandPoseToSkeletonPose(human->m_LeftHand->m_HandBoneIndex, skeleton, &pose->m_LeftHandPose, local);
        if (human->m_HasRightHand)
            hand::HandPoseToSkeletonPose(human->m_RightHand->m_HandBoneIndex, skeleton, &pose->m_RightHandPose, local);
    }

    void HumanBoneCenter(float4& center, const Human* human, const SkeletonPose* global, int bone)
    {
        auto p = [&](int b) { return Position(human, global, b); };
        const float third = 0.33333334f;
        switch (bone)
        {
            case kHips:
                center = (p(kLeftUpperLeg) + p(kRightUpperLeg) + p(kSpine)) * third;
                return;
            case kLeftUpperLeg: center = (p(kLeftUpperLeg) + p(kLeftLowerLeg)) * 0.5f; return;
            case kRightUpperLeg: center = (p(kRightUpperLeg) + p(kRightLowerLeg)) * 0.5f; return;
            case kLeftLowerLeg: center = (p(kLeftLowerLeg) + p(kLeftFoot)) * 0.5f; return;
            case kRightLowerLeg: center = (p(kRightLowerLeg) + p(kRightFoot)) * 0.5f; return;
            case kSpine:
                // Without a chest the spine stands for the trunk up to the arms. The shares 0.1,
                // 0.45 and 0.45 add up to 1, so the result is still a weighted mean.
                if (Present(human, kChest))
                    center = (p(kSpine) + p(kChest)) * 0.5f;
                else
                    center = p(kSpine) * 0.1f + (p(kLeftUpperArm) + p(kRightUpperArm)) * 0.45f;
                return;
            case kChest:
                // The four-point mean needs the neck and both shoulders; if one is absent, the
                // upper arms replace them.
                if (Present(human, kNeck) && Present(human, kLeftShoulder) && Present(human, kRightShoulder))
                    center = (p(kNeck) + p(kChest) + p(kLeftShoulder) + p(kRightShoulder)) * 0.25f;
                else
                    center = (p(kChest) + p(kLeftUpperArm) + p(kRightUpperArm)) * third;
                return;
            case kNeck: center = (p(kNeck) + p(kHead)) * 0.5f; return;
            case kLeftShoulder: center = (p(kLeftShoulder) + p(kLeftUpperArm)) * 0.5f; return;
            case kRightShoulder: center = (p(kRightShoulder) + p(kRightUpperArm)) * 0.5f; return;
            case kLeftUpperArm: center = (p(kLeftUpperArm) + p(kLeftLowerArm)) * 0.5f; return;
            case kRightUpperArm: center = (p(kRightUpperArm) + p(kRightLowerArm)) * 0.5f; return;
            case kLeftLowerArm: center = (p(kLeftLowerArm) + p(kLeftHand)) * 0.5f; return;
            case kRightLowerArm: center = (p(kRightLowerArm) + p(kRightHand)) * 0.5f; return;
            // Bones not listed, such as head, hands and feet, count as a point at their joint.
            default: center = p(bone); return;
        }
    }

    void HumanCenterOfMass(float4& center, const Human* human, const SkeletonPose* global)
    {
        float4 sum(0.0f);
        float mass = 0.0f;
        for (int bone = 0; bone < kBoneCount; ++bone)
        {
            if (!Present(human, bone))
                continue;
            float4 boneCenter;
            HumanBoneCenter(boneCenter, human, global, bone);
            sum += human->m_HumanBoneMass[bone] * boneCenter;
            mass += human->m_HumanBoneMass[bone];
        }
        // Dividing by the mass actually summed keeps this a true mean when bones are absent.
        // Masses 1 at height 0 and 3 at height 1 give 0.75; a total of 0 gives the origin.
        center = mass == 0.0f ? float4(0.0f) : sum * recip(float4(mass));
    }

    void HumanBodyRotation(float4& rotation, const Human* human, const SkeletonPose* global)
    {
        auto p = [&](int b) { return Position(human, global, b); };
        // Adding the hip line and the shoulder line gives a heading between the two when the torso
        // is twisted.
        const float4 x = normalize((p(kRightUpperLeg) - p(kLeftUpperLeg)) + (p(kRightUpperArm) - p(kLeftUpperArm)));
        const float4 y = normalize(0.5f * (p(kLeftUpperArm) + p(kRightUpperArm)) -
            0.5f * (p(kLeftUpperLeg) + p(kRightUpperLeg)));
        const float4 z = cross(x, y);
        // y keeps its direction and x gives way, since x and y as measured need not be
        // perpendicular.
        const float4 xPrime = cross(y, z);
        // Measured against m_RootX, so a torso frame equal to that rotation yields the identity.
        rotation = normalize(quatMul(Quaternion(xPrime, y, z), quatConj(human->m_RootX.q)));
    }

    void HumanPoseToSkeletonPose(const Human* human, const HumanPose* a, const HumanPose* b, const xform& x,
        HumanPose* c, SkeletonPose* local, SkeletonPose* global)
    {
        const Skeleton* skeleton = human->m_Skeleton.Get();
        const float4 scale(human->m_Scale);

        HumanPoseCopy(c, a, false);
        xform root = a->m_RootX;
        // Pose translations are in units of the human's scale: height 1 at m_Scale 0.9 becomes 0.9
        // before x applies.
        root.t = root.t * scale;
        c->m_RootX = xformMul(x, root);

        const HumanPose* goals = b != nullptr ? b : a;
        for (int k = 0; k < kGoalCount; ++k)
        {
            xform goal = goals->m_GoalArray[k].m_X;
            goal.t = goal.t * scale;
            xform& placed = c->m_GoalArray[k].m_X;
            placed = xformMul(x, goal);
            if (k == kLeftFootGoal || k == kRightFootGoal)
            {
                const int32_t foot = human->m_HumanBoneIndex[k == kLeftFootGoal ? kLeftFoot : kRightFoot];
                // Foot goals move back along their own x axis by the foot's axes length, hand
                // goals do not. Both feet must therefore be present and have axes.
                const float length = skeleton->m_AxesArray[skeleton->m_Node[foot].m_AxesId].m_Length;
                placed.t += quatRotate(placed.q, float4(-placed.s.x * length, 0.0f, 0.0f, 0.0f));
            }
        }

        // Starting from the description's pose gives nodes without muscles a defined transform.
        skeleton::SkeletonPoseCopy(human->m_SkeletonPose.Get(), local);
        FoldMissingBoneMuscles(human, c);
        HumanPoseMusclesToSkeletonPose(human, c, local);
        skeleton::SkeletonPoseComputeGlobal(skeleton, local, global);

        float4 mass;
        HumanCenterOfMass(mass, human, global);
        float4 body;
        HumanBodyRotation(body, human, global);
        const int32_t hips = human->m_HumanBoneIndex[kHips];
        const float4 inverseBody = quatConj(body);
        xform& h = local->m_X[hips];
        const xform& g = global->m_X[hips];
        // The hips' global transform is rewritten relative to the body frame. It serves as a local
        // transform under node 0, which receives the root below. This must use the globals of a's
        // muscles, before b replaces them.
        h.t = quatRotate(inverseBody, g.t - mass);
        h.q = normalize(quatMul(inverseBody, g.q));
        h.s = g.s;

        if (b != nullptr)
        {
            // Muscles only, so the root and goals already placed in c survive. The copy brings
            // back the values of absent bones, hence the second fold.
            HumanPoseCopy(c, b, true);
            FoldMissingBoneMuscles(human, c);
            HumanPoseMusclesToSkeletonPose(human, c, local);
        }
        // Set after the global pass, so global still describes the pose before the hips and root
        // were placed and must be recomputed from local before use.
        local->m_X[0] = c->m_RootX;
    }
}
}
