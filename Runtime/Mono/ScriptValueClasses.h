#pragma once
// The managed AnimationCurve, Gradient, RectOffset and GUIStyle: handle objects whose first field
// holds the address of their native record.

#include "Runtime/Mono/ScriptingObjects.h"

// Null for a null object or one whose record was never made or was released.
template<class Native>
Native* ScriptValueClassNative(MonoObject* managed)
{
    return static_cast<Native*>(GetHandleObjectAddress(managed));
}
