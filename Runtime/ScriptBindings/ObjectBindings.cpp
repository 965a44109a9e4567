// NerraEngine.Object: identity and equality, cloning, destruction, search and the name.

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/CloneObject.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Mono/ScriptQueries.h"
#include "Runtime/ScriptBindings/BindingSupport.h"

namespace
{
    Object* ManagedWrapperToObjectOrRaise(MonoObject* wrapper)
    {
        return ManagedWrapperToOrRaise<Object>(wrapper);
    }

    // Both null or dead, or both alive with one instance id; a behaviour known only by its id is dead.
    MonoBoolean Object_CompareBaseObjectsInternal(MonoObject* lhs, MonoObject* rhs)
    {
        return CompareBaseObjects(lhs, rhs) ? 1 : 0;
    }

    MonoObject* Object_Internal_CloneSingle(MonoObject* data)
    {
        Object* original = ManagedWrapperToObjectOrRaise(data);
        if (original == nullptr)
            return nullptr;
        return GetOrCreateManagedWrapper(CloneObject(*original));
    }

    MonoObject* Object_INTERNAL_CALL_Internal_InstantiateSingle(MonoObject* data, const Vector3f* position,
        const Quaternionf* rotation)
    {
        Object* original = ManagedWrapperToObjectOrRaise(data);
        if (original == nullptr)
            return nullptr;
        return GetOrCreateManagedWrapper(Instantiate(*original, *position, *rotation));
    }

    void Object_Destroy(MonoObject* object, float delay)
    {
        DestroyFromScript(object, delay);
    }

    // The script's flag is not used: assets are never destroyed from here.
    void Object_DestroyImmediate(MonoObject* object, MonoBoolean)
    {
        DestroyImmediateFromScript(object);
    }

    MonoArray* Object_FindObjectsOfType(MonoObject* type)
    {
        return FindAllObjectsOfType(type, 1);
    }

    MonoString* Object_get_name(MonoObject* self)
    {
        Object* object = ManagedWrapperToObjectOrRaise(self);
        return object ? ScriptingStringKept(object->GetName()) : nullptr;
    }

    void Object_set_name(MonoObject* self, MonoString* name)
    {
        if (Object* object = ManagedWrapperToObjectOrRaise(self))
            object->SetName(ScriptingStringToCpp(name).c_str());
    }

    void Object_DontDestroyOnLoad(MonoObject* target)
    {
        if (Object* object = ManagedWrapperToObject(target))
            DontDestroyOnLoad(object);
    }

    void Object_set_hideFlags(MonoObject* self, int flags)
    {
        if (Object* object = ManagedWrapperToObjectOrRaise(self))
            object->SetHideFlags(uint32_t(flags));
    }

    MonoString* Object_ToString(MonoObject* object)
    {
        return StdStringToScriptingString(ObjectToString(ManagedWrapperToObject(object)));
    }

    const InternalCallEntry kCalls[] = {
        NERRA_INTERNAL_CALL("NerraEngine.Object::CompareBaseObjectsInternal", Object_CompareBaseObjectsInternal),
        NERRA_INTERNAL_CALL("NerraEngine.Object::Internal_CloneSingle", Object_Internal_CloneSingle),
        NERRA_INTERNAL_CALL("NerraEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle",
            Object_INTERNAL_CALL_Internal_InstantiateSingle),
        NERRA_INTERNAL_CALL("NerraEngine.Object::Destroy", Object_Destroy),
        NERRA_INTERNAL_CALL("NerraEngine.Object::DestroyImmediate", Object_DestroyImmediate),
        NERRA_INTERNAL_CALL("NerraEngine.Object::FindObjectsOfType", Object_FindObjectsOfType),
        NERRA_INTERNAL_CALL("NerraEngine.Object::get_name", Object_get_name),
        NERRA_INTERNAL_CALL("NerraEngine.Object::set_name", Object_set_name),
        NERRA_INTERNAL_CALL("NerraEngine.Object::DontDestroyOnLoad", Object_DontDestroyOnLoad),
        NERRA_INTERNAL_CALL("NerraEngine.Object::set_hideFlags", Object_set_hideFlags),
        NERRA_INTERNAL_CALL("NerraEngine.Object::ToString", Object_ToString),
    };
}

NERRA_INTERNAL_CALL_TABLE(kObjectBindings, kCalls);
