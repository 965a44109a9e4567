// The terrain asset: its type tree, its binary form read back and written again, a file written by the
// project's writer loading with its heights, damaged heightmaps, users hearing its changes, and terrain
// colliders on the recording kit and on Bullet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Navigation/NavMesh.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Runtime/Terrain/TerrainCollider.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/SerializedFileTestSupport.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Kits/PhysicsKit/Fake/RecordingPhysicsKit.h"
#include "Tests/Runtime/Physics/PhysicsComponentTest.h"
#include "Tools/NavMeshBaker/NavMeshBaker.h"

using NerraTest::LogCapture;
using NerraTest::RecordingPhysicsKit;

namespace
{
    // Text that awakening a damaged heightmap must log, matched in the damaged-heightmap test.
    const char* const kDamaged = "Terrain heightmap data is damaged: heights read as 0 and no physics height field is made.";

    // The factors differ for x and z, so swapped axes give other values: Sample(1, 0) is 3 and
    // Sample(0, 1) is 7. The product bends each cell, so its two triangles have different slopes.
    // The largest value, at (32, 32), is 1344 and fits easily in 16 bits.
    int16_t Sample(int x, int z) { return int16_t(x * z + 3 * x + 7 * z); }

    // 33 x 33 samples (m_Levels 1) of the function, 2 apart along x, 3 along z, one unit per value.
    void Fill(TerrainData& data)
    {
        Heightmap& map = data.GetHeightmap();
        map.SetResolution(33, 33, 1);
        // A raw value of 32766 stands for the full scale y, so with this scale a sample of 11
        // reads as a height of 11.
        map.SetScale(Vector3f(2, 32766, 3));
        map.GetHeights().resize_uninitialized(33 * 33);
        // Samples lie with z running fastest: the one at (x, z) has index x * 33 + z.
        for (int x = 0; x < 33; ++x)
            for (int z = 0; z < 33; ++z)
                map.GetHeights()[size_t(x) * 33 + size_t(z)] = Sample(x, z);
        // Five errors and ten heights, two for each error, are the sizes that make HasPatchData
        // true for this resolution.
        map.GetPrecomputedError().resize_initialized(5, 0.5f);
        map.GetMinMaxPatchHeights().resize_initialized(10, 0.25f);
    }

    // Looks among direct children only and returns null if the name is absent. The pointer leads
    // into the tree and is valid as long as the tree is.
    const TypeTree* Child(const TypeTree& tree, const char* name)
    {
        for (const TypeTree& c : tree.children)
            if (std::string(c.fieldName.c_str()) == name)
                return &c;
        return nullptr;
    }

    // Keeps the tree's order, so comparing the result checks order as well as names.
    std::vector<std::string> Names(const TypeTree& tree)
    {
        std::vector<std::string> names;
        for (const TypeTree& c : tree.children)
            names.push_back(c.fieldName.c_str());
        return names;
    }

    // For tests that need no physics; those on a physics kit use TerrainPhysicsTest.
    class TerrainDataTest : public ::testing::Test
    {
    protected:
        void SetUp() override { NerraTest::EnsureGameObjectModel(); }
    };
}

TEST_F(TerrainDataTest, TheTypeTreeHoldsThePartsInOrderWithTheirFlagsAndAlignments)
{
    auto data = NerraTest::MakeObject<TerrainData>();
    TypeTree tree;
    GenerateTypeTree(*data, tree);
    EXPECT_EQ(std::string(tree.typeName.c_str()), "TerrainData");
    EXPECT_EQ(Names(tree), (std::vector<std::string>{ "m_Name", "m_SplatDatabase", "m_DetailDatabase", "m_Heightmap" }));
    // Comparing with the whole mask demands that every bit of it is set, where a plain non-zero
    // test would accept one.
    for (const char* part : { "m_SplatDatabase", "m_DetailDatabase", "m_Heightmap" })
        EXPECT_EQ(Child(tree, part)->metaFlags & kHideInEditorMask, uint32_t(kHideInEditorMask)) << part;
    EXPECT_EQ(Names(*Child(tree, "m_SplatDatabase")),
        (std::vector<std::string>{ "m_Splats", "m_AlphaTextures", "m_AlphamapResolution", "m_BaseMapResolution" }));
    const TypeTree& details = *Child(tree, "m_DetailDatabase");
    // The trees are stored among the detail fields, and WavingGrassTint has no prefix. The list
    // has to match these names exactly, since they are part of the stored type.
    EXPECT_EQ(Names(details), (std::vector<std::string>{ "m_Patches", "m_DetailPrototypes", "m_PatchCount",
                                  "m_PatchSamples", "m_RandomRotations", "WavingGrassTint", "m_WavingGrassStrength",
                                  "m_WavingGrassAmount", "m_WavingGrassSpeed", "m_TreeInstances", "m_TreePrototypes",
                                  "m_PreloadTextureAtlasData" }));
    const TypeTree& heightmap = *Child(tree, "m_Heightmap");
    EXPECT_EQ(Names(heightmap), (std::vector<std::string>{ "m_Heights", "m_PrecomputedError", "m_MinMaxPatchHeights",
                                    "m_DefaultPhysicMaterial", "m_Width", "m_Height", "m_Levels", "m_Scale" }));
    // Heights take two bytes each, so an odd number of them would leave the next field off a
    // four-byte boundary without this flag.
    EXPECT_NE(Child(heightmap, "m_Heights")->metaFlags & kAlignBytesFlag, 0u);
    EXPECT_EQ(std::string(Child(heightmap, "m_DefaultPhysicMaterial")->typeName.c_str()), "PPtr<PhysicMaterial>");
    // The detail prototype element: version 2.
    const TypeTree& prototypes = *Child(details, "m_DetailPrototypes");
    ASSERT_FALSE(prototypes.children.empty());
    // The vector's node holds an array node, and the last child of that one describes the element.
    const TypeTree& element = prototypes.children.front().children.back();
    EXPECT_EQ(std::string(element.typeName.c_str()), "DetailPrototype");
    EXPECT_EQ(element.version, 2);
    EXPECT_EQ(Names(element).size(), 13u);
}

TEST_F(TerrainDataTest, WrittenReadAndWrittenAgainTheBytesAreTheSameWithTheirPadding)
{
    auto data = NerraTest::MakeObject<TerrainData>();
    Heightmap& map = data->GetHeightmap();
    // The size just has to survive the round trip here; the data is not awakened.
    map.SetResolution(3, 1, 0);
    map.GetHeights().clear();
    // Three heights take 6 bytes and are padded to 8.
    for (int16_t h : { 1, -2, 3 })  // odd: two pad bytes
        map.GetHeights().push_back(h);
    DetailPatch patch;
    // Five bytes are padded to 8, while the four object counts after them need no padding, so both
    // cases occur in one patch.
    patch.layerIndices = { 1, 2, 3, 4, 5 };  // three pad bytes
    patch.numberOfObjects = { 9, 8, 7, 6 };
    data->GetDetailDatabase().m_Patches.push_back(patch);
    data->GetDetailDatabase().m_DetailPrototypes.resize(1);
    TreeInstance tree;
    tree.position = Vector3f(0.25f, 0.5f, 0.75f);
    tree.widthScale = 2;
    tree.index = 0;
    data->GetTreeDatabase().m_TreeInstances.push_back(tree);
    data->GetTreeDatabase().m_TreePrototypes.resize(1);
    data->GetSplatDatabase().m_Splats.resize(2);

    // Data is written, read into a fresh object and written again. Padding that is skipped wrongly
    // on reading, or a field that is lost, makes the second buffer differ from the first.
    dynamic_array<uint8_t> first, second;
    WriteObjectToBuffer(*data, first);
    auto copy = NerraTest::MakeObject<TerrainData>();
    ReadObjectFromBuffer(*copy, first);
    WriteObjectToBuffer(*copy, second);
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::vector<uint8_t>(first.begin(), first.end()), std::vector<uint8_t>(second.begin(), second.end()));
    EXPECT_EQ(first.size() % 4, 0u);
    EXPECT_EQ(std::vector<int16_t>(copy->GetHeightmap().GetHeights().begin(), copy->GetHeightmap().GetHeights().end()),
        (std::vector<int16_t>{ 1, -2, 3 }));
    ASSERT_EQ(copy->GetDetailDatabase().m_Patches.size(), 1u);
    EXPECT_EQ(copy->GetDetailDatabase().m_Patches[0].layerIndices, (std::vector<uint8_t>{ 1, 2, 3, 4, 5 }));
    EXPECT_EQ(copy->GetDetailDatabase().m_Patches[0].numberOfObjects, (std::vector<uint8_t>{ 9, 8, 7, 6 }));
    ASSERT_EQ(copy->GetTreeDatabase().m_TreeInstances.size(), 1u);
    EXPECT_EQ(copy->GetTreeDatabase().m_TreeInstances[0].position.z, 0.75f);
    // The layers and the prototype were left at their defaults, so 15 and render mode 2 are
    // default values that came through the file form.
    EXPECT_EQ(copy->GetSplatDatabase().m_Splats[1].tileSize.x, 15.0f);
    EXPECT_EQ(copy->GetDetailDatabase().m_DetailPrototypes[0].renderMode, 2);

    // One more height: no padding, two bytes more than before less the two pad bytes.
    map.GetHeights().push_back(4);
    dynamic_array<uint8_t> even;
    WriteObjectToBuffer(*data, even);
    // Three heights took 6 bytes plus 2 of padding; four take 8 and no padding, so the total stays
    // the same.
    EXPECT_EQ(even.size(), first.size());
}

namespace
{
    using NerraTest::ScopedPhysicsManager;

    // The kit under test: the recording fake (true) or Bullet.
    class TerrainPhysicsTest : public ::testing::TestWithParam<bool>
    {
    protected:
        void SetUp() override
        {
            // For Bullet the kit stays null, and that null is what StartPhysicsOnKit receives.
            // Fake() later reads the same pointer.
            if (GetParam())
                kit = std::make_unique<RecordingPhysicsKit>();
            NerraTest::StartPhysicsOnKit(kit.get());
            manager = std::make_unique<ScopedPhysicsManager>();
            (*manager)->Reset();
            (*manager)->AwakeAfterLoad(0);
        }
        void TearDown() override
        {
            // The playing state is global, so it is switched off here lest the next test start
            // with it on.
            SetIsWorldPlaying(false);
            // Taken down from the top: the colliders go before the data they use, the data before
            // the manager, and physics is shut down before the kit it runs on is destroyed.
            objects.DeleteAll();
            data.reset();
            manager.reset();
            CleanupPhysics();
            kit.reset();
        }
        bool Fake() const { return kit != nullptr; }
        // The samples are filled in before the awake call, because that is where the heightmap is
        // checked. The fixture owns the data, and a second call replaces it.
        TerrainData& MakeData()
        {
            data = NerraTest::MakeObject<TerrainData>();
            Fill(*data);
            data->AwakeAfterLoad(0);
            return *data;
        }
        // The collider is attached while its game object is inactive and gets its position and
        // data first, so that activation finds both in place. It refers to the fixture's current
        // data, so MakeData has to come before it.
        TerrainCollider* Collider(const char* name, const Vector3f& position = Vector3f(0, 0, 0))
        {
            Nerra::GameObject* gameObject = objects.Add(NerraTest::NewGameObject(name, false));
            NerraTest::TransformOf(*gameObject).SetPosition(position);
            auto* collider = static_cast<TerrainCollider*>(
                ProduceAndAttachComponent(*gameObject, TerrainCollider::kClassID, nullptr, nullptr, nullptr));
            collider->SetTerrainData(PPtr<TerrainData>(data.get()));
            gameObject->Activate();
            return collider;
        }
        // The prefab stays inactive: it serves as the pattern from which the terrain collider
        // takes radius, height, centre and layer for its tree shapes.
        Nerra::GameObject* TreePrefab(float radius, float height, const Vector3f& center, int layer)
        {
            Nerra::GameObject* prefab = objects.Add(NerraTest::NewGameObject("Tree prefab", false));
            prefab->SetLayer(layer);
            auto* capsule = static_cast<CapsuleCollider*>(
                ProduceAndAttachComponent(*prefab, CapsuleCollider::kClassID, nullptr, nullptr, nullptr));
            capsule->SetRadius(radius);
            capsule->SetHeight(height);
            capsule->SetCenter(center);
            return prefab;
        }

        std::unique_ptr<RecordingPhysicsKit> kit;
        std::unique_ptr<ScopedPhysicsManager> manager;
        NerraTest::ObjectPtr<TerrainData> data;
        NerraTest::OwnedGameObjects objects;
    };
}

INSTANTIATE_TEST_SUITE_P(Kits, TerrainPhysicsTest, ::testing::Values(true, false),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Fake" : "Bullet"; });

TEST_P(TerrainPhysicsTest, AColliderMakesAHeightFieldShapeAtTheTerrainsPlaceWithTheHeightmapsScales)
{
    TerrainData& terrain = MakeData();
    TerrainCollider* collider = Collider("Terrain", Vector3f(100, -5, 0));
    ASSERT_NE(collider->GetShape(), nullptr);
    // isHeightField gives null for a shape of another kind, so the type is asserted before the
    // shape is used.
    NxHeightFieldShape* shape = collider->GetShape()->isHeightField();
    ASSERT_NE(shape, nullptr);
    NxHeightFieldShapeDesc desc;
    shape->saveToDesc(desc);
    // The height scale is the heightmap's y over 32766, here 1. Rows run along x and columns along
    // z, hence 2 and 3.
    EXPECT_EQ(desc.heightScale, 1.0f);
    EXPECT_EQ(desc.rowScale, 2.0f);
    EXPECT_EQ(desc.columnScale, 3.0f);
    EXPECT_EQ(desc.holeMaterial, 1);
    EXPECT_EQ(desc.meshFlags, NxU32(NX_MESH_SMOOTH_SPHERE_COLLISIONS));
    // The shape uses the height field that the manager holds for this heightmap and has no copy of
    // its own.
    EXPECT_EQ(&shape->getHeightField(), GetITerrainManager()->GetPhysicsHeightField(terrain.GetHeightmap()));
    EXPECT_TRUE(collider->IsLinkedToHeightmap());
    EXPECT_NEAR(collider->GetShape()->getGlobalPosition().x, 100, 1e-5f);
    EXPECT_TRUE(collider->GetTreeShapes().empty()) << "trees only while playing";

    // What follows needs a real simulation, so it runs on Bullet alone.
    if (Fake())
        return;
    // A sphere dropped at u, v = 10.75 / 32, 4.25 / 32 rests at the interpolated height plus its radius, on
    // the same samples a thousand times lower, so that the slope barely lifts it.
    terrain.GetHeightmap().SetScale(Vector3f(2, 32.766f, 3));
    // The shape took its scales when it was made, so it has to be made again after the change.
    collider->Create(nullptr);
    ASSERT_NE(collider->GetShape(), nullptr);
    // A time manager for this test alone fixes the step: 150 steps of 0.02 are 3 seconds for the
    // ball to drop and settle.
    NerraTest::ScopedSettingsManager<TimeManager, ManagerContext::kTimeManager> time;
    time->SetFixedDeltaTime(0.02f);
    const float u = 10.75f / 32, v = 4.25f / 32;
    const float ground = -5 + terrain.GetHeightmap().GetInterpolatedHeight(u, v);
    // Cell (10, 4) has the sample 98. Going 0.75 along x adds 0.75 * 7 and 0.25 along z adds 0.25
    // * 18, which makes 107.75, or 0.10775 with the scale divided by a thousand.
    EXPECT_NEAR(ground, -5 + 0.10775f, 1e-5f);
    Nerra::GameObject* ball = objects.Add(NerraTest::NewGameObject("Ball", true));
    // Fractions are turned back into world units with the terrain's size of 64 by 96: x is 100 +
    // 21.5 and z is 12.75.
    NerraTest::TransformOf(*ball).SetPosition(Vector3f(100 + u * 64, ground + 3, v * 96));
    ProduceAndAttachComponent(*ball, SphereCollider::kClassID, nullptr, nullptr, nullptr);
    auto* body = static_cast<Rigidbody*>(ProduceAndAttachComponent(*ball, Rigidbody::kClassID, nullptr, nullptr, nullptr));
    body->SetConstraints(2 | 8);  // no sliding along x and z
    for (int step = 0; step < 150; ++step)
        GetPlayerLoopHooks().physicsSimulate();
    // Resting shapes overlap by the skin width.
    EXPECT_NEAR(NerraTest::TransformOf(*ball).GetPosition().y,
        ground + 0.5f - GetPhysicsSDK()->getParameter(NX_SKIN_WIDTH), 0.003f);
}

TEST_P(TerrainPhysicsTest, TreeCapsulesFollowTheScaleRulesAndOnlyWhilePlaying)
{
    TerrainData& terrain = MakeData();
    // The first capsule is longer than its two radii, the second shorter (1 against 2), so both
    // sides of the height rule are covered.
    Nerra::GameObject* wide = TreePrefab(0.5f, 4, Vector3f(0, 2, 0), 9);
    Nerra::GameObject* round = TreePrefab(1, 1, Vector3f(0, 0, 0), 10);
    // A prefab without a capsule gets no shape, which is why three instances give two shapes.
    Nerra::GameObject* bare = objects.Add(NerraTest::NewGameObject("No capsule", false));
    TreeDatabase& trees = terrain.GetTreeDatabase();
    trees.m_TreePrototypes.resize(3);
    trees.m_TreePrototypes[0].prefab = PPtr<Nerra::GameObject>(wide);
    trees.m_TreePrototypes[1].prefab = PPtr<Nerra::GameObject>(round);
    trees.m_TreePrototypes[2].prefab = PPtr<Nerra::GameObject>(bare);
    TreeInstance first;
    // Tree positions are fractions of the terrain's size, not world units.
    first.position = Vector3f(0.5f, 0.25f, 0.5f);
    // The negative width checks that the radius uses the absolute value.
    first.widthScale = -2;
    first.heightScale = 1.5f;
    first.index = 0;
    TreeInstance second = first;
    second.widthScale = second.heightScale = 1;
    second.index = 1;
    TreeInstance skipped = first;
    skipped.index = 2;
    trees.m_TreeInstances = { first, second, skipped };

    // Must come before the collider is activated, because trees are added as the shapes are made
    // and only while playing.
    SetIsWorldPlaying(true);
    TerrainCollider* collider = Collider("Terrain", Vector3f(10, 1, 20));
    ASSERT_EQ(collider->GetTreeShapes().size(), 2u);
    NxCapsuleShape* a = collider->GetTreeShapes()[0]->isCapsule();
    NxCapsuleShape* b = collider->GetTreeShapes()[1]->isCapsule();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The radius is 0.5 * |-2| = 1.
    EXPECT_NEAR(a->getRadius(), 1, 1e-6f);
    // The full height is 4 * 1.5 = 6. The shape's height leaves out the two round ends, so 2 * 1
    // is taken off and 4 remains.
    EXPECT_NEAR(a->getHeight(), 4, 1e-5f);
    // Size (64, 32766, 96): position (10 + 32, 1 + 8191.5 + 3, 20 + 48).
    const NxVec3 at = a->getActor().getGlobalPosition();
    EXPECT_NEAR(at.x, 42, 1e-3f);
    // A quarter of the terrain's height plus the capsule's centre, 2 * 1.5 = 3, on top of the
    // collider's own y of 1.
    EXPECT_NEAR(at.y, 1 + 0.25f * 32766 + 3, 1e-2f);
    EXPECT_NEAR(at.z, 68, 1e-3f);
    // The group comes from the layer of the prefab, not from that of the terrain.
    EXPECT_EQ(a->getGroup(), 9);
    // A contact with a tree therefore leads back to the terrain collider.
    EXPECT_EQ(a->userData, collider);
    EXPECT_NEAR(b->getRadius(), 1, 1e-6f);
    // 1 * 1 less two radii of 1 would be -1, so the height is held at a tiny positive value.
    EXPECT_NEAR(b->getHeight(), 0.00001f, 1e-9f);
    EXPECT_FALSE(a->getActor().isDynamic());

    // Not told to: only the height field.
    collider->SetCreateTreeColliders(false);
    // The shapes are made again with the switch off, although the world is still playing.
    collider->Create(nullptr);
    EXPECT_NE(collider->GetShape(), nullptr);
    EXPECT_TRUE(collider->GetTreeShapes().empty());
}

TEST_P(TerrainPhysicsTest, AwakeningTheDataAgainKeepsTheFieldAndRebuildsEveryColliderNewestFirst)
{
    TerrainData& terrain = MakeData();
    TerrainCollider* older = Collider("Older");
    // Placed at x = 200 so that its actor can be told from the older one at the origin.
    TerrainCollider* newer = Collider("Newer", Vector3f(200, 0, 0));
    // Kept just to compare identity: the same address afterwards means that the field was not made
    // anew.
    void* field = GetITerrainManager()->GetPhysicsHeightField(terrain.GetHeightmap());
    // The old shapes are checked for existence but not compared with the new ones, which may be
    // given the same addresses.
    NxShape* olderShape = older->GetShape();
    NxShape* newerShape = newer->GetShape();
    ASSERT_NE(olderShape, nullptr);
    ASSERT_NE(newerShape, nullptr);
    // Marks where the calls of the second awakening begin in the recording; it has no use on
    // Bullet.
    const size_t from = Fake() ? kit->calls.size() : 0;
    terrain.AwakeAfterLoad(0);
    EXPECT_EQ(GetITerrainManager()->GetPhysicsHeightField(terrain.GetHeightmap()), field);
    ASSERT_NE(older->GetShape(), nullptr);
    ASSERT_NE(newer->GetShape(), nullptr);
    if (Fake())
    {
        // One load in total over both awakenings: the second one reuses the field.
        EXPECT_EQ(kit->Count("heightField.loadFromDesc"), 1u);
        // The newer collider's static actor is made again before the older one's.
        int newerAt = -1, olderAt = -1;
        // The first static actor found goes to newerAt and later ones to olderAt, so olderAt stays
        // -1 unless at least two were made.
        for (size_t i = from; i < kit->calls.size(); ++i)
            if (kit->calls[i].find("createActor static") != std::string::npos)
                (newerAt < 0 ? newerAt : olderAt) = int(i);
        ASSERT_GE(olderAt, 0);
        EXPECT_LT(newerAt, olderAt);
        // The casts go from the SDK interface to the fake's own state, which holds the pose. They
        // are valid only with the recording kit.
        EXPECT_NEAR(static_cast<NerraTest::FakeShapeState*>(
                        static_cast<NerraTest::FakeShapeOf<NxHeightFieldShape>*>(newer->GetShape()->isHeightField()))
                        ->actor.pose.t.x,
            200, 1e-5f);
    }
}

TEST_P(TerrainPhysicsTest, TheDestroyFlagReleasesShapeAndTreesOtherFlagsDoNothing)
{
    TerrainData& terrain = MakeData();
    Nerra::GameObject* prefab = TreePrefab(0.5f, 2, Vector3f(0, 0, 0), 0);
    terrain.GetTreeDatabase().m_TreePrototypes.resize(1);
    terrain.GetTreeDatabase().m_TreePrototypes[0].prefab = PPtr<Nerra::GameObject>(prefab);
    TreeInstance tree;
    tree.widthScale = tree.heightScale = 1;
    terrain.GetTreeDatabase().m_TreeInstances = { tree };
    SetIsWorldPlaying(true);
    TerrainCollider* collider = Collider("Terrain");
    // Users are registered by the id of the game object, not of the collider; UpdateUsers reaches
    // the collider through it.
    terrain.GetUsers().insert(collider->GetGameObject().GetInstanceID());
    ASSERT_NE(collider->GetShape(), nullptr);
    ASSERT_EQ(collider->GetTreeShapes().size(), 1u);
    const NxU32 actors = GetDynamicsScene()->getNbActors();
    // 257 contains the bit of 256 and still must not release anything, so the collider has to
    // compare the whole value instead of testing a bit.
    for (int flags : { 257, 8 })
    {
        terrain.UpdateUsers(flags);
        EXPECT_NE(collider->GetShape(), nullptr) << flags;
        EXPECT_EQ(collider->GetTreeShapes().size(), 1u) << flags;
    }
    terrain.UpdateUsers(256);
    EXPECT_EQ(collider->GetShape(), nullptr);
    EXPECT_TRUE(collider->GetTreeShapes().empty());
    EXPECT_FALSE(collider->IsLinkedToHeightmap());
    // Two actors go: one of the height field and one of the single tree.
    EXPECT_EQ(GetDynamicsScene()->getNbActors(), actors - 2);
}

TEST_P(TerrainPhysicsTest, DestroyingTheDataUnlinksItsCollidersAndReleasesTheField)
{
    TerrainData& terrain = MakeData();
    TerrainCollider* collider = Collider("Terrain");
    TerrainCollider* moved = Collider("Moved", Vector3f(300, 0, 0));
    // Both colliders are registered, so both hear of the end of the data.
    terrain.GetUsers().insert(collider->GetGameObject().GetInstanceID());
    terrain.GetUsers().insert(moved->GetGameObject().GetInstanceID());
    ASSERT_TRUE(collider->IsLinkedToHeightmap());
    // Both colliders share one field, so destroying the data lowers this count by exactly one.
    const NxU32 fields = GetPhysicsSDK()->getNbHeightFields();
    LogCapture log;
    data.reset();
    EXPECT_FALSE(collider->IsLinkedToHeightmap());
    EXPECT_FALSE(moved->IsLinkedToHeightmap());
    EXPECT_EQ(collider->GetShape(), nullptr);
    EXPECT_EQ(GetPhysicsSDK()->getNbHeightFields(), fields - 1);
    EXPECT_EQ(log.Count(), 0u);
    // The reference no longer resolves: no shape, no message.
    collider->Create(nullptr);
    EXPECT_EQ(collider->GetShape(), nullptr);
    EXPECT_EQ(log.Count(), 0u);
}

TEST_P(TerrainPhysicsTest, TheManagerAnswersHeightsOnTheTerrainAndNothingOffIt)
{
    TerrainData& terrain = MakeData();
    ITerrainManager* terrains = GetITerrainManager();
    ASSERT_NE(terrains, nullptr);
    // With a size of 64 by 96 the terrain covers x from 10 to 74 and z from 20 to 116.
    const float position[3] = { 10, 5, 20 };
    struct Case
    {
        float x, z;
        bool on;
    };
    // Two opposite corners still count as on the terrain, and a hundredth beyond an edge does not.
    // NaN fails every ordered comparison, so it must end up off the terrain too.
    const Case cases[] = { { 10, 20, true }, { 74, 116, true }, { 9.99f, 20, false }, { 74.01f, 30, false },
        { 30, 116.01f, false }, { NAN, 30, false } };
    for (const Case& c : cases)
    {
        const float point[3] = { c.x, 0, c.z };
        float height = -1;
        EXPECT_EQ(terrains->GetTerrainHeightAt(&terrain, position, point, height), c.on ? 1 : 0) << c.x << " " << c.z;
        if (c.on)
        {
            // The point is made relative to the terrain's place and divided by its size to get the
            // fractions; the terrain's own y of 5 is added to the result.
            EXPECT_FLOAT_EQ(height, 5 + terrain.GetHeightmap().GetInterpolatedHeight((c.x - 10) / 64, (c.z - 20) / 96));
        }
    }
    const float point[3] = { 20, 0, 30 };
    float height = 0;
    EXPECT_EQ(terrains->GetTerrainHeightAt(nullptr, position, point, height), 0);
    // An object of another class must be turned down like null, not read as terrain data.
    EXPECT_EQ(terrains->GetTerrainHeightAt(GetPhysicsManagerPtr(), position, point, height), 0);
    // 33 samples span 32 cells, and 32 * 2 = 64.
    EXPECT_EQ(terrains->GetTerrainSize(terrain.GetHeightmap()).x, 64.0f);
}

TEST_P(TerrainPhysicsTest, ADamagedHeightmapSaysSoOnceReadsFlatAndMakesNoField)
{
    struct Case
    {
        const char* name;
        int width, height, levels;
        size_t samples;
    };
    // One case has too few samples per side, one too many levels for its size, and one holds 100
    // samples where 33 * 33 = 1089 are needed.
    const Case cases[] = { { "1 x 1", 1, 1, 0, 1 }, { "40 levels", 33, 33, 40, 33 * 33 },
        { "too few samples", 33, 33, 1, 100 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto broken = NerraTest::MakeObject<TerrainData>();
        Heightmap& map = broken->GetHeightmap();
        map.SetResolution(c.width, c.height, c.levels);
        // Filled with 500, so that a height of 0 below proves the stored samples are not used.
        map.GetHeights().resize_initialized(c.samples, 500);
        LogCapture log;
        broken->AwakeAfterLoad(0);
        // The count covers the whole awake call, so the message must not be repeated by its later
        // steps.
        EXPECT_EQ(log.Count(), 1u);
        EXPECT_TRUE(log.HasError(kDamaged));
        EXPECT_EQ(map.GetHeight(0, 0), 0);
        EXPECT_EQ(map.GetInterpolatedHeight(0.5f, 0.5f), 0);
        EXPECT_EQ(GetITerrainManager()->GetPhysicsHeightField(map), nullptr);
        EXPECT_FALSE(map.HasPatchData());
    }
    // Sound samples but patch arrays of the wrong size: heights answer, patches are not used.
    auto patchless = NerraTest::MakeObject<TerrainData>();
    Fill(*patchless);
    patchless->GetHeightmap().GetPrecomputedError().resize_initialized(2, 0);
    LogCapture log;
    patchless->AwakeAfterLoad(0);
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_FALSE(patchless->GetHeightmap().HasPatchData());
    // The sample at (1, 1) is 1 + 3 + 7 = 11, read without scaling thanks to the scale y of 32766.
    EXPECT_EQ(patchless->GetHeightmap().GetHeight(1, 1), float(Sample(1, 1)));
}

TEST_F(TerrainDataTest, UsersHearEightTwiceAtAwakeAndTwoHundredFiftySixAtTheEndInIdOrder)
{
    NerraTest::OwnedGameObjects objects;
    Nerra::GameObject* a = objects.Add(NerraTest::NewGameObject("A", true));
    Nerra::GameObject* b = objects.Add(NerraTest::NewGameObject("B", true));
    NerraTest::RecordingComponent* ra = NerraTest::AddRecorder(*a);
    NerraTest::RecordingComponent* rb = NerraTest::AddRecorder(*b);
    auto terrain = NerraTest::MakeObject<TerrainData>();
    Fill(*terrain);
    terrain->GetTreeDatabase().m_TreePrototypes.resize(3);
    // Inserted newest first; heard in ascending id order. A gone id is skipped.
    terrain->GetUsers().insert(b->GetInstanceID());
    terrain->GetUsers().insert(a->GetInstanceID());
    terrain->GetUsers().insert(999999);
    // Picks out the terrain messages as pairs of receiver and flag, then empties the global event
    // list, so each call returns just what was sent since the last one.
    auto heard = [&] {
        std::vector<std::pair<int, int>> events;
        for (const NerraTest::ComponentEvent& e : NerraTest::ComponentEvents())
            if (e.kind == NerraTest::ComponentEvent::kMessage && e.what == "OnTerrainChanged")
                events.emplace_back(e.instanceID, e.value);
        NerraTest::ComponentEvents().clear();
        return events;
    };
    // Drops whatever was recorded while the objects were being set up.
    NerraTest::ComponentEvents().clear();
    terrain->AwakeAfterLoad(0);
    // Awakening makes one runtime prototype for each stored one.
    EXPECT_EQ(terrain->GetTreeDatabase().m_Prototypes.size(), 3u);
    // Events carry the ids of the recording components, so the expected order is worked out from
    // those and does not depend on which was created first.
    const int first = std::min(ra->GetInstanceID(), rb->GetInstanceID());
    const int second = std::max(ra->GetInstanceID(), rb->GetInstanceID());
    // Both users hear the first 8 before either hears the second, which shows two separate rounds.
    EXPECT_EQ(heard(), (std::vector<std::pair<int, int>>{ { first, 8 }, { second, 8 }, { first, 8 }, { second, 8 } }));
    // Destroying the data is what sends 256; the users themselves are still alive to hear it.
    terrain.reset();
    EXPECT_EQ(heard(), (std::vector<std::pair<int, int>>{ { first, 256 }, { second, 256 } }));

    // Without users nothing is sent.
    auto alone = NerraTest::MakeObject<TerrainData>();
    Fill(*alone);
    alone->AwakeAfterLoad(0);
    EXPECT_TRUE(heard().empty());
}

TEST_F(TerrainDataTest, ATerrainWrittenToAFileLoadsWithItsHeightsOnTheLoadingThread)
{
    NerraTest::PersistentManagerFixture files;
    const std::string path = files.folder.Join("terrain.assets");
    TerrainData* stored = files.MakeStored<TerrainData>(path, 1);
    Fill(*stored);
    stored->SetName("Hills");
    stored->GetDetailDatabase().m_WavingGrassSpeed = 0.75f;
    files.WriteFile(path, { { 1, stored } });
    // The object that was written is dropped from the registry, so what is found under the id
    // afterwards comes from the file.
    NerraTest::PersistentManagerFixture::Forget({ stored });

    // The callback receives the read step and may choose where it runs; here it calls it in place.
    const std::vector<int> ids = files.LoadFileAndAwake(path, 1, [](const std::function<void()>& read) { read(); });
    auto* loaded = dynamic_cast<TerrainData*>(Object::FindLoadedObject(ids[0]));
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->GetName(), "Hills");
    const Heightmap& map = loaded->GetHeightmap();
    EXPECT_EQ(map.GetWidth(), 33);
    EXPECT_EQ(map.GetLevels(), 1);
    EXPECT_TRUE(map.HasPatchData());
    // Cell (10, 4) has the corners 98, 105 along x, 115 along z and 123 across. With 0.75 along x
    // and 0.25 along z the point lies in the triangle that goes along x first: steps of 7 and 18,
    // giving 107.75. Blending all four corners would give 107.6875 instead.
    EXPECT_FLOAT_EQ(map.GetInterpolatedHeight(10.75f / 32, 4.25f / 32), 98 + 0.75f * 7 + 0.25f * 18);
    // Here z is the larger part, so the other triangle answers: 17 along z, then 8 along x, giving
    // 112.75.
    EXPECT_FLOAT_EQ(map.GetInterpolatedHeight(10.25f / 32, 4.75f / 32), 98 + 0.75f * 17 + 0.25f * 8);
    EXPECT_EQ(loaded->GetDetailDatabase().m_WavingGrassSpeed, 0.75f);
    // m_Random is not among the stored fields, so its contents do not come from the file.
    EXPECT_EQ(loaded->GetDetailDatabase().m_Random[3], 1900727103u);
}

TEST_F(TerrainDataTest, DetailSizesThatDoNotAgreeSayTheDetailsAreDamagedOnce)
{
    const char* const kDetailsDamaged = "Terrain detail data is damaged: no details are drawn.";
    struct Case
    {
        const char* name;
        int patchCount, patches, objects;
        uint8_t layer;
        bool damaged;
    };
    // Two layers of 8 x 8 sample cells in patch 0; the other patches empty.
    const Case cases[] = {
        { "sound", 2, 4, 128, 1, false },
        { "three patches for two per side", 2, 3, 128, 1, true },
        { "one count short", 2, 4, 127, 1, true },
        { "a layer without prototype", 2, 4, 128, 2, true },
        { "a negative patch count", -2, 4, 128, 1, true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto data = NerraTest::MakeObject<TerrainData>();
        Fill(*data);
        DetailDatabase& details = data->GetDetailDatabase();
        // The count is per side, so 2 calls for 2 * 2 = 4 patches. With -2 the square would still
        // be 4, which is why the sign needs a check of its own.
        details.m_PatchCount = c.patchCount;
        details.m_Patches.resize(size_t(c.patches));
        details.m_Patches[0].layerIndices = { 0, c.layer };
        // Two layers of 8 * 8 cells need 128 counts, one after another; 127 is one short.
        details.m_Patches[0].numberOfObjects.assign(size_t(c.objects), 1);
        // With two prototypes the valid layer indices are 0 and 1, so the case with layer 2 points
        // past the end.
        details.m_DetailPrototypes.resize(2);
        LogCapture log;
        data->AwakeAfterLoad(0);
        EXPECT_EQ(details.IsDamaged(), c.damaged);
        EXPECT_EQ(log.Count(), c.damaged ? 1u : 0u);
        EXPECT_EQ(log.HasError(kDetailsDamaged), c.damaged);
    }
}

TEST_F(TerrainDataTest, ANavigationMeshBakedOverTheTerrainTakesItsHeightThroughTheRegisteredManager)
{
    // Makes sure that the real terrain manager is registered, since the query below has to get its
    // heights from it.
    ASSERT_NE(dynamic_cast<TerrainManager*>(GetITerrainManager()), nullptr);
    auto data = NerraTest::MakeObject<TerrainData>();
    Fill(*data);
    data->AwakeAfterLoad(0);
    NavMeshBaker::Description description;
    std::string error;
    // Describes one square floor of 10 by 10 at height 0 and a terrain placed at y = -20. The
    // terrain is named by its instance id, so the data must stay alive while the mesh is queried.
    ASSERT_TRUE(NavMeshBaker::Parse("grid 0 0 0 10 10\n"
                                    "agent 2 0.5 0.5\n"
                                    "tile 0 0\n"
                                    "poly 0  0 0 0  0 0 10  10 0 10  10 0 0\n"
                                    "heightmap 0 -20 0 " +
                                        std::to_string(data->GetInstanceID()) + "\n",
        description, error))
        << error;
    auto mesh = NerraTest::MakeObject<NavMesh>();
    ASSERT_TRUE(NavMeshBaker::BakeInto(description, *mesh, error)) << error;
    mesh->Create();
    dtNavMeshQuery* query = mesh->GetInternalNavMeshQuery();
    ASSERT_NE(query, nullptr);
    // The tile holds a single polygon, so the tile's base reference is already the reference of
    // that polygon.
    const dtPolyRef ref = mesh->GetInternalNavMesh()->getPolyRefBase(mesh->GetInternalNavMesh()->getTile(0));
    struct Case
    {
        float x, y, z;
        bool terrain;
    };
    // The terrain lies about 3 above the baked floor here; the nearer of the two answers.
    const Case cases[] = { { 5, 2.5f, 5, true }, { 1, 2, 9, true }, { 5, -0.3f, 5, false } };
    for (const Case& c : cases)
    {
        const float point[3] = { c.x, c.y, c.z };
        // Starts at a value that neither surface has, so a query that leaves it unset would show.
        float height = 99;
        ASSERT_EQ(query->getPolyHeight(ref, point, &height), DT_SUCCESS) << c.x;
        const float terrain = -20 + data->GetHeightmap().GetInterpolatedHeight(c.x / 64, c.z / 96);
        // Keeps the two surfaces well apart, so that one cannot pass for the other in the
        // comparison below.
        ASSERT_GT(terrain, 1);
        EXPECT_FLOAT_EQ(height, c.terrain ? terrain : 0) << c.x;
    }
}
