#pragma once
// Calls bound to an object, run later by the passes of the player loop. Each pass has a mask of the
// mode bits it runs; a call whose object is gone is dropped and only its clean-up runs.

#include <cstdint>
#include <set>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/MemoryPoolAllocator.h"

class DelayedCallManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = ClassID::DelayedCallManager;

    typedef void DelayedCall(Object* object, void* userData);
    typedef void CleanupUserData(void* userData);
    typedef bool ShouldCancelCall(void* callUserData, void* cancelUserData);

    // Mode bits; the same bits are the masks of the passes.
    enum
    {
        kRunFixedFrameRate = 1,      // after each fixed step
        kRunDynamicFrameRate = 2,    // after Update and after LateUpdate
        kRunStartupFrame = 4,        // early in the frame
        kWaitForNextFrame = 8,       // not before the next frame
        kAfterLoadingCompleted = 16, // after a level load
        kEndOfFrame = 32,            // at the end of the frame
    };

    explicit DelayedCallManager(MemoryLabel label);
    // Runs the clean-ups of every queued call, never a callback.
    ~DelayedCallManager() override;

    int GetClassID() const override { return kClassID; }

    // Due at the current time plus delay (a delay of exactly 0 counts as -1); repeats every
    // repeatRate seconds when it is not 0. A repeat that cannot move its due time (a rate lost in
    // float rounding, or below 0 without the next-frame bit) is next due just after the pass's time.
    void CallDelayed(DelayedCall* callback, PPtr<Object> object, float delay, void* userData, float repeatRate,
        CleanupUserData* cleanup, int mode);
    // Removes the object's calls of callback that shouldCancel (when given) accepts.
    void CancelCallDelayed(PPtr<Object> object, DelayedCall* callback, ShouldCancelCall* shouldCancel,
        void* cancelUserData);
    void CancelCallDelayedEither(PPtr<Object> object, DelayedCall* first, DelayedCall* second);

    // One pass: runs the due calls whose mode shares a bit with mask.
    virtual void Update(int mask);

    size_t GetQueuedCallCount() const { return m_Calls.size(); }
    int GetPassCount() const { return m_PassCount; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { GlobalGameManager::Transfer(transfer); }

    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    struct Callback
    {
        float time;
        int frame;
        float repeatRate;
        bool repeat;
        void* userData;
        DelayedCall* callback;
        CleanupUserData* cleanup;
        int objectID;
        int mode;
        int pass;

        bool operator<(const Callback& other) const { return time < other.time; }
    };
    typedef std::multiset<Callback, std::less<Callback>, memory_pool_allocator<Callback>> Container;

    void Remove(Container::iterator it);
    template<class Predicate>
    void RemoveMatching(int objectID, Predicate predicate);

    Container m_Calls;
    Container::iterator m_NextIterator;
    int m_PassCount;
};

// The manager of its ManagerContext slot.
DelayedCallManager& GetDelayedCallManager();
DelayedCallManager* GetDelayedCallManagerPtr();

// Destroys the object with the checked destruction once delay seconds have passed (mode 3; a delay of
// 0 is due in the next pass with mask 1 or 2).
void DestroyObjectDelayed(Object* object, float delay);
