/*
 * Routes temporary memory requests to the stack held in a thread-local pointer, so the calling
 * thread's own requests take no lock here. A table of the attached stacks, guarded by one mutex,
 * serves whatever crosses threads: the totals, the owner lookup, releases from other threads and
 * retiring. A thread attaches its stack before it allocates, and detaching destroys that stack.
 */
#include "Runtime/Allocator/TLSAllocator.h"

#include <atomic>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Core/LogSink.h"

constinit thread_local StackAllocator* t_ThreadTemporaryStack = nullptr;

namespace
{
    std::atomic<int> s_InstanceCount{ 0 };
}

template<class U>
TLSAllocator<U>::TLSAllocator(const char* name) : BaseAllocator(name)
{
    // fetch_add returns the count before the addition: the first instance gets 0, a second gets 1
    // and is reported, though its construction still completes.
    if (s_InstanceCount.fetch_add(1) != 0)
        ReportToLogSink("Only one instance of the TLS allocator is allowed because of TLS implementation", 0, "", 18,
            kError);
}

template<class U>
TLSAllocator<U>::~TLSAllocator()
{
    s_InstanceCount.fetch_sub(1);
}

template<class U>
U* TLSAllocator<U>::GetCurrentAllocator() const
{
    return t_ThreadTemporaryStack;
}

template<class U>
void* TLSAllocator<U>::Allocate(size_t size, int align)
{
    U* stack = t_ThreadTemporaryStack;
    return stack != nullptr ? stack->Allocate(size, align) : nullptr;
}

template<class U>
void* TLSAllocator<U>::Reallocate(void* ptr, size_t size, int align)
{
    U* stack = t_ThreadTemporaryStack;
    if (stack == nullptr)
        return nullptr;
    // Null goes on to the stack, and the top is recognised by one comparison before the wider
    // Contains test. A block of another stack yields null and is left untouched.
    if (ptr != nullptr && ptr != stack->GetTop() && !stack->Contains(ptr))
        return nullptr;
    return stack->Reallocate(ptr, size, align);
}

template<class U>
void TLSAllocator<U>::Deallocate(void* ptr)
{
    if (U* stack = t_ThreadTemporaryStack)
        stack->Deallocate(ptr);
}

template<class U>
bool TLSAllocator<U>::Contains(const void* ptr)
{
    U* stack = t_ThreadTemporaryStack;
    return stack != nullptr && stack->Contains(ptr);
}

template<class U>
bool TLSAllocator<U>::TryDeallocate(void* ptr)
{
    U* stack = t_ThreadTemporaryStack;
    if (stack == nullptr || !stack->Contains(ptr))
        return false;
    stack->Deallocate(ptr);
    return true;
}

template<class U>
bool TLSAllocator<U>::IsAvailableOnThisThread() const
{
    return t_ThreadTemporaryStack != nullptr;
}

template<class U>
size_t TLSAllocator<U>::GetBlockSize(const void* ptr) const
{
    U* stack = t_ThreadTemporaryStack;
    return stack != nullptr ? stack->GetBlockSize(ptr) : 0;
}

template<class U>
size_t TLSAllocator<U>::GetUsedBytes() const
{
    // The mutex keeps the stacks from being destroyed during the walk but does not stop their
    // owners from allocating, so the sum is a snapshot.
    MutexAutoLock lock(m_TableMutex);
    size_t total = 0;
    for (U* stack : m_Threads)
        if (stack != nullptr)
            total += stack->GetUsedBytes();
    return total;
}

template<class U>
size_t TLSAllocator<U>::GetUsedBytesWithOverhead() const
{
    MutexAutoLock lock(m_TableMutex);
    size_t total = 0;
    for (U* stack : m_Threads)
        if (stack != nullptr)
            total += stack->GetUsedBytesWithOverhead();
    return total;
}

template<class U>
size_t TLSAllocator<U>::GetReservedBytes() const
{
    MutexAutoLock lock(m_TableMutex);
    size_t total = 0;
    for (U* stack : m_Threads)
        if (stack != nullptr)
            total += stack->GetReservedBytes();
    return total;
}

template<class U>
void TLSAllocator<U>::AttachThread(StackAllocator* stack)
{
    t_ThreadTemporaryStack = stack;
    MutexAutoLock lock(m_TableMutex);
    for (U*& slot : m_Threads)
    {
        if (slot == nullptr)
        {
            slot = stack;
            return;
        }
    }
}

template<class U>
void TLSAllocator<U>::DetachThread()
{
    U* stack = t_ThreadTemporaryStack;
    if (stack == nullptr)
        return;
    // The order matters: the thread loses its pointer first, then the slot is emptied under the
    // mutex, and only then is the stack destroyed. Another thread that finds the stack in the
    // table holds the mutex, so it is done with it by then.
    t_ThreadTemporaryStack = nullptr;
    {
        MutexAutoLock lock(m_TableMutex);
        for (U*& slot : m_Threads)
            if (slot == stack)
                slot = nullptr;
    }
    stack->~U();
    FreeMemory(stack, kMemManager);
}

// The caller holds m_TableMutex. Stack blocks are matched by address range, overflow blocks
// through their recorded owner.
template<class U>
U* TLSAllocator<U>::FindOwner(const void* ptr) const
{
    for (U* stack : m_Threads)
        if (stack != nullptr && stack->InBlock(ptr))
            return stack;
    U* owner = U::FindOverflowOwner(ptr);
    if (owner == nullptr)
        return nullptr;
    // The owner is only compared with the table, not dereferenced, so a stack that is not attached
    // gives null.
    for (U* stack : m_Threads)
        if (stack == owner)
            return owner;
    return nullptr;
}

template<class U>
bool TLSAllocator<U>::ReleaseOnOwningThread(void* ptr)
{
    MutexAutoLock lock(m_TableMutex);
    U* owner = FindOwner(ptr);
    if (owner == nullptr)
        return false;
    // The lock is still held here, so the owner cannot finish detaching before the block is handed
    // over.
    if (owner == t_ThreadTemporaryStack)
        owner->Deallocate(ptr);
    else
        owner->ReleaseFromOtherThread(ptr);
    return true;
}

template<class U>
size_t TLSAllocator<U>::GetBlockSizeOnAnyThread(const void* ptr) const
{
    MutexAutoLock lock(m_TableMutex);
    U* owner = FindOwner(ptr);
    return owner != nullptr ? owner->GetBlockSize(ptr) : 0;
}

template<class U>
void TLSAllocator<U>::RetireAttachedStacks()
{
    // Retired stacks keep their slots, so totals and owner lookups still include them.
    MutexAutoLock lock(m_TableMutex);
    for (U* stack : m_Threads)
        if (stack != nullptr)
            stack->Retire();
}

// The member definitions live in this source file, so this instantiation provides them to code
// that includes only the header.
template class TLSAllocator<StackAllocator>;
