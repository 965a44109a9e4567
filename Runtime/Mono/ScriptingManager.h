#pragma once
// The global manager through which engine code reaches managed types and methods.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"

class MonoScript;
struct MonoScriptCache;

// Method search flags; 0 accepts any method and searches the base classes.
enum ScriptingMethodSearchFlags
{
    kScriptingMethodInstanceOnly = 1,
    kScriptingMethodStaticOnly = 2,
    kScriptingMethodWithoutParameters = 4,
    kScriptingMethodDontSearchBaseClasses = 8,
};

// Whether a method passes the instance, static and parameter filters of the flags.
bool ScriptingMethodPassesFilter(MonoMethod* method, int flags);

class IScriptingTypeProvider
{
public:
    virtual ~IScriptingTypeProvider() = default;
    virtual MonoClass* FindClass(const char* assembly, const char* namespaceName, const char* name) = 0;
    virtual MonoClass* TypeForClass(MonoClass* klass) = 0;
    virtual void ReleaseType(MonoClass*) {}
};

class IScriptingMethodFactory
{
public:
    virtual ~IScriptingMethodFactory() = default;
    virtual ScriptingMethod* FindMethod(MonoClass* klass, const char* name, int flags) = 0;
    virtual ScriptingMethod* GetMethod(MonoMethod* method) = 0;
    virtual void Release(ScriptingMethod* method) = 0;
};

// The registries are filled lazily from the main thread and the loading thread: look-ups share the
// lock, the runtime is asked outside it, and answers are entered under the exclusive lock.
class ScriptingTypeRegistry
{
public:
    explicit ScriptingTypeRegistry(IScriptingTypeProvider* provider) : m_Provider(provider) {}

    // A failed look-up is remembered as null.
    MonoClass* GetType(const char* assembly, const char* namespaceName, const char* name);
    MonoClass* GetType(MonoClass* klass);
    MonoClass* GetTypeFromSystemType(MonoObject* systemType);
    void Clear();

    // The key a class is stored under: namespace + "." + name, or the bare name.
    static std::string FullName(const char* namespaceName, const char* name);

private:
    IScriptingTypeProvider* m_Provider;
    mutable std::shared_mutex m_Mutex;
    std::map<std::pair<std::string, std::string>, MonoClass*> m_ByName;
    std::map<MonoClass*, MonoClass*> m_ByClass;
};

class ScriptingMethodRegistry
{
public:
    ScriptingMethodRegistry(IScriptingMethodFactory* factory, ScriptingTypeRegistry* types)
        : m_Factory(factory), m_Types(types) {}
    ~ScriptingMethodRegistry() { Clear(); }

    // Lock-free once the answer for the class, name and flags is published.
    ScriptingMethod* GetMethod(MonoClass* klass, const char* name, int flags = 0);
    ScriptingMethod* GetMethod(const char* assembly, const char* namespaceName, const char* className,
        const char* methodName, int flags = 0);
    ScriptingMethod* GetMethod(MonoMethod* method);
    void GetMethods(MonoClass* klass, std::vector<ScriptingMethod*>& out, int flags = 0);
    // Releases every method once through the factory and empties both maps; no other thread may use the
    // registry meanwhile.
    void Clear();

private:
    // A null entry remembers a failed look-up under the flags it was made with.
    struct CachedMethod
    {
        ScriptingMethod* method;
        int flags;
    };
    // Under the lock (shared or exclusive): whether the answer for these flags is known, and it.
    bool FindCached(MonoClass* klass, const char* name, int flags, ScriptingMethod*& method) const;
    // Under the exclusive lock: the one record of made's runtime method (made is released when there is one).
    ScriptingMethod* Adopt(ScriptingMethod* made);

    // The answers by class, name and flags, readable without the lock: an open-addressing table of
    // immutable answers, filled under the exclusive lock and replaced by a larger copy when half full.
    // Replaced tables stay until Clear, as readers may still walk them.
    struct PublishedAnswer
    {
        MonoClass* klass;
        std::string name;
        int flags;
        uint32_t hash;
        ScriptingMethod* method;
    };
    struct AnswerTable
    {
        size_t capacity;
        std::unique_ptr<std::atomic<const PublishedAnswer*>[]> slots;
    };
    static uint32_t AnswerHash(MonoClass* klass, const char* name, int flags);
    bool FindPublished(MonoClass* klass, const char* name, int flags, ScriptingMethod*& method) const;
    // Under the exclusive lock.
    void Publish(MonoClass* klass, const char* name, int flags, ScriptingMethod* method);

    IScriptingMethodFactory* m_Factory;
    ScriptingTypeRegistry* m_Types;
    mutable std::shared_mutex m_Mutex;
    std::map<MonoClass*, std::map<std::string, std::vector<CachedMethod>, std::less<>>> m_ByClass;
    std::map<MonoMethod*, ScriptingMethod*> m_ByRuntimeMethod;
    std::atomic<const AnswerTable*> m_Published{ nullptr };
    std::vector<std::unique_ptr<AnswerTable>> m_AnswerTables;
    std::vector<std::unique_ptr<PublishedAnswer>> m_Answers;
};

class ScriptingManager : public GlobalGameManager
{
public:
    // Registers itself in manager-context slot 5. Owns the method factory.
    ScriptingManager(MemoryLabel label, int mode, IScriptingTypeProvider* provider, IScriptingMethodFactory* factory);
    ~ScriptingManager() override;

    // Rebuilds the class-id to managed class table after the assemblies are loaded.
    virtual void RebuildClassIDToScriptingClass();
    virtual bool UnusedScriptingQuery() const { return false; }

    // No range check: the id must be a registered engine class id.
    MonoClass* ClassIDToScriptingClass(int classID) const { return m_ClassIDToClass[classID]; }
    int ClassIDToScriptingClassCount() const { return int(m_ClassIDToClass.size()); }
    // -1 unless the class is the exact managed counterpart of an engine class.
    int ScriptingClassToClassID(MonoClass* klass) const;

    // What a component search by a managed type looks for: the registry's class of the type and,
    // for the counterpart of an engine class, its class id (-1 for a script class).
    struct SearchClass
    {
        MonoClass* klass = nullptr;
        int classID = -1;
    };
    // Remembered per managed type object on the main thread, so a repeated search costs a table read:
    // the cache holds what the type is, never what a search found. Emptied with the class-id tables.
    SearchClass GetSearchClassForSystemType(MonoObject* systemType);
    MonoObject* CreateInstance(MonoClass* klass);

    CommonScriptingClasses& GetCommonClasses() { return m_Common; }
    ScriptingMethodRegistry& GetScriptingMethodRegistry() { return *m_MethodRegistry; }
    ScriptingTypeRegistry& GetScriptingTypeRegistry() { return *m_TypeRegistry; }
    std::set<PPtr<MonoScript>>& GetScripts() { return m_Scripts; }

    // The table of shared script caches by key. The table holds one reference of each entry; it is
    // used from the main thread and the loading thread, under its own lock.
    // Registering a key that is held already keeps the first cache.
    void RegisterScriptCache(MonoScriptCache* cache);
    // Not retained: the answer stays valid only while the caller holds a reference of its own.
    MonoScriptCache* FindScriptCache(uint32_t key) const;
    // The entry of the key with a reference added for the caller, or null.
    MonoScriptCache* RetainScriptCache(uint32_t key);
    // Enters a new cache (its one reference becomes the table's) and answers it with a reference added for
    // the caller; when the key is held already, the new cache is destroyed and the entry answered, retained.
    MonoScriptCache* AdoptScriptCache(MonoScriptCache* made);
    // Drops the entry and the table's reference when only that reference is left; false when the
    // table does not hold this cache.
    bool UnregisterScriptCache(MonoScriptCache* cache);
    // Drops one reference of a holder; when only the table's (or, outside the table, the nominal) reference
    // is left, it goes too and the cache is destroyed.
    void ReleaseScriptCache(MonoScriptCache* cache);

protected:
    void ClearClassIDTables();

    std::set<PPtr<MonoScript>> m_Scripts;
    std::map<uint32_t, MonoScriptCache*> m_ScriptCaches;
    mutable std::mutex m_ScriptCachesMutex;
    CommonScriptingClasses m_Common;
    std::vector<MonoClass*> m_ClassIDToClass;
    std::vector<std::pair<MonoClass*, int>> m_ClassToClassID;
    struct SearchCacheEntry
    {
        const void* type = nullptr;
        SearchClass search;
    };
    static constexpr size_t kSearchCacheSize = 256;
    SearchCacheEntry m_SearchCache[kSearchCacheSize];
    ScriptingTypeRegistry* m_TypeRegistry;
    ScriptingMethodRegistry* m_MethodRegistry;
    IScriptingTypeProvider* m_TypeProvider;
    IScriptingMethodFactory* m_MethodFactory;
};

ScriptingManager& GetScriptingManager();
// Null before the manager exists.
ScriptingManager* GetScriptingManagerIfAvailable();

// Kind 0 with the class id for an engine class's counterpart, else kind 1 (a script class).
void ResolveScriptingClassForSearch(MonoClass* klass, int& kind, int& value);

// Queries that go through the registries.
MonoClass* GetScriptingClassFromSystemType(MonoObject* systemType);
void GetScriptingClassMethods(MonoClass* klass, ScriptingMethodRegistry& registry,
    std::vector<ScriptingMethod*>& out);
ScriptingMethod* GetVirtualScriptingMethod(MonoObject* object, ScriptingMethod* method,
    ScriptingMethodRegistry& registry);

// The object in a field, made with its parameterless constructor when the field is null.
struct ScriptingObjectTarget
{
    bool isObject;
    void* base;
};
MonoObject* GetOrCreateFieldObject(MonoClassField* field, ScriptingObjectTarget target, int store);
