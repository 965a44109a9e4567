/*
 * Builds the vertices of a ribbon along a polyline and supplies scratch memory for its points.
 * BuildLineStrip takes each point to view space, finds a side vector perpendicular to both the
 * segment and the line from the eye, and writes one vertex on either side of the point. The caller
 * provides room for two vertices a point and a box that already holds a starting value, as the box
 * is only grown.
 */
#include "Runtime/Filters/LineBuilder.h"

#include "Runtime/Allocator/Memory.h"

#include <cmath>

namespace
{
    // The first three rows of m times (p, 1).
    Vector3f ToView(const Matrix4x4f& m, const Vector3f& p)
    {
        return Vector3f(m.m_Data[0] * p.x + m.m_Data[4] * p.y + m.m_Data[8] * p.z + m.m_Data[12],
                        m.m_Data[1] * p.x + m.m_Data[5] * p.y + m.m_Data[9] * p.z + m.m_Data[13],
                        m.m_Data[2] * p.x + m.m_Data[6] * p.y + m.m_Data[10] * p.z + m.m_Data[14]);
    }

    ColorRGBA32 LerpColor(const ColorRGBA32& a, const ColorRGBA32& b, float t)
    {
        const float s = 1.0f - t;
        return ToColorRGBA32(ColorRGBAf(s * (float(a.r) / 255.0f) + t * (float(b.r) / 255.0f),
                                        s * (float(a.g) / 255.0f) + t * (float(b.g) / 255.0f),
                                        s * (float(a.b) / 255.0f) + t * (float(b.b) / 255.0f),
                                        s * (float(a.a) / 255.0f) + t * (float(b.a) / 255.0f)));
    }
}

namespace Nerra
{
    ColorRGBA32 GradientColorAt(const ColorRGBA32* gradient, float t)
    {
        // Four segments span 18 bits: the top two pick the entry, the next eight the blend. At t =
        // 1, x is 0x3FFFF, giving entry 3 and f 255, so entry + 1 stops at the fifth colour.
        const uint32_t x = uint32_t(t * 262143.0f);
        const uint32_t entry = x >> 16;
        const uint32_t f = (x >> 8) & 255;
        const uint32_t a = gradient[entry].GetUInt32();
        const uint32_t b = gradient[entry + 1].GetUInt32();
        // Red and blue, then green and alpha, two lanes at a time.
        const uint32_t rbA = a & 0x00FF00FFu, rbB = b & 0x00FF00FFu;
        const uint32_t gaA = (a & 0xFF00FF00u) >> 8, gaB = (b & 0xFF00FF00u) >> 8;
        // A falling lane wraps below zero, but the mask keeps its low eight bits: from 200 to 100
        // at f = 128 the result is 150.
        const uint32_t rb = (rbA + (((rbB - rbA) * f) >> 8)) & 0x00FF00FFu;
        const uint32_t ga = ((gaA + (((gaB - gaA) * f) >> 8)) << 8) & 0xFF00FF00u;
        ColorRGBA32 result;
        result.SetUInt32(rb | ga);
        return result;
    }

    void BuildLineStrip(const LineParameters& parameters, const Vector3f* points, int count)
    {
        if (count < 2)
            return;
        LineVertex* out = static_cast<LineVertex*>(parameters.outVertices);
        MinMaxAABB& bounds = *parameters.outAABB;
        const Matrix4x4f& view = parameters.cameraTransform;
        const float last = float(count - 1);
        Vector3f next = ToView(view, points[0]);
        Vector3f direction(0.0f, 0.0f, 0.0f);
        for (int i = 0; i < count; ++i)
        {
            const float t = float(i) / last;
            const Vector3f p = next;
            // The last point has no successor and keeps the direction of the segment before it.
            if (i < count - 1)
            {
                next = ToView(view, points[i + 1]);
                direction = p - next;
            }
            // The eye is the origin, so p is also the view direction. For p = (0, 0, -5) and next
            // = (1, 0, -5), direction is (-1, 0, 0) and the side is (0, 5), normalised to (0, 1).
            float sideX = p.y * direction.z - p.z * direction.y;
            float sideY = p.z * direction.x - p.x * direction.z;
            const float lengthSquared = sideX * sideX + sideY * sideY;
            // A repeated point or a segment aimed at the eye has no side; zero avoids the division
            // and puts both vertices on the point.
            if (lengthSquared == 0.0f)
                sideX = sideY = 0.0f;
            else
            {
                const float inverse = 1.0f / std::sqrt(lengthSquared);
                sideX *= inverse;
                sideY *= inverse;
            }
            const float halfWidth = ((1.0f - t) * parameters.startWidth + t * parameters.endWidth) * 0.5f;
            const Vector3f offset(halfWidth * sideX, halfWidth * sideY, 0.0f);
            const ColorRGBA32 color = parameters.gradient != nullptr ? GradientColorAt(parameters.gradient, t)
                                                                     : LerpColor(parameters.color1, parameters.color2, t);
            out[0].position = p - offset;
            out[0].color = color;
            out[0].uv = Vector2f(t, 1.0f);
            out[1].position = p + offset;
            out[1].color = color;
            out[1].uv = Vector2f(t, 0.0f);
            out += 2;

            const Vector3f& input = points[i];
            for (int axis = 0; axis < 3; ++axis)
            {
                if (input[axis] < bounds.min[axis])
                    bounds.min[axis] = input[axis];
                if (input[axis] > bounds.max[axis])
                    bounds.max[axis] = input[axis];
            }
        }
    }

    LinePointBuffer::LinePointBuffer(int count)
    {
        const size_t bytes = size_t(count) * sizeof(Vector3f);
        // Rounded up to whole blocks: 165 points take 1980 bytes, 124 blocks, and stay on the
        // stack; 166 take 1992 bytes, 125 blocks, and are allocated.
        if ((bytes + 15) / 16 <= size_t(kStackBlocks))
            m_Points = reinterpret_cast<Vector3f*>(m_Stack);
        else
        {
            m_Heap = AllocateMemory(bytes, kMemTempAlloc);
            m_Points = static_cast<Vector3f*>(m_Heap);
        }
    }

    LinePointBuffer::~LinePointBuffer()
    {
        if (m_Heap != nullptr)
            FreeMemory(m_Heap, kMemTempAlloc);
    }
}
