#pragma once
// The audio module behind IAudio: the pause, the fixed-step and per-frame updates and the post-load wake-up
// reach the audio manager; the video-texture operations the player loop, level loading and shutdown run
// through it; script behaviours make and drop their script filters through it; clips are made from running
// downloads and from downloaded movies (no script call reaches those two here).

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
    // `stream` is a download request (Nerra::WWW). A new clip with its instance id, or null (the clip destroyed)
    // when the download cannot make one.
    AudioClip* CreateAudioClipFromStream(void* stream, bool is3D, bool realtime, int type) override;
    // The movie's received bytes as an Ogg Vorbis clip streamed from memory, named by the URL's last component.
    AudioClip* CreateAudioClipForMovie(void* stream) override;
    // The extension's type is known and is not Ogg Vorbis.
    bool IsSupportedAudioFile(const char* path) override;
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
