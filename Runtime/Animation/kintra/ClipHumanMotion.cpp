/*
 * Turns a clip's sampled values into a human pose relative to the clip's motion, and computes how
 * far that motion moved since the previous time. The motion comes from the clip's own motion
 * curves when it has them, otherwise MotionXFromRootX derives it from the root and feet.
 * EvaluateClipHumanMotion obtains the motion at the previous time, current time, start and stop,
 * corrects the pose for looping, forms the delta, re-expresses pose and feet against the motion,
 * and mirrors last. The previous root and feet in MotionOutput are inputs, so they must be filled
 * before the call.
 */
#include "Runtime/Animation/kintra/ClipHumanMotion.h"

#include <cmath>

#include "Runtime/Animation/kintra/ClipTime.h"
#include "Runtime/Animation/kintra/HumanPoseBlend.h"
#include "Runtime/Animation/kintra/MuscleClipSampling.h"

namespace kintra
{
namespace animation
{
    namespace
    {
        // Multiplies a mirrored foot goal's rotation on the right.
        const float4 kFootTurn(0.0f, 1.0f, 0.0f, 0.0f);

        // The lowest of the root and, with the height from the feet, the two feet in the clip's space.
        float Height(const ClipMuscleConstant* clip, const xform& root, const xform& leftFoot, const xform& rightFoot)
        {
            const float y = root.t.y;
            if (!clip->m_HeightFromFeet)
                return y;
            // The feet are given relative to the root, so they are composed with it before heights
            // are compared.
            return std::fmin(y, std::fmin(xformMul(root, leftFoot).t.y, xformMul(root, rightFoot).t.y));
        }

        // The transform by its translation and rotation alone.
        xform Rigid(const xform& x) { return xform{x.t, x.q, float4(1.0f)}; }

        // a^-1 b and a b by translation and rotation alone; unit scale.
        xform RigidBetween(const xform& a, const xform& b)
        {
            // The conjugate is the inverse only for unit quaternions; normalizing each result
            // keeps rounding from building up across chained calls.
            const float4 inverse = quatConj(a.q);
            return xform{quatRotate(inverse, b.t - a.t), normalize(quatMul(inverse, b.q)), float4(1.0f)};
        }
        // Undoes RigidBetween: composing a with RigidBetween(a, b) gives b's translation and
        // rotation back. The wrap handling of the motion delta relies on this.
        xform RigidCompose(const xform& a, const xform& b)
        {
            return xform{a.t + quatRotate(a.q, b.t), normalize(quatMul(a.q, b.q)), float4(1.0f)};
        }

        // The foot goal on the other side: x-mirrored, then turned.
        xform MirroredFoot(const xform& foot)
        {
            xform x = xformMirror(foot);
            x.q = normalize(quatMul(x.q, kFootTurn));
            return x;
        }
    }

    // Orientation, height and ground position are handled alike. A LoopBlend flag pins the channel
    // to its start value, so its change stays in the pose instead of the motion; a KeepOriginal
    // flag subtracts the start value. With start height 1.0, root height 1.2, only
    // KeepOriginalPositionY set and level 0.1, y is 1.2 - 1.0 + 0.1 = 0.3. Motions that are
    // compared must all come from the same flags, or the offsets would not cancel.
    xform MotionXFromRootX(const ClipMuscleConstant* clip, const xform& root, const xform& leftFoot,
        const xform& rightFoot)
    {
        const xform& start = clip->m_StartX;
        const float4 startHeading = ClipHeading(start.q);
        const float startHeight = Height(clip, start, clip->m_LeftFootStartX, clip->m_RightFootStartX);

        float4 q = clip->m_LoopBlendOrientation ? startHeading : ClipHeading(root.q);
        if (clip->m_KeepOriginalOrientation)
            q = quatMul(q, quatConj(startHeading));
        q = quatMul(q, ClipOrientationOffset(clip->m_OrientationOffsetY));

        float y = clip->m_LoopBlendPositionY ? startHeight : Height(clip, root, leftFoot, rightFoot);
        if (clip->m_KeepOriginalPositionY)
            y = y - startHeight;
        y = y + clip->m_Level;

        float x = clip->m_LoopBlendPositionXZ ? start.t.x : root.t.x;
        float z = clip->m_LoopBlendPositionXZ ? start.t.z : root.t.z;
        if (clip->m_KeepOriginalPositionXZ)
        {
            x = x - start.t.x;
            z = z - start.t.z;
        }
        return xform{float4(x, y, z, 0.0f), q, float4(1.0f)};
    }

    void EvaluateClipHumanMotion(const ClipMuscleConstant* clip, const ClipSampleInput* input, const float* values,
        MotionOutput* output, human::HumanPose* pose, ClipMemory* cache)
    {
        const float offset = clip->m_CycleOffset + input->m_CycleOffset;
        float previousX;
        float currentX;
        float cycle;
        const float previousTime = ComputeClipTime(input->m_PreviousNormalizedTime, clip->m_StartTime,
            clip->m_StopTime, offset, clip->m_LoopTime, input->m_Reverse, previousX, cycle);
        const float currentTime = ComputeClipTime(input->m_NormalizedTime, clip->m_StartTime, clip->m_StopTime,
            offset, clip->m_LoopTime, input->m_Reverse, currentX, cycle);

        const bool hasMotion = ClipHasMotionCurves(clip);
        // Two mirror requests cancel out: the result is mirrored only when exactly one of clip and
        // input asks for it.
        const bool mirror = clip->m_Mirror != input->m_Mirror;

        // The root at the clip's stop.
        xform stopRoot;
        // The delta pose leads from the stop back to the start, so taking it off the start gives
        // the stop; the feet below are treated the same way.
        XformTimesInverse(stopRoot, clip->m_StartX, clip->m_DeltaPose.m_RootX);

        ClipValuesToHumanPose(clip, values, pose);
        const xform root = pose->m_RootX;

        // The previous root counts by its translation and rotation alone.
        const xform previousRoot = Rigid(output->m_PrevRootX);
        xform current;
        xform previous;
        xform start;
        xform stop;
        if (hasMotion)
        {
            // Authored motion replaces the root-derived one at all four points, so the delta never
            // mixes the two sources.
            SampleClipMotionX(previous, clip, cache, previousTime);
            SampleClipMotionX(current, clip, cache, currentTime);
            start = clip->m_MotionStartX;
            stop = clip->m_MotionStopX;
        }
        else
        {
            current = MotionXFromRootX(clip, root, pose->m_GoalArray[human::kLeftFootGoal].m_X,
                pose->m_GoalArray[human::kRightFootGoal].m_X);
            previous = MotionXFromRootX(clip, previousRoot, output->m_PrevLeftFootX, output->m_PrevRightFootX);
            start = MotionXFromRootX(clip, clip->m_StartX, clip->m_LeftFootStartX, clip->m_RightFootStartX);
            xform leftStop;
            xform rightStop;
            XformTimesInverse(leftStop, clip->m_LeftFootStartX, clip->m_DeltaPose.m_GoalArray[human::kLeftFootGoal].m_X);
            XformTimesInverse(
                rightStop, clip->m_RightFootStartX, clip->m_DeltaPose.m_GoalArray[human::kRightFootGoal].m_X);
            stop = MotionXFromRootX(clip, stopRoot, leftStop, rightStop);
        }

        xform previousRootBlended = previousRoot;
        xform previousLeftFoot = output->m_PrevLeftFootX;
        xform previousRightFoot = output->m_PrevRightFootX;
        if (clip->m_LoopTime && clip->m_LoopBlend)
        {
            // The root's change from the stop to the start that the motion does not carry.
            const xform startRelative = RigidBetween(start, clip->m_StartX);
            const xform stopRelative = RigidBetween(stop, stopRoot);
            // Taking the motion out first keeps real travel from being blended away. If the motion
            // goes from x 0 to 2 and the root from 0 to 2.1, without rotation, rootDelta is -0.1
            // and not -2.1.
            const xform rootDelta = RigidBetween(stopRelative, startRelative);

            human::HumanPose scratch;
            // The weight is the position in the cycle, so the correction grows towards the end,
            // where the pose has to meet the start.
            human::HumanPoseWeight(&scratch, &clip->m_DeltaPose, currentX);
            human::HumanPoseCompose(pose, pose, &scratch);
            // Built from the root saved before the composition, because the line above has already
            // applied the full root delta to the pose.
            pose->m_RootX = xformMul(root, xformWeight(rootDelta, currentX));

            // The previous pose gets the correction for its own position in the cycle, so both
            // ends of the step are treated alike.
            previousRootBlended = xformMul(previousRoot, xformWeight(rootDelta, previousX));
            previousLeftFoot = xformMul(
                previousLeftFoot, xformWeight(clip->m_DeltaPose.m_GoalArray[human::kLeftFootGoal].m_X, previousX));
            previousRightFoot = xformMul(
                previousRightFoot, xformWeight(clip->m_DeltaPose.m_GoalArray[human::kRightFootGoal].m_X, previousX));
        }

        // The motions enter the delta by their translations and rotations.
        xform delta = xformIdentity();
        if (!clip->m_LoopTime)
        {
            // Equal times leave the delta at exact identity, free of rounding residue.
            if (input->m_NormalizedTime != input->m_PreviousNormalizedTime)
                delta = RigidBetween(previous, current);
        }
        else
        {
            // A jump of more than half a cycle is read as crossing the loop point. From 0.9 to
            // 0.1, with motion running evenly from 0 to 1, the forward branch places the current
            // motion at 1 + 0.1 and yields 0.2 instead of -0.8. Larger real steps are not told
            // apart from a wrap.
            const float d = currentX - previousX;
            if (std::fabs(d) <= 0.5f)
            {
                if (currentX != previousX)
                    delta = RigidBetween(previous, current);
            }
            else if (currentX >= previousX)
                // Backwards across the start.
                delta = RigidBetween(previous, RigidCompose(start, RigidBetween(stop, current)));
            else
                // Forwards across the end.
                delta = RigidBetween(previous, RigidCompose(stop, RigidBetween(start, current)));
        }
        output->m_DX = delta;
        output->m_MotionX = Rigid(current);

        // Taken after the loop correction, so the pose includes it. Multiplying the goals by this
        // moves them from root space into the motion's space.
        const xform relativeRoot = RigidBetween(current, pose->m_RootX);
        for (int k = 0; k < human::kGoalCount; ++k)
            pose->m_GoalArray[k].m_X = xformMul(relativeRoot, pose->m_GoalArray[k].m_X);
        pose->m_RootX = relativeRoot;

        // The previous feet change their reference here: relative to the previous root on entry,
        // relative to the previous motion on return.
        const xform previousRelative = RigidBetween(previous, previousRootBlended);
        output->m_PrevLeftFootX = xformMul(previousRelative, previousLeftFoot);
        output->m_PrevRightFootX = xformMul(previousRelative, previousRightFoot);

        // Mirroring comes last because everything above works in the clip's unmirrored space. The
        // feet also swap sides, so the left one is saved before it is overwritten.
        if (mirror)
        {
            human::HumanPoseMirror(pose);
            output->m_DX = xformMirror(output->m_DX);
            const xform left = output->m_PrevLeftFootX;
            output->m_PrevLeftFootX = MirroredFoot(output->m_PrevRightFootX);
            output->m_PrevRightFootX = MirroredFoot(left);
        }
    }
}
}
