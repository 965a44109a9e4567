// NerraEngine.AudioClip and NerraEngine.AudioSource: clips made by scripts with their samples as float arrays,
// and the sources that play them.

#include <cmath>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/ScriptBindings/BindingSupport.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    // The OrRaise conversion can still hand back null, so the bindings below test its result
    // before they touch the clip.
    NERRA_BINDING_CONVERSIONS(AudioClip, AudioClip)

    // The frames an interleaved array holds; none for a clip without channels (one not yet initialised).
    uint32_t FramesOf(MonoArray* data, const AudioClip& clip)
    {
        // Integer division drops an incomplete last frame: 7 floats for a 2-channel clip count as
        // 3 frames, and the seventh float is ignored.
        const int channels = clip.GetChannelCount();
        // Tested before the division below, which a channel count of zero would make undefined.
        if (data == nullptr || channels <= 0)
            return 0;
        return uint32_t(GetScriptingArrayLength(data) / channels);
    }

    // First half of making a clip from a script: the native object gets its instance ID before the
    // wrapper is asked for. The clip has no channels until AudioClip_Init_Internal runs, and
    // FramesOf then counts no frames for it.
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
        // A null name becomes an empty one. The local string also keeps the characters alive while
        // InitFromScript reads them through c_str().
        const std::string text = name != nullptr ? ScriptingStringToStdString(name) : std::string();
        clip->InitFromScript(text.c_str(), lengthSamples, int16_t(channels), frequency, is3D, stream);
    }

    float AudioClip_get_length(MonoObject* self)
    {
        AudioClip* clip = ManagedWrapperToAudioClipOrRaise(self);
        return clip != nullptr ? clip->GetLength() : 0.0f;
    }

    // AudioClip_SetData checks its offset against this same count, so a script can use it to find
    // the last offset accepted, which is one less.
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

    // A wrapper without a native clip reports false, the same answer as a clip that is still not
    // ready.
    bool AudioClip_get_isReadyToPlay(MonoObject* self)
    {
        AudioClip* clip = ManagedWrapperToAudioClipOrRaise(self);
        return clip != nullptr && clip->IsReadyToPlay();
    }

    // The script chooses how much to read by the size of its array: 2048 floats for a stereo clip
    // ask for 1024 frames. The offset goes to the clip as given.
    void AudioClip_GetData(MonoObject* self, MonoArray* data, int offsetSamples)
    {
        AudioClip* clip = ManagedWrapperToAudioClipOrRaise(self);
        if (clip == nullptr)
            return;
        const uint32_t frames = FramesOf(data, *clip);
        // A null array, a clip without channels and an array shorter than one frame all end here,
        // leaving the array untouched and raising nothing.
        if (frames == 0)
            return;
        // The clip writes straight into the managed array's own storage, so nothing has to be
        // copied back afterwards.
        clip->GetData(static_cast<float*>(ScriptingArrayElementPtr(data, sizeof(float), 0)), frames, offsetSamples);
    }

    // The offset is checked first, then the array, and the clip is written only when both pass. An
    // invalid offset is therefore the error reported when both are wrong.
    void AudioClip_SetData(MonoObject* self, MonoArray* data, int offsetSamples)
    {
        AudioClip* clip = ManagedWrapperToAudioClipOrRaise(self);
        if (clip == nullptr)
            return;
        // A clip of 1000 samples accepts offsets 0 to 999. A clip with no samples rejects every
        // offset, so it is turned away here before the array is looked at.
        if (offsetSamples < 0 || uint32_t(offsetSamples) >= clip->GetSampleCount())
        {
            RaiseArgumentException("AudioClip.SetData failed; invalid offsetSamples");
            return;
        }
        // An empty array is an error when writing, whereas AudioClip_GetData returns quietly for
        // one.
        if (GetScriptingArrayLengthChecked(data) == 0)
        {
            RaiseArgumentException("AudioClip.SetData failed; invalid data");
            return;
        }
        const uint32_t frames = FramesOf(data, *clip);
        // Reached with a non-empty array that holds less than one frame, such as a single float
        // for a stereo clip; the clip stays unchanged and no exception is raised.
        if (frames == 0)
            return;
        clip->SetData(static_cast<const float*>(ScriptingArrayElementPtr(data, sizeof(float), 0)), frames,
            offsetSamples);
    }

    // Each entry ties a full managed method name to its native function. The name has to match the
    // script-side declaration exactly, and the native parameters have to line up with the managed
    // ones.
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

// The unnamed namespace is reopened further down and remains one scope, so the clip, source and
// listener tables need different names.
NERRA_INTERNAL_CALL_TABLE(kAudioClipBindings, kClipCalls);

// NerraEngine.AudioSource: playing, pausing and stopping, the volume, pitch and time, the clip.

namespace
{
    // The bindings below use the plain conversion where a missing source is acceptable, as when a
    // warning only wants an ID, and the OrRaise one where the source is to be read or changed.
    NERRA_BINDING_CONVERSIONS(AudioSource, AudioSource)

    float AudioSource_get_volume(MonoObject* self)
    {
        AudioSource* source = ManagedWrapperToAudioSourceOrRaise(self);
        return source != nullptr ? source->GetVolume() : 0.0f;
    }

    // No range is applied here; the value reaches the source as the script gave it.
    void AudioSource_set_volume(MonoObject* self, float volume)
    {
        if (AudioSource* source = ManagedWrapperToAudioSourceOrRaise(self))
            source->SetVolume(volume);
    }

    // The value is checked before the source is converted with OrRaise, so an infinite or NaN
    // pitch gives a warning and keeps the old pitch, even when the wrapper has no source.
    void AudioSource_set_pitch(MonoObject* self, float pitch)
    {
        if (std::isinf(pitch) || std::isnan(pitch))
        {
            AudioSource* source = ManagedWrapperToAudioSource(self);
            // Infinity of either sign picks the first text; NaN is the only other value that gets
            // here. An ID of 0 is passed when there is no source to name.
            WarningStringObject(std::isinf(pitch) ? "Attempt to set pitch to infinite value from script ignored!"
                                                  : "Attempt to set pitch to NaN value from script ignored!",
                source != nullptr ? source->GetInstanceID() : 0);
            return;
        }
        if (AudioSource* source = ManagedWrapperToAudioSourceOrRaise(self))
            source->SetPitch(pitch);
    }

    float AudioSource_get_time(MonoObject* self)
    {
        AudioSource* source = ManagedWrapperToAudioSourceOrRaise(self);
        return source != nullptr ? source->GetTime() : 0.0f;
    }

    void AudioSource_set_time(MonoObject* self, float seconds)
    {
        if (AudioSource* source = ManagedWrapperToAudioSourceOrRaise(self))
            source->SetTime(seconds);
    }

    MonoObject* AudioSource_get_clip(MonoObject* self)
    {
        AudioSource* source = ManagedWrapperToAudioSourceOrRaise(self);
        return source != nullptr ? GetOrCreateManagedWrapper(source->GetClip()) : nullptr;
    }

    // The two arguments are treated differently: a missing source goes through the raising
    // conversion, while a clip without a native object is handed on as null.
    void AudioSource_set_clip(MonoObject* self, MonoObject* clip)
    {
        if (AudioSource* source = ManagedWrapperToAudioSourceOrRaise(self))
            source->SetClip(ManagedWrapperToAudioClip(clip));
    }

    // The delay is counted at a fixed 44100 samples per second, whatever the clip's own frequency.
    // A delay is given to the source as negative seconds, so 22050 samples become -0.5, and 0
    // means no delay.
    void AudioSource_Play(MonoObject* self, uint64_t delaySamples)
    {
        // Only a warning: playback still starts below with the requested delay.
        if (delaySamples != 0)
        {
            AudioSource* source = ManagedWrapperToAudioSource(self);
            WarningStringObject("Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!",
                source != nullptr ? source->GetInstanceID() : 0);
        }
        if (AudioSource* source = ManagedWrapperToAudioSourceOrRaise(self))
            source->Play(-(double(delaySamples) * (1.0 / 44100.0)));
    }

    // The delay is in seconds and is negated as in AudioSource_Play: 1.5 is passed as -1.5. A
    // negative delay is raised to 0 first, as it would otherwise reach the source as a positive
    // number.
    void AudioSource_PlayDelayed(MonoObject* self, float delay)
    {
        if (AudioSource* source = ManagedWrapperToAudioSourceOrRaise(self))
            source->Play(-double(delay < 0 ? 0.0f : delay));
    }

    void AudioSource_Stop(MonoObject* self)
    {
        if (AudioSource* source = ManagedWrapperToAudioSourceOrRaise(self))
            source->Stop(true);
    }

    void AudioSource_INTERNAL_CALL_Pause(MonoObject* self)
    {
        if (AudioSource* source = ManagedWrapperToAudioSourceOrRaise(self))
            source->Pause();
    }

    // False also stands for a wrapper without a native source.
    bool AudioSource_get_isPlaying(MonoObject* self)
    {
        AudioSource* source = ManagedWrapperToAudioSourceOrRaise(self);
        return source != nullptr && source->IsPlaying();
    }

    // A missing source goes through the raising conversion, but a missing clip is quietly ignored.
    // The clip is passed by reference, so it must be known to be non-null before the call.
    void AudioSource_PlayOneShot(MonoObject* self, MonoObject* clipObject, float volumeScale)
    {
        AudioSource* source = ManagedWrapperToAudioSourceOrRaise(self);
        AudioClip* clip = ManagedWrapperToAudioClip(clipObject);
        if (source != nullptr && clip != nullptr)
            source->PlayOneShot(*clip, volumeScale);
    }

    void AudioSource_set_loop(MonoObject* self, bool loop)
    {
        if (AudioSource* source = ManagedWrapperToAudioSourceOrRaise(self))
            source->SetLoop(loop);
    }

    void AudioSource_set_playOnAwake(MonoObject* self, bool playOnAwake)
    {
        if (AudioSource* source = ManagedWrapperToAudioSourceOrRaise(self))
            source->SetPlayOnAwake(playOnAwake);
    }

    // The delaySamples parameter of Play is a 64-bit unsigned integer while PlayDelayed takes a
    // float; the managed declarations have to agree with these widths.
    const InternalCallEntry kSourceCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.AudioSource::get_volume", AudioSource_get_volume),
        NERRA_INTERNAL_CALL("NerraEngine.AudioSource::set_volume", AudioSource_set_volume),
        NERRA_INTERNAL_CALL("NerraEngine.AudioSource::set_pitch", AudioSource_set_pitch),
        NERRA_INTERNAL_CALL("NerraEngine.AudioSource::get_time", AudioSource_get_time),
        NERRA_INTERNAL_CALL("NerraEngine.AudioSource::set_time", AudioSource_set_time),
        NERRA_INTERNAL_CALL("NerraEngine.AudioSource::get_clip", AudioSource_get_clip),
        NERRA_INTERNAL_CALL("NerraEngine.AudioSource::set_clip", AudioSource_set_clip),
        NERRA_INTERNAL_CALL("NerraEngine.AudioSource::Play", AudioSource_Play),
        NERRA_INTERNAL_CALL("NerraEngine.AudioSource::PlayDelayed", AudioSource_PlayDelayed),
        NERRA_INTERNAL_CALL("NerraEngine.AudioSource::Stop", AudioSource_Stop),
        NERRA_INTERNAL_CALL("NerraEngine.AudioSource::INTERNAL_CALL_Pause", AudioSource_INTERNAL_CALL_Pause),
        NERRA_INTERNAL_CALL("NerraEngine.AudioSource::get_isPlaying", AudioSource_get_isPlaying),
        NERRA_INTERNAL_CALL("NerraEngine.AudioSource::PlayOneShot", AudioSource_PlayOneShot),
        NERRA_INTERNAL_CALL("NerraEngine.AudioSource::set_loop", AudioSource_set_loop),
        NERRA_INTERNAL_CALL("NerraEngine.AudioSource::set_playOnAwake", AudioSource_set_playOnAwake),
    };
}

NERRA_INTERNAL_CALL_TABLE(kAudioSourceBindings, kSourceCalls);

// NerraEngine.AudioListener: the listener volume, kept by the audio manager.

namespace
{
    // This takes no wrapper, as the volume belongs to the one audio manager and not to an object.
    // Without a manager, or with a manager that has no sound system, the value is dropped and not
    // kept for later.
    void AudioListener_set_volume(float volume)
    {
        AudioManager* manager = GetAudioManagerPtr();
        if (manager != nullptr && manager->GetSystem() != nullptr)
            manager->SetListenerVolume(volume);
    }

    const InternalCallEntry kListenerCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.AudioListener::set_volume", AudioListener_set_volume),
    };
}

NERRA_INTERNAL_CALL_TABLE(kAudioListenerBindings, kListenerCalls);
