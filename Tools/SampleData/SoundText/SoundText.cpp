/*
 * Turns a small line-based sound language into audio. A folder of .txt files is read in name
 * order, and each text is parsed into sounds made of steps, with errors given as source, line and
 * reason. A sound's steps are then rendered in order to 16-bit mono samples, which can be wrapped
 * as a WAV file in memory. Parsing stops at the first error and leaves what was already appended
 * in the output vector, so callers should use that vector only after a true result.
 */
#include "Tools/SampleData/SoundText/SoundText.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "Tools/SampleData/PrefabText/PrefabText.h"

namespace SampleData
{
    namespace
    {
        bool ReadNumber(const std::string& text, double& value)
        {
            if (text.empty())
                return false;
            char* end = nullptr;
            value = std::strtod(text.c_str(), &end);
            // The whole word has to be consumed, so "1.5x" is refused, and so are "inf", "nan" and
            // values too large for a double. On failure value may already have been overwritten.
            return end == text.c_str() + text.size() && std::isfinite(value);
        }

        // Links a directive to a tone that takes a frequency. A new tone needs an entry in the
        // table and its own case in RenderSound; noise and rest are parsed separately because they
        // take only a length.
        struct WaveName
        {
            const char* word;
            SoundStep::Kind kind;
        };
        constexpr WaveName kWaves[] = { { "sine", SoundStep::kSine }, { "square", SoundStep::kSquare },
            { "triangle", SoundStep::kTriangle } };
    }

    bool ParseSoundText(const std::string& text, const std::string& source, std::vector<SoundDescription>& out,
        std::string& error)
    {
        std::istringstream lines(text);
        std::string line;
        int number = 0;
        // Points into out, whose storage can move when it grows. It is set again right after each
        // append, and nothing else in the loop may add to out.
        SoundDescription* sound = nullptr;
        // The envelope and volume the next steps take; each sound starts from the defaults.
        SoundStep current;
        const auto fail = [&](const std::string& reason) {
            error = source + ":" + std::to_string(number) + ": " + reason;
            return false;
        };
        // Checks that need the complete sound, so they run when the next "sound" line appears and
        // once more at the end of the text. Errors cite the line where the sound began, not the
        // line reached.
        const auto finish = [&]() {
            if (sound == nullptr)
                return true;
            if (sound->steps.empty())
            {
                error = source + ":" + std::to_string(sound->line) + ": the sound has no tone, noise or rest";
                return false;
            }
            double total = 0.0;
            for (const SoundStep& step : sound->steps)
                total += step.seconds;
            if (total > kMaxSoundSeconds)
            {
                error = source + ":" + std::to_string(sound->line) + ": the sound lasts more than " +
                    std::to_string(int(kMaxSoundSeconds)) + " seconds";
                return false;
            }
            return true;
        };
        const auto seconds = [&](const std::string& word, double& value) {
            return ReadNumber(word, value) && value > 0.0 && value <= kMaxSoundStepSeconds;
        };
        while (std::getline(lines, line))
        {
            ++number;
            std::vector<std::string> words;
            std::vector<bool> quoted;
            if (!SplitWords(line, words, quoted))
                return fail("a quote is not closed");
            if (words.empty())
                continue;
            const std::string& word = words[0];
            if (word == "sound")
            {
                if (!finish())
                    return false;
                // A slash at either end is refused, which keeps the name cut out below from being
                // empty.
                if (words.size() != 2 || words[1].empty() || words[1].back() == '/' || words[1].front() == '/')
                    return fail("\"sound\" takes the clip's resource path, e.g. \"sound Sounds/ButtonClickA\"");
                out.emplace_back();
                sound = &out.back();
                sound->path = words[1];
                // "Sounds/ButtonClickA" gives "ButtonClickA". Without a slash, rfind returns npos
                // and adding 1 wraps to 0, so the whole path becomes the name.
                sound->name = words[1].substr(words[1].rfind('/') + 1);
                sound->source = source;
                sound->line = number;
                current = SoundStep();
                continue;
            }
            if (sound == nullptr)
                return fail("\"" + word + "\" before the first \"sound\"");
            const WaveName* wave = nullptr;
            for (const WaveName& each : kWaves)
            {
                if (word == each.word)
                    wave = &each;
            }
            if (wave != nullptr)
            {
                // The step takes a copy of the settings, so a later "volume" or "decay" line
                // changes only the steps after it. With "volume 0.5", a tone, then "volume 0.2",
                // that tone stays at 0.5.
                SoundStep step = current;
                step.kind = wave->kind;
                step.line = number;
                // The word count is tested first because the later tests index words. The message
                // spells out the limits as text, so it has to be changed together with the
                // constants.
                if (words.size() != 3 || !ReadNumber(words[1], step.hertz) || step.hertz < kMinSoundHertz ||
                    step.hertz > kMaxSoundHertz || !seconds(words[2], step.seconds))
                    return fail("\"" + word + "\" takes a frequency (20 to 8000 Hz) and a length (above 0, at most 10 "
                                "seconds)");
                sound->steps.push_back(step);
            }
            else if (word == "noise" || word == "rest")
            {
                SoundStep step = current;
                step.kind = word == "noise" ? SoundStep::kNoise : SoundStep::kRest;
                step.line = number;
                if (words.size() != 2 || !seconds(words[1], step.seconds))
                    return fail("\"" + word + "\" takes a length (above 0, at most 10 seconds)");
                sound->steps.push_back(step);
            }
            else if (word == "volume")
            {
                if (words.size() != 2 || !ReadNumber(words[1], current.volume) || current.volume <= 0.0 ||
                    current.volume > 1.0)
                    return fail("\"volume\" takes a peak above 0, at most 1");
            }
            else if (word == "attack" || word == "release" || word == "decay")
            {
                // The number is written straight into the current settings, even one out of range;
                // that does no harm since the parse then ends.
                double& value = word == "attack" ? current.attack : word == "release" ? current.release : current.decay;
                if (words.size() != 2 || !ReadNumber(words[1], value) || value < 0.0 || value > kMaxSoundStepSeconds)
                    return fail("\"" + word + "\" takes a time of 0 or more, at most 10 seconds");
            }
            else if (word == "loop")
            {
                // Applies to the sound as a whole, wherever it stands among the steps. A second
                // "loop" line replaces the id, and without a third word it leaves the earlier
                // timing in place.
                if (words.size() < 2 || words.size() > 3 || !ReadInt(words[1], sound->loopId) || sound->loopId < 0 ||
                    (words.size() == 3 && (!ReadInt(words[2], sound->loopTimingMs) || sound->loopTimingMs < 0)))
                    return fail("\"loop\" takes the sound library's id (0 or more) and a timing in milliseconds "
                                "(0 or more) or nothing");
            }
            else
                return fail("no directive \"" + word + "\"");
        }
        // The last sound has no following "sound" line to close it. A text with no sounds at all
        // succeeds and adds nothing.
        return finish();
    }

    bool ReadSoundDescriptions(const std::string& folder, const std::string& sourcePrefix,
        std::vector<SoundDescription>& out, std::string& error)
    {
        namespace fs = std::filesystem;
        std::vector<fs::path> sources;
        std::error_code code;
        // The error_code overloads end the loop on a listing failure instead of throwing, and the
        // check below tells that apart from a normal end. Subfolders are not entered.
        for (fs::directory_iterator it(folder, code), end; !code && it != end; it.increment(code))
        {
            if (it->path().extension() == ".txt" && it->is_regular_file(code))
                sources.push_back(it->path());
        }
        if (code)
        {
            error = "cannot list the sound descriptions in " + folder + ": " + code.message();
            return false;
        }
        // Directory order is unspecified; sorting fixes the order of the results and which of two
        // duplicates gets reported.
        std::sort(sources.begin(), sources.end());
        std::map<std::string, std::string> paths;
        std::map<int, std::string> loops;
        for (const fs::path& path : sources)
        {
            std::string text;
            // Parsing appends, so only entries from here on are new. Entries the caller already
            // had in out are not compared for duplicates.
            const size_t first = out.size();
            if (!ReadTextFile(path.string(), text, error) ||
                !ParseSoundText(text, sourcePrefix + path.filename().string(), out, error))
                return false;
            for (size_t i = first; i < out.size(); ++i)
            {
                const SoundDescription& sound = out[i];
                const std::string place = sound.source + ":" + std::to_string(sound.line);
                const std::string at = place + ": ";
                // Resource paths are found in any case.
                std::string lower = sound.path;
                std::transform(lower.begin(), lower.end(), lower.begin(),
                    [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
                // emplace leaves an existing entry untouched, so on a clash the map still holds
                // the place of the first description. "Sounds/Beep" and "sounds/beep" clash.
                if (!paths.emplace(lower, place).second)
                {
                    error = at + "the sound \"" + sound.path + "\" is described before, at " + paths[lower];
                    return false;
                }
                // The parser accepts no negative id, so a negative one means the sound had no
                // "loop" line and may share that value with others.
                if (sound.loopId >= 0 && !loops.emplace(sound.loopId, place).second)
                {
                    error = at + "the loop id " + std::to_string(sound.loopId) + " is described before, at " +
                        loops[sound.loopId];
                    return false;
                }
            }
        }
        return true;
    }

    uint32_t StepFrames(const SoundStep& step)
    {
        // Rounds to the nearest frame: at a rate of 1000, 0.0126 s is 12.6 and becomes 13. A very
        // short step can round to 0 and yield no samples.
        return uint32_t(std::lround(step.seconds * kSoundRate));
    }

    uint32_t SoundFrames(const SoundDescription& sound)
    {
        // Adds the rounded steps instead of rounding the total, so the result equals the number of
        // samples RenderSound produces. Two steps of 12.6 frames give 26, not 25.
        uint32_t frames = 0;
        for (const SoundStep& step : sound.steps)
            frames += StepFrames(step);
        return frames;
    }

    std::vector<int16_t> RenderSound(const SoundDescription& sound)
    {
        std::vector<int16_t> samples;
        samples.reserve(SoundFrames(sound));
        // The noise's generator starts from the path, so each sound's bursts are its own and the same every time.
        uint32_t state = 2166136261u;
        // An FNV-1a hash over the bytes of the path, relying on unsigned wraparound. The state
        // then runs on across steps, so two noise steps in one sound differ.
        for (char c : sound.path)
            state = (state ^ uint8_t(c)) * 16777619u;
        for (const SoundStep& step : sound.steps)
        {
            const uint32_t frames = StepFrames(step);
            const double attack = step.attack * kSoundRate, release = step.release * kSoundRate;
            for (uint32_t n = 0; n < frames; ++n)
            {
                double wave = 0.0;
                // Computed from the frame index instead of being accumulated, so rounding errors
                // don't build up over a long step. Each step starts again at phase 0.
                const double cycles = step.hertz * double(n) / kSoundRate;
                const double phase = cycles - std::floor(cycles);
                switch (step.kind)
                {
                case SoundStep::kSine:
                    wave = std::sin(2.0 * M_PI * cycles);
                    break;
                case SoundStep::kSquare:
                    wave = phase == 0.0 ? 0.0 : phase < 0.5 ? 1.0 : -1.0;
                    break;
                case SoundStep::kTriangle:
                    // Rises from 0 to 1 at a quarter cycle, falls through 0 at the half to -1 at
                    // three quarters, then climbs back to 0.
                    wave = phase < 0.25 ? 4.0 * phase : phase < 0.75 ? 2.0 - 4.0 * phase : 4.0 * phase - 4.0;
                    break;
                case SoundStep::kNoise:
                    state = state * 1664525u + 1013904223u;
                    // The upper 24 bits are scaled to the range from -1 up to just below 1; the
                    // low bits of such a generator repeat after short periods.
                    wave = double(state >> 8) / double(1u << 23) - 1.0;
                    break;
                case SoundStep::kRest:
                    break;
                }
                // The factors multiply, so an attack and a release longer than the step overlap
                // without a jump. Attack starts at 0, while a 100-frame release ends at 1/100 on
                // the last frame. After decay seconds the level is down to about 0.37.
                double envelope = step.volume;
                if (attack > 0.0 && double(n) < attack)
                    envelope *= double(n) / attack;
                if (release > 0.0 && double(frames - n) < release)
                    envelope *= double(frames - n) / release;
                if (step.decay > 0.0)
                    envelope *= std::exp(-double(n) / (step.decay * kSoundRate));
                // Clamping comes before the narrowing, which would otherwise wrap for a step with
                // a volume above 1. The scale is symmetric: -1 becomes -32767, and -32768 does not
                // occur.
                samples.push_back(int16_t(std::lround(std::clamp(wave * envelope, -1.0, 1.0) * 32767.0)));
            }
        }
        return samples;
    }

    std::vector<uint8_t> Pcm16Wav(const std::vector<int16_t>& samples)
    {
        std::vector<uint8_t> out;
        // Appends the lowest byte first, as WAV requires, whatever the byte order of the machine:
        // put(16, 4) adds 16, 0, 0, 0.
        const auto put = [&out](uint32_t value, int bytes) {
            for (int i = 0; i < bytes; ++i)
                out.push_back(uint8_t(value >> (8 * i)));
        };
        const auto text = [&out](const char* four) { out.insert(out.end(), four, four + 4); };
        const uint32_t bytes = uint32_t(samples.size() * 2);
        text("RIFF");
        // The RIFF size leaves out its own first 8 bytes: 36 further header bytes plus the data.
        // For 100 samples it is 236, in a file of 244 bytes.
        put(36 + bytes, 4);
        text("WAVE");
        text("fmt ");
        // The format chunk is 16 bytes long: PCM, one channel, frame rate, bytes per second, bytes
        // per frame, bits per sample. The last three follow from 16-bit mono and must change
        // together with it.
        put(16, 4);
        put(1, 2);
        put(1, 2);
        put(kSoundRate, 4);
        put(kSoundRate * 2, 4);
        put(2, 2);
        put(16, 2);
        text("data");
        put(bytes, 4);
        // The cast to uint16_t keeps the two's complement bits, so -2 is written as FE FF.
        for (int16_t sample : samples)
            put(uint16_t(sample), 2);
        return out;
    }
}
