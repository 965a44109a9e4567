#pragma once
// One bit per 16-byte granule of the 48-bit user address space: which block starts an allocator
// handed out. Three table levels and a leaf of 512 bits per 8 KB page; a lookup is three loads
// and one bit test. Tables are made zeroed on demand from the C heap. An unlocked table marks and
// clears with one atomic read-modify-write each and keeps its leaves.

#include <atomic>
#include <cstddef>
#include <cstdint>

class PointerOwnershipTable
{
public:
    // A table of a locked allocator skips the atomic read-modify-writes its lock makes needless.
    explicit PointerOwnershipTable(bool locked = false) : m_Locked(locked) {}
    ~PointerOwnershipTable();
    PointerOwnershipTable(const PointerOwnershipTable&) = delete;
    PointerOwnershipTable& operator=(const PointerOwnershipTable&) = delete;

    struct Leaf;
    struct Index;

    // Where the leaf of a granule hangs. Tables above the leaves are never released, so a slot
    // found once stays valid (its leaf may come and go).
    using LeafSlot = std::atomic<Leaf*>;

    // Marks ptr's granule. Answers false (nothing marked) for an address beyond 48 bits or when a
    // table cannot be had. tableBytes grows by the size of the tables made for it.
    bool Set(const void* ptr, size_t& tableBytes);
    // The two halves of Set for a locked allocator: Reserve makes the tables ptr's granule needs
    // and may run before the lock is taken (it never reads a leaf) and answers its slot, or null;
    // Mark, under the lock, sets the bit and answers false when the leaf was released in between
    // (reserve again).
    LeafSlot* Reserve(const void* ptr, size_t& tableBytes);
    bool Mark(const void* ptr, LeafSlot& slot);
    // The slot of ptr's granule, or null when no granule near it was ever marked; any thread may
    // look it up without the lock.
    LeafSlot* FindSlot(const void* ptr) const;
    // Clears ptr's granule and answers whether it was set. With releasedLeaf the caller excludes
    // every other access to the table: a leaf left empty is unlinked and handed back, to be freed
    // with FreeLeaf once the lock is released. slot, when given, is FindSlot(ptr).
    bool Clear(const void* ptr, Leaf** releasedLeaf = nullptr, LeafSlot* slot = nullptr);
    static void FreeLeaf(Leaf* leaf);
    bool Test(const void* ptr) const;
    // Test in two steps, for callers that remember leaves of a table that keeps them: the leaf
    // of ptr's 8 KB page (null when none), and ptr's bit in it.
    const Leaf* FindLeaf(const void* ptr) const;
    static bool TestBit(const Leaf& leaf, const void* ptr)
    {
        const GranuleBit at = BitOf(ptr);
        return (leaf.words[at.word].load(std::memory_order_acquire) & at.bit) != 0;
    }
    // Marks and clears ptr's bit in its page's leaf, for a table that keeps its leaves (not locked):
    // callers that remember leaves skip the walk. ClearBit answers whether the bit was set.
    static void MarkBit(Leaf& leaf, const void* ptr)
    {
        const GranuleBit at = BitOf(ptr);
        leaf.words[at.word].fetch_or(at.bit, std::memory_order_acq_rel);
    }
    static bool ClearBit(Leaf& leaf, const void* ptr)
    {
        const GranuleBit at = BitOf(ptr);
        return (leaf.words[at.word].fetch_and(~at.bit, std::memory_order_acq_rel) & at.bit) != 0;
    }
    // The word and bit of ptr's granule in its page's leaf.
    struct GranuleBit
    {
        size_t word;
        uint32_t bit;
    };
    static GranuleBit BitOf(const void* ptr)
    {
        const uintptr_t granule = (reinterpret_cast<uintptr_t>(ptr) >> 4) & 0x1FF;
        return { granule >> 5, uint32_t(1) << (granule & 31) };
    }
    static constexpr int kPageShift = 13;

    static constexpr int kAddressBits = 48;

    struct Leaf
    {
        std::atomic<uint32_t> words[16];
        // Set bits; kept only by a locked table, the only kind that releases leaves.
        std::atomic<uint32_t> count;
    };
    static constexpr size_t kLeafBytes = sizeof(Leaf);
    static constexpr size_t kLevel1Entries = 4096;  // address bits 47..36
    static constexpr size_t kLevel2Entries = 4096;  // bits 35..24
    static constexpr size_t kLevel3Entries = 2048;  // bits 23..13
    static constexpr size_t kLevel1Bytes = kLevel1Entries * sizeof(void*);
    static constexpr size_t kLevel2Bytes = kLevel2Entries * sizeof(void*);
    static constexpr size_t kLevel3Bytes = kLevel3Entries * sizeof(void*);

private:
    struct Level3 { std::atomic<Leaf*> leaves[kLevel3Entries]; };
    struct Level2 { std::atomic<Level3*> tables[kLevel2Entries]; };
    struct Level1 { std::atomic<Level2*> tables[kLevel1Entries]; };

    template<typename T>
    static T* GetOrCreate(std::atomic<T*>& slot, size_t bytes, size_t& tableBytes);
    // The leaf slot of ptr's granule, or null when a table above it is missing.
    LeafSlot* FindLeafSlot(const void* ptr, Index& index) const;

    std::atomic<Level1*> m_Root{ nullptr };
    bool m_Locked;
};
