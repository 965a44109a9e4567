#pragma once
// Vertices moved into a batch: positions, normals and tangents through a matrix, other channels copied,
// written in the default channel layout of a mask.

#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>

namespace Nerra
{
    // Writes vertices [firstVertex, firstVertex + vertexCount) of the source, for the mask's channels,
    // interleaved with the default sizes (GetDefaultVertexStride(mask) bytes a vertex) at destination;
    // answers the end of what was written. A channel the source lacks, or holds in a format other than
    // the default one, is written as zeros; a tangent read with three components gets w = 1.
    uint8_t* TransformVerticesForBatch(const VertexBufferData& source, uint32_t channelMask, const Matrix4x4f& matrix,
                                       int firstVertex, int vertexCount, uint8_t* destination);
}
