/*
 * Turns an animation curve over times 0 to 1 into piecewise cubics, integrates them once or twice
 * in closed form and finds the extremes of the first integral. Each cubic runs in the time since
 * its segment's start, highest power first. Integration only divides the coefficients and leaves
 * the added powers of x to the Horner helpers, so each divided form has to meet its own evaluator.
 * DualSegmentPolynomial returns divided copies, while SegmentedPolynomial overwrites itself and so
 * takes one integration per Build.
 */
#include "Runtime/ParticleSystem/PolynomialCurve.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
    // The leading x is the power that integration adds, so the result is 0 at x = 0. Raw (0, 0, 2,
    // 1) divides to (0, 0, 1, 1), and x = 3 gives 3 * (1 + 3) = 12.
    float Horner(const float c[4], float x) { return x * (c[3] + x * (c[2] + x * (c[1] + x * c[0]))); }
    // Goes with coefficients divided by 20, 12, 6 and 2: integrating x^n twice divides by (n +
    // 1)(n + 2), and x * x restores the two powers.
    float HornerSquared(const float c[4], float x) { return x * x * (c[3] + x * (c[2] + x * (c[1] + x * c[0]))); }

    void Divide(float c[4], float a, float b, float cc, float d)
    {
        c[0] /= a;
        c[1] /= b;
        c[2] /= cc;
        c[3] /= d;
    }

    void Extend(float value, float& min, float& max)
    {
        min = std::min(min, value);
        max = std::max(max, value);
    }

    // Extremes of the integral of the raw cubic raw over [0, length] of a segment whose integral
    // (divided coefficients integrated, starting at base) is evaluated by valueAt.
    template<class ValueAt>
    void ExtendBySegment(const float raw[4], float length, float& min, float& max, ValueAt&& valueAt)
    {
        // The negated test also turns away a NaN length.
        if (!(length > 0.0f))
            return;
        double roots[3];
        // The integral can turn only where its derivative, the raw cubic, is zero, so those roots
        // and the segment's end are the candidates.
        const int count = SolveCubicInRange(raw[0], raw[1], raw[2], raw[3], 0.0, length, roots);
        for (int k = 0; k < count; ++k)
            Extend(valueAt(float(roots[k])), min, max);
        Extend(valueAt(length), min, max);
    }

    const float kMaxKeyTimeOffset = 0.0001f;
}

// Roots come unsorted and may repeat: x^2 - 2x + 1 answers 1 twice with a count of 2. That does no
// harm to callers that only widen a range.
int SolveCubicInRange(double a, double b, double c, double d, double lower, double upper, double roots[3])
{
    double found[3];
    int n = 0;
    if (std::fabs(a) < 0.0001)
    {
        if (std::fabs(b) < 1e-5)
        {
            // A constant has no isolated root, so even all-zero coefficients answer 0.
            if (std::fabs(c) > 1e-5)
                found[n++] = -d / c;
        }
        else
        {
            const double discriminant = c * c - 4.0 * b * d;
            if (discriminant >= 0.0)
            {
                const double s = std::sqrt(discriminant);
                found[n++] = (-c + s) / (2.0 * b);
                found[n++] = (-c - s) / (2.0 * b);
            }
        }
    }
    else
    {
        // x = y - b / 3a turns it into y^3 + p y + q = 0.
        const double B = b / a, C = c / a, D = d / a;
        const double shift = B / 3.0;
        const double p = C - B * B / 3.0;
        const double q = 2.0 * B * B * B / 27.0 - B * C / 3.0 + D;
        const double discriminant = q * q / 4.0 + p * p * p / 27.0;
        if (discriminant > 0.0)
        {
            const double s = std::sqrt(discriminant);
            // One real root. cbrt takes negative operands, where pow would give NaN. For x^3 - 8,
            // q is -8 and s is 4, so the root is cbrt(8) + cbrt(0) = 2.
            found[n++] = std::cbrt(-q / 2.0 + s) + std::cbrt(-q / 2.0 - s) - shift;
        }
        else if (p == 0.0)
            found[n++] = -shift;
        else
        {
            // Three real roots.
            const double r = 2.0 * std::sqrt(-p / 3.0);
            // p is negative here, so r is real and not zero. Rounding can push the ratio just past
            // 1, where acos gives NaN, hence the clamp. For x^3 - x the argument is 0, phi is 30
            // degrees and the roots are 1, 0 and -1.
            const double argument = std::clamp(3.0 * q / (p * r), -1.0, 1.0);
            const double phi = std::acos(argument) / 3.0;
            for (int k = 0; k < 3; ++k)
                found[n++] = r * std::cos(phi - 2.0 * std::numbers::pi * k / 3.0) - shift;
        }
    }
    int count = 0;
    for (int k = 0; k < n; ++k)
    {
        // Both bounds are inclusive, and a NaN fails the test and is dropped.
        if (found[k] >= lower && found[k] <= upper)
            roots[count++] = found[k];
    }
    return count;
}

DualSegmentPolynomial::DualSegmentPolynomial()
    : segment0{ 0.0f, 0.0f, 0.0f, 0.0f }, segment1{ 0.0f, 0.0f, 0.0f, 0.0f }, splitTime(1.0f), splitIntegral(0.0f)
{
}

bool DualSegmentPolynomial::Fit(const AnimationCurve& curve, float scalar)
{
    const int n = curve.GetKeyCount();
    if (n > 3)
        return false;
    if (n >= 2)
    {
        if (std::fabs(curve.GetKey(0).time) >= kMaxKeyTimeOffset || std::fabs(curve.GetKey(n - 1).time - 1.0f) >= kMaxKeyTimeOffset)
            return false;
    }
    *this = DualSegmentPolynomial();
    if (n == 0)
        return true;
    if (n == 1)
    {
        // Filling both segments keeps the constant for times past splitTime, which stays 1.
        segment0[3] = segment1[3] = scalar * curve.GetKey(0).value;
        return true;
    }
    // With two keys this cubic is copied into segment 1 as well, but splitTime stays 1, so times
    // from 0 to 1 read segment 0 alone.
    AnimationCurve::CalculateSegmentCoefficients(curve.GetKey(0), curve.GetKey(1), segment0);
    if (n == 3)
    {
        AnimationCurve::CalculateSegmentCoefficients(curve.GetKey(1), curve.GetKey(2), segment1);
        splitTime = curve.GetKey(1).time;
    }
    else
        std::copy(segment0, segment0 + 4, segment1);
    for (int k = 0; k < 4; ++k)
    {
        segment0[k] *= scalar;
        segment1[k] *= scalar;
    }
    return true;
}

DualSegmentPolynomial DualSegmentPolynomial::Integrated() const
{
    DualSegmentPolynomial p = *this;
    Divide(p.segment0, 4.0f, 3.0f, 2.0f, 1.0f);
    Divide(p.segment1, 4.0f, 3.0f, 2.0f, 1.0f);
    return p;
}

float DualSegmentPolynomial::EvaluateIntegral(float t) const
{
    // Needs the coefficients Integrated leaves. Before the split the second term is 0; after it
    // the first stays at segment 0's whole area. A constant 2 split at 0.5 gives 2 * 0.5 + 2 *
    // 0.25 = 1.5 at t = 0.75.
    return Horner(segment0, std::min(t, splitTime)) + Horner(segment1, std::max(t - splitTime, 0.0f));
}

DualSegmentPolynomial DualSegmentPolynomial::DoubleIntegrated() const
{
    DualSegmentPolynomial p = *this;
    // Taken from this object, whose coefficients are still raw; p's are divided just below.
    p.splitIntegral = Integrated().EvaluateIntegral(splitTime);
    Divide(p.segment0, 20.0f, 12.0f, 6.0f, 2.0f);
    Divide(p.segment1, 20.0f, 12.0f, 6.0f, 2.0f);
    return p;
}

float DualSegmentPolynomial::EvaluateDoubleIntegral(float t) const
{
    const float u = std::max(t - splitTime, 0.0f);
    // u * splitIntegral carries on the first integral reached at the split. A constant 2 split at
    // 0.5 gives 0.25 + 0.5 * 1 + 0.25 = 1 at t = 1.
    return HornerSquared(segment0, std::min(t, splitTime)) + u * splitIntegral + HornerSquared(segment1, u);
}

// Call this on the raw polynomial: it integrates a copy itself and needs the undivided cubics to
// find the turning points.
void DualSegmentPolynomial::ExtendByIntegralRange(float& min, float& max) const
{
    const DualSegmentPolynomial integrated = Integrated();
    const float split = std::clamp(splitTime, 0.0f, 1.0f);
    ExtendBySegment(segment0, split, min, max, [&](float x) { return integrated.EvaluateIntegral(x); });
    ExtendBySegment(segment1, 1.0f - split, min, max, [&](float x) { return integrated.EvaluateIntegral(split + x); });
}

SegmentedPolynomial::SegmentedPolynomial()
{
    std::fill(&coeff[0][0], &coeff[0][0] + kMaxSegments * 4, 0.0f);
    std::fill(integral, integral + kMaxSegments, 0.0f);
    std::fill(doubleIntegral, doubleIntegral + kMaxSegments, 0.0f);
    std::fill(endTime, endTime + kMaxSegments, 0.0f);
    // Ending past 1 lets a time that rounding has pushed slightly above 1 still find a segment.
    endTime[0] = 1.01f;
    segmentCount = 1;
}

bool SegmentedPolynomial::Build(const AnimationCurve& curve, float scalar)
{
    *this = SegmentedPolynomial();
    const int n = curve.GetKeyCount();
    if (n == 0)
        return true;
    if (n == 1)
    {
        coeff[0][3] = scalar * curve.GetKey(0).value;
        return true;
    }
    const Keyframe& first = curve.GetKey(0);
    const Keyframe& last = curve.GetKey(n - 1);
    // A constant segment is added at each end where the key is not exactly at 0 or 1. Five keys
    // from 0.2 to 1 need 4 + 1 = 5 segments.
    const int needed = n - 1 + (first.time != 0.0f ? 1 : 0) + (last.time != 1.0f ? 1 : 0);
    if (needed > kMaxSegments)
        return false;
    int s = 0;
    if (first.time != 0.0f)
    {
        // Left unscaled, since the loop at the end multiplies every used segment by scalar.
        coeff[s][3] = first.value;
        endTime[s++] = first.time;
    }
    for (int k = 0; k + 1 < n; ++k)
    {
        AnimationCurve::CalculateSegmentCoefficients(curve.GetKey(k), curve.GetKey(k + 1), coeff[s]);
        endTime[s++] = curve.GetKey(k + 1).time;
    }
    if (last.time != 1.0f)
    {
        coeff[s][3] = last.value;
        endTime[s++] = 1.01f;
    }
    segmentCount = s;
    // Also stretches the last segment when its key sits exactly at 1.
    endTime[s - 1] = 1.01f;
    for (int i = 0; i < s; ++i)
    {
        for (float& c : coeff[i])
            c *= scalar;
    }
    return true;
}

void SegmentedPolynomial::Integrate()
{
    for (int i = 0; i < segmentCount; ++i)
    {
        Divide(coeff[i], 4.0f, 3.0f, 2.0f, 1.0f);
        // Segment i - 1 is already divided by now, so Horner gives its area. If it is a constant 3
        // from 0 to 0.5, integral[1] is 1.5.
        integral[i] = i == 0 ? 0.0f : integral[i - 1] + Horner(coeff[i - 1], endTime[i - 1] - GetSegmentStart(i - 1));
    }
}

void SegmentedPolynomial::DoubleIntegrate()
{
    float raw[kMaxSegments][4];
    // Integrate is needed for integral[] but overwrites the cubics, so the raw ones are kept for
    // the second division. Afterwards coeff suits EvaluateDoubleIntegral, not EvaluateIntegral.
    std::copy(&coeff[0][0], &coeff[0][0] + kMaxSegments * 4, &raw[0][0]);
    Integrate();
    for (int i = 0; i < segmentCount; ++i)
    {
        std::copy(raw[i], raw[i] + 4, coeff[i]);
        Divide(coeff[i], 20.0f, 12.0f, 6.0f, 2.0f);
        if (i == 0)
            doubleIntegral[i] = 0.0f;
        else
        {
            const float length = endTime[i - 1] - GetSegmentStart(i - 1);
            // The previous segment adds its starting first integral times its length, plus its own
            // double integral.
            doubleIntegral[i] = doubleIntegral[i - 1] + length * integral[i - 1] + HornerSquared(coeff[i - 1], length);
        }
    }
}

float SegmentedPolynomial::EvaluateIntegral(float t) const
{
    for (int i = 0; i < segmentCount; ++i)
    {
        // A time exactly on a boundary belongs to the earlier segment.
        if (endTime[i] >= t)
            return integral[i] + Horner(coeff[i], t - GetSegmentStart(i));
    }
    return 1.0f;
}

float SegmentedPolynomial::EvaluateDoubleIntegral(float t) const
{
    for (int i = 0; i < segmentCount; ++i)
    {
        if (endTime[i] >= t)
        {
            const float x = t - GetSegmentStart(i);
            return doubleIntegral[i] + x * integral[i] + HornerSquared(coeff[i], x);
        }
    }
    return 1.0f;
}

void SegmentedPolynomial::ExtendByIntegralRange(float& min, float& max) const
{
    for (int i = 0; i < segmentCount; ++i)
    {
        const float start = std::max(GetSegmentStart(i), 0.0f);
        // Clipping at 1 keeps turning points between 1 and 1.01 out of the range.
        const float end = std::min(endTime[i], 1.0f);
        if (!(end > start))
            continue;
        // The integrated cubic's derivative is the raw cubic: undo the division.
        const float raw[4] = { coeff[i][0] * 4.0f, coeff[i][1] * 3.0f, coeff[i][2] * 2.0f, coeff[i][3] };
        // Roots are in the segment's own time, so the clipped bounds are shifted by its start.
        const float offset = start - GetSegmentStart(i);
        double roots[3];
        const int count = SolveCubicInRange(raw[0], raw[1], raw[2], raw[3], offset, end - GetSegmentStart(i), roots);
        for (int k = 0; k < count; ++k)
            Extend(integral[i] + Horner(coeff[i], float(roots[k])), min, max);
        Extend(integral[i] + Horner(coeff[i], end - GetSegmentStart(i)), min, max);
    }
}
