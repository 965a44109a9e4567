/*
 * Checks that ExecuteSkinJob gives the same vertices as the scalar skinning kernels for packed
 * streams. PackedSkin builds the random vertices, influences and poses and fills a SkinJob that
 * points into its own arrays; a test then sets the destination and runs the job. The expected
 * values come from calling a scalar kernel directly or, for unaligned input, from running the
 * aligned job first.
 */
#include "Runtime/GfxDevice/SkinJob.h"
#include "Runtime/Geometry/Kernels/SkinningKernels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

using namespace Nerra;

namespace
{
    // 19 is not a multiple of 2 or 4, so a loop that takes vertices in groups would also have a
    // remainder to handle.
    const int kVertices = 19;
    const int kBones = 5;

    // Raises the record's alignment to 16 bytes. Four weights and four indices already fill 32
    // bytes, so no padding is added and the array can be copied as plain BoneInfluence records.
    struct alignas(16) Record4
    {
        BoneInfluence influence;
    };

    // Packed skin vertices (the skinned-mesh stream layout), random bones and influences.
    struct PackedSkin
    {
        bool normals, tangents;
        // Bytes per vertex. Members are initialised in declaration order and vertices is sized
        // from this value, so it must stay declared before it.
        int size;
        std::vector<float> vertices;
        std::vector<int> one;
        std::vector<BoneInfluence2> two;
        std::vector<Record4> four;
        SkinJob info = MakeEmptySkinJob();

        PackedSkin(int bones, bool n, bool t)
            : normals(n), tangents(t), size(SkinVertexSize(n, t)), vertices(size_t(kVertices) * size_t(size) / 4),
              one(kVertices), two(kVertices), four(kVertices)
        {
            std::mt19937 random(41);
            std::uniform_real_distribution<float> values(-1.0f, 1.0f), weights(0.0f, 1.0f);
            std::uniform_int_distribution<int> index(0, kBones - 1);
            for (float& f : vertices)
                f = values(random);
            for (int v = 0; v < kVertices; ++v)
            {
                one[v] = index(random);
                // The weights are drawn independently and need not sum to 1; the comparison holds
                // because both sides read the same records.
                two[v] = {{weights(random), weights(random)}, {index(random), index(random)}};
                four[v].influence = {{weights(random), weights(random), weights(random), weights(random)},
                                     {index(random), index(random), index(random), index(random)}};
            }
            // The job borrows these arrays, so they must not be resized while it is in use. Tests
            // may change their elements in place.
            info.source = vertices.data();
            info.inputStride = info.outputStride = size;
            info.vertexCount = kVertices;
            info.hasNormals = n;
            info.hasTangents = t;
            info.normalOffset = 12;
            // Positions take 12 bytes and normals another 12, so tangents start at 24, or at 12
            // when there are no normals.
            info.tangentOffset = n ? 24 : 12;
            info.bonesPerVertex = bones;
            info.influences = bones == 1 ? static_cast<const void*>(one.data())
                              : bones == 2 ? static_cast<const void*>(two.data())
                                           : static_cast<const void*>(four.data());
            info.boneCount = kBones;
            // The bone count is set before the allocation, and the pose matrices can be filled
            // only after it.
            AllocateSkinJobBuffers(info);
            Matrix4x4f* poses = info.boneMatrices;
            for (int b = 0; b < kBones; ++b)
                for (float& f : poses[b].m_Data)
                    f = values(random);
        }
        ~PackedSkin() { ReleaseSkinJobBuffers(&info); }
    };
}

// The skinned-mesh layouts go through the vector kernels; the result is the reference arithmetic's.
TEST(ExecuteSkinJob, PackedStreamsSkinAsTheReferenceKernelsDo)
{
    for (int bones : {1, 2, 4})
    {
        for (int channels = 0; channels < 3; ++channels)
        {
            SCOPED_TRACE(testing::Message() << bones << " bones, channel set " << channels);
            // Set 0 has positions only, set 1 adds normals and set 2 adds tangents as well.
            PackedSkin skin(bones, channels >= 1, channels == 2);
            // The four extra floats hold 7 as a guard, which a 16-byte store running past the last
            // vertex would overwrite.
            std::vector<float> out(skin.vertices.size() + 4, 7.0f), expected(skin.vertices.size());
            skin.info.destination = out.data();
            ExecuteSkinJob(skin.info);

            const SkinKernel kernel = GetSkinKernel(bones, skin.normals, skin.tangents);
            ASSERT_NE(kernel, nullptr);
            const uint8_t* in = reinterpret_cast<const uint8_t*>(skin.vertices.data());
            // The scalar form of the same kernel defines the arithmetic.
            SkinKernel scalar = nullptr;
            const SkinKernel scalars[3][3] = {
                {SkinPositions1Scalar, SkinPositionsNormals1Scalar, SkinPositionsNormalsTangents1Scalar},
                {SkinPositions2Scalar, SkinPositionsNormals2Scalar, SkinPositionsNormalsTangents2Scalar},
                {SkinPositions4Scalar, SkinPositionsNormals4Scalar, SkinPositionsNormalsTangents4Scalar}};
            scalar = scalars[bones == 1 ? 0 : bones == 2 ? 1 : 2][channels];
            scalar(skin.info.boneMatrices->GetPtr(), in, in + size_t(kVertices) * size_t(skin.size), skin.info.influences,
                   expected.data());
            // The tolerance grows with the value: an expected 3 allows a difference of 4e-5.
            for (size_t i = 0; i < expected.size(); ++i)
                EXPECT_NEAR(out[i], expected[i], 1e-5f * (1.0f + std::fabs(expected[i]))) << i;
            for (size_t i = expected.size(); i < out.size(); ++i)
                EXPECT_EQ(out[i], 7.0f) << "written beyond the last vertex";
        }
    }
}

// A bone index outside the pose is still read as bone 0 on the packed layouts.
TEST(ExecuteSkinJob, PackedStreamsWithAnIndexOutsideThePoseReadItAsBoneZero)
{
    PackedSkin skin(4, true, true);
    // Both halves of the weight go to bone 3, so these vertices equal a full weight on bone 3;
    // bones 1 and 2 have zero weight.
    for (Record4& r : skin.four)
        r.influence = {{0.5f, 0.5f, 0, 0}, {3, 3, 1, 2}};
    // Index 5 + 3 = 8 lies outside the pose's 0 to 4 and carries the whole weight, so the result
    // depends on that lookup alone.
    skin.four[kVertices - 1].influence = {{1, 0, 0, 0}, {kBones + 3, 0, 0, 0}};
    std::vector<float> out(skin.vertices.size()), bone0(10), bone3(10);
    skin.info.destination = out.data();
    ExecuteSkinJob(skin.info);

    const float* first = skin.vertices.data();
    // A vertex with all channels is 10 floats, so the last one starts at float 18 * 10 = 180.
    const float* last = first + size_t(kVertices - 1) * 10;
    const BoneInfluence oneBone[2] = {{{1, 0, 0, 0}, {0, 0, 0, 0}}, {{1, 0, 0, 0}, {3, 0, 0, 0}}};
    alignas(16) BoneInfluence record[1];
    std::memcpy(record, &oneBone[0], sizeof(record));
    SkinPositionsNormalsTangents4Scalar(skin.info.boneMatrices->GetPtr(), last, last + 10, record, bone0.data());
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(out[size_t(kVertices - 1) * 10 + i], bone0[i], 1e-5f) << i;
    std::memcpy(record, &oneBone[1], sizeof(record));
    // The first vertex shows that valid indices are still honoured in the same job.
    SkinPositionsNormalsTangents4Scalar(skin.info.boneMatrices->GetPtr(), first, first + 10, record, bone3.data());
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(out[i], bone3[i], 1e-5f) << i;
}

// Poses and records at any float alignment (a caller's own arrays) skin as well, by the scalar loop.
TEST(ExecuteSkinJob, UnalignedPosesAndRecordsSkinTheSame)
{
    PackedSkin skin(4, true, false);
    std::vector<float> out(skin.vertices.size()), expected(skin.vertices.size());
    skin.info.destination = expected.data();
    ExecuteSkinJob(skin.info);

    // Starting one float in moves the matrices 4 bytes off the vector's start, and so off 16-byte
    // alignment. The records below are shifted in the same way, at 8 floats each.
    std::vector<float> poses(16 * kBones + 1);
    std::memcpy(poses.data() + 1, skin.info.boneMatrices, sizeof(Matrix4x4f) * kBones);
    std::vector<float> records(8 * kVertices + 1);
    std::memcpy(records.data() + 1, skin.four.data(), sizeof(BoneInfluence) * kVertices);
    SkinJob shifted = skin.info;
    // The copy must not share ownership of the allocation, which PackedSkin's destructor releases
    // through the original job.
    shifted.buffers = nullptr;
    shifted.boneMatrices = reinterpret_cast<Matrix4x4f*>(poses.data() + 1);
    shifted.influences = records.data() + 1;
    shifted.destination = out.data();
    ExecuteSkinJob(shifted);
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_NEAR(out[i], expected[i], 1e-5f * (1.0f + std::fabs(expected[i]))) << i;
}
