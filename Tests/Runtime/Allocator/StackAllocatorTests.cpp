/*
 * Checks the order rules of a stack allocator and its per-thread wrapper by driving them through
 * real allocations. A block released below the top only gives its space back once everything above
 * it is gone, and requests that don't fit the fixed block go to the heap behind kMemTempOverflow.
 * Most tests therefore release blocks in a chosen order, then expect a null top and zero used
 * bytes. That overflow heap belongs to the global memory manager, so its usage is compared with a
 * reading taken beforehand.
 */
#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Allocator/AllocatorFakes.h"

TEST(StackAllocator, OutOfOrderReleasesComeBackWithTheTop)
{
    StackAllocator stack(4096, "ALLOC_TEST_STACK");
    void* a = stack.Allocate(100, 16);
    void* b = stack.Allocate(200, 16);
    void* c = stack.Allocate(300, 16);
    EXPECT_EQ(600u, stack.GetUsedBytes());
    // The overhead is exactly one header per block: rounding 100 up to a 16-byte boundary, for
    // example, counts in neither figure.
    EXPECT_EQ(600u + 3 * StackAllocator::kHeaderBytes, stack.GetUsedBytesWithOverhead());
    // B lies under C, so its release moves nothing yet: the top stays C and B's 200 bytes still
    // count as used.
    stack.Deallocate(b);
    EXPECT_EQ(c, stack.GetTop());
    EXPECT_EQ(600u, stack.GetUsedBytes());
    // Releasing the real top also unwinds B, which was waiting below it, so usage drops from 600
    // straight to 100.
    stack.Deallocate(c);
    EXPECT_EQ(a, stack.GetTop());
    EXPECT_EQ(100u, stack.GetUsedBytes());
    // The space above A is reused.
    void* d = stack.Allocate(200, 16);
    EXPECT_EQ(b, d);
    stack.Deallocate(d);
    stack.Deallocate(a);
    EXPECT_EQ(nullptr, stack.GetTop());
    EXPECT_EQ(0u, stack.GetUsedBytes());
    EXPECT_EQ(4096u, stack.GetReservedBytes());
}

TEST(StackAllocator, ByteAlignedStringsKeepTheirHeadersAligned)
{
    // Odd sizes at alignment 1, in the block and in overflow: the header words stay 8-aligned.
    StackAllocator stack(64, "ALLOC_TEST_STRINGS");
    std::vector<char*> strings;
    // The sizes add up to 65 bytes, one more than the block holds even before headers, so at least
    // one string has to overflow.
    for (size_t size : {3u, 5u, 1u, 7u, 40u, 9u})
    {
        char* text = static_cast<char*>(stack.Allocate(size, 1));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(text) % alignof(uint64_t), 0u);
        std::memset(text, 'x', size);
        strings.push_back(text);
    }
    // Oldest first is the reverse of stack order: the chain can only unwind fully at the last
    // release.
    for (char* text : strings)
        stack.Deallocate(text);
    EXPECT_EQ(nullptr, stack.GetTop());
    EXPECT_EQ(0u, stack.GetUsedBytes());
}

TEST(StackAllocator, AFullStackTakesOverflowBlocksFromTheHeap)
{
    BaseAllocator* overflowHeap = GetMemoryManager().GetAllocator(kMemTempOverflow);
    const size_t heapUsed = overflowHeap->GetUsedBytes();
    StackAllocator stack(1024, "ALLOC_TEST_STACK");
    char* inBlock = static_cast<char*>(stack.Allocate(500, 16));
    char* overflow = static_cast<char*>(stack.Allocate(2000, 32));
    ASSERT_NE(nullptr, overflow);
    EXPECT_TRUE(stack.InBlock(inBlock));
    EXPECT_FALSE(stack.InBlock(overflow));
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(overflow) % 32);
    EXPECT_TRUE(stack.Contains(overflow));
    // Strictly more than 2000, because the heap block holds the stack's bookkeeping as well as the
    // payload.
    EXPECT_GT(overflowHeap->GetUsedBytes(), heapUsed + 2000);
    EXPECT_EQ(&stack, StackAllocator::FindOverflowOwner(overflow));
    std::memset(overflow, 'o', 2000);
    // Everything above an overflow block overflows too; freeing out of order still unwinds.
    char* above = static_cast<char*>(stack.Allocate(10, 16));
    EXPECT_FALSE(stack.InBlock(above));
    // Another block sits above this one, so it stays owned and allocated until that block is
    // released two lines below.
    stack.Deallocate(overflow);
    EXPECT_TRUE(stack.Contains(overflow));
    stack.Deallocate(above);
    EXPECT_FALSE(stack.Contains(overflow));
    EXPECT_EQ(nullptr, StackAllocator::FindOverflowOwner(overflow));
    EXPECT_EQ(heapUsed, overflowHeap->GetUsedBytes());
    EXPECT_EQ(inBlock, stack.GetTop());
    stack.Deallocate(inBlock);
}

TEST(StackAllocator, OverflowChainsReleaseInAnyOrder)
{
    enum Order { kNewestFirst, kOldestFirst, kOddThenEven };
    BaseAllocator* overflowHeap = GetMemoryManager().GetAllocator(kMemTempOverflow);
    for (Order order : { kNewestFirst, kOldestFirst, kOddThenEven })
    {
        const size_t heapUsed = overflowHeap->GetUsedBytes();
        StackAllocator stack(1024, "ALLOC_TEST_STACK");
        std::vector<char*> blocks;
        for (int i = 0; i < 300; ++i)
        {
            blocks.push_back(static_cast<char*>(stack.Allocate(400 + size_t(i), 16)));
            // 400 bytes is the smallest size requested, so the fill fits each block; the pattern
            // wraps, so blocks 0 and 256 share one.
            std::memset(blocks.back(), char(i), 400);
        }
        ASSERT_TRUE(stack.InBlock(blocks[0]));
        // Blocks 0 to 2 need 400 + 401 + 402 = 1203 bytes, so the third can't fit in 1024. Where
        // the second lands depends on the header size, so it isn't checked.
        ASSERT_FALSE(stack.InBlock(blocks[2]));
        std::vector<size_t> sequence;
        for (size_t i = 0; i < blocks.size(); ++i)
            sequence.push_back(order == kNewestFirst ? blocks.size() - 1 - i : i);
        // Gives 1, 3, ... 299, then 0, 2, ... 298. Releasing 299 brings the top down to 298, which
        // is still live; the even blocks below it then wait until 298 goes last and unwinds them
        // all.
        if (order == kOddThenEven)
            std::stable_partition(sequence.begin(), sequence.end(), [](size_t i) { return i % 2 == 1; });
        for (size_t n = 0; n < sequence.size(); ++n)
        {
            char* block = blocks[sequence[n]];
            ASSERT_TRUE(stack.Contains(block)) << order << " " << sequence[n];
            // Byte 399 is the last one filled; it must survive the release of its neighbours and
            // any relinking that causes.
            ASSERT_EQ(char(sequence[n]), block[399]);
            if (!stack.InBlock(block))
            {
                EXPECT_EQ(&stack, StackAllocator::FindOverflowOwner(block));
            }
            stack.Deallocate(block);
        }
        EXPECT_EQ(nullptr, stack.GetTop()) << order;
        EXPECT_EQ(0u, stack.GetUsedBytes());
        EXPECT_EQ(heapUsed, overflowHeap->GetUsedBytes());
        for (char* block : blocks)
            if (!stack.InBlock(block))
            {
                EXPECT_EQ(nullptr, StackAllocator::FindOverflowOwner(block));
            }
    }
}

TEST(StackAllocator, ReallocationGrowsTheTopInPlaceThenMoves)
{
    StackAllocator stack(4096, "ALLOC_TEST_STACK");
    char* a = static_cast<char*>(stack.Allocate(100, 16));
    std::memset(a, 'a', 100);
    EXPECT_EQ(a, stack.Reallocate(a, 1000, 16));
    EXPECT_EQ(1000u, stack.GetBlockSize(a));
    // Growth in place replaces the old size: 1000 in use, not 1100.
    EXPECT_EQ(1000u, stack.GetUsedBytes());
    char* b = static_cast<char*>(stack.Allocate(100, 16));
    std::memset(b, 'b', 100);
    // Not the top any more: growing moves it, shrinking stays.
    char* moved = static_cast<char*>(stack.Reallocate(a, 1500, 16));
    EXPECT_NE(a, moved);
    EXPECT_EQ(std::string(100, 'a'), std::string(moved, 100));
    // B is under the moved block now, yet shrinking from 100 to 50 needs no new space, so the
    // address holds.
    EXPECT_EQ(b, stack.Reallocate(b, 50, 16));
    // The top grows past the block's end into an overflow block, keeping its contents.
    char* big = static_cast<char*>(stack.Reallocate(moved, 8000, 16));
    EXPECT_FALSE(stack.InBlock(big));
    EXPECT_EQ(std::string(100, 'a'), std::string(big, 100));
    // An overflow block below the top is reallocated and relinked.
    char* top = static_cast<char*>(stack.Allocate(10, 16));
    std::memset(big, 'g', 8000);
    char* bigger = static_cast<char*>(stack.Reallocate(big, 20000, 16));
    EXPECT_EQ(std::string(8000, 'g'), std::string(bigger, 8000));
    EXPECT_TRUE(stack.Contains(bigger));
    // The first block isn't released here, since the move to 1500 bytes already gave it up; its
    // space returns when B, above it, goes.
    stack.Deallocate(top);
    stack.Deallocate(bigger);
    stack.Deallocate(b);
    EXPECT_EQ(nullptr, stack.GetTop());
    EXPECT_EQ(0u, stack.GetUsedBytes());
}

TEST(StackAllocator, FailedReallocationKeepsTheBlock)
{
    AllocatorTest::RecordingAllocator failing(GetMemoryManager().GetAllocator(kMemTempOverflow), 4096);
    // Declared before the stack, so the route outlives it and the stack's overflow requests reach
    // the failing allocator for its whole life.
    AllocatorTest::LabelRoute route({ kMemTempOverflow }, &failing);
    StackAllocator stack(1024, "ALLOC_TEST_STACK");
    char* a = static_cast<char*>(stack.Allocate(100, 16));
    char* b = static_cast<char*>(stack.Allocate(100, 16));
    std::memset(a, 'a', 100);
    NerraTest::LogCapture log;
    // B on top rules out growing in place, and 10000 bytes exceed the 1024-byte block, so the
    // request has to go to overflow, which fails.
    EXPECT_EQ(nullptr, stack.Reallocate(a, 10000, 16));
    EXPECT_EQ(std::string(100, 'a'), std::string(a, 100));
    // The failed attempt must leave no half-linked block on the stack: B is still the top, and the
    // normal release order still works.
    EXPECT_EQ(b, stack.GetTop());
    stack.Deallocate(b);
    EXPECT_EQ(a, stack.GetTop());
    stack.Deallocate(a);
}

TEST(TLSAllocator, ServesOnlyThreadsWithAStack)
{
    TLSAllocator<StackAllocator>* temporary = GetMemoryManager().GetTemporaryAllocator();
    ASSERT_NE(nullptr, temporary);
    EXPECT_TRUE(temporary->IsAvailableOnThisThread());
    void* mine = temporary->Allocate(64, 16);
    EXPECT_TRUE(temporary->Contains(mine));
    // A plain std::thread has no stack of its own, so each call must refuse with null or false,
    // even for a pointer that is live on another thread.
    std::thread plain([&] {
        EXPECT_FALSE(temporary->IsAvailableOnThisThread());
        EXPECT_EQ(nullptr, temporary->Allocate(64, 16));
        EXPECT_FALSE(temporary->Contains(mine));
        EXPECT_FALSE(temporary->TryDeallocate(mine));
        EXPECT_EQ(nullptr, temporary->Reallocate(mine, 128, 16));
    });
    plain.join();
    // Succeeds only because the refused calls on the other thread left the block untouched.
    EXPECT_TRUE(temporary->TryDeallocate(mine));
    EXPECT_GE(temporary->GetReservedBytes(), MemoryManager::kMainThreadStackSize);
}

TEST(TLSAllocator, ASecondInstanceIsReportedAndStillMade)
{
    // The capture has to exist before the constructor runs, as that is where the error is logged.
    NerraTest::LogCapture log;
    TLSAllocator<StackAllocator> second("ALLOC_TEMP_THREAD");
    EXPECT_TRUE(log.HasError("Only one instance of the TLS allocator is allowed because of TLS implementation"));
    EXPECT_STREQ("ALLOC_TEMP_THREAD", second.GetName());
    // The second instance has no thread stack attached, so it reserves nothing.
    EXPECT_EQ(0u, second.GetReservedBytes());
}
