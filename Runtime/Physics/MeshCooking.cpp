/*
 * CookMesh first runs ExtractCollisionData to fill local vertex, index and remap arrays, edits
 * them in place, then passes pointers into them to the kit's cooking functions, so the arrays only
 * have to outlive that call. Submeshes are appended one after another to a single 16-bit index
 * list, and the first one that fails ends the extraction. The cooking functions come from
 * GetPhysicsKitFactory, so a replaced table redirects cooking too.
 */
#include "Runtime/Physics/MeshCooking.h"

#include "Kits/PhysicsKit/NxPhysics.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/TriangleStrips.h"
#include "Runtime/Physics/MemoryStream.h"
#include "Runtime/Physics/PhysicsKitFactory.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/WeldVertices.h"

namespace
{
    constexpr int kConvexKind = 1;
    constexpr int kMirroredTransform = 4;

    // Appends one submesh's triangles; false when it is not made of triangles.
    bool AppendSubmeshTriangles(const Mesh& mesh, size_t subMeshIndex, dynamic_array<uint16_t>& indices)
    {
        if (subMeshIndex >= mesh.GetSubMeshCount())
        {
            ErrorString("Failed getting triangles. Submesh index is out of bounds.");
            return false;
        }
        const SubMesh& subMesh = mesh.GetSubMesh(subMeshIndex);
        const uint16_t* source = mesh.GetSubMeshIndexPointer(int(subMeshIndex));
        // A submesh without index data counts as zero indices: it adds nothing, yet still succeeds
        // when its topology fits.
        const size_t count = source != nullptr ? subMesh.indexCount : 0;
        if (subMesh.topology == kMeshTopologyTriangles)
        {
            const size_t at = indices.size();
            indices.resize_uninitialized(at + count);
            for (size_t i = 0; i < count; ++i)
                indices[at + i] = source[i];
            return true;
        }
        if (subMesh.topology == kMeshTopologyTriangleStrip)
        {
            const size_t at = indices.size();
            // The list grows by exactly the counted triangles times three, so StripToTriangles
            // must write that same number of indices. Its target pointer is taken after the
            // resize, which may move the storage.
            indices.resize_uninitialized(at + CountTrianglesInStrip(source, count) * 3);
            StripToTriangles(source, count, indices.data() + at);
            return true;
        }
        ErrorString("Failed to extract collision data: non-triangle mesh.");
        return false;
    }
}

bool ExtractCollisionData(Mesh& mesh, dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices,
    dynamic_array<uint16_t>& remap)
{
    const uint32_t vertexCount = mesh.GetVertexCount();
    if (vertexCount == 0)
        return false;
    if (!mesh.IsReadable())
    {
        ErrorStringObject("CollisionMeshData couldn't be created because the mesh has been marked as non-accessible",
            mesh.GetInstanceID());
        return false;
    }
    mesh.GetVertices(vertices);
    // The triangles and the remap index every vertex: a mesh without positions (a damaged file) gives none.
    if (vertices.size() != vertexCount)
    {
        ErrorStringObject("CollisionMeshData couldn't be created because the mesh has no vertex positions",
            mesh.GetInstanceID());
        return false;
    }
    indices.clear();
    for (size_t s = 0; s < mesh.GetSubMeshCount(); ++s)
        if (!AppendSubmeshTriangles(mesh, s, indices))
            return false;
    remap.clear();
    // The remap is accepted only with one entry per original vertex. Otherwise the identity below
    // replaces it, so callers can index it with any mesh vertex.
    if (!WeldVertices(vertices, indices, remap) || remap.size() != vertexCount)
    {
        // Nothing welded: every vertex keeps its index.
        remap.resize_uninitialized(vertexCount);
        for (uint32_t v = 0; v < vertexCount; ++v)
            remap[v] = uint16_t(v);
    }
    return true;
}

bool CookMesh(Mesh& mesh, int kind, const Matrix4x4f& matrix, int transformType, MemoryStream& stream)
{
    dynamic_array<Vector3f> vertices(kMemDynamicArray);
    dynamic_array<uint16_t> indices(kMemDynamicArray);
    dynamic_array<uint16_t> remap(kMemDynamicArray);
    if (!ExtractCollisionData(mesh, vertices, indices, remap))
        return false;
    // The points are transformed after welding, so the indices and the remap stay valid.
    if (transformType != 0)
        for (Vector3f& v : vertices)
            v = matrix.MultiplyVector3(v);
    // A lone triangle is entered twice, which makes 6 indices and 2 triangles. The three values
    // are copied out first because push_back may move the storage they are read from.
    if (indices.size() == 3)
    {
        const uint16_t triangle[3] = { indices[0], indices[1], indices[2] };
        indices.push_back(triangle[0]);
        indices.push_back(triangle[1]);
        indices.push_back(triangle[2]);
    }
    static_assert(sizeof(Vector3f) == 12);
    const PhysicsKitFactory& kit = GetPhysicsKitFactory();
    if (kind == kConvexKind)
    {
        NxConvexMeshDesc desc;
        desc.numVertices = NxU32(vertices.size());
        // The hull is computed from the points alone, so the extracted triangles are not passed
        // on.
        desc.numTriangles = 0;
        desc.pointStrideBytes = 12;
        desc.points = vertices.data();
        desc.flags = NX_CF_COMPUTE_CONVEX;
        return kit.cookConvexMesh(desc, stream);
    }
    NxTriangleMeshDesc desc;
    desc.numVertices = NxU32(vertices.size());
    desc.numTriangles = NxU32(indices.size() / 3);
    desc.pointStrideBytes = 12;
    // One triangle is three 16-bit indices, hence 6 bytes. This must agree with
    // NX_MF_16_BIT_INDICES below.
    desc.triangleStrideBytes = 6;
    desc.points = vertices.data();
    desc.triangles = indices.data();
    // Only bit 4 of the transform type matters here: type 5 flips the normals, type 3 does not.
    desc.flags = NX_MF_16_BIT_INDICES | ((transformType & kMirroredTransform) != 0 ? NX_MF_FLIPNORMALS : 0);
    desc.materialIndexStride = 0;
    desc.materialIndices = nullptr;
    desc.heightFieldVerticalAxis = NX_NOT_HEIGHTFIELD;
    desc.heightFieldVerticalExtent = 0;
    desc.pmap = nullptr;
    desc.convexEdgeThreshold = 0.001f;
    return kit.cookTriangleMesh(desc, stream);
}
