// The frame of every particle system: prepared on the main thread, simulated on worker jobs (one per
// system, those that may cast collision rays finished before LateUpdate), finished on the main thread
// when the jobs are waited for, then pruned.

#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"

#include <algorithm>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Threads/Jobs/JobScheduler.h"
#include "Runtime/Transform/Transform.h"

namespace
{
    // Frames shorter than this, such as those of a paused game with a delta of 0, are not
    // simulated.
    const float kMinFrameDelta = 0.0001f;
    const int32_t kWorldCollision = 1;
    const int32_t kSkippingQuality = 2;
    const int32_t kRaycastSkipPeriod = 4;
    // Upper limit on the records one system can hold for a frame; TriggerSubEmitter drops those
    // that do not fit.
    const int kMaxPendingSubEmissions = 1024;

    // The group still running after BeginUpdateAll, and the scheduler it belongs to.
    JobGroupID s_RunningGroup = -1;
    JobScheduler* s_RunningScheduler = nullptr;

    // The frame and time of the time manager when the last update advanced the listed systems.
    struct AdvancedFrame
    {
        int frame = -1;
        double time = 0.0;
    };
    // Written by BeginUpdateAll and compared in GetAdvancedTime to tell whether this frame's
    // update has already begun.
    AdvancedFrame s_Advanced;

    // The listed system at index, or null past the end; the list may change between two calls.
    ParticleSystem* ListedSystem(size_t index)
    {
        size_t count = 0;
        ParticleSystem* const* systems = ParticleSystem::GetUpdateList(count);
        return index < count ? systems[index] : nullptr;
    }

    size_t ListedCount()
    {
        size_t count = 0;
        ParticleSystem::GetUpdateList(count);
        return count;
    }

    // Without a time manager the delta is 0, which BeginUpdateAll and SyncJobs treat as a frame
    // not to simulate.
    float FrameDelta()
    {
        const TimeManager* time = GetTimeManagerPtr();
        return time != nullptr ? time->GetDeltaTime() : 0.0f;
    }

    bool IsGameObjectActive(const ParticleSystem& system)
    {
        const Nerra::GameObject* gameObject = system.GetGameObjectPtr();
        return gameObject != nullptr && gameObject->IsActive();
    }

    // Runs the job here when there is no scheduler or group, or the scheduler refuses it.
    void AddUpdateJob(JobScheduler* scheduler, JobGroupID group, ParticleSystem& system)
    {
        // The tests run left to right, so AddJob is reached only with a scheduler and a valid
        // group. A job run here is complete on return and needs no waiting.
        if (scheduler == nullptr || group < 0 || !scheduler->AddJob(group, &ParticleSystem::UpdateJob, &system))
            ParticleSystem::UpdateJob(&system);
    }
}

// The time up to which the listed systems have been advanced. At a current time of 10.0 with a
// delta of 0.02, it is 9.98 before BeginUpdateAll and 10.0 after it. A frame too short to simulate
// gives the current time.
double ParticleSystem::GetAdvancedTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    if (time == nullptr)
        return 0.0;
    // Exact comparison of the times works because the stored value is a copy of the same clock
    // reading.
    const bool advanced = s_Advanced.frame == time->GetFrameCount() && s_Advanced.time == time->GetCurTime();
    const float dt = time->GetDeltaTime();
    return advanced || !(dt >= kMinFrameDelta) ? time->GetCurTime() : time->GetCurTime() - double(dt);
}

// Prepares all the systems before starting the first job. The order matters: PreUpdate writes
// flags into the states of a system's children, which a job already running for such a child could
// be reading.
void ParticleSystem::BeginUpdateAll()
{
    const float dt = FrameDelta();
    if (!(dt >= kMinFrameDelta))
        return;
    if (const TimeManager* time = GetTimeManagerPtr())
        s_Advanced = { time->GetFrameCount(), time->GetCurTime() };
    for (size_t i = 0; ParticleSystem* system = ListedSystem(i);)
    {
        if (!IsGameObjectActive(*system))
        {
            // The entry that moves into the slot is examined next.
            system->RemoveFromUpdateList();
            continue;
        }
        // Set before PreUpdate, which allocates the buffer for pending sub-emissions only when it
        // sees this flag.
        system->m_State->threaded = 1;
        system->PreUpdate(dt, false);
        ++i;
    }
    JobsPending() = true;
    AssignRaycastBudgets();

    const size_t count = ListedCount();
    int colliding = 0;
    // This test must match the one that picks a group below, or the groups would be created for
    // the wrong number of jobs. Five systems, two of them with a ray budget, make groups of two
    // and three.
    for (size_t i = 0; i < count; ++i)
        colliding += ListedSystem(i)->m_JobRaycastBudget > 0 ? 1 : 0;
    JobScheduler* scheduler = GetJobScheduler();
    // A group is made only for jobs it will hold: none (-1) is waited for by nobody.
    const JobGroupID raycasting = scheduler != nullptr && colliding > 0 ? scheduler->CreateGroup(colliding) : -1;
    const JobGroupID others =
        scheduler != nullptr && int(count) > colliding ? scheduler->CreateGroup(int(count) - colliding) : -1;
    // Only this group is kept for SyncJobs, as the ray-casting one is waited for before this
    // method returns.
    s_RunningGroup = others;
    s_RunningScheduler = scheduler;
    for (size_t i = 0; i < count; ++i)
    {
        ParticleSystem& system = *ListedSystem(i);
        // The job receives nothing but the system's pointer, so the frame's delta travels in the
        // system.
        system.m_JobDeltaTime = dt;
        AddUpdateJob(scheduler, system.m_JobRaycastBudget > 0 ? raycasting : others, system);
    }
    // The systems that cast rays finish before LateUpdate; this thread helps.
    if (raycasting >= 0)
        scheduler->WaitGroup(raycasting);
}

// Entry point of a job, also called directly on the main thread when the job cannot be queued.
intptr_t ParticleSystem::UpdateJob(void* data)
{
    ParticleSystem& system = *static_cast<ParticleSystem*>(data);
    // The clamp comes before the cast because a negative budget would turn into a huge unsigned
    // one.
    system.m_State->raycastBudget = uint32_t(std::max(0, system.m_JobRaycastBudget));
    system.Update(system.m_Particles, system.m_JobDeltaTime, false);
    return 0;
}

// Does the frame's work that reads the transform, other systems or the scene, so that the job can
// run on what is stored in this system. What it builds stays in place until EndUpdate releases it.
void ParticleSystem::PreUpdate(float dt, bool fixedStep)
{
    const ParticleSystemMainSettings& settings = *m_MainSettings;
    ParticleSystemRuntimeState& state = *m_State;
    // Must be read before the matrices are refreshed, or the emitter would seem not to have moved.
    const Vector3f previous = state.localToWorld.GetPosition();
    TakeMatricesFromTransform();
    if (Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().GetTransformPtr() : nullptr)
        state.emitterScale = transform->GetLossyScale();
    // The lower limit also keeps the division sound. A move of 0.1 in 0.02 seconds gives a speed
    // of 5; a system that is not playing keeps its last velocity.
    if (state.playing && dt > kMinFrameDelta)
    {
        state.emitterVelocity = settings.moveWithTransform ? Vector3f(0.0f, 0.0f, 0.0f)
                                                           : (state.localToWorld.GetPosition() - previous) / dt;
    }
    // Particles that children received since the last frame join the main buffer first, so the
    // estimate below counts them too.
    AppendSecondaryParticles(m_Particles);

    if (UsesMeshParticles(*this))
    {
        for (ParticleBuffer* buffer : { &m_Particles, &m_SecondaryParticles })
        {
            if (!buffer->usesAxisOfRotation)
                buffer->SetUsesAxisOfRotation();
        }
    }
    if ((m_RotationModule->GetEnabled() || m_RotationBySpeedModule->GetEnabled()))
    {
        for (ParticleBuffer* buffer : { &m_Particles, &m_SecondaryParticles })
        {
            if (!buffer->usesRotationalSpeed)
                buffer->SetUsesRotationalSpeed();
        }
    }
    if (m_SubModule->GetEnabled())
    {
        const int births = m_SubModule->GetSubEmitterCount(SubModule::kBirth);
        for (ParticleBuffer* buffer : { &m_Particles, &m_SecondaryParticles })
        {
            // The number of accumulators only grows here; UpdateBirth copes with more of them than
            // there are templates.
            if (buffer->numEmitAccumulators < births)
                buffer->SetEmitAccumulatorCount(births);
        }
    }

    // Has to come before the allocation below, as it frees the previous pending buffer.
    const int templates = BuildSubEmitterTemplates();
    if (state.threaded && templates > 0)
    {
        // Multiplied in 64 bits, since the estimate can be the largest 32-bit value. Two templates
        // with 35 events each get 70 slots; six with 300 would want 1800 and get 1024.
        const uint64_t wanted = uint64_t(templates) * uint64_t(EstimateSubEmitterEvents(dt, fixedStep));
        const int capacity = int(std::min<uint64_t>(kMaxPendingSubEmissions, wanted));
        state.pendingSubEmissions = new PendingSubEmission[size_t(capacity)];
        state.pendingSubEmissionCapacity = capacity;
        state.pendingSubEmissionCount = 0;
    }
    m_ProceduralInFrame = IsProcedural();
    // The planes and wind zones gathered here are released in EndUpdate.
    if (m_CollisionModule->GetEnabled())
        m_CollisionModule->PreparePlanes(settings, state);
    if (m_ExternalForcesModule->GetEnabled())
        ExternalForcesModule::PrepareWindZones(state);
}

// Gives each listed system its number of rays for the frame. Quality 0 or below gets one ray per
// particle; the others divide the budget of the quality settings. A system that needs no rays this
// frame gets 0 and so lands in the group that is not waited for in BeginUpdateAll.
void ParticleSystem::AssignRaycastBudgets()
{
    const size_t count = ListedCount();
    int sharers = 0;
    for (size_t i = 0; i < count; ++i)
    {
        ParticleSystem& system = *ListedSystem(i);
        const CollisionModule& collision = *system.m_CollisionModule;
        // A change of quality restarts the countdown, so a system that switches to the skipping
        // quality first goes without rays.
        if (collision.quality != system.m_LastCollisionQuality)
        {
            const int32_t period = collision.quality == kSkippingQuality ? kRaycastSkipPeriod : 0;
            system.m_RaycastSkipPeriod = period;
            system.m_RaycastSkipCountdown = period;
            system.m_LastCollisionQuality = collision.quality;
        }
        system.m_JobRaycastBudget = 0;
        const bool needsRays = IsGameObjectActive(system) && collision.GetEnabled() &&
                               collision.type == kWorldCollision && system.m_RaycastSkipCountdown == 0;
        if (!needsRays)
            continue;
        const int32_t particles = int32_t(std::min<size_t>(system.GetParticleCount(), INT32_MAX));
        // A quality below 0 counts as 0.
        if (collision.quality <= 0)
            system.m_JobRaycastBudget = particles;
        else
            ++sharers;
    }

    if (sharers > 0)
    {
        const QualitySettings* quality = GetQualitySettings();
        int32_t budget = quality != nullptr && quality->GetQualitySettingsCount() > 0
                             ? quality->GetCurrent().particleRaycastBudget
                             : 0;
        // With a budget of 100 and sharers of 10, 50 and 80 particles, the share is 33 and the
        // first pass gives 10, 33 and 33. The 24 left over raise the second to 50 and the third to
        // 40.
        const int32_t share = std::max(0, budget / sharers);
        // Must select the same systems as the count above, or the share would not fit the number
        // of takers.
        auto isSharer = [](const ParticleSystem& system) {
            const CollisionModule& collision = *system.m_CollisionModule;
            return IsGameObjectActive(system) && collision.GetEnabled() && collision.type == kWorldCollision &&
                   system.m_RaycastSkipCountdown == 0 && collision.quality > 0;
        };
        for (size_t i = 0; i < count; ++i)
        {
            ParticleSystem& system = *ListedSystem(i);
            if (!isSharer(system))
                continue;
            const int32_t particles = int32_t(std::min<size_t>(system.GetParticleCount(), INT32_MAX));
            system.m_JobRaycastBudget = std::min(share, particles);
            budget = std::max(0, budget - system.m_JobRaycastBudget);
        }
        // What is left goes to the sharers in list order.
        for (size_t i = 0; i < count && budget > 0; ++i)
        {
            ParticleSystem& system = *ListedSystem(i);
            if (!isSharer(system))
                continue;
            const int32_t particles = int32_t(std::min<size_t>(system.GetParticleCount(), INT32_MAX));
            // Never negative, as the first pass gave no system more rays than it has particles.
            const int32_t more = std::min(particles - system.m_JobRaycastBudget, budget);
            system.m_JobRaycastBudget += more;
            budget -= more;
        }
    }

    for (size_t i = 0; i < count; ++i)
    {
        ParticleSystem& system = *ListedSystem(i);
        // Runs after both passes have read the countdown. A period of 4 counts 4, 3, 2, 1, 0 and
        // casts at 0, one frame in five; a period of 0 casts each frame.
        if (system.m_RaycastSkipCountdown == 0)
            system.m_RaycastSkipCountdown = system.m_RaycastSkipPeriod;
        else
            --system.m_RaycastSkipCountdown;
    }
}

// Waits for the jobs still running and finishes the systems. Further calls in the same frame
// return at once, because the pending flag is cleared.
void ParticleSystem::SyncJobs()
{
    if (!JobsPending())
        return;
    // The stored scheduler is used only while it is still the current one, so a pointer to a
    // replaced scheduler is not followed.
    if (s_RunningGroup >= 0 && s_RunningScheduler != nullptr && s_RunningScheduler == GetJobScheduler())
        s_RunningScheduler->WaitGroup(s_RunningGroup);
    // Cleared before the systems are finished, so a nested call made during EndUpdate returns
    // immediately.
    s_RunningGroup = -1;
    s_RunningScheduler = nullptr;
    JobsPending() = false;
    if (!(FrameDelta() >= kMinFrameDelta))
        return;
    // By index: finishing a system can put its children in the list, and they are finished in this walk.
    for (size_t i = 0; ParticleSystem* system = ListedSystem(i); ++i)
        system->EndUpdate();
}

// The order matters: the flush reads records that FreeSubEmitterTemplates deletes, and the bounds
// come last so that they take in the particles just appended.
void ParticleSystem::EndUpdate()
{
    ParticleSystemRuntimeState& state = *m_State;
    if (state.pendingSubEmissionCount > 0)
        FlushPendingSubEmissions();
    FreeSubEmitterTemplates();
    // Triggers outside the frame's jobs go straight to the children again.
    state.threaded = 0;
    CollisionModule::ReleasePlanes(state);
    ExternalForcesModule::ReleaseWindZones(state);
    AppendSecondaryParticles(m_Particles);
    UpdateParticleRendererBounds(*this);
}

// Finishes the jobs, sends the collision messages, then prunes. Pruning comes after the flush in
// SyncJobs, so a child that has just received particles stays listed.
void ParticleSystem::EndUpdateAll()
{
    SyncJobs();
    // By id: a script that hears a collision may destroy systems and change the list.
    std::vector<int> messaging;
    for (size_t i = 0; ParticleSystem* system = ListedSystem(i); ++i)
    {
        if (system->m_CollisionModule->collisionMessages && IsGameObjectActive(*system))
            messaging.push_back(system->GetInstanceID());
    }
    for (int id : messaging)
    {
        // The cast gives null when the lookup finds nothing or an object of another type, and that
        // id is passed over.
        if (ParticleSystem* system = dynamic_cast<ParticleSystem*>(Object::FindLoadedObject(id)))
            system->SendCollisionMessages();
    }
    for (size_t i = 0; ParticleSystem* system = ListedSystem(i);)
    {
        const ParticleSystemRuntimeState& state = *system->m_State;
        // A system that may still emit stays listed even when it has no particles at the moment.
        if (state.playing && state.stopEmitting && system->GetParticleCount() == 0)
        {
            system->m_State->playing = 0;
            // The entry that moves into the slot is examined next.
            system->RemoveFromUpdateList();
            continue;
        }
        ++i;
    }
}
