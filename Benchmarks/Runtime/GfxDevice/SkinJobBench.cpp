// The CPU deformation: the vector skinning pass against the scalar loops, and blend shapes that visit only
// the vertices a frame moves against a pass over every vertex, each baseline measured in the same run.
#include "Runtime/GfxDevice/SkinJob.h"
#include "Runtime/Geometry/Kernels/SkinningKernels.h"
#include "Runtime/Meshes/BlendShapeData.h"
#include "Runtime/Meshes/BlendShapeSkinning.h"
#include "Benchmarks/Common/BenchTiming.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

using namespace Nerra;

namespace
{
    const int kVertices = 10000;
    const int kBones = 32;

    // The alignment rounds the record's size up to a multiple of 16, so every influence in the
    // array starts on a 16-byte boundary.
    struct alignas(16) Record4
    {
        BoneInfluence influence;
    };

    // Ours and the baseline in alternate blocks of 8 calls, timed per vertex.
    template<class Ours, class Baseline>
    void Compare(benchmark::State& state, const char* ratio, Ours ours, Baseline baseline)
    {
        NerraBench::CompareInBlocks(state, 8, kVertices, "vertex", ratio, ours, baseline);
    }

    void BM_SkinVertices4BonesNormalsTangents(benchmark::State& state)
    {
        std::mt19937 random(11);
        // The four weights of a vertex are drawn independently and are not scaled to sum to 1. The
        // positions that come out are therefore not meaningful poses, but both passes do their
        // arithmetic on the same numbers.
        std::uniform_real_distribution<float> values(-1.0f, 1.0f), weights(0.0f, 1.0f);
        // Both ends of this distribution are included, so the upper bound is kBones - 1. With 32
        // bones the indices run from 0 to 31 and stay within the matrix array.
        std::uniform_int_distribution<int> bone(0, kBones - 1);
        // A vertex is ten floats: position, normal and a four-float tangent. That is the 40-byte
        // stride set below, with normals at byte 12 and tangents at byte 24.
        std::vector<float> source(size_t(kVertices) * 10), out(source.size());
        for (float& f : source)
            f = values(random);
        std::vector<Record4> influences(kVertices);
        for (Record4& r : influences)
            r.influence = {{weights(random), weights(random), weights(random), weights(random)},
                           {bone(random), bone(random), bone(random), bone(random)}};
        SkinJob job = MakeEmptySkinJob();
        job.bonesPerVertex = 4;
        job.influences = influences.data();
        job.boneCount = kBones;
        job.source = source.data();
        job.destination = out.data();
        job.inputStride = job.outputStride = 40;
        job.normalOffset = 12;
        job.tangentOffset = 24;
        job.hasNormals = job.hasTangents = 1;
        job.vertexCount = kVertices;
        // The counts are set before this call, and the bone matrices are written only after it,
        // once there is memory to hold them.
        AllocateSkinJobBuffers(job);
        for (int b = 0; b < kBones; ++b)
            for (float& f : job.boneMatrices[b].m_Data)
                f = values(random);
        // A trial run before timing. A false return means the vector pass did not handle this
        // layout, and timing it would measure a refusal. The buffers are released on this way out
        // as well as at the end.
        if (!SkinVertices(job))
        {
            state.SkipWithError("the vector pass declined the packed layout");
            ReleaseSkinJobBuffers(&job);
            return;
        }
        Compare(state, "speedup_vs_scalar_loops",
            [&] {
                // The result is not tested here, because the layout has not changed since the
                // trial run accepted it.
                SkinVertices(job);
                benchmark::DoNotOptimize(out.data());
                benchmark::ClobberMemory();
            },
            [&] {
                SkinVerticesScalar(job);
                benchmark::DoNotOptimize(out.data());
                benchmark::ClobberMemory();
            });
        ReleaseSkinJobBuffers(&job);
    }

    // One channel of one frame at full weight 100; the frame lists the given deltas.
    void OneFrame(BlendShapeData& data, const std::vector<BlendShapeVertex>& deltas)
    {
        for (const BlendShapeVertex& delta : deltas)
            data.vertices.push_back(delta);
        MeshBlendShape frame;
        frame.firstVertex = 0;
        frame.vertexCount = uint32_t(deltas.size());
        frame.hasNormals = frame.hasTangents = true;
        data.shapes.push_back(frame);
        data.fullWeights.push_back(100.0f);
        MeshBlendShapeChannel channel;
        channel.frameIndex = 0;
        channel.frameCount = 1;
        data.channels.push_back(channel);
    }

    // A frame that moves 100 of the vertices, listing only those, against the same frame listing every
    // vertex (zero deltas for the others): the pass over all of them.
    void BM_ApplyBlendShapesSparseFrame(benchmark::State& state)
    {
        const int kMoved = 100;
        std::mt19937 random(12);
        std::uniform_real_distribution<float> values(-1.0f, 1.0f);
        std::vector<float> source(size_t(kVertices) * 10), out(source.size());
        for (float& f : source)
            f = values(random);
        std::vector<BlendShapeVertex> sparse, dense(kVertices);
        for (int v = 0; v < kVertices; ++v)
        {
            // Each dense entry starts as a zero delta carrying its own vertex number. The sparse
            // list copies entries later and relies on that number being set already.
            dense[size_t(v)].index = uint32_t(v);
            dense[size_t(v)].vertex = dense[size_t(v)].normal = dense[size_t(v)].tangent = Vector3f(0, 0, 0);
        }
        for (int i = 0; i < kMoved; ++i)
        {
            // The step is 10000 / 100 = 100, so the moved vertices are 0, 100, 200 and so on up to
            // 9900, spread evenly over the mesh and in ascending order.
            BlendShapeVertex& delta = dense[size_t(i) * (kVertices / kMoved)];
            delta.vertex = Vector3f(values(random), values(random), values(random));
            delta.normal = Vector3f(values(random), values(random), values(random));
            delta.tangent = Vector3f(values(random), values(random), values(random));
            // The copy is taken once all three deltas are filled in. Both lists thus move the same
            // 100 vertices by the same amounts, and the dense one adds 9900 entries that change
            // nothing.
            sparse.push_back(delta);
        }
        BlendShapeData sparseData, denseData;
        OneFrame(sparseData, sparse);
        OneFrame(denseData, dense);
        // Half of the frame's full weight of 100. The jobs keep a pointer to this local, so it
        // must live until the comparison ends.
        float weight = 50.0f;

        SkinJob job = MakeEmptySkinJob();
        job.source = source.data();
        job.inputStride = job.outputStride = 40;
        job.normalOffset = 12;
        job.tangentOffset = 24;
        job.hasNormals = job.hasTangents = 1;
        job.vertexCount = kVertices;
        job.blendShapeCount = 1;
        job.blendShapeWeights = &weight;
        // The copy is made before either job gets its shapes, so the two share source, layout and
        // weight and differ only in the delta list.
        SkinJob full = job;
        job.blendShapes = &sparseData;
        full.blendShapes = &denseData;
        Compare(state, "speedup_vs_pass_over_every_vertex",
            [&] {
                ApplyBlendShapes(job, out.data());
                benchmark::DoNotOptimize(out.data());
                benchmark::ClobberMemory();
            },
            [&] {
                ApplyBlendShapes(full, out.data());
                benchmark::DoNotOptimize(out.data());
                benchmark::ClobberMemory();
            });
    }
}

BENCHMARK(BM_SkinVertices4BonesNormalsTangents);
BENCHMARK(BM_ApplyBlendShapesSparseFrame);
