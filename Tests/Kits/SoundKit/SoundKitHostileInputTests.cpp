// The sound kit against what a damaged or hostile file and a looping player ask of it: loops decided by the
// channel for every kind of sound, samples that are not finite, built-in DSPs fed such samples, and a tracker
// module that would decode to hundreds of megabytes.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include <unistd.h>

#include "Kits/SoundKit/SoundKit.h"
#include "Tests/Kits/SoundKit/SoundKitFixture.h"
#include "Tests/Kits/SoundKit/TrackerModules.h"

namespace
{
    constexpr double kPi = 3.14159265358979323846;
    using Bytes = std::vector<unsigned char>;

    void PutLe(Bytes& out, uint64_t v, int n)
    {
        for (int i = 0; i < n; ++i)
            out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    }
    void PutText(Bytes& out, const char* text) { out.insert(out.end(), text, text + std::strlen(text)); }

    Bytes WavOf(const Bytes& data, int tag, int bits, int channels)
    {
        Bytes out;
        PutText(out, "RIFF");
        PutLe(out, 36 + data.size(), 4);
        PutText(out, "WAVEfmt ");
        PutLe(out, 16, 4);
        PutLe(out, unsigned(tag), 2);
        PutLe(out, unsigned(channels), 2);
        PutLe(out, 44100, 4);
        PutLe(out, unsigned(44100 * channels * bits / 8), 4);
        PutLe(out, unsigned(channels * bits / 8), 2);
        PutLe(out, unsigned(bits), 2);
        PutText(out, "data");
        PutLe(out, data.size(), 4);
        out.insert(out.end(), data.begin(), data.end());
        return out;
    }

    // A mono 16-bit WAV of `frames` frames of a 0.5 amplitude tone of `hz`.
    Bytes ToneWav(int frames, double hz)
    {
        Bytes data;
        for (int n = 0; n < frames; ++n)
            PutLe(data, uint16_t(int16_t(std::lround(0.5 * std::sin(2.0 * kPi * hz * n / 44100.0) * 32767.0))), 2);
        return WavOf(data, 1, 16, 1);
    }

    // A mono float WAV of the given samples.
    Bytes FloatWav(const std::vector<float>& samples)
    {
        Bytes data(samples.size() * 4);
        std::memcpy(data.data(), samples.data(), data.size());
        return WavOf(data, 3, 32, 1);
    }

    std::string TempPath(const std::string& name)
    {
        return std::string(::testing::TempDir()) + "/soundkit-hostile-" + std::to_string(::getpid()) + "-" + name;
    }
    void WriteFile(const std::string& path, const Bytes& bytes)
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    Bytes ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The WAV encoded by "oggenc" or "lame"; empty when the tool fails.
    Bytes Encode(const Bytes& wav, const std::string& kind)
    {
        const std::string source = TempPath("encode.wav");
        const std::string target = TempPath("encode." + kind);
        WriteFile(source, wav);
        const std::string command = kind == "ogg" ? "oggenc -Q -q 6 -o " + target + " " + source
                                                  : "lame --quiet -b 320 " + source + " " + target;
        Bytes encoded;
        if (std::system((command + " >/dev/null 2>&1").c_str()) == 0)
            encoded = ReadFile(target);
        std::remove(source.c_str());
        std::remove(target.c_str());
        return encoded;
    }

    double Rms(const float* samples, size_t frames, int stride)
    {
        double sum = 0;
        for (size_t n = 0; n < frames; ++n)
            sum += double(samples[n * size_t(stride)]) * samples[n * size_t(stride)];
        return std::sqrt(sum / double(frames));
    }
}

using SoundKitHostileTest = SoundKitTest;

// As the engine does it: the sound is made loop-off, and the channel's mode says whether it loops. Every kind
// of sound that decodes as it plays (streams from memory and from a file at an offset, compressed samples of
// MPEG, Vorbis and a tracker module) loops over three of its lengths with equal levels, and a sample decoded
// whole does too.
TEST_F(SoundKitHostileTest, EveryKindOfSoundLoopsAsItsChannelSays)
{
    Init();
    const int frames = 22050;
    const Bytes wav = ToneWav(frames, 441.0);
    const Bytes mp3 = Encode(wav, "mp3");
    const Bytes ogg = Encode(wav, "ogg");
    ASSERT_FALSE(mp3.empty()) << "lame is needed";
    ASSERT_FALSE(ogg.empty()) << "oggenc (vorbis-tools) is needed";
    const Bytes module = SoundKitTesting::TrackerModule(1, 1);  // 64 rows of one tick: 1.28 s
    // A resource file: other bytes, then the clip's.
    const std::string resource = TempPath("clip.resS");
    Bytes packed(777, 0x5A);
    packed.insert(packed.end(), ogg.begin(), ogg.end());
    WriteFile(resource, packed);

    struct Case
    {
        const char* name;
        const Bytes* bytes;
        Mode mode;
        bool fromResource;
    };
    const Case cases[] = {
        { "WAV sample", &wav, FMOD_CREATESAMPLE, false },
        { "WAV stream", &wav, FMOD_CREATESTREAM, false },
        { "MPEG sample", &mp3, FMOD_CREATESAMPLE, false },
        { "MPEG compressed", &mp3, FMOD_CREATECOMPRESSEDSAMPLE, false },
        { "MPEG stream", &mp3, FMOD_CREATESTREAM, false },
        { "Vorbis compressed", &ogg, FMOD_CREATECOMPRESSEDSAMPLE, false },
        { "Vorbis stream", &ogg, FMOD_CREATESTREAM, false },
        { "Vorbis stream from a resource file", &ogg, FMOD_CREATESTREAM, true },
        { "tracker compressed", &module, FMOD_CREATECOMPRESSEDSAMPLE, false },
        { "tracker stream", &module, FMOD_CREATESTREAM, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Sound* sound = nullptr;
        CreateSoundInfo info;
        info.length = unsigned(c.bytes->size());
        if (c.fromResource)
        {
            info.fileOffset = 777;
            ASSERT_EQ(kOk, system->createSound(resource.c_str(), c.mode | FMOD_LOOP_NORMAL | FMOD_ACCURATETIME, &info, &sound));
        }
        else
        {
            ASSERT_EQ(kOk, system->createSound(c.bytes->data(), FMOD_OPENMEMORY | c.mode | FMOD_LOOP_NORMAL | FMOD_ACCURATETIME,
                                               &info, &sound));
        }
        ASSERT_EQ(kOk, sound->setMode(FMOD_LOOP_OFF));
        unsigned int length = 0;
        ASSERT_EQ(kOk, sound->getLength(&length, kTimeUnitPcm));
        if (c.bytes != &module)
        {
            ASSERT_EQ(unsigned(frames), length);
        }
        capture.Clear();
        Channel channel = Play(sound, true);
        ASSERT_EQ(kOk, channel.setMode(FMOD_LOOP_NORMAL));
        ASSERT_EQ(kOk, channel.setPaused(false));
        ASSERT_EQ(kOk, capture.Advance(3 * int(length) / int(kBlock) + 1));
        double levels[3];
        for (int k = 0; k < 3; ++k)
            levels[k] = Rms(capture.Samples() + 2 * size_t(k) * size_t(length), size_t(length), 2);
        EXPECT_GT(levels[0], 0.05);
        // A module's player starts its later loops with the voices of the loop before still sounding (the
        // library's own state): those match each other, and the first within a few percent.
        const double firstTolerance = c.bytes == &module ? 0.05 : 0.01;
        EXPECT_NEAR(levels[0], levels[1], firstTolerance * levels[0]);
        EXPECT_NEAR(levels[1], levels[2], 0.01 * levels[1]);
        bool playing = false;
        EXPECT_EQ(kOk, channel.isPlaying(&playing));
        EXPECT_EQ(kOk, sound->release());
    }
    std::remove(resource.c_str());
}

// Looping ended while further loops of a short stream are decoded ends the channel where the loop it plays
// ends; a stream made loop-off plays once; looping again on a channel that was told to stop looping goes on.
TEST_F(SoundKitHostileTest, AStreamTurnedLoopOffEndsAtTheEndOfTheLoopItPlays)
{
    Init();
    const int frames = 1000;
    Bytes data;
    for (int n = 0; n < frames; ++n)
        PutLe(data, uint16_t(int16_t(n * 16 + 1)), 2);
    const Bytes wav = WavOf(data, 1, 16, 1);
    Sound* sound = nullptr;
    CreateSoundInfo info;
    info.length = unsigned(wav.size());
    ASSERT_EQ(kOk, system->createSound(wav.data(), FMOD_OPENMEMORY | FMOD_CREATESTREAM, &info, &sound));
    const auto value = [](size_t n) { return float(int16_t((n % 1000) * 16 + 1)) / 32768.0f * float(std::cos(kPi / 4)); };

    capture.Clear();
    Channel once = Play(sound);
    ASSERT_EQ(kOk, capture.Advance(20));
    EXPECT_FLOAT_EQ(value(999), Left(999));
    EXPECT_EQ(0.0f, Left(1000)) << "loop-off: once";
    bool playing = true;
    EXPECT_EQ(kErrInvalidHandle, once.isPlaying(&playing));

    capture.Clear();
    Channel channel = Play(sound, true);
    ASSERT_EQ(kOk, channel.setMode(FMOD_LOOP_NORMAL));
    ASSERT_EQ(kOk, channel.setPaused(false));
    ASSERT_EQ(kOk, capture.Advance(20));  // 1280 frames: inside the second loop, the third already decoded
    ASSERT_EQ(kOk, channel.setMode(FMOD_LOOP_OFF));
    ASSERT_EQ(kOk, capture.Advance(20));
    for (size_t n : { size_t(0), size_t(999), size_t(1000), size_t(1999) })
        EXPECT_FLOAT_EQ(value(n), Left(n)) << n;
    for (size_t n = 2000; n < capture.Frames(); ++n)
        ASSERT_EQ(0.0f, Left(n)) << n;
    EXPECT_EQ(kErrInvalidHandle, channel.isPlaying(&playing));

    capture.Clear();
    Channel again = Play(sound);
    ASSERT_EQ(kOk, again.setMode(FMOD_LOOP_NORMAL));
    ASSERT_EQ(kOk, capture.Advance(20));
    ASSERT_EQ(kOk, again.setMode(FMOD_LOOP_OFF));
    ASSERT_EQ(kOk, again.setMode(FMOD_LOOP_NORMAL));
    ASSERT_EQ(kOk, capture.Advance(60));
    for (size_t n : { size_t(2500), size_t(3999), size_t(4500) })
        EXPECT_FLOAT_EQ(value(n), Left(n)) << n;
    EXPECT_EQ(kOk, again.isPlaying(&playing));
    EXPECT_EQ(kOk, sound->release());
}

// Float samples that are not finite, in every reader, play as silence and leave the rest as stored.
TEST_F(SoundKitHostileTest, FloatSamplesThatAreNotFinitePlayAsSilence)
{
    Init();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> samples;
    for (int n = 0; n < 512; ++n)
        samples.push_back(n % 4 == 1 ? nan : n % 4 == 2 ? (n % 8 == 2 ? inf : -inf) : 0.25f + float(n) / 4096.0f);
    const Bytes wav = FloatWav(samples);
    const std::string path = TempPath("nan.wav");
    WriteFile(path, wav);
    struct Case
    {
        const char* name;
        Mode mode;
        bool fromFile;
        bool raw;
    };
    const Case cases[] = { { "sample", FMOD_CREATESAMPLE, false, false },
                           { "stream", FMOD_CREATESTREAM, false, false },
                           { "file stream", FMOD_CREATESTREAM, true, false },
                           { "raw copy", FMOD_CREATESAMPLE, false, true } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Sound* sound = nullptr;
        CreateSoundInfo info;
        if (c.raw)
        {
            info.length = unsigned(samples.size() * 4);
            info.channels = 1;
            info.defaultFrequency = 44100;
            info.format = kFormatPcmFloat;
            ASSERT_EQ(kOk, system->createSound(samples.data(), FMOD_OPENMEMORY | FMOD_OPENRAW, &info, &sound));
        }
        else if (c.fromFile)
        {
            ASSERT_EQ(kOk, system->createSound(path.c_str(), c.mode, nullptr, &sound));
        }
        else
        {
            info.length = unsigned(wav.size());
            ASSERT_EQ(kOk, system->createSound(wav.data(), FMOD_OPENMEMORY | c.mode, &info, &sound));
        }
        capture.Clear();
        Play(sound);
        ASSERT_EQ(kOk, capture.Advance(int(samples.size() / kBlock)));
        for (size_t n = 0; n < samples.size(); ++n)
        {
            const float expected = std::isfinite(samples[n]) ? samples[n] * float(std::cos(kPi / 4)) : 0.0f;
            ASSERT_FLOAT_EQ(expected, Left(n)) << n;
            ASSERT_FLOAT_EQ(expected, Right(n)) << n;
        }
        EXPECT_EQ(kOk, sound->release());
    }
    // Samples written through a lock are mixed as finite ones too.
    Sound* sound = MakeSound(std::vector<float>(256, 0.5f), 1);
    void* first = nullptr;
    void* second = nullptr;
    unsigned int a = 0;
    unsigned int b = 0;
    ASSERT_EQ(kOk, sound->lock(0, 256 * 4, &first, &second, &a, &b));
    for (unsigned int i = 0; i < a / 4; ++i)
        static_cast<float*>(first)[i] = i % 2 == 0 ? nan : 0.5f;
    ASSERT_EQ(kOk, sound->unlock(first, second, a, b));
    capture.Clear();
    Play(sound);
    ASSERT_EQ(kOk, capture.Advance(4));
    EXPECT_EQ(0.0f, Left(10));
    EXPECT_FLOAT_EQ(0.5f * float(std::cos(kPi / 4)), Left(11));
    std::remove(path.c_str());
}

// A sound played in place (whose memory the kit must not change) feeds not-a-number and infinities into each
// built-in DSP. The DSP's output stays finite, and a clean signal after it comes out exactly as after silence:
// the history starts again from silence, so the bad samples cost nothing after themselves.
TEST_F(SoundKitHostileTest, BuiltInDspsKeepFiniteHistoryAfterSamplesThatAreNot)
{
    Init();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const size_t bad = 256;
    const size_t clean = 4096;
    std::vector<float> hostile;
    std::vector<float> quiet;
    for (size_t n = 0; n < bad; ++n)
    {
        const float v = n % 3 == 0 ? nan : n % 3 == 1 ? inf : -inf;
        hostile.insert(hostile.end(), { v, v });
        quiet.insert(quiet.end(), { 0.0f, 0.0f });
    }
    for (size_t n = 0; n < clean; ++n)
    {
        const float v = 0.5f * float(std::sin(2.0 * kPi * 3000.0 * double(n) / 44100.0));
        hostile.insert(hostile.end(), { v, -v });
        quiet.insert(quiet.end(), { v, -v });
    }
    const int types[] = { kDspLowPass, kDspHighPass, kDspEcho, kDspDistortion, kDspChorus, kDspSfxReverb };
    for (int type : types)
    {
        SCOPED_TRACE(type);
        std::vector<float> runs[2];
        for (int run = 0; run < 2; ++run)
        {
            const std::vector<float>& signal = run == 0 ? hostile : quiet;
            DSP* dsp = nullptr;
            ASSERT_EQ(kOk, system->createDSPByType(type, &dsp));
            if (type == kDspEcho)
            {
                ASSERT_EQ(kOk, dsp->setParameter(0, 10.0f));  // a 10 ms echo: the bad samples come round
            }
            ChannelGroup* group = nullptr;
            ASSERT_EQ(kOk, system->createChannelGroup("effects", &group));
            ASSERT_EQ(kOk, group->addDSP(dsp));
            CreateSoundInfo info;
            info.length = unsigned(signal.size() * 4);
            info.channels = 2;
            info.defaultFrequency = 44100;
            info.format = kFormatPcmFloat;
            Sound* sound = nullptr;
            ASSERT_EQ(kOk, system->createSound(signal.data(), FMOD_OPENMEMORY_POINT | FMOD_OPENRAW, &info, &sound));
            capture.Clear();
            Channel channel = Play(sound, true);
            ASSERT_EQ(kOk, channel.setChannelGroup(group));
            ASSERT_EQ(kOk, channel.setPaused(false));
            ASSERT_EQ(kOk, capture.Advance(int((bad + clean) / kBlock)));
            runs[run].assign(capture.Samples(), capture.Samples() + 2 * (bad + clean));
            EXPECT_EQ(kOk, sound->release());
            EXPECT_EQ(kOk, group->release());
            EXPECT_EQ(kOk, dsp->release());
        }
        for (size_t i = 0; i < runs[0].size(); ++i)
            ASSERT_TRUE(std::isfinite(runs[0][i])) << i;
        for (size_t i = 2 * bad; i < runs[0].size(); ++i)
            ASSERT_EQ(runs[1][i], runs[0][i]) << i;
        EXPECT_GT(Rms(runs[0].data() + 2 * bad, clean, 2), 0.01);
    }
}

// A module of hours of music decodes in blocks as it plays: it costs a few megabytes, not hundreds, and sounds;
// one of a few seconds still decodes whole.
TEST(SoundKitTrackerBudget, ALongModuleDecodesInBlocksAsItPlays)
{
    CaptureDevice capture(kDrivers, 1);
    InstallCaptureDevice(&capture);
    // The kit's memory under its three labels, counted from before the system is made.
    AllocatorTest::PeakAllocator peak(GetMemoryManager().GetAllocator(kMemAudio));
    AllocatorTest::LabelRoute route({ kMemAudio, kMemAudioData, kMemAudioProcessing }, &peak);
    System* system = nullptr;
    ASSERT_EQ(kOk, System_Create(&system));
    ASSERT_EQ(kOk, system->setDSPBufferSize(kBlock, 4));
    ASSERT_EQ(kOk, system->init(8, 0, nullptr));
    const Bytes hostile = SoundKitTesting::TrackerModule(128, 31, 32);
    ASSERT_LT(hostile.size(), 2200u);
    for (Mode mode : { Mode(FMOD_CREATESAMPLE), Mode(FMOD_CREATECOMPRESSEDSAMPLE) })
    {
        SCOPED_TRACE(mode);
        CreateSoundInfo info;
        info.length = unsigned(hostile.size());
        Sound* sound = nullptr;
        ASSERT_EQ(kOk, system->createSound(hostile.data(), FMOD_OPENMEMORY | mode, &info, &sound));
        unsigned int ms = 0;
        ASSERT_EQ(kOk, sound->getLength(&ms, kTimeUnitMs));
        EXPECT_EQ(600000u, ms) << "a module longer than any clip reports the longest length";
        Channel channel;
        ASSERT_EQ(kOk, system->playSound(sound, false, &channel));
        capture.Clear();
        ASSERT_EQ(kOk, capture.Advance(100));
        EXPECT_GT(Rms(capture.Samples(), capture.Frames(), 2), 0.01) << "it sounds";
        void* first = nullptr;
        void* second = nullptr;
        unsigned int a = 0;
        unsigned int b = 0;
        EXPECT_EQ(kErrMemory, sound->lock(0, 4, &first, &second, &a, &b)) << "too long to decode whole";
        EXPECT_EQ(kOk, sound->release());
    }
    EXPECT_LT(peak.Peak(), size_t(8) << 20);
    const Bytes short_ = SoundKitTesting::TrackerModule(1);
    CreateSoundInfo info;
    info.length = unsigned(short_.size());
    Sound* sound = nullptr;
    ASSERT_EQ(kOk, system->createSound(short_.data(), FMOD_OPENMEMORY | FMOD_CREATESAMPLE, &info, &sound));
    void* first = nullptr;
    void* second = nullptr;
    unsigned int a = 0;
    unsigned int b = 0;
    EXPECT_EQ(kOk, sound->lock(0, 4, &first, &second, &a, &b)) << "decoded whole";
    EXPECT_EQ(kOk, sound->unlock(first, second, a, b));
    EXPECT_EQ(kOk, sound->release());
    EXPECT_EQ(kOk, system->release());
    InstallCaptureDevice(nullptr);
}
