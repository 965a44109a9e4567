#pragma once
// A spherical reverb centred on its game object: one of the kit's presets or the user values, full within the
// minimum distance and gone beyond the maximum. Each zone is one kit 3D reverb; the kit weighs the active zones
// against the listener, and sources opt out by their BypassReverbZones flag. Main thread only.

#include <cstdint>

#include "Kits/SoundKit/SoundKit.h"
#include "Runtime/Audio/AudioManagerClients.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Utilities/LinkedList.h"

class AudioReverbZone : public Behaviour, public AudioManagedReverbZone
{
public:
    static constexpr int kClassID = ClassID::AudioReverbZone;
    static constexpr int kUserPreset = 27;

    explicit AudioReverbZone(MemoryLabel label);
    ~AudioReverbZone() override;

    int GetClassID() const override { return kClassID; }
    void AwakeAfterLoad(int awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;
    // The manager's audio update: the position and distances again.
    void Update() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // A kit preset for 0..26, else the record of the user fields.
    FMOD::ReverbProperties GetReverbProperties(int preset) const;
    // The current preset's record into the user fields; the rolloff factor becomes 0.
    void CopyPresetToCustom();
    void Activate();
    void ApplyProperties();
    void ReleaseReverb();
    // The kit reverb belongs to the system: it goes before the kit closes or the system is released, and an
    // active zone makes it again after a restart.
    void ReleaseSystemObjects() override { ReleaseReverb(); }
    void ReleaseKitObjects() override { ReleaseReverb(); }
    void KitRestarted() override { Activate(); }

    FMOD::Reverb* GetKitReverb() const { return m_KitReverb; }
    float GetMinDistance() const { return m_MinDistance; }
    void SetMinDistance(float distance) { m_MinDistance = distance; }
    float GetMaxDistance() const { return m_MaxDistance; }
    void SetMaxDistance(float distance) { m_MaxDistance = distance; }
    int GetReverbPreset() const { return m_ReverbPreset; }
    void SetReverbPreset(int preset) { m_ReverbPreset = preset; }
    int GetRoom() const { return m_Room; }
    void SetRoom(int level) { m_Room = level; }
    int GetRoomHF() const { return m_RoomHF; }
    int GetRoomLF() const { return m_RoomLF; }
    float GetDecayTime() const { return m_DecayTime; }
    void SetDecayTime(float seconds) { m_DecayTime = seconds; }
    float GetDecayHFRatio() const { return m_DecayHFRatio; }
    int GetReflections() const { return m_Reflections; }
    float GetReflectionsDelay() const { return m_ReflectionsDelay; }
    int GetReverbLevel() const { return m_Reverb; }
    void SetReverbLevel(int level) { m_Reverb = level; }
    float GetReverbDelay() const { return m_ReverbDelay; }
    float GetHFReference() const { return m_HFReference; }
    void SetHFReference(float hz) { m_HFReference = hz; }
    float GetRoomRolloffFactor() const { return m_RoomRolloffFactor; }
    void SetRoomRolloffFactor(float factor) { m_RoomRolloffFactor = factor; }
    float GetDiffusion() const { return m_Diffusion; }
    float GetDensity() const { return m_Density; }
    float GetLFReference() const { return m_LFReference; }
    void SetLFReference(float hz) { m_LFReference = hz; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    bool Position(FMOD::Vector& out) const;

    float m_MinDistance;
    float m_MaxDistance;
    int32_t m_ReverbPreset;
    int32_t m_Room;
    int32_t m_RoomHF;
    float m_DecayTime;
    float m_DecayHFRatio;
    int32_t m_Reflections;
    float m_ReflectionsDelay;
    int32_t m_Reverb;
    float m_ReverbDelay;
    float m_HFReference;
    float m_RoomRolloffFactor;
    float m_Diffusion;
    float m_Density;
    float m_LFReference;
    int32_t m_RoomLF;

    FMOD::Reverb* m_KitReverb;
    ListNode<AudioManagedReverbZone> m_Node;
};

template<class TransferFunction>
void AudioReverbZone::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_MinDistance, "m_MinDistance");
        transfer.Transfer(m_MaxDistance, "m_MaxDistance");
        transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
        transfer.Transfer(m_Room, "m_Room");
        transfer.Transfer(m_RoomHF, "m_RoomHF");
        transfer.Transfer(m_DecayTime, "m_DecayTime");
        transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
        transfer.Transfer(m_Reflections, "m_Reflections");
        transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
        transfer.Transfer(m_Reverb, "m_Reverb");
        transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
        transfer.Transfer(m_HFReference, "m_HFReference");
        transfer.Transfer(m_RoomRolloffFactor, "m_RoomRolloffFactor");
        transfer.Transfer(m_Diffusion, "m_Diffusion");
        transfer.Transfer(m_Density, "m_Density");
        transfer.Transfer(m_LFReference, "m_LFReference");
        transfer.Transfer(m_RoomLF, "m_RoomLF");
    }
}
