// Stand-in for the patch geometry until it lands: full-resolution strips whatever the mask.
#include "Runtime/Terrain/Heightmap.h"

#include <vector>

#include "Runtime/GfxDevice/VBO.h"

void Heightmap::UpdatePatchMesh(Nerra::VBO& vbo, PatchDrawRecord& record, int patchX, int patchZ, int level,
    int edgeMask, const PatchQuadtree* quadtree) const
{
    (void)edgeMask;
    (void)quadtree;
    std::vector<float> vertices(289 * 8);
    const int s = 1 << level;
    for (int u = 0; u <= 16; ++u)
    {
        for (int i = 0; i <= 16; ++i)
        {
            float* v = &vertices[size_t(u * 17 + i) * 8];
            const int a = (16 * patchX + u) * s, b = (16 * patchZ + i) * s;
            v[0] = float(a) * m_Scale.x;
            v[1] = GetHeight(a, b);
            v[2] = float(b) * m_Scale.z;
            const Vector3f n = ComputeNormal(a, b);
            v[3] = n.x;
            v[4] = n.y;
            v[5] = n.z;
            v[6] = float(a) / float(m_Width - 1);
            v[7] = float(b) / float(m_Height - 1);
        }
    }
    Nerra::VertexBufferData data;
    const int offsets[5] = { 0, 12, -1, 24, 24 };
    const int dims[5] = { 3, 3, 0, 2, 2 };
    for (int c = 0; c < 5; ++c)
    {
        if (dims[c] == 0)
            continue;
        data.channels[c].offset = uint8_t(offsets[c]);
        data.channels[c].dimension = uint8_t(dims[c]);
        data.streams[0].channelMask |= 1u << c;
    }
    data.streams[0].stride = 32;
    data.vertexCount = 289;
    data.buffer = reinterpret_cast<const uint8_t*>(vertices.data());
    data.bufferSize = vertices.size() * sizeof(float);
    vbo.UpdateVertexData(data);
    record.vertexCount = 289;
    record.localBounds = GetPatchBounds(patchX, patchZ, level);
}

void Heightmap::UpdatePatchIndices(Nerra::VBO& vbo, PatchDrawRecord& record, int, int, int, int) const
{
    std::vector<uint16_t> strip;
    for (int x = 0; x < 16; ++x)
    {
        if (x > 0)
        {
            strip.push_back(strip.back());
            strip.push_back(uint16_t(17 * x));
        }
        for (int z = 0; z <= 16; ++z)
        {
            strip.push_back(uint16_t(17 * x + z));
            strip.push_back(uint16_t(17 * (x + 1) + z));
        }
    }
    Nerra::IndexBufferData indices;
    indices.indices = strip.data();
    indices.count = int(strip.size());
    indices.topologyMask = 1u << 1;
    vbo.UpdateIndexData(indices);
    record.indexCount = int(strip.size());
    record.topology = 1;
}
