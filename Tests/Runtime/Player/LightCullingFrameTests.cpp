// Lights loaded with a level and culled with its camera: the visible-light list by group and order, the
// fade band, degenerate rectangles, the main light among equals, the lights of a mesh and of a sprite
// in the same corner of a point light, and an auto-lightmapped light beyond the shadow distance.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/Lighting/CullingResults.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightRegistry.h"
#include "Runtime/Files/File.h"
#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Renderers/CullingScene.h"
#include "Runtime/Sprites/Sprite.h"
#include "Runtime/Sprites/SpriteRenderer.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/Player/LoadedLevelTestSupport.h"
#include "Tests/Runtime/Player/PlayerTestEngine.h"
#include "Tools/SampleData/SampleDataWriter.h"

namespace
{
    const char* const kLevel = "lights";

    std::string NameOf(const Light& light) { return light.GetGameObject().GetName(); }

    // The count lives outside the fixture because the watch is a free function; the test sets it
    // to 0 before its frames.
    int s_Rendered = 0;
    void CountRender(PlayerTest::Recorder&) { ++s_Rendered; }

    // The names of all objects put into the level are collected while it is written, and TearDown
    // destroys the loaded objects by those names. An object made without AddLight or AddObject,
    // such as the camera's, has to be added to m_Names by hand.
    class LightCullingFrameTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            PlayerTest::EnsureEngine();
            SetBaseFolder(m_Folder.Path());
            // A square window makes the view as wide as it is high. With the 60 degree field of
            // view it reaches 0.577 times the depth to each side, about 5.77 at z 10.
            GetCameraRegistry().SetWindowRect(Rectf(0, 0, 100, 100));
        }
        void TearDown() override
        {
            // The watch is global, so it is removed first; frames of later tests must not reach
            // this test's counter.
            PlayerTest::PostRenderWatch() = nullptr;
            for (const std::string& name : m_Names)
            {
                while (Nerra::GameObject* object = PlayerTest::FindGameObject(name))
                    DestroyObjectChecked(object);
            }
            CullingSceneFrameEnd();
            m_Level.Unload();
            // The window rectangle belongs to the shared camera registry and outlives the test, so
            // it is put back to 128 by 128.
            GetCameraRegistry().SetWindowRect(Rectf(0, 0, 128, 128));
            ClearBaseFolder();
        }

        // Returns the light so that the caller can change further settings before the level is
        // written.
        Light* AddLight(SampleData::FileBuilder& level, const char* name, int type, const Vector3f& position,
            float range)
        {
            m_Names.push_back(name);
            Nerra::GameObject* gameObject = level.MakeGameObject(name, nullptr);
            gameObject->GetTransformPtr()->SetPosition(position);
            Light* light = static_cast<Light*>(level.Make(ClassID::Light));
            light->SetType(type);
            light->SetRange(range);
            gameObject->AttachComponentSilently(*light);
            return light;
        }

        // Makes only the scaled transform; the caller attaches whatever draws.
        Nerra::GameObject* AddObject(SampleData::FileBuilder& level, const char* name, const Vector3f& position,
            float scale)
        {
            m_Names.push_back(name);
            Nerra::GameObject* gameObject = level.MakeGameObject(name, nullptr);
            gameObject->GetTransformPtr()->SetPosition(position);
            gameObject->GetTransformPtr()->SetLocalScale(Vector3f(scale, scale, scale));
            return gameObject;
        }

        void WriteLevel()
        {
            SampleData::FileBuilder level(GetPersistentManager(), kLevel);
            m_Names.push_back("Eye");
            Nerra::GameObject* eye = level.MakeGameObject("Eye", nullptr);
            Camera* camera = static_cast<Camera*>(level.Make(ClassID::Camera));
            camera->SetFov(60.0f);
            camera->SetNear(0.3f);
            camera->SetFar(100.0f);
            eye->AttachComponentSilently(*camera);

            // A bright light that may never lead, then two equal suns.
            Light* moon = AddLight(level, "Moon", kLightTypeDirectional, Vector3f(0, 0, 0), 10.0f);
            moon->SetRenderMode(kLightRenderNotImportant);
            // The moon is both brighter than the suns and written before them, so only its render
            // mode can keep it from leading.
            moon->SetIntensity(8.0f);
            // The two suns have identical settings, which leaves their joining order as the only
            // thing that can decide between them.
            AddLight(level, "SunA", kLightTypeDirectional, Vector3f(0, 0, 0), 10.0f);
            AddLight(level, "SunB", kLightTypeDirectional, Vector3f(0, 0, 0), 10.0f);
            AddLight(level, "Spot", kLightTypeSpot, Vector3f(1, 0, 5), 4.0f);
            // The lamp's sphere of radius 2 lies wholly in view, and its box spans -2 to 2 in x
            // and y and 8 to 12 in z. The objects below are placed against these limits.
            AddLight(level, "Lamp", kLightTypePoint, Vector3f(0, 0, 10), 2.0f);
            // 1.5 and 2 radii beyond the far plane.
            AddLight(level, "Fade", kLightTypePoint, Vector3f(0, 0, 106), 4.0f);
            // The far plane is at 100, so Fade is 6 beyond it with range 4, or 1.5 radii, and
            // stays listed. This one is 8 beyond, exactly 2 radii, and is expected to be dropped:
            // the limit itself is already outside.
            AddLight(level, "Gone", kLightTypePoint, Vector3f(0, 0, 108), 4.0f);
            // A rectangle under 1e-5 wide.
            AddLight(level, "Tiny", kLightTypePoint, Vector3f(0, 0, 10), 5e-5f);
            // Baked as well, beyond the shadow distance: listed without a rectangle.
            AddLight(level, "Baked", kLightTypePoint, Vector3f(3, 0, 60), 2.0f)->SetActuallyLightmapped(true);

            Mesh* mesh = static_cast<Mesh*>(level.Make(ClassID::Mesh));
            // The quad is tilted so that its bounds have depth: its corners span -0.5 to 0.5 on
            // all three axes, a cube of side 1.
            const Vector3f corners[4] = { { -0.5f, -0.5f, -0.5f }, { 0.5f, 0.5f, 0.5f }, { 0.5f, -0.5f, 0.5f },
                { -0.5f, 0.5f, -0.5f } };
            mesh->SetVertices(corners, 4);
            const uint32_t indices[6] = { 0, 1, 2, 0, 3, 1 };
            mesh->SetIndices(indices, 6, 0, 0, 0);
            // Has to follow SetVertices, because the bounds are worked out from the vertices; the
            // distances to the lamp rest on them.
            mesh->RecalculateBounds();
            // In the lamp's box but outside its sphere: boxes 0.1 across each way.
            for (const char* name : { "Lit", "Corner" })
            {
                const bool lit = name[0] == 'L';
                // Corner's box reaches from -1.9 to -1.7 in x and y and from 8.1 to 8.3 in z. Its
                // point nearest to the lamp is 1.7 away on each axis, about 2.94 in all, so it is
                // outside the radius of 2 though inside the lamp's box.
                Nerra::GameObject* gameObject =
                    AddObject(level, name, lit ? Vector3f(0, 0, 10) : Vector3f(-1.8f, -1.8f, 8.2f), lit ? 1.0f : 0.2f);
                MeshFilter* filter = static_cast<MeshFilter*>(level.Make(ClassID::MeshFilter));
                filter->SetSharedMesh(mesh);
                gameObject->AttachComponentSilently(*filter);
                gameObject->AttachComponentSilently(*static_cast<MeshRenderer*>(level.Make(ClassID::MeshRenderer)));
            }
            Sprite* sprite = static_cast<Sprite*>(level.Make(ClassID::Sprite));
            sprite->SetRect(Rectf(0, 0, 16, 16));
            sprite->SetPixelsToUnits(8.0f);
            SpriteRenderData& data = sprite->GetRenderData();
            for (int corner = 0; corner < 4; ++corner)
            {
                SpriteVertex vertex;
                // Bit 0 of the corner number picks right or left and bit 1 top or bottom, so 0 is
                // lower left, 1 lower right, 2 upper left and 3 upper right.
                vertex.pos = Vector3f(corner & 1 ? 0.5f : -0.5f, corner & 2 ? 0.5f : -0.5f, 0.0f);
                data.vertices.push_back(vertex);
            }
            // Two triangles sharing the diagonal from corner 0 to corner 3 cover the square.
            for (int index : { 0, 1, 3, 0, 3, 2 })
                data.indices.push_back(uint16_t(index));
            data.textureRect = Rectf(0, 0, 16, 16);
            // Same place and scale as Corner, so a difference in their lights can come only from
            // one being a sprite and the other a mesh.
            Nerra::GameObject* flat = AddObject(level, "Flat", Vector3f(-1.8f, -1.8f, 8.2f), 0.2f);
            SpriteRenderer* renderer = static_cast<SpriteRenderer*>(level.Make(ClassID::SpriteRenderer));
            renderer->SetSprite(PPtr<Sprite>(sprite));
            flat->AttachComponentSilently(*renderer);

            std::string error;
            // A failed write ends only this helper; the test then stops at its own check of the
            // load.
            ASSERT_TRUE(level.Write(m_Folder.Join(kLevel), error)) << error;
        }

        NerraTest::TemporaryFolder m_Folder;
        std::vector<std::string> m_Names;
        PlayerTest::LoadedLevel m_Level;
    };
}

TEST_F(LightCullingFrameTest, ALevelsLightsAreCulledForItsCamera)
{
    {
        // Takes up what is logged while the level is written; none of it is examined. The check
        // for errors below covers only the two frames.
        NerraTest::LogCapture quiet;
        WriteLevel();
    }
    ASSERT_TRUE(m_Level.Load(kLevel));
    Nerra::GameObject* eye = PlayerTest::FindGameObject("Eye");
    ASSERT_NE(eye, nullptr);
    Camera* camera = static_cast<Camera*>(eye->GetComponentExact(ClassID::Camera));
    ASSERT_NE(camera, nullptr);

    // The registry's render pass culls the lights every frame: nothing reports a fault.
    s_Rendered = 0;
    // The recorder on the camera's object is what the watch is called with, so it has to be
    // attached before the frames run.
    PlayerTest::AddRecorder(*eye);
    PlayerTest::PostRenderWatch() = &CountRender;
    {
        NerraTest::LogCapture log;
        PlayerLoop();
        PlayerLoop();
        EXPECT_EQ(log.Count(LogType_Error), 0u);
        EXPECT_EQ(log.Count(LogType_Exception), 0u);
    }
    // One render for each of the two frames also shows that the absence of errors is not merely
    // the absence of any rendering.
    EXPECT_EQ(s_Rendered, 2);

    // The lights in the order they joined.
    std::vector<std::string> joined;
    // The joining order is read from the registry instead of being taken from the order of
    // writing, and the expected lists are built from it.
    for (const ListElement* at = GetLightRegistry().Begin(); at != GetLightRegistry().End(); at = at->GetNext())
        joined.push_back(NameOf(LightRegistry::FromLink(at)));
    // All nine lights join, including the two that culling leaves out. A light left over from
    // another test would also be caught here.
    ASSERT_EQ(joined.size(), 9u);
    const auto before = [&](const char* a, const char* b) {
        return std::find(joined.begin(), joined.end(), a) < std::find(joined.begin(), joined.end(), b);
    };

    CameraCullingResults results;
    camera->Cull(results);
    ASSERT_TRUE(results.isValid);
    const VisibleLightList& lights = results.visibleLights;
    std::vector<std::string> names;
    // A name's position in this list is its light index, the same number the per-object lists
    // hold.
    for (size_t i = 0; i < lights.size(); ++i)
        names.push_back(NameOf(*lights[i].light));

    // The earlier of the equal suns leads; the unimportant moon follows in joining order.
    const std::string first = before("SunA", "SunB") ? "SunA" : "SunB";
    std::vector<std::string> directional;
    directional.push_back(first);
    // If the lights joined as Moon, SunA, SunB, the result is SunA, Moon, SunB: the leader moves
    // to the front and the others keep their order.
    for (const std::string& name : joined)
    {
        if ((name == "Moon" || name == "SunA" || name == "SunB") && name != first)
            directional.push_back(name);
    }
    std::vector<std::string> points = before("Lamp", "Baked") ? std::vector<std::string>{ "Lamp", "Baked" }
                                                              : std::vector<std::string>{ "Baked", "Lamp" };
    // The groups follow one another as directional, spot, on-screen point and off-screen point
    // lights. Gone and Tiny are missing: Tiny's diameter of 1e-4 against a view 11.55 high at z 10
    // gives a rectangle about 8.7e-6 wide.
    std::vector<std::string> expected = directional;
    expected.push_back("Spot");
    expected.insert(expected.end(), points.begin(), points.end());
    expected.push_back("Fade");
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(lights.hasMainLight);
    EXPECT_EQ(lights.directionalCount, 3);
    EXPECT_EQ(lights.onScreenSpotCount, 1);
    // Lamp and Baked. Baked is counted with the on-screen points although its own onScreen flag is
    // false, as checked below; the one off-screen point is Fade.
    EXPECT_EQ(lights.onScreenPointCount, 2);
    EXPECT_EQ(lights.offScreenSpotCount, 0);
    EXPECT_EQ(lights.offScreenPointCount, 1);
    // Fade is last in the list. At 1.5 radii it stands halfway between one radius, where its
    // sphere touches the far plane, and two, where Gone is dropped.
    EXPECT_NEAR(lights[lights.size() - 1].fade, 0.5f, 1e-4f);
    const size_t baked = size_t(std::find(names.begin(), names.end(), "Baked") - names.begin());
    EXPECT_FALSE(lights[baked].onScreen);
    EXPECT_EQ(lights[baked].screenRect.width, 0.0f);

    // Each renderer's lights ascend; the sprite in the lamp's corner keeps the lamp, the mesh there not.
    const size_t lamp = size_t(std::find(names.begin(), names.end(), "Lamp") - names.begin());
    // Collected by object name, because the order of the visible nodes is not part of what is
    // tested.
    std::map<std::string, std::vector<int>> perObject;
    // The lights of node i are the indices from offset i up to, but not including, offset i + 1,
    // so one closing offset is needed after the last node.
    ASSERT_EQ(results.perObjectLightOffsets.size(), results.visibleNodes.size() + 1);
    for (size_t i = 0; i < results.visibleNodes.size(); ++i)
    {
        const Renderer* renderer = static_cast<const Renderer*>(results.visibleNodes[i].renderer);
        ASSERT_NE(renderer, nullptr);
        const int* begin = results.perObjectLightIndices.data() + results.perObjectLightOffsets[i];
        const int* end = results.perObjectLightIndices.data() + results.perObjectLightOffsets[i + 1];
        perObject[renderer->GetGameObject().GetName()] = std::vector<int>(begin, end);
        EXPECT_TRUE(std::is_sorted(begin, end));
    }
    // Lit, Corner and Flat must all be visible, or a missing one would show up below as an empty
    // list.
    ASSERT_EQ(perObject.size(), 3u);
    // The directional lights, 0 to 2, reach every object. The spot light, index 3, is absent: from
    // z 5 with range 4 it ends at z 9, and Lit's box begins at 9.5.
    EXPECT_EQ(perObject["Lit"], (std::vector<int>{ 0, 1, 2, int(lamp) }));
    EXPECT_EQ(perObject["Corner"], (std::vector<int>{ 0, 1, 2 }));
    // The sprite is no nearer to the lamp than the mesh, about 3 away against a radius of 2, yet
    // it keeps the light: for a sprite, lying in the lamp's box is enough.
    EXPECT_EQ(perObject["Flat"], (std::vector<int>{ 0, 1, 2, int(lamp) }));
}
