/*
 * Runs script enumerators as coroutines, one MoveNext at a time. CreateCoroutine makes a record
 * and runs the first step; Run passes a yielded value on to HandleYield, which leaves the record
 * with whatever will resume it: a delayed call, a web request, an asynchronous operation or
 * another coroutine. Each of these holds a reference, and the record is cleaned up when the last
 * one is given back. ContinueCoroutine resumes a record and CleanupCoroutine returns the
 * reference. A record with a managed object is deleted only after both the clean-up and that
 * object's finaliser.
 */
#include "Runtime/Mono/Coroutine.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include <mono/metadata/attrdefs.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Mono/Liveness/Liveness.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Runtime/Web/WWW.h"

namespace
{
    // Coroutine continuations wait for the next frame and run in the passes after Update.
    constexpr int kNextFrameMode = DelayedCallManager::kRunDynamicFrameRate | DelayedCallManager::kWaitForNextFrame;

    // Guards the hand-over between the last release and the managed object's finaliser, which runs
    // on the runtime's finaliser thread.
    std::mutex& ReleaseMutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    // Records whose clean-up is done and that wait for their managed object's finaliser. Never destroyed: a
    // finaliser may run while the process exits, and records still waiting then stay reachable.
    std::unordered_set<Coroutine*>& AwaitingFinalizer()
    {
        static auto* records = new std::unordered_set<Coroutine*>();
        return *records;
    }
    // Records created and not yet cleaned up; those that only wait for a finaliser no longer
    // count.
    std::atomic<int> s_LiveCount{ 0 };

    // T must have the layout of the managed field, as its bytes are copied: a float for seconds, a
    // pointer for a native record. Without a field the result is zero.
    template<class T>
    T ReadFirstField(MonoObject* object)
    {
        void* field = FirstInstanceFieldAddress(object);
        T value{};
        if (field != nullptr)
            std::memcpy(&value, field, sizeof(T));
        return value;
    }

    int OwnerID(const Coroutine* coroutine)
    {
        return coroutine->m_Behaviour ? coroutine->m_Behaviour->GetInstanceID() : 0;
    }

    void QueueContinue(Coroutine* coroutine, float delay, int mode)
    {
        // The queued call's reference; CleanupCoroutine gives it back.
        ++coroutine->m_RefCount;
        GetDelayedCallManager().CallDelayed(&Coroutine::ContinueCoroutine, PPtr<Object>(coroutine->m_Behaviour),
            delay, coroutine, 0.0f, &Coroutine::CleanupCoroutine, mode);
    }

    void FreeRecord(Coroutine* coroutine)
    {
        delete coroutine;
    }
}

Coroutine* CoroutineList::front() const
{
    return empty() ? nullptr : static_cast<Coroutine*>(m_Head.next);
}

void CoroutineList::push_back(Coroutine& coroutine)
{
    // A record is on one list at most. The list is a ring through m_Head, so the new last record
    // goes between the old last one and the head.
    coroutine.RemoveFromList();
    coroutine.previous = m_Head.previous;
    coroutine.next = &m_Head;
    m_Head.previous->next = &coroutine;
    m_Head.previous = &coroutine;
}

CoroutineList::~CoroutineList()
{
    // Records are unlinked, not deleted: their references decide how long they live.
    while (!empty())
        m_Head.next->RemoveFromList();
}

int Coroutine::GetLiveCount()
{
    return s_LiveCount.load();
}

void Coroutine::ContinueCoroutine(Object* owner, void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    // Null is tested by itself because a stopped record has a null m_Behaviour, which a null owner
    // would match. No reference is dropped on failure; that is left to the clean-up.
    if (owner == nullptr || owner != static_cast<Object*>(coroutine->m_Behaviour))
    {
        ErrorString("Coroutine continue failure");
        return;
    }
    // A wait on an operation is over once it continues: the operation is not kept for the next one.
    if (AsyncOperation* operation = coroutine->m_AsyncOperation)
    {
        coroutine->m_AsyncOperation = nullptr;
        operation->Release();
    }
    Run(coroutine);
}

void Coroutine::CleanupCoroutine(void* userData)
{
    Release(static_cast<Coroutine*>(userData));
}

void Coroutine::Run(Coroutine* coroutine)
{
    // The running step's reference.
    ++coroutine->m_RefCount;
    ScriptingInvocation moveNext(coroutine->m_MoveNext);
    moveNext.object = coroutine->m_CoroutineEnumerator;
    moveNext.logContextInstanceID = OwnerID(coroutine);
    MonoObject* exception = nullptr;
    const bool moved = moveNext.InvokeBoolean(&exception);

    // Read before Release, which may delete the record. A count of 1 means that only this step
    // still held it.
    const int references = coroutine->m_RefCount;
    Release(coroutine);
    // Stopped during its own step: the record is gone.
    if (references == 1)
        return;
    // A step that threw ends the coroutine; its waiter is not resumed.
    if (exception != nullptr)
        return;
    if (moved)
    {
        // Null when the script stopped the coroutine during this step while something else still
        // refers to it.
        if (coroutine->m_Behaviour != nullptr)
            ProcessCurrent(coroutine);
        return;
    }
    if (Coroutine* waiter = coroutine->m_ContinueWhenFinished)
    {
        // Both links are cut before the waiter runs, otherwise the last release of this record
        // would give back the waiter's reference a second time. The waiter goes on at once, within
        // this same call.
        waiter->m_WaitingFor = nullptr;
        coroutine->m_ContinueWhenFinished = nullptr;
        if (waiter->m_Behaviour != nullptr)
            Run(waiter);
        Release(waiter);
    }
}

void Coroutine::ProcessCurrent(Coroutine* coroutine)
{
    ScriptingInvocation current(coroutine->m_Current);
    current.object = coroutine->m_CoroutineEnumerator;
    current.logContextInstanceID = OwnerID(coroutine);
    MonoObject* exception = nullptr;
    MonoObject* value = current.Invoke(&exception);
    // Nothing is queued, so no new reference is taken and the coroutine ends.
    if (exception != nullptr)
        return;
    if (value == nullptr)
    {
        QueueContinue(coroutine, 0.0f, kNextFrameMode);
        return;
    }
    HandleYield(coroutine, value);
}

void Coroutine::HandleYield(Coroutine* coroutine, MonoObject* value)
{
    const CommonScriptingClasses& common = GetMonoManager().GetCommonClasses();
    MonoClass* klass = mono_object_get_class(value);
    // A class that was not found is null and matches nothing.
    auto is = [klass](MonoClass* named) { return named != nullptr && ScriptingClassIsSubclassOf(klass, named); };

    if (is(common.waitForSeconds))
    {
        QueueContinue(coroutine, ReadFirstField<float>(value), kNextFrameMode);
        return;
    }
    if (is(common.waitForFixedUpdate))
    {
        QueueContinue(coroutine, 0.0f, DelayedCallManager::kRunFixedFrameRate);
        return;
    }
    if (is(common.waitForEndOfFrame))
    {
        QueueContinue(coroutine, 0.0f, DelayedCallManager::kEndOfFrame);
        return;
    }
    if (is(common.coroutine))
    {
        Coroutine* other = ReadFirstField<Coroutine*>(value);
        if (other != nullptr)
        {
            // A finished record can still be reached while its managed object lives. The step
            // after the yield then follows at once, without a frame between.
            if (other->m_DoneRunning)
            {
                ContinueCoroutine(coroutine->m_Behaviour, coroutine);
                return;
            }
            if (other->m_ContinueWhenFinished != nullptr)
            {
                LogStringObject("Another coroutine is already waiting for this coroutine!\nCurrently only one "
                                "coroutine can wait for another coroutine!",
                    OwnerID(coroutine));
                return;
            }
            // The other record now holds this reference. It is returned when the other finishes or
            // is released, or when this coroutine is stopped.
            ++coroutine->m_RefCount;
            other->m_ContinueWhenFinished = coroutine;
            coroutine->m_WaitingFor = other;
            return;
        }
    }
    // Only when the engine assembly has the web request class.
    if (is(common.www))
    {
        Nerra::WWW* request = ReadFirstField<Nerra::WWW*>(value);
        if (request == nullptr)
            return;
        ++coroutine->m_RefCount;
        request->CallWhenDone(&ContinueCoroutine, coroutine->m_Behaviour, coroutine, &CleanupCoroutine);
        return;
    }
    if (is(common.asyncOperation))
    {
        AsyncOperation* operation = ReadFirstField<AsyncOperation*>(value);
        if (operation != nullptr)
        {
            if (operation->IsDone())
            {
                QueueContinue(coroutine, 0.0f, kNextFrameMode);
                return;
            }
            if (operation->HasCoroutineCallback())
            {
                ErrorString("This asynchronous operation is already being yielded from another coroutine. An "
                            "asynchronous operation can only be yielded once.");
                QueueContinue(coroutine, 0.0f, kNextFrameMode);
                return;
            }
            // Two references cross here: the callback holds the coroutine, and the coroutine holds
            // the operation so that its last release can still clear the callback.
            ++coroutine->m_RefCount;
            operation->SetCoroutineCallback(&ContinueCoroutine, OwnerID(coroutine), coroutine, &CleanupCoroutine);
            coroutine->m_AsyncOperation = operation;
            operation->Retain();
            return;
        }
    }
    // Values of other classes, such as a yielded number, and coroutine or operation objects
    // without a native side wait one frame.
    QueueContinue(coroutine, 0.0f, kNextFrameMode);
}

void Coroutine::Release(Coroutine* coroutine)
{
    if (--coroutine->m_RefCount > 0)
        return;
    coroutine->m_DoneRunning = true;
    if (Coroutine* waiter = coroutine->m_ContinueWhenFinished)
    {
        // Reached when this coroutine did not run to its end, for example after an exception: the
        // waiter is let go without another step.
        coroutine->m_ContinueWhenFinished = nullptr;
        waiter->m_WaitingFor = nullptr;
        Release(waiter);
    }
    if (Coroutine* waitedFor = coroutine->m_WaitingFor)
    {
        // Otherwise the other coroutine would later resume a deleted record.
        waitedFor->m_ContinueWhenFinished = nullptr;
        coroutine->m_WaitingFor = nullptr;
    }
    coroutine->RemoveFromList();
    if (AsyncOperation* operation = coroutine->m_AsyncOperation)
    {
        coroutine->m_AsyncOperation = nullptr;
        // The callback still carries this record's address, so it goes before the operation's
        // reference does.
        operation->SetCoroutineCallback(nullptr, 0, nullptr, nullptr);
        operation->Release();
    }
    if (coroutine->m_CoroutineEnumeratorGCHandle != 0)
        ScriptingGCHandleFree(coroutine->m_CoroutineEnumeratorGCHandle);
    coroutine->m_CoroutineEnumeratorGCHandle = 0;
    coroutine->m_CoroutineEnumerator = nullptr;
    s_LiveCount.fetch_sub(1);

    {
        std::lock_guard<std::mutex> lock(ReleaseMutex());
        // Whichever of Release and ReleaseFromManaged comes second deletes the record; the flags
        // are tested and set under one lock so that just one of them does.
        coroutine->m_CleanedUp = true;
        if (coroutine->m_IsReferencedByMono)
        {
            AwaitingFinalizer().insert(coroutine);
            return;
        }
    }
    FreeRecord(coroutine);
}

void Coroutine::ReleaseFromManaged(Coroutine* coroutine)
{
    {
        std::lock_guard<std::mutex> lock(ReleaseMutex());
        if (!coroutine->m_IsReferencedByMono)
            return;
        // References remain: the last release frees it.
        if (!coroutine->m_CleanedUp)
        {
            coroutine->m_IsReferencedByMono = false;
            return;
        }
        AwaitingFinalizer().erase(coroutine);
    }
    if (coroutine->IsInList())
    {
        ErrorString("coroutine->IsInList()");
        coroutine->RemoveFromList();
    }
    FreeRecord(coroutine);
}

void StopCoroutineRecord(Coroutine* coroutine)
{
    coroutine->RemoveFromList();
    // Run looks at this after a step, so a coroutine stopped from inside its own step does not go
    // on to handle the yield.
    coroutine->m_Behaviour = nullptr;
    if (coroutine->m_HeldByList)
    {
        coroutine->m_HeldByList = false;
        Coroutine::Release(coroutine);
        return;
    }
    // Gives back the reference of whatever would have resumed the coroutine. That of a delayed
    // call is not handled here: cancelling the call returns it through CleanupCoroutine.
    if (Coroutine* waitedFor = coroutine->m_WaitingFor)
    {
        waitedFor->m_ContinueWhenFinished = nullptr;
        coroutine->m_WaitingFor = nullptr;
        Coroutine::Release(coroutine);
    }
    else if (coroutine->m_AsyncOperation != nullptr)
    {
        Coroutine::Release(coroutine);
    }
}

Coroutine* GetCoroutineFromManaged(MonoObject* managed)
{
    if (managed == nullptr || !IsMonoManagerAvailable())
        return nullptr;
    return static_cast<Coroutine*>(GetHandleObjectAddress(managed));
}

void LivenessFromBehaviour(MonoBehaviour& behaviour, LivenessState* state)
{
    if (MonoObject* instance = behaviour.GetInstance())
        LivenessCalculationFromRoot(instance, state);
    // The enumerators are held by native records and need not be reachable from the instance, so
    // each is a root of its own.
    behaviour.GetActiveCoroutines().ForEach([state](Coroutine& coroutine) {
        if (coroutine.m_CoroutineEnumerator != nullptr)
            LivenessCalculationFromRoot(coroutine.m_CoroutineEnumerator, state);
    });
}

void ClearCoroutineOfManaged(MonoObject* managed)
{
    if (managed == nullptr || !IsMonoManagerAvailable())
        return;
    SetHandleObjectAddress(managed, nullptr);
}

// The behaviour's side.

Coroutine* MonoBehaviour::TryCreateAndRunCoroutine(ScriptingMethod* method, MonoObject* returned)
{
    // The method's declared return class decides, not the object it returned.
    if (method == nullptr || !IsScriptingCoroutineClass(GetScriptingMethodReturnClass(method)))
        return nullptr;
    return CreateCoroutine(returned, method);
}

Coroutine* MonoBehaviour::CreateCoroutine(MonoObject* enumerator, ScriptingMethod* startMethod)
{
    if (enumerator == nullptr || !IsMonoManagerAvailable())
        return nullptr;
    ScriptingMethodRegistry& registry = GetMonoManager().GetScriptingMethodRegistry();
    const CommonScriptingClasses& common = GetMonoManager().GetCommonClasses();
    // The interface methods are resolved to the enumerator's own once and kept in the record for
    // every step.
    ScriptingMethod* moveNext =
        common.iEnumeratorMoveNext ? GetVirtualScriptingMethod(enumerator, common.iEnumeratorMoveNext, registry) : nullptr;
    ScriptingMethod* current = common.iEnumeratorGetCurrent
        ? GetVirtualScriptingMethod(enumerator, common.iEnumeratorGetCurrent, registry)
        : nullptr;
    if (moveNext == nullptr || current == nullptr)
    {
        if (startMethod != nullptr)
            LogStringObject(FormatString("Coroutine '%s' couldn't be started!", GetScriptingMethodName(startMethod)),
                GetInstanceID());
        else
            LogStringObject("Coroutine couldn't be started!", GetInstanceID());
        return nullptr;
    }
    Coroutine* coroutine = new Coroutine();
    s_LiveCount.fetch_add(1);
    coroutine->m_CoroutineEnumerator = enumerator;
    // The record keeps a raw pointer, so the object is pinned: it must be neither collected nor
    // moved while the record uses it.
    coroutine->m_CoroutineEnumeratorGCHandle = ScriptingGCHandleNewPinned(enumerator);
    coroutine->m_CoroutineMethod = startMethod;
    coroutine->m_MoveNext = moveNext;
    coroutine->m_Current = current;
    coroutine->m_Behaviour = this;
    // Listed before the first step, so that a script stopping coroutines inside that step finds
    // this one.
    m_ActiveCoroutines.push_back(*coroutine);

    Coroutine::Run(coroutine);

    // Read before the creator's reference goes. After a first yield of null the count is 2, the
    // creator's and the queued call's, and the record is returned. If the coroutine ended in its
    // first step the count is 1, the record is deleted and the caller gets null.
    const int references = coroutine->m_RefCount;
    Coroutine::Release(coroutine);
    return references < 2 ? nullptr : coroutine;
}

MonoObject* MonoBehaviour::CreateManagedCoroutine(Coroutine* coroutine)
{
    if (coroutine == nullptr)
        return nullptr;
    MonoClass* klass = GetMonoManager().GetCommonClasses().coroutine;
    MonoObject* managed = InstantiateScriptingObject(klass);
    if (managed == nullptr)
        return nullptr;
    // Set before the object gets the address: from then on its finaliser may ask for the record,
    // and ReleaseFromManaged ignores one without the flag.
    coroutine->m_IsReferencedByMono = true;
    SetHandleObjectAddress(managed, coroutine);
    return managed;
}

MonoObject* MonoBehaviour::StartCoroutineManaged(const char* name, MonoObject* argument)
{
    if (!IsGameObjectActive())
    {
        ErrorStringObject(FormatString("Coroutine '%s' couldn't be started because the the game object '%s' is "
                                       "inactive!",
                              name, GetName()),
            GetInstanceID());
        return nullptr;
    }
    ScriptingMethod* method = FindMethod(name);
    if (method == nullptr)
    {
        ErrorStringObject(FormatString("Coroutine '%s' couldn't be started!", name), GetInstanceID());
        return nullptr;
    }
    return CreateManagedCoroutine(InvokeMethodOrCoroutineChecked(method, argument));
}

MonoObject* MonoBehaviour::StartCoroutineManagedAuto(MonoObject* enumerator)
{
    if (!IsGameObjectActive())
    {
        ErrorStringObject(
            FormatString("Coroutine couldn't be started because the the game object '%s' is inactive!", GetName()),
            GetInstanceID());
        return nullptr;
    }
    // With no start method the record has no name, so StopCoroutine does not find it.
    return CreateManagedCoroutine(CreateCoroutine(enumerator, nullptr));
}

namespace
{
    bool CoroutineStartedByName(const Coroutine& coroutine, const char* name)
    {
        return coroutine.m_CoroutineMethod != nullptr &&
               std::strcmp(GetScriptingMethodName(coroutine.m_CoroutineMethod), name) == 0;
    }

    struct StopByName
    {
        const char* name;
        Coroutine* first;
    };

    // A continuation of a coroutine of that name goes; every such coroutine but the first stays listed,
    // its list taking over the continuation's reference.
    bool ContinuationToStop(void* callUserData, void* stopUserData)
    {
        Coroutine* coroutine = static_cast<Coroutine*>(callUserData);
        const StopByName* stop = static_cast<const StopByName*>(stopUserData);
        if (!CoroutineStartedByName(*coroutine, stop->name))
            return false;
        // The added reference outlasts the cancelled call's; m_HeldByList keeps it from being
        // taken twice and lets StopCoroutineRecord return it.
        if (coroutine != stop->first && coroutine->IsInList() && !coroutine->m_HeldByList)
        {
            ++coroutine->m_RefCount;
            coroutine->m_HeldByList = true;
        }
        return true;
    }
}

void MonoBehaviour::StopCoroutine(const char* name)
{
    StopByName stop{ name, nullptr };
    m_ActiveCoroutines.ForEach([&](Coroutine& coroutine) {
        if (stop.first == nullptr && CoroutineStartedByName(coroutine, name))
            stop.first = &coroutine;
    });
    // Kept alive while its continuation's clean-up runs.
    if (stop.first != nullptr)
        ++stop.first->m_RefCount;
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
        calls->CancelCallDelayed(PPtr<Object>(this), &Coroutine::ContinueCoroutine, &ContinuationToStop, &stop);
    if (stop.first != nullptr)
    {
        if (stop.first->IsInList())
            StopCoroutineRecord(stop.first);
        // A coroutine waiting for seconds has a count of 1, from its delayed call. The extra
        // reference made it 2, cancelling brought it back to 1, and this release cleans it up.
        // Without the extra one the record could be gone before the list test above.
        Coroutine::Release(stop.first);
    }
}

void MonoBehaviour::StopAllCoroutines()
{
    if (m_ActiveCoroutines.empty())
        return;
    // Cancelling comes first and returns the calls' references; what is still listed afterwards
    // has other holders, such as an operation or another coroutine.
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
        calls->CancelCallDelayedEither(PPtr<Object>(this), &Coroutine::ContinueCoroutine,
            Nerra::WWW::GetCallWhenDoneCheck());
    // The front is read anew each time, because stopping one record can also release its waiter
    // from the list.
    while (Coroutine* coroutine = m_ActiveCoroutines.front())
        StopCoroutineRecord(coroutine);
}
