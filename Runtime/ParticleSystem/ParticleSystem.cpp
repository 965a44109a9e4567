/*
 * Handles a particle system's life cycle on the main thread: construction, load, play, stop, clear
 * and teardown, plus the setters scripts reach. A process-wide list holds the systems that need
 * simulating, and each system stores its own slot in it, so joining and leaving take constant
 * time. Loading validates the settings, takes the matrices and may call Play, which restarts the
 * clock if the system was stopped and then joins the list or culls itself. Stop merely raises
 * flags; Clear empties the buffers and, once emission is stopped, also ends playing and leaves the
 * list. Teardown and deactivation wait for the simulation jobs before they touch anything a job
 * may use.
 */
#include "Runtime/ParticleSystem/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/StringUtilities.h"

NERRA_IMPLEMENT_OBJECT_TRANSFERS(ParticleSystem, "ParticleSystem")

namespace
{
    const float kMinLength = 0.1f;
    const float kMaxLength = 100000.0f;
    // Awake modes after which a playOnAwake system does not start.
    const int kAwakeNoPlay = 16;
    const size_t kInitialUpdateListCapacity = 32;

    // The systems that have something to simulate: playing, or with particles alive.
    struct ParticleUpdateList
    {
        // For each index i, systems[i]->m_UpdateListIndex equals i. Order carries no meaning,
        // since a removal moves the last entry into the gap.
        dynamic_array<ParticleSystem*> systems;
        bool jobsPending = false;
    };

    ParticleUpdateList& GetParticleUpdateList()
    {
        // Lives for the process: systems may leave it while statics are torn down.
        static ParticleUpdateList* list = new ParticleUpdateList();
        return *list;
    }

    uint8_t ColorChannelByte(float value)
    {
        // NaN counts as 0.
        const float clamped = value > 0.0f ? std::min(value, 1.0f) : 0.0f;
        // Adding 0.5 before truncation rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1.0
        // gives 255.5, which truncates to 255 and still fits the byte.
        return uint8_t(clamped * 255.0f + 0.5f);
    }
}

ParticleSystem::ParticleSystem(MemoryLabel label)
    : Nerra::Component(label)
    , m_MainSettings(new ParticleSystemMainSettings())
    , m_State(new ParticleSystemRuntimeState())
    , m_SizeModule(new SizeModule())
    , m_RotationModule(new RotationModule())
    , m_ColorModule(new ColorModule())
    , m_UVModule(new UVModule())
    , m_VelocityModule(new VelocityModule())
    , m_ForceModule(new ForceModule())
    , m_ExternalForcesModule(new ExternalForcesModule())
    , m_ClampVelocityModule(new ClampVelocityModule())
    , m_SizeBySpeedModule(new SizeBySpeedModule())
    , m_RotationBySpeedModule(new RotationBySpeedModule())
    , m_ColorBySpeedModule(new ColorBySpeedModule())
    , m_CollisionModule(new CollisionModule())
    , m_SubModule(new SubModule())
{
}

ParticleSystem::~ParticleSystem()
{
    // No job may still be simulating this system.
    SyncJobs();
    // The list holds raw pointers, so a system must leave it before its memory goes. The releases
    // below still need m_State, which lives until the members are destroyed after this body.
    RemoveFromUpdateList();
    FreeSubEmitterTemplates();
    ExternalForcesModule::ReleaseWindZones(*m_State);
    CollisionModule::ReleasePlanes(*m_State);
}

void ParticleSystem::InitializeClass()
{
    // Set before the registry test, so the hook is installed even when there is no message
    // registry to register with.
    SetRenderJobsSync(&ParticleSystem::SyncJobs);
    if (!HasMessageRegistry())
        return;
    RegisterMessageHandler(kClassID, Messages::kOnDidModifyMeshDelete,
        &MemberMessageHandler<ParticleSystem, &ParticleSystem::OnDidModifyMeshDelete>, 0);
    RegisterMessageHandler(kClassID, Messages::kOnDidModifyMesh,
        &MemberMessageHandler<ParticleSystem, &ParticleSystem::OnDidModifyMesh>, 0);
}

void ParticleSystem::CleanupClass()
{
    SetRenderJobsSync(nullptr);
}

void ParticleSystem::OnDidModifyMeshDelete(MessageData&)
{
    m_ShapeModule.OnMeshDeleted();
}

void ParticleSystem::OnDidModifyMesh(MessageData&)
{
    m_ShapeModule.OnMeshModified();
}

void ParticleSystem::ValidateAfterTransfer()
{
    ParticleSystemMainSettings& settings = *m_MainSettings;
    // NaN lengths take the shortest cycle.
    settings.lengthInSec = settings.lengthInSec > kMinLength ? std::min(settings.lengthInSec, kMaxLength) : kMinLength;
    // The argument order matters: std::max returns its first argument when the comparison is
    // false, so a NaN delay or speed becomes 0.
    settings.startDelay = std::max(0.0f, settings.startDelay);
    settings.speed = std::max(0.0f, settings.speed);
    m_InitialModule.Validate();
    m_ShapeModule.Validate();
    m_EmissionModule.Validate();
    m_UVModule->Validate();
    m_ClampVelocityModule->Validate();
    m_SizeBySpeedModule->Validate();
    m_RotationBySpeedModule->Validate();
    m_ColorBySpeedModule->Validate();
    m_CollisionModule->Validate();
}

// The closed form creates a particle directly at its age instead of stepping it there, so whatever
// depends on the path taken rules it out. Transfer stores the answer in supportsProcedural when
// reading; changes by script are tracked apart, through proceduralInvalid.
bool ParticleSystem::ComputeSupportsProcedural() const
{
    if (!m_MainSettings->moveWithTransform)
        return false;
    if (m_InitialModule.startLifetime.minMaxState != kMMCScalar && m_InitialModule.startLifetime.minMaxState != kMMCCurve)
        return false;
    if (m_EmissionModule.type != EmissionModule::kTime)
        return false;
    if (m_ExternalForcesModule->GetEnabled() || m_ClampVelocityModule->GetEnabled() ||
        m_RotationBySpeedModule->GetEnabled() || m_CollisionModule->GetEnabled() || m_SubModule->GetEnabled())
        return false;
    if (m_RotationModule->GetEnabled() && !m_RotationModule->curve.SupportsSegmentedPolynomial())
        return false;
    if (m_VelocityModule->GetEnabled())
    {
        const VelocityModule& v = *m_VelocityModule;
        if (!v.x.SupportsSegmentedPolynomial() || !v.y.SupportsSegmentedPolynomial() || !v.z.SupportsSegmentedPolynomial())
            return false;
    }
    // A force redrawn every frame has no fixed curve to integrate, so randomizePerFrame excludes
    // the system even if all three axes are polynomial.
    if (m_ForceModule->GetEnabled())
    {
        const ForceModule& f = *m_ForceModule;
        if (!f.x.SupportsSegmentedPolynomial() || !f.y.SupportsSegmentedPolynomial() ||
            !f.z.SupportsSegmentedPolynomial() || f.randomizePerFrame)
            return false;
    }
    return true;
}

void ParticleSystem::GetNumTiles(int& tilesX, int& tilesY) const
{
    tilesX = 1;
    tilesY = 1;
    if (m_UVModule->GetEnabled())
        m_UVModule->GetNumTiles(tilesX, tilesY);
}

bool ParticleSystem::HasActiveGameObject() const
{
    const Nerra::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}

// Without a game object or transform the previous matrices stay in place; they start as identity.
void ParticleSystem::TakeMatricesFromTransform()
{
    ParticleSystemRuntimeState& state = *m_State;
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().GetTransformPtr() : nullptr;
    if (transform == nullptr)
        return;
    transform->GetLocalToWorldMatrixNoScale(state.localToWorld);
    state.localToWorld.InvertAffine(state.worldToLocal);
}

void ParticleSystem::AwakeAfterLoad(int awakeMode)
{
    Nerra::Component::AwakeAfterLoad(awakeMode);
    m_InitialModule.ResetSeed(*m_MainSettings);
    m_ShapeModule.AwakeAfterLoad(*this, *m_MainSettings);
    // Mode 0 and inactive objects stop here, with the seed and shape refreshed but the playback
    // state untouched.
    if (awakeMode == 0 || !HasActiveGameObject())
        return;
    ParticleSystemRuntimeState& state = *m_State;
    // Taken before Play, which may prewarm at once and should find the current transform.
    TakeMatricesFromTransform();
    state.maxScriptParticleSize = 0.0f;
    state.proceduralInvalid = 0;
    if (IsWorldPlaying() && m_MainSettings->playOnAwake && awakeMode != kAwakeNoPlay)
        Play(true);
    // Also covers a system that was already playing or still has particles, whether or not Play
    // ran. Joining twice is harmless, because a listed system is skipped.
    if (m_Particles.GetParticleCount() != 0 || state.playing)
        AddToUpdateList();
}

void ParticleSystem::ResetToContextDefaults()
{
    Nerra::Component::ResetToContextDefaults();
    Nerra::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || gameObject->GetComponentDerived(ClassID::ParticleSystemRenderer) != nullptr)
        return;
    std::string error;
    Nerra::Component* added = AddComponentChecked(*gameObject, ClassID::ParticleSystemRenderer, nullptr, &error);
    if (added == nullptr)
    {
        ReportMessage(FormatString("%s", error.c_str()).c_str(), 0, "", __LINE__, kLog, GetInstanceID(), 0);
        return;
    }
    // The cast relies on the component having been requested by the renderer's class ID just
    // above.
    Renderer* renderer = static_cast<Renderer*>(added);
    if (renderer->GetMaterialCount() > 0)
        renderer->SetMaterial(PPtr<Nerra::Material>(), 0);
}

void ParticleSystem::Deactivate(Nerra::DeactivateReason reason)
{
    Nerra::Component::Deactivate(reason);
    SyncJobs();
    // Both flags go up before Clear, which ends playing and leaves the list only when stopEmitting
    // is set.
    m_State->stopped = 1;
    m_State->stopEmitting = 1;
    Clear(false);
    RemoveFromUpdateList();
}

void ParticleSystem::Play(bool allowPrewarm)
{
    if (!HasActiveGameObject())
        return;
    ParticleSystemRuntimeState& state = *m_State;
    // A sub-emitter is fed by its parent, so it is just marked as playing: no clock reset, no
    // prewarm and no entry in the update list.
    if (state.isSubEmitter)
    {
        if (!state.playing)
        {
            state.playing = 1;
            state.stopped = 1;
        }
        return;
    }
    state.stopEmitting = 0;
    state.playing = 1;
    // Tells a restart from a resume: a system that was not stopped keeps its time, loop count and
    // emission phase.
    if (state.stopped)
    {
        const ParticleSystemMainSettings& settings = *m_MainSettings;
        if (settings.prewarm)
        {
            if (allowPrewarm && settings.looping)
            {
                Simulate(0.0f, true);
                // The prewarm leaves the system paused: it plays from there.
                state.stopEmitting = 0;
                state.playing = 1;
            }
        }
        else
        {
            state.delayRemaining = settings.startDelay;
        }
        // Runs after the prewarm too, so the clock restarts at 0 while the prewarmed particles
        // stay.
        state.time = 0.0f;
        state.loopCount = 0;
        state.accumulatedTime = 0.0f;
        state.emissionInterval = 0.0f;
        state.emissionAccumulator = 0.0f;
        state.proceduralInvalid = 0;
    }
    // An invisible system that can be caught up in closed form need not be stepped each frame; any
    // other must be listed even while culled.
    if (state.culled && IsProcedural())
        Cull();
    else
        AddToUpdateList();
}

// Particles already alive are kept and the system stays listed, so they can live out their time.
void ParticleSystem::Stop()
{
    m_State->stopped = 1;
    m_State->stopEmitting = 1;
}

void ParticleSystem::Clear(bool finishUpdate)
{
    m_Particles.Resize(0);
    m_SecondaryParticles.Resize(0);
    m_State->pendingEmissions.clear();
    // While emission is still on, the system keeps playing and remains listed, so clearing just
    // drops the current particles.
    if (m_State->stopEmitting)
    {
        m_State->playing = 0;
        RemoveFromUpdateList();
    }
    if (finishUpdate)
    {
        UpdateBounds(m_Particles);
        EndUpdate();
    }
}

bool ParticleSystem::IsAlive() const
{
    return m_State->playing || !m_State->stopped || m_Particles.GetParticleCount() != 0;
}

// Changing emission marks the closed form invalid, as do the rate and lifetime setters; Play lifts
// the mark when it restarts a stopped system.
void ParticleSystem::SetEnableEmission(bool enabled)
{
    m_State->proceduralInvalid = 1;
    m_EmissionModule.SetEnabled(enabled);
}

void ParticleSystem::SetEmissionRate(float rate)
{
    m_State->proceduralInvalid = 1;
    m_EmissionModule.rate.scalar = rate;
    m_EmissionModule.rate.BuildPolynomials();
}

void ParticleSystem::SetStartSize(float size)
{
    m_InitialModule.startSize.scalar = size;
    m_InitialModule.startSize.BuildPolynomials();
}

void ParticleSystem::SetStartLifetime(float lifetime)
{
    m_State->proceduralInvalid = 1;
    m_InitialModule.startLifetime.scalar = lifetime;
    m_InitialModule.startLifetime.BuildPolynomials();
}

void ParticleSystem::SetStartColor(const ColorRGBAf& color)
{
    m_InitialModule.startColor.maxColor =
        ColorRGBA32(ColorChannelByte(color.r), ColorChannelByte(color.g), ColorChannelByte(color.b), ColorChannelByte(color.a));
}

void ParticleSystem::AddToUpdateList()
{
    if (m_UpdateListIndex >= 0)
        return;
    dynamic_array<ParticleSystem*>& systems = GetParticleUpdateList().systems;
    // Capacity grows 32, 64, 128 and so on, so repeated additions seldom reallocate.
    if (systems.size() == systems.capacity())
        systems.reserve(std::max(kInitialUpdateListCapacity, systems.capacity() * 2));
    m_UpdateListIndex = int32_t(systems.size());
    systems.push_back(this);
}

void ParticleSystem::RemoveFromUpdateList()
{
    if (m_UpdateListIndex < 0)
        return;
    dynamic_array<ParticleSystem*>& systems = GetParticleUpdateList().systems;
    const size_t index = size_t(m_UpdateListIndex);
    ParticleSystem* last = systems.back();
    // With A, B, C listed, removing A puts C in slot 0 with index 0 and leaves C, B. When this
    // system is itself the last entry it is written over itself, which is why its index is set to
    // -1 at the very end.
    systems[index] = last;
    last->m_UpdateListIndex = int32_t(index);
    systems.pop_back();
    m_UpdateListIndex = -1;
}

// The pointer is good until the list next changes: an addition may reallocate the array, and a
// removal reorders it.
ParticleSystem* const* ParticleSystem::GetUpdateList(size_t& count)
{
    dynamic_array<ParticleSystem*>& systems = GetParticleUpdateList().systems;
    count = systems.size();
    return systems.data();
}

bool& ParticleSystem::JobsPending()
{
    return GetParticleUpdateList().jobsPending;
}
