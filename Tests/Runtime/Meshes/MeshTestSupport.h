#pragma once
// Filling meshes in tests the way their writers do: resize, write the channel ranges, the index buffer
// and the submesh records, then mark what changed.

#include "Runtime/Meshes/Mesh.h"
#include "Tests/Common/ObjectModelTestSupport.h"

#include <cstring>
#include <vector>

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

    // Two quads of half-extent 0.25 with positions and colours, one submesh each: submesh 0 around
    // (-0.5, 0), red; submesh 1 around (0.5, 0), green.
    inline void MakeTwoQuads(Mesh& mesh)
    {
        struct Vertex
        {
            float x, y, z;
            uint8_t rgba[4];
        };
        std::vector<Vertex> vertices;
        std::vector<uint16_t> indices;
        for (int quad = 0; quad < 2; ++quad)
        {
            const float cx = quad == 0 ? -0.5f : 0.5f;
            const uint8_t r = quad == 0 ? 255 : 0, g = quad == 0 ? 0 : 255;
            for (int corner = 0; corner < 4; ++corner)
                vertices.push_back({cx + (corner & 1 ? 0.25f : -0.25f), corner & 2 ? 0.25f : -0.25f, 0.0f,
                                    {r, g, 0, 255}});
            const uint16_t base = uint16_t(quad * 4);
            for (int i : {0, 1, 3, 0, 3, 2})
                indices.push_back(uint16_t(base + i));
        }
        const uint32_t positionColour = (1u << Nerra::kVertexChannelPosition) | (1u << Nerra::kVertexChannelColor);
        SetMeshVertices(mesh, positionColour, int(vertices.size()), vertices.data());
        SetMeshIndices(mesh, indices.data(), indices.size());
        AddMeshSubMesh(mesh, 0, 6, Nerra::kPrimitiveTriangles, 0, 4);
        AddMeshSubMesh(mesh, 6, 6, Nerra::kPrimitiveTriangles, 4, 4);
        mesh.RecalculateBounds();
    }
}
