#pragma once
// The start values of new particles (lifetime, speed, colour, size, rotation, origin, forward direction,
// own seed), gravity in every step, the reset of the per-step module outputs, and the particle cap.
// Always enabled; its generator replays with a fixed seed.

#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/MinMaxGradient.h"
#include "Runtime/ParticleSystem/ParticleRandom.h"
#include "Runtime/ParticleSystem/ParticleSystemCommon.h"

// The process-wide counter of automatic seeds: 1, 2, 3, ... on successive calls, shared by the initial
// and shape modules of every system.
uint32_t NextAutoRandomSeed();
// The settings' seed, or the next automatic one when it is 0.
uint32_t ChooseRandomSeed(const ParticleSystemMainSettings& settings);

class InitialModule : public ParticleSystemModule
{
public:
    MinMaxCurve startLifetime;
    MinMaxCurve startSpeed;
    MinMaxGradient startColor;
    MinMaxCurve startSize;
    MinMaxCurve startRotation;
    float gravityModifier = 0.0f;
    float inheritVelocity = 0.0f;
    int32_t maxNumParticles = 1000;
    ParticleRandom random;

    InitialModule();

    void ResetSeed(const ParticleSystemMainSettings& settings);
    // Particles [firstIndex, count) of buffer, emitted at the system time.
    void Start(const ParticleSystemMainSettings& settings, ParticleSystemRuntimeState& state, ParticleBuffer& buffer,
        const Matrix4x4f& matrix, size_t firstIndex, float time);
    // Closed form: the record's particles still alive, appended with their start values, aged as the record
    // says; the generator steps as Start's for every particle, its second step only for those appended.
    void ApplyPendingEmission(const ParticleSystemMainSettings& settings, ParticleBuffer& buffer,
        const PendingEmission& record, const Matrix4x4f& matrix);
    // Gravity over the step and the per-step outputs zeroed.
    void Update(const ParticleUpdateContext& context) const;
    // In the simulation space; zero without a physics module.
    Vector3f GetGravity(const ParticleSystemMainSettings& settings, const ParticleSystemRuntimeState& state) const;

    void Validate();

    static const char* GetTypeString() { return "InitialModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Always stored and read as on.
        m_Enabled = 1;
        TransferEnabled(transfer);
        m_Enabled = 1;
        transfer.Transfer(startLifetime, "startLifetime");
        transfer.Transfer(startSpeed, "startSpeed");
        transfer.Transfer(startColor, "startColor");
        transfer.Transfer(startSize, "startSize");
        transfer.Transfer(startRotation, "startRotation");
        transfer.Transfer(gravityModifier, "gravityModifier");
        transfer.Transfer(inheritVelocity, "inheritVelocity");
        transfer.Transfer(maxNumParticles, "maxNumParticles");
    }
};
