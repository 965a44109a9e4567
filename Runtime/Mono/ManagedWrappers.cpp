#include "Runtime/Mono/ManagedWrappers.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Utilities/Log.h"

Object* InstanceIDToObjectOfClass(int instanceID, int classID)
{
    Object* object = InstanceIDToObject(instanceID);
    if (object == nullptr || !object->IsDerivedFromClassID(classID))
        return nullptr;
    return object;
}

MonoObject* GetOrCreateManagedWrapper(Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (MonoObject* wrapper = object->GetManagedWrapper())
        return wrapper;
    const int classID = object->GetClassID();
    if (classID == ClassID::MonoBehaviour)
        return nullptr;
    MonoObject* wrapper = NewManagedWrapperForClassID(classID);
    return wrapper ? BindManagedWrapper(wrapper, object) : nullptr;
}

MonoObject* BindManagedWrapper(MonoObject* wrapper, Object* object)
{
    ObjectMutexLock lock;
    if (MonoObject* bound = object->GetManagedWrapper())
        return bound;
    ManagedWrapperSetCachedPtr(wrapper, object);
    ManagedWrapperSetInstanceID(wrapper, object->GetInstanceID());
    object->SetManagedWrapper(wrapper);
    return wrapper;
}

MonoObject* InstanceIDToManagedWrapper(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    return GetOrCreateManagedWrapper(InstanceIDToObject(instanceID));
}

MonoObject* GetOrCreateTrackedReference(void* record, MonoClass* klass)
{
    if (record == nullptr)
        return nullptr;
    int& handle = *static_cast<int*>(record);
    if (handle != 0)
    {
        if (MonoObject* target = ScriptingGCHandleGetTarget(handle))
            return target;
        ScriptingGCHandleFree(handle);
        handle = 0;
    }
    MonoObject* wrapper = InstantiateScriptingObject(klass);
    if (wrapper == nullptr)
        return nullptr;
    handle = ScriptingGCHandleNewPinned(wrapper);
    SetHandleObjectAddress(wrapper, record);
    return wrapper;
}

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

void DestroyImmediateFromScript(MonoObject* object)
{
    if (object == nullptr)
        return;
    Object* native = InstanceIDToObject(ManagedWrapperGetInstanceID(object));
    if (native != nullptr)
        DeleteObject(native);
}

void CreateNativeForScriptableObject(MonoObject* wrapper)
{
    if (wrapper == nullptr || ManagedWrapperGetInstanceID(wrapper) != 0)
        return;
    MonoClass* klass = mono_object_get_class(wrapper);
    const char* namespaceName = mono_class_get_namespace(klass);
    const char* name = mono_class_get_name(klass);
    WarningStringMsg("%s%s%s must be instantiated using the ScriptableObject.CreateInstance method instead of new %s.",
        namespaceName, namespaceName[0] != '\0' ? "." : "", name, name);

    // The behaviour that carries the script instance.
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(
        Object::Produce(ClassID::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    if (behaviour == nullptr)
        return;
    CreateMonoBehaviourForClass(*behaviour, klass, wrapper);
    behaviour->Reset();
    behaviour->ResetToContextDefaults();
    behaviour->AwakeAfterLoad(4);
}
