#pragma once
// What each frame costs the graphics device: draw calls, primitives, vertices, batches, uploads,
// render-target changes and timings, plus the screen-memory estimate.

#include <cstdint>

namespace Nerra
{
    // Primitives drawn by an index (or vertex) count of a topology; 0 for an unknown code.
    int GetPrimitiveCount(int indexCount, int topology);

    class GfxDeviceStats
    {
    public:
        // The block that ResetFrameStats clears.
        struct DrawStats
        {
            int renderTargetChanges = 0;
            int vboUploads = 0;
            int vboUploadBytes = 0;
            int ibUploads = 0;
            int ibUploadBytes = 0;
            int calls = 0;
            int tris = 0;            // first primitive tally
            int trisSent = 0;        // second tally; every draw adds the same to both
            int verts = 0;
            int batches = 0;
            int batchedCalls = 0;
            int batchedTris = 0;
            int batchedVerts = 0;
            uint64_t drawTime = 0;   // absolute-time ticks around the GL draw calls
            uint64_t batchTime = 0;  // absolute-time ticks from the begin to the end of each batch
            int shadowCasters = 0;
            uint64_t clearTime = 0;
        };

        struct MemoryStats
        {
            int screenWidth = 0;
            int screenHeight = 0;
            int screenFrontBPP = 0;
            int screenBPP = 0;
            int screenDepthBPP = 0;
            int screenSamples = 0;
            int64_t screenBytes = 0;
        };

        GfxDeviceStats();
        virtual ~GfxDeviceStats() = default;
        GfxDeviceStats(const GfxDeviceStats&) = default;
        GfxDeviceStats& operator=(const GfxDeviceStats&) = default;

        // Negative byte counts or samples keep the values they had.
        virtual void SetScreenParams(int width, int height, int backBytesPerPixel, int frontBytesPerPixel,
                                     int depthBytesPerPixel, int samples);
        virtual void AddUploadTexture(int bytes) { (void)bytes; }

        // One draw of count indices (or vertices) as a topology, with vertexCount vertices.
        void AddDrawCall(int indexCount, int topology, int vertexCount, uint64_t ticks)
        {
            const int primitives = GetPrimitiveCount(indexCount, topology);
            ++m_Draw.calls;
            m_Draw.tris += primitives;
            m_Draw.trisSent += primitives;
            m_Draw.verts += vertexCount;
            m_Draw.drawTime += ticks;
        }
        void AddBatch(int primitives, int vertices, int draws, uint64_t ticks)
        {
            ++m_Draw.batches;
            m_Draw.batchedCalls += draws;
            m_Draw.batchedTris += primitives;
            m_Draw.batchedVerts += vertices;
            m_Draw.batchTime += ticks;
        }
        // One mesh skinned on the GPU: a call, with its vertex count in the two primitive tallies and the
        // vertex tally.
        void AddSkinnedOnGPU(int vertexCount)
        {
            ++m_Draw.calls;
            m_Draw.tris += vertexCount;
            m_Draw.trisSent += vertexCount;
            m_Draw.verts += vertexCount;
        }
        void AddRenderTargetChange() { ++m_Draw.renderTargetChanges; }
        void AddUploadVBO(int bytes) { ++m_Draw.vboUploads; m_Draw.vboUploadBytes += bytes; }
        void AddUploadIB(int bytes) { ++m_Draw.ibUploads; m_Draw.ibUploadBytes += bytes; }
        void AddShadowCasters(int count) { m_Draw.shadowCasters += count; }
        void AddClearTime(uint64_t ticks) { m_Draw.clearTime += ticks; }
        void ChangeRenderTextureBytes(int64_t delta) { m_RenderTextureBytes += delta; }

        void ResetFrame() { m_Draw = DrawStats(); }
        void BeginFrameTiming(double now);
        void EndFrameTiming(double now);
        // The per-frame block, the accumulated frame time and the word after it.
        void CopyFrameFrom(const GfxDeviceStats& other);

        const DrawStats& GetDrawStats() const { return m_Draw; }
        const MemoryStats& GetMemoryStats() const { return m_Memory; }
        int64_t GetRenderTextureBytes() const { return m_RenderTextureBytes; }
        bool IsTimingFrame() const { return m_InsideFrameTiming; }
        double GetFrameTime() const { return m_FrameTime; }

    private:
        DrawStats m_Draw;
        MemoryStats m_Memory;
        int64_t m_RenderTextureBytes = 0;
        double m_StartFrameTime = 0.0;
        double m_FrameTime = 0.0;
        int m_FrameCount = 0;
        bool m_InsideFrameTiming = false;
    };
}
