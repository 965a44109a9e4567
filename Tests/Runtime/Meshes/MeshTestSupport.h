#pragma once
// Filling meshes in tests the way their writers do: resize, write the channel ranges, the index buffer
// and the submesh records, then mark what changed.

#include "Runtime/Meshes/Mesh.h"
#include "Tests/Common/ObjectModelTestSupport.h"

#include <cstring>

namespace NerraTest
{
    // vertexCount vertices of the mask's channels, read interleaved in channel order with the default
    // sizes (12, 12, 4, 8, 8, 16 bytes).
    inline void SetMeshVertices(Mesh& mesh, uint32_t channelMask, int vertexCount, const void* interleaved)
    {
        mesh.ResizeVertices(uint32_t(vertexCount), channelMask);
        const Nerra::VertexData& data = mesh.GetVertexData();
        const uint8_t* in = static_cast<const uint8_t*>(interleaved);
        const size_t stride = size_t(Nerra::GetDefaultVertexStride(channelMask));
        size_t offset = 0;
        for (int c = 0; c < Nerra::kVertexChannelCount; ++c)
        {
            if ((channelMask & (1u << c)) == 0)
                continue;
            const size_t bytes = size_t(Nerra::GetDefaultChannelByteSize(c));
            uint8_t* out = data.GetChannelBegin(c);
            for (int v = 0; v < vertexCount; ++v)
                std::memcpy(out + size_t(v) * size_t(data.GetChannelStride(c)), in + size_t(v) * stride + offset, bytes);
            offset += bytes;
        }
        mesh.SetChannelsDirty(channelMask, false);
    }

    // Replaces the indices; the submeshes are dropped (AddMeshSubMesh gives new ones).
    inline void SetMeshIndices(Mesh& mesh, const uint16_t* indices, size_t count)
    {
        mesh.WaitOnRenderFence();
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(indices);
        mesh.GetIndexBuffer().assign(bytes, bytes + count * sizeof(uint16_t));
        mesh.GetSubMeshes().clear();
        mesh.SetChannelsDirty(0, true);
    }

    inline void AddMeshSubMesh(Mesh& mesh, int firstIndex, int indexCount, int topology, int firstVertex,
                               int vertexCount)
    {
        SubMesh subMesh;
        subMesh.firstByte = uint32_t(firstIndex) * 2;
        subMesh.indexCount = uint32_t(indexCount);
        subMesh.topology = topology;
        subMesh.firstVertex = uint32_t(firstVertex);
        subMesh.vertexCount = uint32_t(vertexCount);
        mesh.GetSubMeshes().push_back(subMesh);
    }

    inline ObjectPtr<Mesh> MakeMesh() { return MakeObject<Mesh>(); }
}
