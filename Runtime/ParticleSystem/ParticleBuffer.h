#pragma once
// A system's particles as parallel arrays, one element per live particle, all of one length.

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

struct ParticleSystemParticle;

// One collision of a particle: where and how it hit, and what.
struct ParticleCollisionEvent
{
    Vector3f intersection;
    Vector3f normal;
    Vector3f velocity;
    int32_t collider;
    int32_t colliderInstanceID;
};

struct ParticleBuffer
{
    enum { kMaxEmitAccumulators = 2 };

    dynamic_array<Vector3f> position;
    dynamic_array<Vector3f> velocity;
    dynamic_array<Vector3f> animatedVelocity;
    dynamic_array<Vector3f> axisOfRotation;
    dynamic_array<float> rotation;
    dynamic_array<float> rotationalSpeed;
    dynamic_array<float> size;
    dynamic_array<ColorRGBA32> color;
    dynamic_array<uint32_t> randomSeed;
    dynamic_array<float> lifetime;
    dynamic_array<float> startLifetime;
    dynamic_array<float> emitAccumulator[kMaxEmitAccumulators];
    dynamic_array<ParticleCollisionEvent> collisionEvents[2];
    int32_t currentCollisionEventList = 0;
    uint8_t usesAxisOfRotation = 0;
    uint8_t usesRotationalSpeed = 0;
    uint8_t usesCollisionEvents = 0;
    int32_t numEmitAccumulators = 0;

    // Every array carries the dynamic-array memory label.
    ParticleBuffer() = default;
    ParticleBuffer(const ParticleBuffer&) = delete;
    ParticleBuffer& operator=(const ParticleBuffer&) = delete;

    size_t GetParticleCount() const { return position.size(); }
    // How far particle i is through its life, 0 to 1; 1 for a particle born without one.
    float GetNormalizedAge(size_t i) const
    {
        return startLifetime[i] > 0.0f ? (startLifetime[i] - lifetime[i]) / startLifetime[i] : 1.0f;
    }

    // Every present array to n elements; growth is to exactly n, new elements are uninitialised.
    void Resize(size_t n);
    // Resize, or false with the particles as they were when the memory for n cannot be had.
    bool TryResize(size_t n);
    // Every owned array gives back the room beyond its particles (an array it cannot move keeps it).
    void ReleaseUnusedRoom();
    // Element j of every present array into element i.
    void CopyParticle(size_t i, size_t j);
    void SwapParticles(size_t i, size_t j);
    // Every particle of other into [at, at + other's count); the caller has resized.
    void Append(const ParticleBuffer& other, size_t at, bool withAxis, bool withAccumulators);

    // Existing particles get the axis (0, 1, 0).
    void SetUsesAxisOfRotation();
    // Existing particles get the speed 0.
    void SetUsesRotationalSpeed();
    // Accumulators from the current number up to n (at most 2) are zero-filled.
    void SetEmitAccumulatorCount(int n);
    // Off frees both event lists.
    void SetUsesCollisionEvents(bool on);

    // Bytes a borrowed copy of this buffer's present arrays takes per particle.
    size_t GetBorrowedBytesPerParticle() const;
    // Every present array becomes an empty, non-owning view of its part of block, which holds
    // capacity * GetBorrowedBytesPerParticle() bytes and outlives the views.
    void BorrowFromBlock(void* block, size_t capacity);

    // Particles [0, n) to or from script records.
    void ToManaged(ParticleSystemParticle* records, size_t n) const;
    void FromManaged(const ParticleSystemParticle* records, size_t n);
    // One more particle from a record: no animated velocity and zero accumulators.
    void AddManaged(const ParticleSystemParticle& record);
};
