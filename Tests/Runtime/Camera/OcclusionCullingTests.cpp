// Occlusion data in the culling scene and in camera culling: scene settings loading and writing the data,
// its installation (the static order, placeholders, gates), node culling with the occlusion query and
// its fallback to planes, and the lights it hides.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Kits/Occlusion/OcclusionKit.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/Lighting/CullingResults.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/OcclusionCulling.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/CullingScene.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Tests/Common/TestSupport.h"

namespace
{
    using ScopedSceneSettings = NerraTest::ScopedSettingsManager<SceneSettings, ManagerContext::kSceneSettings>;

    // The box's min and max corners; half is half the side. BoxAround((3, 0, 10), 0.5) runs from
    // (2.5, -0.5, 9.5) to (3.5, 0.5, 10.5), which is just the bounds of the fixture's mesh placed
    // there, and lies wholly inside kHidden.
    Occlusion::Box BoxAround(const Vector3f& centre, float half)
    {
        return { { centre.x - half, centre.y - half, centre.z - half }, { centre.x + half, centre.y + half, centre.z + half } };
    }

    // The hidden region: x 1.5 to 5, y -2 to 2, z 8 to 12.
    const Occlusion::Box kHidden = { { 1.5f, -2, 8 }, { 5, 2, 12 } };

    // A test makes its objects, bakes data over some of them with MakeSettings, calls Install and
    // then asks VisibleNames. The order matters: the data waits in the scene settings until the
    // next BeginCulling, and the renderers it lists have to be in the culling scene by then.
    class OcclusionCullingTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            scene = GetCullingScene();
            ASSERT_NE(scene, nullptr);
            GetCameraRegistry().SetWindowRect(Rectf(0, 0, 100, 100));
            mesh = NerraTest::NewObject<Mesh>();
            // Four vertices are enough: the first two are opposite corners, so the bounds reach
            // from -0.5 to 0.5 on all three axes. Culling works with these bounds, and no test
            // here draws the mesh.
            const Vector3f corners[4] = { { -0.5f, -0.5f, -0.5f }, { 0.5f, 0.5f, 0.5f }, { 0.5f, -0.5f, 0.5f },
                { -0.5f, 0.5f, -0.5f } };
            mesh->SetVertices(corners, 4);
            const uint32_t indices[6] = { 0, 1, 2, 0, 3, 1 };
            mesh->SetIndices(indices, 6, 0, 0, 0);
            // Taken after the vertices are set; the renderers sharing the mesh get their extent
            // from it.
            mesh->RecalculateBounds();
            UpdateRenderersInUpdateList();
        }
        void TearDown() override
        {
            // Ids are kept instead of pointers because a test may destroy an object itself, as the
            // installation test does with c. Its id then finds nothing and is skipped, where a
            // kept pointer would dangle.
            for (int id : made)
            {
                if (Object* gameObject = Object::FindLoadedObject(id))
                    DestroyObjectChecked(gameObject);
            }
            UpdateRenderersInUpdateList();
            scene->ProcessPendingRemovals();
            // The settings go before the rebuild below, so that the rebuild finds no data to
            // install and the static count checked after it must be 0.
            settings.reset();
            // No test leaves occlusion data behind.
            scene->ScheduleOcclusionRebuild();
            scene->BeginCulling();
            EXPECT_EQ(scene->GetStaticCount(), 0);
            // The mesh goes after the renderers that share it.
            DeleteObject(mesh);
            GetCameraRegistry().SetWindowRect(Rectf(0, 0, 128, 128));
        }

        // Makes an active object and notes its id for TearDown. The reference is good until the
        // object is destroyed.
        Nerra::GameObject& MakeObject(const char* name, const Vector3f& position)
        {
            Nerra::GameObject* gameObject = NerraTest::NewGameObject(name, true);
            made.push_back(gameObject->GetInstanceID());
            NerraTest::TransformOf(*gameObject).SetPosition(position);
            return *gameObject;
        }
        // The renderer's bounds reach 0.5 to either side of the position. A new renderer is
        // counted in the scene after UpdateRenderersInUpdateList, so a test that compares counts
        // calls that first.
        MeshRenderer& MakeRenderer(const char* name, const Vector3f& position)
        {
            MeshRenderer* renderer = static_cast<MeshRenderer*>(
                AddComponentUnchecked(MakeObject(name, position), ClassID::MeshRenderer, nullptr, nullptr));
            renderer->SetSharedMesh(mesh);
            return *renderer;
        }
        // At the origin looking along +z.
        Camera& MakeCamera()
        {
            Camera* camera = static_cast<Camera*>(
                AddComponentUnchecked(MakeObject("eye", Vector3f(0, 0, 0)), ClassID::Camera, nullptr, nullptr));
            // At 60 degrees the view reaches 10 * tan(30) = 5.77 from its axis at depth 10, and as
            // far sideways in the square window. The objects at x from -3 to 3.5 therefore pass
            // the planes, and what is missing from a result there was removed by the occlusion
            // data.
            camera->SetFov(60.0f);
            camera->SetNear(0.3f);
            camera->SetFar(100.0f);
            return *camera;
        }

        // Scene settings in the level's slot whose data lists the renderers (user index = position in the
        // list) with the given boxes.
        SceneSettings& MakeSettings(const std::vector<Renderer*>& listed, const Occlusion::BakeInput& bake)
        {
            // The previous level's settings go first, as a level load destroys them.
            settings.reset();
            // Replaces the scoped settings, so a reference returned by an earlier call is dead
            // after the next one.
            settings = std::make_unique<ScopedSceneSettings>();
            for (Renderer* renderer : listed)
                (*settings)->GetPVSObjectsArray().push_back(PPtr<Renderer>(renderer));
            // The bytes are set before the wake-up call that follows, which offers the data to the
            // culling scene; from then on the scene reports that it needs a rebuild.
            const std::vector<uint8_t> bytes = Occlusion::BakeData(bake);
            EXPECT_TRUE((*settings)->SetOcclusionBytes(bytes.data(), bytes.size()));
            (*settings)->AwakeAfterLoad(1);
            return **settings;
        }

        // Brings pending renderers into the scene first and then starts culling, which is the step
        // that installs waiting data. The other way round, a renderer just made would have no node
        // for the data's object to claim.
        void Install()
        {
            UpdateRenderersInUpdateList();
            scene->BeginCulling();
        }

        // Culls with the camera and gives the names of the visible renderers and lights in one
        // sorted list, so that a comparison does not depend on the order of nodes. It also leaves
        // in lastUsedOcclusion whether the query was used.
        std::vector<std::string> VisibleNames(Camera& camera)
        {
            CameraCullingResults results;
            camera.Cull(results);
            // The names alone cannot tell a query that hid nothing from a cull by planes, so the
            // flag is kept for the test to check.
            lastUsedOcclusion = results.sceneCullParameters.useOcclusionCulling;
            std::vector<std::string> names;
            for (const VisibleNode& node : results.visibleNodes)
            {
                // A static slot can be a placeholder without a renderer.
                if (node.renderer != nullptr)
                    names.push_back(static_cast<Renderer*>(node.renderer)->GetGameObject().GetName());
            }
            for (size_t i = 0; i < results.visibleLights.size(); ++i)
                names.push_back(results.visibleLights[i].light->GetGameObject().GetName());
            std::sort(names.begin(), names.end());
            // Runs once the names are copied out, since until then the results still point at
            // renderers and lights.
            scene->ProcessPendingRemovals();
            return names;
        }

        CullingScene* scene = nullptr;
        Mesh* mesh = nullptr;
        // One level's settings at a time; null until MakeSettings is called.
        std::unique_ptr<ScopedSceneSettings> settings;
        std::vector<int> made;
        bool lastUsedOcclusion = false;
    };
}

TEST_F(OcclusionCullingTest, InstallingPutsTheDataObjectsFirstWithPlaceholdersForWhatIsNotLoaded)
{
    MeshRenderer& a = MakeRenderer("a", Vector3f(0, 0, 10));
    MeshRenderer& b = MakeRenderer("b", Vector3f(1, 0, 10));
    MeshRenderer& c = MakeRenderer("c", Vector3f(2, 0, 10));
    UpdateRenderersInUpdateList();
    // Counted after the update, so a, b and c are in it, along with whatever else the scene holds.
    const int before = scene->GetRendererCount();

    // Objects: 0 is c, 1 an object that is not loaded, 2 is a, 3 a user index past the list, 4 is a again.
    Occlusion::BakeInput bake;
    // The first number of an object is its user index, the position in the settings' list, here a,
    // a missing one and c. Object 0 has index 2 and so means c; index 7 is past the list of three;
    // the second 0 asks for a again, which object 2 already holds.
    bake.objects = { { 2, BoxAround(Vector3f(2, 0, 10), 0.5f) }, { 1, BoxAround(Vector3f(9, 0, 10), 0.5f) },
        { 0, BoxAround(Vector3f(0, 0, 10), 0.5f) }, { 7, BoxAround(Vector3f(8, 0, 10), 0.5f) },
        { 0, BoxAround(Vector3f(0, 0, 10), 0.5f) } };
    SceneSettings& level = MakeSettings({ &a, nullptr, &c }, bake);
    // No object has this id. Changing the entry after the settings woke still counts, because the
    // list is resolved when the data is installed.
    level.GetPVSObjectsArray()[1] = PPtr<Renderer>(987654321);
    EXPECT_TRUE(scene->NeedsOcclusionRebuild());
    Install();
    EXPECT_FALSE(scene->NeedsOcclusionRebuild());
    ASSERT_EQ(scene->GetOcclusionData(), level.GetOcclusionData());
    ASSERT_NE(scene->GetOcclusionQuery(), nullptr);
    // The data was baked without gates, so there are no states to keep.
    EXPECT_EQ(scene->GetGateStates(), nullptr);

    ASSERT_EQ(scene->GetStaticCount(), 5);
    // Five static slots, two of them filled by a and c, which were counted before: the three
    // placeholders are what is added.
    EXPECT_EQ(scene->GetRendererCount(), before + 3);
    EXPECT_EQ(c.GetSceneHandle(), 0);
    EXPECT_EQ(a.GetSceneHandle(), 2);
    EXPECT_EQ(scene->GetNode(0).renderer, static_cast<BaseRenderer*>(&c));
    EXPECT_EQ(scene->GetNode(2).renderer, static_cast<BaseRenderer*>(&a));
    for (int placeholder : { 1, 3, 4 })
    {
        EXPECT_EQ(scene->GetNode(placeholder).renderer, nullptr) << placeholder;
        // A placeholder still knows its index in the data, so the slots and the data's objects
        // stay in step.
        EXPECT_EQ(scene->GetNode(placeholder).staticIndex, placeholder);
    }
    // Moving c and a to the front displaces other nodes. A handle not updated with its node would
    // point at another renderer, so handle and position are compared over the whole scene.
    for (int i = 0; i < scene->GetRendererCount(); ++i)
    {
        if (BaseRenderer* renderer = scene->GetNode(i).renderer)
        {
            EXPECT_EQ(static_cast<Renderer*>(renderer)->GetSceneHandle(), i);
        }
    }
    EXPECT_GE(b.GetSceneHandle(), 5);

    // A static node keeps its slot when its renderer goes; a rebuild drops the empty slots.
    DestroyObjectChecked(&c.GetGameObject());
    // Closing the gap would shift the later static nodes away from the objects the data numbers,
    // so the slot is emptied and the count stays.
    EXPECT_EQ(scene->GetRendererCount(), before + 3);
    EXPECT_EQ(scene->GetNode(0).renderer, nullptr);
    scene->ScheduleOcclusionRebuild();
    EXPECT_EQ(scene->GetStaticCount(), 0);
    EXPECT_EQ(scene->GetOcclusionData(), nullptr);
    // Of the before + 3 slots four are empty now: the three placeholders and the one c left.
    // Dropping them gives before - 1, the renderers that still exist. This happens at the call
    // itself, without a BeginCulling.
    EXPECT_EQ(scene->GetRendererCount(), before - 1);
    for (int i = 0; i < scene->GetRendererCount(); ++i)
    {
        EXPECT_NE(scene->GetNode(i).renderer, nullptr) << i;
        EXPECT_EQ(scene->GetNode(i).staticIndex, -1);
    }
}

// Everything called hidden lies wholly inside kHidden: DynamicHidden spans x 3 to 4 and z 8.5 to
// 9.5, and the lamp's sphere of radius 1 spans x 2 to 4 and z 9 to 11. The same scene is then
// culled without occlusion, which proves that the planes alone would have kept them.
TEST_F(OcclusionCullingTest, RenderersAndLightsInsideAHiddenRegionAreCulledAndOthersAreNot)
{
    Camera& camera = MakeCamera();
    MeshRenderer& seen = MakeRenderer("Seen", Vector3f(0, 0, 10));
    MeshRenderer& hidden = MakeRenderer("Hidden", Vector3f(3, 0, 10));
    MakeRenderer("DynamicHidden", Vector3f(3.5f, 0, 9));
    MakeRenderer("DynamicSeen", Vector3f(-3, 0, 10));
    Light& lamp = *static_cast<Light*>(
        AddComponentUnchecked(MakeObject("LampHidden", Vector3f(3, 0, 10)), ClassID::Light, nullptr, nullptr));
    lamp.SetType(kLightTypePoint);
    lamp.SetRange(1.0f);
    Light& open = *static_cast<Light*>(
        AddComponentUnchecked(MakeObject("LampSeen", Vector3f(-3, 0, 12)), ClassID::Light, nullptr, nullptr));
    open.SetType(kLightTypePoint);
    open.SetRange(1.0f);

    Occlusion::BakeInput bake;
    bake.objects = { { 0, BoxAround(Vector3f(0, 0, 10), 0.5f) }, { 1, BoxAround(Vector3f(3, 0, 10), 0.5f) } };
    bake.hidden = { kHidden };
    bake.secondListCapacity = 1;
    MakeSettings({ &seen, &hidden }, bake);
    Install();
    // Two of the four renderers are in the data; the dynamic ones are tested against the hidden
    // region by their bounds.
    ASSERT_EQ(scene->GetStaticCount(), 2);

    const std::vector<std::string> withOcclusion = { "DynamicSeen", "LampSeen", "Seen" };
    EXPECT_EQ(VisibleNames(camera), withOcclusion);
    EXPECT_TRUE(lastUsedOcclusion);
    // A camera that does not cull with occlusion sees them all.
    camera.SetOcclusionCulling(false);
    const std::vector<std::string> byPlanes = { "DynamicHidden", "DynamicSeen", "Hidden", "LampHidden", "LampSeen",
        "Seen" };
    EXPECT_EQ(VisibleNames(camera), byPlanes);
    EXPECT_FALSE(lastUsedOcclusion);
}

// The data is installed and a query exists, yet the cull does not use it: Hidden is reported
// although it lies in the hidden region. Behind, at z = -10, is still missing, so the fallback
// culls by planes and does not simply keep everything.
TEST_F(OcclusionCullingTest, DataTheQueryCannotUseFallsBackToPlanesForThatCamera)
{
    Camera& camera = MakeCamera();
    MeshRenderer& hidden = MakeRenderer("Hidden", Vector3f(3, 0, 10));
    MakeRenderer("Behind", Vector3f(0, 0, -10));
    Occlusion::BakeInput bake;
    bake.version = Occlusion::kVersionUnusable;
    bake.objects = { { 0, BoxAround(Vector3f(3, 0, 10), 0.5f) } };
    bake.hidden = { kHidden };
    bake.secondListCapacity = 1;
    MakeSettings({ &hidden }, bake);
    Install();
    ASSERT_NE(scene->GetOcclusionQuery(), nullptr);
    EXPECT_EQ(VisibleNames(camera), std::vector<std::string>{ "Hidden" });
    EXPECT_FALSE(lastUsedOcclusion);
}

TEST_F(OcclusionCullingTest, DeprecatedAndDamagedDataIsDroppedWithItsMessage)
{
    Occlusion::BakeInput bake;
    bake.version = Occlusion::kVersionDeprecated;
    bake.objects = { { 0, BoxAround(Vector3f(0, 0, 10), 0.5f) } };
    std::vector<uint8_t> bytes = Occlusion::BakeData(bake);
    ScopedSceneSettings level;
    {
        // A capture for each message, so that the second check cannot be met by the first one's
        // log.
        NerraTest::LogCapture log;
        EXPECT_FALSE(level->SetOcclusionBytes(bytes.data(), bytes.size()));
        EXPECT_TRUE(log.Has(LogType_Warning,
            "Loading deprecated Occlusion Culling is not supported. Please rebake the occlusion culling data."));
    }
    EXPECT_EQ(level->GetOcclusionData(), nullptr);

    bake.version = Occlusion::kVersionCurrent;
    bytes = Occlusion::BakeData(bake);
    // One byte short is enough: the size no longer agrees with the counts stored in the data.
    bytes.pop_back();
    {
        NerraTest::LogCapture log;
        EXPECT_FALSE(level->SetOcclusionBytes(bytes.data(), bytes.size()));
        EXPECT_TRUE(log.HasError("The occlusion culling data of level 'SceneSettings' cannot be used (shorter than its "
                                 "counts say); the level is culled without it."));
    }
    EXPECT_EQ(level->GetOcclusionData(), nullptr);
    scene->BeginCulling();
    EXPECT_EQ(scene->GetStaticCount(), 0);
}

TEST_F(OcclusionCullingTest, WritingBackReproducesTheDataByteForByte)
{
    Occlusion::BakeInput bake;
    bake.objects = { { 0, BoxAround(Vector3f(0, 0, 10), 0.5f) }, { 1, BoxAround(Vector3f(1, 2, 3), 0.25f) } };
    bake.gates = { 2 };
    bake.hidden = { kHidden };
    bake.secondListCapacity = 3;
    const std::vector<uint8_t> bytes = Occlusion::BakeData(bake);
    ScopedSceneSettings level;
    ASSERT_TRUE(level->SetOcclusionBytes(bytes.data(), bytes.size()));
    // One entry after the bytes. If writer and reader disagreed about the alignment behind the
    // byte array, the array read back below would not have size 1.
    level->GetPVSObjectsArray().push_back(PPtr<Renderer>(0));

    dynamic_array<uint8_t> written(kMemTempAlloc);
    // The size is asserted before the count and the bytes are read from the buffer, which would
    // otherwise run past its end.
    WriteObjectToBuffer(*level, written);
    // The byte count, the bytes, alignment, then the two arrays.
    ASSERT_GE(written.size(), 4 + bytes.size());
    uint32_t count = 0;
    std::memcpy(&count, written.data(), 4);
    EXPECT_EQ(count, bytes.size());
    EXPECT_EQ(std::memcmp(written.data() + 4, bytes.data(), bytes.size()), 0);

    ScopedSceneSettings copy;
    ReadObjectFromBuffer(*copy, written);
    ASSERT_NE(copy->GetOcclusionData(), nullptr);
    ASSERT_EQ(Occlusion::GetDataSize(copy->GetOcclusionData()), bytes.size());
    EXPECT_EQ(std::memcmp(Occlusion::GetDataBytes(copy->GetOcclusionData()), bytes.data(), bytes.size()), 0);
    EXPECT_EQ(copy->GetPVSObjectsArray().size(), 1u);

    // The type tree must name the data, both arrays and their element types, though the portal
    // array is empty here.
    TypeTree tree;
    GenerateTypeTree(*level, tree);
    const std::string text = TypeTreeToString(tree);
    for (const char* field : { "m_PVSData", "m_PVSObjectsArray", "PPtr<Renderer>", "m_PVSPortalsArray",
             "PPtr<OcclusionPortal>" })
        EXPECT_NE(text.find(field), std::string::npos) << field;
}

// Follows a change of level. Between the two settings the scene holds no static nodes, and after
// the second Install slot 0 belongs to second while first is an ordinary dynamic renderer again.
TEST_F(OcclusionCullingTest, ASecondLevelsDataReplacesTheFirstAndDestroyingDataNotInstalledKeepsTheInstalled)
{
    MeshRenderer& first = MakeRenderer("first", Vector3f(0, 0, 10));
    MeshRenderer& second = MakeRenderer("second", Vector3f(1, 0, 10));
    Occlusion::BakeInput bake;
    bake.objects = { { 0, BoxAround(Vector3f(0, 0, 10), 0.5f) } };
    MakeSettings({ &first }, bake);
    Install();
    EXPECT_EQ(first.GetSceneHandle(), 0);

    // The next level: the first settings go (taking their data out), the new ones wait for a camera.
    bake.objects = { { 0, BoxAround(Vector3f(1, 0, 10), 0.5f) }, { 1, BoxAround(Vector3f(5, 0, 10), 0.5f) } };
    MakeSettings({ &second, nullptr }, bake);
    EXPECT_EQ(scene->GetStaticCount(), 0);
    Install();
    const Occlusion::Data* installed = (*settings)->GetOcclusionData();
    EXPECT_EQ(scene->GetOcclusionData(), installed);
    EXPECT_EQ(scene->GetStaticCount(), 2);
    EXPECT_EQ(second.GetSceneHandle(), 0);
    EXPECT_NE(first.GetSceneHandle(), 0);

    // Other settings with data of their own, destroyed without having been installed.
    SceneSettings* other = NerraTest::NewObject<SceneSettings>();
    // The same bytes as the installed data but a separate copy. Destroying it must leave the scene
    // alone, which shows that the data is told apart by identity and not by content.
    const std::vector<uint8_t> bytes = Occlusion::BakeData(bake);
    ASSERT_TRUE(other->SetOcclusionBytes(bytes.data(), bytes.size()));
    DeleteObject(other);
    EXPECT_EQ(scene->GetOcclusionData(), installed);
    EXPECT_FALSE(scene->NeedsOcclusionRebuild());
    EXPECT_EQ(scene->GetStaticCount(), 2);
}

TEST_F(OcclusionCullingTest, TheShadowCasterQueryKeepsWhatLiesOutsideTheHiddenRegionsAndInThePlanes)
{
    Camera& camera = MakeCamera();
    MeshRenderer& open = MakeRenderer("Open", Vector3f(0, 0, 10));
    MeshRenderer& shut = MakeRenderer("Shut", Vector3f(3, 0, 10));
    MakeRenderer("DynamicShut", Vector3f(3.5f, 0, 9));
    MakeRenderer("DynamicOpen", Vector3f(-3, 0, 10));
    MakeRenderer("Behind", Vector3f(0, 0, -10));
    Occlusion::BakeInput bake;
    bake.objects = { { 0, BoxAround(Vector3f(0, 0, 10), 0.5f) }, { 1, BoxAround(Vector3f(3, 0, 10), 0.5f) } };
    bake.hidden = { kHidden };
    bake.secondListCapacity = 1;
    MakeSettings({ &open, &shut }, bake);
    Install();
    ASSERT_EQ(scene->GetStaticCount(), 2);

    CameraCullingResults results;
    camera.Cull(results);
    ASSERT_TRUE(results.sceneCullParameters.useOcclusionCulling);
    const SceneCullingParameters& parameters = results.sceneCullParameters;
    // The query writes node indices into memory the caller owns. An empty list still gets one
    // element so that its pointer is valid, while its capacity stays the true count of 0.
    std::vector<std::vector<int>> storage(kCullingListCount);
    IndexList lists[kCullingListCount];
    for (int l = 0; l < kCullingListCount; ++l)
    {
        storage[size_t(l)].assign(size_t(std::max(parameters.renderers[l].count, 1)), -1);
        lists[l].indices = storage[size_t(l)].data();
        lists[l].capacity = parameters.renderers[l].count;
    }
    ASSERT_TRUE(CullShadowCastersWithOcclusion(parameters, Vector3f(0, 1, 0), lists));
    std::vector<std::string> names;
    for (int l = 0; l < kCullingListCount; ++l)
    {
        for (int k = 0; k < lists[l].count; ++k)
        {
            // An index counts within its own list's nodes, so it is looked up in the list it came
            // from.
            BaseRenderer* renderer = parameters.renderers[l].nodes[lists[l].indices[k]].renderer;
            ASSERT_NE(renderer, nullptr);
            names.push_back(std::to_string(l) + " " + static_cast<Renderer*>(renderer)->GetGameObject().GetName());
        }
    }
    std::sort(names.begin(), names.end());
    // The number before a name is the list: 0 for the static nodes, 1 for the dynamic ones. Shut
    // and DynamicShut fall to the hidden region, Behind to the planes.
    EXPECT_EQ(names, (std::vector<std::string>{ "0 Open", "1 DynamicOpen" }));

    // Without the camera's workspace the question is refused and the lists stay as they were.
    SceneCullingParameters unanswered = parameters;
    unanswered.results = nullptr;
    // Cleared by hand, while the static list keeps the one entry of the first call. That entry
    // still being there after the refusal shows that the lists were not touched.
    lists[kDynamicRenderers].count = 0;
    EXPECT_FALSE(CullShadowCastersWithOcclusion(unanswered, Vector3f(0, 1, 0), lists));
    EXPECT_EQ(lists[kStaticRenderers].count, 1);
    scene->ProcessPendingRemovals();
}
