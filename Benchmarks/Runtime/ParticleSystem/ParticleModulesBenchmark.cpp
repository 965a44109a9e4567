// One step of 10,000 particles with every incremental module on (rotation, velocity, force, wind,
// velocity limit, rotation by speed) followed by every look module (colour and colour by speed over
// baked gradients, size, size by speed, texture sheet), against a plain loop that only integrates the
// same arrays. Both sides run in alternate blocks on the same buffer.
#include <benchmark/benchmark.h>

#include <vector>

#include "Benchmarks/Common/BenchObjectModel.h"
#include "Benchmarks/Common/BenchTiming.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    // The systems ask for a renderer this program cannot make; the console stays quiet meanwhile.
    int Silent(int, const char*, va_list) { return 0; }

    const int kParticles = 10000;
    const float kStep = 0.02f;

    // Sets the mode as well as the value, so the curve ends up a constant whatever mode it was in
    // before.
    void SetScalar(MinMaxCurve& curve, float value)
    {
        curve.minMaxState = kMMCScalar;
        curve.scalar = value;
        curve.BuildPolynomials();
    }

    // Makes a curve that rises from 0 to 1 at the middle and falls to 0.25 at the end, so that a
    // module has to evaluate it for each particle instead of using one constant. The polynomials
    // are built last, once mode, scalar and keys are in place.
    void SetRamp(MinMaxCurve& curve, float scalar)
    {
        AnimationCurve keys;
        Keyframe a(0.0f, 0.0f), b(0.5f, 1.0f), c(1.0f, 0.25f);
        keys.AddKey(a);
        keys.AddKey(b);
        keys.AddKey(c);
        curve.minMaxState = kMMCCurve;
        curve.scalar = scalar;
        curve.maxCurve = keys;
        curve.BuildPolynomials();
    }

    // Red through green to blue, with alpha falling from 1 to 0.5. The colour and alpha keys are
    // separate lists with their own times, so their counts, 3 and 2, need not match.
    Gradient ThreeKeys()
    {
        const GradientColorKey colors[3] = { { ColorRGBAf(1, 0, 0, 1), 0.0f }, { ColorRGBAf(0, 1, 0, 1), 0.5f },
            { ColorRGBAf(0, 0, 1, 1), 1.0f } };
        const GradientAlphaKey alphas[2] = { { 1.0f, 0.0f }, { 0.5f, 1.0f } };
        Gradient gradient;
        gradient.SetKeys(colors, 3, alphas, 2);
        return gradient;
    }

    void BM_ParticleModulesAgainstIntegration(benchmark::State& state)
    {
        EnsureBenchGameObjectModel();
        SetIsWorldPlaying(true);
        SetConsolePrintHook(&Silent);
        Nerra::GameObject* gameObject = NewBenchGameObject("Particles", nullptr);
        ParticleSystem& system =
            *static_cast<ParticleSystem*>(AddComponentUnchecked(*gameObject, ClassID::ParticleSystem, nullptr, nullptr));
        SetConsolePrintHook(nullptr);
        // With emission off, the 10,000 records set below are the only particles, and the count
        // stays the same for both sides.
        system.GetEmissionModule().SetEnabled(false);
        system.GetInitialModule().maxNumParticles = kParticles;
        std::vector<ParticleSystemParticle> records(kParticles);
        for (int i = 0; i < kParticles; ++i)
        {
            ParticleSystemParticle& p = records[size_t(i)];
            // Clears every field first, so those not assigned below start from zero.
            p = {};
            // Lays the particles on a 100 by 100 grid: particle 250 sits at (50, 2, 0).
            p.position = Vector3f(float(i % 100), float(i / 100), 0.0f);
            // The y speed cycles through -3 to 3, so starting speeds lie between about 1.1 and 3.2
            // and the modules that work by speed get varied input.
            p.velocity = Vector3f(0.5f, float(i % 7) - 3.0f, 1.0f);
            p.size = 1.0f;
            p.color = ColorRGBA32(255, 255, 255, 255);
            // The product wraps modulo 2^32. Because the multiplier is odd, different indices give
            // different seeds, and particle 0 gets seed 0.
            p.randomSeed = uint32_t(i) * 2654435761u;
            // Long lives: nothing dies while the benchmark runs.
            p.startLifetime = 1.0e6f;
            // The remaining life falls by one second from particle to particle, down to 990,001
            // for the last. The particles thus start at ages from 0 to about 1% of their life.
            p.lifetime = 1.0e6f - float(i);
        }
        system.SetParticles(records.data(), records.size());

        system.GetRotationModule().SetEnabled(true);
        SetRamp(system.GetRotationModule().curve, 2.0f);
        VelocityModule& velocity = system.GetVelocityModule();
        velocity.SetEnabled(true);
        SetRamp(velocity.x, 1.0f);
        SetScalar(velocity.y, 0.5f);
        SetRamp(velocity.z, -1.0f);
        ForceModule& force = system.GetForceModule();
        force.SetEnabled(true);
        SetScalar(force.x, 0.0f);
        SetScalar(force.y, -1.0f);
        SetRamp(force.z, 0.5f);
        system.GetExternalForcesModule().SetEnabled(true);
        ClampVelocityModule& clamp = system.GetClampVelocityModule();
        clamp.SetEnabled(true);
        // Well above the starting speeds, so at first the module makes its check on each particle
        // without having to slow it.
        SetScalar(clamp.magnitude, 50.0f);
        system.GetRotationBySpeedModule().SetEnabled(true);
        SetRamp(system.GetRotationBySpeedModule().curve, 1.0f);
        system.GetColorModule().SetEnabled(true);
        system.GetColorModule().gradient.minMaxState = kMMGGradient;
        system.GetColorModule().gradient.maxGradient = ThreeKeys();
        system.GetColorBySpeedModule().SetEnabled(true);
        system.GetColorBySpeedModule().gradient.minMaxState = kMMGGradient;
        system.GetColorBySpeedModule().gradient.maxGradient = ThreeKeys();
        // The starting speeds of about 1.1 to 3.2 fall inside this range, so the particles take
        // colours from along the gradient and not just from its ends. The size by speed range
        // below is the same for the same reason.
        system.GetColorBySpeedModule().range = Vector2f(0, 5);
        system.GetSizeModule().SetEnabled(true);
        SetRamp(system.GetSizeModule().curve, 1.0f);
        system.GetSizeBySpeedModule().SetEnabled(true);
        SetRamp(system.GetSizeBySpeedModule().curve, 1.0f);
        system.GetSizeBySpeedModule().range = Vector2f(0, 5);
        system.GetUVModule().SetEnabled(true);
        SetRamp(system.GetUVModule().frameOverTime, 1.0f);
        // A sheet of 4 by 4 tiles gives 16 frames to choose from.
        system.GetUVModule().tilesX = 4;
        system.GetUVModule().tilesY = 4;
        // The rotational speed array, as the frame's preparation switches it on.
        system.PreUpdate(kStep, false);

        // A reference to the system's own particles, not a copy: the modules and the plain loop
        // both change this buffer, and each block goes on from where the last one left it.
        ParticleBuffer& buffer = system.GetParticles();
        std::vector<ColorRGBA32> colors(kParticles);
        std::vector<float> sizes(kParticles);
        // Points at the vectors above, which must outlive it and keep their size. The capacity is
        // the number of particles both can hold.
        ParticleRenderData out;
        out.colors = colors.data();
        out.sizes = sizes.data();
        out.capacity = kParticles;
        NerraBench::CompareInBlocks(state, 10, kParticles, "particle", "integration_over_modules_time",
            [&] {
                // The incremental step comes first because the look modules work from its result:
                // colour and size by speed need the velocities of this step. The second call
                // covers the whole buffer, from 0 to the particle count.
                system.Update(buffer, kStep, false);
                system.UpdateModulesNonIncremental(buffer, out, 0, buffer.GetParticleCount());
                benchmark::DoNotOptimize(out.frames);
            },
            [&] {
                // The baseline makes one pass for each kind of value, and evaluates no curve or
                // gradient. It reads the animated velocity and rotational speed that the buffer
                // already holds.
                const size_t n = buffer.GetParticleCount();
                for (size_t i = 0; i < n; ++i)
                    buffer.lifetime[i] -= kStep;
                for (size_t i = 0; i < n; ++i)
                    buffer.position[i] += (buffer.velocity[i] + buffer.animatedVelocity[i]) * kStep;
                for (size_t i = 0; i < n; ++i)
                    buffer.rotation[i] += buffer.rotationalSpeed[i] * kStep;
                benchmark::DoNotOptimize(buffer.position.data());
            });
        // Read before the game object is destroyed, since the buffer belongs to its particle
        // system.
        state.counters["particles"] = double(buffer.GetParticleCount());
        system.EndUpdate();
        DestroyObjectChecked(gameObject);
    }
    BENCHMARK(BM_ParticleModulesAgainstIntegration)->Unit(benchmark::kMillisecond);
}
