// The kit's built-in DSPs, its reverb, the reverb presets and the 3D laws (written in SoundKit.h).

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Kits/SoundKit/SoundKitState.h"

namespace FMOD
{
    namespace
    {
        constexpr double kPi = 3.14159265358979323846;
        constexpr double kRate = double(kOutputRate);

        // room, room HF, room LF, decay time, HF ratio, reflections, reflections delay, reverb, reverb delay,
        // HF reference, LF reference, diffusion, density
        struct PresetRow
        {
            const char* name;
            int room, roomHF, roomLF;
            float decay, hfRatio;
            int reflections;
            float reflectionsDelay;
            int reverb;
            float reverbDelay, hfReference, lfReference, diffusion, density;
        };

        // Rows are found by position, and row 0, Off, doubles as the baseline that Allocate and
        // Effect::Configure start from, so it has to stay first. Levels are in hundredths of a
        // decibel, times in seconds, references in hertz, and diffusion and density in percent. A
        // row missing from the end would leave a null name.
        const PresetRow kPresetRows[kReverbPresetCount] = {
            { "Off", -10000, -10000, 0, 1.00f, 1.00f, -10000, 0.000f, -10000, 0.000f, 5000, 250, 0, 0 },
            { "Generic", -1000, -100, 0, 1.49f, 0.83f, -2602, 0.007f, 200, 0.011f, 5000, 250, 100, 100 },
            { "PaddedCell", -1000, -6000, 0, 0.18f, 0.10f, -1500, 0.001f, 150, 0.002f, 5000, 250, 100, 100 },
            { "Room", -1000, -450, 0, 0.40f, 0.83f, -1650, 0.002f, 50, 0.003f, 5000, 250, 100, 100 },
            { "Bathroom", -1000, -1200, 0, 1.45f, 0.54f, -350, 0.007f, 1050, 0.011f, 5000, 250, 100, 60 },
            { "LivingRoom", -1000, -5500, 0, 0.48f, 0.10f, -1400, 0.003f, -1050, 0.004f, 5000, 250, 100, 100 },
            { "StoneRoom", -1000, -300, 0, 2.25f, 0.64f, -750, 0.012f, 80, 0.017f, 5000, 250, 100, 100 },
            { "Auditorium", -1000, -480, 0, 4.20f, 0.59f, -1150, 0.020f, -250, 0.029f, 5000, 250, 100, 100 },
            { "ConcertHall", -1000, -520, 0, 3.80f, 0.70f, -1250, 0.020f, -150, 0.029f, 5000, 250, 100, 100 },
            { "Cave", -1000, 0, 0, 2.85f, 1.30f, -650, 0.015f, -250, 0.022f, 5000, 250, 100, 100 },
            { "Arena", -1000, -700, 0, 7.10f, 0.33f, -1200, 0.020f, 120, 0.030f, 5000, 250, 100, 100 },
            { "Hangar", -1000, -1050, 0, 9.80f, 0.23f, -650, 0.020f, 250, 0.030f, 5000, 250, 100, 100 },
            { "CarpettedHallway", -1000, -4200, 0, 0.30f, 0.10f, -1850, 0.002f, -1550, 0.030f, 5000, 250, 100, 100 },
            { "Hallway", -1000, -320, 0, 1.45f, 0.59f, -1950, 0.007f, 60, 0.011f, 5000, 250, 100, 100 },
            { "StoneCorridor", -1000, -260, 0, 2.65f, 0.79f, -1250, 0.013f, 220, 0.020f, 5000, 250, 100, 100 },
            { "Alley", -1000, -280, 0, 1.50f, 0.86f, -2250, 0.007f, -550, 0.011f, 5000, 250, 30, 100 },
            { "Forest", -1000, -2600, 0, 1.50f, 0.54f, -2550, 0.160f, -350, 0.088f, 5000, 250, 80, 100 },
            { "City", -1000, -850, 0, 1.50f, 0.67f, -2250, 0.007f, -2250, 0.011f, 5000, 250, 50, 100 },
            { "Mountains", -1000, -2600, 0, 1.50f, 0.21f, -2750, 0.290f, -1750, 0.100f, 5000, 250, 27, 100 },
            { "Quarry", -1000, -1050, 0, 1.50f, 0.83f, -9000, 0.061f, 550, 0.025f, 5000, 250, 100, 100 },
            { "Plain", -1000, -2100, 0, 1.50f, 0.21f, -2450, 0.179f, -2450, 0.100f, 5000, 250, 21, 100 },
            { "ParkingLot", -1000, 0, 0, 1.65f, 1.50f, -1400, 0.008f, -1050, 0.012f, 5000, 250, 100, 100 },
            { "SewerPipe", -1000, -1050, 0, 2.80f, 0.14f, 350, 0.014f, 750, 0.021f, 5000, 250, 80, 60 },
            { "Underwater", -1000, -4100, 0, 1.49f, 0.10f, -400, 0.007f, 1650, 0.011f, 5000, 250, 100, 100 },
            { "Drugged", -1000, 0, 0, 8.30f, 1.39f, -150, 0.002f, 450, 0.030f, 5000, 250, 50, 100 },
            { "Dizzy", -1000, -450, 0, 17.0f, 0.56f, -1650, 0.020f, -850, 0.030f, 5000, 250, 60, 100 },
            { "Psychotic", -1000, -180, 0, 7.40f, 0.91f, -550, 0.020f, -450, 0.030f, 5000, 250, 50, 100 },
        };

        // Expands a row into the full property set; the index is not checked here. The environment
        // number runs one behind the row, so Off becomes -1 and Generic 0. Values without a column
        // in the table are the same for every preset.
        ReverbProperties FromRow(int index)
        {
            const PresetRow& row = kPresetRows[index];
            ReverbProperties p{};
            p.instance = 0;
            p.environment = index - 1;
            p.environmentDiffusion = 1.0f;
            p.room = row.room;
            p.roomHF = row.roomHF;
            p.roomLF = row.roomLF;
            p.decayTime = row.decay;
            p.decayHFRatio = row.hfRatio;
            p.decayLFRatio = 1.0f;
            p.reflections = row.reflections;
            p.reflectionsDelay = row.reflectionsDelay;
            p.reverb = row.reverb;
            p.reverbDelay = row.reverbDelay;
            p.modulationTime = 0.25f;
            p.modulationDepth = 0.0f;
            p.hfReference = row.hfReference;
            p.lfReference = row.lfReference;
            p.diffusion = row.diffusion;
            p.density = row.density;
            p.flags = 0x3F;
            return p;
        }

        struct PresetTable
        {
            ReverbProperties presets[kReverbPresetCount];
            PresetTable()
            {
                for (int i = 0; i < kReverbPresetCount; ++i)
                    presets[i] = FromRow(i);
            }
        };
        // The table is built on the first call, so it does not depend on the initialisation order
        // of other static objects. It then stays in place, which keeps pointers returned by
        // ReverbPreset valid for the rest of the run.
        const PresetTable& Presets()
        {
            static const PresetTable table;
            return table;
        }

        // The coefficient a of y = (1 - a) x + a y[-1] whose gain at `hz` is `gain` (0..1); 0 for a gain of 1.
        float OnePoleFor(float gain, double hz)
        {
            // The negated test also catches a NaN gain. Turning away a gain of 1 here keeps q
            // above zero for the division below.
            if (!(gain < 1.0f))
                return 0.0f;
            const double g2 = double(gain) * double(gain);
            // The frequency is held just under half the output rate, where the cosine still falls
            // as the frequency rises.
            const double c = std::cos(2.0 * kPi * std::min(hz, kRate * 0.49) / kRate);
            const double p = 1.0 - g2 * c;
            const double q = 1.0 - g2;
            // Setting the filter's squared gain equal to g2 gives q a^2 - 2 p a + q = 0. The two
            // roots multiply to 1, so the smaller one is the stable filter. With gain 0.5 at a
            // quarter of the rate, c is 0, p is 1 and q is 0.75, giving a = 0.451.
            const double a = (p - std::sqrt(std::max(0.0, p * p - q * q))) / q;
            // A gain of 0 would give a = 1, a filter that never moves from its state; the cap
            // keeps it following its input.
            return float(std::min(std::max(a, 0.0), 0.9999));
        }

        float Dot(const Vector& a, const Vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
        Vector Sub(const Vector& a, const Vector& b) { return { a.x - b.x, a.y - b.y, a.z - b.z }; }
        Vector Scale(const Vector& a, float s) { return { a.x * s, a.y * s, a.z * s }; }
        Vector Cross(const Vector& a, const Vector& b)
        {
            return { a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x };
        }
        float Length(const Vector& a) { return std::sqrt(Dot(a, a)); }
    }

    // Returns null for an index outside the table. The pointer refers to the shared table, so the
    // caller must not free it.
    const ReverbProperties* ReverbPreset(int index)
    {
        if (index < 0 || index >= kReverbPresetCount)
            return nullptr;
        return &Presets().presets[index];
    }

    const char* ReverbPresetName(int index)
    {
        if (index < 0 || index >= kReverbPresetCount)
            return nullptr;
        return kPresetRows[index].name;
    }

    // ---- reverb ----------------------------------------------------------------------------------------

    namespace
    {
        // Delay line lengths in frames at full density. No two share a common factor, so the
        // repeats of the four lines seldom fall on the same frame.
        const unsigned int kLineBase[ReverbUnit::kLines] = { 1187, 1433, 1687, 1931 };
        // Configure copies these without a clamp, so neither may exceed kDiffuserCapacity.
        const unsigned int kDiffuserLength[2] = { 142, 379 };
    }

    // Takes a single block and carves it into the pre-delay, the four lines and the two diffusers,
    // in that order. The size formula is repeated in Clear and the two must agree. On failure
    // memory stays null and nothing else is set up.
    bool ReverbUnit::Allocate()
    {
        const size_t floats = kPreCapacity + size_t(kLines) * kLineCapacity + 2 * size_t(kDiffuserCapacity);
        memory = static_cast<float*>(KitAlloc(sizeof(float) * floats, kMemoryGeneral));
        if (memory == nullptr)
            return false;
        pre = memory;
        for (unsigned int i = 0; i < kLines; ++i)
            lines[i] = memory + kPreCapacity + size_t(i) * kLineCapacity;
        diffusers[0] = memory + kPreCapacity + size_t(kLines) * kLineCapacity;
        diffusers[1] = diffusers[0] + kDiffuserCapacity;
        // Clear comes before Configure because Configure compares the line and diffuser positions
        // with the new lengths.
        Clear();
        Configure(*ReverbPreset(0));
        return true;
    }

    // The lines and diffusers point into this one block, so a single release covers them all.
    // Process must not run again until Allocate has succeeded.
    void ReverbUnit::Free()
    {
        KitFree(memory, kMemoryGeneral);
        memory = nullptr;
    }

    // Silences the unit by zeroing sample memory, positions and filter states. Gains, lengths and
    // coefficients are kept, so Process can call this in mid-stream and carry on with the same
    // settings.
    void ReverbUnit::Clear()
    {
        if (memory == nullptr)
            return;
        const size_t floats = kPreCapacity + size_t(kLines) * kLineCapacity + 2 * size_t(kDiffuserCapacity);
        std::memset(memory, 0, sizeof(float) * floats);
        prePos = 0;
        for (unsigned int i = 0; i < kLines; ++i)
        {
            linePos[i] = 0;
            lineState[i] = 0;
        }
        diffuserPos[0] = diffuserPos[1] = 0;
        roomHFState = roomLFState = 0;
    }

    // Turns the properties into the gains, delays and coefficients that Process reads. Audio
    // already in the lines is left alone, so settings can change while a tail is sounding.
    void ReverbUnit::Configure(const ReverbProperties& p)
    {
        roomGain = MillibelGain(float(p.room));
        roomHFCoefficient = OnePoleFor(MillibelGain(float(p.roomHF)), p.hfReference);
        // Coefficient of a plain one-pole low-pass at the LF reference. Process uses it to split
        // off the low band, which roomLFGain then raises or lowers.
        roomLFCoefficient = float(std::exp(-2.0 * kPi * double(std::max(p.lfReference, 1.0f)) / kRate));
        roomLFGain = MillibelGain(float(p.roomLF));
        reflectionsGain = MillibelGain(float(p.reflections));
        // The longest delay the ring can hold. Process wraps positions with a bit mask, so
        // kPreCapacity must be a power of two.
        const double maxDelay = double(kPreCapacity - 1);
        reflectionsDelay = unsigned(std::min(std::round(double(p.reflectionsDelay) * kRate), maxDelay));
        // The late delay counts from the reflections and not from the direct sound: Generic gives
        // 0.007 + 0.011 = 0.018 seconds.
        lateDelay = unsigned(std::min(std::round(double(p.reflectionsDelay + p.reverbDelay) * kRate), maxDelay));
        // Process adds two lines to each side; the half turns that sum into their average.
        reverbGain = MillibelGain(float(p.reverb)) * 0.5f;
        // Maps 0..100 percent to 0..0.6. The diffusers feed this back into themselves, so it has
        // to stay below 1 for them to die away.
        diffusion = 0.6f * std::min(std::max(p.diffusion, 0.0f), 100.0f) / 100.0f;
        // Density shortens the lines down to half length at 0 percent. Bathroom has density 60, so
        // the scale is 0.8 and the first line becomes 1187 * 0.8 = 949.6, rounded to 950 frames.
        const double scale = 0.5 + 0.5 * std::min(std::max(double(p.density), 0.0), 100.0) / 100.0;
        const double decay = std::max(double(p.decayTime), 0.01);
        for (unsigned int i = 0; i < kLines; ++i)
        {
            unsigned int length = unsigned(std::max(16.0, std::round(kLineBase[i] * scale)));
            if (length > kLineCapacity)
                length = kLineCapacity;
            lineLength[i] = length;
            // Process wraps a position only when it lands exactly on the length, so one left
            // beyond a shortened line would run on out of it.
            if (linePos[i] >= length)
                linePos[i] = 0;
            // Each pass round a line loses its share of 60 dB, so the tail is down by 60 dB after
            // the decay time. A line lasting a tenth of the decay time gets 10^-0.3, about 0.50.
            const double gain = std::pow(10.0, -3.0 * double(length) / (decay * kRate));
            loopGain[i] = float(gain);
            damping[i] = 0.0f;
            // Only a ratio below 1 needs damping. With a ratio of 1 or more, such as Cave at 1.30,
            // high frequencies decay at the same speed as the rest.
            if (p.decayHFRatio < 1.0f)
            {
                const double high = std::pow(10.0, -3.0 * double(length) / (decay * double(std::max(p.decayHFRatio, 0.01f)) * kRate));
                // The loop gain already applies to all frequencies, so the filter supplies just
                // the extra loss at the HF reference, which is the quotient of the two gains.
                damping[i] = OnePoleFor(float(high / gain), p.hfReference);
            }
        }
        for (int i = 0; i < 2; ++i)
        {
            diffuserLength[i] = kDiffuserLength[i];
            if (diffuserPos[i] >= diffuserLength[i])
                diffuserPos[i] = 0;
        }
    }

    // Adds the reverb of interleaved stereo input to out, which must therefore hold valid samples
    // beforehand. Each frame passes through the room filters, the pre-delay, two diffusers and a
    // loop of four cross-fed delay lines.
    void ReverbUnit::Process(const float* in, float* out, unsigned int frames, float scale)
    {
        const unsigned int mask = kPreCapacity - 1;
        for (unsigned int n = 0; n < frames; ++n)
        {
            float x = Finite(0.5f * (Finite(in[2 * n]) + Finite(in[2 * n + 1])) * roomGain * scale);
            roomLFState = x + roomLFCoefficient * (roomLFState - x);
            // Adding (gain - 1) times the low band makes a shelf: the lowest frequencies end up
            // multiplied by roomLFGain and the high ones are unchanged.
            x += (roomLFGain - 1.0f) * roomLFState;
            roomHFState = (1.0f - roomHFCoefficient) * x + roomHFCoefficient * roomHFState;
            x = roomHFState;
            pre[prePos] = x;
            // The sample is stored before the taps are read, so a delay of 0 returns the current
            // one. The unsigned subtraction may wrap below zero; the mask brings it back, so
            // position 3 with delay 5 reads the slot two from the end.
            const float early = reflectionsGain * pre[(prePos - reflectionsDelay) & mask];
            float u = pre[(prePos - lateDelay) & mask];
            prePos = (prePos + 1) & mask;
            for (int d = 0; d < 2; ++d)
            {
                float* line = diffusers[d];
                const float v = line[diffuserPos[d]];
                // Both lines use the old sample v: y takes it minus a share of the input, and the
                // line keeps the input plus the same share of y. This forms an all-pass, which
                // smears a click in time without favouring a frequency.
                const float y = v - diffusion * u;
                line[diffuserPos[d]] = u + diffusion * y;
                diffuserPos[d] = diffuserPos[d] + 1 == diffuserLength[d] ? 0 : diffuserPos[d] + 1;
                u = y;
            }
            float o[kLines];
            float s[kLines];
            for (unsigned int i = 0; i < kLines; ++i)
            {
                // All four outputs are read before anything is written back, because each line's
                // next input mixes all of them.
                o[i] = lines[i][linePos[i]];
                lineState[i] = (1.0f - damping[i]) * o[i] + damping[i] * lineState[i];
                s[i] = lineState[i] * loopGain[i];
            }
            // This mix preserves energy: an input of 1, 0, 0, 0 gives four values of 0.5, whose
            // squares again sum to 1. The decay is thus set by loopGain and damping alone.
            // Changing a sign or the 0.5 could make the loop grow.
            const float m[kLines] = {
                0.5f * (s[0] + s[1] + s[2] + s[3]),
                0.5f * (s[0] - s[1] + s[2] - s[3]),
                0.5f * (s[0] + s[1] - s[2] - s[3]),
                0.5f * (s[0] - s[1] - s[2] + s[3]),
            };
            for (unsigned int i = 0; i < kLines; ++i)
            {
                // Odd lines receive the input inverted. They feed the right side and the even ones
                // the left, so the late tail differs between the ears.
                lines[i][linePos[i]] = m[i] + ((i & 1) != 0 ? -u : u);
                linePos[i] = linePos[i] + 1 == lineLength[i] ? 0 : linePos[i] + 1;
            }
            // The tail is tapped before damping and loop gain, so the first pass is heard at full
            // level. The reflections are the same on both sides.
            out[2 * n] += early + reverbGain * (o[0] + o[2]);
            out[2 * n + 1] += early + reverbGain * (o[1] + o[3]);
        }
        // Every line passes through its damping state: a value that overflowed anywhere shows there.
        bool finite = std::isfinite(roomLFState) && std::isfinite(roomHFState);
        for (unsigned int i = 0; i < kLines; ++i)
            finite = finite && std::isfinite(lineState[i]);
        // A non-finite value would circulate in the feedback loop for good, so the unit is
        // silenced once the block is done. The block's output is cleaned too, since bad samples
        // may already have been added to it.
        if (!finite)
        {
            Clear();
            for (unsigned int n = 0; n < 2 * frames; ++n)
                out[n] = Finite(out[n]);
        }
    }

    // ---- built-in DSPs ---------------------------------------------------------------------------------

    namespace
    {
        // The range and starting value of one parameter. Position in the arrays below is the
        // parameter index that Process and Configure use, so entries must not be reordered on
        // their own.
        struct ParameterInfo
        {
            float low, high, initial;
        };

        const ParameterInfo kLowPassParameters[] = { { 10, 22000, 5000 }, { 1, 10, 1 } };
        const ParameterInfo kEchoParameters[] = { { 10, 5000, 500 }, { 0, 1, 0.5f }, { 0, 16, 0 }, { 0, 1, 1 }, { 0, 1, 1 } };
        const ParameterInfo kDistortionParameters[] = { { 0, 1, 0.5f } };
        const ParameterInfo kChorusParameters[] = { { 0, 1, 0.5f }, { 0, 1, 0.5f }, { 0, 1, 0.5f }, { 0, 1, 0.5f },
                                                    { 0.1f, 100, 40 }, { 0, 20, 0.8f }, { 0, 1, 0.03f } };
        const ParameterInfo kReverbParameters[] = {
            { -10000, 0, 0 },       { -10000, 0, -10000 }, { -10000, 0, 0 },    { 0.1f, 20, 1 },  { 0.1f, 2, 0.5f },
            { -10000, 1000, -10000 }, { 0, 0.3f, 0.02f },  { -10000, 2000, 0 }, { 0, 0.1f, 0.04f }, { 0, 100, 100 },
            { 0, 100, 100 },        { 20, 20000, 5000 },   { -10000, 0, 0 },    { 20, 10000, 250 },
        };

        // The counts are written by hand and must match the array lengths, because callers loop up
        // to them. An unknown type gives null and a count of 0, which Create uses to reject it.
        const ParameterInfo* ParametersOf(int type, int* count)
        {
            switch (type)
            {
                case kDspLowPass:
                case kDspHighPass: *count = 2; return kLowPassParameters;
                case kDspEcho: *count = 5; return kEchoParameters;
                case kDspDistortion: *count = 1; return kDistortionParameters;
                case kDspChorus: *count = 7; return kChorusParameters;
                case kDspSfxReverb: *count = 14; return kReverbParameters;
                default: *count = 0; return nullptr;
            }
        }

        // Holds the top of the echo delay range, 5000 ms, plus one frame. Without the extra frame
        // the longest delay would wrap to the slot about to be written.
        constexpr unsigned int kEchoFrames = 5000 * kOutputRate / 1000 + 1;
        constexpr unsigned int kChorusFrames = 16384;
    }

    int Effect::ParameterCount(int type)
    {
        int count = 0;
        ParametersOf(type, &count);
        return count;
    }

    // The type must have parameters and the index must be below ParameterCount, as neither is
    // checked before the table is read.
    void Effect::ParameterRange(int type, int index, float* low, float* high)
    {
        int count = 0;
        const ParameterInfo* info = ParametersOf(type, &count);
        *low = info[index].low;
        *high = info[index].high;
    }

    // Builds an effect with its initial parameters and the buffers its type needs. Returns null
    // for an unknown type or when an allocation fails; otherwise the caller owns the result and
    // releases it with Destroy.
    Effect* Effect::Create(int type)
    {
        int count = 0;
        const ParameterInfo* info = ParametersOf(type, &count);
        if (info == nullptr)
            return nullptr;
        Effect* effect = KitNew<Effect>();
        if (effect == nullptr)
            return nullptr;
        effect->type = type;
        for (int i = 0; i < count; ++i)
            effect->parameters[i] = info[i].initial;
        bool ok = true;
        if (type == kDspEcho || type == kDspChorus)
        {
            effect->lineFrames = type == kDspEcho ? kEchoFrames : kChorusFrames;
            effect->line = static_cast<float*>(KitAlloc(sizeof(float) * 2 * effect->lineFrames, kMemoryGeneral));
            ok = effect->line != nullptr;
            if (ok)
                std::memset(effect->line, 0, sizeof(float) * 2 * effect->lineFrames);
        }
        else if (type == kDspSfxReverb)
        {
            // Room for kMaxBlock stereo frames, which is the most that Process may be given in one
            // call for a reverb.
            effect->wet = static_cast<float*>(KitAlloc(sizeof(float) * 2 * kMaxBlock, kMemoryGeneral));
            ok = effect->wet != nullptr && effect->reverb.Allocate();
        }
        if (!ok)
        {
            // Destroy also serves for a half-built effect, so whatever was allocated before the
            // failure is released here.
            Destroy(effect);
            return nullptr;
        }
        // This has to follow reverb.Allocate, which loads the Off preset and would otherwise
        // overwrite the settings made from the parameters.
        effect->Configure();
        return effect;
    }

    void Effect::Destroy(Effect* effect)
    {
        if (effect == nullptr)
            return;
        KitFree(effect->line, kMemoryGeneral);
        KitFree(effect->wet, kMemoryGeneral);
        effect->reverb.Free();
        KitDelete(effect);
    }

    // Must run after a filter or reverb parameter changes, since Process works from the values
    // derived here. Echo, distortion and chorus read their parameters afresh in each call and need
    // nothing from it.
    void Effect::Configure()
    {
        const float* p = parameters;
        if (type == kDspLowPass || type == kDspHighPass)
        {
            const double w = 2.0 * kPi * double(p[0]) / kRate;
            const double c = std::cos(w);
            const double alpha = std::sin(w) / (2.0 * double(p[1]));
            // All coefficients are divided by a0 in advance, which spares Process a division per
            // sample. With the cutoff at a quarter of the rate and a resonance of 1, alpha is 0.5
            // and a0 is 1.5.
            const double a0 = 1.0 + alpha;
            if (type == kDspLowPass)
            {
                // These weights give a gain of 1 at 0 Hz whatever the cutoff and resonance.
                b0 = (1.0 - c) / 2.0 / a0;
                b1 = (1.0 - c) / a0;
            }
            else
            {
                // The mirrored weights give a gain of 1 at half the output rate and block 0 Hz.
                b0 = (1.0 + c) / 2.0 / a0;
                b1 = -(1.0 + c) / a0;
            }
            b2 = b0;
            a1 = -2.0 * c / a0;
            a2 = (1.0 - alpha) / a0;
        }
        else if (type == kDspSfxReverb)
        {
            // Starting from Off gives defined values to the properties that no parameter sets.
            ReverbProperties r = *ReverbPreset(0);
            r.room = int(p[kReverbRoom]);
            r.roomHF = int(p[kReverbRoomHF]);
            r.decayTime = p[kReverbDecayTime];
            r.decayHFRatio = p[kReverbDecayHFRatio];
            r.reflections = int(p[kReverbReflectionsLevel]);
            r.reflectionsDelay = p[kReverbReflectionsDelay];
            r.reverb = int(p[kReverbReverbLevel]);
            r.reverbDelay = p[kReverbReverbDelay];
            r.diffusion = p[kReverbDiffusion];
            r.density = p[kReverbDensity];
            r.hfReference = p[kReverbHFReference];
            r.roomLF = int(p[kReverbRoomLF]);
            r.lfReference = p[kReverbLFReference];
            reverb.Configure(r);
        }
    }

    // Works in place on count frames of interleaved stereo. History and line positions live in the
    // effect, so consecutive blocks join without a seam.
    void Effect::Process(float* buffer, unsigned int count)
    {
        const float* p = parameters;
        switch (type)
        {
            case kDspLowPass:
            case kDspHighPass:
                for (unsigned int n = 0; n < count; ++n)
                    for (int c = 0; c < 2; ++c)
                    {
                        const double x = Finite(buffer[2 * n + c]);
                        double y = b0 * x + b1 * x1[c] + b2 * x2[c] - a1 * y1[c] - a2 * y2[c];
                        if (!std::isfinite(y) || !std::isfinite(float(y)))
                        {
                            // The history starts again from silence.
                            y = 0;
                            // y2 is not listed because the shift below overwrites it with the
                            // cleared y1.
                            x1[c] = x2[c] = y1[c] = 0;
                        }
                        x2[c] = x1[c];
                        x1[c] = x;
                        y2[c] = y1[c];
                        y1[c] = y;
                        buffer[2 * n + c] = float(y);
                    }
                break;
            case kDspEcho:
            {
                const unsigned int delay = unsigned(std::lround(double(p[kEchoDelay]) * kRate / 1000.0));
                const float decay = p[kEchoDecayRatio];
                const float dry = p[kEchoDryMix];
                const float wetMix = p[kEchoWetMix];
                for (unsigned int n = 0; n < count; ++n)
                {
                    // Adding lineFrames first keeps the unsigned difference from going below zero:
                    // position 10 with delay 30 in a line of 100 reads slot 80.
                    const unsigned int read = (linePos + lineFrames - delay) % lineFrames;
                    for (int c = 0; c < 2; ++c)
                    {
                        const float x = Finite(buffer[2 * n + c]);
                        const float e = line[2 * read + c];
                        // The line stores the input plus the decayed echo and neither mix level,
                        // so the mixes do not affect how repeats fade. With a decay of 0.5 a
                        // single click of 1 comes back as 1, 0.5 and 0.25 times the wet mix.
                        line[2 * linePos + c] = Finite(x + decay * e);
                        buffer[2 * n + c] = dry * x + wetMix * e;
                    }
                    linePos = linePos + 1 == lineFrames ? 0 : linePos + 1;
                }
                break;
            }
            case kDspDistortion:
            {
                // Capped because a level of 1 would divide by zero on the next line; at the cap k
                // is 1998.
                const float level = std::min(p[kDistortionLevel], 0.999f);
                const float k = 2.0f * level / (1.0f - level);
                for (unsigned int n = 0; n < 2 * count; ++n)
                {
                    const float x = Finite(buffer[n]);
                    // Quiet samples are lifted most while full scale stays at 1. With level 0.5, k
                    // is 2: an input of 0.5 becomes 1.5 / 2 = 0.75, and an input of 1 becomes 3 /
                    // 3 = 1.
                    buffer[n] = Finite((1.0f + k) * x / (1.0f + k * std::fabs(x)));
                }
                break;
            }
            case kDspChorus:
            {
                const double base = double(p[kChorusDelay]) * kRate / 1000.0;
                const double rate = double(p[kChorusRate]);
                const double depth = double(p[kChorusDepth]);
                for (unsigned int n = 0; n < count; ++n)
                {
                    // The input goes into the line first, because a tap whose delay falls below
                    // one frame reads this very slot.
                    for (int c = 0; c < 2; ++c)
                        line[2 * linePos + c] = Finite(buffer[2 * n + c]);
                    float taps[2] = { 0, 0 };
                    for (int i = 0; i < 3; ++i)
                    {
                        // The three taps sweep a third of a cycle apart. The phase comes from a
                        // running frame count, so the sweep carries on smoothly from one block to
                        // the next.
                        const double phase = 2.0 * kPi * rate * double(frames) / kRate + 2.0 * kPi * double(i) / 3.0;
                        // At depth 1 the delay swings between 0 and twice the base, so the line
                        // has to hold twice the longest delay plus one frame for interpolation.
                        const double d = base * (1.0 + depth * std::sin(phase));
                        const unsigned int whole = unsigned(d);
                        const float frac = float(d - double(whole));
                        const unsigned int at0 = (linePos + lineFrames - whole) % lineFrames;
                        // The frame one older than at0. Blending the two allows fractional delays:
                        // 10.25 frames takes 0.75 of the sample 10 back and 0.25 of the one 11
                        // back, which avoids clicks as the delay moves.
                        const unsigned int at1 = (at0 + lineFrames - 1) % lineFrames;
                        for (int c = 0; c < 2; ++c)
                            taps[c] += p[kChorusWetMix1 + i] * ((1.0f - frac) * line[2 * at0 + c] + frac * line[2 * at1 + c]);
                    }
                    // The dry part is read back from the line, where the input has already been
                    // through Finite.
                    for (int c = 0; c < 2; ++c)
                        buffer[2 * n + c] = p[kChorusDryMix] * line[2 * linePos + c] + taps[c];
                    linePos = linePos + 1 == lineFrames ? 0 : linePos + 1;
                    ++frames;
                }
                break;
            }
            case kDspSfxReverb:
            {
                const float dry = MillibelGain(p[kReverbDryLevel]);
                // The reverb adds to its output, so without this the previous block would be heard
                // again.
                std::memset(wet, 0, sizeof(float) * 2 * count);
                // The reverb gets the untouched input; the dry level is applied afterwards and so
                // does not change how much reverb there is.
                reverb.Process(buffer, wet, count, 1.0f);
                for (unsigned int n = 0; n < 2 * count; ++n)
                    buffer[n] = dry * Finite(buffer[n]) + wet[n];
                break;
            }
            default: break;
        }
    }

    // ---- 3D --------------------------------------------------------------------------------------------

    Spatial ComputeSpatial(const ChannelSlot& slot, const Listener& listener, float dopplerScale, float distanceFactor)
    {
        // cone and doppler are assigned only under the conditions further down; otherwise they
        // keep what Spatial itself starts with.
        Spatial out;
        const Vector d = Sub(slot.location, listener.position);
        out.distance = Length(d);

        Vector forward = listener.forward;
        // A listener without a usable direction is taken to face along +z, which also avoids
        // dividing by a zero length.
        if (Length(forward) < 1e-6f)
            forward = { 0, 0, 1 };
        forward = Scale(forward, 1.0f / Length(forward));
        // Removes the part of up that lies along forward, so a tilted up vector still gives a
        // right axis square to the view.
        Vector up = Sub(listener.up, Scale(forward, Dot(listener.up, forward)));
        // Nothing usable is left when up is missing or parallel to forward. The replacement is an
        // axis that forward does not lie close to, or the cross product below would vanish.
        if (Length(up) < 1e-6f)
            up = std::fabs(forward.y) < 0.9f ? Vector{ 0, 1, 0 } : Vector{ 0, 0, -1 };
        up = Scale(up, 1.0f / Length(up));
        // The operand order sets which side is right: up +y and forward +z give +x. Swapping them
        // would exchange left and right.
        const Vector right = Cross(up, forward);
        const float x = Dot(d, right);
        const float z = Dot(d, forward);
        const float h = std::sqrt(x * x + z * z);
        // Height is ignored, and a source straight above or below lands in the centre. With x = 3
        // and z = 4 the pan is 3 / 5 = 0.6, the same as for z = -4 behind the listener.
        float pan3D = h > 1e-9f ? x / h : 0.0f;
        // A spread of 0 keeps the full pan, 180 pulls it to the centre and 360 swaps the sides.
        pan3D *= 1.0f - slot.spread / 180.0f;
        // panLevel blends the two pans: 0 uses the channel's own pan alone and 1 the position
        // alone.
        const float pan = (1.0f - slot.panLevel) * slot.pan + slot.panLevel * pan3D;
        out.pan = std::min(std::max(pan, -1.0f), 1.0f);

        const float orientation = Length(slot.coneOrientation);
        if (orientation > 0.0f && out.distance > 0.0f)
        {
            // d points from the listener to the source, so the minus sign gives the angle between
            // the cone axis and the direction towards the listener.
            const float cosine = -Dot(slot.coneOrientation, d) / (orientation * out.distance);
            // Rounding can push the cosine slightly past 1, where acos would return NaN.
            const float angle = float(std::acos(std::min(std::max(double(cosine), -1.0), 1.0)) * 180.0 / kPi);
            // Cone settings are full angles, hence the halves. With 60 inside, 120 outside and an
            // outside volume of 0.2, a listener at 45 degrees gets 1 - 0.8 * 15 / 30 = 0.6. If
            // both angles are equal, one of the two tests matches first and the division is never
            // reached.
            const float inside = slot.coneInside * 0.5f;
            const float outside = slot.coneOutside * 0.5f;
            if (angle <= inside)
                out.cone = 1.0f;
            else if (angle >= outside)
                out.cone = slot.coneOutsideVolume;
            else
                out.cone = 1.0f + (slot.coneOutsideVolume - 1.0f) * (angle - inside) / (outside - inside);
        }

        const float k = dopplerScale * slot.dopplerLevel;
        if (out.distance > 0.0f && k > 0.0f)
        {
            const Vector n = Scale(d, 1.0f / out.distance);
            const double c = double(kSpeedOfSound) * double(distanceFactor);
            // n points towards the source, so a listener moving that way raises the pitch, while a
            // source moving the same way recedes and lowers it. With c at 340 and k at 1, a source
            // approaching at 34 gives 340 / 306, about 1.11.
            const double num = c + double(k) * double(Dot(listener.velocity, n));
            const double den = c + double(k) * double(Dot(slot.velocity, n));
            // A source closing in at the speed of sound or faster leaves no positive denominator,
            // so it takes the upper limit directly.
            const double ratio = den > 0.0 ? num / den : 10.0;
            out.doppler = float(std::min(std::max(ratio, 0.1), 10.0));
        }
        return out;
    }

    // Inverse-distance volume: full up to minDistance, then falling, and constant beyond
    // maxDistance. With a minimum of 1 and a distance of 4, a scale of 1 gives 1/4 and a scale of
    // 2 gives 1/7.
    float DefaultRolloff(const ChannelSlot& slot, float distance, float rolloffScale)
    {
        const float clamped = std::min(std::max(distance, slot.minDistance), slot.maxDistance);
        const float denominator = slot.minDistance + rolloffScale * (clamped - slot.minDistance);
        // The denominator is zero when minDistance and the clamped distance are both 0, which
        // counts as full volume instead of 0 / 0.
        return denominator > 0.0f ? slot.minDistance / denominator : 1.0f;
    }
}
