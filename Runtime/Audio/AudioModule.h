#pragma once
// The audio module behind IAudio: the pause, the fixed-step and per-frame updates and the post-load wake-up
// reach the audio manager; the video-texture operations the player loop, level loading and shutdown run
// through it. The clip, filter and DSP operations answer none until the sound components exist.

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
    void* GetCustomFilterDSP(void*) override { return nullptr; }
    void* CreateAudioCustomFilter(MonoBehaviour*) override { return nullptr; }
    void DestroyAudioCustomFilter(void*) override {}
    void* GetCustomFilterDSPIfCreated(void*) override { return nullptr; }
    void SetDSPBypass(void*, bool) override {}
    void AudioManagerPostLoad(int awakeMode) override;
};

// Creates the module and installs it with SetIAudio, once per process (engine initialisation).
void InitializeAudioModule();
