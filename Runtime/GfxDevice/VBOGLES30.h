#pragma once
// The OpenGL ES 3 vertex buffers: mesh buffers whose streams rotate through up to three pooled GL buffers
// (a buffer the GPU may still read is never rewritten), with CPU copies to rebuild them after a context
// loss and a small cache of vertex array objects; and the device's dynamic buffer, which maps pooled
// buffers for large chunks and draws small ones from client memory. Main thread only.

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/VBOGLES2.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Nerra
{
    class DataBufferGLES30;

    enum
    {
        kVertexArrayCacheSizeGLES30 = 8,
        // Dynamic chunks of at most this many vertex bytes are never mapped.
        kMaxClientMappedBytesGLES30 = 960,
        // Unmapped chunks of at least this many bytes are copied into a buffer; smaller ones stay in client memory.
        kMinBufferedChunkBytesGLES30 = 1024,
        // Immediate batches of at least this many bytes are drawn from a pooled buffer.
        kMinImmediateBufferBytesGLES30 = 2048,
        kImmediateQuadCountGLES30 = 512,
    };

    // Whether GL buffers may be mapped for writing.
    bool IsBufferMappingAllowedGLES30();

    class GLES3VBO : public VBO
    {
    public:
        struct StreamRecord
        {
            int current = 0;
            DataBufferGLES30* buffers[3] = {};
            uint8_t* cpuCopy = nullptr;
            size_t cpuCopyCapacity = 0;
            // Whether the copy holds what the GL buffer does: mapped and transform-feedback writes skip it.
            bool copyHoldsContents = false;
            // Emptied with the context and not written since.
            bool lost = false;
        };

        GLES3VBO() = default;
        ~GLES3VBO() override;
        GLES3VBO(const GLES3VBO&) = delete;
        GLES3VBO& operator=(const GLES3VBO&) = delete;

        void UpdateVertexData(const VertexBufferData& data) override;
        void UpdateIndexData(const IndexBufferData& data) override;
        // firstIndex is a byte offset into the 16-bit index data; firstVertex is not used.
        void DrawVBO(const ChannelBindings& channels, int firstIndex, int indexCount, int topology, int firstVertex,
                     int vertexCount) override;
        void DrawCustomIndexed(const ChannelBindings& channels, const uint16_t* indices, int indexCount, int topology,
                               int vertexRangeBegin, int vertexRangeEnd, int vertexCount) override;
        void Recreate() override;
        bool MapVertexStream(VertexStreamData& out, unsigned stream) override;
        void UnmapVertexStream(unsigned stream) override;
        bool IsVertexBufferLost() const override;
        bool HasNoVertexBuffer() const override { return false; }
        bool HasNoIndexBuffer() const override { return true; }
        size_t GetRuntimeMemorySize() const override;
        void MarkBuffersLost() override {}
        void ReleaseBuffers();

        // The GL name of stream 0's buffer that transform feedback writes this frame.
        GLuint GetTransformFeedbackTarget();

        const StreamRecord& GetStreamRecord(unsigned stream) const { return m_StreamRecords[stream]; }
        int GetVertexCount() const { return m_VertexCount; }
        const DataBufferGLES30* GetIndexBuffer() const { return m_IndexBuffer; }
        int GetVertexArrayCount() const;

    private:
        struct VertexArrayEntry
        {
            uint32_t key = 0;
            ChannelBindings bindings;
            GLuint vertexArray = 0;
        };

        DataBufferGLES30* AcquireStreamBuffer(unsigned stream) const;
        // Keeping the copies' blocks for new data of the same size or less.
        void ReleaseStreamBuffers(bool keepCopies = false);
        // New data of the same layout into each stream's buffer that no draw may still read (one of its three,
        // made when missing), so the vertex arrays made for them stay; false when a stream's buffers are all in
        // use or too small, or the layout changed.
        bool UpdateVertexDataInPlace(const VertexBufferData& data);
        void ClearVertexArrays();
        void BuildAttributeSetup(const ChannelBindings& channels, VertexAttributeSetupGLES& setup) const;
        GLuint GetVertexArray(const ChannelBindings& channels);
        void DrawIndexed(DataBufferGLES30* indexBuffer, const ChannelBindings& channels, int topology, int indexCount,
                         size_t indexOffset, int vertexCount);
        void DrawTemporaryIndices(const ChannelBindings& channels, const uint16_t* indices, int indexCount,
                                  int topology, int vertexCount);

        StreamRecord m_StreamRecords[kMaxVertexStreams];
        DataBufferGLES30* m_IndexBuffer = nullptr;
        int m_VertexCount = 0;
        ChannelInfo m_Channels[kVertexChannelCount];
        std::vector<uint16_t> m_Indices;
        VertexArrayEntry m_VertexArrays[kVertexArrayCacheSizeGLES30];
        int m_NextVertexArray = 0;
    };

    class DynamicGLES3VBO : public DynamicVBO
    {
    public:
        DynamicGLES3VBO() = default;
        ~DynamicGLES3VBO() override;
        DynamicGLES3VBO(const DynamicGLES3VBO&) = delete;
        DynamicGLES3VBO& operator=(const DynamicGLES3VBO&) = delete;

        bool GetChunk(uint32_t channelMask, int maxVertices, int maxIndices, int primitiveKind, void** outVertices,
                      void** outIndices) override;
        void ReleaseChunk(int actualVertices, int actualIndices) override;
        void DrawChunk(const ChannelBindings& channels) override;
        void Recreate() override;

        // Gives the chunk's buffers back and empties the CPU arrays (their memory stays).
        void ReleaseChunkBuffers();

        const DataBufferGLES30* GetVertexBuffer() const { return m_VertexBuffer; }
        const DataBufferGLES30* GetIndexBuffer() const { return m_IndexBuffer; }
        size_t GetVertexArrayCapacity() const { return m_Vertices.capacity(); }

    private:
        std::vector<uint8_t> m_Vertices;
        std::vector<uint16_t> m_Indices;
        DataBufferGLES30* m_VertexBuffer = nullptr;
        DataBufferGLES30* m_IndexBuffer = nullptr;
        DataBufferGLES30* m_QuadIndexBuffer = nullptr;
        bool m_VertexMapped = false;
        bool m_IndexMapped = false;
    };
}
