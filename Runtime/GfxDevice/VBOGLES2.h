#pragma once
// The OpenGL ES 2 vertex buffers: mesh buffers (GL buffers, or client memory for small dynamic data,
// triple-buffered when a stream is rewritten often), the device's dynamic buffer (client memory only, with
// a shared index buffer for quads) and the attribute set-up both draw through. Main thread only.

#include "Runtime/GfxDevice/GLESFunctions.h"
#include "Runtime/GfxDevice/VBO.h"

#include <cstddef>
#include <cstdint>

namespace Nerra
{
    class ChannelBindings;

    enum
    {
        kMaxVertexAttributesGLES2 = 11,
        // Dynamic data (vertices or indices) of at most this many bytes is drawn from client memory.
        kMaxClientDynamicBytesGLES2 = 1024,
        kQuadIndexBufferQuadsGLES2 = 16380,
    };

    // Where each vertex channel comes from for one draw: a pointer into client memory, or a byte offset
    // into the bound GL_ARRAY_BUFFER.
    struct VertexAttributeSourcesGLES2
    {
        const void* pointers[kVertexChannelCount] = {};
        int strides[kVertexChannelCount] = {};
        int components[kVertexChannelCount] = {};
        GLenum types[kVertexChannelCount] = {};
    };

    // The GL mode drawing a primitive topology (quads as their triangle indices); GL_TRIANGLES past the range.
    GLenum GetTopologyModeGLES2(int topology);
    // The device state's topology key of a dynamic chunk's primitive kind (0..6).
    extern const int kChunkTopologyKeysGLES2[7];

    // glDrawElements of 16-bit indices, timed and counted in the frame statistics.
    void TimedDrawElements(GLenum mode, int count, const void* indices, int statsCount, int statsTopology,
                           int vertexCount);

    // Fills quadCount quads' worth of triangle indices (6 per quad: v+1, v+2, v, v+2, v+3, v with v = 4 * quad).
    void FillQuadIndicesGLES2(uint16_t* out, int quadCount);

    // The bit of a program's input mask that feeds a fixed attribute location (location 0: 0x2, 1: 0x4,
    // 2: 0x8, 3..10: 0x20..0x1000), 0 past the locations.
    uint32_t GetShaderChannelBitForLocationGLES2(int location);
    // The input bits a draw loses when the mesh lacks these vertex channels.
    uint32_t GetShaderChannelBitsOfMissingChannelsGLES2(uint32_t missingChannels);

    // Points the attribute locations of the program's inputs at their channels; arrays are enabled and
    // disabled only where the set differs from the previous draw. Texture-coordinate units that generate
    // from positions or normals get their location fed from that channel.
    void SetupVertexAttributesGLES2(const ChannelBindings& channels, const VertexAttributeSourcesGLES2& sources,
                                    uint32_t missingChannels);
    // A full attribute set-up: per location 0..10 its buffer (0: client memory), pointer or byte offset,
    // stride, GL type, component count and normalisation.
    struct VertexAttributeSetupGLES
    {
        uint32_t mask = 0;
        GLuint buffers[kMaxVertexAttributesGLES2] = {};
        const void* pointers[kMaxVertexAttributesGLES2] = {};
        int strides[kMaxVertexAttributesGLES2] = {};
        GLenum types[kMaxVertexAttributesGLES2] = {};
        int components[kMaxVertexAttributesGLES2] = {};
        bool normalized[kMaxVertexAttributesGLES2] = {};

        // Feeds one location.
        void Set(int location, GLuint buffer, const void* pointer, int stride, GLenum type, int componentCount,
                 bool normalize)
        {
            mask |= 1u << location;
            buffers[location] = buffer;
            pointers[location] = pointer;
            strides[location] = stride;
            types[location] = type;
            components[location] = componentCount;
            normalized[location] = normalize;
        }
    };
    // Applies a set-up outside any vertex array: arrays are enabled and disabled against the set the last
    // set-up left, which becomes this one's. With a vertex array bound (fresh), every location of the
    // set-up is enabled and the process-wide set is left alone.
    void ApplyVertexAttributeSetupGLES(const VertexAttributeSetupGLES& setup, bool intoVertexArray = false);

    // Disables the arrays the set-up may have enabled and forgets the set.
    void ResetVertexAttributesGLES2();
    // The attribute locations enabled by the last set-up (bit per location).
    uint32_t GetEnabledVertexAttributesGLES2();

    // A mesh buffer. The index data handed to UpdateIndexData stays the owner's: it must live as long as
    // the buffer may draw quads or client indices from it, or re-create its index buffer.
    class GLES2VBO : public BufferedVBO
    {
    public:
        GLES2VBO() = default;
        ~GLES2VBO() override;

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
        bool IsIndexBufferLost() const override;
        bool HasNoVertexBuffer() const override { return m_VertexBuffers[0] == 0; }
        bool HasNoIndexBuffer() const override { return m_IndexBuffer == 0; }
        void MarkBuffersLost() override;
        void ReleaseBuffers();

        GLuint GetVertexBufferName(int index) const { return m_VertexBuffers[index]; }
        int GetCurrentVertexBuffer() const { return m_CurrentBuffer; }
        GLuint GetIndexBufferName() const { return m_IndexBuffer; }
        bool UsesVertexBuffer() const { return m_UsesVertexBuffer; }
        bool UsesIndexBuffer() const { return m_UsesIndexBuffer; }
        GLenum GetVertexUsage() const { return m_VertexUsage; }
        GLenum GetIndexUsage() const { return m_IndexUsage; }

    private:
        void UploadVertexBuffers(bool reallocate);
        void UploadIndexBuffer();
        void DeleteIndexBuffer();
        // The draw core: attributes from the streams, then one glDrawElements.
        void DrawBuffersGLES2(GLuint vertexBuffer, GLuint indexBuffer, const ChannelBindings& channels,
                              const void* indices, int indexCount, int topology, int vertexCount);
        // Quads become two triangles each from client indices; other topologies draw as they are.
        void DrawClientIndices(const ChannelBindings& channels, const uint16_t* indices, int indexCount,
                               int topology, int vertexCount);

        GLuint m_VertexBuffers[3] = {};
        int m_CurrentBuffer = 0;
        size_t m_VertexBufferSize = 0;   // bytes allocated in each GL vertex buffer
        size_t m_VertexDataSize = 0;     // bytes of the last vertex data
        GLuint m_IndexBuffer = 0;
        size_t m_IndexBufferSize = 0;
        int m_IndexCount = 0;
        const uint16_t* m_IndexData = nullptr;
        GLenum m_VertexUsage = GL_STATIC_DRAW;
        GLenum m_IndexUsage = GL_STATIC_DRAW;
        bool m_UsesVertexBuffer = false;
        bool m_UsesIndexBuffer = false;
        bool m_MappedWhole = false;
    };

    // The device's buffer for geometry made each frame: chunks are written to CPU scratch memory that only
    // grows and drawn from client memory; quads index a shared GL buffer.
    class DynamicGLES2VBO : public DynamicVBO
    {
    public:
        enum { kInitialVertexScratch = 8096, kInitialIndexScratch = 4096 };

        DynamicGLES2VBO();
        ~DynamicGLES2VBO() override;
        DynamicGLES2VBO(const DynamicGLES2VBO&) = delete;
        DynamicGLES2VBO& operator=(const DynamicGLES2VBO&) = delete;

        bool GetChunk(uint32_t channelMask, int maxVertices, int maxIndices, int primitiveKind, void** outVertices,
                      void** outIndices) override;
        void ReleaseChunk(int actualVertices, int actualIndices) override;
        void DrawChunk(const ChannelBindings& channels) override;
        // Forgets the quad index buffer (its GL name went with the context); it is made again when needed.
        void Recreate() override;

        // The scratch areas grown to at least size bytes (immediate geometry is written there).
        void* GetVertexScratch(size_t size);
        void* GetIndexScratch(size_t size);
        size_t GetVertexScratchCapacity() const { return m_VertexCapacity; }
        size_t GetIndexScratchCapacity() const { return m_IndexCapacity; }
        uint32_t GetChunkChannelMask() const { return m_ChannelMask; }
        GLuint GetQuadIndexBufferName() const { return m_QuadIndexBuffer; }

    private:
        GLuint GetQuadIndexBuffer();

        uint8_t* m_Vertices = nullptr;
        size_t m_VertexCapacity = 0;
        uint8_t* m_Indices = nullptr;
        size_t m_IndexCapacity = 0;
        const uint8_t* m_ChannelPointers[kVertexChannelCount] = {};
        uint16_t* m_QuadIndices = nullptr;
        GLuint m_QuadIndexBuffer = 0;
    };

    // For GL_ARRAY_BUFFER the ES 2 device's vertex scratch, for GL_ELEMENT_ARRAY_BUFFER its index scratch,
    // grown to size bytes; null for other targets or without an ES 2 device. What is written there is drawn
    // from client memory (no GL buffer bound).
    void* GetDynamicScratchGLES2(GLenum target, size_t size);
}
