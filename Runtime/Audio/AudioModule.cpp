#include "Runtime/Audio/AudioModule.h"

#include "Runtime/Audio/AudioCustomFilter.h"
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

void* AudioModule::GetCustomFilterDSP(void* filter)
{
    return filter != nullptr ? static_cast<AudioCustomFilter*>(filter)->GetOrCreateDSP() : nullptr;
}

void* AudioModule::CreateAudioCustomFilter(Behaviour* behaviour)
{
    return behaviour != nullptr ? new AudioCustomFilter(*behaviour) : nullptr;
}

void AudioModule::DestroyAudioCustomFilter(void* filter)
{
    delete static_cast<AudioCustomFilter*>(filter);
}

void* AudioModule::GetCustomFilterDSPIfCreated(void* filter)
{
    return filter != nullptr ? static_cast<AudioCustomFilter*>(filter)->GetDSPIfCreated() : nullptr;
}

void AudioModule::SetDSPBypass(void* dsp, bool bypass)
{
    if (dsp != nullptr)
        static_cast<FMOD::DSP*>(dsp)->setBypass(bypass);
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
