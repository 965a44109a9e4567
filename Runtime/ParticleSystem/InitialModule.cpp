/*
 * Draws the start values of new particles from one generator, both for particles emitted in a step
 * (Start) and for those rebuilt from a pending record (ApplyPendingEmission). The two methods draw
 * in the same order, so a change to the draws in one belongs in the other too, or the same seed
 * gives different particles. Update adds gravity and clears the outputs that other modules add to,
 * so it has to run before them in each step.
 */
#include "Runtime/ParticleSystem/InitialModule.h"

#include <algorithm>
#include <atomic>

#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/ParticleSystem/ParticleBuffer.h"

namespace
{
    // Holds the last seed handed out. It starts at 0, which the settings use to ask for an
    // automatic seed, so the first one given is 1.
    std::atomic<uint32_t> s_AutoRandomSeed{ 0 };

    const float kMinStartLifetime = 0.05f;
    const float kMaxStartLifetime = 100000.0f;
    // Compared with a squared length: a velocity change shorter than about 0.0001 in one step is
    // dropped, not saved up.
    const float kMinGravityStepSquared = 9.999999e-9f;
}

uint32_t NextAutoRandomSeed()
{
    // Relaxed order is enough, as callers need only distinct numbers and no other data is
    // published through the counter.
    return s_AutoRandomSeed.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32_t ChooseRandomSeed(const ParticleSystemMainSettings& settings)
{
    return settings.randomSeed != 0 ? settings.randomSeed : NextAutoRandomSeed();
}

InitialModule::InitialModule() : ParticleSystemModule(true)
{
    random.Seed(0);
}

void InitialModule::ResetSeed(const ParticleSystemMainSettings& settings)
{
    // A fixed seed restarts the same sequence on every call; a seed of 0 takes a new automatic one
    // each time.
    random.Seed(ChooseRandomSeed(settings));
}

void InitialModule::Validate()
{
    // Only the scalar is limited here, and before the build, so that the polynomials are made from
    // the limited value. Start still clamps each evaluated lifetime at 0.
    startLifetime.scalar = std::clamp(startLifetime.scalar, kMinStartLifetime, kMaxStartLifetime);
    startLifetime.BuildPolynomials();
    startSize.scalar = std::max(0.0f, startSize.scalar);
    startSize.BuildPolynomials();
    maxNumParticles = std::max(0, maxNumParticles);
}

void InitialModule::Start(const ParticleSystemMainSettings& settings, ParticleSystemRuntimeState&,
    ParticleBuffer& buffer, const Matrix4x4f& matrix, size_t firstIndex, float time)
{
    const float t = time / settings.lengthInSec;
    const Vector3f origin = matrix.GetPosition();
    const Vector3f forward = matrix.MultiplyVector3(Vector3f(0.0f, 0.0f, 1.0f));
    const size_t count = buffer.GetParticleCount();
    // The slots from firstIndex on must already exist: this loop fills them and does not grow the
    // buffer.
    for (size_t i = firstIndex; i < count; ++i)
    {
        // One draw serves both random values. The low 23 bits give r from 0 to 1 inclusive, and
        // the top 8 of those same bits give the colour byte: bits of 0x400000 give r of about 0.5
        // and a byte of 128. Size, lifetime and rotation share r, so they vary together.
        const uint32_t w = random.Draw();
        const float r = float(w & 0x7FFFFFu) * (1.0f / 8388607.0f);
        const uint32_t colorByte = (w >> 15) & 0xFFu;
        buffer.color[i] = startColor.Evaluate(t, colorByte);
        buffer.size[i] = std::max(0.0f, startSize.Evaluate(t, r));
        const float lifetime = std::max(0.0f, startLifetime.Evaluate(t, r));
        buffer.lifetime[i] = lifetime;
        buffer.startLifetime[i] = lifetime;
        buffer.rotation[i] = startRotation.Evaluate(t, r);

        buffer.position[i] = origin;
        // Only the direction is stored; startSpeed is not applied in this method.
        buffer.velocity[i] = forward;
        buffer.animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
        if (buffer.usesRotationalSpeed)
            buffer.rotationalSpeed[i] = 0.0f;

        // The second draw becomes the particle's own seed, from which the look modules derive
        // their random values.
        buffer.randomSeed[i] = random.Draw();
        if (buffer.usesAxisOfRotation)
            buffer.axisOfRotation[i] = Vector3f(0.0f, 0.0f, 1.0f);
        for (int a = 0; a < buffer.numEmitAccumulators; ++a)
            buffer.emitAccumulator[a][i] = 0.0f;
    }
}

Vector3f InitialModule::GetGravity(const ParticleSystemMainSettings& settings,
    const ParticleSystemRuntimeState& state) const
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f gravity = physics->GetGravity() * gravityModifier;
    if (settings.moveWithTransform)
        gravity = state.worldToLocal.MultiplyVector3(gravity);
    return gravity;
}

void InitialModule::Update(const ParticleUpdateContext& context) const
{
    ParticleBuffer& buffer = context.buffer;
    const Vector3f g = GetGravity(context.settings, context.state) * context.dt;
    if (!(SqrMagnitude(g) < kMinGravityStepSquared))
    {
        for (size_t i = context.from; i < context.to; ++i)
            buffer.velocity[i] += g;
    }
    // Done even when gravity is skipped, because RotationModule and others add to these outputs
    // and would otherwise pile up values from earlier steps.
    for (size_t i = context.from; i < context.to; ++i)
        buffer.animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
    if (buffer.usesRotationalSpeed)
    {
        for (size_t i = context.from; i < context.to; ++i)
            buffer.rotationalSpeed[i] = 0.0f;
    }
}

void InitialModule::ApplyPendingEmission(const ParticleSystemMainSettings& settings, ParticleBuffer& buffer,
    const PendingEmission& record, const Matrix4x4f& matrix)
{
    const float t = record.time / settings.lengthInSec;
    const Vector3f origin = matrix.GetPosition();
    const Vector3f forward = matrix.MultiplyVector3(Vector3f(0.0f, 0.0f, 1.0f));
    // Room for all of them at once; the dead are not kept.
    size_t i = buffer.GetParticleCount();
    // Sized for the case that all survive; i moves on only for survivors, and the last Resize cuts
    // off the unused tail.
    buffer.Resize(i + record.count);
    for (uint32_t k = 0; k < record.count; ++k)
    {
        const uint32_t w = random.Draw();
        const float r = float(w & 0x7FFFFFu) * (1.0f / 8388607.0f);
        const uint32_t colorByte = (w >> 15) & 0xFFu;
        const float lifetime = std::max(0.0f, startLifetime.Evaluate(t, r));
        // Rate particles are spread back in time, burst particles share the record's age. With age
        // 0.1, accumulator 0.5 and spacing 0.2, the first two rate particles are 0.2 and 0.4 old.
        const float age = record.age + (k < record.rateCount ? (float(k) + record.accumulator) * record.spacing : 0.0f);
        // A NaN is skipped as well, while a particle with exactly 0 left is kept. The slot at i is
        // reused by the next survivor.
        if (!(lifetime - age >= 0.0f))
            continue;
        buffer.color[i] = startColor.Evaluate(t, colorByte);
        buffer.size[i] = std::max(0.0f, startSize.Evaluate(t, r));
        // Only the remaining lifetime is shortened; startLifetime keeps the full value, so the age
        // can still be told from the two.
        buffer.lifetime[i] = lifetime - age;
        buffer.startLifetime[i] = lifetime;
        buffer.rotation[i] = startRotation.Evaluate(t, r);
        buffer.position[i] = origin;
        buffer.velocity[i] = forward;
        buffer.animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
        if (buffer.usesRotationalSpeed)
            buffer.rotationalSpeed[i] = 0.0f;
        buffer.randomSeed[i] = random.Draw();
        if (buffer.usesAxisOfRotation)
            buffer.axisOfRotation[i] = Vector3f(0.0f, 0.0f, 1.0f);
        for (int a = 0; a < buffer.numEmitAccumulators; ++a)
            buffer.emitAccumulator[a][i] = 0.0f;
        ++i;
    }
    buffer.Resize(i);
}
