#pragma once
// Managed objects as the engine holds them: pinned handles and the two fields of a managed engine object.

#include <cstdint>

typedef struct _MonoObject MonoObject;

// Garbage-collector handles.
int ScriptingGCHandleNewPinned(MonoObject* object);
void ScriptingGCHandleFree(int handle);
MonoObject* ScriptingGCHandleGetTarget(int handle);

// A managed engine object holds the engine object's instance id and a cached pointer to it as the
// first two instance fields of the managed root class; the offsets come from the runtime (read once:
// every managed engine class shares that root). A null
// cached pointer marks the native object as gone. The getters answer 0 / null for a null wrapper.
int ManagedWrapperGetInstanceID(MonoObject* wrapper);
void ManagedWrapperSetInstanceID(MonoObject* wrapper, int instanceID);
void* ManagedWrapperGetCachedPtr(MonoObject* wrapper);
void ManagedWrapperSetCachedPtr(MonoObject* wrapper, void* pointer);
