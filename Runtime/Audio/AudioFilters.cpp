/*
 * Drives the kit's built-in effects from component fields. AudioFilter handles the life of the
 * DSP: it is created on demand, bypassed or not as the component joins and leaves, and released
 * once. The subclasses choose the DSP type and work on their own fields: CheckConsistency clamps
 * them, Reset restores the defaults and Update sends them through SetParameter. A changed field
 * therefore reaches the DSP only when Update runs while a DSP exists.
 */
#include "Runtime/Audio/AudioFilters.h"

#include <algorithm>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"

// ---- AudioFilter -----------------------------------------------------------------------------------------

AudioFilter::~AudioFilter()
{
    ReleaseDSP();
}

// Settles only the DSP's type and bypass state. The fields are not sent here, which is why
// AddToManager calls Update right after it.
void AudioFilter::CreateDSP()
{
    // A plain AudioFilter has the type kNoDSP and so never gets a DSP.
    if (m_DSP != nullptr || m_DSPType == kNoDSP)
        return;
    AudioManager* manager = GetAudioManagerPtr();
    FMOD::System* system = manager != nullptr ? manager->GetSystem() : nullptr;
    if (system == nullptr)
        return;
    // Created into a local, so m_DSP stays null after a failure and the next call tries again.
    FMOD::DSP* dsp = nullptr;
    if (system->createDSPByType(m_DSPType, &dsp) != FMOD::kOk || dsp == nullptr)
        return;
    m_DSP = dsp;
    m_DSP->setBypass(!GetEnabled());
}

FMOD::DSP* AudioFilter::GetDSP()
{
    CreateDSP();
    return m_DSP;
}

// Clearing the pointer makes a repeated call do nothing, so the destructor can follow a release by
// the manager.
void AudioFilter::ReleaseDSP()
{
    // The manager releases every filter's DSP before its kit system goes, so a DSP held here is live.
    if (m_DSP == nullptr)
        return;
    m_DSP->release();
    m_DSP = nullptr;
}

void AudioFilter::SetParameter(int index, float value)
{
    // Without a DSP the value is dropped, not queued; the field keeps it for a later Update.
    if (m_DSP != nullptr)
        m_DSP->setParameter(index, value);
}

void AudioFilter::AwakeAfterLoad(int awakeMode)
{
    Behaviour::AwakeAfterLoad(awakeMode);
    // Update is virtual, so this sends the subclass's loaded fields to a DSP that already exists.
    // The base call comes first so that the behaviour is awake by then.
    Update();
}

void AudioFilter::AddToManager()
{
    // The order matters: the parameters are sent while a new DSP of a disabled filter is still
    // bypassed, so the effect is not heard with the kit's own defaults. Without a kit system each
    // step does nothing.
    CreateDSP();
    Update();
    if (m_DSP != nullptr)
        m_DSP->setBypass(false);
}

void AudioFilter::RemoveFromManager()
{
    // The DSP stays where its source or listener connected it.
    if (m_DSP != nullptr)
        m_DSP->setBypass(true);
}

// ---- AudioLowPassFilter ----------------------------------------------------------------------------------

AudioLowPassFilter::AudioLowPassFilter(MemoryLabel label)
    : AudioFilter(label, FMOD::kDspLowPass)
    , m_CutoffFrequency(5000.0f)
    , m_LowpassResonanceQ(1.0f)
    , m_LevelCurve(label)
{
}

// Clamps the fields and makes sure the level curve has a key.
void AudioLowPassFilter::CheckConsistency()
{
    AudioFilter::CheckConsistency();
    m_CutoffFrequency = std::clamp(m_CutoffFrequency, 10.0f, 22000.0f);
    m_LowpassResonanceQ = std::clamp(m_LowpassResonanceQ, 1.0f, 10.0f);
    if (m_LevelCurve.GetKeyCount() == 0)
    {
        // Uses the clamped cutoff, which keeps the key's value between 0 and about 0.9995: 5000 Hz
        // gives about 0.7727 and 22000 Hz gives 0. A single key is too few for the source's 3D
        // refresh to use the curve.
        const Keyframe key(0.0f, 1.0f - m_CutoffFrequency / 22000.0f);
        m_LevelCurve.Assign(&key, &key + 1);
    }
}

void AudioLowPassFilter::Reset()
{
    AudioFilter::Reset();
    m_CutoffFrequency = 5000.0f;
    m_LowpassResonanceQ = 1.0f;
    // Emptied first because CheckConsistency seeds only a curve without keys; otherwise the old
    // curve would survive the reset. The new key is made from the 5000 Hz set above.
    m_LevelCurve.RemoveKeys(0, m_LevelCurve.GetKeyCount());
    CheckConsistency();
}

// Sends the plain cutoff field; the level curve is not evaluated here.
void AudioLowPassFilter::Update()
{
    SetParameter(FMOD::kLowPassCutoff, m_CutoffFrequency);
    SetParameter(FMOD::kLowPassResonance, m_LowpassResonanceQ);
}

// ---- AudioHighPassFilter ---------------------------------------------------------------------------------

AudioHighPassFilter::AudioHighPassFilter(MemoryLabel label)
    : AudioFilter(label, FMOD::kDspHighPass)
    , m_CutoffFrequency(5000.0f)
    , m_HighpassResonanceQ(1.0f)
{
}

// The same limits as the low-pass filter, but there is no curve to seed.
void AudioHighPassFilter::CheckConsistency()
{
    AudioFilter::CheckConsistency();
    m_CutoffFrequency = std::clamp(m_CutoffFrequency, 10.0f, 22000.0f);
    m_HighpassResonanceQ = std::clamp(m_HighpassResonanceQ, 1.0f, 10.0f);
}

// The defaults repeat those of the constructor, so a change to one belongs in the other as well.
// The same holds for the Reset of the filters below.
void AudioHighPassFilter::Reset()
{
    AudioFilter::Reset();
    m_CutoffFrequency = 5000.0f;
    m_HighpassResonanceQ = 1.0f;
}

void AudioHighPassFilter::Update()
{
    SetParameter(FMOD::kHighPassCutoff, m_CutoffFrequency);
    SetParameter(FMOD::kHighPassResonance, m_HighpassResonanceQ);
}

// ---- AudioEchoFilter -------------------------------------------------------------------------------------

AudioEchoFilter::AudioEchoFilter(MemoryLabel label)
    : AudioFilter(label, FMOD::kDspEcho)
    , m_Delay(500)
    , m_DecayRatio(0.5f)
    , m_WetMix(1.0f)
    , m_DryMix(1.0f)
{
}

void AudioEchoFilter::CheckConsistency()
{
    AudioFilter::CheckConsistency();
    // Unsigned, so 0 becomes 10, and a negative number that was converted on its way in is huge
    // and ends at 5000.
    m_Delay = std::clamp<uint32_t>(m_Delay, 10u, 5000u);
    m_DecayRatio = std::clamp(m_DecayRatio, 0.0f, 1.0f);
    m_WetMix = std::clamp(m_WetMix, 0.0f, 1.0f);
    m_DryMix = std::clamp(m_DryMix, 0.0f, 1.0f);
}

void AudioEchoFilter::Reset()
{
    AudioFilter::Reset();
    m_Delay = 500;
    m_DecayRatio = 0.5f;
    m_WetMix = 1.0f;
    m_DryMix = 1.0f;
}

void AudioEchoFilter::Update()
{
    // Kit parameters are floats; whole numbers up to 5000 convert exactly.
    SetParameter(FMOD::kEchoDelay, float(m_Delay));
    SetParameter(FMOD::kEchoDecayRatio, m_DecayRatio);
    SetParameter(FMOD::kEchoWetMix, m_WetMix);
    SetParameter(FMOD::kEchoDryMix, m_DryMix);
}

// ---- AudioDistortionFilter -------------------------------------------------------------------------------

AudioDistortionFilter::AudioDistortionFilter(MemoryLabel label)
    : AudioFilter(label, FMOD::kDspDistortion)
    , m_DistortionLevel(0.5f)
{
}

void AudioDistortionFilter::CheckConsistency()
{
    AudioFilter::CheckConsistency();
    m_DistortionLevel = std::clamp(m_DistortionLevel, 0.0f, 1.0f);
}

// The assignment changes only the field; a live DSP gets the default level with the next Update.
void AudioDistortionFilter::Reset()
{
    AudioFilter::Reset();
    m_DistortionLevel = 0.5f;
}

void AudioDistortionFilter::Update()
{
    SetParameter(FMOD::kDistortionLevel, m_DistortionLevel);
}

// ---- AudioChorusFilter -----------------------------------------------------------------------------------

AudioChorusFilter::AudioChorusFilter(MemoryLabel label)
    : AudioFilter(label, FMOD::kDspChorus)
    , m_DryMix(0.5f)
    , m_WetMix1(0.5f)
    , m_WetMix2(0.5f)
    , m_WetMix3(0.5f)
    , m_Delay(40.0f)
    , m_Rate(0.8f)
    , m_Depth(0.03f)
{
}

void AudioChorusFilter::CheckConsistency()
{
    AudioFilter::CheckConsistency();
    // The depth is not a mix, but it shares the range 0 to 1 and so is clamped in the same loop.
    for (float* mix : { &m_DryMix, &m_WetMix1, &m_WetMix2, &m_WetMix3, &m_Depth })
        *mix = std::clamp(*mix, 0.0f, 1.0f);
    // The lower limit is above zero, so a delay of 0 is raised to 0.1, while the rate below may be
    // 0.
    m_Delay = std::clamp(m_Delay, 0.1f, 100.0f);
    m_Rate = std::clamp(m_Rate, 0.0f, 20.0f);
}

void AudioChorusFilter::Reset()
{
    AudioFilter::Reset();
    m_DryMix = 0.5f;
    m_WetMix1 = 0.5f;
    m_WetMix2 = 0.5f;
    m_WetMix3 = 0.5f;
    m_Delay = 40.0f;
    m_Rate = 0.8f;
    m_Depth = 0.03f;
}

// The dry signal and the three wet taps are separate kit parameters, so each mix is sent on its
// own.
void AudioChorusFilter::Update()
{
    SetParameter(FMOD::kChorusDryMix, m_DryMix);
    SetParameter(FMOD::kChorusWetMix1, m_WetMix1);
    SetParameter(FMOD::kChorusWetMix2, m_WetMix2);
    SetParameter(FMOD::kChorusWetMix3, m_WetMix3);
    SetParameter(FMOD::kChorusDelay, m_Delay);
    SetParameter(FMOD::kChorusRate, m_Rate);
    SetParameter(FMOD::kChorusDepth, m_Depth);
}

// ---- AudioReverbFilter -----------------------------------------------------------------------------------

AudioReverbFilter::AudioReverbFilter(MemoryLabel label)
    : AudioFilter(label, FMOD::kDspSfxReverb)
    , m_DryLevel(0.0f)
    , m_Room(0.0f)
    , m_RoomHF(0.0f)
    , m_RoomRolloff(10.0f)
    , m_DecayTime(1.0f)
    , m_DecayHFRatio(0.5f)
    , m_ReflectionsLevel(-10000.0f)
    , m_ReverbLevel(0.0f)
    , m_ReverbDelay(0.04f)
    , m_Diffusion(100.0f)
    , m_Density(100.0f)
    , m_HFReference(5000.0f)
    , m_RoomLF(0.0f)
    , m_LFReference(250.0f)
    , m_ReflectionsDelay(0.0f)
    , m_ReverbPreset(kUserPreset)
{
}

void AudioReverbFilter::CheckConsistency()
{
    AudioFilter::CheckConsistency();
    for (float* level : { &m_DryLevel, &m_Room, &m_RoomHF, &m_RoomRolloff, &m_RoomLF })
        *level = std::clamp(*level, -10000.0f, 0.0f);
    m_DecayTime = std::clamp(m_DecayTime, 0.1f, 20.0f);
    m_DecayHFRatio = std::clamp(m_DecayHFRatio, 0.1f, 2.0f);
    // These two levels may rise above 0, to 1000 and 2000, unlike the room levels, which stop at
    // 0.
    m_ReflectionsLevel = std::clamp(m_ReflectionsLevel, -10000.0f, 1000.0f);
    m_ReverbLevel = std::clamp(m_ReverbLevel, -10000.0f, 2000.0f);
    m_ReverbDelay = std::clamp(m_ReverbDelay, 0.0f, 0.1f);
    m_Diffusion = std::clamp(m_Diffusion, 0.0f, 100.0f);
    m_Density = std::clamp(m_Density, 0.0f, 100.0f);
    m_HFReference = std::clamp(m_HFReference, 20.0f, 20000.0f);
    m_LFReference = std::clamp(m_LFReference, 20.0f, 10000.0f);
}

void AudioReverbFilter::Reset()
{
    AudioFilter::Reset();
    m_DryLevel = 0.0f;
    m_Room = 0.0f;
    m_RoomHF = 0.0f;
    m_RoomRolloff = 10.0f;
    m_DecayTime = 1.0f;
    m_DecayHFRatio = 0.5f;
    m_ReflectionsLevel = -10000.0f;
    m_ReverbLevel = 0.0f;
    m_ReverbDelay = 0.04f;
    m_Diffusion = 100.0f;
    m_Density = 100.0f;
    m_HFReference = 5000.0f;
    m_RoomLF = 0.0f;
    m_LFReference = 250.0f;
    m_ReflectionsDelay = 0.0f;
    // Needed for the defaults to last: with a kit preset still chosen, the next Update would
    // overwrite most of the fields set above.
    m_ReverbPreset = kUserPreset;
}

// Sends the fields in one path for both modes: a kit preset is first copied into them, and then
// the same calls run as for user values. The copy stays in the fields, so changing to kUserPreset
// later goes on from the last preset's values.
void AudioReverbFilter::Update()
{
    // An index of 27 or more skips the copy, and a null from ReverbPreset leaves the fields as
    // they are.
    if (m_ReverbPreset < kUserPreset)
        if (const FMOD::ReverbProperties* preset = FMOD::ReverbPreset(m_ReverbPreset))
        {
            m_Room = float(preset->room);
            m_RoomHF = float(preset->roomHF);
            m_RoomLF = float(preset->roomLF);
            m_ReflectionsLevel = float(preset->reflections);
            m_ReverbLevel = float(preset->reverb);
            m_DecayTime = preset->decayTime;
            m_DecayHFRatio = preset->decayHFRatio;
            m_ReverbDelay = preset->reverbDelay;
            m_HFReference = preset->hfReference;
            m_LFReference = preset->lfReference;
            m_Diffusion = preset->diffusion;
            m_Density = preset->density;
        }
    // The dry level does not come from a preset, so the component's own value is sent in both
    // modes.
    SetParameter(FMOD::kReverbDryLevel, m_DryLevel);
    SetParameter(FMOD::kReverbRoom, m_Room);
    SetParameter(FMOD::kReverbRoomHF, m_RoomHF);
    SetParameter(FMOD::kReverbDecayTime, m_DecayTime);
    SetParameter(FMOD::kReverbDecayHFRatio, m_DecayHFRatio);
    SetParameter(FMOD::kReverbReflectionsLevel, m_ReflectionsLevel);
    // Also the component's own value, even while a preset supplies the reflections level.
    SetParameter(FMOD::kReverbReflectionsDelay, m_ReflectionsDelay);
    SetParameter(FMOD::kReverbReverbLevel, m_ReverbLevel);
    SetParameter(FMOD::kReverbReverbDelay, m_ReverbDelay);
    SetParameter(FMOD::kReverbDiffusion, m_Diffusion);
    SetParameter(FMOD::kReverbDensity, m_Density);
    SetParameter(FMOD::kReverbHFReference, m_HFReference);
    SetParameter(FMOD::kReverbRoomLF, m_RoomLF);
    SetParameter(FMOD::kReverbLFReference, m_LFReference);
}

// Goes with the NERRA_DECLARE_OBJECT_TRANSFERS in each class; a new filter class needs its own
// line here.
NERRA_IMPLEMENT_OBJECT_TRANSFERS(AudioFilter, "AudioFilter")
NERRA_IMPLEMENT_OBJECT_TRANSFERS(AudioLowPassFilter, "AudioLowPassFilter")
NERRA_IMPLEMENT_OBJECT_TRANSFERS(AudioHighPassFilter, "AudioHighPassFilter")
NERRA_IMPLEMENT_OBJECT_TRANSFERS(AudioEchoFilter, "AudioEchoFilter")
NERRA_IMPLEMENT_OBJECT_TRANSFERS(AudioDistortionFilter, "AudioDistortionFilter")
NERRA_IMPLEMENT_OBJECT_TRANSFERS(AudioChorusFilter, "AudioChorusFilter")
NERRA_IMPLEMENT_OBJECT_TRANSFERS(AudioReverbFilter, "AudioReverbFilter")
