/*
 * Skins one mesh on the CPU by blending, for each vertex, the pose matrices of its bones and
 * running position, normal and tangent through the result. DeformSkinnedMesh rejects unusable
 * descriptions, then offers the work to a vector kernel through SkinWithKernel and falls back to a
 * scalar loop when the layout, alignment or bone indices do not suit one. The poses can be the
 * description's own block: AllocateSkinPoses comes first, the caller fills the matrices, the
 * deformation reads them, and ReleaseSkinMeshInfo frees them afterwards.
 */
#include "Runtime/GfxDevice/SkinMeshInfo.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Geometry/Kernels/SkinningKernels.h"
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

        // Adds all 16 elements scaled by the weight. Nothing divides by the sum of the weights
        // later, so they have to add up to 1 for the blended matrix to keep its scale.
        inline void AddWeighted(Matrix4x4f& sum, const Matrix4x4f& pose, float weight)
        {
            for (int i = 0; i < 16; ++i)
                sum.m_Data[i] += pose.m_Data[i] * weight;
        }

        inline const Matrix4x4f& Pose(const SkinMeshInfo& info, int bone)
        {
            // With 20 bones, indices 25 and -1 both read matrix 0. That matrix has to exist, which
            // is why DeformSkinnedMesh turns away a boneCount of 0 before coming here.
            return info.cachedPose[(bone >= 0 && bone < info.boneCount) ? bone : 0];
        }

        // The blended matrix of vertex v.
        void BlendedMatrix(const SkinMeshInfo& info, int v, Matrix4x4f& out)
        {
            if (info.bonesPerVertex == 1)
            {
                // One bone per vertex has no weight record: compactSkin is a plain int array and
                // the matrix is taken whole.
                out = Pose(info, static_cast<const int*>(info.compactSkin)[v]);
                return;
            }
            // The caller reuses one matrix for the whole mesh, so the previous vertex's sum has to
            // be cleared before adding.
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

        template<int Bones>
        bool IndicesInRange(const int (&indices)[Bones], uint32_t boneCount)
        {
            for (int i = 0; i < Bones; ++i)
            {
                // The unsigned cast covers both ends in one comparison: -1 becomes 4294967295,
                // which is never below boneCount.
                if (uint32_t(indices[i]) >= boneCount)
                    return false;
            }
            return true;
        }

        // Every bone index of the description inside its pose.
        bool AllIndicesInRange(const SkinMeshInfo& info)
        {
            const uint32_t boneCount = uint32_t(info.boneCount);
            // Walks the whole skin and stops at the first bad index. One such index sends the
            // entire mesh to the scalar loop, not just its vertex.
            for (int v = 0; v < info.vertexCount; ++v)
            {
                bool inRange;
                if (info.bonesPerVertex == 1)
                    inRange = uint32_t(static_cast<const int*>(info.compactSkin)[v]) < boneCount;
                else if (info.bonesPerVertex == 2)
                    inRange = IndicesInRange(static_cast<const BoneInfluence2*>(info.compactSkin)[v].boneIndex, boneCount);
                else
                    inRange = IndicesInRange(static_cast<const BoneInfluence*>(info.compactSkin)[v].boneIndex, boneCount);
                if (!inRange)
                    return false;
            }
            return true;
        }

        // The vector kernels take the packed layouts only: strides of exactly the channels, poses 16-byte
        // and records 8- (two bones) or 16-byte (four bones) aligned, and no bone index outside the pose
        // (those are read as bone 0, which the loop below does). False when they do not apply.
        bool SkinWithKernel(const SkinMeshInfo& info, bool hasNormal, bool hasTangent)
        {
            const SkinKernel kernel = GetSkinKernel(info.bonesPerVertex, hasNormal, hasTangent);
            const int size = SkinVertexSize(hasNormal, hasTangent);
            // The strides must equal the packed size, since the kernel is handed no stride; extra
            // channels or padding in either stream rule it out.
            if (kernel == nullptr || info.inStride != size || info.outStride != size)
                return false;
            const uintptr_t recordAlignment = info.bonesPerVertex == 4 ? 16 : info.bonesPerVertex == 2 ? 8 : 4;
            // Subtracting 1 from a power of two gives the mask of the low address bits, so 16
            // tests against 15. The index scan stands last because it touches every vertex, while
            // the other tests cost next to nothing.
            if ((reinterpret_cast<uintptr_t>(info.cachedPose) & 15u) != 0 ||
                (reinterpret_cast<uintptr_t>(info.compactSkin) & (recordAlignment - 1)) != 0 ||
                !AllIndicesInRange(info))
                return false;
            const uint8_t* in = static_cast<const uint8_t*>(info.inVertices);
            // The kernel takes an end pointer in place of a count: 100 vertices of 40 bytes end at
            // in + 4000.
            kernel(info.cachedPose->GetPtr(), in, in + size_t(info.vertexCount) * size_t(size), info.compactSkin,
                   info.outVertices);
            return true;
        }
    }

    Matrix4x4f* AllocateSkinPoses(SkinMeshInfo& info, int boneCount)
    {
        // Frees the block of an earlier call first, so calling this again for the same description
        // does not leak it.
        ReleaseSkinMeshInfo(&info);
        if (boneCount <= 0)
            return nullptr;
        // The 16-byte alignment is what SkinWithKernel demands of the pose; a lower one could push
        // the mesh onto the scalar loop.
        info.allocatedBuffer = AllocateMemory(sizeof(Matrix4x4f) * size_t(boneCount), kMemVertexData, 16);
        info.cachedPose = static_cast<Matrix4x4f*>(info.allocatedBuffer);
        info.boneCount = boneCount;
        return static_cast<Matrix4x4f*>(info.allocatedBuffer);
    }

    void ReleaseSkinMeshInfo(SkinMeshInfo* info)
    {
        if (info == nullptr || info->allocatedBuffer == nullptr)
            return;
        // Only a pose that is this very block is forgotten. A cachedPose pointing at matrices held
        // elsewhere stays valid and keeps its boneCount.
        if (info->cachedPose == info->allocatedBuffer)
        {
            info->cachedPose = nullptr;
            info->boneCount = 0;
        }
        FreeMemory(info->allocatedBuffer, kMemVertexData);
        // Clearing the pointer makes a second release do nothing.
        info->allocatedBuffer = nullptr;
    }

    void DeformSkinnedMesh(SkinMeshInfo& info)
    {
        if (info.inVertices == nullptr || info.outVertices == nullptr || info.cachedPose == nullptr ||
            info.compactSkin == nullptr || info.boneCount <= 0)
            return;
        // BlendedMatrix treats any count other than 1 and 2 as four-bone records, so other values
        // must stop here or the skin data would be read with the wrong record size.
        if (info.bonesPerVertex != 1 && info.bonesPerVertex != 2 && info.bonesPerVertex != 4)
            return;
        const bool hasNormal = (info.channelMask & kNormalBit) != 0;
        const bool hasTangent = (info.channelMask & kTangentBit) != 0;
        // A true answer means the kernel has already written every vertex, so the loop below must
        // not run as well.
        if (info.vertexCount <= 0 || SkinWithKernel(info, hasNormal, hasTangent))
            return;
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
            // Counted in floats, not bytes: the tangent starts at float 6 when a normal precedes
            // it and at float 3 when none does.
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
                // The fourth tangent component is not part of the direction, so it passes through
                // untransformed.
                dst[offset + 3] = src[offset + 3];
            }
        }
    }
}
