// The meshes of the sample data as the player meets them: the built-in primitives from the resource file,
// drawn on the ES 2 device, and the compressed mesh of the shared assets read by the preload thread.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "Classes/Nerra/HeadlessGLContext.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Files/File.h"
#include "Runtime/Filters/Batching/MeshDrawing.h"
#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceGLES20.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Physics/CreatePrimitive.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/GfxDevice/ES2ProgramTestSupport.h"
#include "Tests/Runtime/Player/PlayerTestEngine.h"
#include "Tests/Runtime/Shaders/Prismal/ShaderTestSupport.h"
#include "Tools/SampleData/SampleDataWriter.h"

using namespace Nerra;

namespace
{
    // A key rather than a place on disk: SetUp remaps this relative name to the written file, and
    // the calls that unload, look up or unmap the resource file in this fixture pass the same key.
    const char* const kResourcesPath = "library/nerra default resources";

    // The sample data folder as the tool writes it, in a folder of the test's own.
    class SampleMeshTest : public ::testing::Test
    {
    protected:
        // Runs before each test, so each one reads a freshly written folder. A fatal failure here
        // makes gtest skip the test body, but TearDown still runs.
        void SetUp() override
        {
            PlayerTest::EnsureEngine();
            data = folder.Join("Data");
            std::string output;
            ASSERT_TRUE(PlayerTest::WriteSampleDataWithTool(data, output)) << output;
            // The built-in resources come from the written folder, as the player maps them; a resource
            // file an earlier test opened elsewhere is closed first.
            GetPersistentManager().UnloadStream(kResourcesPath);
            GetPersistentManager().SetPathRemap(kResourcesPath, "");
            GetPersistentManager().SetPathRemap(kResourcesPath, data + "/nerra default resources");
            // Rows of objects an earlier test destroyed from their file get new ids.
            GetBuiltinResources().Clear();
            // Has to follow Clear: the emptied table holds no rows, and the lookups by name such
            // as "Cube.fbx" need them back.
            RegisterBuiltinResources(GetBuiltinResources());
        }
        // The mapping names a path inside this fixture's folder, so it must not stay in the shared
        // persistent manager once the fixture is gone.
        void TearDown() override
        {
            ReleasePreloadManager();
            GetPersistentManager().SetPathRemap(kResourcesPath, "");
        }

        // Deletes every loaded object of the built-in resource file (the error shader, the meshes).
        static void ForgetBuiltinResources()
        {
            Shader::CleanupErrorShader();
            // The records supply file ids, which together with the path give instance ids.
            // FindLoadedObject looks among objects in memory, so a record that was not loaded
            // yields null and is passed over.
            for (const BuiltinResources::Record& record : GetBuiltinResources().GetRecords())
            {
                const int id = GetPersistentManager().GetInstanceIDFromPathAndFileID(kResourcesPath, record.fileID);
                if (Object* loaded = Object::FindLoadedObject(id))
                    DeleteObject(loaded);
            }
        }

        NerraTest::TemporaryFolder folder;
        std::string data;
    };
}

TEST_F(SampleMeshTest, TheBuiltinCubeComesFromTheResourceFileAndDrawsOnTheES2Device)
{
    Mesh* cube = static_cast<Mesh*>(GetBuiltinResources().GetResource(ClassID::Mesh, "Cube.fbx"));
    ASSERT_NE(cube, nullptr);
    EXPECT_STREQ(cube->GetName(), "Cube.fbx");
    // Six faces with four corners each give 24 vertices, because corners are not shared between
    // faces whose normals differ; six faces of two triangles give 6 x 2 x 3 = 36 indices.
    EXPECT_EQ(cube->GetVertexCount(), 24u);
    EXPECT_EQ(cube->GetTotalIndexCount(), 36u);
    // One bit per channel. The mask is compared for equality, so an extra channel fails the test
    // just as a missing one does.
    const uint32_t channels = (1u << Nerra::kVertexChannelPosition) | (1u << Nerra::kVertexChannelNormal) |
                              (1u << Nerra::kVertexChannelTexCoord0) | (1u << Nerra::kVertexChannelTangent);
    EXPECT_EQ(cube->GetAvailableChannels(), channels);
    EXPECT_EQ(cube->GetLocalAABB().m_Extent, Vector3f(0.5f, 0.5f, 0.5f));
    // The other primitives sit beside it at their locals.
    std::vector<Mesh*> loaded = {cube};
    // Each mesh is also kept in the list, because all of them, not just the cube drawn below, have
    // to be deleted before the device is.
    for (const char* name : {"New-Cylinder.fbx", "New-Sphere.fbx", "New-Capsule.fbx", "New-Plane.fbx", "Quad.fbx"})
    {
        Mesh* mesh = static_cast<Mesh*>(GetBuiltinResources().GetResource(ClassID::Mesh, name));
        ASSERT_NE(mesh, nullptr) << name;
        EXPECT_GT(mesh->GetPrimitiveCount(), 0) << name;
        loaded.push_back(mesh);
    }

    // The context is created before the device and destroyed after it, since the device needs a GL
    // context both to start and to release what it holds.
    Nerra::HeadlessGLContext context;
    std::string error;
    ASSERT_TRUE(Nerra::CreateHeadlessGLContext(context, 8, 8, false, error)) << error;
    std::unique_ptr<Nerra::GfxDevice> device;
    {
        NerraTest::LogCapture quiet;
        device.reset(Nerra::CreateGfxDeviceGLES20());
    }
    // The global gets a raw pointer while the unique_ptr keeps ownership, which is why the global
    // is set to null again before the reset at the end.
    Nerra::SetGfxDevice(device.get());
    {
        // The block bounds the shader's life: the material made from it is deleted inside, then
        // the shader's handle goes, and both are gone while the device still exists.
        auto shader = NerraTest::MakeObject<Shader>();
        // With culling, depth test and depth writes out of play, a pixel's colour depends on
        // whether the mesh covers it, not on winding or on earlier depth values.
        shader->SetScriptText("Shader \"Test/Green\" { SubShader { Pass { Cull Off ZTest Always ZWrite Off "
                              "Color (0,1,0,1) } } Fallback Off }");
        Nerra::Material* material = Nerra::Material::CreateMaterial(shader.get(), 13);
        device->BeginFrame();
        // Identity matrices: the cube's -0.5 to 0.5 covers the middle of the 8 x 8 target.
        NerraTest::PrepareTargetForQuad(*device);
        // The bindings returned for the pass are what DrawMesh takes, so the pass must be set
        // before the draw and a null result has to end the test.
        const Nerra::ChannelBindings* bindings = material->SetPass(0);
        ASSERT_NE(bindings, nullptr);
        DrawMesh(*bindings, *cube, 0);
        std::vector<uint8_t> inside(4), outside(4);
        // Clip x from -0.5 to 0.5 lands on (x + 1) x 4, so pixels 2 to 6 of 8 in each direction.
        // Pixel (4, 4) is therefore covered, while (0, 7) in a corner keeps the red the target had
        // before the draw.
        device->CaptureScreenshot(4, 4, 1, 1, inside.data());
        device->CaptureScreenshot(0, 7, 1, 1, outside.data());
        EXPECT_TRUE(NerraTest::NearRGBA(inside, 0, 255, 0, 255)) << NerraTest::RGBAText(inside);
        EXPECT_TRUE(NerraTest::NearRGBA(outside, 255, 0, 0, 255)) << NerraTest::RGBAText(outside);
        device->EndFrame();
        DeleteObject(material);
    }
    // The meshes give their buffers back before the device goes.
    for (Mesh* mesh : loaded)
        DeleteObject(mesh);
    // The material looked the error shader up in the written resource file: it goes with the device, so
    // the process holds no object of that file afterwards.
    const int errorShader = GetPersistentManager().GetInstanceIDFromPathAndFileID(
        "Library/nerra default resources", SampleData::kErrorShaderLocal);
    // The id was worked out before this call, so the object can still be looked up afterwards; if
    // the clean-up has already removed it, the lookup gives null and nothing is deleted twice.
    Shader::CleanupErrorShader();
    if (Object* loaded = Object::FindLoadedObject(errorShader))
        DeleteObject(loaded);
    Prismal::InitializeGlobals();
    // The global goes first so that nothing can reach the device while it is being destroyed.
    Nerra::SetGfxDevice(nullptr);
    device.reset();
    Nerra::DestroyHeadlessGLContext(context);
}

TEST_F(SampleMeshTest, TheSharedAssetsMeshIsReadByThePreloadThreadAndDecompressed)
{
    const std::string shared = data + "/sharedassets0.assets";
    // The level path is empty, so the shared file is the one source of objects, and the preload
    // list checked below holds a single entry.
    PreloadLevelOperation* operation = CreatePreloadLevelOperation("", shared, -1, 0, true);
    NerraTest::LogCapture log;
    // A single update has to carry the operation to its end: there is no waiting loop, and the
    // next line requires it to be done. The log capture is already in place, so errors raised by
    // the load are counted.
    GetPreloadManager().UpdatePreloading();
    ASSERT_TRUE(operation->IsDone());
    ASSERT_EQ(operation->GetPreloadList().size(), 1u);
    const int id = GetPersistentManager().GetInstanceIDFromPathAndFileID(shared, SampleData::kSampleMeshLocal);
    EXPECT_EQ(operation->GetPreloadList()[0], id);
    // The test gives up its hold on the operation here, after the last read of its preload list;
    // the pointer must not be used below.
    operation->Release();
    EXPECT_EQ(log.Count(LogType_Error), 0u);

    // This lookup does not load anything, so a non-null result shows that the preload brought the
    // mesh into memory. The cast also gives null for an object of another class.
    Mesh* mesh = dynamic_cast<Mesh*>(Object::FindLoadedObject(id));
    ASSERT_NE(mesh, nullptr);
    EXPECT_STREQ(mesh->GetName(), SampleData::kSampleMeshName);
    EXPECT_EQ(mesh->GetMeshCompression(), 2);
    EXPECT_NE(mesh->GetInternalMeshID(), 0u);   // woken
    // The sphere of 17 rings of 25 vertices, its positions quantised to 16 bits over a range of 1.
    ASSERT_EQ(mesh->GetVertexCount(), 17u * 25u);
    // There are 16 bands between 17 rings and 24 quads between 25 vertices, with six indices a
    // quad: 2304 in all.
    EXPECT_EQ(mesh->GetTotalIndexCount(), 16u * 24u * 6u);
    const Nerra::VertexData& vertices = mesh->GetVertexData();
    ASSERT_NE(vertices.GetDataPtr(), nullptr);
    ASSERT_TRUE(vertices.HasChannel(Nerra::kVertexChannelNormal));
    ASSERT_TRUE(vertices.HasChannel(Nerra::kVertexChannelTangent));
    ASSERT_TRUE(vertices.HasChannel(Nerra::kVertexChannelTexCoord0));
    float largest = 0;
    // Samples 61 of the 425 vertices, from 0 to 420. Seven shares no factor with the 25 vertices
    // of a ring, so the samples fall at varying places around the rings.
    for (uint32_t v = 0; v < mesh->GetVertexCount(); v += 7)
    {
        // The stride is in bytes, so the offset is added before the cast to float. The position is
        // read as three plain floats, which holds because the mesh has been decompressed by now.
        const float* p = reinterpret_cast<const float*>(vertices.GetChannelBegin(Nerra::kVertexChannelPosition) +
                                                        size_t(vertices.GetChannelStride(Nerra::kVertexChannelPosition)) * v);
        const float radius = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        // A 16-bit step over a range of 1 is 1 / 65535, about 1.5e-5, so rounding moves a vertex
        // by roughly 1.3e-5 at worst over three axes; the tolerance leaves ample room above that.
        EXPECT_NEAR(radius, 0.5f, 2e-4f) << v;
        largest = std::max(largest, std::fabs(radius - 0.5f));
    }
    // Quantised: not every vertex lands back on the sphere exactly.
    EXPECT_GT(largest, 0.0f);
    DeleteObject(mesh);
}

TEST_F(SampleMeshTest, ACubePrimitiveHoldsTheBuiltinCubeAndTheDefaultMaterial)
{
    Nerra::GameObject* cube = CreatePrimitive(kPrimitiveCube);
    ASSERT_NE(cube, nullptr);
    MeshFilter* filter = dynamic_cast<MeshFilter*>(cube->GetComponentExact(ClassID::MeshFilter));
    MeshRenderer* renderer = dynamic_cast<MeshRenderer*>(cube->GetComponentExact(ClassID::MeshRenderer));
    ASSERT_NE(filter, nullptr);
    ASSERT_NE(renderer, nullptr);
    const Mesh* mesh = filter->GetSharedMeshPPtr();
    ASSERT_NE(mesh, nullptr);
    EXPECT_STREQ(mesh->GetName(), "Cube.fbx");
    EXPECT_EQ(mesh->GetVertexCount(), 24u);
    // Compares pointers: the renderer must refer to the very mesh the filter holds, not to an
    // equal copy.
    EXPECT_EQ(renderer->GetCachedMesh(), mesh);
    ASSERT_EQ(renderer->GetMaterialCount(), 1);
    Nerra::Material* material = renderer->GetMaterial(0);
    ASSERT_NE(material, nullptr);
    // Pointer equality again: the primitive shares the default material instead of getting an
    // instance of its own.
    EXPECT_EQ(material, Nerra::Material::GetDefaultMaterial());
    EXPECT_NE(material->GetShader(), nullptr);
    // Its bounds are the cube's, where the game object stands.
    AABB bounds;
    ASSERT_TRUE(CalculateWorldBounds(*cube, bounds));
    EXPECT_EQ(bounds.m_Extent, Vector3f(0.5f, 0.5f, 0.5f));

    // The game object goes first because its filter and renderer refer to the mesh and material
    // deleted after it. The mesh is among the built-in records, so ForgetBuiltinResources removes
    // it.
    DestroyObjectChecked(cube);
    DeleteObject(material);
    ForgetBuiltinResources();
}

TEST_F(SampleMeshTest, AStageShowingTheSampleMeshIsRegisteredAfterThePlayersFirstFrame)
{
    // A level whose stage shows the sample mesh of the written shared assets, as level 0's stage does.
    SetBaseFolder(data);
    {
        // The builder lives in this block alone, so it is gone before the level it wrote is loaded
        // back.
        SampleData::FileBuilder level(GetPersistentManager(), "stage");
        Nerra::GameObject* stage = level.MakeGameObject("Stage", nullptr);
        MeshFilter* filter = static_cast<MeshFilter*>(level.Make(ClassID::MeshFilter));
        // The mesh is named by the instance id of its path and local id; the test does not load it
        // here, and the level load below has to resolve the reference.
        filter->SetSharedMesh(PPtr<Mesh>(
            GetPersistentManager().GetInstanceIDFromPathAndFileID("sharedassets0.assets", SampleData::kSampleMeshLocal)));
        stage->AttachComponentSilently(*filter);
        stage->AttachComponentSilently(*static_cast<MeshRenderer*>(level.Make(ClassID::MeshRenderer)));
        std::string error;
        ASSERT_TRUE(level.Write(data + "/stage", error)) << error;
    }
    // The player's frame needs a clock.
    const bool ownClock = GetManagerFromContext(ManagerContext::kTimeManager) == nullptr;
    if (ownClock)
    {
        TimeManager* time =
            static_cast<TimeManager*>(Object::Produce(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault));
        time->Reset();
        time->AwakeAfterLoad(0);
        SetManagerInContext(ManagerContext::kTimeManager, time);
    }

    {
        NerraTest::LogCapture quiet;
        // Both names are relative and are found through the base folder set at the start of the
        // test.
        ASSERT_TRUE(LoadLevelFilesNow("stage", "sharedassets0.assets", 1, kLevelLoadSingle));
    }
    Nerra::GameObject* stage = nullptr;
    std::vector<int> ids;
    // The loaded stage is a new object, not the one given to the builder, so it is searched for by
    // name among all loaded game objects.
    Object::FindAllDerivedObjects(ClassID::GameObject, &ids, false);
    for (int id : ids)
        if (Object* object = Object::FindLoadedObject(id); object != nullptr && std::string(object->GetName()) == "Stage")
            stage = static_cast<Nerra::GameObject*>(object);
    ASSERT_NE(stage, nullptr);
    MeshRenderer* renderer = dynamic_cast<MeshRenderer*>(stage->GetComponentExact(ClassID::MeshRenderer));
    ASSERT_NE(renderer, nullptr);
    ASSERT_NE(renderer->GetCachedMesh(), nullptr);
    EXPECT_STREQ(renderer->GetCachedMesh()->GetName(), SampleData::kSampleMeshName);
    // The load's closing renderer update has registered it already.
    EXPECT_NE(renderer->GetSceneHandle(), -1);
    // Registered and no longer queued. The same two checks follow the frame, so PlayerLoop must
    // neither drop the renderer from the scene nor leave it waiting for another update.
    EXPECT_FALSE(renderer->IsInUpdateList());
    PlayerLoop();
    EXPECT_NE(renderer->GetSceneHandle(), -1);
    EXPECT_FALSE(renderer->IsInUpdateList());

    // Fetched before the stage is destroyed, since the renderer that holds the pointer goes with
    // it.
    Mesh* mesh = renderer->GetCachedMesh();
    DestroyObjectChecked(stage);
    DeleteObject(mesh);
    ResetLevelState(-1);
    // The streams were opened under relative names, so they are closed before the base folder
    // those names rest on is cleared.
    GetPersistentManager().UnloadStream("stage");
    GetPersistentManager().UnloadStream("sharedassets0.assets");
    ClearBaseFolder();
    if (ownClock)
    {
        GameManager* time = GetManagerFromContext(ManagerContext::kTimeManager);
        // The context lets go of the manager before it is deleted, so no later lookup can return a
        // dangling pointer.
        SetManagerInContext(ManagerContext::kTimeManager, nullptr);
        DeleteObject(time);
    }
}

TEST_F(SampleMeshTest, PrimitivesGetCollidersFittedToTheirBuiltinMeshesInStaticActors)
{
    NxScene& scene = *GetDynamicsScene();
    // The scene is shared and may already hold actors, so the counts are compared with this
    // baseline: three more after the creation, the same number again after the destruction.
    const NxU32 before = scene.getNbActors();
    Nerra::GameObject* cube = CreatePrimitive(kPrimitiveCube);
    Nerra::GameObject* sphere = CreatePrimitive(kPrimitiveSphere);
    Nerra::GameObject* capsule = CreatePrimitive(kPrimitiveCapsule);
    EXPECT_EQ(scene.getNbActors(), before + 3);

    auto* box = static_cast<BoxCollider*>(cube->GetComponentExact(ClassID::BoxCollider));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetSize(), Vector3f(1, 1, 1)) << "fitted to the unit cube";
    EXPECT_EQ(box->GetCenter(), Vector3f(0, 0, 0));
    ASSERT_NE(box->GetShape(), nullptr);
    ASSERT_NE(box->GetShape()->isBox(), nullptr);
    // The physics shape stores half extents, so the collider's size of 1 on each axis becomes 0.5.
    EXPECT_EQ(box->GetShape()->isBox()->getDimensions(), NxVec3(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(box->GetShape()->getActor().userData, nullptr) << "static";

    auto* ball = static_cast<SphereCollider*>(sphere->GetComponentExact(ClassID::SphereCollider));
    ASSERT_NE(ball, nullptr);
    ASSERT_NE(ball->GetShape(), nullptr);
    EXPECT_EQ(ball->GetShape()->isSphere()->getRadius(), 0.5f);

    auto* pill = static_cast<CapsuleCollider*>(capsule->GetComponentExact(ClassID::CapsuleCollider));
    ASSERT_NE(pill, nullptr);
    EXPECT_EQ(pill->GetHeight(), 2);
    ASSERT_NE(pill->GetShape(), nullptr);
    // The collider's height runs from tip to tip while the shape's leaves out the two half
    // spheres: 2 - 2 x 0.5 = 1.
    EXPECT_EQ(pill->GetShape()->isCapsule()->getHeight(), 1.0f) << "2 less the two caps";
    EXPECT_EQ(pill->GetShape()->isCapsule()->getRadius(), 0.5f);

    // The shared default material is fetched while the primitives still use it and deleted after
    // them, so no renderer is left pointing at a deleted object.
    Nerra::Material* material = Nerra::Material::GetDefaultMaterial();
    for (Nerra::GameObject* gameObject : { cube, sphere, capsule })
        DestroyObjectChecked(gameObject);
    EXPECT_EQ(scene.getNbActors(), before);
    DeleteObject(material);
    ForgetBuiltinResources();
}
