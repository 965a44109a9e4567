#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Serialize/LoadTiming.h"

#include <cstring>
#include <limits>
#include <new>

namespace Nerra
{
    struct GfxDevice::StaticBatchState
    {
        uint16_t* scratch = nullptr;     // GetStaticBatchIndexLimit() indices, 32-byte aligned
        ChannelBindings channels;
        int indexCount = 0;
        uint32_t vertexCount = 0;
        int meshCount = 0;
        int topology = 0;
        uint32_t lowestFirstVertex = 0;
        uint32_t highestEnd = 0;
        uint64_t startTicks = 0;
        bool active = false;
    };

    namespace
    {
        const size_t kStaticScratchBytes = 0x18000;
    }

    void GfxDevice::ReleaseStaticBatchState(StaticBatchState* state)
    {
        if (state == nullptr)
            return;
        FreeMemory(state->scratch, kMemVertexData);
        state->~StaticBatchState();
        FreeMemory(state, kMemVertexData);
    }

    int GfxDevice::GetStaticBatchAppendCount(int topology, int batchIndices, int indexCount)
    {
        if (indexCount <= 0)
            return 0;
        if (topology != kPrimitiveTriangleStrip)
            return indexCount;
        return indexCount + (batchIndices > 0 ? 2 : 0) + (indexCount & 1);
    }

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
        batch.lowestFirstVertex = std::numeric_limits<uint32_t>::max();
        batch.highestEnd = 0;
        batch.active = true;
    }

    int GfxDevice::StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount, const uint16_t* indices,
                                   uint32_t firstByte, int indexCount)
    {
        if (m_StaticBatch == nullptr || !m_StaticBatch->active)
            return 0;
        StaticBatchState& batch = *m_StaticBatch;
        const int added = GetStaticBatchAppendCount(batch.topology, batch.indexCount, indexCount);
        if (added > GetStaticBatchIndexLimit() - batch.indexCount || (indexCount > 0 && indices == nullptr))
            return batch.meshCount;

        batch.vertexCount += vertexCount;
        if (firstVertex < batch.lowestFirstVertex)
            batch.lowestFirstVertex = firstVertex;
        if (firstVertex + vertexCount > batch.highestEnd)
            batch.highestEnd = firstVertex + vertexCount;

        if (indexCount > 0)
        {
            const uint16_t* source = reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(indices) + firstByte);
            uint16_t* out = batch.scratch + batch.indexCount;
            const bool strip = batch.topology == kPrimitiveTriangleStrip;
            if (strip && batch.indexCount > 0)
            {
                // Two degenerate triangles join the previous strip to this one.
                *out++ = batch.scratch[batch.indexCount - 1];
                *out++ = source[0];
            }
            std::memcpy(out, source, sizeof(uint16_t) * size_t(indexCount));
            out += indexCount;
            if (strip && (indexCount & 1))
                *out++ = source[indexCount - 1];   // every mesh starts with the same winding
            batch.indexCount += added;
        }
        return ++batch.meshCount;
    }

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
}
