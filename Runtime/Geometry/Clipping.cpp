/*
 * Cuts polygons with planes and builds two results on top of that one pass. The screen-bounds
 * routine clips a polygon into a stack buffer, projects what is left and widens the caller's box.
 * The frustum routine sends six faces through the six planes of a box, swapping two polygon lists
 * between planes and turning the crossing points of a plane into a new face, then extrudes the
 * surviving vertices with ClipTest.
 */
#include "Runtime/Geometry/Clipping.h"

#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Math/Matrix4x4.h"

// Walks the edges, emitting the crossing point of an edge that changes side and then the edge's
// end if it is in front; a point exactly on the plane counts as in front. With v0 and v1 in front
// and v2 behind, the output is v1, crossing, crossing, v0. An uncut polygon therefore comes out
// starting at its second vertex.
bool ClipPolygonAgainstPlane(int vertexCount, const Vector3f* vertices, const Plane& plane, uint8_t& outCount,
    Vector3f* outVertices, uint8_t& intersectionCount, Vector3f* intersections)
{
    if (vertexCount <= 2)
    {
        outCount = 0;
        return false;
    }
    int count = 0;
    bool startBehind = plane.GetDistanceToPoint(vertices[0]) < 0.0f;
    for (int j = 0; j < vertexCount; ++j)
    {
        const Vector3f& start = vertices[j];
        const Vector3f& end = vertices[j + 1 == vertexCount ? 0 : j + 1];
        const bool endBehind = plane.GetDistanceToPoint(end) < 0.0f;
        Vector3f crossing;
        // An edge whose ends differ by less than 1e-6 in signed distance gives no crossing,
        // because the segment test treats it as parallel to the plane.
        if (startBehind != endBehind && IntersectSegmentPlane(start, end, plane, crossing))
        {
            outVertices[count++] = crossing;
            intersections[intersectionCount++] = crossing;
        }
        if (!endBehind)
            outVertices[count++] = end;
        startBehind = endBehind;
    }
    // The count is narrowed to 8 bits, so a result has to stay within 255 vertices; 256 would read
    // as 0 and return false.
    outCount = uint8_t(count);
    return outCount != 0;
}

void CalculateClippedScreenBounds(const Vector3f* vertices, const uint8_t* vertexCounts, int polygonCount,
    const Plane& plane, const Matrix4x4f& clipMatrix, MinMaxAABB& bounds)
{
    // A clipped polygon has at most one and a half times its vertices, its crossings at most as many.
    Vector3f clipped[128];
    Vector3f crossings[kMaxClippedScreenPolygonVertices];
    static_assert(kMaxClippedScreenPolygonVertices * 3 / 2 <= 128, "the work buffer holds every clipped polygon");

    const float* m = clipMatrix.m_Data;
    for (int polygon = 0; polygon < polygonCount; ++polygon)
    {
        const int count = vertexCounts[polygon];
        const Vector3f* source = vertices;
        // Advanced before the skips below, so that a skipped polygon still leaves the pointer at
        // the start of the next one.
        vertices += count;
        if (count > kMaxClippedScreenPolygonVertices)
            continue;
        uint8_t clippedCount = 0;
        // The clip appends at this index without resetting it, so it must restart at 0 for each
        // polygon to keep the writes within crossings.
        uint8_t crossingCount = 0;
        if (!ClipPolygonAgainstPlane(count, source, plane, clippedCount, clipped, crossingCount, crossings))
            continue;
        for (int i = 0; i < clippedCount; ++i)
        {
            const Vector3f& v = clipped[i];
            // The matrix is stored by columns, so a row is read with a stride of 4.
            const float x = m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12];
            const float y = m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13];
            const float z = m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14];
            const float w = m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15];
            Vector3f p(0.0f, 0.0f, 0.0f);
            if (std::fabs(w) > 1e-7f)
            {
                const float inverse = 1.0f / w;
                p = Vector3f(x * inverse, y * inverse, z * inverse);
            }
            for (int axis = 0; axis < 3; ++axis)
            {
                if (p[axis] < bounds.min[axis])
                    bounds.min[axis] = p[axis];
                if (p[axis] > bounds.max[axis])
                    bounds.max[axis] = p[axis];
            }
        }
    }
    // Bounds that are still empty pass through unchanged, since +infinity is not below -1 nor
    // -infinity above 1. Bounds wholly beyond one edge come out inverted: x from 2 to 3 ends as
    // min 2 and max 1.
    for (int axis = 0; axis < 2; ++axis)
    {
        if (bounds.min[axis] < -1.0f)
            bounds.min[axis] = -1.0f;
        if (bounds.max[axis] > 1.0f)
            bounds.max[axis] = 1.0f;
    }
}

namespace
{
    // Polygons one after another, with their vertex counts.
    struct PolygonList
    {
        static constexpr int kMaxVertices = 256;
        static constexpr int kMaxPolygons = 128;
        Vector3f vertices[kMaxVertices];
        uint8_t counts[kMaxPolygons];
        int vertexCount = 0;
        int polygonCount = 0;
    };
}

void ClipFrustumToBoundsAndExtrude(const Vector3f frustumPoints[8], const Vector3f& direction,
    const MinMaxAABB& bounds, dynamic_array<Vector3f>& outPoints)
{
    const Vector3f& lo = bounds.min;
    const Vector3f& hi = bounds.max;
    // The normals point into the box, so its inside is in front of all six planes: with lo.y = 2,
    // a point at y = 5 has distance 3 from the first.
    const Plane planes[6] = {
        { Vector3f(0, 1, 0), -lo.y }, { Vector3f(0, -1, 0), hi.y },
        { Vector3f(1, 0, 0), -lo.x }, { Vector3f(-1, 0, 0), hi.x },
        { Vector3f(0, 0, 1), -lo.z }, { Vector3f(0, 0, -1), hi.z },
    };
    // Consecutive indices are neighbouring corners, as the clip walks them as edges. A shared edge
    // runs in opposite directions in its two faces, which keeps the winding consistent.
    static const int kFaces[6][4] = {
        { 0, 1, 2, 3 }, { 7, 6, 5, 4 }, { 0, 3, 7, 4 }, { 1, 5, 6, 2 }, { 4, 5, 1, 0 }, { 6, 7, 3, 2 },
    };

    PolygonList lists[2];
    PolygonList* current = &lists[0];
    PolygonList* next = &lists[1];
    for (const auto& face : kFaces)
    {
        for (int corner : face)
            current->vertices[current->vertexCount++] = frustumPoints[corner];
        current->counts[current->polygonCount++] = 4;
    }

    Vector3f crossings[PolygonList::kMaxVertices];
    for (int p = 0; p < 6; ++p)
    {
        // Collects the crossings of all faces with this one plane. A cut edge belongs to two faces
        // and so enters its point twice: a plane through the four side edges gives 8.
        uint8_t crossingCount = 0;
        next->vertexCount = 0;
        next->polygonCount = 0;
        const Vector3f* source = current->vertices;
        for (int i = 0; i < current->polygonCount; ++i)
        {
            const int count = current->counts[i];
            const Vector3f* polygon = source;
            source += count;
            // Room for the clipped polygon and its crossings, with one polygon slot kept for the cut
            // face. Only a degenerate frustum gets near these limits; its polygon is then dropped.
            if (next->vertexCount + count * 3 / 2 > PolygonList::kMaxVertices ||
                next->polygonCount + 1 >= PolygonList::kMaxPolygons || crossingCount + count > 255)
                continue;
            uint8_t clippedCount = 0;
            if (ClipPolygonAgainstPlane(count, polygon, planes[p], clippedCount, next->vertices + next->vertexCount,
                    crossingCount, crossings))
            {
                next->vertexCount += clippedCount;
                next->counts[next->polygonCount++] = clippedCount;
            }
        }
        // The cut face, so that the later planes clip it too; not after the last plane.
        if (p < 5 && crossingCount > 0 && next->vertexCount + crossingCount <= PolygonList::kMaxVertices)
        {
            for (int i = 0; i < crossingCount; ++i)
                next->vertices[next->vertexCount++] = crossings[i];
            next->counts[next->polygonCount++] = crossingCount;
        }
        // The output becomes the next plane's input, so after the loop current holds the final
        // polygons.
        PolygonList* swap = current;
        current = next;
        next = swap;
    }

    if (current->polygonCount == 0)
        return;

    // Up to two points are appended per listed vertex. A corner is listed once for each face that
    // holds it, so a frustum wholly inside the box lists 24 vertices and reserves 48 points.
    outPoints.reserve(outPoints.size() + 2 * size_t(current->vertexCount));
    for (int i = 0; i < current->vertexCount; ++i)
    {
        const Vector3f v = current->vertices[i];
        outPoints.push_back(v);
        // The parameter t runs along v - direction * t, and each ClipTest keeps the t that stay on
        // the inner side of one face. For v.z = 3, lo.z = 0 and direction (0, 0, 1), exit drops to
        // 3 and the added point lies at z = 0.
        float entry = 0.0f;
        float exit = 1e30f;
        if (ClipTest(entry, exit, direction.z, v.z - lo.z) && ClipTest(entry, exit, -direction.z, hi.z - v.z) &&
            ClipTest(entry, exit, direction.y, v.y - lo.y) && ClipTest(entry, exit, -direction.y, hi.y - v.y) &&
            ClipTest(entry, exit, direction.x, v.x - lo.x) && ClipTest(entry, exit, -direction.x, hi.x - v.x))
        {
            if (exit >= 0.0f)
                outPoints.push_back(v - direction * exit);
            else if (entry >= 0.0f)
                outPoints.push_back(v - direction * entry);
        }
    }
}
