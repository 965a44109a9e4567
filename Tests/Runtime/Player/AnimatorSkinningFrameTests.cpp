#include <gtest/gtest.h>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Animator/AnimatorManager.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/kintra/AvatarRuntime.h"
#include "Runtime/Animation/kintra/ValueArray.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Filters/SkinnedMeshRenderer.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Threads/Jobs/JobScheduler.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/ObjectModelTestSupport.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Tests/Runtime/Filters/SkinnedMeshTestSupport.h"
#include "Tests/Runtime/GfxDevice/ES2ProgramTestSupport.h"
#include "Tests/Runtime/Player/PlayerTestEngine.h"
#include "Tools/SampleAnimators/SampleAnimators.h"
#include "Tools/SampleClips/SampleClips.h"

namespace
{
    double g_Now = 0.0;
    double FakeNow() { return g_Now; }

    // The ES 2 (false) or ES 3 (true) device under the player loop, with the Animator hooks as the Animator
    // class installs them; plain fixtures, as the player's memory manager leaves the parameterised
    // registry's records unreachable at exit.
    class AnimatorSkinningFrameTest : public NerraTest::ES2ProgramTest
    {
    protected:
        void SetUp() override
        {
            PlayerTest::EnsureEngine();
            ES2ProgramTest::SetUp();
            if (HasFatalFailure())
                return;
            hadScheduler = GetJobScheduler() != nullptr;
            g_Now = 0.0;
            TimeManager::SetRealTimeFunction(&FakeNow);
            time = PlayerTest::ReplaceTimeManager();
            saved = GetPlayerLoopHooks();
            AnimatorManager::Destroy();
            AnimatorManager::Create();
            player->gpuSkinning = true;
            shader = NerraTest::MakeObject<Shader>();
            ASSERT_TRUE(shader->SetScriptText(NerraTest::WhiteShader()));
            material = Nerra::Material::CreateMaterial(shader.get(), 0);
        }
        void TearDown() override
        {
            if (root != nullptr)
                DestroyObjectChecked(root);
            DestroyJobScheduler();
            if (hadScheduler)
                CreateJobScheduler();
            PrepareRenderersForRender();
            if (material != nullptr)
                DeleteObject(material);
            shader.reset();
            GetPlayerLoopHooks() = saved;
            SetManagerInContext(ManagerContext::kTimeManager, nullptr);
            if (time != nullptr)
                DeleteObject(time);
            TimeManager::SetRealTimeFunction(nullptr);
            ES2ProgramTest::TearDown();
        }

        // The renderer drawn with the white pass at its world matrix, as the render loop draws it.
        void Draw(SkinnedMeshRenderer& renderer)
        {
            StartPlainFrame();
            const Nerra::ChannelBindings* bindings = material->SetPass(0);
            ASSERT_NE(bindings, nullptr);
            renderer.GetWorldAABB();
            device->SetWorldMatrixAndType(renderer.GetTransformInfo().worldMatrix.GetPtr(),
                                          renderer.GetTransformInfo().transformType);
            renderer.Render(0, *bindings);
        }
        bool Lit(int x, int y) { return NerraTest::NearRGBA(Pixel(x, y), 255, 255, 255, 255); }

        NerraTest::ScopedPlayerSettings player;
        TimeManager* time = nullptr;
        PlayerLoopHooks saved;
        NerraTest::ObjectPtr<Shader> shader;
        Nerra::Material* material = nullptr;
        Nerra::GameObject* root = nullptr;
        bool hadScheduler = false;
    };

    // The bar's pixels on the 16x16 target: the left half never moves; the right end lies at the middle
    // row while straight and two to three rows up once raised by half a unit.
    const int kLeftX = 10, kLeftY = 8;
    const int kEndX = 14, kEndY = 8;
    const int kRaisedX = 14, kRaisedY = 10;
    const int kTipX = 15, kTipY = 11;

    template<bool ES3>
    class AnimatorSkinningFrameCase : public AnimatorSkinningFrameTest
    {
    protected:
        bool UsesES3() const override { return ES3; }
        void Body();
    };
    using AnimatorSkinningFrameOnES2 = AnimatorSkinningFrameCase<false>;
    using AnimatorSkinningFrameOnES3 = AnimatorSkinningFrameCase<true>;
}

TEST_F(AnimatorSkinningFrameOnES2, AFlattenedAnimatorSkinsTheBonelessRendererThroughTheModule) { Body(); }
TEST_F(AnimatorSkinningFrameOnES3, AFlattenedAnimatorSkinsTheBonelessRendererThroughTheModule) { Body(); }

// A renderer without bone transforms under an Animator without hierarchy: the frame's skinning pass takes
// the default pose before the first evaluation, then the evaluated skeleton through the module's job, on
// the main thread alone and with workers.
template<bool ES3>
void AnimatorSkinningFrameCase<ES3>::Body()
{
    auto controller = NerraTest::MakeObject<AnimatorController>();
    auto avatar = NerraTest::MakeObject<Avatar>();
    auto clip = NerraTest::MakeObject<AnimationClip>();
    ASSERT_TRUE(SampleAnimators::FillSampleController(*controller));
    ASSERT_TRUE(SampleAnimators::FillGenericAvatar(*avatar));
    // The arm held at (0, 0.75, 0.2) under "Body": half a unit above its default place.
    SampleClips::ClipCurves curves;
    curves.dense.sampleRate = 1.0f;
    curves.dense.curveCount = 3;
    curves.dense.samples = {0.0f, 0.75f, 0.2f, 0.0f, 0.75f, 0.2f};
    GenericBinding arm;
    arm.path = ComputeCRC32("Body/Arm");
    arm.attribute = 1;
    arm.classID = ClassID::Transform;
    curves.bindings = {arm};
    ASSERT_TRUE(SampleClips::BuildClipBlob(*clip, curves));
    controller->GetAnimationClips()[0] = clip.get();
    controller->AwakeAfterLoad(0);

    // Bone 0 is the root node, bone 1 the arm, bound at the arm's place in the default pose
    // ("Body" at (0, 0.25, 0.1), the arm 0.5 and 0.2 further).
    auto mesh = NerraTest::MakeObject<Mesh>();
    NerraTest::MakeBarMesh(*mesh);
    const uint32_t hashes[2] = {0u, ComputeCRC32("Body/Arm")};
    mesh->GetBoneNameHashes().assign(hashes, hashes + 2);
    Matrix4x4f poses[2];
    poses[0].SetIdentity();
    poses[1].SetTranslate(Vector3f(0.0f, -0.75f, -0.3f));
    mesh->SetBindPoses(poses, 2);

    root = NerraTest::NewGameObject("Character", false);
    Nerra::GameObject* skin = NerraTest::NewGameObject("Skin");
    skin->GetTransformPtr()->SetParent(root->GetTransformPtr());
    SkinnedMeshRenderer* renderer = static_cast<SkinnedMeshRenderer*>(
        AddComponentUnchecked(*skin, ClassID::SkinnedMeshRenderer, nullptr, nullptr));
    renderer->SetMesh(mesh.get());
    renderer->SetQuality(4);
    Animator* animator = static_cast<Animator*>(AddComponentUnchecked(*root, ClassID::Animator, nullptr, nullptr));
    animator->SetAvatar(avatar.get());
    animator->SetController(controller.get());
    animator->SetHasTransformHierarchy(false);
    root->Activate();
    ASSERT_TRUE(animator->IsInitialized());
    animator->GetRuntime().m_AvatarMemory->m_ControllerMemory->m_Values->m_FloatValues[0] = 0.0f;
    renderer->RendererBecameVisible();
    ASSERT_TRUE(renderer->GetBones().empty());
    DestroyJobScheduler();

    // A disabled Animator is not evaluated: the bar in the avatar's default pose.
    animator->SetEnabled(false);
    PlayerLoop();
    EXPECT_EQ(GetIAnimation()->GetSkeletonPose(*animator), nullptr);
    EXPECT_EQ(renderer->GetBoundAnimator(), animator);
    EXPECT_FALSE(renderer->NeedsSkinning());
    Draw(*renderer);
    EXPECT_TRUE(Lit(kLeftX, kLeftY)) << NerraTest::RGBAText(Pixel(kLeftX, kLeftY));
    EXPECT_TRUE(Lit(kEndX, kEndY)) << NerraTest::RGBAText(Pixel(kEndX, kEndY));
    EXPECT_FALSE(Lit(kRaisedX, kRaisedY)) << NerraTest::RGBAText(Pixel(kRaisedX, kRaisedY));

    // Enabled, the frames evaluate: the skeleton pose skins the bar, its right end raised.
    animator->SetEnabled(true);
    for (int workers : {0, 3})
    {
        SCOPED_TRACE(workers);
        if (workers > 0)
            CreateJobScheduler(workers);
        g_Now += 0.05;
        PlayerLoop();
        ASSERT_NE(GetIAnimation()->GetSkeletonPose(*animator), nullptr);
        EXPECT_FALSE(renderer->NeedsSkinning());
        Draw(*renderer);
        EXPECT_TRUE(Lit(kLeftX, kLeftY)) << NerraTest::RGBAText(Pixel(kLeftX, kLeftY));
        EXPECT_FALSE(Lit(kEndX, kEndY)) << NerraTest::RGBAText(Pixel(kEndX, kEndY));
        EXPECT_TRUE(Lit(kRaisedX, kRaisedY)) << NerraTest::RGBAText(Pixel(kRaisedX, kRaisedY));
        EXPECT_TRUE(Lit(kTipX, kTipY)) << NerraTest::RGBAText(Pixel(kTipX, kTipY));
    }
    DestroyObjectChecked(root);
    root = nullptr;
}
