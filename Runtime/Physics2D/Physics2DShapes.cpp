/*
 * Turns outlines into convex Box2D polygons. DecomposePolygon maps each path by the shape matrix,
 * feeds it to the tessellator and passes the resulting pieces through WeldConvexPolygon before
 * b2PolygonShape::Set. That check goes through the steps Set performs itself, because Set asserts
 * on degenerate input, whereas here a bad piece is just left out. CreateRegularPolygon builds an
 * outline of the same path type that DecomposePolygon takes.
 */
#include "Runtime/Physics2D/Physics2DShapes.h"

#include <cmath>
#include <cstring>

#include "External/tess2/tesselator.h"
#include "Runtime/Math/Vector3.h"

namespace
{
    constexpr float kEdgeLengthSquared = 1.4210855e-14f;
    constexpr float kMinimumArea = 1.1920929e-7f;
    constexpr float kFarthestSquared = 1e12f;
    // The mapped points of a path stay on the stack up to 124 blocks of 16 bytes.
    constexpr size_t kStackPoints = 124 * 16 / sizeof(b2Vec2);

    float DistanceSquared(const b2Vec2& a, const b2Vec2& b)
    {
        const b2Vec2 d = a - b;
        return d.x * d.x + d.y * d.y;
    }
}

b2Vec2 MapShapePoint(const Matrix4x4f& shapeMatrix, const Vector2f& point)
{
    const Vector3f mapped = shapeMatrix.MultiplyPoint3(Vector3f(point.x, point.y, 0));
    return b2Vec2(mapped.x, mapped.y);
}

// Writes the welded points to kept, which needs room for count entries, and returns their number,
// or 0 when they make no proper polygon. The hull is worked out for the test alone: the points
// stay in input order, inner ones included, and Set builds its own hull from them.
int WeldConvexPolygon(const b2Vec2* points, int count, b2Vec2* kept)
{
    if (count < 3 || count > b2_maxPolygonVertices)
        return 0;
    int n = 0;
    for (int i = 0; i < count; ++i)
    {
        bool unique = true;
        for (int j = 0; j < n; ++j)
            if (DistanceSquared(points[i], kept[j]) < kPolygonWeldDistanceSquared)
            {
                unique = false;
                break;
            }
        if (unique)
            kept[n++] = points[i];
    }
    if (n < 3)
        return 0;

    // Gift wrapping from the rightmost point (the lowest of equals).
    int start = 0;
    for (int i = 1; i < n; ++i)
        if (kept[i].x > kept[start].x || (kept[i].x == kept[start].x && kept[i].y < kept[start].y))
            start = i;
    int hull[b2_maxPolygonVertices];
    int m = 0;
    int current = start;
    for (;;)
    {
        // A proper hull has closed before this point; the test stops a walk that rounding keeps
        // from returning to its start, which would otherwise overrun the array.
        if (m == b2_maxPolygonVertices)
            return 0;
        hull[m] = current;
        int next = 0;
        for (int j = 1; j < n; ++j)
        {
            if (next == current)
            {
                next = j;
                continue;
            }
            const b2Vec2 r = kept[next] - kept[current];
            const b2Vec2 v = kept[j] - kept[current];
            const float c = b2Cross(r, v);
            // A negative cross product means j lies to the right of the current edge, so the walk
            // runs counterclockwise: on the unit square it starts at (1, 0) and goes to (1, 1). Of
            // points in line the farthest wins, which drops those between.
            if (c < 0 || (c == 0 && v.LengthSquared() > r.LengthSquared()))
                next = j;
        }
        ++m;
        current = next;
        if (next == start)
            break;
    }
    if (m < 3)
        return 0;
    float area = 0;
    for (int i = 0; i < m; ++i)
    {
        const b2Vec2& a = kept[hull[i]];
        const b2Vec2& b = kept[hull[(i + 1) % m]];
        if (DistanceSquared(a, b) <= kEdgeLengthSquared)
            return 0;
        area += (a.x * b.y - a.y * b.x) * 0.5f;
    }
    // Written as a negation so that a NaN area fails too. The unit square gives 1.
    if (!(area > kMinimumArea) || !std::isfinite(area))
        return 0;
    return n;
}

void DecomposePolygon(const Nerra::PolygonPaths& polygon, const Matrix4x4f& shapeMatrix,
    std::vector<b2PolygonShape>& pieces)
{
    pieces.clear();
    size_t longest = 0;
    for (size_t p = 0; p < polygon.GetPathCount(); ++p)
        longest = std::max(longest, polygon.GetPath(p).size());
    b2Vec2 stackPoints[kStackPoints];
    std::vector<b2Vec2> heapPoints;
    b2Vec2* scratch = stackPoints;
    if (longest > kStackPoints)
    {
        heapPoints.resize(longest);
        scratch = heapPoints.data();
    }

    TESStesselator* tess = tessNewTess(nullptr);
    if (tess == nullptr)
        return;
    int contours = 0;
    for (size_t p = 0; p < polygon.GetPathCount(); ++p)
    {
        const Nerra::PolygonPaths::Path& path = polygon.GetPath(p);
        if (path.size() < 3)
            continue;
        int kept = 0;
        bool usable = true;
        for (const Vector2f& point : path)
        {
            const Vector3f mapped = shapeMatrix.MultiplyPoint3(Vector3f(point.x, point.y, 0));
            // The limit is 1,000,000 units from the origin. One point beyond it, or not finite,
            // drops its whole path, while the other paths go on.
            if (!std::isfinite(mapped.x) || !std::isfinite(mapped.y) || !std::isfinite(mapped.z) ||
                mapped.x * mapped.x + mapped.y * mapped.y + mapped.z * mapped.z > kFarthestSquared)
            {
                usable = false;
                break;
            }
            const b2Vec2 next(mapped.x, mapped.y);
            if (kept > 0 && DistanceSquared(next, scratch[kept - 1]) <= kPathWeldDistanceSquared)
                continue;
            scratch[kept++] = next;
        }
        if (!usable || kept < 3)
            continue;
        // The tessellator copies the points, so scratch can be filled again by the next path.
        tessAddContour(tess, 2, scratch, int(sizeof(b2Vec2)), kept);
        ++contours;
    }
    // The odd winding rule makes a path inside another a hole, and a path inside that hole solid
    // again.
    if (contours == 0 || !tessTesselate(tess, TESS_WINDING_ODD, TESS_POLYGONS, b2_maxPolygonVertices, 2, nullptr))
    {
        tessDeleteTess(tess);
        return;
    }
    // These arrays belong to tess and are valid until tessDeleteTess. Each element takes
    // b2_maxPolygonVertices indices, with TESS_UNDEF filling the unused ones: at 8 per element,
    // element 2 starts at index 16.
    const int elementCount = tessGetElementCount(tess);
    const TESSindex* elements = tessGetElements(tess);
    const TESSreal* vertices = tessGetVertices(tess);
    pieces.reserve(size_t(elementCount));
    for (int e = 0; e < elementCount; ++e)
    {
        b2Vec2 corners[b2_maxPolygonVertices];
        int n = 0;
        for (int i = 0; i < b2_maxPolygonVertices; ++i)
        {
            const TESSindex index = elements[e * b2_maxPolygonVertices + i];
            if (index == TESS_UNDEF)
                break;
            const b2Vec2 corner(vertices[index * 2], vertices[index * 2 + 1]);
            if (n > 0 && DistanceSquared(corner, corners[n - 1]) <= kPathWeldDistanceSquared)
                continue;
            corners[n++] = corner;
        }
        b2Vec2 kept[b2_maxPolygonVertices];
        const int keptCount = n > 2 ? WeldConvexPolygon(corners, n, kept) : 0;
        if (keptCount == 0)
            continue;
        pieces.emplace_back();
        pieces.back().Set(kept, keptCount);
    }
    tessDeleteTess(tess);
    if (pieces.empty())
        std::vector<b2PolygonShape>().swap(pieces);
}

void CreateRegularPolygon(Nerra::PolygonPaths& polygon, int count, const Vector2f& scale, const Vector2f& offset)
{
    std::vector<Vector2f> points(size_t(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i)
    {
        // Sine for x and cosine for y start at the top and run clockwise: count 4 with scale (1,
        // 1) and no offset gives about (0, 1), (1, 0), (0, -1), (-1, 0).
        const float angle = float(i) * 2.0f * 3.14159265f / float(count);
        points[size_t(i)] = Vector2f(offset.x + scale.x * std::sin(angle), offset.y + scale.y * std::cos(angle));
    }
    // A count of 0 or less still sets one path, with no points in it.
    polygon.SetPathCount(1);
    polygon.SetPath(0, points.data(), points.size());
}
