// Camera culling over the culling scene: the visible sets by frustum, layer and layer distances, the
// scene's handles and deferred removals, the visibility edges across frames, and queued mesh draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/Lighting/CullingResults.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/CullingScene.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/TestSupport.h"

namespace
{
    // Two triangles for each of two opposite faces: the first six indices use the corners at z =
    // -0.5, the last six those at z = 0.5. Each half becomes one submesh.
    const uint32_t kCubeIndices[] = { 0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7 };

    // What a renderer's events said: 0 became visible, 1 became invisible or left the scene.
    struct EventLog
    {
        std::vector<int> events;
        std::function<void()> onVisible;
        // Matches the callback form of AddEvent, which passes the log back as an untyped pointer.
        // The log must therefore stay alive until RemoveEvent. The event is stored before
        // onVisible runs, so a callback that looks at the log finds it already there.
        static void Record(void* user, Object*, int type)
        {
            EventLog& log = *static_cast<EventLog*>(user);
            log.events.push_back(type);
            if (type == 0 && log.onVisible)
                log.onVisible();
        }
        int Count(int type) const { return int(std::count(events.begin(), events.end(), type)); }
    };

    // Each test builds its cameras and renderers through this fixture and steps the frame
    // functions itself. The culling scene is shared by the whole process, so counts are compared
    // with startCount and not with zero, and TearDown must empty what a test has queued.
    class CullingTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            ASSERT_NE(GetCullingScene(), nullptr);
            // A square window gives the cameras an aspect of 1, so the field of view is as wide as
            // it is high.
            GetCameraRegistry().SetWindowRect(Rectf(0, 0, 100, 100));
            GetCameraRegistry().SetCurrentCamera(nullptr);
            // A unit cube (extents 0.5) with two submeshes.
            mesh = NerraTest::NewObject<Mesh>();
            const Vector3f corners[8] = { { -0.5f, -0.5f, -0.5f }, { 0.5f, -0.5f, -0.5f }, { -0.5f, 0.5f, -0.5f },
                { 0.5f, 0.5f, -0.5f }, { -0.5f, -0.5f, 0.5f }, { 0.5f, -0.5f, 0.5f }, { -0.5f, 0.5f, 0.5f },
                { 0.5f, 0.5f, 0.5f } };
            mesh->SetVertices(corners, 8);
            mesh->SetSubMeshCount(2);
            mesh->SetIndices(kCubeIndices, 6, 0, 0, 0);
            mesh->SetIndices(kCubeIndices + 6, 6, 1, 0, 0);
            mesh->RecalculateBounds();
            // Renderers still waiting from earlier work are dealt with first, so that they cannot
            // join later and upset the baseline count.
            UpdateRenderersInUpdateList();
            startCount = GetCullingScene()->GetRendererCount();
        }
        void TearDown() override
        {
            // Some were destroyed by the test itself.
            for (int id : made)
            {
                // Looked up by instance ID because a stored pointer would dangle once a test had
                // destroyed the object.
                if (Object* gameObject = Object::FindLoadedObject(id))
                    DestroyObjectChecked(gameObject);
            }
            // The mesh goes last: the renderers and the queued draws refer to it, so both are
            // cleared out of the scene before it is deleted.
            UpdateRenderersInUpdateList();
            GetCullingScene()->ProcessPendingRemovals();
            CullingSceneFrameEnd();
            if (mesh != nullptr)
                DeleteObject(mesh);
            GetCameraRegistry().SetWindowRect(Rectf(0, 0, 128, 128));
        }

        // A camera at the origin looking along +z.
        Camera& MakeCamera(const char* name, float depth = 0.0f)
        {
            Nerra::GameObject* gameObject = NerraTest::NewGameObject(name, true);
            made.push_back(gameObject->GetInstanceID());
            Camera* camera = static_cast<Camera*>(AddComponentUnchecked(*gameObject, ClassID::Camera, nullptr, nullptr));
            camera->SetDepth(depth);
            // The far plane is set explicitly because a test places a renderer at depth 2000 and
            // expects it to be rejected.
            camera->SetFar(1000.0f);
            return *camera;
        }

        // The renderer has no scene handle yet when this returns; it joins the scene at the next
        // PrepareRenderersForRender, provided no culling is under way.
        MeshRenderer& MakeRenderer(const char* name, const Vector3f& position, int layer = 0)
        {
            Nerra::GameObject* gameObject = NerraTest::NewGameObject(name, true);
            made.push_back(gameObject->GetInstanceID());
            gameObject->SetLayer(uint32_t(layer));
            NerraTest::TransformOf(*gameObject).SetPosition(position);
            MeshRenderer* renderer =
                static_cast<MeshRenderer*>(AddComponentUnchecked(*gameObject, ClassID::MeshRenderer, nullptr, nullptr));
            renderer->SetSharedMesh(mesh);
            return *renderer;
        }

        // One frame as the player loop runs it: visibility ageing, registration, the two camera passes,
        // the scene's queued draws dropped.
        void Frame()
        {
            // The start ages what the previous frame saw, so it has to precede the cameras, and
            // registration has to precede them too or new renderers would be missed.
            CullingSceneFrameStart();
            PrepareRenderersForRender();
            GetCameraRegistry().RenderOffscreenCameras();
            GetCameraRegistry().RenderCameras();
            CullingSceneFrameEnd();
        }

        // Gives the names in sorted order, so that expectations do not depend on the order of the
        // nodes.
        static std::vector<std::string> VisibleNames(const CameraCullingResults& results)
        {
            std::vector<std::string> names;
            for (const VisibleNode& node : results.visibleNodes)
            {
                // A node loses its renderer when that is destroyed during the cull. Queued mesh
                // draws are skipped because they are not of type Renderer, which the cast below
                // relies on.
                if (node.renderer != nullptr && node.renderer->GetRendererType() != kRendererIntermediateMesh)
                    names.push_back(static_cast<Renderer*>(node.renderer)->GetGameObject().GetName());
            }
            std::sort(names.begin(), names.end());
            return names;
        }

        Mesh* mesh = nullptr;
        int startCount = 0;
        std::vector<int> made;
    };
}

TEST_F(CullingTest, VisibleSetsFollowTheFrustumTheLayerMaskAndBothLayerDistanceModes)
{
    Camera& camera = MakeCamera("eye");
    // Half of 120 degrees is 60, so "wide4", which stands 45 degrees off the axis, is inside the
    // frustum and only its distance can reject it.
    camera.SetFov(120.0f);
    // Clears bit 3 alone, so "masked" is dropped although it stands exactly where "ahead" does.
    camera.SetCullingMask(~(1u << 3));
    MakeRenderer("ahead", Vector3f(0, 0, 10));
    MakeRenderer("behind", Vector3f(0, 0, -10));
    MakeRenderer("masked", Vector3f(0, 0, 10), 3);
    MakeRenderer("near4", Vector3f(0, 0, 15), 4);
    MakeRenderer("far4", Vector3f(0, 0, 50), 4);
    // Planar depth 15, radial distance 21.2.
    MakeRenderer("wide4", Vector3f(15, 0, 15), 4);
    MakeRenderer("beyondFar", Vector3f(0, 0, 2000));
    PrepareRenderersForRender();

    // A zero entry sets no distance of its own: that layer falls back to the camera's far plane,
    // as the check for layer 0 below shows.
    float distances[Camera::kLayerCount] = {};
    distances[4] = 20.0f;
    camera.SetLayerCullDistances(distances);
    struct Case
    {
        bool spherical;
        std::vector<std::string> visible;
    };
    const Case cases[] = {
        { false, { "ahead", "near4", "wide4" } },
        { true, { "ahead", "near4" } },
    };
    for (const Case& c : cases)
    {
        // With a limit of 20, "wide4" passes the planar test at 15 and fails the spherical one at
        // 21.2. "near4" at 15 passes both and "far4" at 50 fails both.
        camera.SetLayerCullSpherical(c.spherical);
        CameraCullingResults results;
        camera.Cull(results);
        ASSERT_TRUE(results.isValid);
        EXPECT_EQ(VisibleNames(results), c.visible) << "spherical " << c.spherical;
        EXPECT_EQ(results.sceneCullParameters.layerCull, c.spherical ? kLayerCullSpherical : kLayerCullPlanar);
        // Indices are filtered in place: the lists keep the room of their renderer list.
        for (int list = 0; list < kCullingListCount; ++list)
        {
            const IndexList& indices = results.visibleIndices[list];
            EXPECT_EQ(indices.capacity, results.sceneCullParameters.renderers[list].count) << list;
            EXPECT_LE(indices.count, indices.capacity) << list;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(indices.indices) % 16, 0u) << list;
        }
        EXPECT_EQ(results.visibleIndices[kDynamicRenderers].count, int(c.visible.size()));
        EXPECT_NE(results.shadowCullData, nullptr);
    }

    // Planar far distances are measured along the view from the camera's own near and far planes.
    camera.SetLayerCullSpherical(false);
    SceneCullingParameters parameters;
    camera.CalculateCullingParameters(parameters);
    EXPECT_EQ(parameters.planeCount, 6);
    // The camera is at the origin, so the plane distances are the near and far values themselves,
    // up to sign. Index 4 is the near plane and index 5 the far one.
    EXPECT_NEAR(parameters.planes[4].distance, -camera.GetNear(), 1e-5f);
    EXPECT_NEAR(parameters.planes[5].distance, camera.GetFar(), 1e-3f);
    EXPECT_NEAR(parameters.layerFarCullDistances[4], 20.0f, 1e-5f);
    EXPECT_NEAR(parameters.layerFarCullDistances[0], 1000.0f, 1e-3f);
}

TEST_F(CullingTest, RemovingHandleThreeOfFiveMovesNodeFourWithItsBoundsAndVisibility)
{
    std::vector<MeshRenderer*> renderers;
    for (int i = 0; i < 5; ++i)
        renderers.push_back(&MakeRenderer(("r" + std::to_string(i)).c_str(), Vector3f(float(i), 0, 10)));
    PrepareRenderersForRender();
    CullingScene& scene = *GetCullingScene();
    ASSERT_EQ(scene.GetRendererCount(), startCount + 5);
    // Handles are indices into the scene's tables and are given out in order of registration here,
    // so the five renderers take base to base + 4.
    const int base = renderers[0]->GetSceneHandle();
    ASSERT_EQ(renderers[4]->GetSceneHandle(), base + 4);
    // Node 4 is seen this frame.
    Camera& camera = MakeCamera("eye");
    {
        CameraCullingResults results;
        camera.Cull(results);
    }
    // Kept for comparison after the move: were the bits lost, the renderer could be told a second
    // time that it became visible.
    const uint8_t byte = scene.GetVisibility(base + 4);
    EXPECT_EQ(byte, CullingScene::kVisibleThisFrame | CullingScene::kBecameVisibleSent);

    // No cull is running, so the removal happens at once. The last node fills the gap: slots 0 1 2
    // 3 4 become 0 1 2 4, and renderer 4 learns its new handle, base + 3.
    renderers[3]->SetEnabled(false);
    EXPECT_EQ(scene.GetRendererCount(), startCount + 4);
    EXPECT_EQ(renderers[4]->GetSceneHandle(), base + 3);
    EXPECT_EQ(scene.GetNode(base + 3).renderer, static_cast<BaseRenderer*>(renderers[4]));
    // Renderer 4 was placed at x = 4, so this centre shows that the bounds moved along with the
    // node.
    EXPECT_NEAR(scene.GetBounds(base + 3).m_Center.x, 4.0f, 1e-5f);
    EXPECT_EQ(scene.GetVisibility(base + 3), byte);
    // The last handle only shrinks the tables.
    renderers[4]->SetEnabled(false);
    EXPECT_EQ(scene.GetRendererCount(), startCount + 3);
    EXPECT_EQ(renderers[2]->GetSceneHandle(), base + 2);

    NerraTest::LogCapture log;
    // One value below the range and the first one past its end. Both give null, log one error each
    // and leave the tables alone.
    for (int bad : { -1, scene.GetRendererCount() })
        EXPECT_EQ(scene.RemoveRenderer(bad), nullptr) << bad;
    EXPECT_EQ(log.Count(LogType_Error), 2u);
    EXPECT_TRUE(log.HasError("Invalid SceneHandle"));
    EXPECT_EQ(scene.GetRendererCount(), startCount + 3);
}

TEST_F(CullingTest, RemovalsDuringCullingWaitAndApplyInDescendingOrder)
{
    Camera& camera = MakeCamera("eye");
    std::vector<MeshRenderer*> renderers;
    for (int i = 0; i < 5; ++i)
        renderers.push_back(&MakeRenderer(("d" + std::to_string(i)).c_str(), Vector3f(float(i), 0, 10)));
    PrepareRenderersForRender();
    CullingScene& scene = *GetCullingScene();
    const int base = renderers[0]->GetSceneHandle();

    // While the depth is above zero, handles must stay put for whoever is walking the tables, so a
    // removal only flags its node. Each increment needs its decrement, or removals would wait for
    // good.
    scene.IncrementCullingDepth();
    renderers[1]->SetEnabled(false);
    renderers[4]->SetEnabled(false);
    EXPECT_EQ(scene.GetRendererCount(), startCount + 5);
    EXPECT_TRUE(scene.GetNode(base + 1).removalPending);
    // The pointer is cleared at once although the node stays, so the renderer may be destroyed
    // before the removal is applied.
    EXPECT_EQ(scene.GetNode(base + 1).renderer, nullptr);
    EXPECT_EQ(scene.GetPendingRemovals().size(), 2u);
    // Nothing joins or leaves while the depth is raised.
    MeshRenderer& late = MakeRenderer("late", Vector3f(0, 0, 10));
    PrepareRenderersForRender();
    // Registration was refused, not dropped: the renderer stays in the update list, so a later
    // PrepareRenderersForRender can try again.
    EXPECT_EQ(late.GetSceneHandle(), -1);
    EXPECT_TRUE(late.IsInUpdateList());
    // Has no effect while the depth is raised, so the count below is unchanged.
    scene.ProcessPendingRemovals();
    EXPECT_EQ(scene.GetRendererCount(), startCount + 5);
    {
        // A camera culling meanwhile skips the flagged nodes.
        CameraCullingResults results;
        camera.Cull(results);
        EXPECT_EQ(VisibleNames(results), (std::vector<std::string>{ "d0", "d2", "d3" }));
    }
    scene.DecrementCullingDepth();

    // Five nodes lose handle 4 and then handle 1: 0 1 2 3 4 becomes 0 1 2 3, then 0 3 2. With 4
    // gone first, the node that fills slot 1 is a live one.
    scene.ProcessPendingRemovals();
    EXPECT_TRUE(scene.GetPendingRemovals().empty());
    ASSERT_EQ(scene.GetRendererCount(), startCount + 3);
    // 4 went first (the last node), then 1 took node 3.
    EXPECT_EQ(renderers[3]->GetSceneHandle(), base + 1);
    // Each survivor's handle must lead back to its own node, whether the node moved or not.
    for (int i : { 0, 2, 3 })
    {
        const int handle = renderers[size_t(i)]->GetSceneHandle();
        EXPECT_EQ(scene.GetNode(handle).renderer, static_cast<BaseRenderer*>(renderers[size_t(i)])) << i;
        EXPECT_FALSE(scene.GetNode(handle).removalPending) << i;
    }
    PrepareRenderersForRender();
    EXPECT_NE(late.GetSceneHandle(), -1);
}

TEST_F(CullingTest, VisibilityIsEdgeTriggeredPerFrameAcrossCameras)
{
    MakeCamera("first", 0.0f);
    MakeCamera("second", 1.0f);
    MeshRenderer& seen = MakeRenderer("seen", Vector3f(0, 0, 10));
    EventLog log;
    seen.AddEvent(&EventLog::Record, &log);

    // Both cameras see the renderer, but the message goes out on the first sighting only; the sent
    // bit holds back the second.
    Frame();   // frame 1: seen by both cameras, told once
    EXPECT_EQ(log.Count(0), 1);
    EXPECT_TRUE(seen.IsVisible());
    NerraTest::TransformOf(seen.GetGameObject()).SetPosition(Vector3f(0, 0, -10));
    // Not being seen counts only after every camera has had its turn, so the loss is noticed at
    // the next frame start and the renderer still says it is visible.
    Frame();   // frame 2: not seen, nothing said yet
    EXPECT_EQ(log.Count(0), 1);
    EXPECT_EQ(log.Count(1), 0);
    EXPECT_TRUE(seen.IsVisible());
    // Frame 3 is spelled out, not run through Frame(), so that the log can be checked between the
    // ageing and the camera pass.
    CullingSceneFrameStart();   // start of frame 3
    EXPECT_EQ(log.Count(1), 1);
    EXPECT_FALSE(seen.IsVisible());
    PrepareRenderersForRender();
    GetCameraRegistry().RenderCameras();
    // Moved only after frame 3's camera pass, so frame 4 is the first that can see it again.
    NerraTest::TransformOf(seen.GetGameObject()).SetPosition(Vector3f(0, 0, 10));
    Frame();   // frame 4: seen again
    EXPECT_EQ(log.Count(0), 2);
    // The log is a local, and TearDown destroys the renderer after it has gone; a callback left in
    // place would write to a dead object.
    seen.RemoveEvent(&EventLog::Record, &log);
}

TEST_F(CullingTest, ARendererDestroyedWhileCullingLeavesNoDanglingVisibleNode)
{
    Camera& camera = MakeCamera("eye");
    MeshRenderer& watcher = MakeRenderer("watcher", Vector3f(0, 0, 10));
    MeshRenderer& victim = MakeRenderer("victim", Vector3f(1, 0, 10));
    MakeRenderer("bystander", Vector3f(2, 0, 10));
    PrepareRenderersForRender();
    Nerra::GameObject* victimObject = &victim.GetGameObject();
    // Kept for comparing addresses only. The renderer it points to is destroyed during the cull,
    // so it must not be followed afterwards.
    BaseRenderer* victimRenderer = &victim;
    EventLog log;
    // Runs inside camera.Cull below, at the moment "watcher" is told it became visible, while the
    // scene is still being culled.
    log.onVisible = [&] {
        if (victimObject != nullptr)
        {
            // Clearing victimObject afterwards keeps a repeated message from destroying the object
            // twice.
            DestroyObjectChecked(victimObject);
            victimObject = nullptr;
        }
        // A nested cull of the camera being culled is refused.
        CameraCullingResults nested;
        camera.Cull(nested);
        EXPECT_FALSE(nested.isValid);
    };
    watcher.AddEvent(&EventLog::Record, &log);
    CullingScene& scene = *GetCullingScene();
    const int before = scene.GetRendererCount();
    {
        NerraTest::LogCapture errors;
        CameraCullingResults results;
        camera.Cull(results);
        EXPECT_TRUE(errors.HasError("Recursive culling with the same camera is not possible."));
        // The victim's entry stays in the list with its renderer cleared, which gives three nodes
        // but only two names.
        ASSERT_EQ(results.visibleNodes.size(), 3u);
        for (const VisibleNode& node : results.visibleNodes)
            EXPECT_NE(node.renderer, victimRenderer);
        EXPECT_EQ(VisibleNames(results), (std::vector<std::string>{ "bystander", "watcher" }));
        // The node waits for the end of the camera's pass.
        EXPECT_EQ(scene.GetRendererCount(), before);
        EXPECT_EQ(scene.GetPendingRemovals().size(), 1u);
    }
    scene.ProcessPendingRemovals();
    EXPECT_EQ(scene.GetRendererCount(), before - 1);
    watcher.RemoveEvent(&EventLog::Record, &log);
}

TEST_F(CullingTest, RenderPassesVisitOffscreenCamerasFirstAndRefuseNestedRenders)
{
    // Static because the hook is a member of a local class, which cannot use the automatic
    // variables of its function. They outlive a run of the test, hence the clear before use.
    static std::vector<std::string> order;
    static CameraCullingResults* nestedResults = nullptr;
    order.clear();
    // The off-screen camera gets the greater depth, so going by ascending depth alone would put it
    // last; coming first shows that its pass runs earlier.
    Camera& screen = MakeCamera("screen", -5.0f);
    Camera& offscreen = MakeCamera("offscreen", 5.0f);
    RenderTexture* texture = NerraTest::NewObject<RenderTexture>();
    texture->SetWidth(16);
    texture->SetHeight(16);
    offscreen.SetTargetTexture(texture);
    // An unusual rectangle that neither the window nor the texture has, so a value left untouched
    // can be told from one that was set.
    GetCameraRegistry().SetCurrentPixelRect(RectInt{ 1, 2, 3, 4 });
    struct Hook
    {
        // Called after a camera has rendered. It notes the camera's name and, if nestedResults is
        // set, tries to render the same camera again from within its own render. Only the refusal
        // of that call keeps this from recursing without end.
        static void Render(NerraTest::RecordingComponent& watcher)
        {
            Camera& camera = *static_cast<Camera*>(watcher.GetGameObject().GetComponentExact(ClassID::Camera));
            order.push_back(camera.GetGameObject().GetName());
            if (nestedResults != nullptr)
                camera.Render(*nestedResults, Camera::kRenderFlagSetRenderTarget);
        }
    };
    for (Camera* camera : { &screen, &offscreen })
        NerraTest::WatchPostRender(camera->GetGameObject(), &Hook::Render);
    Frame();
    EXPECT_EQ(order, (std::vector<std::string>{ "offscreen", "screen" }));
    // The screen camera's set-up leaves its own pixel rectangle; the off-screen pass keeps the one it found.
    EXPECT_EQ(GetCameraRegistry().GetCurrentPixelRect().x, 0);
    EXPECT_EQ(GetCameraRegistry().GetCurrentPixelRect().height, 100);
    GetCameraRegistry().SetCurrentPixelRect(RectInt{ 1, 2, 3, 4 });
    // Only the off-screen pass runs here; after a whole frame, the screen camera would have
    // overwritten the rectangle and hidden the result.
    GetCameraRegistry().RenderOffscreenCameras();
    EXPECT_EQ(GetCameraRegistry().GetCurrentPixelRect().x, 1);
    EXPECT_EQ(GetCameraRegistry().GetCurrentPixelRect().height, 4);
    order.clear();
    Frame();

    order.clear();
    CameraCullingResults results;
    screen.Cull(results);
    // Set only now, so the frames above ran without nested renders.
    nestedResults = &results;
    {
        NerraTest::LogCapture log;
        screen.Render(results, Camera::kRenderFlagSetRenderTarget);
        EXPECT_TRUE(log.Has(LogType_Warning, "Attempting to render from a camera that is currently rendering. Create "
                                             "a copy of the camera (Camear.CopyFrom) if you wish to do this."));
    }
    // Cleared because the static pointer would otherwise outlive the local results it refers to.
    nestedResults = nullptr;
    // A single entry shows that the nested render was turned away before it reached the hook.
    EXPECT_EQ(order, (std::vector<std::string>{ "screen" }));
    EXPECT_FALSE(screen.IsRendering());
    // The camera outlives this test's body, so it lets go of the texture before that is deleted.
    offscreen.SetTargetTexture(nullptr);
    DeleteObject(texture);
}

TEST_F(CullingTest, QueuedMeshDrawsClampTheirSubmeshKeepTheirLayerAndLiveForOneRender)
{
    struct Case
    {
        int submesh;
        int drawn;
    };
    // The mesh has submeshes 0 and 1. An index outside that range falls back to 0 and not to the
    // nearest one: 5 gives 0, where a plain clamp would give 1.
    for (const Case& c : { Case{ 5, 0 }, Case{ -1, 0 }, Case{ 1, 1 }, Case{ 2, 0 } })
    {
        Matrix4x4f matrix;
        matrix.SetIdentity();
        IntermediateRenderer* queued = DrawMeshIntermediate(matrix, mesh, PPtr<Nerra::Material>(), 0, true, true,
            c.submesh, nullptr);
        ASSERT_NE(queued, nullptr);
        EXPECT_EQ(static_cast<MeshIntermediateRenderer*>(queued)->GetSubMeshIndex(), c.drawn) << c.submesh;
    }
    // Drops the four draws queued above, so the counts further down start from zero.
    CullingSceneFrameEnd();
    EXPECT_EQ(GetCullingScene()->GetIntermediateRenderers().GetCount(), 0u);

    Camera& camera = MakeCamera("eye");
    // Uniform scale 2 at (0, 0, 10); layer 40 draws on layer 0 but its node keeps 40.
    Matrix4x4f scaled;
    scaled.SetIdentity();
    // The diagonal holds the scale and element (2, 3), row then column, the z translation.
    scaled.Get(0, 0) = scaled.Get(1, 1) = scaled.Get(2, 2) = 2.0f;
    scaled.Get(2, 3) = 10.0f;
    // A draw given a camera goes into that camera's own list; one given null goes into the scene's
    // list, for all cameras.
    IntermediateRenderer* forCamera =
        DrawMeshIntermediate(scaled, mesh, PPtr<Nerra::Material>(), 40, false, true, 0, &camera);
    IntermediateRenderer* forAll = DrawMeshIntermediate(scaled, nullptr, PPtr<Nerra::Material>(), 2, true, false, 0, nullptr);
    ASSERT_NE(forCamera, nullptr);
    ASSERT_NE(forAll, nullptr);
    EXPECT_EQ(forCamera->GetRendererType(), kRendererIntermediateMesh);
    EXPECT_EQ(forCamera->GetLayer(), 0);
    // The draw itself falls back to layer 0, whose mask is 1 << 0 = 1, while the node queued for
    // culling holds the 40 that was asked for.
    EXPECT_EQ(forCamera->GetLayerMask(), 1u);
    EXPECT_EQ(camera.GetIntermediateRenderers().GetNodes()[0].layer, 40);
    EXPECT_FALSE(forCamera->GetCastShadows());
    EXPECT_TRUE(forCamera->IsVisibleInScene());
    EXPECT_EQ(forCamera->GetTransformInfo().transformType, int(UniformScale));
    // The inverse of scale 2 is 0.5. The cube's extent of 0.5 doubles to 1, and its centre moves
    // to z = 10.
    EXPECT_NEAR(forCamera->GetTransformInfo().invScale, 0.5f, 1e-6f);
    EXPECT_NEAR(forCamera->GetWorldAABB().m_Extent.x, 1.0f, 1e-5f);
    EXPECT_NEAR(forCamera->GetWorldAABB().m_Center.z, 10.0f, 1e-5f);
    // A draw without a mesh has the zero box.
    EXPECT_EQ(forAll->GetWorldAABB().m_Extent, Vector3f::zero());

    {
        CameraCullingResults results;
        // Even with all 32 bits set the mask has none for layer 40, so the camera's draw is
        // rejected by its node's layer.
        camera.SetCullingMask(~0u);
        camera.Cull(results);
        // Layer 40 is outside every mask; the draw for all cameras is on layer 2.
        EXPECT_EQ(results.visibleIndices[kCameraIntermediateRenderers].count, 0);
        EXPECT_EQ(results.visibleIndices[kSceneIntermediateRenderers].count, 1);
        camera.Render(results, Camera::kRenderFlagSetRenderTarget);
    }
    // The camera's own draws go after its render; the scene's at the end of the frame.
    EXPECT_EQ(camera.GetIntermediateRenderers().GetCount(), 0u);
    EXPECT_EQ(GetCullingScene()->GetIntermediateRenderers().GetCount(), 1u);
    CullingSceneFrameEnd();
    EXPECT_EQ(GetCullingScene()->GetIntermediateRenderers().GetCount(), 0u);

    // A camera's draw on a culled layer is listed for that camera only.
    MeshIntermediateRenderer* drawn = static_cast<MeshIntermediateRenderer*>(
        DrawMeshIntermediate(scaled, mesh, PPtr<Nerra::Material>(), 1, true, true, 1, &camera));
    {
        // The new draw is on layer 1, which the mask includes, so the camera's own list now has
        // one visible entry. The scene's queue was emptied above, so its list has none.
        CameraCullingResults results;
        camera.Cull(results);
        EXPECT_EQ(results.visibleIndices[kCameraIntermediateRenderers].count, 1);
        EXPECT_EQ(results.visibleIndices[kSceneIntermediateRenderers].count, 0);
        // The mesh goes before the render: the draw stays queued without it.
        DeleteObject(mesh);
        // TearDown deletes the mesh if the pointer is set, so it is cleared here to avoid a second
        // delete.
        mesh = nullptr;
        EXPECT_EQ(drawn->GetMesh(), nullptr);
        EXPECT_EQ(camera.GetIntermediateRenderers().GetCount(), 1u);
        // The cull results still list the draw although its mesh is gone, so the render has to
        // cope with that and still drop the draw.
        camera.Render(results, Camera::kRenderFlagSetRenderTarget);
    }
    EXPECT_EQ(camera.GetIntermediateRenderers().GetCount(), 0u);
}

TEST_F(CullingTest, APendingRemovalFollowsTheNodeMovedIntoARemovedSlot)
{
    std::vector<MeshRenderer*> renderers;
    for (int i = 0; i < 4; ++i)
        renderers.push_back(&MakeRenderer(("p" + std::to_string(i)).c_str(), Vector3f(float(i), 0, 10)));
    PrepareRenderersForRender();
    CullingScene& scene = *GetCullingScene();
    const int base = renderers[0]->GetSceneHandle();
    // Being last matters: it is the last node that is moved into a freed slot, and this test needs
    // that to be the waiting one.
    ASSERT_EQ(renderers[3]->GetSceneHandle(), scene.GetRendererCount() - 1);
    // The last node's removal waits; then, outside culling, node 1 goes at once and the waiting node
    // takes its slot.
    scene.IncrementCullingDepth();
    renderers[3]->SetEnabled(false);
    scene.DecrementCullingDepth();
    // Of slots 0 1 2 3, with 3 waiting, slot 1 is freed and node 3 moves there, giving 0 3 2. The
    // waiting handle must change from base + 3 to base + 1, since the old one is now past the end.
    renderers[1]->SetEnabled(false);
    ASSERT_EQ(scene.GetPendingRemovals().size(), 1u);
    EXPECT_EQ(scene.GetPendingRemovals()[0], base + 1);
    EXPECT_TRUE(scene.GetNode(base + 1).removalPending);
    // Removes the waiting node from slot 1, and renderer 2, now last, takes its place. Renderers 0
    // and 2 are left.
    scene.ProcessPendingRemovals();
    EXPECT_EQ(scene.GetRendererCount(), startCount + 2);
    for (int i : { 0, 2 })
    {
        const int handle = renderers[size_t(i)]->GetSceneHandle();
        ASSERT_GE(handle, 0) << i;
        EXPECT_EQ(scene.GetNode(handle).renderer, static_cast<BaseRenderer*>(renderers[size_t(i)])) << i;
    }
}

TEST_F(CullingTest, RemovalsFromBecameInvisibleCallbacksAreAppliedAfterTheFrameStart)
{
    MakeCamera("eye");
    MeshRenderer& other = MakeRenderer("other", Vector3f(1, 0, 10));
    MeshRenderer& leaving = MakeRenderer("leaving", Vector3f(0, 0, 10));
    MeshRenderer& last = MakeRenderer("last", Vector3f(2, 0, 10));
    Frame();
    ASSERT_TRUE(leaving.IsVisible());
    ASSERT_TRUE(other.IsVisible());
    // The test depends on this order: "other" has been walked when "leaving" gets its message, and
    // "last" has not.
    ASSERT_LT(other.GetSceneHandle(), leaving.GetSceneHandle());
    ASSERT_LT(leaving.GetSceneHandle(), last.GetSceneHandle());
    for (MeshRenderer* renderer : { &other, &leaving, &last })
    {
        Transform& transform = NerraTest::TransformOf(renderer->GetGameObject());
        // Takes each renderer from z = 10 to z = -10, behind the camera.
        transform.SetPosition(transform.GetPosition() - Vector3f(0, 0, 20));
    }
    Frame();
    // Told it left, "leaving" destroys "other", told before it: the last node must not move into the
    // walked part and miss its message.
    Nerra::GameObject* otherObject = &other.GetGameObject();
    struct Destroy
    {
        static void OnEvent(void* user, Object*, int type)
        {
            // The user pointer is the address of the test's own variable, so clearing the target
            // here is what the test checks later. It is cleared before the destruction so that a
            // message sent meanwhile finds nothing left to destroy.
            Nerra::GameObject*& target = *static_cast<Nerra::GameObject**>(user);
            if (type == 1 && target != nullptr)
            {
                Nerra::GameObject* gameObject = target;
                target = nullptr;
                DestroyObjectChecked(gameObject);
            }
        }
    };
    leaving.AddEvent(&Destroy::OnEvent, &otherObject);
    CullingScene& scene = *GetCullingScene();
    const int before = scene.GetRendererCount();
    // Sends the became-invisible messages for the frame before, since no camera saw the three
    // renderers in it.
    CullingSceneFrameStart();
    EXPECT_EQ(otherObject, nullptr);
    EXPECT_FALSE(leaving.IsVisible());
    EXPECT_FALSE(last.IsVisible());
    // The frame start applied the waiting removal itself once its walk was over; the test makes no
    // call for it.
    EXPECT_TRUE(scene.GetPendingRemovals().empty());
    EXPECT_EQ(scene.GetRendererCount(), before - 1);
    for (int handle = 0; handle < scene.GetRendererCount(); ++handle)
        EXPECT_FALSE(scene.GetNode(handle).removalPending) << handle;
    leaving.RemoveEvent(&Destroy::OnEvent, &otherObject);
}

TEST_F(CullingTest, AQueuedDrawOutlivingThePoolsCleanUpIsFreedSafely)
{
    // Empties the scene's queue, so its draws do not hold on to the pools as well.
    CullingSceneFrameEnd();
    Camera& camera = MakeCamera("late eye");
    ASSERT_NE(DrawMeshIntermediate(Matrix4x4f::Identity(), mesh, PPtr<Nerra::Material>(), 0, true, true, 0, &camera),
        nullptr);
    // The pools are asked to go while the camera still holds a draw: they go with that draw.
    DestroyIntermediateRendererPools();
    // Destroying the camera frees its queued draw, and the old pools with it, so new ones can be
    // made straight afterwards.
    DestroyObjectChecked(&camera.GetGameObject());
    CreateIntermediateRendererPools();
    IntermediateRenderer* again =
        DrawMeshIntermediate(Matrix4x4f::Identity(), mesh, PPtr<Nerra::Material>(), 0, true, true, 0, nullptr);
    ASSERT_NE(again, nullptr);
    // The new pools serve draws again. This one is dropped at the frame end in TearDown, before
    // the mesh it uses.
    EXPECT_EQ(GetCullingScene()->GetIntermediateRenderers().GetCount(), 1u);
}
