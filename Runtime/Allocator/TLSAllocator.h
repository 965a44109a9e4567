#pragma once
// The allocator of label TempAlloc: routes to the calling thread's own stack through a
// thread-local key. Only one instance may exist, as the key is process-wide.

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Threads/Mutex.h"

template<class UnderlyingAllocator>
class TLSAllocator final : public BaseAllocator
{
public:
    explicit TLSAllocator(const char* name);
    ~TLSAllocator() override;

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* ptr, size_t size, int align) override;
    void Deallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    bool IsAvailableOnThisThread() const override;
    size_t GetUsedBytes() const override;
    size_t GetUsedBytesWithOverhead() const override;
    size_t GetReservedBytes() const override;
    size_t GetBlockSize(const void* ptr) const override;
    void AttachThread(StackAllocator* stack) override;
    void DetachThread() override;

    // Releases ptr and answers true only when it belongs to the calling thread's stack.
    bool TryDeallocate(void* ptr) override;
    UnderlyingAllocator* GetCurrentAllocator() const;

    // A block of another engine thread's stack (or one of its overflow blocks): handed back to
    // that stack, which releases it on its next call. False when no attached stack owns ptr.
    bool ReleaseOnOwningThread(void* ptr);
    // The size of a block of any attached stack; 0 when none owns ptr.
    size_t GetBlockSizeOnAnyThread(const void* ptr) const;
    // Retires every stack still attached (StackAllocator::Retire): called as the memory manager
    // stops, so that those threads are served the routed way from then on.
    void RetireAttachedStacks();

    static constexpr int kMaxThreads = 128;

private:
    UnderlyingAllocator* FindOwner(const void* ptr) const;

    UnderlyingAllocator* m_Threads[kMaxThreads] = {};
    mutable Mutex m_TableMutex;
};
