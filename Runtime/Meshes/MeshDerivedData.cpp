/*
 * Computes bounds, normals, per-bone boxes and transformed copies from the vertex, index, skin and
 * blend shape data a mesh keeps on the CPU. Positions are first unpacked into a temporary float
 * array, and an empty array stands for data that could not be read. The box code grows a min/max
 * pair point by point and converts it to centre and extents at the end. Vertex indices and bone
 * numbers that fall outside their arrays are skipped. Methods that rewrite vertex data wait on the
 * render fence first and mark the changed channels dirty afterwards.
 */
#include "Runtime/Meshes/MeshDerivedData.h"

#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/VertexChannelAccess.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace Nerra;

namespace
{
    const uint32_t kVertexBit = 1u << kVertexChannelPosition;
    const uint32_t kNormalBit = 1u << kVertexChannelNormal;

    // The positions as packed floats; empty when the block was freed.
    dynamic_array<Vector3f> ReadPositions(const VertexData& data)
    {
        dynamic_array<Vector3f> positions(kMemTempAlloc);
        positions.resize_uninitialized(data.GetVertexCount());
        // The array was sized without being filled, so a failed read must empty it; callers test
        // for that instead of a return code.
        if (!ReadChannelFloats(data, kVertexChannelPosition, reinterpret_cast<float*>(positions.data()), 3))
            positions.clear();
        return positions;
    }

    // The running value is the first argument of min and max, so a NaN coordinate compares false
    // and leaves the box unchanged.
    inline void GrowMinMax(Vector3f& min, Vector3f& max, const Vector3f& p)
    {
        min.x = std::min(min.x, p.x);
        min.y = std::min(min.y, p.y);
        min.z = std::min(min.z, p.z);
        max.x = std::max(max.x, p.x);
        max.y = std::max(max.y, p.y);
        max.z = std::max(max.z, p.z);
    }

    inline void Grow(MinMaxAABB& box, const Vector3f& p) { GrowMinMax(box.min, box.max, p); }

    // The AABB takes a centre and half sizes: min (0, 0, 0) and max (4, 2, 0) give centre (2, 1,
    // 0) and extents (2, 1, 0).
    AABB BoxFromMinMax(const Vector3f& min, const Vector3f& max)
    {
        return AABB((min + max) * 0.5f, (max - min) * 0.5f);
    }

    // The box of the positions the submesh's indices reference; the zero box without any.
    AABB SubMeshBox(const Mesh& mesh, const dynamic_array<Vector3f>& positions, const SubMesh& subMesh)
    {
        const size_t bufferBytes = mesh.GetTotalIndexCount() * 2;
        // Tested before the subtraction below, which is unsigned and would wrap for a range
        // starting past the end.
        if (subMesh.firstByte >= bufferBytes || positions.empty())
            return AABB::zero;
        // Clamps the stored count to the buffer: with 24 bytes, firstByte 12 and indexCount 10,
        // only (24 - 12) / 2 = 6 indices are read.
        const size_t count = std::min<size_t>(subMesh.indexCount, (bufferBytes - subMesh.firstByte) / 2);
        const uint8_t* indices = reinterpret_cast<const uint8_t*>(mesh.GetIndexData()) + subMesh.firstByte;
        Vector3f min(INFINITY, INFINITY, INFINITY), max(-INFINITY, -INFINITY, -INFINITY);
        // Without this flag a submesh whose indices are all skipped would turn the infinite start
        // values into a NaN centre.
        bool any = false;
        for (size_t i = 0; i < count; ++i)
        {
            uint16_t index;
            std::memcpy(&index, indices + 2 * i, 2);
            if (index >= positions.size())
                continue;
            GrowMinMax(min, max, positions[index]);
            any = true;
        }
        return any ? BoxFromMinMax(min, max) : AABB::zero;
    }

    // Each influence with weight > 0 naming a bone of the cache; influences past it are skipped.
    template<class Visit>
    void ForEachInfluence(const BoneInfluence& influence, size_t boneCount, Visit visit)
    {
        for (int slot = 0; slot < 4; ++slot)
        {
            const int bone = influence.boneIndex[slot];
            // The size of a positive weight does not matter: a bone moving a vertex only slightly
            // still has to enclose it.
            if (influence.weight[slot] > 0.0f && bone >= 0 && size_t(bone) < boneCount)
                visit(size_t(bone));
        }
    }

    // Scaling changes a vector's length, so the result is normalised again. Anything no longer
    // than 1e-5, such as the zero normal of an unused vertex, becomes exactly zero instead of
    // being divided by almost nothing.
    Vector3f TransformNormal(const Matrix3x3f& m, const Vector3f& n)
    {
        const Vector3f out = m.MultiplyVector3(n);
        const float length = Magnitude(out);
        return length > 1e-5f ? out / length : Vector3f(0, 0, 0);
    }
}

void CalculateNormals(const void* positions, size_t positionStride, const uint32_t* triangles, size_t vertexCount,
                      size_t triangleCount, void* normals, size_t normalStride)
{
    const uint8_t* in = static_cast<const uint8_t*>(positions);
    uint8_t* out = static_cast<uint8_t*>(normals);
    // Copying the bytes out lets positions sit at any stride, also inside interleaved vertex data.
    auto position = [&](size_t i) {
        Vector3f p;
        std::memcpy(&p, in + i * positionStride, sizeof(p));
        return p;
    };
    auto normal = [&](size_t i) { return reinterpret_cast<float*>(out + i * normalStride); };
    // The output doubles as the accumulator, so it has to start at zero; RecalculateNormals passes
    // an uninitialised array. Because this runs before any position is read, the two arrays must
    // not overlap.
    for (size_t v = 0; v < vertexCount; ++v)
        std::memset(normal(v), 0, 3 * sizeof(float));
    for (size_t t = 0; t < triangleCount; ++t)
    {
        const uint32_t i0 = triangles[3 * t], i1 = triangles[3 * t + 1], i2 = triangles[3 * t + 2];
        if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount)
            continue;
        const Vector3f p0 = position(i0);
        // The cross product's length is twice the triangle's area, which gives the weighting:
        // (0,0,0), (2,0,0), (0,2,0) adds (0, 0, 4), while the same triangle at half the size adds
        // (0, 0, 1).
        const Vector3f n = Cross(position(i1) - p0, position(i2) - p0);
        for (uint32_t i : {i0, i1, i2})
        {
            float* sum = normal(i);
            sum[0] += n.x;
            sum[1] += n.y;
            sum[2] += n.z;
        }
    }
    for (size_t v = 0; v < vertexCount; ++v)
    {
        float* n = normal(v);
        const float squared = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
        // Compared with exactly zero, not a tolerance, so small triangles still yield unit normals
        // while unused vertices avoid 0 / 0.
        if (squared != 0.0f)
        {
            const float length = std::sqrt(squared);
            n[0] /= length;
            n[1] /= length;
            n[2] /= length;
        }
    }
}

// Refreshes the mesh box and the submesh boxes without telling anyone; RecalculateBounds adds the
// notifications. The mesh box covers all vertices and shapes, whereas a submesh box covers only
// the undisplaced vertices its indices use, so the two can differ.
void Mesh::RecalculateBoundsInternal()
{
    const uint32_t vertexCount = m_VertexData.GetVertexCount();
    const dynamic_array<Vector3f> positions = ReadPositions(m_VertexData);
    // A mesh with vertices but no readable positions keeps its old boxes, while one without
    // vertices goes on and gets the zero box.
    if (vertexCount > 0 && positions.empty())
        return;   // the CPU copy was freed
    Vector3f min(INFINITY, INFINITY, INFINITY), max(-INFINITY, -INFINITY, -INFINITY);
    for (const Vector3f& p : positions)
        GrowMinMax(min, max, p);
    // Every shape fully applied: what a renderer may show whatever the weights.
    const dynamic_array<BlendShapeVertex>& shapeVertices = m_Shapes.vertices;
    for (const MeshBlendShape& shape : m_Shapes.shapes)
    {
        // The sum is made in size_t so that it cannot wrap at 32 bits, then clamped to the shape
        // vertices that exist.
        const size_t end = std::min<size_t>(size_t(shape.firstVertex) + shape.vertexCount, shapeVertices.size());
        for (size_t i = shape.firstVertex; i < end; ++i)
            if (shapeVertices[i].index < positions.size())
                GrowMinMax(min, max, positions[shapeVertices[i].index] + shapeVertices[i].vertex);
    }
    m_LocalAABB = vertexCount > 0 ? BoxFromMinMax(min, max) : AABB::zero;
    for (SubMesh& subMesh : m_SubMeshes)
        subMesh.localAABB = SubMeshBox(*this, positions, subMesh);
}

// The boxes are updated before the messages go out, so listeners that read them see the new
// values.
void Mesh::RecalculateBounds()
{
    RecalculateBoundsInternal();
    NotifyUsers(Messages::kOnDidModifyMeshBounds);
    NotifyIntermediateUsers(1);
}

void Mesh::RecalculateSubMeshBounds(size_t subMesh)
{
    if (subMesh >= m_SubMeshes.size())
        return;
    // Sends no message; SetIndices calls this and notifies the users itself.
    m_SubMeshes[subMesh].localAABB = SubMeshBox(*this, ReadPositions(m_VertexData), m_SubMeshes[subMesh]);
}

void Mesh::RecalculateNormals()
{
    if (m_StreamCompression != 0)
        return;
    WaitOnRenderFence();
    const uint32_t vertexCount = m_VertexData.GetVertexCount();
    if (vertexCount > 0 && m_VertexData.GetDataPtr() != nullptr)
    {
        // Adds the normal channel if it is missing. The positions are read after this step, so it
        // depends on the resize keeping the contents of existing channels.
        ResizeVertices(vertexCount, m_VertexData.GetChannelMask() | kNormalBit);
        dynamic_array<uint32_t> triangles(kMemTempAlloc);
        // Quads and strips arrive here already split into triangles. The submeshes go into one
        // list, so a vertex shared by two of them gets a single normal smoothed across both.
        GetTriangles(triangles);
        const dynamic_array<Vector3f> positions = ReadPositions(m_VertexData);
        dynamic_array<Vector3f> normals(kMemTempAlloc);
        normals.resize_uninitialized(vertexCount);
        CalculateNormals(positions.data(), sizeof(Vector3f), triangles.data(), vertexCount, triangles.size() / 3,
                         normals.data(), sizeof(Vector3f));
        WriteChannelFloats(m_VertexData, kVertexChannelNormal, reinterpret_cast<const float*>(normals.data()), 3);
    }
    SetChannelsDirty(kNormalBit, false);
}

// Returns one box per bind pose, in that bone's own space, computed on the first call and reused
// afterwards. The reference points at the member, so its contents change when the cache is
// rebuilt.
const dynamic_array<MinMaxAABB>& Mesh::GetCachedBonesBounds()
{
    const size_t boneCount = m_BindPose.size();
    // The size is the only sign that the cache is filled; a mesh without bind poses matches at
    // once with an empty array.
    if (m_CachedBonesAABB.size() == boneCount)
        return m_CachedBonesAABB;
    dynamic_array<MinMaxAABB> boxes(m_CachedBonesAABB.get_label());
    boxes.resize_initialized(boneCount, MinMaxAABB());
    m_CachedBonesAABB.swap(boxes);
    const dynamic_array<Vector3f> positions = ReadPositions(m_VertexData);
    // Skin and vertices can differ in length, and only vertices that have both can be assigned to
    // a bone.
    const size_t vertexCount = std::min(positions.size(), m_Skin.size());

    if (m_Shapes.vertices.empty())
    {
        for (size_t v = 0; v < vertexCount; ++v)
            ForEachInfluence(m_Skin[v], boneCount, [&](size_t bone) {
                // The bind pose takes the vertex from mesh space into the bone's space.
                Grow(m_CachedBonesAABB[bone], m_BindPose[bone].MultiplyPoint3(positions[v]));
            });
        return m_CachedBonesAABB;
    }

    // Per vertex the smallest and largest position over the base and every shape displacing it; the two
    // arrays live on the stack while they are small.
    const size_t bytes = 12 * vertexCount + 15;
    alignas(16) uint8_t stackMin[2000], stackMax[2000];
    dynamic_array<Vector3f> heapMin(kMemTempAlloc), heapMax(kMemTempAlloc);
    Vector3f* lowest = reinterpret_cast<Vector3f*>(stackMin);
    Vector3f* highest = reinterpret_cast<Vector3f*>(stackMax);
    // 165 vertices need 12 * 165 + 15 = 1995 bytes and stay on the stack; 166 need 2007 and move
    // to the heap.
    if (bytes >= 2000)
    {
        heapMin.resize_uninitialized(vertexCount);
        heapMax.resize_uninitialized(vertexCount);
        lowest = heapMin.data();
        highest = heapMax.data();
    }
    // Starting from the base position keeps the undeformed vertex inside the range, and gives
    // vertices no shape touches a range of one point.
    for (size_t v = 0; v < vertexCount; ++v)
        lowest[v] = highest[v] = positions[v];
    const dynamic_array<BlendShapeVertex>& shapeVertices = m_Shapes.vertices;
    for (const MeshBlendShape& shape : m_Shapes.shapes)
    {
        const size_t end = std::min<size_t>(size_t(shape.firstVertex) + shape.vertexCount, shapeVertices.size());
        for (size_t i = shape.firstVertex; i < end; ++i)
        {
            const uint32_t index = shapeVertices[i].index;
            // Each displacement is added to the base position alone, not to other shapes: x = 1
            // with shapes of +2 and -3 gives a lowest of -2 and a highest of 3.
            if (index < vertexCount)
                GrowMinMax(lowest[index], highest[index], positions[index] + shapeVertices[i].vertex);
        }
    }
    for (size_t v = 0; v < vertexCount; ++v)
        ForEachInfluence(m_Skin[v], boneCount, [&](size_t bone) {
            Grow(m_CachedBonesAABB[bone], m_BindPose[bone].MultiplyPoint3(lowest[v]));
            Grow(m_CachedBonesAABB[bone], m_BindPose[bone].MultiplyPoint3(highest[v]));
        });
    return m_CachedBonesAABB;
}

// Replaces this mesh's vertices, indices, submeshes and skin with the source's. Positions, normals
// and tangents go through the transform; UVs and colours are carried over unchanged.
void Mesh::CopyTransformed(const Mesh& source, const Matrix4x4f& transform)
{
    const VertexData& from = source.m_VertexData;
    // Count and mask are held by value because the resize below may change the very data they came
    // from.
    const uint32_t vertexCount = from.GetVertexCount();
    const uint32_t channels = from.GetChannelMask();
    if (vertexCount > 0 && from.GetDataPtr() == nullptr)
        return;   // nothing left on the CPU to copy

    // Everything is read before this mesh is written: the source may be this mesh.
    auto read = [&](int channel, int components) {
        dynamic_array<float> values(kMemTempAlloc);
        values.resize_initialized(size_t(vertexCount) * size_t(components), 0.0f);
        // An empty result marks a channel that could not be read, and the write step later skips
        // it.
        if (!ReadChannelFloats(from, channel, values.data(), components))
            values.clear();
        return values;
    };
    dynamic_array<float> positions = read(kVertexChannelPosition, 3);
    dynamic_array<float> normals = read(kVertexChannelNormal, 3);
    dynamic_array<float> tangents = read(kVertexChannelTangent, 4);
    const dynamic_array<float> uv0 = read(kVertexChannelTexCoord0, 2);
    const dynamic_array<float> uv1 = read(kVertexChannelTexCoord1, 2);
    dynamic_array<uint32_t> colors(kMemTempAlloc);
    // Only colours stored as 4-byte words are taken, since they are copied as raw bytes without
    // conversion.
    if (from.HasChannel(kVertexChannelColor) && from.GetChannel(kVertexChannelColor).format == kVertexChannelFormatColor)
    {
        colors.resize_uninitialized(vertexCount);
        const uint8_t* in = from.GetChannelBegin(kVertexChannelColor);
        for (uint32_t v = 0; v < vertexCount; ++v)
            std::memcpy(&colors[v], in + size_t(v) * size_t(from.GetChannelStride(kVertexChannelColor)), 4);
    }

    WaitOnRenderFence();
    ResizeVertices(vertexCount, channels);

    for (uint32_t v = 0; v < positions.size() / 3; ++v)
    {
        Vector3f p(positions[3 * v], positions[3 * v + 1], positions[3 * v + 2]);
        p = transform.MultiplyPoint3(p);
        std::memcpy(&positions[3 * v], &p, sizeof(p));
    }
    Matrix3x3f normalMatrix(transform);
    // The inverse transpose keeps normals perpendicular to their surface under uneven scaling:
    // with scale (2, 1, 1), the direction (1, 1, 0) becomes (0.5, 1, 0) before normalising.
    normalMatrix.InvertTranspose();
    for (uint32_t v = 0; v < normals.size() / 3; ++v)
    {
        const Vector3f n = TransformNormal(normalMatrix, Vector3f(normals[3 * v], normals[3 * v + 1], normals[3 * v + 2]));
        std::memcpy(&normals[3 * v], &n, sizeof(n));
    }
    for (uint32_t v = 0; v < tangents.size() / 4; ++v)
    {
        const Vector3f t =
            TransformNormal(normalMatrix, Vector3f(tangents[4 * v], tangents[4 * v + 1], tangents[4 * v + 2]));
        std::memcpy(&tangents[4 * v], &t, sizeof(t));   // w stays
    }
    if (!positions.empty())
        WriteChannelFloats(m_VertexData, kVertexChannelPosition, positions.data(), 3);
    if (!normals.empty())
        WriteChannelFloats(m_VertexData, kVertexChannelNormal, normals.data(), 3);
    if (!tangents.empty())
        WriteChannelFloats(m_VertexData, kVertexChannelTangent, tangents.data(), 4);
    if (!uv0.empty())
        WriteChannelFloats(m_VertexData, kVertexChannelTexCoord0, uv0.data(), 2);
    if (!uv1.empty())
        WriteChannelFloats(m_VertexData, kVertexChannelTexCoord1, uv1.data(), 2);
    // The destination is checked again because its layout was chosen by the resize, not copied
    // from the source.
    if (!colors.empty() && m_VertexData.HasChannel(kVertexChannelColor) &&
        m_VertexData.GetChannel(kVertexChannelColor).format == kVertexChannelFormatColor)
    {
        uint8_t* out = m_VertexData.GetChannelBegin(kVertexChannelColor);
        for (uint32_t v = 0; v < vertexCount; ++v)
            std::memcpy(out + size_t(v) * size_t(m_VertexData.GetChannelStride(kVertexChannelColor)), &colors[v], 4);
    }

    m_IndexBuffer = source.m_IndexBuffer;
    m_SubMeshes = source.m_SubMeshes;
    m_Skin = source.m_Skin;
    // The colour words were copied byte for byte, so the flag describing their byte order has to
    // travel with them.
    m_VertexColorsSwizzled = source.m_VertexColorsSwizzled;
    m_LocalAABB = source.m_LocalAABB;
    // The skin just copied can ask for the skinned streams.
    ResizeVertices(vertexCount, channels);
    // Passes true as SetIndices does, since the index buffer was replaced along with the vertices.
    SetChannelsDirty(channels, true);
    ClearSkinCaches();
}
