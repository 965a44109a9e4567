#pragma once
// The default heap allocator: blocks from the low-level heap with a size header, and an ownership
// bitmap that tells exactly which pointers it handed out.

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/PointerOwnershipTable.h"
#include "Runtime/Threads/Mutex.h"

template<class LLAlloc>
class NerraDefaultAllocator : public BaseAllocator
{
public:
    explicit NerraDefaultAllocator(const char* name);
    ~NerraDefaultAllocator() override;

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* ptr, size_t size, int align) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    size_t GetBlockSize(const void* ptr) const override;
    void* GetBlockHeader(void* ptr) override { return ptr; }

private:
    bool Register(void* ptr, size_t size);
    // Clears the ownership bit and the statistics; false when the block is not one of ours.
    bool Unregister(void* ptr);

    PointerOwnershipTable m_Table;
    Mutex m_Mutex;
};

// The system heap ("IOS new_delete"): plain malloc blocks, so they can be released with free.
// Its ownership is kept in a bitmap, never asked of the C library. It keeps no statistics.
class IphoneNewLabelAllocator : public BaseAllocator
{
public:
    IphoneNewLabelAllocator();

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* ptr, size_t size, int align) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    // The system's usable size of a block it owns.
    size_t GetBlockSize(const void* ptr) const override;
    size_t GetUsedBytes() const override { return 0; }
    size_t GetReservedBytes() const override { return 0; }
    size_t GetPeakUsedBytes() const override { return 0; }

private:
    PointerOwnershipTable m_Table;
};
