/*
 * Owns the FMOD system and its channel groups, and drives the listeners, sources and reverb zones
 * linked into its lists. AwakeAfterLoad starts the kit and restarts it when the speaker mode
 * changes. Update then resolves scheduled starts, updates the linked objects and lets the kit
 * process the result. A restart closes the system but keeps the pointer, so users must release
 * their kit objects before the close and make them again afterwards. Kit failures end in a
 * last-error record guarded by a mutex.
 */
#include "Runtime/Audio/AudioManager.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <vector>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Audio/AudioDownload.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Scripting/ScriptingHost.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    const char* const kGroupNames[AudioManager::kGroupCount] = {
        "FX_IgnoreVol", "FX_UseVol", "NoFX_IgnoreVol", "NoFX_UseVol",
    };
    const int kKitChannels = 100;
    const unsigned int kStreamBufferBytes = 64000;
    const int kDSPBufferCount = 4;
    const int kStereo = 2;
    const int kSpeakerModeAlwaysTried = 7;

    MemoryLabel KitLabel(FMOD::MemoryType type)
    {
        // Allocation and free both pass through this mapping, so a block is freed under the label
        // it was allocated with as long as the kit passes the same type.
        switch (type)
        {
            case FMOD::kMemoryStreamFile:
            case FMOD::kMemoryStreamDecode: return kMemFMODStream;
            case FMOD::kMemorySampleData: return kMemFMODSample;
            default: return kMemFMOD;
        }
    }

    void* KitAllocate(unsigned int size, FMOD::MemoryType type)
    {
        return AllocateMemory(size, KitLabel(type), 16);
    }

    void* KitReallocate(void* ptr, unsigned int size, FMOD::MemoryType type)
    {
        return ReallocateMemory(ptr, size, 16, KitLabel(type));
    }

    void KitFree(void* ptr, FMOD::MemoryType type)
    {
        FreeMemory(ptr, KitLabel(type));
    }

    // Kit thread: touches only the kit.
    FMOD::Result DeviceChanged(FMOD::System* system, int type, void*, void*)
    {
        if (type != FMOD::kCallbackDeviceListChanged)
            return FMOD::kOk;
        int drivers = 0;
        FMOD::Result result = system->getNumDrivers(&drivers);
        // With no driver left, result is still kOk here, so the callback reports success and
        // leaves the output as it was.
        if (result != FMOD::kOk || drivers == 0)
            return result;
        result = system->setDriver(0);
        if (result != FMOD::kOk)
            ErrorStringMsg("Default audio device was changed, but the audio system failed to initialize it (%s). This "
                           "may be because the audio device that Nerra was started on and the device switched to have "
                           "different sampling rates or speaker configurations. To get sound back you can either adjust "
                           "the sampling rate on the new device (on Windows using the control panel, on Mac via the "
                           "Audio MIDI Setup application), switch back to the old device or restart Nerra.",
                FMOD::ResultText(result));
        return result;
    }

}

namespace
{
    // Calls visit (AudioKitUser&) for each loaded object of the class or a class derived from it.
    template<class Visit>
    void ForEachKitUserOfClass(int classID, Visit visit)
    {
        // The pointers are collected before the first visit, so visit must not destroy other
        // objects of the class.
        std::vector<Object*> objects;
        Object::FindAllDerivedObjectPointers(classID, &objects, false);
        // Object and AudioKitUser are separate types, so dynamic_cast does the crossing; objects
        // that are not kit users are skipped.
        for (Object* object : objects)
            if (AudioKitUser* user = dynamic_cast<AudioKitUser*>(object))
                visit(*user);
    }
}

// Recording takes precedence in the category, while mixing depends on overrideIPodMusic alone.
// With both flags set the record holds category 4 and mixWithOthers false; with neither, category
// 1 and mixWithOthers true.
AudioSessionRecord MakeAudioSessionRecord(bool overrideIPodMusic, bool prepareForRecording)
{
    AudioSessionRecord record;
    record.category = prepareForRecording ? 4 : (overrideIPodMusic ? 2 : 1);
    record.forceSpeakerOutput = false;
    record.mixWithOthers = !overrideIPodMusic;
    return record;
}

AudioManager::AudioManager(MemoryLabel label)
    : GlobalGameManager(label)
    , m_Volume(1.0f)
    , m_RolloffScale(1.0f)
    , m_SpeedOfSound(347.0f)
    , m_DopplerFactor(1.0f)
    , m_SpeakerMode(kStereo)
    , m_DSPBufferSize(0)
    , m_DisableAudio(false)
    , m_ListenerVolume(1.0f)
    , m_IsPaused(false)
    , m_System(nullptr)
    , m_MasterGroup(nullptr)
    , m_Groups()
    , m_StartedSpeakerMode(kStereo)
    , m_DriverCaps(0)
    , m_DriverSpeakerMode(0)
    , m_LastErrorCode(0)
    , m_PausedSamples(0)
    , m_PauseMoment(0)
{
}

AudioManager::~AudioManager()
{
    // The order matters: ShutdownKit needs a live system to release sounds and groups, and
    // ReleaseSystem then frees the system itself.
    ShutdownKit();
    ReleaseSystem();
    // The manager holds only the list heads. Taking out the first node until a head stands alone
    // unlinks the nodes without deleting them, so none keeps pointing at a head that is about to
    // vanish.
    for (ListElement* list :
        { &m_Sources, &m_PausedSources, &m_Listeners, &m_ScheduledSources, &m_ReverbZones, &m_ScriptFilters })
        while (list->IsInList())
            list->GetNext()->RemoveFromList();
}

void AudioManager::ReleaseSystem()
{
    if (m_System == nullptr)
        return;
    // Filter DSPs and zone reverbs belong to the system: let go of them while it is live.
    ForEachKitUserOfClass(ClassID::AudioFilter, [](AudioKitUser& filter) { filter.ReleaseSystemObjects(); });
    ForEachKitUserOfClass(ClassID::AudioReverbZone, [](AudioKitUser& zone) { zone.ReleaseSystemObjects(); });
    for (AudioKitUser* filter : FiltersOf(m_ScriptFilters))
        filter->ReleaseSystemObjects();
    m_System->release();
    m_System = nullptr;
    m_MasterGroup = nullptr;
    // The group pointers would dangle once the system is gone. ShutdownKit has already cleared
    // them on a normal exit, but a start that failed halfway has not.
    for (FMOD::ChannelGroup*& group : m_Groups)
        group = nullptr;
}

// Returns true on success, so start-up steps can be chained with || and stop at the first failure.
// A failure is both recorded and logged; callers that want no log line use SetLastError directly.
bool AudioManager::ReportKitResult(FMOD::Result code, const char* prefix)
{
    if (code == FMOD::kOk)
        return true;
    SetLastError(code);
    ErrorString(std::string(prefix) + FMOD::ResultText(code));
    return false;
}

void AudioManager::SetLastError(FMOD::Result code)
{
    // Text and code change under one lock, so a reader holding the same mutex cannot see the text
    // of one error with the code of another.
    std::lock_guard<std::mutex> hold(m_ErrorMutex);
    m_LastErrorString = FMOD::ResultText(code);
    m_LastErrorCode = code;
}

// Works for a first start and for a restart: after ShutdownKit the system still exists, so
// creation is skipped and only the setup is repeated. On failure m_System is null, which the other
// methods test before they use the kit.
bool AudioManager::InitializeKit()
{
    FMOD::Debug_SetLevel(std::atoi(GetFirstValueForArgument("fmoddebuglevel").c_str()));

    if (m_System == nullptr)
    {
        // The memory callbacks must be in place before the first system is created, since FMOD
        // accepts them only while it has allocated nothing.
        FMOD::Memory_Initialize(&KitAllocate, &KitReallocate, &KitFree);
        if (!ReportKitResult(FMOD::System_Create(&m_System), "FMOD failed to initialize ... "))
        {
            m_System = nullptr;
            return false;
        }
    }

    // A step that fails after the system exists releases it, so no later call reaches a system that was
    // never initialised.
    const auto fail = [this] {
        ReleaseSystem();
        return false;
    };
    // Output comes first because it ends in the system's init; the channel groups below need an
    // initialised system.
    if (!InitializeOutput())
        return fail();
    if (!ReportKitResult(m_System->setStreamBufferSize(kStreamBufferBytes, FMOD::kTimeUnitPcmBytes),
            "FMOD failed to initialize ... "))
        return fail();
    if (!ReportKitResult(m_System->setCallback(&DeviceChanged), "FMOD failed to setup system callbacks ... "))
        return fail();
    if (!ReportKitResult(m_System->set3DRolloffCallback(&AudioSourceRolloffCallback), "FMOD failed to setup channel callbacks ... "))
        return fail();

    const char* const groupsFailed = "FMOD failed to setup channel groups ... ";
    if (!ReportKitResult(m_System->getMasterChannelGroup(&m_MasterGroup), groupsFailed))
        return fail();
    for (int i = 0; i < kGroupCount; ++i)
        if (!ReportKitResult(m_System->createChannelGroup(kGroupNames[i], &m_Groups[i]), groupsFailed))
            return fail();
    // Builds two branches under the master: FX_IgnoreVol holds FX_UseVol, and NoFX_IgnoreVol holds
    // NoFX_UseVol. A DSP on the outer FX group therefore hears both FX groups, while a volume set
    // on an inner group leaves the outer one alone.
    if (!ReportKitResult(m_MasterGroup->addGroup(m_Groups[kGroupFXIgnoreVolume]), groupsFailed) ||
        !ReportKitResult(m_Groups[kGroupFXIgnoreVolume]->addGroup(m_Groups[kGroupFXUseVolume]), groupsFailed) ||
        !ReportKitResult(m_MasterGroup->addGroup(m_Groups[kGroupNoFXIgnoreVolume]), groupsFailed) ||
        !ReportKitResult(m_Groups[kGroupNoFXIgnoreVolume]->addGroup(m_Groups[kGroupNoFXUseVolume]), groupsFailed))
        return fail();

    // Keeps the requested mode, not the one the driver was lowered to. Otherwise a stereo driver
    // with a larger request would look like a changed setting on each AwakeAfterLoad and restart
    // the kit every time.
    m_StartedSpeakerMode = m_SpeakerMode;
    return true;
}

// Settles driver, speaker mode and DSP buffer size before calling init, because FMOD takes these
// settings only on a system that is not yet initialised.
bool AudioManager::InitializeOutput()
{
    int drivers = 0;
    if (!ReportKitResult(m_System->getNumDrivers(&drivers), "FMOD failed to get number of drivers ... "))
        return false;
    // A machine without an audio device still gets a running system, one that plays into the
    // no-sound output.
    if (drivers == 0 &&
        !ReportKitResult(m_System->setOutput(FMOD::kOutputNoSound), "FMOD failed to initialize nosound device ... "))
        return false;

    char name[256] = {};
    const char* const capsFailed = "FMOD failed to get driver capabilities ... ";
    if (!ReportKitResult(m_System->getDriver(0, name, int(sizeof(name))), capsFailed))
        return false;
    if (!ReportKitResult(m_System->getDriverCaps(0, &m_DriverCaps, nullptr, &m_DriverSpeakerMode), capsFailed))
        return false;

    // The request is capped by what the driver reports. A request of 6 on a driver reporting 2
    // gives 2, and a request of 2 on a driver reporting 6 stays 2. A request of 7 is passed on
    // whatever the driver reports.
    const int mode = (m_DriverSpeakerMode >= m_SpeakerMode || m_SpeakerMode == kSpeakerModeAlwaysTried)
        ? m_SpeakerMode : m_DriverSpeakerMode;
    // A refused mode does not end the start; only a refusal of stereo as well does.
    if (m_System->setSpeakerMode(mode) != FMOD::kOk)
    {
        ErrorString("FMOD could not set speaker mode to the one specified in the project settings. Falling back to "
                    "stereo.");
        if (!ReportKitResult(m_System->setSpeakerMode(kStereo), "FMOD failed to set speaker mode ... "))
            return false;
    }

    const bool profiling = CommandLineHasArgument("fmodprofiler");
    static std::atomic<bool> s_ProfilerTold{ false };
    // This method runs again on each restart; the exchange lets the warning through once per
    // process.
    if (profiling && !s_ProfilerTold.exchange(true))
        WarningString("FMOD profiler is not available on this platform: the sound system starts without it.");
    const PlayerSettings* settings = GetPlayerSettings();
    AudioSessionRecord session = MakeAudioSessionRecord(settings != nullptr && settings->overrideIPodMusic,
        settings != nullptr && settings->prepareIOSForRecording);

    // Zero means no size was chosen, and the kit keeps its own default.
    if (m_DSPBufferSize != 0 &&
        !ReportKitResult(m_System->setDSPBufferSize(unsigned(m_DSPBufferSize), kDSPBufferCount),
            "FMOD failed to set DSP Buffer size ... "))
        return false;

    return ReportKitResult(m_System->init(kKitChannels, profiling ? FMOD::kInitProfile : 0u, &session),
        "FMOD failed to initialize ... ");
}

void AudioManager::AwakeAfterLoad(int awakeMode)
{
    GlobalGameManager::AwakeAfterLoad(awakeMode);
    if (m_System == nullptr)
    {
        InitializeKit();
        // A newly started system has nothing paused, so a flag left from before must not make
        // PlaySoundPaused hold new sounds back.
        m_IsPaused = false;
        if (m_System == nullptr)
            return;
    }
    // Not taken right after a successful first start, because InitializeKit has just made the two
    // modes equal.
    if (m_SpeakerMode != m_StartedSpeakerMode)
    {
        ReloadKit();
        if (m_System == nullptr)
            return;
    }
    // Applied on each load, and needed after a reload too: the groups are new then and do not
    // carry the earlier volume.
    SetListenerVolume(m_Volume);
    m_System->set3DSettings(m_DopplerFactor, 1.0f, m_RolloffScale);
}

// Closes the system without releasing it, so InitializeKit can reuse it. Sources, listeners and
// zones let go first, then the groups, then the clips, so a clip's sound outlives the sources that
// may be playing it.
void AudioManager::ShutdownKit()
{
    if (m_System == nullptr)
    {
        // Without a system there is nothing to close, but the pinned script arrays may still need
        // freeing.
        DropScriptBuffers();
        return;
    }
    ForEachKitUserOfClass(ClassID::AudioSource, [](AudioKitUser& source) { source.ReleaseKitObjects(); });
    for (AudioManagedListener* listener : ListenersOf(m_Listeners))
        listener->ReleaseKitObjects();
    ForEachKitUserOfClass(ClassID::AudioReverbZone, [](AudioKitUser& zone) { zone.ReleaseKitObjects(); });
    const Group releaseOrder[kGroupCount] = {
        kGroupFXIgnoreVolume, kGroupNoFXIgnoreVolume, kGroupFXUseVolume, kGroupNoFXUseVolume,
    };
    for (Group group : releaseOrder)
    {
        if (m_Groups[group] != nullptr)
            ReportKitResult(m_Groups[group]->release(), "FMOD failed to release channel group ... ");
        // Cleared even when the release failed, so the next start cannot pick up an old group.
        m_Groups[group] = nullptr;
    }
    m_MasterGroup = nullptr;
    ForEachKitUserOfClass(ClassID::AudioClip, [](AudioKitUser& clip) { clip.ReleaseKitObjects(); });
    m_System->close();
    // Comes after close, when the kit no longer mixes and so no longer needs the arrays.
    DropScriptBuffers();
}

AudioManager::ScriptBuffers* AudioManager::GetScriptBuffers()
{
    // The filter field is written last below, so a non-null value means the whole set is ready.
    // Later calls return it without allocating.
    if (m_ScriptBuffers.filter != nullptr)
        return &m_ScriptBuffers;
    const ScriptingHost* host = GetScriptingHost();
    if (host == nullptr || m_System == nullptr)
        return nullptr;
    unsigned int blockLength = 0;
    int blocks = 0;
    int outputChannels = 0;
    int inputChannels = 0;
    if (m_System->getDSPBufferSize(&blockLength, &blocks) != FMOD::kOk ||
        m_System->getSoftwareFormat(nullptr, &outputChannels, &inputChannels) != FMOD::kOk)
        return nullptr;
    // Room for one DSP block with the larger channel count, at least one: a block of 1024 with 2
    // outputs and 0 inputs gives 2048 floats.
    const size_t filterLength = size_t(blockLength) * size_t(std::max(std::max(outputChannels, inputChannels), 1));
    // The arrays may be allocated longer than asked for to reach the host's minimum, but the
    // lengths stored below are the usable ones, and the getters clamp to those.
    MonoArray* pcm = host->newFloatArray(std::max(kPCMBufferLength, ScriptingHost::kMinimumResizedFloats));
    MonoArray* filter = host->newFloatArray(std::max(filterLength, ScriptingHost::kMinimumResizedFloats));
    if (pcm == nullptr || filter == nullptr)
        return nullptr;
    // The struct keeps raw array pointers that the garbage collector does not know about. A pinned
    // handle keeps each array alive and at the same address until DropScriptBuffers frees it.
    m_ScriptBuffers.pcmHandle = host->newPinnedHandle(reinterpret_cast<MonoObject*>(pcm));
    m_ScriptBuffers.filterHandle = host->newPinnedHandle(reinterpret_cast<MonoObject*>(filter));
    m_ScriptBuffers.pcm = pcm;
    m_ScriptBuffers.pcmLength = kPCMBufferLength;
    m_ScriptBuffers.filterLength = filterLength;
    m_ScriptBuffers.filter = filter;
    return &m_ScriptBuffers;
}

void AudioManager::DropScriptBuffers()
{
    const ScriptingHost* host = GetScriptingHost();
    if (host != nullptr && m_ScriptBuffers.filter != nullptr)
    {
        host->freeHandle(m_ScriptBuffers.pcmHandle);
        host->freeHandle(m_ScriptBuffers.filterHandle);
    }
    // Resets the fields even without a host, so GetScriptBuffers starts from an empty set next
    // time.
    m_ScriptBuffers = ScriptBuffers();
}

// Hands out one shared array whose length is changed in place, so a later call alters what an
// earlier caller holds. A request above pcmLength is cut to it, and the caller has to allow for a
// shorter array. Null until GetScriptBuffers has succeeded.
MonoArray* AudioManager::GetPCMBuffer(size_t n)
{
    if (m_ScriptBuffers.pcm == nullptr)
        return nullptr;
    GetScriptingHost()->setArrayLength(m_ScriptBuffers.pcm, std::min(n, m_ScriptBuffers.pcmLength));
    return m_ScriptBuffers.pcm;
}

MonoArray* AudioManager::GetFilterBuffer(size_t n)
{
    if (m_ScriptBuffers.filter == nullptr)
        return nullptr;
    GetScriptingHost()->setArrayLength(m_ScriptBuffers.filter, std::min(n, m_ScriptBuffers.filterLength));
    return m_ScriptBuffers.filter;
}

void AudioManager::ReloadKit()
{
    ShutdownKit();
    // A failed start has already released the system, so no user is told of a restart.
    if (!InitializeKit())
        return;
    // Clips come back before sources, the reverse of the order in ShutdownKit.
    ForEachKitUserOfClass(ClassID::AudioClip, [](AudioKitUser& clip) { clip.KitRestarted(); });
    for (AudioKitUser* filter : FiltersOf(m_ScriptFilters))
        filter->KitRestarted();
    // Made again here, with a script host: the kit's threads never make them.
    GetScriptBuffers();
    ForEachKitUserOfClass(ClassID::AudioSource, [](AudioKitUser& source) { source.KitRestarted(); });
    for (AudioManagedListener* listener : ListenersOf(m_Listeners))
        listener->KitRestarted();
    for (AudioManagedReverbZone* zone : ZonesOf(m_ReverbZones))
        zone->KitRestarted();
}

// Repeated calls with the same value do nothing, so m_PauseMoment keeps the clock of the first
// pause and the paused time is counted once.
void AudioManager::SetPause(bool paused)
{
    if (paused == m_IsPaused)
        return;
    m_IsPaused = paused;
    if (m_System == nullptr)
        return;
    unsigned int high = 0;
    unsigned int low = 0;
    m_System->getDSPClock(&high, &low);
    // The kit gives its 64-bit sample clock in two halves. The high half is widened before the
    // shift, since shifting a 32-bit value by 32 is undefined.
    const uint64_t now = (uint64_t(high) << 32) | low;
    if (paused)
    {
        m_PauseMoment = now;
        for (AudioManagedSource* source : SourcesOf(m_Sources))
            source->PauseWithManager(*this);
        return;
    }
    // Paused at sample 480000 and resumed at 720000, elapsed is 240000. The total shifts absolute
    // start times in ScheduledStartSample, and each paused source gets this pause's share.
    const uint64_t elapsed = now - m_PauseMoment;
    m_PausedSamples += elapsed;
    for (AudioManagedSource* source : SourcesOf(m_PausedSources))
        source->ResumeWithManager(elapsed);
    // This snapshot is taken after the loop above, so it includes the sources that loop returned
    // to the playing list.
    for (AudioManagedSource* source : SourcesOf(m_Sources))
        source->SyncOneShotPause();
}

// Copies the list's items so a walk goes on correctly when a called object links or unlinks nodes.
// Each live snapshot takes its own buffer from the storage, so nested walks do not overwrite each
// other.
template<class T>
AudioManager::Snapshot<T>::Snapshot(WalkStorage<T>& storage, const ListElement& list) : m_Storage(storage)
{
    if (storage.inUse == storage.buffers.size())
        storage.buffers.push_back(std::make_unique<std::vector<T*>>());
    m_Items = storage.buffers[storage.inUse++].get();
    m_Items->clear();
    // The list is circular with the head as end mark; an empty list gives no items.
    for (const ListElement* node = list.GetNext(); node != &list; node = node->GetNext())
        m_Items->push_back(static_cast<const ListNode<T>*>(node)->GetData());
}

// The sign of startValue selects the meaning: zero is no schedule, positive is an absolute time in
// seconds, negative is a delay from now. At 48000 Hz, 2.0 gives sample 96000 plus the paused
// samples, and -0.5 at now = 100000 gives 124000.
uint64_t AudioManager::ScheduledStartSample(double startValue, uint64_t now, int outputRate) const
{
    if (startValue == 0)
        return 0;
    if (startValue > 0)
        return uint64_t(startValue * outputRate) + m_PausedSamples;
    return now + uint64_t(-startValue * outputRate);
}

void AudioManager::Update()
{
    if (m_System == nullptr)
        return;
    unsigned int high = 0;
    unsigned int low = 0;
    m_System->getDSPClock(&high, &low);
    const uint64_t now = (uint64_t(high) << 32) | low;
    // This default stays in use if the query below fails.
    int rate = FMOD::kOutputRate;
    m_System->getSoftwareFormat(&rate, nullptr, nullptr);
    // All starts queued since the last update are resolved against one clock value, so equal
    // delays land on the same sample.
    while (m_ScheduledSources.IsInList())
    {
        ScheduledSource* entry = static_cast<ScheduledSource*>(m_ScheduledSources.GetNext());
        // Unlinked before the call, which is what moves the loop on to the next entry.
        entry->RemoveFromList();
        entry->GetData()->SetScheduledStart(ScheduledStartSample(entry->time, now, rate));
    }
    // Listeners go first so the sources work with this frame's hearing point; the kit's own update
    // comes last and acts on all these changes.
    for (AudioManagedListener* listener : ListenersOf(m_Listeners))
        listener->Update();
    for (AudioManagedSource* source : SourcesOf(m_Sources))
        source->Update();
    for (AudioManagedReverbZone* zone : ZonesOf(m_ReverbZones))
        zone->Update();
    m_System->update();
}

void AudioManager::FixedUpdate()
{
    if (m_System == nullptr)
        return;
    for (AudioManagedListener* listener : ListenersOf(m_Listeners))
        listener->FixedUpdate();
    for (AudioManagedSource* source : SourcesOf(m_Sources))
        source->FixedUpdate();
}

// Only the two UseVol groups are scaled, so sound in the IgnoreVol groups keeps its level. With no
// system the value is not stored either.
void AudioManager::SetListenerVolume(float volume)
{
    if (m_System == nullptr)
        return;
    m_Groups[kGroupFXUseVolume]->setVolume(volume);
    m_Groups[kGroupNoFXUseVolume]->setVolume(volume);
    m_ListenerVolume = volume;
}

void AudioManager::AddListener(ListNode<AudioManagedListener>& node)
{
    // Inserting before the head appends at the tail, so GetFirstListener keeps returning the
    // listener that was added earliest.
    node.InsertBefore(m_Listeners);
}

void AudioManager::RemoveListener(ListNode<AudioManagedListener>& node)
{
    node.RemoveFromList();
}

AudioManagedListener* AudioManager::GetFirstListener() const
{
    // A head linked only to itself means an empty list; its next node would be the head, which
    // holds no listener.
    if (!m_Listeners.IsInList())
        return nullptr;
    return static_cast<ListNode<AudioManagedListener>*>(m_Listeners.GetNext())->GetData();
}

void AudioManager::MoveSourceToList(ListNode<AudioManagedSource>& node, bool paused)
{
    node.InsertBefore(paused ? m_PausedSources : m_Sources);
}

void AudioManager::RemoveSource(ListNode<AudioManagedSource>& node)
{
    node.RemoveFromList();
}

void AudioManager::ScheduleSource(ScheduledSource& entry, double startValue)
{
    // The value is kept in seconds here and becomes a sample position in the next Update.
    entry.time = startValue;
    entry.InsertBefore(m_ScheduledSources);
}

void AudioManager::AddReverbZone(ListNode<AudioManagedReverbZone>& node)
{
    node.InsertBefore(m_ReverbZones);
}

void AudioManager::RemoveReverbZone(ListNode<AudioManagedReverbZone>& node)
{
    node.RemoveFromList();
}

void AudioManager::AddScriptFilter(ListNode<AudioKitUser>& node)
{
    node.InsertBefore(m_ScriptFilters);
}

// Climbs from the object through its parents and returns 1 as soon as one of them carries a
// Rigidbody, otherwise 2. A child of a moving body thus gets the same answer as the body itself.
int AudioManager::GetVelocityUpdateMode(Nerra::GameObject& gameObject)
{
    Transform* transform = gameObject.GetTransformPtr();
    Nerra::GameObject* object = &gameObject;
    while (object != nullptr)
    {
        for (int i = 0; i < object->GetComponentCount(); ++i)
        {
            const Object* component = object->GetComponentPtrAtIndex(i);
            if (component != nullptr && component->IsDerivedFromClassID(ClassID::Rigidbody))
                return 1;
        }
        transform = transform != nullptr ? transform->GetParent() : nullptr;
        object = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    }
    return 2;
}

void AudioManager::UpdateListenerAttributes(const FMOD::Vector& position, const FMOD::Vector& velocity,
    const FMOD::Vector& forward, const FMOD::Vector& up)
{
    if (m_System != nullptr)
        m_System->set3DListenerAttributes(0, &position, &velocity, &forward, &up);
}

// The info is the caller's and is changed in place, so the type it holds afterwards may differ
// from the one passed in. Failures are recorded but not logged, and null is returned.
FMOD::Sound* AudioManager::CreateSound(const char* nameOrData, FMOD::CreateSoundInfo& info, FMOD::Mode mode,
    bool useHardware)
{
    if (m_System == nullptr)
        return nullptr;
    const void* name = nameOrData;
    // Declared outside the branch because name points into it until the last createSound call.
    dynamic_array<uint16_t> wide(kMemTempAlloc);
    // Only a plain file name is converted. Memory and user data are not text, and a name already
    // flagged as unicode is passed as it is.
    if ((mode & (FMOD::FMOD_OPENMEMORY | FMOD::FMOD_OPENUSER | FMOD::FMOD_OPENMEMORY_POINT | FMOD::FMOD_UNICODE)) == 0)
    {
        ConvertUTF8StringToUTF16Array(nameOrData != nullptr ? nameOrData : "", wide);
        wide.push_back(0);
        wide.push_back(0);
        name = wide.data();
        mode |= FMOD::FMOD_UNICODE;
    }
    if ((mode & FMOD::FMOD_CREATESTREAM) != 0 && info.suggestedType == FMOD::kTypeMpeg)
    {
        // MPEG streams try the hardware decoder type first; if the kit answers with a format
        // error, the retry below goes back to MPEG.
        info.suggestedType = FMOD::kTypeHardware;
        info.decoderPolicy = useHardware ? 0 : 1;
    }
    FMOD::Sound* sound = nullptr;
    FMOD::Result result = m_System->createSound(name, mode, &info, &sound);
    if (result == FMOD::kErrFormat)
    {
        info.suggestedType = FMOD::kTypeMpeg;
        result = m_System->createSound(name, mode, &info, &sound);
    }
    if (result != FMOD::kOk)
    {
        SetLastError(result);
        return nullptr;
    }
    sound->setMode(FMOD::FMOD_LOOP_OFF);
    return sound;
}

// Calls the kit directly because CreateSound would read the request pointer as a UTF-8 file name.
// The kit reads through the callbacks, and a realtime stream goes on reading while it plays, so
// the request must live as long as such a sound.
FMOD::Sound* AudioManager::CreateSoundFromDownload(Nerra::WWW* stream, bool is3D, int type, int format,
    int frequency, int channels, bool realtime)
{
    if (m_System == nullptr || stream == nullptr)
        return nullptr;
    FMOD::CreateSoundInfo info;
    info.decodeBufferSize = 16384;
    info.suggestedType = FMOD::SoundType(type);
    info.format = FMOD::SoundFormat(format);
    info.defaultFrequency = frequency;
    info.channels = channels;
    info.userData = stream;
    info.fileOpen = &DownloadOpen;
    info.fileClose = &DownloadClose;
    info.fileRead = &DownloadRead;
    info.fileSeek = &DownloadSeek;
    FMOD::Mode mode = FMOD::FMOD_3D_CUSTOMROLLOFF | FMOD::FMOD_LOOP_NORMAL | FMOD::FMOD_SOFTWARE |
        (is3D ? FMOD::FMOD_3D : FMOD::FMOD_2D);
    // Only MPEG data is searched for a valid frame; other types skip tag reading. Raw data has no
    // header, so the given format, frequency and channel count describe it.
    mode |= type == FMOD::kTypeMpeg ? FMOD::FMOD_MPEGSEARCH : FMOD::FMOD_IGNORETAGS;
    if (type == FMOD::kTypeRaw)
        mode |= FMOD::FMOD_OPENRAW;
    mode |= realtime ? FMOD::FMOD_CREATESTREAM : FMOD::FMOD_CREATESAMPLE;
    // The request itself is the name the open callback receives.
    FMOD::Sound* sound = nullptr;
    const FMOD::Result result = m_System->createSound(reinterpret_cast<const char*>(stream), mode, &info, &sound);
    if (result != FMOD::kOk)
    {
        SetLastError(result);
        return nullptr;
    }
    sound->setMode(FMOD::FMOD_LOOP_OFF);
    return sound;
}

bool AudioManager::PlaySoundPaused(FMOD::Sound* sound, bool paused, FMOD::Channel& outChannel)
{
    if (m_System == nullptr)
        return false;
    // A sound started while the manager is paused begins paused, whatever the caller asked for.
    // The channel is meaningful only when true is returned.
    const FMOD::Result result = m_System->playSound(sound, paused || m_IsPaused, &outChannel);
    if (result != FMOD::kOk)
    {
        SetLastError(result);
        return false;
    }
    return true;
}

AudioManager* GetAudioManagerPtr()
{
    return static_cast<AudioManager*>(GetManagerFromContext(ManagerContext::kAudioManager));
}

AudioManager& GetAudioManager()
{
    // Requires that the manager exists; code that may run without it uses GetAudioManagerPtr and
    // tests for null.
    return *GetAudioManagerPtr();
}

NERRA_IMPLEMENT_OBJECT_TRANSFERS(AudioManager, "AudioManager")
