/*
 * Merges many small meshes into one draw call, in two ways. The static path copies the indices of
 * meshes that already lie in one vertex buffer into a scratch array and draws them from that
 * buffer with a single matrix. The dynamic path transforms each mesh's vertices into a chunk of
 * the dynamic VBO, shifts its indices to match, and draws the chunk with an identity matrix. Both
 * run as begin, append per mesh, end; the state objects are allocated at the first begin and
 * reused by later batches. An append that doesn't fit leaves the batch unchanged and returns the
 * old mesh count.
 */
#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/BatchVertexBaking.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Serialize/LoadTiming.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace Nerra
{
    // Lives from the first BeginStaticBatching until ReleaseStaticBatchState, so the scratch array
    // is allocated once and overwritten by each batch. The numbers below it are meaningful for one
    // batch and are reset at its start.
    struct GfxDevice::StaticBatchState
    {
        uint16_t* scratch = nullptr;     // GetStaticBatchIndexLimit() indices, 32-byte aligned
        ChannelBindings channels;
        int indexCount = 0;
        // Sum of the vertex counts of the appended meshes, which can differ from the span between
        // the two bounds below when meshes leave gaps or share vertices.
        uint32_t vertexCount = 0;
        int meshCount = 0;
        int topology = 0;
        uint32_t lowestFirstVertex = 0;
        // One past the last vertex used by the batch, so the range is half open.
        uint32_t highestEnd = 0;
        uint64_t startTicks = 0;
        bool active = false;
    };

    namespace
    {
        const size_t kStaticScratchBytes = 0x18000;

        // Adds delta to each of count indices, two at a time as one 32-bit addition whose low half never
        // carries into the high one (a negative delta wraps inside each half).
        void RebaseIndices(uint16_t* out, const uint16_t* in, int count, int delta)
        {
            const uint32_t half = uint16_t(delta);
            const uint32_t pair = half | (half << 16);
            int i = 0;
            for (; i + 1 < count; i += 2)
            {
                // memcpy is used since an index pointer is only sure to be 2-byte aligned.
                uint32_t word;
                std::memcpy(&word, in + i, sizeof(word));
                // The low 15 bits of each half are added with the top bits cleared, so a carry
                // stops at bit 15, and the XOR then puts the top bits back in. Indices 5 and 7
                // with delta -3: 0x00070005 and 0xFFFDFFFD sum to 0x80048002, and flipping both
                // top bits gives 0x00040002, that is 2 and 4.
                word = ((word & 0x7FFF7FFFu) + (pair & 0x7FFF7FFFu)) ^ ((word ^ pair) & 0x80008000u);
                std::memcpy(out + i, &word, sizeof(word));
            }
            if (i < count)
                out[i] = uint16_t(in[i] + half);
        }

        // Writes count indices, each plus delta, after the batchIndices a batch of the topology already holds
        // at out: a strip is joined to the previous one by two degenerate triangles and an odd one is padded
        // so that every mesh starts with the same winding. Writes GetStaticBatchAppendCount indices.
        void AppendBatchIndices(uint16_t* out, int topology, int batchIndices, const uint16_t* in, int count, int delta)
        {
            const bool strip = topology == kPrimitiveTriangleStrip;
            if (strip && batchIndices > 0)
            {
                // Reads the last index of the previous mesh, which exists because batchIndices is
                // above zero. This also means out must point straight behind the earlier indices.
                out[0] = out[-1];
                out[1] = uint16_t(in[0] + delta);
                out += 2;
            }
            if (delta == 0)
                std::memcpy(out, in, sizeof(uint16_t) * size_t(count));
            else
                RebaseIndices(out, in, count, delta);
            out += count;
            if (strip && (count & 1))
                out[0] = out[-1];
        }
    }

    void GfxDevice::ReleaseStaticBatchState(StaticBatchState* state)
    {
        if (state == nullptr)
            return;
        // The scratch pointer is stored inside the state, so it has to be freed before the state
        // goes. The state was built with placement new, hence the explicit destructor call and
        // separate free.
        FreeMemory(state->scratch, kMemVertexData);
        state->~StaticBatchState();
        FreeMemory(state, kMemVertexData);
    }

    // Must agree with what AppendBatchIndices writes, since callers check room and advance by this
    // number. A strip of 5 indices added to a batch of 8 takes 5 + 2 + 1 = 8. Each strip append is
    // thus even, which keeps the start of the next mesh at an even position. An empty mesh adds no
    // joining indices.
    int GfxDevice::GetStaticBatchAppendCount(int topology, int batchIndices, int indexCount)
    {
        if (indexCount <= 0)
            return 0;
        if (topology != kPrimitiveTriangleStrip)
            return indexCount;
        return indexCount + (batchIndices > 0 ? 2 : 0) + (indexCount & 1);
    }

    // Includes the joining and padding indices of strips. The value stays readable after
    // EndStaticBatching, until the next begin resets it.
    int GfxDevice::GetStaticBatchIndexCount() const
    {
        return m_StaticBatch ? m_StaticBatch->indexCount : 0;
    }

    void GfxDevice::BeginStaticBatching(const ChannelBindings& channels, int topology)
    {
        if (m_StaticBatch == nullptr)
        {
            void* memory = AllocateMemory(sizeof(StaticBatchState), kMemVertexData, alignof(StaticBatchState));
            m_StaticBatch = new (memory) StaticBatchState();
            m_StaticBatch->scratch = static_cast<uint16_t*>(AllocateMemory(kStaticScratchBytes, kMemVertexData, 32));
        }
        StaticBatchState& batch = *m_StaticBatch;
        batch.startTicks = GetAbsoluteTimeTicks();
        batch.channels = channels;
        batch.indexCount = 0;
        batch.vertexCount = 0;
        batch.meshCount = 0;
        batch.topology = topology;
        // Starts at the largest value so that the first mesh lowers it.
        batch.lowestFirstVertex = std::numeric_limits<uint32_t>::max();
        batch.highestEnd = 0;
        batch.active = true;
    }

    // firstByte is an offset in bytes, not in indices. The result is the number of meshes in the
    // batch, so a caller can tell a refused mesh by a count that did not grow; without an active
    // batch it is 0.
    int GfxDevice::StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount, const uint16_t* indices,
                                   uint32_t firstByte, int indexCount)
    {
        if (m_StaticBatch == nullptr || !m_StaticBatch->active)
            return 0;
        StaticBatchState& batch = *m_StaticBatch;
        const int added = GetStaticBatchAppendCount(batch.topology, batch.indexCount, indexCount);
        // All refusals happen here, before the batch is touched. The needed count is compared with
        // the room left, so a mesh that fills the scratch exactly is accepted.
        if (added > GetStaticBatchIndexLimit() - batch.indexCount || (indexCount > 0 && indices == nullptr))
            return batch.meshCount;

        // Meshes at vertex 100 with 50 vertices and at 300 with 20 give a sum of 70 and a range of
        // 100 to 320. A mesh without indices still widens the range and is counted.
        batch.vertexCount += vertexCount;
        if (firstVertex < batch.lowestFirstVertex)
            batch.lowestFirstVertex = firstVertex;
        if (firstVertex + vertexCount > batch.highestEnd)
            batch.highestEnd = firstVertex + vertexCount;

        if (indexCount > 0)
        {
            const uint16_t* source = reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(indices) + firstByte);
            // The delta is 0 because the vertices stay where they are in the vertex buffer, so the
            // indices still point at them.
            AppendBatchIndices(batch.scratch + batch.indexCount, batch.topology, batch.indexCount, source, indexCount, 0);
            batch.indexCount += added;
        }
        return ++batch.meshCount;
    }

    // The one matrix applies to the whole batch, so the appended meshes have to share it. It is
    // set before the draw that uses it. Clearing active at the end turns a second call into a
    // no-op.
    void GfxDevice::EndStaticBatching(VBO& vbo, const float matrix[16], int transformType)
    {
        if (m_StaticBatch == nullptr || !m_StaticBatch->active)
            return;
        StaticBatchState& batch = *m_StaticBatch;
        SetWorldMatrixAndType(matrix, transformType);
        if (batch.meshCount > 0)
            vbo.DrawCustomIndexed(batch.channels, batch.scratch, batch.indexCount, batch.topology,
                                  int(batch.lowestFirstVertex), int(batch.highestEnd), int(batch.vertexCount));
        m_Stats.AddBatch(GetPrimitiveCount(batch.indexCount, batch.topology), int(batch.vertexCount), batch.meshCount,
                         GetAbsoluteTimeTicks() - batch.startTicks);
        batch.active = false;
    }

    // ---- Dynamic batching

    struct GfxDevice::DynamicBatchState
    {
        ChannelBindings channels;
        uint32_t channelMask = 0;
        int vertexCapacity = 0;
        // Counted in indices as written to the chunk, so for quads it is the size after conversion
        // to triangles.
        int indexCapacity = 0;
        uint8_t* vertexOut = nullptr;
        uint16_t* indexOut = nullptr;
        int indexCount = 0;
        int vertexCount = 0;
        int meshCount = 0;
        int topology = 0;
        uint64_t startTicks = 0;
        bool chunk = false;
    };

    void GfxDevice::ReleaseDynamicBatchState(DynamicBatchState* state)
    {
        if (state == nullptr)
            return;
        state->~DynamicBatchState();
        FreeMemory(state, kMemVertexData);
    }

    // The table is indexed by topology. A value outside it, negative ones included, yields 0.
    int GfxDevice::GetDynamicBatchChunkKind(int topology)
    {
        static const int kKinds[] = {0, 3, 6, 4, 0, 5};
        return topology >= 0 && topology < int(sizeof(kKinds) / sizeof(kKinds[0])) ? kKinds[topology] : 0;
    }

    int GfxDevice::GetDynamicBatchAppendCount(int topology, int batchIndices, int indexCount)
    {
        // Four quad indices become two triangles with six. The division drops an incomplete quad:
        // 10 indices make 2 quads and 12 output indices.
        if (topology == kPrimitiveQuads)
            return indexCount > 0 ? indexCount / 4 * 6 : 0;
        return GetStaticBatchAppendCount(topology, batchIndices, indexCount);
    }

    // Returns false when there is no dynamic VBO or it hands out no chunk; appends then return 0
    // and the end does nothing. For strips, indexCapacity has to include the joining and padding
    // indices, while for quads it is given in quad indices.
    bool GfxDevice::BeginDynamicBatching(const ChannelBindings& channels, uint32_t channelMask, int vertexCapacity,
                                         int indexCapacity, int topology)
    {
        if (m_DynamicBatch == nullptr)
        {
            void* memory = AllocateMemory(sizeof(DynamicBatchState), kMemVertexData, alignof(DynamicBatchState));
            m_DynamicBatch = new (memory) DynamicBatchState();
        }
        DynamicBatchState& batch = *m_DynamicBatch;
        batch.startTicks = GetAbsoluteTimeTicks();
        batch.channels = channels;
        batch.channelMask = channelMask;
        batch.vertexCapacity = vertexCapacity;
        // A capacity of 100 quad indices becomes 150 triangle indices, the unit in which appends
        // are measured.
        batch.indexCapacity = topology == kPrimitiveQuads ? indexCapacity / 4 * 6 : indexCapacity;
        batch.indexCount = 0;
        batch.vertexCount = 0;
        batch.meshCount = 0;
        batch.topology = topology;
        batch.vertexOut = nullptr;
        batch.indexOut = nullptr;
        void* vertexOut = nullptr;
        void* indexOut = nullptr;
        DynamicVBO* vbo = GetDynamicVBO();
        batch.chunk = vbo != nullptr && vbo->GetChunk(channelMask, vertexCapacity, batch.indexCapacity,
                                                      GetDynamicBatchChunkKind(topology), &vertexOut, &indexOut);
        if (batch.chunk)
        {
            batch.vertexOut = static_cast<uint8_t*>(vertexOut);
            batch.indexOut = static_cast<uint16_t*>(indexOut);
        }
        return batch.chunk;
    }

    // With stitch false the indices are taken as a plain triangle list whatever the batch's
    // topology, so no strip joining or quad conversion takes place.
    int GfxDevice::AppendDynamicBatch(const Matrix4x4f& matrix, const VertexBufferData& vertices, int firstVertex,
                                      int vertexCount, const uint16_t* indices, int indexCount, bool stitch)
    {
        if (m_DynamicBatch == nullptr || !m_DynamicBatch->chunk)
            return 0;
        DynamicBatchState& batch = *m_DynamicBatch;
        const int topology = stitch ? batch.topology : kPrimitiveTriangles;
        const int added = GetDynamicBatchAppendCount(topology, batch.indexCount, indexCount);
        // 16-bit indices reach no vertex past 65535.
        const int vertexRoom = std::min(batch.vertexCapacity, 0x10000) - batch.vertexCount;
        // The source range is tested by subtraction: with 100 vertices and a count of 30,
        // firstVertex 70 passes and 71 is refused. If 65000 vertices are already written, at most
        // 536 more fit, however large the chunk is.
        if (vertexCount < 0 || indexCount < 0 || firstVertex < 0 || firstVertex > vertices.vertexCount - vertexCount || (indexCount > 0 && indices == nullptr) || vertexCount > vertexRoom ||
            added > batch.indexCapacity - batch.indexCount || (added > 0 && batch.indexOut == nullptr))
            return batch.meshCount;

        TransformVerticesSources sources;
        // Resolved before any index is written, so a failure here leaves the chunk and counters as
        // they were.
        if (!GetTransformVerticesSources(vertices, batch.channelMask, firstVertex, sources))
            return batch.meshCount;

        // Moves indices from the mesh's place in its source to its place in the chunk. A mesh
        // starting at vertex 200 and written at position 50 gets delta -150, so index 203 becomes
        // 53. It has to be computed before vertexCount grows below.
        const int delta = batch.vertexCount - firstVertex;
        if (added > 0)
        {
            uint16_t* out = batch.indexOut;
            if (topology == kPrimitiveQuads)
            {
                // The triangles go to the chunk first and are rebased where they lie.
                uint16_t* end = ConvertQuadsToTriangles(out, size_t(added) * sizeof(uint16_t), indices, indexCount / 4);
                RebaseIndices(out, out, int(end - out), delta);
            }
            else
                AppendBatchIndices(out, topology, batch.indexCount, indices, indexCount, delta);
            batch.indexOut += added;
            batch.indexCount += added;
        }
        // The returned pointer is where the next mesh's vertices will go.
        batch.vertexOut = TransformVertices(sources, batch.vertexOut, matrix, vertexCount, false);
        batch.vertexCount += vertexCount;
        return ++batch.meshCount;
    }

    int GfxDevice::DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices, int firstVertex,
                                    int vertexCount, const uint16_t* indices, uint32_t firstByte, int indexCount)
    {
        // Null is kept as null instead of being offset, because a null pointer plus firstByte
        // would slip past the null check in AppendDynamicBatch.
        const uint16_t* source =
            indices ? reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(indices) + firstByte) : nullptr;
        return AppendDynamicBatch(matrix, vertices, firstVertex, vertexCount, source, indexCount, true);
    }

    // Counts indices one for one, without joining or quad conversion, and follows the same
    // all-or-nothing rule as AppendDynamicBatch.
    int GfxDevice::DynamicBatchSprite(const Matrix4x4f& matrix, const uint8_t* vertices, int vertexCount,
                                      const uint16_t* indices, int indexCount, ColorRGBA32 color)
    {
        if (m_DynamicBatch == nullptr || !m_DynamicBatch->chunk)
            return 0;
        DynamicBatchState& batch = *m_DynamicBatch;
        const int vertexRoom = std::min(batch.vertexCapacity, 0x10000) - batch.vertexCount;
        if (vertexCount < 0 || indexCount < 0 || (vertexCount > 0 && vertices == nullptr) ||
            (indexCount > 0 && (indices == nullptr || batch.indexOut == nullptr)) || vertexCount > vertexRoom ||
            indexCount > batch.indexCapacity - batch.indexCount)
            return batch.meshCount;
        // Vertices and indices are written in one call, which is given the number of vertices
        // already in the chunk. It returns only the vertex position, so the index pointer is
        // advanced by hand.
        batch.vertexOut = TransformSpriteVerticesAndIndices(batch.vertexOut, batch.indexOut, batch.channelMask, matrix,
                                                            vertices, vertexCount, indices, indexCount, color,
                                                            batch.vertexCount);
        batch.indexOut += indexCount;
        batch.indexCount += indexCount;
        batch.vertexCount += vertexCount;
        return ++batch.meshCount;
    }

    void GfxDevice::EndDynamicBatching(int transformType)
    {
        if (m_DynamicBatch == nullptr || !m_DynamicBatch->chunk)
            return;
        DynamicBatchState& batch = *m_DynamicBatch;
        DynamicVBO* vbo = GetDynamicVBO();
        // The chunk is handed back with the counts really used, which may be below the requested
        // capacities, before it is drawn.
        vbo->ReleaseChunk(batch.vertexCount, batch.indexCount);
        // Each mesh's own matrix went into its vertices at append time, so a world matrix other
        // than identity would transform them twice.
        SetWorldMatrixAndType(Matrix4x4f::Identity().GetPtr(), transformType);
        vbo->DrawChunk(batch.channels);
        // Quads were written as triangles.
        const int drawnTopology = batch.topology == kPrimitiveQuads ? kPrimitiveTriangles : batch.topology;
        // Two quads are stored as 12 indices and have to be counted as triangles; the original
        // topology would give a wrong primitive count.
        m_Stats.AddBatch(GetPrimitiveCount(batch.indexCount, drawnTopology), batch.vertexCount, batch.meshCount,
                         GetAbsoluteTimeTicks() - batch.startTicks);
        batch.chunk = false;
    }
}
