#pragma once
// The particle system component: its main settings and runtime state, two particle buffers, the sixteen
// modules with their stored form, the list of systems that have something to simulate, and the
// operations scripts, the renderer and the frame update call.

#include <cstdint>
#include <memory>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Math/Color.h"
#include "Runtime/ParticleSystem/EmissionModule.h"
#include "Runtime/ParticleSystem/InitialModule.h"
#include "Runtime/ParticleSystem/ParticleBuffer.h"
#include "Runtime/ParticleSystem/ParticleRenderData.h"
#include "Runtime/ParticleSystem/ParticleSystemCommon.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ShapeModule.h"
#include "Runtime/ParticleSystem/SubEmitters.h"

struct MessageData;
struct ParticleSystemParticle;

class ParticleSystem : public Nerra::Component
{
public:
    static constexpr int kClassID = ClassID::ParticleSystem;

    explicit ParticleSystem(MemoryLabel label);
    ~ParticleSystem() override;

    int GetClassID() const override { return kClassID; }
    void AwakeAfterLoad(int awakeMode) override;
    // Adds the renderer when the game object has none.
    void ResetToContextDefaults() override;
    void Deactivate(Nerra::DeactivateReason reason) override;

    // The two mesh messages, forwarded to the shape module.
    static void InitializeClass();
    static void CleanupClass();
    void OnDidModifyMeshDelete(MessageData& data);
    void OnDidModifyMesh(MessageData& data);

    // The frame's two halves, called by the player loop: every listed system prepared here and simulated on
    // a worker job; the jobs waited for and every system finished on the main thread, then pruned.
    static void BeginUpdateAll();
    static void EndUpdateAll();
    // Waits for the frame's jobs still running and finishes every listed system; nothing when none is
    // pending. Every script operation calls it first.
    static void SyncJobs();
    // Shares the quality level's collision ray-cast budget among the listed systems that collide.
    static void AssignRaycastBudgets();
    // Main-thread preparation of one system for a frame of dt seconds.
    void PreUpdate(float dt, bool fixedStep);
    // The job of one system (user data): its frame on the main buffer.
    static intptr_t UpdateJob(void* system);
    // Main-thread end of one system's frame: deferred sub-emissions, templates freed, secondary merged.
    void EndUpdate();
    // The collision events of the frame to this system's game object and each collider's, once per collider.
    void SendCollisionMessages();

    // Life cycle.
    void Play(bool allowPrewarm = true);
    void Stop();
    void Clear(bool finishUpdate = true);
    bool IsAlive() const;
    bool IsPlaying() const { return m_State->playing != 0; }
    bool IsStopped() const { return m_State->playing == 0 && m_State->stopped != 0; }

    // The settings scripts reach.
    void SetPlaybackSpeed(float speed) { m_MainSettings->speed = speed; }
    float GetPlaybackSpeed() const { return m_MainSettings->speed; }
    void SetEnableEmission(bool enabled);
    bool GetEnableEmission() const { return m_EmissionModule.GetEnabled(); }
    float GetEmissionRate() const { return m_EmissionModule.rate.scalar; }
    void SetEmissionRate(float rate);
    float GetStartSpeed() const { return m_InitialModule.startSpeed.scalar; }
    float GetStartSize() const { return m_InitialModule.startSize.scalar; }
    void SetStartSize(float size);
    float GetStartLifetime() const { return m_InitialModule.startLifetime.scalar; }
    void SetStartLifetime(float lifetime);
    // Each channel clamped to 0..1, times 255, plus 0.5, truncated.
    void SetStartColor(const ColorRGBAf& color);

    // Particles made by scripts.
    // count new particles now, from the transform, with the start settings; nothing for count <= 0.
    void Emit(int count);
    // One particle from a record; its lifetime is cut to its start lifetime, and none is added when that
    // leaves nothing.
    void EmitParticle(const ParticleSystemParticle& record);
    // The particles become records [0, n); those with a negative lifetime are killed.
    void SetParticles(const ParticleSystemParticle* records, size_t n);
    // Copies min(capacity, count) particles out; answers that number.
    size_t GetParticles(ParticleSystemParticle* records, size_t capacity);
    // Playing and in the update list while the game object is active, without emitting by itself.
    void KeepPlayingForEmitted();

    // The simulation of one frame of dt seconds on buffer; fixedStep takes the time manager's fixed step.
    // procedural records the emissions and makes the particles in closed form at the end.
    void Update(ParticleBuffer& buffer, float dt, bool fixedStep, bool procedural = false);
    // Equal steps of at most 0.03 s of scaled time.
    static float GetStepSize(bool fixedStep, float dt);
    // The time manager's fixed step and current time; a new manager's 0.02 s and 0 without one.
    static float GetFixedDeltaTime();
    static double GetCurrentTime();
    // The time playing systems' particles stand at: the current time once this frame's update has run,
    // before it the frame's delta earlier (the update still advances them by that delta).
    static double GetAdvancedTime();
    // The box of the particles grown by their largest size; a box of no size at the origin without any.
    void UpdateBounds(const ParticleBuffer& buffer);
    // The death sub-emitters fire at the particle, then the last particle moves into slot index.
    void KillParticle(ParticleBuffer& buffer, size_t index);

    // Sub-emitters. The frame's copies of the children's emission settings, each child marked as fed by
    // this system; answers how many.
    int BuildSubEmitterTemplates();
    void FreeSubEmitterTemplates();
    // At least the sub-emitter events a frame of dt can produce; sizes the pending buffer of a job.
    uint32_t EstimateSubEmitterEvents(float dt, bool fixedStep);
    // A child's particles at particle index of buffer: recorded when the parent runs as a job (dropped
    // when the record buffer is full), else emitted into the child's secondary buffer at once.
    static void TriggerSubEmitter(EmissionState emission, const SubEmitterTemplate& subEmitter,
        const ParticleSystemMainSettings& settings, ParticleSystemRuntimeState& state, const ParticleBuffer& buffer,
        int kind, int templateIndex, size_t index, float fromTime, float step, float duration);
    // The record's particles in the child, oriented along the record's velocity.
    static void EmitSubEmitterParticles(ParticleSystem& child, const PendingSubEmission& record, bool intoSecondary);
    // The recorded emissions into the children that still exist.
    void FlushPendingSubEmissions();
    // Simulation by time on the main thread, in fixed steps, leaving the system paused and out of the update
    // list. With restart it starts over and simulates only the window whose particles can still live.
    void Simulate(float t, bool restart);
    // The window of a simulation by time t: its length, the system time and emission phase it starts
    // from; false when the system would be dead or the window is beyond float precision (logged).
    bool ComputePrewarmTime(float& outLength, float t);
    // The longest chain of start lifetimes through the sub-emitters, from accumulated; a system met again
    // on the chain is skipped.
    float GetMaxSubEmitterLifetime(float accumulated) const;
    // Closed-form mode: an emission of a step recorded, cut to the particle cap; the recorded emissions made
    // into particles at their ages.
    void AddPendingEmission(float time, float step, uint32_t rateCount, uint32_t count);
    void ApplyPendingEmissions(ParticleBuffer& buffer);
    // The box the particles of a closed-form system can reach over a life, from the settings alone.
    void EstimateProceduralBounds(Vector3f& outMin, Vector3f& outMax) const;
    // Whether the closed-form simulation may run this system: not with a stretched renderer, not after
    // scripts changed its particles or emission.
    bool IsProcedural() const;
    // Culling of invisible systems: out of the update list and emptied, caught up in closed form when seen.
    void Cull();
    void RendererBecameVisible();
    void RendererBecameInvisible();
    // The renderer's colour, size and texture-sheet frame for particles [from, to): the particles' own
    // colour and size, then the look modules'; the frames are zeroed while the sheet module is off.
    void UpdateModulesNonIncremental(const ParticleBuffer& buffer, ParticleRenderData& out, size_t from, size_t to) const;

    // Whether the stored modules allow the closed-form simulation.
    bool ComputeSupportsProcedural() const;
    // (1, 1), or the sheet's tiles when the texture-sheet module is on.
    void GetNumTiles(int& tilesX, int& tilesY) const;

    // Adds the system to the update list, or takes it out; both keep every listed system's index right.
    void AddToUpdateList();
    void RemoveFromUpdateList();
    int GetUpdateListIndex() const { return m_UpdateListIndex; }
    static ParticleSystem* const* GetUpdateList(size_t& count);
    static bool& JobsPending();

    ParticleSystemMainSettings& GetMainSettings() { return *m_MainSettings; }
    const ParticleSystemMainSettings& GetMainSettings() const { return *m_MainSettings; }
    ParticleSystemRuntimeState& GetState() { return *m_State; }
    const ParticleSystemRuntimeState& GetState() const { return *m_State; }
    ParticleBuffer& GetParticles() { return m_Particles; }
    const ParticleBuffer& GetParticles() const { return m_Particles; }
    ParticleBuffer& GetSecondaryParticles() { return m_SecondaryParticles; }
    size_t GetParticleCount() const { return m_Particles.GetParticleCount(); }

    InitialModule& GetInitialModule() { return m_InitialModule; }
    ShapeModule& GetShapeModule() { return m_ShapeModule; }
    EmissionModule& GetEmissionModule() { return m_EmissionModule; }
    SizeModule& GetSizeModule() { return *m_SizeModule; }
    RotationModule& GetRotationModule() { return *m_RotationModule; }
    ColorModule& GetColorModule() { return *m_ColorModule; }
    UVModule& GetUVModule() { return *m_UVModule; }
    VelocityModule& GetVelocityModule() { return *m_VelocityModule; }
    ForceModule& GetForceModule() { return *m_ForceModule; }
    ExternalForcesModule& GetExternalForcesModule() { return *m_ExternalForcesModule; }
    ClampVelocityModule& GetClampVelocityModule() { return *m_ClampVelocityModule; }
    SizeBySpeedModule& GetSizeBySpeedModule() { return *m_SizeBySpeedModule; }
    RotationBySpeedModule& GetRotationBySpeedModule() { return *m_RotationBySpeedModule; }
    ColorBySpeedModule& GetColorBySpeedModule() { return *m_ColorBySpeedModule; }
    CollisionModule& GetCollisionModule() { return *m_CollisionModule; }
    SubModule& GetSubModule() { return *m_SubModule; }

    float GetJobDeltaTime() const { return m_JobDeltaTime; }
    int32_t GetJobRaycastBudget() const { return m_JobRaycastBudget; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    void StepLoop(ParticleBuffer& buffer, size_t fromIndex, float step, bool procedural);
    float GetMaxSubEmitterLifetime(float accumulated, const ParticleSystem** chain, int depth) const;
    void AdvanceTime(float step);
    void UpdateParticles(ParticleBuffer& buffer, size_t fromIndex, float step);
    void UpdateModulesIncremental(ParticleBuffer& buffer, size_t from, size_t to, float step);
    void Integrate(ParticleBuffer& buffer, size_t fromIndex, float step);
    void EmitInStep(ParticleBuffer& buffer, float time, float step, uint32_t rateCount, uint32_t count,
        uint32_t stepsRemaining);
    // The most particles emission may give: the cap, and what the store could hold once it failed to grow.
    size_t GetEmissionCap() const;
    // Grows the buffer to `wanted` particles (never shrinks it); when the memory cannot be had, to as many
    // as it can hold, which becomes the store's limit (logged once per system). Answers the new count.
    size_t GrowForEmission(ParticleBuffer& buffer, size_t wanted);
    void StartParticles(ParticleBuffer& buffer, EmissionState emission, const Vector3f& emitterVelocity,
        const Matrix4x4f& matrix, size_t first, float step, float time, uint32_t rateCount, uint32_t stepsRemaining);
    // The secondary buffer appended to buffer and emptied.
    void AppendSecondaryParticles(ParticleBuffer& buffer);
    uint32_t CountEmission(uint32_t& rateCount, float from, float to, float dt);

    // The clamps and module validations that follow every transfer.
    void ValidateAfterTransfer();
    // localToWorld without scale from the transform, and its affine inverse.
    void TakeMatricesFromTransform();
    bool HasActiveGameObject() const;

    ParticleBuffer m_Particles;
    ParticleBuffer m_SecondaryParticles;
    std::unique_ptr<ParticleSystemMainSettings> m_MainSettings;
    std::unique_ptr<ParticleSystemRuntimeState> m_State;
    InitialModule m_InitialModule;
    ShapeModule m_ShapeModule;
    EmissionModule m_EmissionModule;
    std::unique_ptr<SizeModule> m_SizeModule;
    std::unique_ptr<RotationModule> m_RotationModule;
    std::unique_ptr<ColorModule> m_ColorModule;
    std::unique_ptr<UVModule> m_UVModule;
    std::unique_ptr<VelocityModule> m_VelocityModule;
    std::unique_ptr<ForceModule> m_ForceModule;
    std::unique_ptr<ExternalForcesModule> m_ExternalForcesModule;
    std::unique_ptr<ClampVelocityModule> m_ClampVelocityModule;
    std::unique_ptr<SizeBySpeedModule> m_SizeBySpeedModule;
    std::unique_ptr<RotationBySpeedModule> m_RotationBySpeedModule;
    std::unique_ptr<ColorBySpeedModule> m_ColorBySpeedModule;
    std::unique_ptr<CollisionModule> m_CollisionModule;
    std::unique_ptr<SubModule> m_SubModule;
    float m_JobDeltaTime = 1.0f;
    int32_t m_LastCollisionQuality = 0;
    int32_t m_RaycastSkipPeriod = 0;
    int32_t m_RaycastSkipCountdown = 0;
    int32_t m_JobRaycastBudget = 0;
    int32_t m_UpdateListIndex = -1;
    // IsProcedural as the frame's preparation found it: a job must not look at the game object's components.
    bool m_ProceduralInFrame = false;
};

template<class TransferFunction>
void ParticleSystem::Transfer(TransferFunction& transfer)
{
    Nerra::Component::Transfer(transfer);
    ParticleSystemMainSettings& settings = *m_MainSettings;
    transfer.Transfer(settings.lengthInSec, "lengthInSec");
    transfer.Transfer(settings.startDelay, "startDelay");
    transfer.Transfer(settings.speed, "speed");
    transfer.Transfer(settings.randomSeed, "randomSeed");
    transfer.Transfer(settings.looping, "looping");
    transfer.Transfer(settings.prewarm, "prewarm");
    transfer.Transfer(settings.playOnAwake, "playOnAwake");
    transfer.Transfer(settings.moveWithTransform, "moveWithTransform");
    transfer.Align();
    transfer.Transfer(m_InitialModule, "InitialModule");
    transfer.Transfer(m_ShapeModule, "ShapeModule");
    transfer.Transfer(m_EmissionModule, "EmissionModule");
    transfer.Transfer(*m_SizeModule, "SizeModule");
    transfer.Transfer(*m_RotationModule, "RotationModule");
    transfer.Transfer(*m_ColorModule, "ColorModule");
    transfer.Transfer(*m_UVModule, "UVModule");
    transfer.Transfer(*m_VelocityModule, "VelocityModule");
    transfer.Transfer(*m_ForceModule, "ForceModule");
    transfer.Transfer(*m_ExternalForcesModule, "ExternalForcesModule");
    transfer.Transfer(*m_ClampVelocityModule, "ClampVelocityModule");
    transfer.Transfer(*m_SizeBySpeedModule, "SizeBySpeedModule");
    transfer.Transfer(*m_RotationBySpeedModule, "RotationBySpeedModule");
    transfer.Transfer(*m_ColorBySpeedModule, "ColorBySpeedModule");
    transfer.Transfer(*m_CollisionModule, "CollisionModule");
    transfer.Transfer(*m_SubModule, "SubModule");
    ValidateAfterTransfer();
    if constexpr (TransferFunction::IsReading())
        m_State->supportsProcedural = ComputeSupportsProcedural() ? 1 : 0;
}
