#pragma once
// A mesh as the drawing code sees it: interleaved vertex data in the default channel layout, 16-bit
// indices and submeshes over them, uploaded to a device vertex buffer when first drawn.

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/GfxDevice/VBO.h"

#include <cstdint>
#include <vector>

class Mesh
{
public:
    struct SubMesh
    {
        int firstByte = 0;     // of the first index in the index data
        int indexCount = 0;
        int topology = 0;
        int firstVertex = 0;
        int vertexCount = 0;
    };

    Mesh() = default;
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    // vertexCount vertices of the mask's channels, interleaved in channel order with their default sizes.
    void SetVertexData(uint32_t channelMask, int vertexCount, const void* data);
    // Replaces the indices and the submeshes; each submesh is given by its first index and index count.
    void SetIndices(const uint16_t* indices, size_t count);
    void AddSubMesh(int firstIndex, int indexCount, int topology, int firstVertex, int vertexCount);

    uint32_t GetChannelMask() const { return m_ChannelMask; }
    int GetVertexCount() const { return m_VertexCount; }
    size_t GetSubMeshCount() const { return m_SubMeshes.size(); }
    const SubMesh& GetSubMesh(size_t index) const { return m_SubMeshes[index]; }
    // Submesh min(index, count - 1), index 0 below; the mesh must have a submesh.
    const SubMesh& GetSubMeshClamped(int index) const;
    const uint16_t* GetIndexData() const { return m_Indices.data(); }
    size_t GetIndexCount() const { return m_Indices.size(); }
    // The CPU vertex data as a buffer description (stream 0, default layout).
    void GetVertexBufferData(Nerra::VertexBufferData& out) const;

    // The device buffer with the mesh's data for drawing the mask's channels (channels the mesh lacks are
    // left to the draw); null without vertices or when the device makes no buffers.
    Nerra::VBO* GetVBOForChannels(uint32_t channelMask);

private:
    void ReleaseVBO();

    uint32_t m_ChannelMask = 0;
    int m_VertexCount = 0;
    dynamic_array<uint8_t> m_Vertices;
    dynamic_array<uint16_t> m_Indices;
    std::vector<SubMesh> m_SubMeshes;
    Nerra::VBO* m_VBO = nullptr;
    bool m_Dirty = true;
};
