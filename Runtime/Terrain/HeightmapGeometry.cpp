// The heightmap's patch geometry: vertices of one patch for its vertex buffer, its index strip, and normals
// that continue into the neighbour terrains so that adjacent terrains shade without seams.
#include "Runtime/Terrain/Heightmap.h"

#include <cmath>

#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Terrain/PatchIndexStrips.h"
#include "Runtime/Terrain/PatchQuadtree.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
    // Eight floats: three of position, three of normal, two of uv.
    constexpr int kPatchVertexStride = 32;

    // The neighbour's heightmap when the quadtree has that neighbour and its terrain data resolves.
    const Heightmap* NeighbourHeightmap(const PatchQuadtree* neighbour)
    {
        if (neighbour == nullptr)
            return nullptr;
        TerrainData* terrain = neighbour->GetTerrainData();
        // Null leaves the caller on the terrain it has reached, where GetHeight clamps the index.
        return terrain != nullptr ? &terrain->GetHeightmap() : nullptr;
    }
}

float Heightmap::GetHeightAcrossNeighbors(int x, int z, const PatchQuadtree* quadtree) const
{
    const Heightmap* map = this;
    const PatchQuadtree* tree = quadtree;
    if (x < 0 && tree != nullptr)
    {
        if (const Heightmap* left = NeighbourHeightmap(tree->GetLeft()))
        {
            // Adjacent terrains share their border samples, so -1 is the column before the
            // neighbour's last: with 129 columns it becomes 127, not 128.
            x += left->m_Width - 1;
            map = left;
            // The tree moves along with the map, so the z steps below start from the terrain
            // reached and corner samples come from the diagonal neighbour.
            tree = tree->GetLeft();
        }
    }
    if (tree != nullptr && x >= map->m_Width)
    {
        if (const Heightmap* right = NeighbourHeightmap(tree->GetRight()))
        {
            // Column 0 of the neighbour is this map's last one, so index 129 of 129 columns
            // becomes 1.
            x += 1 - map->m_Width;
            map = right;
            tree = tree->GetRight();
        }
    }
    if (z < 0 && tree != nullptr)
    {
        if (const Heightmap* bottom = NeighbourHeightmap(tree->GetBottom()))
        {
            z += bottom->m_Height - 1;
            map = bottom;
            tree = tree->GetBottom();
        }
    }
    if (tree != nullptr && z >= map->m_Height)
    {
        if (const Heightmap* top = NeighbourHeightmap(tree->GetTop()))
        {
            z += 1 - map->m_Height;
            map = top;
        }
    }
    // Whatever still lies outside is clamped here; the height uses the scale of the map reached.
    return map->GetHeight(x, z);
}

Vector3f Heightmap::ComputeNormalAcrossNeighbors(int x, int z, const PatchQuadtree* quadtree) const
{
    auto h = [&](int a, int b) { return GetHeightAcrossNeighbors(a, b, quadtree); };
    // Same filter as ComputeNormal, but samples past the border come from the neighbour. On the
    // shared border of two 129-sample terrains, column 128 of one and column 0 of the other both
    // read columns 127 and 1, so equal scales give equal normals.
    const float dX = ((h(x + 1, z - 1) + 2 * h(x + 1, z) + h(x + 1, z + 1)) -
                         (h(x - 1, z - 1) + 2 * h(x - 1, z) + h(x - 1, z + 1))) /
                     m_Scale.x;
    const float dZ = ((h(x - 1, z + 1) + 2 * h(x, z + 1) + h(x + 1, z + 1)) -
                         (h(x - 1, z - 1) + 2 * h(x, z - 1) + h(x + 1, z - 1))) /
                     m_Scale.z;
    const float length = std::sqrt(dX * dX + dZ * dZ + 64);
    return Vector3f(-dX / length, 8 / length, -dZ / length);
}

void Heightmap::FillPatchVertices(float* positions, int positionStride, float* normals, int normalStride,
    float* uvs, int uvStride, int patchX, int patchZ, int level, const PatchQuadtree* quadtree) const
{
    // Samples between two vertices. A patch spans 16 such steps with 17 vertices, so its last row
    // repeats the first row of the next patch: at level 2, vertex 3 of patch 1 is sample (16 + 3)
    // x 4 = 76.
    const int s = 1 << level;
    const float heightScale = m_Scale.y / kMaxHeightValue;
    const float toU = 1.0f / float(m_Width - 1), toV = 1.0f / float(m_Height - 1);
    // Strides are in bytes, hence the detour through uint8_t.
    auto advance = [](float*& p, int stride) { p = reinterpret_cast<float*>(reinterpret_cast<uint8_t*>(p) + stride); };
    for (int u = 0; u < kPatchVerticesPerSide; ++u)
    {
        for (int i = 0; i < kPatchVerticesPerSide; ++i)
        {
            const int a = (16 * patchX + u) * s, b = (16 * patchZ + i) * s;
            // Patches of a valid map lie inside it; a sample outside (a map whose patches do not fit) is
            // clamped rather than read past the array.
            const bool inside = HasSamples() && a >= 0 && a < m_Width && b >= 0 && b < m_Height;
            const float height = inside ? heightScale * float(m_Heights[size_t(a) * size_t(m_Height) + size_t(b)])
                                        : GetHeight(a, b);
            positions[0] = float(s) * m_Scale.x * float(16 * patchX + u);
            positions[1] = height;
            positions[2] = float(s) * m_Scale.z * float(16 * patchZ + i);
            // Runs from 0 to 1 across the whole terrain: sample 76 of 129 gives 76 / 128, about
            // 0.594.
            uvs[0] = float(16 * patchX * s) * toU + float(u * s) * toU;
            uvs[1] = float(16 * patchZ * s) * toV + float(i * s) * toV;
            // Takes the samples next to the vertex whatever the level, so coarse patches keep the
            // shading of the full map.
            const Vector3f n = ComputeNormalAcrossNeighbors(a, b, quadtree);
            normals[0] = n.x;
            normals[1] = n.y;
            normals[2] = n.z;
            advance(positions, positionStride);
            advance(normals, normalStride);
            advance(uvs, uvStride);
        }
    }
}

void Heightmap::UpdatePatchMesh(Nerra::VBO& vbo, PatchDrawRecord& record, int patchX, int patchZ, int level,
    int edgeMask, const PatchQuadtree* quadtree) const
{
    (void)edgeMask;
    alignas(32) uint8_t vertices[kPatchVertexCount * kPatchVertexStride];
    float* base = reinterpret_cast<float*>(vertices);
    // The float offsets 3 and 6 are the byte offsets 12 and 24 given to the channels below; the
    // two must agree.
    FillPatchVertices(base, kPatchVertexStride, base + 3, kPatchVertexStride, base + 6, kPatchVertexStride, patchX,
        patchZ, level, quadtree);

    Nerra::VertexBufferData data;
    auto channel = [&](int index, int offset, int dimension) {
        data.channels[index].stream = 0;
        data.channels[index].offset = uint8_t(offset);
        data.channels[index].format = Nerra::kVertexChannelFormatFloat;
        data.channels[index].dimension = uint8_t(dimension);
    };
    channel(Nerra::kVertexChannelPosition, 0, 3);
    channel(Nerra::kVertexChannelNormal, 12, 3);
    channel(Nerra::kVertexChannelTexCoord0, 24, 2);
    // The second uv set reads the first one's floats.
    channel(Nerra::kVertexChannelTexCoord1, 24, 2);
    data.streams[0].channelMask = (1u << Nerra::kVertexChannelPosition) | (1u << Nerra::kVertexChannelNormal) |
                                  (1u << Nerra::kVertexChannelTexCoord0) | (1u << Nerra::kVertexChannelTexCoord1);
    data.streams[0].offset = 0;
    data.streams[0].stride = kPatchVertexStride;
    data.vertexCount = kPatchVertexCount;
    // Points at the local array, so it is good only until this method returns.
    data.buffer = vertices;
    data.bufferSize = sizeof(vertices);
    vbo.UpdateVertexData(data);

    // Reads the patch arrays unchecked, so HasPatchData must hold. The index count and topology of
    // the record come from UpdatePatchIndices.
    record.localBounds = GetPatchBounds(patchX, patchZ, level);
    record.vertexCount = kPatchVertexCount;
}

void Heightmap::UpdatePatchIndices(Nerra::VBO& vbo, PatchDrawRecord& record, int patchX, int patchZ, int level,
    int edgeMask) const
{
    (void)patchX;
    (void)patchZ;
    (void)level;
    int count = 0;
    // The mask alone picks the strip; position and level play no part, because indices count
    // within the patch's own 289 vertices.
    const uint16_t* strip = GetPatchStrip(edgeMask, count);
    Nerra::IndexBufferData indices;
    indices.indices = strip;
    indices.count = count;
    indices.topologyMask = 2;
    vbo.UpdateIndexData(indices);
    record.indexCount = count;
    record.topology = 1;
}
