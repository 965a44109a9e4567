#include "Runtime/Audio/AudioModule.h"

#include "Runtime/Textures/Video/BaseVideoTexture.h"

void AudioModule::StopVideoTextures()
{
    ::StopVideoTextures();
}

void AudioModule::UpdateVideoTextures()
{
    ::UpdateVideoTextures();
}

void AudioModule::PauseVideoTextures()
{
    ::PauseVideoTextures();
}

void InitializeAudioModule()
{
    static AudioModule s_Module;
    if (GetIAudio() == nullptr)
        SetIAudio(&s_Module);
}
