#pragma once
// The kit's convex meshes, triangle meshes and height fields over Bullet, and the exact ray test of
// their triangles. A triangle mesh keeps one Bullet tree that every shape made from it wraps; a
// height-field shape builds the triangles of its own scales from the field's samples.
// Internal to Kits/PhysicsKit.

#include <memory>

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include "Kits/PhysicsKit/BulletKit.h"

namespace nxbullet
{
    // Triangles in a shape's frame with Bullet's tree over them.
    class TriangleGeometry : public KitObject
    {
    public:
        // Takes the arrays; faces[t] is the kit's face index of triangle t (empty: t itself).
        TriangleGeometry(KitVector<NxVec3>&& vertices, KitVector<NxU32>&& triangles, KitVector<NxU32>&& faces);
        ~TriangleGeometry();
        TriangleGeometry(const TriangleGeometry&) = delete;
        TriangleGeometry& operator=(const TriangleGeometry&) = delete;

        bool Empty() const { return m_Triangles.empty(); }
        btBvhTriangleMeshShape* Tree() const { return m_Tree.get(); }
        const KitVector<NxVec3>& Vertices() const { return m_Vertices; }
        const KitVector<NxU32>& Triangles() const { return m_Triangles; }

        struct Hit
        {
            btScalar distance;
            NxU32 face;
            btScalar u, v;
            btVector3 normal;  // of the face, by its winding
        };
        // The nearest face along the ray (local frame, unit direction) within maxDistance; the back of a
        // face counts only when doubleSided.
        bool Raycast(const btVector3& origin, const btVector3& direction, btScalar maxDistance, bool doubleSided,
            Hit& hit) const;

    private:
        KitVector<NxVec3> m_Vertices;
        KitVector<NxU32> m_Triangles;
        KitVector<NxU32> m_Faces;
        std::unique_ptr<btTriangleIndexVertexArray> m_Array;
        std::unique_ptr<btBvhTriangleMeshShape> m_Tree;
    };

    class ConvexMesh final : public NxConvexMesh, public KitObject
    {
    public:
        ConvexMesh(KitVector<NxVec3>&& vertices, KitVector<NxU32>&& triangles);
        ~ConvexMesh() override = default;
        NxU32 getCount(NxU32, int what) const override
        {
            return what == 0 ? NxU32(m_Vertices.size()) : NxU32(m_Triangles.size() / 3);
        }
        const NxVec3* getVertices() const override { return m_Vertices.data(); }
        const NxU32* getTriangles() const override { return m_Triangles.data(); }
        NxU32 getReferenceCount() const override { return m_References; }

        void AddReference() { ++m_References; }
        void RemoveReference() { --m_References; }
        NxReal Volume() const { return m_Volume; }
        // The hull's faces for exact ray tests.
        const TriangleGeometry& Faces() const { return *m_Faces; }

    private:
        KitVector<NxVec3> m_Vertices;
        KitVector<NxU32> m_Triangles;
        std::unique_ptr<TriangleGeometry> m_Faces;
        NxReal m_Volume = 0;
        NxU32 m_References = 0;
    };

    class TriangleMesh final : public NxTriangleMesh, public KitObject
    {
    public:
        explicit TriangleMesh(std::unique_ptr<TriangleGeometry> geometry) : m_Geometry(std::move(geometry)) {}
        ~TriangleMesh() override = default;
        NxU32 getCount(NxU32, int what) const override
        {
            return what == 0 ? NxU32(m_Geometry->Vertices().size()) : NxU32(m_Geometry->Triangles().size() / 3);
        }
        const NxVec3* getVertices() const override { return m_Geometry->Vertices().data(); }
        const NxU32* getTriangles() const override { return m_Geometry->Triangles().data(); }
        NxU32 getReferenceCount() const override { return m_References; }

        void AddReference() { ++m_References; }
        void RemoveReference() { --m_References; }
        const TriangleGeometry& Geometry() const { return *m_Geometry; }

    private:
        std::unique_ptr<TriangleGeometry> m_Geometry;
        NxU32 m_References = 0;
    };

    class HeightField final : public NxHeightField, public KitObject
    {
    public:
        explicit HeightField(const NxHeightFieldDesc& desc) { Load(desc); }
        ~HeightField() override = default;
        bool loadFromDesc(const NxHeightFieldDesc& desc) override;
        NxU32 getNbRows() const override { return m_Rows; }
        NxU32 getNbColumns() const override { return m_Columns; }
        NxU32 getSample(NxU32 row, NxU32 column) const override
        {
            return row < m_Rows && column < m_Columns ? m_Samples[size_t(row) * m_Columns + column] : 0;
        }
        NxU32 getReferenceCount() const override { return NxU32(m_Users.size()); }

        void AddUser(ShapeCore* core) { m_Users.push_back(core); }
        void RemoveUser(ShapeCore* core);
        // The field's triangles under the shape's scales, holes left out.
        std::unique_ptr<TriangleGeometry> Build(NxReal heightScale, NxReal rowScale, NxReal columnScale,
            NxU32 highBits, NxU32 holeMaterial) const;
        // The surface height at local (x, z) under those scales; false outside or over a hole.
        bool HeightAt(NxReal x, NxReal z, NxReal heightScale, NxReal rowScale, NxReal columnScale, NxU32 highBits,
            NxU32 holeMaterial, NxReal& height) const;

    private:
        void Load(const NxHeightFieldDesc& desc);

        NxU32 m_Rows = 0, m_Columns = 0;
        KitVector<NxU32> m_Samples;
        KitVector<ShapeCore*> m_Users;
    };

    // Cooking was started (NxInitCooking) and not closed.
    bool CookingStarted();

    // The vertices and triangles a cooked stream holds after its header: the payload's byte count must match the
    // counts, the words be in the stream, the end word follow, the vertices be finite and the indices in range.
    // Null when read, else why not.
    const char* ReadMeshPayload(const NxStream& stream, uint64_t vertexCount, uint64_t triangleCount, uint64_t payload,
        KitVector<NxVec3>& vertices, KitVector<NxU32>& triangles);
}
