#pragma once
// The one managed wrapper of each engine object that scripts see.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Mono/ScriptingObjects.h"

typedef struct _MonoClass MonoClass;

// Declared with the other raising functions in ScriptingUtility.h.
void RaiseNullExceptionForObject();

// Managed code that the sound system's own threads run (a script filter's OnAudioFilterRead, a script
// clip's reader) may not use engine objects: while a scope of this is open on a thread, every conversion
// between managed wrappers and engine objects there, and script destruction, is refused with one error that
// names the managed call, and answers no object (no exception follows).
inline thread_local bool t_EngineObjectsRefused = false;
class ScopedEngineObjectsRefused
{
public:
    explicit ScopedEngineObjectsRefused(bool active) : m_Saved(t_EngineObjectsRefused)
    {
        t_EngineObjectsRefused = m_Saved || active;
    }
    ~ScopedEngineObjectsRefused() { t_EngineObjectsRefused = m_Saved; }
    ScopedEngineObjectsRefused(const ScopedEngineObjectsRefused&) = delete;
    ScopedEngineObjectsRefused& operator=(const ScopedEngineObjectsRefused&) = delete;

private:
    bool m_Saved;
};
// Logs the refusal of the managed call being made on this thread.
void ReportRefusedEngineCall();

// Managed engine objects to engine objects. Missing: a null object, instance id 0 (whatever the
// cached pointer holds), or an id that resolves to nothing or to an object whose class is neither
// the expected one nor derived from it. A set cached pointer is answered as it is, untested; otherwise
// the id is resolved, which loads a persistent object from its file.
// The object of an instance id when it is of the class or derives from it (may load it).
Object* InstanceIDToObjectOfClass(int instanceID, int classID);
inline Object* ManagedWrapperToObjectOfClass(MonoObject* wrapper, int classID)
{
    if (t_EngineObjectsRefused) [[unlikely]]
    {
        ReportRefusedEngineCall();
        return nullptr;
    }
    const int instanceID = ManagedWrapperGetInstanceID(wrapper);
    if (instanceID == 0)
        return nullptr;
    if (void* cached = ManagedWrapperGetCachedPtr(wrapper))
        return static_cast<Object*>(cached);
    return InstanceIDToObjectOfClass(instanceID, classID);
}
// Any engine object; null when missing.
inline Object* ManagedWrapperToObject(MonoObject* wrapper)
{
    return ManagedWrapperToObjectOfClass(wrapper, Object::kClassID);
}
// The lenient conversion to class T: null when missing.
template<class T>
T* ManagedWrapperTo(MonoObject* wrapper)
{
    return static_cast<T*>(ManagedWrapperToObjectOfClass(wrapper, T::kClassID));
}
// The required conversion: a missing object raises NullReferenceException with the empty message,
// and the caller returns its neutral result at once.
template<class T>
T* ManagedWrapperToOrRaise(MonoObject* wrapper)
{
    T* object = ManagedWrapperTo<T>(wrapper);
    if (object == nullptr && !t_EngineObjectsRefused)
        RaiseNullExceptionForObject();
    return object;
}
// The object named by the wrapper's instance id, neither loaded nor tested; 0 for a null wrapper.
template<class T = Object>
PPtr<T> ManagedWrapperToPPtr(MonoObject* wrapper)
{
    return PPtr<T>(ManagedWrapperGetInstanceID(wrapper));
}

// The named pair of conversions of one engine class that a binding file's calls receive, as
// ManagedWrapperToGameObject and ManagedWrapperToGameObjectOrRaise.
#define NERRA_BINDING_CONVERSIONS(Name, Type) \
    [[maybe_unused]] inline Type* ManagedWrapperTo##Name(MonoObject* wrapper) \
    { \
        return ManagedWrapperTo<Type>(wrapper); \
    } \
    [[maybe_unused]] inline Type* ManagedWrapperTo##Name##OrRaise(MonoObject* wrapper) \
    { \
        return ManagedWrapperToOrRaise<Type>(wrapper); \
    }

// The wrapper of an object, made on first use; null for a null object, a behaviour (whose wrapper
// is its script instance) or a class id without a managed class.
MonoObject* GetOrCreateManagedWrapper(Object* object);
// Binds the wrapper to the object under the object mutex; when another thread bound one first,
// that one is answered and the given one is left to the collector.
MonoObject* BindManagedWrapper(MonoObject* wrapper, Object* object);
// May load the object; null for id 0.
MonoObject* InstanceIDToManagedWrapper(int instanceID);

// The wrapper of a native record that is not an engine object: the record's first word holds a
// pinned handle of it, the wrapper's first field the record's address.
MonoObject* GetOrCreateTrackedReference(void* record, MonoClass* klass);

// Whether the engine object behind a wrapper still exists (loading it when it is stored in a file).
bool IsNativeObjectAlive(MonoObject* wrapper);
// The managed equality: a wrapper whose engine object is gone equals null.
bool CompareBaseObjects(MonoObject* left, MonoObject* right);

// Script destruction. Destroy: refused outside play mode; by instance id, without loading (an object
// not in memory is left alone); a delay of 0 or less first disables the
// behaviour, or every behaviour of the game object and of its direct children; then the destruction
// is queued. DestroyImmediate destroys at once, as the engine's checked destruction does.
void DestroyFromScript(MonoObject* object, float delay);
void DestroyImmediateFromScript(MonoObject* object);

// Called from the managed ScriptableObject constructor.
void CreateNativeForScriptableObject(MonoObject* wrapper);
