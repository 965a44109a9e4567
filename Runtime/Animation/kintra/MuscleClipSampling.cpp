/*
 * Turns the curves of a muscle clip into transforms and humanoid poses. Values are found through
 * the clip's index array, which maps a fixed value position to a curve number, or to -1 where a
 * default applies. The transform samplers evaluate up to seven curves at a given time through the
 * clip's cache, while the pose fillers read arrays that already hold one entry per curve. Both
 * paths normalise the rotations they assemble.
 */
#include "Runtime/Animation/kintra/MuscleClipSampling.h"

#include "Runtime/Animation/kintra/MuscleClipValueNames.h"

namespace kintra
{
namespace animation
{
    namespace
    {
        // Three translation values followed by four rotation values; this is also the stride from
        // one goal to the next.
        constexpr int kXformValueCount = 7;

        // A rotation without direction (all four values zero) is taken as the identity.
        float4 NormalizeClipRotation(const float4& q)
        {
            // Normalising a zero vector would divide by zero, hence the exact test.
            return dot(q, q) == 0.0f ? quatIdentity() : normalize(q);
        }

        void SampleClipX(xform& output, const ClipMuscleConstant* clip, ClipMemory* cache, float time, int first)
        {
            // Only w defaults to 1, so a clip with no rotation curves gives the identity. If x
            // alone has a curve and it evaluates to 1, then (1, 0, 0, 1) is normalised to about
            // (0.707, 0, 0, 0.707).
            float values[kXformValueCount] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
            const ClipInput input{time};
            for (int k = 0; k < kXformValueCount; ++k)
            {
                const int32_t index = clip->m_IndexArray[first + k];
                if (index != -1)
                    values[k] = EvaluateClipCurve(clip->m_Clip.Get(), &input, cache, uint32_t(index));
            }
            output.t = float4(values[0], values[1], values[2], 0.0f);
            output.q = NormalizeClipRotation(float4(values[3], values[4], values[5], values[6]));
            output.s = float4(1.0f);
        }

        // value(index, default) reads one curve's value.
        template<typename Value>
        void FillHumanPose(const ClipMuscleConstant* clip, human::HumanPose* pose, Value value)
        {
            const int32_t* indices = clip->m_IndexArray;
            auto get = [&](int v, float absent) { return indices[v] != -1 ? value(uint32_t(indices[v])) : absent; };
            auto transform = [&](xform& x, int first) {
                x.t = float4(get(first, 0.0f), get(first + 1, 0.0f), get(first + 2, 0.0f), 0.0f);
                x.q = NormalizeClipRotation(
                    float4(get(first + 3, 0.0f), get(first + 4, 0.0f), get(first + 5, 0.0f), get(first + 6, 1.0f)));
            };
            // The helper writes translation and rotation but not scale, which is why the root's
            // scale is set separately.
            transform(pose->m_RootX, kMuscleClipRootFirst);
            pose->m_RootX.s = float4(1.0f);
            // Goal 2 starts at 14 + 7 * 2 = 28, and the last goal ends at 41, just before the
            // muscles.
            for (int g = 0; g < human::kGoalCount; ++g)
                transform(pose->m_GoalArray[g].m_X, kMuscleClipGoalFirst + kXformValueCount * g);
            // A muscle without a curve is written as 0, so nothing from the pose's earlier
            // contents survives here.
            for (int m = 0; m < human::kMuscleCount; ++m)
                pose->m_DoFArray[m] = get(kMuscleClipMuscleFirst + m, 0.0f);
            for (int k = 0; k < hand::kDoFCount; ++k)
            {
                pose->m_LeftHandPose.m_DoFArray[k] = get(kMuscleClipLeftHandFirst + k, 0.0f);
                pose->m_RightHandPose.m_DoFArray[k] = get(kMuscleClipRightHandFirst + k, 0.0f);
            }
        }
    }

    void SampleClipMotionX(xform& output, const ClipMuscleConstant* clip, ClipMemory* cache, float time)
    {
        SampleClipX(output, clip, cache, time, kMuscleClipMotionFirst);
    }

    void SampleClipRootX(xform& output, const ClipMuscleConstant* clip, ClipMemory* cache, float time)
    {
        SampleClipX(output, clip, cache, time, kMuscleClipRootFirst);
    }

    void SampleClipGoalX(xform& output, const ClipMuscleConstant* clip, ClipMemory* cache, float time, int goal)
    {
        SampleClipX(output, clip, cache, time, kMuscleClipGoalFirst + kXformValueCount * goal);
    }

    void ClipValuesToHumanPose(const ClipMuscleConstant* clip, const float* values, human::HumanPose* pose)
    {
        // The array is indexed by curve number, not by value position, and must reach the highest
        // curve the index array names.
        FillHumanPose(clip, pose, [values](uint32_t index) { return values[index]; });
    }

    void ClipStartValuesToHumanPose(const ClipMuscleConstant* clip, const ValueDelta* values, human::HumanPose* pose)
    {
        FillHumanPose(clip, pose, [values](uint32_t index) { return values[index].m_Start; });
    }

    bool ClipHasMotionCurves(const ClipMuscleConstant* clip)
    {
        for (int v = kMuscleClipMotionFirst; v < kMuscleClipMotionFirst + kXformValueCount; ++v)
            if (clip->m_IndexArray[v] != -1)
                return true;
        return false;
    }

    uint32_t GetClipCurveCount(const ClipMuscleConstant* clip)
    {
        const Clip* curves = clip->m_Clip.Get();
        return curves != nullptr ? ClipCurveCount(*curves) : 0;
    }

    void XformTimesInverse(xform& output, const xform& a, const xform& b)
    {
        const float4 inverseScale = recip(b.s);
        const float4 inverseRotation = quatConj(b.q);
        // A transform scales, rotates, then translates. Its inverse undoes this backwards, so -b.t
        // is rotated back first and divided by the scale afterwards. The conjugate equals the
        // inverse only for a unit rotation.
        const float4 inverseTranslation = inverseScale * quatRotate(inverseRotation, -b.t);
        float4 moved = quatRotate(a.q, a.s * inverseTranslation);
        // Clearing w lets the result keep the w of a.t unchanged.
        moved.w = 0.0f;
        const float4 t = a.t + moved;
        const float4 q = normalize(quatMul(a.q, inverseRotation));
        const float4 s = a.s * inverseScale;
        // With identity rotations and unit scales, translations of 5 and 2 give 3; scales of 2 and
        // 4 give 0.5.
        output = xform{t, q, s};
    }
}
}
