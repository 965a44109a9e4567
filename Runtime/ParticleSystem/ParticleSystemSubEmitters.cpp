// Sub-emitters: the children a system names for its particles' births, collisions and deaths, the
// frame's copies of their emission settings, the trigger at a parent particle and the emission into a
// child, deferred to the main thread while the parent runs as a job.

#include "Runtime/ParticleSystem/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Rotation.h"
#include "Runtime/Misc/TimeManager.h"

namespace
{
    // Speeds at or below this give a zero direction, so a particle almost at rest never divides by
    // a near-zero length.
    const float kMinDirectionLength = 1e-5f;
    // A fixed step at or below this skips the catch-up, because a step of 0 would never bring the
    // age down and the loop would not end.
    const float kMinFixedStep = 0.0001f;
    // The estimate walks at most this many steps; a longer frame counts its particles plus the slack.
    const int kMaxEstimateSteps = 10000;
    // Added to both results of the estimate, so a system without particles still gets room for 5
    // events per template.
    const uint32_t kEstimateSlack = 5;

    // Packs the children that resolve to the front of out. An index in out is therefore not a slot
    // number: with the first reference empty and the second set, the second child sits at index 0.
    int CollectResolved(const PPtr<ParticleSystem>& first, const PPtr<ParticleSystem>& second, ParticleSystem** out)
    {
        int count = 0;
        if (ParticleSystem* system = first)
            out[count++] = system;
        if (ParticleSystem* system = second)
            out[count++] = system;
        return count;
    }
}

// Needs room for two pointers in out and leaves the entries past the returned count untouched. The
// position of a child here is its template index, which BuildSubEmitterTemplates and
// FlushPendingSubEmissions both rely on, so the order must stay the same for both.
int SubModule::GetSubEmitters(int kind, ParticleSystem** out) const
{
    switch (kind)
    {
    case kBirth:
        return CollectResolved(subEmitterBirth, subEmitterBirth1, out);
    case kCollision:
        return CollectResolved(subEmitterCollision, subEmitterCollision1, out);
    case kDeath:
        return CollectResolved(subEmitterDeath, subEmitterDeath1, out);
    default:
        return 0;
    }
}

int SubModule::GetSubEmitterCount(int kind) const
{
    ParticleSystem* systems[2];
    return GetSubEmitters(kind, systems);
}

int SubModule::GetBirthSubEmitters(ParticleSystem** out) const { return GetSubEmitters(kBirth, out); }
int SubModule::GetCollisionSubEmitters(ParticleSystem** out) const { return GetSubEmitters(kCollision, out); }
int SubModule::GetDeathSubEmitters(ParticleSystem** out) const { return GetSubEmitters(kDeath, out); }

// Needs room for six pointers. The kinds are packed one after the other: one birth child and one
// death child fill out[0] and out[1], and the other four stay null. A child named twice is listed
// twice.
int SubModule::GetAllSubEmitters(ParticleSystem** out) const
{
    std::fill(out, out + 6, nullptr);
    int count = 0;
    for (int kind = kBirth; kind <= kDeath; ++kind)
        count += GetSubEmitters(kind, out + count);
    return count;
}

// Runs the birth children for the particles in [from, to). Each pair of template and particle has
// its own accumulator in the buffer, so a fraction of a particle left over in one step counts in
// the next.
void SubModule::UpdateBirth(const ParticleSystemMainSettings& settings, ParticleSystemRuntimeState& state,
    ParticleBuffer& buffer, size_t from, size_t to, float dt) const
{
    // The buffer may hold fewer accumulator arrays than there are templates; the smaller count
    // keeps the index j valid for both.
    const int templates = std::min<int>(state.birthSubEmitterCount, buffer.numEmitAccumulators);
    for (int j = 0; j < templates; ++j)
    {
        const SubEmitterTemplate& birth = state.birthSubEmitters[j];
        const float window = birth.duration;
        for (size_t k = from; k < to; ++k)
        {
            // The particle's age at the start of the step; 0 for one born within it.
            const float age = std::max(buffer.startLifetime[k] - buffer.lifetime[k] - dt, 0.0f);
            // Time since the child's start delay ran out. With a start lifetime of 5, 3.9 left and
            // a step of 0.1, the age is 1.0; a delay of 0.4 gives 0.6. The negated test below also
            // turns away NaN.
            const float e = age - birth.startDelay;
            if (!(e >= 0.0f && e < window))
                continue;
            float interval = 0.0f;
            float accumulator = buffer.emitAccumulator[j][k];
            ParticleSystem::TriggerSubEmitter({ interval, accumulator }, birth, settings, state, buffer, kBirth, j, k,
                e, dt, window);
            buffer.emitAccumulator[j][k] = accumulator;
        }
    }
}

// Copies the children's emission settings so that the simulation reads them from this system's
// state and not from another system. Returns the total over the three kinds, 0 when the module is
// off or no child resolves. It also writes into the children's states, so it must run before the
// jobs start.
int ParticleSystem::BuildSubEmitterTemplates()
{
    // This releases the pending records as well, so a buffer for them has to be allocated after
    // this call, as PreUpdate does.
    FreeSubEmitterTemplates();
    if (!m_SubModule->GetEnabled())
        return 0;
    ParticleSystemRuntimeState& state = *m_State;
    SubEmitterTemplate** arrays[3] = { &state.birthSubEmitters, &state.collisionSubEmitters, &state.deathSubEmitters };
    int32_t* counts[3] = { &state.birthSubEmitterCount, &state.collisionSubEmitterCount, &state.deathSubEmitterCount };
    int total = 0;
    for (int kind = SubModule::kBirth; kind <= SubModule::kDeath; ++kind)
    {
        ParticleSystem* children[2];
        const int count = m_SubModule->GetSubEmitters(kind, children);
        if (count == 0)
            continue;
        SubEmitterTemplate* templates = new SubEmitterTemplate[size_t(count)];
        for (int i = 0; i < count; ++i)
        {
            ParticleSystem& child = *children[i];
            const EmissionModule& emission = child.m_EmissionModule;
            SubEmitterTemplate& copy = templates[i];
            copy.emission.type = emission.type;
            copy.emission.rate = emission.rate;
            std::copy(emission.burstTimes, emission.burstTimes + EmissionModule::kMaxBursts, copy.emission.burstTimes);
            std::copy(emission.burstCounts, emission.burstCounts + EmissionModule::kMaxBursts, copy.emission.burstCounts);
            copy.emission.burstCount = emission.burstCount;
            copy.startLifetime = child.m_InitialModule.startLifetime.scalar;
            copy.startDelay = child.m_MainSettings->startDelay;
            // The largest float keeps the window of a looping child open for the parent particle's
            // whole life; for another child the window closes lengthInSec after its delay.
            copy.duration = child.m_MainSettings->looping ? std::numeric_limits<float>::max()
                                                          : child.m_MainSettings->lengthInSec;
            // The template does not own the child; FreeSubEmitterTemplates deletes just the
            // arrays.
            copy.system = &child;
            // A child never emits on its own.
            ParticleSystemRuntimeState& childState = *child.m_State;
            // With this set, EndUpdateAll takes a playing child out of the update list once its
            // particles are gone.
            childState.stopEmitting = 1;
            childState.proceduralInvalid = 1;
            childState.isSubEmitter = 1;
        }
        *arrays[kind] = templates;
        *counts[kind] = count;
        total += count;
    }
    return total;
}

// Can be called twice in a row, since the pointers are nulled and the counts zeroed. Records not
// yet flushed are lost, which is why EndUpdate flushes first.
void ParticleSystem::FreeSubEmitterTemplates()
{
    ParticleSystemRuntimeState& state = *m_State;
    for (SubEmitterTemplate** templates : { &state.birthSubEmitters, &state.collisionSubEmitters, &state.deathSubEmitters })
    {
        delete[] *templates;
        *templates = nullptr;
    }
    state.birthSubEmitterCount = 0;
    state.collisionSubEmitterCount = 0;
    state.deathSubEmitterCount = 0;
    delete[] state.pendingSubEmissions;
    state.pendingSubEmissions = nullptr;
    state.pendingSubEmissionCount = 0;
    state.pendingSubEmissionCapacity = 0;
}

// Guesses how many events one template may see in the frame by adding up the particle count at
// each step. Deaths are not subtracted, so the count only grows. For 10 particles, no emission, a
// frame of 0.05 and steps of 0.02, two whole steps give 20, then the slack of 5 and a last 10 for
// the remainder make 35.
uint32_t ParticleSystem::EstimateSubEmitterEvents(float dt, bool fixedStep)
{
    const ParticleSystemMainSettings& settings = *m_MainSettings;
    const ParticleSystemRuntimeState& state = *m_State;
    const float step = GetStepSize(fixedStep, dt);
    uint64_t n = m_Particles.GetParticleCount();
    // Written as a negated comparison so that a NaN step also ends here, as does one too small to
    // walk or longer than the frame.
    if (!(step >= 1e-5f) || step > dt)
        return uint32_t(std::min<uint64_t>(n + kEstimateSlack, std::numeric_limits<uint32_t>::max()));
    // The emission state is walked on a copy.
    float interval = state.emissionInterval;
    float accumulator = state.emissionAccumulator;
    uint64_t sum = 0;
    float remaining = dt;
    float t = state.time;
    for (int k = 0; remaining >= step && k < kMaxEstimateSteps; ++k)
    {
        remaining -= step;
        float next = t + (dt - remaining);
        float countStep = step;
        if (settings.looping)
        {
            next = std::fmod(next, settings.lengthInSec);
        }
        else
        {
            next = std::min(next, settings.lengthInSec);
            countStep = next - t;
        }
        uint32_t rateCount = 0;
        if (m_EmissionModule.GetEnabled())
            n += m_EmissionModule.GetEmissionCount({ interval, accumulator }, rateCount, state.emitterVelocity, t, next,
                countStep, settings.lengthInSec);
        sum += n;
        t = next;
    }
    // The sum is kept in 64 bits and clamped, so a huge count saturates instead of wrapping to a
    // small one.
    return uint32_t(std::min<uint64_t>(sum + kEstimateSlack + n, std::numeric_limits<uint32_t>::max()));
}

// Works out how many particles the child owes for this event, then either records the event for
// the main thread or emits at once. Position and velocity are handed on in world space, as
// EmitSubEmitterParticles expects.
void ParticleSystem::TriggerSubEmitter(EmissionState emission, const SubEmitterTemplate& subEmitter,
    const ParticleSystemMainSettings& settings, ParticleSystemRuntimeState& state, const ParticleBuffer& buffer, int kind,
    int templateIndex, size_t index, float fromTime, float step, float duration)
{
    Vector3f position = buffer.position[index];
    Vector3f velocity = buffer.velocity[index] + buffer.animatedVelocity[index];
    // Particles that move with the transform are stored in local space and are converted here.
    if (settings.moveWithTransform)
    {
        position = state.localToWorld.MultiplyPoint3(position);
        velocity = state.localToWorld.MultiplyVector3(velocity);
    }
    // The interval ends with the child's duration: from 0.95 with a step of 0.1 and a duration of
    // 1, it stops at 1.0.
    const float to = std::min(fromTime + step, duration);
    uint32_t rateCount = 0;
    const uint32_t count =
        subEmitter.emission.GetEmissionCount(emission, rateCount, velocity, fromTime, to, step, duration);
    if (count == 0)
        return;
    const PendingSubEmission record = { emission.emissionInterval, emission.emissionAccumulator, position, velocity,
        int32_t(kind), int32_t(templateIndex), int32_t(std::min<uint32_t>(count, INT32_MAX)),
        int32_t(std::min<uint32_t>(rateCount, INT32_MAX)), step, fromTime, 0.0f };
    if (state.threaded)
    {
        // A job never writes into another system: the record waits for the main thread, or is dropped.
        if (state.pendingSubEmissionCount < state.pendingSubEmissionCapacity)
            state.pendingSubEmissions[state.pendingSubEmissionCount++] = record;
        return;
    }
    // Outside a job the child is written directly, but into its secondary buffer, which its own
    // PreUpdate and EndUpdate hand to AppendSecondaryParticles.
    if (subEmitter.system != nullptr)
        EmitSubEmitterParticles(*subEmitter.system, record, true);
}

void ParticleSystem::EmitSubEmitterParticles(ParticleSystem& child, const PendingSubEmission& record, bool intoSecondary)
{
    if (record.count < 1)
        return;
    const ParticleSystemMainSettings& settings = *child.m_MainSettings;
    ParticleSystemRuntimeState& state = *child.m_State;

    // Forward along the velocity, up leaning from z to y as the direction turns towards z.
    const float speed = Magnitude(record.velocity);
    const Vector3f direction = speed > kMinDirectionLength ? record.velocity / speed : Vector3f(0.0f, 0.0f, 0.0f);
    // For a direction in the xy plane up is z, and for one along z up is y, so up is perpendicular
    // to the direction in both cases.
    const Vector3f up = Lerp(Vector3f(0.0f, 0.0f, 1.0f), Vector3f(0.0f, 1.0f, 0.0f), std::fabs(direction.z));
    Matrix3x3f rotation;
    Matrix4x4f frame;
    if (LookRotationToMatrix(direction, up, &rotation))
        frame = Matrix4x4f::FromMatrix3x3(rotation);
    else
        frame.SetIdentity();
    frame.Get(0, 3) = record.position.x;
    frame.Get(1, 3) = record.position.y;
    frame.Get(2, 3) = record.position.z;
    Vector3f velocity = record.velocity;
    // The record is in world space, so a child that simulates in local space needs the frame and
    // velocity brought into its own.
    if (settings.moveWithTransform)
    {
        frame = state.worldToLocal * frame;
        velocity = state.worldToLocal.MultiplyVector3(velocity);
    }

    float fromTime = record.fromTime;
    // Wraps the event time into the child's loop: 12 with a length of 5 becomes 2.
    if (settings.looping)
        fromTime = std::fmod(fromTime, settings.lengthInSec);

    ParticleBuffer& buffer = intoSecondary ? child.m_SecondaryParticles : child.m_Particles;
    const size_t oldCount = buffer.GetParticleCount();
    // The cap limits the request: with a cap of 100 and 95 particles present, a record of 10 asks
    // for 100 in total, room for 5 more.
    const size_t newCount = child.GrowForEmission(buffer, std::min(child.GetEmissionCap(), oldCount + size_t(record.count)));
    if (newCount == oldCount)
        return;
    float interval = record.emissionInterval;
    float accumulator = record.emissionAccumulator;
    child.StartParticles(buffer, { interval, accumulator }, velocity, frame, oldCount, record.step, fromTime,
        uint32_t(record.rateCount), 0);
    if (oldCount == 0)
        child.KeepPlayingForEmitted();

    // The new particles catch up with the time the parent simulated since the event.
    const TimeManager* time = GetTimeManagerPtr();
    const float fixedStep = time != nullptr ? time->GetFixedDeltaTime() : 0.0f;
    if (!(fixedStep > kMinFixedStep))
        return;
    float age = record.age;
    // Takes whole fixed steps and drops the remainder: an age of 0.05 with a step of 0.02 gives
    // two steps. Starting at oldCount leaves the older particles alone, and the loop stops early
    // if all the new ones have died.
    while (fixedStep <= age && oldCount < buffer.GetParticleCount())
    {
        child.UpdateParticles(buffer, oldCount, fixedStep);
        age -= fixedStep;
    }
}

// Carries out on the main thread what the job recorded, looking the children up again instead of
// using the templates' pointers. It writes into the children's main buffers, so their jobs must
// have finished.
void ParticleSystem::FlushPendingSubEmissions()
{
    ParticleSystemRuntimeState& state = *m_State;
    ParticleSystem* children[3][2] = {};
    int counts[3];
    for (int kind = SubModule::kBirth; kind <= SubModule::kDeath; ++kind)
        counts[kind] = m_SubModule->GetSubEmitters(kind, children[kind]);
    // Sub-emitters that name each other can record into this buffer during the flush: only the records
    // present now are carried out.
    const int32_t pending = state.pendingSubEmissionCount;
    for (int32_t i = 0; i < pending; ++i)
    {
        const PendingSubEmission record = state.pendingSubEmissions[i];
        if (record.kind < SubModule::kBirth || record.kind > SubModule::kDeath)
            continue;
        // A child that stopped resolving since the record was made lowers the count, and a record
        // beyond it is skipped.
        if (record.templateIndex < 0 || record.templateIndex >= counts[record.kind])
            continue;
        if (ParticleSystem* child = children[record.kind][record.templateIndex])
            EmitSubEmitterParticles(*child, record, false);
    }
    // Also discards the records added while flushing.
    state.pendingSubEmissionCount = 0;
}
