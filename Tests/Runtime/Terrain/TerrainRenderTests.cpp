// Terrain components drawn by real camera frames on the ES 2 (false) and ES 3 (true) devices, checked by the
// pixels read back: a height profile at level 0, two linked terrains without cracks and with continuous
// normals (and unlinked ones with both faults), the uploads of steady and changing frames, and the camera
// sets as cameras move, stay away and terrains move.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Nerra/HeadlessGLContext.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/Lighting/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDeviceGLES.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Renderers/CullingScene.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Terrain/PatchIndexStrips.h"
#include "Runtime/Terrain/PatchQuadtree.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Image/ImageOperations.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Camera/CameraFrameTestSupport.h"
#include "Tests/Runtime/Camera/LitSceneTestSupport.h"
#include "Tests/Runtime/GfxDevice/HeadlessDeviceTestSupport.h"
#include "Tests/Runtime/Shaders/Prismal/ShaderTestSupport.h"
#include "Tests/Runtime/Terrain/TerrainTestSupport.h"
#include "Tests/Runtime/Terrain/TerrainDeviceTestSupport.h"

using Nerra::Material;

namespace
{

    constexpr int kSize = 64;

    // A shader of one pass showing the interpolated normal as colour (n x 0.5 + 0.5).
    std::string NormalShader()
    {
        const std::string stages = "#ifdef VERTEX\nattribute vec4 _glesVertex;\nattribute vec3 _glesNormal;\n"
                                   "uniform highp mat4 glstate_matrix_mvp;\nvarying mediump vec3 n;\n"
                                   "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; n = _glesNormal; }\n"
                                   "#endif\n#ifdef FRAGMENT\nvarying mediump vec3 n;\n"
                                   "void main() { gl_FragColor = vec4(n * 0.5 + 0.5, 1.0); }\n#endif\n";
        const std::string stages3 = "#ifdef VERTEX\nin vec4 _glesVertex;\nin vec3 _glesNormal;\n"
                                    "uniform highp mat4 glstate_matrix_mvp;\nout mediump vec3 n;\n"
                                    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; n = _glesNormal; }\n"
                                    "#endif\n#ifdef FRAGMENT\nin mediump vec3 n;\nout lowp vec4 color;\n"
                                    "void main() { color = vec4(n * 0.5 + 0.5, 1.0); }\n#endif\n";
        return std::string("Shader \"Test/TerrainNormals\" {\nSubShader { Tags { \"Queue\"=\"Geometry\" }\n") +
               "Pass { Cull Off Program \"vp\" {\nSubProgram \"gles \" { \"!!GLES\n" + stages + "\" }\n" +
               "SubProgram \"gles3 \" { \"!!GLES3#version 300 es\n" + stages3 + "\" }\n} } }\nFallback Off\n}\n";
    }

    class TerrainRenderTest : public NerraTest::TerrainDeviceTest
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            // The strips the runtime's start-up makes (other tests free them).
            CreatePatchIndexCache();
            ASSERT_NO_FATAL_FAILURE(StartDevice(kSize));
            UpdateRenderersInUpdateList();
        }
        void TearDown() override
        {
            RenderTexture::SetActive(nullptr);
            // The terrains give their buffers back while the device is there.
            objects.DeleteAll();
            UpdateRenderersInUpdateList();
            if (CullingScene* scene = GetCullingScene())
                scene->ProcessPendingRemovals();
            CullingSceneFrameEnd();
            for (Object* object : owned)
                DestroyObjectChecked(object);
            datas.clear();
            StopDevice();
        }

        TerrainData& MakeData(int levels, const Vector3f& scale, const NerraTest::TerrainSample& sample)
        {
            datas.push_back(NerraTest::MakeObject<TerrainData>());
            NerraTest::FillTerrainData(*datas.back(), levels, scale, sample);
            return *datas.back();
        }
        Material& MakeMaterial(const std::string& text, const ColorRGBAf& color)
        {
            Shader* shader = NerraTest::NewObject<Shader>();
            EXPECT_TRUE(shader->SetScriptText(text));
            owned.push_back(shader);
            Material* material = Material::CreateMaterial(shader, 0);
            owned.insert(owned.begin(), material);
            material->SetColor(InternPropertyName("_Color"), color);
            return *material;
        }
        Material& Red() { return MakeMaterial(NerraTest::FlatShader("Test/TerrainRed", "Geometry", false), ColorRGBAf(1, 0, 0, 1)); }
        // A terrain component drawing the data at the position with a pixel error and the material.
        Terrain& MakeTerrain(TerrainData& data, const Vector3f& position, float pixelError, int maximumLOD,
            Material& material)
        {
            Nerra::GameObject* gameObject = objects.Add(NerraTest::NewGameObject("Terrain", false));
            NerraTest::TransformOf(*gameObject).SetPosition(position);
            auto* terrain = static_cast<Terrain*>(
                ProduceAndAttachComponent(*gameObject, Terrain::kClassID, nullptr, nullptr, nullptr));
            terrain->SetTerrainData(PPtr<TerrainData>(&data));
            terrain->SetPixelError(pixelError);
            terrain->SetMaximumLOD(maximumLOD);
            terrain->SetMaterialOverride(PPtr<Material>(&material));
            gameObject->Activate();
            return *terrain;
        }
        // An orthographic camera over 4 x 4 units at the position and rotation, clearing to black.
        Camera& MakeCamera(const Vector3f& position, const Quaternionf& rotation, bool orthographic = true)
        {
            Nerra::GameObject* gameObject = objects.Add(NerraTest::NewGameObject("Camera", true));
            Transform& transform = NerraTest::TransformOf(*gameObject);
            transform.SetPosition(position);
            transform.SetRotation(rotation);
            auto* camera = static_cast<Camera*>(AddComponentUnchecked(*gameObject, ClassID::Camera, nullptr, nullptr));
            camera->SetOrthographic(orthographic);
            camera->SetOrthographicSize(2.0f);
            camera->SetNear(0.3f);
            camera->SetFar(100.0f);
            camera->SetClearFlags(Camera::kSolidColor);
            camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
            return *camera;
        }
        void Frame()
        {
            device->ResetFrameStats();
            NerraTest::RenderCamerasFrame(*device);
            (*time)->Update();
        }
        std::vector<uint8_t> Screen()
        {
            std::vector<uint8_t> rgba(size_t(kSize) * kSize * 4);
            device->CaptureScreenshot(0, 0, kSize, kSize, rgba.data());
            return rgba;
        }
        static const uint8_t* At(const std::vector<uint8_t>& screen, int x, int y)
        {
            return &screen[(size_t(y) * kSize + size_t(x)) * 4];
        }
        static PatchQuadtree* QuadtreeOf(Terrain& terrain, size_t set = 0)
        {
            auto& sets = terrain.GetEntry().cameraRenderers;
            return set < sets.size() ? sets[set].quadtree : nullptr;
        }

        std::vector<NerraTest::ObjectPtr<TerrainData>> datas;
        std::vector<Object*> owned;
        NerraTest::OwnedGameObjects objects;
    };

    // Rotation about x by the angle in degrees (positive tips the view down).
    Quaternionf Pitch(float degrees)
    {
        return AxisAngleToQuaternion(Vector3f(1, 0, 0), degrees * 3.14159265f / 180.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, TerrainRenderTest, ::testing::Bool(), NerraTest::DeviceName);

TEST_P(TerrainRenderTest, EveryPixelColumnEndsAtTheInterpolatedHeightOfTheTerrainsFarEdge)
{
    // 65 x 65 samples over x in [-2, 2] (one pixel a sample) and z in [0, 1]; heights along x only.
    auto value = [](int x, int) {
        const float f = 0.5f + 1.5f * float(x) / 64.0f + 0.5f * std::sin(float(x) * 0.25f);
        return int16_t(std::lround(f / 4.0f * 32766.0f));
    };
    TerrainData& data = MakeData(2, Vector3f(1.0f / 16.0f, 4.0f, 1.0f / 64.0f), value);
    Terrain& terrain = MakeTerrain(data, Vector3f(-2, -2, 0), 0.0001f, -1, Red());
    // Looking along +z, tipped down 20 degrees: a point shows at v = (y - 2.5) cos 20 + (z + 10) sin 20.
    MakeCamera(Vector3f(0, 2.5f, -10), Pitch(20));
    Frame();
    PatchQuadtree* tree = QuadtreeOf(terrain);
    ASSERT_NE(tree, nullptr);
    for (const PatchNode& node : tree->GetNodes())
        EXPECT_EQ(node.state == kPatchRendered, node.level == 0) << node.x << " " << node.z << " " << node.level;
    const std::vector<uint8_t> screen = Screen();
    const float c = std::cos(20.0f * 3.14159265f / 180.0f), s = std::sin(20.0f * 3.14159265f / 180.0f);
    for (int column = 1; column < kSize - 1; ++column)
    {
        // Column centre x = -2 + (column + 0.5) / 16: halfway between samples column and column + 1.
        const float height = -2.0f + 0.5f * float(value(column, 0) + value(column + 1, 0)) * 4.0f / 32766.0f;
        const float top = (height - 2.5f) * c + (1.0f + 10.0f) * s;
        // The highest row whose centre lies below the edge.
        const int expected = int(std::ceil(16.0f * (top + 2.0f) - 0.5f)) - 1;
        int found = -1;
        for (int row = kSize - 1; row >= 0 && found < 0; --row)
            if (At(screen, column, row)[0] > 128)
                found = row;
        EXPECT_LE(std::abs(found - expected), 1) << "column " << column << ": " << found << ", expected " << expected;
    }
}

namespace
{
    // Two 65 x 65 terrains side by side along x, one pixel a sample, the left one over x in [-4, 0]. Heights
    // along the shared column (left x = 64, right x = 0) alternate by 0.25 between odd and even z, fading
    // over 16 samples on either side.
    int16_t SeamValue(int x, int z, bool right)
    {
        const int d = right ? x : 64 - x;
        const float zigzag = (z % 2 == 1) ? 0.25f * std::max(0.0f, 1.0f - float(d) / 16.0f) : 0.0f;
        return int16_t(std::lround((1.0f + zigzag) / 4.0f * 32766.0f));
    }
}

TEST_P(TerrainRenderTest, LinkedTerrainsBalanceAndStitchTheirSeamAndUnlinkedOnesCrack)
{
    const Vector3f scale(1.0f / 16.0f, 4.0f, 1.0f / 16.0f);
    TerrainData& leftData = MakeData(2, scale, [](int x, int z) { return SeamValue(x, z, false); });
    TerrainData& rightData = MakeData(2, scale, [](int x, int z) { return SeamValue(x, z, true); });
    Material& red = Red();
    // The left one at level 0, the right one as coarse as it gets.
    Terrain& left = MakeTerrain(leftData, Vector3f(-4, -3, -2), 0.0001f, 0, red);
    Terrain& right = MakeTerrain(rightData, Vector3f(0, -3, -2), 1000000.0f, -1, red);
    // From below, looking up along (0.5, 0.866, 0): every ray crosses the height field once, so a pixel
    // shows the sky only through a crack. The seam (x = 0, y from -2 to -1.75) shows as a band of columns.
    const Quaternionf look = AxisAngleToQuaternion(Vector3f(0, 0, 1), -3.14159265f / 6.0f) * Pitch(-90);
    Camera& camera = MakeCamera(Vector3f(-4.0f / 0.866f, -10, 0), look);
    const std::vector<int> low = NerraTest::ScreenPixelOf(camera, Vector3f(0, -2, 0));
    const std::vector<int> high = NerraTest::ScreenPixelOf(camera, Vector3f(0, -1.75f, 0));
    ASSERT_EQ(NerraTest::ScreenPixelOf(camera, Vector3f(0, -2, -1.5f))[0], low[0]);
    const int first = std::min(low[0], high[0]), last = std::max(low[0], high[0]);
    ASSERT_TRUE(first > 4 && last < kSize - 4 && last - first <= 3) << first << " " << last;
    for (bool linked : { false, true })
    {
        if (linked)
        {
            left.SetNeighbours(nullptr, nullptr, &right, nullptr);
            right.SetNeighbours(&left, nullptr, nullptr, nullptr);
        }
        Frame();
        PatchQuadtree* l = QuadtreeOf(left);
        PatchQuadtree* r = QuadtreeOf(right);
        ASSERT_TRUE(l != nullptr && r != nullptr);
        for (int z = 0; z < 4; ++z)
        {
            const PatchNode* edge = l->FindPatchNode(3, z, 0);
            ASSERT_EQ(edge->state, kPatchRendered);
            EXPECT_EQ((edge->edgeMask & 2) != 0, !linked) << "left patch " << z << "'s border side";
        }
        int coarsest = 0;
        for (const PatchNode& node : r->GetNodes())
        {
            if (node.state != kPatchRendered || node.x != 0)
                continue;
            coarsest = std::max(coarsest, node.level);
            EXPECT_NE(node.edgeMask & 1, 0) << "the coarser side draws its border in full";
        }
        // Level 0 beside level 1 once balanced; unlinked the right one stays one root patch.
        EXPECT_EQ(coarsest, linked ? 1 : 2);

        const std::vector<uint8_t> screen = Screen();
        int sky = 0;
        for (int row = 4; row < kSize - 4; ++row)
            for (int column = first - 1; column <= last + 1; ++column)
                sky += At(screen, column, row)[0] < 128;
        if (linked)
            EXPECT_EQ(sky, 0) << "sky through the seam";
        else
            EXPECT_GT(sky, 8) << "the unstitched seam shows no crack";
    }
}

TEST_P(TerrainRenderTest, NormalsAcrossALinkedBorderMatchAndAnUnlinkedBorderClampsThem)
{
    // Both sloping up along x at 45 degrees, continuous across x = 0; seen from above at level 0.
    const Vector3f scale(1.0f / 16.0f, 8.0f, 1.0f / 16.0f);
    auto slope = [](float offset) {
        return [offset](int x, int) { return int16_t(std::lround((offset + float(x) / 16.0f) / 8.0f * 32766.0f)); };
    };
    TerrainData& leftData = MakeData(2, scale, slope(0.0f));
    TerrainData& rightData = MakeData(2, scale, slope(4.0f));
    Material& normals = MakeMaterial(NormalShader(), ColorRGBAf(1, 1, 1, 1));
    Terrain& left = MakeTerrain(leftData, Vector3f(-4, -10, -2), 0.0001f, 0, normals);
    Terrain& right = MakeTerrain(rightData, Vector3f(0, -10, -2), 0.0001f, 0, normals);
    MakeCamera(Vector3f(0, 20, 0), Pitch(90));
    // The Sobel normal of a 45-degree slope: (-0.707, 0.707, 0), red 0.146; clamped at a border (-0.447,
    // 0.894, 0), red 0.276.
    const int slopeRed = int(std::lround((0.5f - 0.5f * std::sqrt(0.5f)) * 255.0f));
    for (bool linked : { false, true })
    {
        if (linked)
        {
            left.SetNeighbours(nullptr, nullptr, &right, nullptr);
            right.SetNeighbours(&left, nullptr, nullptr, nullptr);
        }
        Frame();
        const std::vector<uint8_t> screen = Screen();
        const int row = kSize / 2;
        // Columns 31 and 32 lie on either side of x = 0; columns 16 and 48 in the middle of each terrain.
        EXPECT_NEAR(At(screen, 16, row)[0], slopeRed, 3);
        EXPECT_NEAR(At(screen, 48, row)[0], slopeRed, 3);
        for (int column : { 31, 32 })
        {
            if (linked)
                EXPECT_NEAR(At(screen, column, row)[0], slopeRed, 3) << "column " << column;
            else
                EXPECT_GT(At(screen, column, row)[0], slopeRed + 10) << "column " << column;
        }
        EXPECT_NEAR(At(screen, 31, row)[1], At(screen, 32, row)[1], linked ? 2 : 255);
    }
}

namespace
{
    // (state, edge mask) of every node.
    std::vector<std::pair<int, int>> Snapshot(PatchQuadtree& tree)
    {
        std::vector<std::pair<int, int>> out;
        for (const PatchNode& node : tree.GetNodes())
            out.emplace_back(node.state, node.edgeMask);
        return out;
    }
}

TEST_P(TerrainRenderTest, PatchesUploadOnlyWhenTheyStartRenderingOrTheirStitchingChanges)
{
    // 64 x 64 units, flat; K = 0.3 / (0.3 tan 30) / (2 x 2.771 / 64) = 20: a level-1 patch (error 1) splits
    // within 20 of the camera, the root within 40. Seen from above, orthographic over all of it.
    TerrainData& data = MakeData(2, Vector3f(1, 10, 1), [](int, int) { return int16_t(0); });
    Terrain& terrain = MakeTerrain(data, Vector3f(0, 0, 0), 2.0f * std::sqrt(3.0f) * 32.0f / 40.0f, -1, Red());
    Camera& camera = MakeCamera(Vector3f(8, 10, 8), Pitch(90));
    camera.SetOrthographicSize(40.0f);
    camera.SetFov(60.0f);
    const Nerra::GfxDeviceStats::DrawStats& stats = device->GetFrameStats().GetDrawStats();
    auto rendered = [](PatchQuadtree& tree) {
        int count = 0;
        for (const PatchNode& node : tree.GetNodes())
            count += node.state == kPatchRendered;
        return count;
    };
    Frame();
    PatchQuadtree* tree = QuadtreeOf(terrain);
    ASSERT_NE(tree, nullptr);
    // Four level-0 patches in the near level-1 patch, three level-1 patches.
    EXPECT_EQ(rendered(*tree), 7);
    EXPECT_EQ(stats.vboUploads, 7);
    EXPECT_EQ(stats.ibUploads, 7);

    Frame();
    EXPECT_EQ(stats.vboUploads, 0) << "an unchanged frame";
    EXPECT_EQ(stats.ibUploads, 0) << "an unchanged frame";

    // Moved over the border of the first two level-1 patches: the second splits too; patches (1, 0) and
    // (1, 1) of level 0 stay and lose their stitched side.
    const std::vector<std::pair<int, int>> before = Snapshot(*tree);
    NerraTest::TransformOf(camera.GetGameObject()).SetPosition(Vector3f(32, 10, 8));
    Frame();
    const std::vector<std::pair<int, int>> after = Snapshot(*tree);
    int started = 0, restitched = 0;
    for (size_t i = 0; i < after.size(); ++i)
    {
        if (after[i].first != kPatchRendered)
            continue;
        if (before[i].first != kPatchRendered)
            ++started;
        else if (before[i].second != after[i].second)
            ++restitched;
    }
    EXPECT_EQ(started, 4);
    EXPECT_EQ(restitched, 2);
    EXPECT_EQ(stats.vboUploads, started);
    EXPECT_EQ(stats.ibUploads, started + restitched);
    // The level-1 patch that split gave its buffer back; the new level-0 patches took it and new ones.
    EXPECT_EQ(tree->GetFreeVBOCount(), 0u);

    // Giving up the buffers refills every rendered patch at its next draw.
    GetITerrainManager()->ReleaseTerrainBuffers();
    Frame();
    EXPECT_EQ(stats.vboUploads, rendered(*tree));
    EXPECT_EQ(stats.ibUploads, rendered(*tree));
}

TEST_P(TerrainRenderTest, CameraSetsFollowTheirCameraTheTerrainsPlaceAndItsData)
{
    TerrainData& data = MakeData(1, Vector3f(4.0f / 32.0f, 1, 4.0f / 32.0f), [](int, int) { return int16_t(0); });
    Terrain& terrain = MakeTerrain(data, Vector3f(-2, -1, -2), 1.0f, -1, Red());
    Camera& first = MakeCamera(Vector3f(0, 5, 0), Pitch(90));
    Camera& second = MakeCamera(Vector3f(0, 5, 0), Pitch(90));
    second.SetDepth(1.0f);
    Frame();
    ASSERT_EQ(terrain.GetEntry().cameraRenderers.size(), 2u);
    EXPECT_EQ(terrain.GetEntry().cameraRenderers[0].camera, &first);
    EXPECT_EQ(terrain.GetEntry().cameraRenderers[1].camera, &second);
    EXPECT_EQ(Screen()[(size_t(2) * kSize + 2) * 4], 255) << "the terrain covers the view";

    // Moved: both sets go and the next pass makes them at the new place.
    NerraTest::TransformOf(terrain.GetGameObject()).SetPosition(Vector3f(-1, -1, -2));
    Frame();
    ASSERT_EQ(terrain.GetEntry().cameraRenderers.size(), 2u);
    EXPECT_EQ(QuadtreeOf(terrain)->GetPosition(), Vector3f(-1, -1, -2));
    EXPECT_EQ(QuadtreeOf(terrain)->GetRoot()->worldBounds.m_Center.x, 1.0f);
    const std::vector<uint8_t> moved = Screen();
    EXPECT_EQ(At(moved, 2, 32)[0], 0) << "left of the moved terrain";
    EXPECT_EQ(At(moved, 24, 32)[0], 255) << "on the moved terrain";

    // A camera that stops drawing keeps its set for 100 frames and loses it after 101.
    first.SetEnabled(false);
    for (int frame = 0; frame < 100; ++frame)
        Frame();
    EXPECT_EQ(terrain.GetEntry().cameraRenderers.size(), 2u);
    Frame();
    ASSERT_EQ(terrain.GetEntry().cameraRenderers.size(), 1u);
    EXPECT_EQ(terrain.GetEntry().cameraRenderers[0].camera, &second);
    // A set whose camera pointer is gone goes at the next pass.
    terrain.GetEntry().cameraRenderers[0].camera = nullptr;
    Frame();
    ASSERT_EQ(terrain.GetEntry().cameraRenderers.size(), 1u);
    EXPECT_EQ(terrain.GetEntry().cameraRenderers[0].camera, &second);
}

TEST_P(TerrainRenderTest, DrawFlagsOfOneUseThePassMaterialsEverywhereAndNoTerrainDrawsNothing)
{
    TerrainData& data = MakeData(2, Vector3f(4.0f / 64.0f, 1, 4.0f / 64.0f), [](int, int) { return int16_t(0); });
    Terrain& terrain = MakeTerrain(data, Vector3f(-2, -1, -2), 0.0001f, -1, Red());
    // Only patch (0, 0), straight under the camera at distance 6, lies within the base-map distance.
    terrain.SetBaseMapDistance(6.001f);
    MakeCamera(Vector3f(-1.9f, 5, -1.9f), Pitch(90));
    for (int flags : { 7, 1 })
    {
        terrain.SetDrawFlags(flags);
        Frame();
        int near = 0, far = 0;
        for (const PatchNode& node : QuadtreeOf(terrain)->GetNodes())
        {
            if (node.state != kPatchRendered)
                continue;
            near += (node.flags & kPatchNearerThanBaseMap) != 0;
            far += (node.flags & kPatchNearerThanBaseMap) == 0;
        }
        EXPECT_EQ(near + far, 16) << flags;
        EXPECT_EQ(far, flags == 1 ? 0 : 15) << flags;
    }

    // Without the heightmap bit nothing is drawn; without a registered terrain neither.
    terrain.SetDrawFlags(kDrawTrees | kDrawDetails);
    Frame();
    EXPECT_EQ(At(Screen(), 32, 32)[0], 0);
    terrain.SetDrawFlags(1);
    Frame();
    EXPECT_EQ(At(Screen(), 32, 32)[0], 255);
    terrain.SetEnabled(false);
    EXPECT_FALSE(terrain.IsRegistered());
    EXPECT_TRUE(GetITerrainManager()->GetRegisteredTerrains()->empty());
    EXPECT_EQ(GetITerrainManager()->GetCurrentTerrain(), nullptr);
    Frame();
    const std::vector<uint8_t> screen = Screen();
    for (size_t i = 0; i < screen.size(); i += 4)
        ASSERT_EQ(screen[i], 0) << "pixel " << i / 4;
    terrain.SetEnabled(true);
    EXPECT_EQ(GetITerrainManager()->GetCurrentTerrain(), &terrain.GetEntry());
}

TEST_P(TerrainRenderTest, TheDatasChangesReachTheComponentsEntry)
{
    TerrainData& data = MakeData(1, Vector3f(1, 1, 1), [](int, int) { return int16_t(0); });
    Terrain& terrain = MakeTerrain(data, Vector3f(0, 0, 0), 1.0f, -1, Red());
    MakeCamera(Vector3f(16, 5, 16), Pitch(90));
    Frame();
    ASSERT_EQ(terrain.GetEntry().cameraRenderers.size(), 1u);
    EXPECT_EQ(data.GetUsers().count(terrain.GetGameObject().GetInstanceID()), 1u);
    EXPECT_EQ(terrain.GetEntry().changeFlags, 0);
    // New tree prototypes: the trees reload at the next pass.
    data.GetTreeDatabase().RefreshPrototypes();
    EXPECT_EQ(terrain.GetEntry().changeFlags, kTerrainTreesChanged);
    Frame();
    EXPECT_EQ(terrain.GetEntry().changeFlags, 0);
    // The data destroyed: the terrain leaves the manager with its sets.
    datas.clear();
    EXPECT_FALSE(terrain.IsRegistered());
    EXPECT_TRUE(terrain.GetEntry().cameraRenderers.empty());
    EXPECT_TRUE(GetITerrainManager()->GetRegisteredTerrains()->empty());
    Frame();
    EXPECT_EQ(At(Screen(), 32, 32)[0], 0);
}

TEST_P(TerrainRenderTest, BeyondTheBaseMapDistanceTheBaseMapsColourShows)
{
    // The registry's "Diffuse" draws the base map; the template's plain shader (no "SplatCount") draws the
    // patches within the base-map distance in its own colour.
    int previousMapper = 0;
    if (GameManager* previous = GetManagerFromContext(ManagerContext::kScriptMapper))
        previousMapper = previous->GetInstanceID();
    auto* mapper = static_cast<ScriptMapper*>(Object::Produce(ClassID::ScriptMapper, 0, kMemBaseObject, 0));
    SetManagerInContext(ManagerContext::kScriptMapper, mapper);
    Shader* diffuse = NerraTest::NewObject<Shader>();
    owned.push_back(diffuse);
    ASSERT_TRUE(diffuse->SetScriptText(NerraTest::BuiltinShaderSource("Diffuse.shader")));
    mapper->GetShaders().m_ObjectToName.emplace(PPtr<Shader>(diffuse), "Diffuse");
    mapper->GetShaders().RebuildNameIndex();
    std::string plain = NerraTest::FlatShader("Test/TerrainPlain", "Geometry", false);
    for (size_t at = plain.find("_Color"); at != std::string::npos; at = plain.find("_Color", at + 1))
        plain.replace(at, 6, "_Plain");
    Material& material = MakeMaterial(plain, ColorRGBAf(1, 1, 1, 1));
    material.SetColor(InternPropertyName("_Plain"), ColorRGBAf(1, 0, 0, 1));

    // One layer of solid (40, 200, 90) fully weighted: the base map is that colour.
    TerrainData& data = MakeData(2, Vector3f(4.0f / 64.0f, 1, 4.0f / 64.0f), [](int, int) { return int16_t(0); });
    SplatDatabase& splats = data.GetSplatDatabase();
    splats.m_AlphamapResolution = 16;
    splats.m_BaseMapResolution = 16;
    Texture2D* layer = CreateTexture2DObject(kMemTexture, 0);
    owned.push_back(layer);
    layer->InitTexture(4, 4, 4, 0, 1, 0);
    ImageReference image;
    ASSERT_TRUE(layer->GetImageReference(&image, 0, 0));
    for (int i = 0; i < 16; ++i)
    {
        uint8_t* texel = image.GetImageData() + (i / 4) * image.GetRowBytes() + (i % 4) * 4;
        texel[0] = 40, texel[1] = 200, texel[2] = 90, texel[3] = 255;
    }
    SplatPrototype prototype;
    prototype.texture = layer;
    splats.m_Splats.push_back(prototype);
    splats.AwakeAfterLoad(0);
    for (const PPtr<Texture2D>& alpha : splats.m_AlphaTextures)
        owned.push_back(alpha.operator Texture2D*());

    // Seen from above over patch (0, 0) (x and z from -2 to -1, pixels 30 to 46 of the view from -3.9 to 0.1):
    // within 6.001 only that patch.
    Terrain& terrain = MakeTerrain(data, Vector3f(-2, -1, -2), 0.0001f, -1, material);
    terrain.SetBaseMapDistance(6.001f);
    MakeCamera(Vector3f(-1.9f, 5, -1.9f), Pitch(90));
    Frame();
    ASSERT_NE(splats.GetBaseMap(), nullptr);
    const std::vector<uint8_t> screen = Screen();
    const uint8_t* near = At(screen, 36, 36);
    EXPECT_TRUE(near[0] == 255 && near[1] == 0 && near[2] == 0)
        << "patch (0, 0) in the template's colour: " << int(near[0]) << " " << int(near[1]) << " " << int(near[2]);
    for (const std::vector<int>& at : std::vector<std::vector<int>>{ { 56, 36 }, { 36, 56 }, { 56, 56 } })
    {
        const uint8_t* pixel = At(screen, at[0], at[1]);
        EXPECT_TRUE(std::abs(pixel[0] - 40) <= 3 && std::abs(pixel[1] - 200) <= 3 && std::abs(pixel[2] - 90) <= 3)
            << at[0] << " " << at[1] << ": " << int(pixel[0]) << " " << int(pixel[1]) << " " << int(pixel[2]);
    }
    objects.DeleteAll();
    SetManagerInContext(ManagerContext::kScriptMapper,
        previousMapper != 0 ? dynamic_cast<GameManager*>(Object::FindLoadedObject(previousMapper)) : nullptr);
    DeleteObject(mapper);
}

TEST_P(TerrainRenderTest, FiveSplatLayersUnderLinearFogShowTheFoggedSumOfTheirWeightedColours)
{
    // The built-in splat passes found by name: the first pass draws layers 0-3, the add pass (Blend One One)
    // layer 4 on top.
    int previousMapper = 0;
    if (GameManager* previous = GetManagerFromContext(ManagerContext::kScriptMapper))
        previousMapper = previous->GetInstanceID();
    auto* mapper = static_cast<ScriptMapper*>(Object::Produce(ClassID::ScriptMapper, 0, kMemBaseObject, 0));
    SetManagerInContext(ManagerContext::kScriptMapper, mapper);
    Shader* firstPass = nullptr;
    for (const char* file : { "TerrainSplatmap-FirstPass.shader", "TerrainSplatmap-AddPass.shader" })
    {
        Shader* shader = NerraTest::NewObject<Shader>();
        owned.push_back(shader);
        ASSERT_TRUE(shader->SetScriptText(NerraTest::BuiltinShaderSource(file))) << file;
        mapper->GetShaders().m_ObjectToName.emplace(PPtr<Shader>(shader), shader->GetName());
        firstPass = firstPass != nullptr ? firstPass : shader;
    }
    mapper->GetShaders().RebuildNameIndex();
    Material* material = Material::CreateMaterial(firstPass, 0);
    owned.insert(owned.begin(), material);

    // Five solid layers, each weighted 0.2 (51 / 255) everywhere.
    const ColorRGBAf colours[5] = { { 1, 0, 0, 1 }, { 0, 1, 0, 1 }, { 0, 0, 1, 1 }, { 0.6f, 0.6f, 0.2f, 1 },
                                    { 0.4f, 0.2f, 1.0f, 1 } };
    TerrainData& data = MakeData(1, Vector3f(1, 1, 1), [](int, int) { return int16_t(0); });
    SplatDatabase& splats = data.GetSplatDatabase();
    splats.m_AlphamapResolution = 4;
    for (const ColorRGBAf& colour : colours)
    {
        Texture2D* layer = CreateTexture2DObject(kMemTexture, 0);
        owned.push_back(layer);
        layer->InitTexture(4, 4, 4, 0, 1, 0);
        for (int i = 0; i < 16; ++i)
            layer->SetPixel(0, i % 4, i / 4, colour);
        layer->Apply(false, false);
        SplatPrototype prototype;
        prototype.texture = layer;
        splats.m_Splats.push_back(prototype);
    }
    splats.AwakeAfterLoad(0);
    ASSERT_EQ(splats.m_AlphaTextures.size(), 2u);
    const float w = 51.0f / 255.0f;
    for (size_t k = 0; k < 2; ++k)
    {
        Texture2D* alpha = splats.m_AlphaTextures[k];
        owned.push_back(alpha);
        const ColorRGBAf weights = k == 0 ? ColorRGBAf(w, w, w, w) : ColorRGBAf(w, 0, 0, 0);
        for (int i = 0; i < 16; ++i)
            alpha->SetPixel(0, i % 4, i / 4, weights);
        alpha->Apply(false, false);
    }

    // Linear fog that leaves half of the terrain's colour at the camera's view depth of 6.
    const float near = 0.3f, far = 100.0f, depth = 6.0f;
    const float clipZ = ((far + near) * depth - 2.0f * far * near) / (far - near);
    const ColorRGBAf fog(0.6f, 0.2f, 0.4f, 1.0f);
    RenderSettings& render = **settings;
    render.SetFogMode(Nerra::kFogLinear);
    render.SetFogColor(fog);
    render.SetLinearFogStart(0.0f);
    render.SetLinearFogEnd(2.0f * clipZ);
    render.SetFog(true);

    Terrain& terrain = MakeTerrain(data, Vector3f(0, -1, 0), 1.0f, -1, *material);
    terrain.SetBaseMapDistance(1000.0f);
    Camera& camera = MakeCamera(Vector3f(16, 5, 16), Pitch(90), false);
    camera.SetFov(60.0f);
    camera.SetNear(near);
    camera.SetFar(far);
    NerraTest::LogCapture log;
    Frame();
    render.SetFog(false);
    EXPECT_EQ(log.ConsoleText().find("failed to patch fog"), std::string::npos) << log.ConsoleText();

    // Each pass fogs its own share: the first towards the fog colour, the add pass towards black, so the
    // frame is the fog colour once, over the sum of all five layers.
    ColorRGBAf sum(0, 0, 0, 0);
    for (const ColorRGBAf& colour : colours)
        sum = ColorRGBAf(sum.r + w * colour.r, sum.g + w * colour.g, sum.b + w * colour.b, 0);
    const float kept = 0.5f;
    const float expected[3] = { fog.r * (1 - kept) + sum.r * kept, fog.g * (1 - kept) + sum.g * kept,
                                fog.b * (1 - kept) + sum.b * kept };
    const std::vector<uint8_t> screen = Screen();
    for (const std::vector<int>& at : std::vector<std::vector<int>>{ { 32, 32 }, { 8, 50 }, { 55, 12 } })
    {
        const uint8_t* pixel = At(screen, at[0], at[1]);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(pixel[c], expected[c] * 255.0f, 3.0f) << at[0] << " " << at[1] << " channel " << c;
    }
    objects.DeleteAll();
    SetManagerInContext(ManagerContext::kScriptMapper,
        previousMapper != 0 ? dynamic_cast<GameManager*>(Object::FindLoadedObject(previousMapper)) : nullptr);
    DeleteObject(mapper);
}
