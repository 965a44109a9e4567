/*
 * Keeps one kit reverb in step with the zone's transform, distances and preset or user values.
 * Enabling the zone creates or reuses the reverb, sends it the full settings and puts the zone's
 * node into the manager's list; from then on the manager's updates refresh only the placement.
 * Disabling silences the reverb but keeps it for the next time. A null reverb pointer means the
 * kit holds nothing for this zone, and the methods that send settings then do nothing.
 */
#include "Runtime/Audio/AudioReverbZone.h"

#include <algorithm>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSpatial.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Log.h"

AudioReverbZone::AudioReverbZone(MemoryLabel label)
    : Behaviour(label)
    , m_MinDistance(10.0f)
    , m_MaxDistance(15.0f)
    , m_ReverbPreset(1)
    , m_Room(-1000)
    , m_RoomHF(-100)
    , m_DecayTime(1.49f)
    , m_DecayHFRatio(0.83f)
    , m_Reflections(-2602)
    , m_ReflectionsDelay(0.007f)
    , m_Reverb(200)
    , m_ReverbDelay(0.011f)
    , m_HFReference(5000.0f)
    , m_RoomRolloffFactor(0.0f)
    , m_Diffusion(100.0f)
    , m_Density(100.0f)
    , m_LFReference(250.0f)
    , m_RoomLF(0)
    , m_KitReverb(nullptr)
    , m_Node(this)
{
}

AudioReverbZone::~AudioReverbZone()
{
    ReleaseReverb();
    // The list holds a pointer to this zone, so the node must be out before the object is gone.
    m_Node.RemoveFromList();
}

void AudioReverbZone::CheckConsistency()
{
    Behaviour::CheckConsistency();
    m_MinDistance = std::max(m_MinDistance, 0.0f);
    // The minimum is settled first because the maximum is raised to it: a pair of 20 and 15
    // becomes 20 and 20, and -5 and -1 become 0 and 0.
    m_MaxDistance = std::max(m_MaxDistance, m_MinDistance);
    m_Room = std::clamp(m_Room, -10000, 0);
    m_RoomHF = std::clamp(m_RoomHF, -10000, 0);
    m_DecayTime = std::clamp(m_DecayTime, 0.1f, 20.0f);
    m_DecayHFRatio = std::clamp(m_DecayHFRatio, 0.1f, 2.0f);
    m_Reflections = std::clamp(m_Reflections, -10000, 1000);
    m_ReflectionsDelay = std::clamp(m_ReflectionsDelay, 0.0f, 0.3f);
    m_Reverb = std::clamp(m_Reverb, -10000, 2000);
    m_ReverbDelay = std::clamp(m_ReverbDelay, 0.0f, 0.1f);
    m_HFReference = std::clamp(m_HFReference, 1000.0f, 20000.0f);
    m_RoomRolloffFactor = std::clamp(m_RoomRolloffFactor, 0.0f, 10.0f);
    m_Diffusion = std::clamp(m_Diffusion, 0.0f, 100.0f);
    m_Density = std::clamp(m_Density, 0.0f, 100.0f);
    m_LFReference = std::clamp(m_LFReference, 20.0f, 1000.0f);
    m_RoomLF = std::clamp(m_RoomLF, -10000, 0);
}

void AudioReverbZone::Reset()
{
    Behaviour::Reset();
    m_MinDistance = 10.0f;
    m_MaxDistance = 15.0f;
    m_ReverbPreset = 1;
    CopyPresetToCustom();
}

FMOD::ReverbProperties AudioReverbZone::GetReverbProperties(int preset) const
{
    // The user preset, anything above it and any number for which the kit returns no record fall
    // through to the user fields.
    if (const FMOD::ReverbProperties* kit = preset < kUserPreset ? FMOD::ReverbPreset(preset) : nullptr)
        return *kit;
    FMOD::ReverbProperties record;
    record.instance = 0;
    record.environment = -1;
    record.environmentDiffusion = 1.0f;
    record.room = m_Room;
    record.roomHF = m_RoomHF;
    record.roomLF = m_RoomLF;
    record.decayTime = m_DecayTime;
    record.decayHFRatio = m_DecayHFRatio;
    record.decayLFRatio = 1.0f;
    record.reflections = m_Reflections;
    record.reflectionsDelay = m_ReflectionsDelay;
    record.reverb = m_Reverb;
    record.reverbDelay = m_ReverbDelay;
    record.modulationTime = 0.25f;
    record.modulationDepth = 0.0f;
    record.hfReference = m_HFReference;
    record.lfReference = m_LFReference;
    record.diffusion = m_Diffusion;
    record.density = m_Density;
    record.flags = 0x33F;
    return record;
}

void AudioReverbZone::CopyPresetToCustom()
{
    // With the user preset the record is built from these same fields, so their values come back
    // unchanged.
    const FMOD::ReverbProperties record = GetReverbProperties(m_ReverbPreset);
    m_Room = record.room;
    m_RoomHF = record.roomHF;
    m_RoomLF = record.roomLF;
    m_DecayTime = record.decayTime;
    m_DecayHFRatio = record.decayHFRatio;
    m_Reflections = record.reflections;
    m_ReflectionsDelay = record.reflectionsDelay;
    m_Reverb = record.reverb;
    m_ReverbDelay = record.reverbDelay;
    m_HFReference = record.hfReference;
    m_LFReference = record.lfReference;
    m_Diffusion = record.diffusion;
    m_Density = record.density;
    m_RoomRolloffFactor = 0.0f;
}

bool AudioReverbZone::Position(FMOD::Vector& out) const
{
    const Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().GetTransformPtr() : nullptr;
    // Without a game object or transform the output is still filled, with the origin. The callers
    // ignore the result and place the zone there.
    out = ToKitVector(transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0));
    return transform != nullptr;
}

void AudioReverbZone::Activate()
{
    // A reverb kept from an earlier activation is reused. Without a system the zone stays without
    // one, and a later call tries again.
    if (m_KitReverb == nullptr)
    {
        AudioManager* manager = GetAudioManagerPtr();
        FMOD::System* system = manager != nullptr ? manager->GetSystem() : nullptr;
        if (system == nullptr)
            return;
        const FMOD::Result result = system->createReverb(&m_KitReverb);
        if (result != FMOD::kOk)
        {
            ErrorString(FMOD::ResultText(result));
            // Null makes the other methods skip the kit and lets the next activation retry.
            m_KitReverb = nullptr;
            return;
        }
    }
    m_KitReverb->setActive(true);
    ApplyProperties();
    // The kit works out its 3D state in update(), so this call brings the new settings in now
    // instead of at the next regular update.
    if (AudioManager* manager = GetAudioManagerPtr(); manager != nullptr && manager->GetSystem() != nullptr)
        manager->GetSystem()->update();
}

// The setters change only the fields. New distances also reach the kit through Update, but a new
// preset or level needs this call or another activation.
void AudioReverbZone::ApplyProperties()
{
    if (m_KitReverb == nullptr)
        return;
    FMOD::Vector position;
    Position(position);
    m_KitReverb->set3DAttributes(&position, m_MinDistance, m_MaxDistance);
    const FMOD::ReverbProperties record = GetReverbProperties(m_ReverbPreset);
    m_KitReverb->setProperties(&record);
}

void AudioReverbZone::ReleaseReverb()
{
    // The manager releases every zone's reverb before its kit system goes, so one held here is live.
    if (m_KitReverb == nullptr)
        return;
    m_KitReverb->release();
    // Clearing the pointer lets the system release, the kit release and the destructor each call
    // this without releasing the reverb twice.
    m_KitReverb = nullptr;
}

void AudioReverbZone::Update()
{
    if (m_KitReverb == nullptr)
        return;
    FMOD::Vector position;
    Position(position);
    m_KitReverb->set3DAttributes(&position, m_MinDistance, m_MaxDistance);
}

void AudioReverbZone::AwakeAfterLoad(int awakeMode)
{
    Behaviour::AwakeAfterLoad(awakeMode);
    // For a kit preset this overwrites the loaded user values with those of the preset, so the
    // getters report what is heard.
    CopyPresetToCustom();
    ApplyProperties();
}

void AudioReverbZone::AddToManager()
{
    Activate();
    // The zone joins the list even when no reverb could be made, so that a kit restart can still
    // reach it and activate it.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddReverbZone(m_Node);
}

void AudioReverbZone::RemoveFromManager()
{
    // The reverb is only switched off, so enabling the zone again needs no new one.
    if (m_KitReverb != nullptr)
        m_KitReverb->setActive(false);
    m_Node.RemoveFromList();
}

NERRA_IMPLEMENT_OBJECT_TRANSFERS(AudioReverbZone, "AudioReverbZone")
