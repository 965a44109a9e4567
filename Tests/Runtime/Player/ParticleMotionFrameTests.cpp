// The motion modules in the player's frames on four workers: three particles under added velocity,
// force, wind and the velocity limit against the same steps integrated here; the wind's pulse over the
// time since the level load.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/Transform/WindSources.h"
#include "Tests/Runtime/Player/ParticleFrameTestSupport.h"

namespace
{
    using namespace ParticleFrame;

    class FixedWind : public WindSource
    {
    public:
        FixedWind(int kind, float strength, float amplitude, float rate)
        {
            GetValues().m_SourceKind = kind;
            GetValues().m_Reach = 100.0f;
            GetValues().m_Strength = strength;
            GetValues().m_PulseAmplitude = amplitude;
            GetValues().m_PulseRate = rate;
            GetWindSourceList().PushBack(GetListNode());
        }
        Vector3f GetWorldPosition() const override { return Vector3f(0, 0, 0); }
        Vector3f GetWorldForward() const override { return Vector3f(0, 0, 1); }
    };

    struct Particle
    {
        Vector3f position;
        Vector3f velocity;
    };
}

TEST_F(ParticleFrameTest, ThreeParticlesFollowTheModulesStepsOnFourWorkers)
{
    UseScheduler(4);
    FixedWind wind(0, 2.0f, 0.0f, 0.0f);
    ParticleSystem& system = NewSystem(3);
    system.GetMainSettings().moveWithTransform = false;
    system.GetEmissionModule().SetEnabled(false);
    VelocityModule& velocity = system.GetVelocityModule();
    velocity.SetEnabled(true);
    SetScalar(velocity.x, 1.0f);
    SetScalar(velocity.y, 0.0f);
    SetScalar(velocity.z, 0.0f);
    ForceModule& force = system.GetForceModule();
    force.SetEnabled(true);
    SetScalar(force.x, 0.0f);
    SetScalar(force.y, -10.0f);
    SetScalar(force.z, 0.0f);
    system.GetExternalForcesModule().SetEnabled(true);
    system.GetExternalForcesModule().multiplier = 0.5f;
    ClampVelocityModule& clamp = system.GetClampVelocityModule();
    clamp.SetEnabled(true);
    SetScalar(clamp.magnitude, 3.0f);
    clamp.dampen = 0.5f;

    std::vector<Particle> expected = { { Vector3f(0, 0, 0), Vector3f(0, 0, 0) },
        { Vector3f(1, 2, 3), Vector3f(0, 4, 0) }, { Vector3f(-2, 0, 1), Vector3f(2, 0, -1) } };
    ParticleSystemParticle records[3];
    for (size_t i = 0; i < 3; ++i)
    {
        records[i] = Record(expected[i].position, 10.0f);
        records[i].velocity = expected[i].velocity;
        records[i].randomSeed = uint32_t(11 + i);
    }
    system.SetParticles(records, 3);

    const Vector3f animated(1, 0, 0);
    for (int frame = 0; frame < 60; ++frame)
    {
        Frames(1);
        // One step a frame: the force, then the wind's 0.5 * 2 along z, then the limit of 3 at dampen 0.5
        // on velocity plus the added (1, 0, 0); positions move by both.
        const float dt = time->GetDeltaTime();
        for (Particle& p : expected)
        {
            p.velocity += Vector3f(0, -10, 0) * dt;
            p.velocity += Vector3f(0, 0, 1) * (1.0f * dt);
            const Vector3f total = p.velocity + animated;
            const float speed = Magnitude(total);
            if (speed > 3.0f)
                p.velocity = total / speed * (0.5f * speed + 0.5f * 3.0f) - animated;
            p.position += (p.velocity + animated) * dt;
        }
    }
    const ParticleBuffer& buffer = system.GetParticles();
    ASSERT_EQ(buffer.GetParticleCount(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        // The particles keep their order: nothing died.
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR(buffer.position[i][axis], expected[i].position[axis], 1e-4f) << i << " " << axis;
            EXPECT_NEAR(buffer.velocity[i][axis], expected[i].velocity[axis], 1e-4f) << i << " " << axis;
        }
        EXPECT_EQ(buffer.animatedVelocity[i], animated);
    }
    // The falling particle is held near the limit: each step adds about 0.2 and takes half the excess,
    // which settles where s = 0.5 (s + 0.2) + 1.5, at 3.2.
    EXPECT_NEAR(Magnitude(buffer.velocity[0] + animated), 3.2f, 0.01f);
    // The frame's wind records are gone with the frame.
    EXPECT_EQ(system.GetState().windZones, nullptr);
}

TEST_F(ParticleFrameTest, TheWindPulsesOverTheTimeSinceTheLevelLoad)
{
    FixedWind wind(0, 2.0f, 0.5f, 1.0f);
    ParticleSystemRuntimeState state;
    // Just after the load: every cosine 1.
    ExternalForcesModule::PrepareWindZones(state);
    ASSERT_EQ(state.windZoneCount, 1);
    EXPECT_NEAR(state.windZones[0].strength, 2.0f * (1.0f + 0.999f * 0.5f), 1e-5f);
    // One second later a = pi: cos(pi) + cos(3 pi) + cos(0.05 pi).
    Frames(50);
    EXPECT_NEAR(time->GetTimeSinceLevelLoad(), 1.0, 1e-6);
    ExternalForcesModule::PrepareWindZones(state);
    const float sum = -2.0f + std::cos(0.05f * 3.1415927f);
    EXPECT_NEAR(state.windZones[0].strength, 2.0f * (1.0f + 0.5f * 0.333f * sum), 1e-4f);
    ExternalForcesModule::ReleaseWindZones(state);
}
