#pragma once
// The audio module behind IAudio. Until the sound components exist it serves only the video-texture
// operations the player loop, level loading and shutdown run through it; the rest do nothing or answer
// none.

#include "Runtime/BaseClasses/ModuleInterfaces.h"

class AudioModule : public IAudio
{
public:
    void SetPause(bool) override {}
    void FixedUpdate() override {}
    void Update() override {}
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
    void AudioManagerPostLoad() override {}
};

// Creates the module and installs it with SetIAudio, once per process (engine initialisation).
void InitializeAudioModule();
