/*
 * Picks one agent's velocity by scoring candidates against the circles and segments added since
 * the last Reset. SampleVelocityAdaptive has Prepare derive data for each neighbour, stores the
 * parameters and inverse scales, then calls ScoreCandidate over a ring pattern that shrinks round
 * the best result. ScoreCandidate reads that stored state, so it depends on an earlier sampling
 * that got past the early returns. Motion is judged in the xz plane, and the lowest penalty wins.
 */
#include "Runtime/Navigation/ObstacleAvoidance.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace
{
    void Copy3(float* dst, const float* src)
    {
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
    }

    float Dot2D(const float* a, const float* b) { return a[0] * b[0] + a[2] * b[2]; }

    float Dist2D(const float* a, const float* b)
    {
        const float dx = b[0] - a[0], dz = b[2] - a[2];
        return std::sqrt(dx * dx + dz * dz);
    }

    float DistPtSegSqr2D(const float* p, const float* a, const float* b)
    {
        const float dx = b[0] - a[0], dz = b[2] - a[2];
        const float d = dx * dx + dz * dz;
        // A segment of zero length has d = 0; t then stays 0 and the distance is measured to point
        // a.
        float t = d > 0 ? ((p[0] - a[0]) * dx + (p[2] - a[2]) * dz) / d : 0.0f;
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        const float x = a[0] + t * dx - p[0], z = a[2] + t * dz - p[2];
        return x * x + z * z;
    }

    int ClampCount(int value, int high)
    {
        return value < 1 ? 1 : (value > high ? high : value);
    }
}

void AvoidanceQuery::Reset()
{
    m_CircleCount = 0;
    m_SegmentCount = 0;
    m_InvHorizonTime = 0;
    m_InvMaxSpeed = 0;
}

void AvoidanceQuery::AddCircle(const float* position, float radius, float weight, const float* velocity,
                               const float* desiredVelocity)
{
    if (m_CircleCount >= kMaxCircles)
        return;
    Circle& c = m_Circles[m_CircleCount++];
    Copy3(c.position, position);
    c.radius = radius;
    c.weight = weight;
    Copy3(c.velocity, velocity);
    Copy3(c.desiredVelocity, desiredVelocity);
    c.direction[0] = c.direction[1] = c.direction[2] = 0;
    c.sideNormal[0] = c.sideNormal[1] = c.sideNormal[2] = 0;
}

void AvoidanceQuery::AddSegment(const float* p, const float* q)
{
    if (m_SegmentCount >= kMaxSegments)
        return;
    Segment& s = m_Segments[m_SegmentCount++];
    Copy3(s.p, p);
    Copy3(s.q, q);
    s.touch = 0;
}

void AvoidanceQuery::Prepare(const float* position, const float* desiredVelocity)
{
    for (int i = 0; i < m_CircleCount; ++i)
    {
        Circle& c = m_Circles[i];
        float* dir = c.direction;
        dir[0] = c.position[0] - position[0];
        dir[1] = c.position[1] - position[1];
        dir[2] = c.position[2] - position[2];
        // Coincident centres have no direction, so x is forced to 1, which also keeps the division
        // by len away from zero.
        if (dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2] < 0.00001f)
            dir[0] = 1;
        const float len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
        dir[0] /= len;
        dir[1] /= len;
        dir[2] /= len;
        const float dvx = c.desiredVelocity[0] - desiredVelocity[0];
        const float dvz = c.desiredVelocity[2] - desiredVelocity[2];
        // The sign tells on which side the neighbour passes, and sideNormal points to the side
        // that ScoreCandidate penalises. Head-on, a is 0 and the first branch is taken: direction
        // (1,0,0) gives normal (0,0,1), while the other agent, seeing (-1,0,0), gets (0,0,-1). The
        // two are thus pushed to opposite sides instead of dodging the same way.
        const float a = dvx * dir[2] - dvz * dir[0];
        if (a < 0.01f)
        {
            c.sideNormal[0] = -dir[2];
            c.sideNormal[2] = dir[0];
        }
        else
        {
            c.sideNormal[0] = dir[2];
            c.sideNormal[2] = -dir[0];
        }
        c.sideNormal[1] = 0;
    }
    for (int i = 0; i < m_SegmentCount; ++i)
    {
        Segment& s = m_Segments[i];
        // The limit is a squared distance, so a wall counts as touched within 0.01 units.
        s.touch = DistPtSegSqr2D(position, s.p, s.q) < 0.0001f ? 1 : 0;
    }
}

float AvoidanceQuery::ScoreCandidate(const float* vc, const float* position, float radius, const float* velocity,
                                     const float* desiredVelocity) const
{
    const float horizon = m_Params.horizonTime;
    float tmin = horizon;
    float side = 0;
    for (int i = 0; i < m_CircleCount; ++i)
    {
        const Circle& c = m_Circles[i];
        // The candidate relative to a blend of both current velocities. Weight 1 measures against
        // the neighbour's velocity alone, weight 0 against the agent's own, and 0.5 against their
        // mean.
        const float vab[3] = {vc[0] - (velocity[0] + c.weight * (c.velocity[0] - velocity[0])), 0,
                              vc[2] - (velocity[2] + c.weight * (c.velocity[2] - velocity[2]))};
        float sideTerm = 0.5f * Dot2D(c.direction, vab) + 0.5f;
        const float normalTerm = 2.0f * Dot2D(c.sideNormal, vab);
        // Taking the smaller term penalises only motion that is both towards the circle and to its
        // penalised side. Straight at it with speed 1, the terms are 1 and 0, so nothing is added.
        sideTerm = sideTerm < normalTerm ? sideTerm : normalTerm;
        side += sideTerm < 0 ? 0 : (sideTerm > 1 ? 1 : sideTerm);

        const float a = Dot2D(vab, vab);
        // With almost no relative motion there is no impact to time, and a is the divisor below.
        if (a < 0.0001f)
            continue;
        const float s[3] = {c.position[0] - position[0], 0, c.position[2] - position[2]};
        const float r = radius + c.radius;
        const float b = Dot2D(vab, s);
        const float cc = Dot2D(s, s) - r * r;
        // Solves for the times at which the centres are r apart. With s = (5,0), r = 1 and vab =
        // (2,0): a = 4, b = 10, cc = 24, d = 4, so contact runs from 2 to 3. A negative d means
        // the paths miss.
        const float d = b * b - a * cc;
        if (d < 0)
            continue;
        const float rd = std::sqrt(d);
        // For an overlap with s = (1,0) and r = 2, leaving at speed 1 gives htmin = -3, turned
        // into 1.5, while pressing on gives -1, turned into 0.5. Leaving therefore scores as the
        // later impact.
        float htmin = (b - rd) / a;
        const float htmax = (b + rd) / a;
        // Already overlapping: the sooner the pair separates, the better.
        if (htmin < 0 && htmax > 0)
            htmin = -htmin * 0.5f;
        // A value still negative here belongs to a contact that lies entirely in the past.
        if (htmin >= 0 && htmin < tmin)
            tmin = htmin;
    }
    if (m_CircleCount > 0)
        side /= float(m_CircleCount);

    float tw = horizon;
    for (int i = 0; i < m_SegmentCount; ++i)
    {
        // The order of p and q matters for a touched wall: with p at the origin and q along +x,
        // any candidate with z >= 0 counts as walking in, sliding and standing still included.
        const Segment& seg = m_Segments[i];
        const float sx = seg.q[0] - seg.p[0], sz = seg.q[2] - seg.p[2];
        if (seg.touch)
        {
            // Walking into a wall already touched is an impact now; walking away costs nothing.
            if (-sz * vc[0] + sx * vc[2] >= 0)
            {
                tw = 0;
                break;
            }
            continue;
        }
        // Intersects the agent's path with the segment: t is the time, u the place along the wall.
        // From the origin at (0,1) towards a wall from (-1,2) to (1,2), denom = 2, t = 2 and u =
        // 0.5. Parallel motion has denom near 0 and is skipped.
        const float denom = sx * vc[2] - sz * vc[0];
        if (std::fabs(denom) < 0.000001f)
            continue;
        const float wx = position[0] - seg.p[0], wz = position[2] - seg.p[2];
        const float t = (sz * wx - sx * wz) / denom;
        if (t < 0)
            continue;
        const float u = (wx * vc[2] - wz * vc[0]) / denom;
        if (u < 0 || u > 1)
            continue;
        tw = t < tw ? t : tw;
    }
    // Wall times count double, so a wall 0.5 away in time ranks like a circle 1 away.
    tmin = 2 * tw < tmin ? 2 * tw : tmin;

    const float toDesired[3] = {vc[0] - desiredVelocity[0], 0, vc[2] - desiredVelocity[2]};
    const float toCurrent[3] = {vc[0] - velocity[0], 0, vc[2] - velocity[2]};
    const float zero[3] = {0, 0, 0};
    // The 0.1 bounds the impact term: an immediate impact costs 10 times its weight, a clear
    // horizon about 0.91 times.
    return m_Params.weightDesiredVelocity * Dist2D(zero, toDesired) * m_InvMaxSpeed +
           m_Params.weightCurrentVelocity * Dist2D(zero, toCurrent) * m_InvMaxSpeed + m_Params.weightSide * side +
           m_Params.weightTimeOfImpact / (0.1f + tmin * m_InvHorizonTime);
}

int AvoidanceQuery::SampleVelocityAdaptive(const float* position, float radius, float maxSpeed,
                                           const float* velocity, const float* desiredVelocity, float* newVelocity,
                                           const AvoidanceParams& params)
{
    // With nothing to avoid, the desired velocity is returned as it is, without being limited to
    // maxSpeed.
    if (m_CircleCount == 0 && m_SegmentCount == 0)
    {
        Copy3(newVelocity, desiredVelocity);
        return 0;
    }
    newVelocity[0] = newVelocity[1] = newVelocity[2] = 0;
    if (maxSpeed < 0.00001f)
        return 0;
    Prepare(position, desiredVelocity);
    m_Params = params;
    // horizonTime must not be zero; maxSpeed was checked above for the same reason.
    m_InvHorizonTime = 1.0f / params.horizonTime;
    m_InvMaxSpeed = 1.0f / maxSpeed;

    float pattern[kMaxPatternPoints * 2];
    int points = 0;
    // The centre comes first, so each later round scores the previous best again and cannot end
    // with a worse one.
    pattern[points * 2] = 0;
    pattern[points * 2 + 1] = 0;
    ++points;
    // These limits keep the pattern inside its array: 4 rings of 32 plus the centre make 129
    // points. The default 3 rings of 7 make 22.
    const int rings = ClampCount(params.adaptiveRings, 4);
    const int divisions = ClampCount(params.adaptiveDivisions, 32);
    const float step = 2.0f * float(M_PI) / float(divisions);
    const float heading = std::atan2(desiredVelocity[2], desiredVelocity[0]);
    for (int j = 0; j < rings; ++j)
    {
        // Rings run from the outside in, at 1, 2/3 and 1/3 for three rings, and odd ones are
        // turned by half a step so that their points fall between those of their neighbours.
        const float r = float(rings - j) / float(rings);
        const float start = heading + ((j & 1) ? step * 0.5f : 0.0f);
        for (int i = 0; i < divisions; ++i)
        {
            const float a = start + float(i) * step;
            pattern[points * 2] = std::cos(a) * r;
            pattern[points * 2 + 1] = std::sin(a) * r;
            ++points;
        }
    }

    // With maxSpeed 10, bias 0.7 and a desired speed of 10, the search starts at speed 7 with
    // radius 3, then 1.5, then 0.75. A depth of 0 returns the biased centre unscored.
    float cr = maxSpeed * (1.0f - params.velocityBias);
    float centre[3] = {desiredVelocity[0] * params.velocityBias, 0, desiredVelocity[2] * params.velocityBias};
    // The small margin keeps candidates at exactly maxSpeed from being lost to rounding.
    const float limit = (maxSpeed + 0.001f) * (maxSpeed + 0.001f);
    int scored = 0;
    for (int k = 0; k < params.adaptiveDepth; ++k)
    {
        // If every candidate is over the limit, the next round centres on standing still.
        float best[3] = {0, 0, 0};
        float bestPenalty = FLT_MAX;
        for (int i = 0; i < points; ++i)
        {
            const float candidate[3] = {centre[0] + cr * pattern[i * 2], 0, centre[2] + cr * pattern[i * 2 + 1]};
            if (candidate[0] * candidate[0] + candidate[2] * candidate[2] > limit)
                continue;
            const float penalty = ScoreCandidate(candidate, position, radius, velocity, desiredVelocity);
            ++scored;
            if (penalty < bestPenalty)
            {
                bestPenalty = penalty;
                Copy3(best, candidate);
            }
        }
        Copy3(centre, best);
        cr *= 0.5f;
    }
    newVelocity[0] = centre[0];
    newVelocity[1] = 0;
    newVelocity[2] = centre[2];
    return scored;
}
