/*
 * Plays a game object's clip, or its first script filter when there is no clip, on one main kit
 * channel, with one-shot channels on top. For a new channel, Play and PlayOneShot prepare the
 * groups, route the channel into the dry group, push the stored settings through ApplySettings and
 * settle the pause state last. A default-valued m_Channel means there is no main channel. Update
 * or FixedUpdate refreshes the 3D state and drops ended one-shots, while Stop and ChannelFinished
 * free channels and detach the filters once the last one is gone.
 */
#include "Runtime/Audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioFilters.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Math/Rotation.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    // Kit failures are reported and execution goes on, so callers must still check any handle or
    // pointer the failed call was to fill.
    void LogKitError(FMOD::Result result)
    {
        if (result != FMOD::kOk)
            ErrorString(FMOD::ResultText(result));
    }

    // True for infinities and NaNs, the floats whose eight exponent bits are all set. 1.0f is
    // 0x3F800000 and fails the test; infinity is 0x7F800000 and passes. Copying the bytes avoids
    // reading a float through an integer pointer.
    bool HasExponentAllOnes(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        return (bits & 0x7F800000u) == 0x7F800000u;
    }

    // Gives an empty curve the keys in [first, last) and limits a lone key's value to 0..1. A
    // curve with two or more keys is left as it is.
    void DefaultKeys(AnimationCurve& curve, const Keyframe* first, const Keyframe* last)
    {
        if (curve.GetKeyCount() == 0)
            curve.Assign(first, last);
        else if (curve.GetKeyCount() == 1)
        {
            // The key is copied to a local first, so Assign reads from memory outside the curve it
            // is replacing.
            Keyframe key = curve.GetKey(0);
            key.value = std::clamp(key.value, 0.0f, 1.0f);
            curve.Assign(&key, &key + 1);
        }
    }
}

// The starting values match those in Reset; a default changed in one place has to change in the
// other. The three curves start empty and get their keys from CheckConsistency.
AudioSource::AudioSource(MemoryLabel label)
    : AudioBehaviour(label)
    , m_PlayOnAwake(true)
    , m_Volume(1.0f)
    , m_Pitch(1.0f)
    , m_Loop(false)
    , m_Mute(false)
    , m_Priority(128)
    , m_DopplerLevel(1.0f)
    , m_MinDistance(1.0f)
    , m_MaxDistance(500.0f)
    , m_Pan(0.0f)
    , m_RolloffMode(kRolloffLogarithmic)
    , m_BypassEffects(false)
    , m_BypassListenerEffects(false)
    , m_BypassReverbZones(false)
    , m_RolloffCurve(label)
    , m_PanLevelCurve(label)
    , m_SpreadCurve(label)
    , m_ConeInsideAngle(360.0f)
    , m_ConeOutsideAngle(360.0f)
    , m_ConeOutsideVolume(1.0f)
    , m_IgnoreListenerVolume(false)
    , m_IgnoreListenerPause(false)
    , m_DryGroup(nullptr)
    , m_WetGroup(nullptr)
    , m_OutputDSP(nullptr)
    , m_HasScheduledStart(false)
    , m_HasScheduledEnd(false)
    , m_Paused(true)
    , m_SamplePosition(0)
    , m_LastPosition(0, 0, 0)
    , m_Node(this)
    , m_ScheduledNode(this)
{
    CheckConsistency();
    // A source made while the sound system runs has its groups and settings at once.
    if (AudioManager* manager = GetAudioManagerPtr(); manager != nullptr && manager->GetSystem() != nullptr)
        ApplySettings();
}

AudioSource::~AudioSource()
{
    // Channels stop before the groups go, so no kit callback reads this source afterwards; a script filter it
    // plays forgets it.
    ForgetChannels();
    // This detaches through the stored m_OutputDSP and, like ForgetChannels, does not look up the
    // game object's filters as Stop would.
    ReleaseOutputDSP();
    ReleaseGroups();
    m_Node.RemoveFromList();
    m_ScheduledNode.RemoveFromList();
}

void AudioSource::InitializeClass()
{
    if (HasMessageRegistry())
        RegisterMessageHandler(kClassID, Messages::kOnDidAddComponent,
            &MemberMessageHandler<AudioSource, &AudioSource::OnDidAddComponent>, ClassID::Component);
}

// A filter added while the source exists joins the wet group at once. Before the groups are made
// this does nothing, and Play attaches the filter later.
void AudioSource::OnDidAddComponent(MessageData&)
{
    AttachFilters();
}

void AudioSource::CheckConsistency()
{
    AudioBehaviour::CheckConsistency();
    m_Volume = std::clamp(m_Volume, 0.0f, 1.0f);
    m_Pitch = std::clamp(m_Pitch, -3.0f, 3.0f);
    m_Priority = std::clamp(m_Priority, 0, 255);
    m_DopplerLevel = std::clamp(m_DopplerLevel, 0.0f, 5.0f);
    m_MinDistance = std::max(m_MinDistance, 0.0f);
    // The margin keeps the maximum above the minimum for small distances. At a minimum of 500 it
    // disappears in float rounding and the two come out equal, so GetRolloffGain still tests the
    // difference before it divides.
    m_MaxDistance = std::max(m_MaxDistance, m_MinDistance + 1e-6f);
    m_Pan = std::clamp(m_Pan, -1.0f, 1.0f);
    // Key times are fractions of the maximum distance. The defaults fall from full gain at 0 to
    // silence at 1, with a constant pan level of 1 and a constant spread of 0.
    const Keyframe rolloff[2] = { Keyframe(0, 1), Keyframe(1, 0) };
    const Keyframe panLevel[1] = { Keyframe(0, 1) };
    const Keyframe spread[1] = { Keyframe(0, 0) };
    DefaultKeys(m_RolloffCurve, rolloff, rolloff + 2);
    DefaultKeys(m_PanLevelCurve, panLevel, panLevel + 1);
    DefaultKeys(m_SpreadCurve, spread, spread + 1);
}

void AudioSource::Reset()
{
    AudioBehaviour::Reset();
    m_AudioClip = PPtr<AudioClip>();
    m_PlayOnAwake = true;
    m_Volume = 1.0f;
    m_Pitch = 1.0f;
    m_Loop = false;
    m_Mute = false;
    m_Priority = 128;
    m_DopplerLevel = 1.0f;
    m_MinDistance = 1.0f;
    m_MaxDistance = 500.0f;
    m_Pan = 0.0f;
    m_RolloffMode = kRolloffLogarithmic;
    m_BypassEffects = false;
    m_BypassListenerEffects = false;
    m_BypassReverbZones = false;
    // Emptying the curves is what lets the CheckConsistency call below put the default keys back,
    // since it fills only curves without keys.
    m_RolloffCurve.RemoveKeys(0, m_RolloffCurve.GetKeyCount());
    m_PanLevelCurve.RemoveKeys(0, m_PanLevelCurve.GetKeyCount());
    m_SpreadCurve.RemoveKeys(0, m_SpreadCurve.GetKeyCount());
    m_ConeInsideAngle = 360.0f;
    m_ConeOutsideAngle = 360.0f;
    m_ConeOutsideVolume = 1.0f;
    m_IgnoreListenerVolume = false;
    m_IgnoreListenerPause = false;
    CheckConsistency();
}

AudioClip* AudioSource::GetClip() const
{
    return m_AudioClip;
}

bool AudioSource::IsActiveAndEnabled() const
{
    const Nerra::GameObject* object = GetGameObjectPtr();
    return GetEnabled() && object != nullptr && object->IsActive();
}

// Covers the manager's global pause alone. The source's own Pause is kept apart in m_Paused, and
// callers that need both combine them.
bool AudioSource::ShouldBePaused() const
{
    const AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr && manager->IsPaused() && !m_IgnoreListenerPause;
}

AudioSource* AudioSource::GetAudioSourceFromChannel(FMOD::Channel& channel)
{
    void* data = nullptr;
    if (channel.getUserData(&data) != FMOD::kOk || data == nullptr)
        return nullptr;
    // Bit 0 tells the two kinds of user data apart; both objects are aligned to more than one
    // byte, so a real address has it clear. A one-shot entry at 0x1000 is stored as 0x1001, and
    // masking the bit gives 0x1000 back, whose source field leads here.
    const uintptr_t bits = reinterpret_cast<uintptr_t>(data);
    if ((bits & 1u) != 0)
        return reinterpret_cast<OneShot*>(bits & ~uintptr_t(1))->source;
    // Play stores an AudioSource pointer, so the cast must name exactly that type. The class has
    // two bases, and a void pointer cast to one of them could point at the wrong part of the
    // object.
    return static_cast<AudioSource*>(data);
}

// Two flags pick one of four groups: the listener-effects flag chooses the NoFX or FX pair, the
// ignore-volume flag the member of it. With both set the result is kGroupNoFXIgnoreVolume.
FMOD::ChannelGroup* AudioSource::TargetGroup() const
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return nullptr;
    if (m_BypassListenerEffects)
        return manager->GetChannelGroup(m_IgnoreListenerVolume ? AudioManager::kGroupNoFXIgnoreVolume
                                                               : AudioManager::kGroupNoFXUseVolume);
    return manager->GetChannelGroup(m_IgnoreListenerVolume ? AudioManager::kGroupFXIgnoreVolume
                                                           : AudioManager::kGroupFXUseVolume);
}

// Can be called repeatedly: groups that exist are kept, and only the routing and flags are applied
// again. The bypass and ignore-volume setters merely store their flags, so a change takes effect
// at the next call here.
void AudioSource::SetupGroups()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->GetSystem() == nullptr)
        return;
    FMOD::System* system = manager->GetSystem();
    if (m_DryGroup == nullptr)
        LogKitError(system->createChannelGroup("Dry Group", &m_DryGroup));
    if (m_WetGroup == nullptr)
        LogKitError(system->createChannelGroup("Wet Group", &m_WetGroup));
    FMOD::ChannelGroup* target = TargetGroup();
    if (m_DryGroup == nullptr || m_WetGroup == nullptr || target == nullptr)
        return;
    FMOD::ChannelGroup* parent = nullptr;
    LogKitError(m_DryGroup->getParentGroup(&parent));
    FMOD::DSP* head = nullptr;
    LogKitError(m_DryGroup->getDSPHead(&head));
    // With effects bypassed the dry group hangs directly under the manager's group and the signal
    // misses the wet group, where the filters sit. Otherwise the path is dry, wet, then the
    // manager's group.
    if (m_BypassEffects)
        LogKitError(target->addGroup(m_DryGroup));
    else
    {
        LogKitError(m_WetGroup->addGroup(m_DryGroup));
        LogKitError(target->addGroup(m_WetGroup));
    }
    ForEachEffectFilter(GetGameObjectPtr(), [this](AudioFilter& filter) {
        if (FMOD::DSP* dsp = filter.GetDSP())
            LogKitError(dsp->setActive(!m_BypassEffects));
    });
    // The reverb setting belongs to each channel and not to the groups, so the main channel and
    // every one-shot receive it separately.
    FMOD::ReverbChannelProperties reverb;
    reverb.room = m_BypassReverbZones ? -10000 : 0;
    m_Channel.setReverbProperties(&reverb);
    for (OneShot* shot : m_OneShots)
        shot->channel.setReverbProperties(&reverb);
}

// Callers that start playback pass true for create, while those that tear down pass false. The
// list is cleared first, so old contents never survive.
bool AudioSource::CollectFilterDSPs(std::vector<FMOD::DSP*>& list, bool create)
{
    list.clear();
    ForEachFilterDSP(GetGameObjectPtr(), create, [&list](FMOD::DSP* dsp) { list.push_back(dsp); });
    return !list.empty();
}

void AudioSource::AttachFilters()
{
    if (m_WetGroup == nullptr)
        return;
    std::vector<FMOD::DSP*> filters;
    CollectFilterDSPs(filters, true);
    for (FMOD::DSP* dsp : filters)
    {
        // The script filter being played is the signal source itself; adding it to the wet group
        // as well would make it an effect on its own output.
        if (dsp == m_OutputDSP)
            continue;
        // Removing before adding lets this run on each Play and one-shot: every filter is taken
        // out of its present place and added again in the order collected.
        LogKitError(dsp->remove());
        LogKitError(m_WetGroup->addDSP(dsp));
    }
}

// Sends the stored values through their own setters, which clamp again and reach the main channel
// and the one-shots alike. A new channel takes its settings from here, so a new setting needs a
// line here as well as a setter.
void AudioSource::ApplySettings()
{
    SetConeOutsideAngle(m_ConeOutsideAngle);
    SetConeInsideAngle(m_ConeInsideAngle);
    SetConeOutsideVolume(m_ConeOutsideVolume);
    SetupGroups();
    SetDopplerLevel(m_DopplerLevel);
    SetPitch(m_Pitch);
    SetPriority(m_Priority);
    // The minimum goes first because SetMaxDistance clamps against it.
    SetMinDistance(m_MinDistance);
    SetMaxDistance(m_MaxDistance);
    SetPan(m_Pan);
    SetVolume(m_Volume);
    SetLoop(m_Loop);
    SetMute(m_Mute);
    if (AudioClip* clip = GetClip(); clip != nullptr && !(m_Channel == FMOD::Channel()))
        m_Channel.setMode(clip->Is3D() ? FMOD::FMOD_3D : FMOD::FMOD_2D);
}

// A one-shot's own scale multiplies the source volume: 0.5 with a scale of 0.4 plays at 0.2. With
// no main channel the kit call's result is ignored, and the stored volume reaches the next channel
// through ApplySettings.
void AudioSource::SetVolume(float volume)
{
    m_Volume = std::clamp(volume, 0.0f, 1.0f);
    m_Channel.setVolume(m_Volume);
    for (OneShot* shot : m_OneShots)
        shot->channel.setVolume(m_Volume * shot->volumeScale);
}

void AudioSource::SetPitch(float pitch)
{
    // A NaN or infinite pitch would be multiplied into every channel's frequency, so it is
    // reported and the previous pitch stays in force.
    if (HasExponentAllOnes(pitch))
    {
        ErrorStringObject(std::isnan(pitch) ? "Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!"
                                            : "Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!",
            GetInstanceID());
        return;
    }
    m_Pitch = pitch;
    const auto apply = [this](FMOD::Channel& channel) {
        FMOD::Sound* sound = nullptr;
        float frequency = 0;
        // The pitch scales the sound's default frequency, not the channel's current one, so
        // repeated calls do not accumulate. At 44100 Hz a pitch of 0.5 gives 22050 however often
        // it is set.
        if (channel.getCurrentSound(&sound) == FMOD::kOk && sound != nullptr &&
            sound->getDefaults(&frequency, nullptr, nullptr, nullptr) == FMOD::kOk)
            channel.setFrequency(frequency * m_Pitch);
    };
    // Without a clip the main channel plays a script filter and its frequency is left alone.
    // One-shots bring clips of their own and are always handled.
    if (GetClip() != nullptr)
        apply(m_Channel);
    for (OneShot* shot : m_OneShots)
        apply(shot->channel);
}

void AudioSource::SetPriority(int priority)
{
    m_Priority = std::clamp(priority, 0, 255);
    m_Channel.setPriority(m_Priority);
    for (OneShot* shot : m_OneShots)
        shot->channel.setPriority(m_Priority);
}

void AudioSource::SetMinDistance(float distance)
{
    m_MinDistance = std::max(distance, 0.0f);
    ApplyDistances();
}

void AudioSource::SetMaxDistance(float distance)
{
    // Unlike CheckConsistency this allows the two distances to be equal: with a minimum of 10, a
    // request for 5 stores 10. Linear rolloff then returns full gain.
    m_MaxDistance = std::max(distance, m_MinDistance);
    ApplyDistances();
}

void AudioSource::ApplyDistances()
{
    m_Channel.set3DMinMaxDistance(m_MinDistance, m_MaxDistance);
    for (OneShot* shot : m_OneShots)
        shot->channel.set3DMinMaxDistance(m_MinDistance, m_MaxDistance);
}

void AudioSource::SetPan(float pan)
{
    m_Pan = std::clamp(pan, -1.0f, 1.0f);
    m_Channel.setPan(m_Pan);
    for (OneShot* shot : m_OneShots)
        shot->channel.setPan(m_Pan);
}

void AudioSource::SetDopplerLevel(float level)
{
    m_DopplerLevel = std::clamp(level, 0.0f, 5.0f);
    m_Channel.set3DDopplerLevel(m_DopplerLevel);
    for (OneShot* shot : m_OneShots)
        shot->channel.set3DDopplerLevel(m_DopplerLevel);
}

void AudioSource::SetLoop(bool loop)
{
    m_Loop = loop;
    m_Channel.setMode(loop ? FMOD::FMOD_LOOP_NORMAL : FMOD::FMOD_LOOP_OFF);
    // One-shots never take the source's loop flag. They have to end by themselves, since
    // UpdateChannels frees an entry once its channel stops playing.
    for (OneShot* shot : m_OneShots)
        shot->channel.setMode(FMOD::FMOD_LOOP_OFF);
}

void AudioSource::SetMute(bool mute)
{
    m_Mute = mute;
    m_Channel.setMute(mute);
    for (OneShot* shot : m_OneShots)
        shot->channel.setMute(mute);
}

// The kit takes all three cone values in one call, so the other two cone setters store their value
// and come through here to send it.
void AudioSource::SetConeInsideAngle(float angle)
{
    m_ConeInsideAngle = angle;
    m_Channel.set3DConeSettings(m_ConeInsideAngle, m_ConeOutsideAngle, m_ConeOutsideVolume);
    for (OneShot* shot : m_OneShots)
        shot->channel.set3DConeSettings(m_ConeInsideAngle, m_ConeOutsideAngle, m_ConeOutsideVolume);
}

void AudioSource::SetConeOutsideAngle(float angle)
{
    m_ConeOutsideAngle = angle;
    SetConeInsideAngle(m_ConeInsideAngle);
}

void AudioSource::SetConeOutsideVolume(float volume)
{
    m_ConeOutsideVolume = std::clamp(volume, 0.0f, 1.0f);
    SetConeInsideAngle(m_ConeInsideAngle);
}

FMOD::Result AudioSource::Update3DAttributes(FMOD::Channel& channel)
{
    bool playing = false;
    FMOD::Result result = channel.isPlaying(&playing);
    // Only a dead handle ends the refresh early. A missing transform below returns the same code,
    // which makes UpdateChannels drop a one-shot in that case too.
    if (result == FMOD::kErrInvalidHandle)
        return result;
    const Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().GetTransformPtr() : nullptr;
    if (transform == nullptr)
        return FMOD::kErrInvalidHandle;
    const Vector3f position = transform->GetPosition();
    Vector3f velocity = AudioVelocityFromPositions(position, m_LastPosition);
    // When the object has a rigidbody and the physics module is present, the body's velocity
    // replaces the one estimated from positions.
    if (Nerra::Component* body = GetGameObject().GetComponentDerived(ClassID::Rigidbody))
        if (IPhysics* physics = GetIPhysics())
            velocity = physics->GetRigidbodyVelocity(*static_cast<Rigidbody*>(body));
    const Vector3f cone = UnitOrZero(QuaternionToEuler(transform->GetRotation()));
    const FMOD::Vector kitCone = ToKitVector(cone);
    channel.set3DConeOrientation(&kitCone);
    const FMOD::Vector kitPosition = ToKitVector(position);
    const FMOD::Vector kitVelocity = ToKitVector(velocity);
    result = channel.set3DAttributes(&kitPosition, &kitVelocity);

    AudioManager* manager = GetAudioManagerPtr();
    if (const AudioListener* listener =
            manager != nullptr ? static_cast<const AudioListener*>(manager->GetFirstListener()) : nullptr)
    {
        const Vector3f d = position - listener->GetLastPosition();
        const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // The curves are read at the distance as a fraction of the maximum: 125 of 500 gives 0.25.
        // A maximum of 0 reads them at 0 and avoids the division.
        const float t = m_MaxDistance > 0 ? distance / m_MaxDistance : 0.0f;
        channel.set3DPanLevel(CurveValueAt(m_PanLevelCurve, t));
        // The curve holds a fraction of the full circle, so a value of 0.5 becomes a spread of 180
        // degrees.
        if (GetClip() != nullptr)
            channel.set3DSpread(CurveValueAt(m_SpreadCurve, t) * 360.0f);
        Nerra::Component* lowPass = GetGameObject().GetComponentDerived(ClassID::AudioLowPassFilter);
        if (AudioLowPassFilter* filter = static_cast<AudioLowPassFilter*>(lowPass);
            filter != nullptr && filter->GetLevelCurve().GetKeyCount() > 1)
        {
            // Maps a level of 0 to a cutoff of 22000 and a level of 1 to 10; 0.5 gives 11005. A
            // level curve with one key or none leaves the filter's cutoff alone.
            filter->SetCutoffFrequency(22000.0f - 21990.0f * CurveValueAt(filter->GetLevelCurve(), t));
            filter->Update();
        }
    }
    m_LastPosition = position;
    return result;
}

// A curve without keys yields 0.
float AudioSource::CurveValueAt(const AnimationCurve& curve, float t)
{
    if (curve.GetKeyCount() == 0)
        return 0.0f;
    if (curve.GetKeyCount() == 1)
        return curve.GetKey(0).value;
    // Past the last key the curve keeps its end value: at 800 with a maximum of 500, t is 1.6, and
    // a curve with keys from 0 to 1 is evaluated at 1.
    const std::pair<float, float> range = curve.GetRange();
    AnimationCurve::Cache cache;
    return curve.Evaluate(std::clamp(t, range.first, range.second), cache);
}

float AudioSource::GetRolloffGain(float distance) const
{
    // The fields may change on the main thread during this call. With one local copy of each, the
    // linear case tests and divides by the same difference.
    const float minDistance = m_MinDistance;
    const float maxDistance = m_MaxDistance;
    float gain = 1.0f;
    switch (m_RolloffMode)
    {
        case kRolloffLogarithmic:
        {
            const AudioManager* manager = GetAudioManagerPtr();
            const float scale = manager != nullptr ? manager->GetRolloffScale() : 1.0f;
            // The scale stretches only the part beyond the minimum. With a minimum of 1, a scale
            // of 2 and a distance of 5, the distance becomes 1 + 2 * 4 = 9 and the gain 1/9.
            if (distance > minDistance && scale != 1.0f)
                distance = minDistance + scale * (distance - minDistance);
            // The lower bound prevents a division by zero at the listener's position. Inside the
            // minimum distance the quotient exceeds 1 and the final clamp brings it back to 1. The
            // maximum distance plays no part in this mode.
            gain = minDistance / std::max(distance, 1e-6f);
            break;
        }
        case kRolloffLinear:
            // With a minimum of 100 and a maximum of 500, a distance of 200 gives 300 / 400 =
            // 0.75. Beyond the maximum the quotient is negative and is clamped to 0.
            gain = maxDistance - minDistance > 0 ? (maxDistance - distance) / (maxDistance - minDistance) : 1.0f;
            break;
        case kRolloffCustom:
            if (maxDistance > 0)
            {
                // A cache of its own: the mixer thread must not write the curve's.
                AnimationCurve::Cache cache;
                gain = m_RolloffCurve.Evaluate(distance / maxDistance, cache);
            }
            break;
        default: break;
    }
    return std::clamp(gain, 0.0f, 1.0f);
}

// Main and one-shot channels both resolve to their source here, so a one-shot fades by its
// source's distances and mode.
float AudioSource::RolloffCallback(FMOD::Channel* channel, float distance)
{
    AudioSource* source = channel != nullptr ? GetAudioSourceFromChannel(*channel) : nullptr;
    return source != nullptr ? source->GetRolloffGain(distance) : 0.0f;
}

float AudioSourceRolloffCallback(FMOD::Channel* channel, float distance)
{
    return AudioSource::RolloffCallback(channel, distance);
}

// Resumes a paused main channel where it stood, or else starts a new one at the stored sample
// position. The time is handed to the manager's scheduling only for a new channel; resuming
// ignores it.
void AudioSource::Play(double time)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->IsAudioDisabled() || manager->GetSystem() == nullptr)
        return;
    if (!IsActiveAndEnabled())
    {
        WarningStringObject("Can not play a disabled audio source", GetInstanceID());
        return;
    }
    SetupGroups();
    AudioClip* clip = GetClip();
    // A clip that is not ready ends the call silently and nothing is queued, so the caller has to
    // try again. A null clip goes on, because a script filter may supply the sound.
    if (clip != nullptr && !clip->IsReadyToPlay())
        return;

    // A paused channel resumes; a live one restarts and an ended one is let go, both on a new channel.
    if (!(m_Channel == FMOD::Channel()))
    {
        bool paused = false;
        if (m_Channel.getPaused(&paused) == FMOD::kOk && paused)
        {
            LogKitError(m_Channel.setChannelGroup(m_DryGroup));
            // The mark is cleared even if the manager's pause keeps the channel silent. IsPlaying
            // then reports true, as the source itself is no longer paused.
            m_Paused = false;
            ApplySettings();
            const bool pause = ShouldBePaused();
            m_Channel.setPaused(pause);
            if (clip != nullptr)
                m_Channel.setMode(clip->Is3D() ? FMOD::FMOD_3D : FMOD::FMOD_2D);
            manager->MoveSourceToList(m_Node, pause);
            return;
        }
        // One-shots keep playing across a restart of the main channel.
        Stop(false);
    }

    if (clip != nullptr)
        m_Channel = clip->CreateChannel(this);
    else
    {
        std::vector<FMOD::DSP*> filters;
        if (CollectFilterDSPs(filters, true))
        {
            // Only the first filter in the list is considered. If it is an effect filter, which
            // cannot produce sound alone, a warning follows and no channel is made.
            if (AudioCustomFilter* script = AudioCustomFilter::FromDSP(filters.front()))
            {
                // Recorded before AttachFilters runs below, which relies on it to keep this DSP
                // out of the wet group.
                m_OutputDSP = filters.front();
                script->SetPlayingSource(this);
                LogKitError(m_OutputDSP->remove());
                // The channel starts paused, so group, settings and position are in place before
                // the setPaused call at the end.
                LogKitError(manager->GetSystem()->playDSP(m_OutputDSP, true, &m_Channel));
                LogKitError(m_Channel.setMode(FMOD::FMOD_3D));
            }
            else
                WarningString(FormatString("Only custom filters can be played. Please add a custom filter or an "
                                           "audioclip to the audiosource (%s).",
                    GetGameObjectPtr() != nullptr ? GetGameObject().GetName() : ""));
        }
    }
    if (m_Channel == FMOD::Channel())
        return;

    LogKitError(m_Channel.setChannelGroup(m_DryGroup));
    AttachFilters();
    // Stored untagged, in contrast to one-shots. The rolloff callback needs it to find the source
    // and returns a gain of 0 without it.
    m_Channel.setUserData(this);
    ApplySettings();
    Update3DAttributes(m_Channel);
    // Applies a position that SetTime stored while nothing was playing; 2 seconds of a 44100 Hz
    // clip is sample 88200.
    m_Channel.setPosition(m_SamplePosition, FMOD::kTimeUnitPcm);
    manager->ScheduleSource(m_ScheduledNode, time);
    m_Paused = false;
    const bool pause = ShouldBePaused();
    m_Channel.setPaused(pause);
    manager->MoveSourceToList(m_Node, pause);
}

void AudioSource::PlayOneShot(AudioClip& clip, float volumeScale)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->IsAudioDisabled() || manager->GetSystem() == nullptr)
        return;
    if (!IsActiveAndEnabled())
    {
        WarningStringObject("Can not play a disabled audio source", GetInstanceID());
        return;
    }
    SetupGroups();
    OneShot* shot = new OneShot();
    shot->channel = clip.CreateChannel(this);
    shot->clip = &clip;
    shot->volumeScale = volumeScale;
    shot->source = this;
    AttachFilters();
    // A failed channel leaves nothing behind: the entry is not in m_OneShots yet, so deleting it
    // here is enough.
    if (shot->channel == FMOD::Channel())
    {
        delete shot;
        return;
    }
    shot->channel.setUserData(reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(shot) | 1u));
    LogKitError(shot->channel.setChannelGroup(m_DryGroup));
    const Transform* transform = GetGameObject().GetTransformPtr();
    const FMOD::Vector position = ToKitVector(transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0));
    shot->channel.set3DAttributes(&position, nullptr);
    // The entry must be in the list before ApplySettings, whose setters find one-shots by walking
    // it. From here on the list owns the entry, and whoever erases it must delete it.
    m_OneShots.push_back(shot);
    ApplySettings();
    const bool pause = ShouldBePaused();
    shot->channel.setPaused(pause);
    manager->MoveSourceToList(m_Node, pause);
}

// Runs once neither a main channel nor one-shots remain. Leaving both manager lists ends the
// manager's hold on this source until a later Play or one-shot adds it again.
void AudioSource::DetachFiltersAndLeaveLists()
{
    std::vector<FMOD::DSP*> filters;
    CollectFilterDSPs(filters, false);
    for (FMOD::DSP* dsp : filters)
        LogKitError(dsp->remove());
    m_Node.RemoveFromList();
    m_ScheduledNode.RemoveFromList();
}

// Ends the main channel and drops its schedule, and with stopOneShots also stops and deletes every
// one-shot.
void AudioSource::Stop(bool stopOneShots)
{
    m_HasScheduledStart = false;
    m_HasScheduledEnd = false;
    m_Channel.stop();
    m_Channel = FMOD::Channel();
    if (stopOneShots)
    {
        for (OneShot* shot : m_OneShots)
        {
            shot->channel.stop();
            delete shot;
        }
        m_OneShots.clear();
    }
    ReleaseOutputDSP();
    // Remaining one-shots still sound through the wet group's filters and still need the manager's
    // pause handling, so filters and list nodes stay until the last one ends.
    if (!m_OneShots.empty())
        return;
    DetachFiltersAndLeaveLists();
}

void AudioSource::ReleaseOutputDSP()
{
    if (m_OutputDSP == nullptr)
        return;
    LogKitError(m_OutputDSP->remove());
    if (AudioCustomFilter* script = AudioCustomFilter::FromDSP(m_OutputDSP))
        script->SetPlayingSource(nullptr);
    // Once this is null, AttachFilters treats the script filter as an ordinary effect again.
    m_OutputDSP = nullptr;
}

void AudioSource::ChannelFinished(const FMOD::Channel& channel)
{
    // The handle decides what ended: the main channel, one one-shot, or neither, in which case no
    // entry is removed.
    if (channel == m_Channel)
    {
        m_HasScheduledStart = false;
        m_HasScheduledEnd = false;
        m_Channel.stop();
        m_Channel = FMOD::Channel();
        ReleaseOutputDSP();
    }
    else
    {
        for (auto it = m_OneShots.begin(); it != m_OneShots.end(); ++it)
            if ((*it)->channel == channel)
            {
                (*it)->channel.stop();
                delete *it;
                m_OneShots.erase(it);
                // The erase has made the iterator invalid, so the loop must end here.
                break;
            }
    }
    if (m_Channel == FMOD::Channel() && m_OneShots.empty())
        DetachFiltersAndLeaveLists();
}

// Pauses the main channel only; one-shots play on. The mark lets SetScheduledStart keep the
// channel paused.
void AudioSource::Pause()
{
    m_Paused = true;
    m_Channel.setPaused(true);
}

bool AudioSource::IsPlaying() const
{
    FMOD::Channel channel = m_Channel;
    bool paused = false;
    if (channel == FMOD::Channel() || channel.getPaused(&paused) != FMOD::kOk)
        return false;
    // A valid channel not marked as paused counts as playing, even while the global pause holds
    // it. Only a marked source asks the kit for its actual state. One-shots do not count.
    if (!m_Paused)
        return true;
    bool playing = false;
    return channel.isPlaying(&playing) == FMOD::kOk && playing && !paused;
}

// With a main channel this is the kit's position in milliseconds. Without one it is the position
// the next Play starts from: sample 88200 at 44100 Hz reads as 2 seconds.
float AudioSource::GetTime() const
{
    FMOD::Channel channel = m_Channel;
    unsigned int ms = 0;
    if (!(channel == FMOD::Channel()))
        return channel.getPosition(&ms, FMOD::kTimeUnitMs) == FMOD::kOk ? float(ms) / 1000.0f : 0.0f;
    if (AudioClip* clip = GetClip(); clip != nullptr && clip->GetFrequency() > 0)
        return float(m_SamplePosition) / float(clip->GetFrequency());
    return 0.0f;
}

void AudioSource::SetTime(float seconds)
{
    if (!(m_Channel == FMOD::Channel()))
        m_Channel.setPosition(unsigned(std::max(seconds, 0.0f) * 1000.0f), FMOD::kTimeUnitMs);
    AudioClip* clip = GetClip();
    // The position is stored whether or not a channel is live, since Play starts new channels from
    // it. For 1.5 seconds at 44100 Hz the live channel seeks to 1500 ms and 66150 is kept here.
    // Negative times count as 0.
    m_SamplePosition = clip != nullptr ? uint32_t(std::max(seconds, 0.0f) * float(clip->GetFrequency())) : 0u;
}

// Setting the clip already in place does not interrupt playback; a null clip compares as id 0. Any
// real change stops the main channel and all one-shots before the reference is replaced.
void AudioSource::SetClip(AudioClip* clip)
{
    if (m_AudioClip.GetInstanceID() == (clip != nullptr ? clip->GetInstanceID() : 0))
        return;
    Stop(true);
    m_AudioClip = clip;
}

void AudioSource::SetScheduledStart(uint64_t sample)
{
    if (sample != 0)
    {
        // The kit takes the 64-bit sample as two 32-bit halves: 0x100000002 is sent as high 1 and
        // low 2. Delay type 0 is the start and type 1 the end, as in ShiftScheduledTimes.
        m_Channel.setDelay(0, unsigned(sample >> 32), unsigned(sample));
        m_HasScheduledStart = true;
    }
    const bool pause = m_Paused || ShouldBePaused();
    m_Channel.setPaused(pause);
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->MoveSourceToList(m_Node, pause);
}

void AudioSource::PauseWithManager(AudioManager& manager)
{
    // Tested before Pause, which changes the answer. A source the user had already paused is not
    // moved between lists, but its one-shots are paused in either case.
    if (IsPlaying())
    {
        Pause();
        manager.MoveSourceToList(m_Node, true);
    }
    PauseOneShots();
}

// Resuming a paused channel leaves its schedule flags alone. Scheduled times are absolute samples
// of the output clock, so they move later by the length of the pause.
void AudioSource::ResumeWithManager(uint64_t pausedSamples)
{
    Play(0);
    if (HasScheduledStart() || HasScheduledEnd())
        ShiftScheduledTimes(pausedSamples);
}

void AudioSource::ShiftScheduledTimes(uint64_t samples)
{
    for (int type : { 0, 1 })
    {
        if ((type == 0 && !m_HasScheduledStart) || (type == 1 && !m_HasScheduledEnd))
            continue;
        unsigned int high = 0;
        unsigned int low = 0;
        if (m_Channel.getDelay(type, &high, &low) != FMOD::kOk)
            continue;
        // The halves are joined before adding so that a carry reaches the upper one: high 0 and
        // low 0xFFFFFFFF plus 1 becomes high 1 and low 0. A start at 100000 after a pause of 48000
        // moves to 148000.
        const uint64_t moved = ((uint64_t(high) << 32) | low) + samples;
        m_Channel.setDelay(type, unsigned(moved >> 32), unsigned(moved));
    }
}

void AudioSource::PauseOneShots()
{
    for (OneShot* shot : m_OneShots)
        shot->channel.setPaused(true);
}

// Brings one-shots in line with the global pause in either direction, taking the source's ignore
// flag into account.
void AudioSource::SyncOneShotPause()
{
    const bool pause = ShouldBePaused();
    for (OneShot* shot : m_OneShots)
        shot->channel.setPaused(pause);
}

void AudioSource::UpdateChannels()
{
    if (!IsActiveAndEnabled())
        return;
    for (auto it = m_OneShots.begin(); it != m_OneShots.end();)
    {
        bool playing = false;
        if ((*it)->channel.isPlaying(&playing) == FMOD::kOk && playing &&
            Update3DAttributes((*it)->channel) == FMOD::kOk)
        {
            ++it;
            continue;
        }
        (*it)->channel.stop();
        delete *it;
        // The iterator moves on through erase's result, as the erased position is no longer valid.
        it = m_OneShots.erase(it);
    }
    bool paused = false;
    // Only a dead handle clears the main channel and its schedule. A paused channel is kept but
    // gets no 3D refresh until it runs again.
    if (m_Channel.getPaused(&paused) == FMOD::kErrInvalidHandle)
    {
        m_HasScheduledStart = false;
        m_HasScheduledEnd = false;
        m_Channel = FMOD::Channel();
    }
    else if (!paused)
        Update3DAttributes(m_Channel);
}

int AudioSource::GetVelocityUpdateMode()
{
    return m_VelocityUpdateMode.Get(GetGameObjectPtr());
}

// Update and FixedUpdate ask the same velocity mode about the same object, and that answer decides
// in which of them the channels are refreshed.
void AudioSource::Update()
{
    if (m_VelocityUpdateMode.RunsInFrame(GetGameObjectPtr()))
        UpdateChannels();
}

void AudioSource::FixedUpdate()
{
    if (m_VelocityUpdateMode.RunsInFixedStep(GetGameObjectPtr()))
        UpdateChannels();
}

// Stops and frees the channels but leaves filters, output DSP and list nodes alone; the destructor
// deals with the latter two itself.
void AudioSource::ForgetChannels()
{
    m_Channel.stop();
    m_Channel = FMOD::Channel();
    for (OneShot* shot : m_OneShots)
    {
        shot->channel.stop();
        delete shot;
    }
    m_OneShots.clear();
}

void AudioSource::ReleaseGroups()
{
    // Groups belong to the kit's system: once it is gone they are too.
    AudioManager* manager = GetAudioManagerPtr();
    const bool live = manager != nullptr && manager->GetSystem() != nullptr;
    if (live && m_DryGroup != nullptr)
        LogKitError(m_DryGroup->release());
    if (live && m_WetGroup != nullptr)
        LogKitError(m_WetGroup->release());
    // Cleared even when the release was skipped, because SetupGroups creates a group only where
    // the pointer is null.
    m_DryGroup = nullptr;
    m_WetGroup = nullptr;
}

// The order matters: channels stop first so that nothing plays through the DSPs, then the effect
// and script filters release theirs, and the groups that held them go last.
void AudioSource::Cleanup()
{
    Stop(true);
    ForEachEffectFilter(GetGameObjectPtr(), [](AudioFilter& filter) { filter.ReleaseDSP(); });
    std::vector<FMOD::DSP*> filters;
    CollectFilterDSPs(filters, false);
    for (FMOD::DSP* dsp : filters)
        if (AudioCustomFilter* script = AudioCustomFilter::FromDSP(dsp))
            script->ReleaseDSP();
    ReleaseGroups();
}

void AudioSource::AwakeAfterLoad(int awakeMode)
{
    const bool active = GetGameObjectPtr() != nullptr && GetGameObject().IsActive();
    if (active)
        SetupGroups();
    ApplySettings();
    // Seeds the last position so that the first velocity estimate does not measure the way from
    // the origin set in the constructor. KitRestarted passes 0, which keeps the position already
    // known.
    if (active && (awakeMode & (1 | 4 | 8)) != 0)
        if (const Transform* transform = GetGameObject().GetTransformPtr())
            m_LastPosition = transform->GetPosition();
    AudioBehaviour::AwakeAfterLoad(awakeMode);
}

void AudioSource::AddToManager()
{
    // The IsPlaying test keeps a source that is already playing from being restarted when it is
    // added.
    if (m_PlayOnAwake && IsWorldPlaying() && !IsPlaying() && IsActiveAndEnabled())
        Play(0);
}

void AudioSource::RemoveFromManager()
{
    Stop(true);
}

void AudioSource::Deactivate(Nerra::DeactivateReason reason)
{
    // For this reason value neither the base class nor the groups are touched.
    if (int(reason) == 1)
        return;
    AudioBehaviour::Deactivate(reason);
    // The next Play, one-shot or AwakeAfterLoad makes the groups again through SetupGroups.
    ReleaseGroups();
}

NERRA_IMPLEMENT_OBJECT_TRANSFERS(AudioBehaviour, "AudioBehaviour")
NERRA_IMPLEMENT_OBJECT_TRANSFERS(AudioSource, "AudioSource")
