#include "Runtime/Mono/ScriptingObjects.h"

#include <atomic>
#include <mutex>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

std::atomic<int> ManagedWrapperLayout::instanceIDOffset{ -1 };
std::atomic<int> ManagedWrapperLayout::cachedPtrOffset{ -1 };

namespace
{
    // The static bit of a field's attributes (ECMA-335 FieldAttributes).
    constexpr uint32_t kFieldAttributeStatic = 0x0010;

    using ManagedWrapperLayout::cachedPtrOffset;
    using ManagedWrapperLayout::instanceIDOffset;

    bool FindFieldOffsets(MonoObject* wrapper)
    {
        if (cachedPtrOffset.load(std::memory_order_acquire) >= 0)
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
        instanceIDOffset.store(offsets[0], std::memory_order_relaxed);
        cachedPtrOffset.store(offsets[1], std::memory_order_release);
        return true;
    }

    char* FieldAddress(MonoObject* wrapper, const std::atomic<int>& offset)
    {
        if (wrapper == nullptr || !FindFieldOffsets(wrapper))
            return nullptr;
        return reinterpret_cast<char*>(wrapper) + offset.load(std::memory_order_relaxed);
    }
}

bool ManagedWrapperLayout::Discover(MonoObject* wrapper)
{
    return FindFieldOffsets(wrapper);
}

int ScriptingGCHandleNewPinned(MonoObject* object)
{
    return static_cast<int>(mono_gchandle_new(object, 1));
}

int ScriptingGCHandleNewWeak(MonoObject* object)
{
    return static_cast<int>(mono_gchandle_new_weakref(object, 0));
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

void ManagedWrapperSetInstanceID(MonoObject* wrapper, int instanceID)
{
    if (char* address = FieldAddress(wrapper, instanceIDOffset))
        *reinterpret_cast<int32_t*>(address) = instanceID;
}

void ManagedWrapperSetCachedPtr(MonoObject* wrapper, void* pointer)
{
    if (char* address = FieldAddress(wrapper, cachedPtrOffset))
        *reinterpret_cast<void**>(address) = pointer;
}

namespace
{
    // Classes and the offset of their first instance field; readers take no lock: an entry's offset
    // is published before its class.
    struct FirstFieldEntry
    {
        std::atomic<MonoClass*> klass{ nullptr };
        std::atomic<int> offset{ -1 };
    };
    constexpr int kFirstFieldCacheSize = 64;
    FirstFieldEntry s_FirstFieldCache[kFirstFieldCacheSize];
    std::mutex s_FirstFieldCacheMutex;

    // The topmost class of the chain below System.Object that declares an instance field comes first
    // in the layout.
    int FindFirstInstanceFieldOffset(MonoClass* klass)
    {
        int offset = -1;
        for (MonoClass* each = klass; each != nullptr && mono_class_get_parent(each) != nullptr;
             each = mono_class_get_parent(each))
        {
            void* iterator = nullptr;
            while (MonoClassField* field = mono_class_get_fields(each, &iterator))
            {
                if (mono_field_get_flags(field) & kFieldAttributeStatic)
                    continue;
                offset = static_cast<int>(mono_field_get_offset(field));
                break;
            }
        }
        return offset;
    }

    int FirstInstanceFieldOffset(MonoClass* klass)
    {
        for (FirstFieldEntry& entry : s_FirstFieldCache)
        {
            MonoClass* cached = entry.klass.load(std::memory_order_acquire);
            if (cached == klass)
                return entry.offset.load(std::memory_order_relaxed);
            if (cached == nullptr)
                break;
        }
        const int offset = FindFirstInstanceFieldOffset(klass);
        std::lock_guard<std::mutex> lock(s_FirstFieldCacheMutex);
        for (FirstFieldEntry& entry : s_FirstFieldCache)
        {
            MonoClass* cached = entry.klass.load(std::memory_order_relaxed);
            if (cached == klass)
                break;
            if (cached == nullptr)
            {
                entry.offset.store(offset, std::memory_order_relaxed);
                entry.klass.store(klass, std::memory_order_release);
                break;
            }
        }
        // A full cache still answers, by looking the offset up each time.
        return offset;
    }

    void** HandleAddressField(MonoObject* handle)
    {
        return static_cast<void**>(FirstInstanceFieldAddress(handle));
    }
}

void* FirstInstanceFieldAddress(MonoObject* object)
{
    if (object == nullptr)
        return nullptr;
    const int offset = FirstInstanceFieldOffset(mono_object_get_class(object));
    return offset < 0 ? nullptr : reinterpret_cast<char*>(object) + offset;
}

void* GetHandleObjectAddress(MonoObject* handle)
{
    void** field = HandleAddressField(handle);
    return field ? std::atomic_ref<void*>(*field).load(std::memory_order_acquire) : nullptr;
}

void SetHandleObjectAddress(MonoObject* handle, void* address)
{
    if (void** field = HandleAddressField(handle))
        std::atomic_ref<void*>(*field).store(address, std::memory_order_release);
}

void* TakeHandleObjectAddress(MonoObject* handle)
{
    void** field = HandleAddressField(handle);
    return field ? std::atomic_ref<void*>(*field).exchange(nullptr, std::memory_order_acq_rel) : nullptr;
}
