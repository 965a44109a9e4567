#include <gtest/gtest.h>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Animator/AnimatorManager.h"
#include "Runtime/Animation/Animator/KintraAnimation.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/kintra/AvatarRuntime.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Geometry/Kernels/MatrixKernels.h"
#include "Runtime/GfxDevice/SkinJob.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Tests/Common/TestSupport.h"
#include "Runtime/Player/Hooks/PlayerLoopHooks.h"
#include "Runtime/Serialize/SerializationRenames.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Runtime/Animation/Animator/AnimatorRig.h"
#include "Tests/Runtime/Animation/SampleControllerClip.h"
#include "Tools/SampleAnimators/SampleAnimators.h"
#include "Tools/SampleClips/SampleClips.h"

using namespace AnimationTest;

namespace
{
    uint32_t Hash(const char* text) { return ComputeCRC32(text); }
}

TEST(AnimatorTest, StartUpInstallsTheManagerAndTheModule)
{
    NerraTest::EnsureGameObjectModel();
    ASSERT_NE(GetAnimatorManager(), nullptr);
    EXPECT_NE(dynamic_cast<KintraAnimation*>(GetIAnimation()), nullptr);
    const PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    EXPECT_NE(hooks.physicsAnimatorsLate, nullptr);
    EXPECT_NE(hooks.animatorsLate, nullptr);
    EXPECT_NE(hooks.animatorsEarly, nullptr);
    EXPECT_NE(hooks.physicsAnimatorsEarly, nullptr);
}

TEST(AnimatorTest, TheSampleControllerMovesTheBoundTransform)
{
    AnimatorRig rig;
    Animator* animator = rig.MakeCharacter("Character");
    ASSERT_TRUE(animator->IsInitialized());
    EXPECT_TRUE(animator->IsVisible());
    // Below the Idle -> Move threshold: the idle clip plays.
    animator->GetRuntime().m_AvatarMemory->m_ControllerMemory->m_Values->m_FloatValues[0] = 0.0f;
    Frame(*animator, 0.5f);
    EXPECT_NEAR(AnimatorRig::Arm(*animator).GetLocalPosition().x, 1.5f, 1e-5f);
    EXPECT_FALSE(animator->GetRuntime().m_AvatarMemory->m_FirstEval);
}

TEST(AnimatorTest, BindingFollowsTheControllerAndItsModifications)
{
    AnimatorRig rig;
    Animator* animator = rig.MakeCharacter("Character");
    ASSERT_TRUE(animator->IsInitialized());
    EXPECT_EQ(rig.avatar->GetUserList().size(), 1u);
    EXPECT_EQ(rig.controller->GetUserList().size(), 1u);
    // A modified controller drops the set; the next query binds again.
    rig.controller->NotifyUsers(Messages::kOnDidModifyAnimatorController);
    EXPECT_EQ(animator->GetRuntime().m_AvatarMemory, nullptr);
    EXPECT_TRUE(animator->IsInitialized());

    // Without controller: an avatar memory without controller memory, never initialised.
    animator->SetController(nullptr);
    animator->Rebind();
    ASSERT_NE(animator->GetRuntime().m_AvatarMemory, nullptr);
    EXPECT_FALSE(animator->IsInitialized());
    EXPECT_EQ(animator->m_ManagerIndex, -1);

    // Without avatar: an owned empty constant.
    Animator* plain = rig.MakeCharacter("Plain");
    plain->SetAvatar(nullptr);
    ASSERT_TRUE(plain->IsInitialized());
    EXPECT_TRUE(plain->GetRuntime().m_OwnsAvatarConstant);
}

TEST(AnimatorTest, ManagerListsFollowUpdateModeWithSwapRemoval)
{
    AnimatorRig rig;
    AnimatorManager& manager = *GetAnimatorManager();
    const size_t before = manager.GetAnimators().size();
    Animator* a = rig.MakeCharacter("A");
    Animator* b = rig.MakeCharacter("B");
    Animator* c = rig.MakeCharacter("C");
    ASSERT_EQ(manager.GetAnimators().size(), before + 3);
    EXPECT_EQ(c->m_ManagerIndex, int(before) + 2);

    // Removing from the middle moves the last one into its place.
    a->SetEnabled(false);
    EXPECT_EQ(a->m_ManagerIndex, -1);
    EXPECT_EQ(c->m_ManagerIndex, int(before));
    EXPECT_EQ(manager.GetAnimators()[before], c);
    EXPECT_EQ(b->m_ManagerIndex, int(before) + 1);

    // Mode 0 -> 1 and a new wake-up moves it to the physics-rate list.
    b->SetUpdateMode(1);
    b->AwakeAfterLoad(0);
    EXPECT_EQ(b->m_ManagerIndex, -1);
    ASSERT_NE(b->m_PhysicsManagerIndex, -1);
    EXPECT_EQ(manager.GetPhysicsAnimators()[size_t(b->m_PhysicsManagerIndex)], b);

    // No controller: never added.
    c->SetController(nullptr);
    EXPECT_EQ(c->m_ManagerIndex, -1);
    c->SetEnabled(false);
    c->SetEnabled(true);
    EXPECT_EQ(c->m_ManagerIndex, -1);
    EXPECT_EQ(manager.GetAnimators().size(), before);
}

TEST(AnimatorTest, CullingModeOneWithoutRenderersAdvancesButWritesNothing)
{
    AnimatorRig rig;
    Animator* animator = rig.MakeCharacter("Culled", 0, false);
    animator->SetCullingMode(1);
    animator->GetGameObject().Activate();
    EXPECT_FALSE(animator->IsVisible());
    ASSERT_TRUE(animator->IsInitialized());
    animator->GetRuntime().m_AvatarMemory->m_ControllerMemory->m_Values->m_FloatValues[0] = 0.0f;
    const float before = AnimatorRig::Arm(*animator).GetLocalPosition().x;
    Frame(*animator, 0.5f);
    EXPECT_EQ(AnimatorRig::Arm(*animator).GetLocalPosition().x, before);
    EXPECT_TRUE(animator->GetRuntime().m_AvatarMemory->m_FirstEval);
}

TEST(AnimatorTest, TransformChangesReachTheAvatarTransform)
{
    AnimatorRig rig;
    Animator* animator = rig.MakeCharacter("Moved");
    ASSERT_TRUE(animator->IsInitialized());
    Transform& transform = *animator->GetGameObject().GetTransformPtr();
    transform.SetPosition(Vector3f(3.0f, 0.0f, -2.0f));
    const kintra::xform& x = animator->GetRuntime().m_AvatarMemory->m_AvatarX;
    EXPECT_FLOAT_EQ(x.t.x, 3.0f);
    EXPECT_FLOAT_EQ(x.t.z, -2.0f);
    EXPECT_FLOAT_EQ(x.t.w, 0.0f);
}

// ---- The animation module over a flattened Animator of the generic avatar.

TEST(KintraAnimationTest, BonesMapToSkeletonNodesOnlyWithoutTransformHierarchy)
{
    AnimatorRig rig;
    Animator* animator = rig.MakeCharacter("Flat", 0, false);
    IAnimation& module = *GetIAnimation();
    const uint32_t bones[] = {Hash("Body/Head"), Hash("Body/Arm"), Hash("")};
    int16_t indices[3] = {7, 7, 7};

    // With a hierarchy the bones are transforms: nothing to map, nothing written.
    animator->GetGameObject().Activate();
    EXPECT_FALSE(module.BonePathHashesToSkeletonIndices(*animator, bones, 3, indices));
    EXPECT_EQ(indices[0], 7);

    animator->SetHasTransformHierarchy(false);
    animator->Rebind();
    EXPECT_TRUE(module.BonePathHashesToSkeletonIndices(*animator, bones, 0, indices));
    ASSERT_TRUE(module.BonePathHashesToSkeletonIndices(*animator, bones, 3, indices));
    EXPECT_EQ(indices[0], 4);
    EXPECT_EQ(indices[1], 2);
    EXPECT_EQ(indices[2], 0);

    // One unknown bone: the message with the avatar's name, false, the bones after it untouched.
    rig.avatar->SetName("Walker");
    const uint32_t unknown[] = {Hash("Body/Arm"), Hash("Body/Tail"), Hash("Body/Head")};
    int16_t out[3] = {7, 7, 7};
    NerraTest::LogCapture log;
    EXPECT_FALSE(module.BonePathHashesToSkeletonIndices(*animator, unknown, 3, out));
    EXPECT_TRUE(log.HasError("The input bones do not match the skeleton of the Avatar(Walker).\nPlease check if the "
                             "Avatar is generated in optimized mode, or if the Avatar is valid for the attached "
                             "SkinnedMeshRenderer."))
        << log.ConsoleText();
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(uint16_t(out[1]), 0xFFFFu);
    EXPECT_EQ(out[2], 7);
}

TEST(KintraAnimationTest, SkinMatricesComeFromTheDefaultPoseUntilAPoseIsWritten)
{
    AnimatorRig rig;
    Animator* animator = rig.MakeCharacter("Flat", 0, false);
    animator->SetHasTransformHierarchy(false);
    animator->GetGameObject().GetTransformPtr()->SetPosition(Vector3f(2.0f, 0.0f, 0.0f));
    animator->GetGameObject().Activate();
    IAnimation& module = *GetIAnimation();
    ASSERT_EQ(module.GetSkeletonPose(*animator), nullptr);

    // The default pose (node i at (0, 0.25 i, 0.1 i) under its parent) placed at the Animator.
    const int16_t nodes[] = {2, 4};
    Matrix4x4f matrices[2];
    ASSERT_TRUE(module.CalculateSkinMatrices(*animator, nodes, 2, matrices));
    EXPECT_NEAR(matrices[0].Get(0, 3), 2.0f, 1e-5f);
    EXPECT_NEAR(matrices[0].Get(1, 3), 0.75f, 1e-5f);
    EXPECT_NEAR(matrices[0].Get(2, 3), 0.3f, 1e-5f);
    EXPECT_NEAR(matrices[1].Get(1, 3), 1.25f, 1e-5f);

    // After a frame the evaluated pose; the job gives space x node matrix x bind pose for each bone.
    animator->GetRuntime().m_AvatarMemory->m_ControllerMemory->m_Values->m_FloatValues[0] = 0.0f;
    Frame(*animator, 0.5f);
    SkeletonPose* pose = module.GetSkeletonPose(*animator);
    ASSERT_NE(pose, nullptr);
    Matrix4x4f now[2];
    ASSERT_TRUE(module.CalculateSkinMatrices(*animator, nodes, 2, now));
    Matrix4x4f space;
    space.SetTRS(Vector3f(0.0f, 0.0f, -1.0f), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f), Vector3f(2.0f, 2.0f, 2.0f));
    Matrix4x4f bind[2];
    bind[0].SetTRS(Vector3f(0.5f, 0.0f, 0.0f), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f), Vector3f(1.0f, 1.0f, 1.0f));
    bind[1].SetTRS(Vector3f(0.0f, -1.0f, 0.0f), Quaternionf(0.0f, 0.70710677f, 0.0f, 0.70710677f),
        Vector3f(1.0f, 1.0f, 1.0f));
    Matrix4x4f out[2];
    Nerra::SkinMatricesJob job{pose, nodes, space, 2, bind, out};
    EXPECT_EQ(module.GetCalculateSkinMatricesJob()(&job), 0);
    for (int i = 0; i < 2; ++i)
    {
        Matrix4x4f expected;
        Matrix4x4Multiply(space.GetPtr(), now[i].GetPtr(), expected.GetPtr());
        Matrix4x4Multiply(expected.GetPtr(), bind[i].GetPtr(), expected.GetPtr());
        for (int k = 0; k < 16; ++k)
            EXPECT_NEAR(out[i].GetPtr()[k], expected.GetPtr()[k], 1e-5f) << i << " " << k;
    }
    // The arm's animated x (1.5) in its world matrix.
    EXPECT_NEAR(now[0].Get(0, 3), 2.0f + 1.5f, 1e-4f);
}

namespace
{
    Animator* g_Victim = nullptr;
    int g_BuiltinMoves = 0;

    // Stands in for a component that handles the root motion itself and, here, destroys another Animator.
    void DestroyVictimOnMove(Object*, int, MessageData& data)
    {
        ++g_BuiltinMoves;
        static_cast<AnimatorRootMotion*>(reinterpret_cast<void*>(data.data))->consumed = true;
        if (g_Victim != nullptr)
        {
            Animator* victim = g_Victim;
            g_Victim = nullptr;
            DestroyObjectChecked(victim);
        }
    }
}

// A handler of one Animator's root motion destroys the next Animator of the batch: the batch finds
// each Animator again by instance id and skips the destroyed one.
TEST(AnimatorTest, AnAnimatorDestroyedDuringTheBatchIsSkipped)
{
    AnimatorRig rig;
    RegisterMessageHandler(NerraTest::RecordingComponent::kClassID, Messages::kOnAnimatorMoveBuiltin,
        &DestroyVictimOnMove, Messages::kOnAnimatorMoveBuiltin.parameterClassID);
    BuildMessageTables();
    Animator* mover = rig.MakeCharacter("Mover");
    Animator* victim = rig.MakeCharacter("Victim");
    NerraTest::AddRecorder(mover->GetGameObject());
    mover->GetGameObject().RecomputeMessageMask();
    for (Animator* animator : {mover, victim})
    {
        ASSERT_TRUE(animator->IsInitialized());
        animator->GetRuntime().m_AvatarMemory->m_ControllerMemory->m_Values->m_FloatValues[0] = 0.0f;
    }
    Nerra::GameObject& victimObject = victim->GetGameObject();
    g_Victim = victim;
    g_BuiltinMoves = 0;
    Animator* list[] = {mover, victim};
    Animator::BatchUpdate(list, 2, 0.5f, true, false, 0.5f);
    EXPECT_EQ(g_BuiltinMoves, 1);
    // Only the Transform is left; the destroyed Animator also left the manager.
    EXPECT_EQ(victimObject.GetComponentCount(), 1);
    for (Animator* listed : GetAnimatorManager()->GetAnimators())
        EXPECT_NE(listed, victim);
    // Consumed: the mover's transform was left to the handler.
    EXPECT_FLOAT_EQ(mover->GetGameObject().GetTransformPtr()->GetPosition().x, 0.0f);
    Animator::BatchUpdate(list, 1, 0.0f, false, true, 0.0f);
    EXPECT_NEAR(AnimatorRig::Arm(*mover).GetLocalPosition().x, 1.5f, 1e-5f);
    g_Victim = nullptr;
}

// Old data's field names read as the runtime's after the Animator class's initialisation.
TEST(AnimatorTest, TheClassInitialisationRegistersTheOldFieldNames)
{
    NerraTest::EnsureGameObjectModel();
    struct Case
    {
        const char* type;
        const char* oldName;
        const char* newName;
    };
    const Case cases[] = {
        {"ControllerConstant", "m_HumanLayerCount", "m_LayerCount"},
        {"ControllerConstant", "m_HumanLayerArray", "m_LayerArray"},
        {"AvatarConstant", "m_Skeleton", "m_AvatarSkeleton"},
        {"AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose"},
        {"StateConstant", "m_ID", "m_PathID"},
    };
    const SerializationRenames::FieldRenames& renames = GetSerializationRenames().fieldNames;
    for (const Case& c : cases)
    {
        const auto found = renames.find(std::make_pair(c.type, c.newName));
        ASSERT_NE(found, renames.end()) << c.type << " " << c.newName;
        EXPECT_EQ(found->second.count(c.oldName), 1u) << c.type << " " << c.oldName;
    }
}

namespace
{
    // Every node's world matrix, the root first, depth first below it.
    void CollectWorldMatrices(Transform& transform, std::vector<Matrix4x4f>& out)
    {
        Matrix4x4f matrix;
        transform.GetLocalToWorldMatrix(matrix);
        out.push_back(matrix);
        for (int i = 0; i < transform.GetChildrenCount(); ++i)
            CollectWorldMatrices(*transform.GetChild(i), out);
    }

    // Frames of one batch of 50 Animators, each at its own speed (idle and move);
    // the world matrices of all their nodes afterwards.
    std::vector<Matrix4x4f> RunFiftyAnimators(AnimatorRig& rig, const char* name)
    {
        const int kCount = 50;
        std::vector<Animator*> animators;
        for (int i = 0; i < kCount; ++i)
        {
            Animator* animator = rig.MakeCharacter(name);
            EXPECT_TRUE(animator->IsInitialized());
            animator->GetRuntime().m_AvatarMemory->m_ControllerMemory->m_Values->m_FloatValues[0] = 0.03f * i;
            animators.push_back(animator);
        }
        const float deltas[] = {0.1f, 0.25f, 0.016f, 0.5f, 0.033f};
        for (float delta : deltas)
            Animator::BatchUpdate(animators.data(), kCount, delta, true, true, delta);
        std::vector<Matrix4x4f> matrices;
        for (Animator* animator : animators)
            CollectWorldMatrices(*animator->GetGameObject().GetTransformPtr(), matrices);
        return matrices;
    }
}

// The evaluation jobs of different Animators share nothing: four workers give the transforms of the
// main thread alone, bit for bit.
TEST(AnimatorTest, FiftyAnimatorsGiveTheSameTransformsWithFourWorkersAsWithNone)
{
    AnimatorRig rig;
    const bool hadScheduler = GetJobScheduler() != nullptr;
    DestroyJobScheduler();
    const std::vector<Matrix4x4f> alone = RunFiftyAnimators(rig, "Alone");
    CreateJobScheduler(4);
    ASSERT_EQ(GetJobScheduler()->GetWorkerCount(), 4);
    const std::vector<Matrix4x4f> workers = RunFiftyAnimators(rig, "Workers");
    DestroyJobScheduler();
    if (hadScheduler)
        CreateJobScheduler();

    ASSERT_EQ(alone.size(), workers.size());
    ASSERT_EQ(alone.size(), 50u * SampleAnimators::kGenericNodeCount);
    for (size_t i = 0; i < alone.size(); ++i)
        for (int k = 0; k < 16; ++k)
            ASSERT_EQ(alone[i].GetPtr()[k], workers[i].GetPtr()[k]) << "node " << i << " element " << k;
    // The batch moved something: the arms of the idle characters left their rest position.
    EXPECT_NE(alone[2].Get(0, 3), 0.0f);
}
