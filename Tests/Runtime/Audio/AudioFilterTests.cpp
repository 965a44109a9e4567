/*
 * Plays short synthetic clips through the audio filters and reverb zones, then checks both the
 * settings that reach the FMOD objects and the samples that come out. A fixture starts the audio
 * system, builds speakers from a source plus a filter, and advances a capture block by block to
 * get the left channel as floats. Captures begin with an audio update, so pending component
 * changes are applied before sound is measured. Expected values come from a formula, a preset or a
 * frame count at 44100 Hz. A derived fixture adds reverb zones that go through a serialized file
 * before use.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <complex>
#include <functional>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioFilters.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/Writer/SerializedFileWriter.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/SerializedFileTestSupport.h"
#include "Tests/Common/StubPhysics.h"
#include "Tests/Runtime/Audio/AudioTestSupport.h"

namespace
{
    using namespace AudioTesting;

    // Share of a centred mono signal that the tests expect in the left channel, about 0.7071. A
    // sine of amplitude 0.5 should therefore peak near 0.3536 there.
    const float kCentre = float(std::cos(kPi / 4));

    // Builds an in-memory mono WAV of 32-bit float samples, so test signals reach the mixer
    // without rounding to integers.
    Bytes FloatWav(const std::vector<float>& samples)
    {
        Bytes data;
        for (float v : samples)
        {
            uint32_t raw;
            // Copying the bytes gives the float's bit pattern without breaking the aliasing rules,
            // which a pointer cast would do.
            std::memcpy(&raw, &v, 4);
            PutLe(data, raw, 4);
        }
        return Wav(data, 32, true, 1);
    }

    // Samples start at phase 0. With 44100 frames and a whole number of hertz the clip holds
    // complete periods, so its end meets its start without a jump.
    std::vector<float> Sine(int frames, double hz, double amplitude)
    {
        std::vector<float> out;
        for (int n = 0; n < frames; ++n)
            out.push_back(float(amplitude * std::sin(2 * kPi * hz * n / 44100.0)));
        return out;
    }

    // One full-scale sample followed by silence, so whatever sounds later comes from the effect
    // under test. The count must be at least 1, because the first element is written
    // unconditionally.
    std::vector<float> Impulse(int frames)
    {
        std::vector<float> out(size_t(frames), 0.0f);
        out[0] = 1.0f;
        return out;
    }

    // |H| at hz of the kit's low-pass biquad (RBJ form) at 44100 Hz.
    double LowPassGain(double cutoff, double q, double hz)
    {
        // The transfer function is evaluated on the unit circle, with z1 as a delay of one sample
        // at the measured frequency. Dividing by a0 is unnecessary because numerator and
        // denominator are used unnormalised together. Two easy checks: the gain is 1 at 0 Hz, and
        // it equals q at the cutoff, so cutoff 1000 with q 1 gives 1 at 1000 Hz.
        const double w = 2 * kPi * cutoff / 44100.0;
        const double alpha = std::sin(w) / (2 * q);
        const double b0 = (1 - std::cos(w)) / 2, b1 = 1 - std::cos(w), b2 = b0;
        const double a0 = 1 + alpha, a1 = -2 * std::cos(w), a2 = 1 - alpha;
        const std::complex<double> z1 = std::polar(1.0, -2 * kPi * hz / 44100.0);
        const std::complex<double> z2 = z1 * z1;
        return std::abs((b0 + b1 * z1 + b2 * z2) / (a0 + a1 * z1 + a2 * z2));
    }

    // Owns the audio system, game objects and clips of one test. Helpers that return a value use
    // EXPECT macros, since the ASSERT ones work only in functions returning void; callers must
    // therefore check what they depend on.
    class AudioFilterTest : public ::testing::Test, public AudioFixture
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            StartAudio();
            SetIsWorldPlaying(true);
        }
        void TearDown() override
        {
            // Game objects go before the clips so that no source still refers to a clip being
            // deleted, and both go while the audio system is still running.
            objects.DeleteAll();
            for (AudioClip* made : clips)
                DeleteObject(made);
            StopAudio();
            SetIsWorldPlaying(false);
        }

        AudioClip* Clip(const std::vector<float>& samples, bool is3D = false)
        {
            // The encoded bytes live only until this function returns. The clip is recorded for
            // deletion in TearDown, so tests must not delete it themselves.
            const Bytes wav = FloatWav(samples);
            AudioClip* made = NerraTest::NewObject<AudioClip>();
            EXPECT_TRUE(made->InitFromMemory(wav.data(), wav.size(), is3D, false, 0, false, 20, 0));
            clips.push_back(made);
            return made;
        }

        Nerra::GameObject& Object(const char* name, const Vector3f& position = Vector3f(0, 0, 0))
        {
            // The object is handed back not yet activated, so that callers can add and set up
            // components first and then wake them together. The fixture keeps ownership.
            Nerra::GameObject* object = objects.Add(NerraTest::NewGameObject(name, false));
            NerraTest::TransformOf(*object).SetPosition(position);
            return *object;
        }

        template<class T>
        T* Add(Nerra::GameObject& object)
        {
            // The cast is unchecked: it relies on kClassID naming exactly the class T.
            return static_cast<T*>(AddComponentUnchecked(object, T::kClassID, nullptr, nullptr));
        }

        // A source of the clip (not playing on awake) with a component of type T, both on a new active object.
        template<class T>
        std::pair<AudioSource*, T*> SourceWith(AudioClip* clip, const Vector3f& position = Vector3f(0, 0, 0))
        {
            Nerra::GameObject& object = Object("speaker", position);
            AudioSource* source = Add<AudioSource>(object);
            // Play on awake has to be off before the activation below, otherwise the source could
            // start before the test has set the filter up.
            source->SetPlayOnAwake(false);
            source->SetClip(clip);
            T* filter = Add<T>(object);
            object.Activate();
            return { source, filter };
        }

        // Frames of the left channel after `blocks` blocks, from the first audio update on.
        std::vector<float> CaptureLeft(int blocks)
        {
            // The update pushes current positions and settings to the kit, and clearing afterwards
            // drops earlier frames, so index 0 is the first frame mixed after the update. There is
            // just this one update, however many blocks follow.
            audio->Update();
            capture->Clear();
            EXPECT_EQ(FMOD::kOk, capture->Advance(blocks));
            std::vector<float> left;
            for (size_t n = 0; n < capture->Frames(); ++n)
                left.push_back(Left(n));
            return left;
        }

        // The amplitude of the hz component over frames [first, first + count) (whole periods).
        static double Amplitude(const std::vector<float>& x, size_t first, size_t count, double hz)
        {
            // Correlates the signal with a cosine and a sine and takes the length of the pair,
            // which makes the result independent of phase. Over whole periods a sine of amplitude
            // A sums to A * count / 2: for 0.5 over 8820 frames that is 2205, and 2 * 2205 / 8820
            // gives back 0.5. A partial period would leak into the result. The range must lie
            // inside x.
            double re = 0, im = 0;
            for (size_t n = 0; n < count; ++n)
            {
                const double phase = 2 * kPi * hz * double(n + first) / 44100.0;
                re += x[first + n] * std::cos(phase);
                im += x[first + n] * std::sin(phase);
            }
            return 2 * std::sqrt(re * re + im * im) / double(count);
        }

        // Sum of squares from the given frame to the end, used to detect a tail once the dry sound
        // is over. It is 0 when the start lies at or beyond the end.
        static double Energy(const std::vector<float>& x, size_t first)
        {
            double sum = 0;
            for (size_t n = first; n < x.size(); ++n)
                sum += double(x[n]) * x[n];
            return sum;
        }

        // Clips made by Clip(), deleted in TearDown after the objects that use them.
        std::vector<AudioClip*> clips;
        NerraTest::OwnedGameObjects objects;
    };
}

// Covers three ways of taking the filter out of the path: disabling the component, bypassing
// effects on the source, and destroying the component.
TEST_F(AudioFilterTest, ALowPassFilterShapesSinesByItsBiquadAndPassesThemWhenDisabled)
{
    const double frequencies[] = { 250, 1000, 4000 };
    for (double hz : frequencies)
    {
        SCOPED_TRACE(hz);
        auto [source, filter] = SourceWith<AudioLowPassFilter>(Clip(Sine(44100, hz, 0.5)));
        filter->SetCutoffFrequency(1000);
        filter->SetLowpassResonanceQ(1);
        // Setters are followed by an explicit Update so that the DSP has the new cutoff and
        // resonance before the sound starts.
        filter->Update();
        source->Play();
        FMOD::DSP* dsp = filter->GetDSPIfCreated();
        ASSERT_NE(nullptr, dsp);
        EXPECT_EQ(source->GetWetGroup(), dsp->m_Group) << "in the source's wet group";
        // 8820 frames hold whole periods of every frequency; the first 2048 let the filter settle.
        const std::vector<float> left = CaptureLeft(200);
        // Source amplitude times centre level times filter gain. At 1000 Hz the gain equals the
        // resonance of 1, so about 0.3536 is expected; 4000 Hz lies far down the slope. The
        // tolerance is relative, so the quiet case is held to the same 1 percent.
        const double expected = 0.5 * kCentre * LowPassGain(1000, 1, hz);
        EXPECT_NEAR(expected, Amplitude(left, 2048, 8820, hz), 0.01 * expected);
        // Stops and deactivates this speaker, so the next frequency is measured alone.
        source->Stop(true);
        source->GetGameObject().SetActive(false);
    }

    // Disabled, the DSP is bypassed where it is: the signal passes as if there were no filter.
    auto [source, filter] = SourceWith<AudioLowPassFilter>(Clip(Sine(44100, 4000, 0.5)));
    filter->SetCutoffFrequency(1000);
    filter->Update();
    filter->SetEnabled(false);
    FMOD::DSP* dsp = filter->GetDSPIfCreated();
    ASSERT_NE(nullptr, dsp);
    bool bypass = false;
    ASSERT_EQ(FMOD::kOk, dsp->getBypass(&bypass));
    EXPECT_TRUE(bypass);
    source->Play();
    EXPECT_EQ(source->GetWetGroup(), dsp->m_Group);
    const std::vector<float> bypassed = CaptureLeft(20);
    // Stopping here lets the later Play start the clip from its beginning again, which the
    // sample-for-sample comparison with the plain source needs.
    source->Stop(true);
    filter->SetEnabled(true);
    ASSERT_EQ(FMOD::kOk, dsp->getBypass(&bypass));
    EXPECT_FALSE(bypass);

    // The source's BypassEffects switches its filters inactive and routes the dry group past the wet one.
    bool active = false;
    // Active and bypass are separate flags on the DSP: the component's enabled state drives
    // bypass, while the source's BypassEffects drives active.
    ASSERT_EQ(FMOD::kOk, dsp->getActive(&active));
    EXPECT_TRUE(active);
    source->SetBypassEffects(true);
    source->ApplySettings();
    ASSERT_EQ(FMOD::kOk, dsp->getActive(&active));
    EXPECT_FALSE(active);
    FMOD::ChannelGroup* parent = nullptr;
    ASSERT_EQ(FMOD::kOk, source->GetDryGroup()->getParentGroup(&parent));
    EXPECT_EQ(audio->GetChannelGroup(AudioManager::kGroupFXUseVolume), parent);
    source->SetBypassEffects(false);
    source->ApplySettings();

    // The same source without the component: bit for bit what the bypassed filter let through.
    DestroyObjectChecked(filter);
    source->Play();
    const std::vector<float> plain = CaptureLeft(20);
    ASSERT_EQ(plain.size(), bypassed.size());
    // Compares bit patterns, which is stricter than float equality: even 0.0 against -0.0 would
    // fail. The size check above keeps the read inside both buffers.
    EXPECT_EQ(0, std::memcmp(plain.data(), bypassed.data(), plain.size() * sizeof(float)));
    // Guards against two equally silent captures. A 4000 Hz period is 11.025 frames, so the sample
    // points drift across the wave and some fall close to the peak of 0.3536.
    EXPECT_NEAR(0.5 * kCentre, *std::max_element(plain.begin(), plain.end()), 0.01);
}

// The curve is read at distance divided by max distance, and its value pulls the cutoff down from
// 22000 towards 10. The result is written into the filter's own cutoff field as well as to the
// DSP.
TEST_F(AudioFilterTest, TheLowPassCurveDrivesTheCutoffByDistanceFromTheListener)
{
    Add<AudioListener>(Object("camera"))->GetGameObject().Activate();
    auto [source, filter] = SourceWith<AudioLowPassFilter>(Clip(Sine(44100, 440, 0.5), true));
    source->SetMaxDistance(10);
    // A straight line from 0 at the listener to 1 at the max distance, so the curve value equals
    // the normalised distance.
    const Keyframe keys[2] = { Keyframe(0, 0), Keyframe(1, 1) };
    filter->GetLevelCurve().Assign(keys, keys + 2);
    source->Play();
    FMOD::DSP* dsp = filter->GetDSPIfCreated();
    ASSERT_NE(nullptr, dsp);
    struct Case
    {
        float distance;
        float cutoff;
    };
    // With a max distance of 10, distance 5 reads the curve at 0.5 and gives 22000 - 10995 =
    // 11005. Distance 30 lies past the end and stays at the value for 10.
    const Case cases[] = { { 0, 22000 }, { 5, 22000 - 21990 * 0.5f }, { 10, 10 }, { 30, 10 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.distance);
        NerraTest::TransformOf(source->GetGameObject()).SetPosition(Vector3f(0, 0, c.distance));
        audio->Update();
        EXPECT_FLOAT_EQ(c.cutoff, filter->GetCutoffFrequency());
        float sent = 0;
        ASSERT_EQ(FMOD::kOk, dsp->getParameter(FMOD::kLowPassCutoff, &sent));
        EXPECT_FLOAT_EQ(c.cutoff, sent);
    }

    // One key (the default the consistency check adds): the stored cutoff stays.
    filter->GetLevelCurve().RemoveKeys(0, 2);
    filter->SetCutoffFrequency(1234);
    filter->CheckConsistency();
    ASSERT_EQ(1, filter->GetLevelCurve().GetKeyCount());
    NerraTest::TransformOf(source->GetGameObject()).SetPosition(Vector3f(0, 0, 10));
    audio->Update();
    EXPECT_EQ(1234.0f, filter->GetCutoffFrequency());
}

// A delay of 100 ms is 4410 frames at 44100 Hz. The clip lasts 22050 frames, so both echoes
// checked here, at 4410 and 8820, fall within its length.
TEST_F(AudioFilterTest, AnEchoReturnsTheImpulseAtItsDelay)
{
    auto [source, echo] = SourceWith<AudioEchoFilter>(Clip(Impulse(22050)));
    echo->SetDelay(100);
    echo->SetDecayRatio(0.5f);
    echo->Update();
    source->Play();
    const std::vector<float> left = CaptureLeft(150);
    // Searches for the first sounding sample instead of assuming that playback starts at frame 0
    // of the capture.
    size_t first = 0;
    while (first < left.size() && left[first] == 0.0f)
        ++first;
    // Covers the largest index used below, and also fails for a silent capture, where the search
    // runs to the end.
    ASSERT_LT(first + 8820, left.size());
    EXPECT_FLOAT_EQ(kCentre, left[first]);
    EXPECT_FLOAT_EQ(kCentre, left[first + 4410]) << "100 ms later at the wet mix";
    EXPECT_FLOAT_EQ(0.5f * kCentre, left[first + 8820]) << "again, decayed";
    // The sample just before the echo must be exactly zero, which pins the delay to the frame.
    EXPECT_EQ(0.0f, left[first + 4409]);
    EXPECT_EQ(0.0f, left[first + 2000]);
}

// Sets five fields to values unlike the preset's. Preset 3 replaces the room level and decay time,
// while the dry level, room rolloff and reflections delay keep what was set.
TEST_F(AudioFilterTest, AReverbPresetOverridesTheFieldsButNotTheDryLevel)
{
    auto [source, reverb] = SourceWith<AudioReverbFilter>(Clip(Impulse(4410)));
    reverb->SetRoom(-5000);
    reverb->SetDecayTime(7);
    reverb->SetDryLevel(-300);
    reverb->SetRoomRolloff(-20);
    reverb->SetReflectionsDelay(0.05f);
    reverb->SetReverbPreset(3);
    reverb->Update();
    const FMOD::ReverbProperties& room = *FMOD::ReverbPreset(3);
    // Pins two preset entries to literal numbers, so the comparisons below do not depend on the
    // table agreeing with itself.
    EXPECT_EQ(-1000, room.room);
    EXPECT_FLOAT_EQ(0.4f, room.decayTime);
    EXPECT_EQ(-1000.0f, reverb->GetRoom());
    EXPECT_FLOAT_EQ(0.4f, reverb->GetDecayTime());
    EXPECT_EQ(-300.0f, reverb->GetDryLevel());
    EXPECT_EQ(-20.0f, reverb->GetRoomRolloff());
    EXPECT_FLOAT_EQ(0.05f, reverb->GetReflectionsDelay());
    FMOD::DSP* dsp = reverb->GetDSP();
    ASSERT_NE(nullptr, dsp);
    struct Sent
    {
        int index;
        float value;
    };
    // Mixes kept values, such as the dry level -300 and delay 0.05, with preset values, to show
    // that both kinds arrive at the DSP.
    const Sent sent[] = {
        { FMOD::kReverbDryLevel, -300 },
        { FMOD::kReverbRoom, -1000 },
        { FMOD::kReverbRoomHF, float(room.roomHF) },
        { FMOD::kReverbDecayTime, 0.4f },
        { FMOD::kReverbReflectionsLevel, float(room.reflections) },
        { FMOD::kReverbReflectionsDelay, 0.05f },
        { FMOD::kReverbReverbLevel, float(room.reverb) },
        { FMOD::kReverbDensity, room.density },
    };
    for (const Sent& s : sent)
    {
        SCOPED_TRACE(s.index);
        float value = 0;
        ASSERT_EQ(FMOD::kOk, dsp->getParameter(s.index, &value));
        EXPECT_FLOAT_EQ(s.value, value);
    }
}

// Plays the same impulse through two speakers that differ in BypassListenerEffects. The clip is 64
// frames long, so energy after frame 256 is taken as reverb and not as the dry sound.
TEST_F(AudioFilterTest, AListenersFilterActsOnFXSourcesOnly)
{
    Nerra::GameObject& camera = Object("camera");
    Add<AudioListener>(camera);
    AudioReverbFilter* reverb = Add<AudioReverbFilter>(camera);
    reverb->SetReverbPreset(9);
    camera.Activate();
    ASSERT_NE(nullptr, reverb->GetDSPIfCreated());
    EXPECT_EQ(audio->GetChannelGroup(AudioManager::kGroupFXIgnoreVolume), reverb->GetDSPIfCreated()->m_Group);

    // NoFX first: the reverb starts silent, so no earlier tail reaches the capture.
    AudioClip* clip = Clip(Impulse(64));
    for (bool noFX : { true, false })
    {
        SCOPED_TRACE(noFX);
        Nerra::GameObject& object = Object("speaker");
        AudioSource* source = Add<AudioSource>(object);
        source->SetPlayOnAwake(false);
        source->SetClip(clip);
        source->SetBypassListenerEffects(noFX);
        object.Activate();
        source->Play();
        const std::vector<float> left = CaptureLeft(100);
        if (noFX)
            EXPECT_EQ(0.0, Energy(left, 256)) << "nothing after the impulse";
        else
            EXPECT_GT(Energy(left, 256), 1e-4) << "the cave's tail";
        source->Stop(true);
        object.SetActive(false);
    }
}

// The object is never activated: clamping and resetting are checked on the components' stored
// values alone.
TEST_F(AudioFilterTest, LoadedValuesAreClampedAndResetRestoresTheDefaults)
{
    Nerra::GameObject& object = Object("filters");
    Add<AudioSource>(object);
    AudioEchoFilter* echo = Add<AudioEchoFilter>(object);
    AudioChorusFilter* chorus = Add<AudioChorusFilter>(object);
    AudioReverbFilter* reverb = Add<AudioReverbFilter>(object);
    AudioLowPassFilter* lowPass = Add<AudioLowPassFilter>(object);
    AudioHighPassFilter* highPass = Add<AudioHighPassFilter>(object);
    AudioDistortionFilter* distortion = Add<AudioDistortionFilter>(object);

    struct EchoCase
    {
        uint32_t delay;
        uint32_t stored;
    };
    // One value below the range 10 to 5000, one above it and one inside. The last leaves the delay
    // at 700, which gives the later Reset something to undo.
    for (const EchoCase& c : { EchoCase{ 3, 10 }, EchoCase{ 9000, 5000 }, EchoCase{ 700, 700 } })
    {
        echo->SetDelay(c.delay);
        echo->CheckConsistency();
        EXPECT_EQ(c.stored, echo->GetDelay()) << c.delay;
    }
    chorus->SetDelay(0);
    chorus->SetRate(25);
    chorus->CheckConsistency();
    EXPECT_FLOAT_EQ(0.1f, chorus->GetDelay());
    EXPECT_EQ(20.0f, chorus->GetRate());
    // The constructor's 10 stays until a consistency check clamps it to 0. Reset brings 10 back,
    // as checked further down, so a reset must not end with the clamping.
    EXPECT_EQ(10.0f, reverb->GetRoomRolloff()) << "the default lies outside its range";
    reverb->SetReflectionsDelay(5.0f);
    reverb->CheckConsistency();
    EXPECT_EQ(0.0f, reverb->GetRoomRolloff());
    EXPECT_EQ(5.0f, reverb->GetReflectionsDelay()) << "not clamped";

    // Reset: every class's constructor defaults; the low-pass curve gets 1 - 5000 / 22000.
    echo->SetDryMix(0.1f);
    chorus->SetDepth(0.9f);
    reverb->SetReverbPreset(2);
    lowPass->SetCutoffFrequency(300);
    highPass->SetCutoffFrequency(300);
    distortion->SetDistortionLevel(0.9f);
    // The list needs an explicit element type because the six pointers have different classes.
    for (Behaviour* filter : std::initializer_list<Behaviour*>{ echo, chorus, reverb, lowPass, highPass, distortion })
        filter->Reset();
    EXPECT_EQ(500u, echo->GetDelay());
    EXPECT_EQ(0.5f, echo->GetDecayRatio());
    EXPECT_EQ(1.0f, echo->GetWetMix());
    EXPECT_EQ(1.0f, echo->GetDryMix());
    EXPECT_EQ(0.5f, chorus->GetDryMix());
    EXPECT_EQ(0.5f, chorus->GetWetMix3());
    EXPECT_EQ(40.0f, chorus->GetDelay());
    EXPECT_EQ(0.8f, chorus->GetRate());
    EXPECT_EQ(0.03f, chorus->GetDepth());
    EXPECT_EQ(27, reverb->GetReverbPreset());
    EXPECT_EQ(10.0f, reverb->GetRoomRolloff());
    EXPECT_EQ(-10000.0f, reverb->GetReflectionsLevel());
    EXPECT_EQ(0.04f, reverb->GetReverbDelay());
    EXPECT_EQ(5000.0f, reverb->GetHFReference());
    EXPECT_EQ(250.0f, reverb->GetLFReference());
    EXPECT_EQ(5000.0f, lowPass->GetCutoffFrequency());
    EXPECT_EQ(1.0f, lowPass->GetLowpassResonanceQ());
    ASSERT_EQ(1, lowPass->GetLevelCurve().GetKeyCount());
    EXPECT_EQ(0.0f, lowPass->GetLevelCurve().GetKey(0).time);
    // 5000 / 22000 is 0.227273, and 1 minus that gives 0.772727.
    EXPECT_NEAR(0.772727f, lowPass->GetLevelCurve().GetKey(0).value, 1e-6f);
    EXPECT_EQ(5000.0f, highPass->GetCutoffFrequency());
    EXPECT_EQ(1.0f, highPass->GetHighpassResonanceQ());
    EXPECT_EQ(0.5f, distortion->GetDistortionLevel());

    // The DSP types in the kit's numbering.
    EXPECT_EQ(3, lowPass->GetDSPType());
    EXPECT_EQ(5, highPass->GetDSPType());
    EXPECT_EQ(6, echo->GetDSPType());
    EXPECT_EQ(8, distortion->GetDSPType());
    EXPECT_EQ(12, chorus->GetDSPType());
    EXPECT_EQ(17, reverb->GetDSPType());
}

// Writes a component, reads the bytes back into it and writes again: both buffers must be
// identical. The expected sizes also catch a field added to or dropped from the stored layout.
TEST_F(AudioFilterTest, EveryFilterAndTheZoneWriteWhatTheyRead)
{
    Nerra::GameObject& object = Object("filters");
    Add<AudioSource>(object);
    const int classes[] = { ClassID::AudioLowPassFilter, ClassID::AudioHighPassFilter, ClassID::AudioEchoFilter,
        ClassID::AudioDistortionFilter, ClassID::AudioChorusFilter, ClassID::AudioReverbFilter,
        ClassID::AudioReverbZone };
    // The body sizes: m_GameObject (8), m_Enabled with its alignment (4), then the fields.
    const size_t sizes[] = { 12 + 8 + 0, 12 + 8, 12 + 16, 12 + 4, 12 + 28, 12 + 64, 12 + 68 };
    for (size_t i = 0; i < std::size(classes); ++i)
    {
        SCOPED_TRACE(classes[i]);
        Nerra::Component* component = AddComponentUnchecked(object, classes[i], nullptr, nullptr);
        ASSERT_NE(nullptr, component);
        dynamic_array<uint8_t> first(kMemTempAlloc);
        WriteObjectToBuffer(*component, first);
        // The low-pass filter also stores its curve, so its size is not fixed; its entry in the
        // table merely keeps the indices aligned.
        if (classes[i] != ClassID::AudioLowPassFilter)
        {
            EXPECT_EQ(sizes[i], first.size());
        }
        ReadObjectFromBuffer(*component, first);
        dynamic_array<uint8_t> second(kMemTempAlloc);
        WriteObjectToBuffer(*component, second);
        // Must stop the test on a mismatch, since memcmp below reads the first buffer's length
        // from both.
        ASSERT_EQ(first.size(), second.size());
        EXPECT_EQ(0, std::memcmp(first.data(), second.data(), first.size()));
    }
}

namespace
{
    // Adds a file-backed way of making zones to the filter fixture, so that loading and waking are
    // exercised and not just the setters.
    class AudioReverbZoneTest : public AudioFilterTest
    {
    protected:
        // A zone at the origin stored in a level by the serialized-file writer, loaded and woken.
        AudioReverbZone* LoadZone(const std::function<void(AudioReverbZone&)>& edit)
        {
            const std::string path = files.folder.Join("zone level");
            Nerra::GameObject* made = files.MakeStored<Nerra::GameObject>(path, 1);
            // Builds an active object with a transform and a zone under file ids 1 to 3. The
            // caller's edit runs after Reset, so its values are the ones written to the file.
            made->Reset();
            made->Activate();
            Transform* transform = files.MakeStored<Transform>(path, 2);
            transform->Reset();
            made->AttachComponentSilently(*transform);
            AudioReverbZone* zone = files.MakeStored<AudioReverbZone>(path, 3);
            zone->Reset();
            made->AttachComponentSilently(*zone);
            edit(*zone);
            files.WriteFile(path, { { 1, made }, { 2, transform }, { 3, zone } });
            // The objects built for writing are let go before the load, so that the zone returned
            // is the one read from the file.
            NerraTest::PersistentManagerFixture::Forget({ zone, transform, made });
            const std::vector<int> ids = files.LoadFileAndAwake(path, 3);
            // Ids come back in file order, so index 2 is the zone. Object means the class here
            // although the fixture has a method of that name: a name before :: is looked up among
            // types and namespaces only.
            AudioReverbZone* loaded = dynamic_cast<AudioReverbZone*>(Object::FindLoadedObject(ids[2]));
            EXPECT_NE(nullptr, loaded);
            // The loaded object is handed to the fixture, which deletes it in TearDown.
            if (loaded != nullptr)
                objects.Add(loaded->GetGameObjectPtr());
            return loaded;
        }
        NerraTest::PersistentManagerFixture files;
    };
}

TEST_F(AudioReverbZoneTest, LoadedZonesTakeTheirPresetAndClampTheirFields)
{
    // The room of -7777 and decay time of 9 are stored beside preset 9, so finding the preset's
    // numbers after the load shows that the preset wins over stored fields.
    AudioReverbZone* cave = LoadZone([](AudioReverbZone& zone) {
        zone.SetReverbPreset(9);
        zone.SetRoom(-7777);
        zone.SetDecayTime(9);
    });
    ASSERT_NE(nullptr, cave);
    const FMOD::ReverbProperties& preset = *FMOD::ReverbPreset(9);
    EXPECT_EQ(preset.room, cave->GetRoom());
    EXPECT_EQ(preset.roomHF, cave->GetRoomHF());
    EXPECT_EQ(preset.decayTime, cave->GetDecayTime());
    EXPECT_EQ(preset.reflections, cave->GetReflections());
    EXPECT_EQ(preset.reverb, cave->GetReverbLevel());
    EXPECT_EQ(preset.hfReference, cave->GetHFReference());
    ASSERT_NE(nullptr, cave->GetKitReverb()) << "active once loaded into an active object";
    FMOD::ReverbProperties sent;
    ASSERT_EQ(FMOD::kOk, cave->GetKitReverb()->getProperties(&sent));
    EXPECT_EQ(preset.room, sent.room);
    EXPECT_EQ(preset.decayTime, sent.decayTime);

    // Preset 27: the cave's values become the user values, with the rolloff factor 0.
    cave->SetRoomRolloffFactor(4);
    cave->SetReverbPreset(27);
    cave->CopyPresetToCustom();
    EXPECT_EQ(preset.room, cave->GetRoom());
    EXPECT_EQ(preset.decayTime, cave->GetDecayTime());
    EXPECT_EQ(0.0f, cave->GetRoomRolloffFactor());
    // For preset 27 the properties are built from the zone's own fields, which hold the copied
    // cave values by now; members without a zone field take the fixed values checked here.
    const FMOD::ReverbProperties user = cave->GetReverbProperties(27);
    EXPECT_EQ(0, user.instance);
    EXPECT_EQ(-1, user.environment);
    EXPECT_EQ(1.0f, user.environmentDiffusion);
    EXPECT_EQ(1.0f, user.decayLFRatio);
    EXPECT_EQ(0.25f, user.modulationTime);
    EXPECT_EQ(0.0f, user.modulationDepth);
    EXPECT_EQ(0x33Fu, user.flags);
    EXPECT_EQ(preset.room, user.room);

    // Consistency: a negative minimum becomes 0, a maximum below the minimum rises to it; the HF reference
    // is at least 1000 (the reverb filter's 20), the LF reference at most 1000.
    struct Case
    {
        float minDistance, maxDistance, hf, lf;
        float storedMin, storedMax, storedHF, storedLF;
    };
    // First row: the maximum 5 rises to the minimum 10, and the HF reference 500 rises to 1000.
    // Second row: the minimum -1 becomes 0, 30000 falls to the HF limit of 20000, and 5000 falls
    // to the LF limit of 1000.
    const Case cases[] = { { 10, 5, 500, 20, 10, 10, 1000, 20 }, { -1, 2, 30000, 5000, 0, 2, 20000, 1000 } };
    for (const Case& c : cases)
    {
        cave->SetMinDistance(c.minDistance);
        cave->SetMaxDistance(c.maxDistance);
        cave->SetHFReference(c.hf);
        cave->SetLFReference(c.lf);
        cave->CheckConsistency();
        EXPECT_EQ(c.storedMin, cave->GetMinDistance());
        EXPECT_EQ(c.storedMax, cave->GetMaxDistance());
        EXPECT_EQ(c.storedHF, cave->GetHFReference());
        EXPECT_EQ(c.storedLF, cave->GetLFReference());
    }

    // Reset: preset 1's values, min 10, max 15.
    cave->Reset();
    EXPECT_EQ(1, cave->GetReverbPreset());
    EXPECT_EQ(10.0f, cave->GetMinDistance());
    EXPECT_EQ(15.0f, cave->GetMaxDistance());
    EXPECT_EQ(-1000, cave->GetRoom());
    EXPECT_EQ(-100, cave->GetRoomHF());
    EXPECT_FLOAT_EQ(1.49f, cave->GetDecayTime());
    EXPECT_EQ(-2602, cave->GetReflections());
    EXPECT_EQ(200, cave->GetReverbLevel());
}

// Runs one impulse through a series of zone states. The listener and source stay at the origin, so
// whether a tail is heard depends on the zone and the source's bypass flag.
TEST_F(AudioReverbZoneTest, SourcesInsideTheZoneGetATailAndTheKitRestartKeepsIt)
{
    AudioReverbZone* zone = LoadZone([](AudioReverbZone& made) { made.SetReverbPreset(9); });
    ASSERT_NE(nullptr, zone);
    Add<AudioListener>(Object("camera"))->GetGameObject().Activate();
    AudioClip* clip = Clip(Impulse(64));
    Nerra::GameObject& object = Object("speaker");
    AudioSource* source = Add<AudioSource>(object);
    source->SetPlayOnAwake(false);
    source->SetClip(clip);
    object.Activate();

    // The kit's reverb starts silent: the cases without a tail come first, so none hears an earlier one.
    const auto tail = [&] {
        source->Play();
        const std::vector<float> left = CaptureLeft(100);
        source->Stop(true);
        return Energy(left, 256);
    };
    source->SetBypassReverbZones(true);
    EXPECT_EQ(0.0, tail()) << "bypassing zones";
    source->SetBypassReverbZones(false);

    // The zone moves away: beyond its max distance there is no tail (the audio update moves its reverb).
    NerraTest::TransformOf(zone->GetGameObject()).SetPosition(Vector3f(100, 0, 0));
    EXPECT_EQ(0.0, tail()) << "beyond the max distance";
    NerraTest::TransformOf(zone->GetGameObject()).SetPosition(Vector3f(0, 0, 0));

    // Disabled, the reverb stays but is inactive.
    zone->SetEnabled(false);
    // Starts as true so that the false expected below must have come from the kit.
    bool active = true;
    ASSERT_NE(nullptr, zone->GetKitReverb());
    ASSERT_EQ(FMOD::kOk, zone->GetKitReverb()->getActive(&active));
    EXPECT_FALSE(active);
    EXPECT_EQ(0.0, tail()) << "disabled";
    zone->SetEnabled(true);

    EXPECT_GT(tail(), 1e-5) << "inside the zone";

    // The zone component outlives the restart, but its kit reverb is asked for again afterwards
    // instead of being kept in a pointer. A new clip is made as well, so the last tail is played
    // from data loaded into the restarted kit.
    audio->ReloadKit();
    source->SetClip(Clip(Impulse(64)));
    ASSERT_NE(nullptr, zone->GetKitReverb());
    ASSERT_EQ(FMOD::kOk, zone->GetKitReverb()->getActive(&active));
    EXPECT_TRUE(active);
    EXPECT_GT(tail(), 1e-5) << "after the kit restarted";
}

// With a Rigidbody on the object, listener and source both settle on update mode 1: the per-frame
// update leaves their positions alone and FixedUpdate moves them.
TEST_F(AudioFilterTest, ListenersAndSourcesOnRigidBodiesRefreshInFixedSteps)
{
    struct MovingBody : NerraTest::StubPhysics
    {
        // Reports a constant velocity along x. The speaker is moved along z, so a velocity of 3 in
        // x can come only from the body and not from the change in position.
        Vector3f GetRigidbodyVelocity(Rigidbody&) override { return Vector3f(3, 0, 0); }
    } physics;
    IPhysics* saved = GetIPhysics();
    SetIPhysics(&physics);

    Nerra::GameObject& camera = Object("camera");
    Add<Rigidbody>(camera);
    AudioListener* listener = Add<AudioListener>(camera);
    camera.Activate();
    Nerra::GameObject& speaker = Object("speaker", Vector3f(0, 0, 1));
    Add<Rigidbody>(speaker);
    AudioSource* source = Add<AudioSource>(speaker);
    source->SetPlayOnAwake(false);
    source->SetClip(Clip(Sine(44100, 440, 0.5), true));
    speaker.Activate();
    source->Play();

    // Both objects move after playback began, so old and new positions can be told apart: y 0
    // against 2 for the listener, z 1 against 5 for the source.
    NerraTest::TransformOf(camera).SetPosition(Vector3f(0, 2, 0));
    NerraTest::TransformOf(speaker).SetPosition(Vector3f(0, 0, 5));
    audio->Update();
    EXPECT_EQ(1, listener->GetVelocityUpdateMode());
    EXPECT_EQ(1, source->GetVelocityUpdateMode());
    EXPECT_EQ(0.0f, listener->GetLastPosition().y) << "not refreshed per frame";
    FMOD::Vector position, velocity;
    // The same channel is queried before and after the fixed step, so the change from 1 to 5 is
    // seen on one playing sound.
    FMOD::Channel channel = source->GetMainChannel();
    ASSERT_EQ(FMOD::kOk, channel.get3DAttributes(&position, &velocity));
    EXPECT_EQ(1.0f, position.z);

    audio->FixedUpdate();
    EXPECT_EQ(2.0f, listener->GetLastPosition().y);
    ASSERT_EQ(FMOD::kOk, channel.get3DAttributes(&position, &velocity));
    EXPECT_EQ(5.0f, position.z);
    EXPECT_EQ(3.0f, velocity.x) << "the body's velocity";
    SetIPhysics(saved);
}

// A script filter is known to its manager exactly while it holds a DSP: a kit restart sets the DSP's bypass from
// the behaviour, a filter that let go of its DSP or went is not reached, and the system's release takes the DSP.
TEST_F(AudioFilterTest, TheManagerReachesAScriptFilterOnlyWhileItHoldsADSP)
{
    // Any behaviour stands in for the script's.
    Nerra::GameObject& object = Object("scripted");
    AudioReverbZone* behaviour = Add<AudioReverbZone>(object);
    object.Activate();
    // Constructing the filter already creates its DSP, as the next check requires. The filter
    // refers to the behaviour, which belongs to the fixture's object and outlives it.
    auto filter = std::make_unique<AudioCustomFilter>(*behaviour);
    ASSERT_NE(nullptr, filter->GetDSPIfCreated());
    const auto bypassed = [](const AudioCustomFilter& made) {
        bool bypass = false;
        EXPECT_EQ(FMOD::kOk, made.GetDSPIfCreated()->getBypass(&bypass));
        return bypass;
    };

    struct Case
    {
        bool enabled;
        bool bypassBefore;
    };
    // The bypass set beforehand is the opposite of the expected result in both cases, so a restart
    // that merely kept the old flag would fail.
    for (const Case c : { Case{ false, false }, Case{ true, true } })
    {
        behaviour->SetEnabled(c.enabled);
        filter->GetDSPIfCreated()->setBypass(c.bypassBefore);
        audio->ReloadKit();
        ASSERT_NE(nullptr, filter->GetDSPIfCreated());
        EXPECT_EQ(!c.enabled, bypassed(*filter)) << "enabled " << c.enabled;
    }

    filter->ReleaseDSP();
    audio->ReloadKit();
    EXPECT_EQ(nullptr, filter->GetDSPIfCreated()) << "a released filter is not made again by the restart";
    // After an explicit release, creating the DSP by hand makes the filter known to the manager
    // again.
    filter->CreateDSP();
    ASSERT_NE(nullptr, filter->GetDSPIfCreated());
    // Destroying the filter must also remove it from the manager, or the restart that follows
    // would reach a dead object.
    filter.reset();
    audio->ReloadKit();   // reaches no filter that went

    AudioCustomFilter last(*behaviour);
    ASSERT_NE(nullptr, last.GetDSPIfCreated());
    // The audio system stops while this filter still exists, so its destructor runs later with no
    // DSP left. TearDown calls StopAudio again, which therefore has to bear a second call.
    StopAudio();
    EXPECT_EQ(nullptr, last.GetDSPIfCreated()) << "the DSP goes with the kit's system";
}
