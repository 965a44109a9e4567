/*
 * Ties native engine objects to the managed objects that scripts hold: it creates and binds
 * wrappers, compares them, and carries out destruction asked for by scripts. The two sides are
 * joined by an instance id and a cached pointer in the wrapper, and by the wrapper stored in the
 * native object. Ids are looked up again wherever script code may have run in between, because a
 * native pointer may no longer be valid then. Wrapper creation and the destroy calls are refused,
 * with an error, on a thread whose t_EngineObjectsRefused is set.
 */
#include "Runtime/Mono/ManagedWrappers.h"

#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/object.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Utilities/Log.h"

// Null stands both for an id without an object and for an object of another class, so a caller may
// cast a non-null result to the class asked for.
Object* InstanceIDToObjectOfClass(int instanceID, int classID)
{
    Object* object = InstanceIDToObject(instanceID);
    if (object == nullptr || !object->IsDerivedFromClassID(classID))
        return nullptr;
    return object;
}

void ReportRefusedEngineCall()
{
    // The innermost managed frame is the call that reached the engine.
    std::string name;
    // The callback returns 0 to go on to the next frame and 1 to stop, so the first frame with a
    // class supplies the name, such as Space.Type::Method, or Type::Method without a namespace. If
    // no frame has one, the message falls back to a general phrase.
    mono_stack_walk_no_il(
        [](MonoMethod* method, int32_t, int32_t, mono_bool, void* data) -> mono_bool {
            std::string& out = *static_cast<std::string*>(data);
            MonoClass* klass = method != nullptr ? mono_method_get_class(method) : nullptr;
            if (klass == nullptr)
                return 0;
            const char* space = mono_class_get_namespace(klass);
            out = std::string(space != nullptr && *space != '\0' ? std::string(space) + "." : std::string()) +
                  mono_class_get_name(klass) + "::" + mono_method_get_name(method);
            return 1;
        },
        &name);
    ErrorString((name.empty() ? std::string("An engine call") : name) +
                " can only be called from the main thread: it was refused on the audio thread.");
}

MonoObject* GetOrCreateManagedWrapper(Object* object)
{
    if (object == nullptr)
        return nullptr;
    // Tested before the native object is touched, so a refused thread does not read from it.
    if (t_EngineObjectsRefused)
    {
        ReportRefusedEngineCall();
        return nullptr;
    }
    if (MonoObject* wrapper = object->GetManagedWrapper())
        return wrapper;
    const int classID = object->GetClassID();
    // A script behaviour's managed object is an instance of the script's own class, which the
    // class id does not tell, so none can be made here.
    if (classID == ClassID::MonoBehaviour)
        return nullptr;
    MonoObject* wrapper = NewManagedWrapperForClassID(classID);
    // Another thread may have bound a wrapper since the check above. The result of the binding is
    // what counts, not the wrapper just made.
    return wrapper ? BindManagedWrapper(wrapper, object) : nullptr;
}

// Joins the two under the object lock, and the first binding wins. A caller must go on with the
// returned wrapper: if one was bound already, the one passed in stays without pointer and id.
MonoObject* BindManagedWrapper(MonoObject* wrapper, Object* object)
{
    ObjectMutexLock lock;
    if (MonoObject* bound = object->GetManagedWrapper())
        return bound;
    // The wrapper is filled in before the native object gives it out, because
    // GetOrCreateManagedWrapper reads it without taking this lock.
    ManagedWrapperSetCachedPtr(wrapper, object);
    ManagedWrapperSetInstanceID(wrapper, object->GetInstanceID());
    object->SetManagedWrapper(wrapper);
    return wrapper;
}

MonoObject* InstanceIDToManagedWrapper(int instanceID)
{
    // Id 0 means no object, so no lookup is made.
    if (instanceID == 0)
        return nullptr;
    return GetOrCreateManagedWrapper(InstanceIDToObject(instanceID));
}

MonoObject* GetOrCreateTrackedReference(void* record, MonoClass* klass)
{
    if (record == nullptr)
        return nullptr;
    // The record must begin with an int that holds its garbage-collector handle, 0 meaning none
    // yet.
    int& handle = *static_cast<int*>(record);
    if (handle != 0)
    {
        if (MonoObject* target = ScriptingGCHandleGetTarget(handle))
            return target;
        // The handle has lost its target: it is released and cleared before a new wrapper is made.
        // If that then fails, the record is left at 0 and the next call tries again.
        ScriptingGCHandleFree(handle);
        handle = 0;
    }
    MonoObject* wrapper = InstantiateScriptingObject(klass);
    if (wrapper == nullptr)
        return nullptr;
    // The handle is stored in the record, so later calls return this same wrapper while its target
    // exists.
    handle = ScriptingGCHandleNewPinned(wrapper);
    SetHandleObjectAddress(wrapper, record);
    return wrapper;
}

// A cached pointer settles the question at once. Without one, the id decides: a wrapper whose
// object can still be found counts as alive, script behaviours excepted.
bool IsNativeObjectAlive(MonoObject* wrapper)
{
    if (wrapper == nullptr)
        return false;
    if (ManagedWrapperGetCachedPtr(wrapper) != nullptr)
        return true;
    Object* object = InstanceIDToObject(ManagedWrapperGetInstanceID(wrapper));
    if (object == nullptr)
        return false;
    // A behaviour whose wrapper lost its pointer was destroyed.
    return object->GetClassID() != ClassID::MonoBehaviour;
}

// Equality as scripts see it, where a destroyed object equals null. Two destroyed objects are
// equal to each other, a live and a destroyed one are not, and two live ones are equal when their
// instance ids are.
bool CompareBaseObjects(MonoObject* left, MonoObject* right)
{
    const bool leftNull = !IsNativeObjectAlive(left);
    const bool rightNull = !IsNativeObjectAlive(right);
    if (right == nullptr)
        return leftNull;
    if (leftNull || rightNull)
        return leftNull && rightNull;
    return ManagedWrapperGetInstanceID(left) == ManagedWrapperGetInstanceID(right);
}

namespace
{
    // Goes by the id instead of the cached pointer, and gives null for a null wrapper.
    Object* NativeObjectOfWrapper(MonoObject* wrapper)
    {
        return wrapper != nullptr ? InstanceIDToObject(ManagedWrapperGetInstanceID(wrapper)) : nullptr;
    }

    void CollectBehaviours(Nerra::GameObject& gameObject, std::vector<int>& out)
    {
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            Nerra::Component* component = gameObject.GetComponentPtrAtIndex(i);
            if (component != nullptr && component->IsDerivedFromClassID(ClassID::Behaviour))
                out.push_back(component->GetInstanceID());
        }
    }

    // The behaviours of the object, or of a game object and of its direct children's game objects,
    // switched off now. Ids are collected first: an OnDisable may change the component lists.
    void DisableBehavioursForDestruction(Object& object)
    {
        std::vector<int> behaviours;
        // A behaviour stands for itself alone; its game object and its siblings stay as they are.
        // Components that are not behaviours have nothing to switch off.
        if (object.IsDerivedFromClassID(ClassID::Behaviour))
            behaviours.push_back(object.GetInstanceID());
        else if (object.GetClassID() == ClassID::GameObject)
        {
            Nerra::GameObject& gameObject = static_cast<Nerra::GameObject&>(object);
            CollectBehaviours(gameObject, behaviours);
            if (Transform* transform = gameObject.GetTransformPtr())
            {
                // One level only: grandchildren are not visited.
                for (int i = 0; i < transform->GetChildrenCount(); ++i)
                {
                    Transform* child = transform->GetChild(i);
                    if (child != nullptr && child->GetGameObjectPtr() != nullptr)
                        CollectBehaviours(*child->GetGameObjectPtr(), behaviours);
                }
            }
        }
        for (int id : behaviours)
        {
            // Looked up anew for each id, since switching off an earlier behaviour can run script
            // code that destroys a later one.
            if (Object* behaviour = Object::FindLoadedObject(id))
                static_cast<Behaviour*>(behaviour)->SetEnabled(false);
        }
    }
}

void DestroyFromScript(MonoObject* object, float delay)
{
    if (t_EngineObjectsRefused)
    {
        ReportRefusedEngineCall();
        return;
    }
    if (!IsWorldPlaying())
    {
        ErrorString("Destroy may not be called from edit mode! Use DestroyImmediate instead.\n"
                    "Also think twice if you really want to destroy something in edit mode. "
                    "Since this will destroy objects permanently.");
        return;
    }
    // By instance id, without loading: an object that is not in memory is not destroyed.
    Object* native = Object::FindLoadedObject(ManagedWrapperGetInstanceID(object));
    if (native == nullptr)
        return;
    // Without a delay the behaviours are switched off at once, though the destruction itself still
    // goes through the delayed call below. With a positive delay they are left enabled here.
    if (delay <= 0.0f)
    {
        // Kept because the pointer may be dangling once the behaviours have been switched off.
        const int instanceID = native->GetInstanceID();
        DisableBehavioursForDestruction(*native);
        // A script's OnDisable may have destroyed it already.
        native = Object::FindLoadedObject(instanceID);
        if (native == nullptr)
            return;
    }
    DestroyObjectDelayed(native, delay);
}

// Works outside play mode too, and does not switch behaviours off first. A null wrapper, or one
// whose id finds no object, is ignored.
void DestroyImmediateFromScript(MonoObject* object)
{
    if (t_EngineObjectsRefused)
    {
        ReportRefusedEngineCall();
        return;
    }
    if (Object* native = NativeObjectOfWrapper(object))
        DestroyObjectChecked(native);
}

// Gives a native counterpart to a script object made with plain new. A non-zero id means it
// already has one, so nothing is done a second time.
void CreateNativeForScriptableObject(MonoObject* wrapper)
{
    if (wrapper == nullptr || ManagedWrapperGetInstanceID(wrapper) != 0)
        return;
    MonoClass* klass = mono_object_get_class(wrapper);
    const char* namespaceName = mono_class_get_namespace(klass);
    const char* name = mono_class_get_name(klass);
    // For a class Item in namespace Game this prints Game.Item first and the bare Item at the end;
    // without a namespace the dot is left out.
    WarningStringMsg("%s%s%s must be instantiated using the ScriptableObject.CreateInstance method instead of new %s.",
        namespaceName, namespaceName[0] != '\0' ? "." : "", name, name);

    // The behaviour that carries the script instance.
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(
        Object::Produce(ClassID::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    if (behaviour == nullptr)
        return;
    // The script instance is attached first, so that the resets and the awake step work on a
    // behaviour that already has it.
    CreateMonoBehaviourForClass(*behaviour, klass, wrapper);
    behaviour->Reset();
    behaviour->ResetToContextDefaults();
    behaviour->AwakeAfterLoad(4);
}
