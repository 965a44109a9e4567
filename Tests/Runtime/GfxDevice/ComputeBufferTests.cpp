/*
 * Exercises ComputeBuffer against a recording device: handles and the live list, the clamping of
 * uploads, the conditions for copying a counter, and destruction on a second thread. InitBuffer
 * registers a buffer and gives it a handle, and DestroyBuffer or the destructor takes it off the
 * list again. Calls that must be ignored are checked by the device's records staying empty.
 */
#include "Runtime/GfxDevice/ComputeBuffer.h"
#include "Tests/Runtime/GfxDevice/RecordingES2Device.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace Nerra;

namespace
{
    class ComputeBufferTest : public NerraTest::RecordingES2DeviceTest
    {
    };
}

TEST_F(ComputeBufferTest, BuffersMadeInARowGetConsecutiveIDsAndReleaseThem)
{
    // The live count is shared by all buffers in the process, so the checks are made relative to
    // its value at the start.
    const size_t live = ComputeBuffer::GetLiveCount();
    ComputeBuffer a, b;
    a.InitBuffer(10, 12, 0);
    b.InitBuffer(4, 16, 0);
    EXPECT_GE(a.GetBufferHandle(), 1);
    EXPECT_EQ(b.GetBufferHandle(), a.GetBufferHandle() + 1);
    EXPECT_EQ(ComputeBuffer::GetLiveCount(), live + 2);
    a.DestroyBuffer();
    EXPECT_EQ(a.GetBufferHandle(), 0);
    EXPECT_FALSE(a.IsInList());
    a.DestroyBuffer();   // a second release does nothing
    EXPECT_EQ(ComputeBuffer::GetLiveCount(), live + 1);
}

TEST_F(ComputeBufferTest, SetDataPassesWholeElementsWithinTheBuffer)
{
    struct Case
    {
        uint32_t count, stride;
        size_t size;
        bool passed;
        size_t bytes;
    };
    // The size is cut to whole elements and then to the buffer: 100 bytes at stride 12 hold 8
    // elements, so 96 bytes pass, and 500 is capped at 10 * 12 = 120. A size of 0 makes no device
    // call, while a stride of 0 still makes one with 0 bytes.
    const Case cases[] = {
        {10, 12, 100, true, 96},
        {10, 12, 500, true, 120},
        {10, 12, 0, false, 0},
        {10, 0, 100, true, 0},
    };
    std::vector<uint8_t> data(500, 7);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        device->computeData.clear();
        ComputeBuffer buffer;
        buffer.InitBuffer(c.count, c.stride, 0);
        buffer.SetData(data.data(), c.size);
        ASSERT_EQ(device->computeData.size(), c.passed ? 1u : 0u);
        if (c.passed)
        {
            EXPECT_EQ(device->computeData[0].id, buffer.GetBufferHandle());
            EXPECT_EQ(device->computeData[0].size, c.bytes);
        }
    }
    ComputeBuffer released;
    released.InitBuffer(10, 12, 0);
    released.DestroyBuffer();
    device->computeData.clear();
    released.SetData(data.data(), 100);
    ComputeBuffer live;
    live.InitBuffer(10, 12, 0);
    live.SetData(nullptr, 100);
    EXPECT_TRUE(device->computeData.empty());
}

TEST_F(ComputeBufferTest, CopyCountNeedsACounterKindAndTwoLiveBuffers)
{
    ComputeBuffer plain, append, counter, destination, released;
    plain.InitBuffer(4, 4, 1);
    append.InitBuffer(4, 4, 2);
    counter.InitBuffer(4, 4, 4);
    destination.InitBuffer(4, 4, 0);
    // Made with the same kind as the append buffer, so it is the missing handle, not the kind,
    // that gets it refused below.
    released.InitBuffer(4, 4, 2);
    released.DestroyBuffer();

    // These five calls each break one condition: a source of the wrong kind, a released source, a
    // released destination, a null source and a null destination.
    ComputeBuffer::CopyCount(&plain, &destination, 8);
    ComputeBuffer::CopyCount(&released, &destination, 8);
    ComputeBuffer::CopyCount(&append, &released, 8);
    ComputeBuffer::CopyCount(nullptr, &destination, 8);
    ComputeBuffer::CopyCount(&append, nullptr, 8);
    EXPECT_TRUE(device->countCopies.empty());

    ComputeBuffer::CopyCount(&append, &destination, 8);
    ComputeBuffer::CopyCount(&counter, &destination, 12);
    ASSERT_EQ(device->countCopies.size(), 2u);
    EXPECT_EQ(device->countCopies[0].source, append.GetBufferHandle());
    EXPECT_EQ(device->countCopies[0].destination, destination.GetBufferHandle());
    EXPECT_EQ(device->countCopies[0].offset, 8u);
    EXPECT_EQ(device->countCopies[1].source, counter.GetBufferHandle());
}

TEST_F(ComputeBufferTest, BuffersFinalisedOnAnotherThreadLeaveTheListWhole)
{
    // The finaliser thread destroys one set of records while the main thread creates and destroys another.
    const size_t live = ComputeBuffer::GetLiveCount();
    const int kCount = 2000;
    std::vector<std::unique_ptr<ComputeBuffer>> finalised(kCount);
    for (auto& buffer : finalised)
    {
        buffer.reset(new ComputeBuffer);
        buffer->InitBuffer(1, 4, 0);
    }
    // Holds the finaliser back until the main thread is ready to create, so that the two loops
    // overlap and contend for the list.
    std::atomic<bool> go{false};
    std::thread finaliser([&] {
        while (!go.load())
            std::this_thread::yield();
        for (auto& buffer : finalised)
            buffer.reset();
    });
    std::vector<std::unique_ptr<ComputeBuffer>> created(kCount);
    go.store(true);
    for (auto& buffer : created)
    {
        buffer.reset(new ComputeBuffer);
        buffer->InitBuffer(1, 4, 0);
    }
    finaliser.join();
    // The 2000 finalised buffers are gone and the 2000 created ones remain. The count is read
    // after the join, when no other thread is still changing the list.
    EXPECT_EQ(ComputeBuffer::GetLiveCount(), live + kCount);
    created.clear();
    EXPECT_EQ(ComputeBuffer::GetLiveCount(), live);
}
