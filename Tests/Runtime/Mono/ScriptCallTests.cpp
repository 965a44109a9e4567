/*
 * Drives the calls and searches that pass between native code and script behaviours: messages,
 * component and object queries, delayed invokes, the GUI pass, the animated enabled flag and audio
 * filters. A test makes game objects through the fixture, attaches scripts by class name and calls
 * a native function; where script methods run, they write lines to a shared journal whose text is
 * then compared. Queries return managed objects, so their results are compared by identity with a
 * behaviour's instance or a component's wrapper. The fixture empties the journal around each test
 * and destroys the game objects that are left.
 */
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptQueries.h"
#include "Tests/Common/BehaviourTestSupport.h"
#include "Tests/Common/ScriptBehaviourTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/loader.h>

namespace
{
    using NerraTest::Lines;

    // Boxing copies the value into a managed object, so the address of the parameter is needed
    // only during the call.
    MonoObject* BoxInt(int value)
    {
        return mono_value_box(mono_domain_get(), mono_get_int32_class(), &value);
    }

    // A managed string is itself an object, so a cast is enough to pass it as a message argument.
    MonoObject* Text(const char* text)
    {
        return reinterpret_cast<MonoObject*>(ScriptingStringNew(text));
    }

    MonoObject* TypeOf(MonoClass* klass)
    {
        return GetSystemTypeForClass(klass);
    }

    MonoObject* EngineType(const char* name)
    {
        return TypeOf(GetMonoManager().GetEngineClass(name, false));
    }

    // Copied into a vector so that one comparison covers the length, the contents and the order.
    std::vector<MonoObject*> Elements(MonoArray* array)
    {
        std::vector<MonoObject*> out;
        for (int i = 0; i < GetScriptingArrayLengthChecked(array); ++i)
            out.push_back(GetScriptingArrayElementObject(array, i));
        return out;
    }

    bool Contains(const std::vector<MonoObject*>& list, MonoObject* object)
    {
        return std::find(list.begin(), list.end(), object) != list.end();
    }

    // Bound to a managed method, so the parameters have to match its declaration, with the
    // behaviour arriving as a managed object. It converts the wrapper and the name and hands them
    // to the native scheduler, which gives scripts a way to reach it.
    void InvokeByNameNatively(MonoObject* behaviour, MonoString* methodName, float time, float repeatRate)
    {
        InvokeDelayedByName(*ManagedWrapperTo<MonoBehaviour>(behaviour), ScriptingStringToCpp(methodName).c_str(),
            time, repeatRate);
    }

    class ScriptCalls : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(NerraTest::StartScriptBehaviours().started);
            // Mono finds the function by this full managed name, so it has to be registered before
            // a script first calls the method.
            mono_add_internal_call("Nerra.Tests.MessageReceiver::InvokeByNameNatively",
                reinterpret_cast<const void*>(&InvokeByNameNatively));
            NerraTest::Journal().Clear();
        }
        void TearDown() override
        {
            // Ids are kept instead of pointers, because a test or a script may have destroyed the
            // object already. The lookup then gives null and the object is passed over, where a
            // stored pointer would dangle.
            for (int id : made)
                if (Object* gameObject = Object::FindLoadedObject(id))
                    NerraTest::DestroyGameObjectNow(*static_cast<Nerra::GameObject*>(gameObject));
            NerraTest::Journal().Clear();
        }

        // Objects made here are cleaned up in TearDown, so a test may leave them behind even when
        // an assertion ends it early.
        Nerra::GameObject* Make(const char* name, bool active = true)
        {
            Nerra::GameObject* gameObject = NerraTest::NewGameObject(name, active);
            made.push_back(gameObject->GetInstanceID());
            return gameObject;
        }

        NerraTest::DrivenFrameLoop loop;
        std::vector<int> made;
    };
}

TEST_F(ScriptCalls, SendMessageConvertsOrFallsBackAndReportsCountMismatches)
{
    NerraTest::LogCapture log;
    Nerra::GameObject* target = Make("R");
    NerraTest::AddScript(*target, "MessageReceiver");
    NerraTest::AddScript(*target, "SecondReceiver");

    // The last word of a journal line tells how the argument got through. The int for TakeFloat
    // and the string for TakeString arrive on the path marked direct, while TakeLong and
    // TakeComparable are reached on the one marked fallback.
    EXPECT_TRUE(SendMessageToGameObject(*target, "TakeFloat", BoxInt(3)));
    EXPECT_TRUE(SendMessageToGameObject(*target, "TakeLong", BoxInt(5)));
    EXPECT_TRUE(SendMessageToGameObject(*target, "TakeString", Text("abc")));
    EXPECT_TRUE(SendMessageToGameObject(*target, "TakeComparable", Text("xyz")));
    // An argument the method has no parameter for is dropped and the call still goes ahead. Both
    // scripts have this method, which gives two lines in the order the scripts were added.
    EXPECT_TRUE(SendMessageToGameObject(*target, "NoArguments", BoxInt(1)));
    // The first step of the coroutine runs before the send returns, since no frame is driven in
    // this test.
    EXPECT_TRUE(SendMessageToGameObject(*target, "Routine", nullptr));
    EXPECT_FALSE(SendMessageToGameObject(*target, "Missing", nullptr));
    EXPECT_EQ(NerraTest::Journal().Joined(),
        Lines({ "R:TakeFloat 3 direct", "R:TakeLong 5 fallback", "R:TakeString abc direct",
            "R:TakeComparable xyz fallback", "R:NoArguments", "R:NoArguments second", "R:Routine step 1" }));
    EXPECT_EQ(log.Count(LogType_Error), 0u);

    NerraTest::Journal().Clear();
    // True means that a receiver has the method, not that it ran. With the wrong number of
    // arguments an error is logged and the journal stays empty.
    EXPECT_TRUE(SendMessageToGameObject(*target, "TakeFloat", nullptr));
    EXPECT_TRUE(SendMessageToGameObject(*target, "TwoArguments", BoxInt(1)));
    EXPECT_TRUE(SendMessageToGameObject(*target, "TwoArguments", nullptr));
    EXPECT_EQ(NerraTest::Journal().Joined(), "");
    EXPECT_TRUE(log.HasError("Failed to call function TakeFloat of class MessageReceiver\n"
                             "Calling function TakeFloat with no parameters but the function requires 1."));
    EXPECT_TRUE(log.HasError("Failed to call function TwoArguments of class MessageReceiver\n"
                             "Calling function TwoArguments with 1 parameter but the function requires 2."));
    EXPECT_TRUE(log.HasError("Calling function TwoArguments with no parameters but the function requires 2."));

    // The same message that was received above finds no receiver once the object is inactive.
    target->SetActive(false);
    EXPECT_FALSE(SendMessageToGameObject(*target, "NoArguments", nullptr));
}

TEST_F(ScriptCalls, AReceiverThatDestroysItsObjectEndsTheSend)
{
    Nerra::GameObject* target = Make("X");
    NerraTest::AddScript(*target, "MessageReceiver");
    NerraTest::AddScript(*target, "SecondReceiver");
    // The action is keyed by object name and method, and runs while the script's method is still
    // being called. The object therefore goes away underneath the send that is visiting its
    // components.
    NerraTest::Journal().actions["X:SelfDestruct"] = [](MonoBehaviour& self) {
        NerraTest::DestroyGameObjectNow(*self.GetGameObjectPtr());
    };
    // After the first receiver returns, the send has to notice that the object is gone and stop,
    // and still report that the message was received.
    EXPECT_TRUE(SendMessageToGameObject(*target, "SelfDestruct", nullptr));
    EXPECT_EQ(NerraTest::Journal().Joined(), Lines({ "X:SelfDestruct" }));
}

TEST_F(ScriptCalls, BroadcastGoesDownAndUpwardsGoesUp)
{
    Nerra::GameObject* parent = Make("P");
    Nerra::GameObject* child = Make("Q");
    child->GetTransformPtr()->SetParent(parent->GetTransformPtr());
    NerraTest::AddScript(*parent, "SecondReceiver");
    NerraTest::AddScript(*child, "SecondReceiver");
    EXPECT_TRUE(BroadcastMessageToGameObject(*parent, "NoArguments", nullptr));
    EXPECT_TRUE(SendMessageUpwardsFromGameObject(*child, "NoArguments", nullptr));
    EXPECT_FALSE(BroadcastMessageToGameObject(*parent, "Missing", nullptr));
    // The first two lines come from the broadcast, parent before child, and the last two from the
    // upward send, child before parent.
    EXPECT_EQ(NerraTest::Journal().Joined(),
        Lines({ "P:NoArguments second", "Q:NoArguments second", "Q:NoArguments second", "P:NoArguments second" }));
}

TEST_F(ScriptCalls, ComponentQueriesIncludeOrExcludeInactiveObjects)
{
    Nerra::GameObject* parent = Make("P");
    Nerra::GameObject* child = Make("Q", false);
    child->GetTransformPtr()->SetParent(parent->GetTransformPtr());
    MonoBehaviour* onParent = NerraTest::AddScript(*parent, "SecondReceiver");
    MonoBehaviour* onChild = NerraTest::AddScript(*child, "SecondReceiver");
    MonoBehaviour* other = NerraTest::AddScript(*parent, "MessageReceiver");
    MonoObject* receiverType = TypeOf(NerraTest::TestScriptClass("SecondReceiver"));

    // As the calls here show, the flags ask in turn for an array of the searched type, for a
    // search beyond the object itself, for inactive objects to be included, and for going up
    // instead of down.
    std::vector<MonoObject*> all = Elements(GetComponentsOfType(*parent, receiverType, true, true, true, false));
    EXPECT_EQ(all, (std::vector<MonoObject*>{ onParent->GetInstance(), onChild->GetInstance() }));
    std::vector<MonoObject*> active = Elements(GetComponentsOfType(*parent, receiverType, true, true, false, false));
    EXPECT_EQ(active, (std::vector<MonoObject*>{ onParent->GetInstance() }));
    // Going up turns the order round: the starting object comes first and its parent after it.
    std::vector<MonoObject*> upwards = Elements(GetComponentsOfType(*child, receiverType, true, true, true, true));
    EXPECT_EQ(upwards, (std::vector<MonoObject*>{ onChild->GetInstance(), onParent->GetInstance() }));

    // By engine class: derived classes match, Transform only exactly; an untyped array is a Component array.
    MonoArray* behaviours = GetComponentsOfType(*parent, EngineType("Behaviour"), false, false, true, false);
    // The child's script is a Behaviour too, but the search is not told to go beyond the object,
    // so it is left out even though inactive objects are allowed.
    EXPECT_EQ(Elements(behaviours), (std::vector<MonoObject*>{ onParent->GetInstance(), other->GetInstance() }));
    EXPECT_EQ(mono_class_get_element_class(mono_object_get_class(reinterpret_cast<MonoObject*>(behaviours))),
        GetMonoManager().GetEngineClass("Component", false));
    // A Transform has no script instance, so its managed wrapper is fetched or made on demand.
    // Later requests return the same object, which is what makes comparing by identity work here
    // and in the search by name.
    MonoObject* transform = GetOrCreateManagedWrapper(parent->GetTransformPtr());
    EXPECT_EQ(Elements(GetComponentsOfType(*parent, EngineType("Transform"), true, false, true, false)),
        (std::vector<MonoObject*>{ transform }));

    // The single search includes the inactive object itself.
    EXPECT_EQ(GetComponentOfType(*child, receiverType), onChild->GetInstance());
    EXPECT_EQ(GetComponentOfType(*child, EngineType("Transform")),
        GetOrCreateManagedWrapper(child->GetTransformPtr()));
    EXPECT_EQ(GetComponentOfType(*child, TypeOf(NerraTest::TestScriptClass("MessageReceiver"))), nullptr);

    NerraTest::TestScript("SecondReceiver");
    // The same call finds engine components and scripts by their class name.
    EXPECT_EQ(GetComponentByName(*parent, "Transform"), transform);
    EXPECT_EQ(GetComponentByName(*parent, "SecondReceiver"), onParent->GetInstance());
    EXPECT_EQ(GetComponentByName(*parent, "MessageReceiver"), other->GetInstance());
    // A name that matches nothing and an empty name both give null.
    EXPECT_EQ(GetComponentByName(*parent, "Nothing"), nullptr);
    EXPECT_EQ(GetComponentByName(*parent, ""), nullptr);
}

TEST_F(ScriptCalls, RepeatedTypeQueriesSeeComponentsAddedAndRemovedBetweenThem)
{
    // Each query is asked twice, so the second answer comes through what the first remembered.
    Nerra::GameObject* gameObject = Make("R");
    MonoObject* receiverType = TypeOf(NerraTest::TestScriptClass("SecondReceiver"));
    MonoObject* behaviourType = EngineType("Behaviour");
    auto twice = [&](MonoObject* type) {
        MonoObject* first = GetComponentOfType(*gameObject, type);
        EXPECT_EQ(first, GetComponentOfType(*gameObject, type));
        return first;
    };
    EXPECT_EQ(nullptr, twice(receiverType));
    EXPECT_EQ(nullptr, twice(behaviourType));

    // The searches above have just answered that there is nothing, once for the script class and
    // once for its engine base. Adding a component has to make both answers void.
    MonoBehaviour* added = NerraTest::AddScript(*gameObject, "SecondReceiver");
    EXPECT_EQ(added->GetInstance(), twice(receiverType));
    EXPECT_EQ(added->GetInstance(), twice(behaviourType));

    // Added before the first one is destroyed, so the object has a match throughout. An answer
    // still remembered for the first would now point at a destroyed behaviour.
    MonoBehaviour* second = NerraTest::AddScript(*gameObject, "SecondReceiver");
    DestroyObjectChecked(added);
    EXPECT_EQ(second->GetInstance(), twice(receiverType));
    EXPECT_EQ(second->GetInstance(), twice(behaviourType));
    EXPECT_EQ((std::vector<MonoObject*>{ second->GetInstance() }),
        Elements(GetComponentsOfType(*gameObject, receiverType, true, false, true, false)));

    // With the last script gone, the searches have to go back to null and not to the component
    // they found before.
    DestroyObjectChecked(second);
    EXPECT_EQ(nullptr, twice(receiverType));
    EXPECT_EQ(nullptr, twice(behaviourType));
    EXPECT_EQ(GetOrCreateManagedWrapper(gameObject->GetTransformPtr()), twice(EngineType("Transform")));
}

// Searches by more classes than a script class remembers answers for, in turns, so that remembered
// answers are replaced and asked again; each answer is the component a walk of the hierarchy finds.
TEST_F(ScriptCalls, TypeSearchesByBaseDerivedAndInterfaceClassesAnswerAlikeEveryTime)
{
    Nerra::GameObject* gameObject = Make("S");
    MonoBehaviour* second = NerraTest::AddScript(*gameObject, "SecondReceiver");
    MonoBehaviour* base = NerraTest::AddScript(*gameObject, "QueryBase");
    MonoBehaviour* derived = NerraTest::AddScript(*gameObject, "QueryDerived");
    struct Case
    {
        MonoObject* type;
        MonoObject* first;
        std::vector<MonoObject*> all;
    };
    // Results are listed in the order the scripts were added. QueryBase, for example, matches two
    // behaviours, and the single search returns the first of them, base, while QueryDerived
    // matches only the later one.
    const std::vector<Case> cases = {
        { TypeOf(NerraTest::TestScriptClass("QueryDerived")), derived->GetInstance(), { derived->GetInstance() } },
        { TypeOf(NerraTest::TestScriptClass("QueryBase")), base->GetInstance(),
          { base->GetInstance(), derived->GetInstance() } },
        { TypeOf(NerraTest::TestScriptClass("IQueried")), base->GetInstance(),
          { base->GetInstance(), derived->GetInstance() } },
        { TypeOf(NerraTest::TestScriptClass("SecondReceiver")), second->GetInstance(), { second->GetInstance() } },
        { TypeOf(NerraTest::TestScriptClass("MessageReceiver")), nullptr, {} },
        { TypeOf(NerraTest::TestScriptClass("IScriptShape")), nullptr, {} },
        { EngineType("MonoBehaviour"), second->GetInstance(),
          { second->GetInstance(), base->GetInstance(), derived->GetInstance() } },
    };
    // Seven types over three rounds make 21 single searches and as many array searches, so the
    // later rounds meet answers that earlier ones stored or pushed out.
    for (int round = 0; round < 3; ++round)
        for (const Case& c : cases)
        {
            EXPECT_EQ(c.first, GetComponentOfType(*gameObject, c.type)) << "round " << round;
            EXPECT_EQ(c.all, Elements(GetComponentsOfType(*gameObject, c.type, false, false, true, false)))
                << "round " << round;
        }
}

TEST_F(ScriptCalls, FindObjectsOfTypeLeavesOutInactiveAndHiddenObjectsInModeOne)
{
    NerraTest::LogCapture log;
    Nerra::GameObject* shown = Make("Shown");
    Nerra::GameObject* inactive = Make("Inactive", false);
    Nerra::GameObject* hidden = Make("Hidden");
    MonoBehaviour* a = NerraTest::AddScript(*shown, "GUIScript");
    MonoBehaviour* b = NerraTest::AddScript(*inactive, "GUIScript");
    MonoBehaviour* c = NerraTest::AddScript(*hidden, "GUIScript");
    // The flags are set on the behaviour alone and not on its game object, and that is enough to
    // keep it out of mode 1.
    c->SetHideFlags(4);
    MonoObject* type = TypeOf(NerraTest::TestScriptClass("GUIScript"));

    // Compared as a whole, so no active GUIScript may be left over from an earlier test; TearDown
    // sees to those made through the fixture.
    std::vector<MonoObject*> live = Elements(FindAllObjectsOfType(type, 1));
    EXPECT_EQ(live, (std::vector<MonoObject*>{ a->GetInstance() }));
    // Mode 2 may also return objects that do not belong to this test, so only membership and order
    // are checked.
    std::vector<MonoObject*> everything = Elements(FindAllObjectsOfType(type, 2));
    EXPECT_TRUE(Contains(everything, a->GetInstance()) && Contains(everything, b->GetInstance()) &&
        Contains(everything, c->GetInstance()));
    // Ascending instance ids.
    EXPECT_TRUE(std::is_sorted(everything.begin(), everything.end(), [](MonoObject* x, MonoObject* y) {
        return ManagedWrapperGetInstanceID(x) < ManagedWrapperGetInstanceID(y);
    }));
    std::vector<MonoObject*> gameObjects = Elements(FindAllObjectsOfType(EngineType("GameObject"), 1));
    EXPECT_TRUE(Contains(gameObjects, GetOrCreateManagedWrapper(shown)));
    EXPECT_FALSE(Contains(gameObjects, GetOrCreateManagedWrapper(inactive)));

    // A class outside the engine's Object family gives null and an error, not an empty array. A
    // null type is answered the same way with a different text.
    EXPECT_EQ(FindAllObjectsOfType(TypeOf(NerraTest::TestScriptClass("PlainClass")), 1), nullptr);
    EXPECT_TRUE(log.HasError("FindAllObjectsOfType: The type has to be derived from NerraEngine.Object. Type is "
                             "PlainClass."));
    EXPECT_EQ(FindAllObjectsOfType(nullptr, 1), nullptr);
    EXPECT_TRUE(log.HasError("FindAllObjectsOfType: Invalid Type"));
    // Script classes have no native id of their own: they map to MonoBehaviour, and so does the
    // ScriptableObject base. A class without an engine base gives -1.
    EXPECT_EQ(ScriptingClassToNativeClassID(NerraTest::TestScriptClass("GUIScript")), ClassID::MonoBehaviour);
    EXPECT_EQ(ScriptingClassToNativeClassID(GetMonoManager().GetCommonClasses().scriptableObject),
        ClassID::MonoBehaviour);
    EXPECT_EQ(ScriptingClassToNativeClassID(NerraTest::TestScriptClass("PlainClass")), -1);
}

TEST_F(ScriptCalls, InvokeRunsOnceAfterTheDelayAndRefusesTinyRepeatRates)
{
    Nerra::GameObject* target = Make("I");
    MonoBehaviour* behaviour = NerraTest::AddScript(*target, "MessageReceiver");
    // Only the refused repeat leaves a line at once, because the exception reaches the script
    // during the call. The accepted invoke waits for its delay.
    behaviour->CallMethodByName("ScheduleOnce");
    behaviour->CallMethodByName("TryBadRepeat");
    EXPECT_EQ(NerraTest::Journal().Joined(),
        Lines({ "I:NerraException: Invoke repeat rate has to be larger than 0.00001F)" }));
    NerraTest::Journal().Clear();
    // The invoke is not yet due after one step. By the sixth, 6 x 0.02 = 0.12 in all, it has run
    // exactly once.
    loop.Frame(0.02);
    EXPECT_EQ(NerraTest::Journal().Joined(), "");
    for (int frame = 0; frame < 5; ++frame)
        loop.Frame(0.02);
    EXPECT_EQ(NerraTest::Journal().Joined(), Lines({ "I:NoArguments" }));
    // A call without a repeat leaves the queue after it has run.
    EXPECT_EQ(loop.Calls().GetQueuedCallCount(), 0u);
}

TEST_F(ScriptCalls, AnInvokeRepeatTooSmallForTheGameTimeEndsItsPass)
{
    Nerra::GameObject* target = Make("R");
    MonoBehaviour* behaviour = NerraTest::AddScript(*target, "MessageReceiver");
    // Around 600 neighbouring floats lie about 0.00006 apart, so in single precision 600 + 0.00002
    // rounds back to 600. A repeat planned for that moment would be due again at once, and a pass
    // that went on running due calls would not end.
    loop.Time().SetTime(600.0);
    // The rate is just above the limit of 0.00001, so it is accepted.
    InvokeDelayedByName(*behaviour, "NoArguments", 0.0f, 0.00002f);
    // The manager is updated directly and not through a frame, which keeps the time at exactly 600
    // for this pass and the next.
    loop.Calls().Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ(NerraTest::Journal().Joined(), Lines({ "R:NoArguments" }));
    // Not due again at the same time; once more when time has moved on, and it stays queued.
    loop.Calls().Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ(NerraTest::Journal().entries.size(), 1u);
    // The step covers 0.02 / 0.00002 = 1000 repeat periods, yet only one more line appears:
    // repeats that were missed are not made up for.
    loop.Time().SetTime(600.02);
    loop.Calls().Update(DelayedCallManager::kRunDynamicFrameRate);
    EXPECT_EQ(NerraTest::Journal().Joined(), Lines({ "R:NoArguments", "R:NoArguments" }));
    EXPECT_EQ(loop.Calls().GetQueuedCallCount(), 1u);
}

TEST_F(ScriptCalls, TheGUIPassRunsOnGUIAndHandlesExceptions)
{
    NerraTest::LogCapture log;
    // Outside the manager's life a GUI behaviour makes none.
    CleanupGUIManager();
    Nerra::GameObject* early = Make("Early");
    MonoBehaviour* unseen = NerraTest::AddScript(*early, "GUIScript");
    EXPECT_EQ(GetGUIManagerPtr(), nullptr);
    // Switched off before the manager exists, so the repaints below must not bring in lines from
    // this object.
    unseen->SetEnabled(false);
    InitGUIManager();
    Nerra::GameObject* target = Make("G");
    MonoBehaviour* plain = NerraTest::AddScript(*target, "GUIScript");
    MonoBehaviour* throwing = NerraTest::AddScript(*target, "ThrowingGUI");
    MonoBehaviour* exiting = NerraTest::AddScript(*target, "ExitingGUI");
    GetGUIState().event->type = 0;
    EXPECT_FALSE(plain->DoGUI(1, 0));
    // The exception ends up in the log and does not reach the native caller, which gets false just
    // as for the plain script.
    EXPECT_FALSE(throwing->DoGUI(1, 0));
    EXPECT_TRUE(log.Has(LogType_Exception, "gui fails"));
    log.Clear();
    // With the event already marked as used the call returns true, where the event type set above
    // gave false. ExitingGUI also leaves nothing in the log, unlike ThrowingGUI.
    GetGUIState().event->type = kGUIUsed;
    EXPECT_TRUE(exiting->DoGUI(1, 0));
    EXPECT_EQ(log.Count(), 0u);
    // The depth has to be back at 0 however the script left its GUI code, or the next pass would
    // start out nested.
    EXPECT_EQ(GetGUIState().guiDepth, 0);
    GetGUIState().event->type = 0;

    // The manager's repaint visits the enabled ones: a layout pass, then the repaint.
    throwing->SetEnabled(false);
    exiting->SetEnabled(false);
    // The direct call on the plain script above has left its own line, which would spoil the count
    // below.
    NerraTest::Journal().Clear();
    GetGUIManager().Repaint();
    GetCameraRegistry().InvokeOnRenderObject();
    // With the last behaviour disabled, the second repaint and render call add nothing, so the
    // three expected lines all come from the first round.
    plain->SetEnabled(false);
    GetGUIManager().Repaint();
    GetCameraRegistry().InvokeOnRenderObject();
    EXPECT_EQ(NerraTest::Journal().Joined(), Lines({ "G:OnGUI", "G:OnGUI", "G:OnRenderObject" }));
}

TEST_F(ScriptCalls, TheEnabledFlagIsAnAnimatableBoolean)
{
    Nerra::GameObject* target = Make("N");
    MonoBehaviour* behaviour = NerraTest::AddScript(*target, "SecondReceiver");
    IAnimationBinding* binding = GetGenericAnimationBindingCache()->FindBinding(ClassID::MonoBehaviour, 24);
    ASSERT_NE(binding, nullptr);
    GenericBinding generic;
    EXPECT_TRUE(binding->MatchAttribute("m_Enabled", false, generic));
    EXPECT_FALSE(binding->MatchAttribute("m_Enabled", true, generic));
    EXPECT_FALSE(binding->MatchAttribute("m_Other", false, generic));
    BoundProperty bound;
    // The calls that read and write the value receive only this struct, so it is what carries the
    // behaviour to them.
    bound.targetObject = behaviour;
    EXPECT_EQ(binding->Bind(*behaviour, generic, bound), 100001);
    EXPECT_EQ(binding->GetFloat(bound), 1.0f);
    // Values close to zero switch the flag off. 0.0005 does so, while -0.002 switches it on again,
    // so the sign does not matter and the limit lies somewhere between those two sizes.
    binding->SetFloat(bound, 0.0005f);
    EXPECT_FALSE(behaviour->GetEnabled());
    // What is stored is the flag and not the number written, so 0.0005 reads back as exactly 0.
    EXPECT_EQ(binding->GetFloat(bound), 0.0f);
    binding->SetFloat(bound, -0.002f);
    EXPECT_TRUE(behaviour->GetEnabled());
    // A boolean property has no object to refer to, so asking for a reference gives 0.
    EXPECT_EQ(binding->GetReference(bound), 0);
}

namespace
{
    // An audio module that hands out numbered filters.
    class FakeAudio : public IAudio
    {
    public:
        void SetPause(bool) override {}
        void FixedUpdate() override {}
        void Update() override {}
        void StopVideoTextures() override {}
        void UpdateVideoTextures() override {}
        void PauseVideoTextures() override {}
        AudioClip* CreateAudioClipFromStream(void*, bool, bool, int) override { return nullptr; }
        AudioClip* CreateAudioClipForMovie(void*) override { return nullptr; }
        bool IsSupportedAudioFile(const char*) override { return false; }
        // A filter and its DSP are the same pointer in this class, so a test can compare a DSP
        // with an element of filters.
        void* GetCustomFilterDSP(void* filter) override { return filter; }
        // Each call hands out the address of the next element, which keeps the filters distinct.
        // The array has room for four.
        void* CreateAudioCustomFilter(Behaviour*) override { return &filters[created++]; }
        void DestroyAudioCustomFilter(void*) override { ++destroyed; }
        void* GetCustomFilterDSPIfCreated(void* filter) override { return filter; }
        void SetDSPBypass(void* dsp, bool bypass) override { bypasses.push_back({ dsp, bypass }); }
        void AudioManagerPostLoad(int) override {}

        int filters[4] = {};
        int created = 0;
        int destroyed = 0;
        // Kept in call order, so that switching the bypass on and off can be told apart.
        std::vector<std::pair<void*, bool>> bypasses;
    };
}

TEST_F(ScriptCalls, OnlyBehavioursWithAnAudioFilterGetOne)
{
    Nerra::GameObject* target = Make("U");
    MonoBehaviour* without = NerraTest::AddScript(*target, "SecondReceiver");
    MonoBehaviour* with = NerraTest::AddScript(*target, "AudioScript");
    // Without an audio module even a script that has an audio filter gets null. That answer must
    // not be remembered, since the same behaviour gets its filter once a module is set.
    EXPECT_EQ(with->GetOrCreateAudioFilterDSP(), nullptr);
    FakeAudio audio;
    SetIAudio(&audio);
    EXPECT_EQ(without->GetOrCreateAudioFilterDSP(), nullptr);
    // There is no filter to bypass here, so this call must leave no entry in the list compared
    // below.
    without->SetAudioFilterBypass(true);
    void* dsp = with->GetOrCreateAudioFilterDSP();
    EXPECT_EQ(dsp, &audio.filters[0]);
    // A second request returns the existing filter, and the next element stays unused.
    EXPECT_EQ(with->GetOrCreateAudioFilterDSP(), dsp);
    EXPECT_EQ(with->GetAudioFilterDSPIfCreated(), dsp);
    with->SetEnabled(false);
    with->SetEnabled(true);
    // Disabling sets the bypass and enabling clears it. Exactly two entries also show that
    // creating the filter did not touch the bypass.
    EXPECT_EQ(audio.bypasses, (std::vector<std::pair<void*, bool>>{ { dsp, true }, { dsp, false } }));
    NerraTest::DestroyGameObjectNow(*target);
    // Two behaviours are destroyed but only one of them had a filter to give back.
    EXPECT_EQ(audio.destroyed, 1);
    // The module is a local of this test, so the pointer to it has to be cleared before it goes
    // out of scope, but only after the game object is destroyed, since that step still calls the
    // module.
    SetIAudio(nullptr);
}
