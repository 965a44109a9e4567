// Cooking, reading and keeping the kit's convex meshes, triangle meshes and height fields.
//
// Cooked stream, in the machine's byte order: the format word ("NXCV" convex, "NXTM" triangles), the
// version, the vertex count, the triangle count, the payload's byte count, then the vertices (three floats
// each), the triangles (three 32-bit indices each) and the end word "NXND". A convex stream holds the hull
// already computed, its faces wound outwards.
#include "Kits/PhysicsKit/BulletMeshes.h"
#include "Kits/PhysicsKit/NxStridedReads.h"

#include <algorithm>
#include <cstring>

#include <LinearMath/btConvexHullComputer.h>

namespace nxbullet
{
    namespace
    {
        // Taken from the lowest byte up, 4E 58 43 56 spells the four letters, so the text is
        // readable in a stream whose words are stored low byte first.
        constexpr NxU32 kConvexFormat = 0x5643584E;    // "NXCV"
        constexpr NxU32 kTriangleFormat = 0x4D54584E;  // "NXTM"
        constexpr NxU32 kEndWord = 0x444E584E;         // "NXND"
        constexpr NxU32 kVersion = 1;
        // Reads come in chunks pre-filled with this word: a chunk still holding it was not in the stream.
        constexpr NxU32 kUnreadFill = 0xDEADBEEF;
        // 16384 words make 65536 bytes, the most that ReadMeshPayload asks of the stream in one
        // read.
        constexpr NxU32 kChunkWords = 16384;

        // The order of these writes is the order in which ReadStream and ReadMeshPayload read, so
        // a change here needs the same change there and a new kVersion. Cooked data kept from
        // before is then refused by its version word instead of being misread.
        void WriteStream(NxStream& stream, NxU32 format, const KitVector<NxVec3>& vertices,
            const KitVector<NxU32>& triangles)
        {
            const NxU32 vertexCount = NxU32(vertices.size()), triangleCount = NxU32(triangles.size() / 3);
            stream.storeDword(format);
            stream.storeDword(kVersion);
            stream.storeDword(vertexCount);
            stream.storeDword(triangleCount);
            // Three floats per vertex and three indices per triangle, four bytes apiece: a
            // tetrahedron with 4 vertices and 4 triangles gives (12 + 12) * 4 = 96.
            // ReadMeshPayload works the same sum out again and refuses a stream where the two
            // differ.
            stream.storeDword((vertexCount * 3 + triangleCount * 3) * 4);
            stream.storeBuffer(vertices.data(), vertexCount * NxU32(sizeof(NxVec3)));
            stream.storeBuffer(triangles.data(), triangleCount * 3 * NxU32(sizeof(NxU32)));
            stream.storeDword(kEndWord);
        }

        // The stream's mesh, checked; false with the reason reported.
        bool ReadStream(const NxStream& stream, NxU32 format, const char* operation, KitVector<NxVec3>& vertices,
            KitVector<NxU32>& triangles)
        {
            // Reports and returns false in one step, so a failed check is a single return
            // statement and no failure goes unreported.
            auto refuse = [&](const char* why) {
                NX_KIT_REPORT(NXE_INVALID_PARAMETER, "%s: the stream is not a cooked mesh of this kind (%s).",
                    operation, why);
                return false;
            };
            if (stream.readDword() != format)
                return refuse("format word");
            if (stream.readDword() != kVersion)
                return refuse("version");
            // The counts are widened to 64 bits before any arithmetic: with two 32-bit counts, (v
            // * 3 + t * 3) * 4 stays below 2^37, so huge counts cannot wrap round to a small
            // payload that seems to match.
            const uint64_t vertexCount = stream.readDword();
            const uint64_t triangleCount = stream.readDword();
            const uint64_t payload = stream.readDword();
            if (const char* why = ReadMeshPayload(stream, vertexCount, triangleCount, payload, vertices, triangles))
                return refuse(why);
            return true;
        }

        // The hull of the points: its vertices and its faces fanned into triangles wound outwards.
        bool ComputeHull(const KitVector<NxVec3>& points, KitVector<NxVec3>& vertices, KitVector<NxU32>& triangles)
        {
            // The points must not be empty, as the address of the first one is taken. The two
            // zeros ask Bullet for no shrinking, so the hull passes through the outermost points
            // rather than lying inside them by a margin.
            btConvexHullComputer hull;
            hull.compute(&points[0].x, int(sizeof(NxVec3)), int(points.size()), 0, 0);
            if (hull.vertices.size() < 3 || hull.faces.size() < 1)
                return false;
            // The mean of the hull's vertices lies within a convex hull, which makes it the
            // reference point for telling outwards from inwards below.
            btVector3 centre(0, 0, 0);
            for (int i = 0; i < hull.vertices.size(); ++i)
            {
                vertices.push_back(ToNx(hull.vertices[i]));
                centre += hull.vertices[i];
            }
            centre /= btScalar(hull.vertices.size());
            for (int f = 0; f < hull.faces.size(); ++f)
            {
                // Bullet gives a face as the index of one of its edges. That edge's source vertex
                // becomes the corner shared by the whole fan.
                const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
                const int a = first->getSourceVertex();
                const btConvexHullComputer::Edge* edge = first->getNextEdgeOfFace();
                // Starting from the second edge, a face a, b, c, d gives (a, b, c) and (a, c, d)
                // and stops at the edge that leads back to a, so n corners make n - 2 triangles.
                // The guard ends the walk even if the edges never return to a; a face cannot have
                // more corners than the hull has vertices.
                for (int guard = 0; edge->getTargetVertex() != a && guard < hull.vertices.size(); ++guard)
                {
                    const int b = edge->getSourceVertex(), c = edge->getTargetVertex();
                    const btVector3 pa = hull.vertices[a], pb = hull.vertices[b], pc = hull.vertices[c];
                    const btVector3 normal = (pb - pa).cross(pc - pa);
                    // The vector from the hull's centre to the triangle's centroid points
                    // outwards. If the normal goes against it, b and c change places below, which
                    // reverses the winding. TriangleGeometry's one-sided ray test relies on this
                    // to tell front from back.
                    const bool outwards = normal.dot((pa + pb + pc) / 3 - centre) >= 0;
                    triangles.push_back(NxU32(a));
                    triangles.push_back(NxU32(outwards ? b : c));
                    triangles.push_back(NxU32(outwards ? c : b));
                    edge = edge->getNextEdgeOfFace();
                }
            }
            return !triangles.empty();
        }

        // Adds up the signed tetrahedra between the vertices' mean and the triangles. For a unit
        // cube, 12 triangles of area 0.5 at height 0.5 give 12 * (0.5 * 0.5 / 3) = 1. The final
        // absolute value makes the result the same for inward and outward winding, but the winding
        // must be consistent, or the parts cancel.
        NxReal HullVolume(const KitVector<NxVec3>& vertices, const KitVector<NxU32>& triangles)
        {
            if (vertices.empty())
                return 0;
            btVector3 centre(0, 0, 0);
            for (const NxVec3& v : vertices)
                centre += ToBt(v);
            // Measuring from the mean rather than the origin keeps the products small for a hull
            // modelled far from its origin, where large terms would cancel and lose precision.
            centre /= btScalar(vertices.size());
            btScalar volume = 0;
            for (size_t t = 0; t + 2 < triangles.size(); t += 3)
            {
                const btVector3 a = ToBt(vertices[triangles[t]]) - centre, b = ToBt(vertices[triangles[t + 1]]) - centre,
                                c = ToBt(vertices[triangles[t + 2]]) - centre;
                volume += a.dot(b.cross(c)) / 6;
            }
            return btFabs(volume);
        }

        // Takes out the first match and keeps the order of the rest. The item itself is not
        // deleted; that stays with the caller. Returns false if the item is not in the list.
        template<class T>
        bool EraseFrom(KitVector<T*>& list, T* item)
        {
            for (size_t i = 0; i < list.size(); ++i)
                if (list[i] == item)
                {
                    list.erase(list.begin() + ptrdiff_t(i));
                    return true;
                }
            return false;
        }
    }

    // ---- Geometry -----------------------------------------------------------------------------------

    TriangleGeometry::TriangleGeometry(KitVector<NxVec3>&& vertices, KitVector<NxU32>&& triangles,
        KitVector<NxU32>&& faces)
        : m_Vertices(std::move(vertices)), m_Triangles(std::move(triangles)), m_Faces(std::move(faces))
    {
        // Without triangles, m_Array and m_Tree stay null: Tree() gives null and Raycast finds
        // nothing. A height field whose cells are all holes ends up here.
        if (m_Triangles.empty() || m_Vertices.empty())
            return;
        // Bullet keeps these pointers and does not copy the data, so m_Vertices and m_Triangles
        // must not be resized or reassigned while the tree exists. That is also why the class
        // cannot be copied.
        btIndexedMesh part;
        part.m_numTriangles = int(m_Triangles.size() / 3);
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(m_Triangles.data());
        part.m_triangleIndexStride = 3 * int(sizeof(NxU32));
        part.m_numVertices = int(m_Vertices.size());
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(m_Vertices.data());
        part.m_vertexStride = int(sizeof(NxVec3));
        part.m_indexType = PHY_INTEGER;
        // The vertices are three plain floats, and this tells Bullet so whatever its own scalar
        // type is.
        part.m_vertexType = PHY_FLOAT;
        m_Array.reset(new btTriangleIndexVertexArray());
        m_Array->addIndexedMesh(part, PHY_INTEGER);
        // The flag asks for quantized bounds, which make smaller tree nodes. The tree is built
        // here, once, so the arrays must be complete by now.
        m_Tree.reset(new btBvhTriangleMeshShape(m_Array.get(), true));
    }

    TriangleGeometry::~TriangleGeometry()
    {
        // The tree refers to the array and the array points into the vectors, so they go in that
        // order.
        m_Tree.reset();
        m_Array.reset();
    }

    namespace
    {
        // Collects the closest hit while Bullet walks the tree. Raycast must fill the fields
        // without initializers before the walk, and best means something only once found is set.
        struct NearestFace : btTriangleCallback
        {
            const TriangleGeometry* geometry;
            const KitVector<NxU32>* faces;
            btVector3 origin, direction;
            btScalar maxDistance;
            bool doubleSided;
            bool found = false;
            TriangleGeometry::Hit best{};

            // Intersects the ray with one triangle by solving for the hit's weights on b and c and
            // its distance, using the exact vertices from the geometry.
            void Test(NxU32 triangle)
            {
                const KitVector<NxVec3>& v = geometry->Vertices();
                const KitVector<NxU32>& t = geometry->Triangles();
                const btVector3 a = ToBt(v[t[triangle * 3]]), b = ToBt(v[t[triangle * 3 + 1]]),
                                c = ToBt(v[t[triangle * 3 + 2]]);
                const btVector3 e1 = b - a, e2 = c - a;
                const btVector3 normal = e1.cross(e2);
                // A normal along the ray, or square to it, means that the ray meets the back of
                // the face or runs edge on.
                if (!doubleSided && direction.dot(normal) >= 0)
                    return;
                const btVector3 p = direction.cross(e2);
                const btScalar det = e1.dot(p);
                // det is the negated dot product of direction and normal, so it nears zero for a
                // ray parallel to the face or for a triangle without area. Leaving here avoids
                // dividing by it. A back face gives a negative det, and the signed inverse below
                // still yields correct weights.
                if (btFabs(det) < btScalar(1e-12))
                    return;
                const btScalar inverse = 1 / det;
                const btVector3 s = origin - a;
                // u is the weight of corner b and w that of corner c, leaving 1 - u - w for a.
                // With u = 0.25 and w = 0.5, the hit is a quarter a, a quarter b and half c.
                const btScalar u = s.dot(p) * inverse;
                if (u < 0 || u > 1)
                    return;
                const btVector3 q = s.cross(e1);
                const btScalar w = direction.dot(q) * inverse;
                if (w < 0 || u + w > 1)
                    return;
                const btScalar distance = e2.dot(q) * inverse;
                // The distance is in length units because the direction is a unit vector. On a tie
                // the hit found first stays, so for an edge shared by two faces the tree's order
                // decides.
                if (distance < 0 || distance > maxDistance || (found && distance >= best.distance))
                    return;
                found = true;
                best.distance = distance;
                // With a face table, the index is translated to the kit's numbering, as height
                // fields need because their holes leave gaps. Otherwise the triangle's own index
                // is the face.
                best.face = faces->empty() ? triangle : (*faces)[triangle];
                best.u = u;
                best.v = w;
                // The normal follows the winding even when a double-sided ray comes from behind,
                // so it may point along the ray.
                best.normal = normal.normalized();
            }

            // The vertices and the part number passed in are ignored: there is one indexed mesh in
            // the array, so the triangle index alone leads to the corners.
            void processTriangle(btVector3*, int, int triangleIndex) override { Test(NxU32(triangleIndex)); }
        };
    }

    bool TriangleGeometry::Raycast(const btVector3& origin, const btVector3& direction, btScalar maxDistance,
        bool doubleSided, Hit& hit) const
    {
        if (!m_Tree)
            return false;
        NearestFace nearest;
        nearest.geometry = this;
        nearest.faces = &m_Faces;
        nearest.origin = origin;
        nearest.direction = direction;
        nearest.maxDistance = maxDistance;
        nearest.doubleSided = doubleSided;
        // The tree's walk takes a finite segment: cut it at the far side of the bounds.
        btVector3 lo, hi;
        m_Tree->getAabb(btTransform::getIdentity(), lo, hi);
        // No point of the box is farther from the origin than the distance to its centre plus half
        // its diagonal; the full diagonal and the 1 are slack. For a 2 x 2 x 2 box with its centre
        // 10 away, this gives 10 + 3.46 + 1 = 14.46. The caller's own limit is still checked in
        // NearestFace::Test.
        const btScalar reach = (origin - (lo + hi) * 0.5f).length() + (hi - lo).length() + 1;
        m_Tree->performRaycast(&nearest, origin, origin + direction * btMin(maxDistance, reach));
        if (!nearest.found)
            return false;
        // Written only on success; after a miss the caller's hit is unchanged.
        hit = nearest.best;
        return true;
    }

    // ---- Convex mesh --------------------------------------------------------------------------------

    ConvexMesh::ConvexMesh(KitVector<NxVec3>&& vertices, KitVector<NxU32>&& triangles)
        : m_Vertices(std::move(vertices)), m_Triangles(std::move(triangles))
    {
        m_Volume = HullVolume(m_Vertices, m_Triangles);
        // TriangleGeometry takes over the arrays it is given, so it gets copies, and the mesh
        // keeps its own for getVertices and getTriangles. The empty face table makes a hit's face
        // the hull's triangle index.
        KitVector<NxVec3> v(m_Vertices);
        KitVector<NxU32> t(m_Triangles);
        m_Faces.reset(new TriangleGeometry(std::move(v), std::move(t), KitVector<NxU32>()));
    }

    // ---- Height field -------------------------------------------------------------------------------

    void HeightField::Load(const NxHeightFieldDesc& desc)
    {
        m_Rows = desc.nbRows;
        m_Columns = desc.nbColumns;
        // The product is taken in size_t so that it is not cut to 32 bits. Samples lie row by row:
        // sample (r, c) is at r * m_Columns + c, which Build, HeightAt and getSample rely on.
        m_Samples.resize(size_t(m_Rows) * m_Columns);
        const unsigned char* bytes = static_cast<const unsigned char*>(desc.samples);
        // Copying bytes works for any stride and alignment of the source. Load checks nothing
        // itself, so its callers test the descriptor first.
        for (size_t i = 0; i < m_Samples.size(); ++i)
            std::memcpy(&m_Samples[i], bytes + i * desc.sampleStride, 4);
    }

    bool HeightField::loadFromDesc(const NxHeightFieldDesc& desc)
    {
        // Refused before Load, so a bad descriptor leaves the old samples and the shapes made from
        // them as they were.
        if (!desc.isValid())
        {
            NX_KIT_REPORT(NXE_INVALID_PARAMETER, "loadFromDesc: the height-field descriptor is invalid.");
            return false;
        }
        Load(desc);
        // The triangles of a shape come from the samples at the time it was built, so a reload has
        // to remake the users' shapes, and then their actors' collision, which would otherwise
        // still use the former shape. Neither call may add or remove a user, as the list is being
        // walked.
        for (ShapeCore* core : m_Users)
        {
            core->MakeBulletShape();
            core->actor->RebuildCollision();
        }
        return true;
    }

    // getReferenceCount is the length of this list, so a shape must be removed as often as it was
    // added, or releaseHeightField keeps refusing.
    void HeightField::RemoveUser(ShapeCore* core) { EraseFrom(m_Users, core); }

    namespace
    {
        // The shape's high bits go above the low seven of the sample's material: material 5 with
        // high bits 2 is 5 | 256 = 261, and that full number is compared with the hole material.
        bool IsHole(NxU32 material, NxU32 highBits, NxU32 holeMaterial)
        {
            return (material | (highBits << 7)) == holeMaterial;
        }
    }

    std::unique_ptr<TriangleGeometry> HeightField::Build(NxReal heightScale, NxReal rowScale, NxReal columnScale,
        NxU32 highBits, NxU32 holeMaterial) const
    {
        // One vertex per sample, even where holes leave it unused, so that a vertex has the same
        // index as its sample. Rows run along x and columns along z.
        KitVector<NxVec3> vertices(m_Samples.size());
        for (NxU32 r = 0; r < m_Rows; ++r)
            for (NxU32 c = 0; c < m_Columns; ++c)
            {
                const NxU32 word = m_Samples[size_t(r) * m_Columns + c];
                vertices[size_t(r) * m_Columns + c] = NxVec3(NxReal(r) * rowScale,
                    NxReal(NxHeightFieldSample::Height(word)) * heightScale, NxReal(c) * columnScale);
            }
        KitVector<NxU32> triangles, faces;
        // Comparing r + 1 rather than subtracting from the unsigned count gives no cells for a
        // field of zero or one row.
        for (NxU32 r = 0; r + 1 < m_Rows; ++r)
            for (NxU32 c = 0; c + 1 < m_Columns; ++c)
            {
                const NxU32 v00 = r * m_Columns + c, v01 = v00 + 1, v10 = v00 + m_Columns, v11 = v10 + 1;
                const NxU32 word = m_Samples[v00];
                // Numbered by cell, holes included, so a face keeps its number whichever cells are
                // holes. With 3 columns, cell (1, 0) has 2 * (1 * 2 + 0) = 4, and its triangles
                // are faces 4 and 5.
                const NxU32 face = 2 * (r * (m_Columns - 1) + c);
                const bool diagonal = NxHeightFieldSample::TessFlag(word) != 0;
                // Wound so that the faces look up (+y) under positive scales.
                const NxU32 first[3] = { v00, v01, diagonal ? v11 : v10 };
                // With the flag set, the cell is (v00, v01, v11) and (v00, v11, v10), sharing the
                // edge v00-v11; otherwise (v00, v01, v10) and (v01, v11, v10), sharing v01-v10.
                // HeightAt must split cells the same way, or its heights would leave the triangles
                // that rays hit.
                const NxU32 second[3] = { diagonal ? v00 : v01, v11, v10 };
                if (!IsHole(NxHeightFieldSample::Material0(word), highBits, holeMaterial))
                {
                    triangles.insert(triangles.end(), first, first + 3);
                    // Pushed together with the triangle, so faces stays parallel to the triangle
                    // list when holes are skipped.
                    faces.push_back(face);
                }
                if (!IsHole(NxHeightFieldSample::Material1(word), highBits, holeMaterial))
                {
                    triangles.insert(triangles.end(), second, second + 3);
                    faces.push_back(face + 1);
                }
            }
        return std::unique_ptr<TriangleGeometry>(
            new TriangleGeometry(std::move(vertices), std::move(triangles), std::move(faces)));
    }

    bool HeightField::HeightAt(NxReal x, NxReal z, NxReal heightScale, NxReal rowScale, NxReal columnScale,
        NxU32 highBits, NxU32 holeMaterial, NxReal& height) const
    {
        const NxReal fr = x / rowScale, fc = z / columnScale;
        // Written as a negated test so that a NaN, such as 0 / 0 from a zero scale, is refused
        // too; it must not reach the conversion to an integer below.
        if (!(fr >= 0 && fc >= 0 && fr <= NxReal(m_Rows - 1) && fc <= NxReal(m_Columns - 1)))
            return false;
        // A point on the far edge belongs to the last cell: with 5 rows, fr = 4 gives r = min(4,
        // 3) = 3 and tr = 1. This needs at least two rows and two columns, since the subtraction
        // is unsigned.
        const NxU32 r = std::min(NxU32(fr), m_Rows - 2), c = std::min(NxU32(fc), m_Columns - 2);
        const NxReal tr = fr - NxReal(r), tc = fc - NxReal(c);
        auto h = [&](NxU32 row, NxU32 column) {
            return NxReal(NxHeightFieldSample::Height(m_Samples[size_t(row) * m_Columns + column])) * heightScale;
        };
        const NxU32 word = m_Samples[size_t(r) * m_Columns + c];
        const NxReal h00 = h(r, c), h01 = h(r, c + 1), h10 = h(r + 1, c), h11 = h(r + 1, c + 1);
        bool first;
        if (NxHeightFieldSample::TessFlag(word) != 0)
        {
            // Diagonal (0, 0)-(1, 1): the first triangle holds (0, 1), the second (1, 0).
            first = tc >= tr;
            // Steps along the two edges of the triangle that run parallel to the axes. With h00 =
            // 0, h01 = 4, h11 = 8, tr = 0.25 and tc = 0.75, the first triangle gives 0 + 4 * 0.25
            // + 4 * 0.75 = 4.
            height = first ? h00 + (h11 - h01) * tr + (h01 - h00) * tc : h00 + (h10 - h00) * tr + (h11 - h10) * tc;
        }
        else
        {
            // Diagonal (1, 0)-(0, 1): the first triangle holds (0, 0).
            first = tr + tc <= 1;
            // The second triangle lacks (0, 0), so it is measured back from (1, 1). At tr = 0, tc
            // = 1 it gives h11 + (h01 - h11) = h01, in agreement with the first triangle on their
            // shared edge.
            height = first ? h00 + (h10 - h00) * tr + (h01 - h00) * tc
                           : h11 + (h01 - h11) * (1 - tr) + (h10 - h11) * (1 - tc);
        }
        const NxU32 material = first ? NxHeightFieldSample::Material0(word) : NxHeightFieldSample::Material1(word);
        // Over a hole, height has already been set when false is returned; outside the field it is
        // left alone. Callers should use it only after true.
        return !IsHole(material, highBits, holeMaterial);
    }

    // ---- SDK ----------------------------------------------------------------------------------------

    NxConvexMesh* SDK::createConvexMesh(const NxStream& stream)
    {
        KitVector<NxVec3> vertices;
        KitVector<NxU32> triangles;
        if (!ReadStream(stream, kConvexFormat, "createConvexMesh", vertices, triangles))
            return nullptr;
        // The stream's hull is used as it stands and not computed again. The SDK owns the mesh
        // through its list until releaseConvexMesh or ReleaseMeshes deletes it.
        ConvexMesh* mesh = new ConvexMesh(std::move(vertices), std::move(triangles));
        m_ConvexMeshes.push_back(mesh);
        return mesh;
    }

    void SDK::releaseConvexMesh(NxConvexMesh& mesh)
    {
        // The pointer is only compared until it turns up in the list, so a mesh that is unknown
        // here is reported without being read.
        ConvexMesh* own = static_cast<ConvexMesh*>(&mesh);
        for (ConvexMesh* m : m_ConvexMeshes)
            if (m == own)
            {
                if (own->getReferenceCount() != 0)
                {
                    NX_KIT_REPORT(NXE_INVALID_OPERATION, "releaseConvexMesh: a shape still holds the mesh.");
                    return;
                }
                // Erasing invalidates the loop's iterators, so the function must return right
                // after this and not go on round the loop.
                EraseFrom(m_ConvexMeshes, own);
                delete own;
                return;
            }
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "releaseConvexMesh: the mesh is not one of this SDK's.");
    }

    NxTriangleMesh* SDK::createTriangleMesh(const NxStream& stream)
    {
        KitVector<NxVec3> vertices;
        KitVector<NxU32> triangles;
        if (!ReadStream(stream, kTriangleFormat, "createTriangleMesh", vertices, triangles))
            return nullptr;
        // Unlike ConvexMesh, a triangle mesh keeps no arrays of its own; its getters read those of
        // this geometry.
        TriangleMesh* mesh = new TriangleMesh(std::unique_ptr<TriangleGeometry>(
            new TriangleGeometry(std::move(vertices), std::move(triangles), KitVector<NxU32>())));
        m_TriangleMeshes.push_back(mesh);
        return mesh;
    }

    void SDK::releaseTriangleMesh(NxTriangleMesh& mesh)
    {
        TriangleMesh* own = static_cast<TriangleMesh*>(&mesh);
        for (TriangleMesh* m : m_TriangleMeshes)
            if (m == own)
            {
                // A refused mesh stays in the list, so it can be released again once its last
                // shape has let go.
                if (own->getReferenceCount() != 0)
                {
                    NX_KIT_REPORT(NXE_INVALID_OPERATION, "releaseTriangleMesh: a shape still holds the mesh.");
                    return;
                }
                EraseFrom(m_TriangleMeshes, own);
                delete own;
                return;
            }
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "releaseTriangleMesh: the mesh is not one of this SDK's.");
    }

    NxHeightField* SDK::createHeightField(const NxHeightFieldDesc& desc)
    {
        // The constructor loads the samples without checking, so the descriptor is tested before
        // it runs.
        if (!desc.isValid())
        {
            NX_KIT_REPORT(NXE_INVALID_PARAMETER, "createHeightField: the height-field descriptor is invalid.");
            return nullptr;
        }
        HeightField* field = new HeightField(desc);
        m_HeightFields.push_back(field);
        return field;
    }

    void SDK::releaseHeightField(NxHeightField& heightField)
    {
        HeightField* own = static_cast<HeightField*>(&heightField);
        for (HeightField* f : m_HeightFields)
            if (f == own)
            {
                // The count is the number of shapes registered through AddUser; loadFromDesc
                // reaches the field's shapes by the same list.
                if (own->getReferenceCount() != 0)
                {
                    NX_KIT_REPORT(NXE_INVALID_OPERATION, "releaseHeightField: a shape still holds the height field.");
                    return;
                }
                EraseFrom(m_HeightFields, own);
                delete own;
                return;
            }
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "releaseHeightField: the height field is not one of this SDK's.");
    }

    void SDK::ReleaseMeshes()
    {
        // The scenes went first, so no shape holds them any more.
        for (ConvexMesh* m : m_ConvexMeshes)
            delete m;
        for (TriangleMesh* m : m_TriangleMeshes)
            delete m;
        for (HeightField* f : m_HeightFields)
            delete f;
        // Clearing the lists drops the deleted pointers, so a second call finds nothing to delete.
        m_ConvexMeshes.clear();
        m_TriangleMeshes.clear();
        m_HeightFields.clear();
    }
}

using namespace nxbullet;

bool NxCookConvexMesh(const NxConvexMeshDesc& desc, NxStream& stream)
{
    // Fails without a report if cooking has not been started, unlike the failures below.
    if (!CookingStarted())
        return false;
    // Only descriptions that ask for the hull to be computed are cooked; one that brings its own
    // faces without that flag is refused.
    if (!desc.isValid() || (desc.flags & NX_CF_COMPUTE_CONVEX) == 0)
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxCookConvexMesh: the convex mesh description is invalid.");
        return false;
    }
    KitVector<NxVec3> points(desc.numVertices);
    for (NxU32 v = 0; v < desc.numVertices; ++v)
        points[v] = nxread::PointAt(desc.points, desc.pointStrideBytes, v);
    KitVector<NxVec3> vertices;
    KitVector<NxU32> triangles;
    // The stream is untouched until the hull is known to exist, so a failure leaves no partial
    // mesh in it.
    if (!ComputeHull(points, vertices, triangles))
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxCookConvexMesh: the points span no hull.");
        return false;
    }
    WriteStream(stream, kConvexFormat, vertices, triangles);
    return true;
}

bool NxCookTriangleMesh(const NxTriangleMeshDesc& desc, NxStream& stream)
{
    if (!CookingStarted())
        return false;
    if (!desc.isValid())
    {
        NX_KIT_REPORT(NXE_INVALID_PARAMETER, "NxCookTriangleMesh: the triangle mesh description is invalid.");
        return false;
    }
    KitVector<NxVec3> vertices(desc.numVertices);
    for (NxU32 v = 0; v < desc.numVertices; ++v)
        vertices[v] = nxread::PointAt(desc.points, desc.pointStrideBytes, v);
    const bool small = (desc.flags & NX_MF_16_BIT_INDICES) != 0;
    const bool flip = (desc.flags & NX_MF_FLIPNORMALS) != 0;
    // Indices are widened to 32 bits here, so the stream has one index format whatever the source
    // used.
    KitVector<NxU32> triangles(size_t(desc.numTriangles) * 3);
    for (NxU32 t = 0; t < desc.numTriangles; ++t)
    {
        triangles[t * 3] = nxread::IndexAt(desc.triangles, desc.triangleStrideBytes, small, t, 0);
        // Exchanging the second and third corner turns (0, 1, 2) into (0, 2, 1), which reverses
        // the normal and so the side that a one-sided ray can hit.
        triangles[t * 3 + 1] = nxread::IndexAt(desc.triangles, desc.triangleStrideBytes, small, t, flip ? 2 : 1);
        triangles[t * 3 + 2] = nxread::IndexAt(desc.triangles, desc.triangleStrideBytes, small, t, flip ? 1 : 2);
    }
    WriteStream(stream, kTriangleFormat, vertices, triangles);
    return true;

}

namespace nxbullet
{
    const char* ReadMeshPayload(const NxStream& stream, uint64_t vertexCount, uint64_t triangleCount, uint64_t payload,
        KitVector<NxVec3>& vertices, KitVector<NxU32>& triangles)
    {
        // The least that passes is 3 vertices and 1 triangle, with (9 + 3) * 4 = 48 bytes. It also
        // means that the loop below runs at least once.
        if (vertexCount < 3 || triangleCount < 1 || payload != (vertexCount * 3 + triangleCount * 3) * 4)
            return "counts";
        // Chunk by chunk, so that counts beyond the stream's length cost no more than the stream holds.
        KitVector<NxU32> words;
        const uint64_t total = payload / 4;
        for (uint64_t done = 0; done < total;)
        {
            const NxU32 n = NxU32(std::min<uint64_t>(kChunkWords, total - done));
            // resize fills just the new words and keeps those already read, but it may move the
            // buffer, so the write address is taken after it. For 40000 words the chunks are
            // 16384, 16384 and 7232.
            words.resize(size_t(done + n), kUnreadFill);
            stream.readBuffer(words.data() + done, n * 4);
            bool unread = true;
            // Stops at the first word that differs from the fill, so for ordinary data this costs
            // one comparison per chunk. A chunk with any other word in it goes on to the later
            // checks.
            for (NxU32 i = 0; i < n && unread; ++i)
                unread = words[size_t(done + i)] == kUnreadFill;
            if (unread)
                return "shorter than its counts";
            done += n;
        }
        // Reading the end word also leaves the stream just behind the mesh, so that whatever
        // follows it can be read next.
        if (stream.readDword() != kEndWord)
            return "end word";
        vertices.resize(size_t(vertexCount));
        // Relies on NxVec3 being exactly three floats; the indices then start at word vertexCount
        // * 3.
        std::memcpy(static_cast<void*>(vertices.data()), words.data(), size_t(vertexCount) * sizeof(NxVec3));
        triangles.assign(words.begin() + ptrdiff_t(vertexCount * 3), words.end());
        for (const NxVec3& v : vertices)
            if (!v.isFinite())
                return "vertex not finite";
        // Later code uses the indices to reach into the vertices without a check of its own, in
        // HullVolume, NearestFace::Test and Bullet's tree, so they are checked before any mesh is
        // built.
        for (NxU32 index : triangles)
            if (index >= vertexCount)
                return "index out of range";
        // The last three refusals come after both outputs may have been filled, so callers must go
        // by the result and not by whether the arrays are empty.
        return nullptr;
    }
}
