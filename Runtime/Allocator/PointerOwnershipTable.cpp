/*
 * Turns an address into table indices and walks them down to a leaf slot, then sets, clears or
 * tests one bit there. Reserve builds missing tables on the way, while FindLeafSlot stops at the
 * first gap, so lookups never allocate. Set is Reserve followed by Mark. m_Locked selects how bits
 * change: atomic read-modify-writes without a lock, or plain loads and stores plus a count of set
 * bits that lets Clear detach an empty leaf.
 */
#include "Runtime/Allocator/PointerOwnershipTable.h"

#include "Runtime/Allocator/BaseAllocator.h"

struct PointerOwnershipTable::Index
{
    size_t level1, level2, level3, word;
    uint32_t bit;
};

namespace
{
    using Index = PointerOwnershipTable::Index;

    // Example: 0x123456789AB0 gives level1 0x123, level2 0x456 and level3 0x3C4; its granule in
    // the page is 0x1AB (427), hence word 13, bit 11.
    bool MakeIndex(const void* ptr, Index& index)
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
        // The masks below would drop the high bits, so a larger address would otherwise share the
        // indices of a lower one.
        if ((address >> PointerOwnershipTable::kAddressBits) != 0)
            return false;
        index.level1 = (address >> 36) & 0xFFF;
        index.level2 = (address >> 24) & 0xFFF;
        index.level3 = (address >> PointerOwnershipTable::kPageShift) & 0x7FF;
        const PointerOwnershipTable::GranuleBit at = PointerOwnershipTable::BitOf(ptr);
        index.word = at.word;
        index.bit = at.bit;
        return true;
    }
}

// Returns the slot's table, making it if the slot is empty, or null when memory runs out. Threads
// may race here without a lock, since the exchange lets one table in.
template<typename T>
T* PointerOwnershipTable::GetOrCreate(std::atomic<T*>& slot, size_t bytes, size_t& tableBytes)
{
    T* table = slot.load(std::memory_order_acquire);
    if (table != nullptr)
        return table;
    // The zeroed memory serves as null child pointers, or as clear bits and a zero count in a
    // leaf.
    T* made = static_cast<T*>(LowLevelAllocator::Calloc(1, bytes));
    if (made == nullptr)
        return nullptr;
    // On failure the exchange loads the winner's pointer into table, which is what gets returned
    // after our own copy is freed. Only the winner adds to tableBytes, so a table is counted once.
    if (slot.compare_exchange_strong(table, made, std::memory_order_acq_rel))
    {
        tableBytes += bytes;
        return made;
    }
    LowLevelAllocator::Free(made);
    return table;
}

// Tables made before a later level fails stay linked, and a retry picks them up.
PointerOwnershipTable::LeafSlot* PointerOwnershipTable::Reserve(const void* ptr, size_t& tableBytes)
{
    Index index;
    if (!MakeIndex(ptr, index))
        return nullptr;
    Level1* level1 = GetOrCreate(m_Root, sizeof(Level1), tableBytes);
    if (level1 == nullptr)
        return nullptr;
    Level2* level2 = GetOrCreate(level1->tables[index.level1], sizeof(Level2), tableBytes);
    if (level2 == nullptr)
        return nullptr;
    Level3* level3 = GetOrCreate(level2->tables[index.level2], sizeof(Level3), tableBytes);
    if (level3 == nullptr)
        return nullptr;
    LeafSlot& slot = level3->leaves[index.level3];
    // Hands out the slot rather than the leaf, because a locked table may unlink the leaf before
    // Mark runs.
    return GetOrCreate(slot, sizeof(Leaf), tableBytes) != nullptr ? &slot : nullptr;
}

PointerOwnershipTable::LeafSlot* PointerOwnershipTable::FindLeafSlot(const void* ptr, Index& index) const
{
    if (!MakeIndex(ptr, index))
        return nullptr;
    Level1* level1 = m_Root.load(std::memory_order_acquire);
    if (level1 == nullptr)
        return nullptr;
    Level2* level2 = level1->tables[index.level1].load(std::memory_order_acquire);
    if (level2 == nullptr)
        return nullptr;
    Level3* level3 = level2->tables[index.level2].load(std::memory_order_acquire);
    if (level3 == nullptr)
        return nullptr;
    return &level3->leaves[index.level3];
}

PointerOwnershipTable::LeafSlot* PointerOwnershipTable::FindSlot(const void* ptr) const
{
    Index index;
    return FindLeafSlot(ptr, index);
}

bool PointerOwnershipTable::Mark(const void* ptr, LeafSlot& slot)
{
    Index index;
    if (!MakeIndex(ptr, index))
        return false;
    Leaf* leaf = slot.load(std::memory_order_acquire);
    if (leaf == nullptr)
        return false;
    std::atomic<uint32_t>& word = leaf->words[index.word];
    if (!m_Locked)
    {
        word.fetch_or(index.bit, std::memory_order_acq_rel);
        return true;
    }
    // The lock keeps other writers out, so a separate load and store lose no update; the release
    // store still pairs with the acquire load in TestBit.
    const uint32_t before = word.load(std::memory_order_relaxed);
    word.store(before | index.bit, std::memory_order_release);
    // Marking a set bit again must not raise count, or the leaf would never reach zero.
    if ((before & index.bit) == 0)
        leaf->count.store(leaf->count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    return true;
}

bool PointerOwnershipTable::Set(const void* ptr, size_t& tableBytes)
{
    // An unlocked table keeps its leaves; a locked one is under its lock here. Either way the
    // reserved leaf is still there to mark.
    LeafSlot* slot = Reserve(ptr, tableBytes);
    return slot != nullptr && Mark(ptr, *slot);
}

bool PointerOwnershipTable::Clear(const void* ptr, Leaf** releasedLeaf, LeafSlot* slot)
{
    Index index;
    // FindLeafSlot fills index as well; with a slot supplied the walk is skipped and index has to
    // be computed here.
    if (slot == nullptr)
        slot = FindLeafSlot(ptr, index);
    else if (!MakeIndex(ptr, index))
        return false;
    Leaf* leaf = slot != nullptr ? slot->load(std::memory_order_acquire) : nullptr;
    if (leaf == nullptr)
        return false;
    std::atomic<uint32_t>& word = leaf->words[index.word];
    if (!m_Locked)
        return (word.fetch_and(~index.bit, std::memory_order_acq_rel) & index.bit) != 0;
    const uint32_t before = word.load(std::memory_order_relaxed);
    // Leaving before the decrement keeps count from wrapping below zero when the bit was already
    // clear.
    if ((before & index.bit) == 0)
        return false;
    word.store(before & ~index.bit, std::memory_order_release);
    const uint32_t count = leaf->count.load(std::memory_order_relaxed) - 1;
    leaf->count.store(count, std::memory_order_relaxed);
    // Without releasedLeaf an empty leaf stays linked and is reused by later marks.
    if (count == 0 && releasedLeaf != nullptr)
    {
        slot->store(nullptr, std::memory_order_release);
        *releasedLeaf = leaf;
    }
    return true;
}

void PointerOwnershipTable::FreeLeaf(Leaf* leaf)
{
    LowLevelAllocator::Free(leaf);
}

const PointerOwnershipTable::Leaf* PointerOwnershipTable::FindLeaf(const void* ptr) const
{
    Index index;
    const LeafSlot* slot = FindLeafSlot(ptr, index);
    return slot != nullptr ? slot->load(std::memory_order_acquire) : nullptr;
}

bool PointerOwnershipTable::Test(const void* ptr) const
{
    const Leaf* leaf = FindLeaf(ptr);
    return leaf != nullptr && TestBit(*leaf, ptr);
}

// Frees children before the table that points to them. No other thread may still be using the
// table.
PointerOwnershipTable::~PointerOwnershipTable()
{
    Level1* level1 = m_Root.load(std::memory_order_acquire);
    if (level1 == nullptr)
        return;
    for (auto& slot2 : level1->tables)
    {
        Level2* level2 = slot2.load(std::memory_order_relaxed);
        if (level2 == nullptr)
            continue;
        for (auto& slot3 : level2->tables)
        {
            Level3* level3 = slot3.load(std::memory_order_relaxed);
            if (level3 == nullptr)
                continue;
            for (auto& leaf : level3->leaves)
                LowLevelAllocator::Free(leaf.load(std::memory_order_relaxed));
            LowLevelAllocator::Free(level3);
        }
        LowLevelAllocator::Free(level2);
    }
    LowLevelAllocator::Free(level1);
}
