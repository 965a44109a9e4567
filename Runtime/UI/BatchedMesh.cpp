/*
 * Turns the items of a canvas into one mesh whose sub-meshes are its draw batches. Build drops the
 * previous result, lets SortItems copy the items into drawing order, joins neighbours that share
 * material and texture, then bakes their vertices and writes 16-bit quad indices. Sub-mesh,
 * material, property block and placeholder flag of a batch share one index, which is what lets a
 * canvas draw batch b as sub-mesh b. Working arrays sit on the stack for small canvases and in
 * temporary heap blocks for larger ones.
 */
#include "Runtime/UI/BatchedMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshCreation.h"
#include "Runtime/GfxDevice/TransformVertices.h"
#include "Runtime/Meshes/VertexData.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    using UI::CanvasItem;
    using UI::UIVertex;

    // The three masks share no bit, and each becomes a vertex stream of its own in Build.
    // kVertexChannels has to describe exactly the members of UIVertex, because whole UIVertex
    // records are written into that stream.
    constexpr uint32_t kVertexChannels = 13;
    constexpr uint32_t kNormalTangentChannels = 0x22;
    constexpr uint32_t kSecondUVChannels = 0x10;
    constexpr uint32_t kCreatedHideFlags = 13;
    constexpr int kCodeAwakeMode = 4;
    // Keys and item copies up to these counts live on the stack.
    constexpr int kStackKeys = 124;
    // An item is far larger than a sort key, so fewer fit: 15 items stay on the stack, a sixteenth
    // sends them all to the heap.
    constexpr int kStackItems = 15;

    // What the sort compares, copied out of the items so that sorting moves four integers at a
    // time instead of whole items.
    struct SortKey
    {
        int depth;
        int index;
        int material;
        int texture;
    };

    struct Box
    {
        float left, bottom, right, top;
    };

    // A run of neighbouring sorted items starting at firstItem. vertexTotal can be cut below the
    // sum of its items when the mesh is full; a placeholder has one item, no vertices and drawable
    // false.
    struct Batch
    {
        int vertexTotal;
        int firstItem;
        int itemCount;
        bool drawable;
    };

    // A temporary array on the stack up to N elements, else in a temporary heap block.
    template<class T, int N>
    class TemporaryArray
    {
    public:
        // The storage is raw: no constructor or destructor of T runs, so T must be plain data and
        // an element must be written before it is read. m_Data may point into the object itself,
        // so the array has to stay where it was constructed.
        explicit TemporaryArray(int count)
        {
            if (count > N)
            {
                m_Heap.resize_uninitialized(size_t(count) * sizeof(T));
                m_Data = reinterpret_cast<T*>(m_Heap.data());
            }
            else
                m_Data = reinterpret_cast<T*>(m_Stack);
        }
        T* data() { return m_Data; }
        T& operator[](int i) { return m_Data[i]; }

    private:
        alignas(16) unsigned char m_Stack[sizeof(T) * N];
        dynamic_array<unsigned char> m_Heap{ kMemTempAlloc };
        T* m_Data;
    };

    // (x * (y + 1)) >> 8: a byte scaled by another in integers.
    inline uint8_t Scale(uint8_t x, uint32_t y) { return uint8_t((uint32_t(x) * (y + 1)) >> 8); }
}

namespace UI
{
    // The z extent is dropped and a rotated box gives the upright rectangle around it. With the
    // identity matrix, (0, 0) to (10, 20) has centre (5, 10) and extent (5, 10), which gives x 0,
    // y 0, width 10, height 20.
    Rectf CanvasItemScreenRect(const Vector3f& boundsMin, const Vector3f& boundsMax, const Matrix4x4f& matrix)
    {
        const Vector3f center((boundsMin.x + boundsMax.x) * 0.5f, (boundsMin.y + boundsMax.y) * 0.5f,
            (boundsMin.z + boundsMax.z) * 0.5f);
        const Vector3f extent((boundsMax.x - boundsMin.x) * 0.5f, (boundsMax.y - boundsMin.y) * 0.5f,
            (boundsMax.z - boundsMin.z) * 0.5f);
        const AABB box = TransformAABBCorners(AABB(center, extent), matrix);
        return Rectf(box.m_Center.x - box.m_Extent.x, box.m_Center.y - box.m_Extent.y, 2.0f * box.m_Extent.x,
            2.0f * box.m_Extent.y);
    }

    BatchedMesh::~BatchedMesh() { Clear(); }

    // m_Alpha keeps its last value here, so a caller cannot tell from GetAlpha that the mesh is
    // gone; it has to remember by itself that a build is due.
    void BatchedMesh::Clear()
    {
        // Only while the mesh is still alive: a world teardown may have deleted every object already.
        if (m_Mesh != nullptr && Object::FindLoadedObject(m_MeshID) == m_Mesh)
            DeleteObject(m_Mesh);
        m_Mesh = nullptr;
        m_MeshID = 0;
        // Build creates the blocks with new and m_Properties holds that reference; it is given up
        // here.
        for (MaterialPropertyBlock* block : m_Properties)
            ThreadSharedObject::Release(block);
        m_Materials.clear();
        m_Properties.clear();
        m_Placeholders.clear();
    }

    // SortItems repeats this test on precomputed edges instead of calling it, so a change here
    // needs the same change there.
    bool BatchedMesh::Overlaps(const Rectf& a, const Rectf& b)
    {
        return a.x + a.width >= b.x && b.x + b.width >= a.x && a.y + a.height >= b.y && b.y + b.height >= a.y;
    }

    // An item's depth is one more than the deepest earlier item it overlaps, or 0 if it overlaps
    // none. Say B overlaps A, and C overlaps neither: the depths are 0, 1, 0, so C is drawn before
    // B and can share a batch with A. The items themselves are copied once, at the end, so out
    // must not be the same array as items.
    void BatchedMesh::SortItems(const CanvasItem* items, int count, CanvasItem* out)
    {
        TemporaryArray<SortKey, kStackKeys> keys(count);
        // The rectangles' edges side by side: the quadratic pass reads nothing else.
        TemporaryArray<Box, kStackKeys> boxes(count);
        for (int i = 0; i < count; ++i)
        {
            const Rectf& r = items[i].screenRect;
            boxes[i] = Box{ r.x, r.y, r.x + r.width, r.y + r.height };
        }
        TemporaryArray<int, kStackKeys> depths(count);
        for (int i = 0; i < count; ++i)
        {
            const Box b = boxes[i];
            int depth = 0;
            // Without branches: most pairs of a canvas do not overlap, in no predictable pattern.
            for (int j = 0; j < i; ++j)
            {
                const Box& a = boxes[j];
                const int overlaps = int(a.right >= b.left) & int(b.right >= a.left) & int(a.top >= b.bottom) &
                    int(b.top >= a.bottom);
                // Negating overlaps gives a mask: 1 becomes all ones and keeps depths[j] + 1, 0
                // stays 0 and leaves depth as it was.
                depth = std::max(depth, (depths[j] + 1) & -overlaps);
            }
            depths[i] = depth;
            keys[i] = SortKey{ depth, i, items[i].material, items[i].texture };
        }
        // The index last keeps equal keys in hierarchy order, so that a build is reproducible.
        std::sort(keys.data(), keys.data() + count, [](const SortKey& a, const SortKey& b) {
            // Depth has to decide first. An item that overlaps an earlier one is at least one
            // deeper, so grouping by material and texture can never move it underneath.
            if (a.depth != b.depth)
                return a.depth < b.depth;
            if (a.material != b.material)
                return a.material < b.material;
            if (a.texture != b.texture)
                return a.texture < b.texture;
            return a.index < b.index;
        });
        for (int i = 0; i < count; ++i)
            out[i] = items[keys[i].index];
    }

    // Works in four passes over the sorted items: form the batches, bake the vertices, write the
    // indices, then record what each batch is drawn with. The items are only read, and their
    // vertex arrays must stay alive until the call returns.
    void BatchedMesh::Build(const CanvasItem* items, int count, float alpha, bool normals, bool positionUVs)
    {
        using namespace Nerra;
        Clear();
        // Null items count as an empty canvas: a mesh is still created, but there are no batches.
        if (items == nullptr || count < 0)
            count = 0;

        TemporaryArray<CanvasItem, kStackItems> ordered(count);
        SortItems(items, count, ordered.data());

        dynamic_array<Batch> batches(kMemTempAlloc);
        batches.reserve(size_t(count));
        uint32_t vertexTotal = 0;
        for (int i = 0; i < count;)
        {
            const CanvasItem& first = ordered[i];
            if (first.placeholder)
            {
                // A placeholder ends the run before it, so two items of equal material on either
                // side of it stay in separate batches and the nested canvas can be drawn between
                // them.
                batches.push_back(Batch{ 0, i, 1, false });
                ++i;
                continue;
            }
            Batch batch{ 0, i, 0, true };
            while (i < count && !ordered[i].placeholder && ordered[i].material == first.material &&
                   ordered[i].texture == first.texture)
            {
                batch.vertexTotal += std::max(ordered[i].vertexCount, 0);
                ++batch.itemCount;
                ++i;
            }
            vertexTotal += uint32_t(batch.vertexTotal);
            batches.push_back(batch);
        }
        // Indices are 16-bit: a canvas is drawn only as far as they reach.
        if (vertexTotal > 65536)
        {
            ErrorString("A canvas has more than 65536 vertices; the rest is not drawn.");
            uint32_t kept = 0;
            for (Batch& batch : batches)
            {
                // Batches are shortened, not removed, so their numbering stays as it is. With
                // 65530 vertices kept, room is 6: a batch of 10 is cut to 4, a whole quad, and a
                // following batch of 8 finds room 2 and is cut to 0.
                const uint32_t room = 65536 - kept;
                if (uint32_t(batch.vertexTotal) > room)
                    batch.vertexTotal = int(room & ~3u);
                kept += uint32_t(batch.vertexTotal);
            }
            vertexTotal = kept;
        }

        m_Mesh = CreateMeshObject(kMemGeometry, kCodeAwakeMode);
        m_Mesh->SetHideFlags(kCreatedHideFlags);
        m_Mesh->SetName("BatchedMesh");
        // Clear looks the mesh up by this ID before it touches the pointer.
        m_MeshID = m_Mesh->GetInstanceID();

        // The optional channels get streams of their own, so that the first one keeps the 24-byte
        // stride of UIVertex whichever flags are set.
        StreamsLayout streams = {};
        int stream = 0;
        streams.channelMasks[stream++] = kVertexChannels;
        uint32_t channelMask = kVertexChannels;
        if (normals)
        {
            streams.channelMasks[stream++] = kNormalTangentChannels;
            channelMask |= kNormalTangentChannels;
        }
        if (positionUVs)
        {
            streams.channelMasks[stream++] = kSecondUVChannels;
            channelMask |= kSecondUVChannels;
        }
        m_Mesh->ResizeVertices(vertexTotal, channelMask, streams, kChannelsFloat);
        const VertexData& data = m_Mesh->GetVertexData();

        // Alpha 1 gives 256, which leaves a byte unchanged.
        const int a = int(std::floor(alpha * 255.0f + 0.5f));
        // The mask assumes an alpha from 0 to 1. An alpha of 0.5 rounds to 128 and gives the
        // factor 129.
        const uint32_t alphaFactor = uint32_t(a & 0xff) + 1;

        // These pointers lead into the buffer that ResizeVertices sized, so the vertices must not
        // be resized again until baking is done.
        uint8_t* vertexOut = data.GetChannelBegin(kVertexChannelPosition);
        const int vertexStride = data.GetChannelStride(kVertexChannelPosition);
        uint8_t* normalOut = normals ? data.GetChannelBegin(kVertexChannelNormal) : nullptr;
        uint8_t* tangentOut = normals ? data.GetChannelBegin(kVertexChannelTangent) : nullptr;
        const int normalStride = normals ? data.GetChannelStride(kVertexChannelNormal) : 0;
        const int tangentStride = normals ? data.GetChannelStride(kVertexChannelTangent) : 0;
        uint8_t* uv1Out = positionUVs ? data.GetChannelBegin(kVertexChannelTexCoord1) : nullptr;
        const int uv1Stride = positionUVs ? data.GetChannelStride(kVertexChannelTexCoord1) : 0;
        // Baking writes UIVertex records straight into the stream, so with another stride it would
        // write over the wrong bytes. The batches are kept but emptied, and nothing is drawn for
        // them.
        if (vertexTotal > 0 && (vertexOut == nullptr || vertexStride != int(sizeof(UIVertex))))
        {
            ErrorString("The batched mesh's vertex layout is not the UI vertex.");
            vertexTotal = 0;
            for (Batch& batch : batches)
                batch.vertexTotal = 0;
        }

        // The boxes as the vertices are baked: the mesh's, and each batch's over its own vertex range.
        Vector3f meshMin(INFINITY, INFINITY, INFINITY), meshMax(-INFINITY, -INFINITY, -INFINITY);
        dynamic_array<AABB> batchBoxes(kMemTempAlloc);
        // Batches that bake nothing, placeholders among them, keep this zero box.
        batchBoxes.resize_initialized(batches.size(), AABB::zero);
        uint32_t written = 0;
        for (size_t batchIndex = 0; batchIndex < batches.size(); ++batchIndex)
        {
            const Batch& batch = batches[batchIndex];
            if (!batch.drawable)
                continue;
            Vector3f batchMin(INFINITY, INFINITY, INFINITY), batchMax(-INFINITY, -INFINITY, -INFINITY);
            const uint32_t batchFirst = written;
            // Counts down what the batch may still hold after the limit was applied. With 4 left,
            // an item of 8 vertices gives its first 4 and ends the batch.
            int left = batch.vertexTotal;
            for (int k = 0; k < batch.itemCount && left > 0; ++k)
            {
                const CanvasItem& item = ordered[batch.firstItem + k];
                const int n = std::min(std::max(item.vertexCount, 0), left);
                if (n == 0 || item.vertices == nullptr)
                    continue;
                left -= n;
                // The three channels come from one interleaved array, so they share a stride and
                // differ only in their offset.
                TransformVerticesSources sources;
                const uint8_t* source = reinterpret_cast<const uint8_t*>(item.vertices);
                sources.data[kVertexChannelPosition] = source + offsetof(UIVertex, position);
                sources.data[kVertexChannelColor] = source + offsetof(UIVertex, color);
                sources.data[kVertexChannelTexCoord0] = source + offsetof(UIVertex, uv);
                sources.stride[kVertexChannelPosition] = sources.stride[kVertexChannelColor] =
                    sources.stride[kVertexChannelTexCoord0] = int(sizeof(UIVertex));
                uint8_t* out = vertexOut + size_t(written) * sizeof(UIVertex);
                TransformVertices(sources, out, item.matrix, n, false);

                // Scale adds one by itself, hence the minus one. Item alpha 255 at canvas alpha
                // 0.5 gives 255 * 129 >> 8 = 128, and an opaque vertex then ends at 128 as well.
                const uint32_t itemAlpha = Scale(item.color.a, alphaFactor - 1);
                UIVertex* baked = reinterpret_cast<UIVertex*>(out);
                for (int v = 0; v < n; ++v)
                {
                    const Vector3f& p = baked[v].position;
                    batchMin = Vector3f(std::min(batchMin.x, p.x), std::min(batchMin.y, p.y), std::min(batchMin.z, p.z));
                    batchMax = Vector3f(std::max(batchMax.x, p.x), std::max(batchMax.y, p.y), std::max(batchMax.z, p.z));
                    ColorRGBA32& c = baked[v].color;
                    c.r = Scale(c.r, item.color.r);
                    c.g = Scale(c.g, item.color.g);
                    c.b = Scale(c.b, item.color.b);
                    c.a = Scale(c.a, itemAlpha);
                }
                if (uv1Out != nullptr)
                    for (int v = 0; v < n; ++v)
                    {
                        // Taken from the source, not from the baked vertex: these are positions in
                        // renderer space, before the item's matrix.
                        const float uv[2] = { item.vertices[v].position.x, item.vertices[v].position.y };
                        std::memcpy(uv1Out + size_t(written + uint32_t(v)) * size_t(uv1Stride), uv, sizeof(uv));
                    }
                if (normalOut != nullptr && tangentOut != nullptr)
                {
                    // The quads are treated as flat, so one normal and one tangent serve the whole
                    // item. They are directions, so only the 3x3 part of the matrix is applied and
                    // a translation leaves them alone.
                    const Vector3f in[2] = { Vector3f(0.0f, 0.0f, -1.0f), Vector3f(1.0f, 0.0f, 0.0f) };
                    Vector3f turned[2];
                    TransformPoints3x3Packed(item.matrix, in, turned, 2);
                    const float tangent[4] = { turned[1].x, turned[1].y, turned[1].z, -1.0f };
                    for (int v = 0; v < n; ++v)
                    {
                        const size_t at = size_t(written + uint32_t(v));
                        std::memcpy(normalOut + at * size_t(normalStride), &turned[0], sizeof(Vector3f));
                        std::memcpy(tangentOut + at * size_t(tangentStride), tangent, sizeof(tangent));
                    }
                }
                written += uint32_t(n);
            }
            // A batch that baked nothing still has its infinite start values, which change neither
            // minimum nor maximum.
            meshMin = Vector3f(std::min(meshMin.x, batchMin.x), std::min(meshMin.y, batchMin.y), std::min(meshMin.z, batchMin.z));
            meshMax = Vector3f(std::max(meshMax.x, batchMax.x), std::max(meshMax.y, batchMax.y), std::max(meshMax.z, batchMax.z));
            // Only whole quads are indexed.
            const uint32_t indexed = (written - batchFirst) / 4 * 4;
            if (indexed > 0)
            {
                // Vertices beyond the last whole quad would enlarge the batch's box although no
                // triangle uses them, so the box is taken again over the indexed ones: of 10
                // vertices, the first 8.
                if (indexed != written - batchFirst)
                {
                    const UIVertex* baked = reinterpret_cast<const UIVertex*>(vertexOut) + batchFirst;
                    batchMin = batchMax = baked[0].position;
                    for (uint32_t v = 1; v < indexed; ++v)
                    {
                        const Vector3f& p = baked[v].position;
                        batchMin = Vector3f(std::min(batchMin.x, p.x), std::min(batchMin.y, p.y), std::min(batchMin.z, p.z));
                        batchMax = Vector3f(std::max(batchMax.x, p.x), std::max(batchMax.y, p.y), std::max(batchMax.z, p.z));
                    }
                }
                batchBoxes[batchIndex] = AABB((batchMin + batchMax) * 0.5f, (batchMax - batchMin) * 0.5f);
            }
        }

        // One index range per batch, each holding its quads: 4k, 4k + 1, 4k + 2, 4k + 2, 4k + 3, 4k.
        dynamic_array<SubMesh>& subMeshes = m_Mesh->GetSubMeshes();
        dynamic_array<uint8_t>& indexBuffer = m_Mesh->GetIndexBuffer();
        subMeshes.resize_initialized(batches.size());
        // Four vertices need six indices of two bytes: 40 vertices make 10 quads and 120 bytes.
        indexBuffer.resize_uninitialized(size_t(vertexTotal / 4) * 6 * sizeof(uint16_t));
        uint16_t* indices = reinterpret_cast<uint16_t*>(indexBuffer.data());
        uint32_t quad = 0;
        uint32_t firstByte = 0;
        for (size_t b = 0; b < batches.size(); ++b)
        {
            SubMesh& subMesh = subMeshes[b];
            const uint32_t quads = uint32_t(batches[b].vertexTotal) / 4;
            subMesh = SubMesh();
            // firstByte counts bytes while indexCount counts indices. After a first batch of 2
            // quads, which has 12 indices, the next one starts at byte 24 and vertex 8.
            // Placeholders get an empty sub-mesh to keep the numbering.
            subMesh.firstByte = firstByte;
            subMesh.indexCount = quads * 6;
            subMesh.topology = kMeshTopologyTriangles;
            subMesh.firstVertex = quads > 0 ? quad * 4 : 0;
            subMesh.vertexCount = quads * 4;
            for (uint32_t q = 0; q < quads; ++q, ++quad)
            {
                const uint16_t k = uint16_t(quad * 4);
                uint16_t* at = indices + size_t(quad) * 6;
                at[0] = k;
                at[1] = uint16_t(k + 1);
                at[2] = uint16_t(k + 2);
                at[3] = uint16_t(k + 2);
                at[4] = uint16_t(k + 3);
                at[5] = k;
            }
            firstByte += subMesh.indexCount * uint32_t(sizeof(uint16_t));
        }
        // The bounds a recalculation would give, from the boxes taken while baking.
        for (size_t b = 0; b < batches.size(); ++b)
            subMeshes[b].localAABB = batchBoxes[b];
        // Without vertices the minimum and maximum are still infinite, so the zero box is used
        // instead.
        m_Mesh->SetLocalAABB(written > 0 ? AABB((meshMin + meshMax) * 0.5f, (meshMax - meshMin) * 0.5f) : AABB::zero);
        // The vertices were written through raw pointers, so the mesh has to be told that its
        // channels changed.
        m_Mesh->SetChannelsDirty(m_Mesh->GetAvailableChannels(), true);

        static const int kMainTex = InternPropertyName("_MainTex");
        m_Materials.reserve(batches.size());
        m_Properties.reserve(batches.size());
        m_Placeholders.reserve(batches.size());
        for (const Batch& batch : batches)
        {
            // The first item can speak for the whole batch, as its items were joined for having
            // the same material and texture.
            const CanvasItem& first = ordered[batch.firstItem];
            m_Materials.push_back(batch.drawable ? first.material : 0);
            MaterialPropertyBlock* block = nullptr;
            if (batch.drawable)
            {
                // The texture is looked up now, and the block stores its ID and dimension as they
                // are at this moment. An ID that leads to no texture leaves the block null.
                Object* object = InstanceIDToObject(first.texture);
                if (object != nullptr && object->IsDerivedFromClassID(ClassID::Texture))
                {
                    const Texture& texture = static_cast<const Texture&>(*object);
                    block = new MaterialPropertyBlock();
                    block->AddTexture(kMainTex, texture.GetTextureID().m_ID, uint8_t(texture.GetDimension()));
                }
            }
            m_Properties.push_back(block);
            m_Placeholders.push_back(batch.drawable ? 0 : 1);
        }
        // Stored unrounded, so that Canvas::Prepare can compare it exactly with the alpha it would
        // pass next.
        m_Alpha = alpha;
    }
}
