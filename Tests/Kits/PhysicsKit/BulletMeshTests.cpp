// The kit's cookers, its cooked-stream readers, convex, triangle-mesh and height-field shapes over Bullet:
// exact ray hits with face index and barycentric u, v, flipped windings, resting contacts, hostile streams.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kits/PhysicsKit/NxPhysics.h"
#include "Tests/Kits/PhysicsKit/BulletKitTestSupport.h"

namespace
{
    using PlainAllocator = BulletTest::CountingAllocator;
    using Errors = BulletTest::MessageStream;
    using BulletTest::ByteStream;
    using BulletTest::At;

    // A 2 x 2 square in the x-z plane at y = 0, its two triangles facing +y: (0, 2, 1) and (1, 2, 3).
    const NxVec3 kSquare[4] = { { 0, 0, 0 }, { 2, 0, 0 }, { 0, 0, 2 }, { 2, 0, 2 } };
    const NxU16 kSquareTriangles[6] = { 0, 2, 1, 1, 2, 3 };

    class BulletMeshTest : public BulletTest::KitSceneTest
    {
    protected:
        BulletMeshTest() : KitSceneTest(-9.81f) {}

        bool CookSquare(ByteStream& stream, NxU32 flags = NX_MF_16_BIT_INDICES)
        {
            NxTriangleMeshDesc desc;
            desc.numVertices = 4;
            desc.numTriangles = 2;
            desc.pointStrideBytes = 12;
            desc.triangleStrideBytes = 6;
            desc.points = kSquare;
            desc.triangles = kSquareTriangles;
            desc.flags = flags;
            return NxCookTriangleMesh(desc, stream);
        }
        NxTriangleMesh* SquareMesh(NxU32 flags = NX_MF_16_BIT_INDICES)
        {
            ByteStream stream;
            EXPECT_TRUE(CookSquare(stream, flags));
            return sdk->createTriangleMesh(stream);
        }
        NxShape* StaticMeshShape(NxTriangleMesh* mesh, const NxMat34& pose, NxU32 meshFlags = 0)
        {
            NxTriangleMeshShapeDesc shape;
            shape.meshData = mesh;
            shape.meshFlags = meshFlags;
            NxActorDesc actor;
            actor.globalPose = pose;
            actor.shapes.push_back(&shape);
            NxActor* a = scene->createActor(actor);
            return a ? a->getShapes()[0] : nullptr;
        }
        NxActor* Ball(const NxVec3& at, NxReal radius)
        {
            NxSphereShapeDesc sphere;
            sphere.radius = radius;
            NxBodyDesc body;
            NxActorDesc actor;
            actor.globalPose = At(at.x, at.y, at.z);
            actor.body = &body;
            actor.shapes.push_back(&sphere);
            NxActor* a = scene->createActor(actor);
            a->updateMassFromShapes(0, 1);
            return a;
        }
        void Steps(int n)
        {
            for (int i = 0; i < n; ++i)
            {
                scene->simulate(0.02f);
                scene->flushStream();
                scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
            }
        }

    };
}

TEST_F(BulletMeshTest, ARayOnATriangleMeshGivesTheHandComputedFaceAndBarycentrics)
{
    NxShape* shape = StaticMeshShape(SquareMesh(), At(10, 1, 0));
    ASSERT_NE(shape, nullptr);
    ASSERT_NE(shape->isTriangleMesh(), nullptr);
    EXPECT_EQ(shape->getType(), NX_SHAPE_MESH);
    // Local (1.5, 0, 1.5) lies in the second triangle (1, 2, 3): p = (1-u-v) p1 + u p2 + v p3 gives u = 0.25,
    // v = 0.5.
    struct Case
    {
        NxVec3 origin;
        NxU32 face;
        NxReal u, v;
    };
    const Case cases[] = {
        { { 11.5f, 5, 1.5f }, 1, 0.25f, 0.5f },
        // Local (0.5, 0, 0.5) in the first triangle (0, 2, 1): u = 0.25 (toward 2), v = 0.25 (toward 1).
        { { 10.5f, 5, 0.5f }, 0, 0.25f, 0.25f },
    };
    for (const Case& c : cases)
    {
        NxRay ray;
        ray.orig = c.origin;
        ray.dir = NxVec3(0, -1, 0);
        NxRaycastHit hit;
        NxShape* found = scene->raycastClosestShape(ray, NX_ALL_SHAPES, hit);
        ASSERT_EQ(found, shape);
        EXPECT_EQ(hit.faceID, c.face);
        EXPECT_NEAR(hit.u, c.u, 1e-5f);
        EXPECT_NEAR(hit.v, c.v, 1e-5f);
        EXPECT_NEAR(hit.distance, 4, 1e-5f);
        EXPECT_NEAR(hit.worldImpact.y, 1, 1e-5f);
        EXPECT_NEAR(hit.worldNormal.y, 1, 1e-5f);
    }
    // From below the faces show their backs: a one-sided mesh is not hit, a double-sided one is.
    NxRay up;
    up.orig = NxVec3(11.5f, -3, 1);
    up.dir = NxVec3(0, 1, 0);
    NxRaycastHit hit;
    EXPECT_EQ(scene->raycastClosestShape(up, NX_ALL_SHAPES, hit), nullptr);
    NxShape* twoSided = StaticMeshShape(SquareMesh(), At(20, 1, 0), NX_MESH_DOUBLE_SIDED);
    up.orig.x = 21.5f;
    ASSERT_EQ(scene->raycastClosestShape(up, NX_ALL_SHAPES, hit), twoSided);
    EXPECT_NEAR(hit.worldNormal.y, 1, 1e-5f);
    EXPECT_NEAR(hit.distance, 4, 1e-5f);
}

TEST_F(BulletMeshTest, FlippedNormalsTurnTheFacesDownAndRaysFromAboveMissThem)
{
    NxShape* flipped = StaticMeshShape(SquareMesh(NX_MF_16_BIT_INDICES | NX_MF_FLIPNORMALS), At(0, 0, 0));
    ASSERT_NE(flipped, nullptr);
    const NxTriangleMesh& mesh = flipped->isTriangleMesh()->getTriangleMesh();
    ASSERT_EQ(mesh.getCount(0, 1), 2u);
    EXPECT_EQ(std::vector<NxU32>(mesh.getTriangles(), mesh.getTriangles() + 6), (std::vector<NxU32>{ 0, 1, 2, 1, 3, 2 }));
    NxRay ray;
    ray.orig = NxVec3(1.5f, 5, 1);
    ray.dir = NxVec3(0, -1, 0);
    NxRaycastHit hit;
    EXPECT_EQ(scene->raycastClosestShape(ray, NX_ALL_SHAPES, hit), nullptr);
    ray.orig.y = -5;
    ray.dir.y = 1;
    ASSERT_EQ(scene->raycastClosestShape(ray, NX_ALL_SHAPES, hit), flipped);
    EXPECT_NEAR(hit.worldNormal.y, -1, 1e-5f);
}

TEST_F(BulletMeshTest, ASphereRestsOnATriangleMeshAtItsRadius)
{
    ASSERT_NE(StaticMeshShape(SquareMesh(), At(-1, 0, -1)), nullptr);
    NxActor* ball = Ball(NxVec3(0, 2, 0), 0.5f);
    Steps(200);
    EXPECT_NEAR(ball->getGlobalPosition().y, 0.5f, 0.02f);
    EXPECT_NEAR(ball->getGlobalPosition().x, 0, 1e-3f);
}

TEST_F(BulletMeshTest, AConvexHullOfACloudHasItsCornersItsVolumeAndStopsAFallingBall)
{
    // The eight corners of a unit cube and its centre, which the hull leaves out.
    std::vector<NxVec3> points;
    for (int i = 0; i < 8; ++i)
        points.push_back(NxVec3((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f));
    points.push_back(NxVec3(0, 0, 0));
    NxConvexMeshDesc desc;
    desc.numVertices = NxU32(points.size());
    desc.pointStrideBytes = 12;
    desc.points = points.data();
    desc.flags = NX_CF_COMPUTE_CONVEX;
    ByteStream stream;
    ASSERT_TRUE(NxCookConvexMesh(desc, stream));
    NxConvexMesh* hull = sdk->createConvexMesh(stream);
    ASSERT_NE(hull, nullptr);
    EXPECT_EQ(hull->getCount(0, 0), 8u);
    EXPECT_EQ(hull->getCount(0, 1), 12u);

    NxConvexShapeDesc shape;
    shape.meshData = hull;
    NxActorDesc actor;
    actor.globalPose = At(0, -0.5f, 0);
    actor.shapes.push_back(&shape);
    NxActor* ground = scene->createActor(actor);
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(hull->getReferenceCount(), 1u);
    // A ray from above meets the top face at y = 0, with an outward normal.
    NxRay ray;
    ray.orig = NxVec3(0.1f, 3, 0.2f);
    ray.dir = NxVec3(0, -1, 0);
    NxRaycastHit hit;
    ASSERT_EQ(scene->raycastClosestShape(ray, NX_ALL_SHAPES, hit), ground->getShapes()[0]);
    EXPECT_NEAR(hit.distance, 3, 1e-4f);
    EXPECT_NEAR(hit.worldNormal.y, 1, 1e-5f);

    NxActor* ball = Ball(NxVec3(0, 1.5f, 0), 0.25f);
    Steps(150);
    EXPECT_NEAR(ball->getGlobalPosition().y, 0.25f, 0.02f);

    // A held mesh stays; released with its actor it goes.
    errors.messages.clear();
    sdk->releaseConvexMesh(*hull);
    EXPECT_EQ(sdk->getNbConvexMeshes(), 1u);
    ASSERT_EQ(errors.messages.size(), 1u);
    scene->releaseActor(*ground);
    EXPECT_EQ(hull->getReferenceCount(), 0u);
    sdk->releaseConvexMesh(*hull);
    EXPECT_EQ(sdk->getNbConvexMeshes(), 0u);

    // A dynamic convex body takes its mass from the hull's volume (1 cube unit at density 1).
    ByteStream again;
    ASSERT_TRUE(NxCookConvexMesh(desc, again));
    NxConvexShapeDesc moving;
    moving.meshData = sdk->createConvexMesh(again);
    NxBodyDesc body;
    NxActorDesc dynamic;
    dynamic.globalPose = At(5, 5, 5);
    dynamic.body = &body;
    dynamic.shapes.push_back(&moving);
    NxActor* box = scene->createActor(dynamic);
    ASSERT_TRUE(box->updateMassFromShapes(1, 0));
    EXPECT_NEAR(box->getMass(), 1, 1e-4f);
}

TEST_F(BulletMeshTest, DamagedCookedStreamsAreRefusedWithAReport)
{
    ByteStream good;
    ASSERT_TRUE(CookSquare(good));
    // Words: format, version, vertices, triangles, payload bytes, 12 vertex floats, 6 indices, end.
    ASSERT_EQ(good.bytes.size(), (5 + 12 + 6 + 1) * 4u);
    struct Case
    {
        const char* name;
        size_t word;  // the word to change, or the word count to keep when truncating
        NxU32 value;
        bool truncate;
        const char* reason;
    };
    const Case cases[] = {
        { "format", 0, 0x12345678u, false, "format word" },
        { "version", 1, 99, false, "version" },
        { "vertex count", 2, 5, false, "counts" },
        { "huge counts", 2, 1u << 28, false, "shorter than its counts" },
        { "payload", 4, 4, false, "counts" },
        { "index", 5 + 12 + 2, 4, false, "index out of range" },
        { "vertex", 5, 0x7FC00000u, false, "vertex not finite" },
        { "short", 10, 0, true, "shorter than its counts" },
        { "no end", 23, 0, true, "end word" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ByteStream bad = good;
        if (c.truncate)
            bad.bytes.resize(c.word * 4);
        else
            bad.SetWord(c.word, c.value);
        // Large claimed counts cost no more than the stream holds.
        if (std::string(c.name) == "huge counts")
        {
            bad.SetWord(3, 1);
            bad.SetWord(4, ((1u << 28) * 3 + 3) * 4);
        }
        errors.messages.clear();
        EXPECT_EQ(sdk->createTriangleMesh(bad), nullptr);
        ASSERT_EQ(errors.messages.size(), 1u);
        EXPECT_NE(errors.messages[0].find(c.reason), std::string::npos) << errors.messages[0];
    }
    // A triangle stream is not a convex one, nor an empty stream either.
    errors.messages.clear();
    good.Rewind();
    EXPECT_EQ(sdk->createConvexMesh(good), nullptr);
    EXPECT_EQ(sdk->createTriangleMesh(ByteStream()), nullptr);
    EXPECT_EQ(errors.messages.size(), 2u);
    good.Rewind();
    EXPECT_NE(sdk->createTriangleMesh(good), nullptr);
}

TEST_F(BulletMeshTest, TheCookersRefuseBadDescriptionsAndWorkOnlyWhileCookingRuns)
{
    ByteStream stream;
    NxTriangleMeshDesc triangles;
    triangles.numVertices = 4;
    triangles.numTriangles = 2;
    triangles.pointStrideBytes = 12;
    triangles.triangleStrideBytes = 6;
    triangles.points = kSquare;
    const NxU16 outOfRange[6] = { 0, 1, 4, 1, 2, 3 };
    triangles.triangles = outOfRange;
    triangles.flags = NX_MF_16_BIT_INDICES;
    EXPECT_FALSE(NxCookTriangleMesh(triangles, stream));
    NxConvexMeshDesc two;
    two.numVertices = 2;
    two.pointStrideBytes = 12;
    two.points = kSquare;
    two.flags = NX_CF_COMPUTE_CONVEX;
    EXPECT_FALSE(NxCookConvexMesh(two, stream));
    EXPECT_TRUE(stream.bytes.empty());
    NxCloseCooking();
    EXPECT_FALSE(CookSquare(stream));
    EXPECT_TRUE(stream.bytes.empty());
    ASSERT_TRUE(NxInitCooking(&allocator, &errors));
    EXPECT_TRUE(CookSquare(stream));
}

TEST_F(BulletMeshTest, AHeightFieldFollowsItsDiagonalsHolesAndReloadInPlace)
{
    // 3 x 3 samples; heights 0 but (1, 1) = 100; cell (0, 0) with the tessellation flag, cell (1, 1) a hole
    // in its second triangle (material 1 as the hole).
    std::vector<NxU32> samples(9, 0);
    samples[4] = 100;
    samples[0] |= 1u << 23;
    samples[4] |= 1u << 24;
    NxHeightFieldDesc desc;
    desc.nbRows = 3;
    desc.nbColumns = 3;
    desc.sampleStride = 4;
    desc.samples = samples.data();
    NxHeightField* field = sdk->createHeightField(desc);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getSample(1, 1), samples[4]);

    NxHeightFieldShapeDesc shape;
    shape.heightField = field;
    shape.heightScale = 0.01f;
    shape.rowScale = 2;
    shape.columnScale = 3;
    shape.holeMaterial = 1;
    NxActorDesc actor;
    actor.globalPose = At(100, 0, 0);
    actor.shapes.push_back(&shape);
    NxActor* ground = scene->createActor(actor);
    ASSERT_NE(ground, nullptr);
    NxHeightFieldShape* terrain = ground->getShapes()[0]->isHeightField();
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(field->getReferenceCount(), 1u);

    struct Case
    {
        NxReal x, z;
        bool solid;
        NxReal height;
    };
    // Sample (1, 1) stands 1 high at local (2, 3). Cell (0, 0) splits on (0, 0)-(1, 1): at row 0.5, column
    // 0.25 the point lies in the triangle with (1, 0), height 0.25 (a quarter of the way up to (1, 1)); cell
    // (1, 0) splits on (2, 0)-(1, 1): at row 1.25, column 0.25 it lies in the triangle (1, 0), (1, 1), (2, 0),
    // height 0.25 again.
    const Case cases[] = {
        { 2, 3, true, 1 },
        { 1, 0.75f, true, 0.25f },
        { 2.5f, 0.75f, true, 0.25f },
        { 3.5f, 5.5f, false, 0 },   // cell (1, 1), second triangle: a hole
        { -0.1f, 1, false, 0 },     // outside
    };
    for (const Case& c : cases)
    {
        NxReal height = -1;
        EXPECT_EQ(terrain->getHeightAt(c.x, c.z, height), c.solid) << c.x << " " << c.z;
        if (c.solid)
        {
            EXPECT_NEAR(height, c.height, 1e-5f) << c.x << " " << c.z;
        }
        NxRay ray;
        ray.orig = NxVec3(100 + c.x, 10, c.z);
        ray.dir = NxVec3(0, -1, 0);
        NxRaycastHit hit;
        NxShape* found = scene->raycastClosestShape(ray, NX_ALL_SHAPES, hit);
        EXPECT_EQ(found != nullptr, c.solid) << c.x << " " << c.z;
        if (found)
        {
            EXPECT_NEAR(hit.worldImpact.y, c.height, 1e-4f) << c.x << " " << c.z;
        }
    }

    // New samples in place: the shape sees them.
    for (NxU32& s : samples)
        s = (s & 0xFFFF0000u) | 200u;
    ASSERT_TRUE(field->loadFromDesc(desc));
    NxReal height = 0;
    ASSERT_TRUE(terrain->getHeightAt(1, 1, height));
    EXPECT_NEAR(height, 2, 1e-5f);
    NxRay ray;
    ray.orig = NxVec3(101, 10, 1);
    ray.dir = NxVec3(0, -1, 0);
    NxRaycastHit hit;
    ASSERT_NE(scene->raycastClosestShape(ray, NX_ALL_SHAPES, hit), nullptr);
    EXPECT_NEAR(hit.worldImpact.y, 2, 1e-4f);

    NxActor* ball = Ball(NxVec3(101, 4, 1), 0.5f);
    Steps(150);
    EXPECT_NEAR(ball->getGlobalPosition().y, 2.5f, 0.02f);

    desc.nbRows = 1;
    EXPECT_EQ(sdk->createHeightField(desc), nullptr);
    EXPECT_FALSE(field->loadFromDesc(desc));
}
