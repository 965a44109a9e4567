/*
 * Exercises the heap allocators and the pieces under them: the low-level heap with its mapped
 * large blocks, the table of pointers an allocator handed out, and the default, system and pooled
 * allocators. A typical test allocates, fills a block with known bytes, resizes or frees it, then
 * checks contents, ownership through Contains and the byte counts, which must return to zero.
 * Out-of-memory paths are reached by building the templates over FailingLowLevel and holding a
 * LowLevelFailure for a scope.
 */
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Allocator/DynamicHeapAllocatorImpl.h"
#include "Runtime/Allocator/NerraDefaultAllocatorImpl.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Allocator/AllocatorFakes.h"

using AllocatorTest::FailingLowLevel;
using AllocatorTest::LowLevelFailure;

template class NerraDefaultAllocator<FailingLowLevel>;
template class DynamicHeapAllocator<FailingLowLevel>;

namespace
{
    bool IsAligned(const void* p, size_t align) { return reinterpret_cast<uintptr_t>(p) % align == 0; }

    // Byte i is seed + 7 * i, cut to a char: from 'a' (97) come 97, 104, 111. As 7 is odd, the
    // sequence repeats only after 256 bytes, so contents that arrive shifted by a few bytes don't
    // match.
    std::string Pattern(size_t size, char seed)
    {
        std::string s(size, '\0');
        for (size_t i = 0; i < size; ++i)
            s[i] = char(seed + i * 7);
        return s;
    }
}

TEST(DefaultAllocator, OwnsExactlyThePointersItHandedOut)
{
    NerraDefaultAllocator<LowLevelAllocator> allocator("ALLOC_TEST");
    char* p = static_cast<char*>(allocator.Allocate(10, 16));
    ASSERT_NE(nullptr, p);
    EXPECT_TRUE(IsAligned(p, 16));
    EXPECT_EQ(10u, allocator.GetBlockSize(p));
    EXPECT_TRUE(allocator.Contains(p));
    EXPECT_FALSE(allocator.Contains(p + 16));
    int stranger;
    EXPECT_FALSE(allocator.Contains(&stranger));
    allocator.Deallocate(p);
    EXPECT_FALSE(allocator.Contains(p));
}

TEST(HeapAllocators, TryDeallocateReleasesOnlyWhatItOwnsAndOnlyOnce)
{
    NerraDefaultAllocator<LowLevelAllocator> defaultAllocator("ALLOC_TEST");
    IphoneNewLabelAllocator system;
    for (BaseAllocator* allocator : { static_cast<BaseAllocator*>(&defaultAllocator), static_cast<BaseAllocator*>(&system) })
    {
        char* p = static_cast<char*>(allocator->Allocate(40, 16));
        char* q = static_cast<char*>(allocator->Allocate(40, 16));
        // Both blocks are live here, and the refused calls below must leave this count alone.
        const size_t used = allocator->GetUsedBytes();
        int stranger;
        EXPECT_FALSE(allocator->TryDeallocate(&stranger)) << allocator->GetName();
        EXPECT_FALSE(allocator->TryDeallocate(p + 16));
        EXPECT_EQ(used, allocator->GetUsedBytes());
        EXPECT_TRUE(allocator->TryDeallocate(p));
        EXPECT_FALSE(allocator->Contains(p));
        EXPECT_TRUE(allocator->Contains(q));
        std::memset(q, 'q', 40);
        EXPECT_TRUE(allocator->TryDeallocate(q));
        EXPECT_FALSE(allocator->TryDeallocate(nullptr));
        EXPECT_EQ(0u, allocator->GetUsedBytes());
    }
}

TEST(DefaultAllocator, ThreadsSharingPagesKeepTheTableAndStatisticsExact)
{
    // Blocks of several threads share leaves, which empty and come back while others register.
    NerraDefaultAllocator<LowLevelAllocator> allocator("ALLOC_TEST");
    // The threads count mistakes here, and the total is checked after the joins, which also order
    // their work before the statistics are read.
    std::atomic<int> faults{ 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&allocator, &faults, t] {
            std::vector<void*> held;
            for (int i = 0; i < 3000; ++i)
            {
                void* p = allocator.Allocate(16 + size_t((i + t) % 7) * 16, 16);
                if (p == nullptr || !allocator.Contains(p))
                    ++faults;
                held.push_back(p);
                // Batches of one and four alternate: i = 0 is freed alone, 1 to 4 together, 5
                // alone, 6 to 9 together. The short lives keep entries in the shared table coming
                // and going.
                if (held.size() == 4 || i % 5 == 0)
                {
                    for (void* h : held)
                        if (!allocator.TryDeallocate(h))
                            ++faults;
                    held.clear();
                }
            }
            for (void* h : held)
                if (!allocator.TryDeallocate(h))
                    ++faults;
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, faults.load());
    EXPECT_EQ(0u, allocator.GetUsedBytes());
    EXPECT_EQ(0u, allocator.GetReservedBytes());
    EXPECT_EQ(0u, allocator.GetAllocationCount());
    // Every leaf went back; the upper tables stay.
    EXPECT_EQ(0u, allocator.GetOverheadBytes() % PointerOwnershipTable::kLevel3Bytes);
}

TEST(DefaultAllocator, StatisticsCountSizeOverheadAndTables)
{
    NerraDefaultAllocator<LowLevelAllocator> allocator("ALLOC_TEST");
    void* a = allocator.Allocate(100, 16);
    EXPECT_EQ(100u, allocator.GetUsedBytes());
    EXPECT_EQ(119u, allocator.GetReservedBytes());
    // Reserved bytes are the 100 asked for plus 19 of overhead for the block; taking those 19 away
    // leaves the bytes of the ownership tables. The first registered pointer needs a table at each
    // level and a leaf, so their sum is the lower bound.
    const size_t tables = allocator.GetOverheadBytes() - 19;
    EXPECT_GE(tables, PointerOwnershipTable::kLevel1Bytes + PointerOwnershipTable::kLevel2Bytes +
            PointerOwnershipTable::kLevel3Bytes + PointerOwnershipTable::kLeafBytes);
    void* b = allocator.Allocate(50, 16);
    EXPECT_EQ(150u, allocator.GetUsedBytes());
    EXPECT_EQ(150u, allocator.GetPeakUsedBytes());
    EXPECT_EQ(2u, allocator.GetAllocationCount());
    allocator.Deallocate(a);
    allocator.Deallocate(b);
    EXPECT_EQ(0u, allocator.GetUsedBytes());
    EXPECT_EQ(0u, allocator.GetReservedBytes());
    EXPECT_EQ(150u, allocator.GetPeakUsedBytes());
    // Emptied leaves are released; the upper tables (multiples of a level-3 table) stay.
    EXPECT_EQ(0u, allocator.GetOverheadBytes() % PointerOwnershipTable::kLevel3Bytes);
}

TEST(HeapAllocators, ReallocationKeepsTheContentsAcrossSizesAndAlignments)
{
    // Growth and shrinking are crossed with stricter and looser alignment, so the place of the
    // data within its raw block can change as well as the size. Sizes such as 70000 and 3 << 20
    // exceed the heap's 64 KB pool, so blocks also move into and out of large allocations.
    const struct { size_t size; int align; size_t newSize; int newAlign; } cases[] = {
        { 10, 16, 4000, 16 }, { 4000, 16, 10, 16 }, { 100, 16, 300, 64 }, { 300, 64, 200, 32 }, { 1, 128, 70000, 16 },
        { 500, 256, 400, 16 }, { 3 << 20, 16, 5 << 20, 16 }, { 5 << 20, 16, 100, 16 }, { 100000, 16, 3 << 20, 64 },
    };
    NerraDefaultAllocator<LowLevelAllocator> allocator("ALLOC_TEST");
    DynamicHeapAllocator<LowLevelAllocator> heap(64 * 1024, 0, true, "ALLOC_TEST_HEAP");
    for (BaseAllocator* a : { static_cast<BaseAllocator*>(&allocator), static_cast<BaseAllocator*>(&heap) })
    for (const auto& c : cases)
    {
        // This reference hides the outer allocator inside the loop; the checks after the loop mean
        // the outer one again.
        BaseAllocator& allocator = *a;
        char* p = static_cast<char*>(allocator.Allocate(c.size, c.align));
        ASSERT_TRUE(IsAligned(p, size_t(c.align)));
        const std::string pattern = Pattern(c.size, 'a');
        std::memcpy(p, pattern.data(), c.size);
        char* q = static_cast<char*>(allocator.Reallocate(p, c.newSize, c.newAlign));
        ASSERT_NE(nullptr, q);
        EXPECT_TRUE(IsAligned(q, size_t(c.newAlign)));
        const size_t kept = std::min(c.size, c.newSize);
        EXPECT_EQ(pattern.substr(0, kept), std::string(q, kept)) << c.size << " -> " << c.newSize;
        EXPECT_EQ(c.newSize, allocator.GetBlockSize(q));
        EXPECT_TRUE(allocator.Contains(q));
        allocator.Deallocate(q);
    }
    EXPECT_EQ(0u, allocator.GetUsedBytes());
    EXPECT_EQ(0u, heap.GetUsedBytes());
}

TEST(LowLevelAllocator, LargeBlocksAreMappingsThatKeepTheirContentsAcrossResizes)
{
    // Blocks of this many bytes or more are mappings, smaller ones come from the heap; the steps
    // large and large - 1 below sit on either side of that limit.
    const size_t large = LowLevelAllocator::kMappedBlockBytes;
    char* small = static_cast<char*>(LowLevelAllocator::Malloc(1000));
    ASSERT_NE(nullptr, small);
    EXPECT_FALSE(LowLevelAllocator::IsMapped(small));

    // Zeroed without a fill, aligned like the heap's blocks.
    char* zeroed = static_cast<char*>(LowLevelAllocator::Calloc(3, large));
    ASSERT_NE(nullptr, zeroed);
    EXPECT_TRUE(LowLevelAllocator::IsMapped(zeroed));
    EXPECT_TRUE(IsAligned(zeroed, 16));
    EXPECT_EQ(3 * large, LowLevelAllocator::GetSize(zeroed));
    EXPECT_EQ(std::string(3 * large, '\0'), std::string(zeroed, 3 * large));
    LowLevelAllocator::Free(zeroed);

    // Heap -> mapping -> larger mapping -> smaller mapping -> heap, the contents kept every step.
    const struct { size_t size; bool mapped; } steps[] = {
        { large + 1, true }, { 3 * large + 12345, true }, { large, true }, { large - 1, false }, { 10, false },
    };
    // As long as the largest step, so that copying step.size bytes below never reads past the
    // pattern.
    const std::string pattern = Pattern(3 * large + 12345, 'k');
    std::memcpy(small, pattern.data(), 1000);
    char* block = small;
    size_t valid = 1000;
    for (const auto& step : steps)
    {
        block = static_cast<char*>(LowLevelAllocator::Realloc(block, step.size));
        ASSERT_NE(nullptr, block) << step.size;
        EXPECT_EQ(step.mapped, LowLevelAllocator::IsMapped(block)) << step.size;
        EXPECT_EQ(step.size, LowLevelAllocator::GetSize(block));
        // Only bytes filled before the resize that also fit after it can be compared: going from
        // large + 1 to 3 * large + 12345 leaves large + 1 of them.
        valid = std::min(valid, step.size);
        EXPECT_EQ(pattern.substr(0, valid), std::string(block, valid)) << step.size;
        // Every byte of the block is usable.
        std::memcpy(block, pattern.data(), step.size);
        valid = step.size;
    }
    LowLevelAllocator::Free(block);
}

TEST(DefaultAllocator, FailedReallocationKeepsTheBlockRegistered)
{
    NerraDefaultAllocator<FailingLowLevel> allocator("ALLOC_TEST");
    char* p = static_cast<char*>(allocator.Allocate(64, 16));
    std::memset(p, 'k', 64);
    {
        // The failure flag is static, so it reaches the allocator built earlier; the guard clears
        // it at the closing brace, and later tests get a working heap again.
        LowLevelFailure failure;
        EXPECT_EQ(nullptr, allocator.Reallocate(p, 1 << 20, 16));
        EXPECT_EQ(nullptr, allocator.Allocate(10, 16));
    }
    // An allocator that dropped its entry before calling Realloc would have lost the block by now:
    // neither found nor counted, though its memory is still held.
    EXPECT_TRUE(allocator.Contains(p));
    EXPECT_EQ(64u, allocator.GetUsedBytes());
    EXPECT_EQ(std::string(64, 'k'), std::string(p, 64));
    allocator.Deallocate(p);
    EXPECT_EQ(0u, allocator.GetUsedBytes());
}

TEST(PointerOwnershipTable, AddressesFourGigabytesApartDoNotAlias)
{
    // Fixed mappings above 4 GB whose addresses share their low 32 bits.
    // (High in the address space, clear of the sanitizer's shadow memory.)
    const uintptr_t base = uintptr_t(0x5100'0000'0000) + 0x1234'5000;
    std::vector<char*> pages;
    for (uintptr_t k = 0; k < 4; ++k)
    {
        // k moves the address by whole multiples of 4 GB: the low half stays 0x12345000 while the
        // upper half goes 0x5100, 0x5101 and so on.
        void* wanted = reinterpret_cast<void*>(base + (k << 32));
        // MAP_FIXED_NOREPLACE fails rather than replacing a mapping already there. Kernels that
        // don't know the flag take the address as a hint and may return another, which is given
        // back below.
        void* page = mmap(wanted, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
        if (page == wanted)
            pages.push_back(static_cast<char*>(page));
        else if (page != MAP_FAILED)
            munmap(page, 4096);
    }
    ASSERT_GE(pages.size(), 2u) << "no room for the fixed mappings";
    // Each table gets one of two addresses with equal low bits. A table that indexed by 32 bits
    // would claim the other's pointer too, and also the bare low half 0x12345020 tried after them.
    PointerOwnershipTable first, second;
    size_t bytes = 0;
    ASSERT_TRUE(first.Set(pages[0] + 32, bytes));
    ASSERT_TRUE(second.Set(pages[1] + 32, bytes));
    EXPECT_TRUE(first.Test(pages[0] + 32));
    EXPECT_FALSE(first.Test(pages[1] + 32));
    EXPECT_TRUE(second.Test(pages[1] + 32));
    EXPECT_FALSE(second.Test(pages[0] + 32));
    EXPECT_FALSE(first.Test(reinterpret_cast<void*>((base & 0xFFFF'FFFF) + 32)));
    // Beyond the 48-bit user address space nothing is kept.
    const void* beyond = reinterpret_cast<void*>(uintptr_t(1) << 50);
    // 1 << 50 needs 51 bits. Set refuses it with false instead of cutting it down to an address
    // that could be mistaken for another.
    EXPECT_FALSE(first.Set(beyond, bytes));
    EXPECT_FALSE(first.Test(beyond));
    for (char* page : pages)
        munmap(page, 4096);
}

TEST(SystemHeapAllocator, OwnershipComesFromItsTableNotFromTheCLibrary)
{
    IphoneNewLabelAllocator allocator;
    EXPECT_STREQ("IOS new_delete", allocator.GetName());
    void* p = allocator.Allocate(24, 16);
    void* aligned = allocator.Allocate(24, 256);
    // To the C library a block straight from malloc is as valid as the allocator's own, so only
    // the ownership table can tell them apart.
    void* foreign = std::malloc(24);
    EXPECT_TRUE(allocator.Contains(p));
    EXPECT_TRUE(IsAligned(aligned, 256));
    EXPECT_TRUE(allocator.Contains(aligned));
    EXPECT_FALSE(allocator.Contains(foreign));
    // At least, not exactly: the system heap may report more usable bytes than were asked for.
    EXPECT_GE(allocator.GetBlockSize(p), 24u);
    std::memset(p, 'r', 24);
    void* grown = allocator.Reallocate(p, 5000, 16);
    EXPECT_EQ(std::string(24, 'r'), std::string(static_cast<char*>(grown), 24));
    EXPECT_TRUE(allocator.Contains(grown));
    allocator.Deallocate(grown);
    allocator.Deallocate(aligned);
    EXPECT_FALSE(allocator.Contains(grown));
    // Its blocks are plain system blocks.
    std::free(foreign);
}

TEST(DynamicHeapAllocator, RequestsAreRoundedToThirtyTwoSizesPerPowerOfTwo)
{
    // At alignment 16, 19 bytes are added and the sum goes up to the next of 32 steps in its power
    // of two. 100 gives 119, between 64 and 128 with steps of 2, hence 120; 1000 gives 1019 with
    // steps of 16, hence 1024. Below 64 a step is at most one byte, so 10, 13 and 14 stay at 29,
    // 32 and 33.
    const struct { size_t size; int align; size_t request; } cases[] = {
        { 100, 16, 120 }, { 1000, 16, 1024 }, { 10, 16, 29 }, { 13, 16, 32 }, { 14, 16, 33 }, { 50, 16, 70 }, { 5000, 32, 5120 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.request, DynamicHeapAllocator<LowLevelAllocator>::RoundedRequestSize(c.size, c.align)) << c.size;
}

TEST(DynamicHeapAllocator, PoolsComeAndGoWithTheirBlocks)
{
    const size_t poolSize = 64 * 1024;
    DynamicHeapAllocator<LowLevelAllocator> heap(poolSize, 0, true, "ALLOC_TEST_HEAP");
    EXPECT_EQ(0, heap.GetPoolCount());
    void* a = heap.Allocate(100, 16);
    void* b = heap.Allocate(2000, 32);
    EXPECT_TRUE(IsAligned(b, 32));
    EXPECT_EQ(1, heap.GetPoolCount());
    EXPECT_EQ(poolSize, heap.GetReservedBytes());
    EXPECT_TRUE(heap.Contains(a));
    EXPECT_EQ(2000u, heap.GetBlockSize(b));
    EXPECT_TRUE(heap.VerifyIntegrity());
    heap.Deallocate(a);
    EXPECT_EQ(1, heap.GetPoolCount());
    heap.Deallocate(b);
    EXPECT_EQ(0, heap.GetPoolCount());
    EXPECT_EQ(0u, heap.GetReservedBytes());
    EXPECT_EQ(0u, heap.GetUsedBytes());
    // A lone block makes a pool and takes it away again: no empty pool is kept for reuse.
    heap.Deallocate(heap.Allocate(10, 16));
    EXPECT_EQ(0, heap.GetPoolCount());

    // A full pool makes a second one.
    std::vector<void*> blocks;
    // Twenty blocks of 8064 bytes make 161280, more than two pools hold. At 8000 bytes they are
    // below a quarter of the pool (16384), so they lead to further pools and not to large
    // allocations.
    for (int i = 0; i < 20; ++i)
        blocks.push_back(heap.Allocate(8000, 16));
    EXPECT_GE(heap.GetPoolCount(), 2);
    EXPECT_EQ(0, heap.GetLargeAllocationCount());
    int used[32] = {};
    heap.CountUsedBlocksBySize(used, 32);
    // Index 12 stands for sizes from 4096 up to 8192, the power of two that 8064 falls in.
    EXPECT_EQ(20, used[12]);  // 8000 + 19 bytes, rounded to 8064
    for (void* p : blocks)
        heap.Deallocate(p);
    EXPECT_EQ(0, heap.GetPoolCount());
}

TEST(DynamicHeapAllocator, BigRequestsBecomeLargeAllocations)
{
    const size_t poolSize = 64 * 1024;
    DynamicHeapAllocator<LowLevelAllocator> heap(poolSize, 0, true, "ALLOC_TEST_HEAP");
    void* small = heap.Allocate(100, 16);
    const size_t reserved = heap.GetReservedBytes();
    // A quarter of the pool or more that the first pool cannot hold.
    char* big = static_cast<char*>(heap.Allocate(60000, 16));
    ASSERT_NE(nullptr, big);
    EXPECT_EQ(1, heap.GetLargeAllocationCount());
    EXPECT_EQ(1, heap.GetPoolCount());
    EXPECT_TRUE(heap.Contains(big));
    EXPECT_FALSE(heap.Contains(big + 16));
    EXPECT_GT(heap.GetReservedBytes(), reserved);
    // Moving between a pool block and a large one keeps the contents.
    const std::string pattern = Pattern(100, 'p');
    std::memcpy(small, pattern.data(), 100);
    // The contents leave the pool for a large allocation, and the emptied pool has to go as well,
    // or the reserved bytes at the end would not be zero.
    char* grown = static_cast<char*>(heap.Reallocate(small, 60000, 16));
    EXPECT_EQ(pattern, std::string(grown, 100));
    EXPECT_EQ(2, heap.GetLargeAllocationCount());
    heap.Deallocate(big);
    heap.Deallocate(grown);
    EXPECT_EQ(0, heap.GetLargeAllocationCount());
    EXPECT_EQ(0u, heap.GetReservedBytes());
}

TEST(DynamicHeapAllocator, UnknownPointerIsReportedAndChangesNothing)
{
    DynamicHeapAllocator<LowLevelAllocator> heap(64 * 1024, 0, true, "ALLOC_TEST_HEAP");
    void* p = heap.Allocate(100, 16);
    NerraDefaultAllocator<LowLevelAllocator> other("ALLOC_OTHER");
    void* foreign = other.Allocate(100, 16);
    NerraTest::LogCapture log;
    // The pointer lies in no pool, so the search ends in the list of large allocations, finds
    // nothing and logs the error. The heap must stop there: other still owns the block and frees
    // it last.
    heap.Deallocate(foreign);
    EXPECT_TRUE(log.HasError("Could not find reallocpointer in LargeAllocationlist"));
    EXPECT_EQ(100u, heap.GetUsedBytes());
    EXPECT_EQ(1, heap.GetPoolCount());
    heap.Deallocate(p);
    other.Deallocate(foreign);
}

TEST(DynamicHeapAllocator, FailedReallocationKeepsTheOldBlock)
{
    DynamicHeapAllocator<FailingLowLevel> heap(64 * 1024, 0, true, "ALLOC_TEST_HEAP");
    char* inPool = static_cast<char*>(heap.Allocate(1000, 16));
    char* large = static_cast<char*>(heap.Allocate(40000, 16));
    std::memset(inPool, 'i', 1000);
    std::memset(large, 'l', 40000);
    {
        LowLevelFailure failure;
        // Neither new size fits a 64 KB pool, so both calls depend on the low-level heap, which is
        // failing. Null then means that the old block is still the caller's, to use and to free.
        EXPECT_EQ(nullptr, heap.Reallocate(inPool, 100000, 16));
        EXPECT_EQ(nullptr, heap.Reallocate(large, 80000, 16));
    }
    EXPECT_EQ(std::string(1000, 'i'), std::string(inPool, 1000));
    EXPECT_EQ(std::string(40000, 'l'), std::string(large, 40000));
    EXPECT_TRUE(heap.Contains(inPool));
    EXPECT_TRUE(heap.Contains(large));
    // 1000 + 40000: the failed calls neither removed the old sizes nor added the new ones.
    EXPECT_EQ(41000u, heap.GetUsedBytes());
    heap.Deallocate(inPool);
    heap.Deallocate(large);
    EXPECT_EQ(0u, heap.GetReservedBytes());
}
