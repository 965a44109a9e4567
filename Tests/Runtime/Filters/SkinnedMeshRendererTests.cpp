/*
 * Runs the skinned mesh renderer on a six-vertex bar with two bones, on an ES 2 and an ES 3
 * device, and judges most results by a few pixels of a 16x16 target. A typical test builds a bar,
 * turns bone 1, marks the renderer visible, runs UpdateAllSkinnedMeshes and draws; the visibility
 * call has to come before the pass, since it puts the renderer on the pass's list. Two small
 * module classes answer for animation and physics and record what they receive. Further tests
 * cover bounds, baking, stored form, damaged files and blend shape weights with their animation
 * binding.
 */
#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Filters/SkinnedMeshRenderer.h"
#include "Runtime/Animation/BlendshapePropertyBinding.h"
#include "Runtime/GfxDevice/GPUSkinningInfo.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/CullingScene.h"
#include "Runtime/Serialize/SerializationRenames.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Threads/Jobs/JobScheduler.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/GLESCallRecorder.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/SerializedFileTestSupport.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Tests/Runtime/GfxDevice/ES2ProgramTestSupport.h"
#include "Tests/Runtime/Filters/SkinnedMeshTestSupport.h"
#include "Tests/Runtime/Meshes/MeshTestSupport.h"
#include "Tests/Common/StubPhysics.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

using namespace Nerra;
using NerraTest::kBar;
using NerraTest::kBarTriangles;
using NerraTest::MakeBarMesh;
using NerraTest::QuarterTurn;
using NerraTest::WhiteShader;

namespace
{
    // The pixels the bar covers, straight and bent, on the 16x16 target.
    const int kEndX = 14, kEndY = 8;        // the straight bar's right end
    // Pixel p has its centre at (p + 0.5) / 8 - 1, so (14, 8) is (0.8125, 0.0625), (12, 10) is
    // (0.5625, 0.3125) and (10, 8) is (0.3125, 0.0625). The first lies in the straight right half,
    // the second in the end raised to y 0.5; neither pose covers both, so two pixels tell the
    // poses apart.
    const int kRaisedX = 12, kRaisedY = 10; // the bent end, above the middle
    const int kLeftX = 10, kLeftY = 8;      // the left half, which never moves

    // The animation module as the renderer uses it: a skeleton of node world matrices; hashes name nodes.
    class TestAnimation : public IAnimation
    {
    public:
        SkeletonPose* GetSkeletonPose(Animator&) override { return pose; }
        // Copies the node matrices as they are, whereas RunJob also applies the bind pose and the
        // job's space. A false return can leave the first entries of out already written.
        bool CalculateSkinMatrices(Animator&, const int16_t* indices, int count, Matrix4x4f* out) override
        {
            ++calculations;
            for (int i = 0; i < count; ++i)
            {
                // The index is signed, so a negative value is ruled out before the cast to size_t
                // would turn it into a huge one.
                if (indices[i] < 0 || size_t(indices[i]) >= nodes.size())
                    return false;
                out[i] = nodes[size_t(indices[i])];
            }
            return true;
        }
        // The job is handed out as a plain function pointer that receives nothing but its data,
        // which is why RunJob is static and finds the nodes through s_Current.
        SkinMatricesJobFunction GetCalculateSkinMatricesJob() override { return &RunJob; }
        bool BonePathHashesToSkeletonIndices(Animator&, const uint32_t* hashes, int count, int16_t* out) override
        {
            for (int i = 0; i < count; ++i)
            {
                // A hash serves directly as a node number: with three nodes, hash 2 becomes index
                // 2 and hash 3 makes the whole binding fail. The accepted indices later address
                // nodes in RunJob, which does no range check of its own.
                if (hashes[i] >= nodes.size())
                    return false;
                out[i] = int16_t(hashes[i]);
            }
            return true;
        }
        static intptr_t RunJob(void* data)
        {
            SkinMatricesJob& job = *static_cast<SkinMatricesJob*>(data);
            // A test has to set s_Current before the first pass with a pose and keep that module
            // alive until the jobs are done.
            const TestAnimation& self = *s_Current;
            // Read from right to left: the bind pose takes a vertex into the bone's space, the
            // node places it in the skeleton's world, and job.space carries it on to the space the
            // job asks for.
            for (int i = 0; i < job.boneCount; ++i)
                job.output[i] = job.space * self.nodes[size_t(job.skeletonIndices[i])] * job.bindPoses[i];
            ++self.jobs;
            return 0;
        }

        std::vector<Matrix4x4f> nodes;
        // Null makes the renderer ask for its matrices at once through CalculateSkinMatrices; a
        // non-null pose selects the matrices job.
        SkeletonPose* pose = nullptr;
        int calculations = 0;
        // Atomic because the jobs run on worker threads, and mutable because RunJob reaches the
        // module through a const reference.
        mutable std::atomic<int> jobs{0};
        static inline TestAnimation* s_Current = nullptr;
    };

    // The physics module as the cloth hand-off uses it: records what each skinned-cloth update receives.
    class ClothPhysics : public NerraTest::StubPhysics
    {
    public:
        void UpdateSkinnedCloth(SkinnedCloth& cloth, void* vertices, void* normals, void* tangents, int stride) override
        {
            updates.push_back({&cloth, vertices, normals, tangents, stride});
            // The positions as the cloth sees them.
            const float* first = static_cast<const float*>(vertices);
            // Takes 18 floats in a row, which are the six positions only if the stride is 12
            // bytes; vertex 4 then starts at handed[12]. The values are copied because the pointer
            // leads into the renderer's own buffer.
            handed.assign(first, first + 3 * 6);
        }
        struct Update
        {
            SkinnedCloth* cloth;
            void* vertices;
            void* normals;
            void* tangents;
            int stride;
        };
        std::vector<Update> updates;
        std::vector<float> handed;
    };

    // Prepares the device, job scheduler, shader and material for each test and releases them in
    // TearDown. Meshes and the shader are owned through ObjectPtr, while the material and the root
    // objects are raw pointers that TearDown deletes itself.
    class SkinnedMeshRendererTest : public NerraTest::ES2ProgramTest, public ::testing::WithParamInterface<bool>
    {
    protected:
        bool UsesES3() const override { return GetParam(); }
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            // The engine's animation module is set aside while the tests install their own.
            savedAnimation = GetIAnimation();
            SetIAnimation(nullptr);
            ES2ProgramTest::SetUp();
            // A fatal failure in the base SetUp returns from that function alone, so it is looked
            // for here before anything that needs the device is made. TearDown still runs
            // afterwards, hence its null test on the material.
            if (HasFatalFailure())
                return;
            CreateJobScheduler();
            // With the setting allowed, the device decides whether skinning goes to the GPU; a
            // test that wants the CPU path on ES 3 clears this flag or the device capability.
            player->gpuSkinning = true;
            Material::InitializeClass();
            shader = NerraTest::MakeObject<Shader>();
            ASSERT_TRUE(shader->SetScriptText(WhiteShader()));
            material = Material::CreateMaterial(shader.get(), 0);
            UpdateRenderersInUpdateList();
        }
        void TearDown() override
        {
            // Clean-up goes from user to used: the objects with their renderers, then the meshes,
            // the material, the shader it was created from, and the job scheduler. The base
            // TearDown comes last, mirroring SetUp.
            for (Nerra::GameObject* gameObject : made)
                DestroyObjectChecked(gameObject);
            made.clear();
            UpdateRenderersInUpdateList();
            meshes.clear();
            if (material != nullptr)
                DeleteObject(material);
            shader.reset();
            DestroyJobScheduler();
            SetIAnimation(savedAnimation);
            ES2ProgramTest::TearDown();
        }
        // rightBone is the bone index given to the right end. The mesh has two bind poses, so
        // anything but 0 or 1 makes weights that point outside them. The returned reference stays
        // good when more meshes are added, because the vector moves the owning pointers and not
        // the meshes.
        Mesh& NewBarMesh(int rightBone = 1)
        {
            meshes.push_back(NerraTest::MakeMesh());
            MakeBarMesh(*meshes.back(), rightBone);
            return *meshes.back();
        }
        Nerra::GameObject& NewObject(const char* name, Transform* parent = nullptr)
        {
            Nerra::GameObject* gameObject = NerraTest::NewGameObject(name);
            // Only a root goes on the list of objects to destroy. A child hangs under its parent
            // and is left out, so clean-up addresses each hierarchy once, through its root.
            if (parent != nullptr)
                gameObject->GetTransformPtr()->SetParent(parent);
            else
                made.push_back(gameObject);
            return *gameObject;
        }
        // A renderer on a root at the origin, with two bone transforms under it (bone 1 at x 0.5).
        struct Bar
        {
            SkinnedMeshRenderer* renderer;
            Transform* bones[2];
        };
        // The order of the bone array matters, because entry i belongs to bind pose i and to bone
        // index i in the vertices. Bone 1 rests at x 0.5, so turning it swings the right end about
        // (0.5, 0) and leaves the left half in place. The pointers in the result are good until
        // the root is destroyed.
        Bar NewBar(Mesh& mesh)
        {
            Nerra::GameObject& root = NewObject("bar");
            Bar bar;
            bar.bones[0] = NewObject("bone 0", root.GetTransformPtr()).GetTransformPtr();
            bar.bones[1] = NewObject("bone 1", root.GetTransformPtr()).GetTransformPtr();
            bar.bones[1]->SetLocalPosition(Vector3f(0.5f, 0, 0));
            bar.renderer = static_cast<SkinnedMeshRenderer*>(
                AddComponentUnchecked(root, ClassID::SkinnedMeshRenderer, nullptr, nullptr));
            dynamic_array<PPtr<Transform>> bones(kMemTempAlloc);
            bones.push_back(PPtr<Transform>(bar.bones[0]));
            bones.push_back(PPtr<Transform>(bar.bones[1]));
            bar.renderer->SetBones(bones);
            bar.renderer->SetMesh(&mesh);
            bar.renderer->SetQuality(4);
            return bar;
        }
        // What the render loop does for a renderer: the material's pass, the world matrix, Render.
        void Draw(SkinnedMeshRenderer& renderer)
        {
            // The assertion below ends this function and not the calling test, so after a missing
            // pass the caller goes on with its own pixel checks.
            const ChannelBindings* bindings = material->SetPass(0);
            ASSERT_NE(bindings, nullptr);
            renderer.GetWorldAABB();
            device->SetWorldMatrixAndType(renderer.GetTransformInfo().worldMatrix.GetPtr(),
                                          renderer.GetTransformInfo().transformType);
            renderer.Render(0, *bindings);
        }
        bool Lit(int x, int y) { return NerraTest::NearRGBA(Pixel(x, y), 255, 255, 255, 255); }
        // Straight: the right end lit, nothing above the middle; bent: the other way round.
        void ExpectBar(bool bent)
        {
            // The left pixel is expected in both poses, so a draw that produces nothing passes
            // neither as straight nor as bent.
            EXPECT_TRUE(Lit(kLeftX, kLeftY)) << NerraTest::RGBAText(Pixel(kLeftX, kLeftY));
            EXPECT_EQ(Lit(kEndX, kEndY), !bent) << NerraTest::RGBAText(Pixel(kEndX, kEndY));
            EXPECT_EQ(Lit(kRaisedX, kRaisedY), bent) << NerraTest::RGBAText(Pixel(kRaisedX, kRaisedY));
        }

        NerraTest::ScopedPlayerSettings player;
        NerraTest::ObjectPtr<Shader> shader;
        IAnimation* savedAnimation = nullptr;
        Material* material = nullptr;
        std::vector<NerraTest::ObjectPtr<Mesh>> meshes;
        std::vector<Nerra::GameObject*> made;
    };
}

// Bool() yields false and true, so each test runs twice. UsesES3 picks the device from the
// parameter, and the tests read the same parameter to choose between GPU and CPU expectations.
INSTANTIATE_TEST_SUITE_P(Devices, SkinnedMeshRendererTest, ::testing::Bool(), NerraTest::DeviceName);

// Registered at class initialisation for readers of older field names (a persistent manager's clean-up
// forgets them, so the class is initialised again here).
TEST_P(SkinnedMeshRendererTest, OlderFieldNamesAreAccepted)
{
    SkinnedMeshRenderer::InitializeClass();
    const SerializationRenames& renames = GetSerializationRenames();
    // The table is keyed by class and present field name and holds the set of older names, so data
    // stored under m_LodMesh is accepted for m_Mesh.
    const auto mesh = renames.fieldNames.find({"SkinnedMeshRenderer", "m_Mesh"});
    ASSERT_NE(mesh, renames.fieldNames.end());
    EXPECT_EQ(mesh->second.count("m_LodMesh"), 1u);
    const auto animation = renames.fieldNames.find({"SkinnedMeshRenderer", "m_DisableAnimationWhenOffscreen"});
    ASSERT_NE(animation, renames.fieldNames.end());
    EXPECT_EQ(animation->second.count("m_Animation"), 1u);
}

TEST_P(SkinnedMeshRendererTest, ALoadedTwoBoneBarSkinsInTheFramePassAndDrawsBent)
{
    // The bar, its bones as transforms and the renderer written to a file and loaded as a level is.
    NerraTest::PersistentManagerFixture files;
    const std::string path = files.folder.Join("bar level");
    Mesh* stored = files.MakeStored<Mesh>(path, 1);
    MakeBarMesh(*stored);
    // The local ids given to these helpers, 2 to 8, and the mesh's 1 must agree with the id list
    // passed to WriteFile.
    auto makeObject = [&](const char* name, int local) {
        Nerra::GameObject* gameObject = files.MakeStored<Nerra::GameObject>(path, local);
        gameObject->Reset();
        gameObject->SetName(name);
        gameObject->Activate();
        return gameObject;
    };
    auto makeTransform = [&](Nerra::GameObject& owner, int local) {
        Transform* transform = files.MakeStored<Transform>(path, local);
        transform->Reset();
        owner.AttachComponentSilently(*transform);
        return transform;
    };
    Nerra::GameObject* root = makeObject("bar", 2);
    Transform* rootTransform = makeTransform(*root, 3);
    Nerra::GameObject* bone0 = makeObject("bone 0", 4);
    Transform* bone0Transform = makeTransform(*bone0, 5);
    Nerra::GameObject* bone1 = makeObject("bone 1", 6);
    Transform* bone1Transform = makeTransform(*bone1, 7);
    bone1Transform->SetLocalPosition(Vector3f(0.5f, 0, 0));
    for (Transform* child : {bone0Transform, bone1Transform})
    {
        // The hierarchy is linked by hand in both directions, the child's parent and the parent's
        // list of children. With just one of them stored, the loaded tree would contradict itself.
        child->GetParentPtrInternal() = rootTransform;
        rootTransform->GetChildrenInternal().push_back(LazyPPtr<Transform>(child));
    }
    SkinnedMeshRenderer* written = files.MakeStored<SkinnedMeshRenderer>(path, 8);
    written->Reset();
    written->SetMaterialCount(1);
    root->AttachComponentSilently(*written);
    dynamic_array<PPtr<Transform>> bones(kMemTempAlloc);
    bones.push_back(PPtr<Transform>(bone0Transform));
    bones.push_back(PPtr<Transform>(bone1Transform));
    written->SetBones(bones);
    written->SetQuality(2);
    files.WriteFile(path, {{1, stored}, {2, root}, {3, rootTransform}, {4, bone0}, {5, bone0Transform}, {6, bone1},
                           {7, bone1Transform}, {8, written}});
    // The originals are let go once they are written, so the objects resolved below are those the
    // loader made from the file.
    NerraTest::PersistentManagerFixture::Forget(
        {written, bone1Transform, bone1, bone0Transform, bone0, rootTransform, root, stored});
    // The mesh reference is written by id: set it on the stored renderer's bytes through the loaded one.
    const std::vector<int> ids = files.LoadFileAndAwake(path, 8);
    // The returned ids follow the file ids from 1 upwards: ids[7] is the renderer stored as 8 and
    // ids[0] the mesh stored as 1.
    SkinnedMeshRenderer* renderer = ResolveReference<SkinnedMeshRenderer>(ids[7]);
    ASSERT_NE(renderer, nullptr);
    ASSERT_EQ(renderer->GetBones().size(), 2u);
    Transform* loadedBone1 = renderer->GetBones()[1];
    ASSERT_NE(loadedBone1, nullptr);
    Mesh* mesh = ResolveReference<Mesh>(ids[0]);
    ASSERT_NE(mesh, nullptr);
    renderer->SetMesh(mesh);
    EXPECT_EQ(renderer->GetQuality(), 2);

    // Culling sees it: it joins the frame pass, which skins it.
    PrepareRenderersForRender();
    // Preparing the renderers puts nothing on the skinning list; it takes the visibility call that
    // follows.
    EXPECT_FALSE(renderer->IsInSkinnedList());
    renderer->RendererBecameVisible();
    EXPECT_TRUE(renderer->IsInSkinnedList());
    EXPECT_TRUE(renderer->NeedsSkinning());
    // The counters are cleared so that the 6 vertices expected on the GPU path are the bar's own,
    // counted by this pass.
    device->GetFrameStats().ResetFrame();
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, nullptr);
    EXPECT_FALSE(renderer->NeedsSkinning());
    ASSERT_NE(renderer->GetSkinBuffer(), nullptr);
    const bool gpu = GetParam();
    EXPECT_EQ(renderer->GetGPUSkinningInfo() != nullptr, gpu);
    // The GPU path counts its mesh in the frame statistics; the CPU path fills a dynamic stream.
    EXPECT_EQ(device->GetFrameStats().GetDrawStats().verts, gpu ? 6 : 0);
    EXPECT_EQ(renderer->GetSkinBuffer()->GetVertexStreamMode(0), gpu ? 0 : 2);
    StartPlainFrame();
    Draw(*renderer);
    ExpectBar(false);

    // Turning a bone shows in the next frame.
    loadedBone1->SetLocalRotation(QuarterTurn());
    PrepareRenderersForRender();
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, nullptr);
    StartPlainFrame();
    Draw(*renderer);
    ExpectBar(true);
}

// Transform feedback is expected only on ES 3 with the setting on and a GPU record present, and
// then once for the one renderer. The bent pixels are expected in every case, so any difference
// between the two paths shows up as a failed case.
TEST_P(SkinnedMeshRendererTest, TheGPUPathIsOneTransformFeedbackBatchAndTheCPUPathsDrawTheSamePixels)
{
    struct Case
    {
        const char* name;
        bool playerFlag;
        bool dropRecord;
        bool gpu;   // on the ES 3 device
    } cases[] = {
        {"GPU skinning allowed", true, false, true},
        {"the player settings' flag clear", false, false, false},
        {"no GPU record", true, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        player->gpuSkinning = c.playerFlag;
        // A device without the capability makes no record.
        GraphicsCaps& caps = GetGraphicsCaps();
        // The capability counts while NewBar runs, because the record is made there. It is put
        // back before the pass, which therefore meets an unchanged device and a renderer without a
        // record. The saved value is restored rather than true, as the ES 2 device may not have
        // the capability at all.
        const bool capability = caps.hasTransformFeedbackSkinning;
        if (c.dropRecord)
            caps.hasTransformFeedbackSkinning = false;
        Bar bar = NewBar(NewBarMesh());
        caps.hasTransformFeedbackSkinning = capability;
        bar.bones[1]->SetLocalRotation(QuarterTurn());
        if (c.dropRecord)
        {
            EXPECT_EQ(bar.renderer->GetGPUSkinningInfo(), nullptr);
        }
        bar.renderer->RendererBecameVisible();
        const bool gpu = GetParam() && c.gpu;
        {
            // The recorder goes out of scope before the draw, so the count covers the calls of the
            // pass alone.
            NerraTest::GLESCallRecorder recorder;
            SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, nullptr);
            EXPECT_EQ(recorder.CallsTo("glBeginTransformFeedback").size(), gpu ? 1u : 0u);
        }
        EXPECT_EQ(bar.renderer->GetSkinBuffer()->GetVertexStreamMode(0), gpu ? 0 : 2);
        StartPlainFrame();
        Draw(*bar.renderer);
        ExpectBar(true);
        // Each case destroys its bar. Otherwise the renderer of the first case would stay on the
        // list and add its transform feedback batch to the cases that expect none.
        for (Nerra::GameObject* gameObject : made)
            DestroyObjectChecked(gameObject);
        made.clear();
    }
}

TEST_P(SkinnedMeshRendererTest, OnlyVisibleRenderersJoinThePassAndALateOneSkinsAtItsFirstDraw)
{
    Bar bar = NewBar(NewBarMesh());
    bar.bones[1]->SetLocalRotation(QuarterTurn());
    PrepareRenderersForRender();
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, nullptr);
    EXPECT_FALSE(bar.renderer->IsInSkinnedList());
    EXPECT_EQ(bar.renderer->GetSkinBuffer(), nullptr) << "an invisible renderer gets no job";

    // Seen after the frame's pass: the draw skins it.
    bar.renderer->RendererBecameVisible();
    StartPlainFrame();
    // The renderer joined after the pass had run, so Render finds skinning still due and does it
    // on the spot. NeedsSkinning being false afterwards shows that the draw has settled it.
    Draw(*bar.renderer);
    ExpectBar(true);
    EXPECT_FALSE(bar.renderer->NeedsSkinning());

    // Out of sight, or disabled, it leaves the pass again.
    bar.renderer->RendererBecameInvisible();
    EXPECT_FALSE(bar.renderer->IsInSkinnedList());
    bar.renderer->RendererBecameVisible();
    bar.renderer->SetEnabled(false);
    // Disabling is checked after the pending renderer updates have been handled, while becoming
    // invisible, above, has to take the renderer off the list at once.
    PrepareRenderersForRender();
    EXPECT_FALSE(bar.renderer->IsInSkinnedList());
    EXPECT_EQ(SkinnedMeshRenderer::GetSkinnedListCount(), 0);
}

TEST_P(SkinnedMeshRendererTest, TwoRenderersOnOneMeshHaveTheirOwnJobsBuffersAndRecords)
{
    Mesh& mesh = NewBarMesh();
    Bar bent = NewBar(mesh);
    Bar straight = NewBar(mesh);
    bent.bones[1]->SetLocalRotation(QuarterTurn());
    bent.renderer->RendererBecameVisible();
    straight.renderer->RendererBecameVisible();
    EXPECT_EQ(SkinnedMeshRenderer::GetSkinnedListCount(), 2);
    // Both are skinned before either is drawn. With a shared buffer the second result would
    // overwrite the first, and one of the two pixel checks below would fail.
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, nullptr);
    ASSERT_NE(bent.renderer->GetSkinBuffer(), nullptr);
    EXPECT_NE(bent.renderer->GetSkinBuffer(), straight.renderer->GetSkinBuffer());
    if (GetParam())
    {
        ASSERT_NE(bent.renderer->GetGPUSkinningInfo(), nullptr);
        EXPECT_NE(bent.renderer->GetGPUSkinningInfo(), straight.renderer->GetGPUSkinningInfo());
    }
    StartPlainFrame();
    Draw(*bent.renderer);
    ExpectBar(true);
    // A new frame is needed between the drawings: the bent bar lit the raised pixel, which the
    // straight bar's check wants dark.
    StartPlainFrame();
    Draw(*straight.renderer);
    ExpectBar(false);
}

TEST_P(SkinnedMeshRendererTest, BakeMeshGivesTheSkinnedPositionsAndBoundsWithoutWeights)
{
    Bar bar = NewBar(NewBarMesh());
    bar.bones[1]->SetLocalRotation(QuarterTurn());
    // The turned bone is made the root bone on purpose. Vertices 0 to 3 are still expected at kBar
    // and the end where the draw tests see it, so the baked positions have to be relative to the
    // renderer's object and not to its root bone.
    bar.renderer->SetRootBone(PPtr<Transform>(bar.bones[1]));
    NerraTest::ObjectPtr<Mesh> baked = NerraTest::MakeMesh();
    bar.renderer->BakeMesh(*baked);
    EXPECT_EQ(bar.renderer->GetRootBone().GetInstanceID(), bar.bones[1]->GetInstanceID()) << "restored";
    EXPECT_TRUE(baked->GetSkin().empty());
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    baked->GetVertices(positions);
    ASSERT_EQ(positions.size(), 6u);
    // The right end turned about (0.5, 0): (1, -0.125) to (0.625, 0.5) and (1, 0.125) to (0.375, 0.5).
    const Vector3f expected[6] = {kBar[0], kBar[1], kBar[2], kBar[3], {0.625f, 0.5f, 0}, {0.375f, 0.5f, 0}};
    for (int v = 0; v < 6; ++v)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(positions[size_t(v)][k], expected[v][k], 1e-5f) << v << " " << k;
    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    ASSERT_TRUE(baked->GetTriangles(triangles));
    EXPECT_EQ(triangles.size(), 12u);
    // Bone boxes: bone 0 holds x 0..0.5, bone 1 the turned end (x 0.375..0.625, y 0.125..0.5).
    const AABB& bounds = baked->GetLocalAABB();
    // The lower y comes from the straight half, the upper x and y from the turned end. A box kept
    // from the rest pose would reach x 1 and stop at y 0.125.
    EXPECT_NEAR(bounds.GetMin().x, 0.0f, 1e-5f);
    EXPECT_NEAR(bounds.GetMax().x, 0.625f, 1e-5f);
    EXPECT_NEAR(bounds.GetMin().y, -0.125f, 1e-5f);
    EXPECT_NEAR(bounds.GetMax().y, 0.5f, 1e-5f);
}

TEST_P(SkinnedMeshRendererTest, BoneIndicesOutsideTheBindPosesAreRefused)
{
    // Bones 0 and 1 are valid here, so 2 is the first index past the end and 7 lies further out,
    // while -1 and -300 try the other side of the range.
    for (int rightBone : {2, 7, -1, -300})
    {
        SCOPED_TRACE(rightBone);
        Bar bar = NewBar(NewBarMesh(rightBone));
        bar.renderer->RendererBecameVisible();
        NerraTest::LogCapture log;
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, nullptr);
        EXPECT_TRUE(log.HasError("Bone influences do not match bones.")) << log.ConsoleText();
        StartPlainFrame();
        Draw(*bar.renderer);
        EXPECT_FALSE(Lit(kLeftX, kLeftY)) << "not drawn with new vertices";
        // No exact bounds from such bones.
        MinMaxAABB box;
        Matrix4x4f matrices[2] = {Matrix4x4f::Identity(), Matrix4x4f::Identity()};
        // The sign decides the result of the bounds: indices 2 and 7 make ComputeBoneBounds return
        // false, -1 and -300 let it return true.
        EXPECT_EQ(bar.renderer->ComputeBoneBounds(matrices, 2, box), rightBone < 0);
        // The refused renderer has to be off the list before the next index is tried, or its error
        // could satisfy the next case's log check.
        for (Nerra::GameObject* gameObject : made)
            DestroyObjectChecked(gameObject);
        made.clear();
    }
}

// The CPU deformation reads and writes 32-bit floats: a mesh stored with half normals (stream compression)
// is refused rather than read as floats and written past its stride.
TEST_P(SkinnedMeshRendererTest, HalfPrecisionChannelsAreNotSkinnedOnTheCPU)
{
    Mesh& mesh = NewBarMesh();
    const Vector3f normals[6] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    // The normals have to be in the mesh before ResizeVertices, because GetAvailableChannels
    // passes on the channels that are present at that moment.
    mesh.SetNormals(normals, 6);
    mesh.ResizeVertices(6, mesh.GetAvailableChannels(), kStreamsSkinned, kChannelsHalf);
    const ChannelInfo& normal = mesh.GetVertexData().GetChannel(kVertexChannelNormal);
    ASSERT_EQ(normal.format, kVertexChannelFormatFloat16);
    // The float position takes 12 bytes and the half normal 8, which makes 20. A normal written as
    // three floats at offset 12 would end at 24, inside the next vertex. The two assertions make
    // sure that the mesh really has this layout before the refusal is tested.
    ASSERT_EQ(mesh.GetVertexData().GetStream(0).stride, 12 + 8);
    Bar bar = NewBar(mesh);
    NerraTest::ObjectPtr<Mesh> baked = NerraTest::MakeMesh();
    NerraTest::LogCapture log;
    bar.renderer->BakeMesh(*baked);
    EXPECT_TRUE(log.HasError("Skinned mesh positions, normals and tangents must be 32-bit floats in the first stream "
                             "to be skinned on the CPU; the mesh is not skinned."))
        << log.ConsoleText();
    EXPECT_EQ(baked->GetVertexCount(), 0u) << "nothing baked";
}

// The bar has vertices and triangles but neither weights nor shape channels. The renderer is not
// put on the pass's list, so the draw is the first to find that there is nothing to skin with.
TEST_P(SkinnedMeshRendererTest, MeshesWithoutSkinOrBlendShapesAreReportedAtTheDraw)
{
    meshes.push_back(NerraTest::MakeMesh());
    Mesh& plain = *meshes.back();
    plain.SetVertices(kBar, 6);
    plain.SetIndices(kBarTriangles, 12, 0, kMeshTopologyTriangles, Mesh::kIndices16Bit);
    Bar bar = NewBar(plain);
    NerraTest::LogCapture log;
    StartPlainFrame();
    Draw(*bar.renderer);
    EXPECT_TRUE(log.HasError("SkinnedMeshRenderer requires a mesh with skinning or blendshape information."));
    EXPECT_FALSE(Lit(kLeftX, kLeftY));
}

TEST_P(SkinnedMeshRendererTest, QualityBitsAndTheTransformTypeFollowTheRoot)
{
    struct Case
    {
        int quality;
        bool nonUniformBit;
    } cases[] = {{1, false}, {2, true}, {4, true}};
    Bar bar = NewBar(NewBarMesh());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.quality);
        // The root has no scale in any of the cases, so the bit follows the quality alone: clear
        // at 1, set at 2 and 4.
        bar.renderer->SetQuality(c.quality);
        bar.renderer->UpdateTransformInfo();
        EXPECT_EQ((bar.renderer->GetTransformInfo().transformType & NonUniformScale) != 0, c.nonUniformBit);
    }

    // A root bone moves the bounds with it every frame, even when not updating off-screen.
    bar.renderer->SetRootBone(PPtr<Transform>(bar.bones[1]));
    // The first prepare handles the new root bone. Finding the renderer on the update list
    // afterwards shows that it queues itself again, which lets the second prepare notice the moved
    // bone.
    PrepareRenderersForRender();
    EXPECT_TRUE(bar.renderer->IsInUpdateList()) << "back on the update list for the next frame";
    // The stored box has its centre at x 0.5, and the bone's new x of 3 makes that 3.5. The move
    // is a pure translation, so the extent stays 0.5.
    bar.bones[1]->SetLocalPosition(Vector3f(3, 0, 0));
    PrepareRenderersForRender();
    const AABB& world = bar.renderer->GetWorldAABB();
    // The stored box (x 0..1, made before the root bone was set, which changes nothing else) rides on the bone.
    EXPECT_NEAR(world.m_Center.x, 3.5f, 1e-4f);
    EXPECT_NEAR(world.m_Extent.x, 0.5f, 1e-4f);

    // Updating off-screen: exact bounds from the bones each frame.
    bar.renderer->SetRootBone(PPtr<Transform>());
    bar.renderer->SetUpdateWhenOffscreen(true);
    // Bone 1 goes back to x 0.5 before it is turned. Left at 3, it would put the end 2.5 further
    // right than the 0.625 expected below.
    bar.bones[1]->SetLocalPosition(Vector3f(0.5f, 0, 0));
    bar.bones[1]->SetLocalRotation(QuarterTurn());
    const AABB local = bar.renderer->GetLocalBounds();
    EXPECT_NEAR(local.GetMax().y, 0.5f, 1e-5f);
    EXPECT_NEAR(local.GetMax().x, 0.625f, 1e-5f);
}

TEST_P(SkinnedMeshRendererTest, ABlendShapeOnlyMeshUnderAScaledRootDrawsWithTheFullMatrixAndMeshBounds)
{
    meshes.push_back(NerraTest::MakeMesh());
    Mesh& shaped = *meshes.back();
    shaped.SetVertices(kBar, 6);
    shaped.SetIndices(kBarTriangles, 12, 0, kMeshTopologyTriangles, Mesh::kIndices16Bit);
    // Four channels without any deltas are enough for the mesh to count as one with blend shapes.
    // The bounds are computed before NewBar hands the mesh over, since the renderer's stored box
    // is compared with them later.
    shaped.GetShapes().channels.resize_initialized(4);
    shaped.RecalculateBounds();
    Bar bar = NewBar(shaped);
    Transform& root = *bar.renderer->GetGameObject().GetTransformPtr();
    root.SetLocalScale(Vector3f(2, 1, 1));
    bar.renderer->UpdateTransformInfo();
    const TransformInfo& info = bar.renderer->GetTransformInfo();
    // The first matrix element carries the root's x scale of 2, and the right side of the world
    // box goes from 1 to 2 with it. The left test pixel stays covered, as the stretched bar runs
    // from x 0 to 2.
    EXPECT_FLOAT_EQ(info.worldMatrix.m_Data[0], 2.0f);
    EXPECT_NE(info.transformType & NonUniformScale, 0);
    EXPECT_NEAR(bar.renderer->GetStoredAABB().m_Center.x, shaped.GetLocalAABB().m_Center.x, 1e-6f);
    EXPECT_NEAR(info.worldAABB.GetMax().x, 2.0f, 1e-5f);

    // No weights: an unchanged copy of the vertices on the CPU path, drawn at the root's matrix.
    bar.renderer->RendererBecameVisible();
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, nullptr);
    ASSERT_NE(bar.renderer->GetSkinBuffer(), nullptr);
    EXPECT_EQ(bar.renderer->GetSkinBuffer()->GetVertexStreamMode(0), 2);
    StartPlainFrame();
    Draw(*bar.renderer);
    EXPECT_TRUE(Lit(kLeftX, kLeftY));
}

TEST_P(SkinnedMeshRendererTest, BlendShapeWeightsGrowToTheChannelCountAndReportBadIndices)
{
    meshes.push_back(NerraTest::MakeMesh());
    Mesh& shaped = *meshes.back();
    MakeBarMesh(shaped);
    shaped.GetShapes().channels.resize_initialized(4);
    Bar bar = NewBar(shaped);
    SkinnedMeshRenderer& r = *bar.renderer;
    r.RefreshCachedMesh();
    ASSERT_EQ(r.GetBlendShapeCount(), 4u);
    dynamic_array<float> none(kMemTempAlloc);
    struct Case
    {
        int index;
        float value;
        std::vector<float> after;
        const char* error;   // null: none
    } cases[] = {
        {2, 50.0f, {0, 0, 50, 0}, nullptr},
        {0, -3.0f, {-3, 0, 50, 0}, nullptr},
        {4, 1.0f, {-3, 0, 50, 0}, "Array index (4) is out of bounds (size=4)"},
        {-1, 1.0f, {-3, 0, 50, 0}, "Array index (-1) is out of bounds (size=4)"},
    };
    // The cases share one renderer, so each expected array carries the earlier writes. After the
    // first one the array has an entry for each of the four channels, 0 where nothing was set. A
    // weight of -3 is stored without clamping, and the refused indices 4 and -1 change nothing.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        NerraTest::LogCapture log;
        r.SetBlendShapeWeight(c.index, c.value);
        EXPECT_EQ(std::vector<float>(r.GetBlendShapeWeights().begin(), r.GetBlendShapeWeights().end()), c.after);
        if (c.error)
            EXPECT_TRUE(log.HasError(c.error)) << log.ConsoleText();
        else
            EXPECT_EQ(log.Count(LogType_Error), 0u);
    }
    EXPECT_EQ(r.GetBlendShapeWeight(2), 50.0f);
    // Reading is more lenient than writing: an index past the end gives 0.
    EXPECT_EQ(r.GetBlendShapeWeight(9), 0.0f);

    // A fresh renderer on a mesh of 4 channels: an index beyond the empty array's size reports that size.
    Bar other = NewBar(NewBarMesh());
    NerraTest::LogCapture log;
    // The mesh of this bar has no shape channels, so the array has nothing to grow to and index 0
    // is already out of range.
    other.renderer->SetBlendShapeWeight(0, 1.0f);
    EXPECT_TRUE(log.HasError("Array index (0) is out of bounds (size=0)")) << log.ConsoleText();
    EXPECT_EQ(other.renderer->GetBlendShapeWeight(0), 0.0f);
}

TEST_P(SkinnedMeshRendererTest, AnAnimatorSuppliesTheBonesWhenTheRendererHasNone)
{
    TestAnimation animation;
    TestAnimation::s_Current = &animation;
    // The module is installed before the renderer exists, so that its questions about the skeleton
    // come here; SetUp left no animation module in place.
    SetIAnimation(&animation);
    animation.nodes.resize(3, Matrix4x4f::Identity());
    // Node 2 is the one that turns, and bone 1 names it by hash 2. If the bone number were taken
    // for the node number, bone 1 would get the identity matrix of node 1 and the bar would stay
    // straight.
    animation.nodes[2].SetTRS(Vector3f(0.5f, 0, 0), QuarterTurn(), Vector3f(1, 1, 1));
    Mesh& mesh = NewBarMesh();
    {
        const uint32_t hashes[2] = {0u, 2u};
        mesh.GetBoneNameHashes().assign(hashes, hashes + 2);
    }

    Nerra::GameObject& top = NewObject("animated");
    // An Animator without controller: the test's module answers for its skeleton.
    Animator* animator = NerraTest::NewObject<Animator>();
    top.AttachComponent(*animator);
    // The renderer sits on a child of the object with the Animator and has no bones of its own, so
    // binding has to find the Animator further up the hierarchy.
    Nerra::GameObject& child = NewObject("skin", top.GetTransformPtr());
    SkinnedMeshRenderer& r = *static_cast<SkinnedMeshRenderer*>(
        AddComponentUnchecked(child, ClassID::SkinnedMeshRenderer, nullptr, nullptr));
    r.SetMesh(&mesh);
    r.SetQuality(4);
    r.RendererBecameVisible();

    // Without an evaluated pose: the matrices at once through the module.
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, nullptr);
    EXPECT_EQ(r.GetBoundAnimator(), animator);
    EXPECT_EQ(std::vector<int16_t>(r.GetSkeletonIndices().begin(), r.GetSkeletonIndices().end()),
              (std::vector<int16_t>{0, 2}));
    EXPECT_GE(animation.calculations, 1);
    StartPlainFrame();
    Draw(r);
    ExpectBar(true);

    // With a pose: one matrices job per renderer on the workers, then the same pixels.
    static int poseToken;
    // A non-null address is all that is needed, because TestAnimation hands the pose out without
    // reading it.
    animation.pose = reinterpret_cast<SkeletonPose*>(&poseToken);
    // The earlier count is kept to show which way the matrices came: the job counter rises to 1
    // while calculations stays where it was.
    const int calculations = animation.calculations;
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, nullptr);
    EXPECT_EQ(animation.jobs.load(), 1);
    EXPECT_EQ(animation.calculations, calculations);
    StartPlainFrame();
    Draw(r);
    ExpectBar(true);

    // An empty bone array keeps the binding, a non-empty one drops it; so does the animator's release.
    dynamic_array<PPtr<Transform>> bones(kMemTempAlloc);
    r.SetBones(bones);
    EXPECT_EQ(r.GetBoundAnimator(), animator);
    animator->InvokeEvent(3);
    EXPECT_EQ(r.GetBoundAnimator(), nullptr);
    // Event 3 has just cleared the binding, so it is made again here. Without that, the check
    // after the non-empty bone array would pass on a binding that was already gone.
    EXPECT_TRUE(r.BindAnimatorSkeleton());
    bones.push_back(PPtr<Transform>(child.GetTransformPtr()));
    bones.push_back(PPtr<Transform>(child.GetTransformPtr()));
    r.SetBones(bones);
    EXPECT_EQ(r.GetBoundAnimator(), nullptr);
    EXPECT_TRUE(r.GetSkeletonIndices().empty());

    // Hashes that do not match the bind poses.
    r.SetBones(dynamic_array<PPtr<Transform>>(kMemTempAlloc));
    // The mesh now has one name hash for two bind poses. The bones were emptied just before, so
    // that the Animator is again the source of the skeleton.
    mesh.GetBoneNameHashes().resize_initialized(1, 0u);
    NerraTest::LogCapture log;
    EXPECT_FALSE(r.BindAnimatorSkeleton());
    EXPECT_TRUE(log.HasError("Bones do not match bindpose.")) << log.ConsoleText();
    // The module is a local variable and has to be taken out before the test returns. The checks
    // in this test body are EXPECTs, which do not return early, so these lines are reached even
    // after a failure. TearDown puts the engine's module back.
    SetIAnimation(nullptr);
    TestAnimation::s_Current = nullptr;
}

TEST_P(SkinnedMeshRendererTest, TheStoredFormRoundTripsWithItsTypeTreeAndOlderNames)
{
    Bar bar = NewBar(NewBarMesh());
    SkinnedMeshRenderer& source = *bar.renderer;
    source.SetUpdateWhenOffscreen(true);
    // The centre is (1, 2, 3) and the extent (4, 5, 6), so a y extent of 5 is looked for after
    // loading. A box set by hand also has to arrive with the dirty flag clear.
    source.SetLocalBounds(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
    source.SetRootBone(PPtr<Transform>(bar.bones[1]));

    TypeTree tree;
    GenerateTypeTree(source, tree);
    EXPECT_EQ(tree.typeName, "SkinnedMeshRenderer");
    EXPECT_EQ(tree.version, 2);
    struct Field
    {
        const char* name;
        const char* type;
        uint32_t metaFlags;
    };
    const Field expected[] = {{"m_Quality", "int", 0x800}, {"m_UpdateWhenOffscreen", "bool", 0x4800},
        {"m_Mesh", "PPtr<Mesh>", 0}, {"m_Bones", "vector", 0x4001}, {"m_BlendShapeWeights", "vector", 0},
        {"m_RootBone", "PPtr<Transform>", 0}, {"m_AABB", "AABB", 0}, {"m_DirtyAABB", "bool", 0x4001}};
    // The renderer's own fields are the last eight children, behind those of its base, which end
    // with m_SortingOrder. The subtraction is unsigned and would wrap on a shorter tree, so the
    // size assertion has to stand before first is used.
    const size_t first = tree.children.size() - std::size(expected);
    ASSERT_GE(tree.children.size(), std::size(expected));
    EXPECT_EQ(std::next(tree.children.begin(), long(first) - 1)->fieldName, "m_SortingOrder");
    size_t i = 0;
    for (auto child = std::next(tree.children.begin(), long(first)); child != tree.children.end(); ++child, ++i)
    {
        EXPECT_EQ(child->fieldName, expected[i].name) << i;
        EXPECT_EQ(child->typeName, expected[i].type) << i;
        EXPECT_EQ(child->metaFlags, expected[i].metaFlags) << expected[i].name;
    }

    dynamic_array<uint8_t> written(kMemTempAlloc);
    WriteObjectToBuffer(source, written);
    Bar other = NewBar(NewBarMesh());
    SkinnedMeshRenderer& loaded = *other.renderer;
    // The data is read into a renderer that already has bones and a box of its own, so a value
    // that was not replaced would show. References are stored as ids, which is why the loaded root
    // bone is bone 1 of the first bar and not of the second.
    ReadObjectFromBuffer(loaded, written);
    EXPECT_TRUE(loaded.GetUpdateWhenOffscreen());
    EXPECT_EQ(loaded.GetQuality(), 4);
    EXPECT_EQ(loaded.GetBones().size(), 2u);
    EXPECT_EQ(loaded.GetRootBone().GetInstanceID(), bar.bones[1]->GetInstanceID());
    EXPECT_FALSE(loaded.IsAABBDirty());
    EXPECT_EQ(loaded.GetStoredAABB().m_Extent.y, 5.0f);
    dynamic_array<uint8_t> again(kMemTempAlloc);
    WriteObjectToBuffer(loaded, again);
    // Writing the loaded renderer again has to give the same bytes, which covers the fields not
    // checked one by one. The sizes are compared first, so that memcmp cannot read past the
    // shorter buffer.
    ASSERT_EQ(again.size(), written.size());
    EXPECT_EQ(std::memcmp(again.data(), written.data(), written.size()), 0);
}

TEST_P(SkinnedMeshRendererTest, SkinnedClothTakesTheClothPassWhilePlayingAndGetsItsCPUVertices)
{
    ClothPhysics physics;
    SetIPhysics(&physics);
    Bar bar = NewBar(NewBarMesh());
    bar.bones[1]->SetLocalRotation(QuarterTurn());
    // The whole bar moved by (2, 0, 0): the cloth pass keeps world orientation, relative to the root position.
    bar.renderer->GetGameObject().GetTransformPtr()->SetLocalPosition(Vector3f(2, 0, 0));
    static int clothToken;
    // The cloth is passed through and compared by address, so the address of an int will do;
    // ClothPhysics stores the pointer without following it.
    SkinnedCloth* cloth = reinterpret_cast<SkinnedCloth*>(&clothToken);
    bar.renderer->SetSkinnedCloth(cloth);
    bar.renderer->RendererBecameVisible();
    dynamic_array<SkinnedMeshRenderer*> skinned(kMemTempAlloc);

    // Not playing: the renderers pass skins it, the cloth pass leaves it.
    SetIsWorldPlaying(false);
    // The first argument picks the pass. False runs the cloth pass, which lists the renderers it
    // has skinned in the second argument, and true runs the renderers pass.
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(false, &skinned);
    EXPECT_TRUE(skinned.empty());
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, nullptr);
    ASSERT_NE(bar.renderer->GetSkinBuffer(), nullptr);
    EXPECT_TRUE(physics.updates.empty());

    // Playing: only the cloth pass takes it, into the CPU buffer, and hands that to the physics module.
    SetIsWorldPlaying(true);
    bar.renderer->GetGameObject().GetTransformPtr()->SetLocalPosition(Vector3f(2, 0, 0));
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, nullptr);
    EXPECT_TRUE(physics.updates.empty());
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(false, &skinned);
    SetIsWorldPlaying(false);
    ASSERT_EQ(skinned.size(), 1u);
    EXPECT_EQ(skinned[0], bar.renderer);
    ASSERT_EQ(physics.updates.size(), 1u);
    const ClothPhysics::Update& update = physics.updates[0];
    EXPECT_EQ(update.cloth, cloth);
    // The physics module gets the renderer's own CPU buffer, so changes it makes in place are what
    // CopyCPUSkinToBuffers later hands on. A stride of 12 bytes is one position of three floats,
    // in keeping with the null normals and tangents.
    EXPECT_EQ(update.vertices, bar.renderer->GetCPUSkinBuffer().data());
    EXPECT_EQ(update.normals, nullptr);
    EXPECT_EQ(update.tangents, nullptr);
    EXPECT_EQ(update.stride, 12);
    // Relative to the root position: the turned end at (0.625, 0.5) as in the root's own space.
    ASSERT_EQ(physics.handed.size(), 18u);
    // With three floats to a vertex, vertex 4 starts at 12. In world space its x would be 2.625;
    // the root's offset of 2 is left out.
    EXPECT_NEAR(physics.handed[12], 0.625f, 1e-5f);
    EXPECT_NEAR(physics.handed[13], 0.5f, 1e-5f);

    // After the simulation the CPU vertices reach the skin buffer that the draw uses.
    SkinnedMeshRenderer::CopyCPUSkinToBuffers(skinned);
    // The vertices are relative to the root position, so the root goes back to the origin for the
    // usual pixels to apply. Render is then called directly, without the world matrix that Draw
    // would set.
    bar.renderer->GetGameObject().GetTransformPtr()->SetLocalPosition(Vector3f(0, 0, 0));
    StartPlainFrame();
    const ChannelBindings* bindings = material->SetPass(0);
    ASSERT_NE(bindings, nullptr);
    bar.renderer->Render(0, *bindings);
    ExpectBar(true);
    // The token comes off the renderer, and the local physics object out of the engine, before
    // TearDown destroys the bar.
    bar.renderer->SetSkinnedCloth(nullptr);
    SetIPhysics(nullptr);
}

TEST_P(SkinnedMeshRendererTest, DamagedRendererFilesLoadWithoutCrashingThePass)
{
    Bar bar = NewBar(NewBarMesh());
    dynamic_array<uint8_t> body(kMemTempAlloc);
    WriteObjectToBuffer(*bar.renderer, body);
    // The tail: two bone references, an empty weight array, the root bone, the box and the flag.
    const size_t boneCount = body.size() - 60;
    ASSERT_EQ(body[boneCount], 2u);
    struct Case
    {
        const char* name;
        size_t size;
        uint32_t bones;
    } cases[] = {
        {"cut short inside the bones", boneCount + 6, 2},
        {"a bone count past the data", body.size(), 0x7fffffffu},
        {"cut short before the box", body.size() - 20, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The shortest case keeps the bone count and 2 bytes of the first reference, which still
        // leaves room for the four bytes written next.
        std::vector<uint8_t> damaged(body.begin(), body.begin() + long(c.size));
        std::memcpy(&damaged[boneCount], &c.bones, 4);
        NerraTest::PersistentManagerFixture files;
        const std::string path = files.folder.Join("damaged skin");
        {
            SerializedFileWriter writer;
            writer.BeginReferences(*files.manager, path);
            writer.AddObjectData(1, ClassID::SkinnedMeshRenderer, damaged.data(), damaged.size());
            writer.EndReferences();
            ASSERT_TRUE(writer.WriteToFile(path));
        }
        NerraTest::LogCapture log;
        const std::vector<int> ids = files.LoadFileAndAwake(path, 1);
        // Loading may give an object or none, and both are accepted. An object must not have more
        // than the two bones that the data can hold, and the pass has to get through with it.
        if (SkinnedMeshRenderer* loaded = ResolveReference<SkinnedMeshRenderer>(ids[0]))
        {
            EXPECT_LE(loaded->GetBones().size(), 2u);
            EXPECT_EQ(loaded->GetCachedMesh(), nullptr);
            SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, nullptr);
        }
    }
}

// ---- Blend shapes in the frame's pass

namespace
{
    // A channel that moves the bar's right end (vertices 4 and 5) by the deltas at full weight 100.
    int AddRightEndChannel(Mesh& mesh, const char* name, Vector3f four, Vector3f five)
    {
        // Vertices 0 to 3 get zero deltas, so the left half stays still. The one frame lies at
        // weight 100, and a weight of 50 adds half of each delta.
        std::vector<Vector3f> deltas(6, Vector3f(0, 0, 0));
        deltas[4] = four;
        deltas[5] = five;
        return NerraTest::AddBlendShapeChannel(mesh, name, {{100.0f, deltas}});
    }
}

// Without bones the weights alone bend the bar: the pass deforms it on the CPU jobs (also on ES 3, whose
// GPU path takes bones only) and the draw shows the shape of the weight.
TEST_P(SkinnedMeshRendererTest, BlendShapesWithoutBonesDrawTheMorphedShape)
{
    meshes.push_back(NerraTest::MakeMesh());
    Mesh& shaped = *meshes.back();
    shaped.SetVertices(kBar, 6);
    shaped.SetIndices(kBarTriangles, 12, 0, kMeshTopologyTriangles, Mesh::kIndices16Bit);
    // Full weight: the right end where the quarter turn puts it, (0.625, 0.5) and (0.375, 0.5).
    AddRightEndChannel(shaped, "Bend", Vector3f(-0.375f, 0.625f, 0), Vector3f(-0.625f, 0.375f, 0));
    shaped.RecalculateBounds();
    Bar bar = NewBar(shaped);
    struct Case
    {
        float weight;
        bool endLit, raisedLit;
    } cases[] = {{0, true, false}, {100, false, true}, {50, false, false}, {200, false, true}};
    // At 50 the end vertices are at (0.8125, 0.1875) and (0.6875, 0.3125), which covers neither
    // test pixel. At 200 the picture has to be that of 100: carried on past the last frame, the
    // end would go to x 0.25 and -0.25 and miss the raised pixel at x 0.5625.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.weight);
        bar.renderer->SetBlendShapeWeight(0, c.weight);
        bar.renderer->RendererBecameVisible();
        {
            NerraTest::GLESCallRecorder recorder;
            SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, nullptr);
            EXPECT_TRUE(recorder.CallsTo("glBeginTransformFeedback").empty());
        }
        ASSERT_NE(bar.renderer->GetSkinBuffer(), nullptr);
        EXPECT_FALSE(bar.renderer->NeedsSkinning());
        EXPECT_EQ(bar.renderer->GetSkinBuffer()->GetVertexStreamMode(0), 2);
        StartPlainFrame();
        Draw(*bar.renderer);
        EXPECT_TRUE(Lit(kLeftX, kLeftY));
        EXPECT_EQ(Lit(kEndX, kEndY), c.endLit) << NerraTest::RGBAText(Pixel(kEndX, kEndY));
        EXPECT_EQ(Lit(kRaisedX, kRaisedY), c.raisedLit) << NerraTest::RGBAText(Pixel(kRaisedX, kRaisedY));
    }
    // The mesh keeps its own vertices.
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    shaped.GetVertices(positions);
    EXPECT_EQ(positions[4], kBar[4]);
}

// Blend shapes first, then bones: a channel that lengthens the bar by 0.4 followed by the quarter turn
// puts the end up at y 0.9; the other order (or no turn) would put it off to the right.
TEST_P(SkinnedMeshRendererTest, ASkinnedMeshWithABlendShapeDrawsBlendThenBones)
{
    Mesh& mesh = NewBarMesh();
    // Lengthened to x 1.4, the end lies 0.9 from the pivot at 0.5, hence y 0.9 after the turn.
    // With the bones first, vertex 4 would go to (0.625, 0.5) and then on to (1.025, 0.5).
    AddRightEndChannel(mesh, "Longer", Vector3f(0.4f, 0, 0), Vector3f(0.4f, 0, 0));
    Bar bar = NewBar(mesh);
    bar.bones[1]->SetLocalRotation(QuarterTurn());
    const int kTopX = 12, kTopY = 14;   // (0.5625, 0.8125): inside the lengthened, turned end only
    for (float weight : {0.0f, 100.0f})
    {
        SCOPED_TRACE(weight);
        // The weight of 0 is written explicitly, so an entry exists in the array. The GPU path
        // therefore has to depend on the weights being zero and not on the array being empty.
        bar.renderer->SetBlendShapeWeight(0, weight);
        bar.renderer->RendererBecameVisible();
        {
            NerraTest::GLESCallRecorder recorder;
            SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, nullptr);
            // Bones alone skin on the GPU on ES 3; with a weight the CPU jobs blend and skin.
            EXPECT_EQ(recorder.CallsTo("glBeginTransformFeedback").size(), GetParam() && weight == 0 ? 1u : 0u);
        }
        StartPlainFrame();
        Draw(*bar.renderer);
        EXPECT_TRUE(Lit(kLeftX, kLeftY));
        EXPECT_EQ(Lit(kTopX, kTopY), weight > 0) << NerraTest::RGBAText(Pixel(kTopX, kTopY));
        if (weight == 0)
            ExpectBar(true);
    }
}

// Registered for the skinned renderer's class under its custom type with the binding cache; the attribute word is the CRC-32 of the exact name after the prefix.
TEST_P(SkinnedMeshRendererTest, TheBlendShapeBindingIsRegisteredForTheClassAndHashesTheName)
{
    GenericAnimationBindingCache& cache = *GetGenericAnimationBindingCache();
    // The look-up takes the class and the custom type together, so the plain mesh renderer finds
    // nothing under the same type.
    IAnimationBinding* binding = cache.FindBinding(ClassID::SkinnedMeshRenderer, BlendshapePropertyBinding::kCustomType);
    ASSERT_NE(dynamic_cast<BlendshapePropertyBinding*>(binding), nullptr);
    EXPECT_EQ(cache.FindBinding(ClassID::MeshRenderer, BlendshapePropertyBinding::kCustomType), nullptr);

    struct Case
    {
        const char* attribute;
        bool reference;
        bool matched;
        uint32_t hash;
    } cases[] = {
        {"blendShape.Smile", false, true, 0xc34b2c0bu},
        {"blendShape.smile", false, true, 0x028a030fu},
        {"blendShape.Mouth Open", false, true, 0xf7e3906au},
        {"blendShape.", false, true, 0u},
        {"blendShape.Smile", true, false, 0},
        {"blendshape.Smile", false, false, 0},
        {"BlendShape.Smile", false, false, 0},
        {"m_BlendShapeWeights.Array.data[0]", false, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attribute);
        GenericBinding generic;
        // The 77 is a marker that a refused match has to leave untouched. The row with the
        // reference flag fails although its text is right, since weights are numbers, and the
        // prefix is compared with regard to case.
        generic.attribute = 77;
        EXPECT_EQ(binding->MatchAttribute(c.attribute, c.reference, generic), c.matched);
        EXPECT_EQ(generic.attribute, c.matched ? c.hash : 77u);
    }
    BoundCurve bound;
    EXPECT_EQ(binding->GetReference(bound), 0);

    // The binding belongs to the cache: the class's clean-up and a new initialisation leave it in place.
    SkinnedMeshRenderer::CleanupClass();
    // The same pointer is expected each time, so a holder of the binding can go on using it across
    // the class's clean-up.
    EXPECT_EQ(cache.FindBinding(ClassID::SkinnedMeshRenderer, BlendshapePropertyBinding::kCustomType), binding);
    SkinnedMeshRenderer::InitializeClass();
    EXPECT_EQ(cache.FindBinding(ClassID::SkinnedMeshRenderer, BlendshapePropertyBinding::kCustomType), binding);
}

// Binding by hash against the renderer's mesh, and the property paths both ways, through the renderer.
TEST_P(SkinnedMeshRendererTest, TheBlendShapeBindingBindsTheFirstChannelOfTheHash)
{
    Mesh& mesh = NewBarMesh();
    // This gives Frown index 0, Smile 1, smile 2 and a second Smile 3. Equal names have equal
    // hashes, so blendShape.Smile binds to 1 and the channel at 3 cannot be reached by name.
    for (const char* name : {"Frown", "Smile", "smile", "Smile"})
        AddRightEndChannel(mesh, name, Vector3f(0, 0, 0), Vector3f(0, 0.1f, 0));
    Bar bar = NewBar(mesh);
    const IAnimationBinding& binding = *GetGenericAnimationBindingCache()->FindBinding(
        ClassID::SkinnedMeshRenderer, BlendshapePropertyBinding::kCustomType);
    struct Case
    {
        const char* attribute;
        int result, index;
    } cases[] = {{"blendShape.Smile", kBindFloatValue, 1}, {"blendShape.smile", kBindFloatValue, 2},
                 {"blendShape.Frown", kBindFloatValue, 0}, {"blendShape.Grin", kBindFailed, 9}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attribute);
        GenericBinding generic;
        ASSERT_TRUE(binding.MatchAttribute(c.attribute, false, generic));
        BoundCurve bound;
        // The index starts at 9, which no channel has. Grin must fail and leave it so, and without
        // logging an error.
        bound.customIndex = 9;
        bound.targetObject = bar.renderer;
        NerraTest::LogCapture log;
        EXPECT_EQ(binding.Bind(*bar.renderer, generic, bound), c.result);
        EXPECT_EQ(int(bound.customIndex), c.index);
        EXPECT_EQ(log.Count(LogType_Error), 0u);
    }

    BoundCurve bound;
    bound.targetObject = bar.renderer;
    bound.customIndex = 2;
    binding.SetFloat(bound, 35.0f);
    EXPECT_EQ(bar.renderer->GetBlendShapeWeight(2), 35.0f);
    EXPECT_EQ(binding.GetFloat(bound), 35.0f);
    // Four channels end at index 3, so 4 is the first one refused. The binding does not swallow
    // the failure: the renderer's range error is expected in the log.
    bound.customIndex = 4;
    {
        NerraTest::LogCapture log;
        binding.SetFloat(bound, 1.0f);
        EXPECT_TRUE(log.HasError("Array index (4) is out of bounds (size=4)")) << log.ConsoleText();
    }

    struct PathCase
    {
        const char* path;
        const char* attribute;
    } paths[] = {
        {"m_BlendShapeWeights.Array.data[3]", "blendShape.Smile"},
        {"m_BlendShapeWeights.Array.data[0]", "blendShape.Frown"},
        {"m_BlendShapeWeights.Array.data[4]", ""},
        {"m_BlendShapeWeights.Array.data[-1]", ""},
        {"m_BlendShapeWeights.Array.data[", "blendShape.Frown"},   // no digits read as 0
        {"m_BlendShapeWeights.Array.data", ""},
        {"m_Materials.Array.data[0]", ""},
    };
    for (const PathCase& p : paths)
    {
        SCOPED_TRACE(p.path);
        std::string attribute = "unchanged";
        // The way to a name and back is not symmetric: index 3 gives blendShape.Smile, which binds
        // to index 1. A path that names no channel empties the string, so the marker text must not
        // survive.
        binding.PropertyPathToAttribute(*bar.renderer, p.path, attribute);
        EXPECT_EQ(attribute, p.attribute);
    }
    // A target that is not a skinned renderer names nothing.
    std::string attribute = "unchanged";
    binding.PropertyPathToAttribute(bar.renderer->GetGameObject(), "m_BlendShapeWeights.Array.data[0]", attribute);
    EXPECT_EQ(attribute, "");
    // Index 12 is far past the four channels and still gives a path, because this direction writes
    // the number out without a range check.
    for (uint32_t index : {0u, 3u, 12u})
    {
        bound.customIndex = index;
        std::string path;
        binding.AttributeToPropertyPath(bound, path);
        EXPECT_EQ(path, "m_BlendShapeWeights.Array.data[" + std::to_string(index) + "]");
    }
    // Without a mesh nothing binds.
    bar.renderer->SetMesh(nullptr);
    GenericBinding generic;
    ASSERT_TRUE(binding.MatchAttribute("blendShape.Smile", false, generic));
    EXPECT_EQ(binding.Bind(*bar.renderer, generic, bound), kBindFailed);
}
