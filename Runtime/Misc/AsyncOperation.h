#pragma once
// Reference-counted work that finishes later; a waiting coroutine's callback runs when it is done.

#include <atomic>

class Object;

class AsyncOperation
{
public:
    typedef void (*CompletionCallback)(Object* object, void* userData);
    typedef void (*CleanupCallback)(void* userData);

    AsyncOperation() : m_RefCount(1), m_Callback(nullptr), m_Cleanup(nullptr), m_UserData(nullptr), m_CallbackObject(0) {}

    virtual bool IsDone() = 0;
    virtual float GetProgress() = 0;
    virtual int GetPriority() { return 0; }
    virtual void SetPriority(int) {}
    virtual bool GetActivationAllowed() { return true; }
    virtual void SetActivationAllowed(bool) {}

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_seq_cst); }
    // Deletes the operation when the last reference goes.
    void Release()
    {
        if (m_RefCount.fetch_add(-1, std::memory_order_seq_cst) == 1)
            delete this;
    }
    int GetRefCount() const { return m_RefCount.load(); }

    // object: the instance id of the callback's object, 0 for none.
    void SetCoroutineCallback(CompletionCallback callback, int object, void* userData, CleanupCallback cleanup);
    bool HasCoroutineCallback() const { return m_Callback != nullptr; }
    // Runs the callback when its object exists, then the cleanup, and forgets both.
    void InvokeCoroutineCallback();
    // Runs only the cleanup and forgets both.
    void CancelCoroutineCallback();

protected:
    virtual ~AsyncOperation() {}

private:
    std::atomic<int> m_RefCount;
    CompletionCallback m_Callback;
    CleanupCallback m_Cleanup;
    void* m_UserData;
    int m_CallbackObject;
};
