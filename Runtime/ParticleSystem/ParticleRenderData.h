#pragma once
// What the renderer draws a system's particles with: their colours and sizes after the look modules,
// the caller's arrays, and their texture-sheet frames, made here on first use.

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Math/Color.h"

struct ParticleRenderData
{
    enum { kFrameAlignment = 16 };

    ColorRGBA32* colors = nullptr;
    float* sizes = nullptr;
    // One frame per particle; entries the modules have not written are 0.
    float* frames = nullptr;
    // Entries frames holds, or will be made with.
    size_t capacity = 0;

    ParticleRenderData() = default;
    ParticleRenderData(const ParticleRenderData&) = delete;
    ParticleRenderData& operator=(const ParticleRenderData&) = delete;
    ~ParticleRenderData()
    {
        if (frames != nullptr)
            FreeMemory(frames, kMemParticles);
    }

    // Frames for at least count particles, those already there kept and the new ones zeroed.
    void ReserveFrames(size_t count)
    {
        if (frames != nullptr && count <= capacity)
            return;
        const size_t kept = frames != nullptr ? capacity : 0;
        const size_t size = std::max(capacity, count);
        float* made = static_cast<float*>(AllocateMemory(std::max<size_t>(size, 1) * sizeof(float), kMemParticles, kFrameAlignment));
        if (kept != 0)
            std::memcpy(made, frames, kept * sizeof(float));
        std::fill(made + kept, made + size, 0.0f);
        if (frames != nullptr)
            FreeMemory(frames, kMemParticles);
        frames = made;
        capacity = size;
    }
};
