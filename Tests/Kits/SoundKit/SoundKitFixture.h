/*
 * Drives a sound system whose output lands in an in-memory capture device, so tests can read back
 * mixed samples frame by frame. SetUp installs the device before creating the system and leaves it
 * uninitialised until a test calls Init. Sounds are built from float vectors, played on channels,
 * and checked through the captured left and right samples. ThreadCountingAllocator forwards to a
 * target allocator and counts requests, in total and for one watched thread; EveryLabelRoute
 * points the memory labels at it for a scope. The allocator must outlive the route.
 */
#pragma once
// The sound kit tests' fixture: a system mixing into capture, and a per-thread allocation counter.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "Kits/SoundKit/SoundKit.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Tests/Runtime/Allocator/AllocatorFakes.h"

namespace SoundKitTesting
{
    using namespace FMOD;

    constexpr unsigned int kBlock = 64;

    const CaptureDevice::Driver kDrivers[] = { { "Capture stereo", kSpeakerStereo }, { "Capture 5.1", kSpeaker5Point1 } };

    // A system mixing into capture, 64-frame blocks.
    class SoundKitTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InstallCaptureDevice(&capture);
            ASSERT_EQ(kOk, System_Create(&system));
            ASSERT_EQ(kOk, system->setDSPBufferSize(kBlock, 4));
        }
        void TearDown() override
        {
            if (system != nullptr)
            {
                // Released before the capture device is uninstalled, because the system mixes into
                // that device. The null check covers a SetUp that failed to create a system.
                EXPECT_EQ(kOk, system->release());
            }
            InstallCaptureDevice(nullptr);
        }
        void Init(int channels = 32) { ASSERT_EQ(kOk, system->init(channels, 0, nullptr)); }

        Sound* MakeSound(const std::vector<float>& samples, int channels, int frequency = 44100, Mode mode = FMOD_LOOP_OFF)
        {
            CreateSoundInfo info;
            // The length is in bytes, not frames: 4096 mono floats give 16384. Callers pass
            // temporary vectors, so a test may use the sound after its source samples are gone.
            info.length = unsigned(samples.size() * sizeof(float));
            info.channels = channels;
            info.defaultFrequency = frequency;
            info.format = kFormatPcmFloat;
            Sound* sound = nullptr;
            EXPECT_EQ(kOk, system->createSound(samples.data(), FMOD_OPENMEMORY | FMOD_OPENRAW | mode, &info, &sound));
            return sound;
        }
        Channel Play(Sound* sound, bool paused = false)
        {
            Channel channel;
            EXPECT_EQ(kOk, system->playSound(sound, paused, &channel));
            return channel;
        }
        // Captured samples are interleaved, so frame 3 of stereo output is at index 6 for left and
        // 7 for right. The frame is not range-checked.
        float Left(size_t frame) const { return capture.Samples()[frame * capture.Channels()]; }
        float Right(size_t frame) const { return capture.Samples()[frame * capture.Channels() + 1]; }
        uint64_t Clock()
        {
            unsigned int high = 0;
            unsigned int low = 0;
            EXPECT_EQ(kOk, system->getDSPClock(&high, &low));
            // Joins the two halves into one frame count: high 1 and low 5 give 4294967301. The
            // cast comes first because shifting a 32-bit value by 32 is undefined.
            return uint64_t(high) << 32 | low;
        }

        CaptureDevice capture{ kDrivers, 2 };
        System* system = nullptr;
    };

    // A stereo sound whose every sample differs: left ramps up, right down.
    inline std::vector<float> StereoRamp(int frames)
    {
        std::vector<float> samples;
        for (int n = 0; n < frames; ++n)
        {
            // Small integers over powers of two are exact in float, which lets tests compare
            // output bit for bit.
            samples.push_back(float(n + 1) / 1024.0f);
            samples.push_back(-float(n + 1) / 2048.0f);
        }
        return samples;
    }

    // Counts the allocations made on one thread.
    class ThreadCountingAllocator : public BaseAllocator
    {
    public:
        explicit ThreadCountingAllocator(BaseAllocator* target) : BaseAllocator("THREADCOUNT"), m_Target(target) {}
        void* Allocate(size_t size, int align) override
        {
            Count();
            return m_Target->Allocate(size, align);
        }
        void* Reallocate(void* ptr, size_t size, int align) override
        {
            Count();
            return m_Target->Reallocate(ptr, size, align);
        }
        void Deallocate(void* ptr) override { m_Target->Deallocate(ptr); }
        bool Contains(const void* ptr) override { return m_Target->Contains(ptr); }
        size_t GetBlockSize(const void* ptr) const override { return m_Target->GetBlockSize(ptr); }

        // A default id matches no running thread, so onWatched stays at zero until a test stores a
        // real id here.
        std::atomic<std::thread::id> watched{};
        std::atomic<int> onWatched{ 0 };
        std::atomic<int> total{ 0 };

    private:
        void Count()
        {
            ++total;
            if (std::this_thread::get_id() == watched.load())
                ++onWatched;
        }
        BaseAllocator* m_Target;
    };

    // Sends every label's allocations through `target` while it lives.
    class EveryLabelRoute
    {
    public:
        explicit EveryLabelRoute(BaseAllocator* target)
        {
            for (int id = 0; id < kMemLabelCount; ++id)
                m_Routes.push_back(
                    std::make_unique<AllocatorTest::LabelRoute>(std::initializer_list<MemoryLabel>{ MemoryLabel(id) }, target));
        }

    private:
        std::vector<std::unique_ptr<AllocatorTest::LabelRoute>> m_Routes;
    };
}

using namespace SoundKitTesting;
