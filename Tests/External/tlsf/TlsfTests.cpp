/*
 * Runs the TLSF allocator on pools kept in ordinary vectors and checks both the returned pointers
 * and the allocator's own view of its blocks. A long random mix of allocating, reallocating and
 * freeing fills each block with a pattern, so that overlapping blocks show up as changed bytes.
 * Smaller tests cover exhaustion, resizing in place and the detection of a damaged header. Walk
 * counts the blocks and tlsf_check returns 0 for a consistent pool.
 */
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "External/tlsf/tlsf.h"

namespace
{
    struct Pool
    {
        // Members are initialized in the order of their declaration, so memory must stay declared
        // before tlsf: tlsf_create builds its structures inside that buffer.
        explicit Pool(size_t bytes) : memory(bytes), tlsf(tlsf_create(memory.data(), bytes)) {}
        std::vector<char> memory;
        tlsf_t tlsf;
    };

    struct WalkTotals
    {
        size_t usedBlocks = 0;
        size_t freeBlocks = 0;
        size_t freeBytes = 0;
    };

    // The lambda captures nothing so that it can convert to the C callback; the totals reach it
    // through the user pointer.
    WalkTotals Walk(tlsf_t tlsf)
    {
        WalkTotals totals;
        tlsf_walk_pool(tlsf, [](void*, size_t size, bool used, void* user) {
            WalkTotals& t = *static_cast<WalkTotals*>(user);
            if (used)
                ++t.usedBlocks;
            else
            {
                ++t.freeBlocks;
                t.freeBytes += size;
            }
        }, &totals);
        return totals;
    }
}

TEST(Tlsf, RandomAllocationsStayDisjointAndFreeingAllMergesTheBlocks)
{
    Pool pool(1 << 20);
    ASSERT_NE(nullptr, pool.tlsf);
    // The untouched pool is the baseline: one free block, whose byte count must come back at the
    // end.
    const WalkTotals empty = Walk(pool.tlsf);
    EXPECT_EQ(0u, empty.usedBlocks);
    EXPECT_EQ(1u, empty.freeBlocks);

    std::mt19937 random(7);
    struct Live { char* ptr; size_t size; char fill; };
    std::vector<Live> live;
    for (int step = 0; step < 4000; ++step)
    {
        // About two steps in three allocate, so the pool tends to fill up; the rest are split
        // between reallocating and freeing.
        if (live.empty() || random() % 3 != 0)
        {
            // One request in eight or so may reach 20000 bytes, the others 300. Adding 1 avoids
            // size 0, for which tlsf_malloc returns null.
            const size_t size = 1 + random() % (random() % 8 == 0 ? 20000 : 300);
            char* p = static_cast<char*>(tlsf_malloc(pool.tlsf, size));
            // A full pool is an expected outcome here, not a failure.
            if (p == nullptr)
                continue;
            EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % 8);
            EXPECT_GE(tlsf_block_size(p), size);
            EXPECT_TRUE(tlsf_pool_contains(pool.tlsf, p));
            EXPECT_TRUE(tlsf_pool_contains(pool.tlsf, p + size - 1));
            // The pattern repeats only every 256 steps, so blocks allocated close together in time
            // differ.
            const char fill = char(step);
            std::memset(p, fill, size);
            live.push_back({ p, size, fill });
        }
        else
        {
            const size_t index = random() % live.size();
            Live& l = live[index];
            if (random() % 2 == 0)
            {
                // A reallocation keeps the contents up to the smaller size.
                const size_t newSize = 1 + random() % 2000;
                char* q = static_cast<char*>(tlsf_realloc(pool.tlsf, l.ptr, newSize));
                // When reallocation fails the old block stays valid, so its entry is kept
                // unchanged.
                if (q == nullptr)
                    continue;
                for (size_t i = 0; i < std::min(newSize, l.size); ++i)
                {
                    ASSERT_EQ(l.fill, q[i]);
                }
                // A grown block has undefined bytes past the old size; refilling all of it lets
                // later checks cover the whole new size.
                std::memset(q, l.fill, newSize);
                l.ptr = q;
                l.size = newSize;
                continue;
            }
            for (size_t i = 0; i < l.size; ++i)
            {
                ASSERT_EQ(l.fill, l.ptr[i]) << "block overwritten by a neighbour";
            }
            tlsf_free(pool.tlsf, l.ptr);
            live.erase(live.begin() + index);
        }
        if (step % 500 == 0)
        {
            ASSERT_EQ(0, tlsf_check(pool.tlsf));
        }
    }
    EXPECT_EQ(live.size(), Walk(pool.tlsf).usedBlocks);
    for (const Live& l : live)
        tlsf_free(pool.tlsf, l.ptr);
    EXPECT_EQ(0, tlsf_check(pool.tlsf));
    const WalkTotals after = Walk(pool.tlsf);
    EXPECT_EQ(0u, after.usedBlocks);
    // Freed blocks merge with free neighbours, so a single block of the original size must remain.
    EXPECT_EQ(1u, after.freeBlocks);
    EXPECT_EQ(empty.freeBytes, after.freeBytes);
}

TEST(Tlsf, ExhaustionAndFailedReallocationLeaveTheBlockIntact)
{
    Pool pool(64 * 1024);
    ASSERT_NE(nullptr, pool.tlsf);
    // The allocator's bookkeeping lives in the same 64 KiB, so a request for all of it cannot fit.
    EXPECT_EQ(nullptr, tlsf_malloc(pool.tlsf, 64 * 1024));
    EXPECT_EQ(nullptr, tlsf_malloc(pool.tlsf, 0));
    char* a = static_cast<char*>(tlsf_malloc(pool.tlsf, 1000));
    ASSERT_NE(nullptr, a);
    std::memset(a, 'x', 1000);
    EXPECT_EQ(nullptr, tlsf_realloc(pool.tlsf, a, 1 << 20));
    EXPECT_EQ(std::string(1000, 'x'), std::string(a, 1000));
    EXPECT_EQ(0, tlsf_check(pool.tlsf));

    // Growing in place into a free neighbour keeps the address.
    char* b = static_cast<char*>(tlsf_malloc(pool.tlsf, 100));
    // This block is carved from the space right behind b, so freeing it gives b room to grow from
    // 100 to 180 bytes without moving.
    char* c = static_cast<char*>(tlsf_malloc(pool.tlsf, 100));
    tlsf_free(pool.tlsf, c);
    EXPECT_EQ(b, tlsf_realloc(pool.tlsf, b, 180));
    EXPECT_EQ(b, tlsf_realloc(pool.tlsf, b, 40));
    EXPECT_EQ(0, tlsf_check(pool.tlsf));
    // 64 bytes are too few for the control structure, so no pool is created.
    EXPECT_EQ(nullptr, tlsf_create(pool.memory.data(), 64));
}

TEST(Tlsf, CheckFindsACorruptedSizeWord)
{
    Pool pool(64 * 1024);
    char* a = static_cast<char*>(tlsf_malloc(pool.tlsf, 64));
    void* b = tlsf_malloc(pool.tlsf, 64);
    // The block at a stays in use, so b does not merge backwards and its size word remains a live
    // header at the same place.
    tlsf_free(pool.tlsf, b);
    ASSERT_EQ(0, tlsf_check(pool.tlsf));
    // The word before a block's payload is its size; damage it as an overrun of the previous block would.
    size_t* sizeWord = reinterpret_cast<size_t*>(static_cast<char*>(b) - sizeof(size_t));
    *sizeWord ^= 1;  // flips the free bit
    EXPECT_NE(0, tlsf_check(pool.tlsf));
    *sizeWord ^= 1;
    EXPECT_EQ(0, tlsf_check(pool.tlsf));
    (void)a;
}
