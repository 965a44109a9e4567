#pragma once
// The sound asset: an encoded audio file (or a PCM clip made by a script) that the sound kit turns into a
// kit sound. It keeps the file's bytes and how to load them, owns its kit sounds, hands out paused kit
// channels to the sources that play it (one sound per simultaneous play of a stream) and converts its
// samples to and from float arrays.
//
// Threads: PostLoadPrepare runs on the loading thread (it creates the kit sound there); everything else
// runs on the main thread.

#include <cstdint>
#include <string>
#include <vector>

#include "Kits/SoundKit/SoundKit.h"
#include "Runtime/Audio/AudioManagerClients.h"
#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Serialize/Transfer/ResourceImage.h"
#include "Runtime/Utilities/Log.h"

class AudioSource;
namespace Nerra
{
    class WWW;
}

class AudioClip : public NamedObject, public AudioKitUser
{
public:
    static constexpr int kClassID = ClassID::AudioClip;

    // Load types (m_Stream).
    enum LoadType
    {
        kDecompressOnLoad = 0,
        kCompressedInMemory = 1,
        kStreamFromResource = 2,
    };
    enum LoadState
    {
        kLoaded = 0,
        kNotLoaded = 3,
    };

    explicit AudioClip(MemoryLabel label);
    ~AudioClip() override;

    int GetClassID() const override { return kClassID; }
    void AwakeAfterLoad(int awakeMode) override;
    void PostLoadPrepare() override;

    bool LoadSound();
    FMOD::Sound* CreateSound();
    void ReleaseSounds();
    void ReadFormatFromSound();
    // A paused kit channel of the clip for `source` (null source for none); an invalid handle on failure.
    FMOD::Channel CreateChannel(AudioSource* source);
    void Set3D(bool is3D);
    bool IsReadyToPlay();
    bool IsStream() const;
    bool Reload();
    // The kit's restarts: the sounds go before it closes and are made again after.
    void ReleaseKitObjects() override { ReleaseSounds(); }
    void KitRestarted() override { Reload(); }

    float GetLength() const;
    uint32_t GetSampleCount() const;
    int GetChannelCount() const { return m_Channels; }
    int GetFrequency() const { return m_Frequency; }
    int GetBitsPerSample() const { return m_BitsPerSample; }

    // Sample counts are per channel; the arrays hold interleaved channels.
    void GetData(float* out, uint32_t sampleCount, int32_t offsetSamples) const;
    void SetData(const float* in, uint32_t sampleCount, int32_t offsetSamples);

    bool InitFromScript(const char* name, int lengthSamples, int channels, int frequency, bool is3D, bool streamed);
    bool InitFromMemory(const uint8_t* bytes, size_t size, bool is3D, bool useHardware, int loadType,
        bool fromDownload, int type, int format);
    // A clip of a running download (its URL tells the type when `type` is 0): keeps a reference to the request,
    // which points back at the clip until the clip goes. False, with the error logged, for a type that cannot
    // be told, a tracker played in realtime or Ogg Vorbis.
    bool InitFromDownloadStream(Nerra::WWW* stream, bool realtime, int type);
    Nerra::WWW* GetDownloadStream() const { return m_DownloadStream; }
    bool IsFromDownload() const { return m_FromDownload; }
    bool IsRealtime() const { return m_Realtime; }

    static int GetAudioTypeFromExtension(const std::string& extension);

    // A script-made clip's kit callbacks run its managed reader and set-position delegates: remembers the
    // calling thread's script domain and makes the script buffers (main thread).
    void SetupScriptCallbacks();
    // Stream thread: fills byteLength bytes of floats from the reader in parts of the PCM buffer, zeroed first,
    // so a clip without a reader plays silence; a thrown exception leaves `data` as it is.
    static FMOD::Result PCMReadCallback(FMOD::Sound* sound, void* data, unsigned int byteLength);
    static FMOD::Result PCMSetPositionCallback(FMOD::Sound* sound, int subsound, unsigned int position,
        FMOD::TimeUnit unit);

    FMOD::Mode GetSoundMode() const;
    FMOD::CreateSoundInfo FillSoundInfo() const;

    FMOD::Sound* GetSound() const { return m_Sound; }
    int GetLoadState() const { return m_LoadState; }
    int GetFormat() const { return m_Format; }
    int GetType() const { return m_Type; }
    bool Is3D() const { return m_3D; }
    bool GetUseHardware() const { return m_UseHardware; }
    int GetLoadType() const { return m_Stream; }
    const dynamic_array<uint8_t>& GetAudioData() const { return m_AudioData; }
    const StreamedResource& GetStreamedResource() const { return m_StreamedResource; }
    size_t GetInstanceCount() const { return m_Instances.size(); }
    bool IsScriptCreated() const { return m_ScriptCreated; }

    // For asset writers: the stored fields.
    void SetStoredFormat(int type, int format, bool is3D, bool useHardware, int loadType)
    {
        m_Type = type;
        m_Format = format;
        m_3D = is3D;
        m_UseHardware = useHardware;
        m_Stream = loadType;
    }
    void SetAudioData(const uint8_t* bytes, size_t size);
    void SetStreamedResource(const StreamedResource& resource) { m_StreamedResource = resource; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    // One sound per simultaneous play of a stream, with the channel it plays on and who played it.
    struct Instance
    {
        FMOD::Sound* sound = nullptr;
        FMOD::Channel channel;
        int sourceInstanceID = 0;  // who played it last (looked up, as it may be gone)
    };

    bool HasStreamPath() const { return !m_StreamedResource.path.empty(); }
    // The byte range of `count` frames at `offset` for lock; false (the kit's refusal logged) when it cannot be
    // one.
    bool LockRange(int64_t offset, int64_t count, void** first, void** second, unsigned* firstBytes,
        unsigned* secondBytes) const;
    void TellFormerSource(const Instance& instance) const;

    int32_t m_Format;
    int32_t m_Type;
    bool m_3D;
    bool m_UseHardware;
    int32_t m_Stream;
    dynamic_array<uint8_t> m_AudioData;

    int m_Frequency;
    int m_Channels;
    int m_BitsPerSample;
    FMOD::Sound* m_Sound;
    int m_LoadState;
    StreamedResource m_StreamedResource;
    bool m_ScriptCreated;
    int m_ScriptLength;
    bool m_ScriptStreamed;
    MonoDomain* m_ScriptDomain;
    bool m_FromDownload;
    bool m_Realtime;
    Nerra::WWW* m_DownloadStream;
    std::vector<Instance> m_Instances;
};

template<class TransferFunction>
void AudioClip::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        transfer.SetVersion(4);
        transfer.Transfer(m_Format, "m_Format");
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(m_3D, "m_3D");
        transfer.Transfer(m_UseHardware, "m_UseHardware");
        transfer.Align();
        transfer.Transfer(m_Stream, "m_Stream");
        if constexpr (TransferFunction::IsReading())
        {
            if (m_Stream == kStreamFromResource)
            {
                // The field holds size then offset inside the file's streamed resource image; no bytes load.
                transfer.GetCachedReader().SetActiveResourceImage(kStreamingResourceImage);
                if (transfer.GetCachedReader().GetActiveResourceImage() != nullptr)
                {
                    transfer.Transfer(m_AudioData, "m_AudioData");
                    m_StreamedResource = transfer.GetStreamedResource();
                }
                else
                {
                    uint32_t size = 0;
                    uint32_t offset = 0;
                    transfer.Transfer(size, "size");
                    transfer.Transfer(offset, "offset");
                    m_StreamedResource = StreamedResource();
                    ErrorStringObject("The audio clip's streamed resource file is missing", GetInstanceID());
                }
            }
            else
            {
                m_StreamedResource = StreamedResource();
                transfer.Transfer(m_AudioData, "m_AudioData");
            }
        }
        else if constexpr (TransferFunction::IsWriting())
        {
            if (m_Stream == kStreamFromResource)
            {
                transfer.Transfer(m_StreamedResource.size, "size");
                transfer.Transfer(m_StreamedResource.offset, "offset");
            }
            else
                transfer.Transfer(m_AudioData, "m_AudioData");
        }
        else
            transfer.Transfer(m_AudioData, "m_AudioData");
        transfer.Align();
    }
}
