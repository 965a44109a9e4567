#pragma once
// Recursive mutex, a light fast mutex and a counting semaphore.

#include "Runtime/Threads/Semaphore.h"

#include <atomic>
#include <cstdint>

// Recursive: the holder may lock it again and unlocks it as often. Uncontended, locking is one
// atomic exchange and unlocking another; a contended lock spins briefly before it sleeps.
class Mutex
{
public:
    constexpr Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock();
    void Unlock();
    bool TryLock();
    // True when another thread holds the lock (the lock is recursive, so the holder itself gets false).
    bool IsLockedElsewhere();

private:
    enum : int { kFree = 0, kHeld = 1, kHeldWithSleepers = 2 };
    static uintptr_t CurrentThreadToken();
    void LockContended();

    std::atomic<int> m_State{ kFree };
    // The holder's thread token; only the holder writes it.
    std::atomic<uintptr_t> m_Owner{ 0 };
    int m_Depth = 0;
};

// Not recursive; takes no system call when uncontended.
class FastMutex
{
public:
    FastMutex() : m_Count(0) {}
    FastMutex(const FastMutex&) = delete;
    FastMutex& operator=(const FastMutex&) = delete;

    void Lock()
    {
        if (__atomic_add_fetch(&m_Count, 1, __ATOMIC_SEQ_CST) != 1)
            m_Semaphore.WaitForSignal();
    }
    void Unlock()
    {
        if (__atomic_sub_fetch(&m_Count, 1, __ATOMIC_SEQ_CST) != 0)
            m_Semaphore.Signal();
    }

private:
    int m_Count;
    Semaphore m_Semaphore;
};

// Holds a lock for a scope.
template<class LockType>
class AutoLockT
{
public:
    explicit AutoLockT(LockType& lock) : m_Lock(lock) { m_Lock.Lock(); }
    ~AutoLockT() { m_Lock.Unlock(); }
    AutoLockT(const AutoLockT&) = delete;
    AutoLockT& operator=(const AutoLockT&) = delete;

private:
    LockType& m_Lock;
};

typedef AutoLockT<Mutex> MutexAutoLock;
typedef AutoLockT<FastMutex> FastMutexAutoLock;
