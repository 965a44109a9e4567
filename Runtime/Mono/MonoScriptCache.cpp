/*
 * Builds, shares and reference-counts the per-class records that tell the engine which script
 * methods answer which messages. A class is hashed to a key and looked up in the
 * ScriptingManager's table; on a miss it is classified, and if its type is valid its instance
 * methods are collected by name and checked slot by slot. A refused method leaves its slot null. A
 * new record starts with one reference, which counts as the table's, and holders add theirs
 * through Retain or AcquireMonoScriptCache and give them up through Release.
 */
#include "Runtime/Mono/MonoScriptCache.h"

#include <cstdlib>

#include <mono/metadata/class.h>
#include <mono/metadata/metadata.h>

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptSerialization.h"
#include "Runtime/Mono/ScriptQueries.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    // Indexed by MessageSlot, so the order has to follow that enum. Start and Main appear twice: 4
    // and 10 both look up "Start", and CheckFixedSlot decides which of them takes a coroutine.
    const char* const kSlotNames[kMessageSlotCount] = {
        "Update", "LateUpdate", "FixedUpdate", "Awake", "Start", "Main", "OnRenderObject", "OnEnable",
        "OnDisable", "OnDisableINTERNAL", "Start", "Main", "OnRenderImage", "OnDrawGizmos", "OnGUI",
        "OnValidate", "OnSerializeNetworkView", "OnNetworkInstantiate", "OnDestroy", "OnAudioFilterRead",
        "OnDidApplyAnimationProperties",
    };

    constexpr int kScriptMessageMode = 0x804;

    void LogScriptMessage(const std::string& text, int contextInstanceID)
    {
        const int identifier = IsMonoManagerAvailable() ? GetMonoManager().GetInstanceID() : 0;
        ReportMessage(text.c_str(), 0, "", 0, kScriptMessageMode, contextInstanceID, identifier);
    }

    // Walks the signature from its first parameter on each call, as the runtime hands parameters
    // out through an iterator: index 1 takes two steps. The index has to be below the parameter
    // count, which the callers check first.
    MonoType* ParameterType(ScriptingMethod* method, int index)
    {
        MonoMethodSignature* signature = mono_method_signature(method->method);
        void* iterator = nullptr;
        MonoType* type = nullptr;
        for (int i = 0; i <= index; ++i)
            type = mono_signature_get_params(signature, &iterator);
        return type;
    }

    bool IsSystemObject(MonoClass* klass)
    {
        return klass != nullptr && klass == GetMonoManager().GetCommonClasses().systemObject;
    }

    // Two tests are needed: a constructed type such as a list of int shows in its type code, while
    // an open definition has an ordinary type code and shows only in its name.
    bool IsGenericClass(MonoClass* klass)
    {
        if (mono_type_get_type(mono_class_get_type(klass)) == MONO_TYPE_GENERICINST)
            return true;
        // A generic definition keeps its arity in its metadata name.
        return std::strchr(mono_class_get_name(klass), '`') != nullptr;
    }

    // The first test that fits wins: an abstract class derived from MonoBehaviour gives -4 and not
    // 0. Needs the MonoManager, so CreateMonoScriptCache calls it only when a manager exists.
    int Classify(MonoClass* klass)
    {
        if (klass == nullptr)
            return kScriptTypeScriptMissing;
        // Bit 0x80 is the abstract flag in the type's metadata. Interfaces carry it too, so they
        // also stop here.
        if (mono_class_get_flags(klass) & 0x80)
            return kScriptTypeClassIsAbstract;
        if (IsGenericClass(klass))
            return kScriptTypeClassIsGeneric;
        const CommonScriptingClasses& common = GetMonoManager().GetCommonClasses();
        if (common.monoBehaviour && mono_class_is_subclass_of(klass, common.monoBehaviour, 1))
            return kScriptTypeMonoBehaviourDerived;
        if (common.scriptableObject && mono_class_is_subclass_of(klass, common.scriptableObject, 1))
            return kScriptTypeScriptableObjectDerived;
        return kScriptTypeNothingDerived;
    }

    // Stores the method only if its signature suits the message. Four messages with parameters
    // have their own cases; the rest share the rules after the switch: no parameters, and a
    // coroutine only for Start and Main.
    void CheckFixedSlot(MonoScriptCache& cache, int slot, ScriptingMethod* method, const char* className,
        int contextInstanceID)
    {
        const CommonScriptingClasses& common = GetMonoManager().GetCommonClasses();
        const int parameters = GetScriptingMethodParameterCount(method);
        switch (slot)
        {
            case kRenderImageFilter:
            {
                MonoClass* classes[] = { common.renderTexture, common.renderTexture };
                const char* names[] = { "RenderTexture", "RenderTexture" };
                if (CheckMessageParameters(method, className, classes, names, 2, contextInstanceID))
                    cache.methods[size_t(slot)] = method;
                return;
            }
            case kSerializeNetView:
            {
                MonoClass* classes[] = { common.bitStream, common.networkMessageInfo };
                const char* names[] = { "BitStream", "NetworkMessageInfo" };
                // One parameter is checked as BitStream alone, any other number against both: a
                // method with 3 parameters is refused with a message asking for exactly 2.
                if (CheckMessageParameters(method, className, classes, names, parameters == 1 ? 1 : 2,
                        contextInstanceID))
                    cache.methods[size_t(slot)] = method;
                return;
            }
            case kNetworkInstantiate:
            {
                MonoClass* classes[] = { common.networkMessageInfo };
                const char* names[] = { "NetworkMessageInfo" };
                if (CheckMessageParameters(method, className, classes, names, 1, contextInstanceID))
                    cache.methods[size_t(slot)] = method;
                return;
            }
            case kAudioFilterRead:
            {
                MonoClass* classes[] = { common.floatSingleArray, common.int32 };
                const char* names[] = { "Single[]", "Int32" };
                if (CheckMessageParameters(method, className, classes, names, 2, contextInstanceID))
                    cache.methods[size_t(slot)] = method;
                return;
            }
            default:
                break;
        }
        const char* name = kSlotNames[slot];
        if (parameters > 0)
        {
            LogScriptMessage(std::string("Script error (") + className + "): " + name + "() can not take parameters.",
                contextInstanceID);
            return;
        }
        // An IEnumerator Start comes here twice: for slot 4 (kStart) it is passed over in silence,
        // for slot 10 (kCoroutineStart) it is stored, so it is found under 10 only. An IEnumerator
        // Update is logged and stored nowhere.
        if (IsScriptingCoroutineClass(GetScriptingMethodReturnClass(method)))
        {
            if (slot == kCoroutineStart || slot == kCoroutineMain)
                cache.methods[size_t(slot)] = method;
            else if (slot != kStart && slot != kMain)
                LogScriptMessage(std::string("Script error (") + className + "): " + name +
                        "() can not be a coroutine.",
                    contextInstanceID);
            return;
        }
        cache.methods[size_t(slot)] = method;
    }
}

// Engine message slots, from 21 up, and negative slots give an empty string; the result is never
// null.
const char* GetMessageSlotName(int slot)
{
    return slot >= 0 && slot < kMessageSlotCount ? kSlotNames[slot] : "";
}

MonoScriptCache::~MonoScriptCache()
{
    for (auto& entry : methodsByName)
        std::free(const_cast<char*>(entry.first));
    if (SerializationCache* serialization = serializationCache.load())
        FreeSerializationCache(serialization);
}

void MonoScriptCache::Retain()
{
    references.fetch_add(1);
    if (ScriptingManager* manager = GetScriptingManagerIfAvailable())
        manager->RegisterScriptCache(this);
}

void MonoScriptCache::Release()
{
    // Above two references (the table's and two holders) a holder leaves without the table's lock.
    int current = references.load();
    // A failed exchange reloads current. If two threads both read 3, one moves the count to 2 and
    // leaves, and the other then sees 2 and takes the path below.
    while (current > 2)
    {
        if (references.compare_exchange_weak(current, current - 1))
            return;
    }
    // At two or fewer this may be the last holder and the table may have to give up its own
    // reference, so the manager decides. The cache may be gone after that call and must not be
    // touched.
    if (ScriptingManager* manager = GetScriptingManagerIfAvailable())
    {
        manager->ReleaseScriptCache(this);
        return;
    }
    // Without a table the last holder also gives up the table's nominal reference.
    const int left = references.fetch_sub(1) - 1;
    // From 2, the first subtraction leaves 1 and the second takes the table's share, so the object
    // is deleted. If the second finds a value other than 1, the count moved in between and the
    // object stays. A cache never retained goes from 1 to 0 and skips the second subtraction.
    if (left == 1 && references.fetch_sub(1) != 1)
        return;
    if (left <= 1)
        delete this;
}

// Slow path of IsClassOrSubclassOf: asks the runtime, interfaces included, and remembers the
// answer. The four entries are filled in turn, so the fifth class asked about replaces the first.
bool MonoScriptCache::AnswerSubclassOf(MonoClass* wanted)
{
    const bool answer = klass != nullptr && wanted != nullptr && mono_class_is_subclass_of(klass, wanted, 1);
    const unsigned at = nextSubclassAnswer.fetch_add(1, std::memory_order_relaxed) % kSubclassAnswers;
    // Class pointers are aligned, which leaves the low bit for the answer. Both go out in one
    // store, so a reader never pairs a class with another's answer, even with relaxed order.
    subclassAnswers[at].store(reinterpret_cast<uintptr_t>(wanted) | uintptr_t(answer), std::memory_order_relaxed);
    return answer;
}

ScriptingMethod* MonoScriptCache::FindMethod(const char* name) const
{
    auto found = methodsByName.find(name);
    return found != methodsByName.end() ? found->second : nullptr;
}

// Class Player in namespace Game of an image named Scripts gives Scripts:Game:Player. A null class
// gives one fixed text, so all scripts with a missing class share one key.
std::string GetScriptCacheKeyText(MonoClass* klass)
{
    if (klass == nullptr)
        return "ClassNotFound";
    return FormatString("%s:%s:%s", GetScriptingClassImageName(klass), mono_class_get_namespace(klass),
        mono_class_get_name(klass));
}

uint32_t GetScriptCacheKey(MonoClass* klass)
{
    const std::string text = GetScriptCacheKeyText(klass);
    return GetStringHash(text.data(), text.size(), 0xd00dd00du);
}

// The comparison is for the same class: a method declared to return a class that implements
// IEnumerator is not taken for a coroutine.
bool IsScriptingCoroutineClass(MonoClass* returnClass)
{
    return returnClass != nullptr && IsMonoManagerAvailable() &&
        returnClass == GetMonoManager().GetCommonClasses().iEnumerator;
}

namespace
{
    // Steps after the table look-up: a new cache with one reference, classified and filled.
    MonoScriptCache* CreateMonoScriptCache(MonoClass* klass, uint32_t key, Object* context);
}

// A cache found in the table and a new one come back alike, with no reference added for the
// caller. A new one is not in the table until Retain enters it.
MonoScriptCache* BuildMonoScriptCache(MonoClass* klass, bool, Object* context)
{
    const uint32_t key = GetScriptCacheKey(klass);
    if (ScriptingManager* manager = GetScriptingManagerIfAvailable())
    {
        if (MonoScriptCache* existing = manager->FindScriptCache(key))
            return existing;
    }
    return CreateMonoScriptCache(klass, key, context);
}

MonoScriptCache* AcquireMonoScriptCache(MonoClass* klass, bool, Object* context)
{
    const uint32_t key = GetScriptCacheKey(klass);
    ScriptingManager* manager = GetScriptingManagerIfAvailable();
    if (manager == nullptr)
    {
        MonoScriptCache* made = CreateMonoScriptCache(klass, key, context);
        // The count is now 2, the table's nominal reference and the caller's, which is what
        // Release takes apart when there is no manager.
        made->Retain();
        return made;
    }
    if (MonoScriptCache* existing = manager->RetainScriptCache(key))
        return existing;
    // The new cache is built between two separate table calls, so another thread may have entered
    // the same key meanwhile. The caller therefore gets what AdoptScriptCache returns, which need
    // not be the cache made here.
    return manager->AdoptScriptCache(CreateMonoScriptCache(klass, key, context));
}

namespace
{
    MonoScriptCache* CreateMonoScriptCache(MonoClass* klass, uint32_t key, Object* context)
    {
        const int contextInstanceID = context ? context->GetInstanceID() : 0;
        ScriptingManager* manager = GetScriptingManagerIfAvailable();
        MonoScriptCache* cache = new MonoScriptCache;
        cache->klass = klass;
        cache->key = key;
        // Both values used without a manager, -1 and -7, are negative, so the return below also
        // keeps a null manager from being used after it. A negative type leaves methods empty, and
        // GetMethod then gives null.
        cache->scriptType = manager ? Classify(klass) : (klass ? kScriptTypeNotInitialized : kScriptTypeScriptMissing);
        if (cache->scriptType < 0)
            return cache;

        ScriptingMethodRegistry& registry = manager->GetScriptingMethodRegistry();
        std::vector<ScriptingMethod*> all;
        registry.GetMethods(klass, all, kScriptingMethodInstanceOnly);
        for (ScriptingMethod* method : all)
        {
            const char* name = mono_method_get_name(method->method);
            // The first method listed under a name keeps it, so only one of several overloads is
            // entered. Looking first also avoids a strdup copy that emplace would not take and
            // nobody would free.
            if (cache->methodsByName.find(name) == cache->methodsByName.end())
                cache->methodsByName.emplace(strdup(name), method);
        }

        const int messageCount = HasMessageRegistry() ? GetMessageHandler().GetMessageCount() : 0;
        // With 100 engine messages this makes 121 slots, and message 5 sits in slot 26. A slot
        // stays null until a method passes its check, so readers have to test for null.
        cache->methods.assign(size_t(kMessageSlotCount + messageCount), nullptr);
        const char* className = mono_class_get_name(klass);
        for (int slot = 0; slot < kMessageSlotCount; ++slot)
        {
            if (ScriptingMethod* method = cache->FindMethod(kSlotNames[slot]))
                CheckFixedSlot(*cache, slot, method, className, contextInstanceID);
        }
        for (int id = 0; id < messageCount; ++id)
        {
            const MessageIdentifier& message = GetMessageHandler().MessageIDToMessageIdentifier(id);
            // The slot of a message not meant for scripts stays null but still exists, so the
            // numbering by message ID holds.
            if (!(message.options & MessageIdentifier::kSendToScripts))
                continue;
            ScriptingMethod* method = cache->FindMethod(message.messageName);
            if (method != nullptr && CheckEngineMessageSignature(method, id, contextInstanceID))
                cache->methods[size_t(kMessageSlotCount + id)] = method;
        }
        return cache;
    }
}

bool IsValidScriptType(int scriptType)
{
    return scriptType >= 0 && scriptType <= 2;
}

std::string GetScriptTypeWarning(int scriptType, const std::string& className)
{
    const char* name = className.empty() ? "Unknown" : className.c_str();
    switch (scriptType)
    {
        case kScriptTypeNotInitialized:
            return FormatString("The class named '%s' is not yet initialized!", name);
        case kScriptTypeNothingDerived:
            return FormatString("The class named '%s' is not derived from MonoBehaviour or ScriptableObject!", name);
        case kScriptTypeClassNotFound:
            return FormatString("The class named '%s' does not exist!", name);
        case kScriptTypeClassIsAbstract:
            return FormatString("The class named '%s' is abstract. The script class can't be abstract!", name);
        case kScriptTypeClassIsInterface:
            return FormatString("The class named '%s' is an interface. The script can't be an interface!", name);
        case kScriptTypeClassIsGeneric:
            return FormatString("The class named '%s' is generic. Generic MonoBehaviours are not supported!", name);
        case kScriptTypeScriptMissing:
            return "The referenced script on this Behaviour is missing!";
        default:
            return std::string();
    }
}

// Checks the parameters in order; the first misfit logs the whole expected list and refuses the
// method. The names serve only the messages.
bool CheckMessageParameters(ScriptingMethod* method, const char* className, MonoClass* const* expected,
    const char* const* expectedNames, int count, int contextInstanceID)
{
    const char* methodName = mono_method_get_name(method->method);
    if (GetScriptingMethodParameterCount(method) != count)
    {
        const std::string first = FormatString("Script error (%s): %s.\n", className, methodName);
        LogScriptMessage(FormatString("%sThe function must have exactly %i parameters.\n%s", first.c_str(), count,
                             "The function will be ignored."),
            contextInstanceID);
        return false;
    }
    for (int k = 0; k < count; ++k)
    {
        MonoClass* declared = mono_class_from_mono_type(ParameterType(method, k));
        if (IsSystemObject(declared))
            continue;
        // The test runs from the expected class to the declared one: a parameter may be declared
        // as a base class or interface of what is expected, but not as something more derived. If
        // the expected class is null, only System.Object passes.
        if (expected[k] != nullptr && declared != nullptr && mono_class_is_subclass_of(expected[k], declared, 1))
            continue;
        std::string text = FormatString("Script error(%s): %s.\n", className, methodName);
        text += "The function parameters have to be of type: ";
        for (int n = 0; n < count; ++n)
        {
            if (n > 0)
                text += " and ";
            text += expectedNames[n];
        }
        text += ".\nThe function will be ignored.";
        LogScriptMessage(text, contextInstanceID);
        return false;
    }
    return true;
}

// For a method with one parameter, each kind of parameter that matches returns at once; a type
// that passes none of the tests is logged and refused. That path needs the MonoManager as well as
// the message registry.
bool CheckEngineMessageSignature(ScriptingMethod* method, int messageID, int contextInstanceID)
{
    const MessageIdentifier& message = GetMessageHandler().MessageIDToMessageIdentifier(messageID);
    const std::string name = message.messageName;
    const int parameters = GetScriptingMethodParameterCount(method);
    if (parameters >= 2)
    {
        LogScriptMessage("Script error: " + name + "\nThe message must have 0 or 1 parameters.\n"
                "The message will be ignored.",
            contextInstanceID);
        return false;
    }
    // A method may leave out the parameter even when the message carries one.
    if (parameters == 0)
        return true;
    const int parameterClass = message.parameterClassID;
    if (parameterClass == MessageIdentifier::kNoParameter)
    {
        LogScriptMessage("Script error: " + name + "\nThe message may not have any parameters.\n"
                "The message will be ignored.",
            contextInstanceID);
        return false;
    }

    MonoType* type = ParameterType(method, 0);
    MonoClass* declared = mono_class_from_mono_type(type);
    const int typeCode = mono_type_get_type(type);
    const CommonScriptingClasses& common = GetMonoManager().GetCommonClasses();
    std::string expectedText = message.scriptParameterTypeName ? message.scriptParameterTypeName : "";

    if (message.scriptParameterTypeName != nullptr &&
        declared == GetMonoManager().GetEngineClass(message.scriptParameterTypeName, true))
        return true;
    if (IsSystemObject(declared))
        return true;
    if (parameterClass == MessageIdentifier::kCollision2DParameter)
    {
        if (declared == common.collision2D && declared != nullptr)
            return true;
        expectedText = "Collision2D";
    }
    if (parameterClass == MessageIdentifier::kCollisionParameter)
    {
        if (declared == common.collision && declared != nullptr)
            return true;
        expectedText = "Collision";
    }
    // Values in this range are native class IDs. The message's class has to be the declared class
    // or derive from it, so a message that carries a Collider can be received as a Component.
    if (parameterClass >= 0 && parameterClass < kLargestClassIDCount)
    {
        const int declaredID = ScriptingClassToNativeClassID(declared);
        if (declaredID >= 0 && IsDerivedFrom(parameterClass, declaredID))
            return true;
        expectedText = Object::ClassIDToName(parameterClass);
    }
    // A script object parameter is accepted whatever type the method declares. The simple kinds
    // need the exact type code: double does not pass for float, nor long for int.
    if (parameterClass == MessageIdentifier::kScriptObjectParameter ||
        (parameterClass == MessageIdentifier::kBoolParameter && typeCode == MONO_TYPE_BOOLEAN))
        return true;
    if ((typeCode == MONO_TYPE_R4 && parameterClass == MessageIdentifier::kFloatParameter) ||
        (typeCode == MONO_TYPE_I4 && parameterClass == MessageIdentifier::kIntParameter))
        return true;
    LogScriptMessage("Script error: " + name + "\nThis message parameter has to be of type: " + expectedText +
            "\nThe message will be ignored.",
        contextInstanceID);
    return false;
}
