/*
 * Gathers vertices on the CPU and streams them to GL in one draw. The setters change only the
 * current vertex, and AddVertex copies that whole vertex into the batch, so a normal, colour or
 * coordinate stays in force until it is set again. Begin picks the primitive kind, and NeedsFlush
 * tells when the batch has to go through Draw before more is added. Draw copies the batch to
 * scratch memory, points the vertex attributes at it, issues the call and leaves the batch empty
 * on every path.
 */
#include "Runtime/GfxDevice/ImmediateGLES2.h"

#include "Runtime/GfxDevice/GLESUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBOGLES2.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Serialize/LoadTiming.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace Nerra
{
    namespace
    {
        // Attribute locations the shader inputs must agree with. Coordinate set u sits at 3 + u,
        // so set 2 is attribute 5.
        enum
        {
            kPositionLocation = 0,
            kColorLocation = 1,
            kNormalLocation = 2,
            kFirstTexCoordLocation = 3,
        };

        // 0.5 gives 127, because 127.5 loses its fraction. The range tests come first since
        // converting a float outside the byte's range is undefined.
        uint8_t ColorByte(float value)
        {
            if (value < 0.0f)
                return 0;
            if (value > 1.0f)
                return 255;
            return uint8_t(value * 255.0f);
        }
    }

    ImmediateBatchGLES20::ImmediateBatchGLES20() : m_Vertices(kMemGfxDevice)
    {
        FillQuadIndicesGLES2(m_QuadIndices, kQuadCount);
    }

    void ImmediateBatchGLES20::Begin(int kind)
    {
        m_Kind = kind;
        m_Vertices.clear();
    }

    // True only on a primitive boundary, so triangles and quads are not split: 2044 % 3 is 1, so
    // triangles first flush at 2046, while quads flush at 2044.
    bool ImmediateBatchGLES20::NeedsFlush() const
    {
        const size_t n = m_Vertices.size();
        if (n < kFlushVertexCount)
            return false;
        return m_Kind == kPrimitiveTriangles ? n % 3 == 0 : n % 4 == 0;
    }

    void ImmediateBatchGLES20::AddVertex(float x, float y, float z)
    {
        m_Current.position[0] = x;
        m_Current.position[1] = y;
        m_Current.position[2] = z;
        m_Vertices.push_back(m_Current);
    }

    void ImmediateBatchGLES20::SetNormal(float x, float y, float z)
    {
        m_Current.normal[0] = x;
        m_Current.normal[1] = y;
        m_Current.normal[2] = z;
    }

    void ImmediateBatchGLES20::SetColor(float r, float g, float b, float a)
    {
        m_Current.color[0] = ColorByte(r);
        m_Current.color[1] = ColorByte(g);
        m_Current.color[2] = ColorByte(b);
        m_Current.color[3] = ColorByte(a);
    }

    void ImmediateBatchGLES20::SetTexCoord(int unit, float x, float y, float z)
    {
        // unit must lie in 0-15, the coordinate sets a vertex holds.
        float* coordinate = m_Current.texCoords[unit];
        coordinate[0] = x;
        coordinate[1] = y;
        coordinate[2] = z;
    }

    void ImmediateBatchGLES20::Draw(GfxDevice& device)
    {
        const int n = int(m_Vertices.size());
        if (n == 0)
            return;
        // A refused draw still drops its vertices; otherwise they would reappear in the next
        // batch.
        if (!device.TakeDraw())
        {
            m_Vertices.clear();
            return;
        }
        ResetVertexAttributesGLES2();
        const size_t bytes = size_t(n) * sizeof(ImmediateVertexGLES20);
        uint8_t* scratch = static_cast<uint8_t*>(GetDynamicScratchGLES2(GL_ARRAY_BUFFER, bytes));
        if (scratch == nullptr)
        {
            m_Vertices.clear();
            return;
        }
        std::memcpy(scratch, m_Vertices.data(), bytes);

        const bool quads = m_Kind == kPrimitiveQuads;
        // Made on the first quad draw, and again after Invalidate has zeroed the name. A batch
        // flushed at 2044 vertices needs 511 of the 1024 quads uploaded.
        if (quads && m_QuadIndexBuffer == 0)
        {
            gGL.GenBuffers(1, &m_QuadIndexBuffer);
            gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_QuadIndexBuffer);
            gGL.BufferData(GL_ELEMENT_ARRAY_BUFFER, kUploadedQuads * 6 * sizeof(uint16_t), m_QuadIndices,
                           GL_STATIC_DRAW);
            gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        }
        // The scratch is client memory: no array buffer is bound and the pointers are addresses in it.
        gGL.BindBuffer(GL_ARRAY_BUFFER, 0);
        // With this buffer bound, the null pointer given to DrawElements means offset 0 in it.
        gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, quads ? m_QuadIndexBuffer : 0);

        const GLsizei stride = GLsizei(sizeof(ImmediateVertexGLES20));
        auto point = [&](GLuint location, GLint components, GLenum type, GLboolean normalized, size_t offset) {
            gGL.EnableVertexAttribArray(location);
            gGL.VertexAttribPointer(location, components, type, normalized, stride, scratch + offset);
        };
        point(kPositionLocation, 3, GL_FLOAT, GL_FALSE, offsetof(ImmediateVertexGLES20, position));
        point(kNormalLocation, 3, GL_FLOAT, GL_FALSE, offsetof(ImmediateVertexGLES20, normal));
        point(kColorLocation, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(ImmediateVertexGLES20, color));
        const GraphicsCaps& caps = GetGraphicsCaps();
        // Stops at the attribute limit too: with 8 attributes, only sets 0-4 fit, at locations
        // 3-7.
        for (int unit = 0; unit < std::min(caps.maxTexCoords, 16) && kFirstTexCoordLocation + unit < caps.maxVertexAttribs;
             ++unit)
            point(GLuint(kFirstTexCoordLocation + unit), 3, GL_FLOAT, GL_FALSE,
                  offsetof(ImmediateVertexGLES20, texCoords) + size_t(unit) * sizeof(float) * 3);

        // Immediate vertices always carry their colour.
        SetVertexColorPresent(true);
        device.BeforeDrawCall(true);

        // Kinds other than the four draw nothing and count nothing.
        GLenum mode = GL_TRIANGLES;
        int count = n;
        int statKind = m_Kind;
        switch (m_Kind)
        {
        case kPrimitiveTriangles: break;
        case kPrimitiveTriangleStrip: mode = GL_TRIANGLE_STRIP; break;
        // Ten vertices give 10 / 4 * 6 = 12 indices, leaving the last two vertices out. The
        // statistics count the result as triangles.
        case kPrimitiveQuads:
            // Whole quads only: the indices of a partial quad would name vertices past the data.
            count = n / 4 * 6;
            statKind = kPrimitiveTriangles;
            break;
        case kPrimitiveLines: mode = GL_LINES; break;
        default: statKind = -1; break;
        }
        if (statKind >= 0)
        {
            const uint64_t start = GetAbsoluteTimeTicks();
            if (quads)
                gGL.DrawElements(mode, count, GL_UNSIGNED_SHORT, nullptr);
            else
                gGL.DrawArrays(mode, 0, count);
            device.GetFrameStats().AddDrawCall(count, statKind, n, GetAbsoluteTimeTicks() - start);
        }

        gGL.BindBuffer(GL_ARRAY_BUFFER, 0);
        gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        // Disables every array enabled above.
        ResetVertexAttributesGLES2();
        m_Vertices.clear();
    }

    void ImmediateBatchGLES20::Invalidate()
    {
        m_Vertices.clear();
        m_Current = ImmediateVertexGLES20();
        // Needs the context that owns the buffer to be current.
        if (m_QuadIndexBuffer != 0)
            gGL.DeleteBuffers(1, &m_QuadIndexBuffer);
        m_QuadIndexBuffer = 0;
    }
}
