#pragma once
// The engine side of the script calls that search components and objects by type or name, send
// messages by name to a game object's behaviours and invoke a behaviour method after a delay.

#include <string>

typedef struct _MonoClass MonoClass;
typedef struct _MonoObject MonoObject;
typedef struct _MonoArray MonoArray;
class MonoBehaviour;

namespace Nerra
{
    class GameObject;
}

// The engine class id of a managed class (its nearest engine base), or -1.
int ScriptingClassToNativeClassID(MonoClass* klass);

MonoArray* GetComponentsOfType(Nerra::GameObject& gameObject, MonoObject* systemType, bool typedArray, bool recursive,
    bool includeInactive, bool upwards);
// Raises the argument exception "Type cannot be null." for a null type.
MonoObject* GetComponentOfType(Nerra::GameObject& gameObject, MonoObject* systemType);
MonoObject* GetComponentByName(Nerra::GameObject& gameObject, const char* name);

// Whether a behaviour received the message; value is the optional argument.
bool SendMessageToGameObject(Nerra::GameObject& gameObject, const char* methodName, MonoObject* value);
bool BroadcastMessageToGameObject(Nerra::GameObject& gameObject, const char* methodName, MonoObject* value);
bool SendMessageUpwardsFromGameObject(Nerra::GameObject& gameObject, const char* methodName, MonoObject* value);

// Mode 1: live scene objects; mode 2: everything, assets and hidden objects included.
MonoArray* FindAllObjectsOfType(MonoObject* systemType, int mode);

// Raises the engine exception for a repeat rate that is neither 0 nor above 0.00001.
void InvokeDelayedByName(MonoBehaviour& behaviour, const char* methodName, float delay, float repeatRate);
