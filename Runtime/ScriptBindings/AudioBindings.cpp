// NerraEngine.AudioClip: clips made by scripts, their lengths and their samples as float arrays.

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/ScriptBindings/BindingSupport.h"

namespace
{
    NERRA_BINDING_CONVERSIONS(AudioClip, AudioClip)

    // The frames an interleaved array holds; none for a clip without channels (one not yet initialised).
    uint32_t FramesOf(MonoArray* data, const AudioClip& clip)
    {
        const int channels = clip.GetChannelCount();
        if (data == nullptr || channels <= 0)
            return 0;
        return uint32_t(GetScriptingArrayLength(data) / channels);
    }

    MonoObject* AudioClip_Construct_Internal()
    {
        AudioClip* clip = static_cast<AudioClip*>(ProduceObjectOfClass<AudioClip>(kMemBaseObject, kCreateObjectDefault));
        clip->AssignNewInstanceID();
        return GetOrCreateManagedWrapper(clip);
    }

    void AudioClip_Init_Internal(MonoObject* self, MonoString* name, int lengthSamples, int channels, int frequency,
        bool is3D, bool stream)
    {
        AudioClip* clip = ManagedWrapperToAudioClipOrRaise(self);
        if (clip == nullptr)
            return;
        const std::string text = name != nullptr ? ScriptingStringToStdString(name) : std::string();
        clip->InitFromScript(text.c_str(), lengthSamples, int16_t(channels), frequency, is3D, stream);
    }

    float AudioClip_get_length(MonoObject* self)
    {
        AudioClip* clip = ManagedWrapperToAudioClipOrRaise(self);
        return clip != nullptr ? clip->GetLength() : 0.0f;
    }

    int AudioClip_get_samples(MonoObject* self)
    {
        AudioClip* clip = ManagedWrapperToAudioClipOrRaise(self);
        return clip != nullptr ? int(clip->GetSampleCount()) : 0;
    }

    int AudioClip_get_channels(MonoObject* self)
    {
        AudioClip* clip = ManagedWrapperToAudioClipOrRaise(self);
        return clip != nullptr ? clip->GetChannelCount() : 0;
    }

    int AudioClip_get_frequency(MonoObject* self)
    {
        AudioClip* clip = ManagedWrapperToAudioClipOrRaise(self);
        return clip != nullptr ? clip->GetFrequency() : 0;
    }

    bool AudioClip_get_isReadyToPlay(MonoObject* self)
    {
        AudioClip* clip = ManagedWrapperToAudioClipOrRaise(self);
        return clip != nullptr && clip->IsReadyToPlay();
    }

    void AudioClip_GetData(MonoObject* self, MonoArray* data, int offsetSamples)
    {
        AudioClip* clip = ManagedWrapperToAudioClipOrRaise(self);
        if (clip == nullptr)
            return;
        const uint32_t frames = FramesOf(data, *clip);
        if (frames == 0)
            return;
        clip->GetData(static_cast<float*>(ScriptingArrayElementPtr(data, sizeof(float), 0)), frames, offsetSamples);
    }

    void AudioClip_SetData(MonoObject* self, MonoArray* data, int offsetSamples)
    {
        AudioClip* clip = ManagedWrapperToAudioClipOrRaise(self);
        if (clip == nullptr)
            return;
        if (offsetSamples < 0 || uint32_t(offsetSamples) >= clip->GetSampleCount())
        {
            RaiseArgumentException("AudioClip.SetData failed; invalid offsetSamples");
            return;
        }
        if (GetScriptingArrayLengthChecked(data) == 0)
        {
            RaiseArgumentException("AudioClip.SetData failed; invalid data");
            return;
        }
        const uint32_t frames = FramesOf(data, *clip);
        if (frames == 0)
            return;
        clip->SetData(static_cast<const float*>(ScriptingArrayElementPtr(data, sizeof(float), 0)), frames,
            offsetSamples);
    }

    const InternalCallEntry kClipCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.AudioClip::get_length", AudioClip_get_length),
        NERRA_INTERNAL_CALL("NerraEngine.AudioClip::get_samples", AudioClip_get_samples),
        NERRA_INTERNAL_CALL("NerraEngine.AudioClip::get_channels", AudioClip_get_channels),
        NERRA_INTERNAL_CALL("NerraEngine.AudioClip::get_frequency", AudioClip_get_frequency),
        NERRA_INTERNAL_CALL("NerraEngine.AudioClip::get_isReadyToPlay", AudioClip_get_isReadyToPlay),
        NERRA_INTERNAL_CALL("NerraEngine.AudioClip::GetData", AudioClip_GetData),
        NERRA_INTERNAL_CALL("NerraEngine.AudioClip::SetData", AudioClip_SetData),
        NERRA_INTERNAL_CALL("NerraEngine.AudioClip::Construct_Internal", AudioClip_Construct_Internal),
        NERRA_INTERNAL_CALL("NerraEngine.AudioClip::Init_Internal", AudioClip_Init_Internal),
    };
}

NERRA_INTERNAL_CALL_TABLE(kAudioClipBindings, kClipCalls);
