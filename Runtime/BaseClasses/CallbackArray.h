#pragma once
// Up to six callbacks that engine modules hook into engine events.

class CallbackArray
{
public:
    typedef void (*Callback)();
    static constexpr int kMaxCallbacks = 6;

    CallbackArray() { Init(); }

    void Init()
    {
        for (Callback& slot : m_Callbacks)
            slot = nullptr;
    }

    // Stores the callback in the first free slot; a full array ignores it.
    void Register(Callback callback)
    {
        for (Callback& slot : m_Callbacks)
        {
            if (slot == nullptr)
            {
                slot = callback;
                return;
            }
        }
    }

    // Clears every slot that holds the callback.
    void Unregister(Callback callback)
    {
        for (Callback& slot : m_Callbacks)
        {
            if (slot == callback)
                slot = nullptr;
        }
    }

    void Invoke() const
    {
        for (Callback slot : m_Callbacks)
        {
            if (slot != nullptr)
                slot();
        }
    }

    Callback GetCallback(int index) const { return m_Callbacks[index]; }

private:
    Callback m_Callbacks[kMaxCallbacks];
};
