/*
 * Builds small characters with AnimatorRig, runs their Animators for a frame or a batch, and
 * compares transforms, manager lists, messages and skin matrices with values worked out by hand.
 * The tests share process-wide state: the animator manager, the animation module, the message
 * tables, the job scheduler and, at the end, physics and time. The message handlers are free
 * functions, so they report through file-level globals that each test sets before a batch and
 * reads after it. Two orders matter throughout: IsInitialized() is queried before the controller
 * memory is touched, because that query binds, and handlers are registered before
 * BuildMessageTables().
 */
#include <gtest/gtest.h>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Animator/AnimatorManager.h"
#include "Runtime/Animation/Animator/KintraAnimation.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/kintra/AvatarRuntime.h"
#include "Runtime/Animation/kintra/ClipMuscle.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Geometry/Kernels/MatrixKernels.h"
#include "Runtime/GfxDevice/SkinJob.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Tests/Common/TestSupport.h"
#include "Runtime/Player/Hooks/PlayerLoopHooks.h"
#include "Runtime/Serialize/SerializationRenames.h"
#include "Runtime/Threads/Jobs/JobScheduler.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Tests/Runtime/Animation/Animator/AnimatorRig.h"
#include "Tests/Runtime/Animation/SampleControllerClip.h"
#include "Tools/SampleAnimators/SampleAnimators.h"
#include "Tools/SampleClips/SampleClips.h"

using namespace AnimationTest;

namespace
{
    uint32_t Hash(const char* text) { return ComputeCRC32(text); }
}

// Checks what the start-up leaves behind without running a frame: the four player-loop hooks are
// compared with null, not called.
TEST(AnimatorTest, StartUpInstallsTheManagerAndTheModule)
{
    NerraTest::EnsureGameObjectModel();
    ASSERT_NE(GetAnimatorManager(), nullptr);
    // dynamic_cast gives null both for a module of another type and for no module, so this one
    // check covers both.
    EXPECT_NE(dynamic_cast<KintraAnimation*>(GetIAnimation()), nullptr);
    const PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    EXPECT_NE(hooks.physicsAnimatorsLate, nullptr);
    EXPECT_NE(hooks.animatorsLate, nullptr);
    EXPECT_NE(hooks.animatorsEarly, nullptr);
    EXPECT_NE(hooks.physicsAnimatorsEarly, nullptr);
}

// The basic path from controller to transform: bind, select the idle clip by the controller's
// first float, evaluate half a second, read the arm's local position.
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
    // The flag drops once a frame has been written to the transforms. The culling test further
    // down relies on the opposite: a frame that writes nothing leaves it set.
    EXPECT_FALSE(animator->GetRuntime().m_AvatarMemory->m_FirstEval);
}

TEST(AnimatorTest, BindingFollowsTheControllerAndItsModifications)
{
    AnimatorRig rig;
    Animator* animator = rig.MakeCharacter("Character");
    ASSERT_TRUE(animator->IsInitialized());
    // The Animator is entered once in the user list of each asset. Those lists carry the
    // notification below, so a missing entry would leave the Animator bound to stale data.
    EXPECT_EQ(rig.avatar->GetUserList().size(), 1u);
    EXPECT_EQ(rig.controller->GetUserList().size(), 1u);
    // A modified controller drops the set; the next query binds again.
    rig.controller->NotifyUsers(Messages::kOnDidModifyAnimatorController);
    // Read directly and before the next IsInitialized(), which would bind again and hide that the
    // memory had been dropped.
    EXPECT_EQ(animator->GetRuntime().m_AvatarMemory, nullptr);
    EXPECT_TRUE(animator->IsInitialized());

    // Without controller: an avatar memory without controller memory, never initialised.
    animator->SetController(nullptr);
    animator->Rebind();
    // An assertion, because the memory must exist for the next check to say anything: the Animator
    // is uninitialised for lack of a controller, not for lack of memory.
    ASSERT_NE(animator->GetRuntime().m_AvatarMemory, nullptr);
    EXPECT_FALSE(animator->IsInitialized());
    EXPECT_EQ(animator->m_ManagerIndex, -1);

    // Without avatar: an owned empty constant.
    Animator* plain = rig.MakeCharacter("Plain");
    plain->SetAvatar(nullptr);
    // The reverse case: a controller without an avatar is enough to be initialised, since the
    // Animator then makes its own avatar constant.
    ASSERT_TRUE(plain->IsInitialized());
    EXPECT_TRUE(plain->GetRuntime().m_OwnsAvatarConstant);
}

TEST(AnimatorTest, ManagerListsFollowUpdateModeWithSwapRemoval)
{
    AnimatorRig rig;
    AnimatorManager& manager = *GetAnimatorManager();
    // Other Animators may already be in the manager, so every count and index in this test is
    // relative to this size.
    const size_t before = manager.GetAnimators().size();
    Animator* a = rig.MakeCharacter("A");
    Animator* b = rig.MakeCharacter("B");
    Animator* c = rig.MakeCharacter("C");
    ASSERT_EQ(manager.GetAnimators().size(), before + 3);
    // With an empty manager at the start, A, B and C sit at 0, 1 and 2. Disabling A moves C from 2
    // to 0 and leaves B at 1, so the order of the list is not kept.
    EXPECT_EQ(c->m_ManagerIndex, int(before) + 2);

    // Removing from the middle moves the last one into its place.
    a->SetEnabled(false);
    EXPECT_EQ(a->m_ManagerIndex, -1);
    EXPECT_EQ(c->m_ManagerIndex, int(before));
    EXPECT_EQ(manager.GetAnimators()[before], c);
    EXPECT_EQ(b->m_ManagerIndex, int(before) + 1);

    // Mode 0 -> 1 and a new wake-up moves it to the physics-rate list.
    b->SetUpdateMode(1);
    // The new mode is followed by a wake-up, and the list membership is checked after both.
    b->AwakeAfterLoad(0);
    EXPECT_EQ(b->m_ManagerIndex, -1);
    // An assertion, because the index is cast to size_t next: -1 would become a huge index and
    // read outside the list.
    ASSERT_NE(b->m_PhysicsManagerIndex, -1);
    EXPECT_EQ(manager.GetPhysicsAnimators()[size_t(b->m_PhysicsManagerIndex)], b);

    // No controller: never added.
    c->SetController(nullptr);
    EXPECT_EQ(c->m_ManagerIndex, -1);
    // Disabling and enabling again is the step that would add an Animator; without a controller
    // the index stays -1.
    c->SetEnabled(false);
    c->SetEnabled(true);
    EXPECT_EQ(c->m_ManagerIndex, -1);
    // A is disabled, B is in the physics list and C has no controller, so the normal list is back
    // at its starting size.
    EXPECT_EQ(manager.GetAnimators().size(), before);
}

// A culled Animator still binds and takes the frame, but its transforms must stay as they were.
TEST(AnimatorTest, CullingModeOneWithoutRenderersAdvancesButWritesNothing)
{
    AnimatorRig rig;
    Animator* animator = rig.MakeCharacter("Culled", 0, false);
    // Set while the object is still inactive, so that the mode is in place when Activate() wakes
    // the Animator.
    animator->SetCullingMode(1);
    animator->GetGameObject().Activate();
    EXPECT_FALSE(animator->IsVisible());
    ASSERT_TRUE(animator->IsInitialized());
    animator->GetRuntime().m_AvatarMemory->m_ControllerMemory->m_Values->m_FloatValues[0] = 0.0f;
    const float before = AnimatorRig::Arm(*animator).GetLocalPosition().x;
    Frame(*animator, 0.5f);
    // Compared exactly, not within a tolerance: the value must not have been written at all. The
    // visible character of the earlier test reaches 1.5 with the same input.
    EXPECT_EQ(AnimatorRig::Arm(*animator).GetLocalPosition().x, before);
    EXPECT_TRUE(animator->GetRuntime().m_AvatarMemory->m_FirstEval);
}

// No frame runs here: moving the object after binding must by itself update the root position from
// which the next evaluation starts.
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
    // The fourth component of the translation stays 0 when the position is copied in.
    EXPECT_FLOAT_EQ(x.t.w, 0.0f);
}

// ---- The animation module over a flattened Animator of the generic avatar.

TEST(KintraAnimationTest, BonesMapToSkeletonNodesOnlyWithoutTransformHierarchy)
{
    AnimatorRig rig;
    Animator* animator = rig.MakeCharacter("Flat", 0, false);
    IAnimation& module = *GetIAnimation();
    const uint32_t bones[] = {Hash("Body/Head"), Hash("Body/Arm"), Hash("")};
    // 7 is none of the expected indices, so an entry that still holds it was not written.
    int16_t indices[3] = {7, 7, 7};

    // With a hierarchy the bones are transforms: nothing to map, nothing written.
    animator->GetGameObject().Activate();
    EXPECT_FALSE(module.BonePathHashesToSkeletonIndices(*animator, bones, 3, indices));
    EXPECT_EQ(indices[0], 7);

    animator->SetHasTransformHierarchy(false);
    // The Animator was activated with its hierarchy, so it is bound again after the flag changes.
    // The skin matrix test sets the flag before Activate() and needs no Rebind().
    animator->Rebind();
    // Zero bones is a success, not a mismatch.
    EXPECT_TRUE(module.BonePathHashesToSkeletonIndices(*animator, bones, 0, indices));
    ASSERT_TRUE(module.BonePathHashesToSkeletonIndices(*animator, bones, 3, indices));
    // The results follow the order of the input, not of the skeleton: head, arm, root give 4, 2,
    // 0.
    EXPECT_EQ(indices[0], 4);
    EXPECT_EQ(indices[1], 2);
    EXPECT_EQ(indices[2], 0);

    // One unknown bone: the message with the avatar's name, false, the bones after it untouched.
    rig.avatar->SetName("Walker");
    // The unknown bone stands between two known ones, so the results show both what was written
    // before the failure and that the loop ended there.
    const uint32_t unknown[] = {Hash("Body/Arm"), Hash("Body/Tail"), Hash("Body/Head")};
    int16_t out[3] = {7, 7, 7};
    NerraTest::LogCapture log;
    EXPECT_FALSE(module.BonePathHashesToSkeletonIndices(*animator, unknown, 3, out));
    EXPECT_TRUE(log.HasError("The input bones do not match the skeleton of the Avatar(Walker).\nPlease check if the "
                             "Avatar is generated in optimized mode, or if the Avatar is valid for the attached "
                             "SkinnedMeshRenderer."))
        << log.ConsoleText();
    // The arm is mapped to 2, the unknown bone gets -1 (0xFFFF as unsigned), and the head keeps
    // its 7 because the mapping stops at the first failure. A caller must therefore not use the
    // array after false.
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(uint16_t(out[1]), 0xFFFFu);
    EXPECT_EQ(out[2], 7);
}

// Covers both sources of the node matrices, the default pose and the evaluated one, and then
// checks the skinning job against a plain multiplication of the same matrices.
TEST(KintraAnimationTest, SkinMatricesComeFromTheDefaultPoseUntilAPoseIsWritten)
{
    AnimatorRig rig;
    Animator* animator = rig.MakeCharacter("Flat", 0, false);
    animator->SetHasTransformHierarchy(false);
    animator->GetGameObject().GetTransformPtr()->SetPosition(Vector3f(2.0f, 0.0f, 0.0f));
    animator->GetGameObject().Activate();
    IAnimation& module = *GetIAnimation();
    // No frame has run yet, so there is no pose to hand out, and CalculateSkinMatrices() has to
    // fall back on the default one.
    ASSERT_EQ(module.GetSkeletonPose(*animator), nullptr);

    // The default pose (node i at (0, 0.25 i, 0.1 i) under its parent) placed at the Animator.
    const int16_t nodes[] = {2, 4};
    Matrix4x4f matrices[2];
    ASSERT_TRUE(module.CalculateSkinMatrices(*animator, nodes, 2, matrices));
    // Column 3 holds the translation. The x of 2 comes from the Animator's own position, because
    // the default pose has no offset in x.
    EXPECT_NEAR(matrices[0].Get(0, 3), 2.0f, 1e-5f);
    // Offsets add up along the parents. The arm is node 2 under node 1: 0.25 + 0.5 = 0.75 in y and
    // 0.1 + 0.2 = 0.3 in z. The head is node 4, also under node 1: 0.25 + 1.0 = 1.25 in y.
    EXPECT_NEAR(matrices[0].Get(1, 3), 0.75f, 1e-5f);
    EXPECT_NEAR(matrices[0].Get(2, 3), 0.3f, 1e-5f);
    EXPECT_NEAR(matrices[1].Get(1, 3), 1.25f, 1e-5f);

    // After a frame the evaluated pose; the job gives space x node matrix x bind pose for each bone.
    animator->GetRuntime().m_AvatarMemory->m_ControllerMemory->m_Values->m_FloatValues[0] = 0.0f;
    Frame(*animator, 0.5f);
    SkeletonPose* pose = module.GetSkeletonPose(*animator);
    ASSERT_NE(pose, nullptr);
    // Calculated again after the frame, as the matrices above still describe the default pose.
    Matrix4x4f now[2];
    ASSERT_TRUE(module.CalculateSkinMatrices(*animator, nodes, 2, now));
    Matrix4x4f space;
    // Space scales and moves, the first bind pose moves, and the second also turns by 90 degrees
    // about y (0.7071 is the sine and cosine of 45 degrees). Such matrices do not commute, so a
    // wrong order of multiplication changes the result.
    space.SetTRS(Vector3f(0.0f, 0.0f, -1.0f), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f), Vector3f(2.0f, 2.0f, 2.0f));
    Matrix4x4f bind[2];
    bind[0].SetTRS(Vector3f(0.5f, 0.0f, 0.0f), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f), Vector3f(1.0f, 1.0f, 1.0f));
    bind[1].SetTRS(Vector3f(0.0f, -1.0f, 0.0f), Quaternionf(0.0f, 0.70710677f, 0.0f, 0.70710677f),
        Vector3f(1.0f, 1.0f, 1.0f));
    Matrix4x4f out[2];
    // The job holds pointers to these local arrays and to the Animator's pose, so they must
    // outlive the call. The fields are filled by position and must follow the order of the struct.
    Nerra::SkinMatricesJob job{pose, nodes, space, 2, bind, out};
    // The job function is called directly on this thread, so the output is complete when it
    // returns; 0 is its result here.
    EXPECT_EQ(module.GetCalculateSkinMatricesJob()(&job), 0);
    for (int i = 0; i < 2; ++i)
    {
        Matrix4x4f expected;
        Matrix4x4Multiply(space.GetPtr(), now[i].GetPtr(), expected.GetPtr());
        // The product replaces its own left operand, so this relies on the kernel allowing its
        // output to be its first input.
        Matrix4x4Multiply(expected.GetPtr(), bind[i].GetPtr(), expected.GetPtr());
        for (int k = 0; k < 16; ++k)
            EXPECT_NEAR(out[i].GetPtr()[k], expected.GetPtr()[k], 1e-5f) << i << " " << k;
    }
    // The arm's animated x (1.5) in its world matrix.
    EXPECT_NEAR(now[0].Get(0, 3), 2.0f + 1.5f, 1e-4f);
}

namespace
{
    // The Animator to destroy at the next root-motion message, or null for none.
    Animator* g_Victim = nullptr;
    int g_BuiltinMoves = 0;

    // Stands in for a component that handles the root motion itself and, here, destroys another Animator.
    void DestroyVictimOnMove(Object*, int, MessageData& data)
    {
        ++g_BuiltinMoves;
        // The message carries the address of the sender's AnimatorRootMotion as a plain value.
        // Setting consumed there is the handler's answer, which the sender reads after the
        // message.
        static_cast<AnimatorRootMotion*>(reinterpret_cast<void*>(data.data))->consumed = true;
        if (g_Victim != nullptr)
        {
            // The global is cleared before the destruction, so a further message cannot destroy
            // the same Animator twice.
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
    // Registration is by component class, not by object, so it applies to each RecordingComponent.
    // The tables must be rebuilt before the object's message mask is computed from them.
    RegisterMessageHandler(NerraTest::RecordingComponent::kClassID, Messages::kOnAnimatorMoveBuiltin,
        &DestroyVictimOnMove, Messages::kOnAnimatorMoveBuiltin.parameterClassID);
    BuildMessageTables();
    Animator* mover = rig.MakeCharacter("Mover");
    Animator* victim = rig.MakeCharacter("Victim");
    NerraTest::AddRecorder(mover->GetGameObject());
    // The recorder was added after the character was made, so the mask is refreshed for the object
    // to count as a receiver of the message.
    mover->GetGameObject().RecomputeMessageMask();
    for (Animator* animator : {mover, victim})
    {
        ASSERT_TRUE(animator->IsInitialized());
        animator->GetRuntime().m_AvatarMemory->m_ControllerMemory->m_Values->m_FloatValues[0] = 0.0f;
    }
    // Taken while the Animator is alive: the game object outlives its component, but it cannot be
    // reached through the destroyed pointer later.
    Nerra::GameObject& victimObject = victim->GetGameObject();
    g_Victim = victim;
    g_BuiltinMoves = 0;
    Animator* list[] = {mover, victim};
    // The mover comes first, so its message destroys the victim while the batch still has that
    // entry ahead of it.
    Animator::BatchUpdate(list, 2, 0.5f, true, false, 0.5f);
    EXPECT_EQ(g_BuiltinMoves, 1);
    // Only the Transform is left; the destroyed Animator also left the manager.
    EXPECT_EQ(victimObject.GetComponentCount(), 1);
    // The victim's pointer dangles by now; it is compared as an address and not dereferenced.
    for (Animator* listed : GetAnimatorManager()->GetAnimators())
        EXPECT_NE(listed, victim);
    // Consumed: the mover's transform was left to the handler.
    EXPECT_FLOAT_EQ(mover->GetGameObject().GetTransformPtr()->GetPosition().x, 0.0f);
    // A count of 1 keeps the dangling second entry out of this call. The call has no time step and
    // the two flags swapped, and after it the arm's pose is in the transform.
    Animator::BatchUpdate(list, 1, 0.0f, false, true, 0.0f);
    EXPECT_NEAR(AnimatorRig::Arm(*mover).GetLocalPosition().x, 1.5f, 1e-5f);
    // Cleared again in case no message arrived, so that no later test destroys through a stale
    // pointer.
    g_Victim = nullptr;
}

// Old data's field names read as the runtime's after the Animator class's initialisation.
TEST(AnimatorTest, TheClassInitialisationRegistersTheOldFieldNames)
{
    // Setting up the object model runs the class initialisation that fills the rename table.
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
    // The table is keyed by type and new name, and each entry holds the old names accepted for
    // that field.
    const SerializationRenames::FieldRenames& renames = GetSerializationRenames().fieldNames;
    for (const Case& c : cases)
    {
        const auto found = renames.find(std::make_pair(c.type, c.newName));
        // An assertion, because the entry is dereferenced on the next line.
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
        // Children are visited in index order, so the same place in two collected lists stands for
        // the same node of two equal hierarchies.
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
            // EXPECT and not ASSERT, because GoogleTest's fatal assertions need a function that
            // returns void.
            EXPECT_TRUE(animator->IsInitialized());
            // Runs from 0 for the first character to 1.47 for the last, so the batch has
            // characters on both sides of the threshold between idle and move.
            animator->GetRuntime().m_AvatarMemory->m_ControllerMemory->m_Values->m_FloatValues[0] = 0.03f * i;
            animators.push_back(animator);
        }
        // Uneven steps, 0.899 seconds in total, so the five frames differ from one another.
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
    // The scheduler is removed before the first run so that it has no workers at all. The second
    // run uses new characters, which start from the same state.
    DestroyJobScheduler();
    const std::vector<Matrix4x4f> alone = RunFiftyAnimators(rig, "Alone");
    CreateJobScheduler(4);
    ASSERT_EQ(GetJobScheduler()->GetWorkerCount(), 4);
    const std::vector<Matrix4x4f> workers = RunFiftyAnimators(rig, "Workers");
    DestroyJobScheduler();
    // The scheduler is process-wide, so it is put back for later tests if there was one before.
    if (hadScheduler)
        CreateJobScheduler();

    // Equal sizes are asserted first, because the loop below indexes both lists with one counter.
    ASSERT_EQ(alone.size(), workers.size());
    ASSERT_EQ(alone.size(), 50u * SampleAnimators::kGenericNodeCount);
    // Exact comparison without a tolerance: the number of workers must not change even the
    // rounding. The first difference ends the test instead of flooding the log.
    for (size_t i = 0; i < alone.size(); ++i)
        for (int k = 0; k < 16; ++k)
            ASSERT_EQ(alone[i].GetPtr()[k], workers[i].GetPtr()[k]) << "node " << i << " element " << k;
    // The batch moved something: the arms of the idle characters left their rest position.
    EXPECT_NE(alone[2].Get(0, 3), 0.0f);
}

namespace
{
    // The walk of the sample character with a curve on the root itself: the root held at (0.3, 0, 0),
    // "Body" forward by one, and the seven motion values of the root-motion bone (one unit forward a second).
    bool BuildRootAndWalkClip(AnimationClip& clip)
    {
        const char* const motionNames[7] = {"MotionT.x", "MotionT.y", "MotionT.z", "MotionQ.x", "MotionQ.y",
            "MotionQ.z", "MotionQ.w"};
        SampleClips::ClipCurves curves;
        // Two samples of 13 curves, one second apart. Each row is Body's position (3), the motion
        // translation and rotation (3 + 4), and the root's position (3). Between the rows Body's z
        // goes from 0.1 to 1.1 and the motion z from 0 to 1.
        curves.dense.sampleRate = 1.0f;
        curves.dense.curveCount = 13;
        curves.dense.samples = {0.0f, 0.5f, 0.1f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.3f, 0.0f, 0.0f,
            0.0f, 0.5f, 1.1f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.3f, 0.0f, 0.0f};
        GenericBinding body;
        body.path = Hash("Body");
        body.attribute = 1;
        body.classID = ClassID::Transform;
        // Bindings take curves in the order they are listed: Body takes 0 to 2, the motion values
        // 3 to 9, the root 10 to 12. Changing this order without the sample rows would feed values
        // to the wrong targets.
        curves.bindings = {body};
        for (const char* name : motionNames)
        {
            GenericBinding motion;
            motion.attribute = Hash(name);
            motion.classID = ClassID::Animator;
            motion.customType = SampleAnimators::kMuscleCurveCustomType;
            curves.bindings.push_back(motion);
        }
        // A copy of Body's binding, so it drives the same attribute; path 0 makes the target the
        // Animator's own object.
        GenericBinding root = body;
        root.path = 0;
        curves.bindings.push_back(root);
        if (!SampleClips::BuildClipBlob(clip, curves))
            return false;
        kintra::animation::ClipMuscleConstant* blob = clip.GetRuntimeClip();
        // Points the seven motion values at their curves, which start after Body's three:
        // MotionT.z is value 2 and so reads curve 5.
        for (int32_t value = 0; value < 7; ++value)
            blob->m_IndexArray[value] = 3 + value;
        // Start and stop of the motion match the curves at 0 and 1 second: identity, then one unit
        // forward in z. The two have to be kept in step when the samples change.
        blob->m_MotionStartX = kintra::xformIdentity();
        blob->m_MotionStopX = kintra::xformIdentity();
        blob->m_MotionStopX.t = kintra::float4(0.0f, 0.0f, 1.0f, 0.0f);
        return true;
    }

    // What the root-motion receivers of the game object do.
    enum RootMotionReceiver
    {
        kNoReceiver,
        kScriptMoves,       // implements "OnAnimatorMove" and puts the object at (5, 0, 0)
        kBuiltinConsumes,   // takes "OnAnimatorMoveBuiltin" and applies the motion itself
        kBuiltinListens,    // takes "OnAnimatorMoveBuiltin" and leaves it
    };
    // Read by the built-in handler while the batch runs, so it must be set before BatchUpdate().
    RootMotionReceiver g_Receiver = kNoReceiver;
    int g_ScriptMoves = 0;
    int g_BuiltinMessages = 0;

    void ScriptOnAnimatorMove(Object* receiver, int, MessageData&)
    {
        ++g_ScriptMoves;
        // A position that neither the clip nor the root motion can produce, so the test can tell
        // that the script had the last word.
        static_cast<Nerra::Component*>(receiver)->GetGameObject().GetTransformPtr()->SetPosition(Vector3f(5.0f, 0.0f, 0.0f));
    }

    void BuiltinOnAnimatorMove(Object*, int, MessageData& data)
    {
        ++g_BuiltinMessages;
        if (g_Receiver == kBuiltinConsumes)
            static_cast<AnimatorRootMotion*>(reinterpret_cast<void*>(data.data))->consumed = true;
    }
}

// Which of the three ways the evaluated root motion takes, and that the avatar root follows the object in
// every case.
TEST(AnimatorTest, RootMotionGoesToTheScriptTheRootCurveOrTheTransformByItsConditions)
{
    AnimatorRig rig;
    NerraTest::ObjectPtr<AnimatorController> walker = NerraTest::MakeObject<AnimatorController>();
    ASSERT_TRUE(SampleAnimators::FillWalkController(*walker));
    NerraTest::ObjectPtr<AnimationClip> walk = NerraTest::MakeObject<AnimationClip>();
    ASSERT_TRUE(BuildRootAndWalkClip(*walk));
    // Both clip slots get the same walk, so the result does not depend on which of the two is
    // playing. AwakeAfterLoad() follows so that the controller is prepared with these clips.
    walker->GetAnimationClips()[0] = walk.get();
    walker->GetAnimationClips()[1] = walk.get();
    walker->AwakeAfterLoad(0);
    // Both handlers are registered for the same component class. Which one an object takes is
    // decided for each case by the receiver's supportedMessages and by g_Receiver.
    RegisterMessageHandler(NerraTest::RecordingComponent::kClassID, Messages::kOnAnimatorMove,
        &ScriptOnAnimatorMove, 0);
    RegisterMessageHandler(NerraTest::RecordingComponent::kClassID, Messages::kOnAnimatorMoveBuiltin,
        &BuiltinOnAnimatorMove, Messages::kOnAnimatorMoveBuiltin.parameterClassID);
    BuildMessageTables();

    enum Outcome
    {
        kRootCurve,  // the root's own curve: (0.3, 0, 0)
        kMoved,      // the root motion, half a unit forward
        kStays,      // at the origin
        kScript,     // where the script put it
    };
    struct Case
    {
        const char* name;
        bool avatar;
        bool applyRootMotion;
        RootMotionReceiver receiver;
        Outcome outcome;
        int scriptMoves;
        int builtinMessages;
    };
    // Read as a priority list: the script comes first, then the root's own curve when the motion
    // is not applied or there is no avatar, then the built-in receiver, and last the transform.
    // The counts also show that the built-in message is not sent in the first two situations.
    const Case cases[] = {
        {"a script's OnAnimatorMove wins over the applied motion", true, true, kScriptMoves, kScript, 1, 0},
        {"motion not applied: the root curve", true, false, kNoReceiver, kRootCurve, 0, 0},
        {"motion not applied, a physics receiver present", true, false, kBuiltinConsumes, kRootCurve, 0, 0},
        {"no root motion without an avatar: the root curve", false, true, kNoReceiver, kRootCurve, 0, 0},
        {"applied, nobody takes it: the transform moves", true, true, kNoReceiver, kMoved, 0, 0},
        {"applied, a receiver consumes it: the transform stays", true, true, kBuiltinConsumes, kStays, 0, 1},
        {"applied, a receiver leaves it: the transform moves", true, true, kBuiltinListens, kMoved, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Made inactive, so controller, avatar and receiver are all in place before Activate().
        Animator* animator = rig.MakeCharacter("Walker", 0, false);
        animator->SetController(walker.get());
        if (!c.avatar)
            animator->SetAvatar(nullptr);
        animator->SetApplyRootMotion(c.applyRootMotion);
        Nerra::GameObject& gameObject = animator->GetGameObject();
        if (c.receiver != kNoReceiver)
        {
            NerraTest::RecordingComponent* receiver = NerraTest::AddRecorder(gameObject);
            // The script message needs this flag from the component itself; with 0 the recorder
            // can still take the built-in message through its registered handler.
            receiver->supportedMessages = c.receiver == kScriptMoves ? Nerra::kHasAnimatorMove : 0;
            gameObject.RecomputeMessageMask();
        }
        gameObject.Activate();
        ASSERT_TRUE(animator->IsInitialized());
        g_Receiver = c.receiver;
        g_ScriptMoves = g_BuiltinMessages = 0;

        Animator* list[] = {animator};
        // Half a second at one unit a second gives the 0.5 in z that kMoved expects.
        Animator::BatchUpdate(list, 1, 0.5f, true, true, 0.5f);
        g_Receiver = kNoReceiver;
        EXPECT_EQ(g_ScriptMoves, c.scriptMoves);
        EXPECT_EQ(g_BuiltinMessages, c.builtinMessages);
        const Vector3f position = gameObject.GetTransformPtr()->GetPosition();
        const Vector3f expected = c.outcome == kRootCurve ? Vector3f(0.3f, 0.0f, 0.0f)
            : c.outcome == kMoved                         ? Vector3f(0.0f, 0.0f, 0.5f)
            : c.outcome == kScript                        ? Vector3f(5.0f, 0.0f, 0.0f)
                                                          : Vector3f(0.0f, 0.0f, 0.0f);
        EXPECT_NEAR(position.x, expected.x, 1e-4f);
        EXPECT_NEAR(position.y, expected.y, 1e-4f);
        EXPECT_NEAR(position.z, expected.z, 1e-4f);
        // The next evaluation starts where the object is.
        const kintra::xform& avatarX = animator->GetRuntime().m_AvatarMemory->m_AvatarX;
        EXPECT_NEAR(avatarX.t.x, position.x, 1e-5f);
        EXPECT_NEAR(avatarX.t.y, position.y, 1e-5f);
        EXPECT_NEAR(avatarX.t.z, position.z, 1e-5f);
        EXPECT_EQ(avatarX.t.w, 0.0f);
        // The character stays in the rig until the test ends, so it is switched off before the
        // next case adds another one.
        gameObject.Deactivate();
    }
}

namespace
{
    // The physics kit for the length of a test, with its settings.
    struct PhysicsForTest
    {
        // The SDK must exist before the settings are woken, so it is initialised first when
        // absent.
        PhysicsForTest()
        {
            if (GetPhysicsSDK() == nullptr)
                InitializePhysics();
            settings = std::make_unique<NerraTest::ScopedSettingsManager<PhysicsManager, ManagerContext::kPhysicsManager>>();
            (*settings)->Reset();
            (*settings)->AwakeAfterLoad(0);
        }
        ~PhysicsForTest()
        {
            // Reset by hand, because members are destroyed after the destructor's body and the
            // settings would otherwise outlive the physics they belong to.
            settings.reset();
            CleanupPhysics();
        }
        std::unique_ptr<NerraTest::ScopedSettingsManager<PhysicsManager, ManagerContext::kPhysicsManager>> settings;
    };
}

// With a character controller on the walker, the controller takes the root motion with gravity and stops at
// a wall; the Animator leaves the transform to it.
TEST(AnimatorTest, ACharacterControllerTakesTheRootMotionWithGravityAndStopsAtAWall)
{
    NerraTest::EnsureGameObjectModel();
    // Declared before the time settings and the characters, so it is destroyed after them.
    PhysicsForTest physics;
    NerraTest::ScopedSettingsManager<TimeManager, ManagerContext::kTimeManager> time;
    time->SetCaptureFramerate(50);
    time->ResetTime();
    time->Update();
    time->Update();
    // A capture rate of 50 fixes the frame at 1/50 = 0.02 seconds. The gravity values below use
    // this step, not the 0.5 passed to Frame().
    ASSERT_NEAR(time->GetDeltaTime(), 0.02f, 1e-6f);
    Nerra::GameObject* wall = NerraTest::NewGameObject("Wall");
    // The box is one unit deep around z 1.1, so its near face is at 1.1 - 0.5 = 0.6.
    NerraTest::TransformOf(*wall).SetPosition(Vector3f(0, 0, 1.1f));
    NerraTest::TransformOf(*wall).SetLocalScale(Vector3f(4, 4, 1));
    AddComponentUnchecked(*wall, ClassID::BoxCollider, nullptr, nullptr);
    {
        // The inner scope releases the rig, the controller and the clip before the wall and the
        // physics go.
        AnimatorRig rig;
        NerraTest::ObjectPtr<AnimatorController> walker = NerraTest::MakeObject<AnimatorController>();
        ASSERT_TRUE(SampleAnimators::FillWalkController(*walker));
        NerraTest::ObjectPtr<AnimationClip> walk = NerraTest::MakeObject<AnimationClip>();
        ASSERT_TRUE(BuildRootAndWalkClip(*walk));
        walker->GetAnimationClips()[0] = walk.get();
        walker->GetAnimationClips()[1] = walk.get();
        walker->AwakeAfterLoad(0);
        Animator* animator = rig.MakeCharacter("Walker", 0, false);
        animator->SetController(walker.get());
        animator->SetApplyRootMotion(true);
        Nerra::GameObject& gameObject = animator->GetGameObject();
        auto* controller = static_cast<CharacterController*>(
            AddComponentUnchecked(gameObject, ClassID::CharacterController, nullptr, nullptr));
        // Radius and height are set before Activate(), after which the kit's controller is
        // expected to exist.
        controller->SetRadius(0.3f);
        controller->SetHeight(2);
        gameObject.Activate();
        ASSERT_TRUE(animator->IsInitialized());
        ASSERT_NE(controller->GetController(), nullptr);

        Frame(*animator, 0.5f);
        // Half a unit forward without the wall; its face at z 0.6 stops the capsule its radius and skin short.
        const Vector3f position = gameObject.GetTransformPtr()->GetPosition();
        // 0.6 - 0.3 - 0.08 = 0.22, clearly less than the 0.5 of an unhindered walk.
        EXPECT_NEAR(position.z, 0.6f - 0.3f - 0.08f, 0.01f);
        // The root's own curve would give 0.3 here, so 0 shows that it was not used.
        EXPECT_NEAR(position.x, 0, 1e-4f);
        EXPECT_NEAR(controller->GetVerticalSpeed(), -9.81f * 0.02f, 1e-5f) << "one frame of gravity";
        EXPECT_LE(position.y, 0.0f);
        // One step at the new speed: 0.1962 x 0.02 is about 0.0039 down, so y lies between that
        // and 0.
        EXPECT_GE(position.y, -0.02f * 9.81f * 0.02f - 1e-5f);
        const NxExtendedVec3& kit = controller->GetController()->getPosition();
        EXPECT_NEAR(float(kit.z), position.z, 1e-5f) << "the transform is where the controller ended";
    }
    NerraTest::DeleteHierarchy(wall);
    // Turns the fixed frame step off again before the time settings are released.
    time->SetCaptureFramerate(0);
}
