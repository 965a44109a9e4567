// The occlusion runtime stand-in: its data block and the checks on it, and each query over the blocks
// the caller owns.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "Kits/Occlusion/OcclusionKit.h"

using namespace Occlusion;

namespace
{
    Box MakeBox(float x0, float y0, float z0, float x1, float y1, float z1) { return { { x0, y0, z0 }, { x1, y1, z1 } }; }

    // Objects 0 and 1 in front of the camera, object 1 inside the hidden region, object 2 far to the left.
    BakeInput SampleBake()
    {
        BakeInput bake;
        bake.objects = { { 4, MakeBox(-1, -1, 9, 1, 1, 11) }, { 7, MakeBox(2, -1, 9, 4, 1, 11) },
            { 9, MakeBox(-30, -1, -1, -28, 1, 1) } };
        bake.gates = { 12, 13, 14 };
        bake.hidden = { MakeBox(1.5f, -2, 8, 5, 2, 12) };
        bake.secondListCapacity = 1;
        return bake;
    }

    // The caller's blocks and one camera's workspace over loaded data.
    struct Workspace
    {
        explicit Workspace(const Data* data)
            : queryBlock(kQueryBlockSize / 8), scratch(kScratchBlockSize / 8),
              objectStore(size_t(GetObjectCount(data))), secondStore(size_t(GetSecondListCapacity(data)))
        {
            query = ConstructQuery(queryBlock.data(), kQueryBlockSize, data);
            objects = { objectStore.data(), 0, int(objectStore.size()) };
            second = { secondStore.data(), 0, int(secondStore.size()) };
            visibility = ConstructVisibility(scratch.data(), kScratchBlockSize, query, &objects, &second);
        }
        ~Workspace()
        {
            DestroyVisibility(visibility);
            DestroyQuery(query);
        }
        std::vector<uint64_t> queryBlock, scratch;
        std::vector<int> objectStore, secondStore;
        IndexList objects, second;
        Query* query = nullptr;
        Visibility* visibility = nullptr;
    };

    // Looking along +z from the origin: x and y within +-z, z from 0.3 to 100.
    void CameraPlanes(Plane planes[6])
    {
        const float h = 0.70710678f;
        planes[0] = { h, 0, h, 0 };
        planes[1] = { -h, 0, h, 0 };
        planes[2] = { 0, h, h, 0 };
        planes[3] = { 0, -h, h, 0 };
        planes[4] = { 0, 0, 1, -0.3f };
        planes[5] = { 0, 0, -1, 100 };
    }

    void PutWord(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
    }
}

TEST(OcclusionKitTest, BakedDataLoadsWithItsCountsAndIndicesAndKeepsItsBytes)
{
    const std::vector<uint8_t> bytes = BakeData(SampleBake());
    ASSERT_EQ(bytes.size(), kHeaderSize + 3 * kObjectRecordSize + 3 * kGateRecordSize + kHiddenRecordSize);
    const char* error = "unset";
    Data* data = LoadData(bytes.data(), bytes.size(), &error);
    ASSERT_NE(data, nullptr) << error;
    EXPECT_EQ(error, nullptr);
    EXPECT_FALSE(IsDeprecatedFormat(data));
    EXPECT_EQ(GetObjectCount(data), 3);
    EXPECT_EQ(GetObjectUserIndex(data, 1), 7u);
    EXPECT_EQ(GetObjectUserIndex(data, 3), UINT32_MAX);
    EXPECT_EQ(GetObjectUserIndex(data, -1), UINT32_MAX);
    EXPECT_EQ(GetGateCount(data), 3);
    EXPECT_EQ(GetGateUserIndex(data, 2), 14u);
    EXPECT_EQ(GetGateStateWordCount(data), 1);
    EXPECT_EQ(GetSecondListCapacity(data), 1);
    ASSERT_EQ(GetDataSize(data), bytes.size());
    EXPECT_EQ(std::memcmp(GetDataBytes(data), bytes.data(), bytes.size()), 0);
    FreeData(data);
}

TEST(OcclusionKitTest, DamagedBlocksAreRefusedWithAReason)
{
    const std::vector<uint8_t> good = BakeData(SampleBake());
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({ "empty", {} });
    cases.push_back({ "header cut", std::vector<uint8_t>(good.begin(), good.begin() + 20) });
    cases.push_back({ "last record cut", std::vector<uint8_t>(good.begin(), good.end() - 1) });
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    cases.push_back({ "a byte too many", longer });
    std::vector<uint8_t> magic = good;
    magic[0] = 'X';
    cases.push_back({ "magic", magic });
    std::vector<uint8_t> version = good;
    PutWord(version, 4, 9);
    cases.push_back({ "version", version });
    std::vector<uint8_t> objects = good;
    PutWord(objects, 8, 0xFFFFFFFFu);
    cases.push_back({ "object count past the block", objects });
    std::vector<uint8_t> objectsByOne = good;
    PutWord(objectsByOne, 8, 4);
    cases.push_back({ "object count one more", objectsByOne });
    std::vector<uint8_t> second = good;
    PutWord(second, 20, 0);
    cases.push_back({ "second list smaller than the hidden regions", second });
    BakeInput inverted = SampleBake();
    inverted.objects[1].box = MakeBox(4, -1, 9, 2, 1, 11);
    cases.push_back({ "object box inside out", BakeData(inverted) });
    BakeInput infinite = SampleBake();
    infinite.hidden[0].max[2] = std::numeric_limits<float>::infinity();
    cases.push_back({ "hidden region not finite", BakeData(infinite) });
    for (const Case& c : cases)
    {
        const char* error = nullptr;
        Data* data = LoadData(c.bytes.data(), c.bytes.size(), &error);
        EXPECT_EQ(data, nullptr) << c.what;
        EXPECT_NE(error, nullptr) << c.what;
        FreeData(data);
    }
}

TEST(OcclusionKitTest, TheFrustumQueryAnswersTheObjectsThatMeetThePlanesAndLieInNoHiddenRegion)
{
    const std::vector<uint8_t> bytes = BakeData(SampleBake());
    Data* data = LoadData(bytes.data(), bytes.size(), nullptr);
    ASSERT_NE(data, nullptr);
    Workspace space(data);
    ASSERT_NE(space.query, nullptr);
    ASSERT_NE(space.visibility, nullptr);
    Plane planes[6];
    CameraPlanes(planes);
    // Before any query nothing is known to be visible.
    EXPECT_FALSE(IsBoxVisible(space.visibility, MakeBox(-1, -1, 9, 1, 1, 11)));
    ASSERT_EQ(QueryFrustum(space.query, space.visibility, planes, 6, nullptr, 0), kQueryOK);
    const IndexList& seen = GetVisibleObjects(space.visibility);
    ASSERT_EQ(seen.count, 1);
    EXPECT_EQ(seen.indices[0], 0);
    ASSERT_EQ(GetHiddenRegionsInView(space.visibility).count, 1);

    // Boxes by the same rule: in view; inside the region; partly outside it; behind the camera.
    EXPECT_TRUE(IsBoxVisible(space.visibility, MakeBox(-0.5f, -0.5f, 5, 0.5f, 0.5f, 6)));
    EXPECT_FALSE(IsBoxVisible(space.visibility, MakeBox(2, 0, 10, 3, 1, 11)));
    EXPECT_TRUE(IsBoxVisible(space.visibility, MakeBox(1, 0, 10, 3, 1, 11)));
    EXPECT_FALSE(IsBoxVisible(space.visibility, MakeBox(-1, -1, -5, 1, 1, -4)));

    // An extra clip plane keeping only x <= -1.5 drops object 0, and boxes follow it.
    const Plane extra = { -1, 0, 0, -1.5f };
    ASSERT_EQ(QueryFrustum(space.query, space.visibility, planes, 6, &extra, 1), kQueryOK);
    EXPECT_EQ(GetVisibleObjects(space.visibility).count, 0);
    EXPECT_TRUE(IsBoxVisible(space.visibility, MakeBox(-3, 0, 5, -2, 0.2f, 6)));
    EXPECT_FALSE(IsBoxVisible(space.visibility, MakeBox(0, 0, 5, 0.4f, 0.2f, 6)));

    // Too many planes, or planes that are not numbers, are refused.
    Plane many[kMaxQueryPlanes + 1];
    for (Plane& plane : many)
        plane = planes[0];
    EXPECT_EQ(QueryFrustum(space.query, space.visibility, many, kMaxQueryPlanes + 1, nullptr, 0), kQueryBadArgument);
    Plane odd = planes[0];
    odd.distance = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(QueryFrustum(space.query, space.visibility, &odd, 1, nullptr, 0), kQueryBadArgument);
    EXPECT_FALSE(IsBoxVisible(space.visibility, MakeBox(-0.5f, -0.5f, 5, 0.5f, 0.5f, 6)));
    FreeData(data);
}

TEST(OcclusionKitTest, DeprecatedAndUnusableVersionsLoadAndAreMarked)
{
    BakeInput bake = SampleBake();
    bake.version = kVersionDeprecated;
    std::vector<uint8_t> bytes = BakeData(bake);
    Data* deprecated = LoadData(bytes.data(), bytes.size(), nullptr);
    ASSERT_NE(deprecated, nullptr);
    EXPECT_TRUE(IsDeprecatedFormat(deprecated));
    FreeData(deprecated);

    bake.version = kVersionUnusable;
    bytes = BakeData(bake);
    Data* unusable = LoadData(bytes.data(), bytes.size(), nullptr);
    ASSERT_NE(unusable, nullptr);
    EXPECT_FALSE(IsDeprecatedFormat(unusable));
    Workspace space(unusable);
    Plane planes[6];
    CameraPlanes(planes);
    EXPECT_EQ(QueryFrustum(space.query, space.visibility, planes, 6, nullptr, 0), kQueryDataUnusable);
    EXPECT_EQ(GetVisibleObjects(space.visibility).count, 0);
    EXPECT_FALSE(IsBoxVisible(space.visibility, MakeBox(-1, -1, 9, 1, 1, 11)));
    FreeData(unusable);
}

TEST(OcclusionKitTest, BlocksSmallerThanStatedOrMisalignedAreRefused)
{
    const std::vector<uint8_t> bytes = BakeData(SampleBake());
    Data* data = LoadData(bytes.data(), bytes.size(), nullptr);
    ASSERT_NE(data, nullptr);
    std::vector<uint64_t> block(kQueryBlockSize / 8 + 1);
    EXPECT_EQ(ConstructQuery(block.data(), kQueryBlockSize - 1, data), nullptr);
    EXPECT_EQ(ConstructQuery(reinterpret_cast<uint8_t*>(block.data()) + 4, kQueryBlockSize, data), nullptr);
    Query* query = ConstructQuery(block.data(), kQueryBlockSize, data);
    ASSERT_NE(query, nullptr);

    std::vector<uint64_t> scratch(kScratchBlockSize / 8);
    std::vector<int> store(3);
    IndexList objects{ store.data(), 0, 3 };
    IndexList small{ store.data(), 0, 2 };
    IndexList second{ store.data(), 0, 1 };
    IndexList none;
    EXPECT_EQ(ConstructVisibility(scratch.data(), kScratchBlockSize - 8, query, &objects, &second), nullptr);
    EXPECT_EQ(ConstructVisibility(scratch.data(), kScratchBlockSize, query, &small, &second), nullptr);
    EXPECT_EQ(ConstructVisibility(scratch.data(), kScratchBlockSize, query, &objects, &none), nullptr);

    // Gate states need a word per 32 gates.
    uint32_t words[1] = { 0 };
    EXPECT_FALSE(AttachGateStates(query, words, 0));
    ASSERT_TRUE(AttachGateStates(query, words, 1));
    SetGateOpen(query, 2, true);
    SetGateOpen(query, 3, true);   // past the gates: nothing
    SetGateOpen(query, -1, true);
    EXPECT_EQ(words[0], 4u);
    EXPECT_TRUE(IsGateOpen(query, 2));
    SetGateOpen(query, 2, false);
    EXPECT_EQ(words[0], 0u);
    DestroyQuery(query);
    FreeData(data);
}

TEST(OcclusionKitTest, TheLightQueryKeepsTheLightsOutsideTheHiddenRegionsInOrder)
{
    const std::vector<uint8_t> bytes = BakeData(SampleBake());
    Data* data = LoadData(bytes.data(), bytes.size(), nullptr);
    Workspace space(data);
    Plane planes[6];
    CameraPlanes(planes);
    ASSERT_EQ(QueryFrustum(space.query, space.visibility, planes, 6, nullptr, 0), kQueryOK);
    // 0 in view, 1 inside the region, 2 behind the camera, 3 in view again; 5 and -1 are not spheres.
    const Sphere spheres[4] = { { 0, 0, 20, 1 }, { 3, 0, 10, 0.5f }, { 0, 0, -10, 1 }, { -3, 0, 30, 2 } };
    int indices[6] = { 3, 5, 1, 0, -1, 2 };
    ASSERT_EQ(QueryLights(space.visibility, spheres, 4, indices, 6), 2);
    EXPECT_EQ(indices[0], 3);
    EXPECT_EQ(indices[1], 0);
    FreeData(data);
}

TEST(OcclusionKitTest, TheShadowCasterQueryAnswersEveryObjectAndBoxOutsideTheHiddenRegions)
{
    const std::vector<uint8_t> bytes = BakeData(SampleBake());
    Data* data = LoadData(bytes.data(), bytes.size(), nullptr);
    Workspace space(data);
    const float down[3] = { 0, -1, 0 };
    // Box 3 lies in the hidden region; 4 and 5 do not (5 is behind the camera: it may still cast).
    const Box boxes[3] = { MakeBox(2, 0, 10, 3, 1, 11), MakeBox(-1, 3, 5, 1, 4, 6), MakeBox(0, 0, -20, 1, 1, -19) };
    std::vector<uint8_t> work(kShadowWorkAreaSize);
    std::vector<int> out(6, -1);
    ASSERT_EQ(QueryShadowCasters(space.visibility, down, boxes, 3, work.data(), work.size(), out.data(), 6), 4);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(out[2], 4);
    EXPECT_EQ(out[3], 5);

    // The work area must have its stated size, the answer room for every candidate.
    EXPECT_EQ(QueryShadowCasters(space.visibility, down, boxes, 3, work.data(), work.size() - 1, out.data(), 6), -1);
    EXPECT_EQ(QueryShadowCasters(space.visibility, down, boxes, 3, work.data(), work.size(), out.data(), 5), -1);
    const float odd[3] = { 0, std::numeric_limits<float>::quiet_NaN(), 0 };
    EXPECT_EQ(QueryShadowCasters(space.visibility, odd, boxes, 3, work.data(), work.size(), out.data(), 6), -1);
    // More boxes than the work area has bits for.
    std::vector<Box> many(kShadowWorkAreaSize * 8, MakeBox(0, 0, 0, 1, 1, 1));
    std::vector<int> room(many.size() + 3);
    EXPECT_EQ(QueryShadowCasters(space.visibility, down, many.data(), int(many.size()), work.data(), work.size(),
                  room.data(), int(room.size())),
        -1);
    FreeData(data);
}
