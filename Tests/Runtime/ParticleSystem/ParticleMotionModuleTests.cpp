// The modules that move particles, driven as the step drives them: added velocity, force, wind from
// the wind-source list and the velocity limit; the closed forms against fine stepping.
#include "Runtime/Math/Quaternion.h"
#include "Runtime/ParticleSystem/ParticleBuffer.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/Transform/WindSources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    void SetScalar(MinMaxCurve& curve, float value)
    {
        curve.minMaxState = kMMCScalar;
        curve.scalar = value;
        curve.BuildPolynomials();
    }

    void SetTwoConstants(MinMaxCurve& curve, float low, float high)
    {
        curve.minMaxState = kMMCTwoConstants;
        curve.scalar = 1.0f;
        AnimationCurve lower, upper;
        lower.AddKey(Keyframe(0.0f, low));
        upper.AddKey(Keyframe(0.0f, high));
        curve.minCurve = lower;
        curve.maxCurve = upper;
        curve.BuildPolynomials();
    }

    AnimationCurve Keys(std::initializer_list<std::pair<float, float>> keys)
    {
        AnimationCurve curve;
        for (const auto& key : keys)
            curve.AddKey(Keyframe(key.first, key.second));
        return curve;
    }

    void SetCurve(MinMaxCurve& curve, float scalar, const AnimationCurve& keys)
    {
        curve.minMaxState = kMMCCurve;
        curve.scalar = scalar;
        curve.maxCurve = keys;
        curve.BuildPolynomials();
    }

    void SetTwoCurves(MinMaxCurve& curve, float scalar, const AnimationCurve& low, const AnimationCurve& high)
    {
        curve.minMaxState = kMMCTwoCurves;
        curve.scalar = scalar;
        curve.minCurve = low;
        curve.maxCurve = high;
        curve.BuildPolynomials();
    }

    // n particles at the origin at rest, of the given life and age.
    void Fill(ParticleBuffer& buffer, size_t n, float startLifetime, float age)
    {
        buffer.Resize(n);
        for (size_t i = 0; i < n; ++i)
        {
            buffer.position[i] = Vector3f(0, 0, 0);
            buffer.velocity[i] = Vector3f(0, 0, 0);
            buffer.animatedVelocity[i] = Vector3f(0, 0, 0);
            buffer.rotation[i] = 0.0f;
            buffer.size[i] = 1.0f;
            buffer.color[i] = ColorRGBA32(255, 255, 255, 255);
            buffer.randomSeed[i] = 1000u + 7919u * uint32_t(i);
            buffer.startLifetime[i] = startLifetime;
            buffer.lifetime[i] = startLifetime - age;
        }
    }

    void ExpectNear(const Vector3f& actual, const Vector3f& expected, float tolerance, const std::string& what)
    {
        EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
        EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
        EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
    }

    // A local system whose emitter is turned 90 degrees about y: its local z is world x.
    ParticleSystemRuntimeState TurnedState()
    {
        ParticleSystemRuntimeState state;
        state.localToWorld.SetTR(Vector3f(0, 0, 0), AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707964f));
        state.localToWorld.InvertAffine(state.worldToLocal);
        return state;
    }

    class TestWind : public WindSource
    {
    public:
        TestWind(const Vector3f& position, const Vector3f& forward, int kind, float reach, float strength)
            : m_Position(position), m_Forward(forward)
        {
            GetValues().m_SourceKind = kind;
            GetValues().m_Reach = reach;
            GetValues().m_Strength = strength;
            GetWindSourceList().PushBack(GetListNode());
        }
        Vector3f GetWorldPosition() const override { return m_Position; }
        Vector3f GetWorldForward() const override { return m_Forward; }

    private:
        Vector3f m_Position;
        Vector3f m_Forward;
    };
}

TEST(ParticleMotionModules, VelocityAddsToTheAnimatedVelocityInTheSimulationSpace)
{
    ParticleSystemMainSettings settings;
    ParticleSystemRuntimeState state = TurnedState();
    ParticleBuffer buffer;
    Fill(buffer, 3, 2.0f, 0.5f);
    VelocityModule velocity;
    SetScalar(velocity.x, 1.0f);
    SetScalar(velocity.y, 0.0f);
    SetScalar(velocity.z, 0.0f);

    struct Case
    {
        bool moduleInWorld;
        bool systemLocal;
        Vector3f expected;
    };
    // World x in the turned emitter's space is its z; local x in world space is world -z.
    const Case cases[] = { { false, true, Vector3f(1, 0, 0) }, { true, true, Vector3f(0, 0, 1) },
        { false, false, Vector3f(0, 0, -1) }, { true, false, Vector3f(1, 0, 0) } };
    for (const Case& c : cases)
    {
        velocity.inWorldSpace = c.moduleInWorld;
        settings.moveWithTransform = c.systemLocal;
        Fill(buffer, 3, 2.0f, 0.5f);
        buffer.animatedVelocity[1] = Vector3f(0, 5, 0);
        velocity.Update({ settings, state, buffer, 1, 3, 0.1f });
        ExpectNear(buffer.animatedVelocity[0], Vector3f(0, 0, 0), 0.0f, "outside the range");
        ExpectNear(buffer.animatedVelocity[1], c.expected + Vector3f(0, 5, 0), 1e-6f, "added");
        ExpectNear(buffer.animatedVelocity[2], c.expected, 1e-6f, "from zero");
        ExpectNear(buffer.velocity[2], Vector3f(0, 0, 0), 0.0f, "own velocity");
    }
}

TEST(ParticleMotionModules, ForceAcceleratesTheOwnVelocityAndDrawsPerStepOnlyWhenAsked)
{
    ParticleSystemMainSettings settings;
    ParticleSystemRuntimeState state;
    ParticleBuffer buffer;
    Fill(buffer, 2, 2.0f, 0.5f);
    ForceModule force;
    SetScalar(force.x, 0.0f);
    SetScalar(force.y, -10.0f);
    SetScalar(force.z, 0.0f);
    force.Update({ settings, state, buffer, 0, 2, 0.5f });
    ExpectNear(buffer.velocity[0], Vector3f(0, -5, 0), 1e-6f, "a 0.5 s step");
    ExpectNear(buffer.animatedVelocity[0], Vector3f(0, 0, 0), 0.0f, "animated");

    // Two constants 0..10 on y: the particle's seed gives one value in every step, the module's own
    // generator a new one each time, in particle order.
    SetTwoConstants(force.y, 0.0f, 10.0f);
    auto stepDelta = [&](size_t particle) {
        const float before = buffer.velocity[particle].y;
        force.Update({ settings, state, buffer, 0, 2, 1.0f });
        return buffer.velocity[particle].y - before;
    };
    force.randomizePerFrame = false;
    const float first = stepDelta(0);
    EXPECT_EQ(stepDelta(0), first);
    EXPECT_GT(first, 0.0f);
    EXPECT_LT(first, 10.0f);
    force.randomizePerFrame = true;
    ParticleRandom expected;
    expected.Seed(0);
    std::vector<float> draws;
    for (int i = 0; i < 12; ++i)
        draws.push_back(expected.DrawFloat());
    const float perFrame1 = stepDelta(1);
    const float perFrame2 = stepDelta(1);
    EXPECT_NE(perFrame1, perFrame2);
    // Particle 1 takes draws 3..5 of each step, its y the fifth, then 9..11.
    EXPECT_NEAR(perFrame1, 10.0f * draws[4], 1e-5f);
    EXPECT_NEAR(perFrame2, 10.0f * draws[10], 1e-5f);
}

TEST(ParticleMotionModules, ClosedFormsEqualFineSteppingForEveryCurveMode)
{
    const AnimationCurve rise = Keys({ { 0.0f, 0.0f }, { 1.0f, 1.0f } });
    const AnimationCurve dip = Keys({ { 0.0f, 1.0f }, { 0.5f, -0.5f }, { 1.0f, 0.25f } });
    // Five keys: beyond the fitted form, integrated from segments.
    const AnimationCurve wave = Keys({ { 0.0f, 0.0f }, { 0.25f, 1.0f }, { 0.5f, 0.0f }, { 0.75f, -1.0f }, { 1.0f, 0.0f } });
    struct Case
    {
        const char* name;
        void (*set)(MinMaxCurve&, const AnimationCurve&, const AnimationCurve&, const AnimationCurve&);
    };
    const Case cases[] = {
        { "constants", [](MinMaxCurve& c, const AnimationCurve&, const AnimationCurve&, const AnimationCurve&) { SetScalar(c, 2.0f); } },
        { "two constants", [](MinMaxCurve& c, const AnimationCurve&, const AnimationCurve&, const AnimationCurve&) { SetTwoConstants(c, -1.0f, 3.0f); } },
        { "fitted curve", [](MinMaxCurve& c, const AnimationCurve& r, const AnimationCurve&, const AnimationCurve&) { SetCurve(c, 2.0f, r); } },
        { "two fitted curves", [](MinMaxCurve& c, const AnimationCurve& r, const AnimationCurve& d, const AnimationCurve&) { SetTwoCurves(c, 3.0f, d, r); } },
        { "segmented curve", [](MinMaxCurve& c, const AnimationCurve&, const AnimationCurve&, const AnimationCurve& w) { SetCurve(c, 2.0f, w); } },
    };
    const float life = 4.0f;
    const float age = 1.0f;
    const float step = 0.0005f;
    ParticleSystemMainSettings settings;
    ParticleSystemRuntimeState state;
    // Every axis in another mode, and every mode on every axis.
    for (int shift = 0; shift < 5; ++shift)
    {
        VelocityModule velocity;
        ForceModule force;
        MinMaxCurve* velocityAxes[3] = { &velocity.x, &velocity.y, &velocity.z };
        MinMaxCurve* forceAxes[3] = { &force.x, &force.y, &force.z };
        std::string name;
        for (int axis = 0; axis < 3; ++axis)
        {
            const Case& c = cases[(shift + axis) % 5];
            c.set(*velocityAxes[axis], rise, dip, wave);
            c.set(*forceAxes[axis], rise, dip, wave);
            name += std::string(c.name) + (axis < 2 ? ", " : "");
        }
        SCOPED_TRACE(name);

        ParticleBuffer closed;
        Fill(closed, 3, life, age);
        velocity.UpdateProcedural(settings, state, closed);
        force.UpdateProcedural(settings, state, closed);

        // The same particles from birth, in small steps: the modules, then the integration.
        ParticleBuffer stepped;
        Fill(stepped, 3, life, 0.0f);
        for (int k = 0; k < int(age / step + 0.5f); ++k)
        {
            for (size_t i = 0; i < 3; ++i)
                stepped.animatedVelocity[i] = Vector3f(0, 0, 0);
            velocity.Update({ settings, state, stepped, 0, 3, step });
            force.Update({ settings, state, stepped, 0, 3, step });
            for (size_t i = 0; i < 3; ++i)
            {
                stepped.lifetime[i] -= step;
                stepped.position[i] += (stepped.velocity[i] + stepped.animatedVelocity[i]) * step;
            }
        }
        for (size_t i = 0; i < 3; ++i)
        {
            // The closed form's animated velocity is the value at the particle's age; the last step's was
            // taken one step earlier.
            ExpectNear(closed.velocity[i], stepped.velocity[i], 2e-3f, "velocity");
            ExpectNear(closed.position[i], stepped.position[i], 2e-3f * life, "position");
            ExpectNear(closed.animatedVelocity[i], stepped.animatedVelocity[i], 2e-2f, "animated velocity");
        }
    }
}

TEST(ParticleMotionModules, ClosedFormsByHandAndTheirBounds)
{
    ParticleSystemMainSettings settings;
    ParticleSystemRuntimeState state;
    ParticleBuffer buffer;
    Fill(buffer, 1, 4.0f, 1.0f);
    VelocityModule velocity;
    SetScalar(velocity.x, 0.0f);
    SetScalar(velocity.y, 2.0f);
    SetScalar(velocity.z, 0.0f);
    velocity.UpdateProcedural(settings, state, buffer);
    ExpectNear(buffer.position[0], Vector3f(0, 2, 0), 1e-6f, "velocity displacement");
    ExpectNear(buffer.animatedVelocity[0], Vector3f(0, 2, 0), 1e-6f, "velocity");

    Fill(buffer, 1, 4.0f, 1.0f);
    ForceModule force;
    SetScalar(force.x, 0.0f);
    SetScalar(force.y, -10.0f);
    SetScalar(force.z, 0.0f);
    force.UpdateProcedural(settings, state, buffer);
    ExpectNear(buffer.velocity[0], Vector3f(0, -10, 0), 1e-5f, "force velocity");
    ExpectNear(buffer.position[0], Vector3f(0, -5, 0), 1e-5f, "force displacement");

    // Over a life of 4 s: velocity 0..8 in y, force -80..0 in y; in world space, brought into a frame
    // turned 90 degrees about y and moved by (5, 0, 0).
    Matrix4x4f frame;
    frame.SetTR(Vector3f(5, 0, 0), AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707964f));
    SetScalar(velocity.x, 1.0f);
    Vector3f low, high;
    velocity.CalculateProceduralBounds(low, high, frame, 4.0f);
    ExpectNear(low, Vector3f(0, 0, 0), 1e-5f, "velocity low");
    ExpectNear(high, Vector3f(4, 8, 0), 1e-5f, "velocity high");
    velocity.inWorldSpace = true;
    velocity.CalculateProceduralBounds(low, high, frame, 4.0f);
    // World (0..4, 0..8, 0) seen from the frame: x' = -(z - 0), z' = x - 5.
    ExpectNear(low, Vector3f(0, 0, -5), 1e-5f, "turned low");
    ExpectNear(high, Vector3f(0, 8, -1), 1e-5f, "turned high");
    force.CalculateProceduralBounds(low, high, frame, 4.0f);
    ExpectNear(low, Vector3f(0, -80, 0), 1e-4f, "force low");
    ExpectNear(high, Vector3f(0, 0, 0), 1e-4f, "force high");
}

TEST(ParticleMotionModules, TheVelocityLimitTakesTheExcessAtTheDampenRate)
{
    ParticleSystemMainSettings settings;
    ParticleSystemRuntimeState state;
    ClampVelocityModule clamp;
    struct Case
    {
        bool separate;
        Vector3f limits;  // x, y, z; the magnitude limit in x
        float dampen;
        Vector3f velocity;
        Vector3f animated;
        Vector3f total;  // velocity plus animated velocity afterwards
    };
    const Case cases[] = {
        { false, Vector3f(2, 0, 0), 1.0f, Vector3f(3, 4, 0), Vector3f(0, 0, 0), Vector3f(1.2f, 1.6f, 0) },
        // Speed 5 with dampen 0.5 becomes 3.5 along (0.6, 0.8, 0).
        { false, Vector3f(2, 0, 0), 0.5f, Vector3f(3, 4, 0), Vector3f(0, 0, 0), Vector3f(2.1f, 2.8f, 0) },
        { false, Vector3f(2, 0, 0), 1.0f, Vector3f(0.000003f, 0.000004f, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0) },
        { false, Vector3f(2, 0, 0), 1.0f, Vector3f(1, 0.5f, -1), Vector3f(0, 0, 0), Vector3f(1, 0.5f, -1) },
        // The animated velocity stays; the own velocity takes the whole cut.
        { false, Vector3f(2, 0, 0), 1.0f, Vector3f(1, 4, 0), Vector3f(2, 0, 0), Vector3f(1.2f, 1.6f, 0) },
        { true, Vector3f(1, 1, 1), 1.0f, Vector3f(-3, 0.5f, 2), Vector3f(0, 0, 0), Vector3f(-1, 0.5f, 1) },
        { true, Vector3f(1, 1, 1), 0.5f, Vector3f(-3, 0.5f, 2), Vector3f(0, 0, 0), Vector3f(-2, 0.5f, 1.5f) },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.separate << " " << c.dampen << " " << c.velocity.x);
        clamp.separateAxis = c.separate;
        clamp.dampen = c.dampen;
        SetScalar(clamp.magnitude, c.limits.x);
        SetScalar(clamp.x, c.limits.x);
        SetScalar(clamp.y, c.limits.y);
        SetScalar(clamp.z, c.limits.z);
        ParticleBuffer buffer;
        Fill(buffer, 1, 2.0f, 0.5f);
        buffer.velocity[0] = c.velocity;
        buffer.animatedVelocity[0] = c.animated;
        clamp.Update({ settings, state, buffer, 0, 1, 0.02f });
        ExpectNear(buffer.velocity[0] + buffer.animatedVelocity[0], c.total, 1e-6f, "total");
        ExpectNear(buffer.animatedVelocity[0], c.animated, 0.0f, "animated");
    }

    // Separate world-space limits on a local system turned 45 degrees about y: world (3, 0, 0) is limited
    // on world x, not on the emitter's axes.
    ParticleSystemRuntimeState turned;
    turned.localToWorld.SetTR(Vector3f(0, 0, 0), AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.7853982f));
    turned.localToWorld.InvertAffine(turned.worldToLocal);
    settings.moveWithTransform = true;
    clamp.separateAxis = true;
    clamp.inWorldSpace = true;
    clamp.dampen = 1.0f;
    SetScalar(clamp.x, 1.0f);
    SetScalar(clamp.y, 10.0f);
    SetScalar(clamp.z, 10.0f);
    ParticleBuffer buffer;
    Fill(buffer, 1, 2.0f, 0.5f);
    buffer.velocity[0] = turned.worldToLocal.MultiplyVector3(Vector3f(3, 0, 0));
    clamp.Update({ settings, turned, buffer, 0, 1, 0.02f });
    ExpectNear(turned.localToWorld.MultiplyVector3(buffer.velocity[0]), Vector3f(1, 0, 0), 1e-5f, "world limit");

    // Stored values out of range.
    struct Stored
    {
        float dampen;
        float magnitude;
        float dampenRead;
        float magnitudeRead;
    };
    for (const Stored& s : { Stored{ 1.7f, 2.0f, 1.0f, 2.0f }, Stored{ -0.2f, -3.0f, 0.0f, 0.0f } })
    {
        clamp.dampen = s.dampen;
        SetScalar(clamp.magnitude, s.magnitude);
        clamp.Validate();
        EXPECT_EQ(clamp.dampen, s.dampenRead);
        EXPECT_EQ(clamp.magnitude.scalar, s.magnitudeRead);
        EXPECT_EQ(clamp.magnitude.Evaluate(0.5f, 0.5f), s.magnitudeRead);
    }
}

TEST(ParticleMotionModules, WindSourcesPushByModeStrengthAndDistance)
{
    ParticleSystemMainSettings settings;
    settings.moveWithTransform = false;
    ParticleSystemRuntimeState state;
    ExternalForcesModule wind;
    wind.multiplier = 0.5f;
    ParticleBuffer buffer;
    Fill(buffer, 4, 10.0f, 1.0f);

    // No sources: no records, nothing changes.
    ExternalForcesModule::PrepareWindZones(state);
    EXPECT_EQ(state.windZoneCount, 0);
    wind.Update({ settings, state, buffer, 0, 4, 1.0f });
    for (size_t i = 0; i < 4; ++i)
        ExpectNear(buffer.velocity[i], Vector3f(0, 0, 0), 0.0f, "no wind");

    {
        // Directional, strength 2 along z, times 0.5: 1 unit per second squared.
        TestWind directional(Vector3f(100, 0, 0), Vector3f(0, 0, 1), 0, 0.0f, 2.0f);
        ExternalForcesModule::PrepareWindZones(state);
        ASSERT_EQ(state.windZoneCount, 1);
        EXPECT_EQ(state.windZones[0].strength, 2.0f);
        wind.Update({ settings, state, buffer, 0, 4, 0.25f });
        for (size_t i = 0; i < 4; ++i)
            ExpectNear(buffer.velocity[i], Vector3f(0, 0, 0.25f), 1e-7f, "directional");
        ExternalForcesModule::ReleaseWindZones(state);
        EXPECT_EQ(state.windZones, nullptr);
    }

    // Spherical of reach 10 at (0, 0, 0) with k = 4: 5 units away gains 0.75 k dt towards the centre;
    // at 10, beyond, and at the centre nothing. Another mode does nothing.
    TestWind spherical(Vector3f(0, 0, 0), Vector3f(0, 0, 1), 1, 10.0f, 8.0f);
    TestWind other(Vector3f(0, 0, 0), Vector3f(0, 0, 1), 2, 10.0f, 8.0f);
    Fill(buffer, 4, 10.0f, 1.0f);
    buffer.position[0] = Vector3f(5, 0, 0);
    buffer.position[1] = Vector3f(0, 10, 0);
    buffer.position[2] = Vector3f(0, 0, -12);
    buffer.position[3] = Vector3f(0, 0, 0);
    state.boundsMin = Vector3f(-1, -1, -13);
    state.boundsMax = Vector3f(6, 11, 1);
    ExternalForcesModule::PrepareWindZones(state);
    ASSERT_EQ(state.windZoneCount, 2);
    wind.Update({ settings, state, buffer, 0, 4, 0.1f });
    ExpectNear(buffer.velocity[0], Vector3f(-0.75f * 4.0f * 0.1f, 0, 0), 1e-6f, "half way");
    for (size_t i = 1; i < 4; ++i)
        ExpectNear(buffer.velocity[i], Vector3f(0, 0, 0), 0.0f, "no push");

    // A sphere that misses the bounds is skipped, though a particle has moved into it since.
    Fill(buffer, 1, 10.0f, 1.0f);
    buffer.position[0] = Vector3f(5, 0, 0);
    state.boundsMin = Vector3f(20, 20, 20);
    state.boundsMax = Vector3f(21, 21, 21);
    wind.Update({ settings, state, buffer, 0, 1, 0.1f });
    ExpectNear(buffer.velocity[0], Vector3f(0, 0, 0), 0.0f, "missed bounds");
    ExternalForcesModule::ReleaseWindZones(state);

    // A local system sees the sources in its own space: with its emitter at (0, 0, 5) turned 90 degrees
    // about y, world z is its -x and the world origin its (5, 0, 0).
    {
        TestWind directional(Vector3f(0, 0, 0), Vector3f(0, 0, 1), 0, 0.0f, 2.0f);
        ParticleSystemRuntimeState local;
        local.localToWorld.SetTR(Vector3f(0, 0, 5), AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707964f));
        local.localToWorld.InvertAffine(local.worldToLocal);
        local.boundsMin = Vector3f(-20, -20, -20);
        local.boundsMax = Vector3f(20, 20, 20);
        settings.moveWithTransform = true;
        ExternalForcesModule::PrepareWindZones(local);
        ASSERT_EQ(local.windZoneCount, 3);
        Fill(buffer, 1, 10.0f, 1.0f);
        // The sphere's centre, in local space, is (5, 0, 0): a particle there feels only the
        // directional source, world z being local -x.
        buffer.position[0] = Vector3f(5, 0, 0);
        wind.Update({ settings, local, buffer, 0, 1, 1.0f });
        ExpectNear(buffer.velocity[0], Vector3f(-1, 0, 0), 1e-5f, "local");
        ExternalForcesModule::ReleaseWindZones(local);
    }
}
