#pragma once
// Managed objects as the engine holds them: pinned handles and the native pointer a wrapper caches.

typedef struct _MonoObject MonoObject;

// A new pinned garbage-collector handle for a managed object.
int ScriptingGCHandleNewPinned(MonoObject* object);
void ScriptingGCHandleFree(int handle);

// The native object pointer cached in a managed engine object (its second instance field, after
// the instance id); null marks the native object as gone.
void ManagedWrapperSetCachedPtr(MonoObject* wrapper, void* pointer);
void* ManagedWrapperGetCachedPtr(MonoObject* wrapper);
