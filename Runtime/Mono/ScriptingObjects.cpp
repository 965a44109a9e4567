#include "Runtime/Mono/ScriptingObjects.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>


namespace
{
    // The static bit of a field's attributes (ECMA-335 FieldAttributes).
    constexpr uint32_t kFieldAttributeStatic = 0x0010;

    // The root engine class of a managed wrapper holds (instance id, cached pointer) as its first
    // two instance fields; the offset comes from the runtime.
    int CachedPtrOffset(MonoObject* wrapper)
    {
        MonoClass* root = mono_object_get_class(wrapper);
        while (root != nullptr)
        {
            MonoClass* parent = mono_class_get_parent(root);
            if (parent == nullptr || mono_class_get_parent(parent) == nullptr)
                break;
            root = parent;
        }
        if (root == nullptr)
            return -1;
        void* iterator = nullptr;
        int instanceFields = 0;
        while (MonoClassField* field = mono_class_get_fields(root, &iterator))
        {
            if (mono_field_get_flags(field) & kFieldAttributeStatic)
                continue;
            if (++instanceFields == 2)
                return static_cast<int>(mono_field_get_offset(field));
        }
        return -1;
    }
}

int ScriptingGCHandleNewPinned(MonoObject* object)
{
    return static_cast<int>(mono_gchandle_new(object, 1));
}

void ScriptingGCHandleFree(int handle)
{
    if (handle != 0)
        mono_gchandle_free(static_cast<uint32_t>(handle));
}

void ManagedWrapperSetCachedPtr(MonoObject* wrapper, void* pointer)
{
    if (wrapper == nullptr)
        return;
    const int offset = CachedPtrOffset(wrapper);
    if (offset >= 0)
        *reinterpret_cast<void**>(reinterpret_cast<char*>(wrapper) + offset) = pointer;
}

void* ManagedWrapperGetCachedPtr(MonoObject* wrapper)
{
    if (wrapper == nullptr)
        return nullptr;
    const int offset = CachedPtrOffset(wrapper);
    return offset >= 0 ? *reinterpret_cast<void**>(reinterpret_cast<char*>(wrapper) + offset) : nullptr;
}
