/*
 * Plays generated sine clips through AudioSource objects and compares the captured mix, sample by
 * sample, with the generated values times the expected volume and pan gains. A test usually calls
 * Play on a source, lets the manager update, and then advances the capture device, which is what
 * moves the clock and the channels. Channel state can therefore run ahead of the source: a channel
 * may have ended or been stolen while the source still holds its handle, until an update or a new
 * play replaces it. The fixture owns the game objects and the clips, and releases the sources
 * before the clips they play.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Allocator/AllocatorFakes.h"
#include "Tests/Runtime/Audio/AudioTestSupport.h"

namespace
{
    using namespace AudioTesting;
    using NerraTest::LogCapture;

    // A float WAV of amplitude x sin(2 pi hz n / 44100) and its samples.
    Bytes FloatSine(int frames, double hz, double amplitude, std::vector<float>& samples)
    {
        Bytes data;
        samples.clear();
        for (int n = 0; n < frames; ++n)
        {
            // Rounded to float before it is stored in either place, so the clip and the expected
            // samples hold the same values.
            const float v = float(amplitude * std::sin(2 * kPi * hz * n / 44100.0));
            samples.push_back(v);
            uint32_t raw;
            std::memcpy(&raw, &v, 4);
            PutLe(data, raw, 4);
        }
        return Wav(data, 32, true, 1);
    }

    class AudioSourceTest : public ::testing::Test, public AudioFixture
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            StartAudio();
            SetIsWorldPlaying(true);
            clip = MakeClip(441, 0.5, samples);
        }
        void TearDown() override
        {
            // Sources first, since they point at the clips; the clips next, while the audio system
            // they were loaded into still runs.
            objects.DeleteAll();
            for (AudioClip* made : clips)
                DeleteObject(made);
            StopAudio();
            SetIsWorldPlaying(false);
        }

        AudioClip* MakeClip(double hz, double amplitude, std::vector<float>& out, int frames = 44100)
        {
            const Bytes wav = FloatSine(frames, hz, amplitude, out);
            AudioClip* made = NerraTest::NewObject<AudioClip>();
            made->SetName("sine");
            // An EXPECT and not an ASSERT, because the fatal form can't be used in a function that
            // returns a value. The clip is listed for deletion even when loading fails.
            EXPECT_TRUE(made->InitFromMemory(wav.data(), wav.size(), false, false, 0, false, 20, 0));
            clips.push_back(made);
            return made;
        }

        // A source on a new game object, configured before the object activates (play on awake then).
        AudioSource* MakeSource(AudioClip* withClip, bool activate = true, bool playOnAwake = false)
        {
            // Created inactive, because activation is the moment play on awake acts: clip and flag
            // must be set by then. With activate false the caller can change more settings and
            // activate the object later.
            Nerra::GameObject* object = NerraTest::NewGameObject("speaker", false);
            objects.Add(object);
            AudioSource* source =
                static_cast<AudioSource*>(AddComponentUnchecked(*object, ClassID::AudioSource, nullptr, nullptr));
            source->SetClip(withClip);
            source->SetPlayOnAwake(playOnAwake);
            if (activate)
                object->Activate();
            return source;
        }

        // The kit's mono pan law for pan p.
        static double LeftGain(double p) { return std::cos(kPi * (p + 1) / 4); }
        // The squares of the two gains add up to 1. Pan 0 gives about 0.707 on both sides, -1
        // gives 1 and 0, and -0.5 gives about 0.924 on the left and 0.383 on the right.
        static double RightGain(double p) { return std::sin(kPi * (p + 1) / 4); }

        FMOD::Channel Main(AudioSource& source) { return source.GetMainChannel(); }

        unsigned Position(FMOD::Channel channel)
        {
            unsigned position = 0;
            EXPECT_EQ(FMOD::kOk, channel.getPosition(&position, FMOD::kTimeUnitPcm));
            return position;
        }

        std::vector<float> samples;
        AudioClip* clip = nullptr;
        // Holds the clips from MakeClip, the fixture's own included, and clips a test adds itself;
        // TearDown deletes what is listed here.
        std::vector<AudioClip*> clips;
        NerraTest::OwnedGameObjects objects;
    };
}

TEST_F(AudioSourceTest, APlayOnAwakeSourcePlaysWithItsVolumeAndPan)
{
    AudioSource* source = MakeSource(clip, false, true);
    // Set while the object is still inactive, so the first sample played must already carry them.
    source->SetVolume(0.5f);
    source->SetPan(-0.5f);
    EXPECT_FALSE(source->IsPlaying());
    source->GetGameObject().Activate();
    ASSERT_TRUE(source->IsPlaying()) << "joining the manager while the world plays starts it";
    EXPECT_TRUE(source->IsInManagerList());
    FMOD::Channel main = source->GetMainChannel();
    EXPECT_EQ(source, AudioSource::GetAudioSourceFromChannel(main));
    audio->Update();
    capture->Clear();
    ASSERT_EQ(FMOD::kOk, capture->Advance(20));
    for (size_t n = 0; n < 20 * kBlock; ++n)
    {
        // Nothing was mixed before this capture, so captured frame n is sample n of the clip. The
        // left gain is 0.5 * 0.924, about 0.462, and the right about 0.191.
        ASSERT_NEAR(0.5 * LeftGain(-0.5) * samples[n], Left(n), 1e-6) << n;
        ASSERT_NEAR(0.5 * RightGain(-0.5) * samples[n], Right(n), 1e-6) << n;
    }
}

TEST_F(AudioSourceTest, TheManagersFrameWalksOverPlayingSourcesAskForNoMemoryAfterTheFirstFrame)
{
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 3; ++i)
    {
        sources.push_back(MakeSource(clip));
        sources.back()->Play(0);
    }
    // The first frame may ask for memory, so it runs before the recorder is in place.
    audio->Update();
    audio->FixedUpdate();
    AllocatorTest::RecordingAllocator counter(GetMemoryManager().GetAllocator(kMemNewDelete), SIZE_MAX);
    {
        // The route covers the ten frames only; setting up the sources isn't counted.
        AllocatorTest::LabelRoute route({ kMemNewDelete }, &counter);
        for (int frame = 0; frame < 10; ++frame)
        {
            audio->FixedUpdate();
            audio->Update();
        }
    }
    EXPECT_EQ(counter.Requests(), 0u) << "blocks asked for by ten frames of the walks";
    // Shows that the walks had playing sources to visit, since a count of zero over an empty list
    // would prove nothing.
    for (AudioSource* source : sources)
        EXPECT_TRUE(source->IsPlaying());
}

TEST_F(AudioSourceTest, PauseResumesInPlaceAndPlayRestartsOnANewChannelWhileOneShotsGoOn)
{
    AudioSource* source = MakeSource(clip);
    source->Play();
    audio->Update();
    ASSERT_EQ(FMOD::kOk, capture->Advance(4));
    // A copy of the handle, used later to tell a resume on the same channel from a restart on a
    // new one.
    const FMOD::Channel first = Main(*source);
    const unsigned at = Position(first);
    EXPECT_EQ(4u * kBlock, at);

    source->Pause();
    EXPECT_FALSE(source->IsPlaying());
    capture->Clear();
    ASSERT_EQ(FMOD::kOk, capture->Advance(2));
    EXPECT_EQ(0.0f, Left(10)) << "a paused source is silent";
    // The position has not moved although two more blocks were mixed.
    EXPECT_EQ(at, Position(first));
    source->Play();
    EXPECT_TRUE(Main(*source) == first) << "resumed on the same channel";
    EXPECT_TRUE(source->IsPlaying());
    capture->Clear();
    ASSERT_EQ(FMOD::kOk, capture->Advance(1));
    // Captured frame 5 is clip sample at + 5, so nothing was skipped or repeated across the pause.
    EXPECT_NEAR(LeftGain(0) * samples[at + 5], Left(5), 1e-6) << "from where it paused";

    // A one-shot of a quieter clip, then Play again: the main channel restarts, the one-shot goes on.
    std::vector<float> other;
    AudioClip* shotClip = MakeClip(882, 0.25, other);
    source->SetVolume(0.8f);
    source->PlayOneShot(*shotClip, 0.5f);
    ASSERT_EQ(1u, source->GetOneShots().size());
    FMOD::Channel shot = source->GetOneShots()[0]->channel;
    float volume = 0;
    ASSERT_EQ(FMOD::kOk, shot.getVolume(&volume));
    // 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(0.4f, volume) << "volume x scale";
    EXPECT_EQ(source, AudioSource::GetAudioSourceFromChannel(shot));
    source->Play();
    EXPECT_FALSE(Main(*source) == first) << "a playing source restarts on a new channel";
    bool playing = false;
    // The replaced channel is gone for the kit too, so its old handle is refused and doesn't
    // report a stopped sound.
    EXPECT_EQ(FMOD::kErrInvalidHandle, const_cast<FMOD::Channel&>(first).isPlaying(&playing));
    ASSERT_EQ(FMOD::kOk, shot.isPlaying(&playing));
    EXPECT_TRUE(playing);
    audio->Update();
    capture->Clear();
    ASSERT_EQ(FMOD::kOk, capture->Advance(2));
    // No block was mixed between the one-shot and the restart, so both begin at their own sample 0
    // in this capture and simply add up.
    for (size_t n = 0; n < 2 * kBlock; ++n)
        ASSERT_NEAR(LeftGain(0) * (0.8 * samples[n] + 0.4 * other[n]), Left(n), 1e-5) << n;

    // Stop without the one-shots: the source stays listed.
    source->Stop(false);
    // An empty handle means that the source has no main channel. The one-shot still running is
    // what keeps the source in the manager's list.
    EXPECT_TRUE(Main(*source) == FMOD::Channel());
    EXPECT_TRUE(source->IsInManagerList());
    // Ending the one-shots as well leaves nothing to update, so the source leaves the list.
    source->Stop(true);
    EXPECT_FALSE(source->IsInManagerList());
    EXPECT_TRUE(source->GetOneShots().empty());
}

TEST_F(AudioSourceTest, TheGlobalPauseSilencesPlayingSourcesAndResumesOnlyThem)
{
    AudioSource* playing = MakeSource(clip);
    AudioSource* stopped = MakeSource(clip);
    playing->Play();
    stopped->Play();
    audio->Update();
    ASSERT_EQ(FMOD::kOk, capture->Advance(2));
    // Stopped before the global pause, so the resume has to leave it alone.
    stopped->Stop(true);
    const FMOD::Channel channel = Main(*playing);

    audio->SetPause(true);
    EXPECT_FALSE(playing->IsPlaying());
    capture->Clear();
    ASSERT_EQ(FMOD::kOk, capture->Advance(3));
    for (size_t n = 0; n < 3 * kBlock; ++n)
        ASSERT_EQ(0.0f, Left(n)) << n;
    // A play while paused starts paused.
    AudioSource* late = MakeSource(clip);
    late->Play();
    bool paused = false;
    ASSERT_EQ(FMOD::kOk, const_cast<FMOD::Channel&>(late->GetMainChannel()).getPaused(&paused));
    EXPECT_TRUE(paused);

    audio->SetPause(false);
    EXPECT_TRUE(playing->IsPlaying());
    EXPECT_TRUE(Main(*playing) == channel) << "resumed in place";
    // Two blocks were played before the pause, and the three mixed during it don't count.
    EXPECT_EQ(2u * kBlock, Position(channel));
    EXPECT_FALSE(stopped->IsPlaying());
    EXPECT_FALSE(stopped->IsInManagerList());
    // The source that was asked to play during the pause starts when the pause ends, without a
    // second Play.
    EXPECT_TRUE(late->IsPlaying());
}

TEST_F(AudioSourceTest, ScheduledStartsTakeTheDelayAndTheGlobalPause)
{
    AudioSource* source = MakeSource(clip);
    // 2 s of global pause first (1378 blocks of 64).
    audio->SetPause(true);
    // 1378 * 64 = 88192 samples, just under 2 s at 44100 Hz.
    ASSERT_EQ(FMOD::kOk, capture->Advance(1378));
    audio->SetPause(false);
    ASSERT_EQ(1378u * kBlock, audio->GetPausedSamples());

    // Reads a channel's start time and joins its two 32-bit halves; the cast comes before the
    // shift so that the high half isn't lost.
    const auto startOf = [&](AudioSource& s) {
        unsigned high = 0;
        unsigned low = 0;
        EXPECT_EQ(FMOD::kOk, const_cast<FMOD::Channel&>(s.GetMainChannel()).getDelay(0, &high, &low));
        return uint64_t(high) << 32 | low;
    };
    source->Play(3.0);
    audio->Update();
    EXPECT_TRUE(source->HasScheduledStart());
    // A positive argument is a time that leaves pauses out, so the start on the output clock is
    // 132300 + 88192 = 220492.
    EXPECT_EQ(3u * 44100u + 1378u * kBlock, startOf(*source));

    AudioSource* delayed = MakeSource(clip);
    unsigned high = 0;
    unsigned low = 0;
    // The clock is read right before the play and nothing is mixed in between, so the delay can be
    // checked to the sample.
    audio->GetSystem()->getDSPClock(&high, &low);
    const uint64_t now = uint64_t(high) << 32 | low;
    delayed->Play(-0.5);
    audio->Update();
    EXPECT_EQ(now + 22050u, startOf(*delayed));
    capture->Clear();
    // 22050 / 64 is 344 in whole blocks, and 4 more make 22272 frames, enough to reach past the
    // start. The first source starts later than that, so only the delayed one is heard.
    ASSERT_EQ(FMOD::kOk, capture->Advance(22050 / kBlock + 4));
    // Silent until the start, then the signal from its first sample.
    const size_t start = 22050;
    EXPECT_EQ(0.0f, Left(start - 1));
    EXPECT_NEAR(LeftGain(0) * samples[10], Left(start + 10), 1e-6);

    // A global pause moves the scheduled start by the paused samples.
    AudioSource* later = MakeSource(clip);
    later->Play(-10.0);
    audio->Update();
    const uint64_t before = startOf(*later);
    audio->SetPause(true);
    ASSERT_EQ(FMOD::kOk, capture->Advance(10));
    audio->SetPause(false);
    // The ten paused blocks move the start by 640 samples, so the time left to wait is the same
    // after the pause as before it.
    EXPECT_EQ(before + 10u * kBlock, startOf(*later));
}

TEST_F(AudioSourceTest, SettersClampAndRefuseAndLoadedDataIsMadeConsistent)
{
    AudioSource* source = MakeSource(clip);
    source->SetVolume(1.5f);
    EXPECT_EQ(1.0f, source->GetVolume());
    source->SetVolume(-0.5f);
    EXPECT_EQ(0.0f, source->GetVolume());
    source->SetPitch(1.5f);
    {
        LogCapture log;
        source->SetPitch(std::numeric_limits<float>::infinity());
        source->SetPitch(std::numeric_limits<float>::quiet_NaN());
        EXPECT_TRUE(log.HasError("Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!"));
        EXPECT_TRUE(log.HasError("Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!"));
    }
    // Refused values leave the earlier pitch in place; they aren't clamped.
    EXPECT_EQ(1.5f, source->GetPitch());
    source->SetPriority(300);
    EXPECT_EQ(255, source->GetPriority());
    source->SetPan(-2.0f);
    EXPECT_EQ(-1.0f, source->GetPan());
    source->SetDopplerLevel(7.0f);
    EXPECT_EQ(5.0f, source->GetDopplerLevel());
    source->SetMinDistance(4.0f);
    source->SetMaxDistance(2.0f);
    // A max below the min is raised to the min, 2 to 4 here, with nothing added.
    EXPECT_EQ(4.0f, source->GetMaxDistance()) << "the setter: exactly the min distance";

    // Loaded data: the consistency check gives min + 1e-6 and default keys to empty curves.
    source->SetMinDistance(-1.0f);
    EXPECT_EQ(0.0f, source->GetMinDistance());
    source->SetMinDistance(4.0f);
    // Equal distances are accepted by the setter, so the consistency check below has something to
    // pull apart.
    source->SetMaxDistance(4.0f);
    source->GetRolloffCurve().RemoveKeys(0, source->GetRolloffCurve().GetKeyCount());
    // One key with the value 3, outside the 0 to 1 range of the curve; Assign takes it as a range
    // of one element.
    Keyframe loud(0, 3.0f);
    source->GetSpreadCurve().Assign(&loud, &loud + 1);
    source->CheckConsistency();
    // Floats near 4 are about 4.8e-7 apart, so adding 1e-6 gives a value that really differs from
    // the min distance.
    EXPECT_EQ(4.0f + 1e-6f, source->GetMaxDistance());
    ASSERT_EQ(2, source->GetRolloffCurve().GetKeyCount());
    EXPECT_EQ(1.0f, source->GetRolloffCurve().GetKey(0).value);
    EXPECT_EQ(1.0f, source->GetRolloffCurve().GetKey(1).time);
    EXPECT_EQ(1.0f, source->GetSpreadCurve().GetKey(0).value) << "a single key is clamped into 0..1";

    // Pitch reaches the channel as the sound's frequency times the pitch.
    source->SetPitch(0.5f);
    source->Play();
    float frequency = 0;
    ASSERT_EQ(FMOD::kOk, const_cast<FMOD::Channel&>(source->GetMainChannel()).getFrequency(&frequency));
    // 44100 * 0.5 = 22050, already set by Play without an update of the manager.
    EXPECT_EQ(22050.0f, frequency);
}

TEST_F(AudioSourceTest, DisabledSourcesAndAudioDoNotPlay)
{
    // Left inactive, so both ways to play have to refuse, with one warning from each.
    AudioSource* source = MakeSource(clip, false);
    {
        LogCapture log;
        source->Play();
        source->PlayOneShot(*clip, 1.0f);
        EXPECT_EQ(2u, log.Count(LogType_Warning));
        EXPECT_TRUE(log.Has(LogType_Warning, "Can not play a disabled audio source"));
    }
    EXPECT_TRUE(source->GetMainChannel() == FMOD::Channel());
    EXPECT_TRUE(source->GetOneShots().empty());

    // The project's "disable audio" setting, as loaded: an active source makes no channel either.
    dynamic_array<uint8_t> settings(kMemTempAlloc);
    WriteObjectToBuffer(*audio, settings);
    // The flag is the last field and takes one byte followed by three bytes of padding, so it sits
    // four bytes before the end. This check fails if a field is ever added after it.
    ASSERT_EQ(0, settings[settings.size() - 4]) << "m_DisableAudio, then the alignment";
    settings[settings.size() - 4] = 1;
    ReadObjectFromBuffer(*audio, settings);
    ASSERT_TRUE(audio->IsAudioDisabled());
    // Activated now, so that the audio setting is the only thing left that can keep the source
    // from playing.
    source->GetGameObject().Activate();
    {
        LogCapture log;
        source->Play();
        source->PlayOneShot(*clip, 1.0f);
        // Unlike the inactive source, a source in a project with audio disabled stays quiet about
        // it: no message of any kind.
        EXPECT_EQ(0u, log.Count());
    }
    EXPECT_TRUE(source->GetMainChannel() == FMOD::Channel());
    EXPECT_TRUE(source->GetOneShots().empty());
    EXPECT_FALSE(source->IsInManagerList());
}

TEST_F(AudioSourceTest, ChannelsStolenOrEndedAreDropped)
{
    // The kit has 100 channels: 100 sources at the least important priority fill them.
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 100; ++i)
    {
        AudioSource* source = MakeSource(clip);
        source->SetPriority(255);
        source->Play();
        sources.push_back(source);
        ASSERT_TRUE(source->IsPlaying()) << i;
    }
    audio->Update();
    AudioSource* newcomer = MakeSource(clip);
    // The same priority as the others is enough to take over a channel when none is free.
    newcomer->SetPriority(255);
    newcomer->Play();
    EXPECT_TRUE(newcomer->IsPlaying());
    // The earliest was stolen: its next update drops the ended channel.
    EXPECT_FALSE(sources[0]->IsPlaying());
    audio->Update();
    // IsPlaying answers false as soon as the channel is gone, but the handle itself is cleared
    // only by this update.
    EXPECT_TRUE(sources[0]->GetMainChannel() == FMOD::Channel());
    // One channel was needed, so only one source lost its own.
    EXPECT_TRUE(sources[1]->IsPlaying());
    for (AudioSource* source : sources)
        source->Stop(true);

    // A clip of 2 blocks ends on its own; the update drops it.
    std::vector<float> shortSamples;
    AudioClip* shortClip = MakeClip(441, 0.5, shortSamples, 2 * kBlock);
    AudioSource* brief = MakeSource(shortClip);
    brief->Play();
    audio->Update();
    // Four blocks run well past the end of a clip of two.
    ASSERT_EQ(FMOD::kOk, capture->Advance(4));
    EXPECT_FALSE(brief->IsPlaying());
    audio->Update();
    EXPECT_TRUE(brief->GetMainChannel() == FMOD::Channel());
}

TEST_F(AudioSourceTest, ASourceWhoseChannelEndedSchedulesANewPlayWithoutTouchingTheDeadHandle)
{
    // A clip of 2 blocks ends before any update drops its channel; each scheduled play then starts afresh.
    std::vector<float> shortSamples;
    AudioClip* shortClip = MakeClip(441, 0.5, shortSamples, 2 * kBlock);
    AudioSource* source = MakeSource(shortClip);
    source->Play();
    // Repeated because from the second round on the dead channel comes from a scheduled play, not
    // from the plain one above.
    for (int round = 0; round < 3; ++round)
    {
        // Six blocks outlast what is left of the earlier play. No update follows, so the source
        // still holds the ended channel when it is asked to play again.
        ASSERT_EQ(FMOD::kOk, capture->Advance(6)) << round;
        ASSERT_FALSE(source->IsPlaying()) << round;
        LogCapture log;
        // A negative time is a delay from now, here of one block.
        source->Play(-1.0 * kBlock / 44100.0);
        audio->Update();
        // Using the ended handle would show up as a message in the log, so the log has to stay
        // empty.
        EXPECT_EQ(0u, log.Count()) << round << ": " << (log.Count() ? log.Messages()[0].text : "");
        EXPECT_TRUE(source->HasScheduledStart()) << round;
        EXPECT_TRUE(source->IsPlaying()) << round;
        capture->Clear();
        ASSERT_EQ(FMOD::kOk, capture->Advance(2)) << round;
        // Silent for the delay, then the clip from its first sample.
        EXPECT_EQ(0.0f, Left(kBlock - 1)) << round;
        EXPECT_NEAR(LeftGain(0) * shortSamples[10], Left(kBlock + 10), 1e-6) << round;
    }
}

TEST_F(AudioSourceTest, AStreamedClipHoldsAnInstancePerSourceAndReusesAnEndedOne)
{
    std::vector<float> stored;
    const Bytes ogg = Encode(SineWav16(4410, 441, 0.5), "ogg");
    // The encoding needs an external tool; without it the result is empty and the test stops here
    // with the reason.
    ASSERT_FALSE(ogg.empty()) << "oggenc (vorbis-tools) is needed";
    AudioClip* stream = NerraTest::NewObject<AudioClip>();
    clips.push_back(stream);
    ASSERT_TRUE(stream->InitFromMemory(ogg.data(), ogg.size(), false, false, 1, false, 14, 0));
    AudioSource* sources[3] = { MakeSource(stream), MakeSource(stream), MakeSource(stream) };
    for (AudioSource* source : sources)
        source->Play();
    // A streamed clip can't share one sound between sources, so three playing sources hold three
    // instances.
    EXPECT_EQ(3u, stream->GetInstanceCount());
    // The second's channel ends (stopped in the kit, as a stolen one would be).
    FMOD::Channel ended = sources[1]->GetMainChannel();
    // Stopped through the handle and not through the source, which therefore still believes it has
    // a channel.
    ASSERT_EQ(FMOD::kOk, ended.stop());
    AudioSource* fourth = MakeSource(stream);
    fourth->Play();
    EXPECT_EQ(3u, stream->GetInstanceCount()) << "the ended instance is reused";
    EXPECT_TRUE(fourth->IsPlaying());
    // Happens within the fourth source's Play: no manager update runs in this test, so the reuse
    // itself must clear the old source's handle and take it off the list.
    EXPECT_TRUE(sources[1]->GetMainChannel() == FMOD::Channel()) << "its former source was told";
    EXPECT_FALSE(sources[1]->IsInManagerList());
    EXPECT_TRUE(sources[0]->IsPlaying());
    EXPECT_TRUE(sources[2]->IsPlaying());
}

// A source made while the sound system runs has its groups in the tree at once, before any game object or
// wake-up; one made without the system has none until it wakes.
TEST_F(AudioSourceTest, ASourceMadeWhileTheSoundSystemRunsAppliesItsSettingsAtOnce)
{
    AudioSource* source = NerraTest::NewObject<AudioSource>();
    ASSERT_NE(nullptr, source->GetDryGroup());
    ASSERT_NE(nullptr, source->GetWetGroup());
    FMOD::ChannelGroup* parent = nullptr;
    ASSERT_EQ(FMOD::kOk, source->GetDryGroup()->getParentGroup(&parent));
    // The chain is dry group, wet group, then the manager's "FX_UseVol" group, so the listener
    // volume reaches the source through both of its own groups.
    EXPECT_EQ(source->GetWetGroup(), parent);
    ASSERT_EQ(FMOD::kOk, source->GetWetGroup()->getParentGroup(&parent));
    EXPECT_EQ(audio->GetChannelGroup(AudioManager::kGroupFXUseVolume), parent);
    // It belongs to no game object, so the fixture's cleanup would not find it.
    DeleteObject(source);

    // The manager keeps running and is only hidden while the second source is constructed. It is
    // put back before the checks, so the rest of the test and TearDown find it again.
    SetManagerInContext(ManagerContext::kAudioManager, nullptr);
    AudioSource* early = NerraTest::NewObject<AudioSource>();
    SetManagerInContext(ManagerContext::kAudioManager, audio);
    EXPECT_EQ(nullptr, early->GetDryGroup());
    DeleteObject(early);
}
