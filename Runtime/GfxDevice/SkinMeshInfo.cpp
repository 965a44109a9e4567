#include "Runtime/GfxDevice/SkinMeshInfo.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Math/Vector3.h"

#include <cstring>

namespace Nerra
{
    namespace
    {
        enum
        {
            kNormalBit = 1u << 1,
            kTangentBit = 1u << 5,
        };

        inline void AddWeighted(Matrix4x4f& sum, const Matrix4x4f& pose, float weight)
        {
            for (int i = 0; i < 16; ++i)
                sum.m_Data[i] += pose.m_Data[i] * weight;
        }

        inline const Matrix4x4f& Pose(const SkinMeshInfo& info, int bone)
        {
            return info.cachedPose[(bone >= 0 && bone < info.boneCount) ? bone : 0];
        }

        // The blended matrix of vertex v.
        void BlendedMatrix(const SkinMeshInfo& info, int v, Matrix4x4f& out)
        {
            if (info.bonesPerVertex == 1)
            {
                out = Pose(info, static_cast<const int*>(info.compactSkin)[v]);
                return;
            }
            std::memset(out.m_Data, 0, sizeof(out.m_Data));
            if (info.bonesPerVertex == 2)
            {
                const BoneInfluence2& influence = static_cast<const BoneInfluence2*>(info.compactSkin)[v];
                for (int i = 0; i < 2; ++i)
                    AddWeighted(out, Pose(info, influence.boneIndex[i]), influence.weight[i]);
                return;
            }
            const BoneInfluence& influence = static_cast<const BoneInfluence*>(info.compactSkin)[v];
            for (int i = 0; i < 4; ++i)
                AddWeighted(out, Pose(info, influence.boneIndex[i]), influence.weight[i]);
        }
    }

    Matrix4x4f* AllocateSkinPoses(SkinMeshInfo& info, int boneCount)
    {
        ReleaseSkinMeshInfo(&info);
        if (boneCount <= 0)
            return nullptr;
        info.allocatedBuffer = AllocateMemory(sizeof(Matrix4x4f) * size_t(boneCount), kMemVertexData, 16);
        info.cachedPose = static_cast<Matrix4x4f*>(info.allocatedBuffer);
        info.boneCount = boneCount;
        return static_cast<Matrix4x4f*>(info.allocatedBuffer);
    }

    void ReleaseSkinMeshInfo(SkinMeshInfo* info)
    {
        if (info == nullptr || info->allocatedBuffer == nullptr)
            return;
        if (info->cachedPose == info->allocatedBuffer)
        {
            info->cachedPose = nullptr;
            info->boneCount = 0;
        }
        FreeMemory(info->allocatedBuffer, kMemVertexData);
        info->allocatedBuffer = nullptr;
    }

    void DeformSkinnedMesh(SkinMeshInfo& info)
    {
        if (info.inVertices == nullptr || info.outVertices == nullptr || info.cachedPose == nullptr ||
            info.compactSkin == nullptr || info.boneCount <= 0)
            return;
        if (info.bonesPerVertex != 1 && info.bonesPerVertex != 2 && info.bonesPerVertex != 4)
            return;
        const bool hasNormal = (info.channelMask & kNormalBit) != 0;
        const bool hasTangent = (info.channelMask & kTangentBit) != 0;
        const uint8_t* in = static_cast<const uint8_t*>(info.inVertices);
        uint8_t* out = static_cast<uint8_t*>(info.outVertices);
        Matrix4x4f m;
        for (int v = 0; v < info.vertexCount; ++v, in += info.inStride, out += info.outStride)
        {
            BlendedMatrix(info, v, m);
            const float* src = reinterpret_cast<const float*>(in);
            float* dst = reinterpret_cast<float*>(out);
            Vector3f p = m.MultiplyPoint3(Vector3f(src[0], src[1], src[2]));
            dst[0] = p.x;
            dst[1] = p.y;
            dst[2] = p.z;
            int offset = 3;
            if (hasNormal)
            {
                Vector3f n = m.MultiplyVector3(Vector3f(src[offset], src[offset + 1], src[offset + 2]));
                dst[offset] = n.x;
                dst[offset + 1] = n.y;
                dst[offset + 2] = n.z;
                offset += 3;
            }
            if (hasTangent)
            {
                Vector3f t = m.MultiplyVector3(Vector3f(src[offset], src[offset + 1], src[offset + 2]));
                dst[offset] = t.x;
                dst[offset + 1] = t.y;
                dst[offset + 2] = t.z;
                dst[offset + 3] = src[offset + 3];
            }
        }
    }
}
