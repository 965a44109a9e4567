/*
 * Runs a script behaviour's audio callback as a DSP of the sound kit. CreateDSP makes the DSP and
 * links the filter into the audio manager's list; the mixer then calls ReadCallback, which finds
 * the filter through the DSP's user data, enters the script runtime and lets Read carry the
 * samples to the script and back. The DSP and the list node go together, and ReleaseDSP ends both.
 */
#include "Runtime/Audio/AudioCustomFilter.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Scripting/ScriptingHost.h"
#include "Runtime/Utilities/Log.h"

// Without a manager or a running kit the filter is still built, only without a DSP; GetOrCreateDSP
// can make one later.
AudioCustomFilter::AudioCustomFilter(Behaviour& behaviour)
    : m_Domain(nullptr)
    , m_DSP(nullptr)
    , m_Behaviour(behaviour)
    , m_InCallback(false)
    , m_PlayingSource(nullptr)
    , m_ManagerNode(this)
{
    // The buffers are made here, on the main thread: the mixer thread only uses them.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->GetScriptBuffers();
    CreateDSP();
}

AudioCustomFilter::~AudioCustomFilter()
{
    ReleaseDSP();
    // ReleaseDSP returns before its own unlinking when there is no DSP, so the node is also taken
    // out here.
    m_ManagerNode.RemoveFromList();
}

void AudioCustomFilter::CreateDSP()
{
    const ScriptingHost* host = GetScriptingHost();
    // Stored ahead of the early return, so a call on a filter that already has its DSP still
    // refreshes the domain; null without a script host.
    m_Domain = host != nullptr ? host->attachedDomain() : nullptr;
    if (m_DSP != nullptr)
        return;
    AudioManager* manager = GetAudioManagerPtr();
    FMOD::System* system = manager != nullptr ? manager->GetSystem() : nullptr;
    if (system == nullptr)
        return;
    FMOD::DSPDescription description;
    description.read = &ReadCallback;
    // ReadCallback and FromDSP turn this pointer back into the filter, so the filter must stay at
    // its address while the DSP exists.
    description.userData = this;
    const FMOD::Result result = system->createDSP(&description, &m_DSP);
    if (result != FMOD::kOk)
    {
        ErrorString(FMOD::ResultText(result));
        // Left null so that the next call tries again.
        m_DSP = nullptr;
        return;
    }
    manager->AddScriptFilter(m_ManagerNode);
    // Bypassed unless its behaviour is enabled and active: joining its manager unbypasses a DSP that exists
    // then, and one made later (collected by a source, or again after a kit restart) must not stay silent.
    m_DSP->setBypass(!m_Behaviour.IsAddedToManager());
}

FMOD::DSP* AudioCustomFilter::GetOrCreateDSP()
{
    CreateDSP();
    return m_DSP;
}

void AudioCustomFilter::ReleaseDSP()
{
    if (m_DSP == nullptr)
        return;
    // The source is stopped while the DSP it plays still exists; only then is the DSP released.
    if (m_PlayingSource != nullptr)
        m_PlayingSource->Stop(true);
    m_PlayingSource = nullptr;
    const FMOD::Result result = m_DSP->release();
    if (result != FMOD::kOk)
        ErrorString(FMOD::ResultText(result));
    // Dropped even when the release reported an error, so no second release follows and CreateDSP
    // can make a new one.
    m_DSP = nullptr;
    m_ManagerNode.RemoveFromList();
}

void AudioCustomFilter::KitRestarted()
{
    if (m_DSP != nullptr)
        m_DSP->setBypass(!m_Behaviour.GetEnabled());
}

AudioCustomFilter* AudioCustomFilter::FromDSP(FMOD::DSP* dsp)
{
    void* data = nullptr;
    // The read function tells a script filter's DSP from others, whose user data would be
    // something else and must not be cast.
    if (dsp == nullptr || dsp->m_Read != &ReadCallback || dsp->getUserData(&data) != FMOD::kOk)
        return nullptr;
    return static_cast<AudioCustomFilter*>(data);
}

namespace
{
    // Packs Read's arguments into the one pointer that runManagedCode passes on. It lives on
    // ReadCallback's stack, so the call has to finish before runManagedCode returns.
    struct ReadCall
    {
        AudioCustomFilter* filter;
        const float* in;
        float* out;
        unsigned int length;
        int inChannels;
    };
}

FMOD::Result AudioCustomFilter::ReadCallback(FMOD::DSPState* state, float* in, float* out, unsigned int length,
    int inChannels, int)
{
    void* data = nullptr;
    if (state == nullptr || state->instance == nullptr || state->instance->getUserData(&data) != FMOD::kOk ||
        data == nullptr)
        return FMOD::kOk;
    AudioCustomFilter& filter = *static_cast<AudioCustomFilter*>(data);
    if (!filter.m_Behaviour.GetEnabled())
        return FMOD::kOk;
    const ScriptingHost* host = GetScriptingHost();
    if (host == nullptr || inChannels <= 0)
        return FMOD::kOk;
    filter.m_InCallback = true;
    ReadCall call{ &filter, in, out, length, inChannels };
    host->runManagedCode(filter.m_Domain,
        [](void* context) {
            ReadCall& c = *static_cast<ReadCall*>(context);
            c.filter->Read(c.in, c.out, c.length, c.inChannels);
        },
        &call);
    filter.m_InCallback = false;
    return FMOD::kOk;
}

void AudioCustomFilter::Read(const float* in, float* out, unsigned int length, int inChannels)
{
    AudioManager* manager = GetAudioManagerPtr();
    AudioManager::ScriptBuffers* buffers = manager != nullptr ? manager->GetScriptBuffersIfMade() : nullptr;
    const ScriptingHost* host = GetScriptingHost();
    // With fewer samples than channels partFrames would be 0 and the loop below would never
    // advance.
    if (buffers == nullptr || buffers->filterLength < size_t(inChannels))
        return;
    // A block larger than the buffer goes to the script in parts of whole frames.
    const size_t partFrames = buffers->filterLength / size_t(inChannels);
    // With a filterLength of 4096 and 6 channels partFrames is 682, so a block of 1024 frames goes
    // as 682 and then 342 frames, the second at sample offset 4092.
    for (size_t frame = 0; frame < length; frame += partFrames)
    {
        const size_t frames = std::min(partFrames, size_t(length) - frame);
        const size_t count = frames * size_t(inChannels);
        const size_t offset = frame * size_t(inChannels);
        MonoArray* array = manager->GetFilterBuffer(count);
        float* samples = host->floatArrayData(array);
        std::memcpy(samples, in + offset, count * sizeof(float));
        // The script edits the array in place, so its samples are the result; on false this part
        // of the output is left as it was.
        if (host->callOnAudioFilterRead(m_Behaviour, array, inChannels))
            std::memcpy(out + offset, samples, count * sizeof(float));
    }
}
