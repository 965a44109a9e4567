#include "Runtime/GfxDevice/SkinJob.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Geometry/Kernels/SkinningKernels.h"
#include "Runtime/Math/Vector3.h"

#include <algorithm>
#include <cstring>

namespace Nerra
{
    namespace
    {
        inline void AddWeighted(Matrix4x4f& sum, const Matrix4x4f& pose, float weight)
        {
            for (int i = 0; i < 16; ++i)
                sum.m_Data[i] += pose.m_Data[i] * weight;
        }

        inline const Matrix4x4f& Pose(const SkinJob& job, int bone)
        {
            return job.boneMatrices[(bone >= 0 && bone < job.boneCount) ? bone : 0];
        }

        // The blended matrix of vertex v.
        void BlendedMatrix(const SkinJob& job, int v, Matrix4x4f& out)
        {
            if (job.bonesPerVertex == 1)
            {
                out = Pose(job, static_cast<const int*>(job.influences)[v]);
                return;
            }
            std::memset(out.m_Data, 0, sizeof(out.m_Data));
            if (job.bonesPerVertex == 2)
            {
                const BoneInfluence2& influence = static_cast<const BoneInfluence2*>(job.influences)[v];
                for (int i = 0; i < 2; ++i)
                    AddWeighted(out, Pose(job, influence.boneIndex[i]), influence.weight[i]);
                return;
            }
            const BoneInfluence& influence = static_cast<const BoneInfluence*>(job.influences)[v];
            for (int i = 0; i < 4; ++i)
                AddWeighted(out, Pose(job, influence.boneIndex[i]), influence.weight[i]);
        }

        template<int Bones>
        bool IndicesInRange(const int (&indices)[Bones], uint32_t boneCount)
        {
            for (int i = 0; i < Bones; ++i)
            {
                if (uint32_t(indices[i]) >= boneCount)
                    return false;
            }
            return true;
        }

        // Every bone index of the description inside its pose.
        bool AllIndicesInRange(const SkinJob& job)
        {
            const uint32_t boneCount = uint32_t(job.boneCount);
            for (int v = 0; v < job.vertexCount; ++v)
            {
                bool inRange;
                if (job.bonesPerVertex == 1)
                    inRange = uint32_t(static_cast<const int*>(job.influences)[v]) < boneCount;
                else if (job.bonesPerVertex == 2)
                    inRange = IndicesInRange(static_cast<const BoneInfluence2*>(job.influences)[v].boneIndex, boneCount);
                else
                    inRange = IndicesInRange(static_cast<const BoneInfluence*>(job.influences)[v].boneIndex, boneCount);
                if (!inRange)
                    return false;
            }
            return true;
        }

        // The vector kernels take the packed layouts only: strides of exactly the channels, poses 16-byte
        // and records 8- (two bones) or 16-byte (four bones) aligned, and no bone index outside the pose
        // (those are read as bone 0, which the loop below does). False when they do not apply.
        bool SkinWithKernel(const SkinJob& job, bool hasNormal, bool hasTangent)
        {
            // The packed layouts put the normal right after the position and the tangent after both.
            if ((hasNormal && job.normalOffset != 12) || (hasTangent && job.tangentOffset != (hasNormal ? 24 : 12)))
                return false;
            const SkinKernel kernel = GetSkinKernel(job.bonesPerVertex, hasNormal, hasTangent);
            const int size = SkinVertexSize(hasNormal, hasTangent);
            if (kernel == nullptr || job.inputStride != size || job.outputStride != size)
                return false;
            const uintptr_t recordAlignment = job.bonesPerVertex == 4 ? 16 : job.bonesPerVertex == 2 ? 8 : 4;
            if ((reinterpret_cast<uintptr_t>(job.boneMatrices) & 15u) != 0 ||
                (reinterpret_cast<uintptr_t>(job.influences) & (recordAlignment - 1)) != 0 ||
                !AllIndicesInRange(job))
                return false;
            const uint8_t* in = static_cast<const uint8_t*>(job.source);
            kernel(job.boneMatrices->GetPtr(), in, in + size_t(job.vertexCount) * size_t(size), job.influences,
                   job.destination);
            return true;
        }
    }

    SkinJob MakeEmptySkinJob()
    {
        SkinJob job;
        std::memset(&job, 0, sizeof(job));
        return job;
    }

    void AllocateSkinJobBuffers(SkinJob& job)
    {
        ReleaseSkinJobBuffers(&job);
        const size_t bones = job.boneCount > 0 ? size_t(job.boneCount) : 0;
        const size_t weights = job.blendShapeCount > 0 ? size_t(job.blendShapeCount) : 0;
        const size_t bytes = sizeof(Matrix4x4f) * bones + sizeof(float) * weights;
        if (bytes == 0)
            return;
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
        job->buffers = nullptr;
        job->boneMatrices = nullptr;
        job->blendShapeWeights = nullptr;
    }

    void ExecuteSkinJob(SkinJob& job)
    {
        if (job.source == nullptr || job.destination == nullptr || job.vertexCount <= 0)
            return;
        if (job.boneCount <= 0 || job.boneMatrices == nullptr || job.influences == nullptr)
        {
            // No bone pass: the source stream as it is.
            if (job.inputStride == job.outputStride)
                std::memmove(job.destination, job.source, size_t(job.vertexCount) * size_t(job.inputStride));
            else
            {
                const size_t bytes = size_t(std::min(job.inputStride, job.outputStride));
                for (int v = 0; v < job.vertexCount; ++v)
                    std::memmove(static_cast<uint8_t*>(job.destination) + size_t(v) * size_t(job.outputStride),
                                 static_cast<const uint8_t*>(job.source) + size_t(v) * size_t(job.inputStride), bytes);
            }
            return;
        }
        if (job.bonesPerVertex != 1 && job.bonesPerVertex != 2 && job.bonesPerVertex != 4)
            return;
        const bool hasNormal = job.hasNormals != 0;
        const bool hasTangent = job.hasTangents != 0;
        if (SkinWithKernel(job, hasNormal, hasTangent))
            return;
        const uint8_t* in = static_cast<const uint8_t*>(job.source);
        uint8_t* out = static_cast<uint8_t*>(job.destination);
        Matrix4x4f m;
        for (int v = 0; v < job.vertexCount; ++v, in += job.inputStride, out += job.outputStride)
        {
            BlendedMatrix(job, v, m);
            const float* src = reinterpret_cast<const float*>(in);
            float* dst = reinterpret_cast<float*>(out);
            Vector3f p = m.MultiplyPoint3(Vector3f(src[0], src[1], src[2]));
            dst[0] = p.x;
            dst[1] = p.y;
            dst[2] = p.z;
            if (hasNormal)
            {
                const float* n = reinterpret_cast<const float*>(in + job.normalOffset);
                const Vector3f skinned = m.MultiplyVector3(Vector3f(n[0], n[1], n[2]));
                float* d = reinterpret_cast<float*>(out + job.normalOffset);
                d[0] = skinned.x;
                d[1] = skinned.y;
                d[2] = skinned.z;
            }
            if (hasTangent)
            {
                const float* t = reinterpret_cast<const float*>(in + job.tangentOffset);
                const Vector3f skinned = m.MultiplyVector3(Vector3f(t[0], t[1], t[2]));
                float* d = reinterpret_cast<float*>(out + job.tangentOffset);
                d[0] = skinned.x;
                d[1] = skinned.y;
                d[2] = skinned.z;
                d[3] = t[3];
            }
        }
    }
}
