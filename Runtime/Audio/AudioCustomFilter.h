#pragma once
// A script filter: a script behaviour's "OnAudioFilterRead" as a kit DSP, so the script processes the sound of
// its game object's source or listener. The kit's mixer thread runs the read callback, which attaches to the
// script runtime for the call and hands the block through the manager's pinned filter buffer (nothing is
// allocated there). The behaviour owns the filter through the audio module; its disabling bypasses the DSP
// first, and the kit calls no bypassed DSP, so destroying it while mixing is safe.

#include "Kits/SoundKit/SoundKit.h"
#include "Runtime/Audio/AudioManagerClients.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class AudioSource;
class Behaviour;

class AudioCustomFilter : public AudioKitUser
{
public:
    // Creates the DSP, bypassed.
    explicit AudioCustomFilter(Behaviour& behaviour);
    virtual ~AudioCustomFilter();
    AudioCustomFilter(const AudioCustomFilter&) = delete;
    AudioCustomFilter& operator=(const AudioCustomFilter&) = delete;

    // Makes the DSP when there is none; every call remembers the calling thread's script domain.
    void CreateDSP();
    FMOD::DSP* GetOrCreateDSP();
    FMOD::DSP* GetDSPIfCreated() const { return m_DSP; }
    // Stops a source playing it as its signal, then releases the DSP.
    void ReleaseDSP();
    // While it holds a DSP the filter is in its manager's list of script filters: the DSP belongs to the kit's
    // system, and after a restart it is bypassed unless the behaviour is enabled.
    void ReleaseSystemObjects() override { ReleaseDSP(); }
    void KitRestarted() override;

    // The source that plays this DSP as its signal (Play without a clip); null for none.
    void SetPlayingSource(AudioSource* source) { m_PlayingSource = source; }
    AudioSource* GetPlayingSource() const { return m_PlayingSource; }
    Behaviour& GetBehaviour() const { return m_Behaviour; }
    bool IsInCallback() const { return m_InCallback; }

    // The filter of a DSP made by a script filter; null for any other DSP.
    static AudioCustomFilter* FromDSP(FMOD::DSP* dsp);
    // Mixer thread.
    static FMOD::Result ReadCallback(FMOD::DSPState* state, float* in, float* out, unsigned int length,
        int inChannels, int outChannels);

private:
    void Read(const float* in, float* out, unsigned int length, int inChannels);

    MonoDomain* m_Domain;
    FMOD::DSP* m_DSP;
    Behaviour& m_Behaviour;
    bool m_InCallback;
    AudioSource* m_PlayingSource;
    ListNode<AudioKitUser> m_ManagerNode;
};
