#include "Runtime/Audio/AudioModule.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Textures/Video/BaseVideoTexture.h"

void AudioModule::SetPause(bool paused)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetPause(paused);
}

void AudioModule::FixedUpdate()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->FixedUpdate();
}

void AudioModule::Update()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->Update();
}

void AudioModule::AudioManagerPostLoad(int awakeMode)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AwakeAfterLoad(awakeMode);
}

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
