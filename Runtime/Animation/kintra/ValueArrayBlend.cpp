/*
 * Mixes typed value arrays slot by slot. The functions run a separate loop per storage class,
 * because positions and floats mix by sums, rotations by quaternion products or sign-aligned sums,
 * scales by powers, and ints are picked whole. ValueArraySubtract produces the differences that
 * the additive mode of ValueArrayLayerBlend puts back onto a base, so their operand orders must
 * match. Successive layer blends share the output and the pending mask, which makes their call
 * order part of the result.
 */
#include "Runtime/Animation/kintra/ValueArrayBlend.h"

namespace kintra
{
    namespace
    {
        // Bounds the loops by the driving array and its mask only. Sources, defaults, reference
        // and pending are read at the same index with no check of their own, so they need at least
        // that many slots.
        uint32_t Smaller(uint32_t a, uint32_t b) { return a < b ? a : b; }

        // One factor of a weighted geometric mean: the magnitude times |v|^w, the sign of v.
        [[gnu::always_inline]] inline float4 ScaleStep(const float4& s, const float4& v, float w) { return sgn(v) * abs(s) * pow(abs(v), w); }

        // Adds w * v to the sum with v's sign turned towards it.
        [[gnu::always_inline]] inline float4 AddAligned(const float4& sum, const float4& v, float w)
        {
            // q and -q are the same rotation, so opposite signs must not cancel. With sum (0, 0,
            // 0, 0.5), v (0, 0, 0, -1) and w 0.5 the dot is negative and the sum grows to 1; a
            // plain addition would give 0, which has no direction to normalise.
            return dot(sum, v) < 0.0f ? sum + (-w) * v : sum + w * v;
        }
    }

    // At least one source is required because sources[heaviest] is read even when there are no int
    // slots. Weights are not rescaled: positions 8 and 4 at weights 0.5 and 0.25 give 5, and a
    // default of 4 adds its 0.25 share to make 6.
    int32_t ValueArrayBlend(const ValueArray* defaults, ValueArray* output, const ValueArray* const* sources,
        const float* weights, uint32_t n, const ValueArrayMask* mask)
    {
        float sum = 0.0f;
        uint32_t heaviest = 0;
        for (uint32_t k = 0; k < n; ++k)
        {
            sum += weights[k];
            if (weights[k] > weights[heaviest])
                heaviest = k;
        }
        // rest is used only under this condition, so it is positive wherever it serves as a
        // weight.
        const bool withDefaults = defaults != nullptr && sum < 1.0f;
        const float rest = 1.0f - sum;

        const uint32_t positions = Smaller(output->m_PositionCount, mask->m_PositionCount);
        for (uint32_t i = 0; i < positions; ++i)
        {
            // A slot left out by the mask keeps what the output held before the call.
            if (mask->m_PositionValues[i] == 0)
                continue;
            float4 p(0.0f);
            for (uint32_t k = 0; k < n; ++k)
                p += weights[k] * sources[k]->m_PositionValues[i];
            if (withDefaults)
                p += rest * defaults->m_PositionValues[i];
            output->m_PositionValues[i] = p;
        }

        const uint32_t quaternions = Smaller(output->m_QuaternionCount, mask->m_QuaternionCount);
        for (uint32_t i = 0; i < quaternions; ++i)
        {
            if (mask->m_QuaternionValues[i] == 0)
                continue;
            float4 q(0.0f);
            for (uint32_t k = 0; k < n; ++k)
                q = AddAligned(q, sources[k]->m_QuaternionValues[i], weights[k]);
            if (withDefaults)
                q = AddAligned(q, defaults->m_QuaternionValues[i], rest);
            // Normalising removes the length of the sum, so only the ratios between the weights
            // matter for rotations.
            output->m_QuaternionValues[i] = normalize(q);
        }

        const uint32_t scales = Smaller(output->m_ScaleCount, mask->m_ScaleCount);
        for (uint32_t i = 0; i < scales; ++i)
        {
            if (mask->m_ScaleValues[i] == 0)
                continue;
            // Starts at 1, the neutral factor of a product. Scales 4 and 1 at weights 0.5 each
            // give 2 * 1 = 2, not the arithmetic 2.5. ScaleStep drops the sign of the running
            // product, so the result has the sign of the last factor: the default's if it takes
            // part, else that of the last source.
            float4 s(1.0f);
            for (uint32_t k = 0; k < n; ++k)
                s = ScaleStep(s, sources[k]->m_ScaleValues[i], weights[k]);
            if (withDefaults)
                s = ScaleStep(s, defaults->m_ScaleValues[i], rest);
            output->m_ScaleValues[i] = s;
        }

        const uint32_t floats = Smaller(output->m_FloatCount, mask->m_FloatCount);
        for (uint32_t i = 0; i < floats; ++i)
        {
            if (mask->m_FloatValues[i] == 0)
                continue;
            float f = 0.0f;
            for (uint32_t k = 0; k < n; ++k)
                f += weights[k] * sources[k]->m_FloatValues[i];
            if (withDefaults)
                f += rest * defaults->m_FloatValues[i];
            output->m_FloatValues[i] = f;
        }

        const uint32_t ints = Smaller(output->m_IntCount, mask->m_IntCount);
        // Defaults never supply ints: a single source of weight 0.1 still provides them.
        const int32_t* chosen = sources[heaviest]->m_IntValues.Get();
        for (uint32_t i = 0; i < ints; ++i)
            if (mask->m_IntValues[i] != 0)
                output->m_IntValues[i] = chosen[i];

        return n < 2 ? 0 : int32_t(heaviest);
    }

    // Call once per layer, lowest first. With default 10 pending, an override of 20 at w 0.5
    // writes 15 and clears pending; a next layer of 5 at 0.5 then starts from 15 and writes 10.
    // Slots that no layer selects stay pending, with the output untouched.
    void ValueArrayLayerBlend(const ValueArray* defaults, const ValueArray* layer, const ValueArrayMask* layerMask,
        float w, int32_t additive, ValueArray* output, ValueArrayMask* pending)
    {
        const bool isAdditive = additive == 1;
        // At full weight an override copies the layer's value exactly, with no rounding from the
        // base and no renormalising. Weights above 1 therefore act as 1 here, while the additive
        // mode applies them as given.
        const bool full = !isAdditive && w >= 1.0f;
        const float rest = 1.0f - w;

        const uint32_t positions = Smaller(layer->m_PositionCount, layerMask->m_PositionCount);
        for (uint32_t i = 0; i < positions; ++i)
        {
            if (layerMask->m_PositionValues[i] == 0)
                continue;
            const float4 v = layer->m_PositionValues[i];
            // The base has to be read before the output is written and pending is cleared below.
            const float4 b = pending->m_PositionValues[i] != 0 ? defaults->m_PositionValues[i] : output->m_PositionValues[i];
            float4 result;
            if (isAdditive)
                result = b + w * v;
            else if (full)
                result = v;
            else
                result = b + w * (v - b);
            output->m_PositionValues[i] = result;
            pending->m_PositionValues[i] = 0;
        }

        const uint32_t quaternions = Smaller(layer->m_QuaternionCount, layerMask->m_QuaternionCount);
        for (uint32_t i = 0; i < quaternions; ++i)
        {
            if (layerMask->m_QuaternionValues[i] == 0)
                continue;
            const float4 v = layer->m_QuaternionValues[i];
            const float4 b =
                pending->m_QuaternionValues[i] != 0 ? defaults->m_QuaternionValues[i] : output->m_QuaternionValues[i];
            float4 result;
            // The difference goes on the right of the base, matching ValueArraySubtract: reference
            // * (conj(reference) * value) is value again at w 1. quatWeight does not scale the
            // angle linearly: a 90 degree turn at 0.5 becomes about 53 degrees.
            if (isAdditive)
                result = quatMul(b, quatWeight(v, w));
            else if (full)
                result = v;
            else
            {
                // Turns the layer's rotation to the base's side so the mix takes the shorter way.
                // sgn gives +1 or -1 but never 0, so a perpendicular rotation is not dropped.
                const float sign = sgn(dot(v, b));
                result = normalize(b + w * (sign * v - b));
            }
            output->m_QuaternionValues[i] = result;
            pending->m_QuaternionValues[i] = 0;
        }

        const uint32_t scales = Smaller(layer->m_ScaleCount, layerMask->m_ScaleCount);
        for (uint32_t i = 0; i < scales; ++i)
        {
            if (layerMask->m_ScaleValues[i] == 0)
                continue;
            const float4 v = layer->m_ScaleValues[i];
            const float4 b = pending->m_ScaleValues[i] != 0 ? defaults->m_ScaleValues[i] : output->m_ScaleValues[i];
            float4 result;
            // The additive factor is a ratio: 4 at w 0.5 doubles the base, and a negative ratio
            // flips the sign at whatever weight. The override is a geometric mix, base 1 and layer
            // 4 at 0.5 giving 2; its sign cannot be blended, so it switches to the layer's above
            // 0.5.
            if (isAdditive)
                result = b * sgn(v) * pow(abs(v), w);
            else if (full)
                result = v;
            else
                result = sgn(w > 0.5f ? v : b) * pow(abs(b), rest) * pow(abs(v), w);
            output->m_ScaleValues[i] = result;
            pending->m_ScaleValues[i] = 0;
        }

        const uint32_t floats = Smaller(layer->m_FloatCount, layerMask->m_FloatCount);
        for (uint32_t i = 0; i < floats; ++i)
        {
            if (layerMask->m_FloatValues[i] == 0)
                continue;
            const float v = layer->m_FloatValues[i];
            const float b = pending->m_FloatValues[i] != 0 ? defaults->m_FloatValues[i] : output->m_FloatValues[i];
            float result;
            if (isAdditive)
                result = b + w * v;
            else if (full)
                result = v;
            else
                result = w * v + rest * b;
            output->m_FloatValues[i] = result;
            pending->m_FloatValues[i] = 0;
        }

        // Ints switch to the layer's value above half weight, in both modes.
        const uint32_t ints = Smaller(layer->m_IntCount, layerMask->m_IntCount);
        for (uint32_t i = 0; i < ints; ++i)
        {
            if (layerMask->m_IntValues[i] == 0)
                continue;
            // The slot is written even when the base wins, which stores a pending default in the
            // output before the flag is cleared. At exactly 0.5 the base is kept.
            const int32_t b = pending->m_IntValues[i] != 0 ? defaults->m_IntValues[i] : output->m_IntValues[i];
            output->m_IntValues[i] = w > 0.5f ? layer->m_IntValues[i] : b;
            pending->m_IntValues[i] = 0;
        }
    }

    // Works in place and leaves ints as they are, so a later additive layer still carries whole
    // ints, not differences.
    void ValueArraySubtract(const ValueArray* reference, ValueArray* values, const ValueArrayMask* mask)
    {
        const uint32_t positions = Smaller(values->m_PositionCount, mask->m_PositionCount);
        for (uint32_t i = 0; i < positions; ++i)
            if (mask->m_PositionValues[i] != 0)
                values->m_PositionValues[i] = values->m_PositionValues[i] - reference->m_PositionValues[i];

        const uint32_t quaternions = Smaller(values->m_QuaternionCount, mask->m_QuaternionCount);
        // The conjugate is the inverse only for unit quaternions, so the reference rotations must
        // be normalised.
        for (uint32_t i = 0; i < quaternions; ++i)
            if (mask->m_QuaternionValues[i] != 0)
                values->m_QuaternionValues[i] =
                    normalize(quatMul(quatConj(reference->m_QuaternionValues[i]), values->m_QuaternionValues[i]));

        const uint32_t scales = Smaller(values->m_ScaleCount, mask->m_ScaleCount);
        // recip stays finite for a zero reference, so 0 over 0 gives 0 instead of NaN. Value 3
        // over reference 2 gives 1.5.
        for (uint32_t i = 0; i < scales; ++i)
            if (mask->m_ScaleValues[i] != 0)
                values->m_ScaleValues[i] = values->m_ScaleValues[i] * recip(reference->m_ScaleValues[i]);

        const uint32_t floats = Smaller(values->m_FloatCount, mask->m_FloatCount);
        for (uint32_t i = 0; i < floats; ++i)
            if (mask->m_FloatValues[i] != 0)
                values->m_FloatValues[i] = values->m_FloatValues[i] - reference->m_FloatValues[i];
    }

    // With start 2, stop 5 and c 0.5, a position or float of 5 moves to 5 + 0.5 * (2 - 5) = 3.5;
    // at c 0 it is unchanged. Ints are not adjusted.
    void ValueArrayLoopAdjust(const ValueArray* start, const ValueArray* stop, ValueArray* values, float c,
        const ValueArrayMask* mask)
    {
        const uint32_t positions = Smaller(values->m_PositionCount, mask->m_PositionCount);
        for (uint32_t i = 0; i < positions; ++i)
            if (mask->m_PositionValues[i] != 0)
                values->m_PositionValues[i] =
                    values->m_PositionValues[i] + c * (start->m_PositionValues[i] - stop->m_PositionValues[i]);

        const uint32_t quaternions = Smaller(values->m_QuaternionCount, mask->m_QuaternionCount);
        for (uint32_t i = 0; i < quaternions; ++i)
        {
            if (mask->m_QuaternionValues[i] == 0)
                continue;
            // The turn from stop to start is applied on the right, so at c 1 stop * (conj(stop) *
            // start) gives start. Quaternion products do not commute, so both orders must change
            // together.
            const float4 difference = quatMul(quatConj(stop->m_QuaternionValues[i]), start->m_QuaternionValues[i]);
            values->m_QuaternionValues[i] = normalize(quatMul(values->m_QuaternionValues[i], quatWeight(difference, c)));
        }

        const uint32_t scales = Smaller(values->m_ScaleCount, mask->m_ScaleCount);
        for (uint32_t i = 0; i < scales; ++i)
        {
            if (mask->m_ScaleValues[i] == 0)
                continue;
            // Start 1 and stop 4 give the ratio 0.25: at c 0.5 a scale of 4 is multiplied by 0.5
            // and becomes 2, at c 1 it becomes 1. The power is taken of the magnitude because a
            // negative base with a fractional exponent gives NaN; the sign is applied separately
            // and does not depend on c.
            const float4 ratio = start->m_ScaleValues[i] * recip(stop->m_ScaleValues[i]);
            values->m_ScaleValues[i] = values->m_ScaleValues[i] * sgn(ratio) * pow(abs(ratio), c);
        }

        const uint32_t floats = Smaller(values->m_FloatCount, mask->m_FloatCount);
        for (uint32_t i = 0; i < floats; ++i)
            if (mask->m_FloatValues[i] != 0)
                values->m_FloatValues[i] =
                    values->m_FloatValues[i] + c * (start->m_FloatValues[i] - stop->m_FloatValues[i]);
    }
}
