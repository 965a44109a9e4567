/*
 * Adapts the liveness walk and a few behaviour operations to a table of function pointers that
 * passes the walk, wrappers and styles as void pointers. Begin creates the walk, FromStatics and
 * FromBehaviour extend it from their roots, and End finishes it; all three must get the non-null
 * pointer that Begin returned. The other hooks work without a walk.
 */
#include "Runtime/Mono/ScriptLivenessHooks.h"

#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/Liveness/Liveness.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptValueClasses.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingObjects.h"

namespace
{
    void* Begin(uint32_t maximumObjectCount, ScriptLivenessHooks::ReportCallback callback, void* userData)
    {
        // Without the engine's managed Object no wrapper exists, and an unfiltered walk would report
        // objects that are not wrappers.
        ScriptingManager* manager = GetScriptingManagerIfAvailable();
        // An empty class table has no entry 0 to read, so the count is tested before the lookup
        // below.
        if (manager == nullptr || manager->ClassIDToScriptingClassCount() == 0)
            return nullptr;
        MonoClass* engineObject = manager->ClassIDToScriptingClass(0);
        if (engineObject == nullptr)
            return nullptr;
        // The engine's Object class is the filter of the walk; callback and userData are passed
        // through unchanged.
        return LivenessCalculationBegin(engineObject, maximumObjectCount, callback, userData);
    }

    void FromStatics(void* walk)
    {
        LivenessCalculationFromStatics(static_cast<LivenessState*>(walk));
    }

    // The object must be a MonoBehaviour, as the cast is unchecked; the same holds for the two
    // behaviour hooks further down.
    void FromBehaviour(Object& behaviour, void* walk)
    {
        LivenessFromBehaviour(static_cast<MonoBehaviour&>(behaviour), static_cast<LivenessState*>(walk));
    }

    void End(void* walk)
    {
        LivenessCalculationEnd(static_cast<LivenessState*>(walk));
    }

    int WrapperInstanceID(void* wrapper)
    {
        return ManagedWrapperGetInstanceID(static_cast<MonoObject*>(wrapper));
    }

    void RemapStyleReferences(void* style, PPtrRemapTransfer& transfer)
    {
        // A managed style without a native record has nothing to remap and is skipped.
        if (GUIStyle* record = ScriptValueClassNative<GUIStyle>(static_cast<MonoObject*>(style)))
            GUIStyleRemapReferences(*record, transfer);
    }

    // Reads the ID from the behaviour's script reference, without fetching the script here.
    int BehaviourScriptID(Object& behaviour)
    {
        return static_cast<MonoBehaviour&>(behaviour).GetScript().GetInstanceID();
    }

    void WillUnloadBehaviour(Object& behaviour)
    {
        static_cast<MonoBehaviour&>(behaviour).WillUnloadScriptObject();
    }
}

void InstallScriptLivenessHooks()
{
    ScriptLivenessHooks hooks;
    hooks.begin = &Begin;
    hooks.fromStatics = &FromStatics;
    hooks.fromBehaviour = &FromBehaviour;
    hooks.end = &End;
    hooks.wrapperInstanceID = &WrapperInstanceID;
    hooks.remapStyleReferences = &RemapStyleReferences;
    hooks.behaviourScriptID = &BehaviourScriptID;
    hooks.willUnloadBehaviour = &WillUnloadBehaviour;
    SetScriptLivenessHooks(hooks);
}

void RemoveScriptLivenessHooks()
{
    SetScriptLivenessHooks(ScriptLivenessHooks());
}
