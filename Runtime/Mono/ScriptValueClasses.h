#pragma once
// The managed AnimationCurve, Gradient, RectOffset and GUIStyle: each wraps a native record whose
// address its first field holds.

typedef struct _MonoObject MonoObject;

// Null for a null object or one whose record was never made.
void* ScriptValueClassNativePointer(MonoObject* managed);

template<class Native>
Native* ScriptValueClassNative(MonoObject* managed)
{
    return static_cast<Native*>(ScriptValueClassNativePointer(managed));
}

// The Init and Cleanup internal calls of the four classes.
void RegisterScriptValueClassInternalCalls();
