/*
 * Turns a game object's transform into the listener attributes sent to the audio kit, and hooks
 * that object's filter DSPs into the FX group. Update and FixedUpdate both lead to DoUpdate, and
 * the velocity mode decides which of them acts. AddToManager has to run before the first DoUpdate,
 * because velocity is measured from the position it stores.
 */
#include "Runtime/Audio/AudioListener.h"

#include <cmath>

#include "Runtime/Audio/AudioFilters.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Log.h"

// Displacement times inverse delta time: a move of 0.5 with an inverse of 50 gives 25 units per
// second. With no time manager the plain displacement is returned.
Vector3f AudioVelocityFromPositions(const Vector3f& position, const Vector3f& last)
{
    const TimeManager* time = GetTimeManagerPtr();
    const float inverse = time != nullptr ? time->GetActiveTime().inverseDeltaTime : 1.0f;
    return Vector3f((position.x - last.x) * inverse, (position.y - last.y) * inverse, (position.z - last.z) * inverse);
}

AudioListener::AudioListener(MemoryLabel label)
    : AudioBehaviour(label)
    , m_LastPosition(0, 0, 0)
    , m_Node(this)
{
}

AudioListener::~AudioListener()
{
    m_Node.RemoveFromList();
}

void AudioListener::InitializeClass()
{
    if (HasMessageRegistry())
        RegisterMessageHandler(kClassID, Messages::kOnDidAddComponent,
            &MemberMessageHandler<AudioListener, &AudioListener::OnDidAddComponent>, ClassID::Component);
}

void AudioListener::OnDidAddComponent(MessageData&)
{
    // Runs for a new component of whatever class, so ApplyFilters must tolerate DSPs that are
    // already attached.
    ApplyFilters();
}

int AudioListener::GetVelocityUpdateMode()
{
    return m_VelocityUpdateMode.Get(GetGameObjectPtr());
}

void AudioListener::Update()
{
    if (m_VelocityUpdateMode.RunsInFrame(GetGameObjectPtr()))
        DoUpdate();
}

void AudioListener::FixedUpdate()
{
    if (m_VelocityUpdateMode.RunsInFixedStep(GetGameObjectPtr()))
        DoUpdate();
}

void AudioListener::DoUpdate()
{
    AudioManager* manager = GetAudioManagerPtr();
    const Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().GetTransformPtr() : nullptr;
    if (manager == nullptr || transform == nullptr)
        return;
    const Vector3f position = transform->GetPosition();
    const Vector3f velocity = AudioVelocityFromPositions(position, m_LastPosition);
    const Vector3f forward = UnitOrZero(transform->TransformDirection(Vector3f(0, 0, 1)));
    const Vector3f up = UnitOrZero(transform->TransformDirection(Vector3f(0, 1, 0)));
    manager->UpdateListenerAttributes(ToKitVector(position), ToKitVector(velocity), ToKitVector(forward), ToKitVector(up));
    // Stored only after a completed update; an early return keeps the old position for the next
    // difference.
    m_LastPosition = position;
}

namespace
{
    void LogKitError(FMOD::Result result)
    {
        if (result != FMOD::kOk)
            ErrorString(FMOD::ResultText(result));
    }
}

void AudioListener::ApplyFilters()
{
    AudioManager* manager = GetAudioManagerPtr();
    FMOD::ChannelGroup* group = manager != nullptr ? manager->GetChannelGroup(AudioManager::kGroupFXIgnoreVolume) : nullptr;
    if (group == nullptr)
        return;
    ForEachFilterDSP(GetGameObjectPtr(), true, [group](FMOD::DSP* dsp) {
        // Detaching first lets a DSP that already sits in a chain be added again, so repeated
        // calls do not stack it.
        LogKitError(dsp->remove());
        LogKitError(group->addDSP(dsp));
    });
}

void AudioListener::Cleanup()
{
    ForEachEffectFilter(GetGameObjectPtr(), [](AudioFilter& filter) { filter.ReleaseDSP(); });
}

void AudioListener::AddToManager()
{
    // Without this seed, a listener added at x = 100 would report a jump from the origin as
    // velocity.
    if (const Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().GetTransformPtr() : nullptr)
        m_LastPosition = transform->GetPosition();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AddListener(m_Node);
    ApplyFilters();
}

void AudioListener::RemoveFromManager()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveListener(m_Node);
    // Unlinks the node even when no manager exists to do it.
    m_Node.RemoveFromList();
}

NERRA_IMPLEMENT_OBJECT_TRANSFERS(AudioListener, "AudioListener")
