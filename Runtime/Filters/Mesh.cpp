/*
 * Keeps a mesh's vertices and indices in memory and copies them to a device buffer on demand.
 * Setting either one only marks the data dirty; GetVBOForChannels creates the buffer once, uploads
 * both parts when they are dirty and otherwise hands out the same buffer. The mesh owns that
 * buffer and deletes it with itself.
 */
#include "Runtime/Filters/Mesh.h"

#include "Runtime/GfxDevice/GfxDevice.h"

#include <algorithm>
#include <cstring>

Mesh::~Mesh() { ReleaseVBO(); }

void Mesh::ReleaseVBO()
{
    // Without a device there is nothing to call, and the pointer is only forgotten.
    if (m_VBO != nullptr && Nerra::IsGfxDevice())
        Nerra::GetGfxDevice().DeleteVBO(m_VBO);
    m_VBO = nullptr;
}

void Mesh::SetVertexData(uint32_t channelMask, int vertexCount, const void* data)
{
    m_ChannelMask = channelMask;
    m_VertexCount = vertexCount;
    const size_t bytes = size_t(Nerra::GetDefaultVertexStride(channelMask)) * size_t(vertexCount);
    m_Vertices.resize_uninitialized(bytes);
    if (bytes != 0)
        std::memcpy(m_Vertices.data(), data, bytes);
    m_Dirty = true;
}

void Mesh::SetIndices(const uint16_t* indices, size_t count)
{
    m_Indices.assign(indices, indices + count);
    // The old submeshes describe ranges of the old indices, so AddSubMesh has to be called again
    // after this.
    m_SubMeshes.clear();
    m_Dirty = true;
}

void Mesh::AddSubMesh(int firstIndex, int indexCount, int topology, int firstVertex, int vertexCount)
{
    SubMesh subMesh;
    // Kept in bytes: first index 6 becomes byte 12.
    subMesh.firstByte = firstIndex * int(sizeof(uint16_t));
    subMesh.indexCount = indexCount;
    subMesh.topology = topology;
    subMesh.firstVertex = firstVertex;
    subMesh.vertexCount = vertexCount;
    m_SubMeshes.push_back(subMesh);
}

const Mesh::SubMesh& Mesh::GetSubMeshClamped(int index) const
{
    // With three submeshes, index 7 gives the third and -1 the first.
    const int last = int(m_SubMeshes.size()) - 1;
    return m_SubMeshes[size_t(std::clamp(index, 0, last))];
}

void Mesh::GetVertexBufferData(Nerra::VertexBufferData& out) const
{
    out = Nerra::VertexBufferData();
    out.streams[0].channelMask = m_ChannelMask;
    out.streams[0].stride = uint8_t(Nerra::FillDefaultChannelLayout(m_ChannelMask, out.channels));
    out.vertexCount = m_VertexCount;
    // Points into the mesh's own storage, so the description holds only until the vertices are
    // next set.
    out.buffer = m_Vertices.data();
}

Nerra::VBO* Mesh::GetVBOForChannels(uint32_t)
{
    if (m_VertexCount == 0 || !Nerra::IsGfxDevice())
        return nullptr;
    if (m_VBO == nullptr)
    {
        m_VBO = Nerra::GetGfxDevice().CreateVBO();
        if (m_VBO == nullptr)
            return nullptr;
    }
    if (m_Dirty)
    {
        Nerra::VertexBufferData vertices;
        GetVertexBufferData(vertices);
        m_VBO->UpdateVertexData(vertices);
        Nerra::IndexBufferData indices;
        indices.indices = m_Indices.data();
        indices.count = int(m_Indices.size());
        m_VBO->UpdateIndexData(indices);
        m_Dirty = false;
    }
    return m_VBO;
}
