#pragma once
// Levels written with a navigation mesh baked from text, its settings and agents, loaded as the player loads
// a level and run by real player-loop frames on a fake clock.

#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/Files/File.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Navigation/NavMesh.h"
#include "Runtime/Navigation/NavMeshAgent.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Player/Hooks/PlayerLoopHooks.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Threads/Jobs/JobScheduler.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Tests/Runtime/Player/LoadedLevelTestSupport.h"
#include "Tests/Runtime/Player/PlayerTestEngine.h"
#include "Tools/NavMeshBaker/NavMeshBaker.h"
#include "Tools/SampleData/SampleDataWriter.h"

namespace PlayerTest
{
    inline double g_Now = 0.0;
    inline double FakeNow() { return g_Now; }

    // An L-shaped corridor 2 wide: along x from 0 to 8 at z 0..2, then along z up to 8 at x 6..8.
    inline const char* const kCorridor =
        "grid 0 0 0 10 10\n"
        "agent 2 0.5 0.5\n"
        "tile 0 0\n"
        "poly 0  0 0 0  0 0 2  6 0 2  6 0 0\n"
        "poly 0  6 0 0  6 0 2  8 0 2  8 0 0\n"
        "poly 0  6 0 2  6 0 8  8 0 8  8 0 2\n";

    // A 40 x 40 floor.
    inline const char* const kFloor =
        "grid 0 0 0 40 40\n"
        "agent 2 0.5 0.5\n"
        "tile 0 0\n"
        "poly 0  0 0 0  0 0 40  40 0 40  40 0 0\n";

    struct AgentSpec
    {
        std::string name;
        Vector3f position;
        std::function<void(NavMeshAgent&)> edit = nullptr;
        Vector3f scale = Vector3f(1, 1, 1);
    };

    using ScopedPhysicsManager = NerraTest::ScopedSettingsManager<PhysicsManager, ManagerContext::kPhysicsManager>;

    // For levels with bodies: the physics manager reset and awake, and the player loop's physics stages, which
    // the fixture's hooks leave out (it restores its hooks after the test). The test installs the manager
    // once its level is loaded.
    inline void PreparePhysicsFrames(PhysicsManager& manager)
    {
        manager.Reset();
        manager.AwakeAfterLoad(0);
        PlayerLoopHooks& hooks = GetPlayerLoopHooks();
        hooks.physicsPreStep = &PhysicsManager::ResetInterpolatedPoses;
        hooks.physicsSimulate = &PhysicsManager::FixedUpdate;
        hooks.physicsZeroStep = &PhysicsManager::SimulateZeroTime;
        hooks.physicsInterpolate = &PhysicsManager::Interpolate;
    }

    class NavigationLevelTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            PlayerTest::EnsureEngine();
            SetBaseFolder(m_Folder.Path());
            saved = GetPlayerLoopHooks();
            // The hook as the settings' class initialisation installs it (other tests of this program replace
            // the table).
            InitializeNavMeshManager();
            ASSERT_EQ(GetPlayerLoopHooks().crowdUpdate, &NavMeshManagerPlayerLoopHook);
            g_Now = 0.0;
            TimeManager::SetRealTimeFunction(&FakeNow);
            time = PlayerTest::ReplaceTimeManager();
            PlayerTest::ReceivedMessages().clear();
        }
        void TearDown() override
        {
            PlayerTest::RecordTransformChanges() = false;
            level.Unload();
            GetPlayerLoopHooks() = saved;
            SetManagerInContext(ManagerContext::kTimeManager, nullptr);
            DeleteObject(time);
            TimeManager::SetRealTimeFunction(nullptr);
            ClearBaseFolder();
            PlayerTest::ReceivedMessages().clear();
        }

        // Writes and loads a level with the settings (naming the mesh baked from text, none when null), the
        // agents and what extra adds; what loading logs goes to log.
        // editMesh may change the baked asset before it is written.
        void LoadLevel(const char* meshText, const std::vector<AgentSpec>& agents, bool withSettings = true,
            const std::function<void(SampleData::FileBuilder&)>& extra = nullptr,
            const std::function<void(NavMesh&)>& editMesh = nullptr)
        {
            {
                SampleData::FileBuilder builder(GetPersistentManager(), "navlevel");
                NavMesh* mesh = nullptr;
                if (meshText != nullptr)
                {
                    mesh = static_cast<NavMesh*>(builder.Make(ClassID::NavMesh));
                    NavMeshBaker::Description description;
                    std::string error;
                    ASSERT_TRUE(NavMeshBaker::Parse(meshText, description, error)) << error;
                    ASSERT_TRUE(NavMeshBaker::BakeInto(description, *mesh, error)) << error;
                    if (editMesh)
                        editMesh(*mesh);
                }
                if (withSettings)
                    static_cast<NavMeshSettings*>(builder.Make(ClassID::NavMeshSettings))->SetNavMesh(mesh);
                for (const AgentSpec& spec : agents)
                {
                    Nerra::GameObject* gameObject = builder.MakeGameObject(spec.name.c_str(), nullptr);
                    gameObject->GetTransformPtr()->SetPosition(spec.position);
                    gameObject->GetTransformPtr()->SetLocalScale(spec.scale);
                    auto* agent = static_cast<NavMeshAgent*>(builder.Make(ClassID::NavMeshAgent));
                    if (spec.edit)
                        spec.edit(*agent);
                    gameObject->AttachComponentSilently(*agent);
                }
                if (extra)
                    extra(builder);
                NerraTest::LogCapture quiet;
                std::string error;
                ASSERT_TRUE(builder.Write(m_Folder.Join("navlevel"), error)) << error;
            }
            ASSERT_TRUE(level.Load("navlevel", &log));
            // The two frames after a load take the time manager's initial and bridging steps: the tests start
            // after them.
            Frame();
            Frame();
        }

        NavMeshAgent& Agent(const char* name)
        {
            NavMeshAgent* agent = level.Component<NavMeshAgent>(name);
            EXPECT_NE(agent, nullptr) << name;
            return *agent;
        }
        template<class T>
        T& Loaded(const char* name)
        {
            T* component = level.Component<T>(name);
            EXPECT_NE(component, nullptr) << name;
            return *component;
        }
        static Transform& TransformOf(Nerra::Component& component) { return *component.GetGameObject().GetTransformPtr(); }
        static CrowdManager& Crowd() { return *GetNavMeshManagerPtr()->GetCrowdSystem(); }
        static const CrowdAgent& CrowdAgentOf(NavMeshAgent& agent) { return *Crowd().GetAgent(agent.GetCrowdHandle()); }

        // One frame of dt seconds; errors fail the test.
        void Frame(double dt = 0.1)
        {
            g_Now += dt;
            NerraTest::LogCapture capture;
            PlayerLoop();
            for (const NerraTest::LogCapture::Message& message : capture.Messages())
                if (message.type == LogType_Error || message.type == LogType_Exception)
                    ADD_FAILURE() << message.text;
        }

        bool Logged(LogType type, const std::string& text) const
        {
            for (const NerraTest::LogCapture::Message& message : log)
                if (message.type == type && message.text == text)
                    return true;
            return false;
        }

        NerraTest::TemporaryFolder m_Folder;
        PlayerTest::LoadedLevel level;
        PlayerTest::LoadedLevel::Messages log;
        PlayerLoopHooks saved;
        TimeManager* time = nullptr;
    };

    inline float DistanceXZ(const Vector3f& a, float x, float z)
    {
        return std::hypot(a.x - x, a.z - z);
    }
}

