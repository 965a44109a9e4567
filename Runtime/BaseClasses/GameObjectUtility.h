#pragma once
// Adding components under the component rules, checked destruction, creation from code, searches,
// broadcasts and the script-facing helpers of game objects.

#include <string>
#include <vector>

#include "Runtime/Allocator/dynamic_array.h"

typedef struct _MonoClass MonoClass;
class Object;
class MonoScript;
struct MessageIdentifier;
struct MessageData;

namespace Nerra
{
    class Component;
    class GameObject;
}

// What the component rules, destruction, searches and cloning ask of script behaviours (class 114).
// The script host fills it in when its behaviours exist; until then every entry is null and script
// behaviours are treated as having no script.
struct ScriptBehaviourHooks
{
    // The script of a managed class, null when it has none.
    MonoScript* (*findScriptForClass)(MonoClass* klass) = nullptr;
    // Makes the script of a behaviour class that has none yet; null for a class that is no behaviour.
    MonoScript* (*createScriptForClass)(MonoClass* klass) = nullptr;
    // The managed class of the script whose class has that name, null when none.
    MonoClass* (*findScriptClassByName)(const char* name) = nullptr;
    // A script's validity code (0 usable), its editor-script flag and its name.
    int (*getScriptType)(MonoScript* script) = nullptr;
    bool (*isEditorScript)(MonoScript* script) = nullptr;
    std::string (*getScriptName)(MonoScript* script) = nullptr;
    // Among klass and its bases, the class that allows only one instance; null when none.
    MonoClass* (*getDisallowMultipleClass)(MonoClass* klass) = nullptr;
    // The component types klass requires, as managed classes (types without a class left out).
    void (*getRequiredClasses)(MonoClass* klass, std::vector<MonoClass*>& classes) = nullptr;
    // The script class of a behaviour, null when its script is missing.
    MonoClass* (*getBehaviourClass)(Nerra::Component& behaviour) = nullptr;
    // The managed class of the behaviour's live script instance, null without one.
    MonoClass* (*getInstanceClass)(Nerra::Component& behaviour) = nullptr;
    // Gives a freshly produced behaviour its script, or without one a script instance of klass.
    void (*setupBehaviour)(Nerra::Component& behaviour, MonoScript* script, MonoClass* klass) = nullptr;
    // Whether the behaviour's own destruction is already under way.
    bool (*isBeingDestroyed)(Nerra::Component& behaviour) = nullptr;
    // Namespace, a dot and class name of the behaviour's script (the class name alone without one).
    std::string (*getFullClassName)(Nerra::Component& behaviour) = nullptr;
    // Binds a clone to the source's script (or managed class) before the copy fills its fields.
    void (*bindClone)(Object& clone, Object& source) = nullptr;
};
void SetScriptBehaviourHooks(const ScriptBehaviourHooks& hooks);
const ScriptBehaviourHooks& GetScriptBehaviourHooks();
// A script behaviour's script class; the managed class of any other component's engine class.
MonoClass* GetManagedClassOfComponent(Nerra::Component& component);

// Component rules (filled on first use from the built-in tables).
const dynamic_array<int>& RequiredComponentsOf(int classID);
const dynamic_array<int>& ConflictingComponentsOf(int classID);
bool AllowsMultipleInstances(int classID);
bool CanAddAnother(const Nerra::GameObject& gameObject, int classID);

struct PlannedComponent
{
    int classID;
    MonoClass* scriptClass;
};
// Turns a request into the components to create, required ones first; 1 accepted, 0 refused with the
// reason in error (when given).
int PlanComponentAddition(Nerra::GameObject& gameObject, int classID, MonoClass* scriptClass,
    dynamic_array<PlannedComponent>& addList, dynamic_array<PlannedComponent>& consideredList, std::string* error);

// Plans and creates; the component asked for, or null.
Nerra::Component* AddComponentChecked(Nerra::GameObject& gameObject, int classID, MonoClass* scriptClass,
    std::string* error);
// Produces a component of the class and attaches it without checking the component rules.
Nerra::Component* AddComponentUnchecked(Nerra::GameObject& gameObject, int classID, MonoClass* scriptClass,
    std::string* error);
// Production (new instance id, memory label BaseObject), Reset, AttachComponent, the script set-up of a
// script behaviour, Reset, ResetToContextDefaults and AwakeAfterLoad(4).
Nerra::Component* ProduceAndAttachComponent(Nerra::GameObject& gameObject, int classID, MonoClass* scriptClass,
    MonoScript* script, std::string* error);
// An engine class name (an optional "NerraEngine." prefix dropped) or a script class name.
Nerra::Component* AddComponentByName(Nerra::GameObject& gameObject, const char* name, std::string* error);
// Names up to a null; each refusal is logged as an error.
void AddComponentsByName(Nerra::GameObject& gameObject, const char* firstName, ...);

// The keep mark (hide flag value 4): level loading sets it on the objects that survive an unload.
bool HasKeepMark(const Object& object);
void SetKeepMark(Object& object, bool keep);

// Destruction.
void DestroyObjectChecked(Object* object, bool skipRemovalCheck = false);
bool CanRemoveComponent(Nerra::Component& component, std::string* error);
std::string ComponentDisplayName(Nerra::Component& component);
void DestroyGameObjectHierarchy(Nerra::GameObject& gameObject);
void DeleteObjectsByInstanceIDs(const int* instanceIDs, int count);

// Creation from code.
Nerra::GameObject* CreateGameObjectWithComponents(const char* name, const char* firstClassName, ...);
Nerra::GameObject* CreateGameObjectWithFlags(const char* name, bool activate, uint32_t hideFlags,
    const char* firstClassName, ...);
// Active, with a Transform; a null name becomes "New Game Object".
Nerra::GameObject* CreateGameObjectForScript(const char* name);
// The component, or null with the refusal logged as a plain message (mode 0x4) of the game object.
Nerra::Component* AddComponentForScriptByName(Nerra::GameObject& gameObject, const char* className);
Nerra::Component* AddComponentForScriptByClass(Nerra::GameObject& gameObject, MonoClass* klass);
void SmartResetObject(Object& object);

// Searches over the tagged active game objects.
Nerra::GameObject* FindGameObjectWithTag(uint32_t tag);
void FindGameObjectsWithTag(uint32_t tag, std::vector<Nerra::GameObject*>& gameObjects);
// The first "MainCamera"-tagged game object's enabled camera.
Nerra::Component* FindMainCamera();
Nerra::Component* GetComponentOfClassOrScript(Nerra::GameObject& gameObject, int classID, MonoClass* scriptClass);
Nerra::Component* GetComponentInSelfOrParentsExact(Nerra::GameObject& gameObject, int classID);
Nerra::Component* GetComponentInSelfOrParentsDerived(Nerra::GameObject& gameObject, int classID);
void CollectComponentsInChildren(Nerra::GameObject& gameObject, bool includeInactive, int classID,
    std::vector<Nerra::Component*>& components);
void CollectComponentsInChildrenUnchecked(Nerra::GameObject& gameObject, int classID,
    std::vector<Nerra::Component*>& components);

// Sends to every game object active in the hierarchy, by ascending instance id over a snapshot.
void SendMessageToAllActiveGameObjects(const MessageIdentifier& message, MessageData& data);
// The same with a data word of the parameter type (100000 integer, 100001 boolean, 0 none).
void SendMessageToAllActiveGameObjects(const MessageIdentifier& message, int parameterType, int value);

// "null", or "<name> (<type name>)".
std::string ObjectToString(Object* object);
