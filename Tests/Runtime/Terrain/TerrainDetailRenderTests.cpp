// Terrain details drawn by real camera frames on the ES 2 (false) and ES 3 (true) devices through the
// terrain module's camera hook: vertex-lit cubes at their baked places and colours, patches built and evicted
// as the camera moves, density limits, an unsupported billboard shader, the property block and wave time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Classes/Nerra/HeadlessGLContext.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/Lighting/RenderSettings.h"
#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/GfxDevice/GfxDeviceGLES.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rotation.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshCreation.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Renderers/CullingScene.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Common/UnitCube.h"
#include "Tests/Runtime/Camera/CameraFrameTestSupport.h"
#include "Tests/Runtime/Shaders/Prismal/ShaderTestSupport.h"
#include "Tests/Runtime/Terrain/TerrainDeviceTestSupport.h"

using Nerra::Material;
using NerraTest::LogCapture;

namespace
{

    constexpr int kSize = 64;
    // The last test looks for this text in the log when the detail shaders are absent, so it has
    // to follow any change to the engine's message.
    const char* const kMissingShaders = "Unable to find shaders used for the terrain engine. Please include "
                                        "Nature/Terrain/Diffuse shader in Graphics settings.";

    // The terrain module as camera culling reaches it: each camera's culling draws the set's details.
    class DetailPass : public ITerrainManager
    {
    public:
        // Called while a camera is being culled. The camera is not an argument, so it is read from
        // the current-camera global, and the fields below supply the remaining settings.
        void DrawTerrainsForCamera(uint32_t cullingMask) override
        {
            Camera* camera = GetCurrentCamera();
            // The set stays null until MakeSet runs, so a camera pass before that draws nothing. A
            // mask without bit 0 also draws nothing.
            if (set != nullptr && camera != nullptr && (cullingMask & 1u) != 0)
                set->Render(*camera, distance, 0, density, collect);
        }
        // Not owned. The fixture's unique_ptr holds the set, and TearDown takes this hook out of
        // the module slot before destroying it.
        DetailRenderSet* set = nullptr;
        float distance = 80;
        float density = 1;
        bool collect = true;
    };

    // Fixture that swaps a private shader mapper and the DetailPass hook into the global slots and
    // puts the old ones back afterwards. The helpers depend on order: shaders come first, because
    // CubePrototype and the set's constructor look them up by name; then Terrain, because
    // AddPrototype writes into its data; then MakeSet, MakeCamera and Frame. Tests can change the
    // pass's distance, density and collect between frames.
    class DetailRenderTest : public NerraTest::TerrainDeviceTest
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            ASSERT_NO_FATAL_FAILURE(StartDevice(kSize));
            // The old mapper is remembered by instance ID instead of by pointer, and TearDown
            // looks it up again. An ID of 0 means there was none.
            if (GameManager* previous = GetManagerFromContext(ManagerContext::kScriptMapper))
                previousMapper = previous->GetInstanceID();
            // A fresh mapper holds just the shaders a test registers, which lets one test leave
            // the detail shaders out and check the fallback.
            mapper = static_cast<ScriptMapper*>(Object::Produce(ClassID::ScriptMapper, 0, kMemBaseObject, 0));
            SetManagerInContext(ManagerContext::kScriptMapper, mapper);
            previousModule = GetITerrainManager();
            SetITerrainManager(&pass);
            // Wave time advances only while the world plays, so each test starts from the stopped
            // state.
            SetIsWorldPlaying(false);
        }
        // The order matters. The hook goes first so that no camera pass can reach the set, the set
        // goes before the terrain data it was built on, and the game objects go before the meshes,
        // materials and shaders they use. The device stops last, after the objects that may hold
        // its resources.
        void TearDown() override
        {
            SetITerrainManager(previousModule);
            SetIsWorldPlaying(false);
            set.reset();
            data.reset();
            RenderTexture::SetActive(nullptr);
            objects.DeleteAll();
            // Lets the culling scene finish removing the deleted objects' renderers while their
            // meshes and materials still exist.
            if (CullingScene* scene = GetCullingScene())
                scene->ProcessPendingRemovals();
            CullingSceneFrameEnd();
            // Walks from the back. With the four detail-test shaders and one cube prefab, the
            // texture and mesh go first, then the shaders in the order they were added, and the
            // material last, because shaders and materials are inserted at the front.
            for (auto it = owned.rbegin(); it != owned.rend(); ++it)
                DeleteObject(*it);
            // The context gets its old mapper back before this one is deleted, so the slot does
            // not point at a dead object. With no previous mapper the slot becomes null.
            SetManagerInContext(ManagerContext::kScriptMapper,
                previousMapper != 0 ? dynamic_cast<GameManager*>(Object::FindLoadedObject(previousMapper)) : nullptr);
            DeleteObject(mapper);
            StopDevice();
        }

        // Registers a shader under a name without checking that the device supports it, which is
        // what allows a deliberately unsupported one. The name index is rebuilt after the
        // insertion so that FindShader can see the new entry.
        Shader* AddShaderText(const std::string& text, const char* name)
        {
            Shader* shader = NerraTest::NewObject<Shader>();
            owned.insert(owned.begin(), shader);
            shader->SetScriptText(text);
            mapper->GetShaders().m_ObjectToName.emplace(PPtr<Shader>(shader), name);
            mapper->GetShaders().RebuildNameIndex();
            return shader;
        }
        // Also checks that the name declared in the source equals the one registered, since
        // lookups go by name. The checks are EXPECTs, so the shader is returned even when one
        // fails.
        Shader* AddShader(const char* source, const char* name)
        {
            Shader* shader = AddShaderText(NerraTest::BuiltinShaderSource(source), name);
            EXPECT_TRUE(shader->IsSupported()) << source;
            EXPECT_EQ(shader->GetShaderName(), name);
            return shader;
        }
        // With false, the billboard shader is still found by name but cannot run, which differs
        // from a missing shader: that case logs an error and falls back to Diffuse. "Fallback Off"
        // keeps another shader from standing in for it.
        void AddDetailShaders(bool billboardSupported = true)
        {
            AddShader("Diffuse.shader", "Diffuse");
            if (billboardSupported)
                AddShader("TerrainDetails-BillboardWavingDoublePass.shader",
                    "Hidden/TerrainEngine/Details/BillboardWavingDoublePass");
            else
                // No program for these devices.
                AddShaderText("Shader \"Hidden/TerrainEngine/Details/BillboardWavingDoublePass\" { SubShader { Pass { "
                              "Program \"vp\" { SubProgram \"d3d9 \" { \"vs_2_0\" } } } } Fallback Off }",
                    "Hidden/TerrainEngine/Details/BillboardWavingDoublePass");
            AddShader("TerrainDetails-Vertexlit.shader", "Hidden/TerrainEngine/Details/Vertexlit");
            AddShader("TerrainDetails-WavingDoublePass.shader", "Hidden/TerrainEngine/Details/WavingDoublePass");
        }
        Texture2D* WhiteTexture()
        {
            Texture2D* texture = CreateTexture2DObject(kMemTexture, 0);
            texture->InitTexture(4, 4, 4, 0, 1, 0);
            // The 64 bytes are 4 x 4 pixels at four bytes each, alpha included. Changing the size
            // means changing this count, and the fill has to come before AwakeAfterLoad.
            std::fill(texture->GetRawImageData(), texture->GetRawImageData() + 64, uint8_t(255));
            texture->AwakeAfterLoad(0);
            owned.push_back(texture);
            return texture;
        }
        // A terrain of size x size units, flat at height 0, with patchCount x patchCount patches of
        // samples x samples cells, each cell holding count objects of layer 0.
        DetailDatabase& Terrain(float size, int patchCount, int samples, uint8_t count)
        {
            data = NerraTest::MakeObject<TerrainData>();
            Heightmap& map = data->GetHeightmap();
            map.SetResolution(2, 2, 0);
            // Two samples a side leave a single interval, so a scale of size makes the terrain
            // size units wide. The four zeros below are the 2 x 2 heights.
            map.SetScale(Vector3f(size, 1, size));
            map.GetHeights().resize_initialized(4, 0);
            DetailDatabase& details = data->GetDetailDatabase();
            details.m_PatchCount = patchCount;
            details.m_PatchSamples = samples;
            details.m_Patches.assign(size_t(patchCount) * size_t(patchCount), DetailPatch());
            for (DetailPatch& patch : details.m_Patches)
            {
                // Layer 0 is the first prototype added afterwards. Counts are stored layer after
                // layer, so a test with two layers over 2 x 2 cells replaces this with 2 x 4 = 8
                // entries.
                patch.layerIndices = { 0 };
                patch.numberOfObjects.assign(size_t(samples) * size_t(samples), count);
            }
            return details;
        }
        // The render mode is also the index for GetCache and GetMaterial: 0 is billboard grass, 1
        // is vertex-lit and 2 is waving grass. Use the returned reference before adding another
        // prototype, because growing the list may move its elements.
        DetailPrototype& AddPrototype(int renderMode)
        {
            DetailDatabase& details = data->GetDetailDatabase();
            details.m_DetailPrototypes.emplace_back();
            DetailPrototype& prototype = details.m_DetailPrototypes.back();
            prototype.renderMode = renderMode;
            prototype.noiseSpread = 0;
            // Pure red and pure blue make the blend readable from a pixel. A factor t of 0.4653
            // gives red 255 x 0.4653 = 119 and blue 255 x 0.5347 = 136. The sizes run from 1 to 2,
            // so the same t gives a size of 1 + t.
            prototype.healthyColor = ColorRGBAf(1, 0, 0, 1);
            prototype.dryColor = ColorRGBAf(0, 0, 1, 1);
            prototype.minWidth = prototype.minHeight = 1;
            prototype.maxWidth = prototype.maxHeight = 2;
            details.SetDirty();
            return prototype;
        }
        // A unit cube prefab in white with a Diffuse material over a white texture.
        DetailPrototype& CubePrototype(int renderMode)
        {
            Mesh* mesh = CreateMeshObject(kMemGeometry, 4);
            owned.push_back(mesh);
            const std::vector<float> cube = NerraTest::UnitCubePositionsAndNormals();
            std::vector<Vector3f> positions, normals;
            // Each vertex is six floats, a position followed by a normal.
            for (size_t i = 0; i < cube.size(); i += 6)
            {
                positions.emplace_back(cube[i], cube[i + 1], cube[i + 2]);
                normals.emplace_back(cube[i + 3], cube[i + 4], cube[i + 5]);
            }
            // Every vertex samples the middle of the texture, which keeps the lookup away from the
            // borders of the rectangle it gets in the atlas.
            std::vector<Vector2f> uvs(positions.size(), Vector2f(0.5f, 0.5f));
            // The vertices are listed per triangle and not shared, so the indices simply count up.
            std::vector<uint16_t> indices(positions.size());
            for (size_t i = 0; i < indices.size(); ++i)
                indices[i] = uint16_t(i);
            mesh->SetVertices(positions.data(), positions.size());
            mesh->SetNormals(normals.data(), normals.size());
            mesh->SetUv(0, uvs.data(), uvs.size());
            mesh->SetIndices(indices.data(), indices.size(), 0, kMeshTopologyTriangles, Mesh::kIndices16Bit);

            // Created inactive, so the prefab is not drawn itself and any cube in the frame comes
            // from the details.
            Nerra::GameObject* object = objects.Add(NerraTest::NewGameObject("Cube", false));
            auto* renderer = static_cast<Renderer*>(AddComponentUnchecked(*object, ClassID::MeshRenderer, nullptr, nullptr));
            // Diffuse must already be registered with the mapper at this point.
            Material* material = Material::CreateMaterial(mapper->FindShader("Diffuse"), 0);
            owned.insert(owned.begin(), material);
            material->SetTexture(InternPropertyName("_MainTex"), WhiteTexture());
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(PPtr<Material>(material), 0);
            static_cast<MeshFilter*>(AddComponentUnchecked(*object, ClassID::MeshFilter, nullptr, nullptr))->SetSharedMesh(mesh);
            DetailPrototype& prototype = AddPrototype(renderMode);
            prototype.usePrototypeMesh = 1;
            prototype.prototype = PPtr<Nerra::GameObject>(object);
            return prototype;
        }
        // The constructor resolves the three detail materials, so the shaders must be registered
        // before this call; a missing one is logged here and not at the first frame. The set is
        // also handed to the pass, which draws it from then on.
        DetailRenderSet& MakeSet(const Vector3f& position)
        {
            set = std::make_unique<DetailRenderSet>(PPtr<TerrainData>(data.get()), position, -1);
            pass.set = set.get();
            return *set;
        }
        // A camera looking straight down from above the point, orthographic over size units.
        Camera& MakeCamera(const Vector3f& position, float size, bool down = true)
        {
            Nerra::GameObject* gameObject = objects.Add(NerraTest::NewGameObject("Camera", true));
            Transform& transform = NerraTest::TransformOf(*gameObject);
            transform.SetPosition(position);
            // A quarter turn about x points the camera's forward axis from +z to -y. Without it
            // the camera looks level along +z.
            if (down)
                transform.SetRotation(EulerToQuaternion(Vector3f(float(M_PI) / 2, 0, 0)));
            auto* camera = static_cast<Camera*>(AddComponentUnchecked(*gameObject, ClassID::Camera, nullptr, nullptr));
            camera->SetOrthographic(true);
            // The orthographic size is half the view's height, hence the division.
            camera->SetOrthographicSize(size / 2);
            camera->SetNear(0.3f);
            camera->SetFar(100.0f);
            camera->SetClearFlags(Camera::kSolidColor);
            // Solid black lets the tests compare empty pixels with a tolerance of 0.
            camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
            return *camera;
        }
        // Time advances after the drawing, so the next frame sees a new delta.
        void Frame()
        {
            NerraTest::RenderCamerasFrame(*device);
            (*time)->Update();
        }
        // Collects the patch keys into a set, so comparisons do not depend on the cache's own
        // order.
        static std::set<int> Keys(const DetailRenderSet::PatchCache& cache)
        {
            std::set<int> keys;
            for (const auto& item : cache)
                keys.insert(item.first);
            return keys;
        }
        // The expected keys for an inclusive block of patches, numbered row by row: with 16
        // patches a side, patch (5, 5) is 5 + 5 x 16 = 85.
        static std::set<int> Range(int x0, int x1, int z0, int z1, int patchCount)
        {
            std::set<int> keys;
            for (int z = z0; z <= z1; ++z)
                for (int x = x0; x <= x1; ++x)
                    keys.insert(x + z * patchCount);
            return keys;
        }

        // Deleted separately from the owned list, because it must leave the manager context first.
        ScriptMapper* mapper = nullptr;
        int previousMapper = 0;
        ITerrainManager* previousModule = nullptr;
        DetailPass pass;
        NerraTest::ObjectPtr<TerrainData> data;
        std::unique_ptr<DetailRenderSet> set;
        std::vector<Object*> owned;
        NerraTest::OwnedGameObjects objects;
    };
}

// One patch of 2 x 2 cells with one object each gives four cubes. Their places come from the built
// mesh, so the test does not hard-code the random draws.
TEST_P(DetailRenderTest, VertexLitCubesShowTheirColoursAtTheirBakedPlaces)
{
    AddDetailShaders();
    Terrain(10, 1, 2, 1);
    CubePrototype(1);
    DetailRenderSet& details = MakeSet(Vector3f(0, 0, 0));
    Camera& camera = MakeCamera(Vector3f(5, 20, 5), 10);
    Frame();

    // The prefab's texture made the atlas: a white rectangle under the cubes' uvs.
    std::vector<Texture2D*> textures;
    data->GetDetailDatabase().BuildPrototypeMeshes(textures);
    ASSERT_EQ(textures.size(), 1u);
    EXPECT_NE(textures[0], nullptr);

    const auto& cache = details.GetCache(1);
    ASSERT_EQ(cache.size(), 1u);
    const DetailPatchMeshEntry& entry = cache.begin()->second;
    ASSERT_NE(entry.mesh, nullptr);
    EXPECT_TRUE(entry.visible);
    dynamic_array<Vector2f> places(kMemTempAlloc);
    // The second uv channel holds each object's place as a fraction of the terrain's size, so
    // multiplying by 10 gives world units. A cube has 36 vertices, and its first one is enough to
    // find it.
    entry.mesh->GetUv(1, places);
    ASSERT_EQ(places.size(), 4u * 36u);
    // Colour t = 0.69 / 1.483 between red and blue: (119, 0, 136).
    for (size_t i = 0; i < places.size(); i += 36)
    {
        // The camera looks straight down without perspective, so the height chosen here does not
        // move the pixel.
        const Vector3f at(places[i].x * 10, 0.5f, places[i].y * 10);
        NerraTest::ExpectPixelNear(NerraTest::ReadPixelAt(*device, camera, at), { 119, 0, 136 }, "cube", 3);
    }
    // A corner two units away from every cube stays clear.
    for (const Vector3f& corner : { Vector3f(0.3f, 0, 0.3f), Vector3f(9.7f, 0, 0.3f), Vector3f(0.3f, 0, 9.7f),
             Vector3f(9.7f, 0, 9.7f) })
    {
        // The places are random, so a corner is checked only if no cube is near. At the largest
        // width of 2, a cube's corner lies about 1.41 from its centre, which is inside the 2 unit
        // margin.
        bool far = true;
        for (size_t i = 0; i < places.size(); i += 36)
            far = far && std::hypot(places[i].x * 10 - corner.x, places[i].y * 10 - corner.z) > 2.0f;
        if (far)
            NerraTest::ExpectPixelNear(NerraTest::ReadPixelAt(*device, camera, corner), { 0, 0, 0 }, "ground", 0);
    }
}

// The terrain component's camera pass makes each camera's detail set and draws it, with the heightmap left out.
TEST_P(DetailRenderTest, TheTerrainComponentsCameraPassDrawsItsDetails)
{
    ASSERT_NE(previousModule, nullptr);
    // Puts the real terrain module back in place of DetailPass, so the details are drawn by the
    // component's own path. MakeSet is not called here.
    SetITerrainManager(previousModule);
    AddDetailShaders();
    Terrain(10, 1, 2, 1);
    CubePrototype(1);
    Nerra::GameObject* ground = objects.Add(NerraTest::NewGameObject("Terrain", false));
    // The leading :: is needed because the fixture's Terrain helper hides the class name.
    auto* terrain = static_cast<::Terrain*>(
        ProduceAndAttachComponent(*ground, ::Terrain::kClassID, nullptr, nullptr, nullptr));
    terrain->SetTerrainData(PPtr<TerrainData>(data.get()));
    terrain->SetDrawFlags(kDrawDetails);
    // Activated only after the data and draw flags are set, so the component starts with both in
    // place.
    ground->Activate();
    Camera& camera = MakeCamera(Vector3f(5, 20, 5), 10);
    Frame();

    ASSERT_EQ(terrain->GetEntry().cameraRenderers.size(), 1u);
    DetailRenderSet* details = terrain->GetEntry().cameraRenderers[0].details;
    ASSERT_NE(details, nullptr);
    const auto& cache = details->GetCache(1);
    ASSERT_EQ(cache.size(), 1u);
    const DetailPatchMeshEntry& entry = cache.begin()->second;
    ASSERT_NE(entry.mesh, nullptr);
    dynamic_array<Vector2f> places(kMemTempAlloc);
    entry.mesh->GetUv(1, places);
    ASSERT_EQ(places.size(), 4u * 36u);
    for (size_t i = 0; i < places.size(); i += 36)
    {
        const Vector3f at(places[i].x * 10, 0.5f, places[i].y * 10);
        NerraTest::ExpectPixelNear(NerraTest::ReadPixelAt(*device, camera, at), { 119, 0, 136 }, "cube", 3);
    }
    // TearDown releases the terrain data before it deletes the game objects, so the terrain is
    // switched off while its data still exists.
    ground->Deactivate();
}

TEST_P(DetailRenderTest, BillboardGrassFacesTheCameraAtItsBakedWidthAndHeight)
{
    AddDetailShaders();
    DetailDatabase& database = Terrain(10, 1, 1, 1);
    AddPrototype(0).prototypeTexture = PPtr<Texture2D>(WhiteTexture());
    // Without waving, the top of the quad stays above its base and the sample points below hold.
    database.m_WavingGrassAmount = 0;
    MakeSet(Vector3f(0, 0, 0));
    pass.distance = 50;
    // The one cell's draws put the quad at (10 fu, 0, 10 fv), half width 0.5 + 0.5 t and height 1 + t.
    const float fu = 0.58413964f, fv = 0.58408242f, t = 0.46527308f;
    // This gives a base near (5.84, 0, 5.84), a half width of 0.733 and a height of 1.465. The
    // constants depend on the order of the random draws, so a change in that order changes them.
    const Vector3f base(10 * fu, 0, 10 * fv);
    const float hw = 0.5f + 0.5f * t, h = 1 + t;
    // Placed level with the middle of the quad. Four units of height cover about -1.27 to 2.73, so
    // both the grass and the space above it are in view.
    Camera& camera = MakeCamera(Vector3f(base.x, h / 2, -5), 4, false);
    Frame();
    // Half way up, between the bottom's (75, 0, 85) and the top's (119, 0, 136).
    NerraTest::ExpectPixelNear(NerraTest::ReadPixelAt(*device, camera, base + Vector3f(0, h / 2, 0)), { 97, 0, 110 },
        "grass", 6);
    // This sample and the next lie on either side of the quad's edge, at 0.583 and 0.883 from the
    // centre with the edge at 0.733. Together they catch a quad that is too narrow or too wide.
    NerraTest::ExpectPixelNear(NerraTest::ReadPixelAt(*device, camera, base + Vector3f(hw - 0.15f, h / 2, 0)),
        { 97, 0, 110 }, "grass edge", 6);
    NerraTest::ExpectPixelNear(NerraTest::ReadPixelAt(*device, camera, base + Vector3f(hw + 0.15f, h / 2, 0)),
        { 0, 0, 0 }, "beside", 0);
    NerraTest::ExpectPixelNear(NerraTest::ReadPixelAt(*device, camera, base + Vector3f(0, h + 0.15f, 0)), { 0, 0, 0 },
        "above", 0);
}

TEST_P(DetailRenderTest, AMovingCameraBuildsThePatchesInRangeAndEvictsTheRest)
{
    AddDetailShaders();
    // Sixteen patches over 100 units make each one 6.25 wide. The camera at 50 is therefore over
    // patch 8, and at 90 it is over patch 14, since 90 / 6.25 = 14.4.
    DetailDatabase& database = Terrain(100, 16, 1, 1);
    AddPrototype(2).prototypeTexture = PPtr<Texture2D>(WhiteTexture());
    DetailRenderSet& details = MakeSet(Vector3f(0, 0, 0));
    pass.distance = 10;
    Camera& camera = MakeCamera(Vector3f(50, 20, 50), 100);
    Frame();
    // Patch 8 with three each side: 5..11 on both axes, for every mode tried.
    for (int mode = 0; mode < 3; ++mode)
        EXPECT_EQ(Keys(details.GetCache(mode)), Range(5, 11, 5, 11, 16)) << mode;
    // The one prototype has mode 2, yet the other modes get cache entries too. They are marked
    // empty, which records that the patch was examined and had nothing to draw.
    EXPECT_FALSE(details.GetCache(2).begin()->second.empty);
    EXPECT_TRUE(details.GetCache(1).begin()->second.empty);

    NerraTest::TransformOf(camera.GetGameObject()).SetPosition(Vector3f(90, 20, 50));
    Frame();
    // Patch 14: 11..17, clamped to 15.
    for (int mode = 0; mode < 3; ++mode)
        EXPECT_EQ(Keys(details.GetCache(mode)), Range(11, 15, 5, 11, 16)) << mode;

    // The terrain's details changed: everything goes and the next frame builds again.
    details.ClearPatchCaches();
    EXPECT_TRUE(details.GetCache(2).empty());
    Frame();
    EXPECT_EQ(Keys(details.GetCache(2)), Range(11, 15, 5, 11, 16));
    // Without collect every patch is built and kept.
    pass.collect = false;
    // All 16 x 16 = 256 patches are built, including those beyond the distance of 10.
    Frame();
    EXPECT_EQ(details.GetCache(2).size(), 256u);
    EXPECT_FALSE(database.IsPatchEmpty(0, 0));
}

TEST_P(DetailRenderTest, ANegativeDensityBuildsEmptyPatchesAndAboveOneActsAsOne)
{
    AddDetailShaders();
    DetailDatabase& database = Terrain(10, 1, 4, 2);
    AddPrototype(2).prototypeTexture = PPtr<Texture2D>(WhiteTexture());
    DetailRenderSet& details = MakeSet(Vector3f(0, 0, 0));
    MakeCamera(Vector3f(5, 20, 5), 10);
    pass.density = -1;
    Frame();
    // An empty patch still has its cache entry; it is the flag, not a missing key, that says there
    // is nothing to draw.
    ASSERT_EQ(details.GetCache(2).size(), 1u);
    EXPECT_TRUE(details.GetCache(2).begin()->second.empty);

    // Built patches stay cached, so they are cleared to make the next frame build at the new
    // density.
    details.ClearPatchCaches();
    pass.density = 5;
    Frame();
    ASSERT_EQ(details.GetCache(2).size(), 1u);
    const Mesh* mesh = details.GetCache(2).begin()->second.mesh;
    ASSERT_NE(mesh, nullptr);
    // 16 cells x 2 objects x 4 vertices = 128. A density of 5 taken literally would ask for five
    // times as many.
    EXPECT_EQ(mesh->GetVertexCount(), 16u * 2u * 4u);
    (void)database;
}

TEST_P(DetailRenderTest, AnUnsupportedBillboardShaderSkipsOnlyBillboardGrass)
{
    AddDetailShaders(false);
    Terrain(10, 1, 2, 1);
    CubePrototype(1);
    AddPrototype(0).prototypeTexture = PPtr<Texture2D>(WhiteTexture());
    // Layer 0 is the cube and layer 1 the billboard grass. The eight counts are four cells for
    // each of the two layers.
    data->GetDetailDatabase().m_Patches[0].layerIndices = { 0, 1 };
    data->GetDetailDatabase().m_Patches[0].numberOfObjects.assign(8, 1);
    DetailRenderSet& details = MakeSet(Vector3f(0, 0, 0));
    Camera& camera = MakeCamera(Vector3f(5, 20, 5), 10);
    Frame();
    // The unsupported mode is skipped before any patch is built, so its cache has no entries at
    // all, not even empty ones.
    EXPECT_TRUE(details.GetCache(0).empty());
    ASSERT_EQ(details.GetCache(1).size(), 1u);
    const Mesh* cubes = details.GetCache(1).begin()->second.mesh;
    ASSERT_NE(cubes, nullptr);
    dynamic_array<Vector2f> places(kMemTempAlloc);
    cubes->GetUv(1, places);
    ASSERT_FALSE(places.empty());
    NerraTest::ExpectPixelNear(NerraTest::ReadPixelAt(*device, camera, Vector3f(places[0].x * 10, 0.5f, places[0].y * 10)),
        { 119, 0, 136 }, "cube", 3);
}

TEST_P(DetailRenderTest, TheBlockHoldsTheCameraAndWaveValuesAndWaveTimeRunsOnlyWhilePlaying)
{
    AddDetailShaders();
    DetailDatabase& database = Terrain(10, 1, 2, 1);
    AddPrototype(1).prototypeTexture = PPtr<Texture2D>(WhiteTexture());
    AddPrototype(2).prototypeTexture = PPtr<Texture2D>(WhiteTexture());
    database.m_Patches[0].layerIndices = { 0, 1 };
    database.m_Patches[0].numberOfObjects.assign(8, 1);
    database.m_WavingGrassSpeed = 0.5f;
    database.m_WavingGrassAmount = 0.25f;
    database.m_WavingGrassStrength = 2.0f;
    // An offset terrain shows that the camera position is passed relative to it: (5, 1, -10) minus
    // (1, 2, 3) is (4, -1, -13), as checked below.
    DetailRenderSet& details = MakeSet(Vector3f(1, 2, 3));
    // A level camera looking along +z: up (0, 1, 0), right (1, 0, 0).
    Camera& camera = MakeCamera(Vector3f(5, 1, -10), 10, false);
    // Frames of a tenth of a second.
    (*time)->SetCaptureFramerate(10);
    (*time)->Update();
    (*time)->Update();
    // Render is called directly, without a camera frame, so the queued renderers can be inspected.
    // Two calls while stopped must leave the wave time at 0.
    details.Render(camera, 40, 0, 1, true);
    details.Render(camera, 40, 0, 1, true);
    EXPECT_EQ(details.GetWaveTime(), 0.0f);

    const int waveName = InternPropertyName("_WaveAndDistance");
    // Drops what those two calls queued, so the count checked later comes from the single call
    // made while playing.
    camera.GetIntermediateRenderers().Clear(0);
    SetIsWorldPlaying(true);
    (*time)->Update();
    const float delta = (*time)->GetDeltaTime();
    ASSERT_GT(delta, 0.0f);
    details.Render(camera, 40, 0, 1, true);
    // Wave time grows by the frame's delta x the strength of 2 x 0.05, or a tenth of the delta.
    // The same value is expected as the first wave component below.
    EXPECT_FLOAT_EQ(details.GetWaveTime(), delta * 2.0f * 0.05f);

    IntermediateRenderers& queued = camera.GetIntermediateRenderers();
    ASSERT_EQ(queued.GetCount(), 2u);
    // Mode 0 has no prototype and queues nothing. The other two are queued in mode order, which
    // the loop relies on.
    const int modes[2] = { 1, 2 };
    for (size_t i = 0; i < 2; ++i)
    {
        BaseRenderer* renderer = queued.GetNodes()[i].renderer;
        EXPECT_EQ(renderer->GetLightmapIndex(), -1);
        const MaterialPropertyBlock* block = renderer->GetCustomProperties();
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(*block->FindFloat(InternPropertyName("_maxDistanceSqr")), 1600.0f);
        const float* position = block->FindVector(InternPropertyName("_CameraPosition"));
        EXPECT_FLOAT_EQ(position[0], 4.0f);
        EXPECT_FLOAT_EQ(position[1], -1.0f);
        EXPECT_FLOAT_EQ(position[2], -13.0f);
        // The distance of 40 is passed squared, as 1600, and its reciprocal travels in the fourth
        // component of the position.
        EXPECT_FLOAT_EQ(position[3], 1.0f / 1600.0f);
        const float* wave = block->FindVector(waveName);
        EXPECT_FLOAT_EQ(wave[0], delta * 0.1f);
        EXPECT_FLOAT_EQ(wave[1], 0.2f);
        // The third component is zero for vertex-lit details and 1.5 for waving grass, so each
        // mode needs its own property block.
        EXPECT_FLOAT_EQ(wave[2], modes[i] == 1 ? 0.0f : 1.5f);
        EXPECT_FLOAT_EQ(wave[3], 1600.0f);
        const float* right = block->FindVector(InternPropertyName("_CameraRight"));
        const float* up = block->FindVector(InternPropertyName("_CameraUp"));
        EXPECT_NEAR(right[0], 1.0f, 1e-5f);
        EXPECT_NEAR(right[1], 0.0f, 1e-5f);
        EXPECT_NEAR(up[1], 1.0f, 1e-5f);
        EXPECT_NEAR(up[2], 0.0f, 1e-5f);
        // Five properties are checked by name above, and the count includes one more. Adding or
        // removing a property in the renderer means updating this number.
        EXPECT_EQ(block->GetProperties().size(), 6u);
    }
    // Empties the queue now, because TearDown destroys the set before the camera that holds the
    // queue.
    camera.GetIntermediateRenderers().Clear(0);
}

TEST_P(DetailRenderTest, MissingDetailShadersFallBackToDiffuseWithOneError)
{
    AddShader("Diffuse.shader", "Diffuse");
    Terrain(10, 1, 1, 1);
    // Capturing starts just before the set is made, so the count covers its constructor. Three
    // shaders are missing, but a single error is expected.
    LogCapture log;
    DetailRenderSet& details = MakeSet(Vector3f(0, 0, 0));
    EXPECT_EQ(log.Count(LogType_Error), 1u);
    EXPECT_TRUE(log.HasError(kMissingShaders));
    // All three modes still get a usable material, with Diffuse as its shader and the cutoff set
    // to 0.375.
    for (int mode = 0; mode < 3; ++mode)
    {
        ASSERT_NE(details.GetMaterial(mode), nullptr);
        EXPECT_EQ(details.GetMaterial(mode)->GetShader(), mapper->FindShader("Diffuse"));
        EXPECT_EQ(details.GetMaterial(mode)->GetFloat(InternPropertyName("_Cutoff")), 0.375f);
    }
    // Releasing drops the materials at once, and the set is destroyed later, in TearDown, after
    // this release.
    details.ReleaseResources();
    EXPECT_EQ(details.GetMaterial(0), nullptr);
}

// Runs each test once per device; the generated suffix shows in the test name which one failed.
INSTANTIATE_TEST_SUITE_P(Devices, DetailRenderTest, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "ES3" : "ES2"; });
