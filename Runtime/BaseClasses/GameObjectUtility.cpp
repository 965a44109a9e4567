// Creation of game objects from code, searches, broadcasts and the script-facing helpers.

#include <cstdarg>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/TransformHierarchy.h"
#include "Runtime/Scripting/ScriptingHost.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    constexpr uint32_t kMainCameraTag = 5;
    // A single bit, so SetKeepMark can change it without touching the other hide flags.
    constexpr uint32_t kKeepMarkHideFlag = 4;

    // Builds a game object without components and leaves it not yet activated; the callers decide
    // on that. The instance id is assigned first, and the hide flags are in place before Reset and
    // AwakeAfterLoad run. With setHideFlags false, hideFlags is ignored.
    Nerra::GameObject* NewGameObject(const char* name, bool setHideFlags, uint32_t hideFlags)
    {
        void* memory = AllocateMemory(sizeof(Nerra::GameObject), kMemBaseObject, 16, "", __LINE__);
        Nerra::GameObject* gameObject = new (memory) Nerra::GameObject(kMemBaseObject);
        gameObject->AssignNewInstanceID();
        if (setHideFlags)
            gameObject->SetHideFlags(hideFlags);
        gameObject->Reset();
        gameObject->SetName(name);
        gameObject->AwakeAfterLoad(4);
        return gameObject;
    }

    // The list must end with a null pointer, since nothing else stops the loop. A null firstName
    // adds nothing and reads no further argument. A name that is refused is logged, and the
    // following ones are still tried.
    void AddComponentsFromList(Nerra::GameObject& gameObject, const char* firstName, va_list names)
    {
        for (const char* name = firstName; name != nullptr; name = va_arg(names, const char*))
        {
            std::string error;
            if (AddComponentByName(gameObject, name, &error) == nullptr)
                ErrorStringObject(error, gameObject.GetInstanceID());
        }
    }

    Nerra::GameObject* ParentOf(Nerra::GameObject& gameObject)
    {
        Nerra::Component* transform = gameObject.GetComponentExact(ClassID::Transform);
        Nerra::Component* parent = transform ? GetParentTransform(*transform) : nullptr;
        return parent ? parent->GetGameObjectPtr() : nullptr;
    }

    // Appends matches in depth-first order, an object's own components before those of its
    // children. An inactive object loses only its own components; the descent into its children
    // continues and tests each of them separately.
    void Collect(Nerra::GameObject& gameObject, bool checkActivity, bool includeInactive, int classID,
        std::vector<Nerra::Component*>& components)
    {
        if (!checkActivity || includeInactive || gameObject.IsActive())
        {
            for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            {
                // The class id is read from the component list, and derived classes match too.
                if (IsDerivedFrom(gameObject.GetComponentClassIDAtIndex(i), classID))
                    components.push_back(gameObject.GetComponentPtrAtIndex(i));
            }
        }
        if (Nerra::Component* transform = gameObject.GetComponentExact(ClassID::Transform))
        {
            for (int i = 0; i < GetChildTransformCount(*transform); ++i)
            {
                Nerra::Component* child = GetChildTransform(*transform, i);
                if (Nerra::GameObject* childObject = child ? child->GetGameObjectPtr() : nullptr)
                    Collect(*childObject, checkActivity, includeInactive, classID, components);
            }
        }
    }
}

bool HasKeepMark(const Object& object)
{
    return (object.GetHideFlags() & kKeepMarkHideFlag) != 0;
}

// Flags 1 become 5 when the mark is set, and 5 become 1 again when it is cleared; repeating either
// call changes nothing.
void SetKeepMark(Object& object, bool keep)
{
    const uint32_t flags = object.GetHideFlags();
    object.SetHideFlags(keep ? (flags | kKeepMarkHideFlag) : (flags & ~kKeepMarkHideFlag));
}

// The object is activated before its components are added, so they join an already active object.
// The name list must end with a null pointer. The object is returned even if some of the
// components were refused.
Nerra::GameObject* CreateGameObjectWithComponents(const char* name, const char* firstClassName, ...)
{
    Nerra::GameObject* gameObject = NewGameObject(name, false, 0);
    gameObject->Activate();
    va_list names;
    va_start(names, firstClassName);
    AddComponentsFromList(*gameObject, firstClassName, names);
    va_end(names);
    return gameObject;
}

Nerra::GameObject* CreateGameObjectWithFlags(const char* name, bool activate, uint32_t hideFlags,
    const char* firstClassName, ...)
{
    Nerra::GameObject* gameObject = NewGameObject(name, true, hideFlags);
    // Has to come before the components are added, as in CreateGameObjectWithComponents. With
    // activate false, they are added to an object that has not been activated.
    if (activate)
        gameObject->Activate();
    va_list names;
    va_start(names, firstClassName);
    AddComponentsFromList(*gameObject, firstClassName, names);
    va_end(names);
    return gameObject;
}

Nerra::GameObject* CreateGameObjectForScript(const char* name)
{
    return CreateGameObjectWithComponents(name ? name : "New Game Object", "Transform", nullptr);
}

Nerra::Component* AddComponentForScriptByName(Nerra::GameObject& gameObject, const char* className)
{
    std::string error;
    Nerra::Component* component = AddComponentByName(gameObject, className, &error);
    if (component == nullptr)
        LogStringObject(error, gameObject.GetInstanceID());
    return component;
}

// A class for which the hook finds a script is added as a MonoBehaviour with that class. Any other
// class is looked up by its name among the engine classes and added without a script class. A null
// class returns null without a log entry.
Nerra::Component* AddComponentForScriptByClass(Nerra::GameObject& gameObject, MonoClass* klass)
{
    if (klass == nullptr)
        return nullptr;
    // Kept for the log call below, because adding a component can run code that destroys the game
    // object.
    const int gameObjectID = gameObject.GetInstanceID();
    std::string error;
    Nerra::Component* component = nullptr;
    const ScriptBehaviourHooks& hooks = GetScriptBehaviourHooks();
    if (hooks.findScriptForClass != nullptr && hooks.findScriptForClass(klass) != nullptr)
        component = AddComponentChecked(gameObject, ClassID::MonoBehaviour, klass, &error);
    else
        component = AddComponentChecked(gameObject, Object::FindClassIDByName(GetScriptingHost()->className(klass)),
            nullptr, &error);
    if (component == nullptr)
        LogStringObject(error, Object::FindLoadedObject(gameObjectID) ? gameObjectID : 0);
    return component;
}

// The order matters: the context defaults go on top of the plain reset values, and AwakeAfterLoad
// then sees the final state.
void SmartResetObject(Object& object)
{
    object.Reset();
    object.ResetToContextDefaults();
    object.AwakeAfterLoad(0);
}

// The list is circular, with lists.tagged itself as the sentinel: the walk ends on returning to
// it, and its owner is never read. An empty list, whose next is the sentinel, gives null. The
// first match in list order wins.
Nerra::GameObject* FindGameObjectWithTag(uint32_t tag)
{
    Nerra::ActiveGameObjectLists& lists = Nerra::GameObject::GetActiveGameObjectLists();
    for (Nerra::GameObjectListNode* node = lists.tagged.next; node != &lists.tagged; node = node->next)
    {
        if (node->owner->GetTag() == tag)
            return node->owner;
    }
    return nullptr;
}

// Appends to gameObjects without clearing it, so results of several calls can be gathered in one
// vector.
void FindGameObjectsWithTag(uint32_t tag, std::vector<Nerra::GameObject*>& gameObjects)
{
    Nerra::ActiveGameObjectLists& lists = Nerra::GameObject::GetActiveGameObjectLists();
    for (Nerra::GameObjectListNode* node = lists.tagged.next; node != &lists.tagged; node = node->next)
    {
        if (node->owner->GetTag() == tag)
            gameObjects.push_back(node->owner);
    }
}

Nerra::Component* FindMainCamera()
{
    std::vector<Nerra::GameObject*> tagged;
    FindGameObjectsWithTag(kMainCameraTag, tagged);
    for (Nerra::GameObject* gameObject : tagged)
    {
        Behaviour* camera = static_cast<Behaviour*>(gameObject->GetComponentExact(ClassID::Camera));
        // A tagged object without a camera, or with a disabled one, does not end the search; the
        // next tagged object gets its turn.
        if (camera != nullptr && camera->GetEnabled())
            return camera;
    }
    return nullptr;
}

// Engine classes are matched by class id, derived ones included. For MonoBehaviour the id says too
// little, so scriptClass decides, and a null scriptClass finds nothing.
Nerra::Component* GetComponentOfClassOrScript(Nerra::GameObject& gameObject, int classID, MonoClass* scriptClass)
{
    if (classID != ClassID::MonoBehaviour)
        return gameObject.GetComponentDerived(classID);
    const ScriptBehaviourHooks& hooks = GetScriptBehaviourHooks();
    if (scriptClass == nullptr || hooks.getInstanceClass == nullptr)
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (!IsDerivedFrom(gameObject.GetComponentClassIDAtIndex(i), ClassID::MonoBehaviour))
            continue;
        Nerra::Component* component = gameObject.GetComponentPtrAtIndex(i);
        // Uses the class of the live instance, so a behaviour that has none is passed over even if
        // its script would match.
        MonoClass* instanceClass = component ? hooks.getInstanceClass(*component) : nullptr;
        if (instanceClass != nullptr && GetScriptingHost()->isSubclassOf(instanceClass, scriptClass))
            return component;
    }
    return nullptr;
}

// Starts with the object itself and climbs parent by parent, so the nearest match wins. Activity
// is not considered, and a derived class does not count; GetComponentInSelfOrParentsDerived
// accepts those.
Nerra::Component* GetComponentInSelfOrParentsExact(Nerra::GameObject& gameObject, int classID)
{
    for (Nerra::GameObject* current = &gameObject; current != nullptr; current = ParentOf(*current))
    {
        if (Nerra::Component* component = current->GetComponentExact(classID))
            return component;
    }
    return nullptr;
}

Nerra::Component* GetComponentInSelfOrParentsDerived(Nerra::GameObject& gameObject, int classID)
{
    for (Nerra::GameObject* current = &gameObject; current != nullptr; current = ParentOf(*current))
    {
        if (Nerra::Component* component = current->GetComponentDerived(classID))
            return component;
    }
    return nullptr;
}

void CollectComponentsInChildren(Nerra::GameObject& gameObject, bool includeInactive, int classID,
    std::vector<Nerra::Component*>& components)
{
    Collect(gameObject, true, includeInactive, classID, components);
}

// Leaves the activity test out altogether, so the value passed for includeInactive has no effect
// here.
void CollectComponentsInChildrenUnchecked(Nerra::GameObject& gameObject, int classID,
    std::vector<Nerra::Component*>& components)
{
    Collect(gameObject, false, true, classID, components);
}

void SendMessageToAllActiveGameObjects(const MessageIdentifier& message, MessageData& data)
{
    std::vector<Object*> gameObjects;
    Object::FindAllDerivedObjectPointers(ClassID::GameObject, &gameObjects, false);
    // Ids are stored instead of pointers because a message handler may destroy game objects that
    // are still waiting for their turn.
    dynamic_array<int> ids(kMemTempAlloc);
    ids.reserve(gameObjects.size());
    for (Object* object : gameObjects)
    {
        if (static_cast<Nerra::GameObject*>(object)->IsActive())
            ids.push_back(object->GetInstanceID());
    }
    std::sort(ids.begin(), ids.end());
    for (int id : ids)
    {
        Nerra::GameObject* gameObject = static_cast<Nerra::GameObject*>(Object::FindLoadedObject(id));
        // Checked again just before sending: an earlier handler may have destroyed or deactivated
        // this object. Objects created or activated during the broadcast are not reached, as their
        // ids are not in the list.
        if (gameObject != nullptr && gameObject->IsActive())
            gameObject->SendMessage(message, data);
    }
}

void SendMessageToAllActiveGameObjects(const MessageIdentifier& message, int parameterType, int value)
{
    MessageData data(parameterType, value);
    SendMessageToAllActiveGameObjects(message, data);
}

// A script behaviour shows its full script class name when the hook is there; anything else gets
// the engine prefix. An object named Door with the class name GameObject gives "Door
// (NerraEngine.GameObject)".
std::string ObjectToString(Object* object)
{
    if (object == nullptr)
        return "null";
    std::string type;
    const ScriptBehaviourHooks& hooks = GetScriptBehaviourHooks();
    if (IsDerivedFrom(object->GetClassID(), ClassID::MonoBehaviour) && hooks.getFullClassName != nullptr)
        type = hooks.getFullClassName(*static_cast<Nerra::Component*>(object));
    else
        type = std::string("NerraEngine.") + Object::ClassIDToName(object->GetClassID());
    return FormatString("%s (%s)", object->GetName(), type.c_str());
}
