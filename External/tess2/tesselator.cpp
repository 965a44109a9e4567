/*
 * Splits 2D contours into convex polygons by letting the GLU tessellator make triangles and then
 * joining neighbours. tessAddContour collects the input, tessTesselate feeds it to GLU, whose
 * callbacks fill the triangle list, and Merge grows those triangles up to polySize corners. The
 * getters read the result, so they come after tessTesselate. Contours stay stored until
 * tessDeleteTess, so a later tessTesselate works on all of them again.
 */
#include "External/tess2/tesselator.h"

#include <GL/glu.h>

#include <cstring>
#include <deque>
#include <map>
#include <utility>
#include <vector>

namespace
{
    // GLU keeps pointers to these until the polygon ends, so they live in a deque, where push_back
    // does not move existing elements. The index gives a vertex shared by several triangles a
    // single output number, which Merge needs to recognise shared edges.
    struct TessVertex
    {
        GLdouble coords[3];
        int index; // in the output, -1 until used
    };

    typedef std::vector<int> Polygon;

    // Positive when o, a, b turn counterclockwise: (0,0), (1,0), (0,1) gives 1.
    double Cross(const TESSreal* vertices, int o, int a, int b)
    {
        const double ox = vertices[o * 2], oy = vertices[o * 2 + 1];
        return (vertices[a * 2] - ox) * (vertices[b * 2 + 1] - oy) - (vertices[a * 2 + 1] - oy) * (vertices[b * 2] - ox);
    }

    // Expects counterclockwise corners. A cross product of 0 passes, so corners on a straight line
    // are allowed.
    bool IsConvex(const TESSreal* vertices, const Polygon& polygon)
    {
        const size_t n = polygon.size();
        for (size_t i = 0; i < n; ++i)
            if (Cross(vertices, polygon[i], polygon[(i + 1) % n], polygon[(i + 2) % n]) < 0)
                return false;
        return true;
    }
}

struct TESStesselator
{
    std::vector<std::vector<GLdouble>> contours;
    std::deque<TessVertex> vertices;
    std::vector<TessVertex*> triangle;
    std::vector<Polygon> triangles;
    std::vector<TESSreal> outVertices;
    std::vector<TESSindex> outElements;
    int elementCount = 0;
    bool failed = false;

    int OutputIndex(TessVertex& vertex)
    {
        if (vertex.index < 0)
        {
            vertex.index = int(outVertices.size() / 2);
            outVertices.push_back(TESSreal(vertex.coords[0]));
            outVertices.push_back(TESSreal(vertex.coords[1]));
        }
        return vertex.index;
    }

    static void GLAPIENTRY OnBegin(GLenum, void*) {}
    // Does nothing, yet has to be registered: with an edge flag callback GLU emits separate
    // triangles only, no fans or strips, and OnVertex relies on that when it groups vertices by
    // three.
    static void GLAPIENTRY OnEdgeFlag(GLboolean, void*) {}
    static void GLAPIENTRY OnEnd(void*) {}
    static void GLAPIENTRY OnVertex(void* vertex, void* data)
    {
        TESStesselator& tess = *static_cast<TESStesselator*>(data);
        tess.triangle.push_back(static_cast<TessVertex*>(vertex));
        if (tess.triangle.size() == 3)
        {
            Polygon polygon;
            for (TessVertex* corner : tess.triangle)
                polygon.push_back(tess.OutputIndex(*corner));
            tess.triangles.push_back(polygon);
            tess.triangle.clear();
        }
    }
    // GLU calls this where edges cross or vertices coincide. The new vertex joins the same deque
    // as the input ones and gets its output index when a triangle first uses it.
    static void GLAPIENTRY OnCombine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* data)
    {
        TESStesselator& tess = *static_cast<TESStesselator*>(data);
        tess.vertices.push_back(TessVertex{ { coords[0], coords[1], 0 }, -1 });
        *out = &tess.vertices.back();
    }
    static void GLAPIENTRY OnError(GLenum, void* data) { static_cast<TESStesselator*>(data)->failed = true; }

    // Merges neighbouring polygons across a shared edge while the result stays convex and small enough.
    void Merge(std::vector<Polygon>& polygons, int polySize) const
    {
        bool merged = true;
        // Each pass that merges leaves at least one polygon fewer, so the loop ends. The edge map
        // is rebuilt per pass because a merge leaves its entries for the absorbed polygon out of
        // date.
        while (merged)
        {
            merged = false;
            std::map<std::pair<int, int>, size_t> edges;
            for (size_t p = 0; p < polygons.size(); ++p)
                for (size_t i = 0; i < polygons[p].size(); ++i)
                    edges[{ polygons[p][i], polygons[p][(i + 1) % polygons[p].size()] }] = p;
            std::vector<bool> gone(polygons.size(), false);
            for (size_t p = 0; p < polygons.size(); ++p)
            {
                if (gone[p])
                    continue;
                for (size_t i = 0; i < polygons[p].size(); ++i)
                {
                    const Polygon& first = polygons[p];
                    const int a = first[i], b = first[(i + 1) % first.size()];
                    // Polygons of the same orientation run along a shared edge in opposite
                    // directions, so the neighbour across a to b is the one that owns b to a.
                    auto found = edges.find({ b, a });
                    if (found == edges.end() || found->second == p || gone[found->second])
                        continue;
                    const Polygon& second = polygons[found->second];
                    // The two shared corners are counted twice: two triangles give 3 + 3 - 2 = 4,
                    // so a polySize of 3 merges nothing.
                    if (int(first.size() + second.size()) - 2 > polySize)
                        continue;
                    // first from b round to a, then second's vertices between a and b.
                    Polygon joined;
                    // With first 0, 1, 2 and second 2, 1, 3 the shared edge has a = 1 and b = 2.
                    // This loop gives 2, 0, 1 and the one below adds 3, making 2, 0, 1, 3.
                    for (size_t k = 0; k < first.size(); ++k)
                        joined.push_back(first[(i + 1 + k) % first.size()]);
                    size_t at = 0;
                    while (second[at] != a)
                        ++at;
                    for (size_t k = 1; k + 1 < second.size(); ++k)
                        joined.push_back(second[(at + k) % second.size()]);
                    if (!IsConvex(outVertices.data(), joined))
                        continue;
                    gone[found->second] = true;
                    polygons[p] = joined;
                    merged = true;
                    break;
                }
            }
            if (merged)
            {
                std::vector<Polygon> kept;
                for (size_t p = 0; p < polygons.size(); ++p)
                    if (!gone[p])
                        kept.push_back(polygons[p]);
                polygons.swap(kept);
            }
        }
    }
};

TESStesselator* tessNewTess(TESSalloc*) { return new TESStesselator(); }

void tessDeleteTess(TESStesselator* tess) { delete tess; }

// Copies the points, so the caller's buffer is free afterwards. stride is in bytes, and only the
// first two floats of each vertex are read, whatever size says.
void tessAddContour(TESStesselator* tess, int size, const void* pointer, int stride, int count)
{
    if (tess == nullptr || pointer == nullptr || count <= 0 || size < 2)
        return;
    std::vector<GLdouble> contour;
    contour.reserve(size_t(count) * 3);
    const unsigned char* bytes = static_cast<const unsigned char*>(pointer);
    for (int i = 0; i < count; ++i)
    {
        float xy[2];
        std::memcpy(xy, bytes + size_t(i) * size_t(stride), sizeof xy);
        contour.push_back(xy[0]);
        contour.push_back(xy[1]);
        contour.push_back(0);
    }
    tess->contours.push_back(std::move(contour));
}

int tessTesselate(TESStesselator* tess, int windingRule, int elementType, int polySize, int vertexSize,
    const TESSreal*)
{
    if (tess == nullptr || elementType != TESS_POLYGONS || vertexSize != 2 || polySize < 3)
        return 0;
    // Indexed by windingRule, so the order has to follow the TESS_WINDING values.
    static const GLdouble kRules[] = { GLU_TESS_WINDING_ODD, GLU_TESS_WINDING_NONZERO, GLU_TESS_WINDING_POSITIVE,
        GLU_TESS_WINDING_NEGATIVE, GLU_TESS_WINDING_ABS_GEQ_TWO };
    if (windingRule < 0 || windingRule > TESS_WINDING_ABS_GEQ_TWO)
        return 0;
    tess->vertices.clear();
    tess->triangles.clear();
    tess->triangle.clear();
    tess->outVertices.clear();
    tess->outElements.clear();
    tess->elementCount = 0;
    tess->failed = false;

    GLUtesselator* glu = gluNewTess();
    if (glu == nullptr)
        return 0;
    typedef void(GLAPIENTRY * Callback)();
    gluTessCallback(glu, GLU_TESS_BEGIN_DATA, reinterpret_cast<Callback>(&TESStesselator::OnBegin));
    gluTessCallback(glu, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Callback>(&TESStesselator::OnEdgeFlag));
    gluTessCallback(glu, GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(&TESStesselator::OnVertex));
    gluTessCallback(glu, GLU_TESS_END_DATA, reinterpret_cast<Callback>(&TESStesselator::OnEnd));
    gluTessCallback(glu, GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(&TESStesselator::OnCombine));
    gluTessCallback(glu, GLU_TESS_ERROR_DATA, reinterpret_cast<Callback>(&TESStesselator::OnError));
    gluTessProperty(glu, GLU_TESS_WINDING_RULE, kRules[windingRule]);
    // A fixed normal keeps GLU from working one out from the input. Triangles come out
    // counterclockwise seen from +z, as IsConvex expects.
    gluTessNormal(glu, 0, 0, 1);
    gluTessBeginPolygon(glu, tess);
    for (const std::vector<GLdouble>& contour : tess->contours)
    {
        gluTessBeginContour(glu);
        for (size_t i = 0; i < contour.size(); i += 3)
        {
            tess->vertices.push_back(TessVertex{ { contour[i], contour[i + 1], 0 }, -1 });
            gluTessVertex(glu, tess->vertices.back().coords, &tess->vertices.back());
        }
        gluTessEndContour(glu);
    }
    gluTessEndPolygon(glu);
    gluDeleteTess(glu);
    if (tess->failed)
    {
        tess->outVertices.clear();
        return 0;
    }

    std::vector<Polygon> polygons;
    polygons.swap(tess->triangles);
    tess->Merge(polygons, polySize);
    for (const Polygon& polygon : polygons)
    {
        // Each element takes exactly polySize slots, so element e starts at e * polySize. With
        // polySize 6 a quad gives four indices and two TESS_UNDEF.
        for (int i = 0; i < polySize; ++i)
            tess->outElements.push_back(size_t(i) < polygon.size() ? polygon[size_t(i)] : TESS_UNDEF);
    }
    tess->elementCount = int(polygons.size());
    return 1;
}

int tessGetVertexCount(TESStesselator* tess) { return int(tess->outVertices.size() / 2); }
// Points into the tesselator's own storage as x, y pairs; the next tessTesselate or tessDeleteTess
// makes it invalid.
const TESSreal* tessGetVertices(TESStesselator* tess) { return tess->outVertices.data(); }
int tessGetElementCount(TESStesselator* tess) { return tess->elementCount; }
const TESSindex* tessGetElements(TESStesselator* tess) { return tess->outElements.data(); }
