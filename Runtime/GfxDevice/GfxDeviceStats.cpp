/*
 * Turns index counts into primitive counts and keeps the parts of the statistics that need more
 * than a counter: the screen-memory estimate, frame timing and the copy of one frame's results.
 * The estimate is recomputed on each change of screen parameters, while frame time builds up over
 * begin/end pairs.
 */
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <algorithm>

namespace Nerra
{
    int GetPrimitiveCount(int indexCount, int topology)
    {
        switch (topology)
        {
        case kPrimitiveTriangles: return indexCount / 3;
        case kPrimitiveTriangleStrip: return indexCount - 2;
        // Whole quads count as two triangles each: 10 indices give 10 / 4 * 2 = 4, the two left
        // over being dropped.
        case kPrimitiveQuads: return indexCount / 4 * 2;
        case kPrimitiveLines: return indexCount / 2;
        case kPrimitiveLineStrip: return indexCount - 1;
        case kPrimitivePoints: return indexCount;
        default: return 0;
        }
    }

    GfxDeviceStats::GfxDeviceStats()
    {
        SetScreenParams(64, 64, 4, 4, 4, 0);
        m_RenderTextureBytes = 0;
    }

    void GfxDeviceStats::SetScreenParams(int width, int height, int backBytesPerPixel, int frontBytesPerPixel,
                                         int depthBytesPerPixel, int samples)
    {
        m_Memory.screenWidth = width;
        m_Memory.screenHeight = height;
        if (backBytesPerPixel >= 0)
            m_Memory.screenBPP = backBytesPerPixel;
        if (frontBytesPerPixel >= 0)
            m_Memory.screenFrontBPP = frontBytesPerPixel;
        if (depthBytesPerPixel >= 0)
            m_Memory.screenDepthBPP = depthBytesPerPixel;
        if (samples >= 0)
            m_Memory.screenSamples = samples;
        // Samples multiply the back and depth buffers but not the front, and 0 samples count as 1.
        // The constructor's values give 64 * 64 * (4 + 1 * (4 + 4)) = 49152. The cast comes first
        // so that the product is formed in 64 bits.
        m_Memory.screenBytes = int64_t(width) * height *
            (m_Memory.screenFrontBPP + std::max(m_Memory.screenSamples, 1) * (m_Memory.screenBPP + m_Memory.screenDepthBPP));
    }

    void GfxDeviceStats::BeginFrameTiming(double now)
    {
        m_InsideFrameTiming = true;
        m_StartFrameTime = now;
    }

    void GfxDeviceStats::EndFrameTiming(double now)
    {
        m_InsideFrameTiming = false;
        // Adds to the total, which ResetFrame leaves alone.
        m_FrameTime += now - m_StartFrameTime;
    }

    void GfxDeviceStats::CopyFrameFrom(const GfxDeviceStats& other)
    {
        m_Draw = other.m_Draw;
        m_FrameTime = other.m_FrameTime;
        m_FrameCount = other.m_FrameCount;
    }
}
