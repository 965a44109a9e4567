#pragma once
// One bit per 16-byte granule of the 48-bit user address space: which block starts an allocator
// handed out. Three table levels and a leaf of 512 bits per 8 KB page; a lookup is three loads
// and one bit test. Tables are made zeroed on demand from the C heap.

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

    // Marks ptr's granule. Answers false (nothing marked) for an address beyond 48 bits or when a
    // table cannot be had. tableBytes grows by the size of the tables made for it.
    bool Set(const void* ptr, size_t& tableBytes);
    // Clears ptr's granule. With releaseEmptyLeaf the caller excludes every other access to the
    // table: a leaf left empty is then released and its size added to releasedBytes.
    void Clear(const void* ptr, bool releaseEmptyLeaf, size_t& releasedBytes);
    bool Test(const void* ptr) const;

    static constexpr int kAddressBits = 48;

    struct Leaf
    {
        std::atomic<uint32_t> words[16];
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

    std::atomic<Level1*> m_Root{ nullptr };
    bool m_Locked;
};
