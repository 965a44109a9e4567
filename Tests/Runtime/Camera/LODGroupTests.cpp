// LOD groups and their manager: the records, the per-camera level masks for perspective and orthographic
// cameras with bias, maximum level and cross-fade, and the marks a group leaves on its renderers' nodes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/Camera/Lighting/CullingResults.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/CullingScene.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Tests/Common/TestSupport.h"

namespace
{
    class LODGroupTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            NerraTest::EnsureGameObjectModel();
            ASSERT_NE(GetLODGroupManager(), nullptr);
            manager = GetLODGroupManager();
            // The manager is shared with other tests, so bias and maximum level are set to known
            // values here and put back in TearDown.
            manager->SetLODBias(1.0f);
            manager->SetMaximumLODLevel(0);
            // The count at the start is compared in TearDown, which shows that every group a test
            // made has given up its record.
            startGroups = manager->GetLODGroupCount();
            mesh = NerraTest::NewObject<Mesh>();
            const Vector3f corners[3] = { { -0.5f, -0.5f, 0 }, { 0.5f, -0.5f, 0 }, { 0, 0.5f, 0 } };
            mesh->SetVertices(corners, 3);
            const uint32_t indices[3] = { 0, 1, 2 };
            mesh->SetIndices(indices, 3, 0, 0, 0);
            mesh->RecalculateBounds();
        }
        void TearDown() override
        {
            // Instance IDs are kept instead of pointers because a test may destroy an object
            // itself. Its ID is then no longer found and is skipped.
            for (int id : made)
            {
                if (Object* gameObject = Object::FindLoadedObject(id))
                    DestroyObjectChecked(gameObject);
            }
            // Pending renderer updates and node removals are worked off before the mesh that the
            // renderers used is deleted.
            UpdateRenderersInUpdateList();
            GetCullingScene()->ProcessPendingRemovals();
            DeleteObject(mesh);
            manager->SetLODBias(1.0f);
            manager->SetMaximumLODLevel(0);
            EXPECT_EQ(manager->GetLODGroupCount(), startGroups);
        }

        Nerra::GameObject& MakeObject(const char* name, const Vector3f& position)
        {
            Nerra::GameObject* gameObject = NerraTest::NewGameObject(name, true);
            made.push_back(gameObject->GetInstanceID());
            NerraTest::TransformOf(*gameObject).SetPosition(position);
            return *gameObject;
        }
        MeshRenderer& MakeRenderer(const char* name)
        {
            Nerra::GameObject& gameObject = MakeObject(name, Vector3f(0, 0, 0));
            MeshRenderer* renderer =
                static_cast<MeshRenderer*>(AddComponentUnchecked(gameObject, ClassID::MeshRenderer, nullptr, nullptr));
            // The renderer has no scene node yet. It gets one in UpdateRenderersInUpdateList, and
            // until then its scene handle is -1.
            renderer->SetSharedMesh(mesh);
            return *renderer;
        }
        // A group of size 1 at the position with one level per height, each listing its renderers.
        LODGroup& MakeGroup(const char* name, const Vector3f& position, const std::vector<float>& heights,
            const std::vector<std::vector<Renderer*>>& renderers = {})
        {
            Nerra::GameObject& gameObject = MakeObject(name, position);
            LODGroup* group = static_cast<LODGroup*>(AddComponentUnchecked(gameObject, ClassID::LODGroup, nullptr, nullptr));
            std::vector<LOD> lods(heights.size());
            for (size_t i = 0; i < heights.size(); ++i)
            {
                lods[i].screenRelativeHeight = heights[i];
                // The renderer lists may be fewer than the heights. Levels without one stay empty,
                // so tests about distances need not pass renderers.
                if (i < renderers.size())
                    for (Renderer* renderer : renderers[i])
                        lods[i].renderers.push_back({ PPtr<Renderer>(renderer) });
            }
            // A new group comes with three default levels and registers when it is added. This
            // replaces the levels of a group that already has a record.
            group->SetLODs(std::move(lods));
            return *group;
        }

        // The mask of a group for a perspective camera at the position, or an orthographic one of that size.
        uint8_t MaskFor(const LODGroup& group, const Vector3f& camera, float fov = 60.0f, bool orthographic = false,
            float orthographicSize = 5.0f)
        {
            SceneCullingParameters parameters;
            parameters.cameraPosition = camera;
            parameters.fieldOfView = fov;
            parameters.isOrthographic = orthographic;
            parameters.orthographicSize = orthographicSize;
            // There is one mask per record, record 0 included. The 0xEE filling makes a mask that
            // was never written differ from the results the tests expect.
            std::vector<uint8_t> masks(size_t(manager->GetLODGroupCount()), 0xEE);
            ComputeLODMasks(*manager, parameters, masks.data());
            // Record 0 belongs to no group and must always give 0, because disabled groups point
            // their renderers at it.
            EXPECT_EQ(masks[0], 0);
            return masks[size_t(group.GetLODGroupIndex())];
        }

        // Valid only for a renderer that has been registered, since a handle of -1 names no node.
        static SceneNode& NodeOf(const Renderer& renderer)
        {
            return GetCullingScene()->GetNode(renderer.GetSceneHandle());
        }

        LODGroupManager* manager = nullptr;
        Mesh* mesh = nullptr;
        int startGroups = 0;
        std::vector<int> made;
    };
}

TEST_F(LODGroupTest, ARecordHoldsTheLevelDistancesTheCullDistanceAndTheFadeDistance)
{
    LODGroup& group = MakeGroup("group", Vector3f(1, 2, 3), { 0.6f, 0.3f, 0.1f });
    // Index 0 is reserved, so a registered group has at least 1.
    ASSERT_GE(group.GetLODGroupIndex(), 1);
    const LODGroupRecord& record = manager->GetRecord(group.GetLODGroupIndex());
    EXPECT_EQ(record.group, &group);
    EXPECT_EQ(record.levelCount, 3);
    // A level's distance is the group's size divided by its height: 1 / 0.6 = 1.667, 1 / 0.3 =
    // 3.333 and 1 / 0.1 = 10. The group is culled past the last one, kept squared as 100.
    EXPECT_NEAR(record.distances[0], 1.0f / 0.6f, 1e-5f);
    EXPECT_NEAR(record.distances[1], 1.0f / 0.3f, 1e-5f);
    EXPECT_NEAR(record.distances[2], 10.0f, 1e-5f);
    EXPECT_NEAR(record.cullDistanceSqr, 100.0f, 1e-3f);
    EXPECT_EQ(record.fadeDistance, 0.0f);
    EXPECT_EQ(record.worldReferencePoint, Vector3f(1, 2, 3));

    group.SetScreenRelativeTransitionHeight(0.05f);
    group.Refresh();
    // The fade distance is how much further the first edge lies when its height drops by the
    // transition height: 1 / 0.55 - 1 / 0.6 = 1.818 - 1.667 = 0.152.
    EXPECT_NEAR(manager->GetRecord(group.GetLODGroupIndex()).fadeDistance, 1.0f / 0.55f - 1.0f / 0.6f, 1e-5f);
}

TEST_F(LODGroupTest, ThePerspectiveMaskFollowsDistanceBiasMaximumLevelAndTheFadeBand)
{
    LODGroup& group = MakeGroup("group", Vector3f(0, 0, 0), { 0.6f, 0.3f, 0.1f });
    // k = 2 tan 30 = 1.1547: level 0 below 1.443, level 1 below 2.887, level 2 below 8.660.
    struct Case
    {
        float distance;
        uint8_t mask;
    };
    // The camera distance times k is compared with the record's distances. At 5 it is 5.77,
    // between 3.333 and 10, so level 2 shows. The last two cases straddle the cull edge: 8.6 gives
    // 9.93 and 8.7 gives 10.05.
    for (const Case& c : { Case{ 1, 0b001 }, Case{ 2, 0b010 }, Case{ 5, 0b100 }, Case{ 9, 0 }, Case{ 8.6f, 0b100 },
             Case{ 8.7f, 0 } })
        EXPECT_EQ(MaskFor(group, Vector3f(0, 0, -c.distance)), c.mask) << c.distance;

    manager->SetLODBias(2.0f);
    // The bias divides the scaled distance, so 2 * 1.1547 / 2 = 1.155 now falls in level 0, and
    // the group is culled only past about 17.3 instead of 8.66.
    EXPECT_EQ(MaskFor(group, Vector3f(0, 0, -2)), 0b001);
    EXPECT_EQ(MaskFor(group, Vector3f(0, 0, -9)), 0b100);
    EXPECT_EQ(MaskFor(group, Vector3f(0, 0, -17.5f)), 0);
    manager->SetLODBias(1.0f);

    manager->SetMaximumLODLevel(1);
    // With a maximum level of 1, a camera in the band of level 0 gets level 1 instead. Coarser
    // levels are picked as before.
    EXPECT_EQ(MaskFor(group, Vector3f(0, 0, -1)), 0b010);
    EXPECT_EQ(MaskFor(group, Vector3f(0, 0, -5)), 0b100);
    manager->SetMaximumLODLevel(0);

    // Just inside the level-0 band, within the fade distance of its edge: levels 0 and 1 both.
    group.SetScreenRelativeTransitionHeight(0.05f);
    group.Refresh();
    const float edge = (1.0f / 0.6f) / (2.0f * std::tan(3.14159265f / 6.0f));
    // The edge lies at 1.443 and the camera at 1.393, which scales to 1.609. The fade band runs
    // from 1.667 - 0.152 = 1.515 to 1.667, so two bits are set. At 0.5 the scaled distance is
    // 0.577, well before the band.
    EXPECT_EQ(MaskFor(group, Vector3f(0, 0, -(edge - 0.05f))), 0b011);
    EXPECT_EQ(MaskFor(group, Vector3f(0, 0, -0.5f)), 0b001);
}

TEST_F(LODGroupTest, AnOrthographicCameraPicksTheSameLevelAtEveryDistance)
{
    LODGroup& near = MakeGroup("near", Vector3f(0, 0, 1), { 0.6f, 0.3f, 0.1f });
    LODGroup& far = MakeGroup("far", Vector3f(0, 0, 500), { 0.6f, 0.3f, 0.1f });
    // k = 2 x size: 1 picks level 0, 2 level 1, 8 level 2, 12 nothing.
    for (const auto& [size, mask] : { std::pair{ 0.5f, 0b001 }, { 1.0f, 0b010 }, { 4.0f, 0b100 }, { 6.0f, 0 } })
    {
        // Both groups must give the same mask although they are 1 and 500 units from the camera.
        // The 60 is passed only to reach the arguments after it.
        EXPECT_EQ(MaskFor(near, Vector3f(0, 0, 0), 60, true, size), mask) << size;
        EXPECT_EQ(MaskFor(far, Vector3f(0, 0, 0), 60, true, size), mask) << size;
    }
}

// A bias of 0 or below (a quality level stores 0 for any bias that is not positive) leaves every group
// beyond its last level, for a camera anywhere, its reference point included, and of either projection.
TEST_F(LODGroupTest, ABiasThatIsNotPositiveShowsNoLevel)
{
    LODGroup& group = MakeGroup("group", Vector3f(0, 0, 0), { 0.6f, 0.3f, 0.1f });
    // NaN is tried as well because every ordered comparison with it is false, so a plain test for
    // bias <= 0 would let it through.
    for (float bias : { 0.0f, -1.0f, std::nanf("") })
    {
        manager->SetLODBias(bias);
        // A camera at the reference point has distance 0, which scaling alone would leave as the
        // nearest level. No level may show there either.
        for (const Vector3f& camera : { Vector3f(0, 0, 0), Vector3f(0, 0, -1), Vector3f(0, 0, -50) })
        {
            EXPECT_EQ(MaskFor(group, camera), 0) << bias << " " << camera.z;
            EXPECT_EQ(MaskFor(group, camera, 60, true, 0.5f), 0) << bias << " " << camera.z;
        }
    }
    // A small positive bias still divides: far enough away and the coarsest level shows.
    manager->SetLODBias(0.25f);
    // 1 * 1.1547 / 0.25 = 4.62, which lies between 3.333 and 10 and so picks level 2. With a bias
    // of 1 the same camera is at 1.155 and gets level 0.
    EXPECT_EQ(MaskFor(group, Vector3f(0, 0, -1)), 0b100);
    manager->SetLODBias(1.0f);
    EXPECT_EQ(MaskFor(group, Vector3f(0, 0, -1)), 0b001);
}

TEST_F(LODGroupTest, RenderersGetTheGroupIndexAndABitPerLevelThatListsThem)
{
    MeshRenderer& shared = MakeRenderer("shared");
    MeshRenderer& middle = MakeRenderer("middle");
    // The first two renderers get their nodes before the group exists, so the group has to mark
    // nodes that are already there.
    UpdateRenderersInUpdateList();
    LODGroup& group = MakeGroup("group", Vector3f(0, 0, 0), { 0.6f, 0.3f, 0.1f }, { { &shared }, { &middle }, { &shared } });
    EXPECT_EQ(NodeOf(shared).lodGroup, group.GetLODGroupIndex());
    // The renderer is listed in levels 0 and 2, so bits 0 and 2 are set: 1 + 4 = 5.
    EXPECT_EQ(NodeOf(shared).lodMask, 0b101u);
    EXPECT_EQ(NodeOf(middle).lodMask, 0b010u);
    EXPECT_EQ(shared.GetLODGroup(), &group);

    // A renderer that registers later asks its group.
    MeshRenderer& late = MakeRenderer("late");
    LODGroup& second = MakeGroup("second", Vector3f(0, 0, 0), { 0.5f }, { { &late } });
    // The group already lists this renderer, but there is no node to mark yet. Index and bit must
    // reach the node when it is made.
    EXPECT_EQ(late.GetSceneHandle(), -1);
    UpdateRenderersInUpdateList();
    EXPECT_EQ(NodeOf(late).lodGroup, second.GetLODGroupIndex());
    EXPECT_EQ(NodeOf(late).lodMask, 1u);

    // Disabled: parked at record 0, whose mask is always 0.
    group.SetEnabled(false);
    EXPECT_EQ(group.GetLODGroupIndex(), 0);
    EXPECT_EQ(NodeOf(shared).lodGroup, 0);
    // The level bits stay while the group is disabled. Only the index changes, so enabling has no
    // bits to work out again.
    EXPECT_EQ(NodeOf(shared).lodMask, 0b101u);
    group.SetEnabled(true);

    // Deactivation lets the renderers go.
    group.GetGameObject().SetActive(false);
    // An inactive group has no record at all and reports -1, unlike a disabled one, which reports
    // 0.
    EXPECT_EQ(group.GetLODGroupIndex(), -1);
    // Released renderers carry no level bits and no longer name a group, so they are not tied to
    // any level.
    EXPECT_EQ(NodeOf(shared).lodMask, 0u);
    EXPECT_EQ(shared.GetLODGroup(), nullptr);
    group.GetGameObject().SetActive(true);
    // The group registers anew and may get another index, so only the lower bound is checked. Its
    // renderers are marked again from the levels it kept.
    EXPECT_GE(group.GetLODGroupIndex(), 1);
    EXPECT_EQ(NodeOf(shared).lodMask, 0b101u);

    // A destroyed renderer leaves the group's list.
    DestroyObjectChecked(&middle.GetGameObject());
    // One entry is left although two levels list the shared renderer, since the registered list
    // holds it once.
    EXPECT_EQ(group.GetRegisteredRenderers().size(), 1u);
}

TEST_F(LODGroupTest, ARendererListedByTwoGroupsStaysWithTheFirstAndTheWarningNamesBoth)
{
    MeshRenderer& renderer = MakeRenderer("Rock");
    UpdateRenderersInUpdateList();
    LODGroup& first = MakeGroup("First", Vector3f(0, 0, 0), { 0.5f }, { { &renderer } });
    // Capturing starts before the second group is made, because the warning comes while that group
    // registers. It names the newcomer first and then the group that keeps the renderer.
    NerraTest::LogCapture log;
    LODGroup& second = MakeGroup("Second", Vector3f(0, 0, 0), { 0.5f, 0.2f }, { {}, { &renderer } });
    EXPECT_TRUE(log.Has(LogType_Warning, "Renderer 'Rock' is registered with more than one LODGroup ('Second' and 'First')."));
    EXPECT_EQ(renderer.GetLODGroup(), &first);
    EXPECT_EQ(NodeOf(renderer).lodGroup, first.GetLODGroupIndex());
    // The second group still lists the renderer in its level 1 but does not count it as
    // registered.
    EXPECT_TRUE(second.GetRegisteredRenderers().empty());
}

TEST_F(LODGroupTest, RemovingARecordMovesTheLastOneAndTellsItsGroupAndRenderers)
{
    MeshRenderer& renderer = MakeRenderer("last's");
    UpdateRenderersInUpdateList();
    LODGroup& a = MakeGroup("a", Vector3f(0, 0, 0), { 0.5f });
    LODGroup& b = MakeGroup("b", Vector3f(0, 0, 5), { 0.5f }, { { &renderer } });
    // Kept before unregistering, as the group's own index turns to -1 and the freed slot has to be
    // checked afterwards.
    const int indexA = a.GetLODGroupIndex();
    // The removal can only show a move if b has the last record, directly after a.
    ASSERT_EQ(b.GetLODGroupIndex(), indexA + 1);
    const int count = manager->GetLODGroupCount();
    a.Unregister();
    EXPECT_EQ(a.GetLODGroupIndex(), -1);
    EXPECT_EQ(manager->GetLODGroupCount(), count - 1);
    // The last record fills the hole so that the records stay without gaps. An index read before a
    // removal may therefore be out of date after it.
    EXPECT_EQ(b.GetLODGroupIndex(), indexA);
    EXPECT_EQ(manager->GetRecord(indexA).group, &b);
    // The node stores the index as well. If it were not rewritten, the renderer would look up a
    // record that is no longer its group's.
    EXPECT_EQ(NodeOf(renderer).lodGroup, indexA);
}

TEST_F(LODGroupTest, MovingUpdatesOnlyThePointAndScalingRefillsTheDistances)
{
    LODGroup& group = MakeGroup("group", Vector3f(0, 0, 0), { 0.5f });
    Transform& transform = NerraTest::TransformOf(group.GetGameObject());
    transform.SetPosition(Vector3f(3, 0, 0));
    const LODGroupRecord* record = &manager->GetRecord(group.GetLODGroupIndex());
    EXPECT_EQ(record->worldReferencePoint, Vector3f(3, 0, 0));
    // Moving leaves the distance at 1 / 0.5 = 2, because it depends on size and height and not on
    // position.
    EXPECT_NEAR(record->distances[0], 2.0f, 1e-5f);
    transform.SetLocalScale(Vector3f(1, -3, 2));
    // The record is fetched again after the scaling, so the test does not rely on it staying at
    // the same address.
    record = &manager->GetRecord(group.GetLODGroupIndex());
    // The scale used is the largest axis without its sign, here 3 from the -3, so the distance
    // becomes 3 * 1 / 0.5 = 6.
    EXPECT_NEAR(record->distances[0], 6.0f, 1e-5f);
    EXPECT_NEAR(group.GetWorldSpaceScale(), 3.0f, 1e-5f);
}

TEST_F(LODGroupTest, NewGroupsHaveThreeLevelsAndLoadedOnesKeepEight)
{
    Nerra::GameObject& gameObject = MakeObject("defaults", Vector3f(0, 0, 0));
    LODGroup* group = static_cast<LODGroup*>(AddComponentUnchecked(gameObject, ClassID::LODGroup, nullptr, nullptr));
    // The test stops here if the count differs, as the lines below read levels 0 to 2.
    ASSERT_EQ(group->GetLODCount(), 3);
    EXPECT_FLOAT_EQ(group->GetLOD(0).screenRelativeHeight, 0.6f);
    EXPECT_FLOAT_EQ(group->GetLOD(1).screenRelativeHeight, 0.3f);
    EXPECT_FLOAT_EQ(group->GetLOD(2).screenRelativeHeight, 0.1f);
    EXPECT_EQ(group->GetSize(), 1.0f);
    std::vector<LOD> ten(10);
    // The heights fall evenly from 0.9 to 0.18, so each level is coarser than the one before it.
    for (size_t i = 0; i < ten.size(); ++i)
        ten[i].screenRelativeHeight = 0.9f - 0.08f * float(i);
    group->SetLODs(std::move(ten));
    // Only eight take part; the check after loading cuts the rest.
    EXPECT_EQ(manager->GetRecord(group->GetLODGroupIndex()).levelCount, 8);
    // Until this call the group holds ten levels while its record uses eight. The masks have one
    // bit per level in a byte, which leaves room for eight.
    group->CheckConsistency();
    EXPECT_EQ(group->GetLODCount(), 8);
    EXPECT_EQ(manager->GetRecord(group->GetLODGroupIndex()).levelCount, 8);
}

TEST_F(LODGroupTest, ApplyingAQualityLevelSetsTheBiasAndTheMaximumLevel)
{
    NerraTest::ScopedQualitySettings quality;
    quality->Reset();
    std::vector<QualitySetting>& levels = quality->GetQualitySettings();
    ASSERT_GE(levels.size(), 2u);
    // Both values differ from the bias of 1 and the maximum of 0 set in SetUp, so the checks
    // cannot pass on what was there before.
    levels[1].lodBias = 2.0f;
    levels[1].maximumLODLevel = 1;
    quality->SetCurrentIndexField(1);
    // The values reach the LOD manager through this call. TearDown puts the manager's own values
    // back, since they would otherwise stay for later tests.
    quality->ApplySettings(-1, false);
    EXPECT_EQ(manager->GetLODBias(), 2.0f);
    EXPECT_EQ(manager->GetMaximumLODLevel(), 1);
}
