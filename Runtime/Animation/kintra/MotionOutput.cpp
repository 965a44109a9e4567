/*
 * Copies and blends root-motion records, touching just the field groups that the flags and the
 * mask enable. Each operation works out its groups once and then runs a small per-transform
 * function over the enabled fields. The gravity weight is a plain float outside that walk, so it
 * is handled separately under the delta group. The weighted blend builds its destination from
 * nothing, whereas the additive and override blends read it and need it filled beforehand.
 */
#include "Runtime/Animation/kintra/MotionOutput.h"

#include <cmath>

namespace kintra
{
namespace animation
{
    namespace
    {
        struct Groups
        {
            bool delta;
            bool motion;
            bool previous;
        };

        // The mask is read only for a human. Without root motion, a human whose mask has the root
        // bit but not both legs gets the delta group alone.
        Groups EnabledGroups(bool rootMotion, bool human, const human::HumanPoseMask* mask)
        {
            return Groups{rootMotion || (human && human::HumanPoseMaskBit(mask, human::kMaskRootBit)), rootMotion,
                human && human::HumanPoseMaskCoversLegs(mask)};
        }

        // f(destination field, source field) on every field of the enabled groups, in group order.
        template<typename F>
        void ForEachEnabledField(MotionOutput* destination, const MotionOutput* source, const Groups& groups, F f)
        {
            if (groups.delta)
                f(destination->m_DX, source->m_DX);
            if (groups.motion)
            {
                f(destination->m_MotionX, source->m_MotionX);
                f(destination->m_MotionStartX, source->m_MotionStartX);
                f(destination->m_MotionStopX, source->m_MotionStopX);
            }
            if (groups.previous)
            {
                f(destination->m_PrevRootX, source->m_PrevRootX);
                f(destination->m_PrevLeftFootX, source->m_PrevLeftFootX);
                f(destination->m_PrevRightFootX, source->m_PrevRightFootX);
            }
        }

        // The destination itself as the source, for the passes that read nothing else.
        template<typename F>
        void ForEachEnabledField(MotionOutput* destination, const Groups& groups, F f)
        {
            ForEachEnabledField(destination, destination, groups, [&](xform& d, const xform&) { f(d); });
        }

        void Copy(MotionOutput* destination, const MotionOutput* source, const Groups& groups)
        {
            ForEachEnabledField(destination, source, groups, [](xform& d, const xform& s) { d = s; });
            if (groups.delta)
                destination->m_GravityWeight = source->m_GravityWeight;
        }
    }

    MotionOutput::MotionOutput()
        : m_DX(xformIdentity()), m_MotionX(xformIdentity()), m_MotionStartX(xformIdentity()),
          m_MotionStopX(xformIdentity()), m_PrevRootX(xformIdentity()), m_PrevLeftFootX(xformIdentity()),
          m_PrevRightFootX(xformIdentity()), m_GravityWeight(0.0f)
    {
    }

    void MotionOutputCopy(MotionOutput* destination, const MotionOutput* source, bool rootMotion, bool human,
        const human::HumanPoseMask* mask)
    {
        Copy(destination, source, EnabledGroups(rootMotion, human, mask));
    }

    void MotionOutputBlend(MotionOutput* destination, const MotionOutput* const* sources, const float* weights,
        uint32_t count, bool rootMotion, bool human, const human::HumanPoseMask* mask)
    {
        // The destination must not be one of the sources, because it is cleared before they are
        // read.
        const Groups groups = EnabledGroups(rootMotion, human, mask);
        // The rotations accumulate from zero, not from the identity.
        const xform zero{float4(0.0f), float4(0.0f), float4(1.0f)};
        const Groups all{true, true, true};
        // This covers the disabled groups too. The later passes skip them, so they keep
        // translation 0, an all-zero rotation and scale 1.
        ForEachEnabledField(destination, all, [&](xform& d) { d = zero; });
        destination->m_GravityWeight = 0.0f;

        float weightSum = 0.0f;
        for (uint32_t i = 0; i < count; ++i)
        {
            const float w = weights[i];
            weightSum += w;
            ForEachEnabledField(destination, sources[i], groups, [w](xform& d, const xform& s) {
                d.t += w * s.t;
                // q and -q are the same rotation, so a source pointing away from the running sum
                // is negated; otherwise the two would cancel. The first source meets a zero sum,
                // where the dot product is 0, and keeps its sign.
                const float signedWeight = dot(d.q, s.q) < 0.0f ? -w : w;
                d.q += signedWeight * s.q;
            });
            if (groups.delta)
                destination->m_GravityWeight += w * sources[i]->m_GravityWeight;
        }

        // Weights of 0.25 and 0.25 leave 0.5 for the identity's w, and weights of 0.7 and 0.6
        // leave 0. With no sources the rest is 1, which turns the zero rotation into the identity
        // instead of normalising a zero vector.
        const float rest = std::fmin(1.0f, std::fmax(0.0f, 1.0f - weightSum));
        ForEachEnabledField(destination, groups, [rest](xform& d) { d.q = normalize(d.q + float4(0.0f, 0.0f, 0.0f, rest)); });
        // Gravity weights 1 and 0 at 0.25 each sum to 0.25, and dividing by 0.5 gives 0.5. The
        // test on the sum avoids a division by zero.
        if (groups.delta && weightSum > 0.0f)
            destination->m_GravityWeight = destination->m_GravityWeight / weightSum;
    }

    void MotionOutputAdditiveBlend(MotionOutput* destination, const MotionOutput* source, float weight,
        bool rootMotion, bool human, const human::HumanPoseMask* mask)
    {
        const Groups groups = EnabledGroups(rootMotion, human, mask);
        // The destination is the left operand, and since composition depends on order, swapping
        // the two changes the result.
        ForEachEnabledField(destination, source, groups,
            [weight](xform& d, const xform& s) { d = xformMul(d, xformWeight(s, weight)); });
        if (groups.delta)
            destination->m_GravityWeight = destination->m_GravityWeight + weight * source->m_GravityWeight;
    }

    void MotionOutputOverrideBlend(MotionOutput* destination, const MotionOutput* source, float weight,
        bool rootMotion, bool human, const human::HumanPoseMask* mask)
    {
        const Groups groups = EnabledGroups(rootMotion, human, mask);
        // NaN is tested by name because it fails the comparison and would otherwise spread into
        // the fields. Weights below 0 are not clamped and extrapolate away from the source.
        if (weight >= 1.0f || std::isnan(weight))
        {
            Copy(destination, source, groups);
            return;
        }
        ForEachEnabledField(destination, source, groups, [w = weight](xform& d, const xform& s) {
            const float4 t = d.t + (s.t - d.t) * w;
            // The source is brought to the destination's side first. Blending (0, 0, 0, 1) with
            // (0, 0, 0, -1) at 0.5 would otherwise give a zero vector that cannot be normalised.
            const float sigma = sgn(dot(d.q, s.q));
            const float4 q = normalize(d.q + w * (sigma * s.q - d.q));
            // Scale is interpolated geometrically, so 1 and 4 at 0.5 give 2, not 2.5. The power is
            // taken of absolute values, as a negative base has no real result for a fractional
            // exponent.
            const float4 magnitude = pow(abs(d.s), 1.0f - w) * pow(abs(s.s), w);
            // The sign cannot be interpolated, so it comes from the nearer side; at exactly 0.5 it
            // is the destination's.
            const float4 sign = w > 0.5f ? sgn(s.s) : sgn(d.s);
            d = xform{t, q, magnitude * sign};
        });
        if (groups.delta)
        {
            const float f0 = destination->m_GravityWeight;
            destination->m_GravityWeight = f0 + (source->m_GravityWeight - f0) * weight;
        }
    }
}
}
