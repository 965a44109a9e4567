#include "Runtime/Mono/ScriptingManager.h"

#include <algorithm>
#include <cstring>
#include <set>

#include <mono/metadata/reflection.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/StringUtilities.h"

bool ScriptingMethodPassesFilter(MonoMethod* method, int flags)
{
    MonoMethodSignature* signature = mono_method_signature(method);
    if (signature == nullptr)
        return false;
    const bool isInstance = mono_signature_is_instance(signature) != 0;
    if ((flags & kScriptingMethodStaticOnly) && isInstance)
        return false;
    if ((flags & kScriptingMethodInstanceOnly) && !isInstance)
        return false;
    if ((flags & kScriptingMethodWithoutParameters) && mono_signature_get_param_count(signature) != 0)
        return false;
    return true;
}

namespace
{
    bool PassesFilter(ScriptingMethod* method, int flags)
    {
        if ((flags & kScriptingMethodStaticOnly) && method->isInstance)
            return false;
        if ((flags & kScriptingMethodInstanceOnly) && !method->isInstance)
            return false;
        if (flags & kScriptingMethodWithoutParameters)
            return ScriptingMethodPassesFilter(method->method, kScriptingMethodWithoutParameters);
        return true;
    }
}

std::string ScriptingTypeRegistry::FullName(const char* namespaceName, const char* name)
{
    if (namespaceName == nullptr || namespaceName[0] == '\0')
        return name;
    return std::string(namespaceName) + "." + name;
}

MonoClass* ScriptingTypeRegistry::GetType(const char* assembly, const char* namespaceName, const char* name)
{
    std::pair<std::string, std::string> key(assembly ? assembly : "", FullName(namespaceName, name));
    {
        std::shared_lock<std::shared_mutex> lock(m_Mutex);
        auto found = m_ByName.find(key);
        if (found != m_ByName.end())
            return found->second;
    }
    MonoClass* klass = m_Provider->FindClass(assembly, namespaceName, name);
    MonoClass* type = m_Provider->TypeForClass(klass);
    std::unique_lock<std::shared_mutex> lock(m_Mutex);
    // Another thread may have entered the name meanwhile: its answer stays.
    auto entered = m_ByName.emplace(std::move(key), type);
    if (!entered.second)
        return entered.first->second;
    if (klass != nullptr)
        m_ByClass[klass] = type;
    return type;
}

MonoClass* ScriptingTypeRegistry::GetType(MonoClass* klass)
{
    if (klass == nullptr)
        return nullptr;
    {
        std::shared_lock<std::shared_mutex> lock(m_Mutex);
        auto found = m_ByClass.find(klass);
        if (found != m_ByClass.end())
            return found->second;
    }
    MonoClass* type = m_Provider->TypeForClass(klass);
    std::unique_lock<std::shared_mutex> lock(m_Mutex);
    return m_ByClass.emplace(klass, type).first->second;
}

MonoClass* ScriptingTypeRegistry::GetTypeFromSystemType(MonoObject* systemType)
{
    if (systemType == nullptr)
        return nullptr;
    MonoType* type = mono_reflection_type_get_type(reinterpret_cast<MonoReflectionType*>(systemType));
    return GetType(mono_class_from_mono_type(type));
}

void ScriptingTypeRegistry::Clear()
{
    std::unique_lock<std::shared_mutex> lock(m_Mutex);
    m_ByName.clear();
    m_ByClass.clear();
}

bool ScriptingMethodRegistry::FindCached(MonoClass* klass, const char* name, int flags, ScriptingMethod*& method) const
{
    auto byClass = m_ByClass.find(klass);
    if (byClass == m_ByClass.end())
        return false;
    auto byName = byClass->second.find(name);
    if (byName == byClass->second.end())
        return false;
    for (const CachedMethod& entry : byName->second)
    {
        // A remembered failure answers only the flags it was found with.
        if (entry.method == nullptr)
        {
            if (entry.flags == flags)
            {
                method = nullptr;
                return true;
            }
            continue;
        }
        if (PassesFilter(entry.method, flags))
        {
            method = entry.method;
            return true;
        }
    }
    return false;
}

ScriptingMethod* ScriptingMethodRegistry::Adopt(ScriptingMethod* made)
{
    // One record per runtime method, whichever path or thread found it first.
    auto known = m_ByRuntimeMethod.emplace(made->method, made);
    if (!known.second)
        m_Factory->Release(made);
    return known.first->second;
}

uint32_t ScriptingMethodRegistry::AnswerHash(MonoClass* klass, const char* name, int flags)
{
    const uintptr_t key = reinterpret_cast<uintptr_t>(klass);
    uint32_t hash = GetStringHash(name, std::strlen(name), uint32_t(key) ^ uint32_t(uint64_t(key) >> 32));
    hash ^= uint32_t(flags) * 0x9e3779b9u;
    hash ^= hash >> 16;
    return hash * 0x85ebca6bu;
}

bool ScriptingMethodRegistry::FindPublished(MonoClass* klass, const char* name, int flags,
    ScriptingMethod*& method) const
{
    const AnswerTable* table = m_Published.load(std::memory_order_acquire);
    if (table == nullptr)
        return false;
    const uint32_t hash = AnswerHash(klass, name, flags);
    const size_t mask = table->capacity - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask)
    {
        const PublishedAnswer* answer = table->slots[i].load(std::memory_order_acquire);
        if (answer == nullptr)
            return false;
        if (answer->hash == hash && answer->klass == klass && answer->flags == flags && answer->name == name)
        {
            method = answer->method;
            return true;
        }
    }
}

void ScriptingMethodRegistry::Publish(MonoClass* klass, const char* name, int flags, ScriptingMethod* method)
{
    ScriptingMethod* known = nullptr;
    if (FindPublished(klass, name, flags, known))
        return;
    const AnswerTable* current = m_Published.load(std::memory_order_relaxed);
    auto insert = [](const AnswerTable& table, const PublishedAnswer* answer) {
        const size_t mask = table.capacity - 1;
        size_t i = answer->hash & mask;
        while (table.slots[i].load(std::memory_order_relaxed) != nullptr)
            i = (i + 1) & mask;
        table.slots[i].store(answer, std::memory_order_release);
    };
    if (current == nullptr || (m_Answers.size() + 1) * 2 > current->capacity)
    {
        // A larger copy, complete before it is published.
        auto grown = std::make_unique<AnswerTable>();
        grown->capacity = current ? current->capacity * 2 : 64;
        grown->slots = std::make_unique<std::atomic<const PublishedAnswer*>[]>(grown->capacity);
        for (size_t i = 0; i < grown->capacity; ++i)
            grown->slots[i].store(nullptr, std::memory_order_relaxed);
        for (const auto& answer : m_Answers)
            insert(*grown, answer.get());
        current = grown.get();
        m_AnswerTables.push_back(std::move(grown));
        m_Published.store(current, std::memory_order_release);
    }
    m_Answers.push_back(std::make_unique<PublishedAnswer>(
        PublishedAnswer{ klass, name, flags, AnswerHash(klass, name, flags), method }));
    insert(*current, m_Answers.back().get());
}

ScriptingMethod* ScriptingMethodRegistry::GetMethod(MonoClass* klass, const char* name, int flags)
{
    if (klass == nullptr)
        return nullptr;
    ScriptingMethod* method = nullptr;
    if (FindPublished(klass, name, flags, method))
        return method;
    bool known;
    {
        std::shared_lock<std::shared_mutex> lock(m_Mutex);
        known = FindCached(klass, name, flags, method);
    }
    if (known)
    {
        std::unique_lock<std::shared_mutex> lock(m_Mutex);
        Publish(klass, name, flags, method);
        return method;
    }

    // The runtime is asked outside the lock; the base classes' look-ups take it themselves.
    ScriptingMethod* made = m_Factory->FindMethod(klass, name, flags);
    ScriptingMethod* inherited = nullptr;
    if (made == nullptr && !(flags & kScriptingMethodDontSearchBaseClasses))
    {
        if (MonoClass* parent = mono_class_get_parent(klass))
            inherited = GetMethod(parent, name, flags);
    }

    std::unique_lock<std::shared_mutex> lock(m_Mutex);
    method = made != nullptr ? Adopt(made) : inherited;
    ScriptingMethod* cached = nullptr;
    // Another thread may have answered meanwhile: its answer stays.
    if (FindCached(klass, name, flags, cached))
        method = cached;
    else
        m_ByClass[klass][name].push_back(CachedMethod{ method, flags });
    Publish(klass, name, flags, method);
    return method;
}

ScriptingMethod* ScriptingMethodRegistry::GetMethod(const char* assembly, const char* namespaceName,
    const char* className, const char* methodName, int flags)
{
    return GetMethod(m_Types->GetType(assembly, namespaceName, className), methodName, flags);
}

ScriptingMethod* ScriptingMethodRegistry::GetMethod(MonoMethod* method)
{
    if (method == nullptr)
        return nullptr;
    {
        std::shared_lock<std::shared_mutex> lock(m_Mutex);
        auto found = m_ByRuntimeMethod.find(method);
        if (found != m_ByRuntimeMethod.end())
            return found->second;
    }
    ScriptingMethod* made = m_Factory->GetMethod(method);
    if (made == nullptr)
        return nullptr;
    std::unique_lock<std::shared_mutex> lock(m_Mutex);
    return Adopt(made);
}

void ScriptingMethodRegistry::GetMethods(MonoClass* klass, std::vector<ScriptingMethod*>& out, int flags)
{
    for (; klass != nullptr; klass = mono_class_get_parent(klass))
    {
        void* iterator = nullptr;
        while (MonoMethod* runtimeMethod = mono_class_get_methods(klass, &iterator))
        {
            ScriptingMethod* method = GetMethod(runtimeMethod);
            if (method != nullptr && PassesFilter(method, flags))
                out.push_back(method);
        }
        if (flags & kScriptingMethodDontSearchBaseClasses)
            break;
    }
}

void ScriptingMethodRegistry::Clear()
{
    std::unique_lock<std::shared_mutex> lock(m_Mutex);
    std::set<ScriptingMethod*> methods;
    for (auto& byName : m_ByClass)
        for (auto& list : byName.second)
            for (const CachedMethod& entry : list.second)
                if (entry.method != nullptr)
                    methods.insert(entry.method);
    for (auto& entry : m_ByRuntimeMethod)
        methods.insert(entry.second);
    for (ScriptingMethod* method : methods)
        m_Factory->Release(method);
    m_ByClass.clear();
    m_ByRuntimeMethod.clear();
    m_Published.store(nullptr, std::memory_order_release);
    m_AnswerTables.clear();
    m_Answers.clear();
}

ScriptingManager::ScriptingManager(MemoryLabel label, int, IScriptingTypeProvider* provider,
    IScriptingMethodFactory* factory)
    : GlobalGameManager(label), m_TypeProvider(provider), m_MethodFactory(factory)
{
    m_TypeRegistry = new ScriptingTypeRegistry(provider);
    m_MethodRegistry = new ScriptingMethodRegistry(factory, m_TypeRegistry);
    SetManagerInContext(ManagerContext::kMonoManager, this);
}

ScriptingManager::~ScriptingManager()
{
    // The table's references. A cache still held elsewhere stays alive without an entry and keeps the
    // table's reference as the nominal one of a cache without a table, so that its last holder frees it.
    std::map<uint32_t, MonoScriptCache*> caches;
    {
        std::lock_guard<std::mutex> lock(m_ScriptCachesMutex);
        caches.swap(m_ScriptCaches);
    }
    for (auto& entry : caches)
    {
        if (entry.second->references.load() == 1)
            delete entry.second;
    }
    delete m_TypeRegistry;
    m_MethodRegistry->Clear();
    delete m_MethodRegistry;
    delete m_MethodFactory;
}

void ScriptingManager::ClearClassIDTables()
{
    m_ClassIDToClass.clear();
    m_ClassToClassID.clear();
    for (SearchCacheEntry& entry : m_SearchCache)
        entry = SearchCacheEntry();
}

void ScriptingManager::RebuildClassIDToScriptingClass()
{
    std::vector<int> classIDs;
    Object::FindAllDerivedClasses(ClassID::Object, classIDs, false);
    int largest = 0;
    for (int id : classIDs)
        largest = std::max(largest, id);
    ClearClassIDTables();
    m_ClassIDToClass.assign(size_t(largest) + 1, nullptr);

    MonoClass* engineObject = m_TypeRegistry->GetType("NerraEngine.dll", "NerraEngine", "Object");
    auto counterpart = [&](int classID) -> MonoClass* {
        const char* name = Object::ClassIDToName(classID);
        if (engineObject == nullptr || name == nullptr)
            return nullptr;
        MonoClass* klass = m_TypeRegistry->GetType("NerraEngine.dll", "NerraEngine", name);
        return klass && mono_class_is_subclass_of(klass, engineObject, 0) ? klass : nullptr;
    };
    for (int id : classIDs)
    {
        MonoClass* own = counterpart(id);
        if (own != nullptr)
            m_ClassToClassID.emplace_back(own, id);
        // The nearest base with a counterpart; Object (id 0) ends the walk.
        MonoClass* nearest = own;
        for (int classID = id; nearest == nullptr && classID != ClassID::Object;)
        {
            classID = Object::GetSuperClassID(classID);
            nearest = counterpart(classID);
        }
        m_ClassIDToClass[size_t(id)] = nearest;
    }
    std::sort(m_ClassToClassID.begin(), m_ClassToClassID.end());
}

int ScriptingManager::ScriptingClassToClassID(MonoClass* klass) const
{
    auto found = std::lower_bound(m_ClassToClassID.begin(), m_ClassToClassID.end(), std::make_pair(klass, -1),
        [](const std::pair<MonoClass*, int>& a, const std::pair<MonoClass*, int>& b) { return a.first < b.first; });
    return found != m_ClassToClassID.end() && found->first == klass ? found->second : -1;
}

ScriptingManager::SearchClass ScriptingManager::GetSearchClassForSystemType(MonoObject* systemType)
{
    SearchClass search;
    if (systemType == nullptr)
        return search;
    // The runtime keeps one type object per type for the life of the domain, so the object stands
    // for the type until the tables are emptied at a reload.
    const bool cached = Thread::CurrentThreadIsMainThread();
    SearchCacheEntry& entry = m_SearchCache[(reinterpret_cast<uintptr_t>(systemType) >> 4) % kSearchCacheSize];
    if (cached && entry.type == systemType)
        return entry.search;
    search.klass = m_TypeRegistry->GetTypeFromSystemType(systemType);
    int kind = 1;
    int value = 0;
    if (search.klass != nullptr)
        ResolveScriptingClassForSearch(search.klass, kind, value);
    search.classID = kind == 0 ? value : -1;
    if (cached)
    {
        entry.type = systemType;
        entry.search = search;
    }
    return search;
}

void ScriptingManager::RegisterScriptCache(MonoScriptCache* cache)
{
    std::lock_guard<std::mutex> lock(m_ScriptCachesMutex);
    m_ScriptCaches.emplace(cache->key, cache);
}

MonoScriptCache* ScriptingManager::FindScriptCache(uint32_t key) const
{
    std::lock_guard<std::mutex> lock(m_ScriptCachesMutex);
    auto found = m_ScriptCaches.find(key);
    return found != m_ScriptCaches.end() ? found->second : nullptr;
}

MonoScriptCache* ScriptingManager::RetainScriptCache(uint32_t key)
{
    std::lock_guard<std::mutex> lock(m_ScriptCachesMutex);
    auto found = m_ScriptCaches.find(key);
    if (found == m_ScriptCaches.end())
        return nullptr;
    found->second->references.fetch_add(1);
    return found->second;
}

MonoScriptCache* ScriptingManager::AdoptScriptCache(MonoScriptCache* made)
{
    MonoScriptCache* answer;
    {
        std::lock_guard<std::mutex> lock(m_ScriptCachesMutex);
        answer = m_ScriptCaches.emplace(made->key, made).first->second;
        answer->references.fetch_add(1);
    }
    // Another thread entered the key first: the new cache was never shared.
    if (answer != made)
        delete made;
    return answer;
}

bool ScriptingManager::UnregisterScriptCache(MonoScriptCache* cache)
{
    bool destroy = false;
    {
        std::lock_guard<std::mutex> lock(m_ScriptCachesMutex);
        auto found = m_ScriptCaches.find(cache->key);
        if (found == m_ScriptCaches.end() || found->second != cache)
            return false;
        if (cache->references.load() == 1)
        {
            m_ScriptCaches.erase(found);
            destroy = cache->references.fetch_sub(1) == 1;
        }
    }
    if (destroy)
        delete cache;
    return true;
}

void ScriptingManager::ReleaseScriptCache(MonoScriptCache* cache)
{
    bool destroy = false;
    {
        // Every path that can raise a count from the table's last reference holds this lock.
        std::lock_guard<std::mutex> lock(m_ScriptCachesMutex);
        int left = cache->references.fetch_sub(1) - 1;
        if (left == 1)
        {
            auto found = m_ScriptCaches.find(cache->key);
            if (found != m_ScriptCaches.end() && found->second == cache)
                m_ScriptCaches.erase(found);
            left = cache->references.fetch_sub(1) - 1;
        }
        destroy = left == 0;
    }
    if (destroy)
        delete cache;
}

MonoObject* ScriptingManager::CreateInstance(MonoClass* klass)
{
    return klass ? InstantiateScriptingObject(klass) : nullptr;
}

ScriptingManager* GetScriptingManagerIfAvailable()
{
    return static_cast<ScriptingManager*>(GetManagerFromContext(ManagerContext::kMonoManager));
}

ScriptingManager& GetScriptingManager()
{
    return *GetScriptingManagerIfAvailable();
}

void ResolveScriptingClassForSearch(MonoClass* klass, int& kind, int& value)
{
    const int classID = GetScriptingManager().ScriptingClassToClassID(klass);
    if (classID != -1)
    {
        kind = 0;
        value = classID;
        return;
    }
    kind = 1;
    value = 0;
}

MonoClass* GetScriptingClassFromSystemType(MonoObject* systemType)
{
    return systemType ? GetScriptingManager().GetScriptingTypeRegistry().GetTypeFromSystemType(systemType) : nullptr;
}

void GetScriptingClassMethods(MonoClass* klass, ScriptingMethodRegistry& registry, std::vector<ScriptingMethod*>& out)
{
    void* iterator = nullptr;
    while (MonoMethod* runtimeMethod = mono_class_get_methods(klass, &iterator))
    {
        if (ScriptingMethod* method = registry.GetMethod(runtimeMethod))
            out.push_back(method);
    }
}

ScriptingMethod* GetVirtualScriptingMethod(MonoObject* object, ScriptingMethod* method,
    ScriptingMethodRegistry& registry)
{
    return registry.GetMethod(mono_object_get_virtual_method(object, method->method));
}

MonoObject* GetOrCreateFieldObject(MonoClassField* field, ScriptingObjectTarget target, int store)
{
    if (target.base == nullptr)
        return nullptr;
    // The offset counts the object header, which unboxed value data does not have.
    size_t offset = mono_field_get_offset(field);
    if (!target.isObject)
        offset -= sizeof(MonoObject);
    MonoObject** address = reinterpret_cast<MonoObject**>(static_cast<char*>(target.base) + offset);
    if (*address != nullptr)
        return *address;
    MonoObject* made = mono_object_new(mono_domain_get(), GetFieldClass(field));
    CallDefaultConstructorLogged(made);
    if (store == 1)
        mono_gc_wbarrier_generic_store(address, made);
    return made;
}
