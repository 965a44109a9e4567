/*
 * Tests the base renderer: its place on the update list and in the culling scene, its bounds and
 * transform info, lightmap and subset indices, property hash and sorting key. A new active
 * renderer waits on the update list, and a walk of that list gives it a node in the scene. Both
 * the list and the scene are shared, so the fixture walks the list before and after each test and
 * deletes the objects it made. A separate fixture opens a device to check the keyword for
 * level-of-detail fading.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/GfxDevice/GfxDeviceGLES20.h"
#include "Runtime/Renderers/CullingScene.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Properties/ShaderKeywords.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Runtime/GfxDevice/HeadlessDeviceTestSupport.h"

namespace
{
    constexpr float kTolerance = 1e-5f;

    // A renderer of a unit box (extents 1) around the origin that counts its registrations; with
    // relink set it puts itself back on the update list during the walk.
    class BoxRenderer : public Renderer
    {
    public:
        explicit BoxRenderer(MemoryLabel label) : Renderer(kRendererMesh, label) {}
        // Draws nothing, since these tests look only at bounds, registration and indices.
        void Render(int, const Nerra::ChannelBindings&) override {}
        void UpdateLocalAABB() override
        {
            ++localBoundsUpdates;
            m_TransformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
        }
        void UpdateSceneRegistration() override
        {
            ++registrationVisits;
            // The base does its registration first, and only then does the renderer go back on the
            // list, which is still being walked at that moment.
            Renderer::UpdateSceneRegistration();
            if (relink)
                SetInUpdateList(true);
        }
        int localBoundsUpdates = 0;
        int registrationVisits = 0;
        bool relink = false;
    };

    // The user data must be a vector of int. It is a local of the test while the renderer lives
    // until TearDown, so a test removes the event before it ends; otherwise deleting the renderer
    // could write into a vector that is gone.
    void RecordEvent(void* userData, Object*, int eventType)
    {
        static_cast<std::vector<int>*>(userData)->push_back(eventType);
    }

    void ExpectBox(const AABB& box, const Vector3f& center, const Vector3f& extent, const char* what)
    {
        EXPECT_NEAR(box.m_Center.x, center.x, kTolerance) << what;
        EXPECT_NEAR(box.m_Center.y, center.y, kTolerance) << what;
        EXPECT_NEAR(box.m_Center.z, center.z, kTolerance) << what;
        EXPECT_NEAR(box.m_Extent.x, extent.x, kTolerance) << what;
        EXPECT_NEAR(box.m_Extent.y, extent.y, kTolerance) << what;
        EXPECT_NEAR(box.m_Extent.z, extent.z, kTolerance) << what;
    }

    class RendererTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            // The tests dereference the scene without asking, so a missing one has to stop them
            // here.
            ASSERT_NE(GetCullingScene(), nullptr);
            // Works off whatever an earlier test left on the shared list, so that visits and
            // handles in the test come from its own renderers.
            UpdateRenderersInUpdateList();
        }
        void TearDown() override
        {
            // Deleting a game object takes its attached renderer along, so renderers are not
            // tracked on their own.
            for (Nerra::GameObject* gameObject : m_Made)
                NerraTest::DeleteHierarchy(gameObject);
            UpdateRenderersInUpdateList();
        }

        BoxRenderer& MakeRenderer(const char* name, bool active = true, int materials = 1)
        {
            Nerra::GameObject* gameObject = NerraTest::NewGameObject(name, active);
            m_Made.push_back(gameObject);
            BoxRenderer* renderer = NerraTest::NewObject<BoxRenderer>();
            gameObject->AttachComponent(*renderer);
            renderer->SetMaterialCount(materials);
            // After this an active renderer is on the update list but has no node yet; its handle
            // stays -1 until the list is walked.
            renderer->AwakeAfterLoad(4);
            return *renderer;
        }

        std::vector<Nerra::GameObject*> m_Made;
    };
}

TEST_F(RendererTest, LightmapIndicesAreStoredAsTheirByteOrNone)
{
    struct Case
    {
        int set;
        int get;
        bool lightmapped;
        bool hasIndex;
        bool error;
    };
    // 255 is the byte that means no index, so it reads back as -1 without a message, just like -1
    // itself. 254 counts as an index but not as lightmapped. 256 and above do not fit the byte,
    // and below zero only -1 is accepted.
    const Case cases[] = {
        {-1, -1, false, false, false}, {0, 0, true, true, false},     {253, 253, true, true, false},
        {254, 254, false, true, false}, {255, -1, false, false, false}, {256, -1, false, false, true},
        {300, -1, false, false, true},  {-2, -1, false, false, true},
    };
    BoxRenderer& renderer = MakeRenderer("lightmapped");
    for (const Case& c : cases)
    {
        // Each case starts from 7, so a -1 afterwards comes from the call being tested: a refused
        // index clears the old one and does not leave 7 in place.
        renderer.SetLightmapIndex(7);
        NerraTest::LogCapture log;
        renderer.SetLightmapIndex(c.set);
        EXPECT_EQ(renderer.GetLightmapIndex(), c.get) << c.set;
        EXPECT_EQ(renderer.IsLightmappedRenderer(), c.lightmapped) << c.set;
        EXPECT_EQ(renderer.HasLightmapIndex(), c.hasIndex) << c.set;
        EXPECT_EQ(log.Count(), c.error ? 1u : 0u) << c.set;
        if (c.error)
        {
            EXPECT_TRUE(log.HasError("Lightmap index must be less than 256"));
        }
    }
}

TEST_F(RendererTest, RenderersRegisterAfterOneWalkOnlyWhileEnabledRenderableAndActive)
{
    BoxRenderer& shown = MakeRenderer("shown");
    BoxRenderer& inactive = MakeRenderer("inactive", false);
    EXPECT_EQ(shown.GetSceneHandle(), -1);
    EXPECT_TRUE(shown.IsInUpdateList());
    EXPECT_FALSE(inactive.IsInUpdateList());
    // Preparing for a render walks the list too, so nothing has to be walked by hand before the
    // handle is valid.
    PrepareRenderersForRender();
    ASSERT_NE(shown.GetSceneHandle(), -1);
    EXPECT_EQ(inactive.GetSceneHandle(), -1);
    EXPECT_FALSE(shown.IsInUpdateList());
    CullingScene& scene = *GetCullingScene();
    EXPECT_EQ(scene.GetNode(shown.GetSceneHandle()).renderer, static_cast<BaseRenderer*>(&shown));
    ExpectBox(scene.GetBounds(shown.GetSceneHandle()), Vector3f(0, 0, 0), Vector3f(1, 1, 1), "node bounds");

    // Enabled but inactive is never added, however often the list is walked.
    inactive.SetEnabled(true);
    // Puts it on the list by force, to show that being on the list is not enough: the walk itself
    // checks that the object is active.
    inactive.SetInUpdateList(true);
    UpdateRenderersInUpdateList();
    EXPECT_EQ(inactive.GetSceneHandle(), -1);

    // Disabling leaves the scene at once and raises event 1; enabling waits for the next walk.
    std::vector<int> events;
    shown.AddEvent(&RecordEvent, &events);
    // Removal cannot wait for a walk as adding does, because the scene would go on holding a node
    // for a renderer that is switched off.
    shown.SetEnabled(false);
    EXPECT_EQ(shown.GetSceneHandle(), -1);
    EXPECT_EQ(events, std::vector<int>({1}));
    shown.SetEnabled(true);
    EXPECT_EQ(shown.GetSceneHandle(), -1);
    UpdateRenderersInUpdateList();
    EXPECT_NE(shown.GetSceneHandle(), -1);
    shown.SetRenderable(false);
    EXPECT_EQ(shown.GetSceneHandle(), -1);
    shown.RemoveEvent(&RecordEvent, &events);
}

TEST_F(RendererTest, ARendererRefusedWhileCullingRegistersOnTheNextWalk)
{
    BoxRenderer& renderer = MakeRenderer("late");
    CullingScene& scene = *GetCullingScene();
    // While the depth is above zero the scene takes no new nodes. The walk must then keep the
    // renderer on the list, or it would stay out of the scene for good.
    scene.IncrementCullingDepth();
    UpdateRenderersInUpdateList();
    EXPECT_EQ(renderer.GetSceneHandle(), -1);
    EXPECT_TRUE(renderer.IsInUpdateList());
    // The scene outlives the test, so every increment needs its decrement; a depth left above zero
    // would keep later renderers from registering.
    scene.DecrementCullingDepth();
    PrepareRenderersForRender();
    EXPECT_NE(renderer.GetSceneHandle(), -1);
    EXPECT_FALSE(renderer.IsInUpdateList());
}

TEST_F(RendererTest, ARendererRelinkingDuringTheWalkIsVisitedOncePerWalk)
{
    BoxRenderer& relinking = MakeRenderer("relinking");
    BoxRenderer& plain = MakeRenderer("plain");
    relinking.relink = true;
    // The walk has to end although the renderer links itself again each time it is visited. The
    // new link counts for the next walk: the visits go 1 then 2, while the plain renderer is done
    // after the first.
    UpdateRenderersInUpdateList();
    EXPECT_EQ(relinking.registrationVisits, 1);
    EXPECT_EQ(plain.registrationVisits, 1);
    UpdateRenderersInUpdateList();
    EXPECT_EQ(relinking.registrationVisits, 2);
    EXPECT_EQ(plain.registrationVisits, 1);
    // Turned off and walked once more so that it leaves the list and does not link itself again.
    relinking.relink = false;
    UpdateRenderersInUpdateList();
}

TEST_F(RendererTest, RemovingANodeMovesTheLastOneAndKeepsItsQueuedHandle)
{
    BoxRenderer& first = MakeRenderer("first");
    BoxRenderer& second = MakeRenderer("second");
    BoxRenderer& third = MakeRenderer("third");
    UpdateRenderersInUpdateList();
    CullingScene& scene = *GetCullingScene();
    const int firstHandle = first.GetSceneHandle();
    // The rest of the test needs three handles in a row: h, h + 1 and h + 2 for first, second and
    // third.
    ASSERT_EQ(third.GetSceneHandle(), firstHandle + 2);
    // Bounds change twice before culling: one queued handle.
    third.BoundsChanged();
    third.BoundsChanged();
    first.BoundsChanged();
    ASSERT_EQ(scene.GetDirtyHandles().size(), 2u);
    // Removing node h moves the last node, h + 2, into the gap, so the third renderer's handle
    // becomes h and the second keeps h + 1. The queue held h + 2 and h; the entry of the removed
    // node goes and the moved node's entry is rewritten to h. A stale h + 2 would point past the
    // end.
    first.SetEnabled(false);
    EXPECT_EQ(third.GetSceneHandle(), firstHandle);
    EXPECT_EQ(second.GetSceneHandle(), firstHandle + 1);
    EXPECT_EQ(scene.GetNode(firstHandle).renderer, static_cast<BaseRenderer*>(&third));
    ASSERT_EQ(scene.GetDirtyHandles().size(), 1u);
    EXPECT_EQ(scene.GetDirtyHandles()[0], firstHandle);

    NerraTest::TransformOf(third.GetGameObject()).SetPosition(Vector3f(5, 0, 0));
    scene.UpdateDirtyBounds();
    EXPECT_TRUE(scene.GetDirtyHandles().empty());
    // The flag has to fall together with the queue entry, since it marks a node as already queued.
    EXPECT_FALSE(scene.GetNode(firstHandle).queuedForBoundsUpdate);
    ExpectBox(scene.GetBounds(firstHandle), Vector3f(5, 0, 0), Vector3f(1, 1, 1), "moved node");
}

TEST_F(RendererTest, VisibilityCallbacksSetTheFlagAndRaiseTheirEvents)
{
    BoxRenderer& renderer = MakeRenderer("seen");
    // The renderer needs a node first, because leaving the scene is part of what is tested.
    UpdateRenderersInUpdateList();
    std::vector<int> events;
    renderer.AddEvent(&RecordEvent, &events);
    renderer.RendererBecameVisible();
    EXPECT_TRUE(renderer.IsVisible());
    EXPECT_EQ(events, std::vector<int>({0}));
    // Leaving the scene while visible turns it invisible first (event 1), then reports leaving (event 1).
    renderer.SetEnabled(false);
    EXPECT_FALSE(renderer.IsVisible());
    // A renderer that was not visible raises a single 1 when it leaves, as in the registration
    // test; the extra 1 here comes from the visible flag being cleared.
    EXPECT_EQ(events, std::vector<int>({0, 1, 1}));
    renderer.RemoveEvent(&RecordEvent, &events);
}

TEST_F(RendererTest, SubsetIndicesFollowTheMaterialSlots)
{
    BoxRenderer& renderer = MakeRenderer("batched", true, 2);
    // Slot 5 does not exist with two materials. The call still creates the list, filled with each
    // slot's own number, but drops the 7 and leaves the material count alone.
    renderer.SetSubsetIndex(5, 7);
    ASSERT_EQ(renderer.GetSubsetIndices().size(), 2u);
    EXPECT_EQ(renderer.GetSubsetIndices()[0], 0u);
    EXPECT_EQ(renderer.GetSubsetIndices()[1], 1u);
    EXPECT_EQ(renderer.GetMaterialCount(), 2);
    renderer.SetSubsetIndex(1, 4);
    EXPECT_EQ(renderer.GetSubsetIndex(1), 4);
    // Growing keeps the 4 stored for slot 1 and gives the new slots their own numbers, so slot 3
    // reads 3.
    renderer.SetMaterialCount(4);
    ASSERT_EQ(renderer.GetSubsetIndices().size(), 4u);
    EXPECT_EQ(renderer.GetSubsetIndex(1), 4);
    EXPECT_EQ(renderer.GetSubsetIndex(3), 3);
    renderer.ClearSubsetIndices();
    // With the list empty, a slot again stands for its own number, so this 3 comes from the
    // argument and not from storage.
    EXPECT_EQ(renderer.GetSubsetIndex(3), 3);
    EXPECT_TRUE(renderer.GetSubsetIndices().empty());
}

TEST_F(RendererTest, StaticallyBatchedRenderersDrawInTheirRootOrTheIdentitySpace)
{
    BoxRenderer& renderer = MakeRenderer("batched");
    NerraTest::TransformOf(renderer.GetGameObject()).SetPosition(Vector3f(3, 0, 0));
    EXPECT_EQ(&renderer.GetTransformForRendering(), &NerraTest::TransformOf(renderer.GetGameObject()));
    ExpectBox(renderer.GetWorldAABB(), Vector3f(3, 0, 0), Vector3f(1, 1, 1), "own transform");

    // Having a subset index at all is what marks the renderer as batched, even one equal to its
    // slot; from here its own position no longer counts.
    renderer.SetSubsetIndex(0, 0);
    Transform* identity = Renderer::GetIdentityTransform();
    EXPECT_EQ(&renderer.GetTransformForRendering(), identity);
    EXPECT_EQ(identity->GetGameObject().GetHideFlags(), 13u);
    EXPECT_EQ(identity, Renderer::GetIdentityTransform());
    // The box read above was worked out at x = 3 in the old space, so the change message is sent
    // by hand before the next read. The temporary message lives until the end of the statement,
    // long enough for the call.
    renderer.OnTransformChanged(*std::make_unique<MessageData>());
    ExpectBox(renderer.GetWorldAABB(), Vector3f(0, 0, 0), Vector3f(1, 1, 1), "identity space");

    Nerra::GameObject* root = NerraTest::NewGameObject("root");
    m_Made.push_back(root);
    NerraTest::TransformOf(*root).SetPosition(Vector3f(0, -2, 0));
    renderer.SetStaticBatchRoot(PPtr<Transform>(&NerraTest::TransformOf(*root)));
    renderer.OnTransformChanged(*std::make_unique<MessageData>());
    // Only the root's position shows in the box: y is -2, and the renderer's own x of 3 plays no
    // part.
    ExpectBox(renderer.GetWorldAABB(), Vector3f(0, -2, 0), Vector3f(1, 1, 1), "batch root");
}

TEST_F(RendererTest, TheIdentitySpaceIsMadeAgainAfterALevelUnloadDestroyedIt)
{
    // A single level load destroys every game object it does not keep, the hidden identity object too.
    Transform* first = Renderer::GetIdentityTransform();
    // Taken before the destruction, after which the old pointer may no longer be followed.
    const int firstID = first->GetGameObject().GetInstanceID();
    DestroyObjectChecked(&first->GetGameObject());
    ASSERT_EQ(Object::FindLoadedObject(firstID), nullptr);
    Transform* again = Renderer::GetIdentityTransform();
    ASSERT_NE(Object::FindLoadedObject(again->GetGameObject().GetInstanceID()), nullptr);
    // Ids are compared and not addresses, since a new object may be given the memory of the old
    // one.
    EXPECT_NE(again->GetGameObject().GetInstanceID(), firstID);
    EXPECT_EQ(again->GetGameObject().GetHideFlags(), 13u);
    // A renderer on no game object uses the identity space, so its box shows that the new
    // transform really works.
    NerraTest::ObjectPtr<BoxRenderer> loose = NerraTest::MakeObject<BoxRenderer>();
    ExpectBox(loose->GetWorldAABB(), Vector3f(0, 0, 0), Vector3f(1, 1, 1), "made again");
}

TEST_F(RendererTest, ARendererOnNoGameObjectHasItsBoundsInTheIdentitySpace)
{
    NerraTest::ObjectPtr<BoxRenderer> loose = NerraTest::MakeObject<BoxRenderer>();
    EXPECT_EQ(&loose->GetTransformForRendering(), Renderer::GetIdentityTransform());
    ExpectBox(loose->GetWorldAABB(), Vector3f(0, 0, 0), Vector3f(1, 1, 1), "no game object");
}

TEST_F(RendererTest, NonUniformScaleIsTakenOutOfTheMatrixAndPutIntoTheLocalBounds)
{
    struct Case
    {
        Vector3f scale;
        int type;
        float inverseScale;
        Vector3f localExtent;
    };
    // A uniform scale of 2 stays in the matrix and gives an inverse scale of 0.5 with local
    // extents of 1. A scale of (1, 2, 1) moves into the local box instead, whose extent becomes
    // (1, 2, 1), and the inverse scale is 1. Both ways the world box has the size of the scale.
    const Case cases[] = {
        {Vector3f(1, 1, 1), NoScale, 1.0f, Vector3f(1, 1, 1)},
        {Vector3f(2, 2, 2), UniformScale, 0.5f, Vector3f(1, 1, 1)},
        {Vector3f(1, 2, 1), NonUniformScale, 1.0f, Vector3f(1, 2, 1)},
    };
    for (const Case& c : cases)
    {
        BoxRenderer& renderer = MakeRenderer("scaled");
        NerraTest::TransformOf(renderer.GetGameObject()).SetLocalScale(c.scale);
        renderer.OnTransformChanged(*std::make_unique<MessageData>());
        // Asking for the world box does the update, so it comes before the transform info and the
        // dirty flags are looked at.
        ExpectBox(renderer.GetWorldAABB(), Vector3f(0, 0, 0), c.scale, "world bounds");
        const TransformInfo& info = renderer.GetTransformInfo();
        // Only the low two bits hold the kind of scale, so any other bits are masked off before
        // the comparison.
        EXPECT_EQ(info.transformType & 3, c.type);
        EXPECT_NEAR(info.invScale, c.inverseScale, kTolerance);
        ExpectBox(info.localAABB, Vector3f(0, 0, 0), c.localExtent, "local bounds");
        EXPECT_FALSE(renderer.IsTransformDirty());
        EXPECT_FALSE(renderer.IsBoundsDirty());
        // The world matrix keeps no non-uniform scale.
        if (c.type == NonUniformScale)
        {
            // Element 5 is the y entry on the diagonal; it reads 1 although the object is scaled
            // by 2 in y.
            EXPECT_NEAR(info.worldMatrix.m_Data[5], 1.0f, kTolerance);
        }
    }
}

TEST_F(RendererTest, BoundsComeFromARenderableRendererEvenWhenDisabled)
{
    struct Case
    {
        const char* name;
        bool enabled;
        bool renderable;
        bool found;
    };
    const Case cases[] = {
        {"enabled", true, true, true},
        {"disabled", false, true, true},
        {"not renderable", true, false, false},
    };
    for (const Case& c : cases)
    {
        BoxRenderer& renderer = MakeRenderer(c.name);
        NerraTest::TransformOf(renderer.GetGameObject()).SetPosition(Vector3f(0, 4, 0));
        renderer.SetEnabled(c.enabled);
        renderer.SetRenderable(c.renderable);
        AABB world, local;
        // Being renderable decides whether bounds are found, not being enabled. The object sits at
        // y = 4, which shows in the world box; the local box is in the object's own space, so its
        // centre stays at 0.
        EXPECT_EQ(CalculateWorldBounds(renderer.GetGameObject(), world), c.found) << c.name;
        EXPECT_EQ(GetGameObjectLocalBounds(renderer.GetGameObject(), local), c.found) << c.name;
        if (c.found)
        {
            ExpectBox(world, Vector3f(0, 4, 0), Vector3f(1, 1, 1), c.name);
            ExpectBox(local, Vector3f(0, 0, 0), Vector3f(1, 1, 1), c.name);
        }
    }
}

TEST_F(RendererTest, CustomPropertiesHashTheirValueWordsAndSortingKeysPackOrderAndLayer)
{
    BoxRenderer& renderer = MakeRenderer("tinted");
    // A renderer without a property block hashes to 0.
    EXPECT_EQ(renderer.ComputeCustomPropertiesHash(), 0u);
    MaterialPropertyBlock& block = renderer.GetOrCreateCustomProperties();
    EXPECT_EQ(renderer.GetCustomProperties(), &block);
    const float colour[4] = {1.0f, 0.5f, 0.25f, 1.0f};
    block.AddVector(3, colour);
    block.AddFloat(4, 2.0f);
    // The values as they lie in the block: four floats of the vector, then the single float, 20
    // bytes in all. The name ids 3 and 4 are not part of the hash.
    const float words[5] = {1.0f, 0.5f, 0.25f, 1.0f, 2.0f};
    EXPECT_EQ(renderer.ComputeCustomPropertiesHash(), GetStringHash(words, sizeof(words), 0x9747b28c));
    EXPECT_EQ(renderer.GetCustomPropertiesHash(), GetStringHash(words, sizeof(words), 0x9747b28c));

    renderer.SetSortingOrder(-2);
    // The order sits in the upper 16 bits above the layer: -2 is 0xFFFE in 16 bits, and with layer
    // 0 the key is 0xFFFE0000.
    EXPECT_EQ(uint32_t(renderer.GetSortingKey()), 0xFFFE0000u);
    renderer.SetSortingOrder(3);
    EXPECT_EQ(renderer.GetSortingKey(), 3 << 16);
}

namespace
{
    class LODFadeTest : public NerraTest::HeadlessDeviceTest<Nerra::GfxDeviceGLES20>
    {
    protected:
        void SetUp() override { OpenContextAndDevice(false); }
        void TearDown() override { CloseDeviceAndContext(); }
    };
}

TEST_F(LODFadeTest, TheKeywordIsOnUnlessTheFadeIsExactlyTheNoFadeValue)
{
    Nerra::GfxDevice& device = Nerra::GetGfxDevice();
    const int keyword = GetShaderKeywordIndex("ENABLE_LOD_FADE");
    // The keyword set is global, so it is copied here and put back at the end to keep the change
    // from reaching other tests.
    const ShaderKeywordSet saved = g_ShaderKeywords;
    SetLODFadeAndInverseScale(device, 0.5f, 0.25f);
    EXPECT_TRUE(g_ShaderKeywords.IsEnabled(keyword));
    // The fade goes into z and the inverse scale into w of the vector that shaders read.
    const Vector4f& vector = device.GetBuiltinParamValues().GetInstanceVectorParam();
    EXPECT_EQ(vector.z, 0.5f);
    EXPECT_EQ(vector.w, 0.25f);
    // 0.999 is the one value that turns the keyword off. The comparison is exact, so 0.9991 and
    // even a full 1.0 turn it on.
    SetLODFadeAndInverseScale(device, 0.999f, 1.0f);
    EXPECT_FALSE(g_ShaderKeywords.IsEnabled(keyword));
    SetLODFadeAndInverseScale(device, 0.9991f, 1.0f);
    EXPECT_TRUE(g_ShaderKeywords.IsEnabled(keyword));
    SetLODFadeAndInverseScale(device, 1.0f, 1.0f);
    EXPECT_TRUE(g_ShaderKeywords.IsEnabled(keyword));
    g_ShaderKeywords = saved;
}
