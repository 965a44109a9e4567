/*
 * Sorts the curve into one of three kinds once, in the constructor, so that First and Second only
 * switch on the kind and blend two prepared results by r. Constants are integrated by a formula,
 * fitted curves through the polynomials the curve already holds, and other curves through segments
 * built from their keys. Results are per unit of normalised age, so a caller scales them by the
 * lifetime, as RotationModule::UpdateProcedural does.
 */
#pragma once
// The closed forms' integrals of a module curve over normalised age.

#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/PolynomialCurve.h"

// The first and second integrals over normalised age, from 0 to t, of a curve's value at r = 0 and at
// r = 1, blended by r: from the fitted polynomials, or from segmented ones built from the keys.
class CurveIntegrals
{
public:
    CurveIntegrals(const MinMaxCurve& curve, bool fitted)
    {
        if (curve.minMaxState == kMMCScalar || curve.minMaxState == kMMCTwoConstants)
        {
            m_Kind = kConstant;
            // A constant has the same value at every age, so one sample at 0 for each end of r is
            // enough.
            m_Min = curve.Evaluate(0.0f, 0.0f);
            m_Max = curve.Evaluate(0.0f, 1.0f);
            return;
        }
        if (fitted)
        {
            m_Kind = kFitted;
            m_FittedMin = curve.minPolynomial.Integrated();
            m_FittedMax = curve.maxPolynomial.Integrated();
            m_FittedMin2 = curve.minPolynomial.DoubleIntegrated();
            m_FittedMax2 = curve.maxPolynomial.DoubleIntegrated();
            return;
        }
        m_Kind = kSegmented;
        // Without a separate lower curve both ends come from maxCurve, and r then makes no
        // difference.
        const AnimationCurve& lower = curve.minMaxState == kMMCTwoCurves ? curve.minCurve : curve.maxCurve;
        m_SegmentedMin.Build(lower, curve.scalar);
        m_SegmentedMax.Build(curve.maxCurve, curve.scalar);
        // Copied before any integration: the calls below change the object in place, and both
        // integrals have to start from the plain curve.
        m_SegmentedMin2 = m_SegmentedMin;
        m_SegmentedMax2 = m_SegmentedMax;
        m_SegmentedMin.Integrate();
        m_SegmentedMax.Integrate();
        m_SegmentedMin2.DoubleIntegrate();
        m_SegmentedMax2.DoubleIntegrate();
    }

    float First(float t, float r) const
    {
        switch (m_Kind)
        {
        case kConstant:
            // Ends 2 and 4 with r = 0.25 blend to 2.5; at t = 0.5 the integral is 1.25.
            return ((1.0f - r) * m_Min + r * m_Max) * t;
        case kFitted:
            return (1.0f - r) * m_FittedMin.EvaluateIntegral(t) + r * m_FittedMax.EvaluateIntegral(t);
        default:
            return (1.0f - r) * m_SegmentedMin.EvaluateIntegral(t) + r * m_SegmentedMax.EvaluateIntegral(t);
        }
    }

    float Second(float t, float r) const
    {
        switch (m_Kind)
        {
        case kConstant:
            // The same 2.5 integrated twice is 2.5 * 0.5 * 0.5 / 2 = 0.3125 at t = 0.5.
            return ((1.0f - r) * m_Min + r * m_Max) * t * t * 0.5f;
        case kFitted:
            return (1.0f - r) * m_FittedMin2.EvaluateDoubleIntegral(t) + r * m_FittedMax2.EvaluateDoubleIntegral(t);
        default:
            return (1.0f - r) * m_SegmentedMin2.EvaluateDoubleIntegral(t) +
                   r * m_SegmentedMax2.EvaluateDoubleIntegral(t);
        }
    }

private:
    enum Kind { kConstant, kFitted, kSegmented };
    Kind m_Kind = kConstant;
    float m_Min = 0.0f;
    float m_Max = 0.0f;
    DualSegmentPolynomial m_FittedMin, m_FittedMax, m_FittedMin2, m_FittedMax2;
    SegmentedPolynomial m_SegmentedMin, m_SegmentedMax, m_SegmentedMin2, m_SegmentedMax2;
};
