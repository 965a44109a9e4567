/*
 * Drives whole player frames on a hand-set clock and checks in which order the Animator phases and
 * the legacy animation hook run, and which phases really evaluate. The fixture recreates the
 * Animator manager and copies its hooks; the test then puts recording wrappers in their place,
 * which log to a shared list and pass the call on to the copies. One Animator is followed first at
 * the frame's rate and then at the physics rate.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Animator/AnimatorManager.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/kintra/AvatarRuntime.h"
#include "Runtime/Animation/kintra/ValueArray.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Runtime/Player/PlayerTestEngine.h"
#include "Tools/SampleAnimators/SampleAnimators.h"
#include "Tools/SampleClips/SampleClips.h"

namespace
{
    // Time moves only when a test writes this, which makes the number of fixed steps in a frame
    // exact.
    double g_Now = 0.0;
    double FakeNow() { return g_Now; }

    std::vector<std::string> g_Phases;
    // The hooks as they were before the wrappers replaced them. Recorded has to call through this
    // copy: through the live table it would call itself without end.
    PlayerLoopHooks g_Engine;
    Animator* g_Watched = nullptr;

    // Records each Animator phase with the size of the manager's physics-rate list, then runs the
    // engine's hook; an evaluation phase also records whether it evaluated the watched Animator (its
    // input took a delta time).
    template<int N>
    void Recorded()
    {
        // N picks both the name here and the hook in the array below, so the two lists must keep
        // the same order.
        static const char* const kNames[] = {"FixedWrite", "Write", "Evaluate", "FixedEvaluate"};
        const AnimatorManager* manager = GetAnimatorManager();
        std::string phase = std::string(kNames[N]) + " " + std::to_string(manager->GetPhysicsAnimators().size());
        kintra::AvatarInput* input = g_Watched != nullptr ? g_Watched->GetRuntime().m_AvatarInput : nullptr;
        const bool evaluation = N == 2 || N == 3;
        // No evaluation passes a negative delta time, so a value still at -1 after the hook means
        // the watched Animator was skipped.
        if (evaluation && input != nullptr)
            input->m_DeltaTime = -1.0f;
        PlayerLoopHooks::Hook hooks[] = {g_Engine.physicsAnimatorsLate, g_Engine.animatorsLate,
            g_Engine.animatorsEarly, g_Engine.physicsAnimatorsEarly};
        hooks[N]();
        if (evaluation && input != nullptr)
            phase += input->m_DeltaTime == -1.0f ? " idle" : " ran";
        g_Phases.push_back(phase);
    }
    void RecordedLegacy() { g_Phases.push_back("legacy"); }

    class AnimatorFrameTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            PlayerTest::EnsureEngine();
            g_Phases.clear();
            g_Now = 0.0;
            // Saved before the manager is recreated and the wrappers go in, so that TearDown gives
            // back what other tests had.
            saved = GetPlayerLoopHooks();
            // The fake clock is set before the time manager is made, so the new manager cannot
            // pick up a real time.
            TimeManager::SetRealTimeFunction(&FakeNow);
            time = PlayerTest::ReplaceTimeManager();
            // The hooks as the Animator class installs them (other tests of this program replace them).
            AnimatorManager::Destroy();
            AnimatorManager::Create();
            g_Engine = GetPlayerLoopHooks();
        }
        void TearDown() override
        {
            GetPlayerLoopHooks() = saved;
            // The context lets go of the manager before it is deleted and so is not left with a
            // dangling pointer.
            SetManagerInContext(ManagerContext::kTimeManager, nullptr);
            DeleteObject(time);
            TimeManager::SetRealTimeFunction(nullptr);
        }

        TimeManager* time = nullptr;
        PlayerLoopHooks saved;
    };

    uint32_t Hash(const char* text) { return ComputeCRC32(text); }
}

TEST_F(AnimatorFrameTest, TheFrameRunsTheAnimatorPhasesAroundTheLegacyHookAndMovesTheTransform)
{
    auto controller = NerraTest::MakeObject<AnimatorController>();
    ASSERT_TRUE(SampleAnimators::FillSampleController(*controller));
    auto clip = NerraTest::MakeObject<AnimationClip>();
    SampleClips::ClipCurves curves;
    curves.dense.sampleRate = 1.0f;
    curves.dense.curveCount = 3;
    // Samples lie frame by frame, three curves each: (0, 1, 0) at 0 s and (2, 1, 0) at 1 s, so x
    // grows while the clip plays.
    curves.dense.samples = {0.0f, 1.0f, 0.0f, 2.0f, 1.0f, 0.0f};
    GenericBinding arm;
    // The binding knows its target only by the hash of its path below the Animator, so it must
    // match the child's name "Arm".
    arm.path = Hash("Arm");
    arm.attribute = 1;
    arm.classID = ClassID::Transform;
    curves.bindings = {arm};
    ASSERT_TRUE(SampleClips::BuildClipBlob(*clip, curves));
    controller->GetAnimationClips()[0] = clip.get();
    controller->AwakeAfterLoad(0);

    Nerra::GameObject* root = PlayerTest::NewRecordedGameObject("Character");
    Nerra::GameObject* child = PlayerTest::NewRecordedGameObject("Arm");
    child->GetTransformPtr()->SetParent(root->GetTransformPtr());
    Animator* animator = static_cast<Animator*>(AddComponentUnchecked(*root, ClassID::Animator, nullptr, nullptr));
    animator->SetController(controller.get());
    // A new Animator goes to the end of the frame-rate list, and its index is its place there.
    ASSERT_EQ(animator->m_ManagerIndex, int(GetAnimatorManager()->GetAnimators().size()) - 1);
    ASSERT_TRUE(animator->IsInitialized());
    // This chain of pointers is followed unchecked, hence the assertion on IsInitialized before
    // it.
    animator->GetRuntime().m_AvatarMemory->m_ControllerMemory->m_Values->m_FloatValues[0] = 0.0f;

    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.physicsAnimatorsLate = &Recorded<0>;
    hooks.animatorsLate = &Recorded<1>;
    hooks.animatorsEarly = &Recorded<2>;
    hooks.physicsAnimatorsEarly = &Recorded<3>;
    hooks.legacyAnimationUpdate = &RecordedLegacy;
    g_Watched = animator;
    PlayerLoop();
    PlayerLoop();
    g_Now = 0.05; // two fixed steps of 0.02
    // Drops what the two frames at time 0 recorded; only the next frame is compared.
    g_Phases.clear();
    const float before = child->GetTransformPtr()->GetLocalPosition().x;
    PlayerLoop();
    // The physics-rate list is empty: its phases run but evaluate nothing.
    const std::vector<std::string> expected = {"FixedEvaluate 0 idle", "legacy", "FixedWrite 0",
        "FixedEvaluate 0 idle", "legacy", "FixedWrite 0", "Evaluate 0 ran", "legacy", "Write 0"};
    // Two fixed steps, at 0.02 and 0.04, give three entries each, and the frame's own three
    // follow: nine in all. The legacy hook stands between evaluation and write in each group.
    EXPECT_EQ(g_Phases, expected);
    EXPECT_GT(child->GetTransformPtr()->GetLocalPosition().x, before);

    // At the physics rate it moves to the other list and is evaluated per fixed step, not with the frame.
    animator->SetUpdateMode(1);
    animator->AwakeAfterLoad(0);
    // An Animator is in one list at a time; the index for the other list is -1.
    ASSERT_NE(animator->m_PhysicsManagerIndex, -1);
    ASSERT_EQ(animator->m_ManagerIndex, -1);
    ASSERT_TRUE(animator->IsInitialized());
    animator->GetRuntime().m_AvatarMemory->m_ControllerMemory->m_Values->m_FloatValues[0] = 0.0f;
    const float fixedBefore = child->GetTransformPtr()->GetLocalPosition().x;
    // The steps end at 0.06 and 0.08; 0.10 would lie past the clock.
    g_Now = 0.09; // the fixed clock is at 0.04: two more steps
    g_Phases.clear();
    PlayerLoop();
    const std::vector<std::string> physics = {"FixedEvaluate 1 ran", "legacy", "FixedWrite 1", "FixedEvaluate 1 ran",
        "legacy", "FixedWrite 1", "Evaluate 1 idle", "legacy", "Write 1"};
    // The verdicts are now reversed: both fixed evaluations run and the frame's is idle, though
    // its phases are still called.
    EXPECT_EQ(g_Phases, physics);
    EXPECT_NE(child->GetTransformPtr()->GetLocalPosition().x, fixedBefore);
    // Cleared before the Animator is destroyed, as Recorded would otherwise follow a dead pointer.
    g_Watched = nullptr;

    root->Deactivate();
    // Deactivating takes the Animator out of its list. This is read before the hierarchy is
    // destroyed, which ends the Animator too.
    EXPECT_EQ(animator->m_PhysicsManagerIndex, -1);
    DestroyGameObjectHierarchy(*root);
}
