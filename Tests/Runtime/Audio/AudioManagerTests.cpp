/*
 * Takes an AudioManager through start-up, restart, pause, volume, sound creation and teardown on a
 * capture device that mixes when a test calls Advance, which makes clocks and samples exact.
 * Start() installs the device first and then wakes the manager, because waking is what creates the
 * kit's system; teardown goes the other way round. Tests that start several managers in a loop
 * repeat that teardown themselves. The failure cases check the logged text, the stored error code
 * and that a manager left without a system still accepts calls.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Allocator/AllocatorFakes.h"

namespace
{
    using namespace FMOD;

    const double kPi = 3.14159265358979323846;

    // A 44100 Hz mono 16-bit WAV file of `frames` silent frames.
    std::vector<unsigned char> MonoWav16(unsigned int frames)
    {
        std::vector<unsigned char> bytes;
        const auto text = [&](const char* four) { bytes.insert(bytes.end(), four, four + 4); };
        // Writes the least significant byte first, the byte order of WAV fields.
        const auto u32 = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i)
                bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
        };
        const auto u16 = [&](uint16_t v) {
            bytes.push_back(static_cast<unsigned char>(v));
            bytes.push_back(static_cast<unsigned char>(v >> 8));
        };
        text("RIFF");
        // The RIFF size counts what follows the size field itself: 441 frames give 36 + 882 = 918
        // in a file of 926 bytes.
        u32(36 + frames * 2);
        text("WAVE");
        text("fmt ");
        u32(16);
        u16(1);
        u16(1);
        u32(44100);
        // Bytes per second, then bytes per frame: one channel of two bytes gives 88200 and 2. They
        // have to agree with the channel count, rate and bit depth around them.
        u32(44100 * 2);
        u16(2);
        u16(16);
        text("data");
        u32(frames * 2);
        bytes.resize(bytes.size() + frames * 2, 0);
        return bytes;
    }

    // A manager whose kit mixes into a capture device of the given drivers, 64-frame blocks.
    class AudioManagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override { NerraTest::EnsureObjectModel(); }
        void TearDown() override
        {
            // Null when a test never started a manager or has already deleted it; tests that
            // delete it reset the pointer so that it isn't deleted twice here.
            if (manager != nullptr)
                DeleteObject(manager);
            // The device is taken out after the manager is gone, because the manager's system
            // mixes into it.
            InstallCaptureDevice(nullptr);
        }

        void Start(std::vector<CaptureDevice::Driver> list, int speakerMode = 2, int dspBuffer = 64)
        {
            // The device is handed a bare pointer and a count, so the list moves into a member,
            // where its storage lasts as long as the fixture.
            drivers = std::move(list);
            capture = std::make_unique<CaptureDevice>(drivers.data(), int(drivers.size()));
            InstallCaptureDevice(capture.get());
            manager = NerraTest::NewObject<AudioManager>();
            // Both settings have to be in place before AwakeAfterLoad, which starts the kit with
            // them. With the default buffer of 64, Advance(n) moves the output by n * 64 frames.
            manager->SetSpeakerMode(speakerMode);
            manager->SetDSPBufferSize(dspBuffer);
            manager->AwakeAfterLoad(0);
        }

        int KitSpeakerMode()
        {
            // Starts from a value that matches no expected mode, so a failed query can't pass as a
            // result.
            int mode = -1;
            EXPECT_EQ(kOk, manager->GetSystem()->getSpeakerMode(&mode));
            return mode;
        }

        std::string Name(ChannelGroup* group)
        {
            char name[64] = {};
            // The null test comes first, so a missing group or a group without a parent gives
            // "(none)" and no call through a null pointer.
            if (group == nullptr || group->getName(name, int(sizeof(name))) != kOk)
                return "(none)";
            return name;
        }

        // Each group's name with its parent's, in the manager's group order.
        std::string Tree()
        {
            std::string text;
            for (int i = 0; i < AudioManager::kGroupCount; ++i)
            {
                ChannelGroup* group = manager->GetChannelGroup(AudioManager::Group(i));
                ChannelGroup* parent = nullptr;
                if (group != nullptr)
                    group->getParentGroup(&parent);
                // The master group is recognised by its pointer, so the expected text doesn't
                // depend on the name the kit gives it.
                text += Name(group) + " < " + (parent == manager->GetMasterGroup() ? "master" : Name(parent)) + "\n";
            }
            return text;
        }

        uint64_t Clock()
        {
            unsigned int high = 0;
            unsigned int low = 0;
            EXPECT_EQ(kOk, manager->GetSystem()->getDSPClock(&high, &low));
            // The cast comes before the shift because shifting a 32-bit value by 32 is undefined.
            // The shift binds tighter than the |, so the low half is merged in last.
            return uint64_t(high) << 32 | low;
        }

        // Makes a looping-mode sound of a sine with a period of 100 samples, 441 Hz at this rate.
        // The samples go back to the caller, who can compare the mix with them.
        Sound* Sine(std::vector<float>& samples)
        {
            samples.resize(4410);
            for (size_t n = 0; n < samples.size(); ++n)
                samples[n] = float(std::sin(2 * kPi * double(n) / 100.0));
            CreateSoundInfo info;
            // Raw data has no header to read, so the length in bytes, the channels, the rate and
            // the format must all be given: 4410 floats make 17640 bytes.
            info.length = unsigned(samples.size() * sizeof(float));
            info.channels = 1;
            info.defaultFrequency = 44100;
            info.format = kFormatPcmFloat;
            Sound* sound = manager->CreateSound(reinterpret_cast<const char*>(samples.data()), info,
                FMOD_OPENMEMORY | FMOD_OPENRAW | FMOD_LOOP_NORMAL, false);
            EXPECT_NE(nullptr, sound);
            return sound;
        }

        // Each "UseVol" group hangs below an "IgnoreVol" group and not beside it, so a volume set
        // on the child leaves sounds routed to the parent unchanged.
        const char* kTree =
            "FX_IgnoreVol < master\n"
            "FX_UseVol < FX_IgnoreVol\n"
            "NoFX_IgnoreVol < master\n"
            "NoFX_UseVol < NoFX_IgnoreVol\n";

        std::vector<CaptureDevice::Driver> drivers;
        std::unique_ptr<CaptureDevice> capture;
        AudioManager* manager = nullptr;
    };

    TEST_F(AudioManagerTest, TheSettingsKeepTheirDefaultsAndTransferOrder)
    {
        NerraTest::EnsureObjectModel();
        // This manager is never woken, so the values below are those of construction and it has no
        // system yet.
        AudioManager* fresh = NerraTest::NewObject<AudioManager>();
        TypeTree tree;
        GenerateTypeTree(*fresh, tree);
        std::string text;
        for (const TypeTree& child : tree.children)
            text += std::string(child.typeName.c_str()) + " " + child.fieldName.c_str() + "\n";
        // The whole text is compared, so a field that is renamed, retyped, added or moved fails
        // here. The order matters elsewhere too: the source tests patch m_DisableAudio in a
        // written buffer by counting back from its end.
        EXPECT_EQ(text,
            "float m_Volume\n"
            "float Rolloff Scale\n"
            "float m_SpeedOfSound\n"
            "float Doppler Factor\n"
            "int Default Speaker Mode\n"
            "int m_DSPBufferSize\n"
            "bool m_DisableAudio\n");
        EXPECT_EQ(1.0f, fresh->GetVolume());
        EXPECT_EQ(1.0f, fresh->GetRolloffScale());
        EXPECT_EQ(1.0f, fresh->GetDopplerFactor());
        EXPECT_EQ(2, fresh->GetSpeakerMode());
        EXPECT_EQ(0, fresh->GetDSPBufferSize());
        EXPECT_FALSE(fresh->IsAudioDisabled());
        EXPECT_EQ(nullptr, fresh->GetSystem());
        DeleteObject(fresh);
    }

    TEST_F(AudioManagerTest, StartUpBuildsTheGroupTreeAndPicksTheSpeakerMode)
    {
        // A driver with its own speaker mode and one mode it refuses (0 for none), the mode asked
        // of the manager, the mode the kit should end in, and whether the fallback is reported.
        struct Case
        {
            int driverMode;
            int refused;
            int asked;
            int expected;
            bool fallbackMessage;
        };
        // Capping to the driver's mode is silent, as in the first row; only a refusal by the
        // driver logs the fallback to stereo, as in the third. A mode below the driver's, such as
        // quad on a 5.1 driver, is used as asked.
        const Case cases[] = {
            { kSpeakerStereo, 0, kSpeaker5Point1, kSpeakerStereo, false },   // above the driver's: the driver's
            { kSpeakerStereo, 0, kSpeakerPrologic, kSpeakerPrologic, false }, // 7 is always tried
            { kSpeakerStereo, kSpeakerPrologic, kSpeakerPrologic, kSpeakerStereo, true },
            { kSpeaker5Point1, 0, kSpeakerQuad, kSpeakerQuad, false },
            { kSpeaker5Point1, 0, kSpeakerStereo, kSpeakerStereo, false },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::to_string(c.driverMode) + " asked " + std::to_string(c.asked));
            NerraTest::LogCapture log;
            Start({ { "Capture", c.driverMode, c.refused } }, c.asked);
            ASSERT_NE(nullptr, manager->GetSystem());
            EXPECT_EQ(c.expected, KitSpeakerMode());
            EXPECT_EQ(c.driverMode, manager->GetDriverSpeakerMode());
            // The started mode records what was asked, not what was reached: in the first row it
            // is 5.1 although the kit runs in stereo.
            EXPECT_EQ(c.asked, manager->GetStartedSpeakerMode());
            EXPECT_EQ(kTree, Tree());
            EXPECT_EQ(c.fallbackMessage, log.HasError("FMOD could not set speaker mode to the one specified in the "
                                                      "project settings. Falling back to stereo."));
            // The exact count also catches a second error logged beside the expected one.
            EXPECT_EQ(c.fallbackMessage ? 1u : 0u, log.Count(LogType_Error));
            int output = -1;
            manager->GetSystem()->getOutput(&output);
            EXPECT_NE(kOutputNoSound, output);
            // The next round installs a new device and overwrites the manager pointer, so this
            // round's manager and device have to go first.
            DeleteObject(manager);
            manager = nullptr;
            InstallCaptureDevice(nullptr);
        }
    }

    TEST_F(AudioManagerTest, WithoutADriverItStartsOnTheNoSoundOutput)
    {
        NerraTest::LogCapture log;
        // An empty driver list still counts as a successful start: the system exists, the group
        // tree is complete and nothing is logged as an error.
        Start({});
        ASSERT_NE(nullptr, manager->GetSystem());
        int output = -1;
        ASSERT_EQ(kOk, manager->GetSystem()->getOutput(&output));
        EXPECT_EQ(kOutputNoSound, output);
        EXPECT_EQ(kTree, Tree());
        EXPECT_EQ(0u, log.Count(LogType_Error));
        EXPECT_EQ(kErrNotInitialized, capture->Advance(1));  // nothing mixes into capture
    }

    TEST_F(AudioManagerTest, ARefusedBufferSizeEndsStartUpWithoutASystem)
    {
        NerraTest::LogCapture log;
        // The buffer size of 3 is what the kit refuses. Start-up stops at that step, so there is
        // one error in the log and its code is the one the manager keeps.
        Start({ { "Capture", kSpeakerStereo } }, 2, 3);
        EXPECT_EQ(nullptr, manager->GetSystem());
        EXPECT_TRUE(log.HasError(std::string("FMOD failed to set DSP Buffer size ... ") + ResultText(kErrInvalidParam)));
        EXPECT_EQ(1u, log.Count(LogType_Error));
        EXPECT_EQ(kErrInvalidParam, manager->GetLastErrorCode());
        EXPECT_EQ(ResultText(kErrInvalidParam), manager->GetLastErrorString());
        // Without a system the frame calls do nothing and a play answers none.
        manager->Update();
        manager->FixedUpdate();
        manager->SetListenerVolume(0.5f);
        // The volume of 0.5 set just before was not taken, so the getter still answers the
        // default.
        EXPECT_EQ(1.0f, manager->GetListenerVolume());
        Channel channel;
        EXPECT_FALSE(manager->PlaySoundPaused(nullptr, false, channel));
        // The device reports that it isn't initialized, since no system was left attached to it.
        EXPECT_EQ(kErrNotInitialized, capture->Advance(1));
    }

    TEST_F(AudioManagerTest, ASpeakerModeChangeRestartsTheKitAndRebuildsTheGroups)
    {
        // The driver offers 5.1, but the default request is stereo, so the first start runs in
        // stereo and leaves room for a change.
        Start({ { "Capture 5.1", kSpeaker5Point1 } });
        ASSERT_NE(nullptr, manager->GetSystem());
        EXPECT_EQ(kSpeakerStereo, KitSpeakerMode());
        ChannelGroup* before = manager->GetChannelGroup(AudioManager::kGroupFXUseVolume);
        // Set before the restart on purpose of the check below: the new groups start without it,
        // so the manager has to apply 0.25 again after rebuilding them.
        manager->SetVolume(0.25f);
        manager->SetSpeakerMode(kSpeaker5Point1);
        // Setting the mode alone is followed by a second wake-up, which sees that it differs from
        // the started mode and restarts the kit.
        manager->AwakeAfterLoad(0);
        ASSERT_NE(nullptr, manager->GetSystem());
        EXPECT_EQ(kSpeaker5Point1, KitSpeakerMode());
        EXPECT_EQ(kSpeaker5Point1, manager->GetStartedSpeakerMode());
        EXPECT_EQ(kTree, Tree());
        ChannelGroup* after = manager->GetChannelGroup(AudioManager::kGroupFXUseVolume);
        EXPECT_NE(nullptr, after);
        float volume = 0;
        after->getVolume(&volume);
        EXPECT_EQ(0.25f, volume);
        (void)before;
        ASSERT_EQ(kOk, capture->Advance(1));
        // The mix itself has to widen as well: 5.1 is six output channels.
        EXPECT_EQ(6, capture->Channels());
    }

    TEST_F(AudioManagerTest, ListenerVolumeActsOnlyOnTheUseVolumeGroups)
    {
        Start({ { "Capture", kSpeakerStereo } });
        ASSERT_NE(nullptr, manager->GetSystem());
        std::vector<float> samples;
        Sound* sound = Sine(samples);
        Channel first;
        Channel second;
        // Both sounds start paused so that group and pan are set before the first sample is mixed;
        // released together, they begin in the same block.
        ASSERT_TRUE(manager->PlaySoundPaused(sound, true, first));
        ASSERT_TRUE(manager->PlaySoundPaused(sound, true, second));
        // Hard left into "FX_UseVol", hard right into "NoFX_IgnoreVol".
        ASSERT_EQ(kOk, first.setChannelGroup(manager->GetChannelGroup(AudioManager::kGroupFXUseVolume)));
        ASSERT_EQ(kOk, second.setChannelGroup(manager->GetChannelGroup(AudioManager::kGroupNoFXIgnoreVolume)));
        ASSERT_EQ(kOk, first.setPan(-1));
        ASSERT_EQ(kOk, second.setPan(1));
        // Takes effect without a call to Update, as the capture right after it shows.
        manager->SetListenerVolume(0.5f);
        EXPECT_EQ(0.5f, manager->GetListenerVolume());
        ASSERT_EQ(kOk, first.setPaused(false));
        ASSERT_EQ(kOk, second.setPaused(false));
        ASSERT_EQ(kOk, capture->Advance(4));
        ASSERT_EQ(256u, capture->Frames());
        for (size_t n = 0; n < 256; ++n)
        {
            const float in = samples[n];
            // Captured samples are interleaved, left at 2n and right at 2n + 1. Hard panning gives
            // each side one sound only, so the left shows the halved group and the right the
            // untouched one.
            ASSERT_NEAR(0.5f * in, capture->Samples()[2 * n], 1e-6) << n;
            ASSERT_NEAR(in, capture->Samples()[2 * n + 1], 1e-6) << n;
        }
    }

    TEST_F(AudioManagerTest, PauseCountsTheOutputClockItRanWhilePaused)
    {
        Start({ { "Capture", kSpeakerStereo } });
        ASSERT_NE(nullptr, manager->GetSystem());
        // Moves the clock off zero, so a pause count taken from the absolute clock would not
        // match.
        ASSERT_EQ(kOk, capture->Advance(2));
        manager->SetPause(true);
        EXPECT_TRUE(manager->IsPaused());
        const uint64_t pausedAt = Clock();
        std::vector<float> samples;
        Sound* sound = Sine(samples);
        Channel channel;
        // Asked to start unpaused, the sound still starts paused because the whole manager is
        // paused.
        ASSERT_TRUE(manager->PlaySoundPaused(sound, false, channel));
        bool paused = false;
        ASSERT_EQ(kOk, channel.getPaused(&paused));
        EXPECT_TRUE(paused);
        ASSERT_EQ(kOk, capture->Advance(3));
        // If this call took a new pause moment, only the last 2 blocks would be counted, 128
        // samples and not 320.
        manager->SetPause(true);  // unchanged: the pause moment stays
        ASSERT_EQ(kOk, capture->Advance(2));
        // The running pause isn't included; its length is added when the pause ends.
        EXPECT_EQ(0u, manager->GetPausedSamples());
        manager->SetPause(false);
        EXPECT_FALSE(manager->IsPaused());
        EXPECT_EQ(Clock() - pausedAt, manager->GetPausedSamples());
        EXPECT_EQ(5u * 64u, manager->GetPausedSamples());
        // A second resume must not add anything, not even after another block has been mixed.
        manager->SetPause(false);  // unchanged
        ASSERT_EQ(kOk, capture->Advance(1));
        EXPECT_EQ(5u * 64u, manager->GetPausedSamples());
        // Not paused any more: a play asked unpaused plays.
        Channel after;
        ASSERT_TRUE(manager->PlaySoundPaused(sound, false, after));
        ASSERT_EQ(kOk, after.getPaused(&paused));
        EXPECT_FALSE(paused);
    }

    TEST_F(AudioManagerTest, ScheduledStartsTakeTheClockThePauseAndTheRate)
    {
        Start({ { "Capture", kSpeakerStereo } });
        ASSERT_NE(nullptr, manager->GetSystem());
        // This block runs before the pause and must stay out of the count, which is 10 * 64 = 640.
        ASSERT_EQ(kOk, capture->Advance(1));
        manager->SetPause(true);
        ASSERT_EQ(kOk, capture->Advance(10));
        manager->SetPause(false);
        ASSERT_EQ(640u, manager->GetPausedSamples());
        struct Case
        {
            double value;
            uint64_t expected;
        };
        // A positive value is a time in seconds on a clock that leaves pauses out, so the paused
        // samples are added: 3 s gives 132300 + 640 = 132940. A negative value is a delay from the
        // current clock, here 1000, without the paused samples: -0.5 gives 1000 + 22050 = 23050.
        // Zero stays 0, meaning no scheduled start.
        const Case cases[] = {
            { 0, 0 },
            { 3.0, 3u * 44100u + 640u },
            { 1e-5, 0u + 640u },               // 0.441 truncated
            { -0.5, 1000u + 22050u },
            { -1.00001, 1000u + 44100u },      // 44100.441 truncated
        };
        for (const Case& c : cases)
            EXPECT_EQ(c.expected, manager->ScheduledStartSample(c.value, 1000, 44100)) << c.value;
    }

    TEST_F(AudioManagerTest, CreateSoundConvertsPathsAndRetriesTheSoftwareDecoder)
    {
        Start({ { "Capture", kSpeakerStereo } });
        ASSERT_NE(nullptr, manager->GetSystem());
        // A path the kit cannot open: converted to UTF-16 first, so the kit answers file-not-found.
        CreateSoundInfo info;
        // The escapes are the UTF-8 bytes of an accented letter. The characters after them, "t"
        // and ".", aren't hex digits, so each escape ends where it should.
        EXPECT_EQ(nullptr, manager->CreateSound("/nowhere/\xc3\xa9t\xc3\xa9.wav", info, FMOD_CREATESAMPLE, false));
        EXPECT_EQ(kErrFileNotFound, manager->GetLastErrorCode());

        // A streamed MPEG asks the hardware decoder, then on 25 the software one.
        struct Case
        {
            bool useHardware;
            unsigned int policy;
        };
        for (const Case c : { Case{ true, 0u }, Case{ false, 1u } })
        {
            CreateSoundInfo stream;
            stream.suggestedType = kTypeMpeg;
            // These 64 equal bytes are no valid stream, so creation fails in both rounds and the
            // test looks at what was asked for.
            std::vector<unsigned char> junk(64, 0x5a);
            stream.length = unsigned(junk.size());
            Sound* sound = manager->CreateSound(reinterpret_cast<const char*>(junk.data()), stream,
                FMOD_OPENMEMORY | FMOD_CREATESTREAM, c.useHardware);
            EXPECT_EQ(nullptr, sound);
            // CreateSound changes the info it is given, so after the call its fields tell how the
            // last attempt was made.
            EXPECT_EQ(kTypeMpeg, stream.suggestedType);  // 24 was asked, refused with 25, then 13
            EXPECT_EQ(c.policy, stream.decoderPolicy);
            EXPECT_NE(0, manager->GetLastErrorCode());
        }

        // A sound made loops only per channel.
        std::vector<float> samples;
        Sound* sound = Sine(samples);
        Mode mode = 0;
        ASSERT_EQ(kOk, sound->getMode(&mode));
        // Sine() asks for FMOD_LOOP_NORMAL, yet the finished sound has looping off.
        EXPECT_EQ(0u, mode & FMOD_LOOP_NORMAL);
        EXPECT_NE(0u, mode & FMOD_LOOP_OFF);
    }

    TEST_F(AudioManagerTest, ADeviceChangeSelectsTheFirstDriverOnAKitThread)
    {
        Start({ { "Capture A", kSpeakerStereo }, { "Capture B", kSpeakerStereo } });
        ASSERT_NE(nullptr, manager->GetSystem());
        // Selects the second driver first, so that going back to driver 0 is a visible change. The
        // count is read afterwards and leaves this selection out.
        ASSERT_EQ(kOk, manager->GetSystem()->setDriver(1));
        const int before = capture->DriverSelections();
        ASSERT_EQ(kOk, capture->ChangeDevices());
        // The selection happens on another thread, so the test polls, for 2000 sleeps of a
        // millisecond at the most, and leaves as soon as the count moves.
        for (int i = 0; i < 2000 && capture->DriverSelections() == before; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Exactly one more: a device change must not select a driver twice.
        ASSERT_EQ(before + 1, capture->DriverSelections());
        EXPECT_EQ(0, capture->SelectedDriver());
        EXPECT_NE(std::this_thread::get_id(), capture->SelectingThread());
    }

    // Every kit block goes through the engine's allocator, 16-byte aligned, under the label of its memory type.
    TEST_F(AudioManagerTest, KitMemoryGoesThroughTheEngineLabels)
    {
        MemoryManager& memory = GetMemoryManager();
        // Each recorder sits in front of the allocator that its label already has, and is built
        // before the label is routed to it.
        AllocatorTest::RecordingAllocator general(memory.GetAllocator(kMemFMOD), size_t(-1));
        AllocatorTest::RecordingAllocator stream(memory.GetAllocator(kMemFMODStream), size_t(-1));
        AllocatorTest::RecordingAllocator sample(memory.GetAllocator(kMemFMODSample), size_t(-1));
        {
            // The routes last until the end of this block. The manager is started and deleted
            // inside it, so kit blocks taken through a recorder are also given back through it.
            AllocatorTest::LabelRoute routeGeneral({ kMemFMOD }, &general);
            AllocatorTest::LabelRoute routeStream({ kMemFMODStream }, &stream);
            AllocatorTest::LabelRoute routeSample({ kMemFMODSample }, &sample);
            Start({ { "Capture", kSpeakerStereo } });
            ASSERT_NE(nullptr, manager->GetSystem());
            std::vector<float> samples;
            Sound* sound = Sine(samples);
            ASSERT_NE(nullptr, sound);
            const std::vector<unsigned char> wav = MonoWav16(441);
            CreateSoundInfo info;
            info.length = unsigned(wav.size());
            // A streamed sound next to the fully loaded one from Sine(), so that the stream label
            // and the sample label both have something to record.
            Sound* streamed = manager->CreateSound(reinterpret_cast<const char*>(wav.data()), info,
                FMOD_OPENMEMORY | FMOD_CREATESTREAM, false);
            ASSERT_NE(nullptr, streamed);
            DeleteObject(manager);
            manager = nullptr;
        }
        struct Case
        {
            const char* label;
            const AllocatorTest::RecordingAllocator& recorder;
        };
        for (const Case& c : { Case{ "general", general }, Case{ "stream", stream }, Case{ "sample", sample } })
        {
            const std::vector<int> alignments = c.recorder.Alignments();
            // Without this check a label that saw no block at all would pass, since the loop below
            // would have nothing to compare.
            EXPECT_FALSE(alignments.empty()) << c.label;
            for (int align : alignments)
                EXPECT_EQ(16, align) << c.label;
        }
    }

    // The kit's debug level comes from the command line's "-fmoddebuglevel N"; 0 without it.
    TEST_F(AudioManagerTest, TheDebugLevelComesFromTheCommandLine)
    {
        struct Case
        {
            std::vector<const char*> argv;
            int level;
        };
        // The option is matched without regard to case, and a following option doesn't disturb its
        // number. Named last, with no number after it, it counts as 0.
        const Case cases[] = {
            { { "player", "-fmoddebuglevel", "3", "-fmodprofiler" }, 3 },
            { { "player", "-FMODDEBUGLEVEL", "7" }, 7 },
            { { "player", "-fmoddebuglevel" }, 0 },
            { { "player" }, 0 },
        };
        for (const Case& c : cases)
        {
            // The command line has to be set before Start, because the debug level is taken from
            // it while the kit starts.
            SetupArgv(int(c.argv.size()), c.argv.data());
            Start({ { "Capture", kSpeakerStereo } });
            EXPECT_NE(nullptr, manager->GetSystem());
            EXPECT_EQ(c.level, Debug_GetLevel()) << c.argv.size();
            DeleteObject(manager);
            manager = nullptr;
            InstallCaptureDevice(nullptr);
        }
        // The command line is shared by the whole process, so it is put back to one without
        // options for the tests that follow.
        const char* plain[] = { "player" };
        SetupArgv(1, plain);
    }

    // A kit that cannot start its output (here: the capture device already has a system) fails the last step;
    // the system is released and the manager stays silent.
    TEST_F(AudioManagerTest, AFailedInitReleasesTheSystem)
    {
        Start({ { "Capture", kSpeakerStereo } });
        ASSERT_NE(nullptr, manager->GetSystem());
        // Capturing starts after the first manager is up, so the single error counted below
        // belongs to the second.
        NerraTest::LogCapture log;
        // Kept in a local and deleted by hand, because the fixture's teardown knows only the first
        // manager.
        AudioManager* second = NerraTest::NewObject<AudioManager>();
        second->SetDSPBufferSize(64);
        second->AwakeAfterLoad(0);
        EXPECT_EQ(nullptr, second->GetSystem());
        EXPECT_TRUE(log.HasError(std::string("FMOD failed to initialize ... ") + ResultText(kErrOutputInit)));
        EXPECT_EQ(1u, log.Count(LogType_Error));
        EXPECT_EQ(kErrOutputInit, second->GetLastErrorCode());
        // A manager whose system was released must still take these calls, and they must not
        // disturb the first one.
        second->SetPause(true);
        second->Update();
        DeleteObject(second);
        // The first still mixes.
        EXPECT_EQ(kOk, capture->Advance(1));
    }

    TEST(AudioSession, TheRecordFollowsThePlayerSettings)
    {
        struct Case
        {
            bool overrideMusic;
            bool recording;
            int category;
            bool mix;
        };
        // Recording decides the category whatever the music setting is, giving 4 in both rows.
        // Mixing with others depends only on the music setting and is its opposite, so it is false
        // in the last row although recording is on.
        const Case cases[] = {
            { false, false, 1, true }, { true, false, 2, false }, { false, true, 4, true }, { true, true, 4, false },
        };
        for (const Case& c : cases)
        {
            const AudioSessionRecord record = MakeAudioSessionRecord(c.overrideMusic, c.recording);
            EXPECT_EQ(c.category, record.category);
            EXPECT_EQ(c.mix, record.mixWithOthers);
            EXPECT_FALSE(record.forceSpeakerOutput);
        }
    }
}
