#pragma once
// The audio global manager: owns the sound kit's system, starts and restarts it from the project's audio
// settings, builds the four channel groups every sound plays into, keeps the lists of live sources,
// listeners, reverb zones, script filters and scheduled starts, pauses all sound against the kit's output clock
// and runs the per-frame and fixed-step audio updates. It reaches what it holds only through the interfaces of
// AudioManagerClients.h. All of it runs on the main thread, except CreateSound, which a
// clip's PostLoadPrepare also calls on the loading thread (the kit takes calls from any thread); the last
// failure it may set is guarded.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Kits/SoundKit/SoundKit.h"
#include "Runtime/Audio/AudioManagerClients.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/LinkedList.h"

namespace Nerra { class GameObject; class WWW; }

// A source waiting in the scheduled-start list with its start value (0 now, S > 0 at S seconds of the
// pause-free audio clock, -D in D seconds).
struct ScheduledSource : ListNode<AudioManagedSource>
{
    explicit ScheduledSource(AudioManagedSource* source = nullptr) : ListNode<AudioManagedSource>(source) {}
    double time = 0;
};

class AudioManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = ClassID::AudioManager;

    // The groups a source plays into, by its two flags.
    enum Group
    {
        kGroupFXIgnoreVolume = 0,
        kGroupFXUseVolume,
        kGroupNoFXIgnoreVolume,
        kGroupNoFXUseVolume,
        kGroupCount
    };

    explicit AudioManager(MemoryLabel label);
    ~AudioManager() override;

    int GetClassID() const override { return kClassID; }
    void AwakeAfterLoad(int awakeMode) override;

    bool InitializeKit();
    bool InitializeOutput();
    void ShutdownKit();
    void ReloadKit();
    // True for 0; otherwise keeps the kit's text and the code as the last failure and logs prefix + text.
    bool ReportKitResult(FMOD::Result code, const char* prefix);

    void Update();
    void FixedUpdate();
    void SetPause(bool paused);
    void SetListenerVolume(float volume);

    // The lists hold the nodes, not their owners: each owner takes its node out before it goes.
    void AddListener(ListNode<AudioManagedListener>& node);
    void RemoveListener(ListNode<AudioManagedListener>& node);
    AudioManagedListener* GetFirstListener() const;
    void MoveSourceToList(ListNode<AudioManagedSource>& node, bool paused);
    void RemoveSource(ListNode<AudioManagedSource>& node);
    void ScheduleSource(ScheduledSource& entry, double startValue);
    void AddReverbZone(ListNode<AudioManagedReverbZone>& node);
    void RemoveReverbZone(ListNode<AudioManagedReverbZone>& node);
    // A script filter while it holds a DSP of this manager's system.
    void AddScriptFilter(ListNode<AudioKitUser>& node);

    // 1 (fixed step) when the object or an ancestor has a Rigidbody, else 2 (per frame).
    static int GetVelocityUpdateMode(Nerra::GameObject& gameObject);
    void UpdateListenerAttributes(const FMOD::Vector& position, const FMOD::Vector& velocity,
        const FMOD::Vector& forward, const FMOD::Vector& up);

    FMOD::Sound* CreateSound(const char* nameOrData, FMOD::CreateSoundInfo& info, FMOD::Mode mode, bool useHardware);
    // A sound of a running download read through the download callbacks: a stream when realtime, else decoded
    // whole; null with the last failure set when the kit refuses it.
    FMOD::Sound* CreateSoundFromDownload(Nerra::WWW* stream, bool is3D, int type, int format, int frequency,
        int channels, bool realtime);
    // A kit channel of the sound, paused when asked or while the manager is paused; null on failure.
    bool PlaySoundPaused(FMOD::Sound* sound, bool paused, FMOD::Channel& outChannel);
    // The absolute output-clock sample a scheduled start value stands for, with the kit's output rate.
    uint64_t ScheduledStartSample(double startValue, uint64_t now, int outputRate) const;

    // The managed float arrays that carry samples to scripts, pinned for their life: the PCM buffer (4096
    // floats) and the filter buffer (DSP buffer length x the most channels of output or input). Their
    // lengths are the sizes they serve; the arrays are made larger and their visible length changes.
    struct ScriptBuffers
    {
        MonoArray* pcm = nullptr;
        MonoArray* filter = nullptr;
        int pcmHandle = 0;
        int filterHandle = 0;
        size_t pcmLength = 0;
        size_t filterLength = 0;
    };
    static constexpr size_t kPCMBufferLength = 4096;
    // Made on the first call (main thread; null without a script host or a kit); dropped by ShutdownKit.
    ScriptBuffers* GetScriptBuffers();
    ScriptBuffers* GetScriptBuffersIfMade() { return m_ScriptBuffers.filter != nullptr ? &m_ScriptBuffers : nullptr; }
    // The buffer with its visible length set to n (at most its size); allocates nothing. Kit threads.
    MonoArray* GetPCMBuffer(size_t n);
    MonoArray* GetFilterBuffer(size_t n);

    FMOD::System* GetSystem() const { return m_System; }
    FMOD::ChannelGroup* GetChannelGroup(Group group) const { return m_Groups[group]; }
    FMOD::ChannelGroup* GetMasterGroup() const { return m_MasterGroup; }
    bool IsPaused() const { return m_IsPaused; }
    float GetListenerVolume() const { return m_ListenerVolume; }
    uint64_t GetPausedSamples() const { return m_PausedSamples; }
    std::string GetLastErrorString() const
    {
        std::lock_guard<std::mutex> hold(m_ErrorMutex);
        return m_LastErrorString;
    }
    int GetLastErrorCode() const
    {
        std::lock_guard<std::mutex> hold(m_ErrorMutex);
        return m_LastErrorCode;
    }
    int GetStartedSpeakerMode() const { return m_StartedSpeakerMode; }
    int GetDriverSpeakerMode() const { return m_DriverSpeakerMode; }

    // The project's audio settings.
    float GetVolume() const { return m_Volume; }
    void SetVolume(float volume) { m_Volume = volume; }
    float GetRolloffScale() const { return m_RolloffScale; }
    // Read by the mixer thread's rolloff; reaches the kit at the next wake-up.
    void SetRolloffScale(float scale) { m_RolloffScale = scale; }
    float GetDopplerFactor() const { return m_DopplerFactor; }
    int GetSpeakerMode() const { return m_SpeakerMode; }
    // Takes effect at the next wake-up, which restarts the kit when the mode changed.
    void SetSpeakerMode(int mode) { m_SpeakerMode = mode; }
    int GetDSPBufferSize() const { return m_DSPBufferSize; }
    void SetDSPBufferSize(int length) { m_DSPBufferSize = length; }
    bool IsAudioDisabled() const { return m_DisableAudio; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    void ReleaseSystem();
    void SetLastError(FMOD::Result code);
    // The members of a list, taken before a walk that may move them between the lists, into storage kept
    // for the next walk (one per walk in progress).
    template<class T>
    struct WalkStorage
    {
        std::vector<std::unique_ptr<std::vector<T*>>> buffers;
        size_t inUse = 0;
    };
    template<class T>
    class Snapshot
    {
    public:
        Snapshot(WalkStorage<T>& storage, const ListElement& list);
        ~Snapshot() { --m_Storage.inUse; }
        Snapshot(const Snapshot&) = delete;
        Snapshot& operator=(const Snapshot&) = delete;
        typename std::vector<T*>::const_iterator begin() const { return m_Items->begin(); }
        typename std::vector<T*>::const_iterator end() const { return m_Items->end(); }

    private:
        WalkStorage<T>& m_Storage;
        std::vector<T*>* m_Items;
    };
    Snapshot<AudioManagedSource> SourcesOf(const ListElement& list) { return Snapshot<AudioManagedSource>(m_SourceWalks, list); }
    Snapshot<AudioManagedListener> ListenersOf(const ListElement& list) { return Snapshot<AudioManagedListener>(m_ListenerWalks, list); }
    Snapshot<AudioManagedReverbZone> ZonesOf(const ListElement& list) { return Snapshot<AudioManagedReverbZone>(m_ZoneWalks, list); }
    Snapshot<AudioKitUser> FiltersOf(const ListElement& list) { return Snapshot<AudioKitUser>(m_FilterWalks, list); }
    void DropScriptBuffers();

    float m_Volume;
    float m_RolloffScale;
    float m_SpeedOfSound;
    float m_DopplerFactor;
    int m_SpeakerMode;
    int m_DSPBufferSize;
    bool m_DisableAudio;

    float m_ListenerVolume;
    bool m_IsPaused;
    WalkStorage<AudioManagedSource> m_SourceWalks;
    WalkStorage<AudioManagedListener> m_ListenerWalks;
    WalkStorage<AudioManagedReverbZone> m_ZoneWalks;
    WalkStorage<AudioKitUser> m_FilterWalks;
    ListElement m_Sources;
    ListElement m_PausedSources;
    ListElement m_Listeners;
    ListElement m_ScheduledSources;
    ListElement m_ReverbZones;
    ListElement m_ScriptFilters;

    FMOD::System* m_System;
    FMOD::ChannelGroup* m_MasterGroup;
    FMOD::ChannelGroup* m_Groups[kGroupCount];
    int m_StartedSpeakerMode;
    unsigned int m_DriverCaps;
    int m_DriverSpeakerMode;
    mutable std::mutex m_ErrorMutex;
    std::string m_LastErrorString;
    int m_LastErrorCode;
    uint64_t m_PausedSamples;
    uint64_t m_PauseMoment;
    ScriptBuffers m_ScriptBuffers;
};

template<class TransferFunction>
void AudioManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        transfer.Transfer(m_Volume, "m_Volume");
        transfer.Transfer(m_RolloffScale, "Rolloff Scale");
        transfer.Transfer(m_SpeedOfSound, "m_SpeedOfSound");
        transfer.Transfer(m_DopplerFactor, "Doppler Factor");
        transfer.Transfer(m_SpeakerMode, "Default Speaker Mode");
        transfer.Transfer(m_DSPBufferSize, "m_DSPBufferSize");
        transfer.Transfer(m_DisableAudio, "m_DisableAudio");
        transfer.Align();
    }
}

// The manager in its ManagerContext slot; null when the slot holds none.
AudioManager* GetAudioManagerPtr();
AudioManager& GetAudioManager();

// The kit's session record for init: the category (4 play and record, 2 solo ambient, 1 ambient), whether
// output is forced to the speaker, whether other audio mixes in.
struct AudioSessionRecord
{
    int category;
    bool forceSpeakerOutput;
    bool mixWithOthers;
};
AudioSessionRecord MakeAudioSessionRecord(bool overrideIPodMusic, bool prepareForRecording);
