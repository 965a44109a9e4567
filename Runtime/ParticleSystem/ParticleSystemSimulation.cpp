// One system's frame: scaled time cut into equal steps, the particles updated and integrated, new
// particles emitted with their share of the step, and the bounds; and the particles scripts make.

#include "Runtime/ParticleSystem/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
    // Longest step of a variable-step frame; GetStepSize divides longer frames into equal parts no
    // longer than this.
    const float kMaxStep = 0.03f;
    // Update does nothing for a step shorter than this, so StepLoop never divides by a zero step.
    const float kMinStep = 1e-5f;
    // Added to a particle's seed before Random01, so its start speed is repeatable and is not the
    // number the bare seed gives.
    const uint32_t kStartSpeedRandomOffset = 0x96AA4DE3u;
    const float kSizeMargin = 0.71f;
    // A frame never runs more steps than this: a playback speed from data can scale a frame to any length,
    // which would otherwise hang the frame (and a float time that large no longer shrinks by a step).
    const int64_t kMaxStepsPerFrame = 10000;
    const float kDeathTriggerStep = 0.0001f;
    const float kDefaultFixedDelta = 0.02f;
}

float ParticleSystem::GetFixedDeltaTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFixedDeltaTime() : kDefaultFixedDelta;
}

double ParticleSystem::GetCurrentTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

// A fixed step ignores dt, and what the frame leaves over waits in accumulatedTime. A variable
// step divides dt evenly: 0.1 / 0.03 rounds up to 4 parts, giving steps of 0.025.
float ParticleSystem::GetStepSize(bool fixedStep, float dt)
{
    if (fixedStep)
        return GetFixedDeltaTime();
    if (dt <= kMaxStep)
        return dt;
    return dt / std::ceil(dt / kMaxStep);
}

// Returns how many particles are due between from and to; rateCount receives the part of them that
// StartParticles spreads over the step. With the module off both are 0 and the emission state is
// left alone.
uint32_t ParticleSystem::CountEmission(uint32_t& rateCount, float from, float to, float dt)
{
    rateCount = 0;
    if (!m_EmissionModule.GetEnabled())
        return 0;
    ParticleSystemRuntimeState& state = *m_State;
    return m_EmissionModule.GetEmissionCount({ state.emissionInterval, state.emissionAccumulator }, rateCount,
        state.emitterVelocity, from, to, dt, m_MainSettings->lengthInSec);
}

// A negative playback speed counts as 0, which ends at the step check below and leaves even the
// bounds untouched. A system that is not playing still has its bounds refreshed, but none of its
// particles age or move.
void ParticleSystem::Update(ParticleBuffer& buffer, float dt, bool fixedStep, bool procedural)
{
    const ParticleSystemMainSettings& settings = *m_MainSettings;
    ParticleSystemRuntimeState& state = *m_State;
    const float scaledDt = dt * std::max(0.0f, settings.speed);
    const float step = GetStepSize(fixedStep, scaledDt);
    // NaN steps stop here too.
    if (!(step >= kMinStep))
        return;
    if (state.playing)
    {
        state.accumulatedTime += scaledDt;
        // Emission by distance happens once for the whole frame, ahead of the steps; StepLoop
        // itself emits only for kTime.
        if (m_EmissionModule.type == EmissionModule::kDistance)
        {
            const float from = state.time;
            float to = state.time + state.accumulatedTime;
            // A looping system wraps the end time, so to can be smaller than from: with length 5,
            // time 4.9 and 0.3 accumulated, to is 0.2.
            to = settings.looping ? std::fmod(to, settings.lengthInSec) : std::min(to, settings.lengthInSec);
            uint32_t rateCount = 0;
            const uint32_t count = CountEmission(rateCount, from, to, scaledDt);
            EmitInStep(buffer, to, scaledDt, rateCount, count, 0);
        }
        StepLoop(buffer, 0, step, procedural);
        // In procedural mode the loop only ages and adds emission records; the buffer takes part
        // once, after all the steps.
        if (procedural)
            ApplyPendingEmissions(buffer);
    }
    UpdateBounds(buffer);
}

// Moves the system's clock by one step. Looping with length 5, 4.99 + 0.02 wraps to 0.01 and
// counts a loop; without looping the time stays at the length, which is what StepLoop tests for
// the end.
void ParticleSystem::AdvanceTime(float step)
{
    const ParticleSystemMainSettings& settings = *m_MainSettings;
    ParticleSystemRuntimeState& state = *m_State;
    state.time += step;
    for (int32_t i = 0; i < state.pendingSubEmissionCount; ++i)
        state.pendingSubEmissions[i].age += step;
    if (settings.looping && state.time > settings.lengthInSec)
    {
        state.time -= settings.lengthInSec;
        state.loopCount += 1;
    }
    else if (!settings.looping)
    {
        state.time = std::min(state.time, settings.lengthInSec);
    }
}

void ParticleSystem::StepLoop(ParticleBuffer& buffer, size_t fromIndex, float step, bool procedural)
{
    const ParticleSystemMainSettings& settings = *m_MainSettings;
    ParticleSystemRuntimeState& state = *m_State;
    if (state.delayRemaining > 0.0f)
    {
        // The start delay uses up time before any step runs. Both results need the old value,
        // hence the copy: a delay of 0.01 against 0.03 accumulated leaves 0.02 to simulate and no
        // delay.
        const float accumulated = state.accumulatedTime;
        state.accumulatedTime = std::max(0.0f, accumulated - state.delayRemaining);
        state.delayRemaining = std::max(0.0f, state.delayRemaining - accumulated);
    }
    if (state.accumulatedTime < step)
        return;
    // Time beyond the step limit is dropped, not carried into later frames.
    if (state.accumulatedTime > step * float(kMaxStepsPerFrame))
        state.accumulatedTime = step * float(kMaxStepsPerFrame);
    // The index of the last step, so steps - k is how many follow step k. For 0.1 accumulated at
    // 0.025 this is 3, and the first step has 3 after it. Rounding in the repeated subtraction may
    // shift the real count, so the difference is held at 0 or above where it is used.
    const int64_t steps = std::min<int64_t>(int64_t(state.accumulatedTime / step), kMaxStepsPerFrame) - 1;
    for (int64_t k = 0; state.accumulatedTime >= step && k < kMaxStepsPerFrame; ++k)
    {
        const float from = state.time;
        AdvanceTime(step);
        const float to = state.time;
        // AdvanceTime clamps a non-looping time to the length, so the comparison must accept
        // equality. The flags are set ahead of the emission check, so the step that reaches the
        // end makes no kTime emission.
        if (!settings.looping && to >= settings.lengthInSec)
        {
            state.stopped = 1;
            state.stopEmitting = 1;
        }
        if (procedural)
        {
            for (PendingEmission& record : state.pendingEmissions)
                record.age += step;
        }
        else
        {
            // Existing particles are updated before the step's emission. The other way round, new
            // particles would get a full step on top of the partial one StartParticles gives them.
            UpdateParticles(buffer, fromIndex, step);
        }
        if (m_EmissionModule.type == EmissionModule::kTime && !state.stopEmitting)
        {
            uint32_t rateCount = 0;
            const uint32_t count = CountEmission(rateCount, from, to, step);
            const uint32_t remaining = uint32_t(std::max<int64_t>(0, steps - k));
            if (procedural)
                AddPendingEmission(to, step, rateCount, count);
            else
                EmitInStep(buffer, to, step, rateCount, count, remaining);
        }
        state.accumulatedTime -= step;
        // What a parent's sub-emitter wrote meanwhile joins the simulated particles.
        AppendSecondaryParticles(buffer);
        // The wind finds its spherical sources by the bounds.
        if (!procedural && m_ExternalForcesModule->GetEnabled() && state.accumulatedTime >= step)
            UpdateBounds(buffer);
    }
}

// Moves the secondary particles to the end of buffer and empties their store, so they join once.
// When buffer is that store itself nothing may happen, as the final Resize(0) would discard its
// particles.
void ParticleSystem::AppendSecondaryParticles(ParticleBuffer& buffer)
{
    const size_t secondary = m_SecondaryParticles.GetParticleCount();
    if (secondary == 0 || &buffer == &m_SecondaryParticles)
        return;
    const size_t at = buffer.GetParticleCount();
    buffer.Resize(at + secondary);
    buffer.Append(m_SecondaryParticles, at, buffer.usesAxisOfRotation != 0, buffer.numEmitAccumulators != 0);
    m_SecondaryParticles.Resize(0);
}

// Runs the modules over [from, to): the whole buffer with a full step, or one new particle with
// its partial age. Order matters, as each module works on what the earlier ones left in the
// buffer; clamping follows velocity and forces, and rotation by speed follows clamping.
void ParticleSystem::UpdateModulesIncremental(ParticleBuffer& buffer, size_t from, size_t to, float step)
{
    const ParticleUpdateContext context = { *m_MainSettings, *m_State, buffer, from, to, step };
    m_InitialModule.Update(context);
    if (m_RotationModule->GetEnabled())
        m_RotationModule->Update(context);
    if (m_VelocityModule->GetEnabled())
        m_VelocityModule->Update(context);
    if (m_ForceModule->GetEnabled())
        m_ForceModule->Update(context);
    if (m_ExternalForcesModule->GetEnabled())
        m_ExternalForcesModule->Update(context);
    if (m_ClampVelocityModule->GetEnabled())
        m_ClampVelocityModule->Update(context);
    if (m_RotationBySpeedModule->GetEnabled())
        m_RotationBySpeedModule->Update(context);
}

void ParticleSystem::UpdateParticles(ParticleBuffer& buffer, size_t fromIndex, float step)
{
    UpdateModulesIncremental(buffer, fromIndex, buffer.GetParticleCount(), step);
    Integrate(buffer, fromIndex, step);
    // The particle count is read again here because Integrate may have removed particles.
    if (m_SubModule->GetEnabled())
        m_SubModule->UpdateBirth(*m_MainSettings, *m_State, buffer, fromIndex, buffer.GetParticleCount(), step);
    if (m_CollisionModule->GetEnabled())
        m_CollisionModule->Update(*this, *m_MainSettings, *m_State, buffer, fromIndex, step, m_JobRaycastBudget > 0);
}

// Triggers the death sub-emitters while index still refers to the dying particle, then removes it.
// The buffer must hold at least one particle.
void ParticleSystem::KillParticle(ParticleBuffer& buffer, size_t index)
{
    ParticleSystemRuntimeState& state = *m_State;
    for (int32_t i = 0; i < state.deathSubEmitterCount; ++i)
    {
        // A fresh emission state over a negligible interval: the bursts at time 0 and almost none of the rate.
        float interval = 0.0f;
        float accumulator = 0.0f;
        TriggerSubEmitter({ interval, accumulator }, state.deathSubEmitters[i], *m_MainSettings, state, buffer,
            SubModule::kDeath, i, index, 0.0f, kDeathTriggerStep, 1.0f);
    }
    // The last particle fills the gap, so removal is cheap but order is not kept: killing index 1
    // of 5 moves particle 4 to slot 1 and leaves 4. A loop that kills must look at the same index
    // again.
    const size_t last = buffer.GetParticleCount() - 1;
    if (index != last)
        buffer.CopyParticle(index, last);
    buffer.Resize(last);
}

void ParticleSystem::Integrate(ParticleBuffer& buffer, size_t fromIndex, float step)
{
    // Particles moved into slot i come from the unvisited end, so each is aged once. A lifetime of
    // exactly 0 survives. Deaths are handled before the move, so death sub-emitters see the
    // position from before this step.
    for (size_t i = fromIndex; i < buffer.GetParticleCount();)
    {
        buffer.lifetime[i] -= step;
        if (buffer.lifetime[i] < 0.0f)
            KillParticle(buffer, i);  // slot i holds another particle now
        else
            ++i;
    }
    const size_t count = buffer.GetParticleCount();
    // animatedVelocity counts for the move only; it is not added into velocity here.
    for (size_t i = fromIndex; i < count; ++i)
        buffer.position[i] += (buffer.velocity[i] + buffer.animatedVelocity[i]) * step;
    if (buffer.usesRotationalSpeed)
    {
        for (size_t i = fromIndex; i < count; ++i)
            buffer.rotation[i] += buffer.rotationalSpeed[i] * step;
    }
}

// Adds up to count particles at the end of the buffer and starts them. With a cap of 100, 90
// present and 30 asked for, 10 are started; with 120 already present none are, and all 120 stay.
void ParticleSystem::EmitInStep(ParticleBuffer& buffer, float time, float step, uint32_t rateCount, uint32_t count,
    uint32_t stepsRemaining)
{
    const size_t oldCount = buffer.GetParticleCount();
    // The cap bounds what is emitted; particles scripts gave beyond it are not cut.
    const size_t newCount = GrowForEmission(buffer, std::min(GetEmissionCap(), oldCount + size_t(count)));
    const size_t first = std::min(newCount, oldCount);
    ParticleSystemRuntimeState& state = *m_State;
    // Particles that move with the transform are started in its local space, others directly in
    // world space.
    const Matrix4x4f matrix = m_MainSettings->moveWithTransform ? Matrix4x4f::Identity() : state.localToWorld;
    StartParticles(buffer, { state.emissionInterval, state.emissionAccumulator }, state.emitterVelocity, matrix, first,
        step, time, rateCount, stepsRemaining);
}

size_t ParticleSystem::GetEmissionCap() const
{
    // A negative maximum becomes 0 before the cast, which would otherwise turn it into a huge
    // size. storeLimit lowers the cap once the buffer has failed to grow.
    return std::min(size_t(std::max(0, m_InitialModule.maxNumParticles)), m_State->storeLimit);
}

// Returns the particle count reached, never less than the present one. Each failed resize halves
// the extra room: from 1000 with 9000 wanted it tries 9000, 5000, 3000 and so on, until one fits
// or no extra is left.
size_t ParticleSystem::GrowForEmission(ParticleBuffer& buffer, size_t wanted)
{
    const size_t count = buffer.GetParticleCount();
    if (wanted <= count)
        return count;
    size_t target = wanted;
    while (target > count && !buffer.TryResize(target))
        target = count + (target - count) / 2;
    if (target == wanted)
        return target;
    // The arrays grown for the attempts that failed give their room back for the rest of the engine.
    buffer.ReleaseUnusedRoom();
    ParticleSystemRuntimeState& state = *m_State;
    // Remembered through GetEmissionCap, so later emissions stay within what fitted and do not
    // repeat the failing attempts.
    state.storeLimit = target;
    if (!state.storeFullLogged)
    {
        state.storeFullLogged = 1;
        ErrorStringObject(FormatString("Particle system \"%s\" cannot hold more particles: it emits at most %zu, not the "
                                       "%zu it was asked for.",
                              GetName(), target, wanted),
            GetInstanceID());
    }
    return target;
}

// Initialises the particles from first to the end, then gives each the part of the step it has
// already lived. The modules' Start calls must come first, because the speed loop multiplies the
// velocity already in the buffer.
void ParticleSystem::StartParticles(ParticleBuffer& buffer, EmissionState emission, const Vector3f& emitterVelocity,
    const Matrix4x4f& matrix, size_t first, float step, float time, uint32_t rateCount, uint32_t stepsRemaining)
{
    const ParticleSystemMainSettings& settings = *m_MainSettings;
    ParticleSystemRuntimeState& state = *m_State;
    if (first >= buffer.GetParticleCount())
        return;
    m_InitialModule.Start(settings, state, buffer, matrix, first, time);
    if (m_ShapeModule.GetEnabled())
        m_ShapeModule.Start(state, buffer, matrix, first);

    const float t = time / settings.lengthInSec;
    const Vector3f inherited = emitterVelocity * m_InitialModule.inheritVelocity;
    for (size_t i = first; i < buffer.GetParticleCount(); ++i)
    {
        const float speed = m_InitialModule.startSpeed.Evaluate(t, Random01(buffer.randomSeed[i] + kStartSpeedRandomOffset));
        buffer.velocity[i] = buffer.velocity[i] * speed + inherited;
    }

    for (size_t i = first; i < buffer.GetParticleCount();)
    {
        const size_t k = i - first;
        float f = 0.0f;
        // The fraction of the step since birth, spreading rate particles evenly. With accumulator
        // 0.25 and interval 0.4 the first three get 0.1, 0.5 and 0.9; in a step of 0.02 their ages
        // are 0.002, 0.01 and 0.018. Particles past rateCount start at age 0.
        if (k < rateCount)
            f = std::clamp((float(k) + emission.emissionAccumulator) * emission.emissionInterval, 0.0f, 1.0f);
        const float age = f * step;
        UpdateModulesIncremental(buffer, i, i + 1, age);
        // One matrix serves all the steps of a frame, so a particle is set back along the
        // emitter's path by the time since its birth. At velocity 10, step 0.02, f 0.5 and 3 steps
        // remaining, that is 3.5 * 0.02 * 10 = 0.7 units.
        buffer.position[i] -= emitterVelocity * ((f + float(stepsRemaining)) * step);
        buffer.lifetime[i] -= age;
        if (buffer.lifetime[i] < 0.0f)
        {
            // Its partial age can already outlast a very short lifetime. Another new particle may
            // now be in slot i, so i is not advanced.
            KillParticle(buffer, i);
            continue;
        }
        // The same move as in Integrate, over the particle's age instead of a full step.
        buffer.position[i] += (buffer.velocity[i] + buffer.animatedVelocity[i]) * age;
        if (buffer.usesRotationalSpeed)
            buffer.rotation[i] += buffer.rotationalSpeed[i] * age;
        if (m_SubModule->GetEnabled())
            m_SubModule->UpdateBirth(settings, state, buffer, i, i + 1, age);
        ++i;
    }
}

void ParticleSystem::UpdateBounds(const ParticleBuffer& buffer)
{
    ParticleSystemRuntimeState& state = *m_State;
    const size_t count = buffer.GetParticleCount();
    // An empty system gets a zero box at the origin; the code below reads particle 0.
    if (count == 0)
    {
        state.boundsMin = Vector3f(0.0f, 0.0f, 0.0f);
        state.boundsMax = Vector3f(0.0f, 0.0f, 0.0f);
        return;
    }
    Vector3f boxMin = buffer.position[0];
    Vector3f boxMax = buffer.position[0];
    // The procedural estimate replaces the scan over the positions. A threaded update reads the
    // stored flag instead of calling IsProcedural().
    if (state.threaded ? m_ProceduralInFrame : IsProcedural())
    {
        EstimateProceduralBounds(boxMin, boxMax);
    }
    else
    {
        for (size_t i = 1; i < count; ++i)
        {
            const Vector3f& p = buffer.position[i];
            for (int axis = 0; axis < 3; ++axis)
            {
                boxMin[axis] = std::min(boxMin[axis], p[axis]);
                boxMax[axis] = std::max(boxMax[axis], p[axis]);
            }
        }
    }
    // The margin assumes the largest possible size, not the sizes present: start size up to 2 and
    // a size curve up to 1.5 give 2 * 0.71 * 1.5 = 2.13 on every side.
    float margin = m_InitialModule.startSize.GetScalarRange().second * kSizeMargin;
    if (m_SizeModule->GetEnabled())
        margin *= m_SizeModule->curve.GetScalarRange().second;
    if (m_SizeBySpeedModule->GetEnabled())
        margin *= m_SizeBySpeedModule->curve.GetScalarRange().second;
    // Script-made particles may be larger than the modules' ranges allow, so their largest size
    // sets a lower limit for the margin.
    margin = std::max(margin, state.maxScriptParticleSize);
    const Vector3f grow(margin, margin, margin);
    state.boundsMin = boxMin - grow;
    state.boundsMax = boxMax + grow;
}

// Derives the drawn colours, sizes and frames for [from, to). The modules work on copies in out,
// so the buffer keeps its base values and results do not build up from frame to frame.
void ParticleSystem::UpdateModulesNonIncremental(const ParticleBuffer& buffer, ParticleRenderData& out, size_t from,
    size_t to) const
{
    std::copy(buffer.color.begin() + from, buffer.color.begin() + to, out.colors + from);
    std::copy(buffer.size.begin() + from, buffer.size.begin() + to, out.sizes + from);
    if (m_ColorModule->GetEnabled())
        m_ColorModule->UpdateNonIncremental(buffer, out.colors, from, to);
    if (m_ColorBySpeedModule->GetEnabled())
        m_ColorBySpeedModule->UpdateNonIncremental(buffer, out.colors, from, to);
    if (m_SizeModule->GetEnabled())
        m_SizeModule->UpdateNonIncremental(buffer, out.sizes, from, to);
    if (m_SizeBySpeedModule->GetEnabled())
        m_SizeBySpeedModule->UpdateNonIncremental(buffer, out.sizes, from, to);
    if (!m_UVModule->GetEnabled())
    {
        // An existing frames array is zeroed for this range so no old frames are drawn; if there
        // is none, none is made.
        if (out.frames != nullptr)
            std::fill(out.frames + from, out.frames + std::min(to, out.capacity), 0.0f);
        return;
    }
    out.ReserveFrames(to);
    m_UVModule->UpdateNonIncremental(buffer, out.frames, from, to);
}

void ParticleSystem::KeepPlayingForEmitted()
{
    // On an inactive game object neither the state nor the update list changes, though the callers
    // still store their particles.
    if (!HasActiveGameObject())
        return;
    m_State->playing = 1;
    m_State->stopEmitting = 1;
    AddToUpdateList();
}

// Emits outside the frame update, from where the transform is now. The state's matrices and
// emitter scale are replaced for the emission only and put back afterwards.
void ParticleSystem::Emit(int count)
{
    if (count <= 0)
        return;
    KeepPlayingForEmitted();
    ParticleSystemRuntimeState& state = *m_State;
    const Matrix4x4f localToWorld = state.localToWorld;
    const Matrix4x4f worldToLocal = state.worldToLocal;
    const Vector3f emitterScale = state.emitterScale;
    TakeMatricesFromTransform();
    if (Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().GetTransformPtr() : nullptr)
        state.emitterScale = transform->GetLossyScale();
    // A zero step gives every particle age 0 and no setback along the emitter's path. The emission
    // cap still applies.
    EmitInStep(m_Particles, state.time, 0.0f, 0, uint32_t(count), 0);
    state.localToWorld = localToWorld;
    state.worldToLocal = worldToLocal;
    state.emitterScale = emitterScale;
}

// Adds one script-given particle without consulting the emission cap. A remaining lifetime above
// the start lifetime is cut to it, so 5 of 3 becomes 3.
void ParticleSystem::EmitParticle(const ParticleSystemParticle& given)
{
    ParticleSystemRuntimeState& state = *m_State;
    state.proceduralInvalid = 1;
    ParticleSystemParticle record = given;
    record.lifetime = std::min(record.lifetime, record.startLifetime);
    state.maxScriptParticleSize = std::max(state.maxScriptParticleSize, record.size);
    // Written as a negation so that a NaN lifetime is refused along with zero and negative ones.
    if (!(record.lifetime > 0.0f))
        return;
    KeepPlayingForEmitted();
    m_Particles.AddManaged(record);
    // Still not playing means the game object is inactive, so no playing update will bring the
    // bounds up to date with the new particle.
    if (!state.playing)
        UpdateBounds(m_Particles);
}

// Replaces all particles with the n records. The axis and accumulator arrays are enabled before
// the resize and the copy, so they exist when the records are written.
void ParticleSystem::SetParticles(const ParticleSystemParticle* records, size_t n)
{
    ParticleSystemRuntimeState& state = *m_State;
    state.proceduralInvalid = 1;
    for (size_t i = 0; i < n; ++i)
        state.maxScriptParticleSize = std::max(state.maxScriptParticleSize, records[i].size);
    if (!m_Particles.usesAxisOfRotation)
        m_Particles.SetUsesAxisOfRotation();
    m_Particles.SetEmitAccumulatorCount(ParticleBuffer::kMaxEmitAccumulators);
    m_Particles.Resize(n);
    m_Particles.FromManaged(records, n);
    for (size_t i = 0; i < n; ++i)
        m_Particles.lifetime[i] = std::min(m_Particles.lifetime[i], m_Particles.startLifetime[i]);
    for (size_t i = 0; i < m_Particles.GetParticleCount();)
    {
        // Records with a negative lifetime go through KillParticle and so trigger the death
        // sub-emitters; a lifetime of exactly 0 is kept, as in Integrate.
        if (m_Particles.lifetime[i] < 0.0f)
            KillParticle(m_Particles, i);
        else
            ++i;
    }
    if (m_Particles.GetParticleCount() != 0)
        AddToUpdateList();
    if (!state.playing)
        UpdateBounds(m_Particles);
}

// Copies at most capacity particles and returns how many were written. It is not const because it
// first enables the axis and accumulator arrays, which stay enabled afterwards.
size_t ParticleSystem::GetParticles(ParticleSystemParticle* records, size_t capacity)
{
    if (!m_Particles.usesAxisOfRotation)
        m_Particles.SetUsesAxisOfRotation();
    m_Particles.SetEmitAccumulatorCount(ParticleBuffer::kMaxEmitAccumulators);
    const size_t n = std::min(capacity, m_Particles.GetParticleCount());
    m_Particles.ToManaged(records, n);
    return n;
}
