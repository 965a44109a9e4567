/*
 * Drives the sound kit through its public calls and checks its answers and its mix against values
 * computed here. The fixture tests play into a capture output that mixes a given number of blocks
 * when told to, so they can compare sample by sample and predict the clock. The SoundKitOutputs
 * tests that play run the no-sound, WAV and SDL outputs instead, where mixing goes on by itself
 * and the test polls until a channel ends or the clock has moved. Output, driver, speaker mode and
 * buffer size are set before init, and channels exist between init and close, while sounds may be
 * made earlier. The memory hooks are installed once for the whole run and count blocks by type, so
 * tests compare a count before and after a call.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <iterator>
#include <thread>
#include <vector>

#include "Kits/SoundKit/SoundKit.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Allocator/AllocatorFakes.h"
#include "Tests/Kits/SoundKit/SoundKitFixture.h"

using namespace FMOD;

namespace
{
    // The kit allocates through the engine's memory manager, as the audio manager installs it.
    MemoryLabel LabelFor(MemoryType type)
    {
        // The label depends on the type alone, so a block freed under the type it was allocated
        // with goes back under the same label. Types without a case fall to the general audio
        // label.
        switch (type)
        {
            case kMemorySampleData: return kMemAudioData;
            case kMemoryStreamFile:
            case kMemoryStreamDecode: return kMemAudioProcessing;
            default: return kMemAudio;
        }
    }
    // One counter per memory type, indexed by the type's value, which must stay below 0x20. The
    // counts only rise, since freeing does not lower them, so a test reads the difference between
    // two moments. They are atomic because the kit is called from several threads.
    std::atomic<int> s_KitBlocks[0x20];
    // Counts the request before making it, so a failed allocation is counted as well. Blocks are
    // aligned to 16 bytes, and KitReallocate must ask for the same alignment.
    void* KitAllocate(unsigned int size, MemoryType type)
    {
        ++s_KitBlocks[type];
        return GetMemoryManager().Allocate(size, 16, LabelFor(type));
    }
    // Not counted: s_KitBlocks tells how many blocks were asked for afresh, not how often one was
    // resized.
    void* KitReallocate(void* ptr, unsigned int size, MemoryType type)
    {
        return GetMemoryManager().Reallocate(ptr, size, 16, LabelFor(type));
    }
    void KitDeallocate(void* ptr, MemoryType type)
    {
        GetMemoryManager().Deallocate(ptr, LabelFor(type));
    }

    // Runs before the first test, when no system exists yet; once one does, the kit refuses new
    // hooks, as MemoryHooksCannotChangeWhileASystemExists shows.
    struct KitMemory : ::testing::Environment
    {
        void SetUp() override
        {
            // The incomplete set comes first: its refusal must leave the kit open to the valid set
            // on the next line.
            ASSERT_EQ(kErrInvalidParam, Memory_Initialize(nullptr, KitReallocate, KitDeallocate));
            ASSERT_EQ(kOk, Memory_Initialize(KitAllocate, KitReallocate, KitDeallocate));
        }
    };
    // Registered while statics are initialised, which is before the tests are run. Googletest owns
    // the environment from here and deletes it, so nothing else may free it.
    const auto* const s_KitMemory = ::testing::AddGlobalTestEnvironment(new KitMemory);

}

TEST(SoundKitResults, TextsOfCodes)
{
    EXPECT_STREQ("No errors.", ResultText(0));
    EXPECT_STREQ("Invalid handle: the channel has ended or was stolen.", ResultText(kErrInvalidHandle));
    // 95 is the last code with a text of its own, and 96 is the first past the end.
    EXPECT_STREQ("The operation was cancelled.", ResultText(95));
    EXPECT_STREQ("Unknown error.", ResultText(96));
    EXPECT_STREQ("Unknown error.", ResultText(-1));
    for (int code = 0; code < kResultTextCount; ++code)
    {
        ASSERT_NE(nullptr, ResultText(code));
        EXPECT_STRNE("Unknown error.", ResultText(code)) << code;
        // Comparing with the lower codes alone meets each pair once, and a text used twice is
        // reported with both of its codes.
        for (int other = 0; other < code; ++other)
            EXPECT_STRNE(ResultText(other), ResultText(code)) << other << " " << code;
    }
}

TEST_F(SoundKitTest, MemoryHooksCannotChangeWhileASystemExists)
{
    // The fixture's system already exists, so even the very hooks in use are refused.
    EXPECT_EQ(kErrAlreadyInitialized, Memory_Initialize(KitAllocate, KitReallocate, KitDeallocate));
    const int before = s_KitBlocks[kMemorySampleData];
    MakeSound(StereoRamp(10), 2);
    // The sound's samples are copied into a single block of this type, and the block comes through
    // the hook installed at the start, which the refused call left in place.
    EXPECT_EQ(before + 1, s_KitBlocks[kMemorySampleData].load());
}

TEST_F(SoundKitTest, DspBufferSizes)
{
    // Nothing has been set on this second system, so it shows the kit's defaults.
    System* fresh = nullptr;
    ASSERT_EQ(kOk, System_Create(&fresh));
    unsigned int length = 0;
    int count = 0;
    ASSERT_EQ(kOk, fresh->getDSPBufferSize(&length, &count));
    EXPECT_EQ(1024u, length);
    EXPECT_EQ(4, count);
    struct Case
    {
        unsigned int length;
        Result expected;
    };
    // Both ends of the range, 64 and 8192, are accepted. 48, 63 and 8208 lie outside it, while 100
    // and 8191 lie inside and are refused for the value itself.
    const Case cases[] = { { 0, kErrInvalidParam },   { 48, kErrInvalidParam },   { 63, kErrInvalidParam },
                           { 100, kErrInvalidParam }, { 8208, kErrInvalidParam }, { 8191, kErrInvalidParam },
                           { 64, kOk },               { 8192, kOk },              { 512, kOk } };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, fresh->setDSPBufferSize(c.length, 4)) << c.length;
        if (c.expected == kOk)
        {
            // Reading the length back shows that the accepted value was stored and not just
            // approved.
            ASSERT_EQ(kOk, fresh->getDSPBufferSize(&length, &count));
            EXPECT_EQ(c.length, length);
        }
    }
    // The fixture knows nothing of this system, so the test has to release it.
    EXPECT_EQ(kOk, fresh->release());
}

TEST_F(SoundKitTest, DriversAndSpeakerModes)
{
    int drivers = 0;
    ASSERT_EQ(kOk, system->getNumDrivers(&drivers));
    ASSERT_EQ(2, drivers);
    char name[64];
    ASSERT_EQ(kOk, system->getDriver(1, name, sizeof(name)));
    EXPECT_STREQ("Capture 5.1", name);
    int mode = 0;
    int rate = 0;
    unsigned int caps = 1;
    ASSERT_EQ(kOk, system->getDriverCaps(1, &caps, &rate, &mode));
    EXPECT_EQ(kSpeaker5Point1, mode);
    EXPECT_EQ(44100, rate);
    // Two drivers have the indices 0 and 1, so 2 is the first one past the end.
    EXPECT_EQ(kErrInvalidParam, system->getDriverCaps(2, &caps, &rate, &mode));
    EXPECT_EQ(kErrInvalidParam, system->setDriver(2));

    struct Case
    {
        int driver;
        int mode;
        Result expected;
    };
    // A mode is judged against the selected driver. Driver 0 takes mono, stereo and Prologic, and
    // answers a mode with more channels with an output format error; driver 1 goes up to 5.1. The
    // values 0, 8 and -1 are no modes at all and give a parameter error instead.
    const Case cases[] = {
        { 0, kSpeakerStereo, kOk },       { 0, kSpeakerMono, kOk },          { 0, kSpeakerPrologic, kOk },
        { 0, kSpeaker5Point1, kErrOutputFormat }, { 0, kSpeakerQuad, kErrOutputFormat }, { 0, 0, kErrInvalidParam },
        { 0, 8, kErrInvalidParam },       { 0, -1, kErrInvalidParam },       { 1, kSpeaker5Point1, kOk },
        { 1, kSpeaker7Point1, kErrOutputFormat },
    };
    for (const Case& c : cases)
    {
        // The driver has to be chosen before the mode, because the mode is checked against it.
        ASSERT_EQ(kOk, system->setDriver(c.driver));
        EXPECT_EQ(c.expected, system->setSpeakerMode(c.mode)) << c.driver << " " << c.mode;
    }
    // This relies on the last row of the table having left driver 1 selected; on driver 0 the same
    // call is refused.
    ASSERT_EQ(kOk, system->setSpeakerMode(kSpeaker5Point1));
    int channels = 0;
    int inputs = 0;
    ASSERT_EQ(kOk, system->getSoftwareFormat(&rate, &channels, &inputs));
    EXPECT_EQ(44100, rate);
    EXPECT_EQ(6, channels);
    EXPECT_EQ(8, inputs);

    // The 5.1 output carries the stereo mix in its first two channels, silence in the others.
    Init();
    // The ramp is exactly one block long, so a single Advance plays all of it.
    Play(MakeSound(StereoRamp(kBlock), 2));
    ASSERT_EQ(kOk, capture.Advance(1));
    ASSERT_EQ(6, capture.Channels());
    const std::vector<float> ramp = StereoRamp(kBlock);
    // The capture is interleaved by output channel: channel k of frame n lies at n * 6 + k, so
    // frame 2 starts at sample 12.
    for (unsigned int n = 0; n < kBlock; ++n)
    {
        EXPECT_EQ(ramp[2 * n], Left(n));
        EXPECT_EQ(ramp[2 * n + 1], Right(n));
        for (int k = 2; k < 6; ++k)
            EXPECT_EQ(0.0f, capture.Samples()[n * 6 + k]);
    }
    // The running mixer was set up for this format and block size, so both are fixed once init has
    // succeeded.
    EXPECT_EQ(kErrAlreadyInitialized, system->setSpeakerMode(kSpeakerStereo));
    EXPECT_EQ(kErrAlreadyInitialized, system->setDSPBufferSize(128, 4));
}

TEST_F(SoundKitTest, SineAtVolumeAndPanFromTheUnpausingSample)
{
    Init();
    // A period of 100 samples at 44100 Hz is a tone of 441 Hz. Only four blocks of it are heard
    // below, so the loop point at sample 4410 is never reached.
    std::vector<float> sine(4410);
    for (size_t n = 0; n < sine.size(); ++n)
        sine[n] = float(std::sin(2 * M_PI * double(n) / 100.0));
    Sound* sound = MakeSound(sine, 1, 44100, FMOD_LOOP_NORMAL);
    // Started paused, so that volume and pan are in place before the first sample is mixed.
    Channel channel = Play(sound, true);
    ASSERT_EQ(kOk, channel.setVolume(0.5f));
    ASSERT_EQ(kOk, channel.setPan(-0.5f));
    ASSERT_EQ(kOk, capture.Advance(2));
    // Starts at a wrong value, so that the 0 expected below must have been written by the call.
    unsigned int position = 1;
    ASSERT_EQ(kOk, channel.getPosition(&position, kTimeUnitPcm));
    EXPECT_EQ(0u, position);
    for (size_t i = 0; i < capture.Frames(); ++i)
        ASSERT_EQ(0.0f, Left(i) + std::fabs(Right(i))) << i;

    ASSERT_EQ(kOk, channel.setPaused(false));
    ASSERT_EQ(kOk, capture.Advance(4));
    // The first two blocks were mixed while the channel was paused. The sine must begin at its
    // sample 0 right on this frame, not two blocks in.
    const size_t from = 2 * kBlock;
    for (size_t i = from; i < capture.Frames(); ++i)
    {
        // Pan follows an equal-power curve for a mono sound: the angle is (pan + 1) * pi / 4, so
        // -0.5 gives pi / 8. With the volume of 0.5 the left gain is about 0.462 and the right
        // about 0.191.
        const double s = std::sin(2 * M_PI * double(i - from) / 100.0);
        ASSERT_NEAR(0.5 * std::cos(M_PI / 8) * s, Left(i), 1e-6) << i;
        ASSERT_NEAR(0.5 * std::sin(M_PI / 8) * s, Right(i), 1e-6) << i;
    }

    ASSERT_EQ(kOk, channel.setPaused(true));
    // Clearing drops the captured frames, so the index starts at 0 again; the clock is not touched
    // by it.
    capture.Clear();
    ASSERT_EQ(kOk, capture.Advance(1));
    for (size_t i = 0; i < capture.Frames(); ++i)
        ASSERT_EQ(0.0f, Left(i) + std::fabs(Right(i))) << i;
    ASSERT_EQ(kOk, channel.getPosition(&position, kTimeUnitPcm));
    // The position stands at the four blocks played, as the paused block did not move it.
    EXPECT_EQ(4 * kBlock, position);
    bool paused = false;
    ASSERT_EQ(kOk, channel.getPaused(&paused));
    EXPECT_TRUE(paused);
    // The clock counts mixed blocks whether or not anything sounds: 2 paused, 4 playing and 1
    // paused again.
    EXPECT_EQ(uint64_t(7 * kBlock), Clock());
}

// Start and end are set as values of the output clock, not as times from the call, and must take
// effect on the exact sample inside a block.
TEST_F(SoundKitTest, DelaysStartAndEndAtTheirSample)
{
    Init();
    const std::vector<float> ramp = StereoRamp(400);
    ASSERT_EQ(kOk, capture.Advance(2));
    capture.Clear();
    // The start lies 37 frames into the third block and the end 10 frames into the fourth. With
    // blocks of 64 frames that is 165 and 202, so 37 frames sound.
    const uint64_t start = 2 * kBlock + 37;
    const uint64_t end = 3 * kBlock + 10;
    Channel channel = Play(MakeSound(ramp, 2), true);
    // The first argument picks the start (0) or the end (1). The clock value follows as its high
    // and low halves, and it is small enough here for the high half to be 0.
    ASSERT_EQ(kOk, channel.setDelay(0, 0, unsigned(start)));
    ASSERT_EQ(kOk, channel.setDelay(1, 0, unsigned(end)));
    unsigned int high = 1;
    unsigned int low = 0;
    ASSERT_EQ(kOk, channel.getDelay(1, &high, &low));
    EXPECT_EQ(0u, high);
    EXPECT_EQ(unsigned(end), low);
    ASSERT_EQ(kOk, channel.setPaused(false));
    ASSERT_EQ(kOk, capture.Advance(3));
    for (size_t i = 0; i < capture.Frames(); ++i)
    {
        // The capture was cleared after two blocks, so its frame 0 is clock 2 * kBlock.
        const uint64_t clock = 2 * kBlock + i;
        const bool sounding = clock >= start && clock < end;
        // Before the start this unsigned difference wraps to a huge number. It is used as an index
        // only when sounding is true, which rules that out.
        const size_t k = size_t(clock - start);
        ASSERT_EQ(sounding ? ramp[2 * k] : 0.0f, Left(i)) << i;
        ASSERT_EQ(sounding ? ramp[2 * k + 1] : 0.0f, Right(i)) << i;
    }
    // Set to true beforehand, since isPlaying must write false even when it answers with an
    // invalid handle.
    bool playing = true;
    // The end delay finished the channel, although just 37 of the ramp's 400 frames were played.
    EXPECT_EQ(kErrInvalidHandle, channel.isPlaying(&playing));
    EXPECT_FALSE(playing);
}

TEST_F(SoundKitTest, GroupVolumesMultiplyDownTheTree)
{
    Init();
    ChannelGroup* outer = nullptr;
    ChannelGroup* inner = nullptr;
    ChannelGroup* master = nullptr;
    ASSERT_EQ(kOk, system->createChannelGroup("outer", &outer));
    ASSERT_EQ(kOk, system->createChannelGroup("inner", &inner));
    ASSERT_EQ(kOk, system->getMasterChannelGroup(&master));
    ChannelGroup* parent = nullptr;
    // A new group hangs under the master group until addGroup moves it.
    ASSERT_EQ(kOk, inner->getParentGroup(&parent));
    EXPECT_EQ(master, parent);
    ASSERT_EQ(kOk, outer->addGroup(inner));
    ASSERT_EQ(kOk, inner->getParentGroup(&parent));
    EXPECT_EQ(outer, parent);
    EXPECT_EQ(kErrInvalidParam, inner->addGroup(outer));  // a loop
    EXPECT_EQ(kErrInvalidParam, inner->addGroup(inner));
    // The master group is the root of the tree: it can neither become a child nor be released.
    EXPECT_EQ(kErrInvalidParam, outer->addGroup(master));
    EXPECT_EQ(kErrInvalidParam, master->release());
    ASSERT_EQ(kOk, outer->setVolume(0.5f));
    ASSERT_EQ(kOk, inner->setVolume(0.5f));
    DSP* head = nullptr;
    ASSERT_EQ(kOk, inner->getDSPHead(&head));
    EXPECT_NE(nullptr, head);

    const std::vector<float> ramp = StereoRamp(3 * kBlock);
    Channel channel = Play(MakeSound(ramp, 2), true);
    // The group is set while the channel is paused, so its gain applies from the first frame.
    ASSERT_EQ(kOk, channel.setChannelGroup(inner));
    ASSERT_EQ(kOk, channel.setPaused(false));
    ASSERT_EQ(kOk, capture.Advance(1));
    // Half of outer times half of inner gives 0.25. Scaling by a power of two is exact in floating
    // point here, which allows comparing without a tolerance.
    for (unsigned int i = 0; i < kBlock; ++i)
    {
        ASSERT_EQ(0.25f * ramp[2 * i], Left(i)) << i;
        ASSERT_EQ(0.25f * ramp[2 * i + 1], Right(i)) << i;
    }
    // Released, the inner group's channel plays on in the master group at full volume.
    ASSERT_EQ(kOk, inner->release());
    // The channel goes to the master group, not to inner's parent, so the 0.5 of outer no longer
    // applies either.
    ASSERT_EQ(kOk, channel.getChannelGroup(&parent));
    EXPECT_EQ(master, parent);
    ASSERT_EQ(kOk, capture.Advance(1));
    // The capture was not cleared, so the second block continues at index kBlock, and the sound
    // goes on from there without a jump.
    for (unsigned int i = kBlock; i < 2 * kBlock; ++i)
        ASSERT_EQ(ramp[2 * i], Left(i)) << i;
}

// The test repeats the interpolation in float and demands equality, so it fixes the mixer's order
// of operations as well as its result.
TEST_F(SoundKitTest, FrequencyResamplesLinearly)
{
    Init();
    std::vector<float> input;
    for (int n = 0; n < 1000; ++n)
    {
        // The two channels carry different curves, so mixing them up would show.
        input.push_back(float(std::sin(0.37 * n)));
        input.push_back(float(std::cos(0.23 * n)));
    }
    struct Case
    {
        float frequency;
        double step;
    };
    // The step is the channel's frequency over the output's 44100, so 66150 advances 1.5 source
    // frames per output frame. At step 2, four blocks of 64 frames read up to about frame 511,
    // well within the 1000 given.
    for (const Case& c : { Case{ 88200.0f, 2.0 }, Case{ 66150.0f, 1.5 }, Case{ 44100.0f, 1.0 } })
    {
        capture.Clear();
        Channel channel = Play(MakeSound(input, 2), true);
        ASSERT_EQ(kOk, channel.setFrequency(c.frequency));
        ASSERT_EQ(kOk, channel.setPaused(false));
        ASSERT_EQ(kOk, capture.Advance(4));
        for (size_t n = 0; n < capture.Frames(); ++n)
        {
            // At step 1.5, output frame 3 reads position 4.5, which is halfway between source
            // frames 4 and 5.
            const double at = c.step * double(n);
            const size_t i0 = size_t(at);
            const float frac = float(at - double(i0));
            for (int k = 0; k < 2; ++k)
            {
                const float s0 = input[2 * i0 + k];
                const float s1 = input[2 * (i0 + 1) + k];
                // The form of this sum matters: s0 * (1 - frac) + s1 * frac is equal on paper but
                // rounds differently, and the exact comparison would fail.
                const float expected = frac == 0.0f ? s0 : s0 + (s1 - s0) * frac;
                ASSERT_EQ(expected, capture.Samples()[2 * n + k]) << c.frequency << " " << n;
            }
        }
        // Without the stop this channel would go on sounding and add to the next case.
        ASSERT_EQ(kOk, channel.stop());
    }
    // The channel is live here, so the errors below come from the arguments and not from the
    // handle.
    Channel channel = Play(MakeSound(input, 2));
    EXPECT_EQ(kErrInvalidParam, channel.setFrequency(0.0f));
    EXPECT_EQ(kErrInvalidParam, channel.setFrequency(-5.0f));
    EXPECT_EQ(kErrInvalidParam, channel.setPan(1.5f));
    EXPECT_EQ(kErrInvalidParam, channel.setVolume(std::nanf("")));
}

TEST_F(SoundKitTest, SoundEndsAndItsHandleAnswersInvalid)
{
    Init();
    const std::vector<float> ramp = StereoRamp(100);
    Channel channel = Play(MakeSound(ramp, 2));
    // With blocks of 64 frames, one block leaves 36 of the 100 still to play.
    ASSERT_EQ(kOk, capture.Advance(1));
    bool playing = false;
    ASSERT_EQ(kOk, channel.isPlaying(&playing));
    EXPECT_TRUE(playing);
    ASSERT_EQ(kOk, capture.Advance(1));  // mixes samples 64..99
    // The handle turns invalid in the block where the sound runs out; no update call is needed for
    // it.
    EXPECT_EQ(kErrInvalidHandle, channel.isPlaying(&playing));
    for (size_t i = 0; i < capture.Frames(); ++i)
        ASSERT_EQ(i < 100 ? ramp[2 * i] : 0.0f, Left(i)) << i;

    capture.Clear();
    Channel looping = Play(MakeSound(ramp, 2, 44100, FMOD_LOOP_NORMAL));
    ASSERT_EQ(kOk, capture.Advance(5));
    // 320 frames wrap at 100, 200 and 300, which all fall inside a block, so the loop must join
    // without a gap anywhere in the mix.
    for (size_t i = 0; i < capture.Frames(); ++i)
    {
        ASSERT_EQ(ramp[2 * (i % 100)], Left(i)) << i;
        ASSERT_EQ(ramp[2 * (i % 100) + 1], Right(i)) << i;
    }
    ASSERT_EQ(kOk, looping.isPlaying(&playing));
    // Loop off given to the channel: it ends at the sound's end.
    ASSERT_EQ(kOk, looping.setMode(FMOD_LOOP_OFF));
    // After 320 frames the channel stands at sample 20. The remaining 80 take more than one block
    // of 64, hence two.
    ASSERT_EQ(kOk, capture.Advance(2));
    EXPECT_EQ(kErrInvalidHandle, looping.isPlaying(&playing));
    // The null argument is checked before the handle, so even an empty channel answers with a
    // parameter error.
    EXPECT_EQ(kErrInvalidParam, Channel().isPlaying(nullptr));
}

TEST_F(SoundKitTest, HandlesOfEndedChannelsStayInvalidAfterReuse)
{
    // With a single channel the second Play has no other slot to go to, which forces the reuse
    // this test is about.
    Init(1);
    Sound* sound = MakeSound(StereoRamp(1000), 2);
    Channel first = Play(sound);
    int marker = 0;
    ASSERT_EQ(kOk, first.setUserData(&marker));
    void* data = nullptr;
    ASSERT_EQ(kOk, first.getUserData(&data));
    EXPECT_EQ(&marker, data);
    ASSERT_EQ(kOk, first.stop());
    Channel second = Play(sound);  // the same slot
    // A handle stands for one play and not for the slot, so the two differ although they share it.
    EXPECT_FALSE(first == second);
    bool flag = false;
    float value = 0;
    unsigned int number = 0;
    Sound* current = nullptr;
    ChannelGroup* group = nullptr;
    Mode mode = 0;
    // Each call goes through the stale handle and must be refused without touching the new play in
    // the same slot. setChannelGroup checks its null argument first and answers with a parameter
    // error, which is mapped here to the common code; any other answer from it becomes kOk and
    // fails the loop.
    const Result results[] = {
        first.stop(), first.setPaused(true), first.getPaused(&flag), first.setVolume(1), first.getVolume(&value),
        first.setFrequency(1000), first.setPan(0), first.setDelay(0, 0, 1), first.getDelay(0, &number, &number),
        first.setMute(true), first.setPriority(1), first.setPosition(0, kTimeUnitPcm),
        first.getPosition(&number, kTimeUnitPcm), first.setChannelGroup(nullptr) == kErrInvalidParam ? kErrInvalidHandle : kOk,
        first.isPlaying(&flag), first.getCurrentSound(&current), first.setMode(FMOD_LOOP_NORMAL), first.getMode(&mode),
        first.setUserData(nullptr), first.getUserData(&data),
    };
    for (size_t i = 0; i < std::size(results); ++i)
        EXPECT_EQ(kErrInvalidHandle, results[i]) << i;
    (void)group;
    ASSERT_EQ(kOk, second.getCurrentSound(&current));
    EXPECT_EQ(sound, current);
    // The user data belongs to the play: neither the marker set through the first handle nor
    // anything else is carried into the reused slot.
    ASSERT_EQ(kOk, second.getUserData(&data));
    EXPECT_EQ(nullptr, data);
    // Releasing the sound stops its channels.
    ASSERT_EQ(kOk, sound->release());
    EXPECT_EQ(kErrInvalidHandle, second.isPlaying(&flag));
}

// A channel by index is the handle of what plays there: the same as playSound's, and none once it stops.
TEST_F(SoundKitTest, ChannelsByIndex)
{
    Channel none;
    // The null pointer is reported even before init, so the argument is checked ahead of the
    // system's state.
    EXPECT_EQ(kErrInvalidParam, system->getChannel(0, nullptr));
    EXPECT_EQ(kErrNotInitialized, system->getChannel(0, &none));
    Init(4);
    // The ramp is long enough that neither channel can end by itself during the test.
    Sound* sound = MakeSound(StereoRamp(100000), 2);
    Channel first = Play(sound);
    Channel second = Play(sound);
    ASSERT_EQ(kOk, first.setUserData(&first));
    std::vector<Channel> found;
    // The kit is free to choose the slots, so the test looks at all four and gathers the playing
    // ones instead of assuming indices.
    for (int index = 0; index < 4; ++index)
    {
        Channel channel;
        ASSERT_EQ(kOk, system->getChannel(index, &channel)) << index;
        bool playing = false;
        // getChannel succeeds for an idle slot too; what it hands out then answers as an invalid
        // handle.
        if (channel.isPlaying(&playing) == kOk)
            found.push_back(channel);
        else
            EXPECT_EQ(kErrInvalidHandle, channel.isPlaying(&playing)) << index;
    }
    ASSERT_EQ(2u, found.size());
    EXPECT_TRUE(found[0] == first || found[1] == first);
    EXPECT_TRUE(found[0] == second || found[1] == second);
    void* data = nullptr;
    // User data set through playSound's handle can be read through the one found by index, since
    // both name the same play.
    ASSERT_EQ(kOk, (found[0] == first ? found[0] : found[1]).getUserData(&data));
    EXPECT_EQ(&first, data);
    EXPECT_EQ(kErrInvalidParam, system->getChannel(4, &none));
    EXPECT_EQ(kErrInvalidParam, system->getChannel(-1, &none));
    first.stop();
    second.stop();
    for (int index = 0; index < 4; ++index)
    {
        Channel channel;
        bool playing = false;
        ASSERT_EQ(kOk, system->getChannel(index, &channel));
        EXPECT_EQ(kErrInvalidHandle, channel.isPlaying(&playing)) << index;
    }
}

// A lower number is more important. A new play starts at the sound's default priority, 128 in
// SoundsAndTheirProperties, so it may take a channel at 255 but none at 10.
TEST_F(SoundKitTest, PriorityStealing)
{
    Init(100);
    Sound* sound = MakeSound(StereoRamp(100000), 2);
    for (int priority : { 255, 10 })
    {
        std::vector<Channel> channels;
        for (int i = 0; i < 100; ++i)
        {
            channels.push_back(Play(sound));
            ASSERT_EQ(kOk, channels.back().setPriority(priority));
        }
        Channel extra;
        bool playing = false;
        if (priority == 255)
        {
            // All 100 candidates are equal at 255, so the one that started first, channels[0],
            // gives way.
            ASSERT_EQ(kOk, system->playSound(sound, false, &extra));
            EXPECT_EQ(kErrInvalidHandle, channels[0].isPlaying(&playing));
            for (int i = 1; i < 100; ++i)
                ASSERT_EQ(kOk, channels[i].isPlaying(&playing)) << i;
            ASSERT_EQ(kOk, extra.isPlaying(&playing));
            // Among the rest at 255, the next play takes the earliest again.
            ASSERT_EQ(kOk, system->playSound(sound, false, &extra));
            // The extra channel plays at its default priority, which puts it ahead of those at
            // 255, so the next victim is channels[1] and not the newcomer.
            EXPECT_EQ(kErrInvalidHandle, channels[1].isPlaying(&playing));
            ASSERT_EQ(kOk, channels[2].isPlaying(&playing));
        }
        else
        {
            // When nothing less important is playing, the new play fails, and the running channels
            // are left alone.
            EXPECT_EQ(kErrChannelAlloc, system->playSound(sound, false, &extra));
            EXPECT_EQ(kErrInvalidHandle, extra.isPlaying(&playing));
            for (int i = 0; i < 100; ++i)
                ASSERT_EQ(kOk, channels[i].isPlaying(&playing)) << i;
        }
        // The results are not checked because in the first round two of these handles were stolen
        // and now answer as invalid.
        for (Channel& channel : channels)
            channel.stop();
        extra.stop();
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(kOk, system->playSound(sound, false, &extra));  // every slot free again
        // Leave them at 255 for the next round.
        ASSERT_EQ(kErrInvalidParam, extra.setPriority(257));
        ChannelGroup* master = nullptr;
        ASSERT_EQ(kOk, system->getMasterChannelGroup(&master));
        // Closing ends the 100 channels just started, so the next round begins with empty slots.
        system->close();
        Init(100);
        sound = MakeSound(StereoRamp(100000), 2);
    }
}

TEST_F(SoundKitTest, LockRegions)
{
    std::vector<float> samples(25);  // 100 bytes
    Sound* sound = MakeSound(samples, 1);
    unsigned char* base = nullptr;
    {
        void* p1;
        void* p2;
        unsigned int l1;
        unsigned int l2;
        // Locking one byte at offset 0 yields the address of the buffer's start, against which the
        // regions below are measured.
        ASSERT_EQ(kOk, sound->lock(0, 1, &p1, &p2, &l1, &l2));
        base = static_cast<unsigned char*>(p1);
        ASSERT_EQ(kOk, sound->unlock(p1, p2, l1, l2));
    }
    struct Case
    {
        unsigned int offset;
        unsigned int length;
        Result expected;
        unsigned int offset1;
        unsigned int length1;
        unsigned int length2;
    };
    // The buffer is treated as a ring. 40 bytes from offset 80 of 100 become 20 at the end and 20
    // at the start. A request longer than the buffer is cut to its size, so 200 bytes from offset
    // 90 become 10 and 90. An offset at or past the end and a zero length are refused.
    const Case cases[] = {
        { 0, 40, kOk, 0, 40, 0 },   { 80, 40, kOk, 80, 20, 20 }, { 90, 200, kOk, 90, 10, 90 }, { 0, 100, kOk, 0, 100, 0 },
        { 99, 1, kOk, 99, 1, 0 },   { 100, 1, kErrInvalidParam, 0, 0, 0 }, { 500, 4, kErrInvalidParam, 0, 0, 0 },
        { 0, 0, kErrInvalidParam, 0, 0, 0 },
    };
    for (const Case& c : cases)
    {
        // Pointers and lengths start out set, so that a refused lock has to clear them to pass.
        void* p1 = base;
        void* p2 = base;
        unsigned int l1 = 7;
        unsigned int l2 = 7;
        ASSERT_EQ(c.expected, sound->lock(c.offset, c.length, &p1, &p2, &l1, &l2)) << c.offset << " " << c.length;
        if (c.expected != kOk)
        {
            EXPECT_EQ(nullptr, p1);
            EXPECT_EQ(0u, l1 + l2);
            continue;
        }
        EXPECT_EQ(base + c.offset1, p1);
        EXPECT_EQ(c.length1, l1);
        EXPECT_EQ(c.length2, l2);
        // The second pointer is null unless the region wraps, and then it is the start of the
        // buffer.
        EXPECT_EQ(c.length2 ? base : nullptr, p2);
        std::memset(p1, 0x11, l1);
        EXPECT_EQ(kOk, sound->unlock(p1, p2, l1, l2));
    }
    EXPECT_EQ(kErrInvalidParam, sound->unlock(base, nullptr, 1, 0));  // not locked
}

TEST_F(SoundKitTest, SoundsAndTheirProperties)
{
    CreateSoundInfo info;
    // 300 frames of two channels at 2 bytes each, 1200 bytes in total.
    info.length = 4 * 300;
    info.channels = 2;
    info.defaultFrequency = 22050;
    info.format = kFormatPcm16;
    int marker = 0;
    info.userData = &marker;
    std::vector<int16_t> pcm(600);
    // The values run from -15000 to 14950 in steps of 50, which stays within 16 bits.
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = int16_t(i * 50 - 15000);
    Sound* sound = nullptr;
    ASSERT_EQ(kOk, system->createSound(pcm.data(), FMOD_OPENMEMORY | FMOD_OPENRAW | FMOD_SOFTWARE, &info, &sound));
    unsigned int length = 0;
    ASSERT_EQ(kOk, sound->getLength(&length, kTimeUnitPcm));
    EXPECT_EQ(300u, length);
    ASSERT_EQ(kOk, sound->getLength(&length, kTimeUnitPcmBytes));
    EXPECT_EQ(1200u, length);
    ASSERT_EQ(kOk, sound->getLength(&length, kTimeUnitMs));
    // 300 * 1000 / 22050 is about 13.6, and the length is cut down to whole milliseconds.
    EXPECT_EQ(13u, length);  // 300 / 22050 s
    SoundType type;
    SoundFormat format;
    int channels = 0;
    int bits = 0;
    ASSERT_EQ(kOk, sound->getFormat(&type, &format, &channels, &bits));
    EXPECT_EQ(kTypeRaw, type);
    EXPECT_EQ(kFormatPcm16, format);
    EXPECT_EQ(2, channels);
    EXPECT_EQ(16, bits);
    float frequency = 0;
    int priority = 0;
    // Results the caller does not want may be passed as null.
    ASSERT_EQ(kOk, sound->getDefaults(&frequency, nullptr, nullptr, &priority));
    EXPECT_EQ(22050.0f, frequency);
    EXPECT_EQ(128, priority);
    void* data = nullptr;
    ASSERT_EQ(kOk, sound->getUserData(&data));
    EXPECT_EQ(&marker, data);
    Mode mode = 0;
    ASSERT_EQ(kOk, sound->getMode(&mode));
    // The sound was created without a loop flag, and its mode still names one: loop off.
    EXPECT_EQ(FMOD_LOOP_OFF, mode & (FMOD_LOOP_OFF | FMOD_LOOP_NORMAL));
    ASSERT_EQ(kOk, sound->setMode(FMOD_LOOP_NORMAL | FMOD_3D));
    ASSERT_EQ(kOk, sound->getMode(&mode));
    // The new flags replace the earlier choice in their group: loop off and 2D are gone, not
    // merely joined by the new bits.
    EXPECT_EQ(unsigned(FMOD_LOOP_NORMAL | FMOD_3D), mode & (FMOD_LOOP_OFF | FMOD_LOOP_NORMAL | FMOD_2D | FMOD_3D));
    EXPECT_EQ(kErrInvalidParam, sound->setMode(FMOD_2D | FMOD_3D));

    // 16-bit samples mix as value / 32768 at half speed (22050 Hz sound, 44100 Hz output).
    Init();
    Channel channel = Play(sound);
    ASSERT_EQ(kOk, capture.Advance(1));
    // Output frame n reads source position n / 2, so frames 0 and 2 hit source frames 0 and 1, and
    // frame 1 lies midway. pcm is interleaved, so pcm[2] is the left sample of source frame 1.
    EXPECT_EQ(float(pcm[0]) / 32768.0f, Left(0));
    EXPECT_EQ(float(pcm[2]) / 32768.0f, Left(2));  // frame 1
    const float s0 = float(pcm[0]) / 32768.0f;
    const float s1 = float(pcm[2]) / 32768.0f;
    EXPECT_EQ(s0 + (s1 - s0) * 0.5f, Left(1));
    ASSERT_EQ(kOk, channel.setPosition(10, kTimeUnitMs));
    unsigned int position = 0;
    ASSERT_EQ(kOk, channel.getPosition(&position, kTimeUnitPcm));
    // 10 ms at the sound's own 22050 Hz is 220.5 frames, cut down to 220. At 4 bytes a frame that
    // makes the 880 bytes below.
    EXPECT_EQ(220u, position);
    ASSERT_EQ(kOk, channel.getPosition(&position, kTimeUnitPcmBytes));
    EXPECT_EQ(880u, position);
    // Valid positions run from 0 to 299; the length itself is already outside.
    EXPECT_EQ(kErrInvalidParam, channel.setPosition(300, kTimeUnitPcm));
}

TEST_F(SoundKitTest, RefusedSounds)
{
    NerraTest::TemporaryFolder folder;
    const std::vector<float> samples(64, 0.25f);
    struct Case
    {
        const char* name;
        Mode mode;
        int size;
        int channels;
        int frequency;
        SoundFormat format;
        unsigned int length;
        Result expected;
    };
    const int good = int(sizeof(CreateSoundInfo));
    // Each row changes one thing in an otherwise valid request, so its error belongs to that
    // field. In the last row a frame takes 2 channels of 4 bytes, and a length of 4 is half of
    // one.
    const Case cases[] = {
        { "record size", FMOD_OPENMEMORY | FMOD_OPENRAW, 136, 1, 44100, kFormatPcmFloat, 256, kErrInvalidParam },
        { "not raw", FMOD_OPENMEMORY, good, 1, 44100, kFormatPcmFloat, 256, kErrFormat },
        { "no channels", FMOD_OPENMEMORY | FMOD_OPENRAW, good, 0, 44100, kFormatPcmFloat, 256, kErrInvalidParam },
        { "nine channels", FMOD_OPENMEMORY | FMOD_OPENRAW, good, 9, 44100, kFormatPcmFloat, 256, kErrInvalidParam },
        { "no frequency", FMOD_OPENMEMORY | FMOD_OPENRAW, good, 1, 0, kFormatPcmFloat, 256, kErrInvalidParam },
        { "no format", FMOD_OPENMEMORY | FMOD_OPENRAW, good, 1, 44100, kFormatNone, 256, kErrInvalidParam },
        { "empty", FMOD_OPENMEMORY | FMOD_OPENRAW, good, 1, 44100, kFormatPcmFloat, 0, kErrInvalidParam },
        { "part of a frame", FMOD_OPENMEMORY | FMOD_OPENRAW, good, 2, 44100, kFormatPcmFloat, 4, kErrFormat },
    };
    for (const Case& c : cases)
    {
        CreateSoundInfo info;
        info.size = c.size;
        info.channels = c.channels;
        info.defaultFrequency = c.frequency;
        info.format = c.format;
        info.length = c.length;
        // Any non-null address will do: it is never followed, and shows that a refused createSound
        // sets the caller's pointer to null.
        Sound* sound = reinterpret_cast<Sound*>(&info);
        EXPECT_EQ(c.expected, system->createSound(samples.data(), c.mode, &info, &sound)) << c.name;
        EXPECT_EQ(nullptr, sound) << c.name;
    }
    CreateSoundInfo info;
    info.channels = 1;
    info.defaultFrequency = 44100;
    info.format = kFormatPcmFloat;
    Sound* sound = nullptr;
    const std::u16string missing = u"/nonexistent/sound.raw";
    EXPECT_EQ(kErrFileNotFound, system->createSound(missing.c_str(), FMOD_UNICODE | FMOD_OPENRAW, &info, &sound));

    // A UTF-16 path with letters outside ASCII; an offset with a length reads just that part.
    const std::string path = folder.Join("s\xC3\xB6und.raw");
    {
        // The scope closes the file, and so flushes it, before the kit opens it. The four 9s make
        // up 16 bytes that the file offset below has to skip.
        std::ofstream out(path, std::ios::binary);
        const float header[4] = { 9, 9, 9, 9 };
        out.write(reinterpret_cast<const char*>(header), sizeof(header));
        out.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(samples.size() * sizeof(float)));
    }
    std::u16string wide;
    // Widening byte by byte is right for an ASCII folder path. The file name's other letter is
    // therefore added as UTF-16 and not run through this loop.
    for (const char* c = folder.Path().c_str(); *c; ++c)
        wide.push_back(char16_t(*c));
    wide += u"/s\u00F6und.raw";
    info.fileOffset = 16;
    // 40 of the 64 samples in the file, so the length asked for counts and not the rest of the
    // file.
    info.length = 40 * sizeof(float);
    ASSERT_EQ(kOk, system->createSound(wide.c_str(), FMOD_UNICODE | FMOD_OPENRAW, &info, &sound));
    unsigned int length = 0;
    ASSERT_EQ(kOk, sound->getLength(&length, kTimeUnitPcm));
    EXPECT_EQ(40u, length);
    void* p1;
    void* p2;
    unsigned int l1;
    unsigned int l2;
    ASSERT_EQ(kOk, sound->lock(0, 4, &p1, &p2, &l1, &l2));
    // 0.25 is the first real sample; a 9 here would mean that the offset had been ignored.
    EXPECT_EQ(0.25f, *static_cast<float*>(p1));
    sound->unlock(p1, p2, l1, l2);
    info.length = 1000 * sizeof(float);  // longer than the file
    // 16 + 4000 bytes are asked of a file of 272. The kit reports this and does not shorten the
    // sound.
    EXPECT_EQ(kErrFileBad, system->createSound(wide.c_str(), FMOD_UNICODE | FMOD_OPENRAW, &info, &sound));
}

TEST_F(SoundKitTest, CallsBeforeInit)
{
    Channel channel;
    // Sounds can be made before init; playing, mixing and updating cannot be done until then.
    Sound* sound = MakeSound(StereoRamp(10), 2);
    EXPECT_EQ(kErrNotInitialized, system->playSound(sound, false, &channel));
    EXPECT_EQ(kErrNotInitialized, capture.Advance(1));
    EXPECT_EQ(kErrNotInitialized, system->update());
    // Zero channels are refused, and the failed call leaves the system uninitialised, so the Init
    // below still succeeds.
    EXPECT_EQ(kErrInvalidParam, system->init(0, 0, nullptr));
    Init();
    EXPECT_EQ(kErrAlreadyInitialized, system->init(8, 0, nullptr));
    EXPECT_EQ(kErrAlreadyInitialized, system->setOutput(kOutputNoSound));
    EXPECT_EQ(kOk, system->update());
    // Closed and started again, the old handles stay invalid.
    channel = Play(sound);
    ASSERT_EQ(kOk, system->close());
    Init();
    // The sound outlives close and can be played again, while the channel from before does not
    // come back.
    Channel fresh = Play(sound);
    bool playing = false;
    EXPECT_EQ(kErrInvalidHandle, channel.isPlaying(&playing));
    EXPECT_EQ(kOk, fresh.isPlaying(&playing));
}

TEST_F(SoundKitTest, MixerThreadAllocatesNothing)
{
    Init();
    // The three sounds take the mixer through looping, resampling from 32000 Hz and ending.
    Sound* looping = MakeSound(StereoRamp(300), 2, 44100, FMOD_LOOP_NORMAL);
    Sound* mono = MakeSound(std::vector<float>(500, 0.5f), 1, 32000);
    Sound* shortSound = MakeSound(StereoRamp(70), 2);
    ChannelGroup* group = nullptr;
    ASSERT_EQ(kOk, system->createChannelGroup("group", &group));
    // One block has to be mixed before the mixer's thread can be asked for.
    ASSERT_EQ(kOk, capture.Advance(1));
    const std::thread::id mixer = capture.MixerThread();
    ASSERT_NE(std::this_thread::get_id(), mixer);

    ThreadCountingAllocator counting(AllocatorTest::Named("ALLOC_DEFAULT"));
    {
        // Every label goes through the counting allocator while the mixer runs.
        EveryLabelRoute routes(&counting);
        // From here on, allocations made on the mixer's thread are counted apart from the rest.
        counting.watched = mixer;
        Channel a = Play(looping);
        Channel b = Play(mono);
        ASSERT_EQ(kOk, b.setChannelGroup(group));
        ASSERT_EQ(kOk, b.setPan(0.3f));
        for (int round = 0; round < 10; ++round)
        {
            // 70 frames end in the second of the round's 100 blocks, so the mixer also has to
            // finish a channel in each round without touching the heap.
            Play(shortSound);
            ASSERT_EQ(kOk, capture.Advance(100));
            ASSERT_EQ(kOk, group->setVolume(0.1f * float(round)));
            capture.Clear();
        }
        bool playing = false;
        EXPECT_EQ(kOk, a.isPlaying(&playing));
        // An empty thread id matches no running thread, so what follows goes into the total alone.
        counting.watched = std::thread::id();
        Sound* another = MakeSound(StereoRamp(10), 2);  // the route is live: a kit allocation shows here
        EXPECT_NE(nullptr, another);
    }
    EXPECT_EQ(0, counting.onWatched.load());
    // The zero above says something only if the allocations really went through the counter, which
    // a total above 0 confirms.
    EXPECT_GT(counting.total.load(), 0);
    // One block before the rounds and 10 rounds of 100.
    EXPECT_EQ(uint64_t(1001 * kBlock), Clock());
}

TEST_F(SoundKitTest, ReleaseWhilePlaying)
{
    Init();
    Sound* sound = MakeSound(StereoRamp(1000), 2, 44100, FMOD_LOOP_NORMAL);
    ChannelGroup* group = nullptr;
    ASSERT_EQ(kOk, system->createChannelGroup("playing", &group));
    Channel channel = Play(sound);
    ASSERT_EQ(kOk, channel.setChannelGroup(group));
    ASSERT_EQ(kOk, capture.Advance(3));
    // The channel, its group and the sound are all still in use; release has to stop the mixing
    // and take them down by itself.
    EXPECT_EQ(kOk, system->release());
    // Cleared because the system it pointed to is gone.
    system = nullptr;
}

// ---- the real outputs ---------------------------------------------------------------------------------

namespace
{
    // Asks up to 2000 times with 5 ms between, so it gives up after at least 10 seconds. It
    // returns on the first success, which keeps the long limit from slowing a passing test. The
    // condition runs on the calling thread and must bear being called repeatedly.
    bool WaitFor(const std::function<bool()>& done)
    {
        for (int i = 0; i < 2000; ++i)
        {
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
}

TEST(SoundKitOutputs, NoSoundEndsChannelsInRealTime)
{
    System* system = nullptr;
    ASSERT_EQ(kOk, System_Create(&system));
    ASSERT_EQ(kOk, system->setOutput(kOutputNoSound));
    int drivers = 0;
    ASSERT_EQ(kOk, system->getNumDrivers(&drivers));
    EXPECT_EQ(1, drivers);
    ASSERT_EQ(kOk, system->init(8, kInitProfile, nullptr));
    CreateSoundInfo info;
    // 2205 samples at 44100 Hz last 50 ms.
    std::vector<float> samples(2205, 0.5f);
    info.length = unsigned(samples.size() * 4);
    info.channels = 1;
    info.defaultFrequency = 44100;
    info.format = kFormatPcmFloat;
    Sound* sound = nullptr;
    ASSERT_EQ(kOk, system->createSound(samples.data(), FMOD_OPENMEMORY | FMOD_OPENRAW, &info, &sound));
    Channel channel;
    ASSERT_EQ(kOk, system->playSound(sound, false, &channel));
    bool playing = false;
    EXPECT_TRUE(WaitFor([&] { return channel.isPlaying(&playing) == kErrInvalidHandle; }));
    unsigned int high = 0;
    unsigned int low = 0;
    ASSERT_EQ(kOk, system->getDSPClock(&high, &low));
    // The clock counts output frames, and the channel cannot have ended before as many were mixed
    // as the sound has.
    EXPECT_GE(low, 2205u);
    EXPECT_EQ(kOk, system->release());
}

namespace
{
    // The kit takes the clock as a plain function, so its time is kept in a static. It is atomic
    // because the test changes it while the mixer runs.
    std::atomic<double> s_OutputSeconds{ 0.0 };
    double OutputSeconds() { return s_OutputSeconds.load(); }
}

// On a clock of the application's, the mixer keeps to that clock: while it stands, a second of sound does
// not end however long real time runs; once it moves past the sound, the channel ends.
TEST(SoundKitOutputs, NoSoundKeepsToTheOutputClock)
{
    // Starting at 5 and not at 0 shows that the mixer goes by the time passed since the start:
    // taken as it stands, 5 seconds would already be beyond the sound.
    s_OutputSeconds = 5.0;
    SetOutputClock(&OutputSeconds);
    System* system = nullptr;
    ASSERT_EQ(kOk, System_Create(&system));
    ASSERT_EQ(kOk, system->setOutput(kOutputNoSound));
    ASSERT_EQ(kOk, system->init(8, 0, nullptr));
    CreateSoundInfo info;
    std::vector<float> samples(44100, 0.5f);
    info.length = unsigned(samples.size() * 4);
    info.channels = 1;
    info.defaultFrequency = 44100;
    info.format = kFormatPcmFloat;
    Sound* sound = nullptr;
    ASSERT_EQ(kOk, system->createSound(samples.data(), FMOD_OPENMEMORY | FMOD_OPENRAW, &info, &sound));
    Channel channel;
    ASSERT_EQ(kOk, system->playSound(sound, false, &channel));
    // Longer than the one second of sound, so a mixer running on real time would have ended the
    // channel by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    bool playing = false;
    EXPECT_EQ(kOk, channel.isPlaying(&playing));
    EXPECT_TRUE(playing);
    unsigned int high = 0;
    unsigned int low = 0;
    ASSERT_EQ(kOk, system->getDSPClock(&high, &low));
    EXPECT_LT(low, 44100u);
    // Two seconds on from 5.0 make 88200 frames at 44100 Hz, past the 44100 of the sound.
    s_OutputSeconds = 7.0;
    EXPECT_TRUE(WaitFor([&] { return channel.isPlaying(&playing) == kErrInvalidHandle; }));
    EXPECT_EQ(kOk, system->release());
    // The clock is shared by the whole kit, so it is taken back for later tests, and only after
    // the system running on it has been released.
    SetOutputClock(nullptr);
}

TEST(SoundKitOutputs, WavSinkWritesTheMix)
{
    NerraTest::TemporaryFolder folder;
    const std::string path = folder.Join("mix.wav");
    // Set before the driver is asked for and before init, as it decides what the automatic output
    // picks.
    SetWavOutputPath(path.c_str());
    System* system = nullptr;
    ASSERT_EQ(kOk, System_Create(&system));
    ASSERT_EQ(kOk, system->setDSPBufferSize(256, 4));
    char name[32];
    ASSERT_EQ(kOk, system->getDriver(0, name, sizeof(name)));
    EXPECT_STREQ("WAV file", name);
    ASSERT_EQ(kOk, system->init(8, 0, nullptr));  // the automatic output takes the WAV sink
    // The path matters up to init, so it can be cleared while the sink is still writing, and later
    // systems do not pick it up.
    SetWavOutputPath(nullptr);
    const std::vector<float> ramp = StereoRamp(300);
    CreateSoundInfo info;
    info.length = unsigned(ramp.size() * 4);
    info.channels = 2;
    info.defaultFrequency = 44100;
    info.format = kFormatPcmFloat;
    Sound* sound = nullptr;
    ASSERT_EQ(kOk, system->createSound(ramp.data(), FMOD_OPENMEMORY | FMOD_OPENRAW, &info, &sound));
    Channel channel;
    ASSERT_EQ(kOk, system->playSound(sound, false, &channel));
    bool playing = false;
    ASSERT_TRUE(WaitFor([&] { return channel.isPlaying(&playing) == kErrInvalidHandle; }));
    unsigned int high = 0;
    unsigned int low = 0;
    // Read before close, while the system still runs, as a lower bound for the frames in the file.
    ASSERT_EQ(kOk, system->getDSPClock(&high, &low));
    // The file is read only after close, once the mixer has stopped and the sink has finished it.
    ASSERT_EQ(kOk, system->close());

    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 44u);
    // WAV numbers are little-endian, lowest byte first, and are put together by hand so that the
    // check does not depend on the machine's byte order.
    auto u32 = [&](size_t at) { return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 | uint32_t(bytes[at + 3]) << 24; };
    auto u16 = [&](size_t at) { return unsigned(bytes[at]) | unsigned(bytes[at + 1]) << 8; };
    EXPECT_EQ(0, std::memcmp(bytes.data(), "RIFF", 4));
    EXPECT_EQ(0, std::memcmp(bytes.data() + 8, "WAVEfmt ", 8));
    // Format tag 3 means floating-point samples in a WAV header; two channels, the rate and 32
    // bits per sample follow at their fixed offsets.
    EXPECT_EQ(3u, u16(20));
    EXPECT_EQ(2u, u16(22));
    EXPECT_EQ(44100u, u32(24));
    EXPECT_EQ(32u, u16(34));
    const uint32_t dataBytes = u32(40);
    EXPECT_EQ(bytes.size() - 44, dataBytes);
    EXPECT_EQ(bytes.size() - 8, u32(4));
    ASSERT_EQ(0u, dataBytes % 2048);  // whole blocks of 256 stereo frames
    // A stereo frame of floats takes 8 bytes. The file may hold more frames than the clock showed,
    // because mixing went on until close.
    EXPECT_GE(dataBytes / 8, uint32_t(low));
    std::vector<float> frames(dataBytes / 4);
    std::memcpy(frames.data(), bytes.data() + 44, dataBytes);
    // The mixer was running before playSound, so the file begins with some silence. The search
    // relies on the ramp's first left sample not being zero.
    size_t first = 0;
    while (first < frames.size() && frames[first] == 0.0f)
        ++first;
    // An even index is a left sample; an odd one would mean that the sound began in the middle of
    // a frame.
    ASSERT_EQ(0u, first % 2);
    // Checked first because the loop below reads that far.
    ASSERT_LE(first + ramp.size(), frames.size());
    for (size_t i = 0; i < ramp.size(); ++i)
        ASSERT_EQ(ramp[i], frames[first + i]) << i;
    for (size_t i = first + ramp.size(); i < frames.size(); ++i)
        ASSERT_EQ(0.0f, frames[i]) << i;
    EXPECT_EQ(kOk, system->release());
}

namespace
{
    // The callback is a plain function running on a thread other than the test's, so it leaves its
    // findings in atomics for the test to check.
    std::atomic<int> s_DeviceCallbacks{ 0 };
    std::atomic<std::thread::id> s_CallbackThread{};
    std::atomic<int> s_CallbackDrivers{ -1 };
    std::atomic<int> s_CallbackSetDriver{ -1 };
    std::atomic<int> s_CallbackClose{ -1 };

    Result DeviceChanged(System* system, int type, void*, void*)
    {
        if (type != kCallbackDeviceListChanged)
            return kOk;
        s_CallbackThread = std::this_thread::get_id();
        int drivers = 0;
        system->getNumDrivers(&drivers);
        s_CallbackDrivers = drivers;
        s_CallbackSetDriver = system->setDriver(0);
        s_CallbackClose = system->close();  // would have to wait for this very thread
        // Raised last, so that a test that sees the count above 0 also finds the other values
        // already stored.
        ++s_DeviceCallbacks;
        return kOk;
    }
}

TEST(SoundKitOutputs, SdlDummyDriverPlaysAndReportsDeviceChanges)
{
    // Set before the system is created, because SDL reads the variable when its audio starts.
    NerraTest::ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    System* system = nullptr;
    ASSERT_EQ(kOk, System_Create(&system));
    ASSERT_EQ(kOk, system->setOutput(kOutputSdl));
    int drivers = 0;
    ASSERT_EQ(kOk, system->getNumDrivers(&drivers));
    ASSERT_GE(drivers, 1);
    int mode = 0;
    ASSERT_EQ(kOk, system->getDriverCaps(0, nullptr, nullptr, &mode));
    EXPECT_GE(SpeakerModeChannels(mode), 2);
    ASSERT_EQ(kOk, system->setCallback(DeviceChanged));
    ASSERT_EQ(kOk, system->setDSPBufferSize(512, 4));
    ASSERT_EQ(kOk, system->init(8, 0, nullptr));
    unsigned int high = 0;
    unsigned int low = 0;
    EXPECT_TRUE(WaitFor([&] {
        system->getDSPClock(&high, &low);
        // Eight buffers of 512 frames show that the device keeps asking for more, not just that it
        // opened.
        return low >= 8 * 512;
    }));

    // A pushed event takes the place of plugging in a device; iscapture 0 marks it as a playback
    // device. SDL_PushEvent answers 1 when the event was queued.
    SDL_Event event{};
    event.type = SDL_AUDIODEVICEADDED;
    event.adevice.which = 0;
    event.adevice.iscapture = 0;
    ASSERT_EQ(1, SDL_PushEvent(&event));
    ASSERT_TRUE(WaitFor([&] { return s_DeviceCallbacks.load() > 0; }));
    EXPECT_NE(std::this_thread::get_id(), s_CallbackThread.load());
    EXPECT_EQ(drivers, s_CallbackDrivers.load());
    EXPECT_EQ(kOk, s_CallbackSetDriver.load());
    // Closing from inside the callback is refused and not left to deadlock, and the system stays
    // usable until the release below.
    EXPECT_EQ(kErrBusyThread, s_CallbackClose.load());
    // Drops what is left in SDL's queue, which is shared by the process, so that later tests do
    // not meet these events.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    EXPECT_EQ(kOk, system->release());
}

TEST(SoundKitOutputs, SdlWithoutADeviceFailsCleanly)
{
    NerraTest::ScopedEnvironment driver("SDL_AUDIODRIVER", "no-such-driver");
    System* system = nullptr;
    ASSERT_EQ(kOk, System_Create(&system));
    int drivers = -1;
    // Having no device is not an error for this call; it succeeds with a count of 0.
    ASSERT_EQ(kOk, system->getNumDrivers(&drivers));
    EXPECT_EQ(0, drivers);
    ASSERT_EQ(kOk, system->setOutput(kOutputSdl));
    // An output asked for by name reports its failure and is not replaced by another. The system
    // stays uninitialised, so a different output can be set next.
    EXPECT_EQ(kErrOutputInit, system->init(8, 0, nullptr));
    // The automatic output without a device gives no sound, the manager's own fallback set by hand works too.
    ASSERT_EQ(kOk, system->setOutput(kOutputAuto));
    ASSERT_EQ(kOk, system->init(8, 0, nullptr));
    // Closing brings the system back to the state before init, which is why setOutput is accepted
    // again.
    EXPECT_EQ(kOk, system->close());
    ASSERT_EQ(kOk, system->setOutput(kOutputNoSound));
    ASSERT_EQ(kOk, system->init(8, 0, nullptr));
    EXPECT_EQ(kOk, system->release());
}

TEST_F(SoundKitTest, SampleFormatsMixAtTheirScale)
{
    Init();
    struct Case
    {
        SoundFormat format;
        std::vector<unsigned char> bytes;  // three mono samples
        float expected[3];
    };
    // Copied byte by byte from a real float, so the row below holds the machine's own
    // representation.
    const float f = -0.625f;
    unsigned char floatBytes[4];
    std::memcpy(floatBytes, &f, 4);
    // An integer sample is divided by 2 to the power of its bits less one. The lowest value
    // therefore gives exactly -1, while the highest stays just short of 1, as with 127 / 128 at 8
    // bits.
    const Case cases[] = {
        { kFormatPcm8, { 0x40, 0x80, 0x7F }, { 0.5f, -1.0f, 127.0f / 128.0f } },
        { kFormatPcm16, { 0x00, 0x40, 0x00, 0x80, 0xFF, 0xFF }, { 0.5f, -1.0f, -1.0f / 32768.0f } },
        { kFormatPcm24, { 0x00, 0x00, 0x40, 0x00, 0x00, 0x80, 0x01, 0x00, 0x00 }, { 0.5f, -1.0f, 1.0f / 8388608.0f } },
        { kFormatPcm32, { 0, 0, 0, 0x40, 0, 0, 0, 0x80, 0, 0, 0, 0xE0 }, { 0.5f, -1.0f, -0.25f } },
        { kFormatPcmFloat,
          { 0, 0, 0, 0x3F, 0, 0, 0x80, 0xBF, floatBytes[0], floatBytes[1], floatBytes[2], floatBytes[3] },
          { 0.5f, -1.0f, -0.625f } },
    };
    // A mono sound at centre pan reaches each side at cos(pi / 4), about 0.707, and not at full
    // level.
    const float left = float(std::cos(M_PI / 4));
    for (const Case& c : cases)
    {
        capture.Clear();
        CreateSoundInfo info;
        info.length = unsigned(c.bytes.size());
        info.channels = 1;
        info.defaultFrequency = 44100;
        info.format = c.format;
        Sound* sound = nullptr;
        ASSERT_EQ(kOk, system->createSound(c.bytes.data(), FMOD_OPENMEMORY | FMOD_OPENRAW, &info, &sound));
        Play(sound);
        ASSERT_EQ(kOk, capture.Advance(1));
        for (int n = 0; n < 3; ++n)
            EXPECT_EQ(c.expected[n] * left, Left(size_t(n))) << c.format << " " << n;
        // The sound has three samples, so the fourth frame is silent. The channel ends within this
        // block and does not run into the next case.
        EXPECT_EQ(0.0f, Left(3)) << c.format;
    }
}

TEST_F(SoundKitTest, PointedMemoryStaysTheCallers)
{
    Init();
    std::vector<float> samples = StereoRamp(kBlock);
    CreateSoundInfo info;
    info.length = unsigned(samples.size() * sizeof(float));
    info.channels = 2;
    info.defaultFrequency = 44100;
    info.format = kFormatPcmFloat;
    Sound* sound = nullptr;
    const int before = s_KitBlocks[kMemorySampleData];
    // The sound reads straight from the caller's vector, which must therefore neither be resized
    // nor freed until the sound is released.
    ASSERT_EQ(kOk, system->createSound(samples.data(), FMOD_OPENMEMORY_POINT | FMOD_OPENRAW, &info, &sound));
    EXPECT_EQ(before, s_KitBlocks[kMemorySampleData].load());  // nothing copied
    void* p1;
    void* p2;
    unsigned int l1;
    unsigned int l2;
    // Byte 8 is the third float, the left sample of frame 1, and the lock must return its address
    // in the caller's own vector.
    ASSERT_EQ(kOk, sound->lock(8, 4, &p1, &p2, &l1, &l2));
    EXPECT_EQ(static_cast<void*>(&samples[2]), p1);
    ASSERT_EQ(kOk, sound->unlock(p1, p2, l1, l2));
    // Changed after the sound was made, so hearing the new value proves that the mixer reads this
    // memory.
    samples[2] = 0.75f;  // frame 1, left
    Play(sound);
    ASSERT_EQ(kOk, capture.Advance(1));
    EXPECT_EQ(0.75f, Left(1));
    ASSERT_EQ(kOk, sound->release());
    EXPECT_EQ(0.75f, samples[2]);  // still the caller's
}

// The main and the loading thread call the kit while the mixer mixes: sounds made, played and released on one,
// the clock advanced and channels changed on the other.
TEST_F(SoundKitTest, TwoCallingThreadsWhileMixing)
{
    // Eight channels are plenty: the loading thread has at most one playing at a time, and this
    // thread one more.
    Init(8);
    std::atomic<bool> done{ false };
    std::atomic<int> released{ 0 };
    std::thread loading([&] {
        const std::vector<float> ramp = StereoRamp(200);
        for (int i = 0; i < 200; ++i)
        {
            // Looping and one-shot sounds alternate, so release meets channels that are surely
            // still playing as well as some that may already have ended.
            Sound* sound = MakeSound(ramp, 2, 44100, i % 2 ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF);
            Channel channel = Play(sound);
            // Not checked, because the mixer may have played a one-shot to its end before this
            // call.
            channel.setVolume(0.5f);
            if (i % 3 == 0)
                std::this_thread::yield();
            EXPECT_EQ(kOk, sound->release());
            ++released;
        }
        done = true;
    });
    Sound* own = MakeSound(StereoRamp(500), 2, 44100, FMOD_LOOP_NORMAL);
    Channel mine = Play(own);
    // The loop lasts as long as the loading thread works, so blocks are mixed all through its
    // creating and releasing.
    while (!done)
    {
        ASSERT_EQ(kOk, capture.Advance(1));
        // Cycles through -1, 0 and 1, both ends of the allowed range included: 4 sounds released
        // give 4 % 3 - 1 = 0.
        ASSERT_EQ(kOk, mine.setPan(float(released.load() % 3) - 1.0f));
        // Keeps the captured samples from piling up over an unknown number of rounds.
        capture.Clear();
    }
    loading.join();
    bool playing = false;
    EXPECT_EQ(kOk, mine.isPlaying(&playing));  // the other channels go with their sounds: never full, never stolen
    // One more block after the other thread has gone shows that the mixer still runs.
    ASSERT_EQ(kOk, capture.Advance(1));
}
