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
#include "Runtime/Camera/Light.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Math/Rotation.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Shaders/Prismal/PropertySheet.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Terrain/TreeImposter.h"
#include "Runtime/Terrain/TreeRenderer.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Camera/CameraFrameTestSupport.h"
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

    // A mesh tree's front face, red; the far bin's billboards above the near trees, green; the sky above them.
    NerraTest::ExpectPixelNear(NerraTest::ReadPixelAt(*device, camera, Vector3f(100, 1, 19.5f)), { 255, 0, 0 },
        "mesh tree", 3);
    NerraTest::ExpectPixelNear(NerraTest::ReadPixelAt(*device, camera, Vector3f(100, 20, 150)), { 0, 255, 0 },
        "far billboard", 3);
    NerraTest::ExpectPixelNear(NerraTest::ReadPixelAt(*device, camera, Vector3f(100, 80, 150)), { 0, 0, 255 },
        "sky", 0);
}
