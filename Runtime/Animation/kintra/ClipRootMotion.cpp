/*
 * Computes how a clip's motion transform moves between the previous and the current time.
 * EvaluateClipRootMotion converts both normalized times, samples the motion there and sends the
 * two samples, together with the clip's stored start and stop, through the same sequence of
 * settings, so that the four stay comparable when the delta is formed.
 * SampleClipPreviousRootAndFeet shares the time conversion but stores its samples with no settings
 * applied.
 */
#include "Runtime/Animation/kintra/ClipRootMotion.h"

#include <cmath>

#include "Runtime/Animation/kintra/ClipTime.h"
#include "Runtime/Animation/kintra/MuscleClipSampling.h"

namespace kintra
{
namespace animation
{
    namespace
    {
        constexpr float kDegreesToRadians = 0.0174532924f;
        // Just below pi / 2, so that the tangent stays finite.
        constexpr float kMaxHalfAngle = 1.5707954f;
        // Stands in for a zero w before y is divided by it: a half turn about y then gives a large
        // finite ratio and normalizes to nearly a half turn again.
        constexpr float kSmallestDeltaW = 1e-6f;
        const float4 kUp(0.0f, 1.0f, 0.0f, 0.0f);

        float ClipTime(const ClipMuscleConstant* clip, const ClipSampleInput* input, float normalizedTime,
            float& normalizedOut)
        {
            float cycle;
            return ComputeClipTime(normalizedTime, clip->m_StartTime, clip->m_StopTime,
                clip->m_CycleOffset + input->m_CycleOffset, clip->m_LoopTime, input->m_Reverse, normalizedOut, cycle);
        }

        // From a to b in a's frame; unit scale.
        xform PlainDelta(const xform& a, const xform& b)
        {
            const float4 inverseRotation = quatConj(a.q);
            return xform{quatRotate(inverseRotation, b.t - a.t), quatMul(inverseRotation, b.q), float4(1.0f)};
        }

        // x moved from q's frame into p's: p q^-1 x, without q's scale.
        xform CarryOver(const xform& p, const xform& q, const xform& x)
        {
            const float4 inverseRotation = quatConj(q.q);
            return xform{p.t + quatRotate(p.q, p.s * quatRotate(inverseRotation, x.t - q.t)),
                quatMul(quatMul(p.q, inverseRotation), x.q), x.s};
        }
    }

    // The rotation about y alone: q turned back by the shortest arc that takes q's up axis to the
    // up axis. Without a part about y (a half turn about a horizontal axis) the identity.
    float4 ClipHeading(const float4& q)
    {
        const float4 turned = quatRotate(q, kUp);
        const float4 axis = cross(turned, kUp);
        // The cross product as vector part, with the dot product plus the product of the lengths
        // as w, is the unnormalized shortest-arc quaternion. The zero test avoids multiplying 0 by
        // an infinite rsqrt.
        const float product = dot3(turned, turned) * dot3(kUp, kUp);
        const float root = product == 0.0f ? 0.0f : product * rsqrt(product);
        const float4 arc(axis.x, axis.y, axis.z, dot3(turned, kUp) + root);
        // With q's up axis pointing straight down the cross product is 0 and w is -1 + 1 = 0, so
        // there is no unique shortest arc to normalize.
        if (dot(arc, arc) == 0.0f)
            return quatIdentity();
        const float4 about = quatMul(normalize(arc), q);
        const float4 heading(0.0f, about.y, 0.0f, about.w);
        if (dot(heading, heading) == 0.0f)
            return quatIdentity();
        return normalize(heading);
    }

    float4 ClipOrientationOffset(float degrees)
    {
        // 90 degrees gives a half angle of 0.7854 and a tangent of 1, which normalizes to y = w =
        // 0.7071.
        const float half = std::fmin(kMaxHalfAngle, std::fmax(-kMaxHalfAngle, degrees * kDegreesToRadians / 2.0f));
        return normalize(float4(0.0f, std::tan(half), 0.0f, 1.0f));
    }


    void EvaluateClipRootMotion(const ClipMuscleConstant* clip, const ClipSampleInput* input, MotionOutput* output,
        ClipMemory* cache)
    {
        output->m_DX = xformIdentity();
        output->m_MotionX = xformIdentity();
        if (clip->m_IndexArray[0] == -1)
            return;

        float previousX;
        float currentX;
        const float previousTime = ClipTime(clip, input, input->m_PreviousNormalizedTime, previousX);
        const float currentTime = ClipTime(clip, input, input->m_NormalizedTime, currentX);
        xform previous;
        xform current;
        SampleClipMotionX(previous, clip, cache, previousTime);
        SampleClipMotionX(current, clip, cache, currentTime);
        xform start = clip->m_MotionStartX;
        xform stop = clip->m_MotionStopX;
        xform* const all[4] = {&current, &previous, &start, &stop};

        for (xform* x : all)
            x->q = ClipHeading(x->q);

        // Measured from the start as the heading left it, whatever this pass does to the start itself.
        const float4 startRotationInverse = quatConj(start.q);
        const float4 startTranslation = clip->m_MotionStartX.t;
        for (xform* x : all)
        {
            if (clip->m_KeepOriginalOrientation)
                x->q = quatMul(startRotationInverse, x->q);
            if (clip->m_KeepOriginalPositionY)
                x->t.y = x->t.y - startTranslation.y;
            if (clip->m_KeepOriginalPositionXZ)
            {
                x->t.x = x->t.x - startTranslation.x;
                x->t.z = x->t.z - startTranslation.z;
            }
        }

        const float4 offset = ClipOrientationOffset(clip->m_OrientationOffsetY);
        for (xform* x : all)
            x->q = quatMul(x->q, offset);

        // Taken after the offset, so a heading pinned by the loop blend flags includes it. Pinning
        // gives all four the start's component, which removes that component from the motion
        // between them.
        const xform offsetStart = start;
        for (xform* x : all)
        {
            if (clip->m_LoopBlendOrientation)
                x->q = offsetStart.q;
            if (clip->m_LoopBlendPositionY)
                x->t.y = offsetStart.t.y;
            if (clip->m_LoopBlendPositionXZ)
            {
                x->t.x = offsetStart.t.x;
                x->t.z = offsetStart.t.z;
            }
        }

        // The level shifts all four alike, so it shows in the stored transforms and cancels in the
        // delta.
        for (xform* x : all)
            x->t.y = x->t.y + clip->m_Level;

        output->m_MotionX = current;
        output->m_MotionStartX = start;
        output->m_MotionStopX = stop;

        xform delta = xformIdentity();
        if (!clip->m_LoopTime)
        {
            if (input->m_NormalizedTime != input->m_PreviousNormalizedTime)
                delta = PlainDelta(previous, current);
        }
        else
        {
            // A step of more than half the clip is taken as a loop crossing. From 0.95 to 0.05, d
            // is -0.9: with plain translation from z 0 at the start to 2 at the stop, the samples
            // 1.9 and 0.1 become 1.9 and 2.1, a delta of 0.2 instead of -1.8. A d above 0.5 is the
            // backward crossing and moves the current sample before the start.
            const float d = currentX - previousX;
            if (std::fabs(d) <= 0.5f)
            {
                if (currentX != previousX)
                    delta = PlainDelta(previous, current);
            }
            else if (d > 0.5f)
                delta = PlainDelta(previous, CarryOver(start, stop, current));
            else
                delta = PlainDelta(previous, CarryOver(stop, start, current));
        }

        const float w = delta.q.w == 0.0f ? kSmallestDeltaW : delta.q.w;
        // Keeps the turn about y alone; dividing by w makes w positive, so q and -q give the same
        // result.
        delta.q = normalize(float4(0.0f, delta.q.y / w, 0.0f, 1.0f));
        delta.s = float4(1.0f);
        // The pinned components already agree up to rounding; writing exact values keeps that
        // rounding out of m_DX.
        if (clip->m_LoopBlendPositionY)
            delta.t.y = 0.0f;
        if (clip->m_LoopBlendPositionXZ)
        {
            delta.t.x = 0.0f;
            delta.t.z = 0.0f;
        }
        if (clip->m_LoopBlendOrientation)
            delta.q = quatIdentity();
        output->m_DX = delta;
    }

    void SampleClipPreviousRootAndFeet(const ClipMuscleConstant* clip, const ClipSampleInput* input,
        MotionOutput* output, ClipMemory* cache)
    {
        float previousX;
        const float previousTime = ClipTime(clip, input, input->m_PreviousNormalizedTime, previousX);
        SampleClipRootX(output->m_PrevRootX, clip, cache, previousTime);
        SampleClipGoalX(output->m_PrevLeftFootX, clip, cache, previousTime, human::kLeftFootGoal);
        SampleClipGoalX(output->m_PrevRightFootX, clip, cache, previousTime, human::kRightFootGoal);
    }
}
}
