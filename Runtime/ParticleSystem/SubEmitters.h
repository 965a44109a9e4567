#pragma once
// What a parent system knows of its sub-emitters during one frame: a copy of each child's emission
// settings, so a worker job can count a child's particles without touching the child, and the emissions
// a job records for the main thread to carry out.

#include <cstdint>

#include "Runtime/Math/Vector3.h"
#include "Runtime/ParticleSystem/EmissionModule.h"

class ParticleSystem;

struct SubEmitterTemplate
{
    // The child's type, rate curve and bursts (its enabled flag is not consulted).
    EmissionModule emission;
    float startLifetime = 0.0f;
    float startDelay = 0.0f;
    // The child's lengthInSec, or the largest float when it loops.
    float duration = 0.0f;
    ParticleSystem* system = nullptr;
};

struct PendingSubEmission
{
    float emissionInterval;
    float emissionAccumulator;
    Vector3f position;  // world space
    Vector3f velocity;  // world space, velocity plus animated velocity
    int32_t kind;       // SubModule::Kind
    int32_t templateIndex;
    int32_t count;
    int32_t rateCount;
    float step;
    float fromTime;
    // Parent time simulated since the event.
    float age;
};
