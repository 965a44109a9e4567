#pragma once
// A module setting that is a constant, a curve over normalised time, or random between two constants
// or two curves; short curves are evaluated from their fitted polynomials.

#include <cstdint>
#include <utility>

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/ParticleSystem/PolynomialCurve.h"

enum MinMaxCurveState
{
    kMMCScalar = 0,
    kMMCCurve = 1,
    kMMCTwoCurves = 2,
    kMMCTwoConstants = 3
};

struct MinMaxCurve
{
    DualSegmentPolynomial maxPolynomial;
    DualSegmentPolynomial minPolynomial;
    float scalar;
    int16_t minMaxState;
    uint8_t isOptimized;
    AnimationCurve maxCurve;
    AnimationCurve minCurve;

    MinMaxCurve();

    // t is normalised time, r a random value, both 0..1.
    float Evaluate(float t, float r) const
    {
        if (minMaxState == kMMCTwoConstants)
            return (1.0f - r) * scalar * FirstValue(minCurve) + r * scalar * FirstValue(maxCurve);
        if (minMaxState == kMMCScalar)
            return scalar;
        if (isOptimized)
        {
            // In the curve state both polynomials were fitted from maxCurve.
            if (minMaxState == kMMCCurve)
                return maxPolynomial.Evaluate(t);
            return (1.0f - r) * minPolynomial.Evaluate(t) + r * maxPolynomial.Evaluate(t);
        }
        return EvaluateSlow(t, r);
    }

    // Refits both polynomials; called after every change of the scalar, the curves or the state.
    bool BuildPolynomials();

    // (min, max) of the value, of its first and of its second time integral over 0..1; the integral
    // ranges always contain 0.
    std::pair<float, float> GetScalarRange() const;
    std::pair<float, float> GetIntegralRange() const;
    std::pair<float, float> GetDoubleIntegralRange() const;
    // Both used curves fit a SegmentedPolynomial.
    bool SupportsSegmentedPolynomial() const;

    static const char* GetTypeString() { return "MinMaxCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(scalar, "scalar");
        transfer.Transfer(maxCurve, "maxCurve");
        transfer.Transfer(minCurve, "minCurve");
        transfer.Transfer(minMaxState, "minMaxState");
        transfer.Align();
        if constexpr (TransferFunction::IsReading())
        {
            // A state from a damaged file counts as the constant.
            if (minMaxState < kMMCScalar || minMaxState > kMMCTwoConstants)
                minMaxState = kMMCScalar;
            BuildPolynomials();
        }
    }

private:
    static float FirstValue(const AnimationCurve& curve) { return curve.GetKeyCount() != 0 ? curve.GetKey(0).value : 0.0f; }
    float EvaluateSlow(float t, float r) const;
    bool UsesMinCurve() const { return minMaxState == kMMCTwoCurves || minMaxState == kMMCTwoConstants; }
};
