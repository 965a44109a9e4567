#pragma once
// Velocity sampling against nearby moving circles and walls: a polar pattern of candidates around the
// desired velocity, refined round the best one at half the size for a number of steps.

#include <cstdint>

struct AvoidanceParams
{
    float velocityBias = 0.7f;
    float weightDesiredVelocity = 0.2f;
    float weightCurrentVelocity = 0.1f;
    float weightSide = 0.8f;
    float weightTimeOfImpact = 1.0f;
    float horizonTime = 2.0f;
    unsigned char adaptiveDivisions = 7;
    unsigned char adaptiveRings = 3;
    unsigned char adaptiveDepth = 3;
};

class AvoidanceQuery
{
public:
    static const int kMaxCircles = 8;
    static const int kMaxSegments = 8;
    static const int kMaxPatternPoints = 1 + 4 * 32;

    AvoidanceQuery() { Reset(); }

    void Reset();
    // Weight: the share of the avoidance this agent takes on (1 all, 0.5 half, 0 none). Ignored past 8.
    void AddCircle(const float* position, float radius, float weight, const float* velocity,
                   const float* desiredVelocity);
    // Ignored past 8.
    void AddSegment(const float* p, const float* q);

    // The new velocity for the agent; answers the number of candidates scored. Allocates nothing.
    int SampleVelocityAdaptive(const float* position, float radius, float maxSpeed, const float* velocity,
                               const float* desiredVelocity, float* newVelocity, const AvoidanceParams& params);

    int GetCircleCount() const { return m_CircleCount; }
    int GetSegmentCount() const { return m_SegmentCount; }
    // The penalty of one candidate velocity after a sampling prepared the query (for inspection).
    float ScoreCandidate(const float* candidate, const float* position, float radius, const float* velocity,
                         const float* desiredVelocity) const;

private:
    struct Circle
    {
        float position[3];
        float velocity[3];
        float radius;
        float weight;
        float desiredVelocity[3];
        float direction[3];
        float sideNormal[3];
    };
    struct Segment
    {
        float p[3];
        float q[3];
        unsigned char touch;
    };

    void Prepare(const float* position, const float* desiredVelocity);

    AvoidanceParams m_Params;
    float m_InvHorizonTime;
    float m_InvMaxSpeed;
    Circle m_Circles[kMaxCircles];
    Segment m_Segments[kMaxSegments];
    int m_CircleCount;
    int m_SegmentCount;
};
