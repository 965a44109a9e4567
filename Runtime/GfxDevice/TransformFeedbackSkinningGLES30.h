#pragma once
// GPU skinning on OpenGL ES 3 through transform feedback: each skinned mesh keeps its source vertices
// with their bone influences in a GL buffer of its own, and a generated vertex program blends them by the
// frame's bone matrices straight into the destination buffer's first stream with rasterisation off. The
// meshes of a frame are recorded and skinned back to back, sorted by program, when the last one asks.
// Main thread only.

#include "Runtime/GfxDevice/GPUSkinningInfo.h"
#include "Runtime/GfxDevice/GLESFunctions.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Nerra
{
    class TFMethod;
    struct TFSkinningProgram;

    class TransformFeedbackSkinningInfo : public GPUSkinningInfo
    {
    public:
        TransformFeedbackSkinningInfo() = default;
        // Leaves the pending batch first, then deletes its GL objects.
        ~TransformFeedbackSkinningInfo() override;

        // A layout change drops the vertex array; the next bone update sets it up again.
        void SetChannelMap(uint32_t channels) override;
        void SetStride(int stride) override;
        void SetBonesPerVertex(int bones) override;

        void UpdateSkinSourceData(const void* vertices, const BoneInfluence* influences, bool dirty) override;
        void UpdateSkinBonePoses(int boneCount, const Matrix4x4f* poses) override;
        int SkinOnGPU(bool last) override;

        // Whether the destination's first stream holds exactly the skinned channels, as transform feedback
        // writes them; other destinations are skinned on the CPU from copies of the source and the poses.
        bool IsDestinationPacked() const;

        // Skins every recorded mesh, in (program, transform feedback object) order, and empties the batch.
        static void FlushTFSkinning();
        static int GetPendingTFSkinningCount();

        // 32-bit words of one source record: the destination vertex's whole words, then the skin data
        // (8, 4 or 1 words for 4, 2 or 1 bones per vertex).
        static int GetSourceStrideWords(int stride, int bonesPerVertex);

        GLuint GetSourceBuffer() const { return m_SourceBuffer; }
        size_t GetSourceBufferSize() const { return m_SourceBufferSize; }
        const TFMethod* GetMethod() const { return m_Method; }
        int GetPaddedBoneCount() const { return m_PaddedBoneCount; }
        GLuint GetVertexArray() const { return m_VertexArray; }
        GLuint GetTransformFeedback() const { return m_TransformFeedback; }
        const TFSkinningProgram* GetProgram() const { return m_Program; }

    private:
        void SetupTFSkinningProgram();
        void BuildVertexArray();
        void DropVertexArray();
        uint32_t* GetScratch(size_t words);
        void SkinOnCPU();

        GLuint m_SourceBuffer = 0;
        size_t m_SourceBufferSize = 0;
        bool m_SourceFilled = false;   // the source buffer holds uploaded records
        uint32_t* m_Scratch = nullptr;
        size_t m_ScratchWords = 0;
        TFMethod* m_Method = nullptr;
        int m_PaddedBoneCount = 0;
        GLuint m_VertexArray = 0;
        GLuint m_TransformFeedback = 0;
        const TFSkinningProgram* m_Program = nullptr;
        bool m_Pending = false;
        // The CPU path of a destination that is not packed: what it skins from, and whether it was logged.
        std::vector<uint8_t> m_CPUVertices;
        std::vector<uint8_t> m_CPUInfluences;
        std::vector<Matrix4x4f> m_CPUPoses;
        bool m_CPUReported = false;
    };
}
