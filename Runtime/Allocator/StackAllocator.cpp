#include "Runtime/Allocator/StackAllocator.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Allocator/PointerOwnershipTable.h"
#include "Runtime/Core/LogSink.h"

namespace
{
    uintptr_t AlignUp(uintptr_t value, size_t align) { return (value + align - 1) & ~uintptr_t(align - 1); }
    char* AlignUp(char* p, size_t align) { return reinterpret_cast<char*>(AlignUp(reinterpret_cast<uintptr_t>(p), align)); }

    // Overflow blocks of every stack, so that a block handed to another thread finds its owner and
    // a release below the top needs no walk down the chain: one ownership bit per live overflow
    // allocation, whose heap block starts with its record.
    struct OverflowRecord
    {
        StackAllocator* owner;
        void* allocation;
    };

    PointerOwnershipTable& OverflowTable()
    {
        // Never destroyed: stacks may overflow during static destruction.
        alignas(PointerOwnershipTable) static unsigned char storage[sizeof(PointerOwnershipTable)];
        static PointerOwnershipTable* table = new (storage) PointerOwnershipTable();
        return *table;
    }

    // Set once a table could not be had: overflow blocks are then also searched down the chain.
    std::atomic<bool> s_OverflowTableIncomplete{ false };

    void Register(OverflowRecord* record)
    {
        size_t tableBytes = 0;
        if (!OverflowTable().Set(record->allocation, tableBytes))
            s_OverflowTableIncomplete.store(true, std::memory_order_relaxed);
    }

    void Unregister(OverflowRecord* record)
    {
        OverflowTable().Clear(record->allocation);
    }

    size_t PrefixBytes(int align) { return AlignUp(sizeof(OverflowRecord), size_t(align)); }

    // Bytes a block of size takes with its header, padded to align, with room left for an overflow
    // block's record; false when that cannot be counted or the size word cannot hold the size.
    bool TotalBytes(size_t size, int align, size_t& total)
    {
        const size_t header = AlignUp(StackAllocator::kHeaderBytes, size_t(align));
        if (size > (SIZE_MAX >> 1) || size > SIZE_MAX - header - size_t(align) - PrefixBytes(align))
            return false;
        total = AlignUp(size + header, size_t(align));
        return true;
    }
}

StackAllocator::PendingRelease StackAllocator::s_Retired = { nullptr, nullptr };

StackAllocator::StackAllocator(size_t capacity, const char* name)
    : BaseAllocator(name), m_Block(static_cast<char*>(LowLevelAllocator::Malloc(capacity))),
      m_Capacity(m_Block != nullptr ? capacity : 0), m_Free(m_Block)
{
}

StackAllocator::~StackAllocator()
{
    ReleasePendingFromOtherThreads();
    while (m_Top != nullptr)
        Pop();
    LowLevelAllocator::Free(m_Block);
}

size_t StackAllocator::GetUsedBytesWithOverhead() const
{
    return GetUsedBytes() + m_AllocationCount.load(std::memory_order_relaxed) * kHeaderBytes;
}

size_t StackAllocator::GetBlockSize(const void* ptr) const
{
    return SizeOf(static_cast<const char*>(ptr));
}

StackAllocator* StackAllocator::FindOverflowOwner(const void* ptr)
{
    if (!OverflowTable().Test(ptr))
        return nullptr;
    // A live overflow allocation: its start word leads to the record of its heap block.
    return reinterpret_cast<OverflowRecord*>(Start(const_cast<char*>(static_cast<const char*>(ptr))))->owner;
}

void* StackAllocator::AllocateOverflow(size_t total, int align, size_t& prefix)
{
    prefix = PrefixBytes(align);
    return AllocateMemoryWithOptions(prefix + total, align, kMemTempOverflow, kAllocateOptionNone, "", 61);
}

void* StackAllocator::Allocate(size_t size, int align)
{
    align = HeaderAlignment(align);
    ReleasePendingFromOtherThreads();
    char* p = AlignUp(m_Free, size_t(align));
    const size_t header = AlignUp(kHeaderBytes, size_t(align));
    size_t total = 0;
    if (!TotalBytes(size, align, total))
        return nullptr;
    char* blockEnd = m_Block + m_Capacity;
    char* memory = p;
    OverflowRecord* record = nullptr;
    if (!(p >= m_Block && p < blockEnd && total < size_t(blockEnd - p)))
    {
        size_t prefix = 0;
        memory = static_cast<char*>(AllocateOverflow(total, align, prefix));
        if (memory == nullptr)
            return nullptr;
        record = reinterpret_cast<OverflowRecord*>(memory);
        p = memory + prefix;
    }
    char* result = p + header;
    Push(result, size, memory);
    if (record != nullptr)
    {
        record->owner = this;
        record->allocation = result;
        Register(record);
    }
    return result;
}

void StackAllocator::Pop()
{
    char* top = m_Top;
    SetTop(Link(top));
    m_UsedBytes.store(m_UsedBytes.load(std::memory_order_relaxed) - SizeOf(top), std::memory_order_relaxed);
    m_AllocationCount.store(m_AllocationCount.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    if (!InBlock(top))
        FreeOverflow(top);
}

void StackAllocator::FreeOverflow(char* ptr)
{
    char* memory = Start(ptr);
    Unregister(reinterpret_cast<OverflowRecord*>(memory));
    FreeMemory(memory, kMemTempOverflow);
}

void StackAllocator::Release(char* ptr)
{
    if (ptr != m_Top)
    {
        SizeWord(ptr) |= kReleasedBit;
        return;
    }
    Pop();
    PopReleased();
}

void StackAllocator::PopReleased()
{
    while (m_Top != nullptr && IsReleased(m_Top))
        Pop();
}

void StackAllocator::Deallocate(void* ptr)
{
    ReleasePendingFromOtherThreads();
    if (ptr != nullptr)
        Release(static_cast<char*>(ptr));
}

void* StackAllocator::Reallocate(void* ptr, size_t size, int align)
{
    if (ptr == nullptr)
        return Allocate(size, align);
    ReleasePendingFromOtherThreads();
    char* block = static_cast<char*>(ptr);
    const size_t oldSize = SizeOf(block);
    const bool aligned = (reinterpret_cast<uintptr_t>(block) & uintptr_t(align - 1)) == 0;
    // Moving leaves the old block untouched when no new one can be had.
    auto move = [&]() -> void* {
        void* moved = Allocate(size, align);
        if (moved == nullptr)
            return nullptr;
        std::memcpy(moved, block, std::min(oldSize, size));
        Release(block);
        return moved;
    };
    if (InBlock(block))
    {
        // Shrinks in place, and the top grows in place while the block has room.
        const bool fits = oldSize >= size || (block == m_Top && size < size_t(m_Block + m_Capacity - block));
        if (aligned && fits)
        {
            SizeWord(block) = (uint64_t(size) << 1) | (SizeWord(block) & kReleasedBit);
            m_UsedBytes.store(m_UsedBytes.load(std::memory_order_relaxed) + size - oldSize, std::memory_order_relaxed);
            if (block == m_Top)
                SetTop(block);
            return block;
        }
        return move();
    }

    // An overflow block: reallocate its heap block when the layout stays the same.
    char* memory = Start(block);
    const size_t offset = size_t(block - memory);
    if (!aligned || offset != PrefixBytes(align) + AlignUp(kHeaderBytes, size_t(align)))
        return move();
    size_t total = 0;
    if (!TotalBytes(size, align, total))
        return nullptr;
    OverflowRecord* record = reinterpret_cast<OverflowRecord*>(memory);
    Unregister(record);
    char* newMemory = static_cast<char*>(ReallocateMemory(memory, PrefixBytes(align) + total, align, kMemTempOverflow,
        kAllocateOptionNone, "", 102));
    if (newMemory == nullptr)
    {
        Register(record);
        return nullptr;
    }
    char* result = newMemory + offset;
    SizeWord(result) = (uint64_t(size) << 1) | (SizeWord(result) & kReleasedBit);
    Start(result) = newMemory;
    record = reinterpret_cast<OverflowRecord*>(newMemory);
    record->allocation = result;
    Register(record);
    m_UsedBytes.store(m_UsedBytes.load(std::memory_order_relaxed) + size - oldSize, std::memory_order_relaxed);
    if (block == m_Top)
    {
        SetTop(result);
        return result;
    }
    for (char* a = m_Top; a != nullptr && !InBlock(a); a = Link(a))
    {
        if (Link(a) == block)
        {
            Link(a) = result;
            return result;
        }
    }
    ReportToLogSink("Allocation no found in temp allocation list", 0, "", 182, 0x8011);
    return result;
}

bool StackAllocator::Contains(const void* ptr)
{
    if (ptr == nullptr || m_Top == nullptr)
        return false;
    if (ptr == m_Top || InBlock(ptr))
        return true;
    if (FindOverflowOwner(ptr) == this)
        return true;
    if (!s_OverflowTableIncomplete.load(std::memory_order_relaxed))
        return false;
    for (char* a = m_Top; a != nullptr && !InBlock(a); a = Link(a))
        if (a == ptr)
            return true;
    return false;
}

void StackAllocator::ReleaseFromOtherThread(void* ptr)
{
    // Retire runs under the same mutex as this, and nothing takes the marker away.
    if (m_Pending.load(std::memory_order_relaxed) == &s_Retired)
        return;
    PendingRelease* node = static_cast<PendingRelease*>(LowLevelAllocator::Malloc(sizeof(PendingRelease)));
    if (node == nullptr)
        return;  // the block stays held until the stack goes
    node->ptr = ptr;
    node->next = m_Pending.load(std::memory_order_relaxed);
    while (!m_Pending.compare_exchange_weak(node->next, node, std::memory_order_release, std::memory_order_relaxed))
    {
    }
}

void StackAllocator::ReleasePendingFromOtherThreads()
{
    PendingRelease* node = m_Pending.load(std::memory_order_relaxed);
    // The list is taken only while it is not the retired marker, which stays.
    do
    {
        if (node == nullptr || node == &s_Retired)
            return;
    } while (!m_Pending.compare_exchange_weak(node, nullptr, std::memory_order_acquire, std::memory_order_relaxed));
    while (node != nullptr)
    {
        PendingRelease* next = node->next;
        Release(static_cast<char*>(node->ptr));
        LowLevelAllocator::Free(node);
        node = next;
    }
}

void StackAllocator::Retire()
{
    // The owner may be running: the blocks of a list taken here stay held, only its nodes go.
    PendingRelease* node = m_Pending.exchange(&s_Retired, std::memory_order_acq_rel);
    while (node != nullptr)
    {
        PendingRelease* next = node->next;
        LowLevelAllocator::Free(node);
        node = next;
    }
}
