#pragma once
// A counting semaphore starting at 0. Failures are reported and otherwise ignored.

#include <semaphore.h>

class Semaphore
{
public:
    Semaphore() { Create(); }
    ~Semaphore() { Destroy(); }
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Blocks until signalled.
    void WaitForSignal();
    // Wakes one waiter or stores one signal.
    void Signal();
    // Destroys the semaphore and creates it again with no stored signal. No other thread may use it meanwhile.
    void Recreate()
    {
        Destroy();
        Create();
    }

private:
    void Create();
    void Destroy();

    sem_t m_Semaphore;
};
