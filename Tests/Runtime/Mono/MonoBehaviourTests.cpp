/*
 * Checks which messages a MonoBehaviour sends to its script, and in what order, from loading to
 * destruction. The test scripts write each message to a shared journal as "object:message"; a test
 * changes native state or runs a frame and then compares the joined lines. Actions registered in
 * the journal run native code when a given line occurs, which lets a test add, disable or destroy
 * behaviours in the middle of a pass. The fixture starts the scripts, clears the journal before
 * and after and owns the frame loop. Further tests cover script assignment, delayed destruction
 * and camera image filters.
 */
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/BaseClasses/AwakeQueue.h"
#include "Tests/Common/BehaviourTestSupport.h"
#include "Tests/Common/ScriptBehaviourTestSupport.h"
#include "Tests/Common/SerializedFileTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    using NerraTest::Lines;

    // A level file: a Lifecycle script; "A" active and enabled, "B" inactive, "C" active with its
    // behaviour disabled, "E" inactive; each with a transform and one Lifecycle behaviour.
    class LoadedLevel : public NerraTest::PersistentManagerFixture
    {
    public:
        struct Stored
        {
            const char* name;
            bool active;
            bool enabled;
        };

        // Local ID 1 is the script, and each object then takes three in a row: game object,
        // transform, behaviour. So the first object has 2, 3 and 4, the second 5, 6 and 7, and the
        // numbers given to At follow from this.
        void Write(const std::string& path, std::initializer_list<Stored> objects)
        {
            std::vector<std::pair<int, Object*>> written;
            MonoScript* script = MakeStored<MonoScript>(path, 1);
            script->Reset();
            MonoClass* klass = NerraTest::TestScriptClass("Lifecycle");
            script->Init("", "Lifecycle", "Nerra.Tests", "MonoTestScripts.dll", false);
            script->AwakeAfterLoad(4);
            // Stops before anything is written if the script did not resolve to its class, because
            // the behaviours below depend on it.
            ASSERT_EQ(script->GetClass(), klass);
            written.push_back({ 1, script });
            int local = 2;
            for (const Stored& stored : objects)
            {
                Nerra::GameObject* gameObject = MakeStored<Nerra::GameObject>(path, local);
                gameObject->Reset();
                gameObject->SetName(stored.name);
                if (stored.active)
                    gameObject->SetActive(true);
                Transform* transform = MakeStored<Transform>(path, local + 1);
                transform->Reset();
                MonoBehaviour* behaviour = MakeStored<MonoBehaviour>(path, local + 2);
                behaviour->Reset();
                behaviour->SetScript(PPtr<MonoScript>(script));
                behaviour->SetEnabled(stored.enabled);
                gameObject->AttachComponentSilently(*transform);
                gameObject->AttachComponentSilently(*behaviour);
                written.push_back({ local, gameObject });
                written.push_back({ local + 1, transform });
                written.push_back({ local + 2, behaviour });
                local += 3;
            }
            WriteFile(path, written);
            // Deleted backwards, so that components go before their game object and the script
            // goes last, after the behaviours that refer to it. The objects have to be gone from
            // memory before Load brings them back from the file.
            for (auto it = written.rbegin(); it != written.rend(); ++it)
                DeleteObject(it->second);
            // local already points past the last object: four objects leave it at 14, so 13 IDs
            // are needed.
            count = local - 1;
        }

        // Reads the level on this thread with preallocated ids and awakens it as a level load does.
        void Load(const std::string& path) { ids = LoadFileAndAwake(path, count); }

        // The object stored at a local id.
        template<class T>
        T* At(int local)
        {
            // Local IDs start at 1 and the vector at 0. The cast is unchecked, so T has to match
            // what Write stored there; the result is null once the object is destroyed.
            return static_cast<T*>(Object::FindLoadedObject(ids[size_t(local - 1)]));
        }

        int count = 0;
        std::vector<int> ids;
    };

    class MonoBehaviourLifecycle : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(NerraTest::StartScriptBehaviours().started);
            // The journal is shared by all tests, so lines left by an earlier one would spoil the
            // first comparison.
            NerraTest::Journal().Clear();
        }
        void TearDown() override { NerraTest::Journal().Clear(); }

        NerraTest::DrivenFrameLoop loop;
    };
}

// The golden order across load, enable, activation, adding a behaviour during "Awake", destroying
// another behaviour during "Update", disabling during "LateUpdate" and destroying a game object.
TEST_F(MonoBehaviourLifecycle, MessagesFollowTheGoldenOrder)
{
    LoadedLevel level;
    const std::string path = level.folder.Join("level0");
    level.Write(path, { { "A", true, true }, { "B", false, true }, { "C", true, false }, { "E", false, true } });
    // Drops whatever making and deleting the stored objects may have written, leaving only the
    // load.
    NerraTest::Journal().Clear();
    level.Load(path);
    // The third object starts at local ID 8, so its behaviour is 10; the second starts at 5, so
    // its behaviour is 7.
    MonoBehaviour* behaviourC = level.At<MonoBehaviour>(10);
    MonoBehaviour* behaviourB = level.At<MonoBehaviour>(7);
    ASSERT_NE(behaviourC, nullptr);
    ASSERT_NE(behaviourB, nullptr);
    EXPECT_EQ(behaviourC->GetScript()->GetScriptClassName(), "Lifecycle");
    // C wakes although it is disabled, because "Awake" needs only an active game object while
    // "OnEnable" also needs an enabled behaviour. B and E are inactive and get neither.
    EXPECT_EQ(NerraTest::Journal().Joined(), Lines({ "A:Awake", "A:OnEnable", "C:Awake" }));

    NerraTest::Journal().Clear();
    loop.Frame(0.016);
    // C is awake but gets no "Start" while it is disabled.
    EXPECT_EQ(NerraTest::Journal().Joined(), Lines({ "A:Start", "A:Update", "A:LateUpdate" }));

    NerraTest::Journal().Clear();
    behaviourC->SetEnabled(true);
    // Declared outside the action, which fills it in, because D is needed again at the end of the
    // test.
    Nerra::GameObject* objectD = nullptr;
    NerraTest::Journal().actions["B:Awake"] = [&](MonoBehaviour&) {
        objectD = NerraTest::NewGameObject("D");
        NerraTest::AddScript(*objectD, "Lifecycle");
    };
    level.At<Nerra::GameObject>(5)->SetActive(true);
    // D is created inside B's "Awake" and completes its own "Awake" and "OnEnable" before B goes
    // on to "OnEnable".
    EXPECT_EQ(NerraTest::Journal().Joined(),
        Lines({ "C:OnEnable", "B:Awake", "D:Awake", "D:OnEnable", "B:OnEnable" }));

    NerraTest::Journal().Clear();
    loop.Frame(0.016);
    // All pending "Start" calls run before the first "Update". B still starts and updates ahead of
    // D, although D's "OnEnable" came first.
    EXPECT_EQ(NerraTest::Journal().Joined(),
        Lines({ "C:Start", "B:Start", "D:Start", "A:Update", "C:Update", "B:Update", "D:Update", "A:LateUpdate",
            "C:LateUpdate", "B:LateUpdate", "D:LateUpdate" }));

    NerraTest::Journal().Clear();
    // Destroys C after A's "Update" but before C's own turn, so the pass has to cope with losing a
    // later entry while it runs.
    NerraTest::Journal().actions["A:Update"] = [&](MonoBehaviour&) {
        NerraTest::Journal().actions.erase("A:Update");
        NerraTest::DestroyComponentNow(*behaviourC);
    };
    // Here a behaviour switches itself off from within its own message.
    NerraTest::Journal().actions["B:LateUpdate"] = [&](MonoBehaviour& self) {
        NerraTest::Journal().actions.erase("B:LateUpdate");
        self.SetEnabled(false);
    };
    loop.Frame(0.016);
    // C's last messages appear at the point of destruction, and neither "C:Update" nor
    // "C:LateUpdate" follows. B is disabled within its "LateUpdate", and D after it is still
    // reached.
    EXPECT_EQ(NerraTest::Journal().Joined(),
        Lines({ "A:Update", "C:OnDisable", "C:OnDestroy", "B:Update", "D:Update", "A:LateUpdate", "B:LateUpdate",
            "B:OnDisable", "D:LateUpdate" }));

    NerraTest::Journal().Clear();
    loop.Frame(0.016);
    // B is disabled and C destroyed, so just A and D are left in both passes.
    EXPECT_EQ(NerraTest::Journal().Joined(), Lines({ "A:Update", "D:Update", "A:LateUpdate", "D:LateUpdate" }));

    NerraTest::Journal().Clear();
    // Local ID 2 is A's game object and 11 is E's.
    NerraTest::DestroyGameObjectNow(*level.At<Nerra::GameObject>(2));
    // "E" never was active: its behaviour never woke, so it gets no "OnDestroy".
    NerraTest::DestroyGameObjectNow(*level.At<Nerra::GameObject>(11));
    loop.Frame(0.016);
    // A's two messages come at once from the destruction; the frame after it reaches only D.
    EXPECT_EQ(NerraTest::Journal().Joined(),
        Lines({ "A:OnDisable", "A:OnDestroy", "D:Update", "D:LateUpdate" }));
    NerraTest::DestroyGameObjectNow(*objectD);
}

TEST_F(MonoBehaviourLifecycle, EnablingAndDisablingBeforeTheStartCallRanQueuesItAgain)
{
    Nerra::GameObject* gameObject = NerraTest::NewGameObject("F");
    MonoBehaviour* behaviour = NerraTest::AddScript(*gameObject, "Lifecycle");
    behaviour->SetEnabled(false);
    behaviour->SetEnabled(true);
    behaviour->SetEnabled(false);
    // Disabling takes the pending "Start" out of the queue again, so none is left after the last
    // switch.
    EXPECT_EQ(loop.Calls().GetQueuedCallCount(), 0u);
    loop.Frame(0.016);
    behaviour->SetEnabled(true);
    // Enabled for the third time, yet one call is queued and "Start" occurs once in the journal.
    EXPECT_EQ(loop.Calls().GetQueuedCallCount(), 1u);
    loop.Frame(0.016);
    EXPECT_EQ(NerraTest::Journal().Joined(),
        Lines({ "F:Awake", "F:OnEnable", "F:OnDisable", "F:OnEnable", "F:OnDisable", "F:OnEnable", "F:Start",
            "F:Update", "F:LateUpdate" }));
    NerraTest::DestroyGameObjectNow(*gameObject);
}

TEST_F(MonoBehaviourLifecycle, ActivationWakesBehavioursByTheirScriptsExecutionOrder)
{
    NerraTest::TestScript("EarlyWaker")->SetExecutionOrder(-100);
    NerraTest::TestScript("LateWaker")->SetExecutionOrder(100);
    // Made inactive, so that adding the scripts wakes nothing and the activation below wakes both
    // together.
    Nerra::GameObject* gameObject = NerraTest::NewGameObject("W", false);
    // The early one is made first, so it has the larger id: id order alone would wake it last.
    NerraTest::AddScript(*gameObject, "EarlyWaker");
    NerraTest::AddScript(*gameObject, "LateWaker");
    EXPECT_EQ(NerraTest::Journal().Joined(), "");

    gameObject->SetActive(true);
    // Each behaviour gets "Awake" and "OnEnable" as a pair before the next one wakes, with order
    // -100 ahead of 100.
    EXPECT_EQ(NerraTest::Journal().Joined(),
        Lines({ "W:EarlyWaker Awake", "W:EarlyWaker OnEnable", "W:LateWaker Awake", "W:LateWaker OnEnable" }));
    NerraTest::DestroyGameObjectNow(*gameObject);
}

TEST_F(MonoBehaviourLifecycle, AThrowingAwakeDisablesItsBehaviour)
{
    NerraTest::LogCapture log;
    Nerra::GameObject* gameObject = NerraTest::NewGameObject("T");
    MonoBehaviour* behaviour = NerraTest::AddScript(*gameObject, "ThrowingAwake");
    EXPECT_FALSE(behaviour->GetEnabled());
    // The flag is set even though "Awake" threw, so a failed "Awake" still counts as done.
    EXPECT_TRUE(behaviour->GetDidAwake());
    EXPECT_TRUE(log.Has(LogType_Exception, "awake fails"));
    loop.Frame(0.016);
    // "OnDisable" arrives without an "OnEnable" before it, and the frame adds neither "Start" nor
    // "Update".
    EXPECT_EQ(NerraTest::Journal().Joined(), Lines({ "T:Awake", "T:OnDisable" }));
    NerraTest::DestroyGameObjectNow(*gameObject);
}

TEST_F(MonoBehaviourLifecycle, ACoroutineStartRunsItsFirstStepBeforeTheFirstUpdate)
{
    Nerra::GameObject* gameObject = NerraTest::NewGameObject("S");
    MonoBehaviour* behaviour = NerraTest::AddScript(*gameObject, "CoroutineStart");
    // A "Start" that is a coroutine is not found under kStart, the slot for a plain method, and
    // yet it has to run.
    EXPECT_EQ(behaviour->GetMethod(kStart), nullptr);
    loop.Frame(0.016);
    // Only the first step belongs to this frame.
    EXPECT_EQ(NerraTest::Journal().Joined(), Lines({ "S:Start step 1", "S:Update" }));
    NerraTest::DestroyGameObjectNow(*gameObject);
}

TEST_F(MonoBehaviourLifecycle, EngineMessagesReachScriptsWithTheirArguments)
{
    Nerra::GameObject* gameObject = NerraTest::NewGameObject("M");
    MonoBehaviour* behaviour = NerraTest::AddScript(*gameObject, "MessageReceiver");
    EXPECT_TRUE(behaviour->CanHandleMessage(Messages::kOnApplicationPause.messageID));
    EXPECT_FALSE(behaviour->CanHandleMessage(Messages::kOnApplicationQuit.messageID));
    // The game object's mask reflects what its scripts handle. Comparing with the full combination
    // requires both flags, where a test for nonzero would pass with one.
    EXPECT_EQ(gameObject->GetMessageMask() & (Nerra::kHasWillRenderObject | Nerra::kHasCollisionEnterExit),
        uint32_t(Nerra::kHasWillRenderObject | Nerra::kHasCollisionEnterExit));
    MessageData pause(MessageIdentifier::kBoolParameter, 1);
    gameObject->SendMessage(Messages::kOnApplicationPause, pause);
    MessageData level(MessageIdentifier::kIntParameter, 7);
    gameObject->SendMessage(Messages::kOnLevelWasLoaded, level);
    MessageData none;
    gameObject->SendMessage(Messages::kOnWillRenderObject, none);

    // Disabled: the option with the value 4 keeps "OnWillRenderObject" away; "OnLevelWasLoaded" still arrives.
    behaviour->SetEnabled(false);
    gameObject->SendMessage(Messages::kOnWillRenderObject, none);
    gameObject->SendMessage(Messages::kOnLevelWasLoaded, level);
    // Five messages were sent and four arrived; the missing one is the "OnWillRenderObject" sent
    // while disabled.
    EXPECT_EQ(NerraTest::Journal().Joined(),
        Lines({ "M:OnApplicationPause True", "M:OnLevelWasLoaded 7", "M:OnWillRenderObject", "M:OnLevelWasLoaded 7" }));
    NerraTest::DestroyGameObjectNow(*gameObject);
}

TEST_F(MonoBehaviourLifecycle, AMissingOrUnusableScriptLeavesTheBehaviourWithoutInstance)
{
    NerraTest::LogCapture log;
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(
        Object::Produce(ClassID::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    behaviour->SetScript(PPtr<MonoScript>(NerraTest::TestScript("PlainClass")));
    // The class exists but has the wrong base, so no managed instance is made and the reason is
    // logged as a warning.
    EXPECT_EQ(behaviour->GetInstance(), nullptr);
    EXPECT_EQ(behaviour->GetScriptType(), kScriptTypeNothingDerived);
    EXPECT_TRUE(log.Has(LogType_Warning,
        "The class named 'Nerra.Tests.PlainClass' is not derived from MonoBehaviour or ScriptableObject!"));
    log.Clear();
    behaviour->SetScript(behaviour->GetScript());
    // The same script again only checks it: it has a class.
    EXPECT_EQ(log.Count(), 0u);
    // An empty reference gives a different warning from a class that cannot be used.
    behaviour->SetScript(PPtr<MonoScript>());
    EXPECT_TRUE(log.Has(LogType_Warning, "The referenced script on this Behaviour is missing!"));
    // The name is kept natively, so it works without a script instance.
    behaviour->SetName("Loose");
    EXPECT_STREQ(behaviour->GetName(), "Loose");
    DeleteObject(behaviour);
}

TEST_F(MonoBehaviourLifecycle, ScriptsChosenByClassAndCopies)
{
    NerraTest::LogCapture log;
    MonoClass* klass = NerraTest::TestScriptClass("SecondReceiver");
    MonoBehaviour* first = static_cast<MonoBehaviour*>(
        Object::Produce(ClassID::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    // No script for the class: the class runs without one.
    CreateMonoBehaviourForClass(*first, klass, nullptr);
    // ID 0 means that no script is referenced, yet the class, the instance and both names are
    // there.
    EXPECT_EQ(first->GetScript().GetInstanceID(), 0);
    EXPECT_EQ(first->GetClass(), klass);
    EXPECT_NE(first->GetInstance(), nullptr);
    EXPECT_EQ(first->GetScriptFullClassName(), "Nerra.Tests.SecondReceiver");
    EXPECT_EQ(first->GetScriptClassName(), "SecondReceiver");

    // Fetched between the two creations on purpose: from here on a script for the class exists,
    // and the same call with nullptr finds it.
    MonoScript* script = NerraTest::TestScript("SecondReceiver");
    MonoBehaviour* second = static_cast<MonoBehaviour*>(
        Object::Produce(ClassID::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    CreateMonoBehaviourForClass(*second, klass, nullptr);
    EXPECT_EQ(second->GetScript().GetInstanceID(), script->GetInstanceID());
    MonoBehaviour* copy = static_cast<MonoBehaviour*>(
        Object::Produce(ClassID::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    copy->CopyScriptFrom(*second);
    EXPECT_EQ(copy->GetScript().GetInstanceID(), script->GetInstanceID());
    // The copy shares the script but gets a managed instance of its own.
    EXPECT_NE(copy->GetInstance(), second->GetInstance());
    EXPECT_EQ(log.Count(LogType_Error), 0u);

    // Releasing the instance detaches it: its native pointer and id are cleared.
    MonoObject* instance = copy->GetInstance();
    copy->ReleaseScriptInstance();
    EXPECT_EQ(ManagedWrapperGetCachedPtr(instance), nullptr);
    EXPECT_EQ(ManagedWrapperGetInstanceID(instance), 0);
    for (MonoBehaviour* behaviour : { first, second, copy })
        DeleteObject(behaviour);
}

// DestroyImmediate(this) from Update: the messages run, the game object drops the component and
// the script goes on with a wrapper that equals null.
TEST_F(MonoBehaviourLifecycle, ADestroyImmediateOfItselfInUpdateRunsItsMessages)
{
    Nerra::GameObject* gameObject = NerraTest::NewGameObject("I");
    MonoBehaviour* behaviour = NerraTest::AddScript(*gameObject, "ImmediateSelfDestruction");
    // Noted beforehand, because the frame destroys the behaviour and its pointer must not be used
    // afterwards.
    const int behaviourID = behaviour->GetInstanceID();
    const int components = gameObject->GetComponentCount();
    // Update runs through its compiled entry, as the player calls it.
    ASSERT_NE(behaviour->GetMethod(kUpdate), nullptr);
    EXPECT_NE(behaviour->GetMethod(kUpdate)->directEntry, nullptr);
    loop.Frame(0.016);
    // The script method runs on to its end after both messages. Its last line has "?" in place of
    // the name, as the object behind the wrapper is gone by then.
    EXPECT_EQ(NerraTest::Journal().Joined(), Lines({ "I:Update", "I:OnDisable", "I:OnDestroy", "?:after null" }));
    EXPECT_EQ(Object::FindLoadedObject(behaviourID), nullptr);
    // Exactly one component is gone, and the loop below makes sure that it was this one.
    EXPECT_EQ(gameObject->GetComponentCount(), components - 1);
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        EXPECT_NE(gameObject->GetComponentPtrAtIndex(i)->GetInstanceID(), behaviourID);
    NerraTest::Journal().Clear();
    loop.Frame(0.016);
    // The destroyed behaviour has also left the update pass: a second frame writes nothing.
    EXPECT_EQ(NerraTest::Journal().Joined(), "");
    NerraTest::DestroyGameObjectNow(*gameObject);
}

namespace
{
    // "P" with a child "C" and a grandchild "G", each with a Lifecycle behaviour, started.
    struct ScriptedHierarchy
    {
        // Runs one frame so that the "Start" calls are over, then clears the journal; a test
        // begins with an empty one.
        explicit ScriptedHierarchy(NerraTest::DrivenFrameLoop& loop)
        {
            parent = NerraTest::NewGameObject("P");
            Nerra::GameObject* child = NerraTest::NewGameObject("C");
            Nerra::GameObject* grandchild = NerraTest::NewGameObject("G");
            NerraTest::TransformOf(*child).SetParent(&NerraTest::TransformOf(*parent));
            NerraTest::TransformOf(*grandchild).SetParent(&NerraTest::TransformOf(*child));
            for (Nerra::GameObject* gameObject : { parent, child, grandchild })
            {
                // Six IDs in the end, a game object and a behaviour per level. IDs can still be
                // looked up after the destruction, when pointers would dangle.
                ids.push_back(gameObject->GetInstanceID());
                ids.push_back(NerraTest::AddScript(*gameObject, "Lifecycle")->GetInstanceID());
            }
            loop.Frame(0.016);
            NerraTest::Journal().Clear();
        }
        // False while even one of the six is loaded, so a partly destroyed hierarchy does not
        // count as gone.
        bool AllGone() const
        {
            for (int id : ids)
                if (Object::FindLoadedObject(id) != nullptr)
                    return false;
            return true;
        }
        Nerra::GameObject* parent;
        std::vector<int> ids;
    };
}

TEST_F(MonoBehaviourLifecycle, ADelayedScriptDestroyLeavesTheBehavioursRunningUntilItIsDue)
{
    ScriptedHierarchy hierarchy(loop);
    // The delay counts from this moment, so the limits below are relative to it.
    const double start = loop.Time().GetCurTime();
    DestroyFromScript(GetOrCreateManagedWrapper(hierarchy.parent), 0.5f);
    EXPECT_EQ(NerraTest::Journal().Joined(), "");
    int frames = 0;
    double lastAliveTime = start;
    // The limit of 100 frames ends the loop if the destruction never happens, and the ASSERT after
    // it then fails.
    while (!hierarchy.AllGone() && frames < 100)
    {
        NerraTest::Journal().Clear();
        // Read before the frame, so when the loop ends it holds the last time at which the
        // hierarchy still existed.
        lastAliveTime = loop.Time().GetCurTime();
        loop.Frame(0.1);
        ++frames;
        // Skipped for the frame that destroys the hierarchy; its lines stay in the journal for the
        // comparison after the loop.
        if (!hierarchy.AllGone())
        {
            EXPECT_EQ(NerraTest::Journal().Joined(),
                Lines({ "P:Update", "C:Update", "G:Update", "P:LateUpdate", "C:LateUpdate", "G:LateUpdate" }));
        }
    }
    ASSERT_TRUE(hierarchy.AllGone());
    EXPECT_GT(frames, 1);
    EXPECT_LT(lastAliveTime, start + 0.5);
    // The clock is a sum of 0.1 steps in floating point and may land just under the half second,
    // hence the tolerance.
    EXPECT_GE(loop.Time().GetCurTime(), start + 0.5 - 1e-4);
    // The frame that reached the delay destroys the hierarchy in its first pass, before any Update:
    // deactivation from the leaves up, then "OnDestroy" from the root down.
    EXPECT_EQ(NerraTest::Journal().Joined(),
        Lines({ "G:OnDisable", "C:OnDisable", "P:OnDisable", "P:OnDestroy", "C:OnDestroy", "G:OnDestroy" }));
}

// A delay of 0 switches off the behaviours of the object and of its direct children at once; the
// rest goes with the destruction in the next pass.
TEST_F(MonoBehaviourLifecycle, AnImmediateScriptDestroyDisablesOneLevelAtOnce)
{
    ScriptedHierarchy hierarchy(loop);
    DestroyFromScript(GetOrCreateManagedWrapper(hierarchy.parent), 0.0f);
    // P and its child C are switched off inside the call. The grandchild G is two levels down and
    // not touched yet.
    EXPECT_EQ(NerraTest::Journal().Joined(), Lines({ "P:OnDisable", "C:OnDisable" }));
    EXPECT_FALSE(hierarchy.AllGone());
    NerraTest::Journal().Clear();
    loop.Frame(0.016);
    // Only G still needs its "OnDisable"; P and C had theirs and do not get a second one.
    // "OnDestroy" then runs from the root down for all three.
    EXPECT_EQ(NerraTest::Journal().Joined(), Lines({ "G:OnDisable", "P:OnDestroy", "C:OnDestroy", "G:OnDestroy" }));
    EXPECT_TRUE(hierarchy.AllGone());

    // A behaviour alone: its game object stays, without it.
    Nerra::GameObject* gameObject = NerraTest::NewGameObject("B");
    MonoBehaviour* behaviour = NerraTest::AddScript(*gameObject, "Lifecycle");
    const int components = gameObject->GetComponentCount();
    NerraTest::Journal().Clear();
    DestroyFromScript(behaviour->GetInstance(), 0.0f);
    EXPECT_EQ(NerraTest::Journal().Joined(), Lines({ "B:OnDisable" }));
    loop.Frame(0.016);
    // The journal was not cleared after the previous check, so the one "OnDisable" is the line
    // already seen and the frame added only "OnDestroy".
    EXPECT_EQ(NerraTest::Journal().Joined(), Lines({ "B:OnDisable", "B:OnDestroy" }));
    EXPECT_EQ(gameObject->GetComponentCount(), components - 1);
    // Nothing to do for a wrapper whose object is gone, or for none.
    DestroyFromScript(nullptr, 0.0f);
    NerraTest::DestroyGameObjectNow(*gameObject);
}

TEST_F(MonoBehaviourLifecycle, AnOnRenderImageBehaviourIsItsCamerasImageFilterWhileEnabled)
{
    Nerra::GameObject* gameObject = NerraTest::NewGameObject("R");
    Camera* camera = static_cast<Camera*>(AddComponentUnchecked(*gameObject, ClassID::Camera, nullptr, nullptr));
    ASSERT_NE(camera, nullptr);
    MonoBehaviour* effect = NerraTest::AddScript(*gameObject, "ImageEffect");
    // A behaviour without the message joins no camera.
    NerraTest::AddScript(*gameObject, "Lifecycle");
    // The effect alone is registered, in the regular list and not in the opaque one.
    ASSERT_EQ(camera->GetImageFilters().regular.size(), 1u);
    EXPECT_TRUE(camera->GetImageFilters().opaque.empty());
    // Copied, so that it stays usable whatever happens to the camera's list.
    const ImageFilter filter = camera->GetImageFilters().regular[0];
    EXPECT_EQ(filter.owner, effect);
    EXPECT_FALSE(filter.transformsToLDR);
    NerraTest::Journal().Clear();
    // Calls the filter directly, without rendering: the callback gets its owner and must lead to
    // that behaviour's script message. Both image arguments are null here.
    filter.callback(*filter.owner, nullptr, nullptr);
    EXPECT_EQ(NerraTest::Journal().Joined(), Lines({ "R:OnRenderImage" }));

    // Membership follows the enabled state both ways; enabling again must give one entry, not two.
    effect->SetEnabled(false);
    EXPECT_TRUE(camera->GetImageFilters().Empty());
    effect->SetEnabled(true);
    EXPECT_EQ(camera->GetImageFilters().regular.size(), 1u);
    // Destroyed while still enabled, so the removal has to come from the destruction itself;
    // otherwise the camera would keep an owner that no longer exists.
    NerraTest::DestroyComponentNow(*effect);
    EXPECT_TRUE(camera->GetImageFilters().Empty());
    NerraTest::DestroyGameObjectNow(*gameObject);
}
