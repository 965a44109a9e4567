/*
 * Turns stored bytes, a range of a resource file, a download or a script's reader into kit sounds,
 * and gives out paused channels to play them. The clip's fields pick the source, so they must be
 * set before a load: GetSoundMode and FillSoundInfo translate them for CreateSound, and LoadSound
 * keeps the result and reads its format back. CreateChannel then plays that sound, or finds or
 * makes another when the clip is a stream. Streams that can overlap keep their sounds in
 * m_Instances, and m_Sound then points at one of those. GetData and SetData reach the samples of
 * non-streamed sounds by locking bytes and converting them.
 */
#include "Runtime/Audio/AudioClip.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Scripting/ScriptingHost.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Web/WWW.h"

namespace
{
    // The types whose compressed-in-memory form is a compressed sample; any other streams from memory.
    bool IsCompressedSampleType(int type)
    {
        switch (type)
        {
            case 2: case 10: case 12: case 13: case 17: case 20: case 21: case 22: return true;
            default: return false;
        }
    }

    // The trackers and MPEG, which need accurate lengths.
    bool NeedsAccurateTime(int type)
    {
        switch (type)
        {
            case 10: case 12: case 13: case 17: case 21: return true;
            default: return false;
        }
    }

    // A float as a signed sample of `bits`, truncated toward zero and saturated to the width (a bare
    // truncation would turn +1.0 into the most negative value); NaN is silence.
    int64_t ToSample(float value, int bits)
    {
        if (std::isnan(value))
            return 0;
        // For 16 bits the scale is 32768: 0.5 gives 16384, -1.0 gives -32768, and +1.0 gives
        // 32768, which the clamp lowers to 32767. The work is done in double because the 32-bit
        // limit 2147483647 has no exact float.
        const double scale = std::ldexp(1.0, bits - 1);
        const double scaled = std::trunc(double(value) * scale);
        return int64_t(std::clamp(scaled, -scale, scale - 1.0));
    }

    // The inverse scaling of ToSample: at 16 bits 16384 becomes 0.5 and -32768 becomes -1.0.
    // Values of 8 and 16 bits fit a float exactly, so they survive a round trip through both
    // functions unchanged.
    float FromSample(int64_t sample, int bits)
    {
        return float(double(sample) * std::ldexp(1.0, 1 - bits));
    }

    // Converts `bytes` bytes of one locked region to floats.
    void ConvertToFloats(const unsigned char* data, unsigned bytes, int format, float*& out)
    {
        // `out` is a reference and moves on with each sample, so a second call for the other
        // locked region continues where the first one ended. Bytes at the end that do not fill a
        // whole sample are dropped.
        switch (format)
        {
            case FMOD::kFormatPcm8:
                for (unsigned i = 0; i < bytes; ++i)
                    *out++ = FromSample(int8_t(data[i]), 8);
                break;
            case FMOD::kFormatPcm16:
                for (unsigned i = 0; i + 2 <= bytes; i += 2)
                {
                    int16_t v;
                    // Copied byte by byte rather than read through a cast pointer, which would
                    // need aligned data.
                    std::memcpy(&v, data + i, 2);
                    *out++ = FromSample(v, 16);
                }
                break;
            case FMOD::kFormatPcm24:
                for (unsigned i = 0; i + 3 <= bytes; i += 3)
                {
                    int32_t v = int32_t(uint32_t(data[i]) | uint32_t(data[i + 1]) << 8 | uint32_t(data[i + 2]) << 16);
                    // Extends the sign of the 24-bit value: bytes 00 00 80 give 0x800000, and
                    // subtracting 0x1000000 leaves -8388608, which converts to -1.0.
                    if (v & 0x800000)
                        v -= 0x1000000;
                    *out++ = FromSample(v, 24);
                }
                break;
            case FMOD::kFormatPcm32:
                for (unsigned i = 0; i + 4 <= bytes; i += 4)
                {
                    int32_t v;
                    std::memcpy(&v, data + i, 4);
                    *out++ = FromSample(v, 32);
                }
                break;
            case FMOD::kFormatPcmFloat:
                // Rounds down to whole floats: 10 bytes copy 8 and advance `out` by 2.
                std::memcpy(out, data, bytes / 4 * 4);
                out += bytes / 4;
                break;
            default: break;
        }
    }

    // Converts floats into one locked region; PCM24 and compressed formats stay as they are.
    void ConvertFromFloats(unsigned char* data, unsigned bytes, int format, const float*& in)
    {
        switch (format)
        {
            case FMOD::kFormatPcm8:
                for (unsigned i = 0; i < bytes; ++i)
                    data[i] = uint8_t(int8_t(ToSample(*in++, 8)));
                break;
            case FMOD::kFormatPcm16:
                for (unsigned i = 0; i + 2 <= bytes; i += 2)
                {
                    const int16_t v = int16_t(ToSample(*in++, 16));
                    std::memcpy(data + i, &v, 2);
                }
                break;
            case FMOD::kFormatPcm32:
                for (unsigned i = 0; i + 4 <= bytes; i += 4)
                {
                    const int32_t v = int32_t(ToSample(*in++, 32));
                    std::memcpy(data + i, &v, 4);
                }
                break;
            // Floats are copied as they are, so values beyond ±1 and NaN pass through here, unlike
            // in the integer formats, where ToSample saturates or silences them.
            case FMOD::kFormatPcmFloat:
                std::memcpy(data, in, bytes / 4 * 4);
                in += bytes / 4;
                break;
            default: break;
        }
    }

    // A failed query counts as idle, so an instance whose channel was never assigned or is no
    // longer valid can be used for the next play.
    bool ChannelBusy(FMOD::Channel& channel)
    {
        bool playing = false;
        return channel.isPlaying(&playing) == FMOD::kOk && playing;
    }
}

// A type or format of 0 means not known yet; ReadFormatFromSound fills it in from the first sound
// that loads. m_ScriptStreamed matters only once m_ScriptCreated is set.
AudioClip::AudioClip(MemoryLabel label)
    : NamedObject(label)
    , m_Format(0)
    , m_Type(0)
    , m_3D(true)
    , m_UseHardware(false)
    , m_Stream(kDecompressOnLoad)
    , m_AudioData(label)
    , m_Frequency(0)
    , m_Channels(0)
    , m_BitsPerSample(0)
    , m_Sound(nullptr)
    , m_LoadState(kNotLoaded)
    , m_ScriptCreated(false)
    , m_ScriptLength(0)
    , m_ScriptStreamed(true)
    , m_ScriptDomain(nullptr)
    , m_FromDownload(false)
    , m_Realtime(false)
    , m_DownloadStream(nullptr)
{
}

AudioClip::~AudioClip()
{
    // Sounds go before the request is let go, because a download's sound was created from that
    // request.
    ReleaseSounds();
    if (m_DownloadStream != nullptr)
    {
        // The request may outlive the clip through other references, so its pointer back is
        // cleared while the clip's own reference still keeps it alive.
        m_DownloadStream->streamingAudioClip = nullptr;
        m_DownloadStream->Release();
        m_DownloadStream = nullptr;
    }
}

namespace
{
    // The extension of the URL's path (without query or fragment), as written; empty for none.
    std::string UrlExtension(const char* url)
    {
        // The query and fragment are cut first, so their dots and slashes cannot mislead the
        // search: "music/song.MP3?v=1.2" gives "MP3". Looking for the dot only after the last
        // slash keeps a folder such as "v1.0/song" from giving an extension.
        std::string path = url != nullptr ? url : "";
        path = path.substr(0, path.find_first_of("?#"));
        const size_t slash = path.find_last_of('/');
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        const size_t dot = name.find_last_of('.');
        return dot == std::string::npos ? std::string() : name.substr(dot + 1);
    }

    bool IsTrackerType(int type)
    {
        return type == FMOD::kTypeIt || type == FMOD::kTypeMod || type == FMOD::kTypeS3m || type == FMOD::kTypeXm;
    }
}

// Each refusal returns before the new request is retained, so an earlier request stays attached.
// True means the request was accepted, not that a sound exists yet.
bool AudioClip::InitFromDownloadStream(Nerra::WWW* stream, bool realtime, int type)
{
    if (stream == nullptr)
        return false;
    const char* url = stream->GetUrl();
    std::string extension = UrlExtension(url);
    std::transform(extension.begin(), extension.end(), extension.begin(),
        [](unsigned char c) { return char(std::tolower(c)); });
    if (type == 0)
        type = GetAudioTypeFromExtension(extension);
    m_Type = type;
    if (type == 0)
    {
        ErrorStringObject(FormatString("Unable to determine the audio type from the URL (%s) . Please specify the type.",
                              url != nullptr ? url : ""),
            GetInstanceID());
        return false;
    }
    if (realtime && IsTrackerType(type))
    {
        ErrorStringObject("Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded "
                          "before they can play.",
            GetInstanceID());
        return false;
    }
    if (type == FMOD::kTypeOggVorbis)
    {
        ErrorStringObject(FormatString("Streaming of '%s' on this platform is not supported", extension.c_str()),
            GetInstanceID());
        return false;
    }
    // Retained before the old request is released: if both are the same object, the release could
    // otherwise drop its last reference. For the same reason the pointer back is set after the old
    // one is cleared.
    stream->Retain();
    if (m_DownloadStream != nullptr)
    {
        m_DownloadStream->streamingAudioClip = nullptr;
        m_DownloadStream->Release();
    }
    m_DownloadStream = stream;
    stream->streamingAudioClip = this;
    m_FromDownload = true;
    m_Realtime = realtime;
    // The result is ignored because a download that is decoded whole has no sound until its last
    // byte arrives; IsReadyToPlay tries again later.
    LoadSound();
    return true;
}

// Copies the bytes, so the caller keeps its buffer. With a size of 0 the pointer is not read and
// may be null. No sound is made here; that takes a later load.
void AudioClip::SetAudioData(const uint8_t* bytes, size_t size)
{
    m_AudioData.resize_uninitialized(size);
    if (size != 0)
        std::memcpy(m_AudioData.data(), bytes, size);
}

// Expects the extension without its dot, in upper or lower case.
int AudioClip::GetAudioTypeFromExtension(const std::string& extension)
{
    std::string ext(extension);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == "ogg")
        return FMOD::kTypeOggVorbis;
    if (ext == "mp2" || ext == "mp3")
        return FMOD::kTypeMpeg;
    if (ext == "wav")
        return FMOD::kTypeWav;
    if (ext == "it")
        return FMOD::kTypeIt;
    if (ext == "xm")
        return FMOD::kTypeXm;
    if (ext == "s3m")
        return FMOD::kTypeS3m;
    if (ext == "mod")
        return FMOD::kTypeMod;
    return FMOD::kTypeUnknown;
}

// The order of the tests decides when several sources are set: download, then script, then
// resource path, then the bytes in memory. LoadSound and CreateChannel also use the stream flag to
// choose how sounds are kept and played.
FMOD::Mode AudioClip::GetSoundMode() const
{
    FMOD::Mode mode = FMOD::FMOD_3D_CUSTOMROLLOFF | FMOD::FMOD_MPEGSEARCH | FMOD::FMOD_SOFTWARE |
        FMOD::FMOD_LOOP_NORMAL | (m_3D ? FMOD::FMOD_3D : FMOD::FMOD_2D);
    // CreateSound does not pass this mode on for downloads; the flag is here for the callers that
    // ask whether the clip is a stream.
    if (m_FromDownload)
        mode |= FMOD::FMOD_CREATESTREAM;
    else if (m_ScriptCreated)
        mode |= FMOD::FMOD_OPENUSER | (m_ScriptStreamed ? FMOD::FMOD_CREATESTREAM : 0u);
    else if (HasStreamPath())
        mode |= FMOD::FMOD_CREATESTREAM;
    else if (m_Stream == kCompressedInMemory)
        mode |= FMOD::FMOD_OPENMEMORY |
            (IsCompressedSampleType(m_Type) ? FMOD::FMOD_CREATECOMPRESSEDSAMPLE : FMOD::FMOD_CREATESTREAM);
    else
        mode |= FMOD::FMOD_OPENMEMORY;
    if (NeedsAccurateTime(m_Type))
        mode |= FMOD::FMOD_ACCURATETIME;
    return mode;
}

FMOD::CreateSoundInfo AudioClip::FillSoundInfo() const
{
    FMOD::CreateSoundInfo info;
    info.suggestedType = FMOD::SoundType(m_Type);
    info.format = FMOD::SoundFormat(m_Format);
    info.length = unsigned(m_AudioData.size());
    info.defaultFrequency = m_Frequency;
    info.channels = m_Channels;
    // ClipOfSound gets this pointer back in the kit callbacks, so it must be stored as an
    // AudioClip pointer: AudioClip has two bases, and a pointer to one of them could differ in
    // address.
    info.userData = const_cast<AudioClip*>(this);
    if (m_ScriptCreated)
    {
        // Bytes of 32-bit floats: 2 channels of 44100 samples give 2 * 44100 * 4 = 352800.
        // Negative counts become 0 instead of huge unsigned values, and the product is formed in
        // 64 bits before it is narrowed.
        info.length = unsigned(uint64_t(std::max(m_Channels, 0)) * uint64_t(std::max(m_ScriptLength, 0)) * 4u);
        info.pcmReadCallback = &PCMReadCallback;
        info.pcmSetPosCallback = &PCMSetPositionCallback;
    }
    else if (HasStreamPath())
    {
        // The clip is a slice of a larger file, so the kit needs both where it starts and how long
        // it is; CreateSound passes the file's path.
        info.length = m_StreamedResource.size;
        info.fileOffset = m_StreamedResource.offset;
    }
    return info;
}

// Returns a new sound that the caller must own, and leaves m_Sound alone. For a clip loaded from
// memory without streaming, success also empties m_AudioData, so a second call returns null until
// the bytes are set again.
FMOD::Sound* AudioClip::CreateSound()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return nullptr;
    if (m_FromDownload)
    {
        // A download decoded whole waits for its last byte.
        if (m_DownloadStream == nullptr || (!m_Realtime && !m_DownloadStream->IsDone()))
            return nullptr;
        return manager->CreateSoundFromDownload(m_DownloadStream, m_3D, m_Type, m_Format, m_Frequency, m_Channels,
            m_Realtime);
    }
    FMOD::CreateSoundInfo info = FillSoundInfo();
    const FMOD::Mode mode = GetSoundMode();
    if (m_ScriptCreated)
        return manager->CreateSound(GetName(), info, mode, m_UseHardware);
    if (HasStreamPath())
        return manager->CreateSound(m_StreamedResource.path.c_str(), info, mode, m_UseHardware);
    if (m_AudioData.empty())
        return nullptr;
    // With the open-memory flag the name argument carries the data itself, and info.length gives
    // its size. A memory stream goes on reading these bytes during play, so m_AudioData has to
    // stay untouched for as long as such a sound lives.
    FMOD::Sound* sound =
        manager->CreateSound(reinterpret_cast<const char*>(m_AudioData.data()), info, mode, m_UseHardware);
    // The kit keeps its own copy of what it does not stream.
    if (sound != nullptr && (mode & FMOD::FMOD_CREATESTREAM) == 0)
        m_AudioData = dynamic_array<uint8_t>(m_AudioData.get_label());
    return sound;
}

// The old sounds are released before the new one is tried, so a failure leaves the clip with no
// sound. m_LoadState is not changed in that case.
bool AudioClip::LoadSound()
{
    ReleaseSounds();
    FMOD::Sound* sound = CreateSound();
    if (sound == nullptr)
        return false;
    m_Sound = sound;
    m_LoadState = kLoaded;
    const bool stream = (GetSoundMode() & FMOD::FMOD_CREATESTREAM) != 0;
    // The first sound of a stream becomes an idle instance, ready for the first CreateChannel
    // call. Hardware and realtime download streams are left out because they get a new sound for
    // each play.
    if (stream && !m_UseHardware && !(m_FromDownload && m_Realtime))
    {
        Instance first;
        first.sound = sound;
        m_Instances.push_back(first);
    }
    // Must come before the release below, which leaves no sound to ask.
    ReadFormatFromSound();
    // A hardware stream is opened here just to learn its format. Until CreateChannel opens
    // another, m_Sound is null and the length and sample count read as 0.
    if (m_UseHardware && stream)
    {
        m_Sound->release();
        m_Sound = nullptr;
    }
    return true;
}

// A stored type or format wins over the kit's answer, while channels, bits, frequency and the 3D
// flag take the kit's values. A query that fails leaves its fields as they were.
void AudioClip::ReadFormatFromSound()
{
    if (m_Sound == nullptr)
        return;
    FMOD::SoundType type = FMOD::kTypeUnknown;
    FMOD::SoundFormat format = FMOD::kFormatNone;
    int channels = 0;
    int bits = 0;
    if (m_Sound->getFormat(&type, &format, &channels, &bits) == FMOD::kOk)
    {
        if (m_Type == 0)
            m_Type = type;
        if (m_Format == 0)
            m_Format = format;
        m_Channels = channels;
        m_BitsPerSample = bits;
    }
    float frequency = 0;
    if (m_Sound->getDefaults(&frequency, nullptr, nullptr, nullptr) == FMOD::kOk)
        m_Frequency = int(frequency);
    FMOD::Mode mode = 0;
    if (m_Sound->getMode(&mode) == FMOD::kOk)
        m_3D = (mode & FMOD::FMOD_3D) != 0;
}

void AudioClip::ReleaseSounds()
{
    // With instances present, m_Sound is only a second pointer to one of their sounds, so
    // releasing it as well would free that sound twice.
    if (m_Instances.empty())
    {
        if (m_Sound != nullptr)
            m_Sound->release();
    }
    else
    {
        for (Instance& instance : m_Instances)
        {
            // The channel stops while the sound it plays still exists.
            instance.channel.stop();
            if (instance.sound != nullptr)
                instance.sound->release();
        }
        m_Instances.clear();
    }
    m_Sound = nullptr;
}

// The class is checked before the cast, since an ID alone does not prove what kind of object it
// finds. An ID of 0 means that no source played the instance.
void AudioClip::TellFormerSource(const Instance& instance) const
{
    if (instance.sourceInstanceID == 0)
        return;
    Object* object = Object::FindLoadedObject(instance.sourceInstanceID);
    if (object != nullptr && object->IsDerivedFromClassID(ClassID::AudioSource))
        static_cast<AudioSource*>(object)->ChannelFinished(instance.channel);
}

// Takes one of three routes: a non-streamed sound is shared by its plays, a hardware or realtime
// download stream replaces its single sound, and other streams reuse or add an instance. The
// channel comes back paused, so the caller can set it up before it is heard.
FMOD::Channel AudioClip::CreateChannel(AudioSource* source)
{
    AudioManager* manager = GetAudioManagerPtr();
    FMOD::Channel channel;
    if (manager == nullptr)
        return channel;
    const bool stream = (GetSoundMode() & FMOD::FMOD_CREATESTREAM) != 0;
    const int sourceID = source != nullptr ? static_cast<Object*>(source)->GetInstanceID() : 0;
    bool made = false;
    if (!stream)
    {
        if (m_Sound != nullptr)
            made = manager->PlaySoundPaused(m_Sound, true, channel);
    }
    else if ((m_FromDownload && m_Realtime) || m_UseHardware)
    {
        // A sound of its own for every play.
        if (m_Sound != nullptr)
            m_Sound->release();
        m_Sound = CreateSound();
        if (m_Sound != nullptr)
            made = manager->PlaySoundPaused(m_Sound, true, channel);
    }
    else
    {
        for (Instance& instance : m_Instances)
        {
            // Set even for busy instances, so m_Sound ends on the last one visited. With the first
            // busy and the second idle, it points at the second, the one about to play.
            m_Sound = instance.sound;
            if (ChannelBusy(instance.channel))
                continue;
            // Called before the channel is overwritten, since the former source is told which
            // channel has ended.
            TellFormerSource(instance);
            made = manager->PlaySoundPaused(instance.sound, true, channel);
            // If the play fails, the instance is cleared, so it counts as idle next time and no
            // source is told about a play that never began.
            instance.channel = made ? channel : FMOD::Channel();
            instance.sourceInstanceID = made ? sourceID : 0;
            break;
        }
        // Reached when all instances are busy or the list is empty, and also when the idle one
        // would not start.
        if (!made)
        {
            Instance instance;
            instance.sound = CreateSound();
            if (instance.sound != nullptr)
            {
                m_Sound = instance.sound;
                made = manager->PlaySoundPaused(instance.sound, true, channel);
                instance.channel = channel;
                instance.sourceInstanceID = made ? sourceID : 0;
                // Kept even if the play failed, so that ReleaseSounds can release the sound and a
                // later call can use it. The list grows with overlapping plays and is emptied only
                // by ReleaseSounds.
                m_Instances.push_back(instance);
            }
        }
    }
    // Set3D updates m_Sound and the instances' channels but not the sounds of the other instances,
    // so a new channel could start with an old mode unless m_3D is applied here.
    if (made)
        channel.setMode(m_3D ? FMOD::FMOD_3D : FMOD::FMOD_2D);
    return channel;
}

// The flag also feeds GetSoundMode, so sounds created later follow it. Channels of a non-streamed
// clip are not recorded here, so those already playing are not reached.
void AudioClip::Set3D(bool is3D)
{
    m_3D = is3D;
    const FMOD::Mode mode = is3D ? FMOD::FMOD_3D : FMOD::FMOD_2D;
    if (m_Sound != nullptr)
        m_Sound->setMode(mode);
    for (Instance& instance : m_Instances)
        instance.channel.setMode(mode);
}

// Meant to be called repeatedly for a download: each call tries to load until one succeeds. Other
// clips answer true at once, whether or not they have a sound.
bool AudioClip::IsReadyToPlay()
{
    if (!m_FromDownload || m_LoadState == kLoaded)
        return true;
    if (!LoadSound())
    {
        m_LoadState = kNotLoaded;
        return false;
    }
    m_LoadState = kLoaded;
    return true;
}

// Asks the kit about the actual sound, whereas GetSoundMode derives the answer from the fields.
// Without a sound it is false.
bool AudioClip::IsStream() const
{
    FMOD::Mode mode = 0;
    return m_Sound != nullptr && m_Sound->getMode(&mode) == FMOD::kOk && (mode & FMOD::FMOD_CREATESTREAM) != 0;
}

// A missing sound or a failed query gives 0; otherwise 1500 ms gives 1.5.
float AudioClip::GetLength() const
{
    unsigned int ms = 0;
    if (m_Sound == nullptr || m_Sound->getLength(&ms, FMOD::kTimeUnitMs) != FMOD::kOk)
        return 0.0f;
    return float(ms) / 1000.0f;
}

uint32_t AudioClip::GetSampleCount() const
{
    unsigned int samples = 0;
    if (m_Sound == nullptr || m_Sound->getLength(&samples, FMOD::kTimeUnitPcm) != FMOD::kOk)
        return 0;
    return samples;
}

// The caller must have checked m_Sound, and must unlock with the same pointers and sizes after
// true. With 2 channels of 16 bits a frame is 4 bytes, so 50 frames at offset 100 lock 200 bytes
// from byte 400. A negative offset is refused here.
bool AudioClip::LockRange(int64_t offset, int64_t count, void** first, void** second, unsigned* firstBytes,
    unsigned* secondBytes) const
{
    // Offsets come from scripts unchecked: the byte range is computed in 64 bits, and one the kit's 32-bit
    // lock cannot take is refused as the kit refuses a range outside the sound.
    const int64_t frameBytes = int64_t(m_Channels) * m_BitsPerSample / 8;
    const int64_t byteOffset = offset * frameBytes;
    const int64_t bytes = count * frameBytes;
    FMOD::Result result = FMOD::kErrInvalidParam;
    if (byteOffset >= 0 && byteOffset <= int64_t(UINT32_MAX) && bytes >= 0 && bytes <= int64_t(UINT32_MAX))
        result = m_Sound->lock(unsigned(byteOffset), unsigned(bytes), first, second, firstBytes, secondBytes);
    if (result != FMOD::kOk)
    {
        ErrorStringObject(FMOD::ResultText(result), GetInstanceID());
        return false;
    }
    return true;
}

void AudioClip::GetData(float* out, uint32_t sampleCount, int32_t offsetSamples) const
{
    if (m_Sound == nullptr)
        return;
    if (IsStream())
    {
        ErrorStringObject("Cannot get data from streamed sample", GetInstanceID());
        return;
    }
    const uint32_t n = GetSampleCount();
    // Only the count is limited here; the offset is not part of the test, unlike in SetData.
    if (sampleCount > n)
    {
        WarningStringObject(FormatString("Data longer than the AudioClip: %s. %i sample(s) copied", GetName(), int(n)),
            GetInstanceID());
        sampleCount = n;
    }
    void* first = nullptr;
    void* second = nullptr;
    unsigned firstBytes = 0;
    unsigned secondBytes = 0;
    if (!LockRange(offsetSamples, sampleCount, &first, &second, &firstBytes, &secondBytes))
        return;
    // `out` has room for the frames asked for and no more, so nothing is converted if the kit
    // locked a larger range. For 100 stereo frames of 16 bits that limit is 400 bytes.
    const uint64_t asked = uint64_t(sampleCount) * uint64_t(m_Channels) * uint64_t(m_BitsPerSample) / 8;
    const uint64_t given = uint64_t(firstBytes) + secondBytes;
    if (given > asked)
        WarningStringObject(FormatString("Array can not hold the number of samples (%d)", int(given - asked)),
            GetInstanceID());
    else if (m_Format < FMOD::kFormatPcm8 || m_Format > FMOD::kFormatPcmFloat)
        ErrorStringObject("Conversion from this format NOT supported", GetInstanceID());
    else
    {
        // One cursor serves both regions, so the second part of a split range lands right after
        // the first.
        float* cursor = out;
        ConvertToFloats(static_cast<const unsigned char*>(first), firstBytes, m_Format, cursor);
        if (second != nullptr)
            ConvertToFloats(static_cast<const unsigned char*>(second), secondBytes, m_Format, cursor);
    }
    // Each branch above falls through to here, including those that only log, so a successful lock
    // is always paired with an unlock.
    m_Sound->unlock(first, second, firstBytes, secondBytes);
}

void AudioClip::SetData(const float* in, uint32_t sampleCount, int32_t offsetSamples)
{
    if (m_Sound == nullptr)
        return;
    if (IsStream())
    {
        ErrorStringObject("Cannot set data on streamed sample", GetInstanceID());
        return;
    }
    const int64_t n = GetSampleCount();
    int64_t count = sampleCount;
    // Summed in 64 bits so that a large offset and count cannot overflow. With 1000 samples,
    // offset 900 and count 300, 200 are discarded and 100 written; at offset 1200 the count
    // becomes 0. A negative offset can pass this test and is left to LockRange.
    if (int64_t(offsetSamples) + count > n)
    {
        WarningStringObject(FormatString("Data too long to fit the audioclip: %s. %i sample(s) discarded", GetName(),
                                int(int64_t(offsetSamples) + count - n)),
            GetInstanceID());
        count = std::max<int64_t>(n - offsetSamples, 0);
    }
    void* first = nullptr;
    void* second = nullptr;
    unsigned firstBytes = 0;
    unsigned secondBytes = 0;
    if (!LockRange(offsetSamples, count, &first, &second, &firstBytes, &secondBytes))
        return;
    const float* cursor = in;
    ConvertFromFloats(static_cast<unsigned char*>(first), firstBytes, m_Format, cursor);
    if (second != nullptr)
        ConvertFromFloats(static_cast<unsigned char*>(second), secondBytes, m_Format, cursor);
    m_Sound->unlock(first, second, firstBytes, secondBytes);
}

// Returns true even when no sound could be made; GetSound or the load state tells the difference.
bool AudioClip::InitFromScript(const char* name, int lengthSamples, int channels, int frequency, bool is3D,
    bool streamed)
{
    Reset();
    ReleaseSounds();
    m_ScriptCreated = true;
    m_ScriptLength = lengthSamples;
    m_ScriptStreamed = streamed;
    m_Channels = channels;
    m_Frequency = frequency;
    m_3D = is3D;
    // Script clips hold 32-bit floats, which FillSoundInfo relies on when it counts 4 bytes per
    // sample and PCMReadCallback when it writes floats.
    m_Format = FMOD::kFormatPcmFloat;
    m_BitsPerSample = 32;
    SetName(name != nullptr ? name : "");
    // Comes before CreateSound because the kit may ask for samples while it opens the sound, and
    // the read callback needs the script domain and the buffers by then.
    SetupScriptCallbacks();
    m_Sound = CreateSound();
    if (m_Sound != nullptr)
        m_LoadState = kLoaded;
    return true;
}

void AudioClip::SetupScriptCallbacks()
{
    const ScriptingHost* host = GetScriptingHost();
    m_ScriptDomain = host != nullptr ? host->attachedDomain() : nullptr;
    // Called for its effect of making the buffers. The read callback only checks that they exist,
    // and leaves the data unfilled if they do not.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->GetScriptBuffers();
}

namespace
{
    AudioClip* ClipOfSound(FMOD::Sound* sound)
    {
        void* data = nullptr;
        if (sound == nullptr || sound->getUserData(&data) != FMOD::kOk)
            return nullptr;
        return static_cast<AudioClip*>(data);
    }

    // Carries the callback's arguments through the single context pointer of runManagedCode. It
    // lives on the callback's stack and must not be kept after it returns.
    struct PCMRead
    {
        AudioClip* clip;
        float* out;
        size_t floats;
    };
}

FMOD::Result AudioClip::PCMReadCallback(FMOD::Sound* sound, void* data, unsigned int byteLength)
{
    AudioClip* clip = ClipOfSound(sound);
    const ScriptingHost* host = GetScriptingHost();
    AudioManager* manager = GetAudioManagerPtr();
    // With any of these missing the callback still reports success, and `data` stays as the kit
    // passed it.
    if (clip == nullptr || data == nullptr || host == nullptr || manager == nullptr ||
        manager->GetScriptBuffersIfMade() == nullptr)
        return FMOD::kOk;
    PCMRead call{ clip, static_cast<float*>(data), byteLength / 4u };
    // The lambda captures nothing, so it can serve as a plain function pointer; it takes its
    // arguments from the context and looks up the host and the manager again.
    host->runManagedCode(clip->m_ScriptDomain,
        [](void* context) {
            PCMRead& read = *static_cast<PCMRead*>(context);
            const ScriptingHost& scripts = *GetScriptingHost();
            AudioManager& audio = GetAudioManager();
            // Longer reads reach the reader in parts of the buffer's size.
            for (size_t done = 0; done < read.floats; done += AudioManager::kPCMBufferLength)
            {
                // The last part is whatever remains: with a buffer of 4096 floats, a read of 10000
                // goes in parts of 4096, 4096 and 1808.
                const size_t count = std::min(AudioManager::kPCMBufferLength, read.floats - done);
                MonoArray* array = audio.GetPCMBuffer(count);
                float* samples = scripts.floatArrayData(array);
                std::memset(samples, 0, count * sizeof(float));
                // When the reader's call reports failure, this part of the output is not written,
                // but the loop still goes on to the next part.
                if (scripts.callClipReader(*read.clip, array))
                    std::memcpy(read.out + done, samples, count * sizeof(float));
            }
        },
        &call);
    return FMOD::kOk;
}

// Passes on just the position; the subsound and the time unit are ignored. It needs no PCM buffer,
// so unlike the read callback it does not check the manager.
FMOD::Result AudioClip::PCMSetPositionCallback(FMOD::Sound* sound, int, unsigned int position, FMOD::TimeUnit)
{
    AudioClip* clip = ClipOfSound(sound);
    const ScriptingHost* host = GetScriptingHost();
    if (clip == nullptr || host == nullptr)
        return FMOD::kOk;
    std::pair<AudioClip*, int> call{ clip, int(position) };
    host->runManagedCode(clip->m_ScriptDomain,
        [](void* context) {
            auto& set = *static_cast<std::pair<AudioClip*, int>*>(context);
            GetScriptingHost()->callClipSetPosition(*set.first, set.second);
        },
        &call);
    return FMOD::kOk;
}

// Sets the fields first because LoadSound reads them through GetSoundMode and FillSoundInfo. The
// bytes are copied, and a type or format of 0 is filled in from the sound once it loads.
bool AudioClip::InitFromMemory(const uint8_t* bytes, size_t size, bool is3D, bool useHardware, int loadType,
    bool fromDownload, int type, int format)
{
    m_3D = is3D;
    m_UseHardware = useHardware;
    m_Stream = loadType;
    m_FromDownload = fromDownload;
    m_Type = type;
    m_Format = format;
    SetAudioData(bytes, size);
    return LoadSound();
}

// Skipping the second load matters: LoadSound would release the finished sound first, and a
// non-streamed clip has already given up its bytes, so nothing could be made in its place.
void AudioClip::AwakeAfterLoad(int awakeMode)
{
    NamedObject::AwakeAfterLoad(awakeMode);
    // Flag 2: read on the loading thread, which made the sound in PostLoadPrepare.
    if ((awakeMode & 2) != 0)
        return;
    LoadSound();
}

void AudioClip::PostLoadPrepare()
{
    LoadSound();
}

// Bytes still held, as for a memory stream, or a script's reader are enough to build the sound
// again. A non-streamed clip emptied m_AudioData when it loaded, so it has to be read from disk
// again, as does one that streams from a resource file.
bool AudioClip::Reload()
{
    if (!m_AudioData.empty() || m_ScriptCreated)
        return LoadSound();
    PersistentManager* persistent = GetPersistentManagerPtr();
    return persistent != nullptr && persistent->ReloadFromDisk(this);
}

NERRA_IMPLEMENT_OBJECT_TRANSFERS(AudioClip, "AudioClip")
