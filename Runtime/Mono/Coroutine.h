#pragma once
// The native record of a running script coroutine: steps of a managed enumerator scheduled through
// the delayed-call manager, shared by reference counting between the pending wait, a waiting
// coroutine, an asynchronous operation, the running step and a managed Coroutine object.

typedef struct _MonoObject MonoObject;
struct ScriptingMethod;
class AsyncOperation;
class MonoBehaviour;
class Object;
struct LivenessState;

// Links of a behaviour's list of running coroutines.
struct CoroutineListNode
{
    CoroutineListNode* previous = nullptr;
    CoroutineListNode* next = nullptr;

    bool IsInList() const { return next != nullptr; }
    void RemoveFromList()
    {
        if (next == nullptr)
            return;
        previous->next = next;
        next->previous = previous;
        previous = next = nullptr;
    }
};

struct Coroutine;

// A circular list around a head node; the behaviour owns one.
class CoroutineList
{
public:
    CoroutineList() { m_Head.previous = m_Head.next = &m_Head; }
    ~CoroutineList();
    CoroutineList(const CoroutineList&) = delete;
    CoroutineList& operator=(const CoroutineList&) = delete;

    bool empty() const { return m_Head.next == &m_Head; }
    Coroutine* front() const;
    void push_back(Coroutine& coroutine);
    // Calls f(coroutine) for each, in order; f must not unlink others than the one it is given.
    template<class F>
    void ForEach(F f)
    {
        for (CoroutineListNode* node = m_Head.next; node != &m_Head;)
        {
            CoroutineListNode* following = node->next;
            f(*reinterpret_cast<Coroutine*>(node));
            node = following;
        }
    }

private:
    CoroutineListNode m_Head;
};

struct Coroutine : CoroutineListNode
{
    MonoObject* m_CoroutineEnumerator = nullptr;
    int m_CoroutineEnumeratorGCHandle = 0;
    // The method that returned the enumerator; null when started from an enumerator.
    ScriptingMethod* m_CoroutineMethod = nullptr;
    ScriptingMethod* m_MoveNext = nullptr;
    ScriptingMethod* m_Current = nullptr;
    // Cleared when the coroutine is stopped.
    MonoBehaviour* m_Behaviour = nullptr;
    int m_RefCount = 1;
    bool m_IsReferencedByMono = false;
    bool m_DoneRunning = false;
    // A stop by name took its continuation without ending it: the list holds that reference.
    bool m_HeldByList = false;
    // Set under the release lock when the clean-up is complete.
    bool m_CleanedUp = false;
    Coroutine* m_ContinueWhenFinished = nullptr;
    Coroutine* m_WaitingFor = nullptr;
    AsyncOperation* m_AsyncOperation = nullptr;

    // The callback of every wait: runs the next step when the object is the owner.
    static void ContinueCoroutine(Object* owner, void* userData);
    // Drops one reference (the clean-up of every wait).
    static void CleanupCoroutine(void* userData);
    static void Release(Coroutine* coroutine);
    // The managed Coroutine object was finalised (any thread).
    static void ReleaseFromManaged(Coroutine* coroutine);

    static void Run(Coroutine* coroutine);

    // The number of records not yet cleaned up (for tests).
    static int GetLiveCount();

private:
    static void ProcessCurrent(Coroutine* coroutine);
    static void HandleYield(Coroutine* coroutine, MonoObject* value);
};

// Detaches a coroutine from its owner: it runs no further step.
void StopCoroutineRecord(Coroutine* coroutine);

// The native record behind a managed Coroutine object, null for none.
Coroutine* GetCoroutineFromManaged(MonoObject* managed);
// Walks from the behaviour's script instance and from the enumerator of each of its running
// coroutines (the unused-asset collection's roots of a behaviour).
void LivenessFromBehaviour(MonoBehaviour& behaviour, LivenessState* state);

// The managed object forgets its record (its finaliser released it).
void ClearCoroutineOfManaged(MonoObject* managed);
