/*
 * Covers three allocators that recycle what they hand out. MemoryPool cuts bubbles into equal
 * blocks and keeps freed blocks in a last-in, first-out list; ChunkedArena moves through chunks
 * and releases them together in Reset; IndexFreeList does the same job for plain integers. The
 * tests fix the sizes, growth points and reuse order that callers can observe. Pools registered as
 * static are handed over to the runtime cleanup callbacks, which destroy them.
 */
#include "Runtime/Utilities/MemoryPool.h"
#include "Runtime/Utilities/RuntimeInitializeCallbacks.h"
#include "Runtime/Allocator/Memory.h"
#include "Tests/Common/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <set>
#include <vector>

namespace
{
    TEST(MemoryPoolTest, BlockSizeHoldsTheFreeLink)
    {
        MemoryPool small(false, "small", 2, 4096);
        // The requested 2 bytes are raised to the size of a pointer, since a free block stores the
        // link to the next one in its own memory.
        EXPECT_EQ((int)sizeof(void*), small.GetBlockSize());
        MemoryPool odd(false, "EventManager", 12, 4096);
        EXPECT_EQ(12, odd.GetBlockSize());
        // 4096 / 12 = 341.3, rounded down. The 400 blocks below therefore need a second bubble for
        // the last 59.
        EXPECT_EQ(341, odd.GetBlocksPerBubble());
        // Unaligned 12-byte blocks work for links and for their users.
        std::vector<void*> blocks;
        for (int i = 0; i < 400; ++i)
        {
            void* block = odd.Allocate();
            ASSERT_NE(nullptr, block);
            memset(block, i & 0xFF, 12);
            blocks.push_back(block);
        }
        EXPECT_EQ(2u, odd.GetBubbleCount());
        for (void* block : blocks)
            odd.Deallocate(block);
    }

    TEST(MemoryPoolTest, BubblesOf1365BlocksAndDistinctBlocks)
    {
        MemoryPool pool(true, "mempoolalloc", 24, 0x8000);
        // 0x8000 is 32768, and 32768 / 24 = 1365.3, so 1365 blocks fit and the next allocation
        // opens another bubble.
        EXPECT_EQ(1365, pool.GetBlocksPerBubble());
        std::set<char*> seen;
        for (int i = 0; i < 1365; ++i)
        {
            char* block = static_cast<char*>(pool.Allocate());
            ASSERT_NE(nullptr, block);
            EXPECT_TRUE(seen.insert(block).second);
            memset(block, 0xAB, 24);
        }
        EXPECT_EQ(1u, pool.GetBubbleCount());
        void* next = pool.Allocate();
        EXPECT_NE(nullptr, next);
        EXPECT_EQ(2u, pool.GetBubbleCount());
        // No two blocks overlap.
        char* previous = nullptr;
        // The set is ordered by address, so comparing each block with the one before it is enough
        // to rule out an overlap between any two.
        for (char* block : seen)
        {
            if (previous != nullptr)
            {
                EXPECT_GE(block - previous, 24);
            }
            previous = block;
        }
    }

    TEST(MemoryPoolTest, ReuseIsLastInFirstOut)
    {
        NerraTest::LogCapture capture;
        MemoryPool pool(false, "lifo", 32, 1024);
        void* a = pool.Allocate();
        void* b = pool.Allocate();
        // A request smaller than the block size still takes a whole block, which can later serve a
        // full-size request.
        void* c = pool.Allocate(16);
        pool.Deallocate(a);
        pool.Deallocate(c);
        pool.Deallocate(nullptr);
        // c was freed after a, so it comes back first; the null in between added nothing to the
        // list. b is still in use, so the third allocation must give another block.
        EXPECT_EQ(c, pool.Allocate());
        EXPECT_EQ(a, pool.Allocate());
        EXPECT_NE(b, pool.Allocate());
        EXPECT_EQ(0u, capture.Count());
    }

    TEST(MemoryPoolTest, OversizeAndRefusedBubblesGiveNull)
    {
        NerraTest::LogCapture capture;
        MemoryPool pool(false, "size", 24, 1024);
        EXPECT_EQ(nullptr, pool.Allocate(25));
        EXPECT_TRUE(capture.HasError("requested larger amount than block size! requested: 25, blocksize: 24"));
        // The size check comes before growth, so a refused request creates no bubble.
        EXPECT_EQ(0u, pool.GetBubbleCount());
        // With no bubble yet and growth turned off, there is nothing to hand out and the result is
        // null rather than a new bubble.
        pool.SetAllocateNewBubbles(false);
        EXPECT_EQ(nullptr, pool.Allocate());
    }

    TEST(MemoryPoolTest, StaticPoolsAreDestroyedByTheCleanupCallbacks)
    {
        RunRuntimeInitCallbacks();
        // Other pools may already be registered, so the count is compared with this starting
        // value.
        size_t before = GetStaticMemoryPoolCount();
        void* memory = AllocateMemory(sizeof(MemoryPool), kMemPoolAlloc);
        MemoryPool* pool = new (memory) MemoryPool(true, "mempoolalloc", 16, 0x8000);
        EXPECT_NE(nullptr, pool->Allocate());
        // From here on the pool belongs to the cleanup callbacks. The test must not destroy it or
        // free its memory, and must not use the pointer after they run.
        RegisterStaticMemoryPool(pool);
        EXPECT_EQ(before + 1, GetStaticMemoryPoolCount());
        RunRuntimeCleanupCallbacks();
        EXPECT_EQ(0u, GetStaticMemoryPoolCount()); // and the leak checker sees no pool left
    }

    TEST(ChunkedArenaTest, ChunksGrowForLargeRequestsAndAlign)
    {
        ChunkedArena arena(4096, kMemDefault);
        char* big = static_cast<char*>(arena.Allocate(10000, 8));
        ASSERT_NE(nullptr, big);
        memset(big, 1, 10000);
        EXPECT_EQ(1u, arena.GetChunkCount());
        // A request above the normal chunk size gets a chunk of just its own size. That one is
        // then full, so the next 8 bytes open a second chunk of the usual 4096.
        EXPECT_EQ(10000u, arena.GetChunkSize(0));
        char* small = static_cast<char*>(arena.Allocate(8, 16));
        EXPECT_EQ(0u, (uintptr_t)small % 16);
        EXPECT_EQ(2u, arena.GetChunkCount());
        EXPECT_EQ(4096u, arena.GetChunkSize(1));
        char* next = static_cast<char*>(arena.Allocate(3, 1));
        // Alignment 1 needs no padding, so this block starts right behind the 8 bytes before it.
        EXPECT_EQ(small + 8, next);
        char* aligned = static_cast<char*>(arena.Allocate(4, 64));
        EXPECT_EQ(0u, (uintptr_t)aligned % 64);
        EXPECT_GE(aligned, next + 3);
    }

    TEST(ChunkedArenaTest, ResetKeepsOrFreesChunks)
    {
        ChunkedArena arena(256, kMemDefault);
        arena.Reset(false);
        EXPECT_EQ(0u, arena.GetChunkCount());
        char* first = static_cast<char*>(arena.Allocate(16, 16));
        // 4000 bytes in chunks of 256 spread over many chunks, which gives Reset something to
        // free.
        for (int i = 0; i < 40; ++i)
            arena.Allocate(100, 4);
        EXPECT_GT(arena.GetChunkCount(), 2u);
        arena.Reset(false);
        EXPECT_EQ(1u, arena.GetChunkCount());
        // Reset(false) keeps the first chunk and rewinds it, so the same request gets the same
        // address again. Reset(true) frees that chunk as well, and the arena can still grow anew
        // afterwards.
        EXPECT_EQ(first, arena.Allocate(16, 16));
        arena.Reset(true);
        EXPECT_EQ(0u, arena.GetChunkCount());
        EXPECT_NE(nullptr, arena.Allocate(1, 1));
    }

    TEST(IndexFreeListTest, HandsOutFromOneAndReusesFreedIndices)
    {
        IndexFreeList list;
        EXPECT_EQ(1, list.Allocate());
        EXPECT_EQ(2, list.Allocate());
        EXPECT_EQ(3, list.Allocate());
        list.Free(2);
        EXPECT_EQ(2, list.Allocate());
        EXPECT_EQ(4, list.Allocate());
        list.Free(1);
        list.Free(3);
        // Freed indices return in reverse order, 3 before 1. Once they are used up, counting goes
        // on after the highest index handed out, 4, with 5.
        EXPECT_EQ(3, list.Allocate());
        EXPECT_EQ(1, list.Allocate());
        EXPECT_EQ(5, list.Allocate());
    }
}
