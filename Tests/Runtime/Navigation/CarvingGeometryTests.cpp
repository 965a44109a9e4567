// The polygon operations of carving: clipping, cutting a hole, merging, and the editable mesh they fill.
#include "Runtime/Navigation/CarvingGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

namespace
{
    // Points in the x-z plane at height y.
    CarvePolygon Poly(std::initializer_list<std::pair<float, float>> xz, float y = 0.0f)
    {
        CarvePolygon points(kMemTempAlloc);
        for (const auto& p : xz)
            points.push_back(Vector3f(p.first, y, p.second));
        return points;
    }

    // The square 0..2 in x and z in the mesh winding.
    CarvePolygon Square(float size = 2.0f)
    {
        return Poly({ { 0, 0 }, { 0, size }, { size, size }, { size, 0 } });
    }

    float FanArea(const CarvePolygon& p)
    {
        float area = 0;
        for (size_t k = 1; k + 1 < p.size(); ++k)
            area += Area2D(p[0], p[k], p[k + 1]);
        return area * 0.5f;
    }

    bool Convex(const CarvePolygon& p)
    {
        const size_t n = p.size();
        for (size_t k = 0; k < n; ++k)
            if (Area2D(p[(k + n - 1) % n], p[k], p[(k + 1) % n]) <= 0)
                return false;
        return n >= 3;
    }

    std::vector<std::pair<float, float>> XZ(const CarvePolygon& p)
    {
        std::vector<std::pair<float, float>> out;
        for (const Vector3f& v : p)
            out.push_back({ v.x, v.z });
        return out;
    }
}

TEST(CarvingGeometry, SnapAndAreaTests)
{
    struct Snap
    {
        float in, out;
    };
    for (const Snap& c : { Snap{ 1.234f, 1.23f }, Snap{ 1.236f, 1.24f }, Snap{ -0.004f, 0.0f }, Snap{ -0.006f, -0.01f },
             Snap{ 7.0f, 7.0f } })
        EXPECT_NEAR(SnapToGrid(c.in), c.out, 1e-6f) << c.in;

    struct Area
    {
        CarvePolygon points;
        bool passes;
    };
    const Area cases[] = {
        { Square(), true },
        // The reverse winding.
        { Poly({ { 0, 0 }, { 2, 0 }, { 2, 2 }, { 0, 2 } }), false },
        { Poly({ { 0, 0 }, { 0, 2 } }), false },
        // Collinear.
        { Poly({ { 0, 0 }, { 0, 1 }, { 0, 2 } }), false },
        // A sliver 10 long and 1e-5 wide: S = 1e-4, S^2 = 1e-8 is not above 100 x 1e-8.
        { Poly({ { 0, 0 }, { 10, 0.00001f }, { 10, 0 } }), false },
        { Poly({ { 0, 0 }, { 0.1f, 0.1f }, { 0.1f, 0 } }), true },
    };
    for (const Area& c : cases)
        EXPECT_EQ(PolygonArea2D(c.points), c.passes) << c.points.size();
}

TEST(CarvingGeometry, ClipCases)
{
    struct Case
    {
        const char* name;
        CarvePlane plane;
        std::vector<std::pair<float, float>> expected;
    };
    const float s = 1.0f / std::sqrt(2.0f);
    const Case cases[] = {
        // x <= 1: two intersection points on the cut edges.
        { "half", { Vector3f(1, 0, 0), -1 }, { { 1, 0 }, { 0, 0 }, { 0, 2 }, { 1, 2 } } },
        // Through the corners (0, 0) and (2, 2): they stay, nothing is added.
        { "diagonal", { Vector3f(s, 0, -s), 0 }, { { 0, 0 }, { 0, 2 }, { 2, 2 } } },
        // Wholly outside.
        { "outside", { Vector3f(-1, 0, 0), 3 }, {} },
        // Wholly inside, touching at an edge.
        { "inside", { Vector3f(1, 0, 0), -2 }, { { 0, 0 }, { 0, 2 }, { 2, 2 }, { 2, 0 } } },
    };
    for (const Case& c : cases)
    {
        CarvePolygon out(kMemTempAlloc);
        ClipPolygonByPlane(Square(), c.plane, out);
        EXPECT_EQ(XZ(out), c.expected) << c.name;
    }

    // A set: the box 0.5..1.5 in x and z out of the square; one empty clip empties it all.
    CarvePlaneSet box(kMemTempAlloc);
    box.push_back({ Vector3f(-1, 0, 0), 0.5f });
    box.push_back({ Vector3f(1, 0, 0), -1.5f });
    box.push_back({ Vector3f(0, 0, -1), 0.5f });
    box.push_back({ Vector3f(0, 0, 1), -1.5f });
    CarvePolygon out(kMemTempAlloc);
    ClipPolygonByPlanes(Square(), box, out);
    EXPECT_EQ(out.size(), 4u);
    EXPECT_NEAR(FanArea(out), 1.0f, 1e-6f);
    box.push_back({ Vector3f(0, 1, 0), -1.0f });
    box.push_back({ Vector3f(0, -1, 0), 0.5f });
    ClipPolygonByPlanes(Square(), box, out);
    EXPECT_TRUE(out.empty());
}

TEST(CarvingGeometry, FarthestVertexTakesTheFirstOnTies)
{
    const CarvePolygon square = Square();
    // Nothing lies behind the edge (1, 3) -> (0, 3); behind the reverse, (0, 0) and (2, 0) tie.
    EXPECT_EQ(FindFarthestVertex(Vector3f(1, 0, 3), Vector3f(0, 0, 3), square), -1);
    EXPECT_EQ(FindFarthestVertex(Vector3f(0, 0, 3), Vector3f(1, 0, 3), square), 0);
    EXPECT_EQ(FindFarthestVertex(Vector3f(3, 0, 1), Vector3f(3, 0, 0), square), 0);
}

TEST(CarvingGeometry, HoleCases)
{
    struct Case
    {
        const char* name;
        CarvePolygon hole;
        size_t triangles;
        float area;
    };
    const Case cases[] = {
        // The whole polygon: no point of it lies behind a hole edge.
        { "whole", Square(), 0, 0.0f },
        // One point: a fan of one triangle per edge.
        { "point", Poly({ { 1, 1 } }), 4, 4.0f },
        // A centred square: the ring around it.
        { "centre", Poly({ { 0.5f, 0.5f }, { 0.5f, 1.5f }, { 1.5f, 1.5f }, { 1.5f, 0.5f } }), 8, 3.0f },
        // A corner square: what is left of the L.
        { "corner", Poly({ { 0, 0 }, { 0, 1 }, { 1, 1 }, { 1, 0 } }), 4, 3.0f },
        // A hole of two points on an edge: the two triangles of the rest.
        { "edge", Poly({ { 0.5f, 0 }, { 1.5f, 0 } }), 0, -1.0f },
        { "empty", Poly({}), 0, 0.0f },
    };
    for (const Case& c : cases)
    {
        dynamic_array<CarvePolygon> out(kMemTempAlloc);
        SubtractConvexPolygon(Square(), c.hole, out);
        if (c.area < 0)
        {
            // Whatever the pieces, they cover the square.
            float area = 0;
            for (const CarvePolygon& t : out)
                area += FanArea(t);
            EXPECT_NEAR(area, 4.0f, 1e-5f) << c.name;
            continue;
        }
        EXPECT_EQ(out.size(), c.triangles) << c.name;
        float area = 0;
        for (const CarvePolygon& t : out)
        {
            EXPECT_EQ(t.size(), 3u) << c.name;
            EXPECT_TRUE(Convex(t)) << c.name;
            area += FanArea(t);
        }
        EXPECT_NEAR(area, c.area, 1e-5f) << c.name;
    }
}

TEST(CarvingGeometry, AHoleVertexThatSnapsOntoAnEdgeDropsThatTriangle)
{
    // 0.004 above the edge z = 0 the triangle on it passes; snapped to z = 0 it has no area.
    dynamic_array<CarvePolygon> out(kMemTempAlloc);
    SubtractConvexPolygon(Square(1.0f), Poly({ { 0.5f, 0.004f } }), out);
    ASSERT_EQ(out.size(), 3u);
    for (const CarvePolygon& t : out)
        EXPECT_EQ(t[2].z, 0.0f);
    // Half a grid step further it snaps to 0.01 and all four stay.
    SubtractConvexPolygon(Square(1.0f), Poly({ { 0.5f, 0.006f } }), out);
    EXPECT_EQ(out.size(), 4u);
    // Hole points come out snapped.
    SubtractConvexPolygon(Square(), Poly({ { 1.0012f, 0.9987f } }), out);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_NEAR(out[0][2].x, 1.0f, 1e-6f);
    EXPECT_NEAR(out[0][2].z, 1.0f, 1e-6f);
}

TEST(CarvingGeometry, MergeCases)
{
    struct Case
    {
        const char* name;
        CarvePolygon a, b;
        bool merges;
        size_t points;
    };
    const Case cases[] = {
        // Two halves of the square along its diagonal: the square.
        { "square", Poly({ { 0, 0 }, { 0, 2 }, { 2, 2 } }), Poly({ { 0, 0 }, { 2, 2 }, { 2, 0 } }), true, 4 },
        // Not sharing an edge.
        { "apart", Poly({ { 0, 0 }, { 0, 1 }, { 1, 1 } }), Poly({ { 5, 5 }, { 5, 6 }, { 6, 6 } }), false, 0 },
        // The shared edge must match exactly.
        { "inexact", Poly({ { 0, 0 }, { 0, 2 }, { 2, 2 } }), Poly({ { 0, 0 }, { 2, 2.0001f }, { 2, 0 } }), false, 0 },
        // The union would have a reflex corner.
        { "concave", Poly({ { 0, 0 }, { 0, 2 }, { 1, 1 } }), Poly({ { 0, 0 }, { 1, 1 }, { 2, 0.5f } }), false, 0 },
        // Two squares side by side: three collinear points at (2, 0), (2, 2) give area 0 there.
        { "collinear", Poly({ { 0, 0 }, { 0, 2 }, { 2, 2 }, { 2, 0 } }), Poly({ { 2, 0 }, { 2, 2 }, { 4, 2 }, { 4, 0 } }),
          false, 0 },
        // A quadrilateral and a pentagon would give seven.
        { "seven", Poly({ { 0, 0 }, { 0, 2 }, { 2, 2 }, { 2, 0 } }),
          Poly({ { 2, 0 }, { 2, 2 }, { 3, 2.5f }, { 4, 1 }, { 3, -0.5f } }), false, 0 },
        // A quadrilateral and a triangle into a pentagon.
        { "pentagon", Poly({ { 0, 0 }, { 0, 2 }, { 2, 2 }, { 2, 0 } }), Poly({ { 2, 0 }, { 2, 2 }, { 3, 1 } }), true, 5 },
    };
    for (const Case& c : cases)
    {
        CarvePolygon merged(kMemTempAlloc);
        EXPECT_EQ(MergePolygonPair(c.a, c.b, merged), c.merges) << c.name;
        if (!c.merges)
            continue;
        EXPECT_EQ(merged.size(), c.points) << c.name;
        EXPECT_TRUE(Convex(merged)) << c.name;
        EXPECT_NEAR(FanArea(merged), FanArea(c.a) + FanArea(c.b), 1e-5f) << c.name;
    }

    // The ring around a centred hole merges into convex pieces that still cover it.
    dynamic_array<CarvePolygon> pieces(kMemTempAlloc);
    SubtractConvexPolygon(Square(), Poly({ { 0.5f, 0.5f }, { 0.5f, 1.5f }, { 1.5f, 1.5f }, { 1.5f, 0.5f } }), pieces);
    ASSERT_EQ(pieces.size(), 8u);
    MergePolygons(pieces);
    EXPECT_EQ(pieces.size(), 4u);
    float area = 0;
    for (const CarvePolygon& p : pieces)
    {
        EXPECT_TRUE(Convex(p));
        EXPECT_LE(p.size(), 6u);
        area += FanArea(p);
    }
    EXPECT_NEAR(area, 3.0f, 1e-5f);
}

TEST(CarvingGeometry, EditableMeshSharesVerticesKeepsOrderAndLinksNeighbours)
{
    EditablePolyMesh mesh;
    // Two squares sharing the edge x = 2, then a third polygon on that edge, which adjacency ignores.
    ASSERT_TRUE(AddPolygonToMesh(mesh, Square(), 7, 0));
    ASSERT_TRUE(AddPolygonToMesh(mesh, Poly({ { 2, 0 }, { 2, 2 }, { 4, 2 }, { 4, 0 } }), 8, 1));
    EXPECT_EQ(mesh.vertices.size(), 6u);
    EXPECT_EQ(FindOrAddVertex(mesh, Vector3f(2, 0, 2)), 2);
    EXPECT_EQ(FindOrAddVertex(mesh, Vector3f(2, 0.001f, 2)), 6);
    // Refused before making vertices (no area), and after (its points are fine, the mesh's too: accepted).
    EXPECT_FALSE(AddPolygonToMesh(mesh, Poly({ { 0, 0 }, { 1, 0 }, { 2, 0 } }), 9, 1));
    EXPECT_EQ(mesh.vertices.size(), 7u);
    ASSERT_TRUE(AddPolygonToMesh(mesh, Poly({ { 2, 0 }, { 2, 2 }, { 3, 1 } }), 9, 1));
    // A polygon with two points, removed by the finish.
    EditablePoly line = {};
    line.vertexCount = 2;
    line.vertices[1] = 1;
    mesh.polygons.push_back(line);
    mesh.sourceIndices.push_back(10);
    ASSERT_TRUE(AddPolygonToMesh(mesh, Poly({ { 0, 2 }, { 0, 4 }, { 2, 4 }, { 2, 2 } }), 11, 1));

    FinishEditableMesh(mesh);
    ASSERT_EQ(mesh.polygons.size(), 4u);
    EXPECT_EQ(std::vector<int>(mesh.sourceIndices.begin(), mesh.sourceIndices.end()), (std::vector<int>{ 7, 8, 9, 11 }));
    // Square 0's edge 2 (2,2)->(2,0) is square 1's edge 0; its edge 1 (0,2)->(2,2) is the top square's edge 3.
    EXPECT_EQ(mesh.polygons[0].neighbours[2], 2);
    EXPECT_EQ(mesh.polygons[1].neighbours[0], 1);
    EXPECT_EQ(mesh.polygons[0].neighbours[1], 4);
    EXPECT_EQ(mesh.polygons[3].neighbours[3], 1);
    // The triangle on the shared edge came third: no neighbour there.
    EXPECT_EQ(mesh.polygons[2].neighbours[0], 0);
    EXPECT_EQ(mesh.polygons[0].neighbours[0], 0);
    EXPECT_EQ(mesh.polygons[1].carved, 1);
    EXPECT_EQ(mesh.polygons[0].carved, 0);

    RemoveMeshPolygon(mesh, 1);
    EXPECT_EQ(std::vector<int>(mesh.sourceIndices.begin(), mesh.sourceIndices.end()), (std::vector<int>{ 7, 9, 11 }));
    CarvePolygon points(kMemTempAlloc);
    GetMeshPolygonPoints(mesh, 1, points);
    EXPECT_EQ(XZ(points), (std::vector<std::pair<float, float>>{ { 2, 0 }, { 2, 2 }, { 3, 1 } }));
}
