/*
 * Drives audio clips from their bytes to the sound they make: clips are set up from memory, from
 * script parameters or from a serialized file, then queried, read, rewritten and captured at the
 * mixer's output. The load type and the audio type decide whether a sound is decoded, kept
 * compressed or streamed, and with that whether the clip keeps its bytes and allows access to
 * samples. Signals are known sines or short lists of samples, so the captured output and the
 * stored bytes can be checked against numbers. Clips have to be deleted while the audio system
 * still runs, since they hold its sounds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/Writer/SerializedFileWriter.h"
#include "Tests/Common/SerializedFileTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Kits/SoundKit/TrackerModules.h"
#include "Tests/Runtime/Allocator/AllocatorFakes.h"
#include "Tests/Runtime/Audio/AudioTestSupport.h"

namespace
{
    using namespace AudioTesting;
    using NerraTest::LogCapture;

    class AudioClipTest : public ::testing::Test, public NerraTest::PersistentManagerFixture, public AudioFixture
    {
    protected:
        void SetUp() override { StartAudio(); }
        // Clips are looked up by id and not kept as pointers, so one that is already gone is
        // skipped.
        void TearDown() override
        {
            // Clips let go of their sounds before the kit goes.
            for (int id : tracked)
                if (Object* object = Object::FindLoadedObject(id))
                    DeleteObject(object);
            tracked.clear();
            StopAudio();
        }

        // Registers the clip for deletion in TearDown, so a test using this helper must not delete
        // it through a pointer it goes on using.
        AudioClip* NewClip()
        {
            AudioClip* clip = NerraTest::NewObject<AudioClip>();
            Track(clip);
            return clip;
        }

        // A decompress-on-load 2D clip of a WAV's bytes.
        AudioClip* ClipOf(const Bytes& file, int loadType = AudioClip::kDecompressOnLoad, int type = 20)
        {
            AudioClip* clip = NewClip();
            // The warnings of GetData and SetData quote this name, and the tests match their full
            // text.
            clip->SetName("clip");
            // A failed load does not stop the helper: the clip is returned anyway, and callers
            // that depend on the sound assert GetSound() themselves.
            EXPECT_TRUE(clip->InitFromMemory(file.data(), file.size(), false, false, loadType, false, type, 0));
            return clip;
        }

        // The clip's stored bytes, read through the kit's lock.
        Bytes Raw(AudioClip& clip)
        {
            unsigned int bytes = 0;
            EXPECT_EQ(FMOD::kOk, clip.GetSound()->getLength(&bytes, FMOD::kTimeUnitPcmBytes));
            void* first = nullptr;
            void* second = nullptr;
            unsigned firstBytes = 0;
            unsigned secondBytes = 0;
            // A lock can hand out two regions when a range wraps around the end. This one starts
            // at 0 and spans the whole length, so the first region holds everything and only that
            // one is copied.
            EXPECT_EQ(FMOD::kOk, clip.GetSound()->lock(0, bytes, &first, &second, &firstBytes, &secondBytes));
            Bytes raw(static_cast<unsigned char*>(first), static_cast<unsigned char*>(first) + firstBytes);
            // The copy has to be made before this call, because the pointers are good only while
            // the sound is locked.
            clip.GetSound()->unlock(first, second, firstBytes, secondBytes);
            return raw;
        }

        // Plays the clip's channel from the start and captures `frames` frames of the left output.
        std::vector<float> PlayAndCapture(AudioClip& clip, size_t frames)
        {
            FMOD::Channel channel = clip.CreateChannel(nullptr);
            bool paused = false;
            EXPECT_EQ(FMOD::kOk, channel.getPaused(&paused));
            EXPECT_TRUE(paused) << "a clip hands out paused channels";
            // Cleared while the channel is still paused, so frame 0 of the capture is the first
            // frame of the clip.
            capture->Clear();
            EXPECT_EQ(FMOD::kOk, channel.setPaused(false));
            // The division drops any remainder, and the extra block makes up for it, so at least
            // the requested number of frames is there to read.
            EXPECT_EQ(FMOD::kOk, capture->Advance(int(frames / kBlock) + 1));
            std::vector<float> left(frames);
            for (size_t n = 0; n < frames; ++n)
                left[n] = Left(n);
            channel.stop();
            return left;
        }

        static Bytes Stored(const std::vector<int64_t>& values, int bits)
        {
            Bytes data;
            for (int64_t v : values)
            {
                // Keeps the low bits of the two's complement form: -1 in 16 bits becomes 0xFFFF.
                // The shift is done in 64 bits, which keeps the mask valid for 32-bit samples as
                // well.
                uint64_t stored = uint64_t(v) & ((uint64_t(1) << bits) - 1);
                // Flipping the top bit moves the range -128..127 to 0..255: -128 becomes 0x00 and
                // 0 becomes 0x80.
                if (bits == 8)
                    stored ^= 0x80;  // WAV stores 8-bit unsigned
                PutLe(data, stored, bits / 8);
            }
            return data;
        }
    };

    // About 0.7071. Captured samples are divided by it before they are compared with the clip's
    // own.
    const double kCentre = std::cos(kPi / 4);  // a centred mono channel's left gain
}

TEST_F(AudioClipTest, ExtensionsGiveTheirAudioTypes)
{
    // The lookup ignores case and expects the extension without its dot, so ".mp3" gives 0 like an
    // empty or unknown one.
    const std::pair<const char*, int> cases[] = {
        { "ogg", 14 }, { "mp2", 13 }, { "mp3", 13 }, { "MP3", 13 }, { "wav", 20 }, { "it", 10 }, { "xm", 21 },
        { "S3M", 17 }, { "mod", 12 }, { "", 0 }, { "song", 0 }, { "aiff", 0 }, { ".mp3", 0 },
    };
    for (const auto& [extension, type] : cases)
        EXPECT_EQ(type, AudioClip::GetAudioTypeFromExtension(extension)) << extension;
}

TEST_F(AudioClipTest, SoundModesAndCreationRecords)
{
    // The bits that all clips here have in common, script clips included. In the table below 0x10
    // goes with the 3D rows and 0x8 with the others, and the rows with 0x800 are those whose data
    // is in memory and not in a resource file.
    const unsigned base = 0x4000000 | 0x8000 | 0x40 | 0x2;
    struct Case
    {
        const char* name;
        int loadType;
        int type;
        bool is3D;
        // When set, the length and offset in the creation record have to be the resource's 1000
        // and 48 and not the 3 and 0 of the bytes in memory.
        bool streamPath;
        unsigned mode;
    };
    const Case cases[] = {
        { "decompress WAV 3D", 0, 20, true, false, base | 0x10 | 0x800 },
        { "decompress MOD", 0, 12, false, false, base | 0x8 | 0x800 | 0x4000 },
        { "compressed MPEG", 1, 13, false, false, base | 0x8 | 0x800 | 0x200 | 0x4000 },
        { "compressed AIFF", 1, 2, false, false, base | 0x8 | 0x800 | 0x200 },
        { "compressed XMA", 1, 22, false, false, base | 0x8 | 0x800 | 0x200 },
        { "compressed IT", 1, 10, true, false, base | 0x10 | 0x800 | 0x200 | 0x4000 },
        { "compressed Vorbis streams from memory", 1, 14, false, false, base | 0x8 | 0x800 | 0x80 },
        { "compressed unknown streams from memory", 1, 0, false, false, base | 0x8 | 0x800 | 0x80 },
        { "streamed from a resource file", 2, 20, true, true, base | 0x10 | 0x80 },
        { "streamed MPEG", 2, 13, false, true, base | 0x8 | 0x80 | 0x4000 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioClip* clip = NewClip();
        clip->SetStoredFormat(c.type, 0, c.is3D, false, c.loadType);
        const uint8_t bytes[3] = { 1, 2, 3 };
        // Three bytes that are no audio are enough, because the mode and the record follow from
        // the stored fields and sizes and nothing has to be decoded.
        clip->SetAudioData(bytes, 3);
        if (c.streamPath)
        {
            StreamedResource resource;
            resource.path = "level.resS";
            resource.offset = 48;
            resource.size = 1000;
            clip->SetStreamedResource(resource);
        }
        EXPECT_EQ(c.mode, clip->GetSoundMode());
        const FMOD::CreateSoundInfo info = clip->FillSoundInfo();
        EXPECT_EQ(c.streamPath ? 1000u : 3u, info.length);
        EXPECT_EQ(c.streamPath ? 48u : 0u, info.fileOffset);
        EXPECT_EQ(c.type, int(info.suggestedType));
        EXPECT_EQ(clip, info.userData);
    }

    // Script clips: user sounds of channels x length x 4 bytes, streams when asked.
    AudioClip* streamed = NewClip();
    ASSERT_TRUE(streamed->InitFromScript("fed", 100, 2, 22050, false, true));
    EXPECT_EQ(base | 0x8 | 0x400 | 0x80, streamed->GetSoundMode());
    // 2 channels x 100 frames x 4 bytes give 800; the mono clip below gives 400.
    EXPECT_EQ(800u, streamed->FillSoundInfo().length);
    AudioClip* sample = NewClip();
    ASSERT_TRUE(sample->InitFromScript("tone", 100, 1, 44100, true, false));
    EXPECT_EQ(base | 0x10 | 0x400, sample->GetSoundMode());
    EXPECT_EQ(400u, sample->FillSoundInfo().length);
}

TEST_F(AudioClipTest, SamplesConvertToAndFromFloatsInEveryFormat)
{
    struct Case
    {
        int format;
        int bits;
        bool floating;
        std::vector<int64_t> stored;       // the integer samples of the file
        std::vector<float> read;           // what GetData answers for them
        std::vector<int64_t> written;      // what SetData of kWrite stores (integer formats)
    };
    // Both full-scale ends, two fractions that integers can hold exactly, and 0.999f, which shows
    // whether the conversion rounds or truncates.
    const std::vector<float> kWrite = { 1.0f, -1.0f, 0.5f, -0.25f, 0.999f };
    // Reading divides by 2^(bits - 1), so -128 in 8 bits is exactly -1.0 and 127 is 127/128.
    // Writing multiplies by the same number, truncates and clamps: in 8 bits 1.0f would be 128 and
    // is stored as 127, 0.999f gives 127.87 and also becomes 127, and -0.25f gives -32.
    const Case cases[] = {
        { 1, 8, false, { 127, -128, 1, -1, 0 }, { 127 / 128.0f, -1.0f, 1 / 128.0f, -1 / 128.0f, 0 },
            { 127, -128, 64, -32, 127 } },
        { 2, 16, false, { 32767, -32768, 1, -1, 0 }, { 32767 / 32768.0f, -1.0f, 1 / 32768.0f, -1 / 32768.0f, 0 },
            { 32767, -32768, 16384, -8192, 32735 } },
        { 3, 24, false, { 8388607, -8388608, 1, -1, 0 },
            { float(8388607 / 8388608.0), -1.0f, float(1 / 8388608.0), float(-1 / 8388608.0), 0 },
            { 8388607, -8388608, 1, -1, 0 } },  // left alone
        { 4, 32, false, { 2147483647, -2147483648LL, 65536, -65536, 0 },
            { float(2147483647 / 2147483648.0), -1.0f, float(65536 / 2147483648.0), float(-65536 / 2147483648.0), 0 },
            { 2147483647, -2147483648LL, 1073741824, -536870912, int64_t(std::trunc(double(0.999f) * 2147483648.0)) } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("format " + std::to_string(c.format));
        AudioClip* clip = ClipOf(Wav(Stored(c.stored, c.bits), c.bits, false, 1));
        ASSERT_NE(clip->GetSound(), nullptr);
        EXPECT_EQ(c.format, clip->GetFormat());
        EXPECT_EQ(c.bits, clip->GetBitsPerSample());
        EXPECT_EQ(5u, clip->GetSampleCount());
        EXPECT_TRUE(clip->GetAudioData().empty()) << "the bytes go once the sound exists";
        // No sample of these formats converts to 9.0f, so an element that was not written would
        // show.
        std::vector<float> out(5, 9.0f);
        clip->GetData(out.data(), 5, 0);
        // An exact comparison works because dividing by a power of two loses nothing. Only the
        // largest 32-bit sample has more digits than a float and rounds to 1.0f.
        EXPECT_EQ(c.read, out);

        // For the 24-bit format this call changes nothing, so the expected bytes there are the
        // original samples.
        clip->SetData(kWrite.data(), 5, 0);
        // Unlike in Stored, the 8-bit samples are not flipped here: the sound holds them signed,
        // and only the WAV file has them unsigned.
        Bytes expected;
        for (int64_t v : c.written)
            PutLe(expected, uint64_t(v), c.bits / 8);
        EXPECT_EQ(expected, Raw(*clip));
    }

    // Float is copied both ways, values beyond 1 included.
    Bytes floats;
    for (float v : { 0.25f, -1.5f, 2.0f })
    {
        // Copies the bit pattern, since a float WAV stores its samples as they are, without
        // scaling.
        uint32_t raw;
        std::memcpy(&raw, &v, 4);
        PutLe(floats, raw, 4);
    }
    AudioClip* clip = ClipOf(Wav(floats, 32, true, 1));
    EXPECT_EQ(5, clip->GetFormat());
    std::vector<float> out(3);
    clip->GetData(out.data(), 3, 0);
    EXPECT_EQ((std::vector<float>{ 0.25f, -1.5f, 2.0f }), out);
    const std::vector<float> in = { 3.0f, -0.125f, 0.0f };
    clip->SetData(in.data(), 3, 0);
    clip->GetData(out.data(), 3, 0);
    EXPECT_EQ(in, out);
}

TEST_F(AudioClipTest, LengthsWarningsAndWrappedRanges)
{
    std::vector<int64_t> values;
    // Samples run from 1000 to 8000, so each value tells its position and a wrong offset shows at
    // once.
    for (int n = 0; n < 8; ++n)
        values.push_back((n + 1) * 1000);
    AudioClip* clip = ClipOf(Wav(Stored(values, 16), 16, false, 1));
    EXPECT_EQ(8u, clip->GetSampleCount());
    EXPECT_EQ(1, clip->GetChannelCount());
    EXPECT_EQ(44100, clip->GetFrequency());
    EXPECT_FALSE(clip->IsStream());

    {
        // A range past the end goes on from the start, exactly where the first region ended.
        std::vector<float> out(4, 9.0f);
        clip->GetData(out.data(), 4, 6);
        EXPECT_EQ((std::vector<float>{ 7000 / 32768.0f, 8000 / 32768.0f, 1000 / 32768.0f, 2000 / 32768.0f }), out);
    }
    {
        LogCapture log;
        std::vector<float> out(10, 9.0f);
        // Asking for more than the whole clip does not wrap around. The count is cut to 8 and the
        // rest of the buffer is left alone.
        clip->GetData(out.data(), 10, 0);
        EXPECT_TRUE(log.Has(LogType_Warning, "Data longer than the AudioClip: clip. 8 sample(s) copied"));
        EXPECT_EQ(8000 / 32768.0f, out[7]);
        EXPECT_EQ(9.0f, out[8]) << "only the clip's samples are written";
    }
    {
        LogCapture log;
        const std::vector<float> in(9, 0.5f);
        clip->SetData(in.data(), 9, 0);
        EXPECT_TRUE(log.Has(LogType_Warning, "Data too long to fit the audioclip: clip. 1 sample(s) discarded"));
        Bytes expected;
        for (int n = 0; n < 8; ++n)
            PutLe(expected, 16384, 2);
        EXPECT_EQ(expected, Raw(*clip));
    }
    {
        LogCapture log;
        const std::vector<float> in(4, -0.5f);
        // Writing does not wrap the way reading does: from offset 6 only two of the four samples
        // fit, and the other two are dropped with a warning.
        clip->SetData(in.data(), 4, 6);
        EXPECT_TRUE(log.Has(LogType_Warning, "Data too long to fit the audioclip: clip. 2 sample(s) discarded"));
        const Bytes raw = Raw(*clip);
        // -0.5 is stored as -16384, or 0xC000, low byte first, and sample 6 starts at byte 12.
        // Byte 1 belongs to sample 0 and still has the 0x40 of the 0.5 written before.
        EXPECT_EQ(0x00, raw[12]);
        EXPECT_EQ(0xC0, raw[13]);
        EXPECT_EQ(0x40, raw[1]) << "nothing wrapped to the start";
    }
    // Offsets from scripts are not checked before here: a range the kit cannot lock converts nothing.
    for (int offset : { -5, 1000000000 })
    {
        SCOPED_TRACE(offset);
        LogCapture log;
        std::vector<float> out(2, 9.0f);
        clip->GetData(out.data(), 2, offset);
        EXPECT_TRUE(log.HasError(FMOD::ResultText(FMOD::kErrInvalidParam)));
        EXPECT_EQ((std::vector<float>{ 9.0f, 9.0f }), out);
        clip->SetData(out.data(), 1, offset);
        // Sample 0 still holds 16384 from the 0.5 written earlier. Had the 9.0f been converted, it
        // would have been clamped to 32767.
        EXPECT_EQ(16384, int(Raw(*clip)[0] | Raw(*clip)[1] << 8));
    }
    // A clip without a sound answers zeros and converts nothing.
    AudioClip* empty = NewClip();
    EXPECT_EQ(0u, empty->GetSampleCount());
    EXPECT_EQ(0.0f, empty->GetLength());
    EXPECT_EQ(0, empty->GetChannelCount());
    std::vector<float> out(2, 9.0f);
    empty->GetData(out.data(), 2, 0);
    empty->SetData(out.data(), 2, 0);
    // The buffer is not filled with silence, so a caller has to give it a defined content
    // beforehand.
    EXPECT_EQ(9.0f, out[0]);
    EXPECT_TRUE(empty->CreateChannel(nullptr) == FMOD::Channel()) << "no sound, no channel";
}

TEST_F(AudioClipTest, AStreamedClipRefusesSampleAccessAndHoldsAnInstancePerPlay)
{
    std::vector<float> stored;
    const Bytes wav = SineWav16(4410, 441, 0.5, &stored);
    const Bytes ogg = Encode(wav, "ogg");
    ASSERT_FALSE(ogg.empty()) << "oggenc (vorbis-tools) is needed";
    AudioClip* clip = ClipOf(ogg, AudioClip::kCompressedInMemory, 14);
    ASSERT_NE(clip->GetSound(), nullptr);
    EXPECT_TRUE(clip->IsStream());
    EXPECT_EQ(ogg.size(), clip->GetAudioData().size()) << "a stream from memory keeps its bytes";
    // One instance exists from loading on, before anything has been played.
    EXPECT_EQ(1u, clip->GetInstanceCount());
    {
        LogCapture log;
        std::vector<float> out(4, 9.0f);
        clip->GetData(out.data(), 4, 0);
        clip->SetData(out.data(), 4, 0);
        EXPECT_TRUE(log.HasError("Cannot get data from streamed sample"));
        EXPECT_TRUE(log.HasError("Cannot set data on streamed sample"));
        EXPECT_EQ((std::vector<float>(4, 9.0f)), out);
    }

    std::vector<FMOD::Channel> channels;
    for (int i = 0; i < 3; ++i)
        channels.push_back(clip->CreateChannel(nullptr));
    // The first play uses the instance made at load and the next two add one each, so three plays
    // make 3 and not 4.
    EXPECT_EQ(3u, clip->GetInstanceCount());
    for (FMOD::Channel& channel : channels)
    {
        bool playing = false;
        EXPECT_EQ(FMOD::kOk, channel.isPlaying(&playing));
        EXPECT_TRUE(playing) << "paused counts as playing";
    }
    // One ends: the next play takes its instance.
    EXPECT_EQ(FMOD::kOk, channels[1].stop());
    FMOD::Channel fourth = clip->CreateChannel(nullptr);
    bool playing = false;
    EXPECT_EQ(FMOD::kOk, fourth.isPlaying(&playing));
    EXPECT_EQ(3u, clip->GetInstanceCount());
    // The three streams play at once, each the whole signal.
    capture->Clear();
    // channels[1] was stopped and is left out; the fourth channel plays in its place.
    for (FMOD::Channel* channel : { &channels[0], &channels[2], &fourth })
        EXPECT_EQ(FMOD::kOk, channel->setPaused(false));
    ASSERT_EQ(FMOD::kOk, capture->Advance(4410 / kBlock));
    double error = 0;
    for (size_t n = 1000; n < 3000; ++n)
    {
        // The mixer adds the three equal streams, so after removing the centre gain the output is
        // compared with three times the sample.
        const double d = Left(n) / kCentre - 3.0 * stored[n];
        error += d * d;
    }
    // Vorbis is lossy, so the bound applies to the root mean square over 2000 frames and not to
    // each frame.
    EXPECT_LT(std::sqrt(error / 2000.0), 0.03);
}

TEST_F(AudioClipTest, ClipsFromAFilePlayTheirSamples)
{
    std::vector<float> stored;
    const Bytes wav = SineWav16(8820, 441, 0.5, &stored);
    const Bytes mp3 = Encode(wav, "mp3");
    const Bytes ogg = Encode(wav, "ogg");
    ASSERT_FALSE(mp3.empty()) << "lame is needed";
    ASSERT_FALSE(ogg.empty()) << "oggenc (vorbis-tools) is needed";

    // Four clips: a WAV decoded on load, an MPEG and a Vorbis compressed in memory, a WAV streamed from the
    // file's streamed resource image (behind 16 other bytes).
    const std::string path = folder.Join("level");
    // Within this test the name hides the fixture's function Stored.
    struct Stored
    {
        const char* name;
        int type;
        int format;  // 0 takes the kit's
        int loadType;
        // Null when the samples lie in the resource image and not in the clip itself.
        const Bytes* bytes;
    };
    const Stored clips[] = {
        { "wav", 20, 0, 0, &wav }, { "mp3", 13, 0, 1, &mp3 }, { "ogg", 14, 2, 1, &ogg }, { "streamed", 20, 2, 2, nullptr },
    };
    std::vector<std::pair<int, Object*>> objects;
    for (int i = 0; i < 4; ++i)
    {
        // Ids in the file count from 1, and the same numbers are recorded in objects below for
        // writing.
        AudioClip* clip = MakeStored<AudioClip>(path, i + 1);
        clip->SetName(clips[i].name);
        clip->SetStoredFormat(clips[i].type, clips[i].format, false, false, clips[i].loadType);
        if (clips[i].bytes != nullptr)
            clip->SetAudioData(clips[i].bytes->data(), clips[i].bytes->size());
        else
        {
            // Only offset and size are set. The loaded clip is expected to name the file's own
            // path with .resS appended.
            StreamedResource resource;
            resource.offset = 16;
            resource.size = uint32_t(wav.size());
            clip->SetStreamedResource(resource);
        }
        objects.push_back({ i + 1, clip });
    }
    // The two clips that keep what they were read from, as bytes before the round trip.
    const auto bodies = [](AudioClip& a, AudioClip& b) {
        // Both calls write under the same ids 3 and 4, so their results differ only if the stored
        // state of the clips does.
        SerializedFileWriter writer;
        writer.AddObject(3, a);
        writer.AddObject(4, b);
        dynamic_array<uint8_t> out(kMemTempAlloc);
        EXPECT_TRUE(writer.WriteToBuffer(out));
        return Bytes(out.begin(), out.end());
    };
    // Taken here because the originals are forgotten further down.
    const Bytes before = bodies(*static_cast<AudioClip*>(objects[2].second), *static_cast<AudioClip*>(objects[3].second));
    WriteFile(path, objects);
    // The filler shifts the WAV to offset 16, so a stream that ignored the offset would begin with
    // these bytes and not with the WAV header.
    Bytes image(16, 0xEE);
    image.insert(image.end(), wav.begin(), wav.end());
    WriteBytes(path + ".resS", image);
    std::vector<Object*> forget;
    for (auto& entry : objects)
        forget.push_back(entry.second);
    // The originals are passed to Forget next, so TearDown must no longer look for their ids.
    tracked.clear();
    Forget(forget);

    // Read on a loading thread: each clip makes its sound there, in PostLoadPrepare.
    const std::vector<int> ids =
        LoadFileAndAwake(path, 4, [](const std::function<void()>& read) { read(); });
    std::vector<AudioClip*> loaded;
    for (int id : ids)
    {
        // The cast gives null both for an id without an object and for an object of another class,
        // and the next check catches either.
        loaded.push_back(dynamic_cast<AudioClip*>(Object::FindLoadedObject(id)));
        ASSERT_NE(loaded.back(), nullptr);
        ASSERT_NE(loaded.back()->GetSound(), nullptr) << loaded.back()->GetName();
        EXPECT_EQ(AudioClip::kLoaded, loaded.back()->GetLoadState());
    }
    EXPECT_TRUE(loaded[0]->GetAudioData().empty()) << "decoded on load: the kit holds the samples";
    EXPECT_TRUE(loaded[1]->GetAudioData().empty()) << "a compressed sample: the kit holds the bytes";
    EXPECT_EQ(ogg.size(), loaded[2]->GetAudioData().size()) << "streamed from memory: the bytes stay";
    EXPECT_TRUE(loaded[3]->GetAudioData().empty());
    EXPECT_EQ(path + ".resS", loaded[3]->GetStreamedResource().path);
    EXPECT_EQ(16u, loaded[3]->GetStreamedResource().offset);
    EXPECT_EQ(uint32_t(wav.size()), loaded[3]->GetStreamedResource().size);
    EXPECT_FALSE(loaded[0]->IsStream());
    EXPECT_FALSE(loaded[1]->IsStream());
    EXPECT_TRUE(loaded[2]->IsStream());
    EXPECT_TRUE(loaded[3]->IsStream());
    for (AudioClip* clip : loaded)
    {
        // The first two clips were stored with format 0 and take 2 from their sound. The other two
        // were already stored with 2.
        EXPECT_EQ(2, clip->GetFormat()) << clip->GetName();
        EXPECT_EQ(8820u, clip->GetSampleCount()) << clip->GetName();
        // 8820 frames at 44100 Hz are 0.2 seconds.
        EXPECT_NEAR(0.2f, clip->GetLength(), 0.001f) << clip->GetName();
        EXPECT_EQ(44100, clip->GetFrequency()) << clip->GetName();
        EXPECT_EQ(1, clip->GetChannelCount()) << clip->GetName();
    }

    for (AudioClip* clip : loaded)
    {
        SCOPED_TRACE(clip->GetName());
        const std::vector<float> left = PlayAndCapture(*clip, 8000);
        // The two clips holding WAV data are lossless and are checked frame by frame. The MPEG and
        // the Vorbis clip only have to stay under an average error, and their first 1000 frames
        // are skipped.
        const bool exact = clip == loaded[0] || clip == loaded[3];
        double error = 0;
        for (size_t n = exact ? 0 : 1000; n < 7000; ++n)
        {
            if (exact)
            {
                ASSERT_NEAR(stored[n] * kCentre, left[n], 1e-6) << n;
            }
            const double d = left[n] / kCentre - stored[n];
            error += d * d;
        }
        // For the two lossy clips the sum covers the 6000 frames from 1000 to 6999.
        EXPECT_LT(std::sqrt(error / 6000.0), 0.01);
    }

    // Write, read, write: the same bytes.
    EXPECT_EQ(before, bodies(*loaded[2], *loaded[3]));
}

TEST_F(AudioClipTest, ADamagedFileLeavesTheClipWithoutASound)
{
    // The first case has a correct RIFF header whose size of 4 covers just the word WAVE, so it is
    // recognised but holds neither a format nor samples. The second is not recognised at all.
    const Bytes cases[] = {
        Bytes{ 'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E' },  // no chunks
        Bytes(64, 0xAB),                                              // no format at all
    };
    for (const Bytes& bytes : cases)
    {
        AudioClip* clip = NewClip();
        clip->SetName("broken");
        // A failed load returns false but leaves the clip object in place, so the calls below have
        // to cope with a clip that has no sound.
        EXPECT_FALSE(clip->InitFromMemory(bytes.data(), bytes.size(), false, false, 0, false, 20, 0));
        EXPECT_EQ(nullptr, clip->GetSound());
        EXPECT_NE(0, audio->GetLastErrorCode()) << "the kit's failure is the manager's last one";
        EXPECT_EQ(bytes.size(), clip->GetAudioData().size()) << "nothing was handed to the kit";
        EXPECT_TRUE(clip->CreateChannel(nullptr) == FMOD::Channel());
        EXPECT_EQ(0u, clip->GetSampleCount());
        std::vector<float> out(4, 9.0f);
        clip->GetData(out.data(), 4, 0);
        EXPECT_EQ(9.0f, out[0]);
    }
}

// A two-kilobyte module of hours of music loads as a decompress-on-load clip without decoding it whole: the
// audio labels hold under 32 MB from the kit's start to the end of its play, and it sounds.
TEST(AudioClipBudget, AHostileTrackerModuleLoadsAsAClipWithinItsBudgetAndPlays)
{
    // This test runs without the AudioClipTest fixture, so it prepares the object model itself and
    // uses AudioFixture as a plain local object.
    NerraTest::EnsureObjectModel();
    // Takes the allocator of the sample label before the route below points the three labels at
    // peak.
    AllocatorTest::PeakAllocator peak(GetMemoryManager().GetAllocator(kMemFMODSample));
    AudioFixture fixture;
    {
        // Set up before StartAudio so that allocations made while the audio system starts are
        // counted too. The inner scope ends the route only after StopAudio, so the system starts
        // and stops under the same routing.
        AllocatorTest::LabelRoute route({ kMemFMOD, kMemFMODStream, kMemFMODSample }, &peak);
        fixture.StartAudio();
        const std::vector<unsigned char> module = SoundKitTesting::TrackerModule(128, 31, 32);
        AudioClip* clip = NerraTest::NewObject<AudioClip>();
        ASSERT_TRUE(clip->InitFromMemory(module.data(), module.size(), false, false, AudioClip::kDecompressOnLoad, false,
                                         12, 0));
        EXPECT_FLOAT_EQ(600.0f, clip->GetLength());
        FMOD::Channel channel;
        ASSERT_TRUE(fixture.audio->PlaySoundPaused(clip->GetSound(), false, channel));
        // No call to setPaused comes first: the channel is already running when the capture
        // advances, in contrast to the channels from CreateChannel.
        ASSERT_EQ(FMOD::kOk, fixture.capture->Advance(100));
        double sum = 0;
        for (size_t n = 0; n < fixture.capture->Frames(); ++n)
            sum += double(fixture.Left(n)) * fixture.Left(n);
        EXPECT_GT(std::sqrt(sum / double(fixture.capture->Frames())), 0.01) << "it sounds";
        // Nothing tracks this clip, so it is deleted by hand, and before the audio system stops.
        DeleteObject(clip);
        fixture.StopAudio();
    }
    // 600 seconds of 16-bit mono at 44100 Hz would take 600 * 44100 * 2 = 52920000 bytes, well
    // over the 33554432 allowed here, so a module decoded whole at that rate could not pass.
    EXPECT_LT(peak.Peak(), size_t(32) << 20);
    // Shows that allocations really went through the route; with a peak of 0 the limit above would
    // hold without proving anything.
    EXPECT_GT(peak.Peak(), 0u);
}
