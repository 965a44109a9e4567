#include "Runtime/Mono/ScriptingObjects.h"

#include <atomic>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

namespace
{
    // The static bit of a field's attributes (ECMA-335 FieldAttributes).
    constexpr uint32_t kFieldAttributeStatic = 0x0010;

    // Byte offsets of the two fields, found once from the first wrapper seen (every managed engine
    // class shares the root class that declares them). -1 until known.
    std::atomic<int> s_InstanceIDOffset{ -1 };
    std::atomic<int> s_CachedPtrOffset{ -1 };

    bool FindFieldOffsets(MonoObject* wrapper)
    {
        if (s_CachedPtrOffset.load(std::memory_order_acquire) >= 0)
            return true;
        // The root engine class is the one whose parent is System.Object.
        MonoClass* root = mono_object_get_class(wrapper);
        while (root != nullptr)
        {
            MonoClass* parent = mono_class_get_parent(root);
            if (parent == nullptr || mono_class_get_parent(parent) == nullptr)
                break;
            root = parent;
        }
        if (root == nullptr)
            return false;
        void* iterator = nullptr;
        int found = 0;
        int offsets[2] = { -1, -1 };
        while (MonoClassField* field = mono_class_get_fields(root, &iterator))
        {
            if (mono_field_get_flags(field) & kFieldAttributeStatic)
                continue;
            offsets[found++] = static_cast<int>(mono_field_get_offset(field));
            if (found == 2)
                break;
        }
        if (found != 2)
            return false;
        s_InstanceIDOffset.store(offsets[0], std::memory_order_relaxed);
        s_CachedPtrOffset.store(offsets[1], std::memory_order_release);
        return true;
    }

    char* FieldAddress(MonoObject* wrapper, const std::atomic<int>& offset)
    {
        if (wrapper == nullptr || !FindFieldOffsets(wrapper))
            return nullptr;
        return reinterpret_cast<char*>(wrapper) + offset.load(std::memory_order_relaxed);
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

MonoObject* ScriptingGCHandleGetTarget(int handle)
{
    return handle != 0 ? mono_gchandle_get_target(static_cast<uint32_t>(handle)) : nullptr;
}

int ManagedWrapperGetInstanceID(MonoObject* wrapper)
{
    char* address = FieldAddress(wrapper, s_InstanceIDOffset);
    return address ? *reinterpret_cast<int32_t*>(address) : 0;
}

void ManagedWrapperSetInstanceID(MonoObject* wrapper, int instanceID)
{
    if (char* address = FieldAddress(wrapper, s_InstanceIDOffset))
        *reinterpret_cast<int32_t*>(address) = instanceID;
}

void* ManagedWrapperGetCachedPtr(MonoObject* wrapper)
{
    char* address = FieldAddress(wrapper, s_CachedPtrOffset);
    return address ? *reinterpret_cast<void**>(address) : nullptr;
}

void ManagedWrapperSetCachedPtr(MonoObject* wrapper, void* pointer)
{
    if (char* address = FieldAddress(wrapper, s_CachedPtrOffset))
        *reinterpret_cast<void**>(address) = pointer;
}
