#pragma once
// The thirteen modules a particle system owns besides its initial, shape and emission modules: their
// fields, stored forms and the clamps that run after every transfer. Each is off until enabled.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/MinMaxGradient.h"
#include "Runtime/ParticleSystem/ParticleRandom.h"
#include "Runtime/ParticleSystem/ParticleSystemCommon.h"
#include "Runtime/Serialize/BitField.h"

class Transform;
class ParticleSystem;

// Raises a curve's scalar to at least min and refits it.
inline void ClampCurveScalarAtLeast(MinMaxCurve& curve, float min)
{
    curve.scalar = std::max(min, curve.scalar);
    curve.BuildPolynomials();
}

// The speed range's fraction of particle i's speed (velocity plus animated velocity), clamped to 0..1.
float GetSpeedFraction(const ParticleBuffer& buffer, size_t i, const Vector2f& range);

class SizeModule : public ParticleSystemModule
{
public:
    MinMaxCurve curve;

    // sizes[i] times the curve at the particle's age, never below 0, for particles [from, to).
    void UpdateNonIncremental(const ParticleBuffer& buffer, float* sizes, size_t from, size_t to) const;

    static const char* GetTypeString() { return "SizeModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(curve, "curve");
    }
};

class RotationModule : public ParticleSystemModule
{
public:
    MinMaxCurve curve;

    // Adds the curve at each particle's age to its rotational speed; nothing without that array.
    void Update(const ParticleUpdateContext& context) const;
    // Closed form: every particle's rotation grows by its turn from birth to its age.
    void UpdateProcedural(const ParticleSystemRuntimeState& state, ParticleBuffer& buffer) const;

    static const char* GetTypeString() { return "RotationModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(curve, "curve");
    }
};

class ColorModule : public ParticleSystemModule
{
public:
    MinMaxGradient gradient;

    // colors[i] multiplied channel by channel by the gradient at the particle's age.
    void UpdateNonIncremental(const ParticleBuffer& buffer, ColorRGBA32* colors, size_t from, size_t to) const;

    static const char* GetTypeString() { return "ColorModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(gradient, "gradient");
    }
};

// The texture-sheet animation.
class UVModule : public ParticleSystemModule
{
public:
    MinMaxCurve frameOverTime;
    int32_t tilesX = 1;
    int32_t tilesY = 1;
    int32_t animationType = 0;  // 0 whole sheet, 1 single row
    int32_t rowIndex = 0;
    float cycles = 1.0f;
    bool randomRow = true;

    // The particle's place on the sheet, a fraction of all tiles in reading order, for particles [from, to).
    void UpdateNonIncremental(const ParticleBuffer& buffer, float* frames, size_t from, size_t to) const;

    void GetNumTiles(int& outX, int& outY) const
    {
        outX = tilesX;
        outY = tilesY;
    }

    void Validate()
    {
        animationType = std::clamp(animationType, 0, 1);
        tilesX = std::max(1, tilesX);
        tilesY = std::max(1, tilesY);
        // Whole cycles only; a NaN counts as none.
        cycles = std::isnan(cycles) ? 1.0f : std::max(1.0f, std::trunc(cycles));
        rowIndex = std::clamp(rowIndex, 0, tilesY - 1);
        frameOverTime.scalar = std::clamp(frameOverTime.scalar, 0.0f, 1.0f);
        frameOverTime.BuildPolynomials();
    }

    static const char* GetTypeString() { return "UVModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(frameOverTime, "frameOverTime");
        transfer.Transfer(tilesX, "tilesX");
        transfer.Transfer(tilesY, "tilesY");
        transfer.Transfer(animationType, "animationType");
        transfer.Transfer(rowIndex, "rowIndex");
        transfer.Transfer(cycles, "cycles");
        transfer.Transfer(randomRow, "randomRow");
        transfer.Align();
    }
};

class VelocityModule : public ParticleSystemModule
{
public:
    MinMaxCurve x, y, z;
    bool inWorldSpace = false;

    // The step's animated velocity of particles [from, to).
    void Update(const ParticleUpdateContext& context) const;
    // Closed form for every particle of the buffer at its age: displacement and animated velocity.
    void UpdateProcedural(const ParticleSystemMainSettings& settings, const ParticleSystemRuntimeState& state,
        ParticleBuffer& buffer) const;
    // The displacement range over a life of duration seconds; a world-space range is brought into the
    // space of matrix (the emitter's local-to-world without scale).
    void CalculateProceduralBounds(Vector3f& outMin, Vector3f& outMax, const Matrix4x4f& matrix, float duration) const;

    static const char* GetTypeString() { return "VelocityModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Align();
    }
};

class ForceModule : public ParticleSystemModule
{
public:
    MinMaxCurve x, y, z;
    bool inWorldSpace = false;
    bool randomizePerFrame = false;
    // Never stored nor reseeded: its sequence runs on for the module's life.
    ParticleRandom random;

    ForceModule() { random.Seed(0); }

    // Accelerates the velocity of particles [from, to) over the step; randomizePerFrame draws from the
    // module's own generator, three values per particle in particle order.
    void Update(const ParticleUpdateContext& context);
    // Closed form for every particle of the buffer at its age: displacement and velocity change.
    void UpdateProcedural(const ParticleSystemMainSettings& settings, const ParticleSystemRuntimeState& state,
        ParticleBuffer& buffer) const;
    void CalculateProceduralBounds(Vector3f& outMin, Vector3f& outMax, const Matrix4x4f& matrix, float duration) const;

    static const char* GetTypeString() { return "ForceModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Transfer(randomizePerFrame, "randomizePerFrame");
        transfer.Align();
    }
};

// Wind.
class ExternalForcesModule : public ParticleSystemModule
{
public:
    float multiplier = 1.0f;

    // The frame's records of the wind sources, in list order (main thread).
    static void PrepareWindZones(ParticleSystemRuntimeState& state);
    static void ReleaseWindZones(ParticleSystemRuntimeState& state);
    // The wind's push on the velocity of particles [from, to) over the step.
    void Update(const ParticleUpdateContext& context) const;

    static const char* GetTypeString() { return "ExternalForcesModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(multiplier, "multiplier");
    }
};

// The velocity limit.
class ClampVelocityModule : public ParticleSystemModule
{
public:
    MinMaxCurve x, y, z;
    MinMaxCurve magnitude;
    bool inWorldSpace = false;
    bool separateAxis = false;
    float dampen = 1.0f;

    // Limits the velocity plus animated velocity of particles [from, to), changing the velocity only.
    void Update(const ParticleUpdateContext& context) const;

    void Validate()
    {
        dampen = std::clamp(dampen, 0.0f, 1.0f);
        for (MinMaxCurve* curve : { &x, &y, &z, &magnitude })
            ClampCurveScalarAtLeast(*curve, 0.0f);
    }

    static const char* GetTypeString() { return "ClampVelocityModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(magnitude, "magnitude");
        // Stored in the other order than held.
        transfer.Transfer(separateAxis, "separateAxis");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Align();
        transfer.Transfer(dampen, "dampen");
    }
};

class SizeBySpeedModule : public ParticleSystemModule
{
public:
    MinMaxCurve curve;
    Vector2f range = Vector2f(0.0f, 1.0f);

    void UpdateNonIncremental(const ParticleBuffer& buffer, float* sizes, size_t from, size_t to) const;

    // The lower end is pushed down.
    void Validate() { range.x = std::min(range.x, range.y - 0.001f); }

    static const char* GetTypeString() { return "SizeBySpeedModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(curve, "curve");
        transfer.Transfer(range, "range");
    }
};

class RotationBySpeedModule : public ParticleSystemModule
{
public:
    MinMaxCurve curve;
    Vector2f range = Vector2f(0.0f, 1.0f);

    void Update(const ParticleUpdateContext& context) const;

    // The upper end is pushed up.
    void Validate() { range.y = std::max(range.y, range.x + 0.001f); }

    static const char* GetTypeString() { return "RotationBySpeedModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(curve, "curve");
        transfer.Transfer(range, "range");
    }
};

class ColorBySpeedModule : public ParticleSystemModule
{
public:
    MinMaxGradient gradient;
    Vector2f range = Vector2f(0.0f, 1.0f);

    void UpdateNonIncremental(const ParticleBuffer& buffer, ColorRGBA32* colors, size_t from, size_t to) const;

    // The lower end is pushed down.
    void Validate() { range.x = std::min(range.x, range.y - 0.001f); }

    static const char* GetTypeString() { return "ColorBySpeedModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(gradient, "gradient");
        transfer.Transfer(range, "range");
    }
};

class CollisionPlaneCache;

// Particles bounce off up to six planes given by transforms, or off the world's colliders found by ray casts,
// with a cache of hit planes by cell so that a budget of rays serves many particles.
class CollisionModule : public ParticleSystemModule
{
public:
    enum { kMaxPlanes = 6 };

    // What the passes have done since the module was made; read by tests and benchmarks.
    struct Counters
    {
        uint64_t raysCast = 0;
        uint64_t cacheLookups = 0;
        uint64_t cacheHits = 0;
    };

    int32_t type = 0;  // 0 planes, else the world's colliders
    float dampen = 0.0f;
    float bounce = 1.0f;
    float energyLossOnCollision = 0.0f;
    float minKillSpeed = 0.0f;
    float particleRadius = 0.01f;
    BitField collidesWith;
    int32_t quality = 0;
    float voxelSize = 0.5f;
    bool collisionMessages = false;
    PPtr<Transform> planes[kMaxPlanes];

    CollisionModule();
    ~CollisionModule() override;
    CollisionModule(const CollisionModule&) = delete;
    CollisionModule& operator=(const CollisionModule&) = delete;

    // The frame's plane list from the live plane transforms, in order (main thread).
    void PreparePlanes(const ParticleSystemMainSettings& settings, ParticleSystemRuntimeState& state) const;
    static void ReleasePlanes(ParticleSystemRuntimeState& state);
    // The pass over particles [from, count) after a step of dt. raysAllowed is false for a job that was given
    // no ray budget this frame: it runs beside scripts and casts no ray.
    void Update(ParticleSystem& system, const ParticleSystemMainSettings& settings, ParticleSystemRuntimeState& state,
        ParticleBuffer& buffer, size_t from, float dt, bool raysAllowed);

    CollisionPlaneCache& GetPlaneCache() { return *m_PlaneCache; }
    const Counters& GetCounters() const { return m_Counters; }

    void Validate()
    {
        dampen = std::clamp(dampen, 0.0f, 1.0f);
        bounce = std::clamp(bounce, 0.0f, 2.0f);
        energyLossOnCollision = std::clamp(energyLossOnCollision, 0.0f, 1.0f);
        particleRadius = std::max(0.01f, particleRadius);
    }

    static const char* GetTypeString() { return "CollisionModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kPlaneNames[kMaxPlanes] = { "plane0", "plane1", "plane2", "plane3", "plane4", "plane5" };
        TransferEnabled(transfer);
        transfer.Transfer(type, "type");
        for (int i = 0; i < kMaxPlanes; ++i)
            transfer.Transfer(planes[i], kPlaneNames[i]);
        transfer.Transfer(dampen, "dampen");
        transfer.Transfer(bounce, "bounce");
        transfer.Transfer(energyLossOnCollision, "energyLossOnCollision");
        transfer.Transfer(minKillSpeed, "minKillSpeed");
        transfer.Transfer(particleRadius, "particleRadius");
        transfer.Align();
        transfer.Transfer(collidesWith, "collidesWith");
        transfer.Transfer(quality, "quality");
        transfer.Align();
        transfer.Transfer(voxelSize, "voxelSize");
        // The stored form has no alignment point after the last field.
        transfer.Transfer(collisionMessages, "collisionMessages");
    }

private:
    // The pass's per-particle results, rays and hits, kept between frames.
    struct Scratch;

    CollisionPlaneCache* m_PlaneCache;
    Scratch* m_Scratch;
    Counters m_Counters;
};

// The sub-emitters: two birth, two collision and two death systems.
class SubModule : public ParticleSystemModule
{
public:
    enum Kind { kBirth = 0, kCollision = 1, kDeath = 2 };

    PPtr<ParticleSystem> subEmitterBirth;
    PPtr<ParticleSystem> subEmitterBirth1;
    PPtr<ParticleSystem> subEmitterCollision;
    PPtr<ParticleSystem> subEmitterCollision1;
    PPtr<ParticleSystem> subEmitterDeath;
    PPtr<ParticleSystem> subEmitterDeath1;

    // The kind's references that resolve to a live system; 0 for an unknown kind.
    int GetSubEmitterCount(int kind) const;
    // The kind's resolved systems, first then second, into out; answers how many (0 to 2).
    int GetBirthSubEmitters(ParticleSystem** out) const;
    int GetCollisionSubEmitters(ParticleSystem** out) const;
    int GetDeathSubEmitters(ParticleSystem** out) const;
    int GetSubEmitters(int kind, ParticleSystem** out) const;
    // Six entries: zeroed, then the resolved birth, collision and death systems; answers how many.
    int GetAllSubEmitters(ParticleSystem** out) const;
    // The birth triggers of particles [from, to) after a step of dt, one per birth template of the frame.
    void UpdateBirth(const ParticleSystemMainSettings& settings, ParticleSystemRuntimeState& state,
        ParticleBuffer& buffer, size_t from, size_t to, float dt) const;

    static const char* GetTypeString() { return "SubModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(subEmitterBirth, "subEmitterBirth");
        transfer.Transfer(subEmitterBirth1, "subEmitterBirth1");
        transfer.Transfer(subEmitterCollision, "subEmitterCollision");
        transfer.Transfer(subEmitterCollision1, "subEmitterCollision1");
        transfer.Transfer(subEmitterDeath, "subEmitterDeath");
        transfer.Transfer(subEmitterDeath1, "subEmitterDeath1");
    }
};
