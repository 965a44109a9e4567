#pragma once
// Managed objects as the engine holds them: pinned handles and the two fields of a managed engine object.

#include <atomic>
#include <cstdint>

typedef struct _MonoObject MonoObject;

// Garbage-collector handles.
int ScriptingGCHandleNewPinned(MonoObject* object);
// A handle that does not keep the object alive: its target reads null once the object is collected.
int ScriptingGCHandleNewWeak(MonoObject* object);
void ScriptingGCHandleFree(int handle);
MonoObject* ScriptingGCHandleGetTarget(int handle);

// A managed engine object holds the engine object's instance id and a cached pointer to it as the
// first two instance fields of the managed root class; the offsets come from the runtime (read once:
// every managed engine class shares that root). A null cached pointer marks the native object as
// gone. The getters answer 0 / null for a null wrapper; they are inline, as every internal call
// reads them.
namespace ManagedWrapperLayout
{
    // -1 until the first wrapper is seen; the cached-pointer offset is published last.
    extern std::atomic<int> instanceIDOffset;
    extern std::atomic<int> cachedPtrOffset;
    // Finds both offsets from the wrapper's class; false when it has no such fields.
    bool Discover(MonoObject* wrapper);

    inline char* FieldsBase(MonoObject* wrapper)
    {
        if (wrapper == nullptr)
            return nullptr;
        if (cachedPtrOffset.load(std::memory_order_acquire) < 0 && !Discover(wrapper))
            return nullptr;
        return reinterpret_cast<char*>(wrapper);
    }
}

inline int ManagedWrapperGetInstanceID(MonoObject* wrapper)
{
    char* base = ManagedWrapperLayout::FieldsBase(wrapper);
    if (base == nullptr)
        return 0;
    return *reinterpret_cast<int32_t*>(base + ManagedWrapperLayout::instanceIDOffset.load(std::memory_order_relaxed));
}

inline void* ManagedWrapperGetCachedPtr(MonoObject* wrapper)
{
    char* base = ManagedWrapperLayout::FieldsBase(wrapper);
    if (base == nullptr)
        return nullptr;
    return *reinterpret_cast<void**>(base + ManagedWrapperLayout::cachedPtrOffset.load(std::memory_order_relaxed));
}

void ManagedWrapperSetInstanceID(MonoObject* wrapper, int instanceID);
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
