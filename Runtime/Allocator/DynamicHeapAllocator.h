#pragma once
// A heap over TLSF pools taken from the low-level heap; requests too big for a pool become large
// allocations of their own. Pools are made on demand and released when their last block goes.

#include "External/tlsf/tlsf.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Threads/Mutex.h"

template<class LLAlloc>
class DynamicHeapAllocator : public BaseAllocator
{
public:
    DynamicHeapAllocator(size_t poolSize, size_t smallPoolThreshold, bool useLocking, const char* name);
    ~DynamicHeapAllocator() override;

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* ptr, size_t size, int align) override;
    void Deallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    bool VerifyIntegrity() override;
    void CountFreeBlocksBySize(int* counts, int n) override;
    void CountUsedBlocksBySize(int* counts, int n) override;
    size_t GetBlockSize(const void* ptr) const override;
    void* GetBlockHeader(void* ptr) override { return ptr; }

    // The size a request of size bytes with align is rounded to before it reaches a pool.
    static size_t RoundedRequestSize(size_t size, int align);
    int GetPoolCount() const;
    int GetLargeAllocationCount() const;

private:
    struct PoolList;
    struct Pool
    {
        Pool* previous;
        Pool* next;
        PoolList* list;
        tlsf_t tlsf;
        void* memory;
        size_t size;
        int allocationCount;
    };
    struct LargeAllocation
    {
        LargeAllocation* next;
        void* raw;
        void* returned;
        size_t size;
    };
    // A circular list, most recently successful pool first.
    struct PoolList
    {
        Pool* first = nullptr;
    };

    void* AllocateRaw(size_t request, size_t size, Pool*& pool);
    void* AllocateLarge(size_t request);
    Pool* CreatePool(PoolList& list, size_t request);
    void DestroyPool(PoolList& list, Pool* pool);
    Pool* FindPool(const void* raw) const;
    PoolList& ListFor(size_t request) { return request < m_SmallPoolThreshold ? m_SmallPools : m_LargePools; }
    static void Unlink(PoolList& list, Pool* pool);
    static void PushFront(PoolList& list, Pool* pool);
    void DeallocateLocked(void* ptr);
    template<typename F>
    void ForEachPool(F f) const;

    size_t m_SmallPoolThreshold;
    PoolList m_SmallPools;
    PoolList m_LargePools;
    mutable Mutex m_Mutex;
    bool m_UseLocking;
    size_t m_PoolSize;
    LargeAllocation* m_LargeAllocations = nullptr;
};
