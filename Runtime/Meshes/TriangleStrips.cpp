/*
 * Turns triangle strips back into triangle lists, dropping the degenerate triangles. Counting and
 * converting apply the same test to the same windows of three indices, so three times the count is
 * exactly the room that a conversion needs.
 */
#include "Runtime/Meshes/TriangleStrips.h"

namespace
{
    template<class Index>
    inline bool IsDegenerate(Index a, Index b, Index c)
    {
        return a == b || a == c || b == c;
    }

    template<class Index>
    size_t CountTriangles(const Index* strip, size_t count)
    {
        size_t triangles = 0;
        // Adding to k avoids count - 2, which would wrap round for fewer than two indices.
        for (size_t k = 0; k + 2 < count; ++k)
            if (!IsDegenerate(strip[k], strip[k + 1], strip[k + 2]))
                ++triangles;
        return triangles;
    }

    template<class In, class Out>
    size_t ConvertStrip(const In* strip, size_t count, Out* out)
    {
        Out* begin = out;
        for (size_t k = 0; k + 2 < count; ++k)
        {
            const In a = strip[k], b = strip[k + 1], c = strip[k + 2];
            if (IsDegenerate(a, b, c))
                continue;
            // Triangles at odd positions are wound the other way, so their first two indices are
            // exchanged: 1 2 3 4 gives 1 2 3 and 3 2 4. Skipped windows still count towards the
            // parity.
            if ((k & 1) == 0)
            {
                *out++ = Out(a);
                *out++ = Out(b);
            }
            else
            {
                *out++ = Out(b);
                *out++ = Out(a);
            }
            *out++ = Out(c);
        }
        return size_t(out - begin);
    }

    template<class Index>
    void AppendStrip(const Index* strip, size_t count, dynamic_array<uint32_t>& triangles)
    {
        const size_t before = triangles.size();
        // The new entries hold no set values until ConvertStrip has filled them all.
        triangles.resize_uninitialized(before + 3 * CountTriangles(strip, count));
        ConvertStrip(strip, count, triangles.data() + before);
    }
}

size_t CountTrianglesInStrip(const uint16_t* strip, size_t count) { return CountTriangles(strip, count); }
size_t CountTrianglesInStrip(const uint32_t* strip, size_t count) { return CountTriangles(strip, count); }

size_t StripToTriangles(const uint16_t* strip, size_t count, uint16_t* out) { return ConvertStrip(strip, count, out); }
size_t StripToTriangles(const uint16_t* strip, size_t count, uint32_t* out) { return ConvertStrip(strip, count, out); }
size_t StripToTriangles(const uint32_t* strip, size_t count, uint32_t* out) { return ConvertStrip(strip, count, out); }

void AppendStripAsTriangles(const uint16_t* strip, size_t count, dynamic_array<uint32_t>& triangles)
{
    AppendStrip(strip, count, triangles);
}

void AppendStripAsTriangles(const uint32_t* strip, size_t count, dynamic_array<uint32_t>& triangles)
{
    AppendStrip(strip, count, triangles);
}
