// The sound kit's decoders: WAV and AIFF tables, damaged files, MPEG and Vorbis encoded at test time, a small
// tracker module and user sounds.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <dlfcn.h>
#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include "Kits/SoundKit/SoundKit.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Kits/SoundKit/SoundKitFixture.h"

// The decoders' read calls, counted per thread on their way to the libraries.
namespace
{
    std::atomic<std::thread::id> s_Mixer{};
    std::atomic<int> s_DecodesOnMixer{ 0 };
    std::atomic<int> s_DecodesElsewhere{ 0 };
    void CountDecode()
    {
        if (std::this_thread::get_id() == s_Mixer.load())
            ++s_DecodesOnMixer;
        else
            ++s_DecodesElsewhere;
    }
}

extern "C" int mpg123_read(mpg123_handle* handle, void* out, size_t size, size_t* done)
{
    CountDecode();
    static const auto real = reinterpret_cast<int (*)(mpg123_handle*, void*, size_t, size_t*)>(dlsym(RTLD_NEXT, "mpg123_read"));
    return real(handle, out, size, done);
}

extern "C" long ov_read(OggVorbis_File* file, char* buffer, int length, int bigEndian, int word, int sgned, int* section)
{
    CountDecode();
    static const auto real =
        reinterpret_cast<long (*)(OggVorbis_File*, char*, int, int, int, int, int*)>(dlsym(RTLD_NEXT, "ov_read"));
    return real(file, buffer, length, bigEndian, word, sgned, section);
}

namespace
{
    constexpr double kPi = 3.14159265358979323846;

    using Bytes = std::vector<unsigned char>;

    void PutLe(Bytes& out, uint64_t v, int n)
    {
        for (int i = 0; i < n; ++i)
            out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    }
    void PutBe(Bytes& out, uint64_t v, int n)
    {
        for (int i = n - 1; i >= 0; --i)
            out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    }
    void PutText(Bytes& out, const char* text) { out.insert(out.end(), text, text + std::strlen(text)); }

    // The stored sample of value v (exactly representable at every width used here).
    void PutSample(Bytes& out, double v, int bits, bool floating, bool bigEndian, bool unsigned8)
    {
        uint64_t stored;
        if (floating)
        {
            const float f = float(v);
            uint32_t raw;
            std::memcpy(&raw, &f, 4);
            stored = raw;
        }
        else
        {
            const int64_t scaled = int64_t(std::llround(v * double(int64_t(1) << (bits - 1))));
            stored = uint64_t(scaled) & ((uint64_t(1) << bits) - 1);
            if (bits == 8 && unsigned8)
                stored = (stored + 0x80) & 0xFF;
        }
        if (bigEndian)
            PutBe(out, stored, bits / 8);
        else
            PutLe(out, stored, bits / 8);
    }

    // Values k / 64 for k = -40..40, different per channel.
    double TestValue(int frame, int channel) { return double((frame * 7 + channel * 13) % 81 - 40) / 64.0; }

    Bytes Wav(int bits, bool floating, int channels, int rate, int frames)
    {
        Bytes data;
        for (int n = 0; n < frames; ++n)
            for (int c = 0; c < channels; ++c)
                PutSample(data, TestValue(n, c), bits, floating, false, true);
        Bytes out;
        PutText(out, "RIFF");
        PutLe(out, 4 + 8 + 16 + 8 + 4 + 8 + data.size(), 4);
        PutText(out, "WAVEfmt ");
        PutLe(out, 16, 4);
        PutLe(out, floating ? 3 : 1, 2);
        PutLe(out, unsigned(channels), 2);
        PutLe(out, unsigned(rate), 4);
        PutLe(out, unsigned(rate * channels * bits / 8), 4);
        PutLe(out, unsigned(channels * bits / 8), 2);
        PutLe(out, unsigned(bits), 2);
        PutText(out, "junk");  // an unknown chunk is skipped
        PutLe(out, 3, 4);
        PutText(out, "abc");
        out.push_back(0);  // its pad byte
        PutText(out, "data");
        PutLe(out, data.size(), 4);
        out.insert(out.end(), data.begin(), data.end());
        return out;
    }

    void PutExtended(Bytes& out, double rate)
    {
        int exponent = 0;
        const double mantissa = std::frexp(rate, &exponent);  // rate = mantissa 2^exponent, mantissa in [0.5, 1)
        PutBe(out, unsigned(exponent - 1 + 16383), 2);
        PutBe(out, uint64_t(std::ldexp(mantissa, 64)), 8);
    }

    Bytes Aiff(int bits, bool floating, int channels, int rate, int frames)
    {
        Bytes data;
        for (int n = 0; n < frames; ++n)
            for (int c = 0; c < channels; ++c)
                PutSample(data, TestValue(n, c), bits, floating, true, false);
        Bytes comm;
        PutBe(comm, unsigned(channels), 2);
        PutBe(comm, unsigned(frames), 4);
        PutBe(comm, unsigned(bits), 2);
        PutExtended(comm, rate);
        if (floating)
        {
            PutText(comm, "fl32");
            comm.push_back(0);
            comm.push_back(0);
        }
        Bytes out;
        PutText(out, "FORM");
        PutBe(out, 4 + 8 + comm.size() + 8 + 8 + data.size(), 4);
        PutText(out, floating ? "AIFC" : "AIFF");
        PutText(out, "COMM");
        PutBe(out, comm.size(), 4);
        out.insert(out.end(), comm.begin(), comm.end());
        PutText(out, "SSND");
        PutBe(out, 8 + data.size(), 4);
        PutBe(out, 0, 4);
        PutBe(out, 0, 4);
        out.insert(out.end(), data.begin(), data.end());
        return out;
    }

    Result FromMemory(System* system, const Bytes& bytes, Sound** sound, Mode mode = FMOD_CREATESAMPLE,
                      SoundType type = kTypeUnknown)
    {
        CreateSoundInfo info;
        info.length = unsigned(bytes.size());
        info.suggestedType = type;
        return system->createSound(bytes.data(), FMOD_OPENMEMORY | mode, &info, sound);
    }

    // A file name of this process's own, so parallel runs do not share it.
    std::string TempPath(const char* name)
    {
        return std::string(::testing::TempDir()) + "/soundkit-" + std::to_string(::getpid()) + "-" + name;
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

    // The 16-bit frames of a decoded sound's left channel.
    std::vector<double> LeftOf(Sound* sound)
    {
        unsigned int bytes = 0;
        EXPECT_EQ(kOk, sound->getLength(&bytes, kTimeUnitPcmBytes));
        void* first = nullptr;
        void* second = nullptr;
        unsigned int firstLength = 0;
        unsigned int secondLength = 0;
        EXPECT_EQ(kOk, sound->lock(0, bytes, &first, &second, &firstLength, &secondLength));
        int channels = 0;
        EXPECT_EQ(kOk, sound->getFormat(nullptr, nullptr, &channels, nullptr));
        std::vector<double> left;
        const int16_t* samples = static_cast<const int16_t*>(first);
        for (unsigned int i = 0; i < firstLength / 2; i += unsigned(channels))
            left.push_back(samples[i] / 32768.0);
        EXPECT_EQ(kOk, sound->unlock(first, second, firstLength, secondLength));
        return left;
    }

    double PeakHz(const std::vector<double>& samples, size_t from, size_t count, double low, double high, double step)
    {
        double best = 0;
        double bestHz = low;
        for (double hz = low; hz <= high; hz += step)
        {
            std::complex<double> sum;
            for (size_t n = 0; n < count; ++n)
            {
                const double window = 0.5 - 0.5 * std::cos(2.0 * kPi * double(n) / double(count - 1));
                sum += samples[from + n] * window * std::polar(1.0, -2.0 * kPi * hz * double(n) / 44100.0);
            }
            if (std::abs(sum) > best)
            {
                best = std::abs(sum);
                bestHz = hz;
            }
        }
        return bestHz;
    }
}

using SoundKitDecoderTest = SoundKitTest;

TEST_F(SoundKitDecoderTest, WavAndAiffTables)
{
    struct Case
    {
        bool aiff;
        int bits;
        bool floating;
        int channels;
        SoundFormat format;
    };
    std::vector<Case> cases;
    for (bool aiff : { false, true })
        for (int channels : { 1, 2 })
        {
            cases.push_back({ aiff, 8, false, channels, kFormatPcm8 });
            cases.push_back({ aiff, 16, false, channels, kFormatPcm16 });
            cases.push_back({ aiff, 24, false, channels, kFormatPcm24 });
            cases.push_back({ aiff, 32, false, channels, kFormatPcm32 });
            cases.push_back({ aiff, 32, true, channels, kFormatPcmFloat });
        }
    Init();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.aiff ? "AIFF " : "WAV ") + std::to_string(c.bits) + (c.floating ? " float " : " ") +
                     std::to_string(c.channels));
        const int frames = 200;
        const Bytes file = c.aiff ? Aiff(c.bits, c.floating, c.channels, 44100, frames) : Wav(c.bits, c.floating, c.channels, 44100, frames);
        Sound* sound = nullptr;
        ASSERT_EQ(kOk, FromMemory(system, file, &sound));
        SoundType type = kTypeUnknown;
        SoundFormat format = kFormatNone;
        int channels = 0;
        int bits = 0;
        ASSERT_EQ(kOk, sound->getFormat(&type, &format, &channels, &bits));
        EXPECT_EQ(c.aiff ? kTypeAiff : kTypeWav, type);
        EXPECT_EQ(c.format, format);
        EXPECT_EQ(c.channels, channels);
        EXPECT_EQ(c.bits, bits);
        unsigned int length = 0;
        ASSERT_EQ(kOk, sound->getLength(&length, kTimeUnitPcm));
        EXPECT_EQ(unsigned(frames), length);
        float frequency = 0;
        ASSERT_EQ(kOk, sound->getDefaults(&frequency, nullptr, nullptr, nullptr));
        EXPECT_EQ(44100.0f, frequency);
        capture.Clear();
        Play(sound);
        ASSERT_EQ(kOk, capture.Advance(4));
        for (int n = 0; n < frames; ++n)
        {
            if (c.channels == 1)
            {
                ASSERT_NEAR(TestValue(n, 0) * std::cos(kPi / 4), Left(size_t(n)), 1e-6) << n;
            }
            else
            {
                ASSERT_EQ(float(TestValue(n, 0)), Left(size_t(n))) << n;
                ASSERT_EQ(float(TestValue(n, 1)), Right(size_t(n))) << n;
            }
        }
        EXPECT_EQ(kOk, sound->release());
    }
    // A 22050 Hz AIFF: the 80-bit rate.
    Sound* slow = nullptr;
    ASSERT_EQ(kOk, FromMemory(system, Aiff(16, false, 1, 22050, 10), &slow));
    float frequency = 0;
    ASSERT_EQ(kOk, slow->getDefaults(&frequency, nullptr, nullptr, nullptr));
    EXPECT_EQ(22050.0f, frequency);
    unsigned int ms = 0;
    ASSERT_EQ(kOk, FromMemory(system, Aiff(16, false, 1, 22050, 22050), &slow));
    ASSERT_EQ(kOk, slow->getLength(&ms, kTimeUnitMs));
    EXPECT_EQ(1000u, ms);
}

TEST_F(SoundKitDecoderTest, TruncatedAndDamagedFilesAreRefusedOrEndCleanly)
{
    for (bool aiff : { false, true })
    {
        SCOPED_TRACE(aiff ? "AIFF" : "WAV");
        const Bytes whole = aiff ? Aiff(16, false, 2, 44100, 50) : Wav(16, false, 2, 44100, 50);
        // Every cut: refused, or fewer frames than the whole.
        for (size_t cut = 1; cut < whole.size(); ++cut)
        {
            const Bytes part(whole.begin(), whole.begin() + long(cut));
            Sound* sound = nullptr;
            const Result result = FromMemory(system, part, &sound);
            ASSERT_TRUE(result == kOk || result == kErrFormat) << cut << " " << result;
            if (result == kOk)
            {
                unsigned int frames = 0;
                ASSERT_EQ(kOk, sound->getLength(&frames, kTimeUnitPcm));
                EXPECT_LT(frames, 50u);
                EXPECT_GT(frames, 0u);
                EXPECT_EQ(kOk, sound->release());
            }
        }
    }
    struct Damage
    {
        const char* name;
        bool aiff;
        size_t at;
        std::vector<unsigned char> bytes;
    };
    const Damage damages[] = {
        { "fmt chunk larger than the file", false, 16, { 0xFF, 0xFF, 0xFF, 0x7F } },
        { "no channels", false, 22, { 0, 0 } },
        { "12-bit samples", false, 34, { 12, 0 } },
        { "block align that does not fit", false, 32, { 3, 0 } },
        { "format tag 2 (ADPCM)", false, 20, { 2, 0 } },
        { "data before fmt", false, 12, { 'd', 'a', 't', 'a' } },
        { "nine channels", true, 20, { 0, 9 } },
        { "COMM larger than the file", true, 16, { 0x7F, 0xFF, 0xFF, 0xFF } },
        { "a negative rate", true, 28, { 0xC0, 0x0D } },
        { "SSND offset past its data", true, 46, { 0x7F, 0, 0, 0 } },
    };
    for (const Damage& d : damages)
    {
        SCOPED_TRACE(d.name);
        Bytes file = d.aiff ? Aiff(16, false, 2, 44100, 50) : Wav(16, false, 2, 44100, 50);
        std::copy(d.bytes.begin(), d.bytes.end(), file.begin() + long(d.at));
        Sound* sound = nullptr;
        EXPECT_EQ(kErrFormat, FromMemory(system, file, &sound));
        EXPECT_EQ(nullptr, sound);
    }
}

TEST_F(SoundKitDecoderTest, TypesThatAreRefused)
{
    const Bytes wav = Wav(16, false, 1, 44100, 20);
    struct Case
    {
        const char* name;
        Bytes bytes;
        SoundType type;
        Result expected;
    };
    const Case cases[] = {
        { "probed WAV", wav, kTypeUnknown, kOk },
        { "suggested WAV", wav, kTypeWav, kOk },
        { "suggested AIFF for WAV content", wav, kTypeAiff, kErrFormat },
        { "suggested Vorbis for WAV content", wav, kTypeOggVorbis, kErrFormat },
        { "the hardware decoder", wav, kTypeHardware, kErrFormat },
        { "XMA", wav, kTypeXma, kErrFormat },
        { "text", Bytes{ 'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd' }, kTypeUnknown, kErrFormat },
        { "an Ogg page header alone", Bytes{ 'O', 'g', 'g', 'S', 0, 2, 0, 0 }, kTypeUnknown, kErrFormat },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Sound* sound = nullptr;
        EXPECT_EQ(c.expected, FromMemory(system, c.bytes, &sound, FMOD_CREATESAMPLE, c.type));
        if (sound != nullptr)
        {
            EXPECT_EQ(kOk, sound->release());
        }
    }
    CreateSoundInfo wrongSize;
    wrongSize.size = 136;
    Sound* sound = nullptr;
    EXPECT_EQ(kErrInvalidParam, system->createSound(wav.data(), FMOD_OPENMEMORY, &wrongSize, &sound));
}

// Streams whose decoder refuses them, opened from several threads at once: each fails, and the stream thread
// never decodes one while it waits for its opener to close it.
TEST_F(SoundKitDecoderTest, StreamsThatFailToOpenAreNeverDecoded)
{
    Init();
    const Bytes junk(64, 0x5a);
    const Bytes wav = Wav(16, false, 1, 44100, 4000);
    std::atomic<int> refused{ 0 };
    std::atomic<int> opened{ 0 };
    auto open = [&](bool good, int count) {
        for (int i = 0; i < count; ++i)
        {
            Sound* sound = nullptr;
            const Result result = FromMemory(system, good ? wav : junk, &sound, FMOD_CREATESTREAM, good ? kTypeUnknown : kTypeMpeg);
            if (result == kOk && sound != nullptr)
            {
                ++opened;
                EXPECT_EQ(kOk, sound->release());
            }
            else if (sound == nullptr)
                ++refused;
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(open, false, 100);
    threads.emplace_back(open, true, 100);
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(800, refused.load());
    EXPECT_EQ(100, opened.load());
}

TEST_F(SoundKitDecoderTest, APathSoundReadsFromItsFileOffset)
{
    const Bytes wav = Wav(16, false, 2, 44100, 30);
    Bytes file(100, 0xAB);
    file.insert(file.end(), wav.begin(), wav.end());
    file.insert(file.end(), 50, 0xCD);
    const std::string path = TempPath("offset.bin");
    WriteFile(path, file);
    CreateSoundInfo info;
    info.fileOffset = 100;
    info.length = unsigned(wav.size());
    Sound* sound = nullptr;
    ASSERT_EQ(kOk, system->createSound(path.c_str(), FMOD_CREATESAMPLE, &info, &sound));
    unsigned int frames = 0;
    ASSERT_EQ(kOk, sound->getLength(&frames, kTimeUnitPcm));
    EXPECT_EQ(30u, frames);
    info.length = unsigned(file.size());  // past the file's end
    Sound* refused = nullptr;
    EXPECT_EQ(kErrFileBad, system->createSound(path.c_str(), FMOD_CREATESAMPLE, &info, &refused));
    std::remove(path.c_str());
}

namespace
{
    bool RunTool(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }
}

TEST_F(SoundKitDecoderTest, MpegAndVorbisDecodeTheSine)
{
    // One second of 440 Hz, written as WAV and encoded by the Debian tools.
    const int frames = 44100;
    Bytes data;
    std::vector<double> sine(frames);
    for (int n = 0; n < frames; ++n)
    {
        sine[size_t(n)] = 0.5 * std::sin(2.0 * kPi * 440.0 * n / 44100.0);
        PutLe(data, uint16_t(int16_t(std::lround(sine[size_t(n)] * 32767.0))), 2);
    }
    Bytes wav;
    PutText(wav, "RIFF");
    PutLe(wav, 36 + data.size(), 4);
    PutText(wav, "WAVEfmt ");
    PutLe(wav, 16, 4);
    PutLe(wav, 1, 2);
    PutLe(wav, 1, 2);
    PutLe(wav, 44100, 4);
    PutLe(wav, 88200, 4);
    PutLe(wav, 2, 2);
    PutLe(wav, 16, 2);
    PutText(wav, "data");
    PutLe(wav, data.size(), 4);
    wav.insert(wav.end(), data.begin(), data.end());
    const std::string source = TempPath("sine.wav");
    const std::string ogg = TempPath("sine.ogg");
    const std::string mp3 = TempPath("sine.mp3");
    WriteFile(source, wav);
    ASSERT_TRUE(RunTool("oggenc -Q -q 6 -o " + ogg + " " + source)) << "oggenc (vorbis-tools) is needed";
    ASSERT_TRUE(RunTool("lame --quiet -b 320 " + source + " " + mp3)) << "lame is needed";

    Init();
    ASSERT_EQ(kOk, capture.Advance(1));
    s_Mixer = capture.MixerThread();
    s_DecodesOnMixer = 0;
    s_DecodesElsewhere = 0;
    struct Case
    {
        const char* name;
        std::string path;
        SoundType type;
    };
    for (const Case& c : { Case{ "MPEG", mp3, kTypeMpeg }, Case{ "Vorbis", ogg, kTypeOggVorbis } })
        for (Mode mode : { Mode(FMOD_CREATESAMPLE), Mode(FMOD_CREATECOMPRESSEDSAMPLE), Mode(FMOD_CREATESTREAM) })
            for (bool fromFile : { false, true })
            {
                SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(mode) + (fromFile ? " file" : " memory"));
                const Bytes encoded = ReadFile(c.path);
                ASSERT_GT(encoded.size(), 1000u);
                Sound* sound = nullptr;
                if (fromFile)
                {
                    ASSERT_EQ(kOk, system->createSound(c.path.c_str(), mode | FMOD_ACCURATETIME, nullptr, &sound));
                }
                else
                {
                    ASSERT_EQ(kOk, FromMemory(system, encoded, &sound, mode | FMOD_ACCURATETIME));
                }
                SoundType type = kTypeUnknown;
                SoundFormat format = kFormatNone;
                int channels = 0;
                ASSERT_EQ(kOk, sound->getFormat(&type, &format, &channels, nullptr));
                EXPECT_EQ(c.type, type);
                EXPECT_EQ(kFormatPcm16, format);
                EXPECT_EQ(1, channels);
                unsigned int length = 0;
                ASSERT_EQ(kOk, sound->getLength(&length, kTimeUnitPcm));
                EXPECT_EQ(unsigned(frames), length) << "gapless, exact length";
                if (mode == FMOD_CREATESTREAM)
                {
                    unsigned int bytes = 0;
                    ASSERT_EQ(kOk, sound->getLength(&bytes, kTimeUnitPcmBytes));
                    EXPECT_EQ(encoded.size(), bytes) << "a stream's bytes are its encoded size";
                }
                capture.Clear();
                Play(sound);
                ASSERT_EQ(kOk, capture.Advance(frames / int(kBlock) + 1));
                double error = 0;
                const size_t from = 2000;
                const size_t to = size_t(frames) - 2000;
                for (size_t n = from; n < to; ++n)
                {
                    const double d = double(Left(n)) / std::cos(kPi / 4) - sine[n];
                    error += d * d;
                }
                EXPECT_LT(std::sqrt(error / double(to - from)), 0.01);
                EXPECT_EQ(kOk, sound->release());
            }
    // A compressed sample: each channel its own decoder; a lock decodes to 16-bit.
    for (const Case& c : { Case{ "MPEG", mp3, kTypeMpeg }, Case{ "Vorbis", ogg, kTypeOggVorbis } })
    {
        SCOPED_TRACE(std::string(c.name) + " compressed");
        Sound* sound = nullptr;
        ASSERT_EQ(kOk, system->createSound(c.path.c_str(), FMOD_CREATECOMPRESSEDSAMPLE, nullptr, &sound));
        unsigned int bytes = 0;
        ASSERT_EQ(kOk, sound->getLength(&bytes, kTimeUnitPcmBytes));
        EXPECT_EQ(unsigned(frames) * 2, bytes);
        const std::vector<double> locked = LeftOf(sound);
        ASSERT_EQ(size_t(frames), locked.size());
        double lockError = 0;
        for (size_t n = 2000; n < size_t(frames) - 2000; ++n)
            lockError += (locked[n] - sine[n]) * (locked[n] - sine[n]);
        EXPECT_LT(std::sqrt(lockError / double(frames - 4000)), 0.01);
        Channel first = Play(sound);
        ASSERT_EQ(kOk, capture.Advance(20));
        ASSERT_EQ(kOk, first.setMute(true));
        Channel second = Play(sound);
        capture.Clear();
        ASSERT_EQ(kOk, capture.Advance(50));
        double error = 0;
        for (size_t n = 100; n < 50 * kBlock; ++n)
        {
            const double d = double(Left(n)) / std::cos(kPi / 4) - sine[n];
            error += d * d;
        }
        EXPECT_LT(std::sqrt(error / double(50 * kBlock - 100)), 0.01) << "the second channel starts at the start";
        unsigned int position = 0;
        ASSERT_EQ(kOk, first.getPosition(&position, kTimeUnitPcm));
        EXPECT_EQ(70 * kBlock, position);
        ASSERT_EQ(kOk, second.getPosition(&position, kTimeUnitPcm));
        EXPECT_EQ(50 * kBlock, position);
        EXPECT_EQ(kOk, sound->release()) << "released while both play";
        bool playing = true;
        EXPECT_EQ(kErrInvalidHandle, second.isPlaying(&playing));
    }
    EXPECT_EQ(0, s_DecodesOnMixer.load()) << "the mixer never decodes";
    EXPECT_GT(s_DecodesElsewhere.load(), 100);
    s_Mixer = std::thread::id();
    // Cut and damaged: refused, or a clean shorter sound.
    for (const Case& c : { Case{ "MPEG", mp3, kTypeMpeg }, Case{ "Vorbis", ogg, kTypeOggVorbis } })
    {
        const Bytes encoded = ReadFile(c.path);
        uint32_t seed = 12345;
        for (int round = 0; round < 24; ++round)
        {
            SCOPED_TRACE(std::string(c.name) + " round " + std::to_string(round));
            Bytes damaged(encoded.begin(), encoded.begin() + long(encoded.size() * size_t(round + 1) / 25));
            if (round % 2 == 1)
                for (int flip = 0; flip < 8; ++flip)
                {
                    seed = seed * 1664525u + 1013904223u;
                    damaged[seed % damaged.size()] ^= static_cast<unsigned char>(seed >> 24 | 1);
                }
            Sound* sound = nullptr;
            const Result result = FromMemory(system, damaged, &sound, FMOD_CREATESAMPLE, c.type);
            ASSERT_TRUE(result == kOk || result == kErrFormat) << result;
            if (sound != nullptr)
            {
                unsigned int length = 0;
                EXPECT_EQ(kOk, sound->getLength(&length, kTimeUnitPcm));
                EXPECT_LE(length, unsigned(frames) + 2048);
                EXPECT_EQ(kOk, sound->release());
            }
        }
    }
    std::remove(source.c_str());
    std::remove(ogg.c_str());
    std::remove(mp3.c_str());
}

namespace
{
    // A four-channel MOD: one 32-byte one-cycle looping sample, one note of `period` on row 0.
    Bytes Mod(int period)
    {
        Bytes out(20, 0);
        std::memcpy(out.data(), "test tone", 9);
        for (int s = 0; s < 31; ++s)
        {
            Bytes header(30, 0);
            if (s == 0)
            {
                std::memcpy(header.data(), "square", 6);
                header[22] = 0;
                header[23] = 16;  // length in words
                header[25] = 64;  // volume
                header[26] = 0;
                header[27] = 0;   // loop start
                header[28] = 0;
                header[29] = 16;  // loop length in words
            }
            out.insert(out.end(), header.begin(), header.end());
        }
        out.push_back(1);    // song length
        out.push_back(127);  // restart
        Bytes orders(128, 0);
        out.insert(out.end(), orders.begin(), orders.end());
        PutText(out, "M.K.");
        Bytes pattern(64 * 4 * 4, 0);
        pattern[0] = static_cast<unsigned char>((1 & 0xF0) | ((period >> 8) & 0x0F));
        pattern[1] = static_cast<unsigned char>(period & 0xFF);
        pattern[2] = static_cast<unsigned char>((1 & 0x0F) << 4);
        out.insert(out.end(), pattern.begin(), pattern.end());
        for (int i = 0; i < 32; ++i)
            out.push_back(static_cast<unsigned char>(int8_t(std::lround(100.0 * std::sin(2.0 * kPi * i / 32.0)))));
        return out;
    }
}

TEST_F(SoundKitDecoderTest, ATrackerModuleRendersItsNote)
{
    Sound* sound = nullptr;
    ASSERT_EQ(kOk, FromMemory(system, Mod(428), &sound));
    SoundType type = kTypeUnknown;
    SoundFormat format = kFormatNone;
    int channels = 0;
    ASSERT_EQ(kOk, sound->getFormat(&type, &format, &channels, nullptr));
    EXPECT_EQ(kTypeMod, type);
    EXPECT_EQ(kFormatPcm16, format);
    EXPECT_EQ(2, channels);
    const std::vector<double> left = LeftOf(sound);
    ASSERT_GT(left.size(), 44100u);
    const double expected = 7093789.2 / (2.0 * 428.0) / 32.0;
    EXPECT_NEAR(expected, PeakHz(left, 4410, 16384, 200, 320, 0.25), 0.01 * expected);
    Sound* wrong = nullptr;
    EXPECT_EQ(kErrFormat, FromMemory(system, Mod(428), &wrong, FMOD_CREATESAMPLE, kTypeXm));
    // Cut inside its patterns or sample: refused, or what is there.
    const Bytes whole = Mod(428);
    for (size_t cut : { size_t(1084), size_t(1500), whole.size() - 10 })
    {
        SCOPED_TRACE(cut);
        Sound* part = nullptr;
        const Result result = FromMemory(system, Bytes(whole.begin(), whole.begin() + long(cut)), &part, FMOD_CREATESAMPLE, kTypeMod);
        EXPECT_TRUE(result == kOk || result == kErrFormat) << result;
        if (part != nullptr)
        {
            EXPECT_EQ(kOk, part->release());
        }
    }
}

namespace
{
    std::vector<Sound*> s_ReadSounds;
    std::thread::id s_FillThread;
    Result WriteRamp(Sound* sound, void* data, unsigned int length)
    {
        s_ReadSounds.push_back(sound);
        s_FillThread = std::this_thread::get_id();
        static unsigned int at = 0;
        float* samples = static_cast<float*>(data);
        for (unsigned int i = 0; i < length / 4; ++i, ++at)
            samples[i] = float(at % 1000) / 1000.0f;
        return kOk;
    }
}

TEST_F(SoundKitDecoderTest, AUserSoundIsFilledByItsReadCallback)
{
    Init();
    CreateSoundInfo info;
    info.format = kFormatPcmFloat;
    info.channels = 2;
    info.defaultFrequency = 44100;
    info.length = 300 * 8;
    info.decodeBufferSize = 64;
    info.pcmReadCallback = WriteRamp;
    int tag = 0;
    info.userData = &tag;
    Sound* sound = nullptr;
    ASSERT_EQ(kOk, system->createSound(nullptr, FMOD_OPENUSER, &info, &sound));
    ASSERT_EQ(5u, s_ReadSounds.size()) << "300 frames in chunks of 64";
    for (Sound* seen : s_ReadSounds)
        EXPECT_EQ(sound, seen);
    EXPECT_NE(std::this_thread::get_id(), s_FillThread) << "filled on the stream thread";
    void* data = nullptr;
    ASSERT_EQ(kOk, sound->getUserData(&data));
    EXPECT_EQ(&tag, data);
    Play(sound);
    ASSERT_EQ(kOk, capture.Advance(5));
    for (size_t n = 0; n < 300; ++n)
    {
        ASSERT_EQ(float((2 * n) % 1000) / 1000.0f, Left(n)) << n;
        ASSERT_EQ(float((2 * n + 1) % 1000) / 1000.0f, Right(n)) << n;
    }
    // Without a read callback it is silent.
    info.pcmReadCallback = nullptr;
    Sound* silent = nullptr;
    ASSERT_EQ(kOk, system->createSound(nullptr, FMOD_OPENUSER, &info, &silent));
    capture.Clear();
    Play(silent);
    ASSERT_EQ(kOk, capture.Advance(5));
    for (size_t n = 0; n < 300; ++n)
        ASSERT_EQ(0.0f, Left(n));
    info.length = 0;
    EXPECT_EQ(kErrInvalidParam, system->createSound(nullptr, FMOD_OPENUSER, &info, &silent));
    s_ReadSounds.clear();
}

namespace
{
    // A user file over a byte vector, with answers a test can set.
    struct UserFile
    {
        Bytes bytes;
        size_t at = 0;
        Result openAnswer = kOk;
        Result seekAnswer = kOk;
        int readsBeforeNotReady = 0;
        int notReadyReads = 0;  // reads answering not-ready (after readsBeforeNotReady reads)
        int notReadyAnswered = 0;
        std::thread::id readThread;
        int opens = 0;
        int closes = 0;
        unsigned int seekedTo = 0;
    };
    UserFile* s_File = nullptr;

    Result UserOpen(const char* name, int, unsigned int* fileSize, void** handle, void** userData)
    {
        ++s_File->opens;
        if (s_File->openAnswer != kOk)
            return s_File->openAnswer;
        *fileSize = unsigned(s_File->bytes.size());
        *handle = const_cast<char*>(name);
        *userData = s_File;
        return kOk;
    }
    Result UserClose(void*, void* userData)
    {
        ++static_cast<UserFile*>(userData)->closes;
        return kOk;
    }
    Result UserRead(void*, void* buffer, unsigned int size, unsigned int* bytesRead, void* userData)
    {
        UserFile& file = *static_cast<UserFile*>(userData);
        *bytesRead = 0;
        file.readThread = std::this_thread::get_id();
        if (file.readsBeforeNotReady > 0)
            --file.readsBeforeNotReady;
        else if (file.notReadyReads > 0)
        {
            --file.notReadyReads;
            ++file.notReadyAnswered;
            return kErrNotReady;
        }
        const size_t take = std::min(size_t(size), file.bytes.size() - file.at);
        std::memcpy(buffer, file.bytes.data() + file.at, take);
        file.at += take;
        *bytesRead = unsigned(take);
        return take < size ? kErrEndOfFile : kOk;
    }
    Result UserSeek(void*, unsigned int position, void* userData)
    {
        UserFile& file = *static_cast<UserFile*>(userData);
        file.seekedTo = position;
        if (file.seekAnswer != kOk)
            return file.seekAnswer;
        if (position > file.bytes.size())
            return kErrCouldNotSeek;
        file.at = position;
        return kOk;
    }
}

TEST_F(SoundKitDecoderTest, UserFileCallbacksServeTheBytes)
{
    struct Case
    {
        const char* name;
        Result openAnswer;
        Result seekAnswer;
        int notReadyReads;
        unsigned int offset;
        Result expected;
    };
    const Case cases[] = {
        { "the whole file", kOk, kOk, 0, 0, kOk },
        { "from an offset", kOk, kOk, 0, 16, kOk },
        { "open not ready", kErrNotReady, kOk, 0, 0, kErrNotReady },
        { "a read not ready", kOk, kOk, 1, 0, kErrNotReady },
        { "a seek that fails", kOk, kErrCouldNotSeek, 0, 16, kErrCouldNotSeek },
        { "a seek past the data", kOk, kOk, 0, 1000000, kErrCouldNotSeek },
    };
    const Bytes wav = Wav(16, false, 2, 44100, 70000);  // more than one read of 64 kB
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UserFile file;
        file.bytes = Bytes(16, 0xEE);
        if (c.offset == 0)
            file.bytes.clear();
        file.bytes.insert(file.bytes.end(), wav.begin(), wav.end());
        file.openAnswer = c.openAnswer;
        file.seekAnswer = c.seekAnswer;
        file.notReadyReads = c.notReadyReads;
        s_File = &file;
        CreateSoundInfo info;
        info.fileOpen = UserOpen;
        info.fileClose = UserClose;
        info.fileRead = UserRead;
        info.fileSeek = UserSeek;
        info.fileOffset = c.offset;
        Sound* sound = nullptr;
        static const char kName[] = "download";
        EXPECT_EQ(c.expected, system->createSound(kName, FMOD_CREATESAMPLE, &info, &sound));
        EXPECT_EQ(1, file.opens);
        EXPECT_EQ(c.openAnswer == kOk ? 1 : 0, file.closes);
        if (c.offset != 0)
        {
            EXPECT_EQ(c.offset, file.seekedTo);
        }
        if (c.expected == kOk)
        {
            unsigned int frames = 0;
            ASSERT_EQ(kOk, sound->getLength(&frames, kTimeUnitPcm));
            EXPECT_EQ(70000u, frames);
            EXPECT_EQ(kOk, sound->release());
        }
        else
        {
            EXPECT_EQ(nullptr, sound);
        }
        s_File = nullptr;
    }
}

TEST_F(SoundKitDecoderTest, AStreamFeedsOneChannelAtATime)
{
    Init();
    Sound* stream = nullptr;
    ASSERT_EQ(kOk, FromMemory(system, Wav(16, false, 1, 44100, 1000), &stream, FMOD_CREATESTREAM));
    Channel first = Play(stream);
    Channel second = Play(stream);
    bool playing = false;
    EXPECT_EQ(kErrInvalidHandle, first.isPlaying(&playing));
    EXPECT_EQ(kOk, second.isPlaying(&playing));
    Sound* sample = nullptr;
    ASSERT_EQ(kOk, FromMemory(system, Wav(16, false, 1, 44100, 1000), &sample));
    Channel a = Play(sample);
    Channel b = Play(sample);
    EXPECT_EQ(kOk, a.isPlaying(&playing)) << "a sample plays on many channels";
    EXPECT_EQ(kOk, b.isPlaying(&playing));
}

TEST_F(SoundKitDecoderTest, AStreamLoopsSeeksAndEnds)
{
    Init();
    const Bytes wav = Wav(16, false, 2, 44100, 1000);
    Sound* looping = nullptr;
    ASSERT_EQ(kOk, FromMemory(system, wav, &looping, FMOD_CREATESTREAM | FMOD_LOOP_NORMAL));
    unsigned int length = 0;
    ASSERT_EQ(kOk, looping->getLength(&length, kTimeUnitPcm));
    EXPECT_EQ(1000u, length);
    Channel channel = Play(looping);
    ASSERT_EQ(kOk, capture.Advance(3000 / int(kBlock)));
    for (size_t n = 0; n < capture.Frames(); ++n)
    {
        ASSERT_EQ(float(TestValue(int(n % 1000), 0)), Left(n)) << n;
        ASSERT_EQ(float(TestValue(int(n % 1000), 1)), Right(n)) << n;
    }
    // A seek is served by the stream thread before the next block.
    ASSERT_EQ(kOk, channel.setPosition(500, kTimeUnitPcm));
    capture.Clear();
    ASSERT_EQ(kOk, capture.Advance(2));
    for (size_t n = 0; n < capture.Frames(); ++n)
        ASSERT_EQ(float(TestValue(int(500 + n), 0)), Left(n)) << n;
    unsigned int position = 0;
    ASSERT_EQ(kOk, channel.getPosition(&position, kTimeUnitPcm));
    EXPECT_EQ(500u + 2 * kBlock, position);
    EXPECT_EQ(kErrInvalidParam, channel.setPosition(1000, kTimeUnitPcm));
    void* first = nullptr;
    void* second = nullptr;
    unsigned int a = 0;
    unsigned int b = 0;
    EXPECT_EQ(kErrInvalidParam, looping->lock(0, 4, &first, &second, &a, &b)) << "a stream's data is its decoder's";

    ASSERT_EQ(kOk, channel.stop());
    // From a file, not looping: it ends, and plays from its start again.
    const std::string path = TempPath("stream.wav");
    WriteFile(path, wav);
    Sound* once = nullptr;
    ASSERT_EQ(kOk, system->createSound(path.c_str(), FMOD_CREATESTREAM, nullptr, &once));
    for (int round = 0; round < 2; ++round)
    {
        capture.Clear();
        Channel single = Play(once);
        ASSERT_EQ(kOk, capture.Advance(1000 / int(kBlock) + 2));
        for (size_t n = 0; n < capture.Frames(); ++n)
            ASSERT_EQ(n < 1000 ? float(TestValue(int(n), 1)) : 0.0f, Right(n)) << round << " " << n;
        bool playing = true;
        EXPECT_EQ(kErrInvalidHandle, single.isPlaying(&playing));
    }
    EXPECT_EQ(kOk, once->release());
    EXPECT_EQ(kOk, looping->release());
    std::remove(path.c_str());
}

namespace
{
    std::atomic<unsigned int> s_Ramp{ 0 };
    std::thread::id s_RampThread;
    std::atomic<int> s_SetPosition{ -1 };
    Result StreamRamp(Sound*, void* data, unsigned int length)
    {
        s_RampThread = std::this_thread::get_id();
        float* samples = static_cast<float*>(data);
        for (unsigned int i = 0; i < length / 4; ++i)
            samples[i] = float(s_Ramp++ % 4096) / 4096.0f;
        return kOk;
    }
    Result StreamSetPosition(Sound*, int, unsigned int position, TimeUnit unit)
    {
        s_SetPosition = unit == kTimeUnitPcm ? int(position) : -2;
        return kOk;
    }
}

TEST_F(SoundKitDecoderTest, AUserStreamRunsItsCallbacksOnTheStreamThread)
{
    Init();
    s_Ramp = 0;
    CreateSoundInfo info;
    info.format = kFormatPcmFloat;
    info.channels = 2;
    info.defaultFrequency = 44100;
    info.length = 4000 * 8;
    info.pcmReadCallback = StreamRamp;
    info.pcmSetPosCallback = StreamSetPosition;
    Sound* stream = nullptr;
    ASSERT_EQ(kOk, system->createSound(nullptr, FMOD_OPENUSER | FMOD_CREATESTREAM, &info, &stream));
    SoundType type = kTypeUnknown;
    ASSERT_EQ(kOk, stream->getFormat(&type, nullptr, nullptr, nullptr));
    EXPECT_EQ(kTypeUser, type);
    Channel channel = Play(stream);
    ASSERT_EQ(kOk, capture.Advance(10));
    for (size_t n = 0; n < capture.Frames(); ++n)
    {
        ASSERT_EQ(float((2 * n) % 4096) / 4096.0f, Left(n)) << n;
        ASSERT_EQ(float((2 * n + 1) % 4096) / 4096.0f, Right(n)) << n;
    }
    EXPECT_NE(std::this_thread::get_id(), s_RampThread);
    EXPECT_NE(capture.MixerThread(), s_RampThread);
    ASSERT_EQ(kOk, channel.setPosition(1234, kTimeUnitPcm));
    ASSERT_EQ(kOk, capture.Advance(1));
    EXPECT_EQ(1234, s_SetPosition.load());
    EXPECT_EQ(kOk, stream->release());
}

TEST_F(SoundKitDecoderTest, AUserFileStreamThatIsNotReadyPlaysSilenceThenTheSignal)
{
    Init();
    UserFile file;
    file.bytes = Wav(16, false, 2, 44100, 3000);
    file.readsBeforeNotReady = 1;  // the open's first read sees the header
    file.notReadyReads = 5;
    s_File = &file;
    CreateSoundInfo info;
    info.fileOpen = UserOpen;
    info.fileClose = UserClose;
    info.fileRead = UserRead;
    info.fileSeek = UserSeek;
    Sound* stream = nullptr;
    static const char kName[] = "download";
    ASSERT_EQ(kOk, system->createSound(kName, FMOD_CREATESTREAM, &info, &stream));
    Play(stream);
    ASSERT_EQ(kOk, capture.Advance(30));
    EXPECT_EQ(5, file.notReadyAnswered);
    EXPECT_NE(std::this_thread::get_id(), file.readThread) << "reads run on the stream thread";
    size_t silent = 0;
    while (silent < capture.Frames() && Left(silent) == 0.0f && Right(silent) == 0.0f)
        ++silent;
    EXPECT_GT(silent, 0u);
    EXPECT_EQ(0u, silent % kBlock);
    for (size_t n = silent; n < capture.Frames(); ++n)
        ASSERT_EQ(float(TestValue(int(n - silent), 1)), Right(n)) << n;
    EXPECT_EQ(kOk, stream->release());
    EXPECT_EQ(1, file.closes);
    s_File = nullptr;
}
