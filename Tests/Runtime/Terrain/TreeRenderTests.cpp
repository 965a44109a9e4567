// Terrain trees drawn by real camera frames on the ES 2 (false) and ES 3 (true) devices through the terrain
// component and the terrain module's camera hooks: near trees as meshes, the cross-fade zone as single
// billboards, far bins as one billboard mesh each, the bins' quad order by the camera's side, and the pass's
// distance rules, lights, shadows and partition edge cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Math/Rotation.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Terrain/TreeImposter.h"
#include "Runtime/Terrain/TreeRenderer.h"
#include "Runtime/Textures/TempRenderTexturePool.h"
#include "Runtime/Transform/WindSources.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Camera/CameraFrameTestSupport.h"
#include "Tests/Runtime/Camera/LitSceneTestSupport.h"
#include "Tests/Runtime/Terrain/TreeTestSupport.h"

using NerraTest::Box;

namespace
{
    const Box kUnitTree = { Vector3f(-0.5f, 0, -0.5f), Vector3f(0.5f, 2, 0.5f) };

    class TreeRenderTest : public NerraTest::TreeDeviceTest
    {
    protected:
        void SetUp() override
        {
            size = 128;
            TreeDeviceTest::SetUp();
            // A white light shining along +z, as the eyes look: faces and billboards turned to the eye take it
            // whole (N . L = 1), so they show their colours as they are.
            Nerra::GameObject* holder = objects.Add(NerraTest::NewGameObject("Lamp", true));
            lamp = static_cast<Light*>(AddComponentUnchecked(*holder, ClassID::Light, nullptr, nullptr));
            lamp->SetType(kLightTypeDirectional);
            lamp->SetColor(ColorRGBAf(1, 1, 1, 1));
            lamp->SetIntensity(1.0f);
        }
        void ReleaseTreeObjects() override
        {
            set.reset();
            if (terrain != nullptr)
                objects.DeleteAll();
            terrain = nullptr;
        }

        // A flat terrain of size x size at the origin.
        void Ground(float extent)
        {
            Heightmap& map = data->GetHeightmap();
            map.SetResolution(2, 2, 0);
            map.SetScale(Vector3f(extent, 1, extent));
            map.GetHeights().resize_initialized(4, 0);
        }
        int Prototype(const ColorRGBAf& colour, const Box& box = kUnitTree)
        {
            AddTreePrototype(BoxPrefab("Tree", box, colour));
            return int(data->GetTreeDatabase().m_TreePrototypes.size()) - 1;
        }
        void Plant(int prototype, float x, float z, float scale = 1.0f)
        {
            const float extent = data->GetHeightmap().GetSize().x;
            TreeInstance tree;
            tree.position = Vector3f(x / extent, 0, z / extent);
            tree.widthScale = tree.heightScale = scale;
            tree.color = tree.lightmapColor = ColorRGBA32(255, 255, 255, 255);
            tree.index = prototype;
            data->GetTreeDatabase().m_TreeInstances.push_back(tree);
        }
        // count trees in a grid over x0..x1, z0..z1.
        void PlantGrid(int prototype, int columns, int rows, float x0, float x1, float z0, float z1, float scale)
        {
            for (int j = 0; j < rows; ++j)
                for (int i = 0; i < columns; ++i)
                    Plant(prototype, x0 + (x1 - x0) * float(i) / float(columns - 1),
                        z0 + (z1 - z0) * float(j) / float(rows - 1), scale);
        }
        Camera& Eye(const Vector3f& position, float yawDegrees = 0.0f)
        {
            Nerra::GameObject* gameObject = objects.Add(NerraTest::NewGameObject("Eye", true));
            Transform& transform = NerraTest::TransformOf(*gameObject);
            transform.SetPosition(position);
            transform.SetLocalEulerAngles(Vector3f(0, yawDegrees, 0));
            auto* camera = static_cast<Camera*>(AddComponentUnchecked(*gameObject, ClassID::Camera, nullptr, nullptr));
            camera->SetFov(60);
            camera->SetNear(0.3f);
            camera->SetFar(1000);
            camera->SetClearFlags(Camera::kSolidColor);
            camera->SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));
            return *camera;
        }
        // The terrain component drawing only trees, with the pass's distances.
        ::Terrain& TerrainObject(float billboardStart, float crossFade, float treeDistance)
        {
            Nerra::GameObject* ground = objects.Add(NerraTest::NewGameObject("Terrain", false));
            terrain = static_cast<::Terrain*>(
                ProduceAndAttachComponent(*ground, ::Terrain::kClassID, nullptr, nullptr, nullptr));
            terrain->SetTerrainData(PPtr<TerrainData>(data.get()));
            terrain->SetDrawFlags(kDrawTrees);
            ground->Activate();
            TerrainEntry& entry = terrain->GetEntry();
            entry.treeBillboardDistance = billboardStart;
            entry.treeCrossFadeLength = crossFade;
            entry.treeDistance = treeDistance;
            return *terrain;
        }
        TreeRenderSet* CameraSet(const Camera& camera)
        {
            CameraTerrainRenderers* renderers = TerrainManager::FindCameraRenderers(terrain->GetEntry(), &camera);
            return renderers != nullptr ? renderers->trees : nullptr;
        }
        void Frame()
        {
            NerraTest::RenderCamerasFrame(*device);
            (*time)->Update();
        }
        float Distance(const TreeRenderSet& trees, int instance, const Vector3f& eye) const
        {
            const Vector3f p = trees.TreeWorldPosition(instance);
            return std::hypot(p.x - eye.x, p.z - eye.z);
        }

        ::Terrain* terrain = nullptr;
        Light* lamp = nullptr;
        std::unique_ptr<TreeRenderSet> set;
    };
}

INSTANTIATE_TEST_SUITE_P(Devices, TreeRenderTest, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "ES3" : "ES2"; });

// 500 red trees stand over x 95..105, z 20..30 and 500 green ones, twenty times larger, over z 150..160: the
// partition splits them into the two leaves. The camera at (100, 1, 0) looks along +z with billboards from 15
// and a cross-fade of 10: the near leaf's trees nearer than 25 are meshes, the others single billboards; the far
// leaf is one billboard mesh.
TEST_P(TreeRenderTest, NearTreesAreMeshesTheCrossFadeZoneSingleBillboardsAndAFarBinOneBillboardMesh)
{
    Ground(200);
    const int red = Prototype(ColorRGBAf(1, 0, 0, 1));
    const int green = Prototype(ColorRGBAf(0, 1, 0, 1));
    PlantGrid(red, 25, 20, 95, 105, 20, 30, 1);
    PlantGrid(green, 25, 20, 95, 105, 150, 160, 20);
    data->GetTreeDatabase().RefreshPrototypes();
    TerrainObject(15, 10, 500);
    const Vector3f eye(100, 1, 0);
    Camera& camera = Eye(eye);
    Frame();

    TreeRenderSet* trees = CameraSet(camera);
    ASSERT_NE(trees, nullptr);
    TreeBinNode* root = trees->GetBinTree();
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->positive, nullptr);
    ASSERT_NE(root->negative, nullptr);
    EXPECT_EQ(root->planeNormal.z, 1.0f);
    EXPECT_EQ(root->positive->instances.size(), 500u);
    EXPECT_EQ(root->negative->instances.size(), 500u);
    EXPECT_EQ(root->positive->prototypes, std::vector<int>{ green });

    std::set<int> meshes, billboards;
    for (int i = 0; i < 500; ++i)
        (Distance(*trees, i, eye) < 25 ? meshes : billboards).insert(i);
    ASSERT_FALSE(meshes.empty());
    ASSERT_FALSE(billboards.empty());
    EXPECT_EQ(std::set<int>(trees->GetMeshTrees().begin(), trees->GetMeshTrees().end()), meshes);
    EXPECT_EQ(std::set<int>(trees->GetNearBillboards().begin(), trees->GetNearBillboards().end()), billboards);
    // Far to near.
    const std::vector<TreeInstance>& instances = data->GetTreeDatabase().m_TreeInstances;
    for (size_t i = 1; i < trees->GetNearBillboards().size(); ++i)
        EXPECT_GE(instances[size_t(trees->GetNearBillboards()[i - 1])].temporaryDistance,
            instances[size_t(trees->GetNearBillboards()[i])].temporaryDistance);
    EXPECT_EQ(trees->GetBillboardMaterial()->GetShader()->GetShaderName(), NerraTest::kBillboardTreeShader);
    ASSERT_EQ(trees->GetUsedBins().size(), 1u);
    EXPECT_EQ(trees->GetUsedBins()[0], root->positive);
    ASSERT_NE(root->positive->mesh, nullptr);
    EXPECT_EQ(std::string(root->positive->mesh->GetName()), "tree billboard");
    EXPECT_EQ(root->positive->mesh->GetVertexCount(), 2000u);
    ASSERT_NE(trees->GetNearBillboardMesh(), nullptr);
    EXPECT_EQ(trees->GetNearBillboardMesh()->GetVertexCount(), uint32_t(4 * billboards.size()));

    // One draw per visible bin and one for the near billboards, queued for the camera's render.
    GetCameraRegistry().SetCurrentCamera(&camera);
    const size_t queued = camera.GetIntermediateRenderers().GetCount();
    GetITerrainManager()->DrawTerrainsForCamera(camera.GetCullingMask());
    EXPECT_EQ(camera.GetIntermediateRenderers().GetCount() - queued, trees->GetUsedBins().size() + 1);
    camera.GetIntermediateRenderers().Clear(queued);

    // A mesh tree's front face, red; the far bin's billboards above the near trees, green; the sky above them.
    NerraTest::ExpectPixelNear(NerraTest::ReadPixelAt(*device, camera, Vector3f(100, 1, 19.5f)), { 255, 0, 0 },
        "mesh tree", 3);
    NerraTest::ExpectPixelNear(NerraTest::ReadPixelAt(*device, camera, Vector3f(100, 20, 150)), { 0, 255, 0 },
        "far billboard", 3);
    NerraTest::ExpectPixelNear(NerraTest::ReadPixelAt(*device, camera, Vector3f(100, 80, 150)), { 0, 0, 255 },
        "sky", 0);
}

// The far bin's bounds span x 85 .. 115 (its trees are 20 wide). From x = 100 the camera sees it in class 7 (x
// between the bounds, z below them); at x = 80 in class 6, whose order draws the trees of the largest x + z
// first; a move within a class rebuilds nothing. Looking back the bin goes unused for a frame and loses its mesh.
TEST_P(TreeRenderTest, ABinReordersItsQuadsOnceWhenTheCameraChangesSidesAndLosesItsMeshWhenUnused)
{
    Ground(200);
    const int red = Prototype(ColorRGBAf(1, 0, 0, 1));
    const int green = Prototype(ColorRGBAf(0, 1, 0, 1));
    PlantGrid(red, 25, 20, 95, 105, 20, 30, 1);
    PlantGrid(green, 25, 20, 95, 105, 150, 160, 20);
    data->GetTreeDatabase().RefreshPrototypes();
    TerrainObject(15, 10, 500);
    Camera& camera = Eye(Vector3f(100, 1, 0));
    Transform& eye = *camera.GetGameObject().GetTransformPtr();
    Frame();
    TreeRenderSet* trees = CameraSet(camera);
    ASSERT_NE(trees, nullptr);
    TreeBinNode* far = trees->GetBinTree()->positive;
    EXPECT_EQ(far->sortClass, 7);
    EXPECT_EQ(trees->GetIndexRebuildCount(), 1);

    const struct
    {
        float x;
        int sortClass;
        int rebuilds;
    } moves[] = { { 100, 7, 1 }, { 80, 6, 2 }, { 82, 6, 2 }, { 120, 8, 3 } };
    for (const auto& move : moves)
    {
        eye.SetPosition(Vector3f(move.x, 1, 0));
        Frame();
        EXPECT_EQ(far->sortClass, move.sortClass) << move.x;
        EXPECT_EQ(trees->GetIndexRebuildCount(), move.rebuilds) << move.x;
    }
    // Class 8, direction (1, 0, -1): ascending x - z puts the tree of the smallest x and largest z first.
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    ASSERT_TRUE(far->mesh->GetIndices(indices, 0));
    ASSERT_EQ(indices.size(), 3000u);
    const std::vector<TreeInstance>& instances = data->GetTreeDatabase().m_TreeInstances;
    const TreeInstance& first = instances[size_t(far->instances[indices[0] / 4])];
    for (int instance : far->instances)
        EXPECT_LE(first.position.x - first.position.z, instances[size_t(instance)].position.x -
            instances[size_t(instance)].position.z + 1e-6f);

    const int meshID = far->mesh->GetInstanceID();
    eye.SetLocalEulerAngles(Vector3f(0, 180, 0));
    Frame();
    EXPECT_TRUE(trees->GetUsedBins().empty());
    EXPECT_EQ(far->mesh, nullptr);
    EXPECT_EQ(far->meshState, 0);
    EXPECT_FALSE(Object::IsInstanceIDAlive(meshID));
}

// The pass's distances on one leaf of trees straight ahead of the camera at 10, 20, 22, 25, 30 and 60.
TEST_P(TreeRenderTest, TheBillboardStartCrossFadeAndRenderTextureSupportDecideMeshesAndBillboards)
{
    Ground(200);
    const int red = Prototype(ColorRGBAf(1, 0, 0, 1));
    const float distances[] = { 10, 20, 22, 25, 30, 60 };
    for (float z : distances)
        Plant(red, 100, z);
    data->GetTreeDatabase().RefreshPrototypes();
    Camera& camera = Eye(Vector3f(100, 1, 0));
    set = std::make_unique<TreeRenderSet>(&data->GetTreeDatabase(), Vector3f(0, 0, 0), -1);
    struct Case
    {
        const char* what;
        float start, fade, distance;
        bool renderTextures;
        std::vector<int> meshes;
        std::vector<int> billboards; // far to near
    };
    const Case cases[] = {
        // Mesh end 25: the tree exactly there is a billboard candidate.
        { "start 20, fade 5", 20, 5, 500, true, { 0, 1, 2 }, { 5, 4, 3 } },
        // Start = D = 50, no fade: meshes up to 50, never billboards.
        { "start beyond the tree distance", 600, 5, 50, true, { 0, 1, 2, 3, 4 }, {} },
        { "negative fade", 20, -5, 500, true, { 0 }, { 5, 4, 3, 2, 1 } },
        { "no fade", 20, 0, 500, true, { 0 }, { 5, 4, 3, 2, 1 } },
        // Without render textures nothing is drawn from the billboard start on.
        { "no render textures", 20, 5, 500, false, { 0 }, {} },
    };
    bool& renderTextures = Nerra::GetGraphicsCaps().hasRenderToTexture;
    const bool saved = renderTextures;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        renderTextures = c.renderTextures;
        GetCameraRegistry().SetCurrentCamera(&camera);
        set->RenderTrees(camera, {}, c.start, c.distance, c.fade, 0);
        EXPECT_EQ(set->GetMeshTrees(), c.meshes);
        EXPECT_EQ(set->GetNearBillboards(), c.billboards);
        EXPECT_EQ(set->GetImposter()->IsEnabled(), c.renderTextures);
        EXPECT_TRUE(set->GetUsedBins().empty());
        dynamic_array<SceneNode> nodes(kMemTempAlloc);
        dynamic_array<AABB> bounds(kMemTempAlloc);
        set->AddTreeMeshesToCulling(nodes, bounds);
        ASSERT_EQ(nodes.size(), c.meshes.size());
        ASSERT_EQ(bounds.size(), c.meshes.size());
        for (size_t i = 0; i < c.meshes.size(); ++i)
        {
            const auto& range = set->GetInstanceRanges()[size_t(c.meshes[i])];
            EXPECT_EQ(nodes[i].renderer, set->GetCullingNodes()[size_t(range.first)].renderer);
            EXPECT_EQ(nodes[i].staticIndex, -1);
            EXPECT_FLOAT_EQ(bounds[i].m_Center.z, distances[c.meshes[i]]);
        }
        renderTextures = saved;
        Frame();
    }
    renderTextures = saved;
}

// Start 20, fade 5: the tree at 20 is whole (f = 1) and casts and receives shadows; the one at 22 fades
// (x = 0.6, f = 0.648) and does neither. One light sets the first direction and colour and clears the other three
// directions; the trees' colours and sizes go into their renderers' blocks.
TEST_P(TreeRenderTest, WholeTreesCastShadowsFadingOnesDoNotAndOneLightClearsTheOtherDirections)
{
    Ground(200);
    const int red = Prototype(ColorRGBAf(1, 0, 0, 1));
    Plant(red, 100, 20, 2);
    Plant(red, 100, 22);
    data->GetTreeDatabase().RefreshPrototypes();
    Camera& camera = Eye(Vector3f(100, 1, 0));
    Nerra::GameObject* sun = objects.Add(NerraTest::NewGameObject("Sun", true));
    NerraTest::TransformOf(*sun).SetLocalEulerAngles(Vector3f(90, 0, 0));
    auto* light = static_cast<Light*>(AddComponentUnchecked(*sun, ClassID::Light, nullptr, nullptr));
    light->SetType(kLightTypeDirectional);
    light->SetColor(ColorRGBAf(1, 0.5f, 0.25f, 1));
    light->SetIntensity(0.5f);
    Prismal::PropertySheet* globals = Prismal::GetGlobalProperties();
    for (int i = 0; i < 4; ++i)
        globals->SetVectorValues(InternPropertyName(("_TerrainTreeLightDirections" + std::to_string(i)).c_str()), 9, 9,
            9, 9);

    set = std::make_unique<TreeRenderSet>(&data->GetTreeDatabase(), Vector3f(0, 0, 0), 3);
    GetCameraRegistry().SetCurrentCamera(&camera);
    set->RenderTrees(camera, { light }, 20, 500, 5, 0);
    ASSERT_EQ(set->GetMeshTrees(), (std::vector<int>{ 0, 1 }));
    const auto* whole = static_cast<BaseRenderer*>(set->GetCullingNodes()[0].renderer);
    const auto* fading = static_cast<BaseRenderer*>(set->GetCullingNodes()[1].renderer);
    EXPECT_TRUE(whole->GetCastShadows());
    EXPECT_TRUE(whole->GetReceiveShadows());
    EXPECT_FALSE(fading->GetCastShadows());
    EXPECT_FALSE(fading->GetReceiveShadows());
    EXPECT_EQ(whole->GetLightmapIndex(), 254);
    const MaterialPropertyBlock* block = whole->GetCustomProperties();
    ASSERT_NE(block, nullptr);
    const float* scale = block->FindVector(InternPropertyName("_Scale"));
    ASSERT_NE(scale, nullptr);
    EXPECT_FLOAT_EQ(scale[1], 2.0f);
    const float* amount = fading->GetCustomProperties()->FindFloat(InternPropertyName("_SquashAmount"));
    ASSERT_NE(amount, nullptr);
    EXPECT_NEAR(*amount, 0.648f + 0.04f * 0.352f, 1e-4f);

    const Prismal::PropertySheet::Vectors& vectors = globals->GetVectors();
    // Pointing down (90 degrees of pitch): the light comes from above.
    const Vector4f first = vectors.at(InternPropertyName("_TerrainTreeLightDirections0"));
    EXPECT_NEAR(first.y, 1.0f, 1e-5f);
    for (int i = 1; i < 4; ++i)
    {
        const Vector4f other = vectors.at(InternPropertyName(("_TerrainTreeLightDirections" + std::to_string(i)).c_str()));
        EXPECT_EQ(other.x, 0.0f);
        EXPECT_EQ(other.y, 0.0f);
        EXPECT_EQ(other.z, 0.0f);
        EXPECT_EQ(other.w, 0.0f);
    }
    const Vector4f colour = vectors.at(InternPropertyName("_TerrainTreeLightColors0"));
    EXPECT_FLOAT_EQ(colour.y, 0.25f);
    Frame();
}

// The partition and the renderers' edge cases.
TEST_P(TreeRenderTest, OneSpotStaysOneLeafExtraSubmeshesGetNoRendererAndPrototypesWithoutMaterialsDrawNothing)
{
    Ground(200);
    const int red = Prototype(ColorRGBAf(1, 0, 0, 1));
    for (int i = 0; i < 1000; ++i)
        Plant(red, 50, 50);
    data->GetTreeDatabase().RefreshPrototypes();
    set = std::make_unique<TreeRenderSet>(&data->GetTreeDatabase(), Vector3f(0, 0, 0), -1);
    ASSERT_NE(set->GetBinTree(), nullptr);
    EXPECT_EQ(set->GetBinTree()->positive, nullptr);
    EXPECT_EQ(set->GetBinTree()->instances.size(), 1000u);
    EXPECT_EQ(set->GetCullingNodes().size(), 1000u);
    // Trees removed without a reload: the pass rebuilds before it walks bins naming them.
    data->GetTreeDatabase().m_TreeInstances.resize(990);
    Camera& viewer = Eye(Vector3f(50, 1, 40));
    GetCameraRegistry().SetCurrentCamera(&viewer);
    set->RenderTrees(viewer, {}, 20, 500, 5, 0);
    EXPECT_EQ(set->GetRendererRebuildCount(), 1);
    EXPECT_EQ(set->GetCullingNodes().size(), 990u);
    EXPECT_EQ(set->GetMeshTrees().size(), 990u);
    Frame();

    // 20 000 trees on one spot 30.2 away, just past the mesh end 30 (their leaf's bounds begin at 29.7), then far
    // beyond it: each billboard mesh holds the 16384 quads its 16-bit indices reach.
    data->GetTreeDatabase().m_TreeInstances.assign(20000, data->GetTreeDatabase().m_TreeInstances[0]);
    set = std::make_unique<TreeRenderSet>(&data->GetTreeDatabase(), Vector3f(0, 0, 0), -1);
    for (float z : { 19.8f, -100.0f })
    {
        Camera& crowd = Eye(Vector3f(50, 1, z));
        GetCameraRegistry().SetCurrentCamera(&crowd);
        set->RenderTrees(crowd, {}, 20, 500, 10, 0);
        Mesh* mesh = z > 0 ? set->GetNearBillboardMesh() : set->GetBinTree()->mesh;
        ASSERT_NE(mesh, nullptr) << z;
        EXPECT_EQ(mesh->GetVertexCount(), 65000u) << z;
        dynamic_array<uint32_t> indices(kMemTempAlloc);
        ASSERT_TRUE(mesh->GetIndices(indices, 0));
        EXPECT_EQ(indices.size(), 6u * 16250u) << z;
        EXPECT_EQ(*std::max_element(indices.begin(), indices.end()), 64999u) << z;
        Frame();
    }

    // Three submeshes, two materials: two renderers per tree.
    data->GetTreeDatabase().m_TreePrototypes.clear();
    data->GetTreeDatabase().m_TreeInstances.clear();
    Mesh* three = BoxMesh({ kUnitTree, kUnitTree, kUnitTree });
    AddTreePrototype(Prefab("Layered", three,
        { PPtr<Nerra::Material>(ColourMaterial(NerraTest::kTreeShader, ColorRGBAf(1, 0, 0, 1))),
            PPtr<Nerra::Material>(ColourMaterial(NerraTest::kTreeShader, ColorRGBAf(0, 1, 0, 1))) }));
    Plant(0, 10, 10);
    Plant(0, 20, 20);
    data->GetTreeDatabase().RefreshPrototypes();
    set->RebuildTreeRenderers();
    EXPECT_EQ(set->GetRendererRebuildCount(), 1);
    ASSERT_EQ(set->GetInstanceRanges().size(), 2u);
    EXPECT_EQ(set->GetInstanceRanges()[1], std::make_pair(2, 2));
    EXPECT_EQ(set->GetCullingNodes().size(), 4u);
    EXPECT_EQ(static_cast<MeshIntermediateRenderer*>(set->GetCullingNodes()[3].renderer)->GetSubMeshIndex(), 1);

    // A prefab whose renderer has no materials: the set is empty and draws and collects nothing.
    data->GetTreeDatabase().m_TreePrototypes.clear();
    AddTreePrototype(Prefab("Bare", three, {}));
    data->GetTreeDatabase().RefreshPrototypes();
    set = std::make_unique<TreeRenderSet>(&data->GetTreeDatabase(), Vector3f(0, 0, 0), -1);
    EXPECT_EQ(set->GetBinTree(), nullptr);
    EXPECT_EQ(set->GetImposter(), nullptr);
    EXPECT_EQ(set->GetBillboardMaterial(), nullptr);
    Camera& camera = Eye(Vector3f(10, 1, 0));
    GetCameraRegistry().SetCurrentCamera(&camera);
    set->RenderTrees(camera, {}, 20, 500, 5, 0);
    dynamic_array<SceneNode> nodes(kMemTempAlloc);
    dynamic_array<AABB> bounds(kMemTempAlloc);
    set->AddTreeMeshesToCulling(nodes, bounds);
    EXPECT_TRUE(nodes.empty());
    EXPECT_TRUE(set->GetCullingNodes().empty());
}

// Through the terrain manager: the trees' reload (the data's "OnTerrainChanged" 8 sets the change flag) rebuilds
// the renderers once; the culling input holds exactly the mesh trees' nodes; a camera that stops rendering the
// terrain loses its set after more than 100 frames.
TEST_P(TreeRenderTest, TheManagerReloadsTreesOnceFeedsCullingAndExpiresUnusedSets)
{
    Ground(200);
    const int red = Prototype(ColorRGBAf(1, 0, 0, 1));
    Plant(red, 100, 10);
    Plant(red, 100, 40);
    data->GetTreeDatabase().RefreshPrototypes();
    ::Terrain& ground = TerrainObject(15, 10, 500);
    data->GetUsers().insert(ground.GetGameObject().GetInstanceID());
    Camera& camera = Eye(Vector3f(100, 1, 0));
    Camera& other = Eye(Vector3f(100, 1, 0));
    Frame();
    TreeRenderSet* trees = CameraSet(camera);
    ASSERT_NE(trees, nullptr);
    ASSERT_NE(CameraSet(other), nullptr);
    EXPECT_EQ(trees->GetMeshTrees(), std::vector<int>{ 0 });

    Plant(red, 100, 12);
    data->GetTreeDatabase().RefreshPrototypes();
    EXPECT_NE(ground.GetEntry().changeFlags & kTerrainTreesChanged, 0);
    Frame();
    EXPECT_EQ(trees->GetRendererRebuildCount(), 1);
    EXPECT_EQ(CameraSet(other)->GetRendererRebuildCount(), 1);
    EXPECT_EQ(trees->GetInstanceRanges().size(), 3u);
    EXPECT_EQ(trees->GetMeshTrees(), (std::vector<int>{ 0, 2 }));
    Frame();
    EXPECT_EQ(trees->GetRendererRebuildCount(), 1);

    GetCameraRegistry().SetCurrentCamera(&camera);
    dynamic_array<SceneNode> nodes(kMemTempAlloc);
    dynamic_array<AABB> bounds(kMemTempAlloc);
    GetITerrainManager()->AddTreeMeshesToCulling(nodes, bounds);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].renderer, trees->GetCullingNodes()[0].renderer);
    EXPECT_EQ(nodes[1].renderer, trees->GetCullingNodes()[2].renderer);
    EXPECT_FLOAT_EQ(bounds[1].m_Center.z, 12.0f);

    // Its last frame was F: frames F + 1 .. F + 100 keep the set, F + 101 drops it.
    other.SetEnabled(false);
    for (int frame = 0; frame < 100; ++frame)
        Frame();
    EXPECT_NE(CameraSet(other), nullptr);
    Frame();
    EXPECT_EQ(CameraSet(other), nullptr);
    EXPECT_NE(CameraSet(camera), nullptr);
    data->GetUsers().clear();
}

// A tree 27 ahead, past the mesh end 25 of billboards from 15 with a cross-fade of 10, shares its leaf with a mesh
// tree off to the side (so the leaf reaches nearer than 25): it draws as a single billboard of its picture, red where
// its box stands and the background beside it. With a tree distance below 27 its quad is not drawn.
TEST_P(TreeRenderTest, ATreeInTheCrossFadeZoneDrawsAsItsPictureFacingTheCamera)
{
    Ground(200);
    const int red = Prototype(ColorRGBAf(1, 0, 0, 1));
    Plant(red, 100, 27);
    Plant(red, 96, 20);
    data->GetTreeDatabase().RefreshPrototypes();
    TerrainObject(15, 10, 500);
    Camera& camera = Eye(Vector3f(100, 1, 0));
    Frame();
    TreeRenderSet* trees = CameraSet(camera);
    ASSERT_NE(trees, nullptr);
    EXPECT_EQ(trees->GetMeshTrees(), std::vector<int>{ 1 });
    EXPECT_EQ(trees->GetNearBillboards(), std::vector<int>{ 0 });
    NerraTest::ExpectPixelNear(NerraTest::ReadPixelAt(*device, camera, Vector3f(100, 1, 27)), { 255, 0, 0 },
        "billboard", 3);
    NerraTest::ExpectPixelNear(NerraTest::ReadPixelAt(*device, camera, Vector3f(100, 1.8f, 27)), { 255, 0, 0 },
        "billboard top", 3);
    NerraTest::ExpectPixelNear(NerraTest::ReadPixelAt(*device, camera, Vector3f(101.5f, 1, 27)), { 0, 0, 255 },
        "beside", 0);

    terrain->GetEntry().treeDistance = 26.9f;
    terrain->GetEntry().treeBillboardDistance = 10;
    terrain->GetEntry().treeCrossFadeLength = 5;
    Frame();
    // Mesh end 15: the whole leaf (from 19.5) is one bin mesh; its shader leaves out the quad of the tree past
    // the drawing limit and draws the side tree's.
    EXPECT_TRUE(trees->GetMeshTrees().empty());
    EXPECT_TRUE(trees->GetNearBillboards().empty());
    EXPECT_EQ(trees->GetUsedBins().size(), 1u);
    NerraTest::ExpectPixelNear(NerraTest::ReadPixelAt(*device, camera, Vector3f(100, 1, 27)), { 0, 0, 255 },
        "past the limit", 0);
    NerraTest::ExpectPixelNear(NerraTest::ReadPixelAt(*device, camera, Vector3f(96, 1, 20)), { 255, 0, 0 },
        "side tree's billboard", 3);
}

// A tree 40 high, 300 ahead, covers some 15 pixels of the 128-pixel view: its billboard samples the imposter
// texture's picture (256 texels high) about three levels down the mip chain. The level holds the red picture,
// not the cleared or undefined texels that a chain left as made would give (left out by the cutoff: the sky).
TEST_P(TreeRenderTest, AFarTreeSamplesTheImposterPictureFromItsMipChain)
{
    Ground(400);
    Plant(Prototype(ColorRGBAf(1, 0, 0, 1)), 200, 300, 20.0f);
    data->GetTreeDatabase().RefreshPrototypes();
    TerrainObject(15, 10, 500);
    Camera& camera = Eye(Vector3f(200, 1, 0));
    Frame();
    TreeRenderSet* trees = CameraSet(camera);
    ASSERT_NE(trees, nullptr);
    EXPECT_TRUE(trees->GetMeshTrees().empty());
    ASSERT_TRUE(trees->GetImposter() != nullptr && trees->GetImposter()->GetTexture() != nullptr);
    EXPECT_TRUE(trees->GetImposter()->GetTexture()->HasMipMap());
    NerraTest::ExpectPixelNear(NerraTest::ReadPixelAt(*device, camera, Vector3f(200, 20, 300)), { 255, 0, 0 },
        "far billboard", 3);
    NerraTest::ExpectPixelNear(NerraTest::ReadPixelAt(*device, camera, Vector3f(200, 50, 300)), { 0, 0, 255 },
        "above it", 0);
    // A frame with the pictures kept (no turn) samples the same chain.
    Frame();
    NerraTest::ExpectPixelNear(NerraTest::ReadPixelAt(*device, camera, Vector3f(200, 20, 300)), { 255, 0, 0 },
        "far billboard, next frame", 3);
}

// Meshes and billboards take the tree lights: 2 x ambient (the render settings' 0.2) plus each light's colour
// times N . L. The lamp turned 60 degrees about y shines along (0.866, 0, 0.5) at half intensity: the mesh tree's
// front face (N = -z) and the billboard (facing the eye, N = -z) take 0.5 x 0.5, so white trees show
// 255 x (0.2 + 0.25) = 115 in every channel; with a second, red light from straight ahead the red channel takes
// 255 x 0.95 = 242. The sky stays the background.
TEST_P(TreeRenderTest, MeshesAndBillboardsAreLitByTheTreeLights)
{
    Ground(200);
    const int white = Prototype(ColorRGBAf(1, 1, 1, 1));
    Plant(white, 100, 27);
    Plant(white, 96, 20);
    data->GetTreeDatabase().RefreshPrototypes();
    TerrainObject(15, 10, 500);
    NerraTest::TransformOf(lamp->GetGameObject()).SetLocalEulerAngles(Vector3f(0, 60, 0));
    lamp->SetIntensity(0.5f);
    Camera& camera = Eye(Vector3f(100, 1, 0));
    Frame();
    TreeRenderSet* trees = CameraSet(camera);
    ASSERT_NE(trees, nullptr);
    ASSERT_EQ(trees->GetMeshTrees(), std::vector<int>{ 1 });
    ASSERT_EQ(trees->GetNearBillboards(), std::vector<int>{ 0 });
    NerraTest::ExpectPixelNear(NerraTest::ReadPixelAt(*device, camera, Vector3f(96, 1, 19.5f)), { 115, 115, 115 },
        "mesh tree", 3);
    NerraTest::ExpectPixelNear(NerraTest::ReadPixelAt(*device, camera, Vector3f(100, 1, 27)), { 115, 115, 115 },
        "billboard", 3);

    Nerra::GameObject* holder = objects.Add(NerraTest::NewGameObject("Red lamp", true));
    auto* red = static_cast<Light*>(AddComponentUnchecked(*holder, ClassID::Light, nullptr, nullptr));
    red->SetType(kLightTypeDirectional);
    red->SetColor(ColorRGBAf(1, 0, 0, 1));
    red->SetIntensity(0.5f);
    Frame();
    NerraTest::ExpectPixelNear(NerraTest::ReadPixelAt(*device, camera, Vector3f(96, 1, 19.5f)), { 242, 115, 115 },
        "mesh tree, two lights", 3);
    NerraTest::ExpectPixelNear(NerraTest::ReadPixelAt(*device, camera, Vector3f(100, 1, 27)), { 242, 115, 115 },
        "billboard, two lights", 3);
}

namespace
{
    class SteadyWind : public WindSource
    {
    public:
        Vector3f GetWorldPosition() const override { return Vector3f(0, 0, 0); }
        Vector3f GetWorldForward() const override { return Vector3f(1, 0, 0); }
    };
}

// A steady wind along +x bends a whole mesh tree (bend factor 1) about -z by 7 degrees per unit of wind: its top
// leans into the wind's direction on screen, where the still tree leaves the background.
TEST_P(TreeRenderTest, TheWindBendsANearTreeAwayFromItsSource)
{
    Ground(200);
    Plant(Prototype(ColorRGBAf(1, 0, 0, 1)), 100, 10);
    data->GetTreeDatabase().RefreshPrototypes();
    TerrainObject(15, 10, 500);
    Camera& camera = Eye(Vector3f(100, 1, 0));
    const Vector3f leanedTop(101.0f, 1.6f, 9.5f);
    Frame();
    NerraTest::ExpectPixelNear(NerraTest::ReadPixelAt(*device, camera, leanedTop), { 0, 0, 255 }, "still", 0);

    SteadyWind wind;
    wind.GetValues().m_Strength = 5.0f;
    GetWindSourceList().PushBack(wind.GetListNode());
    Frame();
    Frame();
    TreeRenderSet* trees = CameraSet(camera);
    ASSERT_EQ(trees->GetMeshTrees(), std::vector<int>{ 0 });
    const MaterialPropertyBlock* block =
        static_cast<BaseRenderer*>(trees->GetCullingNodes()[0].renderer)->GetCustomProperties();
    const float* w = block->FindVector(InternPropertyName("_Wind"));
    ASSERT_NE(w, nullptr);
    const float L = std::hypot(w[0], w[2]);
    ASSERT_GT(L, 1.0f);
    EXPECT_NEAR(w[3], 0.0f, 1e-6f);
    // Without turbulence the flutter is none: the bend is the turn about (w.z, 0, -w.x) / L by 7 L degrees.
    Matrix4x4f expected;
    QuaternionToMatrix4x4(AxisAngleToQuaternion(Vector3f(w[2], 0, -w[0]) / L, 7.0f * 3.1415927f / 180.0f * L), expected);
    const float* bend = block->FindProperty(InternPropertyName("_TerrainEngineBendTree"), 4, 4);
    ASSERT_NE(bend, nullptr);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(bend[i], expected.GetPtr()[i], 1e-5f) << i;
    NerraTest::ExpectPixelNear(NerraTest::ReadPixelAt(*device, camera, leanedTop), { 255, 0, 0 }, "bent", 3);
}

// Trees on a Lit ground under a sun shining along (1, -1, 0) with hard shadows of strength 0.7: a tall tree (2 x 4)
// at (100, 20) throws its shadow over x 101..105, where the ground keeps 0.3 of the sun's 0.8 x 0.707; a small
// tree standing in that shadow at (103, 20) loses the same share on its sunlit west face that an unshadowed one at
// (103, 26) keeps. As a billboard the tall tree's picture casts the shadow as well.
TEST_P(TreeRenderTest, WholeTreesAndBillboardsCastShadowsOnALitGroundAndOnEachOther)
{
    // The shadow maps come from the temporary render texture pool, emptied before the device goes.
    struct ScopedPool
    {
        bool own = GetTempRenderTexturePool() == nullptr;
        ScopedPool()
        {
            if (own)
                CreateTempRenderTexturePool();
        }
        ~ScopedPool()
        {
            RenderTexture::SetActive(nullptr);
            ReleaseAllTempRenderTextures();
            if (own)
                DestroyTempRenderTexturePool();
        }
    } pool;
    AddShader("Lit.shader", "Lit");
    (*settings)->SetAmbientLight(ColorRGBAf(0.2f, 0.2f, 0.2f, 1));
    QualitySetting& level = (*quality)->GetQualitySettings()[size_t((*quality)->GetCurrentIndex())];
    level.shadows = 1;
    level.shadowDistance = 40.0f;
    level.shadowResolution = 3;
    level.pixelLightCount = 1;
    constexpr float kStrength = 0.7f;
    constexpr float kSun = 0.8f;
    NerraTest::TransformOf(lamp->GetGameObject()).SetLocalEulerAngles(Vector3f(45, 90, 0));
    lamp->SetIntensity(kSun);
    lamp->GetShadowSettings().m_Type = 1;
    lamp->GetShadowSettings().m_Strength = kStrength;

    Ground(200);
    const int white = Prototype(ColorRGBAf(1, 1, 1, 1));
    Plant(white, 100, 20, 2);
    Plant(white, 103, 20);
    Plant(white, 103, 26);
    data->GetTreeDatabase().RefreshPrototypes();
    ::Terrain& forest = TerrainObject(50, 5, 500);
    const float grey = 0.8f;
    Mesh* cube = CreateMeshObject(kMemGeometry, 4);
    owned.push_back(cube);
    NerraTest::FillCubeMesh(*cube);
    Nerra::GameObject* slab = Prefab("Lit ground", cube,
        { PPtr<Nerra::Material>(ColourMaterial("Lit", ColorRGBAf(grey, grey, grey, 1))) });
    NerraTest::TransformOf(*slab).SetPosition(Vector3f(100, -0.05f, 30));
    NerraTest::TransformOf(*slab).SetLocalScale(Vector3f(40, 0.1f, 60));
    slab->Activate();
    Camera& camera = Eye(Vector3f(100, 4, 12));
    NerraTest::TransformOf(camera.GetGameObject()).SetLocalEulerAngles(Vector3f(20, 0, 0));

    const float diffuse = kSun * std::sqrt(0.5f);
    const auto level255 = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    const int groundLit = level255(grey * (0.2f + diffuse));
    const int groundShadowed = level255(grey * (0.2f + diffuse * (1.0f - kStrength)));
    const Vector3f under(102, 0, 20), beside(102, 0, 24);

    Frame();
    TreeRenderSet* trees = CameraSet(camera);
    ASSERT_NE(trees, nullptr);
    ASSERT_EQ(trees->GetMeshTrees(), (std::vector<int>{ 0, 1, 2 }));
    NerraTest::ExpectPixelNear(NerraTest::ReadPixelAt(*device, camera, beside), { groundLit, groundLit, groundLit },
        "the ground beside the tree", 3);
    NerraTest::ExpectPixelNear(NerraTest::ReadPixelAt(*device, camera, under),
        { groundShadowed, groundShadowed, groundShadowed }, "the ground in the tree's shadow", 3);
    // The west faces of the shadowed and the free small tree: the same light but for the sun's shadowed share.
    const std::vector<uint8_t> free = NerraTest::ReadPixelAt(*device, camera, Vector3f(102.5f, 0.5f, 26));
    const std::vector<uint8_t> shaded = NerraTest::ReadPixelAt(*device, camera, Vector3f(102.5f, 0.5f, 20));
    const int loss = level255(diffuse * kStrength);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(int(free[c]) - int(shaded[c]), loss, 3) << "channel " << c << ": the small tree in the shadow";

    // From 5 on the trees are billboards, whose pictures cast the shadow.
    forest.GetEntry().treeBillboardDistance = 5;
    forest.GetEntry().treeCrossFadeLength = 0;
    Frame();
    ASSERT_TRUE(trees->GetMeshTrees().empty());
    NerraTest::ExpectPixelNear(NerraTest::ReadPixelAt(*device, camera, beside), { groundLit, groundLit, groundLit },
        "the ground beside the billboard", 3);
    // The picture faces the eye, leaning back by its 20 degrees: the middle of its shadow falls at z 20 + 2 tan 20.
    NerraTest::ExpectPixelNear(NerraTest::ReadPixelAt(*device, camera, Vector3f(102, 0, 20.73f)),
        { groundShadowed, groundShadowed, groundShadowed }, "the ground in the billboard's shadow", 3);
}
