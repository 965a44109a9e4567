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

// The first instance field of a managed object: of its class or, when that declares none, of the
// nearest base class that does. Offsets come from the runtime, once per class; safe on any thread.
// Null for a null object or a class without instance fields.
void* FirstInstanceFieldAddress(MonoObject* object);

// A handle object's first field holds the address of a native record that is not an engine object
// (null: never made or released). The getters answer null for a null object.
void* GetHandleObjectAddress(MonoObject* handle);
void SetHandleObjectAddress(MonoObject* handle, void* address);
// Clears the address atomically and answers what it held, so that a release from the finaliser
// thread and one from the main thread free the record once.
void* TakeHandleObjectAddress(MonoObject* handle);
