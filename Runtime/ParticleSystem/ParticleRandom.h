#pragma once
// Per-particle random values and the conversions between a module's space and the simulation space.

#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/ScriptRandom.h"
#include "Runtime/Math/Vector3.h"

// The particles draw from the scripts' xorshift128 generator: one seeding, one step, one float.
typedef ScriptRandom ParticleRandom;

// The first float of a generator freshly seeded with seed.
inline float Random01(uint32_t seed)
{
    ParticleRandom random;
    random.Seed(seed);
    return random.DrawFloat();
}

// The first three floats of a generator freshly seeded with seed, one per axis.
inline Vector3f Random01PerAxis(uint32_t seed)
{
    ParticleRandom random;
    random.Seed(seed);
    const float x = random.DrawFloat();
    const float y = random.DrawFloat();
    return Vector3f(x, y, random.DrawFloat());
}

// Identity and false when the module is in the system's space; otherwise true and localToWorld (a
// world-space system with local module values) or its affine inverse (a local system with world values).
bool GetModuleToSimulationMatrix(bool systemInWorld, bool moduleInWorld, const Matrix4x4f& localToWorld, Matrix4x4f& out);
// The same, with the conversion back from the simulation space.
bool GetModuleSimulationMatrices(bool systemInWorld, bool moduleInWorld, const Matrix4x4f& localToWorld,
    Matrix4x4f& toSimulation, Matrix4x4f& toModule);
