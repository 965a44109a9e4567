#pragma once
// The audio component tests' support: WAV files of any PCM width, files encoded by the Debian tools, and a
// fixture whose audio manager (in its context slot) mixes into a capture device in 64-frame blocks.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Tests/Common/ObjectModelTestSupport.h"

namespace AudioTesting
{
    using Bytes = std::vector<unsigned char>;
    constexpr double kPi = 3.14159265358979323846;
    constexpr int kBlock = 64;

    inline void PutLe(Bytes& out, uint64_t v, int n)
    {
        for (int i = 0; i < n; ++i)
            out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    }

    // A 44100 Hz WAV file of the given stored samples (interleaved), `bits` wide, float when `floating`.
    inline Bytes Wav(const Bytes& data, int bits, bool floating, int channels, int rate = 44100)
    {
        Bytes out;
        const auto text = [&](const char* four) { out.insert(out.end(), four, four + 4); };
        text("RIFF");
        PutLe(out, 36 + data.size(), 4);
        text("WAVE");
        text("fmt ");
        PutLe(out, 16, 4);
        PutLe(out, floating ? 3 : 1, 2);
        PutLe(out, unsigned(channels), 2);
        PutLe(out, unsigned(rate), 4);
        PutLe(out, unsigned(rate * channels * bits / 8), 4);
        PutLe(out, unsigned(channels * bits / 8), 2);
        PutLe(out, unsigned(bits), 2);
        text("data");
        PutLe(out, data.size(), 4);
        out.insert(out.end(), data.begin(), data.end());
        return out;
    }

    // A mono 16-bit WAV of amplitude x sin(2 pi hz n / 44100), and the exact floats it stores.
    inline Bytes SineWav16(int frames, double hz, double amplitude, std::vector<float>* stored = nullptr)
    {
        Bytes data;
        for (int n = 0; n < frames; ++n)
        {
            const int16_t v = int16_t(std::lround(amplitude * std::sin(2 * kPi * hz * n / 44100.0) * 32767.0));
            PutLe(data, uint16_t(v), 2);
            if (stored != nullptr)
                stored->push_back(float(v) / 32768.0f);
        }
        return Wav(data, 16, false, 1);
    }

    // A path of this process's own under the test temporary folder.
    inline std::string TempPath(const std::string& name)
    {
        return std::string(::testing::TempDir()) + "/audio-" + std::to_string(::getpid()) + "-" + name;
    }

    inline void WriteBytes(const std::string& path, const Bytes& bytes)
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    inline Bytes ReadBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The WAV encoded by "oggenc" or "lame" (tool "ogg" or "mp3"); empty when the tool fails.
    inline Bytes Encode(const Bytes& wav, const std::string& tool)
    {
        const std::string source = TempPath("encode.wav");
        const std::string target = TempPath("encode." + tool);
        WriteBytes(source, wav);
        const std::string command = tool == "ogg" ? "oggenc -Q -q 6 -o " + target + " " + source
                                                  : "lame --quiet -b 320 " + source + " " + target;
        Bytes encoded;
        if (std::system(command.c_str()) == 0)
            encoded = ReadBytes(target);
        std::remove(source.c_str());
        std::remove(target.c_str());
        return encoded;
    }

    // An audio manager in its context slot, on a capture device of one stereo driver, 64-frame blocks.
    class AudioFixture
    {
    public:
        void StartAudio()
        {
            NerraTest::EnsureObjectModel();
            capture = std::make_unique<FMOD::CaptureDevice>(kDrivers, 1);
            FMOD::InstallCaptureDevice(capture.get());
            audio = NerraTest::NewObject<AudioManager>();
            audio->SetDSPBufferSize(kBlock);
            audio->AwakeAfterLoad(0);
            SetManagerInContext(ManagerContext::kAudioManager, audio);
        }
        void StopAudio()
        {
            if (audio != nullptr)
            {
                SetManagerInContext(ManagerContext::kAudioManager, nullptr);
                DeleteObject(audio);
                audio = nullptr;
            }
            FMOD::InstallCaptureDevice(nullptr);
            capture.reset();
        }

        float Left(size_t frame) const { return capture->Samples()[frame * size_t(capture->Channels())]; }
        float Right(size_t frame) const { return capture->Samples()[frame * size_t(capture->Channels()) + 1]; }

        static constexpr FMOD::CaptureDevice::Driver kDrivers[1] = { { "Capture stereo", FMOD::kSpeakerStereo } };
        std::unique_ptr<FMOD::CaptureDevice> capture;
        AudioManager* audio = nullptr;
    };
}
