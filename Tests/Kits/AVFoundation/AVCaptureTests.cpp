// The capture stand-in's queues, outputs and sessions.

#include "Kits/AVFoundation/AVCapture.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace
{
    // Polls about once a millisecond for at least five seconds. The condition is evaluated once
    // more for the result, so it must be repeatable.
    template<class Done>
    bool WaitFor(Done done)
    {
        for (int i = 0; i < 5000 && !done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return done();
    }

    // A delegate whose callback can be kept running through hold, which blocks the queue it is
    // called on. The plain vector is written on that queue, so the tests read it only after
    // clearing the delegate.
    class SlowDelegate : public Kit::AVCaptureVideoDataOutputSampleBufferDelegate
    {
    public:
        void captureOutputDidOutputSampleBuffer(const Kit::CMSampleBuffer& sample) override
        {
            inside = true;
            sizes.push_back(sample.imageBuffer->width());
            while (hold)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            inside = false;
            // Counted last, so calls covers finished callbacks only.
            ++calls;
        }
        std::atomic<bool> hold{false};
        std::atomic<bool> inside{false};
        std::atomic<int> calls{0};
        std::vector<int> sizes;
    };
}

TEST(DispatchQueue, RunsBlocksInOrderOnItsNamedThreadEvenWhenItsLastBlockReleasesIt)
{
    std::vector<int> order;
    std::string name;
    std::atomic<bool> done{false};
    {
        // The local reference ends with this scope; after that only the copy captured by the last
        // block keeps the queue alive.
        Kit::DispatchQueueRef queue = Kit::DispatchQueue::CreateSerial("cameraQueue");
        for (int i = 0; i < 5; ++i)
            queue->async([&order, i] { order.push_back(i); });
        // The queue itself rides in its last block and goes away on its own thread.
        queue->async([&, keep = queue] {
            // Linux limits a thread name to 16 bytes with its terminator, so the 11 letters of the
            // queue's name fit.
            char buffer[16] = {};
            pthread_getname_np(pthread_self(), buffer, sizeof(buffer));
            name = buffer;
            // Set last: the waiting thread reads order and name, which are not atomic, only after
            // it sees this flag.
            done = true;
        });
    }
    ASSERT_TRUE(WaitFor([&] { return done.load(); }));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(name, "cameraQueue");

    // The main queue runs only when pumped, on the pumping thread.
    std::thread::id ranOn;
    Kit::DispatchQueue::Main()->async([&] { ranOn = std::this_thread::get_id(); });
    // A default-constructed id stands for no thread, so equality shows that the block has not run
    // yet.
    EXPECT_EQ(ranOn, std::thread::id());
    Kit::PumpMainDispatchQueue();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(AVCaptureVideoDataOutput, DropsLateFramesAndClearingTheDelegateWaitsForTheCallInProgress)
{
    auto output = Kit::AVCaptureVideoDataOutput::Create();
    output->setAlwaysDiscardsLateVideoFrames(true);
    SlowDelegate delegate;
    // Set before any frame is delivered, so that the first callback is sure to block.
    delegate.hold = true;
    output->setSampleBufferDelegate(&delegate, Kit::DispatchQueue::CreateSerial("frames"));
    const auto frame = [](int width) {
        Kit::CMSampleBuffer sample;
        sample.imageBuffer = std::make_shared<Kit::CVPixelBuffer>(width, 1, size_t(width) * 4);
        return sample;
    };
    output->deliver(frame(1));
    // Frame 1 must have left the queue and be inside the callback; otherwise frame 2 could already
    // count as late and be dropped.
    ASSERT_TRUE(WaitFor([&] { return delegate.inside.load(); }));
    output->deliver(frame(2));   // waits on the queue
    output->deliver(frame(3));   // late: dropped
    EXPECT_EQ(output->framesDropped(), 1u);

    std::atomic<bool> cleared{false};
    // Clearing blocks until the running callback returns. On this thread it would never get as far
    // as releasing hold.
    std::thread clearing([&] {
        output->setSampleBufferDelegate(nullptr, nullptr);
        cleared = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(cleared);   // the first call is still running
    delegate.hold = false;
    clearing.join();
    EXPECT_FALSE(delegate.inside);
    // Frame 2 may have run before the delegate was cleared, never after.
    const int calls = delegate.calls;
    // Leaves time for a stray call to show itself before the counts are compared.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(delegate.calls, calls);
    EXPECT_EQ(delegate.sizes.front(), 1);
}

TEST(AVCaptureSession, CapturesFramesOfThePresetOrTheCamerasSizeUntilStopped)
{
    auto camera = std::make_shared<Kit::AVCaptureDevice>();
    std::string error;
    auto input = Kit::AVCaptureDeviceInput::deviceInputWithDevice(camera, &error);
    ASSERT_NE(input, nullptr);
    auto output = Kit::AVCaptureVideoDataOutput::Create();
    SlowDelegate delegate;
    output->setSampleBufferDelegate(&delegate, Kit::DispatchQueue::CreateSerial("frames"));
    Kit::AVCaptureSession session;
    session.addInput(input);
    session.addOutput(output);
    EXPECT_TRUE(session.canSetSessionPreset(Kit::AVCaptureSessionPresetLow));
    // With the list at its default the low preset was accepted; once the list names only the
    // medium one, low is refused.
    camera->acceptedPresets = {Kit::AVCaptureSessionPresetMedium};
    EXPECT_FALSE(session.canSetSessionPreset(Kit::AVCaptureSessionPresetLow));
    session.setSessionPreset(Kit::AVCaptureSessionPresetMedium);
    // One 200th of a second allows a frame every 5 ms, which keeps the waits short.
    output->setMinFrameDuration(Kit::CMTimeMake(1, 200));

    session.startRunning();
    ASSERT_TRUE(WaitFor([&] { return delegate.calls >= 2; }));
    camera->setFrameSize(7, 3);
    // One callback may still carry a frame taken before the size changed, so two more are awaited
    // to be sure of one with the new size.
    const int before = delegate.calls;
    ASSERT_TRUE(WaitFor([&] { return delegate.calls >= before + 2; }));
    session.stopRunning();
    EXPECT_FALSE(session.isRunning());
    // Stopping the session is followed by clearing the delegate, which waits for a callback in
    // progress, so sizes can then be read.
    output->setSampleBufferDelegate(nullptr, nullptr);
    // The first frame has the medium preset's width of 480, the last one the width of 7 set on the
    // camera while it ran.
    EXPECT_EQ(delegate.sizes.front(), 480);
    EXPECT_EQ(delegate.sizes.back(), 7);

    camera->inputFails = true;
    EXPECT_EQ(Kit::AVCaptureDeviceInput::deviceInputWithDevice(camera, &error), nullptr);
    EXPECT_FALSE(error.empty());
}
