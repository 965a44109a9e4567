// The kit's cloth over Bullet soft bodies, used directly: cooking and hostile cloth streams, descriptor
// checks, receive buffers kept within their maxima, the mesh's reference count, the flags, sleep and
// external acceleration as the cloth falls, and what it simulates of self-collision, group filtering, one-way
// collision and the attachment response.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kits/PhysicsKit/NxPhysics.h"
#include "Tests/Kits/PhysicsKit/BulletKitTestSupport.h"

namespace
{
    using BulletTest::CountingAllocator;
    using Reports = BulletTest::MessageStream;
    using Bytes = BulletTest::ByteStream;

    // A 1 x 1 grid of 3 x 3 particles in the x-z plane at y = 0: 8 triangles.
    struct Grid
    {
        Grid()
        {
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    points.push_back(NxVec3(0.5f * float(c), 0, 0.5f * float(r)));
            for (int r = 0; r < 2; ++r)
                for (int c = 0; c < 2; ++c)
                {
                    const NxU16 a = NxU16(r * 3 + c), b = NxU16(a + 1), d = NxU16(a + 3), e = NxU16(d + 1);
                    for (NxU16 i : { a, d, b, b, d, e })
                        triangles.push_back(i);
                }
        }
        NxClothMeshDesc Desc() const
        {
            NxClothMeshDesc desc;
            desc.numVertices = NxU32(points.size());
            desc.numTriangles = NxU32(triangles.size() / 3);
            desc.pointStrideBytes = 12;
            desc.triangleStrideBytes = 6;
            desc.points = points.data();
            desc.triangles = triangles.data();
            desc.flags = NxU32(NX_MF_16_BIT_INDICES) | NxU32(NX_CLOTH_MESH_TEARABLE);
            return desc;
        }
        std::vector<NxVec3> points;
        std::vector<NxU16> triangles;
    };

    // Receive buffers with guard words after each.
    struct Buffers
    {
        static constexpr NxU32 kGuard = 0xA5A5A5A5u;
        explicit Buffers(NxU32 maxVertices, NxU32 maxIndices)
            : positions(maxVertices + 1), normals(maxVertices + 1), indices(maxIndices + 2, 0xA5A5),
              parents(maxVertices + 2, 0xA5A5)
        {
            std::memset(static_cast<void*>(&positions.back()), 0xA5, sizeof(NxVec3));
            std::memset(static_cast<void*>(&normals.back()), 0xA5, sizeof(NxVec3));
            data.verticesPosBegin = positions.data();
            data.verticesPosByteStride = 12;
            data.verticesNormalBegin = normals.data();
            data.verticesNormalByteStride = 12;
            data.maxVertices = maxVertices;
            data.numVerticesPtr = &vertexCount;
            data.indicesBegin = indices.data();
            data.indicesByteStride = 2;
            data.maxIndices = maxIndices;
            data.numIndicesPtr = &indexCount;
            data.parentIndicesBegin = parents.data();
            data.parentIndicesByteStride = 2;
            data.maxParentIndices = maxVertices;
            data.numParentIndicesPtr = &parentCount;
            data.flags = NX_MDF_16_BIT_INDICES;
        }
        bool GuardsIntact() const
        {
            NxU32 a, b;
            std::memcpy(&a, &positions.back(), 4);
            std::memcpy(&b, &normals.back(), 4);
            return a == kGuard && b == kGuard && indices[data.maxIndices] == 0xA5A5 &&
                   parents[data.maxVertices] == 0xA5A5;
        }
        std::vector<NxVec3> positions, normals;
        std::vector<NxU16> indices, parents;
        NxU32 vertexCount = 0, indexCount = 0, parentCount = 0;
        NxMeshData data;
    };

    class BulletClothTest : public BulletTest::KitSceneTest
    {
    protected:
        BulletClothTest() : KitSceneTest(-10.0f) {}
        NxClothMesh* Mesh()
        {
            Bytes stream;
            EXPECT_TRUE(NxCookClothMesh(grid.Desc(), stream));
            return sdk->createClothMesh(stream);
        }
        NxCloth* Cloth(Buffers& buffers, NxU32 flags = NX_CLF_GRAVITY, NxReal y = 5)
        {
            NxClothDesc desc;
            desc.clothMesh = Mesh();
            desc.globalPose.t = NxVec3(0, y, 0);
            desc.meshData = buffers.data;
            desc.flags = flags;
            return scene->createCloth(desc);
        }
        void Step(int steps = 1)
        {
            for (int i = 0; i < steps; ++i)
            {
                scene->simulate(0.02f);
                scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
            }
        }

        Grid grid;
    };
}

TEST_F(BulletClothTest, ACookedClothStreamMakesAMeshWithItsCountsAndFlags)
{
    NxClothMesh* mesh = Mesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getNbVertices(), 9u);
    EXPECT_EQ(mesh->getNbTriangles(), 8u);
    EXPECT_EQ(mesh->getFlags(), NxU32(NX_MF_16_BIT_INDICES) | NxU32(NX_CLOTH_MESH_TEARABLE));
    EXPECT_EQ(sdk->getNbClothMeshes(), 1u);
    sdk->releaseClothMesh(*mesh);
    EXPECT_EQ(sdk->getNbClothMeshes(), 0u);
}

TEST_F(BulletClothTest, RefusedDescriptionsAndHostileStreamsGiveNothingWithAReport)
{
    NxClothMeshDesc bad = grid.Desc();
    bad.numVertices = 5;  // indices up to 8
    Bytes refused;
    EXPECT_FALSE(NxCookClothMesh(bad, refused));
    EXPECT_TRUE(refused.bytes.empty());
    Bytes good;
    ASSERT_TRUE(NxCookClothMesh(grid.Desc(), good));
    struct Damage
    {
        const char* name;
        size_t word;  // the word overwritten, or the size cut to, in words
        NxU32 value;
        bool cut;
    };
    for (const Damage& d : { Damage{ "format", 0, 0x12345678u, false }, Damage{ "count", 2, 0xFFFFFFFFu, false },
             Damage{ "index", 6 + 27 + 3, 200, false }, Damage{ "short", 20, 0, true } })
    {
        Bytes stream;
        stream.bytes = good.bytes;
        if (d.cut)
            stream.bytes.resize(d.word * 4);
        else
            std::memcpy(stream.bytes.data() + d.word * 4, &d.value, 4);
        errors.messages.clear();
        EXPECT_EQ(sdk->createClothMesh(stream), nullptr) << d.name;
        EXPECT_EQ(errors.messages.size(), 1u) << d.name;
    }
    EXPECT_EQ(sdk->getNbClothMeshes(), 0u);
    // A cloth needs one of this SDK's meshes.
    NxClothDesc desc;
    errors.messages.clear();
    EXPECT_EQ(scene->createCloth(desc), nullptr);
    EXPECT_EQ(errors.messages.size(), 1u);
}

TEST_F(BulletClothTest, FetchesFillTheReceiveBuffersWithinTheirMaxima)
{
    {
        Buffers full(18, 48);
        NxCloth* cloth = Cloth(full);
        ASSERT_NE(cloth, nullptr);
        Step();
        EXPECT_EQ(full.vertexCount, 9u);
        EXPECT_EQ(full.indexCount, 24u);
        EXPECT_EQ(full.parentCount, 9u);
        EXPECT_EQ(full.parents[4], 4u);
        EXPECT_EQ(full.indices[5], grid.triangles[5]);
        EXPECT_LT(full.positions[0].y, 5);
        EXPECT_NEAR(full.normals[4].magnitude(), 1, 1e-4f);
        EXPECT_TRUE(full.GuardsIntact());
        scene->releaseCloth(*cloth);
    }
    Buffers small(5, 7);
    NxCloth* cloth = Cloth(small);
    ASSERT_NE(cloth, nullptr);
    EXPECT_EQ(cloth->getNumberOfParticles(), 9u);
    Step();
    EXPECT_EQ(small.vertexCount, 5u);
    EXPECT_EQ(small.parentCount, 5u);
    EXPECT_LE(small.indexCount, 6u) << "whole triangles over written particles only";
    EXPECT_EQ(small.indexCount % 3, 0u);
    for (NxU32 i = 0; i < small.indexCount; ++i)
        EXPECT_LT(small.indices[i], 5u);
    EXPECT_TRUE(small.GuardsIntact());
}

TEST_F(BulletClothTest, AMeshInUseIsNotReleasedAndGoesOnceItsClothIsGone)
{
    Buffers buffers(9, 24);
    NxCloth* cloth = Cloth(buffers);
    ASSERT_NE(cloth, nullptr);
    NxClothMesh* mesh = cloth->getClothMesh();
    EXPECT_EQ(mesh->getReferenceCount(), 1u);
    errors.messages.clear();
    sdk->releaseClothMesh(*mesh);
    EXPECT_EQ(errors.messages.size(), 1u);
    EXPECT_EQ(sdk->getNbClothMeshes(), 1u);
    EXPECT_EQ(scene->getNbCloths(), 1u);
    EXPECT_EQ(scene->getCloths()[0], cloth);
    scene->releaseCloth(*cloth);
    EXPECT_EQ(scene->getNbCloths(), 0u);
    sdk->releaseClothMesh(*mesh);
    EXPECT_EQ(sdk->getNbClothMeshes(), 0u);
}

TEST_F(BulletClothTest, StaticSleepingAndGravitylessClothsStayWhileExternalAccelerationMovesThem)
{
    struct Case
    {
        const char* name;
        NxU32 flags;
        bool sleep;
        NxVec3 external;
        bool falls;
    };
    for (const Case& c : { Case{ "gravity", NX_CLF_GRAVITY, false, NxVec3(), true },
             Case{ "static", NX_CLF_GRAVITY | NX_CLF_STATIC, false, NxVec3(), false },
             Case{ "asleep", NX_CLF_GRAVITY, true, NxVec3(), false },
             Case{ "no gravity", 0, false, NxVec3(), false },
             Case{ "external instead", 0, false, NxVec3(0, -10, 0), true } })
    {
        Buffers buffers(9, 24);
        NxCloth* cloth = Cloth(buffers, c.flags);
        ASSERT_NE(cloth, nullptr) << c.name;
        if (c.sleep)
            cloth->putToSleep();
        cloth->setExternalAcceleration(c.external);
        Step(25);
        // Half a second: 1.25 down under 10 m/s^2 from rest.
        if (c.falls)
            EXPECT_NEAR(buffers.positions[4].y, 5 - 1.25f, 0.1f) << c.name;
        else
            EXPECT_NEAR(buffers.positions[4].y, 5, 1e-4f) << c.name;
        if (c.falls)
        {
            EXPECT_FALSE(cloth->isSleeping()) << c.name;
        }
        if (c.sleep)
        {
            EXPECT_TRUE(cloth->isSleeping());
            cloth->wakeUp(NX_DEFAULT_WAKE_COUNTER);
            Step(5);
            EXPECT_LT(buffers.positions[4].y, 5 - 0.01f) << "woken, it falls";
        }
        scene->releaseCloth(*cloth);
    }
}

TEST_F(BulletClothTest, ConstraintsKeepEachParticleWithinItsDistanceOfItsPositionMovedByItsBias)
{
    Buffers buffers(9, 24);
    NxCloth* cloth = Cloth(buffers);
    ASSERT_NE(cloth, nullptr);
    std::vector<NxVec3> anchors, normals(9, NxVec3(0, 1, 0));
    for (const NxVec3& p : grid.points)
        anchors.push_back(p + NxVec3(0, 5, 0));
    std::vector<NxClothConstrainCoefficients> limits(9);
    for (size_t i = 0; i < limits.size(); ++i)
    {
        limits[i].maxDistance = i == 4 ? 0.0f : 0.1f;
        limits[i].maxDistanceBias = i == 0 ? -0.05f : 0.0f;
    }
    cloth->setConstrainPositions(anchors.data(), 12);
    cloth->setConstrainNormals(normals.data(), 12);
    cloth->setConstrainCoefficients(limits.data(), 16);
    Step(50);
    for (size_t i = 1; i < 9; ++i)
    {
        const float away = (buffers.positions[i] - anchors[i]).magnitude();
        EXPECT_LE(away, i == 4 ? 1e-4f : 0.1f + 1e-4f) << i;
    }
    EXPECT_LT(buffers.positions[1].y, 5 - 0.09f) << "free to hang within its limit";
    // Particle 0's sphere sits 0.05 below its position: it may reach 0.15 down.
    EXPECT_NEAR(buffers.positions[0].y, 5 - 0.15f, 0.01f);
    // setPositions places the particles at once.
    std::vector<NxVec3> placed(9, NxVec3(1, 2, 3));
    cloth->setConstrainCoefficients(nullptr, 16);
    cloth->setPositions(placed.data(), 12);
    cloth->setFlags(cloth->getFlags() | NX_CLF_STATIC);
    Step();
    EXPECT_EQ(buffers.positions[7], NxVec3(1, 2, 3));
}

namespace
{
    // Cloth meshes of flat sheets: each a grid of n x n particles spaced by `step` along two directions.
    struct Sheets
    {
        void Add(const NxVec3& origin, const NxVec3& u, const NxVec3& v, int n)
        {
            const NxU16 first = NxU16(points.size());
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i)
                    points.push_back(origin + u * NxReal(i) + v * NxReal(j));
            for (int j = 0; j + 1 < n; ++j)
                for (int i = 0; i + 1 < n; ++i)
                {
                    const NxU16 a = NxU16(first + j * n + i), b = NxU16(a + 1), d = NxU16(a + n), e = NxU16(d + 1);
                    for (NxU16 k : { a, d, b, b, d, e })
                        triangles.push_back(k);
                }
        }
        NxClothMeshDesc Desc() const
        {
            NxClothMeshDesc desc;
            desc.numVertices = NxU32(points.size());
            desc.numTriangles = NxU32(triangles.size() / 3);
            desc.pointStrideBytes = 12;
            desc.triangleStrideBytes = 6;
            desc.points = points.data();
            desc.triangles = triangles.data();
            desc.flags = NxU32(NX_MF_16_BIT_INDICES);
            return desc;
        }
        std::vector<NxVec3> points;
        std::vector<NxU16> triangles;
    };

    class BulletClothSheetTest : public BulletClothTest
    {
    protected:
        NxCloth* MakeCloth(const Sheets& sheets, Buffers& buffers, NxClothDesc desc)
        {
            Bytes stream;
            EXPECT_TRUE(NxCookClothMesh(sheets.Desc(), stream));
            desc.clothMesh = sdk->createClothMesh(stream);
            desc.meshData = buffers.data;
            return scene->createCloth(desc);
        }
        NxActor* Box(const NxVec3& at, const NxVec3& half, bool dynamic, NxCollisionGroup group = 0, NxU32 shapeFlags = 0)
        {
            NxBoxShapeDesc box;
            box.dimensions = half;
            box.group = group;
            box.shapeFlags |= shapeFlags;
            NxBodyDesc body;
            body.flags = NX_BF_DISABLE_GRAVITY;
            NxActorDesc actor;
            actor.globalPose.t = at;
            if (dynamic)
                actor.body = &body;
            actor.shapes.push_back(&box);
            NxActor* a = scene->createActor(actor);
            if (a && dynamic)
                a->updateMassFromShapes(0, 1);
            return a;
        }
    };
}

TEST_F(BulletClothSheetTest, SelfCollisionKeepsTheLayersOfAClothLyingOnItselfApart)
{
    // One cloth of two 1 x 1 layers, the upper 0.4 above the lower, dropped onto a floor. With self-collision
    // no particle of the upper layer comes closer than the thickness to one of the lower; without, the upper
    // layer falls through the lower onto the floor.
    struct Case
    {
        const char* name;
        NxU32 flags;
        bool apart;
    };
    const Case cases[] = {
        { "self-collision", NX_CLF_GRAVITY | NX_CLF_SELFCOLLISION, true },
        { "without", NX_CLF_GRAVITY, false },
    };
    const int n = 6;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NxActor* floor = Box(NxVec3(0, -0.5f, 0), NxVec3(5, 0.5f, 5), false);
        Sheets sheets;
        sheets.Add(NxVec3(-0.5f, 0.05f, -0.5f), NxVec3(0.2f, 0, 0), NxVec3(0, 0, 0.2f), n);
        sheets.Add(NxVec3(-0.5f, 0.45f, -0.5f), NxVec3(0.2f, 0, 0), NxVec3(0, 0, 0.2f), n);
        Buffers buffers(2 * n * n, 2 * 6 * (n - 1) * (n - 1) * 3);
        NxClothDesc desc;
        desc.flags = c.flags;
        desc.thickness = 0.04f;
        NxCloth* cloth = MakeCloth(sheets, buffers, desc);
        ASSERT_NE(cloth, nullptr);
        Step(100);
        NxReal closest = NX_MAX_REAL;
        for (int i = 0; i < n * n; ++i)
            for (int j = n * n; j < 2 * n * n; ++j)
                closest = std::min(closest, (buffers.positions[size_t(i)] - buffers.positions[size_t(j)]).magnitude());
        if (c.apart)
            EXPECT_GE(closest, desc.thickness);
        else
            EXPECT_LT(closest, desc.thickness);
        EXPECT_GT(buffers.positions[0].y, 0) << "the lower layer lies on the floor";
        scene->releaseCloth(*cloth);
        scene->releaseActor(*floor);
    }
}

TEST_F(BulletClothSheetTest, TheClothMeetsOnlyTheShapesItsGroupCollidesWithAndNoTrigger)
{
    struct Case
    {
        const char* name;
        bool groupsCollide;
        NxU32 shapeFlags;
        bool held;
    };
    const Case cases[] = {
        { "groups collide", true, 0, true },
        { "groups apart", false, 0, false },
        { "a trigger", true, NX_TRIGGER_ENABLE, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        scene->setGroupCollisionFlag(3, 5, c.groupsCollide);
        NxActor* floor = Box(NxVec3(0, -0.5f, 0), NxVec3(5, 0.5f, 5), false, 5, c.shapeFlags);
        Sheets sheets;
        sheets.Add(NxVec3(-0.5f, 0.5f, -0.5f), NxVec3(0.25f, 0, 0), NxVec3(0, 0, 0.25f), 5);
        Buffers buffers(25, 96);
        NxClothDesc desc;
        desc.collisionGroup = 3;
        NxCloth* cloth = MakeCloth(sheets, buffers, desc);
        ASSERT_NE(cloth, nullptr);
        Step(50);
        if (c.held)
            EXPECT_NEAR(buffers.positions[12].y, 0, 0.05f) << "on the floor";
        else
            EXPECT_LT(buffers.positions[12].y, -1) << "through the floor";
        scene->releaseCloth(*cloth);
        scene->releaseActor(*floor);
    }
}

TEST_F(BulletClothSheetTest, WithoutTwoWayCollisionTheClothPushesNoBody)
{
    // A heavy cloth falls onto a floating 1 kg box: two-way it knocks the box down, one-way the box stays and
    // the cloth still lies on it.
    struct Case
    {
        const char* name;
        NxU32 flags;
        bool pushed;
    };
    const Case cases[] = {
        { "two-way", NX_CLF_GRAVITY | NX_CLF_COLLISION_TWOWAY, true },
        { "one-way", NX_CLF_GRAVITY, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NxActor* box = Box(NxVec3(0, 0, 0), NxVec3(1, 0.25f, 1), true);
        Sheets sheets;
        sheets.Add(NxVec3(-0.5f, 0.5f, -0.5f), NxVec3(0.25f, 0, 0), NxVec3(0, 0, 0.25f), 5);
        Buffers buffers(25, 96);
        NxClothDesc desc;
        desc.flags = c.flags;
        desc.density = 5;
        NxCloth* cloth = MakeCloth(sheets, buffers, desc);
        ASSERT_NE(cloth, nullptr);
        Step(25);
        const NxReal drop = -box->getGlobalPosition().y;
        if (c.pushed)
            EXPECT_GT(drop, 0.01f);
        else
        {
            EXPECT_NEAR(drop, 0, 1e-5f);
            EXPECT_NEAR(box->getLinearVelocity().magnitude(), 0, 1e-5f);
        }
        EXPECT_GT(buffers.positions[12].y, box->getGlobalPosition().y + 0.2f) << "the cloth lies on the box";
        scene->releaseCloth(*cloth);
        scene->releaseActor(*box);
    }
}

TEST_F(BulletClothSheetTest, TheAttachmentResponseCoefficientIsTheShareOfTheClothsPullThatReachesTheBody)
{
    // A 1 kg cloth hangs from a floating 1 kg bar it is attached to two-way. The bar takes the share r of the
    // pull: by hand it accelerates at r m g / (M + r m), 5 for r = 1 and 1.67 for r = 0.2, 0.83 after half a
    // second; with r = 0 it stays.
    struct Case
    {
        NxReal response;
        NxReal speed;  // downwards after 0.5 s
    };
    const Case cases[] = { { 1, 2.5f }, { 0.2f, 0.833f }, { 0, 0 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.response);
        NxActor* bar = Box(NxVec3(0, 0, 0), NxVec3(0.6f, 0.05f, 0.1f), true);
        Sheets sheets;
        sheets.Add(NxVec3(-0.5f, -1, 0), NxVec3(0.25f, 0, 0), NxVec3(0, 0.25f, 0), 5);
        Buffers buffers(25, 96);
        NxClothDesc desc;
        desc.attachmentResponseCoefficient = c.response;
        NxCloth* cloth = MakeCloth(sheets, buffers, desc);
        ASSERT_NE(cloth, nullptr);
        cloth->attachToShape(bar->getShapes()[0], NX_CLOTH_ATTACHMENT_TWOWAY);
        cloth->setAttachmentResponseCoefficient(NAN);
        EXPECT_EQ(cloth->getAttachmentResponseCoefficient(), c.response) << "not a number changes nothing";
        Step(25);
        const NxReal speed = -bar->getLinearVelocity().y;
        if (c.speed > 0)
            EXPECT_NEAR(speed, c.speed, 0.25f * c.speed);
        else
            EXPECT_NEAR(speed, 0, 1e-5f);
        EXPECT_NEAR(buffers.positions[22].y, bar->getGlobalPosition().y, 0.02f) << "the top row stays with the bar";
        scene->releaseCloth(*cloth);
        scene->releaseActor(*bar);
    }
}
