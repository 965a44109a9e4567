/*
 * Generates nine simple meshes from formulas and copies one at a time into a Mesh. The Make
 * functions each return a fresh PrimitiveGeometry, so they share nothing but constants. Rounded
 * shapes go through AddRevolution, the cube through AddFace, and the two icosahedron-based shapes
 * through MakeEnclosingGeometry, while the plane, quad and pyramid write their own vertices. In
 * all of them the cross product of a triangle's edges, taken in index order, points along the
 * stored normal, apart from triangles collapsed at a pole. kBuiltinMeshes ties names and numbers
 * to the Make functions, and FillMesh turns a finished geometry into vertex channels, indices, one
 * sub mesh and bounds.
 */
#include "Tools/SampleData/PrimitiveMeshes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Meshes/Mesh.h"

namespace SampleData
{
    namespace
    {
        const float kPi = 3.14159265358979f;
        // Shared by AddRevolution and AddCap: both step the angle the same way, so the rim of a
        // cap falls exactly on the end ring of the cylinder's wall. A ring has 24 segments but 25
        // vertices.
        const int kSegments = 24;

        // A profile point of a surface of revolution about y: its radius and height and the profile normal.
        struct ProfilePoint
        {
            float radius;
            float y;
            // The normal is stored as given and never normalised, so normalRadius and normalY
            // together must have length 1, as the sine and cosine of one angle do.
            float normalRadius;
            float normalY;
        };

        // Rings of the profile around y, the seam vertex doubled so that u runs 0 to 1; outward-facing
        // triangles are counter-clockwise.
        void AddRevolution(PrimitiveGeometry& geometry, const std::vector<ProfilePoint>& profile)
        {
            // Indices are offset by the vertices already present, so a surface can be added to a
            // geometry that holds other parts.
            const int first = int(geometry.vertices.size());
            // At least two profile points are needed, since v divides by rings - 1. They must run
            // from the bottom up: the triangle order below faces outwards only when the next ring
            // is the higher one.
            const int rings = int(profile.size());
            for (int k = 0; k < rings; ++k)
            {
                const ProfilePoint& p = profile[size_t(k)];
                for (int j = 0; j <= kSegments; ++j)
                {
                    const float angle = 2.0f * kPi * float(j) / float(kSegments);
                    const float c = std::cos(angle);
                    const float s = std::sin(angle);
                    PrimitiveVertex vertex;
                    vertex.position = Vector3f(p.radius * c, p.y, p.radius * s);
                    vertex.normal = Vector3f(p.normalRadius * c, p.normalY, p.normalRadius * s);
                    // v follows the ring's number, not its height, so unevenly spaced rings still
                    // get equal steps of v.
                    vertex.uv = Vector2f(float(j) / float(kSegments), float(k) / float(rings - 1));
                    // The tangent points the way u grows. With w = -1, cross(normal, tangent) * w
                    // points up the profile, the way v grows: at angle 0, x cross z is -y, turned
                    // to +y.
                    vertex.tangent = Vector4f(-s, 0.0f, c, -1.0f);
                    geometry.vertices.push_back(vertex);
                }
            }
            for (int k = 0; k + 1 < rings; ++k)
                for (int j = 0; j < kSegments; ++j)
                {
                    // a and b are neighbours on ring k, c and d the vertices above them. For the
                    // first cell of a fresh geometry a = 0, b = 1, c = 25 and d = 26, giving the
                    // triangles 0, 25, 1 and 1, 25, 26.
                    const int a = first + k * (kSegments + 1) + j;
                    const int b = a + 1;
                    const int c = a + kSegments + 1;
                    const int d = c + 1;
                    for (int index : { a, c, b, b, c, d })
                        geometry.indices.push_back(uint16_t(index));
                }
        }

        // A disc at height y facing up (+1) or down (-1).
        void AddCap(PrimitiveGeometry& geometry, float y, float facing)
        {
            const int centre = int(geometry.vertices.size());
            PrimitiveVertex middle;
            middle.position = Vector3f(0, y, 0);
            middle.normal = Vector3f(0, facing, 0);
            middle.uv = Vector2f(0.5f, 0.5f);
            middle.tangent = Vector4f(1, 0, 0, 1);
            geometry.vertices.push_back(middle);
            for (int j = 0; j <= kSegments; ++j)
            {
                const float angle = 2.0f * kPi * float(j) / float(kSegments);
                // Copying the centre vertex carries over its normal and tangent; only position and
                // uv change along the rim.
                PrimitiveVertex vertex = middle;
                vertex.position = Vector3f(0.5f * std::cos(angle), y, 0.5f * std::sin(angle));
                vertex.uv = Vector2f(0.5f + 0.5f * std::cos(angle), 0.5f + 0.5f * std::sin(angle));
                geometry.vertices.push_back(vertex);
            }
            for (int j = 0; j < kSegments; ++j)
            {
                // The centre comes first, so ring vertex j is at centre + 1 + j. The ring's
                // doubled last vertex lets b run to j = 24 without wrapping round.
                const uint16_t a = uint16_t(centre + 1 + j);
                const uint16_t b = uint16_t(centre + 2 + j);
                // Seen from above, the ring runs clockwise as the angle grows (x towards +z).
                if (facing > 0)
                    geometry.indices.insert(geometry.indices.end(), { uint16_t(centre), b, a });
                else
                    geometry.indices.insert(geometry.indices.end(), { uint16_t(centre), a, b });
            }
        }

        // One square of side 1, half a unit from the origin along normal. u and v must be
        // perpendicular unit vectors with u cross v = normal; otherwise the triangles face against
        // the stored normal. That same relation makes cross(normal, u) equal v, hence the
        // tangent's w of 1.
        void AddFace(PrimitiveGeometry& geometry, const Vector3f& normal, const Vector3f& u, const Vector3f& v)
        {
            const uint16_t first = uint16_t(geometry.vertices.size());
            const float corners[4][2] = { { -1, -1 }, { 1, -1 }, { 1, 1 }, { -1, 1 } };
            for (int i = 0; i < 4; ++i)
            {
                PrimitiveVertex vertex;
                vertex.position = normal * 0.5f + u * (0.5f * corners[i][0]) + v * (0.5f * corners[i][1]);
                vertex.normal = normal;
                vertex.uv = Vector2f(0.5f + 0.5f * corners[i][0], 0.5f + 0.5f * corners[i][1]);
                vertex.tangent = Vector4f(u.x, u.y, u.z, 1.0f);
                geometry.vertices.push_back(vertex);
            }
            for (int index : { 0, 1, 2, 0, 2, 3 })
                geometry.indices.push_back(uint16_t(first + index));
        }
    }

    // Six separate faces give 24 vertices and 36 indices: a corner is stored three times, once for
    // each face normal that meets there.
    PrimitiveGeometry MakeCubeGeometry()
    {
        PrimitiveGeometry geometry;
        // (normal, u, v) with u x v = normal: counter-clockwise from outside.
        AddFace(geometry, Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, 1, 0));
        AddFace(geometry, Vector3f(-1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 1, 0));
        AddFace(geometry, Vector3f(0, 1, 0), Vector3f(1, 0, 0), Vector3f(0, 0, -1));
        AddFace(geometry, Vector3f(0, -1, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1));
        AddFace(geometry, Vector3f(0, 0, 1), Vector3f(1, 0, 0), Vector3f(0, 1, 0));
        AddFace(geometry, Vector3f(0, 0, -1), Vector3f(-1, 0, 0), Vector3f(0, 1, 0));
        return geometry;
    }

    // Radius 0.5 and height 2, from y = -1 to 1. Two profile points are enough for the straight
    // wall, whose normals have no y part; the two caps close it.
    PrimitiveGeometry MakeCylinderGeometry()
    {
        PrimitiveGeometry geometry;
        AddRevolution(geometry, { { 0.5f, -1.0f, 1.0f, 0.0f }, { 0.5f, 1.0f, 1.0f, 0.0f } });
        AddCap(geometry, 1.0f, 1.0f);
        AddCap(geometry, -1.0f, -1.0f);
        return geometry;
    }

    PrimitiveGeometry MakeSphereGeometry()
    {
        const int rings = 16;
        std::vector<ProfilePoint> profile;
        for (int k = 0; k <= rings; ++k)
        {
            // phi runs from the bottom pole to the top one: k = 0 gives y = -0.5, k = 8 the
            // equator with radius 0.5, k = 16 gives y = 0.5. At a pole the whole ring falls on one
            // point, so one triangle of each cell there has practically no area.
            const float phi = kPi * float(k) / float(rings);
            profile.push_back({ 0.5f * std::sin(phi), -0.5f * std::cos(phi), std::sin(phi), -std::cos(phi) });
        }
        PrimitiveGeometry geometry;
        AddRevolution(geometry, profile);
        return geometry;
    }

    // Two half spheres of radius 0.5 centred at y = -0.5 and 0.5, for a total height of 2.
    PrimitiveGeometry MakeCapsuleGeometry()
    {
        const int quarter = 8;
        std::vector<ProfilePoint> profile;
        for (int half = 0; half < 2; ++half)
        {
            const float centre = half == 0 ? -0.5f : 0.5f;
            for (int k = 0; k <= quarter; ++k)
            {
                // The lower half covers phi from 0 to a quarter turn and the upper half goes on
                // from there. Both include the quarter-turn ring, at y = -0.5 and at y = 0.5, and
                // the strip AddRevolution puts between these two rings is the straight wall.
                const float phi = kPi * 0.5f * (float(half) + float(k) / float(quarter));
                profile.push_back({ 0.5f * std::sin(phi), centre - 0.5f * std::cos(phi), std::sin(phi), -std::cos(phi) });
            }
        }
        PrimitiveGeometry geometry;
        AddRevolution(geometry, profile);
        return geometry;
    }

    // A 10 by 10 square in the xz plane, centred on the origin and facing up, with one cell per
    // unit: 11 x 11 = 121 vertices and 600 indices.
    PrimitiveGeometry MakePlaneGeometry()
    {
        const int cells = 10;
        PrimitiveGeometry geometry;
        for (int j = 0; j <= cells; ++j)
            for (int i = 0; i <= cells; ++i)
            {
                PrimitiveVertex vertex;
                vertex.position = Vector3f(-5.0f + float(i), 0.0f, -5.0f + float(j));
                vertex.normal = Vector3f(0, 1, 0);
                vertex.uv = Vector2f(float(i) / float(cells), float(j) / float(cells));
                vertex.tangent = Vector4f(1, 0, 0, -1);
                geometry.vertices.push_back(vertex);
            }
        for (int j = 0; j < cells; ++j)
            for (int i = 0; i < cells; ++i)
            {
                // Rows run along x and follow each other along z, so c is one row of 11 further
                // on. The first cell has a = 0, b = 1, c = 11, d = 12, and its triangle 0, 11, 1
                // faces +y.
                const int a = j * (cells + 1) + i;
                const int b = a + 1;
                const int c = a + cells + 1;
                const int d = c + 1;
                for (int index : { a, c, b, b, c, d })
                    geometry.indices.push_back(uint16_t(index));
            }
        return geometry;
    }

    // A unit square in the xy plane that faces -z.
    PrimitiveGeometry MakeQuadGeometry()
    {
        PrimitiveGeometry geometry;
        const float corners[4][2] = { { -0.5f, -0.5f }, { 0.5f, -0.5f }, { 0.5f, 0.5f }, { -0.5f, 0.5f } };
        for (int i = 0; i < 4; ++i)
        {
            PrimitiveVertex vertex;
            vertex.position = Vector3f(corners[i][0], corners[i][1], 0.0f);
            vertex.normal = Vector3f(0, 0, -1);
            vertex.uv = Vector2f(corners[i][0] + 0.5f, corners[i][1] + 0.5f);
            vertex.tangent = Vector4f(1, 0, 0, -1);
            geometry.vertices.push_back(vertex);
        }
        // Corners 0 to 3 run round the square in the order that faces +z, so each triangle lists
        // its last two the other way round to match the -z normal.
        geometry.indices = { 0, 2, 1, 0, 3, 2 };
        return geometry;
    }

    namespace
    {
        // Flat-shaded triangles, each turned to face away from the origin (front faces wind clockwise seen
        // from outside), scaled so that the nearest face plane lies just outside the unit sphere.
        PrimitiveGeometry MakeEnclosingGeometry(const std::vector<Vector3f>& points, const std::vector<int>& triangles)
        {
            float nearest = 1e30f;
            for (size_t t = 0; t + 2 < triangles.size(); t += 3)
            {
                const Vector3f& a = points[size_t(triangles[t])];
                const Vector3f normal = Normalize(Cross(points[size_t(triangles[t + 1])] - a, points[size_t(triangles[t + 2])] - a));
                // Distance of the face's plane from the origin. The absolute value is needed
                // because the input triangles may be wound either way and are only turned in the
                // second pass.
                nearest = std::min(nearest, std::fabs(Dot(normal, a)));
            }
            // For the plain icosahedron with corners at distance 1 the face planes lie about 0.795
            // out, so the scale is about 1.2585. The origin must be strictly inside the shape: a
            // face plane through it would make nearest zero.
            const float scale = 1.0001f / nearest;
            PrimitiveGeometry geometry;
            for (size_t t = 0; t + 2 < triangles.size(); t += 3)
            {
                Vector3f corner[3] = { points[size_t(triangles[t])] * scale, points[size_t(triangles[t + 1])] * scale,
                    points[size_t(triangles[t + 2])] * scale };
                Vector3f normal = Normalize(Cross(corner[1] - corner[0], corner[2] - corner[0]));
                // The sum of the corners points from the origin to the triangle's middle. If the
                // normal goes against it, both winding and normal are flipped, so that they keep
                // agreeing.
                if (Dot(normal, corner[0] + corner[1] + corner[2]) < 0.0f)
                {
                    std::swap(corner[1], corner[2]);
                    normal = -normal;
                }
                for (const Vector3f& position : corner)
                {
                    PrimitiveVertex vertex;
                    vertex.position = position;
                    vertex.normal = normal;
                    vertex.uv = Vector2f(0, 0);
                    vertex.tangent = Vector4f(1, 0, 0, 1);
                    // Vertices are not shared between triangles, as each face has its own normal,
                    // so the indices simply count up. The index is taken before the push, while
                    // the size is still this vertex's position.
                    geometry.indices.push_back(uint16_t(geometry.vertices.size()));
                    geometry.vertices.push_back(vertex);
                }
            }
            return geometry;
        }

        // Twelve corners built from the golden ratio g, then brought to distance 1 from the
        // origin, and twenty triangles. The icosphere relies on that distance, since its new
        // midpoints are normalised to the same sphere.
        void Icosahedron(std::vector<Vector3f>& points, std::vector<int>& triangles)
        {
            const float g = (1.0f + std::sqrt(5.0f)) * 0.5f;
            points = { { -1, g, 0 }, { 1, g, 0 }, { -1, -g, 0 }, { 1, -g, 0 }, { 0, -1, g }, { 0, 1, g }, { 0, -1, -g },
                { 0, 1, -g }, { g, 0, -1 }, { g, 0, 1 }, { -g, 0, -1 }, { -g, 0, 1 } };
            for (Vector3f& point : points)
                point = Normalize(point);
            triangles = { 0, 11, 5, 0, 5, 1, 0, 1, 7, 0, 7, 10, 0, 10, 11, 1, 5, 9, 5, 11, 4, 11, 10, 2, 10, 7, 6, 7, 1, 8,
                3, 9, 4, 3, 4, 2, 3, 2, 6, 3, 6, 8, 3, 8, 9, 4, 9, 5, 2, 4, 11, 6, 2, 10, 8, 6, 7, 9, 8, 1 };
        }
    }

    PrimitiveGeometry MakeIcosahedronGeometry()
    {
        std::vector<Vector3f> points;
        std::vector<int> triangles;
        Icosahedron(points, triangles);
        return MakeEnclosingGeometry(points, triangles);
    }

    PrimitiveGeometry MakeIcosphereGeometry()
    {
        std::vector<Vector3f> points;
        std::vector<int> triangles;
        Icosahedron(points, triangles);
        // Each triangle split into four at its edge midpoints, pushed out onto the sphere.
        std::vector<int> split;
        for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        {
            int middle[3];
            for (int e = 0; e < 3; ++e)
            {
                // middle[0], middle[1] and middle[2] belong to the edges ab, bc and ca.
                const Vector3f m = Normalize(points[size_t(triangles[t + size_t(e)])] + points[size_t(triangles[t + size_t((e + 1) % 3)])]);
                // The neighbouring triangle meets the same edge from its other end, so points
                // closer than 0.0001 count as one. The 30 edges thus add 30 points to the first
                // 12.
                auto found = std::find_if(points.begin(), points.end(), [&](const Vector3f& p) { return SqrMagnitude(p - m) < 1e-8f; });
                // Taken before push_back, which may move the storage and invalidate found. When
                // nothing matched, this is the old size, which is exactly the index the pushed
                // point gets.
                middle[e] = int(found - points.begin());
                if (found == points.end())
                    points.push_back(m);
            }
            const int a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
            // Three corner triangles and the middle one, in the winding of the original: 20
            // triangles become 80, and 240 vertices once MakeEnclosingGeometry separates them.
            for (int index : { a, middle[0], middle[2], middle[0], b, middle[1], middle[2], middle[1], c, middle[0], middle[1], middle[2] })
                split.push_back(index);
        }
        return MakeEnclosingGeometry(points, split);
    }

    // The tip is at the origin and the 2 by 2 base at z = 1. MakeEnclosingGeometry cannot serve
    // here: the four side planes pass through the origin, which gives neither a distance to scale
    // by nor an outward direction.
    PrimitiveGeometry MakePyramidGeometry()
    {
        const Vector3f apex(0, 0, 0);
        const Vector3f base[4] = { { -1, -1, 1 }, { 1, -1, 1 }, { 1, 1, 1 }, { -1, 1, 1 } };
        // A point inside the pyramid, used only to tell outside from inside.
        const Vector3f centre(0, 0, 0.5f);
        PrimitiveGeometry geometry;
        auto add = [&](Vector3f a, Vector3f b, Vector3f c) {
            Vector3f normal = Normalize(Cross(b - a, c - a));
            // For the first side, (0, 0, 0), (-1, -1, 1), (1, -1, 1), the normal comes out along
            // (0, 1, 1), while the triangle's middle lies at (0, -0.67, 0.17) from centre. Their
            // product is negative, so the side is turned to face (0, -1, -1).
            if (Dot(normal, (a + b + c) * (1.0f / 3.0f) - centre) < 0.0f)
            {
                std::swap(b, c);
                normal = -normal;
            }
            for (const Vector3f& position : { a, b, c })
            {
                PrimitiveVertex vertex;
                vertex.position = position;
                vertex.normal = normal;
                vertex.uv = Vector2f(0, 0);
                vertex.tangent = Vector4f(1, 0, 0, 1);
                geometry.indices.push_back(uint16_t(geometry.vertices.size()));
                geometry.vertices.push_back(vertex);
            }
        };
        for (int i = 0; i < 4; ++i)
            add(apex, base[i], base[(i + 1) % 4]);
        add(base[0], base[1], base[2]);
        add(base[0], base[2], base[3]);
        return geometry;
    }

    // Replaces the mesh's vertices, indices and sub meshes with those of geometry.
    void FillMesh(Mesh& mesh, const PrimitiveGeometry& geometry)
    {
        using namespace Nerra;
        const uint32_t mask = (1u << kVertexChannelPosition) | (1u << kVertexChannelNormal) |
                              (1u << kVertexChannelTexCoord0) | (1u << kVertexChannelTangent);
        const uint32_t count = uint32_t(geometry.vertices.size());
        // Must come before the copying below: it sets the vertex count and the channels, and with
        // them the addresses and strides that put writes to.
        mesh.ResizeVertices(count, mask, kStreamsSingle, kChannelsFloat);
        const VertexData& data = mesh.GetVertexData();
        MinMaxAABB bounds;
        for (uint32_t v = 0; v < count; ++v)
        {
            const PrimitiveVertex& vertex = geometry.vertices[v];
            auto put = [&](int channel, const void* value, size_t bytes) {
                // Steps by the channel's stride rather than the value's size, so the copy works
                // whether the channels are interleaved or not. The byte counts passed in are those
                // of 3, 3, 2 and 4 floats.
                std::memcpy(data.GetChannelBegin(channel) + size_t(data.GetChannelStride(channel)) * v, value, bytes);
            };
            put(kVertexChannelPosition, &vertex.position, 12);
            put(kVertexChannelNormal, &vertex.normal, 12);
            put(kVertexChannelTexCoord0, &vertex.uv, 8);
            put(kVertexChannelTangent, &vertex.tangent, 16);
            for (int axis = 0; axis < 3; ++axis)
            {
                bounds.min[axis] = std::min(bounds.min[axis], vertex.position[axis]);
                bounds.max[axis] = std::max(bounds.max[axis], vertex.position[axis]);
            }
        }
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(geometry.indices.data());
        // The index buffer holds raw bytes, two per 16-bit index. The largest geometry here, the
        // capsule with 450 vertices, is far below the 65536 that such an index can address.
        mesh.GetIndexBuffer().assign(bytes, bytes + geometry.indices.size() * 2);
        // Built from the middle and the half size: the pyramid gives (0, 0, 0.5) and (1, 1, 0.5).
        // The one sub mesh covers everything, so it and the mesh share this box.
        const AABB box((bounds.min + bounds.max) * 0.5f, (bounds.max - bounds.min) * 0.5f);
        SubMesh subMesh;
        subMesh.indexCount = uint32_t(geometry.indices.size());
        subMesh.topology = kMeshTopologyTriangles;
        subMesh.firstVertex = 0;
        subMesh.vertexCount = count;
        subMesh.localAABB = box;
        mesh.GetSubMeshes().clear();
        mesh.GetSubMeshes().push_back(subMesh);
        mesh.SetLocalAABB(box);
        mesh.SetChannelsDirty(mask, true);
    }

    // The makers are stored as function pointers, so no geometry is built until one is called. The
    // array size is written out: a new row needs it raised too, and a size larger than the number
    // of rows would leave entries with a null function.
    const BuiltinMeshRecord kBuiltinMeshes[9] = {
        { "Cube.fbx", 10202, &MakeCubeGeometry },
        { "New-Cylinder.fbx", 10206, &MakeCylinderGeometry },
        { "New-Sphere.fbx", 10207, &MakeSphereGeometry },
        { "New-Capsule.fbx", 10208, &MakeCapsuleGeometry },
        { "New-Plane.fbx", 10209, &MakePlaneGeometry },
        { "Quad.fbx", 10210, &MakeQuadGeometry },
        { "icosphere.fbx", 10211, &MakeIcosphereGeometry },
        { "icosahedron.fbx", 10212, &MakeIcosahedronGeometry },
        { "pyramid.fbx", 10213, &MakePyramidGeometry },
    };
}
