/*
 * Forwards the engine's audio calls to the audio manager, makes clips from downloads and passes
 * script filters and their DSPs across the interface as void pointers. It keeps no state of its
 * own: each forwarded call looks the manager up again and does nothing when there is none.
 */
#include "Runtime/Audio/AudioModule.h"

#include <string>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Textures/Video/BaseVideoTexture.h"
#include "Runtime/Web/WWW.h"

namespace
{
    AudioClip* NewClip()
    {
        AudioClip* clip = static_cast<AudioClip*>(ProduceObjectOfClass<AudioClip>(kMemBaseObject, kCreateObjectDefault));
        clip->AssignNewInstanceID();
        clip->Reset();
        return clip;
    }

    // The part of the path after its last '/', query and fragment left out.
    std::string LastPathComponent(const char* url)
    {
        std::string path = url != nullptr ? url : "";
        // The query goes first because it may hold slashes of its own: "a/b.ogg?x=c/d" is cut to
        // "a/b.ogg" and gives "b.ogg". A path that ends in '/' gives an empty string.
        path = path.substr(0, path.find_first_of("?#"));
        const size_t slash = path.find_last_of('/');
        return slash == std::string::npos ? path : path.substr(slash + 1);
    }
}

AudioClip* AudioModule::CreateAudioClipFromStream(void* stream, bool is3D, bool realtime, int type)
{
    if (stream == nullptr)
        return nullptr;
    AudioClip* clip = NewClip();
    // Init is passed no 3D flag, so the clip gets it beforehand.
    clip->Set3D(is3D);
    if (!clip->InitFromDownloadStream(static_cast<Nerra::WWW*>(stream), realtime, type))
    {
        DeleteObject(clip);
        return nullptr;
    }
    return clip;
}

AudioClip* AudioModule::CreateAudioClipForMovie(void* stream)
{
    Nerra::WWW* movie = static_cast<Nerra::WWW*>(stream);
    if (movie == nullptr)
        return nullptr;
    AudioClip* clip = NewClip();
    clip->SetName(LastPathComponent(movie->GetUrl()).c_str());
    std::vector<uint8_t> bytes;
    // The bytes are copied under the lock because the download may still be adding to them.
    // Without data the vector stays empty and init gets a size of zero.
    movie->LockPartialData();
    if (const uint8_t* data = movie->GetPartialData())
        bytes.assign(data, data + movie->GetPartialSize());
    movie->UnlockPartialData();
    if (!clip->InitFromMemory(bytes.data(), bytes.size(), false, false, AudioClip::kCompressedInMemory, false,
            FMOD::kTypeOggVorbis, FMOD::kFormatPcm16))
    {
        DeleteObject(clip);
        return nullptr;
    }
    return clip;
}

bool AudioModule::IsSupportedAudioFile(const char* path)
{
    const std::string name = LastPathComponent(path);
    // Only the last component is searched, so the dot of a directory, as in "a.b/c", does not
    // start an extension.
    const size_t dot = name.find_last_of('.');
    const int type = dot == std::string::npos ? 0 : AudioClip::GetAudioTypeFromExtension(name.substr(dot + 1));
    return type != FMOD::kTypeUnknown && type != FMOD::kTypeOggVorbis;
}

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
    // The caller owns the filter and ends it through DestroyAudioCustomFilter.
    return behaviour != nullptr ? new AudioCustomFilter(*behaviour) : nullptr;
}

void AudioModule::DestroyAudioCustomFilter(void* filter)
{
    // The cast gives delete the type whose destructor must run; null is a no-op.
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

// The leading :: here and in the next two methods picks the free function; without it the method
// would call itself endlessly.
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
    // A module that is already installed stays in place.
    if (GetIAudio() == nullptr)
        SetIAudio(&s_Module);
}
