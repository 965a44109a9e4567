#pragma once
// The template bodies of NerraDefaultAllocator, for instantiation over a low-level allocator.

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "Runtime/Allocator/AllocationHeader.h"
#include "Runtime/Allocator/NerraDefaultAllocator.h"

namespace DefaultAllocatorCache
{
    inline constexpr int kAlign = 16;
    // A 16-aligned raw block with a 16-byte alignment places its header 12 bytes in: the pointer
    // is raw + 16, the padding word (raw + 8) says 12, and the first word links cached blocks.
    inline constexpr size_t kPadding = 12;
    inline constexpr size_t kPointerOffset = kPadding + AllocationHeader::kHeaderBytes;
    // The padding word of a cached block from the low-level heap.
    inline constexpr uint32_t kCachedMark = 0xFFFFFFFFu;
    // The padding word of a block carved from a run: the flag and the block's offset in its run,
    // with kCachedFlag added while a thread holds it released.
    inline constexpr uint32_t kCarvedFlag = 0x80000000u;
    inline constexpr uint32_t kCachedFlag = 0x40000000u;
    inline constexpr uint32_t kOffsetMask = 0x3FFFFFFFu;
    // Carving writes a block's padding and header words as one 64-bit word, padding first.
    static_assert(std::endian::native == std::endian::little);
    static_assert(BlockRuns::kClassCount == ThreadBlockCache::kSpareClassCount);

    inline uint32_t* PaddingWord(const void* ptr)
    {
        return reinterpret_cast<uint32_t*>(const_cast<char*>(static_cast<const char*>(ptr)) - 2 * AllocationHeader::kHeaderBytes);
    }
    inline uint32_t Padding(const void* ptr) { return __atomic_load_n(PaddingWord(ptr), __ATOMIC_RELAXED); }
    inline void SetPadding(void* ptr, uint32_t padding) { __atomic_store_n(PaddingWord(ptr), padding, __ATOMIC_RELAXED); }
    inline bool IsCachedPadding(uint32_t padding) { return (padding & (kCarvedFlag | kCachedFlag)) == (kCarvedFlag | kCachedFlag); }
    inline bool IsCarvedPadding(uint32_t padding) { return (padding & kCarvedFlag) != 0 && padding != kCachedMark; }
    inline bool IsCached(const void* ptr)
    {
        return (AllocationHeader::Word(ptr) & 1u) != 0 && IsCachedPadding(Padding(ptr));
    }
    inline bool IsCarved(const void* ptr)
    {
        return (AllocationHeader::Word(ptr) & 1u) != 0 && IsCarvedPadding(Padding(ptr));
    }
    inline void MarkCached(void* ptr, uint32_t padding)
    {
        SetPadding(ptr, (padding & kCarvedFlag) != 0 ? padding | kCachedFlag : kCachedMark);
    }
    // Writes the header of a block taken from a thread's cache (live padding and size).
    inline void PlaceCached(void* raw, size_t size)
    {
        char* ptr = static_cast<char*>(raw) + kPointerOffset;
        const uint32_t cached = Padding(ptr);
        SetPadding(ptr, cached == kCachedMark ? uint32_t(kPadding) : cached & ~kCachedFlag);
        const uint32_t word = uint32_t(size << 1) | 1u;
        std::memcpy(ptr - AllocationHeader::kHeaderBytes, &word, sizeof(word));
    }
}

template<class LLAlloc>
NerraDefaultAllocator<LLAlloc>::NerraDefaultAllocator(const char* name, bool threadCaches)
    : BaseAllocator(name), m_Table(!threadCaches), m_ThreadCaches(threadCaches), m_Cache(this, &ReleaseCached)
{
}

template<class LLAlloc>
NerraDefaultAllocator<LLAlloc>::~NerraDefaultAllocator()
{
    m_Cache.Close();
}

template<class LLAlloc>
inline void NerraDefaultAllocator<LLAlloc>::Count(Node* node, ptrdiff_t sign, size_t size)
{
    if (!m_ThreadCaches)
    {
        if (sign > 0)
            RegisterAllocation(size, kAllocationOverheadBytes);
        else
            RegisterDeallocation(size, kAllocationOverheadBytes);
        AddReservedBytes(sign * ptrdiff_t(size + kAllocationOverheadBytes));
        return;
    }
    ThreadBlockCache::Statistics& statistics = node != nullptr ? node->statistics : m_Cache.Shared();
    statistics.Add(sign * ptrdiff_t(size), sign);
    if (sign > 0)
        m_Cache.NoteGrowth(statistics);
}

template<class LLAlloc>
inline PointerOwnershipTable::Leaf* NerraDefaultAllocator<LLAlloc>::LeafFor(Node& node, const void* ptr,
    size_t* tableBytes)
{
    const uintptr_t page = reinterpret_cast<uintptr_t>(ptr) >> PointerOwnershipTable::kPageShift;
    // Two ways per set, the latest page first. Runs of carved blocks start 64 KB (eight pages)
    // apart: a hash of the page spreads them over the sets.
    const int at = int((page * 0x9E3779B97F4A7C15ull) >> (64 - Node::kRememberedPageBits)) & ~1;
    if (node.leaves[at] != nullptr && node.pages[at] == page)
        return static_cast<PointerOwnershipTable::Leaf*>(node.leaves[at]);
    if (node.leaves[at + 1] != nullptr && node.pages[at + 1] == page)
    {
        std::swap(node.pages[at], node.pages[at + 1]);
        std::swap(node.leaves[at], node.leaves[at + 1]);
        return static_cast<PointerOwnershipTable::Leaf*>(node.leaves[at]);
    }
    PointerOwnershipTable::LeafSlot* slot = tableBytes != nullptr ? m_Table.Reserve(ptr, *tableBytes) : m_Table.FindSlot(ptr);
    PointerOwnershipTable::Leaf* leaf = slot != nullptr ? slot->load(std::memory_order_acquire) : nullptr;
    if (leaf != nullptr)
    {
        node.pages[at + 1] = node.pages[at];
        node.leaves[at + 1] = node.leaves[at];
        node.pages[at] = page;
        node.leaves[at] = leaf;
    }
    return leaf;
}

template<class LLAlloc>
inline bool NerraDefaultAllocator<LLAlloc>::HoldsBit(Node* node, const void* ptr)
{
    const PointerOwnershipTable::Leaf* leaf = node != nullptr ? LeafFor(*node, ptr, nullptr) : m_Table.FindLeaf(ptr);
    return leaf != nullptr && PointerOwnershipTable::TestBit(*leaf, ptr);
}

template<class LLAlloc>
size_t NerraDefaultAllocator<LLAlloc>::RawBytes(size_t raw) const
{
    if (!m_ThreadCaches || raw > ThreadBlockCache::kMaxCachedRawBytes)
        return raw;
    return ThreadBlockCache::Capacity(ThreadBlockCache::ClassOf(raw));
}

// The lock covers the ownership bit and plain statistics adds; tables are made before it is
// taken and an emptied leaf is freed after it is released. A thread's own statistics are
// counted after the lock.
template<class LLAlloc>
bool NerraDefaultAllocator<LLAlloc>::Register(void* ptr, size_t size, Node* node)
{
    size_t tableBytes = 0;
    if (node != nullptr)
    {
        // With thread caches the table marks atomically and keeps its leaves: a thread with its
        // own statistics takes the lock only to count tables it made, and marks in the leaf of a
        // page it used lately without walking the table.
        PointerOwnershipTable::Leaf* leaf = LeafFor(*node, ptr, &tableBytes);
        if (tableBytes != 0)
        {
            MutexAutoLock lock(m_Mutex);
            AddOverheadBytes(ptrdiff_t(tableBytes));
        }
        if (leaf == nullptr)
            return false;
        PointerOwnershipTable::MarkBit(*leaf, ptr);
        Count(node, 1, size);
        return true;
    }
    for (;;)
    {
        PointerOwnershipTable::LeafSlot* slot = m_Table.Reserve(ptr, tableBytes);
        MutexAutoLock lock(m_Mutex);
        if (tableBytes != 0)
            AddOverheadBytes(ptrdiff_t(tableBytes));
        tableBytes = 0;
        if (slot == nullptr)
            return false;
        // Another thread may have released the leaf in between: reserve it again.
        if (!m_Table.Mark(ptr, *slot))
            continue;
        if (node == nullptr)
            Count(nullptr, 1, size);
        break;
    }
    if (node != nullptr)
        Count(node, 1, size);
    return true;
}

template<class LLAlloc>
bool NerraDefaultAllocator<LLAlloc>::Unregister(void* ptr, Node* node)
{
    if (node != nullptr)
    {
        // The atomic clear answers whether the block was ours; no lock (see Register).
        PointerOwnershipTable::Leaf* leaf = LeafFor(*node, ptr, nullptr);
        if (leaf == nullptr || !PointerOwnershipTable::ClearBit(*leaf, ptr))
            return false;
        Count(node, -1, AllocationHeader::GetSize(ptr));
        return true;
    }
    // The tables above the leaves stay: the slot is looked up before the lock is taken.
    PointerOwnershipTable::LeafSlot* slot = m_Table.FindSlot(ptr);
    if (slot == nullptr)
        return false;
    PointerOwnershipTable::Leaf* released = nullptr;
    size_t size;
    {
        MutexAutoLock lock(m_Mutex);
        // With thread caches leaves stay, so the table is read without the lock.
        if (!m_Table.Clear(ptr, m_ThreadCaches ? nullptr : &released, slot))
            return false;
        size = AllocationHeader::GetSize(ptr);
        if (released != nullptr)
            AddOverheadBytes(-ptrdiff_t(PointerOwnershipTable::kLeafBytes));
        if (node == nullptr)
            Count(nullptr, -1, size);
    }
    if (node != nullptr)
        Count(node, -1, size);
    if (released != nullptr)
        PointerOwnershipTable::FreeLeaf(released);
    return true;
}

template<class LLAlloc>
void NerraDefaultAllocator<LLAlloc>::ReleaseCached(void* allocator, void* const* raws, size_t count)
{
    auto* self = static_cast<NerraDefaultAllocator*>(allocator);
    {
        MutexAutoLock lock(self->m_Mutex);
        for (size_t i = 0; i < count; ++i)
            self->m_Table.Clear(static_cast<char*>(raws[i]) + DefaultAllocatorCache::kPointerOffset);
    }
    // Carved blocks go back to their runs together, the others to the low-level heap.
    void* carved[64];
    size_t carvedCount = 0;
    for (size_t i = 0; i < count; ++i)
    {
        if (!DefaultAllocatorCache::IsCarvedPadding(
                DefaultAllocatorCache::Padding(static_cast<char*>(raws[i]) + DefaultAllocatorCache::kPointerOffset)))
        {
            LLAlloc::Free(raws[i]);
            continue;
        }
        carved[carvedCount++] = raws[i];
        if (carvedCount == sizeof(carved) / sizeof(carved[0]))
        {
            self->ReturnToRuns(carved, carvedCount);
            carvedCount = 0;
        }
    }
    if (carvedCount != 0)
        self->ReturnToRuns(carved, carvedCount);
}

template<class LLAlloc>
void* NerraDefaultAllocator<LLAlloc>::AllocateCarved(size_t size, Node& node, int sizeClass)
{
    using namespace DefaultAllocatorCache;
    const size_t blockBytes = BlockRuns::BlockBytes(sizeClass);
    // The caller's block, and more set aside for the thread (none are when this runs).
    void* blocks[ThreadBlockCache::kMaxSpareBlocks];
    const size_t room = std::max<size_t>(1, std::min(ThreadBlockCache::kMaxSpareBlocks, ThreadBlockCache::kSpareBytes / blockBytes));
    size_t taken;
    BlockRuns::Run* run;
    {
        MutexAutoLock lock(m_RunMutexes[sizeClass]);
        run = m_Runs.Available(sizeClass);
        if (run == nullptr)
        {
            void* memory = LLAlloc::Malloc(BlockRuns::kRunBytes);
            if (memory == nullptr)
                return nullptr;
            run = m_Runs.Start(memory, sizeClass);
            ASAN_POISON_MEMORY_REGION(static_cast<char*>(memory) + BlockRuns::kHeaderBytes,
                BlockRuns::kRunBytes - BlockRuns::kHeaderBytes);
        }
        taken = m_Runs.Take(run, blocks, room);
    }
    // Each block's padding and header words are written at once: the padding (carved, with its
    // offset) in the low half, the header in the high half. The blocks after the caller's are set
    // aside, marked as the thread's cached blocks are, and linked in carving order.
    size_t tableBytes = 0;
    size_t marked = 0;
    for (; marked < taken; ++marked)
    {
        char* raw = static_cast<char*>(blocks[marked]);
        char* ptr = raw + kPointerOffset;
        PointerOwnershipTable::Leaf* leaf = LeafFor(node, ptr, &tableBytes);
        if (leaf == nullptr)
            break;
        ASAN_UNPOISON_MEMORY_REGION(raw, kPointerOffset);
        const uint64_t padding = kCarvedFlag | uint32_t(BlockRuns::OffsetIn(run, raw));
        uint64_t words;
        if (marked == 0)
        {
            ASAN_UNPOISON_MEMORY_REGION(ptr, size);
            words = padding | (uint64_t(uint32_t(size << 1) | 1u) << 32);
        }
        else
        {
            words = padding | kCachedFlag | (uint64_t(1) << 32);
            *reinterpret_cast<void**>(blocks[marked - 1]) = raw;
        }
        std::memcpy(raw + kPointerOffset - 2 * AllocationHeader::kHeaderBytes, &words, sizeof(words));
        PointerOwnershipTable::MarkBit(*leaf, ptr);
    }
    if (marked > 1)
        ThreadBlockCache::PushSpares(node, sizeClass, blocks[1], blocks[marked - 1], marked - 1);
    if (tableBytes != 0)
    {
        MutexAutoLock lock(m_Mutex);
        AddOverheadBytes(ptrdiff_t(tableBytes));
    }
    if (marked < taken)
    {
        // No table for a block: it and the ones after it go back unused.
        MutexAutoLock lock(m_RunMutexes[sizeClass]);
        for (size_t i = marked; i < taken; ++i)
            if (BlockRuns::Run* empty = m_Runs.Give(blocks[i], BlockRuns::OffsetIn(run, blocks[i])))
                FreeRun(empty);
        if (marked == 0)
            return nullptr;
    }
    Count(&node, 1, size);
    return static_cast<char*>(blocks[0]) + kPointerOffset;
}

template<class LLAlloc>
void NerraDefaultAllocator<LLAlloc>::ReturnToRuns(void* const* raws, size_t count)
{
    using namespace DefaultAllocatorCache;
    size_t offsets[64];
    int classes[64];
    for (size_t i = 0; i < count; ++i)
    {
        char* raw = static_cast<char*>(raws[i]);
        offsets[i] = Padding(raw + kPointerOffset) & kOffsetMask;
        // A run keeps its class while any of its blocks is out.
        classes[i] = reinterpret_cast<const BlockRuns::Run*>(raw - offsets[i])->sizeClass;
    }
    BlockRuns::Run* empty[64];
    size_t emptyCount = 0;
    for (size_t i = 0; i < count;)
    {
        // Blocks of one class in a row go back under one taking of its lock.
        const int sizeClass = classes[i];
        MutexAutoLock lock(m_RunMutexes[sizeClass]);
        for (; i < count && classes[i] == sizeClass; ++i)
        {
            BlockRuns::Run* run = m_Runs.Give(raws[i], offsets[i]);
            // The first word links the run's released blocks; the rest is poisoned till carved again.
            ASAN_POISON_MEMORY_REGION(static_cast<char*>(raws[i]) + sizeof(void*),
                BlockRuns::BlockBytes(sizeClass) - sizeof(void*));
            if (run != nullptr)
                empty[emptyCount++] = run;
        }
    }
    for (size_t i = 0; i < emptyCount; ++i)
        FreeRun(empty[i]);
}

template<class LLAlloc>
bool NerraDefaultAllocator<LLAlloc>::ReleaseCarved(void* ptr, Node& node, int sizeClass)
{
    using namespace DefaultAllocatorCache;
    if (!Unregister(ptr, &node))
        return false;
    // Half of the class's cached blocks go back with it, under one lock.
    void* raws[ThreadBlockCache::kSmallClassBlocks / 2 + 1];
    size_t count = 0;
    raws[count++] = static_cast<char*>(ptr) - kPointerOffset;
    while (count < sizeof(raws) / sizeof(raws[0]))
    {
        void* raw = ThreadBlockCache::Pop(node, sizeClass);
        if (raw == nullptr)
            break;
        char* cached = static_cast<char*>(raw) + kPointerOffset;
        if (PointerOwnershipTable::Leaf* leaf = LeafFor(node, cached, nullptr))
            PointerOwnershipTable::ClearBit(*leaf, cached);
        if (IsCarvedPadding(Padding(cached)))
            raws[count++] = raw;
        else
            LLAlloc::Free(raw);
    }
    ReturnToRuns(raws, count);
    return true;
}

template<class LLAlloc>
void NerraDefaultAllocator<LLAlloc>::FreeRun(BlockRuns::Run* run)
{
    ASAN_UNPOISON_MEMORY_REGION(run, BlockRuns::kRunBytes);
    LLAlloc::Free(run);
}

// Always inlined into the manager's routing: the common case is a pop from the thread's cache.
template<class LLAlloc>
[[gnu::always_inline]] inline void* NerraDefaultAllocator<LLAlloc>::Allocate(size_t size, int align)
{
    if (size > kMaximumHeapBlockSize)
        return nullptr;
    const size_t rawBytes = AllocationHeader::RawSize(size, align);
    Node* node = m_ThreadCaches ? m_Cache.ThisThread() : nullptr;
    if (node != nullptr && align == DefaultAllocatorCache::kAlign && rawBytes <= ThreadBlockCache::kMaxCachedRawBytes)
    {
        const int sizeClass = ThreadBlockCache::ClassOf(rawBytes);
        void* raw = ThreadBlockCache::Pop(*node, sizeClass);
        if (raw == nullptr && sizeClass < BlockRuns::kClassCount)
        {
            raw = ThreadBlockCache::PopSpare(*node, sizeClass);
            if (raw == nullptr)
                return AllocateCarved(size, *node, sizeClass);
        }
        if (raw != nullptr)
        {
            ASAN_UNPOISON_MEMORY_REGION(static_cast<char*>(raw) + DefaultAllocatorCache::kPointerOffset, size);
            DefaultAllocatorCache::PlaceCached(raw, size);
            Count(node, 1, size);
            return static_cast<char*>(raw) + DefaultAllocatorCache::kPointerOffset;
        }
    }
    return AllocateFromHeap(size, align, node, rawBytes);
}

template<class LLAlloc>
void* NerraDefaultAllocator<LLAlloc>::AllocateFromHeap(size_t size, int align, Node* node, size_t rawBytes)
{
    void* raw = LLAlloc::Malloc(RawBytes(rawBytes));
    if (raw == nullptr)
        return nullptr;
    void* ptr = AllocationHeader::Place(raw, size, align);
    if (!Register(ptr, size, node))
    {
        LLAlloc::Free(raw);
        return nullptr;
    }
    return ptr;
}

template<class LLAlloc>
void NerraDefaultAllocator<LLAlloc>::Deallocate(void* ptr)
{
    TryDeallocate(ptr);
}

template<class LLAlloc>
inline bool NerraDefaultAllocator<LLAlloc>::TryDeallocate(void* ptr)
{
    if (!m_ThreadCaches || ptr == nullptr)
        return ReleaseToHeap(ptr, nullptr);
    // Leaves stay, so the bit is read without the lock; the lock re-reads it on the heap way.
    Node* node = m_Cache.ThisThread();
    if (!HoldsBit(node, ptr))
        return false;
    const uint32_t word = AllocationHeader::Word(ptr);
    if ((word & 1u) != 0)
    {
        const uint32_t padding = DefaultAllocatorCache::Padding(ptr);
        if (DefaultAllocatorCache::IsCachedPadding(padding))
            return false;
        const size_t size = word >> 1;
        const size_t rawBytes = AllocationHeader::RawSize(size, DefaultAllocatorCache::kAlign);
        if (node != nullptr && (padding == DefaultAllocatorCache::kPadding || (padding & DefaultAllocatorCache::kCarvedFlag) != 0) &&
            rawBytes <= ThreadBlockCache::kMaxCachedRawBytes &&
            ThreadBlockCache::Push(*node, ThreadBlockCache::ClassOf(rawBytes),
                static_cast<char*>(ptr) - DefaultAllocatorCache::kPointerOffset))
        {
            DefaultAllocatorCache::MarkCached(ptr, padding);
            Count(node, -1, size);
            // A use after the release is still caught where the address sanitizer runs.
            ASAN_POISON_MEMORY_REGION(ptr, size);
            return true;
        }
        if (node != nullptr && DefaultAllocatorCache::IsCarvedPadding(padding))
            return ReleaseCarved(ptr, *node, ThreadBlockCache::ClassOf(rawBytes));
    }
    return ReleaseToHeap(ptr, node);
}

template<class LLAlloc>
bool NerraDefaultAllocator<LLAlloc>::ReleaseToHeap(void* ptr, Node* node)
{
    if (ptr == nullptr || !Unregister(ptr, node))
        return false;
    if (m_ThreadCaches && DefaultAllocatorCache::IsCarved(ptr))
    {
        void* raw = static_cast<char*>(ptr) - DefaultAllocatorCache::kPointerOffset;
        ReturnToRuns(&raw, 1);
    }
    else
        LLAlloc::Free(AllocationHeader::GetRaw(ptr));
    return true;
}

template<class LLAlloc>
void* NerraDefaultAllocator<LLAlloc>::Reallocate(void* ptr, size_t size, int align)
{
    if (ptr == nullptr)
        return Allocate(size, align);
    if (size > kMaximumHeapBlockSize)
        return nullptr;
    Node* node = m_ThreadCaches ? m_Cache.ThisThread() : nullptr;
    const size_t oldSize = AllocationHeader::GetSize(ptr);
    if (m_ThreadCaches && DefaultAllocatorCache::IsCarved(ptr))
    {
        // A carved block keeps its place while the size stays in its class; it moves otherwise.
        const int sizeClass = ThreadBlockCache::ClassOf(AllocationHeader::RawSize(oldSize, DefaultAllocatorCache::kAlign));
        if (node != nullptr && align == DefaultAllocatorCache::kAlign &&
            ThreadBlockCache::ClassOf(AllocationHeader::RawSize(size, align)) == sizeClass)
        {
            if (size > oldSize)
                ASAN_UNPOISON_MEMORY_REGION(static_cast<char*>(ptr) + oldSize, size - oldSize);
            else
                ASAN_POISON_MEMORY_REGION(static_cast<char*>(ptr) + size, oldSize - size);
            const uint32_t word = uint32_t(size << 1) | 1u;
            std::memcpy(static_cast<char*>(ptr) - AllocationHeader::kHeaderBytes, &word, sizeof(word));
            Count(node, -1, oldSize);
            Count(node, 1, size);
            return ptr;
        }
        void* moved = Allocate(size, align);
        if (moved == nullptr)
            return nullptr;
        std::memcpy(moved, ptr, std::min(oldSize, size));
        Deallocate(ptr);
        return moved;
    }
    const size_t oldPadding = AllocationHeader::GetPadding(ptr);
    if (oldPadding + AllocationHeader::kHeaderBytes + std::min(oldSize, size) > AllocationHeader::RawSize(size, align))
    {
        // A larger old padding would not fit the new raw block: move the contents instead.
        void* moved = Allocate(size, align);
        if (moved == nullptr)
            return nullptr;
        std::memcpy(moved, ptr, std::min(oldSize, size));
        Deallocate(ptr);
        return moved;
    }
    Unregister(ptr, node);
    char* raw = static_cast<char*>(LLAlloc::Realloc(AllocationHeader::GetRaw(ptr), RawBytes(AllocationHeader::RawSize(size, align))));
    if (raw == nullptr)
    {
        Register(ptr, oldSize, node);
        return nullptr;
    }
    const size_t padding = AllocationHeader::PaddingFor(raw, align);
    if (padding != oldPadding)
        std::memmove(raw + padding + AllocationHeader::kHeaderBytes, raw + oldPadding + AllocationHeader::kHeaderBytes,
            std::min(oldSize, size));
    AllocationHeader::WriteHeader(raw, padding, size);
    void* result = raw + padding + AllocationHeader::kHeaderBytes;
    if (!Register(result, size, node))
    {
        LLAlloc::Free(raw);
        return nullptr;
    }
    return result;
}

template<class LLAlloc>
bool NerraDefaultAllocator<LLAlloc>::Contains(const void* ptr)
{
    MutexAutoLock lock(m_Mutex);
    return m_Table.Test(ptr) && !(m_ThreadCaches && DefaultAllocatorCache::IsCached(ptr));
}

template<class LLAlloc>
size_t NerraDefaultAllocator<LLAlloc>::GetBlockSize(const void* ptr) const
{
    return AllocationHeader::GetSize(ptr);
}

// With thread caches the threads' used bytes and block counts are summed; the reserved and
// bookkeeping bytes follow from them as they do per block.
template<class LLAlloc>
size_t NerraDefaultAllocator<LLAlloc>::GetUsedBytes() const
{
    return m_ThreadCaches ? m_Cache.Sum().used : BaseAllocator::GetUsedBytes();
}

template<class LLAlloc>
size_t NerraDefaultAllocator<LLAlloc>::GetReservedBytes() const
{
    if (!m_ThreadCaches)
        return BaseAllocator::GetReservedBytes();
    const ThreadBlockCache::Totals totals = m_Cache.Sum();
    return totals.used + totals.count * kAllocationOverheadBytes;
}

template<class LLAlloc>
size_t NerraDefaultAllocator<LLAlloc>::GetPeakUsedBytes() const
{
    return m_ThreadCaches ? m_Cache.Sum().peak : BaseAllocator::GetPeakUsedBytes();
}

template<class LLAlloc>
size_t NerraDefaultAllocator<LLAlloc>::GetOverheadBytes() const
{
    // The table bytes are kept by the base under the lock.
    const size_t tables = BaseAllocator::GetOverheadBytes();
    return m_ThreadCaches ? tables + m_Cache.Sum().count * kAllocationOverheadBytes : tables;
}

template<class LLAlloc>
size_t NerraDefaultAllocator<LLAlloc>::GetAllocationCount() const
{
    return m_ThreadCaches ? m_Cache.Sum().count : BaseAllocator::GetAllocationCount();
}

template<class LLAlloc>
void NerraDefaultAllocator<LLAlloc>::DetachThread()
{
    if (m_ThreadCaches)
        m_Cache.FlushThisThread();
}
