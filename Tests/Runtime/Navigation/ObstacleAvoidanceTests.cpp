#include "Runtime/Navigation/ObstacleAvoidance.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    const float kZero[3] = {0, 0, 0};

    // Closest approach over [0, horizon] of two circles moving at constant velocities (x and z).
    float ClosestApproach(const float* pa, const float* va, const float* pb, const float* vb, float horizon)
    {
        float best = 1e30f;
        for (int i = 0; i <= 2000; ++i)
        {
            const float t = horizon * float(i) / 2000.0f;
            const float dx = (pb[0] + vb[0] * t) - (pa[0] + va[0] * t);
            const float dz = (pb[2] + vb[2] * t) - (pa[2] + va[2] * t);
            best = std::fmin(best, std::sqrt(dx * dx + dz * dz));
        }
        return best;
    }
}

TEST(ObstacleAvoidance, DefaultsAndCapacities)
{
    AvoidanceParams p;
    EXPECT_EQ(p.velocityBias, 0.7f);
    EXPECT_EQ(p.weightDesiredVelocity, 0.2f);
    EXPECT_EQ(p.weightCurrentVelocity, 0.1f);
    EXPECT_EQ(p.weightSide, 0.8f);
    EXPECT_EQ(p.weightTimeOfImpact, 1.0f);
    EXPECT_EQ(p.horizonTime, 2.0f);
    EXPECT_EQ(p.adaptiveDivisions, 7);
    EXPECT_EQ(p.adaptiveRings, 3);
    EXPECT_EQ(p.adaptiveDepth, 3);

    AvoidanceQuery q;
    for (int i = 0; i < 10; ++i)
    {
        const float pos[3] = {float(i), 0, 5};
        q.AddCircle(pos, 0.5f, 0.5f, kZero, kZero);
        q.AddSegment(pos, kZero);
    }
    EXPECT_EQ(q.GetCircleCount(), 8);
    EXPECT_EQ(q.GetSegmentCount(), 8);
    q.Reset();
    EXPECT_EQ(q.GetCircleCount(), 0);
}

TEST(ObstacleAvoidance, SamplerEdgeCases)
{
    const float pos[3] = {0, 0, 0}, desired[3] = {1, 0, 0}, far[3] = {50, 0, 50};
    float out[3];

    // Nothing nearby: the desired velocity, no candidates.
    AvoidanceQuery empty;
    EXPECT_EQ(empty.SampleVelocityAdaptive(pos, 0.5f, 1.0f, desired, desired, out, AvoidanceParams()), 0);
    EXPECT_EQ(out[0], 1.0f);

    // Depth 0: desired × bias.
    AvoidanceQuery q;
    q.AddCircle(far, 0.5f, 0.5f, kZero, kZero);
    AvoidanceParams flat;
    flat.adaptiveDepth = 0;
    EXPECT_EQ(q.SampleVelocityAdaptive(pos, 0.5f, 1.0f, desired, desired, out, flat), 0);
    EXPECT_FLOAT_EQ(out[0], 0.7f);
    EXPECT_EQ(out[2], 0.0f);

    // A desired speed of 0 with anything nearby gives 0.
    const float still[3] = {0, 0, 0};
    EXPECT_EQ(q.SampleVelocityAdaptive(pos, 0.5f, 0.0f, desired, still, out, AvoidanceParams()), 0);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[2], 0.0f);

    // Candidates scored: (1 + rings × divisions) per refinement, rings and divisions clamped, 0 as 1.
    struct Case
    {
        unsigned char divisions, rings, depth;
        int scored;
    } cases[] = {{7, 3, 3, 3 * 22}, {0, 0, 1, 2}, {40, 9, 1, 1 + 4 * 32}, {5, 2, 2, 2 * 11}};
    for (const Case& k : cases)
    {
        AvoidanceParams p;
        p.adaptiveDivisions = k.divisions;
        p.adaptiveRings = k.rings;
        p.adaptiveDepth = k.depth;
        // Bias 1 keeps every candidate at the desired velocity, within the limit.
        p.velocityBias = 1.0f;
        EXPECT_EQ(q.SampleVelocityAdaptive(pos, 0.5f, 1.0f, desired, desired, out, p), k.scored)
            << int(k.divisions) << " " << int(k.rings);
    }

    // Every candidate beyond the limit: that refinement answers (0, 0). Bias 0 with a desired velocity of
    // twice the maximum puts the centre beyond it and the pattern's radius cannot bring it back.
    AvoidanceParams p;
    p.velocityBias = 1.0f;
    p.adaptiveDepth = 1;
    const float tooFast[3] = {3, 0, 0};
    EXPECT_EQ(q.SampleVelocityAdaptive(pos, 0.5f, 1.0f, desired, tooFast, out, p), 0);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[2], 0.0f);
}

TEST(ObstacleAvoidance, TouchedWallsAheadDominateAndWallsBehindCostNothing)
{
    // A wall along x at z = 0 with the agent on it; the wall's normal (−(q − p).z, (q − p).x) is +z.
    const float pos[3] = {0, 0, 0}, p0[3] = {-5, 0, 0}, p1[3] = {5, 0, 0};
    AvoidanceQuery q;
    q.AddSegment(p0, p1);
    const float desired[3] = {0, 0, 1};
    float out[3];
    q.SampleVelocityAdaptive(pos, 0.5f, 1.0f, desired, desired, out, AvoidanceParams());
    // Into the wall's face: impact now, the time-of-impact term at its largest (1 / 0.1).
    const float into[3] = {0, 0, 1}, away[3] = {0, 0, -1};
    const float intoPenalty = q.ScoreCandidate(into, pos, 0.5f, desired, desired);
    EXPECT_NEAR(intoPenalty, 0 + 0 + 0 + 1.0f / 0.1f, 1e-4f);
    // Walking away from it: no wall term, the horizon's.
    const float awayPenalty = q.ScoreCandidate(away, pos, 0.5f, desired, desired);
    EXPECT_NEAR(awayPenalty, 0.2f * 2 + 0.1f * 2 + 1.0f / 1.1f, 1e-4f);
    EXPECT_GT(intoPenalty, awayPenalty);
    // Walking along the wall, the chosen velocity keeps off its face.
    const float alongWall[3] = {1, 0, 0};
    q.SampleVelocityAdaptive(pos, 0.5f, 1.0f, alongWall, alongWall, out, AvoidanceParams());
    EXPECT_LT(out[2], 0.0f);
    EXPECT_GT(out[0], 0.5f);

    // A wall ahead, not touched: hit at t, the term uses min(horizon, 2 t).
    const float w0[3] = {-5, 0, 0.5f}, w1[3] = {5, 0, 0.5f};
    AvoidanceQuery ahead;
    ahead.AddSegment(w0, w1);
    ahead.SampleVelocityAdaptive(pos, 0.5f, 1.0f, desired, desired, out, AvoidanceParams());
    EXPECT_NEAR(ahead.ScoreCandidate(into, pos, 0.5f, desired, desired), 1.0f / (0.1f + 1.0f / 2.0f), 1e-4f);
    // A ray parallel to the wall never hits it.
    const float along[3] = {1, 0, 0};
    EXPECT_NEAR(ahead.ScoreCandidate(along, pos, 0.5f, desired, desired),
                0.2f * std::sqrt(2.0f) + 0.1f * std::sqrt(2.0f) + 1.0f / 1.1f, 1e-4f);
}

TEST(ObstacleAvoidance, HeadOnAgentsShareAndAYieldingAgentTakesItAll)
{
    // Two agents of equal priority head-on: each sees the other with weight 0.5 and they choose velocities
    // that are each other's negation.
    const float pa[3] = {-1, 0, -0.2f}, va[3] = {1, 0, 0};
    const float pb[3] = {1, 0, 0.2f}, vb[3] = {-1, 0, 0};
    AvoidanceQuery qa, qb;
    qa.AddCircle(pb, 0.5f, 0.5f, vb, vb);
    qb.AddCircle(pa, 0.5f, 0.5f, va, va);
    float na[3], nb[3];
    EXPECT_GT(qa.SampleVelocityAdaptive(pa, 0.5f, 1.0f, va, va, na, AvoidanceParams()), 0);
    EXPECT_GT(qb.SampleVelocityAdaptive(pb, 0.5f, 1.0f, vb, vb, nb, AvoidanceParams()), 0);
    EXPECT_NEAR(na[0], -nb[0], 1e-5f);
    EXPECT_NEAR(na[2], -nb[2], 1e-5f);
    // They turn aside, each to the same side of its own heading, and pass farther apart than head-on.
    EXPECT_GT(std::fabs(na[2]), 0.05f);
    EXPECT_GT(ClosestApproach(pa, na, pb, nb, 2.0f), ClosestApproach(pa, va, pb, vb, 2.0f) + 0.1f);

    // One yielding (weight 1) to a circle crossing at constant velocity steers clear of it alone.
    const float pc[3] = {1.5f, 0, -1.5f}, vc[3] = {0, 0, 1};
    AvoidanceQuery yield;
    yield.AddCircle(pc, 0.5f, 1.0f, vc, vc);
    float ny[3];
    const float desired[3] = {1, 0, 0};
    yield.SampleVelocityAdaptive(kZero, 0.5f, 1.0f, desired, desired, ny, AvoidanceParams());
    EXPECT_LT(ClosestApproach(kZero, desired, pc, vc, 2.0f), 1.0f);
    EXPECT_GE(ClosestApproach(kZero, ny, pc, vc, 2.0f), 1.0f);
    // With weight 0 it leaves the avoidance to the other and keeps nearer its desired velocity.
    AvoidanceQuery ignore;
    ignore.AddCircle(pc, 0.5f, 0.0f, vc, vc);
    float ni[3];
    ignore.SampleVelocityAdaptive(kZero, 0.5f, 1.0f, desired, desired, ni, AvoidanceParams());
    const float yieldDeviation = std::hypot(ny[0] - 1, ny[2]), ignoreDeviation = std::hypot(ni[0] - 1, ni[2]);
    EXPECT_LT(ignoreDeviation, yieldDeviation);
}
