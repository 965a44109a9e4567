#pragma once
// The component that plays sound from a game object: one clip with its playback settings on a main kit
// channel, further one-shot channels of any clip on top, all routed through a dry and a wet channel group of
// its own under one of the manager's four groups, following the manager's global pause and scheduled starts.
//
// Channel stealing happens in the kit's playSound, when the new channel still has the kit's default priority
// (128): the source's Priority is applied afterwards, by ApplySettings. Main thread only.

#include <cstdint>
#include <vector>

#include "Kits/SoundKit/SoundKit.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSpatial.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Vector3.h"

class AudioClip;
struct MessageData;

// The base of sources and listeners; it adds nothing to Behaviour.
class AudioBehaviour : public Behaviour
{
public:
    static constexpr int kClassID = ClassID::AudioBehaviour;
    explicit AudioBehaviour(MemoryLabel label) : Behaviour(label) {}
    int GetClassID() const override { return kClassID; }
    NERRA_DECLARE_OBJECT_TRANSFERS
};

class AudioSource : public AudioBehaviour, public AudioManagedSource
{
public:
    static constexpr int kClassID = ClassID::AudioSource;

    enum RolloffMode
    {
        kRolloffLogarithmic = 0,
        kRolloffLinear = 1,
        kRolloffCustom = 2,
    };

    // A channel played on top of the main one; its channel's user data is the entry's address with bit 0 set.
    struct OneShot
    {
        FMOD::Channel channel;
        PPtr<AudioClip> clip;
        float volumeScale = 1.0f;
        AudioSource* source = nullptr;
    };

    explicit AudioSource(MemoryLabel label);
    ~AudioSource() override;

    int GetClassID() const override { return kClassID; }
    void AwakeAfterLoad(int awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(Nerra::DeactivateReason reason) override;
    void Update() override;
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    static void InitializeClass();
    static void CleanupClass() {}

    void Play(double time = 0);
    void Stop(bool stopOneShots);
    void Pause();
    bool IsPlaying() const;
    void PlayOneShot(AudioClip& clip, float volumeScale);

    void SetClip(AudioClip* clip);
    AudioClip* GetClip() const;
    float GetTime() const;
    void SetTime(float seconds);

    void SetVolume(float volume);
    float GetVolume() const { return m_Volume; }
    void SetPitch(float pitch);
    float GetPitch() const { return m_Pitch; }
    void SetPriority(int priority);
    int GetPriority() const { return m_Priority; }
    void SetMinDistance(float distance);
    float GetMinDistance() const { return m_MinDistance; }
    void SetMaxDistance(float distance);
    float GetMaxDistance() const { return m_MaxDistance; }
    void SetPan(float pan);
    float GetPan() const { return m_Pan; }
    void SetDopplerLevel(float level);
    float GetDopplerLevel() const { return m_DopplerLevel; }
    void SetLoop(bool loop);
    bool GetLoop() const { return m_Loop; }
    void SetMute(bool mute);
    bool GetMute() const { return m_Mute; }
    void SetConeInsideAngle(float angle);
    void SetConeOutsideAngle(float angle);
    void SetConeOutsideVolume(float volume);
    void SetPlayOnAwake(bool playOnAwake) { m_PlayOnAwake = playOnAwake; }
    bool GetPlayOnAwake() const { return m_PlayOnAwake; }
    void SetRolloffMode(int mode) { m_RolloffMode = mode; }
    int GetRolloffMode() const { return m_RolloffMode; }
    void SetBypassEffects(bool bypass) { m_BypassEffects = bypass; }
    void SetBypassListenerEffects(bool bypass) { m_BypassListenerEffects = bypass; }
    void SetBypassReverbZones(bool bypass) { m_BypassReverbZones = bypass; }
    void SetIgnoreListenerVolume(bool ignore) { m_IgnoreListenerVolume = ignore; }
    void SetIgnoreListenerPause(bool ignore) { m_IgnoreListenerPause = ignore; }
    bool GetIgnoreListenerPause() const { return m_IgnoreListenerPause; }

    void ApplySettings();
    void SetupGroups();
    void AttachFilters();
    // The DSPs of the object's effect and script filters, in component order; whether there are any.
    bool CollectFilterDSPs(std::vector<FMOD::DSP*>& list, bool create);
    void ReleaseGroups();
    void Cleanup();
    // A clip tells the source that `channel`, one of its channels, ended and is reused.
    void ChannelFinished(const FMOD::Channel& channel);
    void ShiftScheduledTimes(uint64_t samples);
    void PauseOneShots();
    void SyncOneShotPause() override;
    void UpdateChannels();
    // The channel's 3D refresh: position, velocity, cone, and against the first listener pan level and spread;
    // kErrInvalidHandle when the channel is gone.
    FMOD::Result Update3DAttributes(FMOD::Channel& channel);
    // The distance gain by the rolloff mode, in 0..1. Runs on the mixer thread: it reads the settings without
    // a lock and evaluates the curve with a cache of its own.
    float GetRolloffGain(float distance) const;
    // The kit's rolloff callback: the gain of the channel's source, 0 without one.
    static float RolloffCallback(FMOD::Channel* channel, float distance);
    // A single key's value, else the curve at t clamped into its key range.
    static float CurveValueAt(const AnimationCurve& curve, float t);

    // The source a channel of it carries in its user data; null for none.
    static AudioSource* GetAudioSourceFromChannel(FMOD::Channel& channel);

    const FMOD::Channel& GetMainChannel() const { return m_Channel; }
    const std::vector<OneShot*>& GetOneShots() const { return m_OneShots; }
    FMOD::ChannelGroup* GetDryGroup() const { return m_DryGroup; }
    FMOD::ChannelGroup* GetWetGroup() const { return m_WetGroup; }
    bool HasScheduledStart() const { return m_HasScheduledStart; }
    bool HasScheduledEnd() const { return m_HasScheduledEnd; }
    bool IsPausedMarked() const { return m_Paused; }
    bool IsInManagerList() const { return m_Node.IsInList(); }
    int GetVelocityUpdateMode();

    // The manager's scheduled-start processing: the output-clock sample to start at (0 at once).
    void SetScheduledStart(uint64_t sample) override;
    void PauseWithManager(AudioManager& manager) override;
    void ResumeWithManager(uint64_t pausedSamples) override;
    // The kit's restarts: channels and groups go with Cleanup, and come back as after a load.
    void ReleaseKitObjects() override { Cleanup(); }
    void KitRestarted() override { AwakeAfterLoad(0); }
    ListNode<AudioManagedSource>& GetManagerNode() { return m_Node; }
    ScheduledSource& GetScheduledNode() { return m_ScheduledNode; }

    void OnDidAddComponent(MessageData& data);

    AnimationCurve& GetRolloffCurve() { return m_RolloffCurve; }
    AnimationCurve& GetPanLevelCurve() { return m_PanLevelCurve; }
    AnimationCurve& GetSpreadCurve() { return m_SpreadCurve; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    bool IsActiveAndEnabled() const;
    bool ShouldBePaused() const;
    void ApplyDistances();
    void ForgetChannels();
    void DetachFiltersAndLeaveLists();
    // Detaches the script filter played as the signal and tells it no source plays it.
    void ReleaseOutputDSP();
    FMOD::ChannelGroup* TargetGroup() const;

    PPtr<AudioClip> m_AudioClip;
    bool m_PlayOnAwake;
    float m_Volume;
    float m_Pitch;
    bool m_Loop;
    bool m_Mute;
    int32_t m_Priority;
    float m_DopplerLevel;
    float m_MinDistance;
    float m_MaxDistance;
    float m_Pan;
    int32_t m_RolloffMode;
    bool m_BypassEffects;
    bool m_BypassListenerEffects;
    bool m_BypassReverbZones;
    AnimationCurve m_RolloffCurve;
    AnimationCurve m_PanLevelCurve;
    AnimationCurve m_SpreadCurve;

    float m_ConeInsideAngle;
    float m_ConeOutsideAngle;
    float m_ConeOutsideVolume;
    bool m_IgnoreListenerVolume;
    bool m_IgnoreListenerPause;
    FMOD::Channel m_Channel;
    std::vector<OneShot*> m_OneShots;
    FMOD::ChannelGroup* m_DryGroup;
    FMOD::ChannelGroup* m_WetGroup;
    FMOD::DSP* m_OutputDSP;
    bool m_HasScheduledStart;
    bool m_HasScheduledEnd;
    bool m_Paused;
    uint32_t m_SamplePosition;
    Vector3f m_LastPosition;
    VelocityUpdateMode m_VelocityUpdateMode;
    ListNode<AudioManagedSource> m_Node;
    ScheduledSource m_ScheduledNode;
};

template<class TransferFunction>
void AudioSource::Transfer(TransferFunction& transfer)
{
    AudioBehaviour::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_AudioClip, "m_audioClip");
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake");
        transfer.Align();
        transfer.Transfer(m_Volume, "m_Volume");
        transfer.Transfer(m_Pitch, "m_Pitch");
        transfer.Transfer(m_Loop, "Loop");
        transfer.Transfer(m_Mute, "Mute");
        transfer.Align();
        transfer.Transfer(m_Priority, "Priority");
        transfer.Transfer(m_DopplerLevel, "DopplerLevel");
        transfer.Transfer(m_MinDistance, "MinDistance");
        transfer.Transfer(m_MaxDistance, "MaxDistance");
        transfer.Transfer(m_Pan, "Pan2D");
        transfer.Transfer(m_RolloffMode, "rolloffMode");
        transfer.Transfer(m_BypassEffects, "BypassEffects");
        transfer.Transfer(m_BypassListenerEffects, "BypassListenerEffects");
        transfer.Transfer(m_BypassReverbZones, "BypassReverbZones");
        transfer.Align();
        transfer.Transfer(m_RolloffCurve, "rolloffCustomCurve");
        transfer.Transfer(m_PanLevelCurve, "panLevelCustomCurve");
        transfer.Transfer(m_SpreadCurve, "spreadCustomCurve");
    }
}
