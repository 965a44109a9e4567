/*
 * Runs managed audio filters and clip readers against a mixer whose output is captured, and
 * compares the captured samples with gains worked out by hand. Scripts report back through
 * internal calls into two static records, which note the calling threads, block sizes and
 * positions. Those calls can arrive on mixer or kit threads, so the records are guarded by locks.
 * The fixture installs the audio module and makes a constant-level clip, and the tests build
 * objects, play them and advance the capture block by block. Teardown destroys the objects before
 * audio stops, then restores the earlier audio interface and play state.
 */
#include <gtest/gtest.h>

#include <algorithm>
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
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Tests/Common/BehaviourTestSupport.h"
#include "Tests/Common/ScriptBehaviourTestSupport.h"
#include "Tests/Runtime/Audio/AudioTestSupport.h"

namespace
{
    using namespace AudioTesting;

    // The lock guards the thread set and the two sizes. The call count is atomic as well, so a
    // test can poll it without taking the lock.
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

    // Entered from managed code on whichever thread runs the filter, so the parameters must match
    // the managed declaration. The sizes keep the last call's values.
    void ProbeCalled(int length, int channels)
    {
        ProbeRecord& probe = Probe();
        std::lock_guard<std::mutex> hold(probe.lock);
        probe.threads.insert(std::this_thread::get_id());
        ++probe.calls;
        probe.length = length;
        probe.channels = channels;
    }

    // The gain of a centred source in one channel, about 0.7071. The fixture's level of 0.5 is
    // therefore captured as about 0.3536, and as about 0.1768 after a halving filter.
    const float kCentre = float(std::cos(kPi / 4));

    // Reads and positions are kept in order of arrival, one entry per callback, so a test can
    // check how a long read was split.
    struct FeederRecord
    {
        std::mutex lock;
        std::vector<int> reads;
        std::set<std::thread::id> threads;
        std::vector<int> positions;
    };
    FeederRecord& Feeder()
    {
        static FeederRecord record;
        return record;
    }
    void FeederRead(int length)
    {
        std::lock_guard<std::mutex> hold(Feeder().lock);
        Feeder().reads.push_back(length);
        Feeder().threads.insert(std::this_thread::get_id());
    }
    void FeederPosition(int position)
    {
        std::lock_guard<std::mutex> hold(Feeder().lock);
        Feeder().positions.push_back(position);
        Feeder().threads.insert(std::this_thread::get_id());
    }
    // The record is static and outlives a test, so entries from an earlier test or phase would
    // otherwise be counted again.
    void ClearFeeder()
    {
        std::lock_guard<std::mutex> hold(Feeder().lock);
        Feeder().reads.clear();
        Feeder().threads.clear();
        Feeder().positions.clear();
    }

    // Script filters over a manager mixing into capture, with the engine's audio module installed.
    class AudioScriptFilterTest : public ::testing::Test, public AudioFixture
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(NerraTest::StartScriptBehaviours().started);
            // The managed methods have no body of their own, so they must be registered before a
            // script first calls them. The names have to match namespace, class and method
            // exactly.
            mono_add_internal_call("Nerra.Tests.AudioProbe::Called", reinterpret_cast<const void*>(&ProbeCalled));
            mono_add_internal_call("Nerra.Tests.ClipFeeder::Read", reinterpret_cast<const void*>(&FeederRead));
            mono_add_internal_call("Nerra.Tests.ClipFeeder::Position", reinterpret_cast<const void*>(&FeederPosition));
            ClearFeeder();
            // The current interface is set aside and cleared before the module is initialised.
            // TearDown puts it back once this fixture's audio has stopped.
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
            // One second of mono samples at 44100 per second.
            const std::vector<float> level(44100, 0.5f);
            clip->SetData(level.data(), 44100, 0);
        }
        void TearDown() override
        {
            // Objects are looked up by instance ID because a test may have destroyed them already;
            // an ID that finds nothing is skipped. They go before the clip they play.
            for (int id : made)
                if (Object* gameObject = Object::FindLoadedObject(id))
                    NerraTest::DestroyGameObjectNow(*static_cast<Nerra::GameObject*>(gameObject));
            DeleteObject(clip);
            for (int id : fed)
                if (Object* made = Object::FindLoadedObject(id))
                    DeleteObject(made);
            StopAudio();
            SetIsWorldPlaying(wasPlaying);
            SetIAudio(saved);
        }

        // Length and channels are left alone, so they still describe the last call made before the
        // reset.
        static void ResetProbe()
        {
            std::lock_guard<std::mutex> hold(Probe().lock);
            Probe().threads.clear();
            Probe().calls = 0;
        }

        // Tests add their components first and then call Activate. The ID is recorded for
        // TearDown.
        Nerra::GameObject& Make(const char* name)
        {
            Nerra::GameObject* gameObject = NerraTest::NewGameObject(name, false);
            made.push_back(gameObject->GetInstanceID());
            return *gameObject;
        }

        AudioSource* AddSource(Nerra::GameObject& object, bool withClip = true)
        {
            // Play on awake is turned off so that sound starts at the test's own Play call and not
            // at activation.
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
            // The update comes first so that changes made since the last one are in place before
            // mixing. Clearing then drops earlier frames, so index 0 is the first frame of this
            // capture.
            audio->Update();
            capture->Clear();
            // ASSERT macros return void and can't be used in a function that returns a value,
            // hence EXPECT here.
            EXPECT_EQ(FMOD::kOk, capture->Advance(blocks));
            std::vector<float> left;
            for (size_t n = 0; n < capture->Frames(); ++n)
                left.push_back(Left(n));
            return left;
        }

        // A clip made by a static method of the test scripts' ClipFeeder.
        AudioClip* Feed(const char* method, int frames, bool stream = false)
        {
            MonoClass* feeder = NerraTest::TestScriptClass("ClipFeeder");
            // A parameter count of -1 matches the method by name whatever its number of
            // parameters.
            MonoMethod* make = feeder != nullptr ? mono_class_get_method_from_name(feeder, method, -1) : nullptr;
            EXPECT_NE(nullptr, make) << method;
            if (make == nullptr)
                return nullptr;
            // Mono takes value-type arguments as pointers to the values, and reads as many entries
            // as the method's signature has.
            void* arguments[2] = { &frames, &stream };
            MonoObject* exception = nullptr;
            MonoObject* made = mono_runtime_invoke(make, nullptr, arguments, &exception);
            EXPECT_EQ(nullptr, exception);
            AudioClip* clip = made != nullptr ? static_cast<AudioClip*>(ManagedWrapperToObjectOfClass(made, ClassID::AudioClip)) : nullptr;
            // The ID is kept and not the pointer, so TearDown can tell whether the clip still
            // exists.
            if (clip != nullptr)
                fed.push_back(clip->GetInstanceID());
            return clip;
        }

        std::vector<int> fed;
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
    // The level of 0.5 is halved to 0.25 by the script and then scaled by the centre gain. All
    // frames must match, so the filter has to act from the first block on.
    for (size_t n = 0; n < left.size(); ++n)
        ASSERT_FLOAT_EQ(0.25f * kCentre, left[n]) << n;
    {
        std::lock_guard<std::mutex> hold(Probe().lock);
        // Ten blocks were advanced, so at least ten calls are due; more are allowed.
        EXPECT_GE(Probe().calls, 10);
        ASSERT_EQ(1u, Probe().threads.size());
        EXPECT_EQ(capture->MixerThread(), *Probe().threads.begin());
        EXPECT_NE(std::this_thread::get_id(), *Probe().threads.begin());
        // The length counts floats over both channels, not frames.
        EXPECT_EQ(kBlock * 2, Probe().length) << "a stereo block";
        EXPECT_EQ(2, Probe().channels);
    }

    // Disabled, its DSP is bypassed where it is and the script is not called.
    FMOD::DSP* dsp = static_cast<FMOD::DSP*>(halving->GetAudioFilterDSPIfCreated());
    ASSERT_NE(nullptr, dsp);
    EXPECT_EQ(source->GetWetGroup(), dsp->m_Group);
    halving->SetEnabled(false);
    ResetProbe();
    // Back at 0.5 times the centre gain, so the source still sounds while its filter is bypassed.
    // The DSP stays in the source's wet group, which lets enabling it again restore 0.25.
    for (float v : CaptureLeft(4))
        ASSERT_FLOAT_EQ(0.5f * kCentre, v);
    EXPECT_EQ(0, Probe().calls);
    EXPECT_EQ(source->GetWetGroup(), dsp->m_Group);
    halving->SetEnabled(true);
    for (float v : CaptureLeft(4))
        ASSERT_FLOAT_EQ(0.25f * kCentre, v);

    // A kit restart releases the filter's DSP with the source's clean-up; the one made again is not bypassed.
    audio->ReloadKit();
    const std::vector<float> level(44100, 0.5f);
    clip->SetData(level.data(), 44100, 0);
    source->Play();
    for (float v : CaptureLeft(4))
        ASSERT_FLOAT_EQ(0.25f * kCentre, v);
    EXPECT_NE(nullptr, halving->GetAudioFilterDSPIfCreated());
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
        // A source that bypasses listener effects keeps 0.5; the other is halved to 0.25 by the
        // filter on the camera.
        const float expected = (noFX ? 0.5f : 0.25f) * kCentre;
        for (float v : CaptureLeft(4))
            ASSERT_FLOAT_EQ(expected, v);
        // Without this stop the first speaker would still sound in the second pass and add to its
        // level.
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
    // The steps of CaptureLeft are spelled out here so that the log and the probe start empty
    // right before the six blocks. That makes the exact counts of 6 below possible.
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
    // No clip is set, so the script's filter is the one thing the source can play.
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
    // The channel plays the script's DSP itself as its sound source, where a source with a clip
    // has the DSP in its wet group.
    EXPECT_EQ(sine->GetAudioFilterDSPIfCreated(), played);
    FMOD::Mode mode = 0;
    ASSERT_EQ(FMOD::kOk, channel.getMode(&mode));
    EXPECT_NE(0u, mode & FMOD::FMOD_3D);

    // 4410 frames hold ten periods: the sine's amplitude through the kit's laws (at the listener, centred).
    const std::vector<float> left = CaptureLeft(100);
    double re = 0, im = 0;
    for (size_t n = 0; n < 4410; ++n)
    {
        // Correlating with both a cosine and a sine finds the amplitude whatever the phase of the
        // captured tone. The first 1000 frames are skipped, so the capture must hold at least
        // 5410.
        re += left[1000 + n] * std::cos(2 * kPi * 441 * double(n) / 44100.0);
        im += left[1000 + n] * std::sin(2 * kPi * 441 * double(n) / 44100.0);
    }
    const double amplitude = 2 * std::sqrt(re * re + im * im) / 4410.0;
    // A filter called with one channel has its output panned and so picks up the centre gain; with
    // more channels the gain is 1. The tolerance of 0.0025 is one percent of the 0.25 amplitude.
    const double gain = Probe().channels == 1 ? kCentre : 1.0;
    EXPECT_NEAR(0.25 * gain, amplitude, 0.0025);

    // Stopping hands the DSP back; destroying the behaviour stops the source playing it.
    source->Stop(true);
    // The source has to be playing again, so that destroying the behaviour is what stops it.
    source->Play();
    ASSERT_TRUE(source->IsPlaying());
    NerraTest::DestroyComponentNow(*sine);
    EXPECT_FALSE(source->IsPlaying());

    // The other way round: the source goes first, the filter it played no longer points at it.
    MonoBehaviour* again = NerraTest::AddScript(object, "SineFilter");
    source->Play();
    ASSERT_TRUE(source->IsPlaying());
    NerraTest::DestroyComponentNow(*source);
    // Nothing is asserted after this; the check is that the filter can be destroyed after the
    // source that played it.
    NerraTest::DestroyComponentNow(*again);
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
        // Mixing goes on in the background while the main thread destroys the filter, so the two
        // overlap.
        std::thread mixer([&] {
            while (mixing.load())
                capture->Advance(2);
        });
        // Waiting for the first call makes sure the script is already being run by the mixer when
        // it is destroyed.
        while (Probe().calls == 0)
            std::this_thread::yield();
        NerraTest::DestroyComponentNow(*halving);
        NerraTest::DestroyGameObjectNow(object);
        // The flag is cleared after both destructions, so mixing spans them. The capture is
        // cleared after the join, when the mixer no longer writes to it.
        mixing = false;
        mixer.join();
        capture->Clear();
        // Without the reset, the next round's wait would end at once on this round's calls.
        ResetProbe();
    }
}

TEST_F(AudioScriptFilterTest, AStreamedScriptClipPlaysWhatItsReaderWritesOnAKitThread)
{
    AudioClip* fedClip = Feed("Fed", 44100, true);
    ASSERT_NE(nullptr, fedClip);
    Nerra::GameObject& object = Make("speaker");
    AudioSource* source = AddSource(object, false);
    source->SetClip(fedClip);
    object.Activate();
    source->Play();
    const std::vector<float> left = CaptureLeft(40);
    // Streamed data may arrive some blocks late, so leading silence is skipped. The reader's ramp
    // starts at 1/4000 and does not contain zero, so the first non-zero sample is its start.
    size_t first = 0;
    while (first < left.size() && left[first] == 0.0f)
        ++first;
    ASSERT_LT(first + 2000, left.size());
    // The ramp repeats after 1000 frames: offset 0 gives 0.00025, offset 999 gives 0.25 and offset
    // 1000 gives 0.00025 again, each times the centre gain.
    for (size_t n = first; n < left.size(); ++n)
        ASSERT_FLOAT_EQ(kCentre * float((n - first) % 1000 + 1) / 4000.0f, left[n]) << n;
    {
        std::lock_guard<std::mutex> hold(Feeder().lock);
        ASSERT_FALSE(Feeder().reads.empty());
        for (int length : Feeder().reads)
            EXPECT_LE(length, 4096);
        EXPECT_EQ(0u, Feeder().threads.count(std::this_thread::get_id())) << "not the main thread";
        EXPECT_EQ(0u, Feeder().threads.count(capture->MixerThread())) << "not the mixer";
    }

    // Setting the time reaches the set-position callback with the position in samples.
    {
        std::lock_guard<std::mutex> hold(Feeder().lock);
        Feeder().positions.clear();
    }
    // Half a second at 44100 samples per second is position 22050.
    source->SetTime(0.5f);
    const auto moved = [] {
        std::lock_guard<std::mutex> hold(Feeder().lock);
        // The whole list is searched, because other positions may be reported before or after this
        // one.
        return std::find(Feeder().positions.begin(), Feeder().positions.end(), 22050) != Feeder().positions.end();
    };
    // The callback comes from another thread, so the test polls while it advances the mix. The
    // limit of 200 blocks turns a callback that stays away into a failure and not a hang.
    for (int wait = 0; wait < 200 && !moved(); ++wait)
        capture->Advance(1);
    EXPECT_TRUE(moved());
}

TEST_F(AudioScriptFilterTest, ASampleClipIsReadAtCreationAndLongReadsComeInPartsOfTheBuffer)
{
    AudioClip* fedClip = Feed("Fed", 8192, false);
    ASSERT_NE(nullptr, fedClip);
    {
        std::lock_guard<std::mutex> hold(Feeder().lock);
        int floats = 0;
        // The sizes are summed because the reads may come in parts; just the total is fixed at
        // this point.
        for (int length : Feeder().reads)
            floats += length;
        EXPECT_EQ(8192, floats) << "filled once at creation";
        EXPECT_EQ(0u, Feeder().threads.count(std::this_thread::get_id()));
    }
    std::vector<float> stored(8192);
    fedClip->GetData(stored.data(), 8192, 0);
    for (size_t k = 0; k < stored.size(); ++k)
        ASSERT_FLOAT_EQ(float(k % 1000 + 1) / 4000.0f, stored[k]) << k;

    // A read of 8192 floats from a kit thread reaches the reader as two calls of 4096.
    ClearFeeder();
    // The ramp does not reach 9, so a sample the callback left unwritten would show up.
    std::vector<float> read(8192, 9.0f);
    std::thread([&] {
        // The callback's length is in bytes: 8192 floats are 32768 bytes. The join makes the
        // samples and the record complete before they are checked.
        AudioClip::PCMReadCallback(fedClip->GetSound(), read.data(), unsigned(read.size() * sizeof(float)));
    }).join();
    {
        std::lock_guard<std::mutex> hold(Feeder().lock);
        EXPECT_EQ((std::vector<int>{ 4096, 4096 }), Feeder().reads);
    }
    // The reader carries on from the 8192 samples read at creation. The first value here is
    // therefore (8192 % 1000 + 1) / 4000, which is 193 / 4000 or 0.04825.
    for (size_t k = 0; k < read.size(); ++k)
        ASSERT_FLOAT_EQ(float((8192 + k) % 1000 + 1) / 4000.0f, read[k]) << k;

    // A clip without a reader after one whose reader filled the shared buffer: silence, not its samples.
    ClearFeeder();
    // The order matters: this clip's reader leaves 0.5 in the shared buffer before the clip
    // without a reader is made.
    AudioClip* constant = Feed("Constant", 4096);
    ASSERT_NE(nullptr, constant);
    AudioClip* plain = Feed("Plain", 4096);
    ASSERT_NE(nullptr, plain);
    std::vector<float> level(4096);
    constant->GetData(level.data(), 4096, 0);
    EXPECT_EQ(0.5f, level[4095]);
    std::vector<float> silent(4096, 9.0f);
    plain->GetData(silent.data(), 4096, 0);
    for (float v : silent)
        ASSERT_EQ(0.0f, v);
}
