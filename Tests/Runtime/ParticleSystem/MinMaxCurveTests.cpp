/*
 * Checks curves and gradients that yield a constant, a value over time or a random blend of two.
 * Most curve tests turn a short list of keys into an AnimationCurve, wrap it with a scalar, call
 * BuildPolynomials and compare the result with the keyed curve itself. Curves that fit two cubics
 * take a fast path, the others are evaluated through their keys, and both paths are covered.
 * Ranges of the first and second integral are compared with a numeric integration done here. The
 * gradient tests pin down the integer blend, including how it rounds.
 */
#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/MinMaxGradient.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

namespace
{
    struct Key
    {
        float time, value, inSlope, outSlope;
    };

    // The slopes are given per unit of time and are set before the key is added. An empty list
    // gives a curve without keys, which the fit accepts.
    AnimationCurve MakeCurve(std::initializer_list<Key> keys)
    {
        AnimationCurve curve;
        for (const Key& k : keys)
        {
            Keyframe key(k.time, k.value);
            key.inSlope = k.inSlope;
            key.outSlope = k.outSlope;
            curve.AddKey(key);
        }
        return curve;
    }

    // Scalar, state and keys are filled in first, because BuildPolynomials derives the fitted form
    // and isOptimized from them. A test that changes them and then calls Evaluate has to build
    // again.
    MinMaxCurve CurveState(const AnimationCurve& max, float scalar)
    {
        MinMaxCurve c;
        c.maxCurve = max;
        c.scalar = scalar;
        c.minMaxState = kMMCCurve;
        c.BuildPolynomials();
        return c;
    }

    // Coefficients run from the cubic term down to the constant, so c[3] is the value at the
    // segment's start. With { 0, 0, 2, 1 } and x = 0.5 the result is 2.
    float Cubic(const float c[4], float x) { return ((c[0] * x + c[1]) * x + c[2]) * x + c[3]; }

    // The first integral of f over [0, 1] on a grid of n steps (Simpson's rule on each step).
    template<class F>
    std::vector<double> SimpsonIntegral(F&& f, int n)
    {
        // Entry k holds the integral from 0 to k / n, so there is one entry more than there are
        // steps and the first is 0.
        std::vector<double> out(n + 1, 0.0);
        const double h = 1.0 / n;
        for (int k = 0; k < n; ++k)
        {
            const double a = k * h, b = a + h;
            // Simpson's weights are exact for cubics, so a step inside one curve segment adds only
            // rounding error.
            out[k + 1] = out[k] + h / 6.0 * (f(a) + 4.0 * f(0.5 * (a + b)) + f(b));
        }
        return out;
    }

    struct Range
    {
        double min, max;
    };

    Range RangeOf(const std::vector<double>& values)
    {
        // Starting from zero puts the integral's value at time 0 into the range even when the
        // samples leave it out: { 0.5, 1 } gives 0 to 1, not 0.5 to 1.
        Range r = { 0.0, 0.0 };
        for (double v : values)
        {
            r.min = std::min(r.min, v);
            r.max = std::max(r.max, v);
        }
        return r;
    }

    // Curves whose integral has an extreme inside 0..1: optimized ones, then ones that are not.
    std::vector<AnimationCurve> IntegralCases()
    {
        // The first two have at most three keys that reach from 0 to 1, so they fit. The third
        // starts at 0.2 and ends at 0.9, and the fourth has five keys. Tests pick cases by index,
        // so the order matters.
        return {
            MakeCurve({ { 0, 1, 0, 0 }, { 1, -2, 0, 0 } }),
            MakeCurve({ { 0, -1, 0, 3 }, { 0.4f, 2, 0, 0 }, { 1, -1.5f, -2, 0 } }),
            MakeCurve({ { 0.2f, 1, 0, -4 }, { 0.6f, -2, 1, 1 }, { 0.9f, 0.5f, 0, 0 } }),
            MakeCurve({ { 0, 2, 0, 0 }, { 0.25f, -1, 0, 0 }, { 0.5f, 1.5f, 0, 0 }, { 0.75f, -2, 0, 0 }, { 1, 0.5f, 0, 0 } }),
        };
    }
}

TEST(MinMaxCurve, DefaultsAreTheConstantOneWithFlatCurves)
{
    MinMaxCurve c;
    EXPECT_EQ(c.scalar, 1.0f);
    EXPECT_EQ(c.minMaxState, kMMCScalar);
    ASSERT_EQ(c.maxCurve.GetKeyCount(), 2);
    EXPECT_EQ(c.maxCurve.GetKey(1).time, 1.0f);
    EXPECT_EQ(c.maxCurve.GetKey(1).value, 1.0f);
    EXPECT_EQ(c.minCurve.GetKey(0).value, 0.0f);
    EXPECT_EQ(c.maxCurve.GetPreInfinityInternal(), 2);
    EXPECT_EQ(c.minCurve.GetPostInfinityInternal(), 2);
    EXPECT_EQ(c.maxPolynomial.Evaluate(0.3f), 1.0f);
    EXPECT_EQ(c.minPolynomial.Evaluate(0.7f), 0.0f);
}

TEST(MinMaxCurve, ThreeKeysSplitAtTheMiddleKey)
{
    // A kink at the middle key: the two segments leave it with slopes 4 and -4.
    MinMaxCurve c = CurveState(MakeCurve({ { 0, 0, 0, 0 }, { 0.5f, 1, 4, -4 }, { 1, 0, 0, 0 } }), 1.0f);
    ASSERT_TRUE(c.isOptimized);
    EXPECT_EQ(c.maxPolynomial.splitTime, 0.5f);
    // The split time itself belongs to the first segment. The second one is evaluated with the
    // time since the split, not with the curve time.
    EXPECT_EQ(c.Evaluate(0.5f, 1.0f), Cubic(c.maxPolynomial.segment0, 0.5f));
    EXPECT_EQ(c.Evaluate(0.5001f, 1.0f), Cubic(c.maxPolynomial.segment1, 0.5001f - 0.5f));
    // Just past the key the right segment gives 0.9996, while the first one carried on would give
    // 1.0004. The tolerance of 2e-5 tells them apart.
    EXPECT_NEAR(c.Evaluate(0.5001f, 1.0f), 1.0f - 4.0f * 0.0001f, 2e-5f);
    EXPECT_NEAR(Cubic(c.maxPolynomial.segment0, 0.5001f), 1.0f + 4.0f * 0.0001f, 2e-5f);
}

TEST(MinMaxCurve, FitRefusesCurvesItCannotHold)
{
    struct Case
    {
        AnimationCurve curve;
        bool fits;
    };
    // Up to three keys fit, and with two the ends must lie close to 0 and 1: 0.99995 and 0.00005
    // are accepted, 0.9998 and 0.01 are not. Without keys or with a single one the curve is a
    // constant, so the key's time is of no concern.
    const Case cases[] = {
        { MakeCurve({}), true },
        { MakeCurve({ { 0.4f, 3, 0, 0 } }), true },
        { MakeCurve({ { 0, 0, 0, 0 }, { 0.99995f, 1, 0, 0 } }), true },
        { MakeCurve({ { 0.00005f, 0, 0, 0 }, { 1, 1, 0, 0 } }), true },
        { MakeCurve({ { 0, 0, 0, 0 }, { 0.9998f, 1, 0, 0 } }), false },
        { MakeCurve({ { 0.01f, 0, 0, 0 }, { 1, 1, 0, 0 } }), false },
        { MakeCurve({ { 0, 0, 0, 0 }, { 0.3f, 1, 0, 0 }, { 0.6f, 0, 0, 0 }, { 1, 1, 0, 0 } }), false },
    };
    for (const Case& c : cases)
    {
        DualSegmentPolynomial p;
        // Marker values: a refused fit must leave the polynomial as it was.
        p.segment0[3] = 42.0f;
        p.splitTime = 0.25f;
        EXPECT_EQ(p.Fit(c.curve, 2.0f), c.fits) << c.curve.GetKeyCount();
        if (!c.fits)
        {
            EXPECT_EQ(p.segment0[3], 42.0f);
            EXPECT_EQ(p.splitTime, 0.25f);
        }
    }
    DualSegmentPolynomial one;
    ASSERT_TRUE(one.Fit(MakeCurve({ { 0.4f, 3, 0, 0 } }), 2.0f));
    // The scalar is multiplied into the coefficients by Fit, so the key's 3 comes out as 3 * 2 = 6
    // at every time tried.
    EXPECT_EQ(one.Evaluate(0.1f), 6.0f);
    EXPECT_EQ(one.Evaluate(0.9f), 6.0f);
}

TEST(MinMaxCurve, UnfittedCurveEvaluatesThroughTheKeys)
{
    const AnimationCurve keyed = MakeCurve({ { 0.01f, 0, 0, 2 }, { 0.7f, 1, -1, 0 }, { 1, 0.5f, 0, 0 } });
    MinMaxCurve c = CurveState(keyed, 3.0f);
    EXPECT_FALSE(c.isOptimized);
    for (float t : { 0.0f, 0.005f, 0.2f, 0.69f, 0.85f, 1.0f })
        EXPECT_EQ(c.Evaluate(t, 0.3f), 3.0f * keyed.Evaluate(t)) << t;

    c.minCurve = MakeCurve({ { 0, -1, 0, 0 }, { 1, 1, 0, 0 } });
    c.minMaxState = kMMCTwoCurves;
    c.BuildPolynomials();
    // The minimum curve would fit by itself, but the pair counts as optimized only when both do.
    EXPECT_FALSE(c.isOptimized);
    EXPECT_FLOAT_EQ(c.Evaluate(0.2f, 0.25f), 0.25f * 3.0f * keyed.Evaluate(0.2f) + 0.75f * 3.0f * c.minCurve.Evaluate(0.2f));
}

TEST(MinMaxCurve, EvaluateInEachState)
{
    MinMaxCurve c;
    c.scalar = 0.5f;
    c.minCurve = MakeCurve({ { 0, 2, 0, 0 }, { 1, 8, 0, 0 } });
    c.maxCurve = MakeCurve({ { 0, 4, 0, 0 }, { 1, 6, 0, 0 } });
    struct Case
    {
        int16_t state;
        float t, r, expected;
    };
    // The scalar of 0.5 halves both curves. Two constants blend the first key values, 2 * 0.5 = 1
    // and 4 * 0.5 = 2, into 0.75 * 1 + 0.25 * 2 = 1.25, whatever the time. The random number
    // weights the maximum, and one minus it the minimum.
    const Case cases[] = {
        { kMMCScalar, 0.3f, 0.9f, 0.5f },
        { kMMCTwoConstants, 0.9f, 0.25f, 1.25f },
        { kMMCCurve, 0.0f, 0.0f, 2.0f },
        { kMMCCurve, 1.0f, 0.0f, 3.0f },
        { kMMCTwoCurves, 0.0f, 0.25f, 0.75f * 1.0f + 0.25f * 2.0f },
        { kMMCTwoCurves, 1.0f, 0.5f, 0.5f * 4.0f + 0.5f * 3.0f },
    };
    for (const Case& k : cases)
    {
        c.minMaxState = k.state;
        c.BuildPolynomials();
        EXPECT_TRUE(c.isOptimized);
        EXPECT_NEAR(c.Evaluate(k.t, k.r), k.expected, 1e-6f) << k.state << " " << k.t;
    }
}

TEST(MinMaxCurve, FittedAndKeyedEvaluationAgree)
{
    const AnimationCurve curves[] = {
        MakeCurve({ { 0, -1, 0, 2.5f }, { 1, 3, -4, 0 } }),
        MakeCurve({ { 0, 0.5f, 0, -3 }, { 0.35f, 2, 1, 1 }, { 1, -1, 6, 0 } }),
        MakeCurve({ { 0, 1, 0, 0 }, { 0.8f, 0, 0, 0 }, { 1, 1, 0, 0 } }),
    };
    for (const AnimationCurve& keyed : curves)
    {
        const MinMaxCurve c = CurveState(keyed, 1.5f);
        ASSERT_TRUE(c.isOptimized);
        // Dividing by 999 makes the 1000 samples include both 0 and 1.
        for (int i = 0; i < 1000; ++i)
        {
            const float t = float(i) / 999.0f;
            EXPECT_NEAR(c.Evaluate(t, 0.7f), 1.5f * keyed.Evaluate(t), 1e-5f) << t;
        }
    }
}

TEST(MinMaxCurve, ScalarRangeFindsInnerExtremes)
{
    // Peaks inside the segment rather than at a key.
    const AnimationCurve keyed = MakeCurve({ { 0, 0, 0, 4 }, { 1, 0, 4, 0 } });
    // The keyed curve is 4t(1 - t)(1 - 2t), zero at both keys, with extremes of about 0.385 and
    // -0.385 near t = 0.21 and 0.79. Doubled, they reach about 0.77, so a range taken from the key
    // values alone would be 0 to 0.
    MinMaxCurve c = CurveState(keyed, 2.0f);
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i <= 10000; ++i)
    {
        const float v = 2.0f * keyed.Evaluate(float(i) / 10000.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    std::pair<float, float> range = c.GetScalarRange();
    EXPECT_NEAR(range.first, lo, 1e-4f);
    EXPECT_NEAR(range.second, hi, 1e-4f);
    EXPECT_GT(hi, 0.7f);  // inside the segment, above both keys
    EXPECT_LT(lo, -0.7f);

    // A negative scalar turns it round; state 3 brings in the minimum curve.
    c.scalar = -1.0f;
    range = c.GetScalarRange();
    // lo and hi were sampled with a scalar of 2, hence the halves. The negative sign swaps which
    // of them is the lower end.
    EXPECT_NEAR(range.first, -hi / 2.0f, 1e-4f);
    EXPECT_NEAR(range.second, -lo / 2.0f, 1e-4f);
    c.scalar = 1.0f;
    c.minCurve = MakeCurve({ { 0, -3, 0, 0 }, { 1, -3, 0, 0 } });
    c.minMaxState = kMMCTwoConstants;
    range = c.GetScalarRange();
    EXPECT_EQ(range.first, -3.0f);
    EXPECT_NEAR(range.second, hi / 2.0f, 1e-4f);
}

TEST(MinMaxCurve, IntegralRangeMatchesSimpson)
{
    int caseIndex = 0;
    for (const AnimationCurve& keyed : IntegralCases())
    {
        const MinMaxCurve c = CurveState(keyed, 1.5f);
        EXPECT_EQ(c.isOptimized, caseIndex < 2) << caseIndex;
        const std::vector<double> integral = SimpsonIntegral([&](double t) { return 1.5 * keyed.Evaluate(float(t)); }, 10000);
        const Range expected = RangeOf(integral);
        // Makes sure the case has extremes on both sides of zero. Otherwise one end would be the
        // plain 0 at the start and prove little.
        EXPECT_LT(expected.min, -0.01) << caseIndex;
        EXPECT_GT(expected.max, 0.01) << caseIndex;
        const std::pair<float, float> range = c.GetIntegralRange();
        EXPECT_NEAR(range.first, expected.min, 1e-4) << caseIndex;
        EXPECT_NEAR(range.second, expected.max, 1e-4) << caseIndex;
        ++caseIndex;
    }
}

TEST(MinMaxCurve, IntegralRangeOfTwoCurvesCoversBoth)
{
    const std::vector<AnimationCurve> cases = IntegralCases();
    for (bool optimized : { true, false })
    {
        MinMaxCurve c;
        c.maxCurve = optimized ? cases[0] : cases[2];
        // A flat -3 integrates down to -3 at time 1, below what the maximum curve reaches, so the
        // lower end must come from this curve and the upper end from the other.
        c.minCurve = MakeCurve({ { 0, -3, 0, 0 }, { 1, -3, 0, 0 } });
        c.minMaxState = kMMCTwoCurves;
        c.BuildPolynomials();
        EXPECT_EQ(bool(c.isOptimized), optimized);
        const std::vector<double> integral = SimpsonIntegral([&](double t) { return c.maxCurve.Evaluate(float(t)); }, 10000);
        const std::pair<float, float> range = c.GetIntegralRange();
        EXPECT_NEAR(range.first, -3.0f, 1e-4f);
        EXPECT_NEAR(range.second, RangeOf(integral).max, 1e-4);
    }
}

TEST(MinMaxCurve, DoubleIntegralRangeMatchesSimpsonAtTheSampleTimes)
{
    int caseIndex = 0;
    for (const AnimationCurve& keyed : IntegralCases())
    {
        const MinMaxCurve c = CurveState(keyed, -2.0f);
        // The first integral on a grid twice as fine, then Simpson over pairs of its steps.
        const int n = 20000;
        const std::vector<double> first = SimpsonIntegral([&](double t) { return -2.0 * keyed.Evaluate(float(t)); }, n);
        // Only the even entries are filled: each Simpson step spans two fine steps and uses the
        // odd entry of the first integral as its midpoint.
        std::vector<double> second(n + 1, 0.0);
        const double h = 1.0 / n;
        for (int k = 0; k + 2 <= n; k += 2)
            second[k + 2] = second[k] + 2.0 * h / 6.0 * (first[k] + 4.0 * first[k + 1] + first[k + 2]);
        std::vector<double> samples;
        // Twenty samples 0.05 apart, the times the tested method looks at. Their indices are
        // multiples of 1000, so they hit filled entries. The value 0 at time 0 comes from RangeOf.
        for (int k = 1; k <= 20; ++k)
            samples.push_back(second[k * 1000]);
        const Range expected = RangeOf(samples);
        const std::pair<float, float> range = c.GetDoubleIntegralRange();
        EXPECT_NEAR(range.first, expected.min, 1e-4) << caseIndex;
        EXPECT_NEAR(range.second, expected.max, 1e-4) << caseIndex;
        ++caseIndex;
    }
}

TEST(MinMaxCurve, FlatPositiveCurveIntegralStartsAtZero)
{
    for (bool optimized : { true, false })
    {
        const MinMaxCurve c = CurveState(optimized ? MakeCurve({ { 0, 2, 0, 0 }, { 1, 2, 0, 0 } })
                                                   : MakeCurve({ { 0.5f, 2, 0, 0 }, { 0.7f, 2, 0, 0 } }), 1.0f);
        EXPECT_EQ(bool(c.isOptimized), optimized);
        // A constant 2 integrates to 2t and then to t * t, so the upper ends at time 1 are 2 and
        // 1. Both lower ends are the exact 0 at the start.
        const std::pair<float, float> range = c.GetIntegralRange();
        EXPECT_EQ(range.first, 0.0f);
        EXPECT_NEAR(range.second, 2.0f, 1e-5f);
        const std::pair<float, float> twice = c.GetDoubleIntegralRange();
        EXPECT_EQ(twice.first, 0.0f);
        EXPECT_NEAR(twice.second, 1.0f, 1e-5f);
    }
}

TEST(MinMaxCurve, SegmentedPolynomialLimit)
{
    // Spreads n keys evenly from first to last with values 0, 1, 0 and so on. It divides by n - 1,
    // so n must be at least 2.
    auto keys = [](int n, float first, float last) {
        AnimationCurve curve;
        for (int i = 0; i < n; ++i)
            curve.AddKey(Keyframe(first + (last - first) * float(i) / float(n - 1), float(i % 2)));
        return curve;
    };
    struct Case
    {
        int keys;
        float first, last;
        bool supported;
    };
    // Eight segments are the limit. A curve that starts after 0 or ends before 1 spends one on
    // each constant end, so 7 keys from 0.1 to 0.9 need 1 + 6 + 1 = 8.
    const Case cases[] = {
        { 9, 0.0f, 1.0f, true },    // 8 cubics
        { 10, 0.0f, 1.0f, false },  // 9 cubics
        { 8, 0.1f, 1.0f, true },    // leading constant and 7 cubics
        { 8, 0.1f, 0.9f, false },   // leading, 7 cubics, trailing: nine segments
        { 7, 0.1f, 0.9f, true },
    };
    for (const Case& k : cases)
    {
        MinMaxCurve c = CurveState(keys(k.keys, k.first, k.last), 1.0f);
        EXPECT_EQ(c.SupportsSegmentedPolynomial(), k.supported) << k.keys << " " << k.first << " " << k.last;
        SegmentedPolynomial p;
        EXPECT_EQ(p.Build(c.maxCurve, 1.0f), k.supported);
        // Refused curves still get a range that holds the integral: values 0..1 integrate within 0..1.
        const std::pair<float, float> range = c.GetIntegralRange();
        EXPECT_EQ(range.first, 0.0f);
        EXPECT_GE(range.second, 0.35f);
        EXPECT_LE(range.second, 1.0f);
    }
}

TEST(MinMaxCurve, SegmentedPolynomialAddsConstantEnds)
{
    SegmentedPolynomial p;
    ASSERT_TRUE(p.Build(MakeCurve({ { 0.25f, 2, 0, 0 }, { 0.5f, 4, 0, 0 } }), 0.5f));
    ASSERT_EQ(p.segmentCount, 3);
    EXPECT_EQ(p.endTime[0], 0.25f);
    EXPECT_EQ(p.endTime[1], 0.5f);
    // The last segment ends a little past 1, so that time 1 still falls inside it.
    EXPECT_EQ(p.endTime[2], 1.01f);
    EXPECT_EQ(p.coeff[0][3], 1.0f);
    EXPECT_EQ(p.coeff[2][3], 2.0f);
    p.Integrate();
    // 0.25 at 1, then a smooth step from 1 to 2 over 0.25 (mean 1.5), then 2.
    EXPECT_NEAR(p.EvaluateIntegral(0.25f), 0.25f, 1e-6f);
    EXPECT_NEAR(p.EvaluateIntegral(0.5f), 0.25f + 0.375f, 1e-6f);
    EXPECT_NEAR(p.EvaluateIntegral(1.0f), 0.625f + 1.0f, 1e-6f);
    EXPECT_EQ(p.EvaluateIntegral(1.5f), 1.0f);  // beyond every segment
}

TEST(MinMaxGradient, RandomBetweenTwoColoursShiftsByEight)
{
    MinMaxGradient g;
    g.minMaxState = kMMGRandomBetweenTwoColors;
    g.minColor = ColorRGBA32(0, 255, 100, 10);
    g.maxColor = ColorRGBA32(255, 0, 200, 10);
    struct Case
    {
        uint32_t r8;
        ColorRGBA32 expected;
    };
    // Each channel is min + ((max - min) * r8 >> 8). For 128, red is 255 * 128 >> 8 = 127, and
    // green is 255 - 128 = 127, as the shift rounds negative values down. As r8 stops at 255 and
    // the divisor is 256, red ends at 254 and does not reach the maximum.
    const Case cases[] = {
        { 0, ColorRGBA32(0, 255, 100, 10) },
        { 128, ColorRGBA32(127, 127, 150, 10) },  // -255 * 128 >> 8 rounds down
        { 255, ColorRGBA32(254, 0, 199, 10) },
        { 1, ColorRGBA32(0, 254, 100, 10) },
    };
    for (const Case& c : cases)
    {
        const ColorRGBA32 got = g.Evaluate(0.5f, c.r8);
        EXPECT_EQ(got, c.expected) << c.r8 << ": " << int(got.r) << " " << int(got.g) << " " << int(got.b) << " " << int(got.a);
    }

    g.minMaxState = kMMGColor;
    // The single-colour state answers with the maximum colour. A random value of 0 would give the
    // minimum if it were still blended.
    EXPECT_EQ(g.Evaluate(0.0f, 0), ColorRGBA32(255, 0, 200, 10));
    MinMaxGradient defaults;
    EXPECT_EQ(defaults.minColor, ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(defaults.maxColor, ColorRGBA32(255, 255, 255, 255));
}

TEST(MinMaxGradient, GradientStates)
{
    MinMaxGradient g;
    const GradientColorKey black[] = { { ColorRGBAf(0, 0, 0), 0.0f }, { ColorRGBAf(0, 0, 0), 1.0f } };
    const GradientColorKey ramp[] = { { ColorRGBAf(0, 0, 0), 0.0f }, { ColorRGBAf(1, 1, 1), 1.0f } };
    const GradientAlphaKey opaque[] = { { 1.0f, 0.0f }, { 1.0f, 1.0f } };
    g.minGradient.SetKeys(black, 2, opaque, 2);
    g.maxGradient.SetKeys(ramp, 2, opaque, 2);
    g.minMaxState = kMMGGradient;
    EXPECT_EQ(g.Evaluate(0.5f, 0), g.maxGradient.Evaluate(0.5f));
    g.minMaxState = kMMGRandomBetweenTwoGradients;
    const ColorRGBA32 max = g.maxGradient.Evaluate(1.0f);
    EXPECT_EQ(max.r, 255);
    // Black and white blend to 255 * 128 >> 8 = 127. Both alphas are 255, so their difference is 0
    // and rounding cannot lower the result.
    EXPECT_EQ(g.Evaluate(1.0f, 128).r, 127);
    EXPECT_EQ(g.Evaluate(1.0f, 128).a, 255);
    EXPECT_EQ(g.Evaluate(0.0f, 200).g, 0);
}
