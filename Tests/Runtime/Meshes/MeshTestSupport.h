#pragma once
// Filling meshes in tests the way their writers do: resize, write the channel ranges, the index buffer
// and the submesh records, then mark what changed.

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/Meshes/BlendShapeData.h"
#include "Runtime/Utilities/CRC32.h"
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

    // One frame of a blend-shape channel: the channel weight at which it applies fully and a position delta
    // per vertex (zero deltas are not stored), with normal and tangent deltas of zero.
    struct BlendShapeFrame
    {
        float fullWeight;
        std::vector<Vector3f> deltas;
    };

    // Appends a channel of the frames to the mesh's blend shapes, as a loaded mesh holds them (the name
    // hash is the CRC-32 of the name), then lays the vertices out for skinning; the channel's index.
    inline int AddBlendShapeChannel(Mesh& mesh, const char* name, const std::vector<BlendShapeFrame>& frames)
    {
        mesh.WaitOnRenderFence();
        BlendShapeData& shapes = mesh.GetShapes();
        MeshBlendShapeChannel channel;
        channel.name.Assign(name, kMemGeometry);
        channel.nameHash = ComputeCRC32(name);
        channel.frameIndex = int32_t(shapes.shapes.size());
        channel.frameCount = int32_t(frames.size());
        for (const BlendShapeFrame& frame : frames)
        {
            MeshBlendShape shape;
            shape.firstVertex = uint32_t(shapes.vertices.size());
            for (size_t v = 0; v < frame.deltas.size(); ++v)
            {
                if (frame.deltas[v] == Vector3f(0, 0, 0))
                    continue;
                BlendShapeVertex delta;
                delta.vertex = frame.deltas[v];
                delta.normal = delta.tangent = Vector3f(0, 0, 0);
                delta.index = uint32_t(v);
                shapes.vertices.push_back(delta);
            }
            shape.vertexCount = uint32_t(shapes.vertices.size()) - shape.firstVertex;
            shape.hasNormals = shape.hasTangents = true;
            shapes.shapes.push_back(shape);
            shapes.fullWeights.push_back(frame.fullWeight);
        }
        shapes.channels.push_back(channel);
        mesh.ResizeVertices(mesh.GetVertexData().GetVertexCount(), mesh.GetVertexData().GetChannelMask());
        mesh.NotifyUsers(Messages::kOnDidModifyMesh);
        return int(shapes.channels.size()) - 1;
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
