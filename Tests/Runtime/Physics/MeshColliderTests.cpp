// Mesh colliders against the recording kit and against Bullet: shared and private kit meshes, scale, loads,
// transform retries, reset from the mesh filter, edited and deleted meshes, the serialized form, and a sphere
// resting on the built-in plane.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Physics/CreatePrimitive.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/MemoryStream.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Serialize/ResourceManager.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Common/GameObjectTestSupport.h"
#include "Tests/Common/SerializedFileTestSupport.h"
#include "Tests/Common/SettingsTestSupport.h"
#include "Tests/Common/TestSupport.h"
#include "Tests/Kits/PhysicsKit/Fake/RecordingPhysicsKit.h"
#include "Tests/Runtime/Physics/PhysicsComponentTest.h"
#include "Tests/Runtime/Meshes/MeshTestSupport.h"
#include "Tools/SampleData/PrimitiveMeshes.h"

using NerraTest::RecordingPhysicsKit;

namespace
{
    using ScopedPhysicsManager = NerraTest::ScopedSettingsManager<PhysicsManager, ManagerContext::kPhysicsManager>;
    // A mask holding just the position channel's bit, so the test meshes carry vertex positions
    // and no other channel.
    const uint32_t kPositions = 1u << Nerra::kVertexChannelPosition;

    // A 2 x 2 square in the x-z plane at y = 0 centred on the origin, facing +y.
    const std::vector<Vector3f> kSquare = { { -1, 0, -1 }, { 1, 0, -1 }, { -1, 0, 1 }, { 1, 0, 1 } };
    // Both triangles wind so that their normals point up. For 0, 2, 1 the edges from vertex 0 are
    // (0, 0, 2) and (2, 0, 0), whose cross product is (0, 4, 0). The shared diagonal runs from
    // vertex 1 to vertex 2 along x + z = 0, so a probe at (0.5, 0.5) lands inside the second
    // triangle and not on the edge.
    const std::vector<uint16_t> kSquareTriangles = { 0, 2, 1, 1, 2, 3 };

    // The kit under test: the recording fake (true) or Bullet.
    class MeshColliderTest : public NerraTest::PhysicsComponentTest
    {
    protected:
        // Clearing the list deletes the meshes, as the deletion test below relies on, so raw mesh
        // pointers handed out by Square() must not be used after this.
        void ReleaseBeforeCleanup() override { meshes.clear(); }
        // The scale goes on before a collider is added, so the first build already sees it.
        // Position is left at the origin; tests that need colliders apart move them afterwards.
        Nerra::GameObject* Make(const char* name, const Vector3f& scale = Vector3f(1, 1, 1))
        {
            Nerra::GameObject* gameObject = objects.Add(NerraTest::NewGameObject(name, true));
            NerraTest::TransformOf(*gameObject).SetLocalScale(scale);
            return gameObject;
        }
        // Each call makes a new mesh with its own instance ID. The list owns it, and the raw
        // pointer stays valid when the list grows because the list stores handles, not the meshes
        // themselves.
        Mesh* Square()
        {
            meshes.push_back(NerraTest::MakeObject<Mesh>());
            Mesh& mesh = *meshes.back();
            NerraTest::SetMeshVertices(mesh, kPositions, int(kSquare.size()), kSquare.data());
            NerraTest::SetMeshIndices(mesh, kSquareTriangles.data(), kSquareTriangles.size());
            NerraTest::AddMeshSubMesh(mesh, 0, int(kSquareTriangles.size()), kMeshTopologyTriangles, 0, 4);
            return &mesh;
        }
        MeshCollider* Collider(const char* name, Mesh* mesh, const Vector3f& scale = Vector3f(1, 1, 1))
        {
            Nerra::GameObject* gameObject = Make(name, scale);
            MeshCollider* collider = Add<MeshCollider>(*gameObject);
            // The component is added without a mesh, which builds nothing, so this assignment is
            // what triggers the first build. A test that wants a convex shape from the start has
            // to set the flag before this step and therefore adds its collider by hand.
            collider->SetSharedMesh(PPtr<Mesh>(mesh));
            return collider;
        }
        // The counts cover the whole kit, not one collider, so tests that expect absolute numbers
        // depend on starting with no kit meshes left over.
        NxU32 KitTriangleMeshes() const { return GetPhysicsSDK()->getNbTriangleMeshes(); }
        NxU32 KitConvexMeshes() const { return GetPhysicsSDK()->getNbConvexMeshes(); }
        // On Bullet: the nearest hit straight down from high above (x, z) is the collider (none: null), at the
        // height when one is given. The recording kit answers no scene ray casts.
        void ExpectHitDown(float x, float z, const ::Collider* expected, float height = -1000) const
        {
            if (Fake())
                return;
            float at = 0;
            EXPECT_EQ(HitDown(x, z, &at), expected) << x << " " << z;
            // -1000 is the default argument and means that no height was asked for, so that value
            // cannot itself be checked. A null expectation skips the height too, since a miss
            // leaves it unset.
            if (expected != nullptr && height != -1000)
            {
                EXPECT_NEAR(at, height, 1e-4f) << x << " " << z;
            }
        }
        static ::Collider* HitDown(float x, float z, float* height = nullptr)
        {
            PhysicsManager::RaycastHit hit;
            Ray ray;
            // The ray starts at y = 50 and is 100 long, so it covers heights from 50 down to -50.
            // The mask -1 has every layer bit set. On a miss the caller's height is left
            // untouched.
            ray.origin = Vector3f(x, 50, z);
            ray.direction = Vector3f(0, -1, 0);
            if (!PhysicsManager::Raycast(ray, 100, hit, -1))
                return nullptr;
            if (height != nullptr)
                *height = hit.point.y;
            return hit.collider;
        }

        std::vector<NerraTest::ObjectPtr<Mesh>> meshes;
    };
}

// Each test body runs twice, once per kit, and the suffix names the kit in the results. Checks
// that need the recorded calls or real ray casts branch on Fake() inside the body.
INSTANTIATE_TEST_SUITE_P(Kits, MeshColliderTest, ::testing::Values(true, false),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Fake" : "Bullet"; });

TEST_P(MeshColliderTest, UnscaledCollidersShareTheMeshsKitMeshAndOneGoingLeavesTheOthers)
{
    Mesh* mesh = Square();
    MeshCollider* a = Collider("A", mesh);
    MeshCollider* b = Collider("B", mesh);
    ASSERT_NE(a->GetShape(), nullptr);
    ASSERT_NE(b->GetShape(), nullptr);
    EXPECT_TRUE(a->UsesSharedPhysicsMesh());
    EXPECT_TRUE(b->UsesSharedPhysicsMesh());
    EXPECT_EQ(a->GetShapeKitMesh(), mesh->GetCollisionMesh().GetTriangle());
    EXPECT_EQ(b->GetShapeKitMesh(), a->GetShapeKitMesh());
    // Two colliders but one kit mesh: at unit scale both shapes point at the mesh's own triangle
    // mesh instead of cooking copies.
    EXPECT_EQ(KitTriangleMeshes(), 1u);
    EXPECT_TRUE(a->IsLinkedToMesh());
    EXPECT_EQ(GetIPhysics()->GetMeshColliderMesh(*a), mesh->GetInstanceID());

    // The kit mesh belongs to the Mesh and not to the collider that first needed it, so destroying
    // A must not lower the count or disturb B's shape.
    DestroyObjectChecked(&a->GetGameObject());
    ASSERT_NE(b->GetShape(), nullptr);
    EXPECT_EQ(b->GetShapeKitMesh(), mesh->GetCollisionMesh().GetTriangle());
    EXPECT_EQ(KitTriangleMeshes(), 1u);
    // A and B lay at the same place, so the ray can tell them apart only now that A is gone.
    ExpectHitDown(0.5f, 0.5f, b);

    // A convex collider of the same mesh takes its shared convex mesh.
    Nerra::GameObject* hull = Make("Hull");
    MeshCollider* c = Add<MeshCollider>(*hull);
    // Convex is set while there is still no mesh, so the assignment on the next line builds a
    // convex shape directly.
    c->SetConvex(true);
    c->SetSharedMesh(PPtr<Mesh>(mesh));
    ASSERT_NE(c->GetShape(), nullptr);
    EXPECT_NE(c->GetShape()->isConvexMesh(), nullptr);
    EXPECT_EQ(c->GetShapeKitMesh(), mesh->GetCollisionMesh().GetConvex());
    EXPECT_EQ(KitConvexMeshes(), 1u);
}

TEST_P(MeshColliderTest, AScaledColliderCooksAPrivateCopyReleasedWithItsShape)
{
    Mesh* mesh = Square();
    MeshCollider* shared = Collider("Shared", mesh);
    MeshCollider* scaled = Collider("Scaled", mesh, Vector3f(2, 2, 2));
    // Moved to x = 10, where it covers 8 to 12, so a ray near the origin can meet just the
    // unscaled square.
    NerraTest::TransformOf(scaled->GetGameObject()).SetPosition(Vector3f(10, 0, 0));
    ASSERT_NE(scaled->GetShape(), nullptr);
    EXPECT_FALSE(scaled->UsesSharedPhysicsMesh());
    EXPECT_NE(scaled->GetShapeKitMesh(), shared->GetShapeKitMesh());
    EXPECT_EQ(KitTriangleMeshes(), 2u);
    if (Fake())
    {
        // Cooked once for the shared mesh (identity) and once with the scale baked in.
        ASSERT_EQ(kit->cookCalls.size(), 2u);
        // Vertex 3 is (1, 0, 1), so an x of 2 shows that the scale was multiplied into the points
        // before cooking.
        EXPECT_EQ(kit->cookCalls[1].points[3].x, 2.0f);
        EXPECT_EQ(kit->cookCalls[1].flags, NxU32(NX_MF_16_BIT_INDICES));
    }
    // The scaled square reaches 2 from its centre, the shared one 1.
    ExpectHitDown(11.8f, 1.8f, scaled);
    // x = 1.5 lies outside the unscaled square, which ends at 1, and short of the scaled one,
    // which begins at 8.
    ExpectHitDown(1.5f, 0, nullptr);
    // Mirrored: flipped normals, so the faces still look up.
    MeshCollider* mirrored = Collider("Mirrored", mesh, Vector3f(-1, 1, 1));
    NerraTest::TransformOf(mirrored->GetGameObject()).SetPosition(Vector3f(20, 0, 0));
    ASSERT_NE(mirrored->GetShape(), nullptr);
    if (Fake())
    {
        // A negative scale on one axis reverses the winding. Triangle 0, 2, 1 becomes (1, 0, -1),
        // (1, 0, 1), (-1, 0, -1), whose cross product is (0, -4, 0) and points down. The flip flag
        // turns it up again; the positive scale above is cooked without it.
        EXPECT_EQ(kit->cookCalls.back().flags, NxU32(NX_MF_16_BIT_INDICES | NX_MF_FLIPNORMALS));
    }
    ExpectHitDown(20.5f, 0.5f, mirrored);

    // Before this there are three kit meshes: shared, scaled and mirrored. Disabling the collider
    // releases its shape and its private copy together.
    scaled->SetEnabled(false);
    EXPECT_EQ(scaled->GetShape(), nullptr);
    EXPECT_EQ(KitTriangleMeshes(), 2u);  // the shared one and the mirrored copy
    DestroyObjectChecked(&mirrored->GetGameObject());
    EXPECT_EQ(KitTriangleMeshes(), 1u);
    EXPECT_NE(shared->GetShape(), nullptr);

    // A new scale cooks again; the old copy goes.
    scaled->SetEnabled(true);
    EXPECT_EQ(KitTriangleMeshes(), 2u);
    NerraTest::TransformOf(scaled->GetGameObject()).SetLocalScale(Vector3f(3, 3, 3));
    // Still two, because the copy for scale 2 is released when the one for scale 3 is cooked. A
    // leaked copy would make this three.
    EXPECT_EQ(KitTriangleMeshes(), 2u);
    ASSERT_NE(scaled->GetShape(), nullptr);
    // 12.8 is 2.8 from the centre: inside the new reach of 3 and outside the old reach of 2, so a
    // shape left at the former scale would miss.
    ExpectHitDown(12.8f, 2.8f, scaled);
}

TEST_P(MeshColliderTest, ALoadedConvexOrSmoothChangeRecreatesAndTheSameValuesKeepTheShape)
{
    Mesh* mesh = Square();
    MeshCollider* collider = Collider("Loaded", mesh);
    NxShape* before = collider->GetShape();
    ASSERT_NE(before, nullptr);
    ASSERT_NE(before->isTriangleMesh(), nullptr);
    collider->AwakeAfterLoad(0);
    // Nothing differs from the live shape, so waking again must keep the very same shape object.
    EXPECT_EQ(collider->GetShape(), before);

    collider->SetConvex(true);
    collider->AwakeAfterLoad(0);
    ASSERT_NE(collider->GetShape(), nullptr);
    // The kind of shape is checked instead of comparing pointers, because a new shape may be given
    // the address of the one just freed.
    EXPECT_NE(collider->GetShape()->isConvexMesh(), nullptr);

    collider->SetSmoothSphereCollisions(true);
    collider->AwakeAfterLoad(0);
    ASSERT_NE(collider->GetShape(), nullptr);
    NxConvexShapeDesc desc;
    // The description is filled from the live kit shape, so this checks that the flag reached the
    // kit and not just the component's field.
    collider->GetShape()->isConvexMesh()->saveToDesc(desc);
    EXPECT_EQ(desc.meshFlags, NxU32(NX_MESH_SMOOTH_SPHERE_COLLISIONS));
    NxShape* smooth = collider->GetShape();
    collider->AwakeAfterLoad(0);
    EXPECT_EQ(collider->GetShape(), smooth);
}

TEST_P(MeshColliderTest, AColliderThatCouldNotBeBuiltTriesAgainOnEachTransformChange)
{
    // No mesh: nothing, and no error.
    NerraTest::LogCapture log;
    Nerra::GameObject* gameObject = Make("Empty");
    MeshCollider* collider = Add<MeshCollider>(*gameObject);
    EXPECT_EQ(collider->GetShape(), nullptr);
    NerraTest::TransformOf(*gameObject).SetPosition(Vector3f(1, 0, 0));
    EXPECT_EQ(collider->GetShape(), nullptr);

    // An empty mesh: no shape until the mesh has triangles and the transform moves.
    meshes.push_back(NerraTest::MakeObject<Mesh>());
    Mesh* mesh = meshes.back().get();
    collider->SetSharedMesh(PPtr<Mesh>(mesh));
    EXPECT_EQ(collider->GetShape(), nullptr);
    NerraTest::SetMeshVertices(*mesh, kPositions, int(kSquare.size()), kSquare.data());
    NerraTest::SetMeshIndices(*mesh, kSquareTriangles.data(), kSquareTriangles.size());
    NerraTest::AddMeshSubMesh(*mesh, 0, int(kSquareTriangles.size()), kMeshTopologyTriangles, 0, 4);
    // Filling the mesh does not wake a collider that has no shape. The move on the next line is
    // what makes it try again.
    EXPECT_EQ(collider->GetShape(), nullptr);
    NerraTest::TransformOf(*gameObject).SetPosition(Vector3f(2, 0, 0));
    ASSERT_NE(collider->GetShape(), nullptr);
    ExpectHitDown(2.5f, 0.5f, collider);
    // Moving it later moves the shape; nothing is cooked again.
    const NxU32 meshesBefore = KitTriangleMeshes();
    NerraTest::TransformOf(*gameObject).SetPosition(Vector3f(5, 0, 0));
    EXPECT_EQ(KitTriangleMeshes(), meshesBefore);
    ExpectHitDown(5.5f, 0.5f, collider);
    // The square now covers x from 4 to 6. x = 2 was its centre before the move, so a hit here
    // would mean a shape was left behind.
    ExpectHitDown(2.0f, 0.5f, nullptr);
    EXPECT_EQ(log.Count(), 0u);
}

TEST_P(MeshColliderTest, ResetTakesTheMeshFiltersMeshAndClearsTheFlags)
{
    Mesh* mesh = Square();
    Nerra::GameObject* gameObject = Make("Filtered");
    MeshFilter* filter = Add<MeshFilter>(*gameObject);
    // The filter must hold its mesh before Reset() runs, since that is where a collider without a
    // mesh gets one.
    filter->SetSharedMesh(PPtr<Mesh>(mesh));
    MeshCollider* collider = Add<MeshCollider>(*gameObject);
    collider->SetConvex(true);
    collider->SetSmoothSphereCollisions(true);
    collider->Reset();
    EXPECT_EQ(collider->GetSharedMesh().GetInstanceID(), mesh->GetInstanceID());
    EXPECT_FALSE(collider->GetConvex());
    EXPECT_FALSE(collider->GetSmoothSphereCollisions());
    ASSERT_NE(collider->GetShape(), nullptr);
    ExpectHitDown(0.5f, 0.5f, collider);

    // A set mesh stays.
    Mesh* other = Square();
    collider->SetSharedMesh(PPtr<Mesh>(other));
    // The filter still holds the first mesh, so ending up with the other one shows that Reset()
    // consults the filter only when the collider has no mesh.
    collider->Reset();
    EXPECT_EQ(collider->GetSharedMesh().GetInstanceID(), other->GetInstanceID());
}

TEST_P(MeshColliderTest, AnEditedMeshKeepsOldShapesAndANewColliderCooksTheNewVertices)
{
    Mesh* mesh = Square();
    MeshCollider* old = Collider("Old", mesh);
    void* oldKitMesh = old->GetShapeKitMesh();
    ASSERT_NE(oldKitMesh, nullptr);
    // Raised by 3.
    std::vector<Vector3f> raised = kSquare;
    for (Vector3f& v : raised)
        v.y = 3;
    mesh->SetVertices(raised.data(), raised.size());
    // The edit marks the collision data dirty but leaves the kit mesh in place, because the old
    // shape is still using it.
    EXPECT_TRUE(mesh->GetCollisionMesh().IsDirty());
    EXPECT_EQ(old->GetShapeKitMesh(), oldKitMesh);

    MeshCollider* fresh = Collider("Fresh", mesh);
    NerraTest::TransformOf(fresh->GetGameObject()).SetPosition(Vector3f(10, 0, 0));
    ASSERT_NE(fresh->GetShape(), nullptr);
    // Scale is 1 here, yet the copy is private: the mesh's shared kit mesh still has the old
    // vertices and is in use by the old collider.
    EXPECT_FALSE(fresh->UsesSharedPhysicsMesh());
    EXPECT_NE(fresh->GetShapeKitMesh(), oldKitMesh);
    // The two heights show both versions alive at once: the old shape stays at y = 0 while the new
    // one is hit at y = 3.
    ExpectHitDown(0.5f, 0.5f, old, 0);
    ExpectHitDown(10.5f, 0.5f, fresh, 3);
    if (Fake())
    {
        EXPECT_EQ(kit->cookCalls.back().points[0].y, 3.0f);
    }
}

TEST_P(MeshColliderTest, DeletingTheMeshReleasesTheShapeAndKeepsTheReference)
{
    Mesh* mesh = Square();
    MeshCollider* shared = Collider("Shared", mesh);
    MeshCollider* scaled = Collider("Scaled", mesh, Vector3f(2, 1, 2));
    // Read now because the mesh pointer dangles once the list is cleared.
    const int id = mesh->GetInstanceID();
    ASSERT_NE(shared->GetShape(), nullptr);
    ASSERT_NE(scaled->GetShape(), nullptr);
    meshes.clear();
    EXPECT_EQ(shared->GetShape(), nullptr);
    EXPECT_EQ(scaled->GetShape(), nullptr);
    EXPECT_FALSE(shared->IsLinkedToMesh());
    EXPECT_EQ(shared->GetSharedMesh().GetInstanceID(), id);
    // Both the mesh's shared kit mesh and the scaled collider's private copy must be gone, so
    // deleting a mesh has to reach colliders of either kind.
    EXPECT_EQ(KitTriangleMeshes(), 0u);
    // A later change finds no mesh and builds nothing.
    NerraTest::TransformOf(shared->GetGameObject()).SetPosition(Vector3f(1, 0, 0));
    EXPECT_EQ(shared->GetShape(), nullptr);
}

TEST_P(MeshColliderTest, OnABodyTheShapeFollowsAParentChangeWithoutCookingAgain)
{
    Mesh* mesh = Square();
    MeshCollider* collider = Collider("Child", mesh);
    collider->SetConvex(true);
    collider->SetSharedMesh(PPtr<Mesh>(Square()));
    Nerra::GameObject* parent = Make("Body");
    Rigidbody* body = Add<Rigidbody>(*parent);
    body->SetIsKinematic(true);
    // Taken after the body exists, so the comparison below measures the parent change alone. The
    // parent has unit scale, which leaves the collider's overall scale as it was and gives no
    // reason to cook.
    const NxU32 convexBefore = KitConvexMeshes();
    void* kitMesh = collider->GetShapeKitMesh();
    NerraTest::TransformOf(collider->GetGameObject()).SetParent(&NerraTest::TransformOf(*parent));
    ASSERT_NE(collider->GetShape(), nullptr);
    EXPECT_EQ(collider->GetAttachedRigidbody(), body);
    EXPECT_EQ(collider->GetShapeKitMesh(), kitMesh);
    EXPECT_EQ(KitConvexMeshes(), convexBefore);
}

TEST_P(MeshColliderTest, TheTypeTreeCarriesTheVersionAndTheFieldsInOrder)
{
    MeshCollider* collider = NerraTest::NewObject<MeshCollider>();
    collider->Reset();
    TypeTree tree;
    GenerateTypeTree(*collider, tree);
    EXPECT_EQ(std::string(tree.typeName.c_str()), "MeshCollider");
    EXPECT_EQ(tree.version, 2);
    std::vector<std::string> names, types;
    for (const TypeTree& c : tree.children)
    {
        names.push_back(c.fieldName.c_str());
        types.push_back(c.typeName.c_str());
    }
    // The order is part of the serialized form, so adding, renaming or moving a transferred field
    // changes this list. The type checks below index into the same order: 4 and 5 are the two
    // flags, 6 is the mesh.
    EXPECT_EQ(names, (std::vector<std::string>{ "m_GameObject", "m_Material", "m_IsTrigger", "m_Enabled",
                         "m_SmoothSphereCollisions", "m_Convex", "m_Mesh" }));
    EXPECT_EQ(types[4], "bool");
    EXPECT_EQ(types[5], "bool");
    EXPECT_EQ(types[6], "PPtr<Mesh>");
    // This collider was made outside the fixture's object list, so the test deletes it itself.
    DeleteObject(collider);
}

namespace
{
    // The built-in resource file in memory, with the primitives' meshes.
    class BuiltinPlane
    {
    public:
        BuiltinPlane()
        {
            // Cleared first so that registration starts from an empty table. The file fixture is a
            // member and already exists here; it also outlives the destructor's body, so the table
            // is emptied before the meshes' file goes.
            GetBuiltinResources().Clear();
            RegisterBuiltinResources(GetBuiltinResources());
            for (const SampleData::BuiltinMeshRecord& record : SampleData::kBuiltinMeshes)
            {
                Mesh* mesh = files.MakeStored<Mesh>("library/nerra default resources", record.local);
                SampleData::FillMesh(*mesh, record.make());
                mesh->SetName(record.name);
            }
        }
        ~BuiltinPlane() { GetBuiltinResources().Clear(); }

    private:
        NerraTest::PersistentManagerFixture files;
    };
}

TEST_P(MeshColliderTest, ASphereDroppedOnTheBuiltinPlaneRestsAtItsRadius)
{
    if (Fake())
        GTEST_SKIP() << "needs the simulation";
    // Must exist before CreatePrimitive, which looks up the plane's mesh among the built-in
    // resources.
    BuiltinPlane builtin;
    // The renderer looks for the default material's shader, which this file does not hold.
    NerraTest::LogCapture quiet;
    NerraTest::ScopedSettingsManager<TimeManager, ManagerContext::kTimeManager> time;
    time->SetFixedDeltaTime(0.02f);
    Nerra::GameObject* plane = objects.Add(CreatePrimitive(kPrimitivePlane));
    ASSERT_NE(plane, nullptr);
    auto* collider = dynamic_cast<MeshCollider*>(plane->GetComponentExact(ClassID::MeshCollider));
    ASSERT_NE(collider, nullptr);
    ASSERT_NE(collider->GetShape(), nullptr);
    EXPECT_TRUE(collider->UsesSharedPhysicsMesh());

    Nerra::GameObject* ball = Make("Ball");
    NerraTest::TransformOf(*ball).SetPosition(Vector3f(0.3f, 2, -0.7f));
    Add<SphereCollider>(*ball);
    Add<Rigidbody>(*ball);
    // 200 steps of 0.02 s make 4 s. At a gravity of 9.81 the fall from y = 2 to 0.5 takes about
    // 0.55 s, some 28 steps, which leaves the rest for settling.
    for (int step = 0; step < 200; ++step)
        GetPlayerLoopHooks().physicsSimulate();
    // The plane lies at y = 0, so a resting ball's centre sits one radius, 0.5, above it. The x
    // check shows that it did not roll or drift.
    EXPECT_NEAR(NerraTest::TransformOf(*ball).GetPosition().y, 0.5f, 0.02f);
    EXPECT_NEAR(NerraTest::TransformOf(*ball).GetPosition().x, 0.3f, 1e-3f);
    // Deleted here, while the built-in meshes still exist, since builtin is destroyed when the
    // test returns.
    objects.DeleteAll();
}

namespace
{
    // The player's physics module, counting what it cooks and where.
    class CountingModule : public PhysicsModule
    {
    public:
        void* CreateNativeMeshFromMesh(Mesh& mesh, int kind, const Matrix4x4f& matrix, int transformType) override
        {
            ++cookedFromMesh;
            return PhysicsModule::CreateNativeMeshFromMesh(mesh, kind, matrix, transformType);
        }
        MemoryStream* CookMeshToNewStream(Mesh& mesh, int kind) override
        {
            // Once true it stays true, so a single cook on the main thread is caught even if later
            // ones run elsewhere.
            cookedOnMainThread = cookedOnMainThread || Thread::CurrentThreadIsMainThread();
            ++cookedStreams;
            return PhysicsModule::CookMeshToNewStream(mesh, kind);
        }
        void* CreateNativeMesh(int kind, MemoryStream* stream) override
        {
            ++createdFromStream;
            return PhysicsModule::CreateNativeMesh(kind, stream);
        }
        int cookedFromMesh = 0, cookedStreams = 0, createdFromStream = 0;
        bool cookedOnMainThread = false;
    };
}

TEST_P(MeshColliderTest, AMeshCookedOnTheLoadingThreadWakesWithBothKitMeshesAndItsColliderCooksNothing)
{
    CountingModule counting;
    // Kept so that the last line can put it back: the counting module is a local and must not stay
    // installed after the test.
    IPhysics* player = GetIPhysics();
    SetIPhysics(&counting);
    {
        NerraTest::PersistentManagerFixture files;
        const std::string path = files.folder.Join("meshes.assets");
        Mesh* stored = files.MakeStored<Mesh>(path, 1);
        NerraTest::SetMeshVertices(*stored, kPositions, int(kSquare.size()), kSquare.data());
        NerraTest::SetMeshIndices(*stored, kSquareTriangles.data(), kSquareTriangles.size());
        NerraTest::AddMeshSubMesh(*stored, 0, int(kSquareTriangles.size()), kMeshTopologyTriangles, 0, 4);
        stored->SetMeshUsageFlags(6);
        files.WriteFile(path, { { 1, stored } });
        NerraTest::PersistentManagerFixture::Forget({ stored });

        const std::vector<int> ids = files.LoadFileAndAwake(path, 1, [](const std::function<void()>& read) { read(); });
        // One stream for the triangle mesh and one for the convex mesh. Both are cooked off the
        // main thread, and each is then turned into a kit mesh.
        EXPECT_EQ(counting.cookedStreams, 2);
        EXPECT_FALSE(counting.cookedOnMainThread);
        EXPECT_EQ(counting.createdFromStream, 2);
        Mesh* loaded = dynamic_cast<Mesh*>(Object::FindLoadedObject(ids[0]));
        ASSERT_NE(loaded, nullptr);
        ASSERT_NE(loaded->GetCollisionMesh().GetTriangle(), nullptr);
        ASSERT_NE(loaded->GetCollisionMesh().GetConvex(), nullptr);
        EXPECT_EQ(KitTriangleMeshes(), 1u);
        EXPECT_EQ(KitConvexMeshes(), 1u);

        MeshCollider* triangles = Collider("Triangles", loaded);
        Nerra::GameObject* hull = Make("Hull");
        NerraTest::TransformOf(*hull).SetPosition(Vector3f(10, 0, 0));
        MeshCollider* convex = Add<MeshCollider>(*hull);
        convex->SetConvex(true);
        convex->SetSharedMesh(PPtr<Mesh>(loaded));
        // Both colliders are unscaled and find their kit mesh ready, so neither the triangle nor
        // the convex one has to cook from the mesh.
        EXPECT_EQ(counting.cookedFromMesh, 0);
        EXPECT_EQ(triangles->GetShapeKitMesh(), loaded->GetCollisionMesh().GetTriangle());
        EXPECT_EQ(convex->GetShapeKitMesh(), loaded->GetCollisionMesh().GetConvex());
        ExpectHitDown(0.5f, 0.5f, triangles, 0);
        ExpectHitDown(10.5f, 0.5f, convex, 0);
        // The colliders go before the block ends and takes the loaded mesh with it, so the zero
        // counts below test the mesh's own release.
        objects.DeleteAll();
    }
    // The mesh went with its file and took its kit meshes along.
    EXPECT_EQ(KitTriangleMeshes(), 0u);
    EXPECT_EQ(KitConvexMeshes(), 0u);
    SetIPhysics(player);
}

TEST_P(MeshColliderTest, APrivateCopyWhoseShapeCannotBeMadeIsReleasedAtOnce)
{
    if (!Fake())
        GTEST_SKIP() << "needs a kit that refuses actors";
    Mesh* mesh = Square();
    // Set after the mesh is made and before the collider, so cooking succeeds and the failure
    // comes at the next step, making the actor.
    kit->refuseActors = true;
    NerraTest::LogCapture log;
    MeshCollider* scaled = Collider("Refused", mesh, Vector3f(2, 2, 2));
    EXPECT_EQ(scaled->GetShape(), nullptr);
    EXPECT_FALSE(scaled->IsLinkedToMesh());
    EXPECT_EQ(KitTriangleMeshes(), 0u);
    // Each kit mesh created so far has been released again. With no shape to own it, a private
    // copy kept here would have nothing left to free it.
    EXPECT_EQ(kit->Count("releaseTriangleMesh"), kit->Count("createTriangleMesh vertices="));
    EXPECT_TRUE(log.HasError("Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?"));
    // The shared mesh stays with the mesh when its collider cannot be made.
    MeshCollider* shared = Collider("Refused too", mesh);
    EXPECT_EQ(shared->GetShape(), nullptr);
    // The failed collider had cooked nothing of its own. The one kit mesh belongs to the Mesh and
    // stays ready for the next collider.
    EXPECT_EQ(KitTriangleMeshes(), 1u);
    kit->refuseActors = false;
}
