// The cloth renderer in player-loop frames of a loaded level on the ES 2 and ES 3 devices: an interactive
// cloth hanging from a box drawn from its own vertex buffer, the channels it can and cannot give a shader,
// the pause it requests while out of view, and bounds that follow a falling cloth once it is drawn.
#include "Tests/Runtime/Player/LitSceneFrameTestSupport.h"

#include "Kits/PhysicsKit/NxPhysics.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/ClothRenderer.h"
#include "Runtime/Physics/InteractiveCloth.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/SkinnedCloth.h"
#include "Runtime/Threads/Jobs/JobScheduler.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Tests/Runtime/Physics/ClothTestSupport.h"

#include <cstring>

using namespace PlayerTest;

namespace
{
    double g_Now = 0.0;
    double FakeNow() { return g_Now; }

    const ColorRGBAf kFlat(0.2f, 0.8f, 0.4f, 1.0f);

    // An unlit shader showing the vertex input it names (a vec4 expression of the attribute).
    std::string ChannelShader(const char* name, std::initializer_list<const char*> attributes, const char* expression)
    {
        auto stage = [&](bool es3) {
            const std::string in = es3 ? "in" : "attribute";
            std::string declared;
            for (const char* attribute : attributes)
                declared += in + " vec4 " + attribute + ";\n";
            const std::string varyingOut = es3 ? "out" : "varying";
            const std::string varyingIn = es3 ? "in" : "varying";
            return "#ifdef VERTEX\n" + in + " vec4 _glesVertex;\n" + declared +
                   "uniform highp mat4 glstate_matrix_mvp;\n" + varyingOut + " lowp vec4 v;\n" +
                   "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; v = " + expression + "; }\n#endif\n" +
                   "#ifdef FRAGMENT\n" + varyingIn + " lowp vec4 v;\n" +
                   (es3 ? "out lowp vec4 color;\nvoid main() { color = v; }\n" : "void main() { gl_FragColor = v; }\n") +
                   "#endif\n";
        };
        return std::string("Shader \"") + name + "\" {\nSubShader { Tags { \"Queue\"=\"Geometry\" \"RenderType\"=\"Opaque\" }\n" +
               "Pass { Cull Off Program \"vp\" {\nSubProgram \"gles \" { \"!!GLES\n" + stage(false) + "\" }\n" +
               "SubProgram \"gles3 \" { \"!!GLES3#version 300 es\n" + stage(true) + "\" }\n} } }\nFallback Off\n}\n";
    }

    // A vertical 10 x 10 grid of side 1 without colours or texture coordinates.
    void FillBareCloth(Mesh& mesh)
    {
        NerraTest::ClothGridOptions grid;
        grid.uvs = false;
        NerraTest::FillClothGrid(mesh, grid);
    }

    void FillSkirt(Mesh& mesh);

    enum MaterialSlot
    {
        kFlatMaterial,
        kVertexColorMaterial,
        kTexCoordMaterial,
        kHalfRedMaterial,
        kMaterialCount
    };

    class ClothRendererFrameTest : public LitSceneFrameTest
    {
    protected:
        void SetUp() override
        {
            LitSceneFrameTest::SetUp();
            if (HasFatalFailure())
                return;
            ASSERT_NE(GetDynamicsScene(), nullptr);
            g_Now = 0.0;
            TimeManager::SetRealTimeFunction(&FakeNow);
            m_Time = PlayerTest::ReplaceTimeManager();
            m_Time->SetFixedDeltaTime(0.02f);
        }
        void TearDown() override
        {
            if (m_Time != nullptr)
            {
                SetManagerInContext(ManagerContext::kTimeManager, nullptr);
                DeleteObject(m_Time);
                TimeManager::SetRealTimeFunction(nullptr);
            }
            LitSceneFrameTest::TearDown();
        }

        // The camera of the lit scene (x and y in [-2, 2], black), the four materials on a disabled holder,
        // and the cloth "Cloth" at the position, hanging from a thin box along its top edge when pinned.
        void Build(const Vector3f& position, bool pinned)
        {
            NerraTest::LogCapture quiet;
            SampleData::FileBuilder level(GetPersistentManager(), kLevel);
            AddCamera(level, "Main", Camera::kSolidColor, ColorRGBAf(0, 0, 0, 1), 0.0f);
            Nerra::Material* materials[kMaterialCount] = {
                AddMaterial(level, AddShader(level, NerraTest::FlatShader("Test/Flat", "Geometry", false)), kFlat),
                AddMaterial(level, AddShader(level, ChannelShader("Test/VertexColor", { "_glesColor" }, "_glesColor")),
                    ColorRGBAf(1, 1, 1, 1)),
                AddMaterial(level, AddShader(level, ChannelShader("Test/TexCoord",
                    { "_glesNormal", "_glesColor", "_glesMultiTexCoord0" },
                    "vec4(_glesMultiTexCoord0.xy, _glesNormal.z, 1.0) * _glesColor")), ColorRGBAf(1, 1, 1, 1)),
                AddMaterial(level, AddShader(level, NerraTest::FlatShader("Test/HalfRed", "Transparent", true)),
                    ColorRGBAf(1, 0, 0, 0.5f)),
            };
            Nerra::GameObject* holder = level.MakeGameObject("Materials", nullptr);
            MeshRenderer* keeper = static_cast<MeshRenderer*>(level.Make(ClassID::MeshRenderer));
            keeper->SetMaterialCount(kMaterialCount);
            for (int i = 0; i < kMaterialCount; ++i)
                keeper->SetMaterial(PPtr<Nerra::Material>(materials[i]), i);
            keeper->SetEnabled(false);
            holder->AttachComponentSilently(*keeper);

            // The skinned cloths' mesh, kept by a filter.
            Nerra::GameObject* skirt = level.MakeGameObject("SkirtMesh", nullptr);
            MeshFilter* filter = static_cast<MeshFilter*>(level.Make(ClassID::MeshFilter));
            filter->SetSharedMesh(AddMesh(level, &FillSkirt));
            skirt->AttachComponentSilently(*filter);

            Mesh* mesh = AddMesh(level, &FillBareCloth);
            Nerra::GameObject* box = level.MakeGameObject("Box", nullptr);
            box->GetTransformPtr()->SetPosition(position);
            BoxCollider* collider = static_cast<BoxCollider*>(level.Make(ClassID::BoxCollider));
            collider->SetSize(Vector3f(1.2f, 0.05f, 0.2f));
            box->AttachComponentSilently(*collider);

            Nerra::GameObject* go = level.MakeGameObject("Cloth", nullptr);
            go->GetTransformPtr()->SetPosition(position);
            auto* cloth = static_cast<Nerra::InteractiveCloth*>(level.Make(ClassID::InteractiveCloth));
            cloth->SetMesh(PPtr<Mesh>(mesh));
            if (pinned)
                cloth->m_AttachedColliders.push_back({ PPtr<Collider>(collider), false, false });
            go->AttachComponentSilently(*cloth);
            auto* renderer = static_cast<ClothRenderer*>(level.Make(ClassID::ClothRenderer));
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(PPtr<Nerra::Material>(materials[kFlatMaterial]), 0);
            go->AttachComponentSilently(*renderer);
            ASSERT_NO_FATAL_FAILURE(Write(level));
        }
        void Start()
        {
            ASSERT_NO_FATAL_FAILURE(Load());
            m_Cloth = Loaded<Nerra::InteractiveCloth>("Cloth");
            m_Renderer = Loaded<ClothRenderer>("Cloth");
            MeshRenderer* keeper = Loaded<MeshRenderer>("Materials");
            ASSERT_NE(m_Cloth, nullptr);
            ASSERT_NE(m_Renderer, nullptr);
            ASSERT_NE(keeper, nullptr);
            ASSERT_NE(m_Cloth->GetKitCloth(), nullptr);
            ASSERT_NE(m_Renderer->GetVBO(), nullptr);
            for (int i = 0; i < kMaterialCount; ++i)
                m_Materials[i] = keeper->GetMaterial(i);
        }
        void Use(std::initializer_list<MaterialSlot> slots)
        {
            m_Renderer->SetMaterialCount(int(slots.size()));
            int i = 0;
            for (MaterialSlot slot : slots)
                m_Renderer->SetMaterial(m_Materials[slot], i++);
        }
        // One frame after the clock moved on by the seconds.
        void Step(double seconds)
        {
            g_Now += seconds;
            ASSERT_NO_FATAL_FAILURE(Frame());
        }
        // The pixel showing a world point in the camera's view.
        static int Pixel(float world) { return int(std::floor((world + 2.0f) / 4.0f * float(kSize))); }

        void ExpectBoundsOfVertices() const
        {
            MinMaxAABB box;
            for (uint32_t i = 0; i < m_Cloth->m_NumVertices; ++i)
                for (int axis = 0; axis < 3; ++axis)
                {
                    box.min[axis] = std::min(box.min[axis], m_Cloth->m_Vertices[i][axis]);
                    box.max[axis] = std::max(box.max[axis], m_Cloth->m_Vertices[i][axis]);
                }
            const AABB& bounds = m_Renderer->GetAABB();
            for (int axis = 0; axis < 3; ++axis)
            {
                EXPECT_NEAR(bounds.GetMin()[axis], box.min[axis], 1e-4f) << axis;
                EXPECT_NEAR(bounds.GetMax()[axis], box.max[axis], 1e-4f) << axis;
            }
            EXPECT_NEAR(m_Renderer->GetWorldAABB().m_Center.y, bounds.m_Center.y, 1e-5f);
        }

        TimeManager* m_Time = nullptr;
        Nerra::InteractiveCloth* m_Cloth = nullptr;
        ClothRenderer* m_Renderer = nullptr;
        PPtr<Nerra::Material> m_Materials[kMaterialCount];
    };

    const int kBlack[3] = { 0, 0, 0 };
}

DEVICE_FRAME_TEST(ClothRendererFrameTest, AHangingClothShowsItsColourChannelsAndMaterialsInItsProjection)
{
    ASSERT_NO_FATAL_FAILURE(Build(Vector3f(0, 1.5f, 0), true));
    ASSERT_NO_FATAL_FAILURE(Start());
    for (int frame = 0; frame < 20; ++frame)
        ASSERT_NO_FATAL_FAILURE(Step(0.05));
    // Hanging its length below the box: x in [-0.5, 0.5], y in [0.5, 1.5].
    ASSERT_NEAR(m_Cloth->m_Vertices[95].y, 0.5f, 0.05f);
    const int left = Pixel(-0.5f), right = Pixel(0.5f), bottom = Pixel(0.5f), top = Pixel(1.5f);
    ASSERT_EQ(left, 12);
    ASSERT_EQ(top, 28);
    const struct
    {
        int x, y;
        bool inside;
    } probes[] = {
        { left + 1, bottom + 2, true }, { right - 1, top - 1, true }, { 16, 24, true },
        { left - 2, 24, false }, { right + 2, 24, false }, { 16, bottom - 3, false }, { 16, top + 2, false },
    };
    auto expectProjection = [&](const int colour[3], const char* what) {
        for (const auto& probe : probes)
        {
            const int* expected = probe.inside ? colour : kBlack;
            ExpectPixel(probe.x, probe.y, expected[0], expected[1], expected[2], probe.inside ? what : "background");
        }
    };
    const int flat[3] = { Scene::ToByte(kFlat.r), Scene::ToByte(kFlat.g), Scene::ToByte(kFlat.b) };
    {
        SCOPED_TRACE("flat colour");
        expectProjection(flat, "the cloth's flat colour");
        EXPECT_EQ(m_Renderer->GetChannelsInVBO(), 1u) << "the flat shader reads positions only";
        EXPECT_EQ(m_Renderer->GetUnavailableChannels(), 0u);
    }
    {
        SCOPED_TRACE("vertex colours of a mesh without them");
        Use({ kVertexColorMaterial });
        ASSERT_NO_FATAL_FAILURE(Step(0.05));
        const int white[3] = { 255, 255, 255 };
        expectProjection(white, "white vertex colours");
        ASSERT_EQ(m_Cloth->m_Colors.size(), m_Cloth->m_RenderVertices->size());
        EXPECT_EQ(m_Renderer->GetChannelsInVBO() & 4u, 4u);
    }
    {
        SCOPED_TRACE("texture coordinates a mesh without them cannot give");
        Use({ kTexCoordMaterial });
        ASSERT_NO_FATAL_FAILURE(Step(0.05));
        EXPECT_EQ(m_Renderer->GetUnavailableChannels(), 1u << 3);
        EXPECT_EQ(m_Renderer->GetChannelsInVBO(), 7u) << "position, normal and colour";
        const Nerra::StreamInfo& stream = m_Renderer->GetVBO()->GetStream(0);
        EXPECT_EQ(stream.channelMask, 7u);
        EXPECT_EQ(int(stream.stride), 12 + 12 + 4);
    }
    {
        SCOPED_TRACE("one and two half-transparent materials");
        Use({ kHalfRedMaterial });
        ASSERT_NO_FATAL_FAILURE(Step(0.05));
        const int once[3] = { Scene::ToByte(0.5f), 0, 0 };
        expectProjection(once, "red blended once");
        Use({ kHalfRedMaterial, kHalfRedMaterial });
        ASSERT_NO_FATAL_FAILURE(Step(0.05));
        const int twice[3] = { Scene::ToByte(0.75f), 0, 0 };
        expectProjection(twice, "red blended twice: the whole cloth drawn by each material");
    }
}

// The context's buffers go (the device reloads its resources) while the cloth brings no new results: the
// renderer fills its buffer again from the cloth's last vertices, and the next frame still shows the cloth.
DEVICE_FRAME_TEST(ClothRendererFrameTest, ALostBufferIsFilledAgainWithoutNewResults)
{
    ASSERT_NO_FATAL_FAILURE(Build(Vector3f(0, 1.5f, 0), true));
    ASSERT_NO_FATAL_FAILURE(Start());
    for (int frame = 0; frame < 20; ++frame)
        ASSERT_NO_FATAL_FAILURE(Step(0.05));
    // Slowed time reaches no fixed step (stopped time would still fetch results), so the frames below
    // bring the renderer no new results.
    m_Time->SetTimeScale(1e-4f);
    ASSERT_NO_FATAL_FAILURE(Step(0.05));
    const Vector3f hanging = m_Cloth->m_Vertices[95];
    const int flat[3] = { Scene::ToByte(kFlat.r), Scene::ToByte(kFlat.g), Scene::ToByte(kFlat.b) };
    auto expectCloth = [&](const char* when) {
        SCOPED_TRACE(when);
        ExpectPixel(16, 24, flat[0], flat[1], flat[2], "the cloth");
        ExpectPixel(Pixel(-0.5f) + 1, Pixel(0.5f) + 2, flat[0], flat[1], flat[2], "its lower corner");
        ExpectPixel(Pixel(0.5f) + 2, 24, 0, 0, 0, "background");
    };
    expectCloth("before the loss");
    Nerra::VBO* vbo = m_Renderer->GetVBO();
    Nerra::GetGfxDevice().ReloadResources();
    // Filled by mapping, the buffer's contents went with the context on both devices.
    EXPECT_TRUE(vbo->IsVertexBufferLost());
    ASSERT_NO_FATAL_FAILURE(Step(0.05));
    EXPECT_EQ(m_Cloth->m_Vertices[95], hanging) << "no step ran";
    EXPECT_FALSE(vbo->IsVertexBufferLost());
    expectCloth("after the loss");
}

DEVICE_FRAME_TEST(ClothRendererFrameTest, OutOfViewTheClothSleepsUnlessToldNotTo)
{
    ASSERT_NO_FATAL_FAILURE(Build(Vector3f(0, 1.5f, 0), true));
    ASSERT_NO_FATAL_FAILURE(Start());
    Transform* view = Loaded<Camera>("Main")->GetGameObject().GetTransformPtr();
    NxCloth* kit = m_Cloth->GetKitCloth();
    ASSERT_NO_FATAL_FAILURE(Step(0.05));
    ASSERT_TRUE(m_Renderer->IsVisible());
    ASSERT_FALSE(kit->isSleeping());
    {
        SCOPED_TRACE("pausing while invisible");
        view->SetRotation(Quaternionf(0, 1, 0, 0));
        // Culling reports the renderer invisible at the start of the frame after the one that missed it.
        ASSERT_NO_FATAL_FAILURE(Step(0.05));
        EXPECT_TRUE(m_Renderer->IsVisible());
        ASSERT_NO_FATAL_FAILURE(Step(0.05));
        EXPECT_FALSE(m_Renderer->IsVisible());
        EXPECT_TRUE(m_Renderer->GetPausedWhileInvisible());
        EXPECT_EQ(m_Cloth->GetPauseCount(), 1);
        EXPECT_TRUE(kit->isSleeping());
        ASSERT_NO_FATAL_FAILURE(Step(0.05));
        EXPECT_EQ(m_Cloth->GetPauseCount(), 1) << "one request while it stays invisible";
        view->SetRotation(Quaternionf(0, 0, 0, 1));
        ASSERT_NO_FATAL_FAILURE(Step(0.05));
        EXPECT_TRUE(m_Renderer->IsVisible());
        EXPECT_FALSE(m_Renderer->GetPausedWhileInvisible());
        EXPECT_EQ(m_Cloth->GetPauseCount(), 0);
        EXPECT_FALSE(kit->isSleeping());
    }
    {
        SCOPED_TRACE("switched off");
        m_Renderer->SetPauseWhenNotVisible(false);
        view->SetRotation(Quaternionf(0, 1, 0, 0));
        ASSERT_NO_FATAL_FAILURE(Step(0.05));
        ASSERT_NO_FATAL_FAILURE(Step(0.05));
        EXPECT_FALSE(m_Renderer->IsVisible());
        EXPECT_EQ(m_Cloth->GetPauseCount(), 0);
        EXPECT_FALSE(kit->isSleeping());
        view->SetRotation(Quaternionf(0, 0, 0, 1));
        ASSERT_NO_FATAL_FAILURE(Step(0.05));
        EXPECT_EQ(m_Cloth->GetPauseCount(), 0);
    }
}

DEVICE_FRAME_TEST(ClothRendererFrameTest, TheBoundsOfAFallenClothStayOutOfViewAndFollowItOnceItIsDrawnAgain)
{
    ASSERT_NO_FATAL_FAILURE(Build(Vector3f(0, 1.5f, 0), false));
    ASSERT_NO_FATAL_FAILURE(Start());
    Transform* view = Loaded<Camera>("Main")->GetGameObject().GetTransformPtr();
    m_Renderer->SetPauseWhenNotVisible(false);
    {
        // Free, the cloth falls out of view and keeps the bounds it was last drawn with.
        ASSERT_NO_FATAL_FAILURE(Step(0.05));
        ExpectBoundsOfVertices();
        for (int frame = 0; frame < 8 && m_Cloth->m_Vertices[0].y > 1.5f - 10.0f; ++frame)
            ASSERT_NO_FATAL_FAILURE(Step(0.25));
        const float top = m_Cloth->m_Vertices[0].y;
        ASSERT_LT(top, 1.5f - 10.0f) << "fallen 10 units";
        EXPECT_FALSE(m_Renderer->IsVisible());
        const AABB stale = m_Renderer->GetAABB();
        EXPECT_GT(stale.GetMin().y, top) << "out of view its bounds stay where it was last drawn";
        // A camera over both the old bounds and the cloth draws it, and the bounds move to its vertices.
        view->SetPosition(Vector3f(0, -8, -10));
        Loaded<Camera>("Main")->SetOrthographicSize(10.0f);
        m_Cloth->SetUseGravity(false);
        ASSERT_NO_FATAL_FAILURE(Step(0.05));
        EXPECT_TRUE(m_Renderer->IsVisible());
        ExpectBoundsOfVertices();
        EXPECT_LT(m_Renderer->GetAABB().GetMax().y, stale.GetMin().y);
        EXPECT_LT(m_Renderer->GetAABB().m_Center.y, 1.0f - 10.0f) << "10 units below where it hung at the start";
        // The pixel of the cloth's centre shows its colour.
        const Vector3f centre = m_Renderer->GetAABB().m_Center;
        const int x = int(std::floor((centre.x + 10.0f) / 20.0f * float(kSize)));
        const int y = int(std::floor((centre.y + 8.0f + 10.0f) / 20.0f * float(kSize)));
        ExpectPixel(x, y, Scene::ToByte(kFlat.r), Scene::ToByte(kFlat.g), Scene::ToByte(kFlat.b), "the fallen cloth");
        ExpectPixel(x, std::min(kSize - 1, y + 8), 0, 0, 0, "above it");
    }
}

namespace
{
    // A vertical 5 x 5 skirt of side 1 following one bone, the transform of its own game object.
    void FillSkirt(Mesh& mesh)
    {
        NerraTest::ClothGridOptions grid;
        grid.n = 5;
        NerraTest::FillClothGrid(mesh, grid);
        std::vector<Nerra::BoneInfluence> skin(25, Nerra::BoneInfluence{ { 1, 0, 0, 0 }, { 0, 0, 0, 0 } });
        mesh.SetBoneWeights(skin.data(), skin.size());
        Matrix4x4f pose;
        pose.SetIdentity();
        mesh.SetBindPoses(&pose, 1);
    }
}

// The cloth stage of the player loop on Bullet: the skirts' skinning is finished before their frames
// become constraints and before the cloth jobs step; each particle stays within its limit of the skinned
// pose (the mesh itself, relative to the moving root) and comes back over the skinned output, for two skirts
// in two cloth scenes stepped on the main thread alone and by three workers, with the same particles each frame.
DEVICE_FRAME_TEST(ClothRendererFrameTest, SkinnedSkirtsFollowTheirMovingRootsWithinTheirLimitsOnAnyNumberOfWorkers)
{
    ASSERT_NO_FATAL_FAILURE(Build(Vector3f(0, 1.5f, 0), true));
    ASSERT_NO_FATAL_FAILURE(Start());
    Mesh* mesh = Loaded<MeshFilter>("SkirtMesh")->GetSharedMeshPPtr();
    ASSERT_NE(mesh, nullptr);
    dynamic_array<Vector3f> pose;
    mesh->GetVertices(pose);
    // Frames of the fixed step, the delta of a run's first frames too. The smoothed frame time the cloth jobs
    // step by is settled at that delta before each run (earlier tests of the process may have left it
    // anywhere), and the frames keep it there, so both runs start alike.
    const double kFrame = 0.02;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    ASSERT_NE(manager, nullptr);
    auto settle = [&] {
        g_Now += kFrame;
        PlayerLoop();
        ASSERT_FLOAT_EQ(m_Time->GetDeltaTime(), float(kFrame));
        float before = -1;
        for (int i = 0; i < 10000 && manager->GetSmoothedFrameTime() != before; ++i)
        {
            before = manager->GetSmoothedFrameTime();
            PhysicsManager::StartClothScenes();
            PhysicsManager::FinishClothScenes();
        }
        ASSERT_EQ(manager->GetSmoothedFrameTime(), before) << "settled";
    };
    auto run = [&](int workers, std::vector<float>& seen) {
        DestroyJobScheduler();
        if (workers > 0)
            CreateJobScheduler(workers);
        struct Made
        {
            std::vector<Nerra::GameObject*> objects;
            ~Made()
            {
                for (Nerra::GameObject* go : objects)
                    DestroyObjectChecked(go);
            }
        } made;
        std::vector<Nerra::GameObject*>& roots = made.objects;
        std::vector<SkinnedCloth*> cloths;
        std::vector<SkinnedMeshRenderer*> renderers;
        for (float x : { -1.0f, 1.0f })
        {
            auto* go = static_cast<Nerra::GameObject*>(
                Object::Produce(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
            go->Reset();
            go->SetName("Skirt");
            AddComponentUnchecked(*go, ClassID::Transform, nullptr, nullptr);
            go->AwakeAfterLoad(4);
            roots.push_back(go);
            go->GetTransformPtr()->SetPosition(Vector3f(x, 1, 0));
            auto* renderer = static_cast<SkinnedMeshRenderer*>(
                AddComponentUnchecked(*go, ClassID::SkinnedMeshRenderer, nullptr, nullptr));
            renderer->SetMesh(mesh);
            renderer->SetMaterial(m_Materials[kFlatMaterial], 0);
            dynamic_array<PPtr<Transform>> bones;
            bones.push_back(PPtr<Transform>(go->GetTransformPtr()));
            renderer->SetBones(bones);
            renderer->SetRootBone(PPtr<Transform>(go->GetTransformPtr()));
            renderer->SetUpdateWhenOffscreen(true);
            go->Activate();
            renderer->RendererBecameVisible();
            auto* cloth = static_cast<SkinnedCloth*>(AddComponentUnchecked(*go, ClassID::SkinnedCloth, nullptr, nullptr));
            EXPECT_NE(cloth->GetKitCloth(), nullptr);
            EXPECT_EQ(renderer->GetSkinnedCloth(), cloth);
            cloths.push_back(cloth);
            renderers.push_back(renderer);
        }
        EXPECT_NE(cloths[0]->GetClothScene(), cloths[1]->GetClothScene()) << "one cloth scene each";
        for (int frame = 0; frame < 12; ++frame)
        {
            for (Nerra::GameObject* go : roots)
                go->GetTransformPtr()->SetPosition(go->GetTransformPtr()->GetPosition() + Vector3f(0.05f, 0, 0));
            g_Now += kFrame;
            PlayerLoop();
            for (size_t k = 0; k < cloths.size(); ++k)
            {
                SCOPED_TRACE(testing::Message() << "frame " << frame << ", skirt " << k);
                SkinnedCloth& cloth = *cloths[k];
                const dynamic_array<uint8_t>& output = renderers[k]->GetCPUSkinBuffer();
                ASSERT_EQ(cloth.m_VertexRemap.size(), 25u);
                ASSERT_GE(output.size(), size_t(cloth.GetSkinnedStride()) * 25u);
                ASSERT_NE(cloth.GetSkinnedStride(), 0u);
                float moved = 0;
                for (size_t i = 0; i < 25; ++i)
                {
                    const Vector3f particle = cloth.m_Vertices[cloth.m_VertexRemap[i]];
                    // Skinned relative to the root's position, the pose is the mesh's own vertex.
                    const float away = Magnitude(particle - pose[i]);
                    EXPECT_LE(away, 0.05f + 1e-3f) << "within maxDistance: " << i;
                    moved = std::max(moved, away);
                    Vector3f written;
                    std::memcpy(&written, output.data() + i * cloth.GetSkinnedStride(), sizeof(written));
                    EXPECT_EQ(written, particle) << "written back over the skinned output: " << i;
                    for (int axis = 0; axis < 3; ++axis)
                        seen.push_back(particle[axis]);
                }
                if (frame == 11)
                {
                    EXPECT_GT(moved, 0.01f) << "the cloth swings off the skinned pose";
                }
            }
        }
    };
    const int workersBefore = GetJobScheduler() != nullptr ? GetJobScheduler()->GetWorkerCount() : -1;
    const int workerCounts[2] = { 0, 3 };
    std::vector<float> seen[2];
    float smoothed[2];
    for (int r = 0; r < 2; ++r)
    {
        SCOPED_TRACE(testing::Message() << workerCounts[r] << " workers");
        // The frame also lets the last run's emptied cloth scenes go, so each run's skirts get fresh ones.
        ASSERT_NO_FATAL_FAILURE(settle());
        smoothed[r] = manager->GetSmoothedFrameTime();
        ASSERT_NO_FATAL_FAILURE(run(workerCounts[r], seen[r]));
        ASSERT_EQ(seen[r].size(), 12u * 2u * 25u * 3u);
        g_Now += kFrame;
        PlayerLoop();
        size_t scenes = 0;
        for (NxScene* scene : GetClothSceneSlots())
            scenes += scene != nullptr ? 1 : 0;
        EXPECT_EQ(scenes, 0u);
    }
    DestroyJobScheduler();
    if (workersBefore >= 0)
        CreateJobScheduler(workersBefore);
    EXPECT_EQ(smoothed[0], smoothed[1]) << "both runs step by the same time";
    for (size_t i = 0; i < seen[0].size(); ++i)
        if (seen[0][i] != seen[1][i])
        {
            ADD_FAILURE() << "three workers differ from the main thread alone at frame " << i / 150 << ", skirt "
                          << i / 75 % 2 << ", vertex " << i / 3 % 25 << ", axis " << i % 3 << ": " << seen[0][i]
                          << " against " << seen[1][i];
            break;
        }
}
