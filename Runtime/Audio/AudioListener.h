#pragma once
// The component whose position, velocity and orientation become the kit's 3D listener; its game object's
// filters act on all sound of the two FX groups. The first listener of the manager's list is the hearing point
// of the sources' 3D update; every listener in the list refreshes the kit listener. Main thread only.

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/AudioSpatial.h"
#include "Runtime/Math/Vector3.h"

struct MessageData;

class AudioListener : public AudioBehaviour, public AudioManagedListener
{
public:
    static constexpr int kClassID = ClassID::AudioListener;

    explicit AudioListener(MemoryLabel label);
    ~AudioListener() override;

    int GetClassID() const override { return kClassID; }
    void Update() override;
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    static void InitializeClass();
    static void CleanupClass() {}

    // Position, velocity and orientation to the kit's listener; the position becomes the last one.
    void DoUpdate();
    void ApplyFilters();
    void Cleanup();
    // The kit's restarts: the filters' DSPs go with Cleanup and join the FX group again.
    void ReleaseKitObjects() override { Cleanup(); }
    void KitRestarted() override { ApplyFilters(); }
    void OnDidAddComponent(MessageData& data);

    const Vector3f& GetLastPosition() const { return m_LastPosition; }
    int GetVelocityUpdateMode();

    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    Vector3f m_LastPosition;
    VelocityUpdateMode m_VelocityUpdateMode;
    ListNode<AudioManagedListener> m_Node;
};
