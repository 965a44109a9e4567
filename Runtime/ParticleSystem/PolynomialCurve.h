#pragma once
// Curves of up to three keys as two cubics, and curves of up to eight segments as piecewise cubics,
// with their first and second time integrals; used to evaluate and bound particle curves fast.

#include <cstdint>

#include "Runtime/Math/AnimationCurve.h"

// Segment 0 up to splitTime, segment 1 in the time since splitTime. Each cubic is (a, b, c, d).
struct DualSegmentPolynomial
{
    float segment0[4];
    float segment1[4];
    float splitTime;
    float splitIntegral;

    DualSegmentPolynomial();

    // The curve times scalar; false (this unchanged) for more than three keys, or two or three keys
    // whose first time is 0.0001 or more from 0 or whose last is 0.0001 or more from 1.
    bool Fit(const AnimationCurve& curve, float scalar);

    // Chooses the segment by selection rather than a branch: particle times come in no order.
    float Evaluate(float t) const
    {
        const bool second = t > splitTime;
        const float* c = second ? segment1 : segment0;
        const float x = second ? t - splitTime : t;
        return ((c[0] * x + c[1]) * x + c[2]) * x + c[3];
    }

    // This polynomial's first integral: EvaluateIntegral gives the integral from 0 to t.
    DualSegmentPolynomial Integrated() const;
    float EvaluateIntegral(float t) const;
    // This polynomial's second integral: EvaluateDoubleIntegral gives it from 0 to t.
    DualSegmentPolynomial DoubleIntegrated() const;
    float EvaluateDoubleIntegral(float t) const;

    // Grows [min, max] by the exact extremes of the first integral over 0..1.
    void ExtendByIntegralRange(float& min, float& max) const;
};

struct SegmentedPolynomial
{
    enum { kMaxSegments = 8 };

    float coeff[kMaxSegments][4];
    float integral[kMaxSegments];
    float doubleIntegral[kMaxSegments];
    float endTime[kMaxSegments];
    int32_t segmentCount;

    SegmentedPolynomial();

    // The curve times scalar, with constant segments before the first key and after the last; the
    // last segment ends at 1.01. False (this a constant 0) when that needs more than eight segments.
    bool Build(const AnimationCurve& curve, float scalar);

    float GetSegmentStart(int i) const { return i == 0 ? 0.0f : endTime[i - 1]; }

    // Turn the cubics into their first or second integral; integral[] and doubleIntegral[] hold the
    // values at each segment start.
    void Integrate();
    void DoubleIntegrate();
    // After Integrate or DoubleIntegrate; 1 beyond every segment.
    float EvaluateIntegral(float t) const;
    float EvaluateDoubleIntegral(float t) const;

    // After Integrate: grows [min, max] by the exact extremes of the integral over 0..1.
    void ExtendByIntegralRange(float& min, float& max) const;
};

// The real roots of a x^3 + b x^2 + c x + d within [lower, upper]: Cardano's method, the quadratic
// when |a| < 0.0001 and the linear when the square term is below 1e-5 as well. Answers the count.
int SolveCubicInRange(double a, double b, double c, double d, double lower, double upper, double roots[3]);
