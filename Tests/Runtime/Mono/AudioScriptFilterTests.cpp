#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <mono/metadata/loader.h>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Tests/Common/BehaviourTestSupport.h"
#include "Tests/Common/ScriptBehaviourTestSupport.h"
#include "Tests/Runtime/Audio/AudioTestSupport.h"

namespace
{
    using namespace AudioTesting;

    struct ProbeRecord
    {
        std::mutex lock;
        std::set<std::thread::id> threads;
        std::atomic<int> calls{ 0 };
        int length = 0;
        int channels = 0;
    };
    ProbeRecord& Probe()
    {
        static ProbeRecord record;
        return record;
    }

    void ProbeCalled(int length, int channels)
    {
        ProbeRecord& probe = Probe();
        std::lock_guard<std::mutex> hold(probe.lock);
        probe.threads.insert(std::this_thread::get_id());
        ++probe.calls;
        probe.length = length;
        probe.channels = channels;
    }

    const float kCentre = float(std::cos(kPi / 4));

    // Script filters over a manager mixing into capture, with the engine's audio module installed.
    class AudioScriptFilterTest : public ::testing::Test, public AudioFixture
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(NerraTest::StartScriptBehaviours().started);
            mono_add_internal_call("Nerra.Tests.AudioProbe::Called", reinterpret_cast<const void*>(&ProbeCalled));
            saved = GetIAudio();
            SetIAudio(nullptr);
            InitializeAudioModule();
            StartAudio();
            wasPlaying = IsWorldPlaying();
            SetIsWorldPlaying(true);
            ResetProbe();
            // A constant level: the captured value is the gain.
            clip = NerraTest::NewObject<AudioClip>();
            ASSERT_TRUE(clip->InitFromScript("level", 44100, 1, 44100, false, false));
            const std::vector<float> level(44100, 0.5f);
            clip->SetData(level.data(), 44100, 0);
        }
        void TearDown() override
        {
            for (int id : made)
                if (Object* gameObject = Object::FindLoadedObject(id))
                    NerraTest::DestroyGameObjectNow(*static_cast<Nerra::GameObject*>(gameObject));
            DeleteObject(clip);
            StopAudio();
            SetIsWorldPlaying(wasPlaying);
            SetIAudio(saved);
        }

        static void ResetProbe()
        {
            std::lock_guard<std::mutex> hold(Probe().lock);
            Probe().threads.clear();
            Probe().calls = 0;
        }

        Nerra::GameObject& Make(const char* name)
        {
            Nerra::GameObject* gameObject = NerraTest::NewGameObject(name, false);
            made.push_back(gameObject->GetInstanceID());
            return *gameObject;
        }

        AudioSource* AddSource(Nerra::GameObject& object, bool withClip = true)
        {
            AudioSource* source =
                static_cast<AudioSource*>(AddComponentUnchecked(object, ClassID::AudioSource, nullptr, nullptr));
            source->SetPlayOnAwake(false);
            if (withClip)
                source->SetClip(clip);
            return source;
        }

        // The left channel after an audio update and `blocks` blocks.
        std::vector<float> CaptureLeft(int blocks)
        {
            audio->Update();
            capture->Clear();
            EXPECT_EQ(FMOD::kOk, capture->Advance(blocks));
            std::vector<float> left;
            for (size_t n = 0; n < capture->Frames(); ++n)
                left.push_back(Left(n));
            return left;
        }

        IAudio* saved = nullptr;
        bool wasPlaying = false;
        AudioClip* clip = nullptr;
        std::vector<int> made;
    };
}

TEST_F(AudioScriptFilterTest, AScriptFilterOnASourceRunsOnTheMixerThreadUntilDisabled)
{
    // The behaviour comes before the source: the filter the source's play makes is not left bypassed.
    Nerra::GameObject& object = Make("speaker");
    MonoBehaviour* halving = NerraTest::AddScript(object, "HalvingFilter");
    AudioSource* source = AddSource(object);
    object.Activate();
    source->Play();
    const std::vector<float> left = CaptureLeft(10);
    for (size_t n = 0; n < left.size(); ++n)
        ASSERT_FLOAT_EQ(0.25f * kCentre, left[n]) << n;
    {
        std::lock_guard<std::mutex> hold(Probe().lock);
        EXPECT_GE(Probe().calls, 10);
        ASSERT_EQ(1u, Probe().threads.size());
        EXPECT_EQ(capture->MixerThread(), *Probe().threads.begin());
        EXPECT_NE(std::this_thread::get_id(), *Probe().threads.begin());
        EXPECT_EQ(kBlock * 2, Probe().length) << "a stereo block";
        EXPECT_EQ(2, Probe().channels);
    }

    // Disabled, its DSP is bypassed where it is and the script is not called.
    FMOD::DSP* dsp = static_cast<FMOD::DSP*>(halving->GetAudioFilterDSPIfCreated());
    ASSERT_NE(nullptr, dsp);
    EXPECT_EQ(source->GetWetGroup(), dsp->m_Group);
    halving->SetEnabled(false);
    ResetProbe();
    for (float v : CaptureLeft(4))
        ASSERT_FLOAT_EQ(0.5f * kCentre, v);
    EXPECT_EQ(0, Probe().calls);
    EXPECT_EQ(source->GetWetGroup(), dsp->m_Group);
    halving->SetEnabled(true);
    for (float v : CaptureLeft(4))
        ASSERT_FLOAT_EQ(0.25f * kCentre, v);
}

TEST_F(AudioScriptFilterTest, AScriptFilterOnTheListenerActsOnFXSourcesOnly)
{
    Nerra::GameObject& camera = Make("camera");
    AddComponentUnchecked(camera, ClassID::AudioListener, nullptr, nullptr);
    NerraTest::AddScript(camera, "HalvingFilter");
    camera.Activate();
    for (bool noFX : { false, true })
    {
        SCOPED_TRACE(noFX);
        Nerra::GameObject& object = Make("speaker");
        AudioSource* source = AddSource(object);
        source->SetBypassListenerEffects(noFX);
        object.Activate();
        source->Play();
        const float expected = (noFX ? 0.5f : 0.25f) * kCentre;
        for (float v : CaptureLeft(4))
            ASSERT_FLOAT_EQ(expected, v);
        source->Stop(true);
    }
}

TEST_F(AudioScriptFilterTest, AThrowingFilterLeavesEachBlockAsItWasAndIsCalledAgain)
{
    Nerra::GameObject& object = Make("speaker");
    AudioSource* source = AddSource(object);
    NerraTest::AddScript(object, "ThrowingFilter");
    object.Activate();
    source->Play();
    audio->Update();
    capture->Clear();
    NerraTest::LogCapture log;
    ResetProbe();
    ASSERT_EQ(FMOD::kOk, capture->Advance(6));
    for (size_t n = 0; n < capture->Frames(); ++n)
        ASSERT_FLOAT_EQ(0.5f * kCentre, Left(n)) << "the kit's input passes, not the script's 9";
    EXPECT_EQ(6, Probe().calls);
    EXPECT_EQ(6u, log.Count()) << "one logged exception per block";
    EXPECT_TRUE(log.Has("filter fails"));
}

TEST_F(AudioScriptFilterTest, ASourceWithoutAClipPlaysItsScriptFilterIn3D)
{
    Nerra::GameObject& object = Make("synth");
    AudioSource* source = AddSource(object, false);
    MonoBehaviour* sine = NerraTest::AddScript(object, "SineFilter");
    object.Activate();
    NerraTest::LogCapture log;
    source->Play();
    EXPECT_EQ(0u, log.Count(LogType_Warning));
    ASSERT_TRUE(source->IsPlaying());
    FMOD::Channel channel = source->GetMainChannel();
    FMOD::DSP* played = nullptr;
    ASSERT_EQ(FMOD::kOk, channel.getCurrentDSP(&played));
    EXPECT_EQ(sine->GetAudioFilterDSPIfCreated(), played);
    FMOD::Mode mode = 0;
    ASSERT_EQ(FMOD::kOk, channel.getMode(&mode));
    EXPECT_NE(0u, mode & FMOD::FMOD_3D);

    // 4410 frames hold ten periods: the sine's amplitude through the kit's laws (at the listener, centred).
    const std::vector<float> left = CaptureLeft(100);
    double re = 0, im = 0;
    for (size_t n = 0; n < 4410; ++n)
    {
        re += left[1000 + n] * std::cos(2 * kPi * 441 * double(n) / 44100.0);
        im += left[1000 + n] * std::sin(2 * kPi * 441 * double(n) / 44100.0);
    }
    const double amplitude = 2 * std::sqrt(re * re + im * im) / 4410.0;
    const double gain = Probe().channels == 1 ? kCentre : 1.0;
    EXPECT_NEAR(0.25 * gain, amplitude, 0.0025);

    // Stopping hands the DSP back; destroying the behaviour stops the source playing it.
    source->Stop(true);
    source->Play();
    ASSERT_TRUE(source->IsPlaying());
    NerraTest::DestroyComponentNow(*sine);
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioScriptFilterTest, DestroyingAnEnabledFilterWhileTheMixerRunsIsSafe)
{
    for (int round = 0; round < 20; ++round)
    {
        Nerra::GameObject& object = Make("speaker");
        AudioSource* source = AddSource(object);
        MonoBehaviour* halving = NerraTest::AddScript(object, "HalvingFilter");
        object.Activate();
        source->Play();
        audio->Update();
        std::atomic<bool> mixing{ true };
        std::thread mixer([&] {
            while (mixing.load())
                capture->Advance(2);
        });
        while (Probe().calls == 0)
            std::this_thread::yield();
        NerraTest::DestroyComponentNow(*halving);
        NerraTest::DestroyGameObjectNow(object);
        mixing = false;
        mixer.join();
        capture->Clear();
        ResetProbe();
    }
}
