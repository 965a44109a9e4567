// Jumps in time: the simulation by time (prewarm and catching up), the window of it whose particles can still
// live, the closed-form mode that records emissions and makes their particles at the end, and the culling of
// systems whose renderer is not seen.

#include "Runtime/ParticleSystem/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    // Tested by IsProcedural against the mode number the renderer reports.
    const int kStretchedRenderMode = 1;
    // Added to a particle's seed before its start speed is drawn, so the same seed gives the same
    // speed each time the particle is rebuilt from its record.
    const uint32_t kStartSpeedRandomOffset = 0x96AA4DE3u;
    // Stops the phase loop from running one more step when s falls short of the end only by
    // rounding, and nudges the resulting accumulator upwards.
    const float kPhaseEpsilon = 0.0001f;
    // At most the six sub-emitters of every system on a chain, each system once.
    const int kMaxChain = 64;

    // Null when the system has no game object, no particle renderer component, or one that is not
    // a Renderer; callers must handle that.
    const Renderer* FindParticleRenderer(const ParticleSystem& system)
    {
        const Nerra::GameObject* gameObject = system.GetGameObjectPtr();
        if (gameObject == nullptr)
            return nullptr;
        return dynamic_cast<const Renderer*>(gameObject->GetComponentDerived(ClassID::ParticleSystemRenderer));
    }
}

// With restart false the present particles are stepped on by t. With restart true the system is
// emptied and replayed from its seeds to the moment t, simulating only the window
// ComputePrewarmTime finds. A completed run leaves the system neither playing nor stopped and out
// of the update list, so a caller that wants it to run on must call Play afterwards.
void ParticleSystem::Simulate(float t, bool restart)
{
    ParticleSystemMainSettings& settings = *m_MainSettings;
    ParticleSystemRuntimeState& state = *m_State;
    if (!restart)
    {
        // Playing is raised for this step only and dropped again once EndUpdate has finished. The
        // last argument of Update is false here: continuing from existing particles does not use
        // the closed form.
        state.playing = 1;
        state.threaded = 0;
        PreUpdate(t, true);
        Update(m_Particles, t, true, false);
        EndUpdate();
        state.playing = 0;
        state.stopped = 0;
        RemoveFromUpdateList();
        return;
    }

    // Both generators go back to their seeds before anything is emitted, so replaying to the same
    // t draws the same random values.
    m_InitialModule.ResetSeed(settings);
    m_ShapeModule.ResetSeed(settings);
    state.stopped = 1;
    state.stopEmitting = 1;
    Clear(true);
    Play(false);
    float length = t;
    if (state.delayRemaining > 0.0f)
    {
        // The start delay uses up simulated time first. With t = 3 and a delay of 1, two seconds
        // are simulated and no delay is left; with t = 0.5 and a delay of 2, the length is 0 and
        // 1.5 seconds of delay remain.
        length = std::max(0.0f, t - state.delayRemaining);
        state.delayRemaining = std::max(0.0f, state.delayRemaining - t);
    }
    float simulateLength = 0.0f;
    if (!ComputePrewarmTime(simulateLength, length))
    {
        // Nothing can be alive at t, or the times are too large to step through. The system is
        // left empty with stopped set, which RendererBecameVisible checks after its call.
        state.stopped = 1;
        state.stopEmitting = 1;
        Clear(true);
    }
    else
    {
        // Asked once, before the update, so one answer holds for the whole window.
        const bool procedural = IsProcedural();
        state.threaded = 0;
        PreUpdate(simulateLength, true);
        Update(m_Particles, simulateLength, true, procedural);
        EndUpdate();
        state.playing = 0;
        state.stopped = 0;
    }
    RemoveFromUpdateList();
}

// Finds the last stretch before t whose particles can still be alive and sets the state's time and
// emission phase to its start; outLength receives its length. Example without prewarm: t = 10,
// lifetime 3, duration 5 and no remainder give a start of 7, a length of 3 and a cycle time of 2.
// On false, outLength is not written.
bool ParticleSystem::ComputePrewarmTime(float& outLength, float t)
{
    const ParticleSystemMainSettings& settings = *m_MainSettings;
    ParticleSystemRuntimeState& state = *m_State;
    const float fixedStep = GetFixedDeltaTime();
    const float duration = settings.lengthInSec;
    const float maxLifetime = m_InitialModule.startLifetime.GetScalarRange().second;
    // 1. Dead already.
    if (!settings.looping && maxLifetime + duration < t)
        return false;
    // 2, 3.
    float lifetime = maxLifetime;
    // Particles of sub-emitters outlive their parents, so the window must reach back over the
    // longest chain of lifetimes, not just this system's own.
    if (m_SubModule->GetEnabled())
        lifetime = std::max(maxLifetime, GetMaxSubEmitterLifetime(maxLifetime));
    // The part of t that does not fill a fixed step is added to the window, so its start lies a
    // whole number of steps after zero.
    const float remainder = std::fmod(t, fixedStep);
    float length = lifetime + remainder;
    float start = t - lifetime - remainder;
    // 4. A prewarm starts as far before the cycle as the window is long.
    float span = 0.0f;
    float sign = 1.0f;
    if (settings.prewarm)
    {
        // Prewarm lets the window begin before time 0. With t = 1, lifetime 3 and duration 5,
        // start is -2, span is 2, and the wrap below turns start into 3: three seconds on from 3
        // end at 6, which is 1 in the next cycle.
        span = std::fabs(start);
        sign = start < 0.0f ? -1.0f : 1.0f;
        // One wrap by the duration, not a loop: a start far below 0 would not move by adding it.
        if (start < 0.0f)
        {
            start = std::fmod(start, duration);
            if (start < 0.0f)
                start += duration;
        }
    }
    else
    {
        // Without prewarm nothing exists before time 0, so the window is cut to t. With t = 1 and
        // lifetime 3, length is 1, start is 0 and the phase loop below does not run.
        length = std::min(length, t);
        start = std::max(0.0f, start);
        span = start;
    }
    // 5.
    state.time = std::fmod(start, duration);
    // 6.
    if (!(start + fixedStep > start) || !(span + start + fixedStep > span + start))
    {
        ErrorStringObject("Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is "
                          "likely a too large value.",
            GetInstanceID());
        return false;
    }
    // 7. The emission phase the window starts with.
    float interval = 0.0f;
    float accumulator = 0.0f;
    const Vector3f still(0.0f, 0.0f, 0.0f);
    // Runs the emission count for its accumulator alone; rateCount and interval are thrown away
    // and no particle is made. The emitter counts as standing still.
    for (float s = start; s + kPhaseEpsilon < start + span; s += fixedStep)
    {
        uint32_t rateCount = 0;
        m_EmissionModule.GetEmissionCount({ interval, accumulator }, rateCount, still, std::fmod(s, duration),
            std::fmod(s + fixedStep, duration), fixedStep, duration);
    }
    // For a window that began before zero the phase is mirrored, so 0.3 becomes 0.7.
    state.emissionAccumulator = (sign < 0.0f ? 1.0f - accumulator : accumulator) + kPhaseEpsilon;
    // 8.
    outLength = length;
    return true;
}

// Starts the chain with this system, so a sub-emitter that leads back here is not followed.
float ParticleSystem::GetMaxSubEmitterLifetime(float accumulated) const
{
    const ParticleSystem* chain[kMaxChain] = { this };
    return GetMaxSubEmitterLifetime(accumulated, chain, 1);
}

// Adds up lifetimes along each path of sub-emitters and answers the largest sum, or 0 without
// children. A parent of 2 seconds, a child of 3 and a grandchild of 1 give 6. The chain holds the
// current path only: siblings reuse the same slot once the recursion below returns.
float ParticleSystem::GetMaxSubEmitterLifetime(float accumulated, const ParticleSystem** chain, int depth) const
{
    ParticleSystem* children[6];
    const int count = m_SubModule->GetAllSubEmitters(children);
    float result = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const ParticleSystem* child = children[i];
        if (child == this || std::find(chain, chain + depth, child) != chain + depth)
            continue;
        const float a = accumulated + child->m_InitialModule.startLifetime.GetScalarRange().second;
        result = std::max(result, a);
        // At the limit the child's own lifetime still counts but its children are not visited,
        // which keeps the write inside the array.
        if (depth < kMaxChain)
        {
            chain[depth] = child;
            result = std::max(result, child->GetMaxSubEmitterLifetime(a, chain, depth + 1));
        }
    }
    return result;
}

// Records an emission instead of making its particles; ApplyPendingEmissions makes them later. The
// count is cut to what the emission cap leaves: with a cap of 1000 and 990 already recorded, 25
// new particles become 10. A record that would be empty is not added.
void ParticleSystem::AddPendingEmission(float time, float step, uint32_t rateCount, uint32_t count)
{
    ParticleSystemRuntimeState& state = *m_State;
    uint64_t pending = 0;
    for (const PendingEmission& record : state.pendingEmissions)
        pending += record.count;
    const uint64_t cap = uint64_t(GetEmissionCap());
    const uint32_t kept = uint32_t(std::min<uint64_t>(count, pending < cap ? cap - pending : 0));
    if (kept == 0)
        return;
    dynamic_array<PendingEmission>& records = state.pendingEmissions;
    // Capacity doubles when full, so a long simulated window does not reallocate for each record.
    if (records.size() == records.capacity())
        records.reserve(std::max<size_t>(1, records.capacity() * 2));
    records.push_back({ time, 0.0f, state.emissionAccumulator, step * state.emissionInterval, kept,
        std::min(rateCount, kept), 0 });
}

// Rebuilds the buffer from the records, replacing what it held. Each particle is placed by its age
// in one calculation instead of being stepped there.
void ParticleSystem::ApplyPendingEmissions(ParticleBuffer& buffer)
{
    const ParticleSystemMainSettings& settings = *m_MainSettings;
    ParticleSystemRuntimeState& state = *m_State;
    buffer.Resize(0);
    const Matrix4x4f matrix = settings.moveWithTransform ? Matrix4x4f::Identity() : state.localToWorld;
    const Vector3f gravity = m_InitialModule.GetGravity(settings, state);
    dynamic_array<PendingEmission>& records = state.pendingEmissions;
    // Room for every recorded particle once.
    uint64_t total = 0;
    for (const PendingEmission& record : records)
        total += record.count;
    const size_t room = GrowForEmission(buffer, size_t(total));
    buffer.Resize(0);
    if (room < total)
    {
        // What the store cannot hold is not recorded either: the newest records lose their particles first.
        uint64_t left = room;
        // With room for 10 and records of 6, 6 and 3, the counts become 6, 4 and 0. The records
        // themselves are changed, so the lost particles do not return at a later rebuild.
        for (PendingEmission& record : records)
        {
            record.count = uint32_t(std::min<uint64_t>(record.count, left));
            record.rateCount = std::min(record.rateCount, record.count);
            left -= record.count;
        }
    }
    for (size_t r = 0; r < records.size();)
    {
        const PendingEmission& record = records[r];
        const size_t first = buffer.GetParticleCount();
        m_InitialModule.ApplyPendingEmission(settings, buffer, record, matrix);
        const size_t made = buffer.GetParticleCount() - first;
        if (made == 0)
        {
            // The last record moves here and is examined next.
            records[r] = records[records.size() - 1];
            records.resize_uninitialized(records.size() - 1);
            continue;
        }
        if (m_ShapeModule.GetEnabled())
            m_ShapeModule.Start(state, buffer, matrix, first);
        const float t = record.time / settings.lengthInSec;
        for (size_t k = 0; k < made; ++k)
        {
            const size_t i = first + k;
            const float speed =
                m_InitialModule.startSpeed.Evaluate(t, Random01(buffer.randomSeed[i] + kStartSpeedRandomOffset));
            // Up to here velocity holds the start direction; the shape module must therefore run
            // before this scaling.
            buffer.velocity[i] *= speed;
            // The first rateCount particles are spread over the step and the rest share the
            // record's age. With accumulator 0.5 and spacing 0.1, the first three are 0.05, 0.15
            // and 0.25 seconds older than the record.
            const float age =
                record.age + (k < record.rateCount ? (float(k) + record.accumulator) * record.spacing : 0.0f);
            // Position must be moved before gravity changes the velocity, because the formula
            // takes the velocity at birth. With velocity 3, gravity -1 and age 2 the particle
            // moves 6 - 2 = 4 and ends with velocity 1.
            buffer.position[i] += buffer.velocity[i] * age + gravity * (0.5f * age * age);
            buffer.velocity[i] += gravity * age;
        }
        ++r;
    }
    // These run once over the finished buffer, after every record has added its particles, since
    // they work from each particle's age.
    if (m_RotationModule->GetEnabled())
        m_RotationModule->UpdateProcedural(state, buffer);
    if (m_VelocityModule->GetEnabled())
        m_VelocityModule->UpdateProcedural(settings, state, buffer);
    if (m_ForceModule->GetEnabled())
        m_ForceModule->UpdateProcedural(settings, state, buffer);
}

// Builds a box from the longest lifetime and the extremes of speed without looking at particles.
// Start speeds from -1 to 3 over 2 seconds give z from -2 to 6; including 0 keeps the emitter's
// own point inside.
void ParticleSystem::EstimateProceduralBounds(Vector3f& outMin, Vector3f& outMax) const
{
    const ParticleSystemMainSettings& settings = *m_MainSettings;
    const ParticleSystemRuntimeState& state = *m_State;
    const float lifetime = m_InitialModule.startLifetime.GetScalarRange().second;
    const std::pair<float, float> speed = m_InitialModule.startSpeed.GetScalarRange();
    const float nearest = lifetime * speed.first;
    const float farthest = lifetime * speed.second;
    outMin = Vector3f(0.0f, 0.0f, std::min({ 0.0f, nearest, farthest }));
    outMax = Vector3f(0.0f, 0.0f, std::max({ 0.0f, nearest, farthest }));
    if (m_ShapeModule.GetEnabled())
        m_ShapeModule.ExpandBounds(outMin, outMax, state.emitterScale, nearest, farthest);
    // The farthest fall, half of gravity times lifetime squared. It widens the box only on the
    // side it points to, since young particles have hardly fallen.
    const Vector3f fall = m_InitialModule.GetGravity(settings, state) * (lifetime * lifetime * 0.5f);
    for (int axis = 0; axis < 3; ++axis)
    {
        outMax[axis] += std::max(0.0f, fall[axis]);
        outMin[axis] += std::min(0.0f, fall[axis]);
    }
    Vector3f low, high;
    if (m_VelocityModule->GetEnabled())
    {
        // Displacements add up, so each module's range is added to the box end by end.
        m_VelocityModule->CalculateProceduralBounds(low, high, state.localToWorld, lifetime);
        outMin += low;
        outMax += high;
    }
    if (m_ForceModule->GetEnabled())
    {
        m_ForceModule->CalculateProceduralBounds(low, high, state.localToWorld, lifetime);
        outMin += low;
        outMax += high;
    }
}

// Stretched rendering rules the closed form out whatever the flags say; a system without a
// renderer is decided by the flags alone.
bool ParticleSystem::IsProcedural() const
{
    const Renderer* renderer = FindParticleRenderer(*this);
    if (renderer != nullptr && renderer->GetRenderMode() == kStretchedRenderMode)
        return false;
    return m_State->supportsProcedural != 0 && m_State->proceduralInvalid == 0;
}

// Drops the particles and notes the time, from which RendererBecameVisible works out how far to
// catch up. Does nothing while the world is not playing.
void ParticleSystem::Cull()
{
    if (!IsWorldPlaying())
        return;
    ParticleSystemRuntimeState& state = *m_State;
    state.culled = 1;
    Clear(false);
    // Culled before this frame's update (as the frame start's visibility culls), the particles are still
    // a frame behind the current time: catching up counts from the time they stand at.
    state.cullTime = GetAdvancedTime();
    RemoveFromUpdateList();
}

void ParticleSystem::RendererBecameInvisible()
{
    const Renderer* renderer = FindParticleRenderer(*this);
    // A system already culled is left alone, as a second cull would overwrite cullTime and lose
    // the time hidden so far.
    if (renderer == nullptr || renderer->GetSceneHandle() == -1 || m_State->culled)
        return;
    // Systems outside the closed form go on updating unseen.
    if (IsProcedural())
        Cull();
}

void ParticleSystem::RendererBecameVisible()
{
    ParticleSystemRuntimeState& state = *m_State;
    if (!state.culled)
        return;
    // Cleared before the early return, so a system that was stopped while hidden does not stay
    // marked as culled.
    state.culled = 0;
    if (state.stopEmitting || !state.playing)
        return;
    if (IsWorldPlaying() && IsProcedural())
    {
        // Time hidden plus the time already played. Culled at 100 in the third second of loop 3
        // (time 2, loopCount 3, length 5) and seen again at 110, the system replays 10 + 2 + 15 =
        // 27 seconds. The sum is made in double and narrowed once.
        const double elapsed = (GetCurrentTime() - state.cullTime) +
                               (double(state.time) + double(state.loopCount) * double(m_MainSettings->lengthInSec));
        Simulate(float(elapsed), true);
        // A system the catching up found dead stays stopped and empty.
        if (state.stopped)
            return;
    }
    // One that may no longer run in closed form plays on from empty rather than stay out of the update list.
    Play(true);
}
