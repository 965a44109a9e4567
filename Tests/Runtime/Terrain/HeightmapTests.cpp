// The heightmap: sample and interpolated heights and normals against hand-computed values, patch indices and
// bounds, the physics height field's samples, creation, reload in place and release, and the collider list.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/HeightFieldDescription.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Kits/PhysicsKit/Fake/RecordingPhysicsKit.h"
#include "Tests/Runtime/Physics/PhysicsComponentTest.h"

using NerraTest::RecordingPhysicsKit;

namespace
{
    // 33 x 33 samples of x z + 3 x + 7 z, one unit per sample value (sy = 32766), 2 apart along x and 3 along z.
    int16_t Sample(int x, int z) { return int16_t(x * z + 3 * x + 7 * z); }

    // Index x * 33 + z makes z the fast axis, so element 5 is sample (0, 5). With a y scale of
    // 32766 a stored 98 reads as height 98, so tests can compare heights with Sample directly.
    void Fill33(Heightmap& map)
    {
        map.SetResolution(33, 33, 1);
        map.SetScale(Vector3f(2, 32766, 3));
        map.GetHeights().resize_uninitialized(33 * 33);
        for (int x = 0; x < 33; ++x)
            for (int z = 0; z < 33; ++z)
                map.GetHeights()[size_t(x) * 33 + size_t(z)] = Sample(x, z);
    }

    // The tolerance is absolute, so large expected values need a looser one: near 12287
    // neighbouring floats are already about 0.001 apart.
    void ExpectVec(const Vector3f& actual, const Vector3f& expected, float tolerance = 1e-5f)
    {
        EXPECT_NEAR(actual.x, expected.x, tolerance);
        EXPECT_NEAR(actual.y, expected.y, tolerance);
        EXPECT_NEAR(actual.z, expected.z, tolerance);
    }
}

TEST(HeightmapTest, InterpolatedHeightsFollowTheCellsDiagonalAndClampOutside)
{
    Heightmap map(nullptr);
    Fill33(map);
    // Cell (10, 4): h00 = 98, h10 = 105, h01 = 115, h11 = 123.
    struct Case
    {
        const char* name;
        float fx, fz;
        float height;
    };
    // The first two heights walk two cell edges from (10, 4). At (0.75, 0.25) that is 7 along x to
    // h10, then 18 along z to h11: 98 + 5.25 + 4.5 = 107.75, where a bilinear blend would give
    // 107.6875. On the diagonal both triangles agree, at 110.5.
    const Case cases[] = {
        { "the triangle with (x + 1, z)", 10.75f, 4.25f, 98 + 0.75f * 7 + 0.25f * 18 },
        { "the triangle with (x, z + 1)", 10.25f, 4.75f, 98 + 0.75f * 17 + 0.25f * 8 },
        { "on the diagonal", 10.5f, 4.5f, 98 + 0.5f * 17 + 0.5f * 8 },
        { "on a sample", 10, 4, 98 },
        { "the far edge", 32, 4.5f, float(Sample(32, 4)) + 0.5f * (Sample(32, 5) - Sample(32, 4)) },
        { "the far corner", 32, 32, float(Sample(32, 32)) },
        { "outside", 48, -16, float(Sample(32, 0)) },
    };
    // The lookup takes fractions of the terrain, hence the division by 32 cells. (48, -16) becomes
    // (1.5, -0.5) and must clamp to sample (32, 0), height 96.
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(map.GetInterpolatedHeight(c.fx / 32, c.fz / 32), c.height) << c.name;
    ExpectVec(map.GetSize(), Vector3f(64, 32766, 96));
}

TEST(HeightmapTest, SampleHeightsAreScaledBy32766AndClampedToTheMap)
{
    Heightmap map(nullptr);
    map.SetResolution(513, 513, 5);
    map.SetScale(Vector3f(1, 600, 1));
    map.GetHeights().resize_initialized(513 * 513, 0);
    map.GetHeights()[512] = 32766;      // sample (0, 512)
    map.GetHeights()[513 * 7 + 9] = 16383;
    EXPECT_FLOAT_EQ(map.GetHeight(-3, 600), 600);
    EXPECT_FLOAT_EQ(map.GetHeight(7, 9), 300);
    EXPECT_FLOAT_EQ(map.GetInterpolatedHeight(0, 1), 600);

    // A map whose samples do not fill it reads flat.
    Heightmap broken(nullptr);
    broken.SetResolution(513, 513, 5);
    // Sample (1, 1) would be element 514 of an array that holds ten, so both readers have to
    // notice the short array before indexing it.
    broken.GetHeights().resize_initialized(10, 100);
    EXPECT_EQ(broken.GetHeight(1, 1), 0);
    EXPECT_EQ(broken.GetInterpolatedHeight(0.5f, 0.5f), 0);
}

TEST(HeightmapTest, NormalsAreTheSobelGradientAndFlatGroundLooksUp)
{
    Heightmap map(nullptr);
    Fill33(map);
    // Across x the samples change by 2 z + 6, across z by 2 x + 14: at (10, 4) dX = (12 + 28 + 16) / 2 and
    // dZ = (32 + 68 + 36) / 3.
    const float dX = 28, dZ = 136.0f / 3;
    // The Sobel weights 1, 2, 1 add up to 4 over a distance of two samples, so dX and dZ are 8
    // times the slope. That 8 is the normal's y before normalizing, and 64 its square. At z = 4
    // the slope along x is (4 + 3) / 2 = 3.5, which is 28 / 8.
    const float length = std::sqrt(dX * dX + dZ * dZ + 64);
    const Vector3f expected(-dX / length, 8 / length, -dZ / length);
    ExpectVec(map.ComputeNormal(10, 4), expected);
    ExpectVec(map.GetInterpolatedNormal(10.0f / 32, 4.0f / 32), expected);
    // Halfway to (11, 4): the blend of the two normals, normalized.
    const Vector3f blend = (map.ComputeNormal(10, 4) + map.ComputeNormal(11, 4)) * 0.5f;
    ExpectVec(map.GetInterpolatedNormal(10.5f / 32, 4.0f / 32), blend / Magnitude(blend));

    Heightmap flat(nullptr);
    flat.SetResolution(33, 33, 1);
    flat.GetHeights().resize_initialized(33 * 33, 500);
    // The first and last points are (0, 1) and (1, 0), on the borders where the gradient has no
    // further sample to read.
    for (float u : { 0.0f, 0.3f, 1.0f })
        ExpectVec(flat.GetInterpolatedNormal(u, 1 - u), Vector3f(0, 1, 0));
}

TEST(HeightmapTest, PatchIndicesRunLevelByLevelAndBoundsComeFromTheStoredRanges)
{
    Heightmap map(nullptr);
    map.SetResolution(513, 513, 5);
    // Levels of 1024, 256, 64, 16, 4 and 1 patches sum to 1365, so level 1 starts at 1024 and the
    // root is last. Inside a level x runs fastest.
    EXPECT_EQ(map.GetPatchCount(), 1365);
    EXPECT_EQ(map.GetPatchIndex(0, 0, 1), 1024);
    EXPECT_EQ(map.GetPatchIndex(0, 0, 5), 1364);
    EXPECT_EQ(map.GetPatchIndex(3, 2, 0), 3 + 2 * 32);

    Heightmap small(nullptr);
    Fill33(small);
    ASSERT_EQ(small.GetPatchCount(), 5);
    small.GetPrecomputedError().resize_initialized(5, 0);
    small.GetPrecomputedError()[1] = 2.5f;
    // Two values a patch, minimum then maximum, as fractions of the y scale: patch 1 owns elements
    // 2 and 3.
    small.GetMinMaxPatchHeights().resize_initialized(10, 0);
    small.GetMinMaxPatchHeights()[2] = 0.25f;
    small.GetMinMaxPatchHeights()[3] = 0.5f;
    EXPECT_EQ(small.GetPatchError(1, 0, 0), 2.5f);
    // Patch (1, 0) covers samples 16..32 along x and 0..16 along z. Spacings of 2 and 3 make that
    // 32..64 and 0..48, hence centres 48 and 24.
    const AABB bounds = small.GetPatchBounds(1, 0, 0);
    ExpectVec(bounds.m_Center, Vector3f(48, 0.375f * 32766, 24), 1e-2f);
    ExpectVec(bounds.m_Extent, Vector3f(16, 0.125f * 32766, 24), 1e-2f);
}

namespace
{
    using NerraTest::ScopedPhysicsManager;

    // A collider that records when it is asked to build its shape.
    class ProbeCollider : public Collider
    {
    public:
        explicit ProbeCollider(MemoryLabel label) : Collider(label) { node.owner = this; }
        void Create(const Rigidbody*) override { created->push_back(tag); }
        bool ScaleChanged() override { return false; }
        void UpdateStaticPose() override {}

        HeightmapListenerNode node;
        int tag = 0;
        // Not owned. Create dereferences it unchecked, so it must be set before the heightmap
        // updates.
        std::vector<int>* created = nullptr;
    };

    class HeightmapPhysicsTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            kit = std::make_unique<RecordingPhysicsKit>();
            NerraTest::StartPhysicsOnKit(kit.get());
            manager = std::make_unique<ScopedPhysicsManager>();
            (*manager)->Reset();
            (*manager)->AwakeAfterLoad(0);
        }
        void TearDown() override
        {
            // Reverse order of SetUp: physics was started on the raw kit pointer, so the kit goes
            // last. Heightmaps local to a test are already destroyed, since its body has ended.
            manager.reset();
            CleanupPhysics();
            kit.reset();
        }
        std::unique_ptr<RecordingPhysicsKit> kit;
        std::unique_ptr<ScopedPhysicsManager> manager;
    };
}

TEST_F(HeightmapPhysicsTest, TheHeightFieldCarriesEverySampleWithTheMaterialAndTheDiagonalFlag)
{
    auto material = NerraTest::MakeObject<PhysicMaterial>();
    material->Reset();
    material->AwakeAfterLoad(0);
    const NxU32 m = NxU32(material->GetMaterialIndex()) & 0x7F;
    ASSERT_GT(m, 0u);
    Heightmap map(nullptr);
    Fill33(map);
    map.GetHeights()[5] = -2;  // negative samples keep their 16 bits
    map.SetDefaultPhysicMaterial(PPtr<PhysicMaterial>(material.get()));
    EXPECT_EQ(map.GetMaterialIndex(), material->GetMaterialIndex());

    void* field = map.GetHeightField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(kit->Count("createHeightField rows=33 columns=33 format=1 stride=4 threshold=4 extent=0 thickness=0 "
                         "flags=0 -> "),
        1u);
    const auto* fake = static_cast<NerraTest::FakeHeightField*>(field);
    ASSERT_EQ(fake->samples.size(), 33u * 33u);
    // Each sample is one 32-bit word: height in bits 0..15, material in 16..22, diagonal flag in
    // 23, material again from 24. With m = 1, sample (10, 4) of height 98 would be 0x01810062.
    for (int x : { 0, 10, 32 })
        for (int z : { 0, 4, 32 })
            EXPECT_EQ(fake->samples[size_t(x) * 33 + size_t(z)],
                NxU32(uint16_t(Sample(x, z))) | (m << 16) | (1u << 23) | (m << 24))
                << x << " " << z;
    // As 16 bits -2 is 0xFFFE. Sign-extended to 32 bits it would fill the upper half with ones and
    // bury the material.
    EXPECT_EQ(fake->samples[5], 0xFFFEu | (m << 16) | (1u << 23) | (m << 24));
    EXPECT_EQ(map.GetHeightField(), field);
    EXPECT_EQ(kit->Count("createHeightField"), 1u);

    // Without a material the material bits are 0.
    Heightmap plain(nullptr);
    Fill33(plain);
    ASSERT_NE(plain.GetHeightField(), nullptr);
    EXPECT_EQ(static_cast<NerraTest::FakeHeightField*>(plain.GetHeightField())->samples[33 + 1],
        NxU32(Sample(1, 1)) | (1u << 23));
}

TEST_F(HeightmapPhysicsTest, UpdatesReloadInPlaceRebuildNewestFirstAndDestructionUnlinksAndReleases)
{
    std::vector<int> created;
    std::vector<ProbeCollider*> colliders;
    auto map = std::make_unique<Heightmap>(nullptr);
    Fill33(*map);
    for (int tag = 1; tag <= 3; ++tag)
    {
        colliders.push_back(NerraTest::NewObject<ProbeCollider>());
        colliders.back()->tag = tag;
        colliders.back()->created = &created;
        map->AddCollider(colliders.back()->node);
    }
    // The second joins again at the end.
    map->AddCollider(colliders[1]->node);

    map->UpdatePhysics();
    // Joining again moved the second behind the third, so the list runs 1, 3, 2 from the oldest,
    // and newest first gives 2, 3, 1.
    EXPECT_EQ(created, (std::vector<int>{ 2, 3, 1 }));
    void* field = map->GetHeightField();
    ASSERT_NE(field, nullptr);
    map->UpdatePhysics();
    EXPECT_EQ(map->GetHeightField(), field);
    EXPECT_EQ(kit->Count("createHeightField"), 1u);
    EXPECT_EQ(kit->Count("heightField.loadFromDesc"), 1u);
    // Creation counts as the first load and the second update as the other. The field's address
    // stays the same throughout.
    EXPECT_EQ(static_cast<NerraTest::FakeHeightField*>(field)->loads, 2);

    Heightmap::RemoveCollider(colliders[2]->node);
    EXPECT_FALSE(colliders[2]->node.IsLinked());
    created.clear();
    map->UpdatePhysics();
    EXPECT_EQ(created, (std::vector<int>{ 2, 1 }));

    map.reset();
    EXPECT_EQ(kit->Count("releaseHeightField"), 1u);
    for (ProbeCollider* collider : colliders)
    {
        EXPECT_FALSE(collider->node.IsLinked());
        EXPECT_EQ(collider->node.previous, nullptr);
        // These nodes are already unlinked, so this checks that removing one again does no harm.
        Heightmap::RemoveCollider(collider->node);
        DeleteObject(collider);
    }
}

TEST_F(HeightmapPhysicsTest, ARefusedHeightFieldIsAskedForAgainAndWithoutPhysicsThereIsNone)
{
    Heightmap map(nullptr);
    Fill33(map);
    kit->refuseHeightFields = true;
    EXPECT_EQ(map.GetHeightField(), nullptr);
    kit->refuseHeightFields = false;
    EXPECT_NE(map.GetHeightField(), nullptr);
    // One refused request and one granted: a null result is not remembered.
    EXPECT_EQ(kit->Count("createHeightField"), 2u);

    IPhysics* physics = GetIPhysics();
    SetIPhysics(nullptr);
    Heightmap alone(nullptr);
    Fill33(alone);
    EXPECT_EQ(alone.GetHeightField(), nullptr);
    alone.UpdatePhysics();
    // Physics must be back before the body ends, because map still holds a height field to release
    // and TearDown cleans physics up.
    SetIPhysics(physics);
    EXPECT_EQ(kit->Count("createHeightField"), 2u);
}
