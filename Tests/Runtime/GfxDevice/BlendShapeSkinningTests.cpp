/*
 * Checks how blend shapes and bones deform a mesh: ApplyBlendShapes alone, then whole jobs through
 * ExecuteSkinJob, then the vector pass against the scalar loops. A SkinJob carries pointers to
 * vertices, shapes, weights, influences and bone matrices, so these must stay alive until the call
 * returns. Blending copies the source and adds weighted deltas; bones then act on the blended
 * vertices. SkinVertices tells by its result whether it took the layout, and SkinVerticesScalar
 * handles those it declines. Several destinations start filled with a marker value, which tells
 * bytes left alone from bytes written.
 */
#include "Runtime/GfxDevice/SkinJob.h"
#include "Runtime/Geometry/Kernels/SkinningKernels.h"
#include "Runtime/Meshes/BlendShapeData.h"
#include "Runtime/Meshes/BlendShapeSkinning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

using namespace Nerra;

namespace
{
    // Four vertices of position, normal and tangent (40 bytes), all zero but the tangent w of -1.
    const int kVertices = 4;
    // Floats in a vertex: position at 0 to 2, normal at 3 to 5, tangent at 6 to 9 with its w at 9.
    const int kFloats = 10;

    struct Frame
    {
        // The channel weight at which this frame applies in full.
        float fullWeight;
        bool normals, tangents;
        float scale;   // the frame moves vertex 1 by scale x (1, 2, 3), its normal by scale x (0, 1, 0),
                       // its tangent by scale x (0, 0, 1), and vertex 3 by scale x (10, 0, 0)
    };

    // Blend shapes of one channel made of the given frames, each array exactly as long as its contents
    // (held outside the arrays), so a read past the channel's frames is one past the allocation.
    struct OneChannel
    {
        // These arrays own the memory that data is pointed at, so a OneChannel has to outlive the
        // jobs built on it. data is declared last and is therefore destroyed before them.
        std::unique_ptr<BlendShapeVertex[]> deltas;
        std::unique_ptr<MeshBlendShape[]> frames;
        std::unique_ptr<MeshBlendShapeChannel[]> channels;
        std::unique_ptr<float[]> fullWeights;
        BlendShapeData data;

        // Each frame gets two deltas, so frame f has entries 2f and 2f + 1. Vertices 0 and 2 get
        // none and must come through unchanged.
        explicit OneChannel(const std::vector<Frame>& given)
            : deltas(new BlendShapeVertex[given.size() * 2]), frames(new MeshBlendShape[given.size()]),
              channels(new MeshBlendShapeChannel[1]), fullWeights(new float[given.size()])
        {
            for (size_t f = 0; f < given.size(); ++f)
            {
                const float s = given[f].scale;
                BlendShapeVertex& a = deltas[f * 2];
                a.vertex = Vector3f(s, 2 * s, 3 * s);
                a.normal = Vector3f(0, s, 0);
                a.tangent = Vector3f(0, 0, s);
                a.index = 1;
                BlendShapeVertex& b = deltas[f * 2 + 1];
                b.vertex = Vector3f(10 * s, 0, 0);
                b.normal = b.tangent = Vector3f(0, 0, 0);
                b.index = 3;
                frames[f].firstVertex = uint32_t(f * 2);
                frames[f].vertexCount = 2;
                frames[f].hasNormals = given[f].normals;
                frames[f].hasTangents = given[f].tangents;
                fullWeights[f] = given[f].fullWeight;
            }
            // The single channel spans all the frames in the order given; the cases list them by
            // rising full weight.
            channels[0].frameIndex = 0;
            channels[0].frameCount = int32_t(given.size());
            data.vertices.assign_external(deltas.get(), given.size() * 2);
            data.shapes.assign_external(frames.get(), given.size());
            data.channels.assign_external(channels.get(), 1);
            data.fullWeights.assign_external(fullWeights.get(), given.size());
        }
    };

    // A source of zeros makes each blended float the sum of the deltas alone. The w of -1 is there
    // to show that blending does not touch it.
    std::vector<float> BaseVertices()
    {
        std::vector<float> v(size_t(kVertices) * kFloats, 0.0f);
        for (int i = 0; i < kVertices; ++i)
            v[size_t(i) * kFloats + 9] = -1.0f;
        return v;
    }

    // The job keeps pointers to the source, data and weights, so all three must stay alive while
    // it is used. It gets no destination and no bones here: ApplyBlendShapes takes its output as
    // an argument, and the ExecuteSkinJob test adds both itself.
    SkinJob BlendJob(const std::vector<float>& source, const BlendShapeData& data, float* weights, int channels)
    {
        SkinJob job = MakeEmptySkinJob();
        job.source = source.data();
        job.inputStride = job.outputStride = kFloats * 4;
        job.normalOffset = 12;
        job.tangentOffset = 24;
        job.hasNormals = job.hasTangents = 1;
        job.vertexCount = kVertices;
        // A count of 0 turns blending off even with shapes and weights set, which the
        // ExecuteSkinJob cases rely on.
        job.blendShapeCount = channels;
        job.blendShapeWeights = weights;
        job.blendShapes = &data;
        return job;
    }
}

// Frame weights by channel weight: how much of vertex 1's position delta (1, 2, 3) lands, frame by frame.
TEST(ApplyBlendShapes, ChannelWeightsPickAndWeighTheFrames)
{
    struct Case
    {
        const char* what;
        std::vector<Frame> frames;
        float weight;
        float expectedX;   // vertex 1's x: the sum of weight x scale over the frames applied
    };
    // Scales of 1 and 100 let the sum tell which frames contributed. Weight 75 between full
    // weights 50 and 100 is halfway, so x is 0.5 x 1 + 0.5 x 100 = 50.5. Weight 25 between 20 and
    // 40 is a quarter of the way: 0.75 x 10 + 0.25 x 100 = 32.5, and the frame at 10 adds nothing.
    // Below the first frame the weight is a share of that frame's own, 25 / 50 = 0.5, and past the
    // last frame it stops at 1.
    const Case cases[] = {
        {"one frame at half its full weight adds half", {{100, true, true, 1}}, 50, 0.5f},
        {"one frame past its full weight adds all of it", {{100, true, true, 1}}, 150, 1.0f},
        {"one frame of full weight 1 at 0.5", {{1, true, true, 1}}, 0.5f, 0.5f},
        {"between two frames each at 0.5", {{50, true, true, 1}, {100, true, true, 100}}, 75, 0.5f + 50.0f},
        {"below the first frame: the first at 0.5", {{50, true, true, 1}, {100, true, true, 100}}, 25, 0.5f},
        {"at the first frame: the first fully", {{50, true, true, 1}, {100, true, true, 100}}, 50, 1.0f},
        {"at the last frame: the last fully", {{50, true, true, 1}, {100, true, true, 100}}, 100, 100.0f},
        {"past the last frame: the last fully", {{50, true, true, 1}, {100, true, true, 100}}, 250, 100.0f},
        {"three frames, between the last two", {{10, true, true, 1}, {20, true, true, 10}, {40, true, true, 100}},
         25, 7.5f + 25.0f},
        {"a weight at the threshold applies nothing", {{100, true, true, 1}}, 0.0001f, 0.0f},
        {"a negative weight applies nothing", {{100, true, true, 1}}, -50, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        OneChannel shapes(c.frames);
        const std::vector<float> source = BaseVertices();
        // A local copy, because the case is const and the job wants a pointer to a writable float.
        float weight = c.weight;
        const SkinJob job = BlendJob(source, shapes.data, &weight, 1);
        // Filled with 9 so that a vertex the copy misses would show, even where the source is 0.
        std::vector<float> out(source.size(), 9.0f);
        ApplyBlendShapes(job, out.data());
        EXPECT_NEAR(out[kFloats + 0], c.expectedX, 1e-4f);
        EXPECT_NEAR(out[kFloats + 1], 2 * c.expectedX, 1e-4f);
        EXPECT_NEAR(out[kFloats + 2], 3 * c.expectedX, 1e-4f);
        // Normal y and tangent z move by the bare scale, as x does, so the same expected number
        // serves for all three.
        EXPECT_NEAR(out[kFloats + 4], c.expectedX, 1e-4f) << "normal y";
        EXPECT_NEAR(out[kFloats + 8], c.expectedX, 1e-4f) << "tangent z";
        EXPECT_EQ(out[kFloats + 9], -1.0f) << "tangent w";
        // Vertex 3 moves ten times as far, up to 1000, so its tolerance is ten times wider.
        EXPECT_NEAR(out[3 * kFloats], 10 * c.expectedX, 1e-3f);
        // Vertices no frame moves are the source's.
        for (int i = 0; i < kFloats; ++i)
        {
            EXPECT_EQ(out[size_t(i)], source[size_t(i)]);
            EXPECT_EQ(out[size_t(2 * kFloats + i)], source[size_t(2 * kFloats + i)]);
        }
    }
}

// Normals and tangents move only where both the job and the frame carry them; nothing is renormalised.
TEST(ApplyBlendShapes, AttributesFollowTheJobAndTheFrame)
{
    struct Case
    {
        bool jobNormals, jobTangents, frameNormals, frameTangents;
        bool normalMoves, tangentMoves;
    };
    // Tangents need more than their own two flags: they move only when the normals move as well.
    // The third case has tangents in both the job and the frame but no frame normals, the fifth
    // has no job normals, and in both the tangent stays where it was.
    const Case cases[] = {
        {true, true, true, true, true, true},    {true, true, true, false, true, false},
        {true, true, false, true, false, false}, {true, false, true, true, true, false},
        {false, true, true, true, false, false}, {false, false, true, true, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "job " << c.jobNormals << c.jobTangents << " frame " << c.frameNormals
                                        << c.frameTangents);
        OneChannel shapes({{100, c.frameNormals, c.frameTangents, 3}});
        std::vector<float> source = BaseVertices();
        source[kFloats + 3] = 1.0f;   // a unit normal (1, 0, 0) gets (0, 3, 0) added
        float weight = 100;
        SkinJob job = BlendJob(source, shapes.data, &weight, 1);
        // Clearing a flag leaves the offsets and the 40-byte stride as they are, so the attribute
        // is still present in the vertex but is not blended.
        job.hasNormals = c.jobNormals;
        job.hasTangents = c.jobTangents;
        std::vector<float> out(source.size());
        ApplyBlendShapes(job, out.data());
        EXPECT_FLOAT_EQ(out[kFloats + 0], 3.0f);
        // Still 1, as (1, 3, 0) is not brought back to unit length. out started at zero, so in the
        // cases without job normals this also shows that the whole vertex is copied, not just the
        // attributes that blend.
        EXPECT_FLOAT_EQ(out[kFloats + 3], 1.0f);
        EXPECT_FLOAT_EQ(out[kFloats + 4], c.normalMoves ? 3.0f : 0.0f);
        EXPECT_FLOAT_EQ(out[kFloats + 8], c.tangentMoves ? 3.0f : 0.0f);
        EXPECT_FLOAT_EQ(out[kFloats + 9], -1.0f);
    }
}

// Channels in index order add up; a channel's frames never reach past its own; a channel whose frames
// lie outside the data is passed over.
TEST(ApplyBlendShapes, ChannelsAddUpAndStayInsideTheirFrames)
{
    // Frame 0 has scale 1 and frame 1 scale 4, so each channel's share can be read off the sum.
    OneChannel shapes({{100, true, true, 1}, {100, true, true, 4}});
    std::unique_ptr<MeshBlendShapeChannel[]> channels(new MeshBlendShapeChannel[3]);
    channels[0].frameIndex = 0;
    channels[0].frameCount = 1;
    channels[1].frameIndex = 1;
    channels[1].frameCount = 1;
    // Asks for frames 1 to 5 where only 0 and 1 exist. The channel is dropped whole: were its
    // valid first frame applied at weight 100, it would add 4.
    channels[2].frameIndex = 1;
    channels[2].frameCount = 5;   // past the frames
    // Replaces the one channel the constructor set up; the frames and deltas stay as they were.
    shapes.data.channels.assign_external(channels.get(), 3);
    const std::vector<float> source = BaseVertices();
    float weights[3] = {100, 50, 100};
    const SkinJob job = BlendJob(source, shapes.data, weights, 3);
    std::vector<float> out(source.size());
    ApplyBlendShapes(job, out.data());
    // Channel 0 adds its 1 in full and channel 1 adds half of 4.
    EXPECT_FLOAT_EQ(out[kFloats + 0], 1.0f + 2.0f);
}

namespace
{
    // Puts four-bone influences on 16-byte boundaries, in a vector too. The job receives them as a
    // bare pointer, so the record must stay exactly as long as the BoneInfluence inside it.
    struct alignas(16) Record4
    {
        BoneInfluence influence;
    };

    // The matrices are stored by columns, so elements 12 to 14 hold the translation.
    Matrix4x4f Translation(float x, float y, float z)
    {
        Matrix4x4f m;
        m.SetIdentity();
        m.m_Data[12] = x;
        m.m_Data[13] = y;
        m.m_Data[14] = z;
        return m;
    }
}

// The whole deformation: copies, blends, bones, the counts it leaves alone; the source is never written.
TEST(ExecuteSkinJob, BlendsThenSkinsIntoTheDestinationOnly)
{
    // The meshes install the blend-shape half when the first mesh is made; this job has no mesh.
    InstallBlendShapeSkinning();
    OneChannel shapes({{100, true, true, 1}});
    const std::vector<float> source = BaseVertices();
    float weight = 100;
    // Weights 0.25 and 0.75 on moves of 4 along x and 4 along y take the origin to (0.25 x 4, 0.75
    // x 4, 0) = (1, 3, 0). The two spare entries of the four-bone form have weight 0 and name bone
    // 0, a valid index.
    std::vector<Record4> four(kVertices, Record4{{{0.25f, 0.75f, 0, 0}, {0, 1, 0, 0}}});
    std::vector<BoneInfluence2> two(kVertices, BoneInfluence2{{0.25f, 0.75f}, {0, 1}});
    alignas(16) Matrix4x4f bones[2] = {Translation(4, 0, 0), Translation(0, 4, 0)};

    struct Case
    {
        const char* what;
        bool blend;
        int bonesPerVertex;   // 0: no bones
        bool normals, tangents;
        float vertex0[3], vertex1[3];   // expected positions; NAN: the destination keeps its 7
    };
    // NaN compares unequal even to itself, so the checks below ask isnan rather than compare with
    // k.
    const float k = NAN;
    // Vertex 1 blends to (1, 2, 3) first and the bones then add (1, 3, 0), which gives (2, 5, 3).
    // Three bones a vertex is no supported layout, and the last case shows that the blended
    // vertices must not reach the destination either, so the bone count has to be judged before
    // anything is written there.
    const Case cases[] = {
        {"neither copies stream 0", false, 0, true, true, {0, 0, 0}, {0, 0, 0}},
        {"blend shapes alone give the blended copy", true, 0, true, true, {0, 0, 0}, {1, 2, 3}},
        {"two bones put the origin at (1, 3, 0)", false, 2, true, true, {1, 3, 0}, {1, 3, 0}},
        {"four bones the same", false, 4, true, true, {1, 3, 0}, {1, 3, 0}},
        {"blend, then bones", true, 4, true, true, {1, 3, 0}, {2, 5, 3}},
        {"blend, then bones, on the scalar loops", true, 2, false, true, {1, 3, 0}, {2, 5, 3}},
        {"three bones a vertex write nothing", false, 3, true, true, {k, k, k}, {k, k, k}},
        {"three bones with blend shapes write nothing", true, 3, true, true, {k, k, k}, {k, k, k}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A copy to compare with afterwards, since the later cases start from the same source and
        // a write to it would spoil them.
        const std::vector<float> before = source;
        SkinJob job = BlendJob(source, shapes.data, &weight, c.blend ? 1 : 0);
        job.hasNormals = c.normals;
        job.hasTangents = c.tangents;
        if (c.bonesPerVertex != 0)
        {
            job.bonesPerVertex = c.bonesPerVertex;
            job.boneCount = 2;
            job.boneMatrices = bones;
            // The record type follows the bone count. The three-bone cases pass the four-bone
            // records, which have no effect there.
            job.influences = c.bonesPerVertex == 2 ? static_cast<const void*>(two.data()) : four.data();
        }
        std::vector<float> out(source.size(), 7.0f);
        job.destination = out.data();
        ExecuteSkinJob(job);
        // The job has to come back pointing at the caller's vertices, also when the bones worked
        // on blended ones.
        EXPECT_EQ(job.source, source.data());
        EXPECT_EQ(source, before) << "the source was written";
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_FLOAT_EQ(out[size_t(i)], std::isnan(c.vertex0[i]) ? 7.0f : c.vertex0[i]) << i;
            EXPECT_FLOAT_EQ(out[size_t(kFloats + i)], std::isnan(c.vertex1[i]) ? 7.0f : c.vertex1[i]) << i;
        }
        // Left out where the job has no normals, since tangents are not skinned without them.
        if (!std::isnan(c.vertex0[0]) && c.normals)
        {
            EXPECT_FLOAT_EQ(out[kFloats + 9], -1.0f) << "tangent w";
        }
    }
}

// Tangents without normals: positions are skinned, the tangent bytes are left as they were; the vector
// pass declines and the scalar pass skips them.
TEST(ExecuteSkinJob, TangentsWithoutNormalsSkinPositionsOnly)
{
    std::vector<float> source(size_t(kVertices) * 7, 0.5f);   // position then tangent, 28 bytes
    // With one bone a vertex the influence is just a bone index, with no weight.
    std::vector<int> one(kVertices, 0);
    alignas(16) Matrix4x4f bone = Translation(1, 2, 3);
    SkinJob job = MakeEmptySkinJob();
    job.source = source.data();
    job.inputStride = job.outputStride = 28;
    job.hasTangents = 1;
    job.tangentOffset = 12;
    job.vertexCount = kVertices;
    job.bonesPerVertex = 1;
    job.boneCount = 1;
    job.boneMatrices = &bone;
    job.influences = one.data();
    std::vector<float> out(source.size(), 7.0f);
    job.destination = out.data();
    // Asked first, while the destination still holds nothing but 7s: a pass that declines must
    // write nothing, and ExecuteSkinJob then still has to skin the positions.
    EXPECT_FALSE(SkinVertices(job));
    EXPECT_EQ(out, std::vector<float>(source.size(), 7.0f));
    ExecuteSkinJob(job);
    for (int v = 0; v < kVertices; ++v)
    {
        // The source position (0.5, 0.5, 0.5) moved by (1, 2, 3).
        EXPECT_FLOAT_EQ(out[size_t(v) * 7 + 0], 1.5f);
        EXPECT_FLOAT_EQ(out[size_t(v) * 7 + 1], 2.5f);
        EXPECT_FLOAT_EQ(out[size_t(v) * 7 + 2], 3.5f);
        // 7 is the destination's own value; 0.5 would mean that the tangent had been copied from
        // the source.
        for (int i = 3; i < 7; ++i)
            EXPECT_EQ(out[size_t(v) * 7 + size_t(i)], 7.0f);
    }
}

// The vector pass takes the packed layouts only; the scalar loops give the same vertices for all nine
// bone and channel combinations on a random mesh, and write them at any stride and offsets.
TEST(SkinVertices, KernelsMatchTheScalarLoopsOnARandomMesh)
{
    // 37 is odd, so a vertex is left over after groups of two or four.
    const int vertices = 37, boneCount = 6;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> values(-2.0f, 2.0f), weights(0.0f, 1.0f);
    // Both ends are included, so the largest index is 5, the last bone.
    std::uniform_int_distribution<int> index(0, boneCount - 1);
    std::vector<Matrix4x4f> poses(boneCount);
    // All sixteen elements are random, so these are no rigid poses; an element that only one of
    // the two forms used would show as a difference.
    for (Matrix4x4f& m : poses)
        for (float& f : m.m_Data)
            f = values(random);
    std::vector<uint32_t> one(vertices);
    std::vector<BoneInfluence2> two(vertices);
    std::vector<Record4> four(vertices);
    for (int v = 0; v < vertices; ++v)
    {
        one[size_t(v)] = uint32_t(index(random));
        // The weights need not add up to 1. What counts is that both forms give the same result
        // for them.
        two[size_t(v)] = {{weights(random), weights(random)}, {index(random), index(random)}};
        four[size_t(v)].influence = {{weights(random), weights(random), weights(random), weights(random)},
                                     {index(random), index(random), index(random), index(random)}};
    }
    for (int bones : {1, 2, 4})
    {
        // Set 0 is the position alone, set 1 adds normals and set 2 tangents as well: 12, 24 and
        // 40 bytes. With three bone counts that makes the nine combinations.
        for (int channels = 0; channels < 3; ++channels)
        {
            SCOPED_TRACE(testing::Message() << bones << " bones, channel set " << channels);
            const bool normals = channels >= 1, tangents = channels == 2;
            const int size = SkinVertexSize(normals, tangents);
            std::vector<float> packed(size_t(vertices) * size_t(size) / 4);
            for (float& f : packed)
                f = values(random);
            SkinJob job = MakeEmptySkinJob();
            job.bonesPerVertex = bones;
            job.influences = bones == 1 ? static_cast<const void*>(one.data())
                             : bones == 2 ? static_cast<const void*>(two.data())
                                          : static_cast<const void*>(four.data());
            job.boneCount = boneCount;
            job.boneMatrices = poses.data();
            job.source = packed.data();
            job.inputStride = job.outputStride = size;
            // The offsets are given for every set; the flags, not the offsets, say which
            // attributes exist.
            job.normalOffset = 12;
            job.tangentOffset = 24;
            job.hasNormals = normals;
            job.hasTangents = tangents;
            job.vertexCount = vertices;

            // Three floats beyond the last vertex keep their 7 unless a pass overruns its output.
            std::vector<float> kernel(packed.size() + 3, 7.0f), scalar(packed.size() + 3, 7.0f);
            job.destination = kernel.data();
            // Ends the test if the vector pass declines, as there would be nothing to compare.
            ASSERT_TRUE(SkinVertices(job));
            job.destination = scalar.data();
            SkinVerticesScalar(job);
            // The tolerance grows with the value: 1e-4 near 0 and 1e-3 at 9. The loop also covers
            // the three floats at the end.
            for (size_t i = 0; i < kernel.size(); ++i)
                EXPECT_NEAR(kernel[i], scalar[i], 1e-4f * (1.0f + std::fabs(scalar[i]))) << i;
            EXPECT_EQ(kernel[packed.size()], 7.0f) << "written past the last vertex";

            // The same vertices spread over a wider stride with a gap before the normal: the vector pass
            // declines, the scalar loops write the same values at the new offsets.
            const int wide = size + 8 + 8;
            // With all attributes a vertex is 56 bytes: position at 0, gap from 12, normal at 20,
            // tangent at 32 and 8 spare bytes from 48. Counted in floats, the normal starts at 5
            // and the tangent at 8. The gaps are 0 in the source.
            std::vector<float> spread(size_t(vertices) * size_t(wide) / 4, 0.0f);
            for (int v = 0; v < vertices; ++v)
            {
                const float* p = packed.data() + size_t(v) * size_t(size) / 4;
                float* d = spread.data() + size_t(v) * size_t(wide) / 4;
                std::copy(p, p + 3, d);
                if (normals)
                    std::copy(p + 3, p + 6, d + 5);
                if (tangents)
                    std::copy(p + 6, p + 10, d + 8);
            }
            // A copy of the job, so bones, influences and flags are the same and only the layout
            // and the buffers differ.
            SkinJob wider = job;
            wider.source = spread.data();
            wider.inputStride = wider.outputStride = wide;
            wider.normalOffset = 20;
            wider.tangentOffset = 32;
            std::vector<float> out(spread.size(), 7.0f);
            wider.destination = out.data();
            EXPECT_FALSE(SkinVertices(wider));
            // Checked before the scalar loops run, while an untouched destination still reads 7.
            EXPECT_EQ(out[0], 7.0f);
            SkinVerticesScalar(wider);
            for (int v = 0; v < vertices; ++v)
            {
                // Compared with the packed scalar result and not the kernel's, so both values come
                // from the same loops and the check can be tight.
                const float* e = scalar.data() + size_t(v) * size_t(size) / 4;
                const float* d = out.data() + size_t(v) * size_t(wide) / 4;
                for (int i = 0; i < 3; ++i)
                    EXPECT_FLOAT_EQ(d[i], e[i]);
                if (normals)
                {
                    for (int i = 0; i < 3; ++i)
                        EXPECT_FLOAT_EQ(d[5 + i], e[3 + i]);
                }
                if (tangents)
                {
                    for (int i = 0; i < 4; ++i)
                        EXPECT_FLOAT_EQ(d[8 + i], e[6 + i]);
                }
                // Float 3 lies in the gap. It was 0 in the source and 7 in the destination, so a 7
                // shows that it was neither copied nor cleared.
                EXPECT_EQ(d[3], 7.0f) << "a gap byte was written";
            }
        }
    }
}
