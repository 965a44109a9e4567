/*
 * Exercises the path from a managed class to its shared script cache, and from there to the script
 * objects that use it. The tests take classes from the test assembly, acquire caches directly or
 * through created scripts, and check the type code, the hashed key, the method slots and the
 * logged refusals. Caches are counted, and the scripting manager's table holds a count of its own,
 * so the number is one above that of the holders and the entry goes with the last of them. The
 * runtime has to be started before a managed class is looked up.
 */
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Tests/Common/ScriptBehaviourTestSupport.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"

#include <gtest/gtest.h>

#include <mono/metadata/class.h>
#include <mono/metadata/threads.h>

#include <barrier>
#include <thread>
#include <vector>

namespace
{
    // A cache retained for the test's duration.
    struct HeldCache
    {
        explicit HeldCache(MonoClass* klass) : cache(AcquireMonoScriptCache(klass, false, nullptr)) {}
        // Gives back the one reference the constructor took, so an object of this type has to stay
        // uncopied.
        ~HeldCache() { cache->Release(); }
        MonoScriptCache* operator->() const { return cache; }
        MonoScriptCache* cache;
    };

    // The backtick and the 1 belong to the metadata name of a generic type with one type
    // parameter, so the open definition is found only when they are included.
    MonoClass* GenericDefinition()
    {
        return NerraTest::TestScriptClass("GenericScript`1");
    }

    // Engine messages share the slot array with the fixed script methods and follow them: message
    // 0 sits at index kMessageSlotCount, message 1 one further, and so on.
    int EngineMessageSlot(const MessageIdentifier& message)
    {
        return kMessageSlotCount + message.messageID;
    }
}

TEST(MonoScriptCache, ClassesAreClassifiedByTheFirstRuleThatApplies)
{
    ASSERT_TRUE(NerraTest::StartScriptBehaviours().started);
    // Checked ahead of the table, because a null class here would be classified as missing and the
    // failure would point at the wrong rule.
    ASSERT_NE(GenericDefinition(), nullptr);
    struct Case
    {
        MonoClass* klass;
        int type;
    };
    const Case cases[] = {
        { NerraTest::TestScriptClass("GoodSignatures"), kScriptTypeMonoBehaviourDerived },
        { NerraTest::TestScriptClass("ScriptableSettings"), kScriptTypeScriptableObjectDerived },
        { NerraTest::TestScriptClass("AbstractScript"), kScriptTypeClassIsAbstract },
        // Interfaces carry the abstract flag.
        { NerraTest::TestScriptClass("IScriptShape"), kScriptTypeClassIsAbstract },
        { GenericDefinition(), kScriptTypeClassIsGeneric },
        { NerraTest::TestScriptClass("PlainClass"), kScriptTypeNothingDerived },
        { nullptr, kScriptTypeScriptMissing },
    };
    for (const Case& c : cases)
    {
        HeldCache cache(c.klass);
        // Mono cannot be asked for the name of a null class, so the failure text puts a word in
        // its place.
        EXPECT_EQ(cache->scriptType, c.type) << (c.klass ? mono_class_get_name(c.klass) : "null");
        // Negative codes mark classes that cannot serve as scripts. Their method vector stays
        // empty instead of being filled with null slots, so a slot index must not be used on it
        // directly.
        if (c.type < 0)
        {
            EXPECT_TRUE(cache->methods.empty());
        }
        EXPECT_EQ(IsValidScriptType(c.type), c.type >= 0);
    }
}

TEST(MonoScriptCache, TheKeyComesFromImageNamespaceAndName)
{
    ASSERT_TRUE(NerraTest::StartScriptBehaviours().started);
    // The first part is the image name, which has no extension, while the script object reports
    // the same assembly as MonoTestScripts.dll.
    EXPECT_EQ(GetScriptCacheKeyText(NerraTest::TestScriptClass("Lifecycle")), "MonoTestScripts:Nerra.Tests:Lifecycle");
    // The null class has a fixed text, so scripts whose class is missing share one key and with it
    // one cache.
    EXPECT_EQ(GetScriptCacheKeyText(nullptr), "ClassNotFound");
    const std::string text = "MonoTestScripts:Nerra.Tests:Lifecycle";
    // The text and the seed are written out again here, so a change to the separators, the order
    // of the parts or the seed shows up as a different key.
    EXPECT_EQ(GetScriptCacheKey(NerraTest::TestScriptClass("Lifecycle")),
        GetStringHash(text.data(), text.size(), 0xd00dd00du));
}

TEST(MonoScriptCache, SlotsHoldTheMethodsWhoseSignaturesPass)
{
    ASSERT_TRUE(NerraTest::StartScriptBehaviours().started);
    // Capturing starts before the cache is acquired, because signature complaints are logged while
    // the methods are being collected.
    NerraTest::LogCapture log;
    HeldCache good(NerraTest::TestScriptClass("GoodSignatures"));
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_NE(good->GetMethod(kUpdate), nullptr);
    // A coroutine Start fills only the coroutine slot; a plain Main fills both.
    EXPECT_EQ(good->GetMethod(kStart), nullptr);
    EXPECT_NE(good->GetMethod(kCoroutineStart), nullptr);
    EXPECT_NE(good->GetMethod(kMain), nullptr);
    // Equal pointers show that an ordinary method is accepted where a coroutine is looked for as
    // well.
    EXPECT_EQ(good->GetMethod(kMain), good->GetMethod(kCoroutineMain));
    EXPECT_NE(good->GetMethod(kRenderImageFilter), nullptr);
    EXPECT_NE(good->GetMethod(kGUI), nullptr);
    EXPECT_NE(good->GetMethod(EngineMessageSlot(Messages::kOnCollisionEnter)), nullptr);
    EXPECT_NE(good->GetMethod(EngineMessageSlot(Messages::kOnApplicationPause)), nullptr);
    EXPECT_EQ(good->GetMethod(kLateUpdate), nullptr);
    // The size comes from the slot counts and not from the methods found, which is why the absent
    // LateUpdate reads as null at its usual index.
    EXPECT_EQ(good->methods.size(), size_t(kMessageSlotCount + GetMessageHandler().GetMessageCount()));

    HeldCache plain(NerraTest::TestScriptClass("Lifecycle"));
    EXPECT_NE(plain->GetMethod(kStart), nullptr);
    // Start is an ordinary method in this class, so both slots are filled, unlike the coroutine
    // Start above.
    EXPECT_EQ(plain->GetMethod(kStart), plain->GetMethod(kCoroutineStart));
    // Names map to the most derived class's method, base methods included.
    HeldCache derived(NerraTest::TestScriptClass("OrderedLifecycle"));
    // The same method pointer in both caches means that the derived class takes Awake from
    // Lifecycle and does not get one of its own.
    EXPECT_EQ(derived->GetMethod(kAwake), plain->GetMethod(kAwake));
    EXPECT_NE(derived->FindMethod("GetInstanceID"), nullptr);
}

TEST(MonoScriptCache, BadSignaturesAreRefusedWithTheirTexts)
{
    ASSERT_TRUE(NerraTest::StartScriptBehaviours().started);
    NerraTest::LogCapture log;
    HeldCache bad(NerraTest::TestScriptClass("BadSignatures"));
    // Compared as whole strings, so spaces and line breaks count. The texts for the fixed script
    // methods carry the class name, while those for engine messages carry only the name of the
    // message.
    const char* const texts[] = {
        "Script error (BadSignatures): Update() can not be a coroutine.",
        "Script error (BadSignatures): LateUpdate() can not take parameters.",
        "Script error (BadSignatures): OnRenderImage.\nThe function must have exactly 2 parameters.\n"
        "The function will be ignored.",
        "Script error(BadSignatures): OnAudioFilterRead.\nThe function parameters have to be of type: Single[] and "
        "Int32.\nThe function will be ignored.",
        "Script error: OnLevelWasLoaded\nThis message parameter has to be of type: \nThe message will be ignored.",
        "Script error: OnApplicationPause\nThe message must have 0 or 1 parameters.\nThe message will be ignored.",
        "Script error: OnApplicationQuit\nThe message may not have any parameters.\nThe message will be ignored.",
    };
    std::vector<std::string> logged;
    for (const auto& message : log.Messages())
        logged.push_back(message.text);
    for (const char* text : texts)
        EXPECT_NE(std::find(logged.begin(), logged.end(), text), logged.end()) << text;
    // With each of the seven texts found above, a count of seven leaves no room for an extra or
    // repeated message.
    EXPECT_EQ(logged.size(), std::size(texts));
    // One slot for each text, in the same order. The casts give the list a single element type,
    // since the fixed slots and the computed message slots differ in type.
    for (int slot : { int(kUpdate), int(kLateUpdate), int(kRenderImageFilter), int(kAudioFilterRead),
             EngineMessageSlot(Messages::kOnLevelWasLoaded), EngineMessageSlot(Messages::kOnApplicationPause),
             EngineMessageSlot(Messages::kOnApplicationQuit) })
        EXPECT_EQ(bad->GetMethod(slot), nullptr) << slot;
}

TEST(MonoScriptCache, ScriptsOfOneClassShareOneCacheUntilTheLastGoes)
{
    ASSERT_TRUE(NerraTest::StartScriptBehaviours().started);
    // The exact count below holds only if no other live script or test still has a cache for this
    // class.
    MonoClass* klass = NerraTest::TestScriptClass("SharedCacheScript");
    MonoScript* first = CreateMonoScriptForClass(klass);
    MonoScript* second = CreateMonoScriptForClass(klass);
    ASSERT_NE(first->GetScriptCache(), nullptr);
    EXPECT_EQ(first->GetScriptCache(), second->GetScriptCache());
    MonoScriptCache* cache = first->GetScriptCache();
    // Two scripts and the table.
    EXPECT_EQ(cache->references.load(), 3);
    EXPECT_EQ(GetScriptingManager().FindScriptCache(cache->key), cache);
    // The count falls from 3 to 2 here, the other script and the table, so the cache and its class
    // must stay as they were.
    DeleteObject(first);
    EXPECT_EQ(second->GetScriptCache(), cache);
    EXPECT_EQ(second->GetClass(), klass);
    // Read out beforehand, because deleting the last script ends the cache that holds the key.
    const uint32_t key = cache->key;
    DeleteObject(second);
    EXPECT_EQ(GetScriptingManager().FindScriptCache(key), nullptr);
}

// A manager that goes while two holders still share one of its caches: the cache lives on until the last
// holder gives it back (a holder that frees it early makes the other's release a use after free).
TEST(MonoScriptCache, HoldersOfACacheOutliveTheManagerThatMadeIt)
{
    ASSERT_TRUE(NerraTest::StartScriptBehaviours().started);
    // The manager in use is set aside: making another one takes over its place in the context, and
    // deleting that one leaves the place empty. Without putting it back at the end, later tests
    // would find no manager.
    GameManager* running = GetManagerFromContext(ManagerContext::kMonoManager);
    MonoClass* klass = NerraTest::TestScriptClass("SharedCacheScript");
    // The second round uses the null class, whose cache is shared in the same way under its fixed
    // key.
    for (const bool withClass : { true, false })
    {
        Object* gone = Object::Produce(ClassID::MonoManager, 0, kMemBaseObject, kCreateObjectDefault);
        // A new manager enters the context as soon as it is produced, so the caches acquired next
        // belong to it and not to the one set aside.
        ASSERT_EQ(GetManagerFromContext(ManagerContext::kMonoManager), gone);
        MonoScriptCache* first = AcquireMonoScriptCache(withClass ? klass : nullptr, false, nullptr);
        MonoScriptCache* second = AcquireMonoScriptCache(withClass ? klass : nullptr, false, nullptr);
        ASSERT_EQ(first, second);
        // Two holders and the table.
        EXPECT_EQ(first->references.load(), 3);
        DeleteObject(gone);
        EXPECT_EQ(GetManagerFromContext(ManagerContext::kMonoManager), nullptr);
        first->Release();
        // One release takes the count from 3 to 2, so deleting the manager did not remove the
        // table's share. The remaining holder can still read the cache.
        EXPECT_EQ(second->references.load(), 2) << withClass;
        EXPECT_EQ(second->klass, withClass ? klass : nullptr);
        // The last release has to work with no manager in the context, and so with no table to
        // take the entry from.
        second->Release();
    }
    SetManagerInContext(ManagerContext::kMonoManager, running);
}

TEST(MonoScript, NamesTypesAndRebuildRules)
{
    ASSERT_TRUE(NerraTest::StartScriptBehaviours().started);
    MonoScript* script = CreateMonoScriptForClass(NerraTest::TestScriptClass("Lifecycle"));
    EXPECT_EQ(script->GetScriptClassName(), "Lifecycle");
    EXPECT_EQ(script->GetNamespace(), "Nerra.Tests");
    EXPECT_EQ(script->GetAssemblyName(), "MonoTestScripts.dll");
    EXPECT_EQ(script->GetScriptFullClassName(), "Nerra.Tests.Lifecycle");
    EXPECT_EQ(script->GetScriptType(), kScriptTypeMonoBehaviourDerived);
    // Creating the script has already entered it in the manager's collection; no further call is
    // needed.
    EXPECT_TRUE(GetMonoManager().GetScripts().count(PPtr<MonoScript>(script)) == 1);
    EXPECT_EQ(GetMonoManager().FindMonoScriptForClassName("Lifecycle") != nullptr, true);

    // Read on the loading thread (mode bit 2): the cache was made in the post-load preparation.
    script->Init("", "PlainClass", "Nerra.Tests", "MonoTestScripts.dll", false);
    // Mode 3 has bit 2 set, so the cache is not rebuilt here. The name is already the new one
    // while the type still comes from the cache for Lifecycle.
    script->AwakeAfterLoad(3);
    EXPECT_EQ(script->GetScriptClassName(), "PlainClass");
    EXPECT_EQ(script->GetScriptType(), kScriptTypeMonoBehaviourDerived);
    // Mode 1 lacks bit 2, so this call does rebuild the cache from the names given to Init, and
    // the type catches up with PlainClass.
    script->AwakeAfterLoad(1);
    EXPECT_EQ(script->GetScriptType(), kScriptTypeNothingDerived);
    script->Init("", "Missing", "", "MonoTestScripts.dll", false);
    // The preparation step rebuilds as well. With no class of that name to be found, the script
    // gets the missing type and remains usable as an object.
    script->PostLoadPrepare();
    EXPECT_EQ(script->GetScriptType(), kScriptTypeScriptMissing);
    // An empty namespace adds no leading dot.
    EXPECT_EQ(script->GetScriptFullClassName(), "Missing");
    DeleteObject(script);
    // A reference that no longer resolves is dropped on the way.
    EXPECT_EQ(GetMonoManager().FindMonoScriptForClassName("Missing"), nullptr);
}

TEST(MonoScript, TypeWarningsNameTheClass)
{
    // Needs no runtime, since the text depends on the code and the name alone.
    EXPECT_EQ(GetScriptTypeWarning(-1, "A"), "The class named 'A' is not yet initialized!");
    EXPECT_EQ(GetScriptTypeWarning(-2, "A"), "The class named 'A' is not derived from MonoBehaviour or ScriptableObject!");
    // An empty name is replaced, so the quotes in the text do not end up empty.
    EXPECT_EQ(GetScriptTypeWarning(-3, ""), "The class named 'Unknown' does not exist!");
    EXPECT_EQ(GetScriptTypeWarning(-4, "A"), "The class named 'A' is abstract. The script class can't be abstract!");
    EXPECT_EQ(GetScriptTypeWarning(-5, "A"), "The class named 'A' is an interface. The script can't be an interface!");
    EXPECT_EQ(GetScriptTypeWarning(-6, "A"), "The class named 'A' is generic. Generic MonoBehaviours are not supported!");
    EXPECT_EQ(GetScriptTypeWarning(-7, "A"), "The referenced script on this Behaviour is missing!");
    EXPECT_EQ(GetScriptTypeWarning(0, "A"), "");
    // A code without a text, whether valid like 0 or unlisted like -9, gives an empty string.
    EXPECT_EQ(GetScriptTypeWarning(-9, "A"), "");
}

// Scripts are rebuilt on the loading thread while the main thread sets up behaviours: two threads acquire
// and release the caches of the same classes at once, sharing a cache while both hold it, and every
// reference (the table's too) is given back at the end.
TEST(MonoScriptCache, TwoThreadsAcquireAndReleaseTheSameCaches)
{
    ASSERT_TRUE(NerraTest::StartScriptBehaviours().started);
    const char* const names[] = { "Fifty", "OnlyValues", "Layouts", "PrivateFields" };
    constexpr size_t kClassCount = std::size(names);
    MonoClass* classes[kClassCount];
    for (size_t i = 0; i < kClassCount; ++i)
    {
        classes[i] = NerraTest::TestScriptClass(names[i]);
        ASSERT_NE(classes[i], nullptr) << names[i];
        // The table must hold none of these classes at the start, or a reference from elsewhere
        // would make the check at the end fail.
        ASSERT_EQ(GetScriptingManager().FindScriptCache(GetScriptCacheKey(classes[i])), nullptr) << names[i];
    }

    constexpr int kRounds = 100;
    // Each thread writes only its own row here and its own counter in wrong, and the rows are
    // compared only between the two barrier waits, so plain arrays are enough.
    MonoScriptCache* held[2][kClassCount] = {};
    int wrong[2] = {};
    int unshared = 0;
    std::barrier sync(2);
    auto run = [&](int self) {
        // Mono requires a native thread to be attached before it works with the runtime, and the
        // detach has to run on that same thread before it ends.
        MonoThread* thread = mono_thread_attach(mono_get_root_domain());
        for (int round = 0; round < kRounds; ++round)
        {
            // Churn: acquired and given back at once, the other thread doing the same.
            for (size_t i = 0; i < kClassCount; ++i)
            {
                MonoScriptCache* cache = AcquireMonoScriptCache(classes[i], false, nullptr);
                // These classes derive from MonoBehaviour and have neither Describe nor Update, so
                // a cache of the wrong class or with foreign methods is counted. The counters are
                // checked after the join.
                if (cache->klass != classes[i] || cache->scriptType != kScriptTypeMonoBehaviourDerived ||
                    cache->FindMethod("Describe") != nullptr || cache->GetMethod(kUpdate) != nullptr)
                    ++wrong[self];
                // This may be the last holder's release just as the other thread asks for the same
                // class, which is the overlap the loop is after.
                cache->Release();
            }
            // Held by both threads at once: one cache per class.
            for (size_t i = 0; i < kClassCount; ++i)
                held[self][i] = AcquireMonoScriptCache(classes[i], false, nullptr);
            // Past this point both rows are complete and may be read across threads.
            sync.arrive_and_wait();
            // Only the first thread compares, so unshared has a single writer. Two holders and the
            // table make at least 3 references.
            if (self == 0)
                for (size_t i = 0; i < kClassCount; ++i)
                    if (held[0][i] != held[1][i] || held[0][i]->references.load() < 3)
                        ++unshared;
            // Keeps the second thread from releasing its caches while the first is still reading
            // their counts.
            sync.arrive_and_wait();
            for (size_t i = 0; i < kClassCount; ++i)
                held[self][i]->Release();
        }
        mono_thread_detach(thread);
    };
    std::thread first(run, 0);
    std::thread second(run, 1);
    first.join();
    second.join();

    EXPECT_EQ(wrong[0], 0);
    EXPECT_EQ(wrong[1], 0);
    EXPECT_EQ(unshared, 0);
    for (size_t i = 0; i < kClassCount; ++i)
        EXPECT_EQ(GetScriptingManager().FindScriptCache(GetScriptCacheKey(classes[i])), nullptr) << names[i];
}
