#pragma once
// The OpenGL ES 2 device's immediate mode: vertices collected one by one with the current normal, colour
// and texture coordinates, then streamed from the dynamic buffer's client scratch and drawn in one call.
// Main thread only.

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/GfxDevice/GLESFunctions.h"

#include <cstdint>

namespace Nerra
{
    class GfxDevice;

    // Also the GL vertex layout (stride 220).
    struct ImmediateVertexGLES20
    {
        float position[3];
        float normal[3];
        uint8_t color[4];
        float texCoords[16][3];
    };
    static_assert(sizeof(ImmediateVertexGLES20) == 220, "the immediate vertex is 220 bytes");

    class ImmediateBatchGLES20
    {
    public:
        enum
        {
            kQuadCount = 2048,
            kUploadedQuads = 1024,    // what the quad index buffer holds
            kFlushVertexCount = 2044, // from this many collected vertices on, whole primitives are drawn
            kMaxTexCoordUnits = 8,
        };

        ImmediateBatchGLES20();
        ImmediateBatchGLES20(const ImmediateBatchGLES20&) = delete;
        ImmediateBatchGLES20& operator=(const ImmediateBatchGLES20&) = delete;

        // The kind for the next vertices; what was collected is dropped.
        void Begin(int kind);
        // Whether the collected vertices must be drawn before another is added.
        bool NeedsFlush() const;
        void AddVertex(float x, float y, float z);
        void SetNormal(float x, float y, float z);
        // Components below 0 give 0, above 1 give 255, others are truncated after scaling by 255.
        void SetColor(float r, float g, float b, float a);
        void SetTexCoord(int unit, float x, float y, float z);
        // Draws through the device's per-draw set-up, counts the draw and empties the batch.
        void Draw(GfxDevice& device);
        // Empties the batch and the current vertex and deletes the quad index buffer.
        void Invalidate();
        // Empties the batch (another device drew it).
        void ClearVertices() { m_Vertices.clear(); }

        int GetKind() const { return m_Kind; }
        size_t GetVertexCount() const { return m_Vertices.size(); }
        const ImmediateVertexGLES20& GetVertex(size_t index) const { return m_Vertices[index]; }
        const ImmediateVertexGLES20& GetCurrentVertex() const { return m_Current; }
        GLuint GetQuadIndexBufferName() const { return m_QuadIndexBuffer; }
        const uint16_t* GetQuadIndices() const { return m_QuadIndices; }

    private:
        dynamic_array<ImmediateVertexGLES20> m_Vertices;
        ImmediateVertexGLES20 m_Current = {};
        int m_Kind = 0;
        uint16_t m_QuadIndices[kQuadCount * 6];
        GLuint m_QuadIndexBuffer = 0;
    };
}
