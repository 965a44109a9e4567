/*
 * Deforms mesh vertices on the CPU, by blend shapes, by bones or by both. ExecuteSkinJob is the
 * entry: it copies the vertices if there is nothing to apply, otherwise it runs the installed
 * blend shape function into a temporary buffer and lets the bone pass read from there. The bone
 * pass first tries SkinVertices, whose kernels demand a fixed layout, alignment and valid bone
 * indices, and falls back to the scalar loops when it refuses. A job's matrices and blend weights
 * share one memory block, made and released by the two buffer functions.
 */
#include "Runtime/GfxDevice/SkinJob.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Geometry/Kernels/SkinningKernels.h"

#include <algorithm>
#include <cstring>

namespace Nerra
{
    namespace
    {
        // Null until SetBlendShapeSkinning is called; until then, jobs are executed as if they had
        // no blend shapes.
        void (*g_ApplyBlendShapes)(const SkinJob&, void*) = nullptr;

        inline const float* Pose(const SkinJob& job, uint32_t bone)
        {
            // An index outside the matrices falls back to bone 0. Negative indices arrive cast to
            // unsigned, so -1 becomes 4294967295 and fails the same test. At least one matrix must
            // exist.
            return job.boneMatrices[bone < uint32_t(job.boneCount) ? bone : 0].m_Data;
        }

        // The twelve elements of the upper three rows (columns 0 to 3, rows 0 to 2) of vertex v's blended
        // matrix, weights as stored.
        template<int Bones>
        inline void BlendedMatrix(const SkinJob& job, int v, float (&m)[12])
        {
            const float* pose;
            if (Bones == 1)
            {
                // With one bone per vertex the influences are a bare array of indices without
                // weights, so the matrix is copied unscaled.
                pose = Pose(job, static_cast<const uint32_t*>(job.influences)[v]);
                // The pose is stored by columns of four and the result by columns of three,
                // dropping the bottom row. The translation moves from pose[12] to pose[14] into
                // m[9] to m[11].
                for (int c = 0; c < 4; ++c)
                    for (int r = 0; r < 3; ++r)
                        m[c * 3 + r] = pose[c * 4 + r];
                return;
            }
            const float* weights;
            const int* indices;
            if (Bones == 2)
            {
                const BoneInfluence2& influence = static_cast<const BoneInfluence2*>(job.influences)[v];
                weights = influence.weight;
                indices = influence.boneIndex;
            }
            else
            {
                const BoneInfluence& influence = static_cast<const BoneInfluence*>(job.influences)[v];
                weights = influence.weight;
                indices = influence.boneIndex;
            }
            // The first bone assigns and the others add, so m needs no clearing. Weights aren't
            // normalised: 0.5 and 0.25 would give a matrix at three quarters of its strength.
            pose = Pose(job, uint32_t(indices[0]));
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 3; ++r)
                    m[c * 3 + r] = pose[c * 4 + r] * weights[0];
            for (int b = 1; b < Bones; ++b)
            {
                pose = Pose(job, uint32_t(indices[b]));
                const float w = weights[b];
                for (int c = 0; c < 4; ++c)
                    for (int r = 0; r < 3; ++r)
                        m[c * 3 + r] += pose[c * 4 + r] * w;
            }
        }

        inline void Rotate(const float (&m)[12], const float* in, float* out)
        {
            // The input is read in full before the first write, so in and out may be the same
            // vector. The translation is left out, as directions don't move, and the result isn't
            // brought back to unit length.
            const float x = in[0], y = in[1], z = in[2];
            out[0] = m[0] * x + m[3] * y + m[6] * z;
            out[1] = m[1] * x + m[4] * y + m[7] * z;
            out[2] = m[2] * x + m[5] * y + m[8] * z;
        }

        // One of the nine scalar loops: Channels 0 positions, 1 with normals, 2 with normals and tangents.
        template<int Bones, int Channels>
        void SkinScalarLoop(const SkinJob& job)
        {
            const uint8_t* in = static_cast<const uint8_t*>(job.source);
            uint8_t* out = static_cast<uint8_t*>(job.destination);
            float m[12];
            // Strides and offsets come from the job, so this loop also takes layouts that the
            // kernels refuse. The output uses the same normal and tangent offsets as the input.
            for (int v = 0; v < job.vertexCount; ++v, in += job.inputStride, out += job.outputStride)
            {
                BlendedMatrix<Bones>(job, v, m);
                const float* p = reinterpret_cast<const float*>(in);
                float* d = reinterpret_cast<float*>(out);
                const float x = p[0], y = p[1], z = p[2];
                d[0] = m[0] * x + m[3] * y + m[6] * z + m[9];
                d[1] = m[1] * x + m[4] * y + m[7] * z + m[10];
                d[2] = m[2] * x + m[5] * y + m[8] * z + m[11];
                if (Channels >= 1)
                    Rotate(m, reinterpret_cast<const float*>(in + job.normalOffset),
                           reinterpret_cast<float*>(out + job.normalOffset));
                if (Channels >= 2)
                {
                    const float* t = reinterpret_cast<const float*>(in + job.tangentOffset);
                    float* dt = reinterpret_cast<float*>(out + job.tangentOffset);
                    // The fourth tangent component isn't part of the direction, so it is carried
                    // over without being rotated.
                    const float w = t[3];
                    Rotate(m, t, dt);
                    dt[3] = w;
                }
            }
        }

        // Turns the run-time channel count into a template argument, so that the tests on Channels
        // are settled at compile time and not per vertex.
        template<int Bones>
        void SkinScalar(const SkinJob& job, int channels)
        {
            if (channels == 0)
                SkinScalarLoop<Bones, 0>(job);
            else if (channels == 1)
                SkinScalarLoop<Bones, 1>(job);
            else
                SkinScalarLoop<Bones, 2>(job);
        }

        template<int Bones>
        bool IndicesInRange(const int (&indices)[Bones], uint32_t boneCount)
        {
            for (int i = 0; i < Bones; ++i)
            {
                // The unsigned comparison catches negative indices too. Indices with a weight of
                // zero are checked as well.
                if (uint32_t(indices[i]) >= boneCount)
                    return false;
            }
            return true;
        }

        // Every bone index of the job inside its matrices (the kernels do not check them).
        bool AllIndicesInRange(const SkinJob& job)
        {
            const uint32_t boneCount = uint32_t(job.boneCount);
            for (int v = 0; v < job.vertexCount; ++v)
            {
                bool inRange;
                if (job.bonesPerVertex == 1)
                    inRange = static_cast<const uint32_t*>(job.influences)[v] < boneCount;
                else if (job.bonesPerVertex == 2)
                    inRange = IndicesInRange(static_cast<const BoneInfluence2*>(job.influences)[v].boneIndex, boneCount);
                else
                    inRange = IndicesInRange(static_cast<const BoneInfluence*>(job.influences)[v].boneIndex, boneCount);
                if (!inRange)
                    return false;
            }
            return true;
        }

        // bytes from begin to begin + count x stride, rows of stride bytes to rows of outStride bytes.
        void CopyVertices(const void* source, int inStride, void* destination, int outStride, int count)
        {
            // Equal strides let the whole block move at once. As memmove is used, source and
            // destination may overlap here.
            if (inStride == outStride)
            {
                std::memmove(destination, source, size_t(count) * size_t(inStride));
                return;
            }
            // Only the bytes that fit both layouts are copied. From stride 40 to stride 24 each
            // vertex loses its last 16 bytes; the other way round, the last 16 bytes of each
            // output vertex keep their old content.
            const size_t bytes = size_t(std::min(inStride, outStride));
            for (int v = 0; v < count; ++v)
                std::memmove(static_cast<uint8_t*>(destination) + size_t(v) * size_t(outStride),
                             static_cast<const uint8_t*>(source) + size_t(v) * size_t(inStride), bytes);
        }

        void Prefetch(const void* begin, size_t bytes)
        {
            const char* p = static_cast<const char*>(begin);
            for (size_t i = 0; i < bytes; i += 32)
                __builtin_prefetch(p + i);
        }
    }

    SkinJob MakeEmptySkinJob()
    {
        SkinJob job;
        // Zeroed pointers and counts make the job valid for AllocateSkinJobBuffers, which releases
        // any buffers it finds and would take garbage for a block to free.
        std::memset(&job, 0, sizeof(job));
        return job;
    }

    // The bone and blend shape counts must be set beforehand. Matrices come first and weights
    // follow: 2 bones and 3 weights take 2 x 64 + 3 x 4 = 140 bytes, with the weights at byte 128.
    // Negative counts are treated as 0, and if both are 0 no block is made.
    void AllocateSkinJobBuffers(SkinJob& job)
    {
        ReleaseSkinJobBuffers(&job);
        const size_t bones = job.boneCount > 0 ? size_t(job.boneCount) : 0;
        const size_t weights = job.blendShapeCount > 0 ? size_t(job.blendShapeCount) : 0;
        const size_t bytes = sizeof(Matrix4x4f) * bones + sizeof(float) * weights;
        if (bytes == 0)
            return;
        // The 64-byte alignment puts the matrices at the start of the block, which meets the
        // 16-byte check in SkinVertices.
        job.buffers = AllocateMemory(bytes, kMemSkinning, 64);
        uint8_t* block = static_cast<uint8_t*>(job.buffers);
        job.boneMatrices = bones != 0 ? reinterpret_cast<Matrix4x4f*>(block) : nullptr;
        job.blendShapeWeights = weights != 0 ? reinterpret_cast<float*>(block + sizeof(Matrix4x4f) * bones) : nullptr;
    }

    void ReleaseSkinJobBuffers(SkinJob* job)
    {
        if (job == nullptr || job->buffers == nullptr)
            return;
        FreeMemory(job->buffers, kMemSkinning);
        // The two array pointers lead into the freed block, so they are cleared with it. A second
        // release then does nothing.
        job->buffers = nullptr;
        job->boneMatrices = nullptr;
        job->blendShapeWeights = nullptr;
    }

    // True means that no fallback is needed, either because the kernel ran or because there was
    // nothing to do. False means that the job doesn't meet the kernels' conditions, nothing was
    // written, and the caller should use SkinVerticesScalar.
    bool SkinVertices(const SkinJob& job)
    {
        const bool normals = job.hasNormals != 0;
        const bool tangents = job.hasTangents != 0;
        if (tangents && !normals)
            return false;
        if ((job.bonesPerVertex != 1 && job.bonesPerVertex != 2 && job.bonesPerVertex != 4) || job.vertexCount <= 0)
            return true;
        // The kernels expect tightly packed vertices: the position at byte 0, the normal at 12 and
        // the tangent at 24, with no extra data between vertices.
        const int size = SkinVertexSize(normals, tangents);
        if (job.inputStride != size || job.outputStride != size || (normals && job.normalOffset != 12) ||
            (tangents && job.tangentOffset != 24))
            return false;
        // Required alignment of the influence records. For an address ending in 8, the mask 15
        // leaves 8 and a four-bone job is refused, while the mask 7 leaves 0 and a two-bone job
        // passes.
        const uintptr_t recordAlignment = job.bonesPerVertex == 4 ? 16 : job.bonesPerVertex == 2 ? 8 : 4;
        // The index check stands last because it walks all vertices; the cheap tests can spare
        // that walk. It has to pass before the kernel runs.
        if ((reinterpret_cast<uintptr_t>(job.boneMatrices) & 15u) != 0 ||
            (reinterpret_cast<uintptr_t>(job.influences) & (recordAlignment - 1)) != 0 || !AllIndicesInRange(job))
            return false;
        Prefetch(job.boneMatrices, std::min(size_t(64) * size_t(job.boneCount), size_t(4096)));
        const uint8_t* in = static_cast<const uint8_t*>(job.source);
        // Skips the first vertex, which is about to be read anyway. The vertex count is at least 1
        // here, so the subtraction can't go below 0.
        Prefetch(in + size, std::min(size_t(job.vertexCount - 1) * size_t(size), size_t(512)));
        const SkinKernel kernel = GetSkinKernel(job.bonesPerVertex, normals, tangents);
        // The third argument is the end of the source, one past the last vertex, and not a count.
        kernel(job.boneMatrices->GetPtr(), in, in + size_t(job.vertexCount) * size_t(size), job.influences,
               job.destination);
        return true;
    }

    void SkinVerticesScalar(const SkinJob& job)
    {
        // Tangents without normals count as positions only, so the tangents of such a job are not
        // written.
        const int channels = !job.hasNormals ? 0 : !job.hasTangents ? 1 : 2;
        if (job.bonesPerVertex == 1)
            SkinScalar<1>(job, channels);
        else if (job.bonesPerVertex == 2)
            SkinScalar<2>(job, channels);
        else if (job.bonesPerVertex == 4)
            SkinScalar<4>(job, channels);
    }

    void SetBlendShapeSkinning(void (*apply)(const SkinJob& job, void* output))
    {
        g_ApplyBlendShapes = apply;
    }

    void ExecuteSkinJob(SkinJob& job)
    {
        if (job.source == nullptr || job.destination == nullptr || job.vertexCount <= 0 || job.inputStride <= 0)
            return;
        const bool bones = job.boneCount > 0 && job.boneMatrices != nullptr && job.influences != nullptr;
        const bool blend = job.blendShapeCount > 0 && job.blendShapes != nullptr && job.blendShapeWeights != nullptr &&
                           g_ApplyBlendShapes != nullptr;
        if (!bones && !blend)
        {
            CopyVertices(job.source, job.inputStride, job.destination, job.outputStride, job.vertexCount);
            return;
        }
        // The bone pass reads a copy of the job so the caller's source stays the mesh's.
        SkinJob pass = job;
        // Stays null unless blend shapes run, which is how the end of the function knows whether
        // there is a buffer to free.
        void* blended = nullptr;
        if (blend)
        {
            // Laid out with the input stride, so the job's stride and offsets hold for it
            // unchanged when the bone pass reads it in place of the source.
            blended = AllocateMemory(size_t(job.inputStride) * size_t(job.vertexCount), kMemTempAlloc, 16);
            g_ApplyBlendShapes(job, blended);
            if (!bones)
            {
                CopyVertices(blended, job.inputStride, job.destination, job.outputStride, job.vertexCount);
                FreeMemory(blended, kMemTempAlloc);
                return;
            }
            pass.source = blended;
        }
        // The fallback reads the same pass, so blend shapes are kept whichever path does the
        // skinning.
        if (!SkinVertices(pass))
            SkinVerticesScalar(pass);
        if (blended != nullptr)
            FreeMemory(blended, kMemTempAlloc);
    }
}
