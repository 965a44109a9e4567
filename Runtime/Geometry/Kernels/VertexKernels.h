#pragma once
// Vertex-baking kernels: vertex streams moved through a matrix (16 floats, column-major) into packed
// world-space vertices, for batching and for sprites.
//
// Baking kernels, three tables of six: table 0 positions, table 1 positions and normals, table 2
// positions, normals and tangents; index k = 0..5 is the number of extra 4-byte words copied (1 colour,
// 2 one UV set, 3 colour and one UV set, 4 two UV sets, 5 colour and two UV sets). Per vertex, stepping
// the source, extra and tangent pointers by the source stride until the source end:
//   position' = M * (x, y, z, 1) from the three floats at the vertex start;
//   normal' (tables 1 and 2) = M's 3x3 * the three floats right after the position (no scale correction);
//   the extra words copied unchanged from the extra pointer;
//   tangent' (table 2) = (M's 3x3 * the tangent pointer's x, y, z, its w unchanged).
// Output packed: position, normal, extra words, tangent; 12, 24 or 40 bytes plus 4k a vertex. A source
// stride of 0 or less writes nothing.
//
// Sprite kernels, over 20-byte sprite vertices (position, then uv as two floats), whole vertices in
// [begin, end):
//   plain: M * (x, y, z, 1) (3 floats), colour (the argument's 4 bytes), uv — 24 bytes;
//   with normal: position', normal = first three of M * (0, 0, -1, 0), colour, uv — 36 bytes;
//   with normal and tangent: the same, then tangent = M * (1, 0, 0, -1), four floats — 52 bytes.
//
// The scalar forms define the arithmetic; the SSE forms need the matrix 16-byte aligned. The plain
// names and kBakeVertexKernels are the SSE forms where there are any.

#include "Runtime/Geometry/Kernels/MatrixKernels.h"

#include <cstdint>

typedef void (*BakeVertexKernel)(const void* sourceBegin, const void* sourceEnd, const void* extra,
                                 const float* matrix, void* destination, int sourceStride, const void* tangent);

enum BakeVertexTable
{
    kBakePositions = 0,
    kBakePositionsNormals = 1,
    kBakePositionsNormalsTangents = 2
};

const int kBakeVertexMaxExtraWords = 5;

extern const BakeVertexKernel kBakeVertexKernels[3][kBakeVertexMaxExtraWords + 1];
extern const BakeVertexKernel kBakeVertexKernelsScalar[3][kBakeVertexMaxExtraWords + 1];
#if NERRA_KERNELS_SSE
extern const BakeVertexKernel kBakeVertexKernelsSSE[3][kBakeVertexMaxExtraWords + 1];
#endif

// Output bytes a vertex of a table with extra words.
inline int BakeVertexSize(int table, int extraWords)
{
    return (table == kBakePositions ? 12 : table == kBakePositionsNormals ? 24 : 40) + 4 * extraWords;
}

typedef void (*BakeSpriteKernel)(const void* sourceBegin, const void* sourceEnd, const float* matrix,
                                 void* destination, uint32_t colour);

void BakeSpriteVertices(const void* sourceBegin, const void* sourceEnd, const float* matrix, void* destination,
                        uint32_t colour);
void BakeSpriteVerticesNormal(const void* sourceBegin, const void* sourceEnd, const float* matrix,
                              void* destination, uint32_t colour);
void BakeSpriteVerticesNormalTangent(const void* sourceBegin, const void* sourceEnd, const float* matrix,
                                     void* destination, uint32_t colour);

void BakeSpriteVerticesScalar(const void* sourceBegin, const void* sourceEnd, const float* matrix,
                              void* destination, uint32_t colour);
void BakeSpriteVerticesNormalScalar(const void* sourceBegin, const void* sourceEnd, const float* matrix,
                                    void* destination, uint32_t colour);
void BakeSpriteVerticesNormalTangentScalar(const void* sourceBegin, const void* sourceEnd, const float* matrix,
                                           void* destination, uint32_t colour);

#if NERRA_KERNELS_SSE
void BakeSpriteVerticesSSE(const void* sourceBegin, const void* sourceEnd, const float* matrix, void* destination,
                           uint32_t colour);
void BakeSpriteVerticesNormalSSE(const void* sourceBegin, const void* sourceEnd, const float* matrix,
                                 void* destination, uint32_t colour);
void BakeSpriteVerticesNormalTangentSSE(const void* sourceBegin, const void* sourceEnd, const float* matrix,
                                        void* destination, uint32_t colour);
#endif

const int kSpriteSourceVertexSize = 20;
