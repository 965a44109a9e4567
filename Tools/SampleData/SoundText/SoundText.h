#pragma once
// The game's sounds: text descriptions (Content/README.md gives the format) of tones, noise bursts and rests in
// sequence under an envelope, rendered to 16-bit mono samples at 44100 Hz when the data is written.

#include <cstdint>
#include <string>
#include <vector>

namespace SampleData
{
    constexpr int kSoundRate = 44100;

    // One step of a sound's sequence: a tone of a wave, a burst of white noise or a rest, with the envelope and
    // volume in force at its line.
    struct SoundStep
    {
        enum Kind
        {
            kSine,
            kSquare,
            kTriangle,
            kNoise,
            kRest,
        };
        Kind kind = kSine;
        double hertz = 0.0;
        double seconds = 0.0;
        double volume = 0.5;
        // The rise from silence and the fall back to it, at the step's ends (seconds); an exponential decay's
        // time constant over the step, 0 for none.
        double attack = 0.005;
        double release = 0.005;
        double decay = 0.0;
        int line = 0;
    };

    struct SoundDescription
    {
        // The resource path the clip is found at; the clip is named after its last part.
        std::string path;
        std::string name;
        // The sound library's id of a loop the sounds manager plays by id, -1 for none, and its timing.
        int loopId = -1;
        int loopTimingMs = 0;
        std::vector<SoundStep> steps;
        std::string source;
        int line = 0;
    };

    // The lowest and highest tone, the longest step and the longest sound a description may hold.
    constexpr double kMinSoundHertz = 20.0;
    constexpr double kMaxSoundHertz = 8000.0;
    constexpr double kMaxSoundStepSeconds = 10.0;
    constexpr double kMaxSoundSeconds = 30.0;

    // The sounds of one text in order; false with "<source>:<line>: <reason>" at the first fault.
    bool ParseSoundText(const std::string& text, const std::string& source, std::vector<SoundDescription>& out,
        std::string& error);

    // Every "*.txt" of the folder in name order, each read as "<sourcePrefix><file name>"; a path or a loop id
    // described twice is a fault of its second line.
    bool ReadSoundDescriptions(const std::string& folder, const std::string& sourcePrefix,
        std::vector<SoundDescription>& out, std::string& error);

    // The frames of a step, and of the whole sound (the sum of its steps').
    uint32_t StepFrames(const SoundStep& step);
    uint32_t SoundFrames(const SoundDescription& sound);

    // The sound's samples; its noise is the same on every render.
    std::vector<int16_t> RenderSound(const SoundDescription& sound);

    // The samples as a 16-bit mono WAV file at 44100 Hz.
    std::vector<uint8_t> Pcm16Wav(const std::vector<int16_t>& samples);
}
