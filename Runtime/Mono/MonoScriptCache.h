#pragma once
// What the engine knows of one script class: its classification, its methods by name and the method
// slots of the messages it receives. Shared by every script and behaviour of the class.

#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Serialize/SerializationRenames.h"

typedef struct _MonoClass MonoClass;
struct ScriptingMethod;
class Object;

// Script types; the valid ones are 0, 1 and 2.
enum ScriptType
{
    kScriptTypeMonoBehaviourDerived = 0,
    kScriptTypeScriptableObjectDerived = 1,
    kScriptTypeEditorScriptableObjectDerived = 2,
    kScriptTypeNotInitialized = -1,
    kScriptTypeNothingDerived = -2,
    kScriptTypeClassNotFound = -3,
    kScriptTypeClassIsAbstract = -4,
    kScriptTypeClassIsInterface = -5,
    kScriptTypeClassIsGeneric = -6,
    kScriptTypeScriptMissing = -7,
};

// The fixed message slots; engine message i has slot kMessageSlotCount + i.
enum MessageSlot
{
    kUpdate = 0,
    kLateUpdate = 1,
    kFixedUpdate = 2,
    kAwake = 3,
    kStart = 4,
    kMain = 5,
    kRenderObject = 6,
    kOnEnable = 7,
    kOnDisable = 8,
    kOnDisableInternal = 9,
    kCoroutineStart = 10,
    kCoroutineMain = 11,
    kRenderImageFilter = 12,
    kDrawGizmos = 13,
    kGUI = 14,
    kValidateProperties = 15,
    kSerializeNetView = 16,
    kNetworkInstantiate = 17,
    kOnDestroy = 18,
    kAudioFilterRead = 19,
    kOnDidApplyAnimationProperties = 20,
    kMessageSlotCount = 21,
};

// The method name looked up for a fixed slot.
const char* GetMessageSlotName(int slot);

// Built by the script field serialization (ScriptSerialization.h); freed with its cache.
struct SerializationCache;

struct MonoScriptCache
{
    std::atomic<int> references{ 1 };
    MonoClass* klass = nullptr;
    std::vector<ScriptingMethod*> methods;
    // Keys are owned copies.
    std::map<const char*, ScriptingMethod*, CStringLess> methodsByName;
    int scriptType = kScriptTypeNotInitialized;
    uint32_t key = 0;
    // Published once with a compare-and-swap.
    std::atomic<SerializationCache*> serializationCache{ nullptr };

    MonoScriptCache() = default;
    ~MonoScriptCache();
    MonoScriptCache(const MonoScriptCache&) = delete;
    MonoScriptCache& operator=(const MonoScriptCache&) = delete;

    // Adds a reference and enters the cache in the script-cache table.
    void Retain();
    // Drops a reference; the table gives up its own when it is the last one left.
    void Release();

    ScriptingMethod* GetMethod(int slot) const { return methods.empty() ? nullptr : methods[size_t(slot)]; }
    ScriptingMethod* FindMethod(const char* name) const;

    // Whether the class is wanted or derives from it, as component searches ask: the last few
    // classes asked about are kept with their answers, so a search walks no class hierarchy again.
    bool IsClassOrSubclassOf(MonoClass* wanted)
    {
        if (wanted == klass)
            return klass != nullptr;
        const uintptr_t key = reinterpret_cast<uintptr_t>(wanted);
        for (const std::atomic<uintptr_t>& entry : subclassAnswers)
        {
            const uintptr_t value = entry.load(std::memory_order_relaxed);
            if ((value & ~uintptr_t(1)) == key)
                return (value & 1) != 0;
        }
        return AnswerSubclassOf(wanted);
    }

private:
    bool AnswerSubclassOf(MonoClass* wanted);
    // A class pointer with the answer in its low bit; one word each, so readers need no lock.
    static constexpr int kSubclassAnswers = 4;
    std::atomic<uintptr_t> subclassAnswers[kSubclassAnswers] = {};
    std::atomic<unsigned> nextSubclassAnswer{ 0 };
};

// The key text of a class: "image:namespace:name", or "ClassNotFound".
std::string GetScriptCacheKeyText(MonoClass* klass);
uint32_t GetScriptCacheKey(MonoClass* klass);

// The cache of the class, shared through the table; not retained for the caller. Messages name the
// context object.
MonoScriptCache* BuildMonoScriptCache(MonoClass* klass, bool isEditorScript, Object* context);
// The same cache retained for the caller, found and retained (or made and entered) under the table's lock:
// safe while other threads build and release caches of the class.
MonoScriptCache* AcquireMonoScriptCache(MonoClass* klass, bool isEditorScript, Object* context);

bool IsValidScriptType(int scriptType);
std::string GetScriptTypeWarning(int scriptType, const std::string& className);

// Whether the classes are a coroutine's return class.
bool IsScriptingCoroutineClass(MonoClass* returnClass);

// The signature checks; each refusal is logged naming the context.
bool CheckMessageParameters(ScriptingMethod* method, const char* className, MonoClass* const* expected,
    const char* const* expectedNames, int count, int contextInstanceID);
bool CheckEngineMessageSignature(ScriptingMethod* method, int messageID, int contextInstanceID);
