#pragma once
// A reference-counted object that holders on any thread may release; the last release deletes it.

#include <atomic>

class ThreadSharedObject
{
public:
    ThreadSharedObject() : m_RefCount(1) {}
    // A copy is a new object with its own single reference.
    ThreadSharedObject(const ThreadSharedObject&) : m_RefCount(1) {}
    ThreadSharedObject& operator=(const ThreadSharedObject&) = delete;
    virtual ~ThreadSharedObject() = default;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_seq_cst); }
    // Drops one reference; the holder whose release reaches 0 deletes the object.
    void Release()
    {
        if (m_RefCount.fetch_add(-1, std::memory_order_seq_cst) == 1)
            delete this;
    }
    int GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

    // Release that ignores a null object.
    static void Release(ThreadSharedObject* object)
    {
        if (object != nullptr)
            object->Release();
    }

private:
    std::atomic<int> m_RefCount;
};
