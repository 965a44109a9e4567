/*
 * Checks which objects an unload of unused assets keeps, by storing a managed wrapper in one place
 * that scripts can reach and then asking whether the native object behind it is still loaded. The
 * fixture starts the script behaviours and a driven frame loop, and it remembers instance ids,
 * because an id can still be looked up after its object is gone. Several tests unload twice, first
 * with the reference in place and then without it, so that survival is shown to depend on that
 * reference. The last test is about threads instead: a script read elsewhere has to wait while a
 * liveness walk is open.
 */
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Mono/Liveness/Liveness.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/ScriptValueClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Tests/Common/BehaviourTestSupport.h"
#include "Tests/Common/ScriptBehaviourTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace
{
    class ScriptRootsOfUnload : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(NerraTest::StartScriptBehaviours().started);
            m_Loop = std::make_unique<NerraTest::DrivenFrameLoop>();
            // One test compares the journal's whole text, so entries from before the test have to
            // go.
            NerraTest::Journal().Clear();
            m_GameObject = NerraTest::NewGameObject("holder");
            m_GameObjectID = m_GameObject->GetInstanceID();
        }

        void TearDown() override
        {
            // A static field keeps its value after the test that set it, so this runs for every
            // test, whether or not it used the class.
            ScriptingInvocation clear(NerraTest::TestScriptMethod("HeldByStatic", "Clear"));
            clear.Invoke();
            // Looked up by id, so a game object that is already gone is skipped instead of being
            // reached through a stale pointer.
            if (Object* gameObject = Object::FindLoadedObject(m_GameObjectID))
                NerraTest::DestroyGameObjectNow(*static_cast<Nerra::GameObject*>(gameObject));
            // Most tests let the unload delete their asset; those ids are no longer found here,
            // and nothing is deleted twice.
            for (int id : m_Assets)
                if (Object* asset = Object::FindLoadedObject(id))
                    DeleteObject(asset);
            m_Loop.reset();
        }

        int NewAsset()
        {
            Object* asset = Object::Produce(ClassID::TextAsset, 0, kMemBaseObject, kCreateObjectDefault);
            m_Assets.push_back(asset->GetInstanceID());
            return asset->GetInstanceID();
        }

        // Call this only with the id of a loaded object, because the lookup result is passed on
        // unchecked.
        static MonoObject* WrapperOf(int id) { return GetOrCreateManagedWrapper(Object::FindLoadedObject(id)); }
        static bool Alive(int id) { return Object::FindLoadedObject(id) != nullptr; }

        // Mono keeps static fields per class and domain, which is why the vtable is needed. For a
        // reference field the object itself is passed, and null clears the field.
        static void SetStatic(const char* name, MonoObject* value)
        {
            MonoClass* klass = NerraTest::TestScriptClass("HeldByStatic");
            mono_field_static_set_value(mono_class_vtable(mono_domain_get(), klass),
                mono_class_get_field_from_name(klass, name), value);
        }

        static void SetField(MonoObject* instance, const char* name, MonoObject* value)
        {
            mono_field_set_value(instance, mono_class_get_field_from_name(mono_object_get_class(instance), name), value);
        }

        // Unloads and answers the report's first line.
        static std::string Unload()
        {
            // The capture has to exist before the unload, or the report would not be in it.
            NerraTest::LogCapture log;
            UnloadUnusedAssets();
            const std::vector<NerraTest::LogCapture::ConsolePrint> console = log.Console();
            EXPECT_EQ(log.Count(LogType_Error), 0u);
            // The wanted line is the last but one console print. The size check comes first
            // because with fewer than two prints the unsigned subtraction would wrap; the answer
            // is then an empty string.
            return console.size() >= 2 ? console[console.size() - 2].text : std::string();
        }

        // Reads the object count at the time of the call, so call it after the unload and before
        // anything else is created or deleted.
        static std::string ReportLine(int unloaded)
        {
            return "\nUnloading " + std::to_string(unloaded) + " unused Assets to reduce memory usage. Loaded Objects now: " +
                   std::to_string(GetInstanceIDToObjectMapSize()) + ".\n";
        }

        std::unique_ptr<NerraTest::DrivenFrameLoop> m_Loop;
        Nerra::GameObject* m_GameObject = nullptr;
        int m_GameObjectID = 0;
        // Holds ids and not pointers, since the tests expect some of these objects to be deleted.
        std::vector<int> m_Assets;
    };
}

TEST_F(ScriptRootsOfUnload, AnAssetHeldOnlyByAScriptStaticFieldSurvives)
{
    const int asset = NewAsset();
    SetStatic("held", WrapperOf(asset));
    Unload();
    EXPECT_TRUE(Alive(asset));

    // Without the reference the same asset goes, and the report counts it.
    SetStatic("held", nullptr);
    // Taken after the first unload, so the difference measures the second one alone.
    const size_t before = GetInstanceIDToObjectMapSize();
    const std::string report = Unload();
    EXPECT_FALSE(Alive(asset));
    // At least one, because the unload may also find other unused objects. If the count fell from
    // 120 to 118, the report would have to say 2 unloaded and 118 loaded.
    EXPECT_GE(before - GetInstanceIDToObjectMapSize(), 1u);
    EXPECT_EQ(report, ReportLine(int(before - GetInstanceIDToObjectMapSize())));
}

TEST_F(ScriptRootsOfUnload, AnAssetHeldOnlyByAGenericClassStaticSurvives)
{
    const int asset = NewAsset();
    // Each instantiation of a generic class has static fields of its own, so this root is a
    // different case from the plain static above.
    ScriptingInvocation hold(NerraTest::TestScriptMethod("HeldByGenericStatic", "Hold"));
    hold.AddObject(WrapperOf(asset));
    ASSERT_NE(hold.method, nullptr);
    hold.Invoke();
    Unload();
    EXPECT_TRUE(Alive(asset));

    ScriptingInvocation clear(NerraTest::TestScriptMethod("HeldByGenericStatic", "Clear"));
    clear.Invoke();
    Unload();
    EXPECT_FALSE(Alive(asset));
}

TEST_F(ScriptRootsOfUnload, AnAssetHeldOnlyByABehavioursInstanceFieldSurvives)
{
    MonoBehaviour* behaviour = NerraTest::AddScript(*m_GameObject, "HeldByField");
    ASSERT_NE(behaviour->GetInstance(), nullptr);
    const int behaviourID = behaviour->GetInstanceID();
    const int script = behaviour->GetScript().GetInstanceID();
    const int asset = NewAsset();
    SetField(behaviour->GetInstance(), "held", WrapperOf(asset));
    Unload();
    EXPECT_TRUE(Alive(asset));
    // The behaviour's script is traced too.
    EXPECT_TRUE(Alive(behaviourID));
    EXPECT_TRUE(Alive(script));

    // Only the asset loses its holder here; the behaviour is still attached to the game object and
    // has to stay.
    SetField(behaviour->GetInstance(), "held", nullptr);
    Unload();
    EXPECT_FALSE(Alive(asset));
    EXPECT_TRUE(Alive(behaviourID));
}

TEST_F(ScriptRootsOfUnload, AnAssetHeldOnlyByACoroutineLocalSurvives)
{
    const int asset = NewAsset();
    MonoClass* holder = NerraTest::TestScriptClass("LocalHolder");
    MonoVTable* vtable = mono_class_vtable(mono_domain_get(), holder);
    MonoClassField* handoff = mono_class_get_field_from_name(holder, "handoff");
    // The static field only hands the asset over. The script has to take it into a local and empty
    // the field, or the static itself would keep the asset alive.
    mono_field_static_set_value(vtable, handoff, WrapperOf(asset));
    MonoBehaviour* behaviour = NerraTest::AddScript(*m_GameObject, "LocalHolder");
    m_Loop->Frame(0.1);
    m_Loop->Frame(0.1);
    // Starts as a value that is not null, so finding null afterwards proves that the field was
    // really read.
    MonoObject* left = reinterpret_cast<MonoObject*>(1);
    mono_field_static_get_value(vtable, handoff, &left);
    ASSERT_EQ(left, nullptr);
    // With no running coroutine there would be no local left to hold the asset.
    ASSERT_FALSE(behaviour->GetActiveCoroutines().empty());

    Unload();
    EXPECT_TRUE(Alive(asset));
    // Another frame lets the coroutine run on after the unload, while it still holds the asset.
    m_Loop->Frame(0.1);
    EXPECT_EQ(NerraTest::Journal().Joined().find("lost"), std::string::npos);

    // A stopped coroutine's locals hold nothing.
    behaviour->StopAllCoroutines();
    Unload();
    EXPECT_FALSE(Alive(asset));
}

TEST_F(ScriptRootsOfUnload, WhatAnUnreachableBehaviourHoldsGoesWithIt)
{
    // A behaviour without a game object and without hide flag 4 is not a root.
    MonoBehaviour* loose = static_cast<MonoBehaviour*>(
        Object::Produce(ClassID::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    loose->Reset();
    loose->SetScript(PPtr<MonoScript>(NerraTest::TestScript("HeldByField")));
    ASSERT_NE(loose->GetInstance(), nullptr);
    const int looseID = loose->GetInstanceID();
    const int asset = NewAsset();
    SetField(loose->GetInstance(), "held", WrapperOf(asset));
    // One unload has to take both: the asset's only holder is a field of a behaviour that is
    // itself unreachable.
    Unload();
    EXPECT_FALSE(Alive(looseID));
    EXPECT_FALSE(Alive(asset));
}

TEST_F(ScriptRootsOfUnload, AnUnusedScriptableObjectRunsItsDisableHandlerBeforeItGoes)
{
    MonoBehaviour* notice = static_cast<MonoBehaviour*>(
        Object::Produce(ClassID::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    notice->Reset();
    notice->SetName("notice");
    notice->SetScript(PPtr<MonoScript>(NerraTest::TestScript("UnloadNotice")));
    ASSERT_NE(notice->GetInstance(), nullptr);
    const int noticeID = notice->GetInstanceID();
    Unload();
    EXPECT_FALSE(Alive(noticeID));
    // The whole journal is compared, so a second call of the handler or any other entry fails the
    // test too.
    EXPECT_EQ(NerraTest::Journal().Joined(), "notice:OnDisable\n");
}

TEST_F(ScriptRootsOfUnload, ARegisteredStyleKeepsItsBackgroundsAndFont)
{
    const int background = NewAsset();
    const int font = NewAsset();
    const int unused = NewAsset();
    MonoClass* styleClass = GetMonoManager().GetEngineClass("GUIStyle", false);
    ASSERT_NE(styleClass, nullptr);
    MonoObject* style = mono_object_new(mono_domain_get(), styleClass);
    // Allocating a Mono object does not run its constructor, so that is a step of its own.
    mono_runtime_object_init(style);
    MonoObject* exception = nullptr;
    mono_runtime_invoke(mono_class_get_method_from_name(styleClass, "RegisterObjectForAssetGarbageCollection", 0), style,
        nullptr, &exception);
    ASSERT_EQ(exception, nullptr);
    GUIStyle* record = ScriptValueClassNative<GUIStyle>(style);
    ASSERT_NE(record, nullptr);
    // Only bare ids are stored in the native record, with no wrapper in any managed field, so the
    // unload has to learn of these assets from the style itself.
    record->m_States[5].background.instanceID = background;
    record->m_Font.instanceID = font;
    SetStatic("style", style);

    Unload();
    EXPECT_TRUE(Alive(background));
    EXPECT_TRUE(Alive(font));
    EXPECT_FALSE(Alive(unused));
}

TEST_F(ScriptRootsOfUnload, AScriptBehaviourReadOffTheMainThreadWaitsForAnOpenWalk)
{
    MonoBehaviour* source = NerraTest::AddScript(*m_GameObject, "HeldByField");
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    WriteObjectToBuffer(*source, buffer);
    MonoBehaviour* target = static_cast<MonoBehaviour*>(
        Object::Produce(ClassID::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    target->Reset();

    // The callback does nothing; the walk is opened only to be held open while the other thread
    // tries to read.
    LivenessState* walk = LivenessCalculationBegin(GetMonoManager().GetCommonClasses().engineObject, 0,
        [](void* const*, int, void*) {}, nullptr);
    std::atomic<bool> read{ false };
    // Attached the way the loading thread is, for its whole life.
    std::thread loader([&] {
        AttachCurrentThreadToScripting(mono_get_root_domain());
        ReadObjectFromBuffer(*target, buffer);
        read = true;
        DetachCurrentThreadFromScripting();
    });
    // Gives the loader time to reach the read. If it is slower than that, the flag is still false,
    // so a slow machine does not fail the test.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(read.load());
    // The walk has to end before the join; otherwise the loader would wait for the walk and this
    // thread for the loader.
    LivenessCalculationEnd(walk);
    loader.join();
    EXPECT_TRUE(read.load());
    EXPECT_NE(target->GetInstance(), nullptr);
    // The target belongs to no game object and is not in the fixture's list, so the test deletes
    // it itself.
    DeleteObject(target);
}
