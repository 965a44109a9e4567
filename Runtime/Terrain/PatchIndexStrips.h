#pragma once
// The triangulation of a terrain patch's 17 x 17 vertex grid for each of the 16 edge masks, as one triangle
// strip of 16-bit indices shared by every terrain and camera. Vertex (x, z) is 17 x + z. Bit i of a mask set:
// side i at full resolution; clear: stitched to a coarser neighbour, using only its even vertices. Sides: 0 the
// column x = 0, 1 the column x = 16, 2 the row z = 16, 3 the row z = 0.

#include <cstdint>

enum
{
    kPatchVerticesPerSide = 17,
    kPatchVertexCount = kPatchVerticesPerSide * kPatchVerticesPerSide,
    kPatchEdgeMaskCount = 16,
    kPatchFullResolutionMask = 15,
    // 512 triangles.
    kMaxPatchTriangleIndices = 1536,
};

// A new kMemTerrain list (free with FreeMemory) of three indices per triangle, in generation order: the
// stitched fans of each stitched side, the corner pieces, then the interior quads.
uint32_t* BuildPatchTriangles(int mask, int& outCount);

// The strip of mask & 15, built on first request. An empty strip (count 0) when the stripifier does not give
// exactly one strip, or before the cache is made by the runtime's initialise callbacks.
const uint16_t* GetPatchStrip(int mask, int& outCount);

// The 16 slots: made and freed (strips included) by runtime initialise and clean-up callbacks.
void CreatePatchIndexCache();
void DestroyPatchIndexCache();
