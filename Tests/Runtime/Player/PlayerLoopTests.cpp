/*
 * Drives the player loop frame by frame and checks phase order, fixed steps, pausing, sound,
 * message delivery, quitting and presentation. Time comes from g_Now, which a test moves by hand
 * before it calls PlayerLoop; the hooks and phases set by InstallTrace append their names to
 * g_Trace, so one frame becomes a list to compare. The fixture puts a fresh TimeManager into the
 * manager context for each test, and afterwards resets hooks, phases and pause state. Much of the
 * state is global, so the order of setup and cleanup matters. Tests that listen to sound replace
 * the output with a capture device, and device tests run over a headless GL context.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Classes/Main/ShellServices.h"
#include "Classes/Nerra/HeadlessGLContext.h"
#include "Classes/Nerra/ShellGlue.h"
#include "Classes/Services/AdBanner.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioFilters.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/SkinnedMeshRenderer.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/GfxDevice/GLESCapabilities.h"
#include "Runtime/GfxDevice/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/SendMessageQueue.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Shaders/Prismal/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/BehaviourTestSupport.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Runtime/Audio/AudioTestSupport.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Tests/Runtime/Network/FakeMasterServer.h"
#include "Tests/Runtime/Player/PlayerTestEngine.h"
#include "Tests/Runtime/Shaders/Prismal/ShaderTestSupport.h"

namespace
{
    // Deletes the manager in the slot, when there is one, and empties the slot.
    void DeleteManagerInContext(int slot)
    {
        GameManager* manager = GetManagerFromContext(slot);
        // The slot is emptied before the object is deleted, so code that runs during the deletion
        // cannot reach the dying manager through the context.
        SetManagerInContext(slot, nullptr);
        if (manager != nullptr)
            DeleteObject(manager);
    }

    // Global because the hooks are plain function pointers and cannot carry a test's own state.
    // SetUp empties it, and a test clears it again after its warm-up frames to keep the calls of a
    // single frame.
    std::vector<std::string> g_Trace;
    // An absolute time, not a step: after frames at 0.0, setting 0.05 makes the next frame 0.05
    // long.
    double g_Now = 0.0;

    double FakeNow() { return g_Now; }

    // The hooks take no argument, so the template argument carries the index of the name and gives
    // each hook a function of its own. N must be below 17, the number of names, and InstallTrace
    // must pair each index with the hook of the same name.
    template<int N>
    void TraceHook()
    {
        static const char* const kNames[] = { "physicsAnimatorsLate", "animatorsLate", "animatorsEarly",
            "physicsAnimatorsEarly", "physicsSimulate", "physicsInterpolate", "physicsZeroStep", "clothUpdate",
            "physicsPreStep", "physics2DInterpolate", "physics2DStep", "crowdUpdate", "legacyAnimationRender",
            "legacyAnimationUpdate", "canvasBeforeRender", "canvasOverlay", "canvasUpdate" };
        g_Trace.push_back(kNames[N]);
    }

    // The mask goes into the traced name because a frame runs the delayed calls several times:
    // "delayed1" belongs to a fixed step, "delayed2" follows both Update and LateUpdate, and
    // "delayed32" closes the frame.
    void TraceDelayed(int mask) { g_Trace.push_back("delayed" + std::to_string(mask)); }
    void TracePreload() { g_Trace.push_back("preload"); }
    void TraceFixed() { g_Trace.push_back("FixedUpdate"); }
    void TraceUpdate() { g_Trace.push_back("Update"); }
    void TraceLate() { g_Trace.push_back("LateUpdate"); }
    void TraceUpdateManager() { g_Trace.push_back("updateManager"); }
    void TraceDeferred(const char*, const char* method) { g_Trace.push_back(method); }
    // Resolves every path to the time manager, an object the fixture has in place, so a queued
    // message reaches TraceSendMessage without a scene.
    Object* FindAny(const char*) { return GetManagerFromContext(ManagerContext::kTimeManager); }
    bool TraceSendMessage(Object&, const char* method, MonoObject*)
    {
        g_Trace.push_back(std::string("SendMessage ") + method);
        return true;
    }

    // The audio module with its frame and pause calls traced.
    class TraceAudio : public AudioModule
    {
    public:
        // Pause and resume are one call with a flag, so they are traced under two names to tell
        // them apart in the list. Calls not overridden here still run the engine module's code.
        void SetPause(bool paused) override { g_Trace.push_back(paused ? "audioPause" : "audioResume"); }
        void FixedUpdate() override { g_Trace.push_back("audioFixedUpdate"); }
        void Update() override { g_Trace.push_back("audioUpdate"); }
    };

    // Installs a module for the scope, then puts the engine's back.
    struct ScopedAudioModule
    {
        // The module is borrowed, not owned, and must outlive this object. A test therefore
        // declares the module first, so that it is destroyed after the engine's module is back.
        explicit ScopedAudioModule(IAudio* module) : saved(GetIAudio()) { SetIAudio(module); }
        ~ScopedAudioModule() { SetIAudio(saved); }
        IAudio* saved;
    };

    // Stands in for the Update phase and calls the loop from inside a running frame. "inner" is
    // traced before the nested call, which proves that the phase was reached even when that call
    // is refused.
    void RecursiveFrame()
    {
        g_Trace.push_back("inner");
        PlayerLoop();
    }

    class PlayerLoopTest : public ::testing::Test
    {
    protected:
        // The clock is set to zero and installed before the time manager is made, and ResetTime
        // runs last, so the manager starts from 0.0 and not from the real clock. A new manager per
        // test also means that no frame count or fixed time carries over from another test.
        void SetUp() override
        {
            PlayerTest::EnsureEngine();
            g_Trace.clear();
            g_Now = 0.0;
            TimeManager::SetRealTimeFunction(&FakeNow);
            // A level load of an earlier test may have made one from code.
            DeleteManagerInContext(ManagerContext::kTimeManager);
            m_Time = static_cast<TimeManager*>(
                Object::Produce(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault));
            m_Time->Reset();
            m_Time->AwakeAfterLoad(0);
            SetManagerInContext(ManagerContext::kTimeManager, m_Time);
            m_Time->ResetTime();
        }
        void TearDown() override
        {
            // Hooks and phases are process-wide tables, so assigning default-built ones removes
            // whatever a test or a derived fixture has put there.
            GetPlayerLoopHooks() = PlayerLoopHooks();
            GetPlayerLoopPhases() = PlayerLoopPhases();
            Nerra::SetDeferredEventInvoker(nullptr);
            SetScriptMessageTargets(GetEngineScriptMessageTargets());
            SetManagerInContext(ManagerContext::kTimeManager, nullptr);
            // Some tests fill the build-settings slot with the time manager.
            if (GetManagerFromContext(ManagerContext::kBuildSettings) == m_Time)
                SetManagerInContext(ManagerContext::kBuildSettings, nullptr);
            // If the slot held m_Time, it was emptied just above, so this deletes a separate
            // build-settings object or nothing. Without that check the time manager would be
            // deleted here and again on the next line.
            DeleteManagerInContext(ManagerContext::kBuildSettings);
            DeleteObject(m_Time);
            TimeManager::SetRealTimeFunction(nullptr);
            // The pause state outlives a test. One that ends paused would keep the shell from
            // stepping the player in the next.
            Nerra::StorePlayerPause(0);
        }

        // Replaces the phases as well as the hooks, so no real behaviours are updated while
        // tracing and the order of the names is the loop's own. The numbers are indices into
        // kNames in TraceHook; changing one side without the other makes the trace lie. Tests that
        // need the engine's own behaviour managers or message delivery don't call this.
        void InstallTrace()
        {
            PlayerLoopHooks& h = GetPlayerLoopHooks();
            h.physicsAnimatorsLate = &TraceHook<0>;
            h.animatorsLate = &TraceHook<1>;
            h.animatorsEarly = &TraceHook<2>;
            h.physicsAnimatorsEarly = &TraceHook<3>;
            h.physicsSimulate = &TraceHook<4>;
            h.physicsInterpolate = &TraceHook<5>;
            h.physicsZeroStep = &TraceHook<6>;
            h.clothUpdate = &TraceHook<7>;
            h.physicsPreStep = &TraceHook<8>;
            h.physics2DInterpolate = &TraceHook<9>;
            h.physics2DStep = &TraceHook<10>;
            h.crowdUpdate = &TraceHook<11>;
            h.legacyAnimationRender = &TraceHook<12>;
            h.legacyAnimationUpdate = &TraceHook<13>;
            h.canvasBeforeRender = &TraceHook<14>;
            h.canvasOverlay = &TraceHook<15>;
            h.canvasUpdate = &TraceHook<16>;
            PlayerLoopPhases& p = GetPlayerLoopPhases();
            p.updatePreloading = &TracePreload;
            p.delayedCalls = &TraceDelayed;
            p.fixedBehaviourUpdate = &TraceFixed;
            p.behaviourUpdate = &TraceUpdate;
            p.lateBehaviourUpdate = &TraceLate;
            p.updateManagerUpdate = &TraceUpdateManager;
            Nerra::InstallShellServices();
            Nerra::SetDeferredEventInvoker(&TraceDeferred);
            SetScriptMessageTargets(ScriptMessageTargets{ &FindAny, &TraceSendMessage });
        }

        TimeManager* m_Time = nullptr;
    };

    TEST_F(PlayerLoopTest, AFrameRunsItsPhasesInOrder)
    {
        InstallTrace();
        TraceAudio audio;
        ScopedAudioModule scoped(&audio);
        // Two frames at time 0.0 get the first-frame work out of the way. Their trace is thrown
        // away below, once the clock has moved.
        PlayerLoop();
        PlayerLoop();
        g_Now = 0.05;   // two fixed steps of 0.02 are due
        g_Trace.clear();
        // The banner events and the message are raised outside a frame and are expected to wait
        // for it. The trace shows the clicked event before the loaded one although they are raised
        // the other way round, so the expected list must not be sorted by the order of these
        // calls.
        Nerra::RaiseBannerWasLoaded();
        Nerra::RaiseBannerWasClicked();
        QueueSendMessage("Any", "OnNative", "text");
        EXPECT_EQ(1, PlayerLoop());

        // The part that runs once before the fixed steps. The deferred banner events come after
        // the "delayed4" calls and ahead of any physics.
        std::vector<std::string> expected = { "preload", "canvasUpdate", "delayed4", "FireBannerWasClicked",
            "FireBannerWasLoaded", "physicsPreStep" };
        // One fixed step. At 0.05 the steps at 0.02 and 0.04 fit and the one at 0.06 does not, so
        // the loop below appends this sequence twice, with the remaining 0.01 left over.
        const std::vector<std::string> step = { "audioFixedUpdate", "FixedUpdate", "physicsAnimatorsEarly",
            "legacyAnimationUpdate",
            "physicsSimulate", "physics2DStep", "physicsAnimatorsLate", "delayed1" };
        for (int i = 0; i < 2; ++i)
            expected.insert(expected.end(), step.begin(), step.end());
        // The part that runs once after the fixed steps. "legacyAnimationUpdate" appears here as
        // well as inside each step, and the queued message arrives after LateUpdate and before the
        // update manager. Neither "physicsZeroStep" nor "legacyAnimationRender" is expected in
        // such a frame.
        const std::vector<std::string> rest = { "physicsInterpolate", "physics2DInterpolate", "crowdUpdate", "Update",
            "delayed2", "animatorsEarly", "legacyAnimationUpdate", "animatorsLate", "LateUpdate", "delayed2",
            "audioUpdate", "clothUpdate", "SendMessage OnNative", "updateManager", "canvasBeforeRender", "canvasOverlay",
            "delayed32" };
        expected.insert(expected.end(), rest.begin(), rest.end());
        EXPECT_EQ(expected, g_Trace);
    }

    TEST_F(PlayerLoopTest, TheBehaviourManagersRunFixedUpdateThenUpdateThenLateUpdate)
    {
        // InstallTrace is not called here, so the engine's real phases reach the behaviour through
        // its managers.
        Nerra::GameObject* object = PlayerTest::NewRecordedGameObject("Behaving");
        NerraTest::TestBehaviour* behaviour = NerraTest::AddTestBehaviour(*object, 0, true, true, true);
        NerraTest::BehaviourCalls().clear();
        PlayerLoop();
        PlayerLoop();
        g_Now = 0.05;
        // Drops what the behaviour recorded on being added and in the two warm-up frames. What
        // remains is one frame 0.05 long: two fixed steps, then one Update and one LateUpdate.
        NerraTest::BehaviourCalls().clear();
        PlayerLoop();
        std::vector<std::string> calls;
        for (const NerraTest::BehaviourCall& call : NerraTest::BehaviourCalls())
            calls.push_back(call.what);
        EXPECT_EQ((std::vector<std::string>{ "FixedUpdate", "FixedUpdate", "Update", "LateUpdate" }), calls);
        EXPECT_EQ(1, behaviour->CountCalls("Update"));
        DestroyObjectChecked(object);
    }

    // With the engine's own delivery a frame finds the scene's game objects by path.
    TEST_F(PlayerLoopTest, AFrameDeliversServiceMessagesToTheScenesGameObjects)
    {
        Nerra::GameObject* root = PlayerTest::NewRecordedGameObject("Root");
        Nerra::GameObject* child = PlayerTest::NewRecordedGameObject("Child");
        child->GetTransformPtr()->SetParent(root->GetTransformPtr());
        NerraTest::LogCapture capture;
        // The two messages fail in different ways: the first path leads to an object that has no
        // receiver for the method, the second leads to no object at all. Each gives its own log
        // line, in the order of queueing.
        QueueSendMessage("Root/Child", "OnPurchase", "item");
        QueueSendMessage("Missing", "OnPurchase", "item");
        PlayerLoop();
        EXPECT_EQ(capture.ConsoleText(),
            "SendMessage: object Root/Child does not have receiver for function OnPurchase!\n"
            "SendMessage: object Missing not found!\n");
        // A message that could not be delivered is dropped as well; it is not kept for a later
        // frame.
        EXPECT_TRUE(GetSendMessageQueue().messages.empty());
        DestroyObjectChecked(root);
    }

    TEST_F(PlayerLoopTest, ATimeScaleOfZeroRunsTheZeroStepAndNoNewFixedSteps)
    {
        InstallTrace();
        PlayerLoop();
        PlayerLoop();
        // With the scale at zero the game time stands still, so the jump of the clock to 1.0,
        // which is 50 steps of 0.02, yields no fixed step. The zero-step hook runs once in their
        // place, and Update still runs once.
        m_Time->SetTimeScale(0.0f);
        g_Now = 1.0;
        g_Trace.clear();
        PlayerLoop();
        EXPECT_EQ(1, std::count(g_Trace.begin(), g_Trace.end(), "physicsZeroStep"));
        EXPECT_EQ(0, std::count(g_Trace.begin(), g_Trace.end(), "FixedUpdate"));
        EXPECT_EQ(1, std::count(g_Trace.begin(), g_Trace.end(), "Update"));
    }

    TEST_F(PlayerLoopTest, AFrameInsideAFrameIsRefused)
    {
        InstallTrace();
        // Set after InstallTrace, which would otherwise put the traced Update back over it.
        GetPlayerLoopPhases().behaviourUpdate = &RecursiveFrame;
        NerraTest::LogCapture capture;
        EXPECT_EQ(1, PlayerLoop());
        EXPECT_TRUE(capture.HasError("PlayerLoop called recursively!"));
        EXPECT_EQ(1, std::count(g_Trace.begin(), g_Trace.end(), "inner"));
        // The loop reaches its canvas update early in a frame, so a count of one shows that the
        // nested call returned before it ran any phase of its own, while the outer frame carried
        // on to its end.
        EXPECT_EQ(1, std::count(g_Trace.begin(), g_Trace.end(), "canvasUpdate"));
        // The loop is usable again afterwards.
        GetPlayerLoopPhases().behaviourUpdate = &TraceUpdate;
        EXPECT_EQ(1, PlayerLoop());
        // The capture still holds the one error of the nested call. A second error would mean that
        // the refused call had left the loop marked as running.
        EXPECT_EQ(1u, capture.Count(LogType_Error));
    }

    // Frames collect the cached text meshes right before the canvas update: an entry lives through the fifth
    // frame after its last use; one made only for measuring dies once the frame count reaches 6.
    TEST_F(PlayerLoopTest, CachedTextMeshesLiveFiveFramesAfterTheirLastUse)
    {
        // The cache is shared by the whole process, so entries from elsewhere would upset the
        // sizes of 2, 1 and 0 expected below.
        TextMeshGenerator::Flush();
        NerraTest::ObjectPtr<Font> font = NerraTest::MakeObject<Font>();
        font->Reset();
        font->SetFontSize(10);
        font->SetLineSpacing(12.0f);
        CharacterInfo glyph;
        glyph.index = 'a';
        glyph.vert = Rectf(0, 0, 5, -10);
        glyph.width = 5.0f;
        font->GetCharacterRects().push_back(glyph);
        font->RebuildGlyphTables();
        const uint16_t drawn = 'a', measured = 'b';
        // Both texts are a single character with the length passed as 1, so no terminator is
        // needed. All other arguments are fixed, which makes the character the sole difference
        // between the two entries and lets a repeated call find the same one.
        const auto get = [&](const uint16_t* text) {
            return TextMeshGenerator::Get(text, 1, font.get(), 0, 3, 0.0f, 16.0f, 1.0f, false, true,
                ColorRGBA32(255, 255, 255, 255), 0, 0);
        };
        // Runs frames until the wanted count is reached; a target already passed fails the check.
        // The clock stays at 0.0 throughout, so entries age by frame count and not by time. A
        // failed ASSERT leaves this lambda and not the test, and it requires the lambda to return
        // void.
        const auto frameTo = [&](int frame) {
            while (m_Time->GetFrameCount() < frame)
                PlayerLoop();
            ASSERT_EQ(m_Time->GetFrameCount(), frame);
        };
        frameTo(2);
        get(&measured);
        TextMeshGenerator* entry = get(&drawn);
        frameTo(5);
        EXPECT_EQ(TextMeshGenerator::GetCacheSize(), 2u);
        // The same pointer shows a cache hit, and the hit marks the entry as used in frame 5. The
        // other text was fetched once, in frame 2, and a first fetch does not count as a use:
        // counted from 2 it would live through frame 7, but it is gone in frame 6.
        EXPECT_EQ(get(&drawn), entry);
        EXPECT_EQ(entry->GetLastUsedFrame(), 5);
        frameTo(6);
        ASSERT_EQ(TextMeshGenerator::GetCacheSize(), 1u) << "the measuring entry is gone";
        frameTo(10);
        Nerra::ChannelBindings channels;
        // The raw pointer is still good here because the entry was last used in frame 5 and 10 - 5
        // is within the five frames. Drawing marks it again, so it stays for 15 - 10 = 5 and goes
        // at 16 - 10 = 6.
        entry->Render(channels);
        EXPECT_EQ(entry->GetLastUsedFrame(), 10);
        frameTo(15);
        EXPECT_EQ(TextMeshGenerator::GetCacheSize(), 1u) << "drawn in frame 10, still cached in frame 15";
        frameTo(16);
        EXPECT_EQ(TextMeshGenerator::GetCacheSize(), 0u);
    }

    TEST_F(PlayerLoopTest, PauseNotifiesActiveGameObjectsExceptForTheSilentState)
    {
        Nerra::GameObject* object = PlayerTest::NewRecordedGameObject("Paused");
        // The shell reaches the engine through this table, which is global. A default-built one is
        // put back at the end of the test so that no later shell call lands here.
        Nerra::ShellEngineCalls calls;
        calls.setPause = &SetPlayerPauseState;
        Nerra::SetShellEngineCalls(calls);
        PlayerTest::ReceivedMessages().clear();
        // Without build settings the engine counts as not started: nothing happens.
        Nerra::SetPlayerPause(2);
        EXPECT_EQ(0, Nerra::GetPlayerPause());
        EXPECT_TRUE(PlayerTest::ReceivedMessages().empty());

        // Any manager stands in for the build settings here.
        SetManagerInContext(ManagerContext::kBuildSettings, m_Time);

        // Pausing through the shell gives state 2, and a request for the silent state 1 does not
        // weaken it. Going from 2 to 1 takes a resume in between.
        Nerra::ShellPause(true);
        EXPECT_EQ(2, Nerra::GetPlayerPause());
        Nerra::SetPlayerPause(1);   // 2 is kept
        EXPECT_EQ(2, Nerra::GetPlayerPause());
        Nerra::ShellPause(false);
        Nerra::SetPlayerPause(1);   // silent
        EXPECT_EQ(1, Nerra::GetPlayerPause());
        Nerra::SetPlayerPause(0);

        // Three messages come from the calls above: entering 2 sends 1, leaving it sends 0,
        // entering the silent state sends nothing, and leaving the silent state sends 0 again. The
        // refused change from 2 to 1 sends nothing either. So silence covers the way into state 1
        // and not the way out.
        const std::vector<PlayerTest::Received> pauses = PlayerTest::MessagesNamed("OnApplicationPause");
        ASSERT_EQ(3u, pauses.size());
        EXPECT_EQ(object->GetInstanceID(), pauses[0].instanceID);
        EXPECT_EQ(1, pauses[0].value);
        EXPECT_EQ(0, pauses[1].value);
        EXPECT_EQ(0, pauses[2].value);
        Nerra::SetShellEngineCalls(Nerra::ShellEngineCalls());
        DestroyObjectChecked(object);
    }

    TEST_F(PlayerLoopTest, ThePausedShellDoesNotStepThePlayerButTheResignFrameDoes)
    {
        InstallTrace();
        Nerra::ShellEngineCalls calls;
        calls.playerLoop = &PlayerLoop;
        Nerra::SetShellEngineCalls(calls);
        // Stores the state directly. SetPlayerPause would do nothing here, since the
        // build-settings slot is empty in this test.
        Nerra::StorePlayerPause(2);
        Nerra::ShellPlayerLoop();
        EXPECT_TRUE(g_Trace.empty());
        // The single-step call runs a whole frame although the state is still 2, while the
        // ordinary shell step above left the trace empty.
        Nerra::ShellPlayerLoopOnce();
        EXPECT_EQ(1, std::count(g_Trace.begin(), g_Trace.end(), "Update"));
        Nerra::SetShellEngineCalls(Nerra::ShellEngineCalls());
    }

    // The engine's audio module over a manager, in its context slot, mixing into a capture device in 64-frame
    // blocks; the slot's former manager comes back at the end.
    struct CapturedAudio
    {
        // The capture device is installed before the audio module and the manager exist, so their
        // sound output opens on it. The buffer size is set before the manager awakes; tests count
        // on it, as Advance(3) then stands for 3 * 64 = 192 frames.
        CapturedAudio() : capture(kDrivers, 1)
        {
            FMOD::InstallCaptureDevice(&capture);
            InitializeAudioModule();
            before = GetManagerFromContext(ManagerContext::kAudioManager);
            manager = NerraTest::NewObject<AudioManager>(kMemManager);
            manager->SetDSPBufferSize(64);
            manager->AwakeAfterLoad(0);
            SetManagerInContext(ManagerContext::kAudioManager, manager);
        }
        // Undoes the setup in reverse. The slot is refilled before the manager is deleted, and the
        // manager goes while its output device is still installed; the capture member itself is
        // destroyed last. The former manager is put back and never deleted here.
        ~CapturedAudio()
        {
            SetManagerInContext(ManagerContext::kAudioManager, before);
            DeleteObject(manager);
            FMOD::InstallCaptureDevice(nullptr);
        }
        // The device is given a pointer to this table and its count of 1. As a static member the
        // table outlives every device built on it.
        static constexpr FMOD::CaptureDevice::Driver kDrivers[1] = { { "Capture", FMOD::kSpeakerStereo } };
        FMOD::CaptureDevice capture;
        GameManager* before = nullptr;
        AudioManager* manager = nullptr;
    };

    // The engine's module over a manager mixing into capture: the player's pause states reach its pause.
    TEST_F(PlayerLoopTest, ThePlayersPauseStatesPauseTheAudioAgainstTheOutputClock)
    {
        CapturedAudio audio;
        FMOD::CaptureDevice& capture = audio.capture;
        AudioManager* manager = audio.manager;
        ASSERT_NE(nullptr, dynamic_cast<AudioModule*>(GetIAudio()));
        ASSERT_NE(nullptr, manager->GetSystem());
        // A pause is ignored while the build-settings slot is empty, so it must be filled before
        // the first SetPlayerPauseState. TearDown empties it again.
        SetManagerInContext(ManagerContext::kBuildSettings, m_Time);

        PlayerLoop();
        SetPlayerPauseState(2);
        EXPECT_TRUE(manager->IsPaused());
        ASSERT_EQ(FMOD::kOk, capture.Advance(3));
        PlayerLoop();
        SetPlayerPauseState(0);
        EXPECT_FALSE(manager->IsPaused());
        // The device goes on asking for sound during the pause, and the manager counts those
        // samples: three blocks give 192. g_Now has not moved, so the figure cannot come from the
        // game clock.
        EXPECT_EQ(3u * 64u, manager->GetPausedSamples());
        SetPlayerPauseState(1);  // the silent pause pauses the sound too
        EXPECT_TRUE(manager->IsPaused());
        ASSERT_EQ(FMOD::kOk, capture.Advance(2));
        SetPlayerPauseState(0);
        // The count adds up over pauses: 192 from the first and 2 * 64 = 128 from the second make
        // 320.
        EXPECT_EQ(5u * 64u, manager->GetPausedSamples());
        g_Now = 0.05;
        PlayerLoop();
    }

    // Over real frames a playing source is silenced by the player's pause and resumed in place; one that was
    // stopped stays out of the resume.
    TEST_F(PlayerLoopTest, ThePlayersPauseSilencesPlayingSourcesAndResumesThemInPlace)
    {
        CapturedAudio audio;
        FMOD::CaptureDevice& capture = audio.capture;
        AudioManager* manager = audio.manager;
        ASSERT_NE(nullptr, manager->GetSystem());
        SetManagerInContext(ManagerContext::kBuildSettings, m_Time);
        // A global flag that sources need in order to play by themselves when activated. The old
        // value is put back at the end of the test.
        const bool wasPlaying = IsWorldPlaying();
        SetIsWorldPlaying(true);

        AudioClip* clip = NerraTest::NewObject<AudioClip>();
        ASSERT_TRUE(clip->InitFromScript("level", 44100, 1, 44100, false, false));
        const std::vector<float> level(44100, 0.5f);
        clip->SetData(level.data(), 44100, 0);
        AudioSource* sources[2] = {};
        std::vector<Nerra::GameObject*> objects;
        for (AudioSource*& source : sources)
        {
            objects.push_back(PlayerTest::NewRecordedGameObject("speaker"));
            // Kept inactive while the source is added and given its clip, so that activation
            // starts playback with the clip already in place.
            objects.back()->SetActive(false);
            source = static_cast<AudioSource*>(
                AddComponentUnchecked(*objects.back(), ClassID::AudioSource, nullptr, nullptr));
            source->SetClip(clip);
            objects.back()->SetActive(true);  // plays on awake
            ASSERT_TRUE(source->IsPlaying());
        }
        // Stopped before the player's pause, so the later resume must tell a source that the pause
        // silenced from one that was already off.
        sources[1]->Stop(true);

        PlayerLoop();
        capture.Clear();
        ASSERT_EQ(FMOD::kOk, capture.Advance(2));
        // Samples are interleaved stereo, so 2 * 70 is the left channel of frame 70, inside the
        // second block of 64. The clip is a constant 0.5, and a mono sound in the centre reaches
        // each side times cos(45°), about 0.354. That is one source's share, so the stopped one
        // adds nothing.
        EXPECT_NEAR(0.5f * std::cos(3.14159265f / 4), capture.Samples()[2 * 70], 1e-6f);
        const FMOD::Channel channel = sources[0]->GetMainChannel();

        SetPlayerPauseState(2);
        PlayerLoop();
        EXPECT_FALSE(sources[0]->IsPlaying());
        capture.Clear();
        ASSERT_EQ(FMOD::kOk, capture.Advance(2));
        EXPECT_EQ(0.0f, capture.Samples()[2 * 70]) << "silenced";
        SetPlayerPauseState(0);
        g_Now = 0.05;
        PlayerLoop();
        EXPECT_TRUE(sources[0]->IsPlaying());
        // The same channel handle before and after means that the pause held the voice. A source
        // started afresh would also report that it plays, so IsPlaying alone would not show this.
        EXPECT_TRUE(sources[0]->GetMainChannel() == channel) << "resumed in place";
        EXPECT_FALSE(sources[1]->IsPlaying());
        EXPECT_FALSE(sources[1]->IsInManagerList());
        capture.Clear();
        ASSERT_EQ(FMOD::kOk, capture.Advance(1));
        EXPECT_NEAR(0.5f * std::cos(3.14159265f / 4), capture.Samples()[2 * 10], 1e-6f);

        for (Nerra::GameObject* object : objects)
            DestroyObjectChecked(object);
        // The clip is deleted after the speakers, because their sources refer to it.
        DeleteObject(clip);
        SetIsWorldPlaying(wasPlaying);
    }

    // Over real frames the low-pass level curve follows the source's distance from the listener: near the
    // listener a 4000 Hz tone passes, at the max distance the cutoff is 10 Hz and the tone is gone.
    TEST_F(PlayerLoopTest, ALowPassCurveFollowsTheSourceOverFrames)
    {
        CapturedAudio audio;
        FMOD::CaptureDevice& capture = audio.capture;
        AudioManager* manager = audio.manager;
        ASSERT_NE(nullptr, manager->GetSystem());
        SetManagerInContext(ManagerContext::kBuildSettings, m_Time);
        const bool wasPlaying = IsWorldPlaying();
        SetIsWorldPlaying(true);

        AudioClip* clip = NerraTest::NewObject<AudioClip>();
        ASSERT_TRUE(clip->InitFromScript("tone", 44100, 1, 44100, true, false));
        std::vector<float> tone;
        // One second at 44100 samples holds exactly 4000 cycles, so the looping clip has no jump
        // at its seam that could leak through the filter as a click. Looping is needed, as the two
        // measurements below take more frames than the clip has.
        for (int n = 0; n < 44100; ++n)
            tone.push_back(0.5f * float(std::sin(2 * 3.14159265358979 * 4000 * n / 44100.0)));
        clip->SetData(tone.data(), 44100, 0);
        Nerra::GameObject* camera = PlayerTest::NewRecordedGameObject("camera");
        AddComponentUnchecked(*camera, ClassID::AudioListener, nullptr, nullptr);
        Nerra::GameObject* speaker = PlayerTest::NewRecordedGameObject("speaker");
        speaker->SetActive(false);
        speaker->GetTransformPtr()->SetPosition(Vector3f(0, 0, 0.5f));
        AudioSource* source =
            static_cast<AudioSource*>(AddComponentUnchecked(*speaker, ClassID::AudioSource, nullptr, nullptr));
        source->SetClip(clip);
        source->SetLoop(true);
        source->SetMaxDistance(10);
        AudioLowPassFilter* filter = static_cast<AudioLowPassFilter*>(
            AddComponentUnchecked(*speaker, ClassID::AudioLowPassFilter, nullptr, nullptr));
        // The curve runs from 0 at the listener to 1 at the max distance. The cutoff is 22000 -
        // 21990 * level, which gives 22000 at level 0 and 10 at level 1.
        const Keyframe keys[2] = { Keyframe(0, 0), Keyframe(1, 1) };
        filter->GetLevelCurve().Assign(keys, keys + 2);
        speaker->SetActive(true);  // plays on awake
        ASSERT_TRUE(source->IsPlaying());

        // Returns the left channel's peak after the filter has settled. 400 blocks are 25600
        // frames; the first 22000 are skipped and the last 3600 hold some 326 cycles of the tone.
        // EXPECT is used because a failing ASSERT cannot return from a lambda that yields a value.
        const auto peak = [&capture] {
            capture.Clear();
            // The 10 Hz filter's state from before the change takes about 20000 frames to die away.
            EXPECT_EQ(FMOD::kOk, capture.Advance(400));
            float most = 0;
            for (size_t n = 22000; n < capture.Frames(); ++n)
                most = std::max(most, std::fabs(capture.Samples()[2 * n]));
            return most;
        };
        PlayerLoop();
        // The distance 0.5 over the max distance 10 gives 0.05 on the curve. The curve is asked
        // for its own value there, so the check does not depend on how it interpolates between the
        // two keys.
        EXPECT_FLOAT_EQ(22000.0f - 21990.0f * filter->GetLevelCurve().Evaluate(0.05f), filter->GetCutoffFrequency())
            << "at 0.5 of the max distance 10";
        const float near = peak();
        EXPECT_GT(near, 0.3f);
        speaker->GetTransformPtr()->SetPosition(Vector3f(0, 0, 10));
        // The cutoff is recomputed by a frame, not by moving the transform, so PlayerLoop must run
        // before the filter is read. At distance 10 the level is 1, and 22000 - 21990 leaves 10.
        g_Now = 0.05;
        PlayerLoop();
        EXPECT_EQ(10.0f, filter->GetCutoffFrequency());
        EXPECT_LT(peak(), 1e-4f * near);

        DestroyObjectChecked(speaker);
        DestroyObjectChecked(camera);
        DeleteObject(clip);
        SetIsWorldPlaying(wasPlaying);
    }

    // The left channel's level over [from, from + frames) of the capture.
    double CapturedLevel(const FMOD::CaptureDevice& capture, size_t from, size_t frames)
    {
        // Root mean square, so it is independent of phase and sign. The caller must ask for at
        // least one frame and stay within the captured ones, as neither is checked here.
        double sum = 0;
        for (size_t n = from; n < from + frames; ++n)
            sum += double(capture.Samples()[2 * n]) * capture.Samples()[2 * n];
        return std::sqrt(sum / double(frames));
    }

    // Looping music over real frames from each kind of clip that decodes as it plays: compressed MP3 in memory,
    // an Ogg stream from memory and an Ogg streamed from a "resS" file. Three lengths of capture hold three
    // equal levels.
    TEST_F(PlayerLoopTest, ALoopingSourceLoopsEveryKindOfStreamedClipOverFrames)
    {
        using AudioTesting::Bytes;
        const int frames = 22050;
        const Bytes wav = AudioTesting::SineWav16(frames, 441.0, 0.5);
        const Bytes mp3 = AudioTesting::Encode(wav, "mp3");
        const Bytes ogg = AudioTesting::Encode(wav, "ogg");
        ASSERT_FALSE(mp3.empty()) << "lame is needed";
        ASSERT_FALSE(ogg.empty()) << "oggenc (vorbis-tools) is needed";
        const std::string resource = AudioTesting::TempPath("level0.resS");
        // The Ogg data is placed behind 512 zero bytes, so the streamed case works only if the
        // offset given below is honoured; reading from the start of the file would find no Ogg
        // header.
        Bytes packed(512, 0);
        packed.insert(packed.end(), ogg.begin(), ogg.end());
        AudioTesting::WriteBytes(resource, packed);

        CapturedAudio audio;
        FMOD::CaptureDevice& capture = audio.capture;
        ASSERT_NE(nullptr, audio.manager->GetSystem());
        SetManagerInContext(ManagerContext::kBuildSettings, m_Time);
        const bool wasPlaying = IsWorldPlaying();
        SetIsWorldPlaying(true);
        struct Case
        {
            const char* name;
            const Bytes* bytes;
            int loadType;
            int type;
        };
        const Case cases[] = { { "compressed MP3", &mp3, AudioClip::kCompressedInMemory, 13 },
                               { "Ogg stream", &ogg, AudioClip::kCompressedInMemory, 14 },
                               { "resS stream", &ogg, AudioClip::kStreamFromResource, 14 } };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            AudioClip* clip = NerraTest::NewObject<AudioClip>();
            if (c.loadType == AudioClip::kStreamFromResource)
            {
                // Nothing is handed over from memory in this case: the clip is told its format and
                // where its bytes lie, and LoadSound then opens the file.
                clip->SetStoredFormat(c.type, 0, false, false, c.loadType);
                StreamedResource streamed;
                streamed.path = resource;
                streamed.offset = 512;
                streamed.size = uint32_t(ogg.size());
                clip->SetStreamedResource(streamed);
                ASSERT_TRUE(clip->LoadSound());
            }
            else
            {
                ASSERT_TRUE(clip->InitFromMemory(c.bytes->data(), c.bytes->size(), false, false, c.loadType, false, c.type, 0));
            }
            Nerra::GameObject* speaker = PlayerTest::NewRecordedGameObject("music");
            speaker->SetActive(false);
            AudioSource* source =
                static_cast<AudioSource*>(AddComponentUnchecked(*speaker, ClassID::AudioSource, nullptr, nullptr));
            source->SetClip(clip);
            source->SetLoop(true);
            speaker->SetActive(true);  // plays on awake
            ASSERT_TRUE(source->IsPlaying());
            // Capturing starts afresh for each clip, so that frame 0 of the capture lines up with
            // the start of the measurement.
            capture.Clear();
            for (int frame = 0; frame < 4; ++frame)
            {
                g_Now += 0.2;
                PlayerLoop();
                // Four rounds must yield three clip lengths, 66150 frames. Integer division gives
                // 66150 / 64 = 1033 and 1033 / 4 = 258, and four times 258 blocks is 66048 frames,
                // too few. The added block makes it 4 * 259 * 64 = 66304, enough for the last
                // window.
                ASSERT_EQ(FMOD::kOk, capture.Advance(3 * frames / 64 / 4 + 1));
            }
            const double first = CapturedLevel(capture, 0, size_t(frames));
            // A 0.5 sine has a root mean square of about 0.354, and the centre position brings it
            // to about 0.25 per side. The bound of 0.2 rules out a silent or half-empty first
            // pass, for which the equal levels below would prove little.
            EXPECT_GT(first, 0.2);
            // The second and third windows lie wholly after the clip's first end. A loop that
            // stopped or left a gap would lower their level by more than the 1% allowed.
            for (int k = 1; k < 3; ++k)
                EXPECT_NEAR(first, CapturedLevel(capture, size_t(k * frames), size_t(frames)), 0.01 * first) << k;
            EXPECT_TRUE(source->IsPlaying());
            DestroyObjectChecked(speaker);
            DeleteObject(clip);
        }
        SetIsWorldPlaying(wasPlaying);
        std::remove(resource.c_str());
    }

    // A clip of not-a-number and infinite float samples, through a listener low-pass filter and a reverb zone,
    // then a clean clip: the clean clip's capture is finite and equals a run where silence came first.
    TEST_F(PlayerLoopTest, ANotFiniteClipThroughListenerFiltersAndAReverbZoneCostsNothingAfterIt)
    {
        using AudioTesting::Bytes;
        const bool wasPlaying = IsWorldPlaying();
        SetIsWorldPlaying(true);
        SetManagerInContext(ManagerContext::kBuildSettings, m_Time);
        const auto floatWav = [](const std::vector<float>& samples) {
            Bytes data;
            for (float v : samples)
            {
                // The bits are copied with memcpy, which keeps a not-a-number or an infinity
                // exactly as it is on its way into the file.
                uint32_t raw;
                std::memcpy(&raw, &v, 4);
                AudioTesting::PutLe(data, raw, 4);
            }
            return AudioTesting::Wav(data, 32, true, 1);
        };
        std::vector<float> bad;
        // Repeats not-a-number, plus infinity and minus infinity through all 4096 samples.
        for (int n = 0; n < 4096; ++n)
            bad.push_back(n % 3 == 0 ? std::nanf("") : n % 3 == 1 ? INFINITY : -INFINITY);
        std::vector<float> clean;
        for (int n = 0; n < 8192; ++n)
            clean.push_back(0.5f * float(std::sin(2 * 3.14159265358979 * 1000 * n / 44100.0)));
        // The first two files have the same length, so both runs reach the clean clip after the
        // same number of blocks. The run number picks the opening file: run 0 takes the bad
        // samples and run 1 the silence.
        const Bytes files[3] = { floatWav(bad), floatWav(std::vector<float>(bad.size(), 0.0f)), floatWav(clean) };

        std::vector<float> runs[2];
        for (int run = 0; run < 2; ++run)
        {
            // Built anew for each run, so that the filter and reverb state of the first run cannot
            // reach the second.
            CapturedAudio audio;
            FMOD::CaptureDevice& capture = audio.capture;
            ASSERT_NE(nullptr, audio.manager->GetSystem());
            AudioClip* clips[2] = {};
            for (int k = 0; k < 2; ++k)
            {
                clips[k] = NerraTest::NewObject<AudioClip>();
                const Bytes& file = files[k == 0 ? run : 2];
                ASSERT_TRUE(clips[k]->InitFromMemory(file.data(), file.size(), false, false, AudioClip::kDecompressOnLoad,
                                                     false, 20, 0));
            }
            Nerra::GameObject* camera = PlayerTest::NewRecordedGameObject("camera");
            AddComponentUnchecked(*camera, ClassID::AudioListener, nullptr, nullptr);
            AddComponentUnchecked(*camera, ClassID::AudioLowPassFilter, nullptr, nullptr);
            AddComponentUnchecked(*camera, ClassID::AudioReverbZone, nullptr, nullptr);
            Nerra::GameObject* speaker = PlayerTest::NewRecordedGameObject("speaker");
            AudioSource* source =
                static_cast<AudioSource*>(AddComponentUnchecked(*speaker, ClassID::AudioSource, nullptr, nullptr));
            source->SetClip(clips[0]);
            source->Play(0);
            g_Now = 0.05;
            PlayerLoop();
            // 4096 / 64 = 64 blocks, the opening clip from end to end, so all its samples pass
            // through the listener's filter and the reverb before the clean clip starts.
            ASSERT_EQ(FMOD::kOk, capture.Advance(int(bad.size()) / 64));
            source->SetClip(clips[1]);
            source->Play(0);
            g_Now = 0.1;
            PlayerLoop();
            capture.Clear();
            // Twice the clean clip's length: 2 * 8192 / 64 = 256 blocks, or 16384 frames. The
            // first half holds the clip and the second what the reverb leaves behind.
            ASSERT_EQ(FMOD::kOk, capture.Advance(2 * int(clean.size()) / 64));
            runs[run].assign(capture.Samples(), capture.Samples() + 2 * capture.Frames());
            DestroyObjectChecked(speaker);
            DestroyObjectChecked(camera);
            for (AudioClip* clip : clips)
                DeleteObject(clip);
        }
        ASSERT_EQ(runs[1].size(), runs[0].size());
        for (size_t i = 0; i < runs[0].size(); ++i)
        {
            // Tested on its own because two equal infinities would pass the comparison below. That
            // comparison has no tolerance: the output after the bad clip must match the output
            // after silence sample for sample.
            ASSERT_TRUE(std::isfinite(runs[0][i])) << i;
            ASSERT_EQ(runs[1][i], runs[0][i]) << i;
        }
        double tail = 0;
        // Starts at value 2 * 8192 + 2000, which is 1000 stereo frames past the end of the clean
        // clip. Energy there shows that the reverb was really in the path, without which the equal
        // runs would say nothing about it.
        for (size_t i = 2 * clean.size() + 2000; i < runs[0].size(); ++i)
            tail += double(runs[0][i]) * runs[0][i];
        EXPECT_GT(tail, 0.0) << "the reverb zone's tail follows the clip";
        SetIsWorldPlaying(wasPlaying);
    }

    TEST_F(PlayerLoopTest, AfterAPauseTheNextFrameAdvancesOneFixedStep)
    {
        PlayerLoop();
        PlayerLoop();
        SetManagerInContext(ManagerContext::kBuildSettings, m_Time);
        SetPlayerPauseState(2);
        SetPlayerPauseState(0);
        const double before = m_Time->GetCurTime();
        // The clock leaps by 30.0 across the pause. The first frame after a resume ignores that
        // gap and moves the game time by a single fixed step of 0.02.
        g_Now = 30.0;
        PlayerLoop();
        EXPECT_NEAR(0.02, m_Time->GetCurTime() - before, 1e-6);
    }

    // The client in the player's slot gets its packets only from the frames the player runs.
    TEST_F(PlayerLoopTest, PlayerFramesDriveTheMasterServerClient)
    {
        NerraTest::FakeMasterServer master;
        std::string address(16, '\0');
        address.replace(0, 8, "10.0.0.7");
        master.AddHost("Arena", address, "guid-7");
        GameManager* before = GetManagerFromContext(ManagerContext::kMasterServerInterface);
        MasterServerInterface* client = static_cast<MasterServerInterface*>(
            Object::Produce(ClassID::MasterServerInterface, 0, kMemBaseObject, kCreateObjectDefault));
        client->Reset();
        SetManagerInContext(ManagerContext::kMasterServerInterface, client);
        client->SetMasterServerAddress(master.Address());

        client->QueryHostList("fighting");
        // Server and client take turns on this one thread, so a packet moves on only when both are
        // stepped. The loop ends as soon as a host arrives; the limit of 400 rounds with 5 ms of
        // sleep each gives up after about two seconds instead of hanging.
        for (int frame = 0; frame < 400 && client->GetHostList().empty(); ++frame)
        {
            master.Step();
            PlayerLoop();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_EQ(1u, master.queries.size());
        EXPECT_EQ("fighting", master.queries[0].tableName);
        ASSERT_EQ(1u, client->GetHostList().size());
        EXPECT_EQ("Arena", client->GetHostList()[0].gameName);
        EXPECT_EQ(std::vector<std::string>{ "10.0.0.7" }, client->GetHostList()[0].IP);

        // The slot gets its former manager back before the client is deleted, so no frame can
        // reach a deleted client.
        SetManagerInContext(ManagerContext::kMasterServerInterface, before);
        DeleteObject(client);
    }

    // Counts the network hooks the player calls on the manager in the network manager's slot.
    class CountingNetworkManager : public GlobalGameManager
    {
    public:
        explicit CountingNetworkManager(MemoryLabel label) : GlobalGameManager(label) {}
        void NetworkUpdateHook() override { ++updates; }
        void NetworkShutdownHook() override { ++shutdowns; }
        int updates = 0;
        int shutdowns = 0;
    };

    TEST_F(PlayerLoopTest, AQuitIsCancelledByAScriptUnlessForcedAndTellsTheNetworkManagers)
    {
        NerraTest::ScopedPlayerSettings settings;   // the engine counts as started
        GameManager* previousInput = GetManagerFromContext(ManagerContext::kInputManager);
        InputManager* input = static_cast<InputManager*>(
            Object::Produce(ClassID::InputManager, 0, kMemBaseObject, kCreateObjectDefault));
        input->Reset();
        SetManagerInContext(ManagerContext::kInputManager, input);
        CountingNetworkManager* network =
            static_cast<CountingNetworkManager*>(ProduceObjectOfClass<CountingNetworkManager>(kMemBaseObject, 0));
        network->AssignNewInstanceID();
        SetManagerInContext(ManagerContext::kNetworkManager, network);
        Nerra::GameObject* listener = PlayerTest::NewRecordedGameObject("listener");
        PlayerTest::ReceivedMessages().clear();

        PlayerLoop();
        EXPECT_EQ(1, network->updates);

        // Makes the recorded game object's script cancel the quit when it is told of it. An
        // unforced quit then returns false, leaves the input manager's flag alone and does not
        // tell the network manager.
        PlayerTest::CancelQuitOnNotice() = true;
        EXPECT_FALSE(NotifyPlayerQuit(false));
        EXPECT_FALSE(input->GetShouldQuit());
        EXPECT_EQ(0, network->shutdowns);
        // A forced quit goes through although the script still cancels it, and the network manager
        // hears of it.
        EXPECT_TRUE(NotifyPlayerQuit(true));
        EXPECT_EQ(1, network->shutdowns);
        PlayerTest::CancelQuitOnNotice() = false;
        // Cleared so that the check after the next call shows that an unforced, uncancelled quit
        // sets the flag itself.
        input->SetShouldQuit(false);
        EXPECT_TRUE(NotifyPlayerQuit(false));
        EXPECT_TRUE(input->GetShouldQuit());
        EXPECT_EQ(2, network->shutdowns);
        // The scripts are told of all three attempts, the cancelled and the forced one included,
        // while the network manager was told of two.
        EXPECT_EQ(3u, PlayerTest::MessagesNamed("OnApplicationQuit").size());

        // A quit stops the preload manager; the next one is made on first use.
        ReleasePreloadManager();
        DestroyObjectChecked(listener);
        SetManagerInContext(ManagerContext::kInputManager, previousInput);
        DeleteObject(input);
        DeleteObject(network);
    }
}

namespace
{
    // A device that counts how often the loop asks whether it presents at the frame end.
    class PresentProbeDevice : public Nerra::GfxDeviceGLES20
    {
    public:
        // The base method is const, so the counter has to be mutable. The answer comes from a
        // field, which lets a test choose between presenting at the frame end and presenting at
        // the next step.
        bool PresentsAtFrameEnd() const override
        {
            ++asked;
            return presentsAtEnd;
        }
        mutable int asked = 0;
        bool presentsAtEnd = true;
    };

    struct PresentRecord : Nerra::ShellApplicationDelegate
    {
        void callbackGfxInited() override {}
        // Copies the figures instead of keeping the pointer, because the device resets its
        // statistics after the shell has been handed them.
        void callbackPresent(const Nerra::NerraFrameStats* stats) override { presented.push_back(*stats); }
        void callbackFramerateChange(int) override {}
        int createMainContext(int&, int&) override { return 0; }
        void renderDelegateNotify(Nerra::RenderDelegateSelector, const void*) override {}
        std::vector<Nerra::NerraFrameStats> presented;
    };

    // Lets the drawing hooks reach the device, since a plain function pointer cannot capture the
    // fixture. It does not own the device and is set between SetUp and TearDown.
    PresentProbeDevice* g_ProbeDevice = nullptr;

    // Draws in the frame: one line strip of 6 indices (5 primitives) and a batch.
    void DrawInFrame()
    {
        // A line strip of 6 indices joins neighbours into 6 - 1 = 5 lines. The batching call gives
        // 10 primitives, 12 vertices and 3 draws for one batch; the test below looks for these
        // same numbers.
        g_ProbeDevice->GetFrameStats().AddDrawCall(6, Nerra::kPrimitiveLineStrip, 6, 0);
        g_ProbeDevice->AddBatchingStats(10, 12, 3);
    }

    class PlayerLoopDeviceTest : public PlayerLoopTest
    {
    protected:
        // The GL context comes before the device, which needs a current one to work with. The base
        // SetUp runs first, and the overlay hook set here is cleared again by the base TearDown.
        void SetUp() override
        {
            PlayerLoopTest::SetUp();
            std::string error;
            ASSERT_TRUE(Nerra::CreateHeadlessGLContext(m_Context, 8, 8, true, error)) << error;
            m_Device = std::make_unique<PresentProbeDevice>();
            g_ProbeDevice = m_Device.get();
            Nerra::SetGfxDevice(m_Device.get());
            Nerra::SetShellApplicationDelegate(&m_Record);
            GetPlayerLoopHooks().canvasOverlay = &DrawInFrame;
        }
        // Reverse of the setup: the engine lets go of the delegate and the device first, then the
        // device is destroyed while its GL context still exists, and the context goes after it.
        void TearDown() override
        {
            Nerra::SetShellApplicationDelegate(nullptr);
            Nerra::SetGfxDevice(nullptr);
            g_ProbeDevice = nullptr;
            m_Device.reset();
            Nerra::DestroyHeadlessGLContext(m_Context);
            PlayerLoopTest::TearDown();
        }

        Nerra::HeadlessGLContext m_Context;
        std::unique_ptr<PresentProbeDevice> m_Device;
        PresentRecord m_Record;
    };

    TEST_F(PlayerLoopDeviceTest, EachStepAsksOnceAndResetsTheStatisticsTheShellWasHanded)
    {
        m_Device->BeginFrameStats();
        PlayerLoop();
        PlayerLoop();
        // Two frames, two questions: the answer is taken once per step, so a device cannot be
        // treated as both presenting now and presenting later within one frame.
        EXPECT_EQ(m_Device->asked, 2);
        ASSERT_EQ(m_Record.presented.size(), 2u);
        // Each frame's record holds that frame's figures only: the previous step's were reset.
        for (const Nerra::NerraFrameStats& stats : m_Record.presented)
        {
            EXPECT_EQ(stats.deviceFrameWords[0], 1u);   // draw calls
            EXPECT_EQ(stats.deviceFrameWords[1], 5u);   // primitives
            EXPECT_EQ(stats.deviceFrameWords[2], 5u);   // primitives, second tally
            EXPECT_EQ(stats.deviceFrameWords[3], 6u);   // vertices
            EXPECT_EQ(stats.deviceDrawWords[0], 1u);    // batches
            EXPECT_EQ(stats.deviceDrawWords[1], 3u);    // batched draws
            EXPECT_EQ(stats.deviceDrawWords[2], 10u);   // batched primitives
            EXPECT_EQ(stats.deviceDrawWords[3], 12u);   // batched vertices
        }
        // The last frame's figures are reset too, not just those followed by another step.
        EXPECT_EQ(m_Device->GetFrameStats().GetDrawStats().calls, 0);
    }

    // Draws in the frame with the first pass of a shader, as a renderer does.
    Shader* g_DrawnShader = nullptr;
    void DrawWithTheShader()
    {
        // Apply makes the pass current, and the direct draw goes to the device behind its back, so
        // the device is told of it afterwards.
        g_DrawnShader->GetRuntimeShader()->GetActiveSubShader().GetPass(0)->Apply(0, nullptr, g_DrawnShader);
        NerraTest::DrawFullTargetQuad(*g_ProbeDevice);
        g_ProbeDevice->AfterDirectGLDraw();
    }

    TEST_F(PlayerLoopDeviceTest, AShaderThatFailsWhileDrawingIsReplacedAtTheFrameEnd)
    {
        // The context's own limits, as a device made by the shell has them.
        const Nerra::GraphicsCaps savedCaps = Nerra::GetGraphicsCaps();
        Nerra::InitGLES20Capabilities(Nerra::GetGraphicsCaps());
        // A fragment program without a vertex stage parses but cannot be drawn.
        NerraTest::ObjectPtr<Shader> shader = NerraTest::MakeObject<Shader>();
        shader->SetScriptText(NerraTest::FlatColorShaderText("Late", "fp", "0.0, 0.0, 1.0, 1.0"));
        ASSERT_TRUE(shader->IsSupported());
        // The shader must start out supported with a runtime shader of its own; otherwise the
        // checks after the frame would pass without anything having been replaced.
        ASSERT_NE(shader->GetRuntimeShader(), Shader::GetSharedErrorRuntimeShader());
        g_DrawnShader = shader.get();
        GetPlayerLoopHooks().canvasOverlay = &DrawWithTheShader;
        m_Device->BeginFrameStats();
        PlayerLoop();
        g_DrawnShader = nullptr;
        EXPECT_FALSE(shader->IsSupported());
        EXPECT_EQ(shader->GetRuntimeShader(), Shader::GetSharedErrorRuntimeShader());
        // Nothing is left waiting to be unloaded, so the replaced runtime shader was dealt with
        // within this same frame.
        EXPECT_TRUE(Shader::GetPendingUnloads().empty());
        shader.reset();
        Nerra::GetGraphicsCaps() = savedCaps;
    }

    TEST_F(PlayerLoopDeviceTest, ADeviceThatPresentsLaterPresentsThePreviousFrameAtTheNextStep)
    {
        // With this answer the first step has nothing to hand over. The second presents the first
        // frame's figures and then draws its own, so two steps give one record.
        m_Device->presentsAtEnd = false;
        m_Device->BeginFrameStats();
        PlayerLoop();
        EXPECT_TRUE(m_Record.presented.empty());
        PlayerLoop();
        ASSERT_EQ(m_Record.presented.size(), 1u);
        EXPECT_EQ(m_Record.presented[0].deviceFrameWords[0], 1u);
        // The second frame's draw is waiting for the next step.
        EXPECT_EQ(m_Device->GetFrameStats().GetDrawStats().calls, 1);
        EXPECT_EQ(m_Device->asked, 2);
    }

    // Skinned renderers: the frame's skinning pass runs right after the renderers are registered.
    TEST_F(PlayerLoopDeviceTest, AVisibleSkinnedRendererIsSkinnedByTheFrameStep)
    {
        NerraTest::ObjectPtr<Mesh> mesh = NerraTest::MakeObject<Mesh>();
        mesh->Reset();
        const Vector3f triangle[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        mesh->SetVertices(triangle, 3);
        const uint16_t indices[3] = {0, 1, 2};
        mesh->SetIndices(indices, 3, 0, kMeshTopologyTriangles, Mesh::kIndices16Bit);
        // Every vertex hangs with full weight on bone 0. That index is valid because there is
        // exactly one bind pose and one bone, and the two counts have to agree.
        const Nerra::BoneInfluence skin[3] = {{{1, 0, 0, 0}, {0, 0, 0, 0}}, {{1, 0, 0, 0}, {0, 0, 0, 0}},
                                              {{1, 0, 0, 0}, {0, 0, 0, 0}}};
        mesh->SetBoneWeights(skin, 3);
        const Matrix4x4f pose = Matrix4x4f::Identity();
        mesh->SetBindPoses(&pose, 1);
        Nerra::GameObject* gameObject = static_cast<Nerra::GameObject*>(
            Object::Produce(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
        gameObject->Reset();
        AddComponentUnchecked(*gameObject, ClassID::Transform, nullptr, nullptr);
        gameObject->AwakeAfterLoad(4);
        gameObject->Activate();
        SkinnedMeshRenderer* renderer = static_cast<SkinnedMeshRenderer*>(
            AddComponentUnchecked(*gameObject, ClassID::SkinnedMeshRenderer, nullptr, nullptr));
        dynamic_array<PPtr<Transform>> bones(kMemTempAlloc);
        // The object's own transform serves as the single bone, which is why the Transform is
        // added before the renderer.
        bones.push_back(PPtr<Transform>(gameObject->GetTransformPtr()));
        renderer->SetBones(bones);
        renderer->SetMesh(mesh.get());
        // The test has no camera that could find the renderer visible, so visibility is reported
        // by hand. The check below confirms that the renderer now waits for skinning, so the
        // change after the frame can be credited to the loop.
        renderer->RendererBecameVisible();
        ASSERT_TRUE(renderer->NeedsSkinning());
        m_Device->BeginFrameStats();
        PlayerLoop();
        EXPECT_FALSE(renderer->NeedsSkinning());
        EXPECT_NE(renderer->GetSkinBuffer(), nullptr);
        // The renderer goes before the mesh it draws; the mesh is released when its pointer leaves
        // the scope.
        DestroyObjectChecked(gameObject);
    }
}
