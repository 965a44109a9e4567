/*
 * Takes one evaluation's human pose to the avatar's local skeleton pose, with the workspace poses
 * as the link between stages. For a human, BuildHumanSkeletonPose fills pose A, SolveHumanGoals
 * works on A with B and C as helpers, and HumanSkeletonToAvatarPose copies A to B, twists B and
 * writes the output's skeleton pose. That last stage starts by overwriting the output pose, so
 * CopyValuesToSkeletonPose, which fills the nodes no human node drives, has to follow it. A stage
 * that lacks its records returns without writing.
 */
#include "Runtime/Animation/kintra/AvatarPosePasses.h"

#include <algorithm>

#include "Runtime/Animation/kintra/AvatarConstant.h"
#include "Runtime/Animation/kintra/ControllerConstant.h"
#include "Runtime/Animation/kintra/Human.h"
#include "Runtime/Animation/kintra/HumanIK.h"
#include "Runtime/Animation/kintra/HumanSkeletonPose.h"
#include "Runtime/Animation/kintra/HumanTwist.h"
#include "Runtime/Animation/kintra/ValueArray.h"

namespace kintra
{
namespace
{
    // CreateAvatarWorkspace leaves the three workspace poses null when a human avatar has no
    // avatar skeleton; this test then turns the human stages into no-ops instead of null
    // dereferences.
    bool HasPose(const AvatarWorkspace* workspace, const AvatarOutput* output)
    {
        return workspace->m_HumanSkeletonPoseA != nullptr && workspace->m_HumanSkeletonPoseB != nullptr &&
            workspace->m_HumanSkeletonPoseC != nullptr && output->m_Pose != nullptr;
    }
}

    void BuildHumanSkeletonPose(const AvatarConstant* avatar, const AvatarInput* input, AvatarOutput* output,
        AvatarMemory* memory, AvatarWorkspace* workspace, const animation::ControllerConstant* controller)
    {
        if (controller == nullptr || !AvatarConstantIsHuman(avatar) || !HasPose(workspace, output) ||
            output->m_RootLayerPose == nullptr)
            return;
        const human::Human* human = avatar->m_Human.Get();
        const xform x = memory->m_AvatarX;
        human::HumanPose full;
        const human::HumanPose* fullPose = nullptr;
        if (controller->m_LayerCount >= 2)
        {
            // m_Pose is also passed to the retarget call in its own right, so the full pose goes
            // in as a stack copy that a write to m_Pose cannot disturb.
            human::HumanPoseCopy(&full, output->m_Pose, false);
            fullPose = &full;
        }
        human::HumanPoseToSkeletonPose(human, output->m_RootLayerPose, fullPose, x, output->m_Pose,
            workspace->m_HumanSkeletonPoseA, workspace->m_HumanSkeletonPoseB);
        if (workspace->m_IKOnFeet)
        {
            // Runs after the retarget because it shifts the goals held in m_Pose, and before
            // SolveHumanGoals, which consumes them.
            PrepareFootGoal(true, avatar, input, memory, workspace, output);
            PrepareFootGoal(false, avatar, input, memory, workspace, output);
        }
    }

    void PrepareFootGoal(bool left, const AvatarConstant* avatar, const AvatarInput* input, AvatarMemory* memory,
        AvatarWorkspace* workspace, AvatarOutput* output)
    {
        (void)input;
        (void)workspace;
        const human::Human* human = avatar->m_Human.Get();
        human::HumanGoal& goal = output->m_Pose->m_GoalArray[left ? human::kLeftFootGoal : human::kRightFootGoal];
        // A weight above 0 is what makes SolveHumanGoals run the IK, so both are forced to 1
        // whatever the clips gave.
        goal.m_WeightT = 1.0f;
        goal.m_WeightR = 1.0f;
        const float side = left ? -1.0f : 1.0f;
        // With an unrotated goal, scale 1 and spacing 0.1, the left foot moves by -0.1 along z and
        // the right by +0.1.
        float4 offset =
            quatRotate(goal.m_X.q, float4(0.0f, 0.0f, side * human->m_Scale * human->m_FeetSpacing, 0.0f));
        // Dropped after the rotation, so a tilted foot neither lifts nor sinks its goal; the
        // horizontal part is not stretched to make up for it.
        offset.y = 0.0f;
        offset = offset * memory->m_AvatarX.s;
        goal.m_X.t = goal.m_X.t + offset;
    }

    void SolveHumanGoals(const AvatarConstant* avatar, const AvatarInput* input, AvatarOutput* output,
        AvatarMemory* memory, AvatarWorkspace* workspace, const animation::ControllerConstant* controller)
    {
        (void)input;
        (void)memory;
        if (controller == nullptr || !AvatarConstantIsHuman(avatar) || !HasPose(workspace, output))
            return;
        const human::Human* human = avatar->m_Human.Get();
        human::HumanPose* pose = output->m_Pose;
        const float4& lookAt = pose->m_LookAtWeight;
        // One positive weight is enough; with none, the global pass and the solver are skipped.
        bool needed = lookAt.x > 0.0f || lookAt.y > 0.0f || lookAt.z > 0.0f || lookAt.w > 0.0f;
        for (const human::HumanGoal& goal : pose->m_GoalArray)
            needed = needed || goal.m_WeightT > 0.0f || goal.m_WeightR > 0.0f;

        SkeletonPose* a = workspace->m_HumanSkeletonPoseA;
        // Set even when no IK is needed, since the next stage copies A either way; it must precede
        // the global pass, which starts from the root.
        a->m_X[0] = pose->m_RootX;
        if (needed)
        {
            skeleton::SkeletonPoseComputeGlobal(human->m_Skeleton.Get(), a, workspace->m_HumanSkeletonPoseB);
            human::SolveHumanIK(human, pose, a, workspace->m_HumanSkeletonPoseB, workspace->m_HumanSkeletonPoseC);
        }
        // Clearing marks the goals as consumed: a second call on the same pose sets the root again
        // but does not solve twice.
        pose->m_LookAtWeight = float4(0.0f);
        for (human::HumanGoal& goal : pose->m_GoalArray)
        {
            goal.m_WeightT = 0.0f;
            goal.m_WeightR = 0.0f;
        }
    }

    void HumanSkeletonToAvatarPose(const AvatarConstant* avatar, const AvatarInput* input, AvatarOutput* output,
        AvatarMemory* memory, AvatarWorkspace* workspace, const animation::ControllerConstant* controller)
    {
        (void)input;
        (void)controller;
        if (!AvatarConstantIsHuman(avatar) || !HasPose(workspace, output) || output->m_SkeletonPose == nullptr)
            return;
        const human::Human* human = avatar->m_Human.Get();
        const Skeleton* humanSkeleton = human->m_Skeleton.Get();
        const Skeleton* avatarSkeleton = avatar->m_AvatarSkeleton.Get();
        const int32_t* toAvatar = avatar->m_HumanSkeletonIndexArray.Get();
        // The smaller count keeps the final loop inside both the human pose and the index array.
        const uint32_t humanCount = std::min(humanSkeleton->m_Count, avatar->m_HumanSkeletonIndexCount);
        SkeletonPose* b = workspace->m_HumanSkeletonPoseB;
        SkeletonPose* o = output->m_SkeletonPose;

        // Twisting a copy leaves the solved pose A as it was.
        skeleton::SkeletonPoseCopy(workspace->m_HumanSkeletonPoseA, b);
        human::TwistLimbs(human, b, workspace->m_HumanSkeletonPoseC);
        skeleton::SkeletonPoseCopy(avatar->m_AvatarSkeletonPose.Get(), o);
        o->m_X[0] = memory->m_AvatarX;

        // Node 1 of the human skeleton re-expressed below the avatar node of the human's node 0; without
        // such a node (or a node 1) the human pose stays as solved.
        const int32_t r = humanCount > 0 ? toAvatar[0] : -1;
        if (r >= 0 && humanSkeleton->m_Count > 1)
        {
            // Both globals are taken before b's root is replaced. Node 1 then goes back to local
            // under the avatar node's global, which keeps it in place although its parent changed.
            skeleton::SkeletonPoseComputeGlobalNode(avatarSkeleton, o, o, r, 0);
            skeleton::SkeletonPoseComputeGlobalNode(humanSkeleton, b, b, 1, 1);
            b->m_X[0] = o->m_X[r];
            skeleton::SkeletonPoseComputeLocalNode(avatarSkeleton, o, o, r, 0);
            skeleton::SkeletonPoseComputeLocalNode(humanSkeleton, b, b, 1, 1);
            // The loop below also writes human node 0, so it is given the avatar node's own local
            // transform and that write changes nothing.
            b->m_X[0] = o->m_X[r];
        }
        for (uint32_t i = 0; i < humanCount; ++i)
            if (toAvatar[i] >= 0)
                o->m_X[toAvatar[i]] = b->m_X[i];
    }

    // Indices are looked up by skeleton node, not relative to firstNode. Skipped nodes keep what
    // the pose already holds. For example, with a reverse index of {0, -1, 1} and firstNode 0,
    // node 1 alone is written.
    void CopyValuesToSkeletonPose(const Skeleton* skeleton, const SkeletonPose* defaultPose, const ValueArray* values,
        const SkeletonNodeValueIndices* indices, SkeletonPose* pose, const int32_t* humanReverseIndex,
        uint32_t firstNode)
    {
        for (uint32_t n = firstNode; n < skeleton->m_Count; ++n)
        {
            if (humanReverseIndex != nullptr && humanReverseIndex[n] != -1)
                continue;
            const xform& fallback = defaultPose->m_X[n];
            const SkeletonNodeValueIndices& index = indices[n];
            xform& x = pose->m_X[n];
            // Each channel falls back by itself: a node with position index 3 and rotation index
            // -1 takes its position from the values and its rotation from the default pose.
            x.t = index.m_PositionIndex != -1 ? values->m_PositionValues[index.m_PositionIndex] : fallback.t;
            x.q = index.m_RotationIndex != -1 ? values->m_QuaternionValues[index.m_RotationIndex] : fallback.q;
            x.s = index.m_ScaleIndex != -1 ? values->m_ScaleValues[index.m_ScaleIndex] : fallback.s;
        }
    }
}
