/*
 * Turns animation curve bindings into records that point at live values, then reads and writes
 * through those records. BindGenericBinding picks the route for a curve: the active flag, a
 * registered plug-in, a script field or a native field. Field routes search a per-class table,
 * built from the type tree when the class is first bound and sorted by path hash. The finished
 * BoundProperty is all the value functions at the end need; they do not go back to the cache. One
 * process-wide cache holds the plug-in slots and the tables, and lives between the two run-time
 * callbacks.
 */
#include "Runtime/Animation/GenericAnimationBindingCache.h"

#include "Runtime/Animation/BlendshapePropertyBinding.h"
#include "Runtime/Animation/RendererAnimationBinding.h"
#include "Runtime/Animation/SpriteRendererAnimationBinding.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Scripting/ScriptingHost.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/RuntimeInitializeCallbacks.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace
{
    // Fields the engine marks as not animatable; integers shown as booleans.
    constexpr uint32_t kNotAnimatableFlag = 0x800000;
    constexpr uint32_t kTreatIntegerAsBooleanFlag = 0x100;
    constexpr int kNotifyBoundTargetMode = 16;

    GenericAnimationBindingCache* s_Cache = nullptr;

    // Valid custom types are 1 to 24. Zero means no plug-in, so slot 0 of the plug-in array stays
    // null.
    bool IsCustomType(int customType)
    {
        return customType > 0 && customType < GenericAnimationBindingCache::kCustomTypeCount;
    }

    // Curves carry floats even for on/off values, so anything farther than 0.001 from zero counts
    // as on: 0.0005 is off, while -0.5 is on. NaN fails both comparisons and reads as off.
    bool Switches(float value)
    {
        return value > 0.001f || value < -0.001f;
    }

    void CreateGenericAnimationBindingCache()
    {
        if (s_Cache != nullptr)
            return;
        // Comes before the constructor, which already hashes "m_IsActive".
        InitializeCRC32Table();
        void* block = AllocateMemory(sizeof(GenericAnimationBindingCache), kMemAnimation, 16, __FILE__, __LINE__);
        // Set before the registration calls below, which take no cache argument. The memory comes
        // from AllocateMemory, so the clean-up has to run the destructor by hand and free with the
        // same label.
        s_Cache = new (block) GenericAnimationBindingCache();
        GetGlobalCallbacks().purgeScriptTables.Register(&GenericAnimationBindingCache::PurgeScriptTables);
        // The renderers' plug-ins come with the cache.
        RegisterRendererAnimationBindings();
        RegisterSpriteRendererAnimationBinding();
        RegisterBlendshapePropertyBinding();
    }

    void DestroyGenericAnimationBindingCache()
    {
        if (s_Cache == nullptr)
            return;
        // Undoes the creation steps in reverse, so the plug-ins and the purge callback are gone
        // before the cache's memory is.
        UnregisterBlendshapePropertyBinding();
        UnregisterSpriteRendererAnimationBinding();
        UnregisterRendererAnimationBindings();
        GetGlobalCallbacks().purgeScriptTables.Unregister(&GenericAnimationBindingCache::PurgeScriptTables);
        s_Cache->~GenericAnimationBindingCache();
        FreeMemory(s_Cache, kMemAnimation);
        s_Cache = nullptr;
    }

    const RuntimeInitCleanupRegistration s_CacheRegistration = AddRuntimeInitCleanupCallback({0},
        &CreateGenericAnimationBindingCache, &DestroyGenericAnimationBindingCache, 0);

    // Depth first, node before its children; the running state of a node continues its parent's.
    void CollectFields(const TypeTree& node, uint32_t parentState, const char* instance, size_t instanceSize,
        dynamic_array<AnimatableField>& fields)
    {
        for (const TypeTree& child : node.children)
        {
            // The recursion starts at the root's children, so the root's own name is not part of
            // any hash. A float r inside m_Color continues the state left by m_Color, and siblings
            // each start from the same parent state.
            const uint32_t state = CRC32AppendFieldName(parentState, child.fieldName.c_str());
            int kind = kUnbound;
            if (child.typeName == "float")
                kind = kBoundFloatField;
            else if (child.typeName == "bool" ||
                     (child.typeName == "UInt8" && (child.metaFlags & kTreatIntegerAsBooleanFlag) != 0))
                kind = kBoundBoolField;
            if (kind != kUnbound && (child.metaFlags & kNotAnimatableFlag) == 0)
            {
                // Stays -1 when the field has no usable place, which keeps it out of the table.
                int64_t offset = -1;
                if (instance == nullptr)
                    offset = child.byteOffset;
                else if (child.fieldAddress != nullptr)
                {
                    // The subtraction is unsigned, so an address below the instance wraps to a
                    // huge distance and the single comparison rejects fields on either side. With
                    // an instance of 64 bytes, distances 0 to 63 pass.
                    const uintptr_t distance =
                        reinterpret_cast<uintptr_t>(child.fieldAddress) - reinterpret_cast<uintptr_t>(instance);
                    if (distance < instanceSize)
                        offset = int64_t(distance);
                }
                if (offset >= 0)
                    fields.push_back(AnimatableField{ CRC32Finish(state), int32_t(offset), kind });
            }
            // Runs for skipped nodes too: a struct is no animatable field itself, but its members
            // may be.
            CollectFields(child, state, instance, instanceSize, fields);
        }
    }
}

// Tables

AnimatableFieldTable* BuildAnimatableFieldTable(int classID, MonoObject* instance, MonoClass* scriptClass,
    size_t instanceSize, Object& object)
{
    dynamic_array<AnimatableField> fields(kMemTempAlloc);
    {
        // The tree is needed only while the fields are collected; the entries copy hash, offset
        // and kind and keep no pointer into it.
        TypeTree tree;
        GenerateTypeTree(object, tree, 0);
        CollectFields(tree, kCRC32Start, reinterpret_cast<const char*>(instance), instanceSize, fields);
    }
    // The lookup is a binary search and needs this order. Being stable, the sort keeps fields with
    // equal hashes in tree order, and the lower bound then finds the first of them.
    std::stable_sort(fields.begin(), fields.end(),
        [](const AnimatableField& a, const AnimatableField& b) { return a.attributeHash < b.attributeHash; });

    // Header and entries share one block, because begin() expects the entries right behind the
    // header. A class without animatable fields still gets a block with count 0, so it is cached
    // like the others and not built again.
    const size_t bytes = sizeof(AnimatableFieldTable) + fields.size() * sizeof(AnimatableField);
    void* block = AllocateMemory(bytes, kMemAnimation, 16, __FILE__, __LINE__);
    AnimatableFieldTable* table = new (block) AnimatableFieldTable{ scriptClass, classID, int32_t(fields.size()) };
    if (!fields.empty())
        std::memcpy(table->begin(), fields.data(), fields.size() * sizeof(AnimatableField));
    return table;
}

void FreeAnimatableFieldTable(AnimatableFieldTable* table)
{
    if (table != nullptr)
        FreeMemory(table, kMemAnimation);
}

// The base must be the same kind of address the table's offsets were measured from: the managed
// instance for scripts, the component itself for native classes. The target is the owning engine
// object in both cases. The plug-in pointer of the record is left as the caller had it.
int LookupAnimatableField(AnimatableFieldTable& table, uint32_t attribute, void* base, Object& target,
    BoundProperty& bound)
{
    AnimatableField* found = std::lower_bound(table.begin(), table.end(), attribute,
        [](const AnimatableField& field, uint32_t hash) { return field.attributeHash < hash; });
    if (found == table.end() || found->attributeHash != attribute)
    {
        bound.customType = kUnbound;
        return kBindFailed;
    }
    bound.targetPtr = static_cast<char*>(base) + found->offset;
    bound.customType = found->kind;
    bound.targetObject = &target;
    return found->kind == kBoundBoolField ? kBindBooleanValue : kBindFloatValue;
}

// Cache

GenericAnimationBindingCache::GenericAnimationBindingCache()
    : m_Registrations(kMemDynamicArray)
    , m_CustomBindings(size_t(kCustomTypeCount), nullptr, kMemDynamicArray)
    , m_ClassTables(size_t(kClassSlotCount), nullptr, kMemDynamicArray)
    , m_ScriptTables(kMemDynamicArray)
    , m_IsActiveHash(ComputeCRC32("m_IsActive"))
{
}

GenericAnimationBindingCache::~GenericAnimationBindingCache()
{
    for (AnimatableFieldTable* table : m_ClassTables)
        FreeAnimatableFieldTable(table);
    for (auto& entry : m_LargeClassTables)
        FreeAnimatableFieldTable(entry.second);
    FreeScriptTables();
}

// A plug-in may be registered for several classes under one custom type; each call adds a class
// entry, while the slot holds just the latest pointer. The cache does not own the plug-in and
// never deletes it.
void GenericAnimationBindingCache::RegisterIAnimationBinding(int classID, int customType, IAnimationBinding* binding)
{
    if (!IsCustomType(customType))
        return;
    m_Registrations.push_back({ classID, customType });
    m_CustomBindings[size_t(customType)] = binding;
}

void GenericAnimationBindingCache::UnregisterIAnimationBinding(int classID, int customType)
{
    if (!IsCustomType(customType))
        return;
    auto removed = std::remove_if(m_Registrations.begin(), m_Registrations.end(),
        [&](const Registration& r) { return r.classID == classID && r.customType == customType; });
    // Only shrinks: remove_if has moved the kept entries to the front, and this cuts off the tail.
    m_Registrations.resize_uninitialized(size_t(removed - m_Registrations.begin()));
    // Another class may still use this custom type, so the slot is emptied only with its last
    // registration.
    const bool stillRegistered = std::any_of(m_Registrations.begin(), m_Registrations.end(),
        [&](const Registration& r) { return r.customType == customType; });
    if (!stillRegistered)
        m_CustomBindings[size_t(customType)] = nullptr;
}

IAnimationBinding* GenericAnimationBindingCache::FindBinding(int classID, int customType) const
{
    if (!IsCustomType(customType) || m_CustomBindings[size_t(customType)] == nullptr)
        return nullptr;
    for (const Registration& r : m_Registrations)
        if (r.customType == customType && (r.classID == classID || IsDerivedFrom(classID, r.classID)))
            return m_CustomBindings[size_t(customType)];
    return nullptr;
}

int GenericAnimationBindingCache::BindGenericBinding(const GenericBinding& binding, Transform& transform,
    BoundProperty& bound)
{
    Nerra::GameObject* gameObject = transform.GetGameObjectPtr();
    // Answered before the game object is checked and without touching the record. A record the
    // caller cleared therefore stays unbound, and writes through it do nothing.
    if (binding.classID == ClassID::Animator)
        return kBindFloatValue;
    if (gameObject == nullptr)
        return kBindFailed;
    if (binding.classID == ClassID::GameObject)
    {
        // The active flag is the one attribute bound on a game object, and a binding with path 0
        // is refused whatever transform was passed.
        if (binding.attribute != m_IsActiveHash || binding.path == 0)
            return kBindFailed;
        bound.targetPtr = nullptr;
        bound.customType = kBoundGameObjectActive;
        bound.targetObject = gameObject;
        return kBindBooleanValue;
    }
    // Tested before the script case, so a MonoBehaviour binding with a custom type goes to its
    // plug-in and not to the field table.
    if (binding.customType != 0)
        return BindCustomBinding(binding, transform, bound);
    if (binding.classID == ClassID::MonoBehaviour)
        return BindScriptField(binding, *gameObject, bound);
    return BindNativeField(binding, *gameObject, bound);
}

int GenericAnimationBindingCache::BindCustomBinding(const GenericBinding& binding, Transform& transform,
    BoundProperty& bound)
{
    if (binding.customType == 0 || !IsCustomType(binding.customType))
        return kBindFailed;
    Nerra::GameObject* gameObject = transform.GetGameObjectPtr();
    IAnimationBinding* plugin = m_CustomBindings[binding.customType];
    if (gameObject == nullptr || plugin == nullptr)
        return kBindFailed;
    Object* target = FindCustomTarget(binding, *gameObject);
    if (target == nullptr)
        return kBindFailed;
    // The plug-in fills a local record, so a failed Bind leaves the caller's record unchanged.
    BoundProperty record;
    record.customType = binding.customType;
    record.customBinding = plugin;
    record.targetObject = target;
    const int result = plugin->Bind(*target, binding, record);
    if (result != kBindFailed)
        bound = record;
    return result;
}

Object* GenericAnimationBindingCache::FindCustomTarget(const GenericBinding& binding,
    Nerra::GameObject& gameObject) const
{
    // Native components are found by class id. Script behaviours all share the MonoBehaviour id,
    // so the script object named by the binding has to tell them apart.
    if (binding.classID != ClassID::MonoBehaviour)
        return gameObject.GetComponentDerived(binding.classID);
    Object* script = InstanceIDToObject(binding.script.GetInstanceID());
    const ScriptingHost* host = GetScriptingHost();
    if (host == nullptr || script == nullptr || !script->IsDerivedFromClassID(ClassID::MonoScript))
        return nullptr;
    return host->findBehaviourByScript(gameObject, *script);
}

// The table is built from the first instance bound of a managed class and reused for later ones,
// since the offsets are relative to the instance. Unlike the other early failures here, a missing
// behaviour or instance also resets the record's kind.
int GenericAnimationBindingCache::BindScriptField(const GenericBinding& binding, Nerra::GameObject& gameObject,
    BoundProperty& bound)
{
    Object* behaviour = FindCustomTarget(binding, gameObject);
    // A behaviour is found only under a script host.
    const ScriptingHost* host = GetScriptingHost();
    MonoObject* instance = behaviour != nullptr ? host->behaviourInstance(*behaviour) : nullptr;
    if (instance == nullptr)
    {
        bound.customType = kUnbound;
        return kBindFailed;
    }
    MonoClass* klass = host->behaviourClass(*behaviour);
    AnimatableFieldTable* table = nullptr;
    for (AnimatableFieldTable* candidate : m_ScriptTables)
        if (candidate->scriptClass == klass)
            table = candidate;
    if (table == nullptr)
    {
        table = BuildAnimatableFieldTable(ClassID::MonoBehaviour, instance, klass,
            host->instanceSize(klass), *behaviour);
        m_ScriptTables.push_back(table);
    }
    return LookupAnimatableField(*table, binding.attribute, instance, *behaviour, bound);
}

int GenericAnimationBindingCache::BindNativeField(const GenericBinding& binding, Nerra::GameObject& gameObject,
    BoundProperty& bound)
{
    Nerra::Component* component = gameObject.GetComponentDerived(binding.classID);
    if (component == nullptr)
        return kBindFailed;
    return LookupAnimatableField(*NativeTable(*component), binding.attribute, component, *component, bound);
}

AnimatableFieldTable* GenericAnimationBindingCache::NativeTable(Object& component)
{
    // Subclasses lay their fields out differently: one table per exact class.
    const int classID = component.GetClassID();
    AnimatableFieldTable** slot;
    // Ids 0 to 235 index the array directly; any other id goes to the map, whose operator[]
    // inserts a null entry for a new one. Either way an unbuilt table shows up as a null slot.
    if (classID >= 0 && classID < kClassSlotCount)
        slot = &m_ClassTables[size_t(classID)];
    else
        slot = &m_LargeClassTables[classID];
    if (*slot == nullptr)
        *slot = BuildAnimatableFieldTable(classID, nullptr, nullptr, 0, component);
    return *slot;
}

// Bound records hold field addresses and no table pointers, so they do not refer to the freed
// blocks. Clearing the list makes the next lookup build afresh.
void GenericAnimationBindingCache::FreeScriptTables()
{
    for (AnimatableFieldTable* table : m_ScriptTables)
        FreeAnimatableFieldTable(table);
    m_ScriptTables.clear();
}

// Static so that it can be registered as a plain callback; does nothing while no cache exists.
void GenericAnimationBindingCache::PurgeScriptTables()
{
    if (s_Cache != nullptr)
        s_Cache->FreeScriptTables();
}

GenericAnimationBindingCache* GetGenericAnimationBindingCache()
{
    return s_Cache;
}

// Values

void SetBoundFloat(const BoundProperty& bound, float value)
{
    // Kinds 5, 6 and 7 are handled before the plug-in pointer is looked at, so a plug-in record
    // must carry a different kind to be reached.
    switch (bound.customType)
    {
        case kBoundGameObjectActive:
            static_cast<Nerra::GameObject*>(bound.targetObject)->SetActive(Switches(value));
            break;
        case kBoundBoolField:
            *static_cast<uint8_t*>(bound.targetPtr) = Switches(value) ? 1 : 0;
            break;
        case kBoundFloatField:
            *static_cast<float*>(bound.targetPtr) = value;
            break;
        default:
            // Unbound records (kind 0, no plug-in) are skipped.
            if (bound.customBinding != nullptr)
                bound.customBinding->SetFloat(bound, value);
            break;
    }
}

// Boolean values come back as exactly 0 or 1, so writing 0.3 to a bool field reads back as 1. An
// unbound record reads as 0.
float GetBoundFloat(const BoundProperty& bound)
{
    switch (bound.customType)
    {
        case kBoundGameObjectActive:
            return static_cast<Nerra::GameObject*>(bound.targetObject)->IsSelfActive() ? 1.0f : 0.0f;
        case kBoundBoolField:
            return *static_cast<const uint8_t*>(bound.targetPtr) != 0 ? 1.0f : 0.0f;
        case kBoundFloatField:
            return *static_cast<const float*>(bound.targetPtr);
        default:
            return bound.customBinding != nullptr ? bound.customBinding->GetFloat(bound) : 0.0f;
    }
}

// References go through plug-ins alone; a record without one ignores the write, and reading it
// gives instance id 0.
void SetBoundReference(const BoundProperty& bound, int instanceID)
{
    if (bound.customBinding != nullptr)
        bound.customBinding->SetReference(bound, instanceID);
}

int GetBoundReference(const BoundProperty& bound)
{
    return bound.customBinding != nullptr ? bound.customBinding->GetReference(bound) : 0;
}

// True for the two kinds SetBoundFloat stores straight into memory, where the owning object does
// not notice the change; NotifyBoundTarget exists to tell it.
bool IsBoundField(const BoundProperty& bound)
{
    return bound.customType == kBoundFloatField || bound.customType == kBoundBoolField;
}

void NotifyBoundTarget(Object& object)
{
    object.AwakeAfterLoad(kNotifyBoundTargetMode);
}
