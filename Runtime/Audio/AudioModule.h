#pragma once
// The audio module behind IAudio: the pause, the fixed-step and per-frame updates and the post-load wake-up
// reach the audio manager; the video-texture operations the player loop, level loading and shutdown run
// through it; script behaviours make and drop their script filters through it. The download and movie clip
// operations answer none.

#include "Runtime/BaseClasses/ModuleInterfaces.h"

class AudioModule : public IAudio
{
public:
    void SetPause(bool paused) override;
    void FixedUpdate() override;
    void Update() override;
    void StopVideoTextures() override;
    void UpdateVideoTextures() override;
    void PauseVideoTextures() override;
    AudioClip* CreateAudioClipFromStream(void*, bool, bool, int) override { return nullptr; }
    AudioClip* CreateAudioClipForMovie(void*) override { return nullptr; }
    bool IsSupportedAudioFile(const char*) override { return false; }
    // Script filters: `filter` is an AudioCustomFilter, `dsp` a kit DSP.
    void* GetCustomFilterDSP(void* filter) override;
    void* CreateAudioCustomFilter(Behaviour* behaviour) override;
    void DestroyAudioCustomFilter(void* filter) override;
    void* GetCustomFilterDSPIfCreated(void* filter) override;
    // The DSP stays connected where it is.
    void SetDSPBypass(void* dsp, bool bypass) override;
    void AudioManagerPostLoad(int awakeMode) override;
};

// Creates the module and installs it with SetIAudio, once per process (engine initialisation).
void InitializeAudioModule();
