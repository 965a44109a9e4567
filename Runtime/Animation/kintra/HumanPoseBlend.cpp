/*
 * Combines humanoid poses with one formula per kind of data: transforms by products or normalized
 * quaternion blends, muscle and finger values by plain arithmetic. The local helpers walk the
 * goals and root by index and the values through a lambda, with or without a mask, so compose,
 * difference, weight and the two layers mainly supply a formula. HumanPoseDifference takes a base
 * pose out and HumanPoseCompose, with that base as its first input, puts it back, as long as
 * scales are 1.
 */
#include "Runtime/Animation/kintra/HumanPoseBlend.h"

#include <cmath>

namespace kintra
{
namespace human
{
    namespace
    {
        // Muscles 0-17 (spine, chest, neck, head, eyes, jaw) under mirroring: left-right, twist,
        // tilt, turn and in-out change sign.
        const float kMirrorSign[18] = {
            1.0f, -1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, -1.0f, -1.0f,
            1.0f, -1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f,
        };

        // Every transform of a pose: the goals, then the root.
        constexpr int kTransformCount = kGoalCount + 1;
        // Indices 0 to 3 are the goals and 4 is the root; TransformMasked relies on the same
        // order.
        xform& Transform(HumanPose* pose, int i) { return i < kGoalCount ? pose->m_GoalArray[i].m_X : pose->m_RootX; }
        const xform& Transform(const HumanPose* pose, int i)
        {
            return i < kGoalCount ? pose->m_GoalArray[i].m_X : pose->m_RootX;
        }

        // Applies f(out, a, b) to every muscle and finger value.
        template<typename F>
        void ForEachValue(HumanPose* output, const HumanPose* a, const HumanPose* b, F f)
        {
            // An output value depends only on inputs at the same index, read before the write, so
            // the output may alias either input.
            for (int i = 0; i < kMuscleCount; ++i)
                output->m_DoFArray[i] = f(a->m_DoFArray[i], b->m_DoFArray[i]);
            for (int i = 0; i < hand::kDoFCount; ++i)
            {
                output->m_LeftHandPose.m_DoFArray[i] =
                    f(a->m_LeftHandPose.m_DoFArray[i], b->m_LeftHandPose.m_DoFArray[i]);
                output->m_RightHandPose.m_DoFArray[i] =
                    f(a->m_RightHandPose.m_DoFArray[i], b->m_RightHandPose.m_DoFArray[i]);
            }
        }

        // The power works on the magnitude, since a fractional power of a negative number is not
        // real; the sign is put back after: -4 at weight 0.5 gives -2.
        float4 SignedPow(const float4& s, float w) { return sgn(s) * pow(abs(s), w); }

        // D toward S by w in (0, 1): rotations on S's hemisphere turned toward D's, scales by powers
        // with the sign of the nearer one.
        xform Blend(const xform& d, const xform& s, float w)
        {
            // Picks the sign of S's quaternion that gives the shorter way. Scales blend
            // geometrically below: 1 toward 4 at 0.5 gives 2, not 2.5.
            const float sigma = sgn(dot(d.q, s.q));
            const float4 t = d.t + w * (s.t - d.t);
            const float4 q = normalize(d.q + w * (sigma * s.q - d.q));
            const float4 magnitude = pow(abs(d.s), 1.0f - w) * pow(abs(s.s), w);
            const float4 sign = w > 0.5f ? sgn(s.s) : sgn(d.s);
            return xform{t, q, sign * magnitude};
        }

        // Values of one mask group: muscle i, or a hand's 20 finger values.
        template<typename F>
        void ForEachMaskedValue(HumanPose* destination, const HumanPose* source, const HumanPoseMask* mask, F f)
        {
            // Muscles are selected one by one, fingers only a whole hand at a time. Unselected
            // values are not written.
            for (int i = 0; i < kMuscleCount; ++i)
                if (HumanPoseMaskBit(mask, kMaskMuscleFirstBit + i))
                    destination->m_DoFArray[i] = f(destination->m_DoFArray[i], source->m_DoFArray[i]);
            if (HumanPoseMaskBit(mask, kMaskLeftHandBit))
                for (int i = 0; i < hand::kDoFCount; ++i)
                    destination->m_LeftHandPose.m_DoFArray[i] =
                        f(destination->m_LeftHandPose.m_DoFArray[i], source->m_LeftHandPose.m_DoFArray[i]);
            if (HumanPoseMaskBit(mask, kMaskRightHandBit))
                for (int i = 0; i < hand::kDoFCount; ++i)
                    destination->m_RightHandPose.m_DoFArray[i] =
                        f(destination->m_RightHandPose.m_DoFArray[i], source->m_RightHandPose.m_DoFArray[i]);
        }

        bool TransformMasked(const HumanPoseMask* mask, int i)
        {
            return HumanPoseMaskBit(mask, i < kGoalCount ? kMaskGoalFirstBit + i : kMaskRootBit);
        }

        template<typename T>
        void Exchange(T& a, T& b)
        {
            const T kept = a;
            a = b;
            b = kept;
        }
    }

    void HumanPoseCompose(HumanPose* output, const HumanPose* a, const HumanPose* b)
    {
        for (int i = 0; i < kTransformCount; ++i)
            Transform(output, i) = xformMul(Transform(a, i), Transform(b, i));
        ForEachValue(output, a, b, [](float x, float y) { return x + y; });
    }

    void HumanPoseDifference(HumanPose* output, const HumanPose* a, const HumanPose* b)
    {
        for (int i = 0; i < kTransformCount; ++i)
        {
            // x refers into a, which may also be the output, so t and q are finished before the
            // store. The conjugate is the inverse only for a unit quaternion.
            const xform& x = Transform(a, i);
            const float4 inverse = quatConj(Transform(b, i).q);
            const float4 t = quatRotate(inverse, x.t - Transform(b, i).t);
            const float4 q = normalize(quatMul(inverse, x.q));
            Transform(output, i) = xform{t, q, float4(1.0f)};
        }
        ForEachValue(output, a, b, [](float x, float y) { return x - y; });
    }

    void HumanPoseWeight(HumanPose* output, const HumanPose* a, float weight)
    {
        for (int i = 0; i < kTransformCount; ++i)
            Transform(output, i) = xformWeight(Transform(a, i), weight);
        ForEachValue(output, a, a, [weight](float x, float) { return weight * x; });
    }

    void HumanPoseMirror(HumanPose* pose)
    {
        // The first 18 muscles stay in place and change sign by the table; limb muscles trade
        // sides with their signs kept.
        for (int i = 0; i < 18; ++i)
            pose->m_DoFArray[i] *= kMirrorSign[i];
        for (int i = 0; i < kLegMuscleCount; ++i)
            Exchange(pose->m_DoFArray[kLeftLegMuscleFirst + i], pose->m_DoFArray[kRightLegMuscleFirst + i]);
        for (int i = 0; i < kArmMuscleCount; ++i)
            Exchange(pose->m_DoFArray[kLeftArmMuscleFirst + i], pose->m_DoFArray[kRightArmMuscleFirst + i]);

        // Only the transforms trade places; the goal weights stay at their index.
        Exchange(pose->m_GoalArray[kLeftFootGoal].m_X, pose->m_GoalArray[kRightFootGoal].m_X);
        Exchange(pose->m_GoalArray[kLeftHandGoal].m_X, pose->m_GoalArray[kRightHandGoal].m_X);
        for (int k = 0; k < kGoalCount; ++k)
        {
            xform& x = pose->m_GoalArray[k].m_X;
            // Negating y and z of the quaternion reflects the rotation across the plane x = 0. The
            // half turn then applies in the goal's own frame, about y for feet and z for hands.
            // The reflection negates either half turn, so mirroring twice restores a goal up to
            // rounding.
            const float4 turn = k < kLeftHandGoal ? float4(0.0f, 1.0f, 0.0f, 0.0f) : float4(0.0f, 0.0f, 1.0f, 0.0f);
            x.t.x = -x.t.x;
            x.q = normalize(quatMul(float4(x.q.x, -x.q.y, -x.q.z, x.q.w), turn));
        }

        pose->m_RootX = xformMirror(pose->m_RootX);

        for (int i = 0; i < hand::kDoFCount; ++i)
            Exchange(pose->m_LeftHandPose.m_DoFArray[i], pose->m_RightHandPose.m_DoFArray[i]);
    }

    void HumanPoseBlend(HumanPose* output, const HumanPose* const* poses, const float* weights, uint32_t count)
    {
        xform sum[kTransformCount];
        // Rotations start at zero, so the first pose's quaternion enters with its own sign (the
        // dot is 0). Scales start at 1 because they are multiplied.
        for (xform& x : sum)
            x = xform{float4(0.0f), float4(0.0f), float4(1.0f)};
        float muscles[kMuscleCount] = {};
        float leftFingers[hand::kDoFCount] = {};
        float rightFingers[hand::kDoFCount] = {};
        float weightSum = 0.0f;

        for (uint32_t p = 0; p < count; ++p)
        {
            const HumanPose* pose = poses[p];
            const float w = weights[p];
            for (int i = 0; i < kMuscleCount; ++i)
                muscles[i] += w * pose->m_DoFArray[i];
            for (int i = 0; i < hand::kDoFCount; ++i)
            {
                leftFingers[i] += w * pose->m_LeftHandPose.m_DoFArray[i];
                rightFingers[i] += w * pose->m_RightHandPose.m_DoFArray[i];
            }
            for (int i = 0; i < kTransformCount; ++i)
            {
                const xform& x = Transform(pose, i);
                xform& s = sum[i];
                s.t = s.t + w * x.t;
                // Without the flip, q and -q would cancel in the sum although they are the same
                // rotation.
                s.q = dot(s.q, x.q) >= 0.0f ? s.q + w * x.q : s.q - w * x.q;
                s.s = s.s * SignedPow(x.s, w);
            }
            weightSum += w;
        }

        // Weights 0.3 and 0.4 leave 0.3 as the identity's share of the rotation. Translations and
        // values get no such fill and shrink toward 0. With count 0 the result is identity
        // transforms and zero values.
        const float rest = std::fmin(1.0f, std::fmax(0.0f, 1.0f - weightSum));
        for (int i = 0; i < kTransformCount; ++i)
        {
            sum[i].q = normalize(sum[i].q + float4(0.0f, 0.0f, 0.0f, rest));
            // Stored only after the loop over the poses has read them all, which lets the output
            // be one of them.
            Transform(output, i) = sum[i];
        }
        for (int i = 0; i < kMuscleCount; ++i)
            output->m_DoFArray[i] = muscles[i];
        for (int i = 0; i < hand::kDoFCount; ++i)
        {
            output->m_LeftHandPose.m_DoFArray[i] = leftFingers[i];
            output->m_RightHandPose.m_DoFArray[i] = rightFingers[i];
        }
    }

    void HumanPoseOverrideLayer(HumanPose* destination, const HumanPose* source, float weight,
        const HumanPoseMask* mask)
    {
        if (!(weight > 0.0f))
            return;
        // From 1 upward the source is copied exactly, so larger weights do not extrapolate. Below
        // that, a muscle at 0.2 with source 0.6 and weight 0.25 becomes 0.15 + 0.15 = 0.3.
        const bool replace = weight >= 1.0f;
        ForEachMaskedValue(destination, source, mask,
            [replace, weight](float d, float s) { return replace ? s : (1.0f - weight) * d + s * weight; });
        for (int i = 0; i < kTransformCount; ++i)
        {
            if (!TransformMasked(mask, i))
                continue;
            xform& d = Transform(destination, i);
            d = replace ? Transform(source, i) : Blend(d, Transform(source, i), weight);
        }
    }

    void HumanPoseAdditiveLayer(HumanPose* destination, const HumanPose* source, float weight,
        const HumanPoseMask* mask)
    {
        if (!(weight > 0.0f))
            return;
        // No cap at 1 here: weight 1.5 adds 0.3 for a source value of 0.2.
        ForEachMaskedValue(destination, source, mask, [weight](float d, float s) { return d + s * weight; });
        for (int i = 0; i < kTransformCount; ++i)
        {
            if (!TransformMasked(mask, i))
                continue;
            xform& d = Transform(destination, i);
            // The weighted transform multiplies from the right and so acts in the destination's
            // own frame, the order that matches HumanPoseDifference.
            d = xformMul(d, xformWeight(Transform(source, i), weight));
        }
    }
}
}
