// The sound kit's 3D laws, DSPs, chains and reverb, through capture output.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "Kits/SoundKit/SoundKit.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Tests/Kits/SoundKit/SoundKitFixture.h"
#include "Tests/Runtime/Allocator/AllocatorFakes.h"

namespace
{
    constexpr double kPi = 3.14159265358979323846;

    // Phase starts at zero and the rate is fixed at 44100. A whole number of hertz over 44100
    // frames ends on a full cycle, so such a buffer can loop without a jump.
    std::vector<float> MonoSine(double hz, int frames, float amplitude)
    {
        std::vector<float> samples(static_cast<size_t>(frames));
        for (int n = 0; n < frames; ++n)
            samples[size_t(n)] = amplitude * float(std::sin(2.0 * kPi * hz * n / 44100.0));
        return samples;
    }

    // The same signal on both channels: with pan 0 a stereo channel passes it at gain 1.
    std::vector<float> Twice(const std::vector<float>& mono)
    {
        std::vector<float> stereo;
        for (float v : mono)
        {
            stereo.push_back(v);
            stereo.push_back(v);
        }
        return stereo;
    }

    // Constant-power pan law for a mono source, with pan from -1 to 1. Pan -1 gives left 1 and
    // right 0, and pan 0 gives about 0.7071 on both sides; the squares of the two gains add up to
    // 1.
    double MonoLeft(double pan) { return std::cos(kPi * (pan + 1.0) / 4.0); }
    double MonoRight(double pan) { return std::sin(kPi * (pan + 1.0) / 4.0); }

    // The header's biquad, for the expected responses.
    struct Biquad
    {
        // Coefficients are stored already divided by a0, so the difference equation and Gain can
        // take the leading denominator term as 1.
        double b0, b1, b2, a1, a2;
        Biquad(bool lowPass, double cutoff, double q)
        {
            const double w = 2.0 * kPi * cutoff / 44100.0;
            const double c = std::cos(w);
            const double alpha = std::sin(w) / (2.0 * q);
            const double a0 = 1.0 + alpha;
            // The numerators fix the ends of the response. For the low-pass, b0 + b1 + b2 equals 1
            // + a1 + a2, so DC passes at gain 1. For the high-pass the three b terms cancel at DC
            // and leave 0.
            b0 = (lowPass ? (1.0 - c) / 2.0 : (1.0 + c) / 2.0) / a0;
            b1 = (lowPass ? 1.0 - c : -(1.0 + c)) / a0;
            b2 = b0;
            a1 = -2.0 * c / a0;
            a2 = (1.0 - alpha) / a0;
        }
        double Gain(double hz) const
        {
            // Evaluates the transfer function on the unit circle, where z1 is a delay of one
            // sample at the given frequency. The magnitude of the ratio is the steady-state gain
            // for a sine.
            const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * hz / 44100.0);
            const std::complex<double> z2 = z1 * z1;
            return std::abs((b0 + b1 * z1 + b2 * z2) / (1.0 + a1 * z1 + a2 * z2));
        }
    };

    // Root mean square over frames [from, to). The stride picks one channel: 2 reads the left side
    // of interleaved stereo, 1 reads a mono buffer. The range must not be empty, since its length
    // is the divisor.
    double Rms(const float* samples, size_t from, size_t to, int stride)
    {
        double sum = 0;
        for (size_t i = from; i < to; ++i)
            sum += double(samples[i * size_t(stride)]) * samples[i * size_t(stride)];
        return std::sqrt(sum / double(to - from));
    }

    // What the rolloff callback saw and what it should answer. The callback runs on the mixer
    // thread; the atomic members can be read while it mixes, while the plain ones are set and read
    // by the tests between Mix calls.
    struct Recorded
    {
        std::atomic<int> calls{ 0 };
        std::atomic<float> distance{ -1 };
        std::thread::id thread;
        float answer = 1.0f;
        Result stopAnswer = kOk;
        bool stopInside = false;
    };
    // The callback receives a channel and a distance but no user pointer, so it finds its record
    // through this variable. It must be non-null whenever the mixer can call RecordingRolloff.
    Recorded* s_Rolloff = nullptr;

    float RecordingRolloff(Channel* channel, float distance)
    {
        s_Rolloff->thread = std::this_thread::get_id();
        s_Rolloff->distance = distance;
        ++s_Rolloff->calls;
        // Optionally tries to stop the channel from inside its own callback and keeps the result,
        // which lets a test check how a call that would wait on the mixer is answered.
        if (s_Rolloff->stopInside)
            s_Rolloff->stopAnswer = channel->stop();
        return s_Rolloff->answer;
    }
}

// Adds to the base fixture the helpers for building effect groups and running a signal through
// them, and hooks this test's record up to the rolloff callback.
class SoundKitGraphTest : public SoundKitTest
{
protected:
    void SetUp() override
    {
        SoundKitTest::SetUp();
        s_Rolloff = &rolloff;
    }
    void TearDown() override
    {
        // The base teardown releases the system first, so the mixer can no longer reach the
        // callback when the record pointer is cleared.
        SoundKitTest::TearDown();
        s_Rolloff = nullptr;
    }
    // Mixes at least `frames` frames.
    void Mix(size_t frames) { ASSERT_EQ(kOk, capture.Advance(int((frames + kBlock - 1) / kBlock))); }
    // Adds the DSPs in list order, which is also their processing order. Releasing the group does
    // not release them: tests free the DSPs separately or reuse them in another group.
    ChannelGroup* GroupWith(std::initializer_list<DSP*> dsps)
    {
        ChannelGroup* group = nullptr;
        EXPECT_EQ(kOk, system->createChannelGroup("effects", &group));
        for (DSP* dsp : dsps)
            EXPECT_EQ(kOk, group->addDSP(dsp));
        return group;
    }
    // Creates a built-in DSP and applies index and value pairs before handing it back, so it is
    // configured before it joins a group and processes its first block.
    DSP* Builtin(int type, std::initializer_list<std::pair<int, float>> parameters = {})
    {
        DSP* dsp = nullptr;
        EXPECT_EQ(kOk, system->createDSPByType(type, &dsp));
        for (const auto& p : parameters)
            EXPECT_EQ(kOk, dsp->setParameter(p.first, p.second));
        return dsp;
    }
    // Plays a stereo sound into the group (master when null) and mixes `frames`.
    std::vector<float> Through(ChannelGroup* group, const std::vector<float>& stereo, size_t frames, Mode mode = FMOD_LOOP_OFF)
    {
        // Clearing the capture first makes output frame 0 the first frame of this sound. The
        // channel starts paused so that its group is in place before it produces samples.
        capture.Clear();
        Sound* sound = MakeSound(stereo, 2, 44100, mode);
        Channel channel = Play(sound, true);
        if (group != nullptr)
        {
            EXPECT_EQ(kOk, channel.setChannelGroup(group));
        }
        EXPECT_EQ(kOk, channel.setPaused(false));
        Mix(frames);
        // Copies the output because a later run clears the capture; the factor 2 assumes stereo
        // output. Mix rounds up to whole blocks, so asking for 300 frames yields 5 blocks, or 320
        // frames, and the result can be longer than the input.
        std::vector<float> out(capture.Samples(), capture.Samples() + capture.Frames() * 2);
        channel.stop();
        return out;
    }

    Recorded rolloff;
};

// ---- 3D ------------------------------------------------------------------------------------------------

TEST_F(SoundKitGraphTest, RolloffCallbackRunsOnTheMixerWithTheListenerDistance)
{
    Init();
    ASSERT_EQ(kOk, system->set3DRolloffCallback(RecordingRolloff));
    rolloff.answer = 0.25f;
    // A looped constant of 0.5 makes every output sample equal to 0.5 times the gains, so the
    // checks don't depend on the playback position.
    Sound* sound = MakeSound(std::vector<float>(4096, 0.5f), 1, 44100, FMOD_3D | FMOD_3D_CUSTOMROLLOFF | FMOD_LOOP_NORMAL);
    Channel channel = Play(sound, true);
    // Listener and source differ only in z, by 8 - 3 = 5, which is the distance the callback
    // should receive. The source lies straight ahead, so the pan is 0.
    const Vector listener{ 1, 2, 3 };
    ASSERT_EQ(kOk, system->set3DListenerAttributes(0, &listener, nullptr, nullptr, nullptr));
    const Vector ahead{ 1, 2, 8 };
    ASSERT_EQ(kOk, channel.set3DAttributes(&ahead, nullptr));
    Mix(kBlock);
    EXPECT_EQ(0, rolloff.calls.load()) << "a paused channel is not asked";
    ASSERT_EQ(kOk, channel.setPaused(false));
    capture.Clear();
    Mix(2 * kBlock);
    EXPECT_EQ(2, rolloff.calls.load()) << "once per block";
    EXPECT_EQ(capture.MixerThread(), rolloff.thread);
    EXPECT_FLOAT_EQ(5.0f, rolloff.distance.load());
    // Ahead of the listener: centred, a quarter of the amplitude.
    for (size_t n = 0; n < capture.Frames(); n += 17)
    {
        // 0.5 from the sound times 0.25 from the callback gives 0.125, then the mono pan law at
        // centre. A step of 17 samples both blocks without checking each frame.
        EXPECT_NEAR(0.125 * MonoLeft(0), Left(n), 1e-6) << n;
        EXPECT_NEAR(0.125 * MonoRight(0), Right(n), 1e-6) << n;
    }
    // Without the custom-rolloff bit the default law applies (min 1: distance 5 gives 1/5).
    ASSERT_EQ(kOk, channel.stop());
    Sound* plain = MakeSound(std::vector<float>(4096, 0.5f), 1, 44100, FMOD_3D | FMOD_LOOP_NORMAL);
    Channel other = Play(plain, true);
    ASSERT_EQ(kOk, other.set3DAttributes(&ahead, nullptr));
    ASSERT_EQ(kOk, other.setPaused(false));
    // Remembers the count so the next mix can show that a sound without the custom-rolloff bit
    // leaves the callback alone even though one is still installed.
    const int before = rolloff.calls;
    capture.Clear();
    Mix(kBlock);
    EXPECT_EQ(before, rolloff.calls.load());
    EXPECT_NEAR(0.5 * 0.2 * MonoLeft(0), Left(kBlock - 1), 1e-6);
    // An answer that is not a gain counts as silence.
    rolloff.answer = NAN;
    ASSERT_EQ(kOk, other.stop());
    // This channel gets no 3D attributes of its own; they don't matter, because the NaN answer
    // must give exact zeros at whatever distance.
    Play(sound);
    capture.Clear();
    Mix(kBlock);
    EXPECT_EQ(0.0f, Left(3));
}

TEST_F(SoundKitGraphTest, ListenerRelativePanSpreadAndPanLevel)
{
    struct Case
    {
        const char* name;
        Vector forward;
        Vector source;
        float panLevel;
        float pan2D;
        float spread;
        // The pan that the angle, the pan level and the spread should combine to; it is checked
        // through the mono pan law on both channels.
        double pan;  // expected
    };
    // The 3D pan is the rightward share of the direction: source (3, 0, -4) is 5 away, so 3/5 =
    // 0.6. Pan level mixes 2D and 3D pan: 0.75 * -0.5 + 0.25 * 1 = -0.125. The spread rows fit a
    // factor of 1 - spread / 180, so 90 gives 0.5 and 360 gives -1.
    const Case cases[] = {
        { "ahead", { 0, 0, 1 }, { 0, 0, 4 }, 1, 0, 0, 0.0 },
        { "right", { 0, 0, 1 }, { 4, 0, 0 }, 1, 0, 0, 1.0 },
        { "left", { 0, 0, 1 }, { -4, 0, 0 }, 1, 0, 0, -1.0 },
        { "behind right", { 0, 0, 1 }, { 3, 0, -4 }, 1, 0, 0, 0.6 },
        { "above", { 0, 0, 1 }, { 0, 7, 0 }, 1, 0, 0, 0.0 },
        { "listener facing +x: +z is to its left", { 1, 0, 0 }, { 0, 0, 4 }, 1, 0, 0, -1.0 },
        { "pan level 0 keeps the 2D pan", { 0, 0, 1 }, { 4, 0, 0 }, 0, -0.5f, 0, -0.5 },
        { "pan level 0.25 blends", { 0, 0, 1 }, { 4, 0, 0 }, 0.25f, -0.5f, 0, 0.75 * -0.5 + 0.25 },
        { "spread 90 halves the 3D pan", { 0, 0, 1 }, { 4, 0, 0 }, 1, 0, 90, 0.5 },
        { "spread 360 mirrors it", { 0, 0, 1 }, { 4, 0, 0 }, 1, 0, 360, -1.0 },
    };
    Init();
    // The recorded answer stays at its default of 1, so distance does not change the level and the
    // cases measure pan alone.
    ASSERT_EQ(kOk, system->set3DRolloffCallback(RecordingRolloff));
    Sound* sound = MakeSound(std::vector<float>(4096, 0.5f), 1, 44100, FMOD_3D | FMOD_3D_CUSTOMROLLOFF | FMOD_LOOP_NORMAL);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Vector up{ 0, 1, 0 };
        // The listener belongs to the system and keeps its orientation between cases, so it is set
        // again for each one. With up at +y, facing +x puts +z on the left.
        ASSERT_EQ(kOk, system->set3DListenerAttributes(0, nullptr, nullptr, &c.forward, &up));
        Channel channel = Play(sound, true);
        ASSERT_EQ(kOk, channel.set3DAttributes(&c.source, nullptr));
        ASSERT_EQ(kOk, channel.set3DPanLevel(c.panLevel));
        ASSERT_EQ(kOk, channel.setPan(c.pan2D));
        ASSERT_EQ(kOk, channel.set3DSpread(c.spread));
        ASSERT_EQ(kOk, channel.setPaused(false));
        capture.Clear();
        Mix(kBlock);
        EXPECT_NEAR(0.5 * MonoLeft(c.pan), Left(5), 1e-6);
        EXPECT_NEAR(0.5 * MonoRight(c.pan), Right(5), 1e-6);
        // The sound loops, so a channel left running would add its signal to the next case.
        ASSERT_EQ(kOk, channel.stop());
    }
}

TEST_F(SoundKitGraphTest, DefaultRolloffAndCone)
{
    struct Case
    {
        const char* name;
        float distance;
        float minDistance;
        float rolloffScale;
        Vector orientation;
        double gain;
    };
    // The distance rows follow min / (min + scale * (distance - min)): at distance 4 and min 1,
    // scale 1 gives 1/4 and scale 2 gives 1/7. Distance 400 is held at max 100, giving 1/100.
    // These rows have a zero orientation, for which the cone must not attenuate. The cone rows use
    // min 10, so distance 4 adds no rolloff. At 90 degrees off axis the gain is 1 - 0.8 * (90 -
    // 30) / (120 - 30), about 0.467.
    const Case cases[] = {
        { "within min", 0.5f, 1, 1, {}, 1.0 },
        { "inverse at 4", 4, 1, 1, {}, 0.25 },
        { "rolloff scale 2", 4, 1, 2, {}, 1.0 / 7.0 },
        { "clamped at max 100", 400, 1, 1, {}, 0.01 },
        // Inside 60, outside 240 degrees, outside volume 0.2: half angles 30 and 120.
        { "facing the listener", 4, 10, 1, { 0, 0, -1 }, 1.0 },
        { "90 degrees off", 4, 10, 1, { 1, 0, 0 }, 1.0 - 0.8 * 60.0 / 90.0 },
        { "facing away", 4, 10, 1, { 0, 0, 1 }, 0.2 },
    };
    Init();
    Sound* sound = MakeSound(std::vector<float>(4096, 0.5f), 1, 44100, FMOD_3D | FMOD_LOOP_NORMAL);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The rolloff scale is a system setting, so it is written for every case; otherwise the
        // value 2 would carry over into later rows.
        ASSERT_EQ(kOk, system->set3DSettings(1.0f, 1.0f, c.rolloffScale));
        Channel channel = Play(sound, true);
        // The listener is at the origin and the source on the +z axis, so an orientation of (0, 0,
        // -1) points the cone at the listener.
        const Vector at{ 0, 0, c.distance };
        ASSERT_EQ(kOk, channel.set3DAttributes(&at, nullptr));
        ASSERT_EQ(kOk, channel.set3DMinMaxDistance(c.minDistance, 100));
        ASSERT_EQ(kOk, channel.set3DConeSettings(60, 240, 0.2f));
        ASSERT_EQ(kOk, channel.set3DConeOrientation(&c.orientation));
        ASSERT_EQ(kOk, channel.setPaused(false));
        capture.Clear();
        Mix(kBlock);
        EXPECT_NEAR(0.5 * c.gain * MonoLeft(0), Left(3), 1e-6);
        ASSERT_EQ(kOk, channel.stop());
    }
    // The rest checks that bad values are refused with an error, not clamped: min above max,
    // inside angle above outside, values past their range, a NaN coordinate, a second listener and
    // a zero factor.
    Channel channel = Play(sound, true);
    EXPECT_EQ(kErrInvalidParam, channel.set3DMinMaxDistance(5, 4));
    EXPECT_EQ(kErrInvalidParam, channel.set3DConeSettings(90, 60, 0.5f));
    EXPECT_EQ(kErrInvalidParam, channel.set3DSpread(361));
    EXPECT_EQ(kErrInvalidParam, channel.set3DPanLevel(1.5f));
    EXPECT_EQ(kErrInvalidParam, channel.set3DDopplerLevel(6));
    const Vector bad{ NAN, 0, 0 };
    EXPECT_EQ(kErrInvalidParam, channel.set3DAttributes(&bad, nullptr));
    EXPECT_EQ(kErrInvalidParam, system->set3DListenerAttributes(1, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(kErrInvalidParam, system->set3DSettings(1.0f, 0.0f, 1.0f));
}

TEST_F(SoundKitGraphTest, DopplerShiftsTheMeasuredFrequency)
{
    Init();
    // One second of 1 kHz loops seamlessly.
    Sound* sound = MakeSound(MonoSine(1000, 44100, 0.5f), 1, 44100, FMOD_3D | FMOD_LOOP_NORMAL);
    Channel channel = Play(sound, true);
    // The source stays at z = 10 while its velocity is 34 along +z. Velocity feeds the pitch only;
    // position is not advanced by it, so level and pan hold still during the measurement.
    const Vector at{ 0, 0, 10 };
    const Vector away{ 0, 0, 34 };  // a tenth of the speed of sound
    ASSERT_EQ(kOk, channel.set3DAttributes(&at, &away));
    // Min distance 20 is beyond the source's 10, so rolloff stays at 1.
    ASSERT_EQ(kOk, channel.set3DMinMaxDistance(20, 100));
    ASSERT_EQ(kOk, channel.setPaused(false));
    Mix(8192);
    // The peak of a Hann-windowed DFT, searched in 0.25 Hz steps.
    const size_t frames = 8192;
    double best = 0;
    double bestHz = 0;
    // The range holds both the shifted tone near 909.1 Hz and the original 1000 Hz, so a missing
    // shift would show up as a peak at 1000. Plain DFT bins over 8192 frames lie about 5.4 Hz
    // apart, too coarse for the 1 Hz tolerance.
    for (double hz = 850; hz <= 1050; hz += 0.25)
    {
        std::complex<double> sum;
        for (size_t n = 0; n < frames; ++n)
        {
            // The window fades both ends of the record to zero, which keeps leakage from the
            // cut-off sine from moving the peak.
            const double window = 0.5 - 0.5 * std::cos(2.0 * kPi * double(n) / double(frames - 1));
            sum += double(Left(n)) * window * std::polar(1.0, -2.0 * kPi * hz * double(n) / 44100.0);
        }
        if (std::abs(sum) > best)
        {
            best = std::abs(sum);
            bestHz = hz;
        }
    }
    EXPECT_NEAR(1000.0 * 340.0 / 374.0, bestHz, 1.0);
    // Doppler level 0 leaves the pitch alone: the unit-rate samples exactly.
    ASSERT_EQ(kOk, channel.set3DDopplerLevel(0));
    // Rewinds the sound so the sine restarts at phase 0 and can be compared with the formula
    // sample by sample.
    ASSERT_EQ(kOk, channel.setPosition(0, kTimeUnitPcm));
    capture.Clear();
    Mix(kBlock);
    for (size_t n = 0; n < kBlock; ++n)
        ASSERT_NEAR(0.5 * std::sin(2.0 * kPi * 1000.0 * double(n) / 44100.0) * MonoLeft(0), Left(n), 1e-6) << n;
}

TEST_F(SoundKitGraphTest, ACallbackThatWouldWaitForItselfIsRefused)
{
    Init();
    ASSERT_EQ(kOk, system->set3DRolloffCallback(RecordingRolloff));
    rolloff.stopInside = true;
    Sound* sound = MakeSound(std::vector<float>(4096, 0.5f), 1, 44100, FMOD_3D | FMOD_3D_CUSTOMROLLOFF | FMOD_LOOP_NORMAL);
    Channel channel = Play(sound);
    // During this block the mixer calls the rolloff callback, which calls stop on the channel
    // being mixed. Waiting for the mixer there would deadlock, so the call must come back with the
    // busy error.
    Mix(kBlock);
    EXPECT_EQ(kErrBusyThread, rolloff.stopAnswer);
    bool playing = false;
    // The refused stop must have left the channel valid and playing.
    EXPECT_EQ(kOk, channel.isPlaying(&playing));
    // From the test thread the same stop call is allowed and succeeds.
    rolloff.stopInside = false;
    EXPECT_EQ(kOk, channel.stop());
}

// ---- built-in DSPs -------------------------------------------------------------------------------------

TEST_F(SoundKitGraphTest, LowAndHighPassFollowTheirBiquads)
{
    struct Case
    {
        int type;
        bool lowPass;
    };
    // Both filters go through the same checks. Each pass initialises the system and closes it at
    // the end, so the second starts with new groups and units.
    for (const Case c : { Case{ kDspLowPass, true }, Case{ kDspHighPass, false } })
    {
        SCOPED_TRACE(c.lowPass ? "low-pass" : "high-pass");
        Init();
        // Parameter 0 is the cutoff and parameter 1 the resonance, matching the Biquad below with
        // cutoff 1000 and Q 1.
        DSP* dsp = Builtin(c.type, { { 0, 1000.0f }, { 1, 1.0f } });
        ChannelGroup* group = GroupWith({ dsp });
        const Biquad expected(c.lowPass, 1000, 1);
        EXPECT_NEAR(1.0, expected.Gain(1000), 1e-9) << "|H(fc)| = Q";
        for (double hz : { 250.0, 1000.0, 4000.0 })
        {
            const std::vector<float> sine = MonoSine(hz, 16384, 0.5f);
            const std::vector<float> out = Through(group, Twice(sine), 16384);
            // Compares only the second half of the run, once the filter's start-up transient has
            // died away. Output is interleaved stereo, hence stride 2, while the source sine is
            // mono with stride 1.
            const double gain = Rms(out.data(), 8192, 16384, 2) / Rms(sine.data(), 8192, 16384, 1);
            // One percent relative tolerance, plus a small absolute term that matters where the
            // expected gain is close to zero.
            EXPECT_NEAR(expected.Gain(hz), gain, 0.01 * expected.Gain(hz) + 1e-4) << hz;
        }
        if (c.lowPass)
        {
            // A second-order filter falls about 12 dB per octave, and 1000 to 4000 Hz is two
            // octaves. This checks the reference formula itself, not the mixer.
            EXPECT_NEAR(-24.0, 20.0 * std::log10(expected.Gain(4000)), 1.5) << "two octaves up";
        }
        // DC and Nyquist.
        std::vector<float> alternating(8192);
        // Flipping the sign on every sample is a tone at half the sample rate, the highest
        // frequency the signal can carry.
        for (size_t n = 0; n < alternating.size(); ++n)
            alternating[n] = n % 2 == 0 ? 0.5f : -0.5f;
        const std::vector<float> dc = Through(group, Twice(std::vector<float>(8192, 0.5f)), 8192);
        const std::vector<float> nyquist = Through(group, Twice(alternating), 8192);
        // Frame 8000 is late enough for the output to have settled. A low-pass keeps DC at 0.5 and
        // removes Nyquist, a high-pass does the opposite; the Nyquist sample is compared by size
        // because its sign alternates.
        EXPECT_NEAR(c.lowPass ? 0.5 : 0.0, dc[2 * 8000], 1e-4);
        EXPECT_NEAR(c.lowPass ? 0.0 : 0.5, std::fabs(nyquist[2 * 8000]), 1e-4);
        // The impulse response against the difference equation, from a fresh filter.
        ASSERT_EQ(kOk, group->release());
        // A filter carries its past inputs and outputs into the next sound, so the runs above
        // would colour the impulse response. A new DSP starts with that history at zero.
        ASSERT_EQ(kOk, dsp->release());
        dsp = Builtin(c.type, { { 0, 1000.0f }, { 1, 1.0f } });
        group = GroupWith({ dsp });
        std::vector<float> impulse(64, 0.0f);
        impulse[0] = 1.0f;
        const std::vector<float> response = Through(group, Twice(impulse), kBlock);
        // The last two inputs and outputs. The shift below moves the older value first, x2 before
        // x1 and y2 before y1; the other order would lose a sample of history.
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (int n = 0; n < 8; ++n)
        {
            const double x = n == 0 ? 1.0 : 0.0;
            const double y = expected.b0 * x + expected.b1 * x1 + expected.b2 * x2 - expected.a1 * y1 - expected.a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            EXPECT_NEAR(y, response[2 * size_t(n)], 1e-6) << n;
            EXPECT_NEAR(y, response[2 * size_t(n) + 1], 1e-6) << n;
        }
        // Closing lets the next pass call Init again on the same system; the fixture still
        // releases the system itself in TearDown.
        ASSERT_EQ(kOk, system->close());
    }
}

TEST_F(SoundKitGraphTest, BypassedInactiveAndRemovedDspsPassTheSignalExactly)
{
    Init();
    // A stereo sound at pan 0 passes at gain 1, so with the filter out of the path the output can
    // be compared with the ramp byte by byte.
    const std::vector<float> ramp = StereoRamp(600);
    DSP* lowPass = Builtin(kDspLowPass, { { 0, 500.0f } });
    ChannelGroup* group = GroupWith({ lowPass });
    const std::vector<float> filtered = Through(group, ramp, 600);
    // Counts samples that the filter changed. Without this check the exact comparisons below would
    // also pass if the filter had no effect in the first place.
    size_t differing = 0;
    for (size_t i = 0; i < ramp.size(); ++i)
        differing += filtered[i] != ramp[i];
    EXPECT_GT(differing, ramp.size() / 2) << "the filter acts";

    ASSERT_EQ(kOk, lowPass->setBypass(true));
    std::vector<float> out = Through(group, ramp, 600);
    // The output covers 640 frames, since 600 is rounded up to 10 blocks; the comparison uses the
    // ramp's size and ignores the silent rest.
    EXPECT_EQ(0, std::memcmp(ramp.data(), out.data(), ramp.size() * sizeof(float))) << "bypassed";
    bool bypass = false;
    ASSERT_EQ(kOk, lowPass->getBypass(&bypass));
    EXPECT_TRUE(bypass);

    ASSERT_EQ(kOk, lowPass->setBypass(false));
    // Bypass is switched off before the DSP is made inactive, so this run tests the active flag
    // alone.
    ASSERT_EQ(kOk, lowPass->setActive(false));
    out = Through(group, ramp, 600);
    EXPECT_EQ(0, std::memcmp(ramp.data(), out.data(), ramp.size() * sizeof(float))) << "inactive";

    ASSERT_EQ(kOk, lowPass->setActive(true));
    // Removing takes the DSP out of its group but keeps the object alive, which is why it can be
    // added again further down.
    ASSERT_EQ(kOk, lowPass->remove());
    out = Through(group, ramp, 600);
    EXPECT_EQ(0, std::memcmp(ramp.data(), out.data(), ramp.size() * sizeof(float))) << "removed";
    ASSERT_EQ(kOk, group->addDSP(lowPass));
    out = Through(group, ramp, 600);
    differing = 0;
    for (size_t i = 0; i < ramp.size(); ++i)
        differing += out[i] != ramp[i];
    EXPECT_GT(differing, ramp.size() / 2) << "added back, it acts again";
    EXPECT_EQ(kOk, lowPass->release());
}

TEST_F(SoundKitGraphTest, DspsRunInTheOrderTheyWereAdded)
{
    Init();
    const std::vector<float> sine = Twice(MonoSine(3000, 2048, 0.9f));
    // Builds the chain anew on each call, so no filter state passes from one run to the next and
    // runs with equal order must match bit for bit.
    auto run = [&](bool lowPassFirst) {
        DSP* lowPass = Builtin(kDspLowPass, { { 0, 800.0f }, { 1, 4.0f } });
        DSP* distortion = Builtin(kDspDistortion, { { 0, 0.9f } });
        // Distortion is not linear, so swapping it with the filter changes the result: filtering
        // last also softens the harmonics that the distortion adds, filtering first does not.
        ChannelGroup* group = lowPassFirst ? GroupWith({ lowPass, distortion }) : GroupWith({ distortion, lowPass });
        std::vector<float> out = Through(group, sine, 2048);
        EXPECT_EQ(kOk, group->release());
        EXPECT_EQ(kOk, lowPass->release());
        EXPECT_EQ(kOk, distortion->release());
        return out;
    };
    const std::vector<float> first = run(true);
    const std::vector<float> second = run(false);
    const std::vector<float> again = run(true);
    EXPECT_EQ(0, std::memcmp(first.data(), again.data(), first.size() * sizeof(float)));
    double largest = 0;
    // The largest gap between the two orders must exceed 0.05, far above rounding error, so a
    // mixer that ignored the order would fail.
    for (size_t i = 0; i < first.size(); ++i)
        largest = std::max(largest, double(std::fabs(first[i] - second[i])));
    EXPECT_GT(largest, 0.05);
}

TEST_F(SoundKitGraphTest, EchoReturnsAfterItsDelayAndDecays)
{
    Init();
    // 100 ms at 44100 Hz is 4410 frames. The first repeat has the wet level 0.7, and each later
    // one is halved by the decay ratio: 0.35 at 8820 and 0.175 at 13230. The next would fall at
    // 17640, past the 14000 frames checked.
    DSP* echo = Builtin(kDspEcho, { { kEchoDelay, 100.0f }, { kEchoDecayRatio, 0.5f }, { kEchoDryMix, 1.0f }, { kEchoWetMix, 0.7f } });
    ChannelGroup* group = GroupWith({ echo });
    std::vector<float> impulse(2, 0.0f);
    // One stereo frame with 1 on both channels.
    impulse[0] = 1.0f;
    impulse[1] = 1.0f;
    const std::vector<float> out = Through(group, impulse, 14000);
    for (size_t n = 0; n < 14000; ++n)
    {
        double expected = 0;
        if (n == 0)
            expected = 1.0;
        else if (n == 4410)
            expected = 0.7;
        else if (n == 8820)
            expected = 0.35;
        else if (n == 13230)
            expected = 0.175;
        // Checks the silent frames between the repeats as well, so a repeat that lands one frame
        // off fails twice.
        ASSERT_NEAR(expected, out[2 * n], 1e-6) << n;
    }
}

TEST_F(SoundKitGraphTest, DistortionAndChorusFollowTheirFormulas)
{
    Init();
    // Distortion at level 0.5: k = 2, y = 3x / (1 + 2|x|).
    DSP* distortion = Builtin(kDspDistortion, { { kDistortionLevel, 0.5f } });
    ChannelGroup* group = GroupWith({ distortion });
    // Takes in both signs, zero and full scale. For 0.5 the formula gives 1.5 / 2 = 0.75, while 1,
    // -1 and 0 map to themselves.
    const std::vector<float> input = { 0.5f, -0.25f, 0.1f, 1.0f, -1.0f, 0.0f };
    std::vector<float> out = Through(group, Twice(input), kBlock);
    for (size_t n = 0; n < input.size(); ++n)
        EXPECT_NEAR(3.0 * input[n] / (1.0 + 2.0 * std::fabs(input[n])), out[2 * n], 1e-6) << n;
    ASSERT_EQ(kOk, group->release());

    const float dry = 0.5f, wet[3] = { 0.3f, 0.2f, 0.1f }, delayMs = 2.0f, rate = 5.0f, depth = 0.5f;
    DSP* chorus = Builtin(kDspChorus, { { kChorusDryMix, dry },
                                        { kChorusWetMix1, wet[0] },
                                        { kChorusWetMix2, wet[1] },
                                        { kChorusWetMix3, wet[2] },
                                        { kChorusDelay, delayMs },
                                        { kChorusRate, rate },
                                        { kChorusDepth, depth } });
    group = GroupWith({ chorus });
    // Two sines of unrelated frequency with a combined peak of at most 0.9, so a wrong delay is
    // unlikely to match by repetition.
    std::vector<float> signal(2048);
    for (size_t n = 0; n < signal.size(); ++n)
        signal[n] = float(std::sin(0.05 * double(n)) * 0.6 + 0.3 * std::sin(0.31 * double(n)));
    out = Through(group, Twice(signal), 2048);
    // Before the first frame the delay line holds silence, so negative indices read as 0 and stay
    // out of the vector.
    auto x = [&](long m) { return m < 0 ? 0.0 : double(signal[size_t(m)]); };
    for (long n = 0; n < 2048; ++n)
    {
        double expected = double(dry) * x(n);
        for (int i = 0; i < 3; ++i)
        {
            // The delay of each of the three taps swings around 2 ms, which is 88.2 frames, by
            // half of that: from 44.1 to 132.3 frames. The taps run a third of a cycle apart. The
            // phase counts from the DSP's first frame, so the test needs a newly created chorus.
            const double d = double(delayMs) * 44.1 *
                             (1.0 + double(depth) * std::sin(2.0 * kPi * double(rate) * double(n) / 44100.0 + 2.0 * kPi * i / 3.0));
            const long whole = long(d);
            const double frac = d - double(whole);
            // Reads between two samples by linear interpolation. At n = 0 the first tap has d =
            // 88.2, so it weighs the sample 88 frames back by 0.8 and the one 89 back by 0.2.
            expected += double(wet[i]) * ((1.0 - frac) * x(n - whole) + frac * x(n - whole - 1));
        }
        ASSERT_NEAR(expected, out[2 * size_t(n)], 1e-5) << n;
    }
}

TEST_F(SoundKitGraphTest, ParametersAreClampedToTheirRanges)
{
    struct Case
    {
        int type;
        int index;
        float value;
        float kept;
    };
    // Pairs of a value outside the range and the limit it should end up at, for example an echo
    // delay of 3 kept as 10 and one of 9000 kept as 5000.
    const Case cases[] = {
        { kDspEcho, kEchoDelay, 3, 10 },
        { kDspEcho, kEchoDelay, 9000, 5000 },
        { kDspEcho, kEchoDecayRatio, 1.5f, 1 },
        { kDspChorus, kChorusDelay, 0, 0.1f },
        { kDspChorus, kChorusRate, 25, 20 },
        { kDspLowPass, kLowPassCutoff, 5, 10 },
        { kDspHighPass, kHighPassResonance, 20, 10 },
        { kDspDistortion, kDistortionLevel, -1, 0 },
        { kDspSfxReverb, kReverbRoom, 500, 0 },
        { kDspSfxReverb, kReverbDecayTime, 0.01f, 0.1f },
        { kDspSfxReverb, kReverbReflectionsDelay, 0.5f, 0.3f },
        { kDspSfxReverb, kReverbLFReference, 12000, 10000 },
    };
    Init();
    for (const Case& c : cases)
    {
        DSP* dsp = Builtin(c.type);
        // An out-of-range value is not an error: the call succeeds and stores the nearest limit,
        // which getParameter then returns.
        ASSERT_EQ(kOk, dsp->setParameter(c.index, c.value));
        float kept = 0;
        ASSERT_EQ(kOk, dsp->getParameter(c.index, &kept));
        EXPECT_FLOAT_EQ(c.kept, kept) << c.type << " " << c.index;
        EXPECT_EQ(kOk, dsp->release());
    }
    DSP* lowPass = Builtin(kDspLowPass);
    // Unlike large values, a wrong index or NaN is refused. The filter has parameters 0 and 1, so
    // 2 and -1 are just outside on either side.
    EXPECT_EQ(kErrInvalidParam, lowPass->setParameter(2, 1));
    EXPECT_EQ(kErrInvalidParam, lowPass->setParameter(-1, 1));
    EXPECT_EQ(kErrInvalidParam, lowPass->setParameter(0, NAN));
    DSP* none = nullptr;
    EXPECT_EQ(kErrInvalidParam, system->createDSPByType(99, &none));
    // A failed creation must leave the output pointer null.
    EXPECT_EQ(nullptr, none);
    DSP* head = nullptr;
    ChannelGroup* master = nullptr;
    ASSERT_EQ(kOk, system->getMasterChannelGroup(&master));
    ASSERT_EQ(kOk, master->getDSPHead(&head));
    // The head unit belongs to its group: it cannot be taken out, released by the caller, or added
    // as if it were an ordinary DSP.
    EXPECT_EQ(kErrInvalidParam, head->remove());
    EXPECT_EQ(kErrInvalidParam, head->release());
    EXPECT_EQ(kErrInvalidParam, master->addDSP(head));
}

// ---- custom DSPs ---------------------------------------------------------------------------------------

namespace
{
    // Shared between a test and its DSP callback, reached through the DSP's user data. Members
    // that are read while the mixer may be running are atomic; the plain ones are read or changed
    // between Mix calls. The record must outlive the last callback.
    struct CustomRecord
    {
        std::atomic<int> calls{ 0 };
        std::atomic<bool> released{ false };
        std::atomic<int> callsAfterRelease{ 0 };
        std::atomic<bool> silentInput{ true };
        std::thread::id thread;
        unsigned int length = 0;
        int inChannels = 0;
        int outChannels = 0;
        float constant = 0.0f;
        bool passInput = true;
        DSP* self = nullptr;
        Result bypassInside = kOk;
        bool callBypass = false;
    };

    // Writes twice the input and notes how it was called. It dereferences the user data, so a
    // description with this callback must set it. The output is filled with inChannels samples per
    // frame, which fits where both channel counts are equal.
    Result Doubling(DSPState* state, float* in, float* out, unsigned int length, int inChannels, int outChannels)
    {
        void* data = nullptr;
        state->instance->getUserData(&data);
        CustomRecord& record = *static_cast<CustomRecord*>(data);
        ++record.calls;
        if (record.released)
            ++record.callsAfterRelease;
        record.thread = std::this_thread::get_id();
        record.length = length;
        record.inChannels = inChannels;
        record.outChannels = outChannels;
        // Changes its own DSP from inside the callback, a call that would have to wait for the
        // very thread it runs on.
        if (record.callBypass)
            record.bypassInside = state->instance->setBypass(true);
        for (unsigned int i = 0; i < length * unsigned(inChannels); ++i)
            out[i] = 2.0f * in[i];
        return kOk;
    }

    // Reports success without writing to the output. The test that chains it before Doubling still
    // expects the doubled ramp, so the output buffer must already hold the input when a read
    // callback starts.
    Result Passing(DSPState*, float*, float*, unsigned int, int, int) { return kOk; }

    Result Constant(DSPState* state, float* in, float* out, unsigned int length, int inChannels, int)
    {
        void* data = nullptr;
        state->instance->getUserData(&data);
        CustomRecord& record = *static_cast<CustomRecord*>(data);
        ++record.calls;
        for (unsigned int i = 0; i < length * unsigned(inChannels); ++i)
        {
            // Notes whether any input was non-zero before overwriting it, so a test can show that
            // the unit was fed silence.
            if (in[i] != 0.0f)
                record.silentInput = false;
            out[i] = record.constant;
        }
        return kOk;
    }
}

TEST_F(SoundKitGraphTest, ACustomDspProcessesItsGroupOnTheMixer)
{
    Init();
    CustomRecord record;
    DSPDescription description;
    description.read = Doubling;
    description.userData = &record;
    DSP* doubling = nullptr;
    ASSERT_EQ(kOk, system->createDSP(&description, &doubling));
    void* data = nullptr;
    ASSERT_EQ(kOk, doubling->getUserData(&data));
    EXPECT_EQ(&record, data);
    DSPDescription passDescription;
    passDescription.read = Passing;
    DSP* passing = nullptr;
    ASSERT_EQ(kOk, system->createDSP(&passDescription, &passing));
    // The pass-through unit comes first, so a signal lost there would leave the doubling unit with
    // nothing to double.
    ChannelGroup* group = GroupWith({ passing, doubling });

    const std::vector<float> ramp = StereoRamp(300);
    const std::vector<float> out = Through(group, ramp, 300);
    for (size_t i = 0; i < ramp.size(); ++i)
        ASSERT_EQ(2.0f * ramp[i], out[i]) << i;
    EXPECT_EQ(capture.MixerThread(), record.thread);
    EXPECT_EQ(kBlock, record.length);
    EXPECT_EQ(2, record.inChannels);
    EXPECT_EQ(2, record.outChannels);

    // Made on the mixer thread inside its own callback, a call that would wait for it is refused.
    record.callBypass = true;
    // The sound has been stopped by now, but the group's units still run on silence, so the
    // callback is reached and records the result.
    Mix(kBlock);
    EXPECT_EQ(kErrBusyThread, record.bypassInside);
    record.callBypass = false;

    // Bypassed, it is not called.
    ASSERT_EQ(kOk, doubling->setBypass(true));
    // Taken after the bypass call has returned; from here on the count must not move.
    const int calls = record.calls;
    const std::vector<float> plain = Through(group, ramp, 300);
    EXPECT_EQ(calls, record.calls.load());
    EXPECT_EQ(0, std::memcmp(ramp.data(), plain.data(), ramp.size() * sizeof(float)));
    // This description declares no parameters, so even index 0 is refused.
    EXPECT_EQ(kErrInvalidParam, doubling->setParameter(0, 1.0f));
    DSPDescription empty;
    DSP* none = nullptr;
    // A description without a read callback cannot make a DSP.
    EXPECT_EQ(kErrInvalidParam, system->createDSP(&empty, &none));
}

TEST_F(SoundKitGraphTest, NoCallbackArrivesOnceItsGroupIsReleased)
{
    Init();
    CustomRecord record;
    DSPDescription description;
    description.read = Doubling;
    description.userData = &record;
    DSP* doubling = nullptr;
    ASSERT_EQ(kOk, system->createDSP(&description, &doubling));
    ChannelGroup* group = GroupWith({ doubling });
    Sound* sound = MakeSound(StereoRamp(500), 2, 44100, FMOD_LOOP_NORMAL);
    Channel channel = Play(sound);
    ASSERT_EQ(kOk, channel.setChannelGroup(group));

    std::atomic<bool> stop{ false };
    // Mixes continuously on another thread, so the group release below happens while callbacks are
    // arriving.
    std::thread mixing([&] {
        while (!stop)
            capture.Advance(1);
    });
    // Waits until the callback has run 20 times, so the release really meets a busy unit and not
    // one that has yet to start.
    while (record.calls < 20)
        std::this_thread::yield();
    ASSERT_EQ(kOk, group->release());
    // Set only after release has returned. A callback that came later would see the flag and count
    // itself in callsAfterRelease.
    record.released = true;
    const int calls = record.calls;
    const uint64_t clock = Clock();
    // Lets the mixer clock move on by 20 blocks, or 1280 frames. Without this the count could stay
    // the same merely because nothing had been mixed since the release.
    while (Clock() < clock + 20 * kBlock)
        std::this_thread::yield();
    stop = true;
    mixing.join();
    EXPECT_EQ(calls, record.calls.load());
    EXPECT_EQ(0, record.callsAfterRelease.load());
    bool playing = false;
    // Releasing a group does not end its channels: the looping channel stays valid and falls back
    // to the master group.
    EXPECT_EQ(kOk, channel.isPlaying(&playing)) << "the channel moved to the master group";
    ChannelGroup* now = nullptr;
    ASSERT_EQ(kOk, channel.getChannelGroup(&now));
    ChannelGroup* master = nullptr;
    ASSERT_EQ(kOk, system->getMasterChannelGroup(&master));
    EXPECT_EQ(master, now);
    // The DSP outlives the group it was in and is still released by its creator.
    EXPECT_EQ(kOk, doubling->release());
}

TEST_F(SoundKitGraphTest, PlayDspMakesTheDspAChannelsSignal)
{
    Init();
    CustomRecord record;
    record.constant = 0.25f;
    DSPDescription description;
    description.read = Constant;
    description.userData = &record;
    DSP* dsp = nullptr;
    ASSERT_EQ(kOk, system->createDSP(&description, &dsp));
    // The DSP is put in a group first, so the test can show that playDSP takes it out again.
    ChannelGroup* group = GroupWith({ dsp });
    Channel channel;
    ASSERT_EQ(kOk, system->playDSP(dsp, true, &channel));
    DSP* current = nullptr;
    ASSERT_EQ(kOk, channel.getCurrentDSP(&current));
    EXPECT_EQ(dsp, current);
    // Starts as a non-null dummy that is not dereferenced, so the null found afterwards must have
    // been written by getCurrentSound.
    Sound* sound = reinterpret_cast<Sound*>(1);
    ASSERT_EQ(kOk, channel.getCurrentSound(&sound));
    EXPECT_EQ(nullptr, sound);
    Mix(2 * kBlock);
    EXPECT_EQ(0, record.calls.load()) << "paused";
    for (size_t n = 0; n < capture.Frames(); ++n)
        ASSERT_EQ(0.0f, Left(n));
    // It left the group it was in: a group without DSPs passes its signal unchanged.
    const std::vector<float> ramp = StereoRamp(64);
    // Sends an ordinary sound through the DSP's former group. If the DSP were still there, it
    // would overwrite this signal with its constant.
    Channel other = Play(MakeSound(ramp, 2), true);
    ASSERT_EQ(kOk, other.setChannelGroup(group));
    ASSERT_EQ(kOk, channel.setVolume(0.5f));
    ASSERT_EQ(kOk, channel.setPaused(false));
    ASSERT_EQ(kOk, other.setPaused(false));
    capture.Clear();
    Mix(kBlock);
    // One call for one block: the unit runs as the channel's source and not a second time in the
    // group.
    EXPECT_EQ(1, record.calls.load());
    EXPECT_TRUE(record.silentInput.load());
    for (size_t n = 0; n < kBlock; ++n)
    {
        // The constant 0.25 at volume 0.5 gives 0.125, on top of the untouched ramp; the first
        // left sample is 0.125 + 1/1024.
        ASSERT_FLOAT_EQ(0.125f + ramp[2 * n], Left(n)) << n;
        ASSERT_FLOAT_EQ(0.125f + ramp[2 * n + 1], Right(n)) << n;
    }
    // Starts at 7 so that the 0 reported for a DSP channel is seen to be written by the call.
    unsigned int position = 7;
    EXPECT_EQ(kOk, channel.getPosition(&position, kTimeUnitPcm));
    EXPECT_EQ(0u, position);
    // Releasing the DSP ends its channel.
    ASSERT_EQ(kOk, dsp->release());
    bool playing = true;
    // The handle is stale once the DSP is gone. The call reports that and also sets the flag to
    // false, which is why the flag starts as true.
    EXPECT_EQ(kErrInvalidHandle, channel.isPlaying(&playing));
    EXPECT_FALSE(playing);
}

// ---- reverb --------------------------------------------------------------------------------------------

TEST(SoundKitReverbPresets, TheTableHoldsTheNamedPresetsInRange)
{
    // Presets are looked up by number, with 1 as Generic and 0 as Off. The table is static, so
    // this test needs no system and no fixture.
    const ReverbProperties& generic = *ReverbPreset(1);
    EXPECT_EQ(-1000, generic.room);
    EXPECT_EQ(-100, generic.roomHF);
    EXPECT_FLOAT_EQ(1.49f, generic.decayTime);
    EXPECT_FLOAT_EQ(0.83f, generic.decayHFRatio);
    EXPECT_EQ(-2602, generic.reflections);
    EXPECT_FLOAT_EQ(0.007f, generic.reflectionsDelay);
    EXPECT_EQ(200, generic.reverb);
    EXPECT_FLOAT_EQ(0.011f, generic.reverbDelay);
    EXPECT_FLOAT_EQ(5000, generic.hfReference);
    EXPECT_FLOAT_EQ(250, generic.lfReference);
    EXPECT_FLOAT_EQ(100, generic.diffusion);
    EXPECT_FLOAT_EQ(100, generic.density);
    EXPECT_EQ(0, generic.roomLF);
    EXPECT_EQ(-1000, ReverbPreset(3)->room);
    EXPECT_FLOAT_EQ(0.4f, ReverbPreset(3)->decayTime);
    EXPECT_EQ(-10000, ReverbPreset(0)->room);
    // The 27 presets are numbered 0 to 26, so 27 and -1 are the first numbers outside and give
    // null.
    EXPECT_EQ(nullptr, ReverbPreset(27));
    EXPECT_EQ(nullptr, ReverbPreset(-1));
    // Indexed by preset number, so the order matters and the list must be as long as
    // kReverbPresetCount.
    const char* names[] = { "Off", "Generic", "PaddedCell", "Room", "Bathroom", "LivingRoom", "StoneRoom",
                            "Auditorium", "ConcertHall", "Cave", "Arena", "Hangar", "CarpettedHallway", "Hallway",
                            "StoneCorridor", "Alley", "Forest", "City", "Mountains", "Quarry", "Plain",
                            "ParkingLot", "SewerPipe", "Underwater", "Drugged", "Dizzy", "Psychotic" };
    for (int i = 0; i < kReverbPresetCount; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_STREQ(names[i], ReverbPresetName(i));
        const ReverbProperties& p = *ReverbPreset(i);
        EXPECT_TRUE(p.room >= -10000 && p.room <= 0);
        EXPECT_TRUE(p.roomHF >= -10000 && p.roomHF <= 0);
        EXPECT_TRUE(p.roomLF >= -10000 && p.roomLF <= 0);
        EXPECT_TRUE(p.decayTime >= 0.1f && p.decayTime <= 20);
        EXPECT_TRUE(p.decayHFRatio >= 0.1f && p.decayHFRatio <= 2);
        EXPECT_TRUE(p.reflections >= -10000 && p.reflections <= 1000);
        EXPECT_TRUE(p.reflectionsDelay >= 0 && p.reflectionsDelay <= 0.3f);
        EXPECT_TRUE(p.reverb >= -10000 && p.reverb <= 2000);
        EXPECT_TRUE(p.reverbDelay >= 0 && p.reverbDelay <= 0.1f);
        EXPECT_TRUE(p.hfReference >= 1000 && p.hfReference <= 20000);
        EXPECT_TRUE(p.lfReference >= 20 && p.lfReference <= 1000);
        EXPECT_TRUE(p.diffusion >= 0 && p.diffusion <= 100);
        EXPECT_TRUE(p.density >= 0 && p.density <= 100);
    }
}

namespace
{
    // The time the backward-integrated energy of frames [from, end) takes to fall 60 dB.
    double DecaySeconds(const float* samples, size_t frames, int channels, size_t from)
    {
        // Entry n holds the energy from frame n to the end; the extra last entry stays 0 so the
        // sum has a start value.
        std::vector<double> remaining(frames + 1, 0.0);
        // Counts down with an unsigned index: the test compares before the decrement, so the body
        // runs from frames - 1 to from and stops without wrapping, even when from is 0.
        for (size_t n = frames; n-- > from;)
        {
            const double l = samples[n * size_t(channels)];
            const double r = samples[n * size_t(channels) + 1];
            remaining[n] = remaining[n + 1] + l * l + r * r;
        }
        // 60 dB is a factor of 1e-6 in energy. The summed curve falls steadily, so the first frame
        // under the limit is the answer. If none is found the result is -1, which fails the
        // callers' range checks.
        for (size_t n = from; n < frames; ++n)
            if (remaining[n] <= remaining[from] * 1e-6)
                return double(n - from) / 44100.0;
        return -1.0;
    }

    // Adds up the squared samples of the first two channels from the given frame on. Starting at 1
    // leaves out a direct impulse in frame 0.
    double Energy(const float* samples, size_t frames, int channels, size_t from)
    {
        double sum = 0;
        for (size_t n = from; n < frames; ++n)
            for (int c = 0; c < 2; ++c)
                sum += double(samples[n * size_t(channels) + size_t(c)]) * samples[n * size_t(channels) + size_t(c)];
        return sum;
    }
}

TEST_F(SoundKitGraphTest, AReverbTailFallsSixtyDecibelsInItsDecayTime)
{
    for (int preset : { 1, 3 })
    {
        SCOPED_TRACE(preset);
        Init();
        Reverb* reverb = nullptr;
        ASSERT_EQ(kOk, system->createReverb(&reverb));
        ASSERT_EQ(kOk, reverb->setProperties(ReverbPreset(preset)));
        const Vector origin{};
        // Full strength within 5 of the origin, fading to nothing at 10. The listener has not been
        // moved, so the reverb applies in full.
        ASSERT_EQ(kOk, reverb->set3DAttributes(&origin, 5, 10));
        const double decay = ReverbPreset(preset)->decayTime;
        // Records 2.5 decay times, 44100 frames for 0.4 s. The tail has then dropped by about 150
        // dB, so cutting it off hardly affects the backward sum.
        const size_t frames = size_t(decay * 2.5 * 44100);
        capture.Clear();
        // A single mono frame of 1 acts as an impulse; what follows it is reverb alone.
        Play(MakeSound({ 1.0f }, 1));
        Mix(frames);
        const double measured = DecaySeconds(capture.Samples(), frames, capture.Channels(), 1);
        // A 20 percent margin: preset 3 with 0.4 s may measure from 0.32 to 0.48 s.
        EXPECT_NEAR(decay, measured, 0.2 * decay);
        ReverbProperties kept{};
        ASSERT_EQ(kOk, reverb->getProperties(&kept));
        EXPECT_EQ(ReverbPreset(preset)->room, kept.room);
        EXPECT_FLOAT_EQ(ReverbPreset(preset)->decayTime, kept.decayTime);
        ASSERT_EQ(kOk, system->close());
        // The reverb object is released after the system has been closed, so its handle must still
        // be valid at that point.
        ASSERT_EQ(kOk, reverb->release());
    }
}

TEST_F(SoundKitGraphTest, TheReverbIsWeightedAtTheListener)
{
    struct Case
    {
        const char* name;
        float listenerX;
        bool active;
        int channelRoom;
        double energy;  // relative to the full tail
    };
    // The weight falls in a straight line from min 5 to max 10: at 7.5 it is 0.5, and energy goes
    // with its square, 0.25. A channel room level is in hundredths of a decibel, so -602 scales
    // energy by 10^(-0.602), about 0.25, and -10000 cuts the send entirely.
    const Case cases[] = {
        { "within min", 2, true, 0, 1.0 },
        { "half way", 7.5f, true, 0, 0.25 },
        { "beyond max", 12, true, 0, 0.0 },
        { "inactive", 2, false, 0, 0.0 },
        { "the channel taken out", 2, true, -10000, 0.0 },
        { "the channel sending at -6 dB", 2, true, -602, 0.2500345 },  // 10^(-602/1000)
    };
    // Filled by the first case, which therefore has to be the one with the full tail; the later
    // energies are divided by it.
    double full = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Init();
        Reverb* reverb = nullptr;
        ASSERT_EQ(kOk, system->createReverb(&reverb));
        ASSERT_EQ(kOk, reverb->setProperties(ReverbPreset(3)));
        const Vector origin{};
        ASSERT_EQ(kOk, reverb->set3DAttributes(&origin, 5, 10));
        ASSERT_EQ(kOk, reverb->setActive(c.active));
        const Vector listener{ c.listenerX, 0, 0 };
        ASSERT_EQ(kOk, system->set3DListenerAttributes(0, &listener, nullptr, nullptr, nullptr));
        capture.Clear();
        Channel channel = Play(MakeSound({ 1.0f }, 1), true);
        ReverbChannelProperties send;
        send.room = c.channelRoom;
        ASSERT_EQ(kOk, channel.setReverbProperties(&send));
        ASSERT_EQ(kOk, channel.setPaused(false));
        Mix(44100);
        // Distance from the reverb and the send level affect only the tail, so the dry impulse in
        // frame 0 is the same for every case.
        EXPECT_NEAR(MonoLeft(0), Left(0), 1e-6) << "the direct sound";
        const double energy = Energy(capture.Samples(), capture.Frames(), capture.Channels(), 1);
        if (full == 0)
        {
            // Makes sure there is a real tail to measure against before it becomes the divisor.
            ASSERT_GT(energy, 1e-3);
            full = energy;
        }
        if (c.energy == 0.0)
        {
            // Exact zero: a reverb without weight must add nothing, not just something very quiet.
            EXPECT_EQ(0.0, energy);
        }
        else
        {
            EXPECT_NEAR(c.energy, energy / full, 1e-3 * c.energy);
        }
        ASSERT_EQ(kOk, system->close());
        ASSERT_EQ(kOk, reverb->release());
    }
}

TEST_F(SoundKitGraphTest, TheSfxReverbDspAddsATailToItsDrySignal)
{
    Init();
    DSP* dsp = Builtin(kDspSfxReverb);
    const ReverbProperties& room = *ReverbPreset(3);
    // Copies preset 3 into the DSP one parameter at a time, with whole-number levels cast because
    // parameters are floats. The dry level is left at its default, which the first output sample
    // checks.
    ASSERT_EQ(kOk, dsp->setParameter(kReverbRoom, float(room.room)));
    ASSERT_EQ(kOk, dsp->setParameter(kReverbDecayTime, room.decayTime));
    ASSERT_EQ(kOk, dsp->setParameter(kReverbReflectionsLevel, float(room.reflections)));
    ASSERT_EQ(kOk, dsp->setParameter(kReverbReflectionsDelay, room.reflectionsDelay));
    ASSERT_EQ(kOk, dsp->setParameter(kReverbReverbLevel, float(room.reverb)));
    ASSERT_EQ(kOk, dsp->setParameter(kReverbReverbDelay, room.reverbDelay));
    ASSERT_EQ(kOk, dsp->setParameter(kReverbDecayHFRatio, room.decayHFRatio));
    ChannelGroup* group = GroupWith({ dsp });
    // A single stereo frame goes in and one second comes out, 2.5 times the decay time of 0.4 s.
    const std::vector<float> out = Through(group, { 1.0f, 1.0f }, 44100);
    EXPECT_FLOAT_EQ(1.0f, out[0]) << "dry level 0 dB";
    const double measured = DecaySeconds(out.data(), out.size() / 2, 2, 1);
    EXPECT_NEAR(0.4, measured, 0.08);
}

// ---- the mixer allocates nothing -----------------------------------------------------------------------

TEST_F(SoundKitGraphTest, TheMixerAllocatesNothingWithDspsReverbAnd3D)
{
    Init();
    ASSERT_EQ(kOk, system->set3DRolloffCallback(RecordingRolloff));
    CustomRecord record;
    DSPDescription description;
    description.read = Doubling;
    description.userData = &record;
    DSP* custom = nullptr;
    ASSERT_EQ(kOk, system->createDSP(&description, &custom));
    DSP* echo = Builtin(kDspEcho);
    DSP* chorus = Builtin(kDspChorus);
    DSP* reverbDsp = Builtin(kDspSfxReverb);
    DSP* lowPass = Builtin(kDspLowPass);
    ChannelGroup* group = GroupWith({ lowPass, echo, chorus, reverbDsp, custom });
    CustomRecord playedRecord;
    playedRecord.constant = 0.01f;
    DSPDescription playedDescription;
    playedDescription.read = Constant;
    playedDescription.userData = &playedRecord;
    DSP* played = nullptr;
    ASSERT_EQ(kOk, system->createDSP(&playedDescription, &played));
    Reverb* reverb = nullptr;
    ASSERT_EQ(kOk, system->createReverb(&reverb));
    ASSERT_EQ(kOk, reverb->setProperties(ReverbPreset(1)));
    Sound* sound = MakeSound(MonoSine(440, 1000, 0.3f), 1, 44100, FMOD_3D | FMOD_3D_CUSTOMROLLOFF | FMOD_LOOP_NORMAL);
    // One block is mixed before counting starts, because the mixer's thread id is needed to know
    // which thread to watch.
    ASSERT_EQ(kOk, capture.Advance(1));
    const std::thread::id mixer = capture.MixerThread();

    // Declared outside the inner scope so that it is still alive when the routes that point to it
    // are destroyed.
    ThreadCountingAllocator counting(AllocatorTest::Named("ALLOC_DEFAULT"));
    {
        EveryLabelRoute routes(&counting);
        // Allocations by the test thread, such as those made while starting channels, still go
        // through the counter but do not add to onWatched.
        counting.watched = mixer;
        Channel a = Play(sound);
        ASSERT_EQ(kOk, a.setChannelGroup(group));
        const Vector at{ 3, 0, 4 };
        const Vector moving{ 1, 0, 2 };
        ASSERT_EQ(kOk, a.set3DAttributes(&at, &moving));
        Channel b;
        ASSERT_EQ(kOk, system->playDSP(played, false, &b));
        // Ten rounds of 100 blocks give 1000 calls to both the group's unit and the rolloff
        // callback, which the checks for more than 999 rely on.
        for (int round = 0; round < 10; ++round)
        {
            ASSERT_EQ(kOk, capture.Advance(100));
            // The echo delay grows from 100 to 190 ms between rounds, and the listener moves too,
            // so the mixer has to take in changes without allocating.
            ASSERT_EQ(kOk, echo->setParameter(kEchoDelay, 100.0f + 10.0f * float(round)));
            const Vector listener{ float(round), 0, 0 };
            ASSERT_EQ(kOk, system->set3DListenerAttributes(0, &listener, nullptr, nullptr, nullptr));
            capture.Clear();
        }
        // Stops watching before the routes are taken down, so their teardown is not measured.
        counting.watched = std::thread::id();
    }
    EXPECT_EQ(0, counting.onWatched.load());
    // These two counts show that the effects and the 3D path really ran; a mixer that did nothing
    // would also allocate nothing.
    EXPECT_GT(record.calls.load(), 999);
    EXPECT_GT(rolloff.calls.load(), 999);
}

TEST_F(SoundKitGraphTest, TheGraphChangesSafelyWhileTheMixerRunsCallbacks)
{
    Init();
    ASSERT_EQ(kOk, system->set3DRolloffCallback(RecordingRolloff));
    CustomRecord record;
    DSPDescription description;
    description.read = Doubling;
    description.userData = &record;
    Sound* sound = MakeSound(StereoRamp(500), 2, 44100, FMOD_LOOP_NORMAL | FMOD_3D | FMOD_3D_CUSTOMROLLOFF);
    std::atomic<bool> stop{ false };
    // Keeps the mixer running through all 200 rounds, so each graph change below can fall in the
    // middle of a block.
    std::thread mixing([&] {
        while (!stop)
            capture.Advance(1);
    });
    for (int round = 0; round < 200; ++round)
    {
        ChannelGroup* outer = nullptr;
        ChannelGroup* inner = nullptr;
        ASSERT_EQ(kOk, system->createChannelGroup("outer", &outer));
        ASSERT_EQ(kOk, system->createChannelGroup("inner", &inner));
        // Nests the groups so that a signal in inner also passes the units of outer, and a release
        // can hit either level first.
        ASSERT_EQ(kOk, outer->addGroup(inner));
        DSP* custom = nullptr;
        ASSERT_EQ(kOk, system->createDSP(&description, &custom));
        DSP* echo = Builtin(kDspEcho);
        ASSERT_EQ(kOk, inner->addDSP(custom));
        ASSERT_EQ(kOk, outer->addDSP(echo));
        Channel channel = Play(sound);
        ASSERT_EQ(kOk, channel.setChannelGroup(inner));
        Channel played;
        DSP* second = nullptr;
        // Shares its record with the first custom unit. Both callbacks run on the mixing side, and
        // the test reads only the atomic call count.
        ASSERT_EQ(kOk, system->createDSP(&description, &second));
        ASSERT_EQ(kOk, system->playDSP(second, false, &played));
        if (round == 0)
        {
            // The mixer runs the custom unit at least once before the changes, however loaded the machine.
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (record.calls.load() == 0 && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::yield();
        }
        std::this_thread::yield();
        // Even rounds bypass the unit before it is moved, odd rounds move it while it is in use.
        ASSERT_EQ(kOk, custom->setBypass(round % 2 == 0));
        ASSERT_EQ(kOk, outer->addDSP(custom));  // moved while it may be running
        // Every third round releases the inner group first, the others the outer one, so both
        // orders of taking down a nested pair are covered.
        ASSERT_EQ(kOk, round % 3 == 0 ? inner->release() : outer->release());
        // In most rounds the unit's group is already gone, in every third it is still attached to
        // outer; release must work in both cases.
        ASSERT_EQ(kOk, custom->release());
        channel.stop();
        // Releasing the unit also ends the channel that was playing it, so that channel needs no
        // stop of its own.
        ASSERT_EQ(kOk, second->release());
        ASSERT_EQ(kOk, echo->release());
        // Releases whichever group is left. It must have survived the release of its parent or
        // child.
        ASSERT_EQ(kOk, round % 3 == 0 ? outer->release() : inner->release());
    }
    stop = true;
    // The thread refers to local variables, so it is joined before the test returns and they go
    // away.
    mixing.join();
    EXPECT_GT(record.calls.load(), 0);
}
