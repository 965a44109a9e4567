#pragma once
// The scripts' random generator: four words of xorshift state, one state for the whole program.

#include <cstdint>

#include "Runtime/Math/Vector3.h"

struct ScriptRandom
{
    uint32_t x, y, z, w;

    // x = seed, then each word the previous one * 1812433253 + 1.
    void Seed(uint32_t seed);
    // One xorshift step; the new w.
    uint32_t Draw();
    // The low 23 bits of a draw times 1 / 8388607: 0 to 1, both ends included.
    float DrawFloat();
    // f * min + (1 - f) * max for one float draw f.
    float Range(float min, float max);
    // min up to max - 1 (or max + 1 up to min when they come the other way round), on unsigned 32-bit
    // values throughout; min itself when they are equal, without a draw.
    int RangeInt(int min, int max);
    Vector3f OnUnitSphere();
    Vector3f InsideUnitSphere();
};

// The one state the scripts draw from, seeded with the calendar time before any script runs.
ScriptRandom& GetScriptRandom();
