#pragma once
// The particle systems' process-wide steps that other subsystems call. No particle system exists yet,
// so there are no simulation jobs to wait for.

class ParticleSystem
{
public:
    // Waits for the particle simulation jobs still running.
    static void SyncJobs() {}
};
