#pragma once
// The one managed wrapper of each engine object that scripts see.

#include "Runtime/Mono/ScriptingObjects.h"

class Object;
typedef struct _MonoClass MonoClass;

// The wrapper of an object, made on first use; null for a null object, a behaviour (whose wrapper
// is its script instance) or a class id without a managed class.
MonoObject* GetOrCreateManagedWrapper(Object* object);
MonoObject* GetOrCreateManagedWrapperForComponent(Object* component);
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

// Script destruction. Destroy: refused outside play mode; a delay of 0 or less first disables the
// behaviour, or every behaviour of the game object and of its direct children; then the destruction
// is queued. DestroyImmediate destroys at once, as the engine's checked destruction does.
void DestroyFromScript(MonoObject* object, float delay);
void DestroyImmediateFromScript(MonoObject* object);

// Called from the managed ScriptableObject constructor.
void CreateNativeForScriptableObject(MonoObject* wrapper);
