#pragma once
// Fakes for the allocator tests: a low-level heap that fails on demand, an allocator that
// records what it is asked and fails for requests from a size on, and one that keeps its peak.

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"

namespace AllocatorTest
{
    struct FailingLowLevel
    {
        static inline bool fail = false;
        static void* Malloc(size_t size) { return fail ? nullptr : LowLevelAllocator::Malloc(size); }
        static void* Realloc(void* ptr, size_t size) { return fail ? nullptr : LowLevelAllocator::Realloc(ptr, size); }
        static void Free(void* ptr) { LowLevelAllocator::Free(ptr); }
    };

    // The low-level heap, counting the blocks it holds.
    struct CountingLowLevel
    {
        static inline std::atomic<long> live{ 0 };
        static void* Malloc(size_t size)
        {
            void* ptr = LowLevelAllocator::Malloc(size);
            if (ptr != nullptr)
                ++live;
            return ptr;
        }
        static void* Realloc(void* ptr, size_t size) { return LowLevelAllocator::Realloc(ptr, size); }
        static void Free(void* ptr)
        {
            if (ptr != nullptr)
                --live;
            LowLevelAllocator::Free(ptr);
        }
    };

    struct LowLevelFailure
    {
        LowLevelFailure() { FailingLowLevel::fail = true; }
        ~LowLevelFailure() { FailingLowLevel::fail = false; }
    };

    // Passes everything to another allocator, records the requests and answers null to
    // requests of failFrom bytes or more.
    class RecordingAllocator : public BaseAllocator
    {
    public:
        RecordingAllocator(BaseAllocator* target, size_t failFrom) : BaseAllocator("RECORDING"), m_Target(target), m_FailFrom(failFrom) {}

        void* Allocate(size_t size, int align) override
        {
            Record(size, align);
            return size >= m_FailFrom ? nullptr : m_Target->Allocate(size, align);
        }
        void* Reallocate(void* ptr, size_t size, int align) override
        {
            Record(size, align);
            return size >= m_FailFrom ? nullptr : m_Target->Reallocate(ptr, size, align);
        }
        void Deallocate(void* ptr) override { m_Target->Deallocate(ptr); }
        bool Contains(const void* ptr) override { return m_Target->Contains(ptr); }
        size_t GetBlockSize(const void* ptr) const override { return m_Target->GetBlockSize(ptr); }

        // The requests so far (without allocating).
        size_t Requests() const { return m_Count.load(); }
        std::vector<int> Alignments() const
        {
            const size_t count = std::min<size_t>(m_Count.load(), kMaxRecords);
            return std::vector<int>(m_Alignments, m_Alignments + count);
        }

    private:
        // Records without allocating: the recorder may serve operator new itself.
        void Record(size_t, int align)
        {
            const size_t at = m_Count.fetch_add(1);
            if (at < kMaxRecords)
                m_Alignments[at] = align;
        }

        static constexpr size_t kMaxRecords = 256;
        BaseAllocator* m_Target;
        size_t m_FailFrom;
        std::atomic<size_t> m_Count{ 0 };
        int m_Alignments[kMaxRecords] = {};
    };

    // Routes labels of the process's manager to an allocator for the scope, then back.
    // Passes every block to another allocator and keeps the most bytes held at once (blocks freed that it did
    // not count lower the count); answers null to a request that would hold more than `limit` bytes.
    class PeakAllocator : public BaseAllocator
    {
    public:
        explicit PeakAllocator(BaseAllocator* target, size_t limit = SIZE_MAX)
            : BaseAllocator("PEAK"), m_Target(target), m_Limit(limit)
        {
        }
        void* Allocate(size_t size, int align) override
        {
            return Fits(size, 0) ? Counted(m_Target->Allocate(size, align), 0) : nullptr;
        }
        void* Reallocate(void* ptr, size_t size, int align) override
        {
            const size_t old = ptr != nullptr ? m_Target->GetBlockSize(ptr) : 0;
            if (!Fits(size, old))
                return nullptr;
            void* grown = m_Target->Reallocate(ptr, size, align);
            return grown != nullptr ? Counted(grown, old) : nullptr;
        }
        void Deallocate(void* ptr) override
        {
            if (ptr != nullptr)
                m_Live -= int64_t(m_Target->GetBlockSize(ptr));
            m_Target->Deallocate(ptr);
        }
        bool Contains(const void* ptr) override { return m_Target->Contains(ptr); }
        size_t GetBlockSize(const void* ptr) const override { return m_Target->GetBlockSize(ptr); }
        size_t Peak() const { return m_Peak.load(); }

    private:
        bool Fits(size_t size, size_t old) const
        {
            const int64_t after = m_Live.load() - int64_t(old) + int64_t(size);
            return after <= 0 || size_t(after) <= m_Limit;
        }
        void* Counted(void* block, size_t old)
        {
            if (block == nullptr)
                return nullptr;
            const int64_t now = (m_Live += int64_t(m_Target->GetBlockSize(block)) - int64_t(old));
            const size_t live = now > 0 ? size_t(now) : 0;
            size_t seen = m_Peak.load();
            while (live > seen && !m_Peak.compare_exchange_weak(seen, live))
            {
            }
            return block;
        }
        BaseAllocator* m_Target;
        size_t m_Limit;
        std::atomic<int64_t> m_Live{ 0 };
        std::atomic<size_t> m_Peak{ 0 };
    };

    class LabelRoute
    {
    public:
        LabelRoute(std::initializer_list<MemoryLabel> labels, BaseAllocator* allocator)
        {
            MemoryManager& manager = GetMemoryManager();
            for (MemoryLabel label : labels)
            {
                m_Saved.push_back({ label, manager.GetAllocator(label) });
                manager.SetAllocator(label, allocator);
            }
        }
        ~LabelRoute()
        {
            for (auto it = m_Saved.rbegin(); it != m_Saved.rend(); ++it)
                GetMemoryManager().SetAllocator(it->first, it->second);
        }

    private:
        std::vector<std::pair<MemoryLabel, BaseAllocator*>> m_Saved;
    };

    inline BaseAllocator* Named(const char* name)
    {
        MemoryManager& manager = GetMemoryManager();
        for (int i = 0; i < manager.GetAllocatorCount(); ++i)
            if (std::string(manager.GetAllocatorAt(i)->GetName()) == name)
                return manager.GetAllocatorAt(i);
        return nullptr;
    }
}
