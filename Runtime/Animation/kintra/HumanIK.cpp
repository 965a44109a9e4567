/*
 * Bends a local skeleton pose toward the look-at target and limb goals of a HumanPose.
 * SolveHumanIK works from the trunk outward: spine, chest, neck, head, eyes, then goal positions,
 * then goal rotations. A look-at step measures in the global pose, turns one joint there and
 * writes that joint's local rotation back; nodes below it stay stale until Refresh rebuilds their
 * chain. The order matters because a turned spine carries the head and arms along, so later steps
 * need refreshed globals.
 */
#include "Runtime/Animation/kintra/HumanIK.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "Runtime/Animation/kintra/HumanTwist.h"
#include "Runtime/Animation/kintra/LimbSolvers.h"

namespace kintra
{
namespace human
{
    namespace
    {
        float4 PostQ(const Human* human, int32_t node)
        {
            const Skeleton* skeleton = human->m_Skeleton.Get();
            const int32_t axesId = skeleton->m_Node[node].m_AxesId;
            return axesId == -1 ? quatIdentity() : skeleton->m_AxesArray[axesId].m_PostQ;
        }

        float Clamp01(float v) { return std::min(std::max(v, 0.0f), 1.0f); }

        float Length4(const float4& v)
        {
            const float square = dot(v, v);
            return square == 0.0f ? 0.0f : std::sqrt(square);
        }

        // The product of both lengths from one square root: lengths 3 and 4 give sqrt(9 * 16) =
        // 12.
        float RootTerm(const float4& u, const float4& v) { return std::sqrt(dot(u, u) * dot(v, v)); }

        // Working state of one SolveHumanIK call. It owns nothing, and it is filled by position,
        // so the field order must match the initializer there.
        struct Solve
        {
            const Human* human;
            const Skeleton* rig;
            SkeletonPose* local;
            SkeletonPose* global;
            int32_t head;
            int32_t leftEye;
            int32_t rightEye;
            // The point between the eyes relative to the head, when both eyes are present.
            bool eyeOrigin;
            xform eyeMidpoint;

            xform& G(int32_t node) { return global->m_X[node]; }

            float4 HeadFrame()
            {
                float4 a;
                AxesFrameRotation(a, human, head, G(head).q);
                return a;
            }

            float4 LookOrigin() { return eyeOrigin ? xformMul(G(head), eyeMidpoint).t : G(head).t; }

            // The node's chain from stop down to it.
            void Refresh(int32_t node, int32_t stop)
            {
                skeleton::SkeletonPoseComputeGlobalNode(rig, local, global, node, stop);
            }

            // The rotation is global, so it multiplies from the left. Without the local update the
            // next Refresh, which rebuilds globals from locals, would lose the turn.
            void Turn(int32_t joint, const float4& rotation)
            {
                G(joint).q = normalize(quatMul(rotation, G(joint).q));
                skeleton::SkeletonPoseComputeLocalQNode(rig, global, local, joint, joint);
            }

            void LookAt(int32_t joint, const float4& reference, const float4& axes, const float4& axis,
                const float4& target, float weight)
            {
                float4 rotation;
                LookAtJointRotation(rotation, G(joint).t, reference, axes, axis, target, float4(weight));
                Turn(joint, rotation);
            }
        };

        // LookAtJointRotation subtracts the axis, so both constants are the opposite of the look
        // direction: +y for a head that looks along -y.
        const float4 kUp(0.0f, 1.0f, 0.0f, 0.0f);
        const float4 kEyeAxis(-1.0f, 0.0f, 0.0f, 0.0f);
    }

    void AxesFrameRotation(float4& rotation, const Human* human, int32_t node, const float4& q)
    {
        rotation = normalize(quatMul(q, PostQ(human, node)));
    }

    void NodeRotationFromAxesFrame(float4& rotation, const Human* human, int32_t node, const float4& q)
    {
        rotation = normalize(quatMul(q, quatConj(PostQ(human, node))));
    }

    void LookAtJointRotation(float4& rotation, const float4& joint, const float4& reference, const float4& axes,
        const float4& axis, const float4& target, const float4& weight)
    {
        // The look line is sampled as far out as the target lies from the reference; the joint
        // then turns that sample onto the ray from the joint to the target.
        const float distance = Length4(target - reference);
        const float4 front = reference - quatRotate(axes, distance * axis);
        const float4 u = target - joint;
        const float4 v = front - joint;
        const float4 q = ShortestArc(v, u, dot(u, v), RootTerm(u, v));
        // Scaling x, y and z but not w scales the tangent of half the angle: weight 0.5 makes
        // about 53 degrees of a 90 degree turn, not 45.
        rotation = normalize(float4(weight.z * q.x, weight.z * q.y, weight.z * q.z, q.w));
    }

    void SetGoalEndRotation(const Human* human, const float4& n, int goal, SkeletonPose* local,
        const SkeletonPose* global, SkeletonPose* scratch)
    {
        const Skeleton* skeleton = human->m_Skeleton.Get();
        const int middle = kGoalBoneIndex[goal][2];
        const int end = kGoalBoneIndex[goal][3];
        const int32_t e = human->m_HumanBoneIndex[end];
        const int32_t parent = skeleton->m_Node[e].m_ParentId;
        // n as seen from the parent, so the parent's global rotation must be current when this is
        // called.
        local->m_X[e].q = normalize(quatMul(quatConj(global->m_X[parent].q), n));
        EndTwistToMid(human, local, scratch, middle, end);
    }

    void SolveHumanIK(const Human* human, const HumanPose* pose, SkeletonPose* local, SkeletonPose* global,
        SkeletonPose* scratch)
    {
        const int32_t* bones = human->m_HumanBoneIndex;
        Solve s{human, human->m_Skeleton.Get(), local, global, bones[kHead], bones[kLeftEye], bones[kRightEye],
            false, xformIdentity()};
        if (s.leftEye >= 0 && s.rightEye >= 0)
        {
            const xform* reference = human->m_SkeletonPose->m_X.Get();
            s.eyeOrigin = true;
            // Taken from the description's own pose, not the animated one, so turning eyes do not
            // shift the look origin.
            s.eyeMidpoint.t = 0.5f * (reference[s.leftEye].t + reference[s.rightEye].t);
        }
        const float cx = Clamp01(pose->m_LookAtWeight.x);
        const float by = Clamp01(pose->m_LookAtWeight.y);
        const float hz = Clamp01(pose->m_LookAtWeight.z);
        const float ew = Clamp01(pose->m_LookAtWeight.w);
        const int32_t spine = bones[kSpine];
        const int32_t chest = bones[kChest];
        const int32_t neck = bones[kNeck];
        const int32_t hips = bones[kHips];

        // The target, drawn toward the head's look direction beyond the clamp angle.
        float4 target = pose->m_LookAtPosition;
        if (cx > 0.0f)
        {
            const float4 a = s.HeadFrame();
            const float4 origin = s.LookOrigin();
            const float4 toTarget = target - origin;
            const float distance = Length4(toTarget);
            const float4 front = quatRotate(a, float4(0.0f, -distance, 0.0f, 0.0f));
            float4 q = ShortestArc(front, toTarget, dot(front, toTarget), RootTerm(front, toTarget));
            q = normalize(q);
            if (q.w < 0.0f)
                q = -q;
            // The cosine of half the allowed angle: cx 0.5 allows 90 degrees, so c is about 0.707.
            // It can be compared with q.w because the flip above made that non-negative.
            const float c = std::cos((1.0f - cx) * 180.0f * 0.017453292f * 0.5f);
            if (c > q.w)
            {
                // k grows from 0 at the limit to 1 for a target straight behind, so nothing jumps
                // at the limit. With c 0.707 and a target 120 degrees away, q.w is 0.5, k about
                // 0.29 and the new w about 0.79: the target is drawn in to roughly 75 degrees.
                const float k = (c - q.w) * recip(c);
                q = float4(q.x * (1.0f - k), q.y * (1.0f - k), q.z * (1.0f - k), c + (1.0f - c) * k);
            }
            target = origin + quatRotate(q, front);
        }

        if (by > 0.0f)
        {
            // With a chest the spine takes half the weight; the chest then applies the full weight
            // to what remains after the refresh.
            s.LookAt(spine, s.G(s.head).t, s.HeadFrame(), kUp, target, chest >= 0 ? by * 0.5f : by);
            if (chest >= 0)
            {
                s.Refresh(s.head, spine);
                s.LookAt(chest, s.G(s.head).t, s.HeadFrame(), kUp, target, by);
            }
        }

        if (hz > 0.0f)
        {
            s.Refresh(s.head, spine);
            if (neck >= 0)
                s.LookAt(neck, s.LookOrigin(), s.HeadFrame(), kUp, target, 0.5f * hz);
            // The turn is about the head joint but the look line can start between the eyes, so
            // one pass may leave a remainder and each pass measures again. A weight hz of 0.5
            // applies 0.25 per pass.
            for (int i = 0; i < 3; ++i)
            {
                s.LookAt(s.head, s.LookOrigin(), s.HeadFrame(), kUp, target, hz * hz);
                s.Refresh(s.head, s.head);
            }
        }

        if (ew > 0.0f)
        {
            // One eye is enough here. Joint and reference point coincide, so a single pass at full
            // weight aims it.
            for (int32_t eye : {s.leftEye, s.rightEye})
            {
                if (eye < 0)
                    continue;
                s.Refresh(eye, spine);
                float4 a;
                AxesFrameRotation(a, human, eye, s.G(eye).q);
                s.LookAt(eye, s.G(eye).t, a, kEyeAxis, target, ew);
            }
        }

        for (int k = 0; k < kGoalCount; ++k)
        {
            const HumanGoal& goal = pose->m_GoalArray[k];
            if (!(goal.m_WeightT > 0.0f))
                continue;
            const int32_t top = bones[kGoalBoneIndex[k][1]];
            const int32_t middle = bones[kGoalBoneIndex[k][2]];
            const int32_t end = bones[kGoalBoneIndex[k][3]];
            s.Refresh(end, hips);
            const float w = Clamp01(goal.m_WeightT);
            const float4 current = s.G(end).t;
            // The stretch aims at this weighted point, while the IK below gets the goal itself
            // plus the weight. At w 0.5 a hand at x 1 with its goal at x 2 stretches toward 1.5.
            const float4 reach = current + w * (goal.m_X.t - current);
            const float amount = w * (k < kLeftHandGoal ? human->m_LegStretch : human->m_ArmStretch);
            skeleton::Skeleton2BoneStretch(top, middle, end, reach, float4(amount), local, global);
            s.Refresh(end, top);
            skeleton::Skeleton2BoneIK(s.rig, top, middle, end, goal.m_X.t, goal.m_WeightT, local, global);
        }

        // A separate loop after the positions, since solving a limb changes the parent rotation
        // from which its end bone's local rotation is derived.
        for (int k = 0; k < kGoalCount; ++k)
        {
            const HumanGoal& goal = pose->m_GoalArray[k];
            if (!(goal.m_WeightR > 0.0f))
                continue;
            const int32_t end = bones[kGoalBoneIndex[k][3]];
            s.Refresh(end, hips);
            float4 a;
            AxesFrameRotation(a, human, end, s.G(end).q);
            const float w = Clamp01(goal.m_WeightR);
            // Flipped to the current rotation's hemisphere, so the normalized blend takes the
            // shorter way round.
            const float4 wanted = sgn(dot(a, goal.m_X.q)) * goal.m_X.q;
            const float4 r = normalize(a + w * (wanted - a));
            float4 n;
            NodeRotationFromAxesFrame(n, human, end, r);
            SetGoalEndRotation(human, n, k, local, global, scratch);
        }
    }
}
}
