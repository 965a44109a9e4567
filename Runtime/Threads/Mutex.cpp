#include "Runtime/Threads/Mutex.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
    // Any address unique to the calling thread while it lives.
    thread_local char t_ThreadToken;

    inline void CpuRelax()
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#elif defined(__aarch64__)
        asm volatile("yield");
#endif
    }

    // About a few microseconds of looking before a waiter sleeps.
    constexpr int kSpinRounds = 200;

    void FutexWait(std::atomic<int>& word, int expected)
    {
        syscall(SYS_futex, reinterpret_cast<int*>(&word), FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
    }

    void FutexWakeOne(std::atomic<int>& word)
    {
        syscall(SYS_futex, reinterpret_cast<int*>(&word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
    }
}

uintptr_t Mutex::CurrentThreadToken()
{
    return reinterpret_cast<uintptr_t>(&t_ThreadToken);
}

void Mutex::Lock()
{
    const uintptr_t self = CurrentThreadToken();
    if (m_Owner.load(std::memory_order_relaxed) == self)
    {
        ++m_Depth;
        return;
    }
    int expected = kFree;
    if (!m_State.compare_exchange_strong(expected, kHeld, std::memory_order_acquire, std::memory_order_relaxed))
        LockContended();
    m_Owner.store(self, std::memory_order_relaxed);
    m_Depth = 1;
}

void Mutex::LockContended()
{
    // The engine's locks guard short sections: a holder on another processor is usually out
    // within a short spin, and sleeping at once would queue every waiter behind a wake-up.
    // The spin only reads until the lock looks free.
    for (int round = 0; round < kSpinRounds; ++round)
    {
        CpuRelax();
        int expected = m_State.load(std::memory_order_relaxed);
        if (expected == kFree &&
            m_State.compare_exchange_weak(expected, kHeld, std::memory_order_acquire, std::memory_order_relaxed))
            return;
    }
    // Sleep, marking that the holder must wake someone when it lets go.
    while (m_State.exchange(kHeldWithSleepers, std::memory_order_acquire) != kFree)
        FutexWait(m_State, kHeldWithSleepers);
}

void Mutex::Unlock()
{
    if (--m_Depth != 0)
        return;
    m_Owner.store(0, std::memory_order_relaxed);
    if (m_State.exchange(kFree, std::memory_order_release) == kHeldWithSleepers)
        FutexWakeOne(m_State);
}

bool Mutex::TryLock()
{
    const uintptr_t self = CurrentThreadToken();
    if (m_Owner.load(std::memory_order_relaxed) == self)
    {
        ++m_Depth;
        return true;
    }
    int expected = kFree;
    if (!m_State.compare_exchange_strong(expected, kHeld, std::memory_order_acquire, std::memory_order_relaxed))
        return false;
    m_Owner.store(self, std::memory_order_relaxed);
    m_Depth = 1;
    return true;
}

bool Mutex::IsLockedElsewhere()
{
    if (TryLock())
    {
        Unlock();
        return false;
    }
    return true;
}
