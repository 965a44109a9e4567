/*
 * Answers script calls that look up components and objects, send messages by name and schedule
 * delayed method calls. Component searches turn the managed type into a SearchClass, test
 * components one by one through MatchAt and return managed wrappers. Messages run script code that
 * can destroy the objects being walked, so those functions remember instance IDs and look them up
 * again after a call. The search over all objects maps the managed class to an engine class ID,
 * gathers candidates by that ID and then filters them by mode and by managed class.
 */
#include "Runtime/Mono/ScriptQueries.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include <mono/metadata/class.h>

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Log.h"

// Walks from klass towards its base classes and looks up each class name among the engine classes
// until one is registered. The result can still be an ID without a class record when no step
// succeeds, so a caller that needs the record must test for it, as FindAllObjectsOfType does.
int ScriptingClassToNativeClassID(MonoClass* klass)
{
    if (klass == nullptr || !IsMonoManagerAvailable())
        return -1;
    const CommonScriptingClasses& common = GetMonoManager().GetCommonClasses();
    if (common.engineObject == nullptr || !mono_class_is_subclass_of(klass, common.engineObject, 0))
        return -1;
    const bool isScript = common.monoBehaviour && mono_class_is_subclass_of(klass, common.monoBehaviour, 0);
    int id = -1;
    for (MonoClass* current = klass; current != nullptr; current = mono_class_get_parent(current))
    {
        if (!mono_class_is_subclass_of(current, common.engineObject, 0))
            break;
        const std::string name = mono_class_get_name(current);
        const std::string namespaceName = mono_class_get_namespace(current);
        // ScriptableObject is looked up as MonoBehaviour, so a class derived from it ends at the
        // MonoBehaviour ID. The lookup pointer may point into name, which must therefore outlive
        // the call below.
        const char* lookup = name == "ScriptableObject" && namespaceName == "NerraEngine" ? "MonoBehaviour"
                                                                                           : name.c_str();
        id = Object::FindClassIDByName(lookup);
        if (id >= 0 && Object::FindClassRecord(id) != nullptr)
        {
            // Names are matched without regard to namespace, so a script can share its name with
            // an engine class. A script class called Camera that derives from MonoBehaviour first
            // finds the Camera ID, is sent on by this test and ends at MonoBehaviour.
            if (isScript && !IsDerivedFrom(id, ClassID::MonoBehaviour))
                continue;
            return id;
        }
    }
    return id;
}

namespace
{
    // What a search looks for: an engine class id, or else a script class.
    using SearchClass = ScriptingManager::SearchClass;

    // These three classes match by exact ID only; a component of a class derived from one of them
    // is not found by searching for the base. Any other wanted class also accepts derived ones.
    bool MatchesClassID(int classID, int wanted)
    {
        if (classID == wanted)
            return true;
        if (wanted == ClassID::Transform || wanted == ClassID::Animation || wanted == ClassID::Camera)
            return false;
        return IsDerivedFrom(classID, wanted);
    }

    // Compares through the script cache, so a behaviour needs no managed instance to match, but
    // one without a cache never does.
    bool MatchesScriptClass(int classID, Nerra::Component& component, MonoClass* wanted)
    {
        if (classID != ClassID::MonoBehaviour)
            return false;
        MonoScriptCache* cache = static_cast<MonoBehaviour&>(component).GetScriptCache();
        return cache != nullptr && cache->IsClassOrSubclassOf(wanted);
    }

    // The component at index i (resolved) when it matches the search, else null.
    Nerra::Component* MatchAt(Nerra::GameObject& gameObject, int i, const SearchClass& search)
    {
        const int classID = gameObject.GetComponentClassIDAtIndex(i);
        Nerra::Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component == nullptr)
            return nullptr;
        // A class ID of -1 marks a search for a script class; search.klass is then what decides.
        const bool matches = search.classID != -1 ? MatchesClassID(classID, search.classID)
                                                  : MatchesScriptClass(classID, *component, search.klass);
        return matches ? component : nullptr;
    }

    // Appends the matches of one game object in component order.
    void CollectOnGameObject(Nerra::GameObject& gameObject, const SearchClass& search, bool includeInactive,
        std::vector<Nerra::Component*>& out)
    {
        if (!includeInactive && !gameObject.IsActive())
            return;
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            if (Nerra::Component* component = MatchAt(gameObject, i, search))
                out.push_back(component);
    }

    // Adds an object's own matches before those of its children, depth first. An inactive object
    // is left out by CollectOnGameObject, yet its children are still visited.
    void CollectRecursive(Nerra::GameObject& gameObject, const SearchClass& search, bool includeInactive,
        std::vector<Nerra::Component*>& out)
    {
        CollectOnGameObject(gameObject, search, includeInactive, out);
        Transform* transform = gameObject.GetTransformPtr();
        if (transform == nullptr)
            return;
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
        {
            Transform* child = transform->GetChild(i);
            if (Nerra::GameObject* childObject = child ? child->GetGameObjectPtr() : nullptr)
                CollectRecursive(*childObject, search, includeInactive, out);
        }
    }

    // Starts with the given object itself and goes on to the root; an inactive object on the way
    // adds nothing but does not end the climb.
    void CollectUpwards(Nerra::GameObject& gameObject, const SearchClass& search, bool includeInactive,
        std::vector<Nerra::Component*>& out)
    {
        for (Nerra::GameObject* current = &gameObject; current != nullptr;)
        {
            CollectOnGameObject(*current, search, includeInactive, out);
            Transform* transform = current->GetTransformPtr();
            Transform* parent = transform ? transform->GetParent() : nullptr;
            current = parent ? parent->GetGameObjectPtr() : nullptr;
        }
    }
}

// Upwards counts only together with recursive; alone it searches just the given object. A type
// without a search class gives null, while a valid type without matches gives an empty array.
MonoArray* GetComponentsOfType(Nerra::GameObject& gameObject, MonoObject* systemType, bool typedArray, bool recursive,
    bool includeInactive, bool upwards)
{
    const SearchClass search = GetScriptingManager().GetSearchClassForSystemType(systemType);
    MonoClass* klass = search.klass;
    if (klass == nullptr)
        return nullptr;
    std::vector<Nerra::Component*> found;
    if (upwards && recursive)
        CollectUpwards(gameObject, search, includeInactive, found);
    else if (recursive)
        CollectRecursive(gameObject, search, includeInactive, found);
    else
        CollectOnGameObject(gameObject, search, includeInactive, found);

    // A typed array has the requested class as its element class, otherwise the elements are
    // declared as Component.
    MonoClass* elementClass = typedArray ? klass : GetScriptingManager().ClassIDToScriptingClass(ClassID::Component);
    MonoArray* array = CreateScriptingArray(elementClass, int(found.size()));
    for (size_t i = 0; i < found.size(); ++i)
        SetScriptingArrayElementObject(array, int(i), GetOrCreateManagedWrapper(found[i]));
    return array;
}

// Returns the first match in component order and, unlike the array search, does not look at
// whether the game object is active.
MonoObject* GetComponentOfType(Nerra::GameObject& gameObject, MonoObject* systemType)
{
    if (systemType == nullptr)
    {
        RaiseArgumentException("Type cannot be null.");
        return nullptr;
    }
    const SearchClass search = GetScriptingManager().GetSearchClassForSystemType(systemType);
    if (search.klass == nullptr)
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (Nerra::Component* component = MatchAt(gameObject, i, search))
            return GetOrCreateManagedWrapper(component);
    return nullptr;
}

// Tries the name as an engine component class first, and such a name ends the search there even if
// a script shares it. Otherwise it settles on a script class and returns the first behaviour
// instance that fits it.
MonoObject* GetComponentByName(Nerra::GameObject& gameObject, const char* name)
{
    const int classID = Object::FindClassIDByName(name);
    if (classID >= 0 && IsDerivedFrom(classID, ClassID::Component))
        return GetOrCreateManagedWrapper(gameObject.GetComponentDerived(classID));

    MonoClass* wanted = nullptr;
    // A script found by name decides the class even if that class is null; the scan of the
    // object's own behaviours is used only when no script is found.
    if (MonoScript* script = GetMonoManager().FindMonoScriptForClassName(name))
        wanted = script->GetClass();
    else
    {
        if (name[0] == '\0')
            return nullptr;
        // The last behaviour whose script class carries the name.
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            if (!IsDerivedFrom(gameObject.GetComponentClassIDAtIndex(i), ClassID::MonoBehaviour))
                continue;
            MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(gameObject.GetComponentPtrAtIndex(i));
            if (behaviour != nullptr && behaviour->GetScriptClassName() == name)
                wanted = behaviour->GetClass();
        }
    }
    if (wanted == nullptr)
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (!IsDerivedFrom(gameObject.GetComponentClassIDAtIndex(i), ClassID::MonoBehaviour))
            continue;
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(gameObject.GetComponentPtrAtIndex(i));
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
            continue;
        MonoClass* klass = mono_object_get_class(behaviour->GetInstance());
        // The last argument makes interfaces count too, so an instance fits if its class is
        // wanted, derives from it or implements it.
        if (mono_class_is_subclass_of(klass, wanted, 1))
            return behaviour->GetInstance();
    }
    return nullptr;
}

namespace
{
    // Answers whether a behaviour received it; destroyed is set when the game object went away.
    bool SendToOne(Nerra::GameObject& gameObject, const char* methodName, MonoObject* value, bool& destroyed)
    {
        destroyed = false;
        if (!gameObject.IsActive())
            return false;
        // Taken before any script runs, because gameObject must not be touched once a method has
        // destroyed it.
        const int gameObjectID = gameObject.GetInstanceID();
        bool received = false;
        // Each behaviour that has the method gets the message, not just the first. The count is
        // read again on every pass, as a called method may add or remove components.
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            if (gameObject.GetComponentClassIDAtIndex(i) != ClassID::MonoBehaviour)
                continue;
            MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(gameObject.GetComponentPtrAtIndex(i));
            if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
                continue;
            ScriptingMethod* method = behaviour->FindMethod(methodName);
            if (method == nullptr)
                continue;
            behaviour->InvokeMethodOrCoroutineChecked(method, value);
            received = true;
            // The ID no longer resolving means the call destroyed the game object; leaving at once
            // avoids reading its component list again.
            if (Object::FindLoadedObject(gameObjectID) == nullptr)
            {
                destroyed = true;
                return true;
            }
        }
        return received;
    }

    // Sends to the object first and then to its children, depth first. An inactive object receives
    // nothing itself, but the walk still goes on to its children.
    bool BroadcastRecursive(Nerra::GameObject& gameObject, const char* methodName, MonoObject* value)
    {
        const int gameObjectID = gameObject.GetInstanceID();
        bool destroyed = false;
        bool received = SendToOne(gameObject, methodName, value, destroyed);
        if (destroyed || Object::FindLoadedObject(gameObjectID) == nullptr)
            return received;
        Transform* transform = gameObject.GetTransformPtr();
        for (int i = 0; transform != nullptr && i < transform->GetChildrenCount(); ++i)
        {
            Transform* child = transform->GetChild(i);
            // The recursive call stands on the left so that it runs even when received is already
            // true; the other way round, the first receiver would stop the broadcast.
            if (Nerra::GameObject* childObject = child ? child->GetGameObjectPtr() : nullptr)
                received = BroadcastRecursive(*childObject, methodName, value) || received;
            // A child's method can destroy this object and with it the transform that the loop
            // reads next.
            if (Object::FindLoadedObject(gameObjectID) == nullptr)
                break;
        }
        return received;
    }
}

bool SendMessageToGameObject(Nerra::GameObject& gameObject, const char* methodName, MonoObject* value)
{
    bool destroyed = false;
    return SendToOne(gameObject, methodName, value, destroyed);
}

bool BroadcastMessageToGameObject(Nerra::GameObject& gameObject, const char* methodName, MonoObject* value)
{
    return BroadcastRecursive(gameObject, methodName, value);
}

// Climbs by instance ID and resolves it afresh at each step, so a parent destroyed by an earlier
// message ends the loop instead of being dereferenced.
bool SendMessageUpwardsFromGameObject(Nerra::GameObject& gameObject, const char* methodName, MonoObject* value)
{
    bool received = false;
    int currentID = gameObject.GetInstanceID();
    while (Nerra::GameObject* current = static_cast<Nerra::GameObject*>(Object::FindLoadedObject(currentID)))
    {
        Transform* transform = current->GetTransformPtr();
        Transform* parent = transform ? transform->GetParent() : nullptr;
        Nerra::GameObject* parentObject = parent ? parent->GetGameObjectPtr() : nullptr;
        // The parent is noted before sending, so the climb continues even if the message destroys
        // the current object. An ID of 0 means there is no parent.
        const int parentID = parentObject ? parentObject->GetInstanceID() : 0;
        bool destroyed = false;
        received = SendToOne(*current, methodName, value, destroyed) || received;
        if (parentID == 0)
            break;
        currentID = parentID;
    }
    return received;
}

// Collects the IDs of all candidates first, then filters them into a buffer of wrappers and copies
// those into an array of exactly the right length. An invalid type logs an error and gives null;
// no matches give an empty array.
MonoArray* FindAllObjectsOfType(MonoObject* systemType, int mode)
{
    MonoClass* klass = GetScriptingClassFromSystemType(systemType);
    if (klass == nullptr)
    {
        ErrorString("FindAllObjectsOfType: Invalid Type");
        return nullptr;
    }
    const int classID = ScriptingClassToNativeClassID(klass);
    if (classID < 0 || Object::FindClassRecord(classID) == nullptr)
    {
        ErrorString(std::string("FindAllObjectsOfType: The type has to be derived from NerraEngine.Object. Type is ") +
            mono_class_get_name(klass) + ".");
        return nullptr;
    }
    std::vector<int> ids;
    Object::FindAllDerivedObjects(classID, &ids, true);

    constexpr size_t kStackEntries = 496;
    MonoObject* stackBuffer[kStackEntries];
    std::vector<MonoObject*> heapBuffer;
    MonoObject** kept = stackBuffer;
    // Up to 496 candidates fit the stack buffer; 497 or more use the heap. Either way there is
    // room for every ID, so the writes at count cannot run past the end.
    if (ids.size() > kStackEntries)
    {
        heapBuffer.resize(ids.size());
        kept = heapBuffer.data();
    }
    size_t count = 0;
    for (int id : ids)
    {
        // An ID may no longer resolve by the time its turn comes, so each is looked up again here.
        Object* object = Object::FindLoadedObject(id);
        if (object == nullptr)
            continue;
        // Objects with this hide flag bit set are returned in mode 2 only.
        if (mode != 2 && (object->GetHideFlags() & 4))
            continue;
        if (mode == 1)
        {
            if (object->IsPersistent())
                continue;
            if (object->IsDerivedFromClassID(ClassID::GameObject))
            {
                if (!static_cast<Nerra::GameObject*>(object)->IsActive())
                    continue;
            }
            else if (object->IsDerivedFromClassID(ClassID::Component))
            {
                // Scriptable objects share the MonoBehaviour class ID but are not judged by a game
                // object; without this exception the owner test below would drop those that have
                // none.
                const bool scriptable = object->GetClassID() == ClassID::MonoBehaviour &&
                    static_cast<MonoBehaviour*>(object)->GetScriptType() == kScriptTypeScriptableObjectDerived;
                if (!scriptable)
                {
                    Nerra::GameObject* owner = static_cast<Nerra::Component*>(object)->GetGameObjectPtr();
                    if (owner == nullptr || !owner->IsActive())
                        continue;
                }
            }
        }
        MonoObject* wrapper = GetOrCreateManagedWrapper(object);
        if (wrapper == nullptr)
            continue;
        // A native subclass can have a managed class outside the one asked for (a cubemap under
        // Texture2D, a shader under TextAsset, a script under another script's class): left out, as the
        // typed array could not hold it.
        if (!mono_class_is_subclass_of(mono_object_get_class(wrapper), klass, 1))
            continue;
        kept[count++] = wrapper;
    }
    MonoArray* array = CreateScriptingArray(klass, int(count));
    for (size_t i = 0; i < count; ++i)
        SetScriptingArrayElementObject(array, int(i), kept[i]);
    return array;
}

namespace
{
    // The behaviour may have lost its managed instance between scheduling and the call, in which
    // case nothing is invoked.
    void InvokeByNameCallback(Object* object, void* userData)
    {
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
        if (behaviour->GetInstance() == nullptr)
            return;
        behaviour->CallMethodByName(static_cast<const char*>(userData));
    }

    // Releases the copy made with strdup, which has to go back through free and not delete.
    void FreeInvokeName(void* userData)
    {
        std::free(userData);
    }
}

// Schedules a call by name on the behaviour; the instance is tested when the call comes due, not
// here.
void InvokeDelayedByName(MonoBehaviour& behaviour, const char* methodName, float delay, float repeatRate)
{
    // Accepts 0 or anything above the limit: 0.5 passes, while 0.000005 and negative rates raise
    // the exception. Writing the test as a negation also rejects NaN, for which both comparisons
    // are false.
    if (!(repeatRate == 0.0f || repeatRate > 0.00001f))
    {
        RaiseNerraException("Invoke repeat rate has to be larger than 0.00001F)");
        return;
    }
    DelayedCallManager* calls = GetDelayedCallManagerPtr();
    if (calls == nullptr)
        return;
    // The name is copied because the caller's string may be gone when the call comes due. The copy
    // is passed along with FreeInvokeName as its clean-up function, and it is made only after the
    // manager test, so the early return leaves nothing to free.
    calls->CallDelayed(&InvokeByNameCallback, PPtr<Object>(&behaviour), delay, strdup(methodName), repeatRate,
        &FreeInvokeName, 3);
}
