#pragma once
// What every particle module is driven with: the system's serialized main settings, its runtime
// state, a particle buffer, an index range and a time step.

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

struct ParticleBuffer;
struct SubEmitterTemplate;
struct PendingSubEmission;
struct Plane;

struct ParticleSystemMainSettings
{
    float lengthInSec = 5.0f;
    float startDelay = 0.0f;
    float speed = 1.0f;
    uint32_t randomSeed = 0;  // 0: chosen automatically
    bool looping = true;
    bool prewarm = false;
    bool playOnAwake = true;
    bool moveWithTransform = true;
};

// An emission recorded for the closed-form mode.
struct PendingEmission
{
    float time;         // system time at the end of its step
    float age;          // time simulated since
    float accumulator;  // the emission accumulator when recorded
    float spacing;      // step times the emission interval when recorded
    uint32_t count;
    uint32_t rateCount;  // the first rateCount came from the rate, the rest from bursts
    uint32_t reserved;
};

// One wind source as a system sees it for a frame: world position and direction (the source's local z
// axis with scale), mode (0 directional, 1 spherical, others ignored), reach and pulsed strength.
struct WindZoneRecord
{
    Vector3f position;
    Vector3f direction;
    int32_t mode;
    float radius;
    float strength;
};

struct ParticleSystemRuntimeState
{
    float accumulatedTime = 0.0f;
    float delayRemaining = 0.0f;
    uint8_t playing = 0;
    uint8_t stopped = 1;
    uint8_t stopEmitting = 0;
    uint32_t raycastBudget = 0;
    int32_t collisionCursor = 0;
    uint8_t isSubEmitter = 0;
    uint8_t threaded = 0;
    uint8_t supportsProcedural = 1;
    uint8_t proceduralInvalid = 0;
    uint8_t culled = 0;
    double cullTime = 0.0;
    int32_t loopCount = 0;
    Matrix4x4f localToWorld = Matrix4x4f::Identity();
    Matrix4x4f worldToLocal = Matrix4x4f::Identity();
    Vector3f emitterVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f emitterScale = Vector3f(1.0f, 1.0f, 1.0f);
    Vector3f boundsMin = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f boundsMax = Vector3f(0.0f, 0.0f, 0.0f);
    float maxScriptParticleSize = 0.0f;
    float time = 0.0f;
    SubEmitterTemplate* birthSubEmitters = nullptr;
    int32_t birthSubEmitterCount = 0;
    SubEmitterTemplate* collisionSubEmitters = nullptr;
    int32_t collisionSubEmitterCount = 0;
    SubEmitterTemplate* deathSubEmitters = nullptr;
    int32_t deathSubEmitterCount = 0;
    PendingSubEmission* pendingSubEmissions = nullptr;
    int32_t pendingSubEmissionCount = 0;
    int32_t pendingSubEmissionCapacity = 0;
    dynamic_array<PendingEmission> pendingEmissions;
    WindZoneRecord* windZones = nullptr;
    int32_t windZoneCount = 0;
    // The collision planes of the frame, in simulation space.
    Plane* collisionPlanes = nullptr;
    int32_t collisionPlaneCount = 0;
    float emissionInterval = 0.0f;
    float emissionAccumulator = 0.0f;
    // The most particles the store could be grown to when growing failed (SIZE_MAX until then): emission
    // asks for no more; the failure is logged once.
    size_t storeLimit = SIZE_MAX;
    uint8_t storeFullLogged = 0;
};

// The base of every module; modules are driven by their system through ordinary member functions.
class ParticleSystemModule
{
public:
    explicit ParticleSystemModule(bool enabled = false) : m_Enabled(enabled ? 1 : 0) {}
    virtual ~ParticleSystemModule() = default;

    bool GetEnabled() const { return m_Enabled != 0; }
    void SetEnabled(bool enabled) { m_Enabled = enabled ? 1 : 0; }

protected:
    // A module's serialized form begins with "enabled" and an alignment point; the module's own
    // fields follow and it ends aligned.
    template<class TransferFunction>
    void TransferEnabled(TransferFunction& transfer)
    {
        bool enabled = m_Enabled != 0;
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
        m_Enabled = enabled ? 1 : 0;
    }

    uint8_t m_Enabled;
};

// One call of a module: particles [from, to) of buffer, and the step where the module integrates.
struct ParticleUpdateContext
{
    const ParticleSystemMainSettings& settings;
    ParticleSystemRuntimeState& state;
    ParticleBuffer& buffer;
    size_t from;
    size_t to;
    float dt;
};
