/*
 * Evaluates a curve setting from its keys when no fitted polynomials are in use, and bounds its
 * value and its first and second time integrals. BuildPolynomials stores both fits with the scalar
 * already multiplied in and records success in isOptimized. The integral ranges choose their route
 * by that flag: the stored fits, else segmented polynomials built on the spot, else a wide bound
 * derived from GetScalarRange. A change of scalar, curve or state without a refit leaves the fits
 * and the flag stale.
 */
#include "Runtime/ParticleSystem/MinMaxCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    const float kInfinity = std::numeric_limits<float>::infinity();

    AnimationCurve FlatCurve(float value)
    {
        AnimationCurve curve;
        curve.AddKey(Keyframe(0.0f, value));
        curve.AddKey(Keyframe(1.0f, value));
        curve.SetPreInfinityInternal(kInternalClamp);
        curve.SetPostInfinityInternal(kInternalClamp);
        return curve;
    }

    void Extend(float value, float& min, float& max)
    {
        min = std::min(min, value);
        max = std::max(max, value);
    }

    // The values a keyed curve takes between its first and last key.
    void ExtendByCurveValues(const AnimationCurve& curve, float& min, float& max)
    {
        // A curve without keys leaves min and max as they came in.
        const int n = curve.GetKeyCount();
        if (n == 0)
            return;
        // Each segment below adds only its inside and its end, so the first key is taken here;
        // this also covers a curve with a single key.
        Extend(curve.GetKey(0).value, min, max);
        for (int k = 0; k + 1 < n; ++k)
        {
            float c[4];
            AnimationCurve::CalculateSegmentCoefficients(curve.GetKey(k), curve.GetKey(k + 1), c);
            // x in the cubic counts from the segment's left key, not from time 0, so roots are
            // compared with the segment's length.
            const float length = curve.GetKey(k + 1).time - curve.GetKey(k).time;
            auto at = [&c](float x) { return ((c[0] * x + c[1]) * x + c[2]) * x + c[3]; };
            // Roots of 3a x^2 + 2b x + c.
            const float qa = 3.0f * c[0], qb = 2.0f * c[1], qc = c[2];
            // An extreme can lie between two keys. With c = {0, -4, 4, 0} and length 1 both ends
            // are 0, but the root x = 0.5 gives the value 1.
            float roots[2];
            int count = 0;
            // With almost no cubic part the division by 2 * qa would blow up, so the derivative is
            // solved as a line. If qb is tiny too, the segment is taken as straight and its ends
            // suffice.
            if (std::fabs(qa) < 1e-5f)
            {
                if (std::fabs(qb) > 1e-5f)
                    roots[count++] = -qc / qb;
            }
            else
            {
                const float discriminant = qb * qb - 4.0f * qa * qc;
                if (discriminant >= 0.0f)
                {
                    const float s = std::sqrt(discriminant);
                    roots[count++] = (-qb + s) / (2.0f * qa);
                    roots[count++] = (-qb - s) / (2.0f * qa);
                }
            }
            for (int i = 0; i < count; ++i)
            {
                // Roots outside the segment belong to a part of the cubic that the curve never
                // shows; one exactly at length is covered by the end value below.
                if (roots[i] >= 0.0f && roots[i] < length)
                    Extend(at(roots[i]), min, max);
            }
            Extend(at(length), min, max);
        }
    }

    // For example, the range 1 to 3 under a scalar of -2 arrives as (-2, -6) and leaves as (-6,
    // -2).
    std::pair<float, float> Ordered(float a, float b) { return a <= b ? std::make_pair(a, b) : std::make_pair(b, a); }
}

MinMaxCurve::MinMaxCurve()
    : scalar(1.0f), minMaxState(kMMCScalar), isOptimized(0), maxCurve(FlatCurve(1.0f)), minCurve(FlatCurve(0.0f))
{
    maxPolynomial.Fit(maxCurve, 1.0f);
    minPolynomial.Fit(minCurve, 1.0f);
}

float MinMaxCurve::EvaluateSlow(float t, float r) const
{
    const float v = scalar * maxCurve.Evaluate(t);
    if (minMaxState == kMMCCurve)
        return v;
    // r weighs the max curve: with r = 0.25, v = 4 and a scaled min value of 2 the result is 2.5.
    return r * v + (1.0f - r) * scalar * minCurve.Evaluate(t);
}

bool MinMaxCurve::BuildPolynomials()
{
    // If the first fit fails the second is not tried and minPolynomial keeps its old content;
    // isOptimized = 0 keeps readers away from both.
    bool optimized = maxPolynomial.Fit(maxCurve, scalar);
    if (optimized)
        optimized = minPolynomial.Fit(UsesMinCurve() ? minCurve : maxCurve, scalar);
    isOptimized = optimized ? 1 : 0;
    return optimized;
}

std::pair<float, float> MinMaxCurve::GetScalarRange() const
{
    // Starts as an inverted, empty range, so the first value seen sets both ends.
    float min = kInfinity, max = -kInfinity;
    ExtendByCurveValues(maxCurve, min, max);
    if (UsesMinCurve())
        ExtendByCurveValues(minCurve, min, max);
    // A negative scalar turns the range round.
    return Ordered(min * scalar, max * scalar);
}

bool MinMaxCurve::SupportsSegmentedPolynomial() const
{
    auto fits = [](const AnimationCurve& curve) {
        const int n = curve.GetKeyCount();
        if (n < 2)
            return true;
        // A missing key at time 0 or at time 1 costs an extra segment. Eight keys from 0 to 1 make
        // 7 segments and fit; eight keys from 0.1 to 0.9 make 9 and do not.
        const int segments = n - (curve.GetKey(0).time == 0.0f ? 1 : 0) + (curve.GetKey(n - 1).time != 1.0f ? 1 : 0);
        return segments < 9;
    };
    return fits(maxCurve) && (!UsesMinCurve() || fits(minCurve));
}

std::pair<float, float> MinMaxCurve::GetIntegralRange() const
{
    // Starting from 0 accounts for the integral at t = 0.
    float min = 0.0f, max = 0.0f;
    if (isOptimized)
    {
        maxPolynomial.ExtendByIntegralRange(min, max);
        minPolynomial.ExtendByIntegralRange(min, max);
        return { min, max };
    }
    if (!SupportsSegmentedPolynomial())
    {
        // Too many segments to solve: the integral to t of a value within [lo, hi] lies within
        // [t lo, t hi] for t in 0..1.
        const std::pair<float, float> range = GetScalarRange();
        // Values within 2 to 5 give (0, 5), since the integral starts from 0.
        return { std::min(0.0f, range.first), std::max(0.0f, range.second) };
    }
    // Without a min curve, maxCurve is simply processed twice, which does not change the range.
    for (const AnimationCurve* curve : { &maxCurve, UsesMinCurve() ? &minCurve : &maxCurve })
    {
        SegmentedPolynomial polynomial;
        polynomial.Build(*curve, scalar);
        polynomial.Integrate();
        polynomial.ExtendByIntegralRange(min, max);
    }
    return { min, max };
}

std::pair<float, float> MinMaxCurve::GetDoubleIntegralRange() const
{
    float min = 0.0f, max = 0.0f;
    if (isOptimized)
    {
        for (const DualSegmentPolynomial* polynomial : { &maxPolynomial, &minPolynomial })
        {
            const DualSegmentPolynomial integrated = polynomial->DoubleIntegrated();
            // The range is taken from samples at t = 0.05, 0.10 and so on up to 1; t = 0 is
            // already covered by the starting 0.
            for (int k = 1; k <= 20; ++k)
                Extend(integrated.EvaluateDoubleIntegral(float(k) * 0.05f), min, max);
        }
        return { min, max };
    }
    if (!SupportsSegmentedPolynomial())
    {
        // The second integral of a value within [lo, hi] lies within [lo t^2 / 2, hi t^2 / 2].
        const std::pair<float, float> range = GetScalarRange();
        // At t = 1 the factor t^2 / 2 is largest, so values within -2 to 6 give (-1, 3).
        return { std::min(0.0f, range.first * 0.5f), std::max(0.0f, range.second * 0.5f) };
    }
    for (const AnimationCurve* curve : { &maxCurve, UsesMinCurve() ? &minCurve : &maxCurve })
    {
        SegmentedPolynomial polynomial;
        polynomial.Build(*curve, scalar);
        polynomial.DoubleIntegrate();
        for (int k = 1; k <= 20; ++k)
            Extend(polynomial.EvaluateDoubleIntegral(float(k) * 0.05f), min, max);
    }
    return { min, max };
}
