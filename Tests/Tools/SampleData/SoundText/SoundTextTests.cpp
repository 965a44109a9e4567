#include "Tools/SampleData/SoundText/SoundText.h"

#include <gtest/gtest.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <unistd.h>

#include "Tools/BuildPaths/BuildPaths.h"

namespace
{
    using SampleData::SoundDescription;
    using SampleData::SoundStep;

    std::vector<SoundDescription> ShippedSounds()
    {
        std::vector<SoundDescription> sounds;
        std::string error;
        EXPECT_TRUE(SampleData::ReadSoundDescriptions(NerraBuild::SourcePath("Content/Sounds"), "Sounds/", sounds, error))
            << error;
        return sounds;
    }

    // The frequency of a run of samples from its sign changes: half the changes a second, measured between the
    // first and the last change (each placed between its two samples), so that a part cycle at either end does
    // not count. 0 with fewer than three changes.
    double CrossingHertz(const std::vector<int16_t>& samples, size_t first, size_t count)
    {
        std::vector<double> changes;
        int sign = 0;
        size_t last = first;
        for (size_t n = first; n < first + count; ++n)
        {
            const int s = samples[n] > 0 ? 1 : samples[n] < 0 ? -1 : 0;
            if (s == 0)
                continue;
            if (sign != 0 && s != sign)
            {
                const double a = samples[last], b = samples[n];
                changes.push_back(double(last) + (double(n) - double(last)) * a / (a - b));
            }
            sign = s;
            last = n;
        }
        if (changes.size() < 3)
            return 0.0;
        return double(changes.size() - 1) / (2.0 * (changes.back() - changes.front()) / SampleData::kSoundRate);
    }

    // Every shipped sound renders to a clip of its described length, each of its tones at its described pitch
    // (the samples' zero crossings within 1 % of the frequency), rests silent and noise bursts not.
    TEST(SoundText, EachShippedSoundRendersToItsDescribedLengthAndPitch)
    {
        const std::vector<SoundDescription> sounds = ShippedSounds();
        ASSERT_FALSE(sounds.empty());
        for (const SoundDescription& sound : sounds)
        {
            const std::vector<int16_t> samples = SampleData::RenderSound(sound);
            double seconds = 0.0;
            for (const SoundStep& step : sound.steps)
                seconds += step.seconds;
            EXPECT_NEAR(double(samples.size()), seconds * SampleData::kSoundRate, double(sound.steps.size()))
                << sound.path;
            size_t offset = 0;
            for (const SoundStep& step : sound.steps)
            {
                const size_t frames = SampleData::StepFrames(step);
                ASSERT_LE(offset + frames, samples.size()) << sound.path;
                const std::string where = sound.path + " line " + std::to_string(step.line);
                int loudest = 0;
                for (size_t n = offset; n < offset + frames; ++n)
                    loudest = std::max(loudest, std::abs(int(samples[n])));
                if (step.kind == SoundStep::kRest)
                    EXPECT_EQ(0, loudest) << where;
                else
                    EXPECT_GT(loudest, 1000) << where << ": heard";
                if (step.kind != SoundStep::kRest && step.kind != SoundStep::kNoise)
                {
                    const double hertz = CrossingHertz(samples, offset, frames);
                    EXPECT_NEAR(hertz, step.hertz, step.hertz * 0.01) << where;
                }
                offset += frames;
            }
        }
    }

    // Every sound is its own: no two share their sequence of tones (wave, pitch and length), and no two render
    // the same samples; a sound renders the same every time.
    TEST(SoundText, EachShippedSoundIsDistinctFromTheOthers)
    {
        const std::vector<SoundDescription> sounds = ShippedSounds();
        std::map<std::string, std::string> signatures;
        std::map<std::vector<int16_t>, std::string> renders;
        for (const SoundDescription& sound : sounds)
        {
            std::ostringstream signature;
            for (const SoundStep& step : sound.steps)
                signature << int(step.kind) << ' ' << step.hertz << ' ' << step.seconds << ';';
            const auto [at, added] = signatures.emplace(signature.str(), sound.path);
            EXPECT_TRUE(added) << sound.path << " is " << at->second << " again";
            const std::vector<int16_t> samples = SampleData::RenderSound(sound);
            EXPECT_EQ(samples, SampleData::RenderSound(sound)) << sound.path;
            const auto [same, distinct] = renders.emplace(samples, sound.path);
            EXPECT_TRUE(distinct) << sound.path << " sounds as " << same->second;
        }
    }

    // Every clip the game's scripts load by path ("Sounds/..." or "Audio/..." in their texts) and every clip
    // field of a screen is described, and every loop id the scripts and the content play is in the library.
    TEST(SoundText, EverySoundTheGameNamesIsDescribed)
    {
        namespace fs = std::filesystem;
        std::set<std::string> described;
        std::set<int> loops;
        for (const SoundDescription& sound : ShippedSounds())
        {
            described.insert(sound.path);
            if (sound.loopId >= 0)
                loops.insert(sound.loopId);
        }
        const std::regex path("\"((Sounds|Audio)/[A-Za-z0-9_]+)\"");
        int named = 0;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(NerraBuild::SourcePath("Scripts")))
        {
            if (entry.path().extension() != ".cs")
                continue;
            std::ifstream in(entry.path());
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            for (std::sregex_iterator it(text.begin(), text.end(), path), end; it != end; ++it)
            {
                const std::string clip = (*it)[1];
                if (clip == "Audio/SoundLibrary")
                    continue;
                ++named;
                EXPECT_EQ(1u, described.count(clip)) << clip << " of " << entry.path();
            }
        }
        EXPECT_GT(named, 10);
        // The clips the screens' sound fields take (fanfare, obtain, strikes, the mini-game's hits, ...).
        for (const char* clip : { "Sounds/Fanfare", "Sounds/Obtain", "Sounds/StrikeA", "Sounds/StrikeB", "Sounds/StrikeC",
                 "Sounds/BallHitA", "Sounds/BallHitB", "Sounds/BallHitC", "Sounds/BallSpecial", "Sounds/MinigameOpen",
                 "Sounds/MinigameStart", "Sounds/MinigameEnd", "Sounds/MinigameBanner", "Sounds/MinigameSpecial",
                 "Sounds/MinigameSpecialEnd", "Sounds/MinigameFinish", "Sounds/PopIn", "Sounds/PopInGroup",
                 "Sounds/Purchase", "Sounds/Preview", "Sounds/Clash", "Sounds/Shatter", "Sounds/Impact" })
            EXPECT_EQ(1u, described.count(clip)) << clip;
        // The title's (13), the menu backdrop's pair (24, 25, also the mini-game's start), the journey's and the
        // mini-game's reward loop (26) and the game's (27, also home's and the mini-game's idle music).
        for (int id : { 13, 24, 25, 26, 27 })
            EXPECT_EQ(1u, loops.count(id)) << "loop " << id;
        // The ids the content's stages and screens list.
        const std::regex ids("field (AmbientLoops|startMusicIds|endSoundId)((?: [0-9]+)+)");
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(NerraBuild::SourcePath("Content")))
        {
            if (entry.path().extension() != ".prefab" && entry.path().extension() != ".scene")
                continue;
            std::ifstream in(entry.path());
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            for (std::sregex_iterator it(text.begin(), text.end(), ids), end; it != end; ++it)
            {
                std::istringstream numbers((*it)[2].str());
                for (int id = 0; numbers >> id;)
                    EXPECT_EQ(1u, loops.count(id)) << "loop " << id << " of " << entry.path();
            }
        }
    }

    // The steps in order under the envelope in force at their lines; each fault names its line.
    TEST(SoundText, ReadsStepsUnderTheirEnvelopeAndNamesTheLineOfAFault)
    {
        std::vector<SoundDescription> sounds;
        std::string error;
        ASSERT_TRUE(SampleData::ParseSoundText("# two\nsound Sounds/A\n  loop 7 300\n  sine 440 0.5\n  volume 0.8\n"
                                               "  decay 0.1\n  noise 0.1\n  rest 0.25\nsound Fx/B\n  square 100 1\n",
            "s", sounds, error)) << error;
        ASSERT_EQ(2u, sounds.size());
        EXPECT_EQ("A", sounds[0].name);
        EXPECT_EQ(7, sounds[0].loopId);
        EXPECT_EQ(300, sounds[0].loopTimingMs);
        ASSERT_EQ(3u, sounds[0].steps.size());
        EXPECT_EQ(SoundStep::kSine, sounds[0].steps[0].kind);
        EXPECT_EQ(0.5, sounds[0].steps[0].volume);
        EXPECT_EQ(0.0, sounds[0].steps[0].decay);
        EXPECT_EQ(SoundStep::kNoise, sounds[0].steps[1].kind);
        EXPECT_EQ(0.8, sounds[0].steps[1].volume);
        EXPECT_EQ(0.1, sounds[0].steps[1].decay);
        EXPECT_EQ(SoundStep::kRest, sounds[0].steps[2].kind);
        EXPECT_EQ(uint32_t(44100 * 0.85), SampleData::SoundFrames(sounds[0]));
        EXPECT_EQ(-1, sounds[1].loopId);
        EXPECT_EQ(0.5, sounds[1].steps[0].volume) << "each sound starts from the defaults";
        EXPECT_EQ(0.0, sounds[1].steps[0].decay);

        const struct
        {
            const char* text;
            const char* error;
        } faults[] = {
            { "sine 440 1\n", "s:1: \"sine\" before the first \"sound\"" },
            { "sound A\n  sine 10 1\n", "s:2: \"sine\" takes a frequency (20 to 8000 Hz) and a length" },
            { "sound A\n  sine 440 0\n", "s:2: \"sine\" takes a frequency (20 to 8000 Hz) and a length" },
            { "sound A\n  sine 440\n", "s:2: \"sine\" takes a frequency" },
            { "sound A\n  noise 11\n", "s:2: \"noise\" takes a length (above 0, at most 10 seconds)" },
            { "sound A\n  volume 2\n  rest 1\n", "s:2: \"volume\" takes a peak above 0, at most 1" },
            { "sound A\n  attack -1\n", "s:2: \"attack\" takes a time of 0 or more" },
            { "sound A\n  loop x\n", "s:2: \"loop\" takes the sound library's id" },
            { "sound A\n  saw 440 1\n", "s:2: no directive \"saw\"" },
            { "sound A\nsound B\n  rest 1\n", "s:1: the sound has no tone, noise or rest" },
            { "sound A/\n", "s:1: \"sound\" takes the clip's resource path" },
            { "sound A\n  rest 10\n  rest 10\n  rest 10\n  rest 1\n", "s:1: the sound lasts more than 30 seconds" },
        };
        for (const auto& fault : faults)
        {
            std::vector<SoundDescription> read;
            std::string reason;
            EXPECT_FALSE(SampleData::ParseSoundText(fault.text, "s", read, reason)) << fault.text;
            EXPECT_EQ(0u, reason.find(fault.error)) << reason;
        }
    }

    // A path or a loop id described twice is a fault of its second description, in any case.
    TEST(SoundText, APathOrALoopIdDescribedTwiceIsAFault)
    {
        namespace fs = std::filesystem;
        const fs::path folder = fs::temp_directory_path() / ("nerra-sounds-" + std::to_string(::getpid()));
        for (const auto& [second, expected] : std::vector<std::pair<std::string, std::string>>{
                 { "sound sounds/a\n  rest 1\n", "x/b.txt:1: the sound \"sounds/a\" is described before, at x/a.txt:1" },
                 { "sound Sounds/B\n  loop 3\n  rest 1\n", "x/b.txt:1: the loop id 3 is described before, at x/a.txt:1" } })
        {
            fs::remove_all(folder);
            fs::create_directories(folder);
            std::ofstream(folder / "a.txt") << "sound Sounds/A\n  loop 3\n  rest 1\n";
            std::ofstream(folder / "b.txt") << second;
            std::vector<SoundDescription> sounds;
            std::string error;
            EXPECT_FALSE(SampleData::ReadSoundDescriptions(folder.string(), "x/", sounds, error));
            EXPECT_EQ(expected, error);
        }
        fs::remove_all(folder);
    }
}
