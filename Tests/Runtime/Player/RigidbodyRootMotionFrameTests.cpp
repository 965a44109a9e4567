// The walking character's root motion through the player loop when its object has a rigid body: the body
// takes the motion as velocity and the Animator leaves the transform to it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Animator/AnimatorManager.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Player/Hooks/PlayerLoopHooks.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Tests/Runtime/Player/PlayerTestEngine.h"
#include "Tools/SampleAnimators/SampleAnimators.h"

namespace
{
    double g_Now = 0.0;
    double FakeNow() { return g_Now; }

    class RigidbodyRootMotionTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            PlayerTest::EnsureEngine();
            physics = std::make_unique<ScopedPhysicsManager>();
            (*physics)->Reset();
            (*physics)->AwakeAfterLoad(0);
            g_Now = 0.0;
            // The Animator's and the physics module's hooks as their start-ups install them (other tests of
            // this program replace them).
            saved = GetPlayerLoopHooks();
            AnimatorManager::Destroy();
            AnimatorManager::Create();
            PlayerLoopHooks& hooks = GetPlayerLoopHooks();
            hooks.physicsPreStep = &PhysicsManager::ResetInterpolatedPoses;
            hooks.physicsSimulate = &PhysicsManager::FixedUpdate;
            hooks.physicsZeroStep = &PhysicsManager::SimulateZeroTime;
            hooks.physicsInterpolate = &PhysicsManager::Interpolate;
            TimeManager::SetRealTimeFunction(&FakeNow);
            time = PlayerTest::ReplaceTimeManager();
            ASSERT_TRUE(SampleAnimators::FillGenericAvatar(*avatar));
            ASSERT_TRUE(SampleAnimators::FillWalkController(*controller));
            ASSERT_TRUE(SampleAnimators::FillWalkClips(*idle, *walk));
            controller->GetAnimationClips() = { PPtr<AnimationClip>(idle.get()), PPtr<AnimationClip>(walk.get()) };
            controller->AwakeAfterLoad(0);
        }
        void TearDown() override
        {
            if (root != nullptr)
            {
                root->Deactivate();
                DestroyGameObjectHierarchy(*root);
            }
            GetPlayerLoopHooks() = saved;
            SetManagerInContext(ManagerContext::kTimeManager, nullptr);
            DeleteObject(time);
            TimeManager::SetRealTimeFunction(nullptr);
            physics.reset();
        }

        // The sample's walker: the avatar's hierarchy under "Walker", its Animator walking.
        Animator& MakeWalker()
        {
            root = PlayerTest::NewRecordedGameObject("Walker");
            Nerra::GameObject* body = PlayerTest::NewRecordedGameObject("Body");
            body->GetTransformPtr()->SetParent(root->GetTransformPtr());
            Nerra::GameObject* arm = PlayerTest::NewRecordedGameObject("Arm");
            arm->GetTransformPtr()->SetParent(body->GetTransformPtr());
            PlayerTest::NewRecordedGameObject("Hand")->GetTransformPtr()->SetParent(arm->GetTransformPtr());
            PlayerTest::NewRecordedGameObject("Head")->GetTransformPtr()->SetParent(body->GetTransformPtr());
            auto* animator = static_cast<Animator*>(AddComponentUnchecked(*root, ClassID::Animator, nullptr, nullptr));
            animator->SetAvatar(avatar.get());
            animator->SetController(controller.get());
            animator->SetApplyRootMotion(true);
            animator->AwakeAfterLoad(0);
            EXPECT_EQ(animator->SetBool(ComputeCRC32("Walking"), true), Animator::kParameterSet);
            return *animator;
        }

        // Frames of 0.02 s, one fixed step each; the walker's position after each.
        std::vector<Vector3f> Frames(int count)
        {
            std::vector<Vector3f> positions;
            for (int i = 0; i < count; ++i)
            {
                g_Now += 0.02;
                PlayerLoop();
                positions.push_back(root->GetTransformPtr()->GetPosition());
            }
            return positions;
        }

        using ScopedPhysicsManager = NerraTest::ScopedSettingsManager<PhysicsManager, ManagerContext::kPhysicsManager>;
        std::unique_ptr<ScopedPhysicsManager> physics;
        PlayerLoopHooks saved;
        TimeManager* time = nullptr;
        Nerra::GameObject* root = nullptr;
        NerraTest::ObjectPtr<Avatar> avatar = NerraTest::MakeObject<Avatar>();
        NerraTest::ObjectPtr<AnimatorController> controller = NerraTest::MakeObject<AnimatorController>();
        NerraTest::ObjectPtr<AnimationClip> idle = NerraTest::MakeObject<AnimationClip>();
        NerraTest::ObjectPtr<AnimationClip> walk = NerraTest::MakeObject<AnimationClip>();
    };
}

TEST_F(RigidbodyRootMotionTest, AWalkingAnimatorMovesItsBodyByVelocityAndTheWalkHoldsItsHeight)
{
    MakeWalker();
    auto* body = static_cast<Rigidbody*>(AddComponentUnchecked(*root, ClassID::Rigidbody, nullptr, nullptr));
    ASSERT_NE(body, nullptr);
    // Past the blend from Idle: the walk alone, one unit a second forward, moved once (by the body) a step.
    Frames(80);
    const std::vector<Vector3f> walked = Frames(50);
    for (size_t i = 1; i < walked.size(); ++i)
        EXPECT_NEAR(walked[i].z - walked[i - 1].z, 0.02f, 0.002f) << "frame " << i;
    // The body carries the walk as its velocity: a transform the Animator set itself would leave it at rest.
    EXPECT_NEAR(body->GetVelocity().z, 1.0f, 0.05f);
    EXPECT_NEAR(body->GetVelocity().x, 0.0f, 1e-3f);
    // The walk's gravity weight is 0: the animation owns the vertical too, gravity is taken off and the
    // body does not fall (one step of gravity before the first motion at most).
    EXPECT_NEAR(body->GetVelocity().y, 0.0f, 1e-3f);
    EXPECT_NEAR(walked.back().y, 0.0f, 0.01f);
    EXPECT_NEAR(walked.back().x, 0.0f, 1e-3f);
}

TEST_F(RigidbodyRootMotionTest, WithoutABodyTheAnimatorMovesTheTransformItselfAndNothingFalls)
{
    MakeWalker();
    Frames(80);
    const std::vector<Vector3f> walked = Frames(50);
    for (size_t i = 1; i < walked.size(); ++i)
        EXPECT_NEAR(walked[i].z - walked[i - 1].z, 0.02f, 0.002f) << "frame " << i;
    EXPECT_EQ(walked.back().y, 0.0f);
}
