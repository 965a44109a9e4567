#include "Runtime/Transform/WindSources.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    const float kPI = 3.14159265358979323846f;

    // A source at a fixed place and direction, standing in for a component on a transform.
    class FixedWindSource : public WindSource
    {
    public:
        FixedWindSource(const Vector3f& position, const Vector3f& forward) : m_Position(position), m_Forward(forward) {}
        Vector3f GetWorldPosition() const override { return m_Position; }
        Vector3f GetWorldForward() const override { return m_Forward; }

    private:
        Vector3f m_Position, m_Forward;
    };

    // Works out the expected pulse factor apart from the tested code. The box's x and z and the
    // time shift the phase, its height does not. The weight 0.333 makes the peak 1 + 0.999 x
    // amplitude.
    float Pulse(float amplitude, float rate, float t, const AABB& box)
    {
        float phase = 0.1f * box.m_Center.z + (0.1f * box.m_Center.x + t * kPI * rate);
        return 1.0f + amplitude * (std::cos(phase) + std::cos(0.375f * phase) + std::cos(0.05f * phase)) * 0.333f;
    }
}

TEST(Wind, EmptyListGivesNoWind)
{
    EXPECT_TRUE(GetWindSourceList().IsEmpty());
    for (const AABB& box : { AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), AABB(Vector3f(100, -5, 3), Vector3f(0, 0, 0)) })
        EXPECT_EQ(ComputeWindForceSum(GetWindSourceList(), box, 12.5f), Vector4f(0, 0, 0, 0));
}

TEST(Wind, DirectionalSource)
{
    // A forward of length 2 still gives a push of 3, the strength, so the direction is normalised;
    // the far position plays no part.
    FixedWindSource source(Vector3f(50, 50, 50), Vector3f(0, 0, 2));
    source.GetValues().m_SourceKind = 0;
    source.GetValues().m_Strength = 3.0f;
    source.GetValues().m_Turbulence = 0.5f;
    AABB box(Vector3f(4, 0, -7), Vector3f(1, 1, 1));

    // Without pulsing the factor is exactly 1.
    source.GetValues().m_PulseRate = 1.7f;
    EXPECT_EQ(ComputeWindForce(source, box, 3.0f), Vector4f(0, 0, 3.0f, 0.5f));

    source.GetValues().m_PulseAmplitude = 0.8f;
    float p = Pulse(0.8f, 1.7f, 3.0f, box);
    Vector4f wind = ComputeWindForce(source, box, 3.0f);
    EXPECT_FLOAT_EQ(wind.z, 3.0f * p);
    EXPECT_FLOAT_EQ(wind.w, 0.5f * p);
    EXPECT_EQ(wind.x, 0.0f);
}

TEST(Wind, SphericalSource)
{
    FixedWindSource source(Vector3f(0, 0, 0), Vector3f(0, 0, 1));
    source.GetValues().m_SourceKind = 1;
    source.GetValues().m_Reach = 10.0f;
    source.GetValues().m_Strength = 2.0f;
    source.GetValues().m_Turbulence = 1.0f;

    // Farther than the reach: nothing.
    EXPECT_EQ(ComputeWindForce(source, AABB(Vector3f(20, 0, 0), Vector3f(1, 1, 1)), 0.0f), Vector4f(0, 0, 0, 0));

    // Box holding the source: a = 1, pushing towards the centre raised by half the height.
    Vector4f inside = ComputeWindForce(source, AABB(Vector3f(0, 0, 1), Vector3f(2, 2, 2)), 0.0f);
    // Half the extent's y, 2 / 2 = 1, lifts the target from (0, 0, 1) to (0, 1, 1).
    Vector3f d = Normalize(Vector3f(0, 1, 1));
    EXPECT_FLOAT_EQ(inside.y, 2.0f * d.y);
    EXPECT_FLOAT_EQ(inside.z, 2.0f * d.z);
    EXPECT_FLOAT_EQ(inside.w, 1.0f);

    // Part way out: a = 1 - 36 / 100.
    Vector4f partial = ComputeWindForce(source, AABB(Vector3f(7, 0, 0), Vector3f(1, 0, 1)), 0.0f);
    // The box's near face is at 7 - 1 = 6, hence the 36. Its zero y extent keeps the push along x.
    EXPECT_FLOAT_EQ(partial.x, 2.0f * 0.64f);
    EXPECT_FLOAT_EQ(partial.w, 0.64f);

    // Source exactly at the target point, and a zero reach: finite results.
    Vector4f centred = ComputeWindForce(source, AABB(Vector3f(0, 0, 0), Vector3f(1, 0, 1)), 0.0f);
    // No direction exists here, so the push is zero while the turbulence stays whole.
    EXPECT_EQ(centred, Vector4f(0, 0, 0, 1.0f));
    source.GetValues().m_Reach = 0.0f;
    EXPECT_EQ(ComputeWindForce(source, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), 0.0f), Vector4f(0, 0, 0, 0));
}

TEST(Wind, ListSumsInOrderAndUnlinks)
{
    WindSourceList list;
    AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    {
        FixedWindSource a(Vector3f(0, 0, 0), Vector3f(1, 0, 0));
        FixedWindSource b(Vector3f(0, 0, 0), Vector3f(0, 1, 0));
        a.GetValues().m_Strength = 1.0f;
        b.GetValues().m_Strength = 2.0f;
        b.GetValues().m_Turbulence = 0.25f;
        list.PushBack(a.GetListNode());
        list.PushBack(b.GetListNode());
        EXPECT_FALSE(list.IsEmpty());
        EXPECT_EQ(list.Begin()->source, &a);
        EXPECT_EQ(ComputeWindForceSum(list, box, 0.0f), Vector4f(1, 2, 0, 0.25f));
        // Only a is unlinked by hand. b is still linked when the block ends, so its destructor has
        // to take it out.
        WindSourceList::Remove(a.GetListNode());
        EXPECT_FALSE(a.GetListNode().IsLinked());
        EXPECT_EQ(ComputeWindForceSum(list, box, 0.0f), Vector4f(0, 2, 0, 0.25f));
    }
    // Destroyed sources left the list.
    EXPECT_TRUE(list.IsEmpty());

    // Declared before the inner list so that the source outlives it.
    FixedWindSource c(Vector3f(0, 0, 0), Vector3f(1, 0, 0));
    {
        WindSourceList shortLived;
        shortLived.PushBack(c.GetListNode());
    }
    // The list's destruction cleared the links of what it still held.
    EXPECT_FALSE(c.GetListNode().IsLinked());
}
