/*
 * Tests DataBufferGLES30 and its pool on a real headless ES 3 context, looking at GL calls, GL
 * names and the pool's counts. A buffer goes from Acquire through storage and use to Release, then
 * waits as pending while a recent frame may still use it, becomes free, and is reused or finally
 * pruned. OnEndFrame drives all these changes, so the tests step frames by hand. Frame numbers
 * therefore matter: an extra advance moves a buffer to another state.
 */
#include "Classes/Nerra/HeadlessGLContext.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/DataBufferGLES30.h"
#include "Runtime/GfxDevice/GLESCapabilities.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Tests/Common/GLESCallRecorder.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Allocator/AllocatorFakes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Nerra;
using NerraTest::GLESCallRecorder;

namespace
{
    // A pool of its own over a headless ES 3 context.
    class DataBufferTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            std::string error;
            ASSERT_TRUE(CreateHeadlessGLContext(context, 8, 8, true, error)) << error;
            ASSERT_EQ(context.majorVersion, 3);
            NerraTest::LogCapture quiet;
            // The GL functions can be loaded only once a context exists, and the capabilities are
            // then read through them. The capture above holds what is logged meanwhile.
            LoadGLESFunctions();
            InitGLES30Capabilities(GetGraphicsCaps());
        }
        void TearDown() override
        {
            // The pool's buffers hold GL names, so the pool goes while the context still exists.
            // The capabilities are global and are reset so that later tests do not see this
            // context's values.
            pool.reset();
            DestroyHeadlessGLContext(context);
            GetGraphicsCaps() = GraphicsCaps();
        }
        // A buffer drawn at the current frame, with storage of the size, back in the pool.
        DataBufferGLES30* Pooled(size_t size, uint32_t usage = kDataBufferDynamicVertices)
        {
            // MarkUsed must come before Release: it stamps the current frame, which is what makes
            // the pool keep the buffer pending instead of free. The returned pointer still belongs
            // to the pool and is valid only until the buffer is pruned or cleared.
            DataBufferGLES30* buffer = pool->Acquire(size, usage);
            buffer->EnsureStorage(size);
            buffer->MarkUsed();
            pool->Release(buffer);
            return buffer;
        }
        void Advance(int frames)
        {
            for (int i = 0; i < frames; ++i)
                pool->OnEndFrame();
        }
        void AdvanceTo(uint32_t frame)
        {
            // Does nothing if the frame has already been reached, as the counter only moves
            // forward here.
            while (pool->GetFrame() < frame)
                pool->OnEndFrame();
        }

        HeadlessGLContext context;
        // Constructed with the fixture, before SetUp makes the context, so creating a pool cannot
        // depend on GL.
        std::unique_ptr<DataBufferPoolGLES30> pool{new DataBufferPoolGLES30()};
    };
}

TEST_F(DataBufferTest, UsagesPickTheirTargetAndInvalidOnesAreReported)
{
    const struct
    {
        uint32_t usage;
        GLenum target, glUsage;
    } cases[] = {{0, GL_ARRAY_BUFFER, GL_STATIC_DRAW},
                 {1, GL_ARRAY_BUFFER, GL_DYNAMIC_DRAW},
                 {2, GL_TRANSFORM_FEEDBACK_BUFFER, GL_DYNAMIC_COPY},
                 {3, GL_ELEMENT_ARRAY_BUFFER, GL_STATIC_DRAW},
                 {4, GL_ELEMENT_ARRAY_BUFFER, GL_DYNAMIC_DRAW},
                 {5, GL_UNIFORM_BUFFER, GL_STATIC_DRAW},
                 {6, GL_UNIFORM_BUFFER, GL_DYNAMIC_DRAW}};
    for (const auto& c : cases)
    {
        // Built directly, not through Acquire, so the mapping is tested apart from pooling. The GL
        // name exists at once, but storage comes only with EnsureStorage or an upload.
        DataBufferGLES30 buffer(*pool, 16, c.usage);
        EXPECT_NE(buffer.GetName(), 0u);
        EXPECT_FALSE(buffer.HasStorage());
        EXPECT_EQ(buffer.GetTarget(), c.target) << c.usage;
        EXPECT_EQ(buffer.GetGLUsage(), c.glUsage) << c.usage;
    }
    NerraTest::LogCapture log;
    DataBufferGLES30 invalid(*pool, 16, 9);
    // An unknown usage still leaves a usable target and hint, with one error logged for each of
    // the two lookups.
    EXPECT_EQ(invalid.GetTarget(), GLenum(GL_COPY_WRITE_BUFFER));
    EXPECT_EQ(invalid.GetGLUsage(), GLenum(GL_DYNAMIC_DRAW));
    EXPECT_EQ(log.ConsoleText(),
              "ERROR: Invalid DataBufferGLES30 binding: 9\nERROR: Invalid DataBufferGLES30 usage: 9\n");
}

TEST_F(DataBufferTest, AcquireReusesBuffersBelowTwiceTheSize)
{
    const struct
    {
        size_t pooled;
        bool reused;
    } cases[] = {{1999, true}, {2000, false}, {1000, true}, {999, false}};
    // For a request of 1000 a free buffer fits if its size is at least 1000 and below 2000: 1999
    // is taken, 2000 would waste too much and 999 is too small.
    for (const auto& c : cases)
    {
        // A new pool for each case leaves a single candidate, so the result depends on its size
        // alone.
        pool.reset(new DataBufferPoolGLES30());
        DataBufferGLES30* buffer = Pooled(c.pooled);
        Advance(2);
        ASSERT_EQ(pool->GetFreeCount(kDataBufferDynamicVertices), 1u);
        DataBufferGLES30* acquired = pool->Acquire(1000, kDataBufferDynamicVertices);
        EXPECT_EQ(acquired == buffer, c.reused) << c.pooled;
        // Another usage never shares.
        DataBufferGLES30* other = pool->Acquire(1000, kDataBufferStaticIndices);
        EXPECT_NE(other, buffer);
        pool->Release(other);
        pool->Release(acquired);
    }
}

TEST_F(DataBufferTest, BuffersTakenAndPooledEveryFrameAskForNoMemoryAfterTheFirstFrames)
{
    // Two streams a frame, as a mesh updated every frame takes them: drawn, released, pooled two frames on.
    auto frame = [&] {
        for (uint32_t usage : { kDataBufferDynamicVertices, kDataBufferDynamicVertices })
        {
            DataBufferGLES30* buffer = pool->Acquire(256, usage);
            buffer->EnsureStorage(256);
            buffer->MarkUsed();
            pool->Release(buffer);
        }
        pool->OnEndFrame();
    };
    // Warms the pool up. The pair drawn in one frame is free again two frames later, so two pairs,
    // four buffers in all, alternate from then on and no further ones are created.
    for (int i = 0; i < 4; ++i)
        frame();
    const size_t free = pool->GetFreeCount(kDataBufferDynamicVertices);
    AllocatorTest::RecordingAllocator counter(GetMemoryManager().GetAllocator(kMemNewDelete), SIZE_MAX);
    {
        // The route covers only the twenty frames, so allocations made by the setup and the checks
        // are not counted.
        AllocatorTest::LabelRoute route({ kMemNewDelete }, &counter);
        for (int i = 0; i < 20; ++i)
            frame();
    }
    EXPECT_EQ(counter.Requests(), 0u) << "blocks asked for by twenty frames";
    EXPECT_EQ(pool->GetFreeCount(kDataBufferDynamicVertices), free) << "the same buffers go round";
}

TEST_F(DataBufferTest, ABufferDrawnThisFrameIsPendingForTwoAdvances)
{
    DataBufferGLES30* buffer = Pooled(256);
    EXPECT_TRUE(buffer->IsInUse());
    EXPECT_EQ(pool->GetPendingCount(), 1u);
    Advance(1);
    EXPECT_EQ(pool->GetPendingCount(), 1u);
    DataBufferGLES30* fresh = pool->Acquire(256, kDataBufferDynamicVertices);
    EXPECT_NE(fresh, buffer);
    // Deleted rather than released, so that the original buffer is the only one the last Acquire
    // can find.
    delete fresh;
    Advance(1);
    EXPECT_EQ(pool->GetPendingCount(), 0u);
    EXPECT_FALSE(buffer->IsInUse());
    EXPECT_EQ(pool->Acquire(256, kDataBufferDynamicVertices), buffer);
    pool->Release(buffer);
}

TEST_F(DataBufferTest, IdleBuffersArePrunedSoonerWhenBig)
{
    AdvanceTo(100);
    DataBufferGLES30* big = Pooled(600000);
    // Kept apart from the buffer, because pruning destroys the object and the name is still needed
    // to ask GL whether it was deleted.
    const GLuint bigName = big->GetName();
    Pooled(600, kDataBufferStaticVertices);
    AdvanceTo(109);
    EXPECT_EQ(pool->GetFreeCount(kDataBufferDynamicVertices), 1u);
    // Last used at frame 100, the 600000 byte buffer goes after 10 idle frames, while the 600 byte
    // one stays for 60. The two have different usages, so their free counts can be read
    // separately.
    AdvanceTo(110);
    EXPECT_EQ(pool->GetFreeCount(kDataBufferDynamicVertices), 0u);
    EXPECT_FALSE(glIsBuffer(bigName));
    AdvanceTo(150);
    EXPECT_EQ(pool->GetFreeCount(kDataBufferStaticVertices), 1u);
    AdvanceTo(159);
    EXPECT_EQ(pool->GetFreeCount(kDataBufferStaticVertices), 1u);
    AdvanceTo(160);
    EXPECT_EQ(pool->GetFreeCount(kDataBufferStaticVertices), 0u);
}

TEST_F(DataBufferTest, AWholeUploadIntoAFreshBufferIsOneCall)
{
    Advance(3);
    DataBufferGLES30* buffer = pool->Acquire(100, kDataBufferDynamicVertices);
    const uint32_t updated = buffer->GetUpdatedFrame();
    // Moves on one frame so that the creation frame, which a whole upload sets anew, can be told
    // from the frame in which the buffer was acquired.
    Advance(1);
    std::vector<uint8_t> data(100, 0x5A);
    GLESCallRecorder recorder;
    buffer->Upload(0, 100, data.data());
    EXPECT_EQ(recorder.CallsTo("glBufferData").size(), 1u);
    EXPECT_TRUE(recorder.CallsTo("glBufferSubData").empty());
    // A whole upload replaces the storage, so it counts as creation and leaves the updated frame
    // alone. The part upload further down does the opposite and stamps the updated frame.
    EXPECT_EQ(buffer->GetUpdatedFrame(), updated);
    EXPECT_EQ(buffer->GetCreatedFrame(), pool->GetFrame());
    EXPECT_TRUE(buffer->HasStorage());
    // The GPU memory is registered under the name with the two top bits set.
    size_t size = 0;
    void* owner = nullptr;
    ASSERT_TRUE(GetExternalAllocation(reinterpret_cast<void*>(uintptr_t(buffer->GetName() | 0xC0000000u)), size, owner));
    EXPECT_EQ(size, 100u);
    EXPECT_EQ(owner, buffer);

    // A part upload creates the storage first, then writes the range; the data lands.
    recorder.Clear();
    DataBufferGLES30* part = pool->Acquire(64, kDataBufferDynamicVertices);
    part->Upload(16, 4, data.data());
    EXPECT_EQ(recorder.CallsTo("glBufferData").size(), 1u);
    EXPECT_EQ(recorder.CallsTo("glBufferSubData").size(), 1u);
    EXPECT_EQ(part->GetUpdatedFrame(), pool->GetFrame());
    const uint8_t* mapped = static_cast<const uint8_t*>(part->MapRange(16, 4, GL_MAP_READ_BIT));
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(std::memcmp(mapped, data.data(), 4), 0);
    part->Unmap();
    pool->Release(part);
    pool->Release(buffer);
}

TEST_F(DataBufferTest, ClearForgetsNamesWithoutDeletingThem)
{
    DataBufferGLES30* pending = Pooled(64);
    // Read before Clear, after which the buffer object must no longer be used. One advance is not
    // enough to free the buffer, so it is still pending when cleared.
    const GLuint name = pending->GetName();
    Advance(1);
    const uint32_t frame = pool->GetFrame();
    GLESCallRecorder recorder;
    pool->Clear();
    EXPECT_TRUE(recorder.CallsTo("glDeleteBuffers").empty());
    EXPECT_TRUE(glIsBuffer(name));
    EXPECT_EQ(pool->GetPendingCount(), 0u);
    EXPECT_EQ(pool->GetFrame(), frame);
    size_t size = 0;
    void* owner = nullptr;
    // The memory record has to go along with the object, or it would keep naming an owner that no
    // longer exists.
    EXPECT_FALSE(GetExternalAllocation(reinterpret_cast<void*>(uintptr_t(name | 0xC0000000u)), size, owner));
    // Clear left the GL buffer alive, so the test deletes it itself.
    glDeleteBuffers(1, &name);
}
