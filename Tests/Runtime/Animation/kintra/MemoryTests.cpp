/*
 * Pins down the addresses and block sizes handed out by the in-place, chained and heap allocators,
 * and checks that offset pointers survive copying. Expected addresses are worked out from
 * alignment and from the space already taken, so a change in the placement rules shows up at once.
 * The record tree test joins both subjects: it builds a skeleton and a pose in one reserved block,
 * copies the bytes, resets the chain and reads the copy.
 */
#include "Runtime/Animation/kintra/Memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/kintra/OffsetPtr.h"
#include "Runtime/Animation/kintra/Skeleton.h"
#include "Tests/Runtime/Animation/kintra/KintraTestSupport.h"

using namespace kintra;
using kintra::memory::ChainedAllocator;
using kintra::memory::ChainedAllocatorBlock;
using kintra::memory::InPlaceAllocator;
using kintra::memory::KintraAllocator;

namespace
{
    uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }
    // Works for powers of two only, since it clears the low bits: 10 aligned to 16 is 25 with the
    // low four bits cleared, which is 16.
    uintptr_t AlignUp(uintptr_t a, uintptr_t alignment) { return (a + alignment - 1) & ~(alignment - 1); }

    int BlockCount(const ChainedAllocator& chain)
    {
        int count = 0;
        // Follows the links from the head, so a block that was allocated but not linked in would
        // be missing from the count.
        for (const ChainedAllocatorBlock* block = chain.GetHead(); block != nullptr; block = block->next)
            ++count;
        return count;
    }

    struct InPlaceCase
    {
        const char* name;
        size_t first;      // bytes taken at alignment 1 before the request
        size_t size;
        size_t alignment;
        bool fits;
        // Read only when the request fits; in the failing rows it is a filler.
        size_t offset;     // of the result from the buffer's start
    };
}

TEST(KintraInPlaceAllocator, EndExactFitsAndOneByteMoreFails)
{
    // After 10 bytes a 16-aligned request starts at 16, so 48 bytes end exactly at 64 and 49 do
    // not fit. In the last row 60 is rounded up to 64, and an empty request may sit right at the
    // end.
    const InPlaceCase cases[] = {
        {"whole buffer", 0, 64, 16, true, 0},
        {"one byte more than the buffer", 0, 65, 16, false, 0},
        {"rest after 10 bytes", 10, 54, 1, true, 10},
        {"rest plus one after 10 bytes", 10, 55, 1, false, 0},
        {"aligned up to the end", 10, 48, 16, true, 16},
        {"aligned up, one byte more", 10, 49, 16, false, 0},
        {"alignment beyond the end", 60, 0, 64, true, 64},
    };
    for (const InPlaceCase& c : cases)
    {
        // The buffer has the largest alignment in the table, so an offset from its start is
        // aligned just as the address is.
        alignas(64) unsigned char buffer[64];
        InPlaceAllocator allocator(buffer, sizeof(buffer));
        if (c.first != 0)
        {
            ASSERT_NE(allocator.Allocate(c.first, 1), nullptr) << c.name;
        }
        char* before = allocator.GetPosition();
        void* result = allocator.Allocate(c.size, c.alignment);
        if (c.fits)
        {
            EXPECT_EQ(result, buffer + c.offset) << c.name;
            EXPECT_EQ(allocator.GetPosition(), reinterpret_cast<char*>(buffer) + c.offset + c.size) << c.name;
        }
        else
        {
            EXPECT_EQ(result, nullptr) << c.name;
            // A refused request must not use up the padding it would have needed.
            EXPECT_EQ(allocator.GetPosition(), before) << c.name;
        }
    }

    // Freeing gives nothing back.
    alignas(16) unsigned char buffer[32];
    InPlaceAllocator allocator(buffer, sizeof(buffer));
    void* first = allocator.Allocate(16, 16);
    allocator.Deallocate(first);
    // The first 16 bytes are not handed out again, so this request takes the second half and the
    // buffer is full.
    EXPECT_EQ(allocator.Allocate(16, 16), buffer + 16);
    EXPECT_EQ(allocator.Allocate(1, 1), nullptr);
}

TEST(KintraChainedAllocator, BlocksOf4096)
{
    ChainedAllocator chain(4096);
    // Constructing the chain allocates no block.
    EXPECT_EQ(chain.GetHead(), nullptr);

    // The first allocation opens the first block: its usable bytes start on the first 16-byte
    // boundary after the header.
    char* first = static_cast<char*>(chain.Allocate(16, 16));
    const ChainedAllocatorBlock* head = chain.GetHead();
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(Address(head) % 16, 0u);
    EXPECT_EQ(Address(first), AlignUp(Address(head) + sizeof(ChainedAllocatorBlock), 16));
    EXPECT_EQ(head->start, first);
    EXPECT_EQ(head->size, 4096u);
    // Writing all the bytes lets a memory checker catch a block that is smaller than it claims.
    std::memset(first, 0xAB, 16);

    // A request beyond the block size gets a block of exactly its own size.
    char* large = static_cast<char*>(chain.Allocate(10000, 16));
    const ChainedAllocatorBlock* second = chain.GetCurrentBlock();
    ASSERT_NE(second, head);
    EXPECT_EQ(head->next, second);
    EXPECT_EQ(second->size, 10000u);
    EXPECT_EQ(large, second->start);
    std::memset(large, 0xCD, 10000);

    // Nothing is left of it, so the next small request opens a fresh block of the block size.
    char* small = static_cast<char*>(chain.Allocate(32, 16));
    const ChainedAllocatorBlock* third = chain.GetCurrentBlock();
    EXPECT_EQ(second->next, third);
    EXPECT_EQ(third->size, 4096u);
    EXPECT_EQ(small, third->start);
    EXPECT_EQ(BlockCount(chain), 3);

    // Freeing gives nothing back.
    chain.Deallocate(small);
    // The 32 bytes just freed stay taken; reuse would have returned small itself.
    EXPECT_EQ(chain.Allocate(16, 16), small + 32);
}

TEST(KintraChainedAllocator, WorstCaseThatDoesNotFitOpensABlock)
{
    ChainedAllocator chain(64);
    char* a = static_cast<char*>(chain.Allocate(48, 16));
    // 48 + 16 + 15 > 64, although the aligned request would end exactly at the block's end.
    char* b = static_cast<char*>(chain.Allocate(16, 16));
    EXPECT_EQ(BlockCount(chain), 2);
    EXPECT_EQ(b, chain.GetCurrentBlock()->start);
    EXPECT_NE(b, a + 48);

    // Small alignments pack tightly within a block.
    char* c = static_cast<char*>(chain.Allocate(3, 1));
    char* d = static_cast<char*>(chain.Allocate(4, 4));
    // b takes 16 bytes, so c covers offsets 16 to 18. The next free offset is 19, which alignment
    // 4 rounds up to 20.
    EXPECT_EQ(c, b + 16);
    EXPECT_EQ(d, b + 20);
}

TEST(KintraChainedAllocator, AlignmentAboveSixteenStaysInsideItsBlock)
{
    ChainedAllocator chain(4096);
    chain.Allocate(8, 8);
    char* large = static_cast<char*>(chain.Allocate(10000, 256));
    const ChainedAllocatorBlock* block = chain.GetCurrentBlock();
    EXPECT_EQ(Address(large) % 256, 0u);
    EXPECT_GE(large, block->start);
    // Block starts are shown above to lie on 16-byte boundaries, so an alignment of 256 may need
    // padding. The block has to be larger than the request, or its tail would run over the end.
    EXPECT_LE(large + 10000, block->start + block->size);
    std::memset(large, 0x11, 10000);
}

TEST(KintraChainedAllocator, ReserveAndReset)
{
    ChainedAllocator chain(4096);
    EXPECT_TRUE(chain.Reserve(0));
    EXPECT_EQ(chain.GetHead(), nullptr);

    // On an empty chain exactly the reserved size, not the block size.
    EXPECT_TRUE(chain.Reserve(100));
    ASSERT_NE(chain.GetHead(), nullptr);
    EXPECT_EQ(chain.GetHead()->size, 100u);
    // The worst case of every request is tested, so a 16-aligned request fits with 15 bytes to spare.
    EXPECT_EQ(chain.Allocate(85, 16), chain.GetHead()->start);
    EXPECT_EQ(BlockCount(chain), 1);

    // With blocks present, max(block size, size) after the current block.
    EXPECT_TRUE(chain.Reserve(50));
    // Fifty bytes are rounded up to the block size, while 10000 exceeds it and is taken as it is.
    EXPECT_EQ(chain.GetCurrentBlock()->size, 4096u);
    EXPECT_TRUE(chain.Reserve(10000));
    EXPECT_EQ(chain.GetCurrentBlock()->size, 10000u);
    EXPECT_EQ(BlockCount(chain), 3);

    chain.Reset();
    EXPECT_EQ(chain.GetHead(), nullptr);
    EXPECT_EQ(chain.GetCurrentBlock(), nullptr);
    EXPECT_EQ(chain.GetPosition(), nullptr);
    EXPECT_EQ(chain.GetBlockSize(), 4096u);
    // Resetting an empty chain must do no harm.
    chain.Reset();

    // A new chain with the same block size.
    chain.Allocate(16, 16);
    EXPECT_EQ(BlockCount(chain), 1);
    EXPECT_EQ(chain.GetHead()->size, 4096u);
}

TEST(KintraChainedAllocator, FailuresLeaveTheChain)
{
    ChainedAllocator chain(4096);
    // Adding the 15 bytes of worst-case padding to this size wraps around to 6, which would seem
    // to fit if the sum were not checked.
    EXPECT_EQ(chain.Allocate(SIZE_MAX - 8, 16), nullptr);
    // The first block came, the impossible one did not.
    EXPECT_EQ(BlockCount(chain), 1);
    const ChainedAllocatorBlock* current = chain.GetCurrentBlock();
    const char* position = chain.GetPosition();
    EXPECT_FALSE(chain.Reserve(SIZE_MAX - 8));
    // Alignment 1 adds no padding, so here the size alone has to be recognised as impossible.
    EXPECT_EQ(chain.Allocate(SIZE_MAX, 1), nullptr);
    EXPECT_EQ(chain.GetCurrentBlock(), current);
    EXPECT_EQ(chain.GetPosition(), position);
    EXPECT_EQ(BlockCount(chain), 1);

    ChainedAllocator empty(4096);
    // Unlike the failed Allocate above, a failed Reserve on an empty chain leaves no block behind.
    EXPECT_FALSE(empty.Reserve(SIZE_MAX - 8));
    EXPECT_EQ(empty.GetHead(), nullptr);
}

TEST(KintraChainedAllocator, BlocksComeFromTheAnimationLabel)
{
    BaseAllocator* heap = GetMemoryManager().GetAllocator(kMemAnimation);
    ASSERT_NE(heap, nullptr);
    const size_t before = heap->GetUsedBytes();
    {
        // The inner scope ends the chain's life before usage is compared again.
        ChainedAllocator chain(4096);
        chain.Allocate(16, 16);
        // A lower bound, since the heap may add bookkeeping of its own to the block and its
        // header.
        EXPECT_GE(heap->GetUsedBytes(), before + 4096 + ChainedAllocator::kBlockOverhead);
        EXPECT_EQ(GetMemoryManager().GetAllocatorContainingPtr(chain.GetHead()), heap);
    }
    // The destructor resets.
    EXPECT_EQ(heap->GetUsedBytes(), before);
}

TEST(KintraKintraAllocator, AllocatesUnderItsLabel)
{
    KintraAllocator allocator(kMemAnimation);
    EXPECT_EQ(allocator.GetLabel().identifier, kMemAnimation.identifier);
    void* block = allocator.Allocate(100, 64);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Address(block) % 64, 0u);
    EXPECT_EQ(GetMemoryManager().GetAllocatorContainingPtr(block), GetMemoryManager().GetAllocator(kMemAnimation));
    allocator.Deallocate(block);
    allocator.Deallocate(nullptr);
}

TEST(KintraMemory, CreateXformArray)
{
    KintraTest::CountingAllocator allocator;
    EXPECT_EQ(CreateXformArray(allocator, 0, 16), nullptr);
    // A count of zero is answered before the allocator is asked at all.
    EXPECT_EQ(allocator.Served(), 0);

    xform* three = CreateXformArray(allocator, 3, 64);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(Address(three) % 64, 0u);
    for (int i = 0; i < 3; ++i)
    {
        // Twelve floats in memory order: zero translation, identity rotation with w = 1, and unit
        // scale.
        const float lanes[12] = {0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1};
        EXPECT_EQ(std::memcmp(&three[i], lanes, sizeof(lanes)), 0) << i;
    }
    allocator.Deallocate(three);
    EXPECT_EQ(allocator.LiveBlocks(), 0u);

    // A limit of 0 refuses the first request, so the null result must be passed on without writing
    // to the array.
    KintraTest::CountingAllocator failing(0);
    EXPECT_EQ(CreateXformArray(failing, 3, 16), nullptr);
}

// A record tree built in one chained block and copied byte for byte resolves inside the copy.
TEST(KintraOffsetPtr, TreeCopiedByteForByteResolvesInsideTheCopy)
{
    ChainedAllocator chain(4096);
    // Reserving first keeps the whole tree in one block; spread over several blocks, it could not
    // be moved with a single copy.
    ASSERT_TRUE(chain.Reserve(1024));
    Skeleton* skeleton = KintraTest::MakeSkeleton(chain, {-1, 0, 1}, {11, 22, 33});
    SkeletonPose* pose = skeleton::CreateSkeletonPose(skeleton, chain);
    pose->m_X[2].t = float4(1.0f, 2.0f, 3.0f, 0.0f);
    ASSERT_EQ(BlockCount(chain), 1);
    const char* start = chain.GetHead()->start;
    const size_t used = size_t(chain.GetPosition() - start);

    // A char vector need not start on a 16-byte boundary. Aligning moves the start by at most 15
    // bytes, which the 16 extra bytes cover.
    std::vector<char> copyStorage(used + 16);
    char* copy = reinterpret_cast<char*>(AlignUp(Address(copyStorage.data()), 16));
    std::memcpy(copy, start, used);
    // The original is gone: anything still pointing at it would now be found by ASan.
    chain.Reset();

    // Records keep their distance from the start, so the old offset finds them in the copy.
    const Skeleton* copiedSkeleton = reinterpret_cast<const Skeleton*>(copy + (reinterpret_cast<const char*>(skeleton) - start));
    const SkeletonPose* copiedPose = reinterpret_cast<const SkeletonPose*>(copy + (reinterpret_cast<const char*>(pose) - start));
    ASSERT_EQ(copiedSkeleton->m_Count, 3u);
    const char* node = reinterpret_cast<const char*>(copiedSkeleton->m_Node.Get());
    // The node array must lie within the copied bytes, which holds only if the pointer is resolved
    // from its own new position.
    EXPECT_GE(node, copy);
    EXPECT_LT(node, copy + used);
    EXPECT_EQ(copiedSkeleton->m_Node[2].m_ParentId, 1);
    EXPECT_EQ(copiedSkeleton->m_ID[1], 22u);
    EXPECT_EQ(SkeletonFindNode(copiedSkeleton, 33), 2);
    EXPECT_EQ(copiedPose->m_X[2].t.y, 2.0f);
    EXPECT_EQ(copiedPose->m_X[0].q.w, 1.0f);
}

TEST(KintraOffsetPtr, AssignmentKeepsTheTarget)
{
    int targets[2] = {5, 6};
    struct Holder
    {
        OffsetPtr<int> p;
    };
    Holder a;
    EXPECT_TRUE(a.p.IsNull());
    EXPECT_EQ(a.p.Get(), nullptr);
    a.p = &targets[1];
    // The two holders have different addresses, so a copied offset would point elsewhere; copying
    // has to work out the distance anew.
    Holder b = a;
    EXPECT_EQ(b.p.Get(), &targets[1]);
    Holder c;
    // Covers assignment to an existing pointer, where the line above covered copy construction.
    c.p = b.p;
    EXPECT_EQ(*c.p, 6);
    c.p = nullptr;
    EXPECT_TRUE(c.p.IsNull());
}
