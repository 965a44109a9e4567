#pragma once
// What a skinned mesh tells the device about the vertices it skins on the GPU: the vertex count, the
// channels and stride of a destination vertex, the buffer that receives the skinned vertices and the
// bones per vertex. Each device kind that skins on the GPU derives its own record. Main thread only.

#include <cstdint>

class Matrix4x4f;

namespace Nerra
{
    class VBO;
    struct BoneInfluence;

    class GPUSkinningInfo
    {
    public:
        GPUSkinningInfo() = default;
        virtual ~GPUSkinningInfo() = default;
        GPUSkinningInfo(const GPUSkinningInfo&) = delete;
        GPUSkinningInfo& operator=(const GPUSkinningInfo&) = delete;

        virtual int GetVertexCount() const { return m_VertexCount; }
        virtual uint32_t GetChannelMap() const { return m_ChannelMap; }
        virtual int GetStride() const { return m_Stride; }
        virtual VBO* GetDestVBO() const { return m_DestVBO; }
        virtual int GetBonesPerVertex() const { return m_BonesPerVertex; }

        virtual void SetVertexCount(int count) { m_VertexCount = count; }
        virtual void SetChannelMap(uint32_t channels) { m_ChannelMap = channels; }
        virtual void SetStride(int stride) { m_Stride = stride; }
        virtual void SetDestVBO(VBO* vbo) { m_DestVBO = vbo; }
        virtual void SetBonesPerVertex(int bones) { m_BonesPerVertex = bones; }

        // The source vertices (GetStride bytes each) and their bone influences: BoneInfluence records
        // with 4 bones per vertex, BoneInfluence2 with 2, int bone indices with 1. Without dirty, a source
        // already on the GPU is kept.
        virtual void UpdateSkinSourceData(const void* vertices, const BoneInfluence* influences, bool dirty) = 0;
        // The frame's bone matrices, boneCount of them.
        virtual void UpdateSkinBonePoses(int boneCount, const Matrix4x4f* poses) = 0;
        // Records the skinning of this mesh; with last set, the recorded batch runs. Answers the number
        // of meshes still recorded.
        virtual int SkinOnGPU(bool last) = 0;

    protected:
        int m_VertexCount = 0;
        uint32_t m_ChannelMap = 0;   // bit 0 position, bit 1 normal, bit 5 tangent
        int m_Stride = 0;
        VBO* m_DestVBO = nullptr;
        int m_BonesPerVertex = 4;
    };
}
