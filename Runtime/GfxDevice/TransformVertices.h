#pragma once
// Vertices baked into world space for batching: positions, normals and tangents through a matrix, the
// other channels copied, written packed per vertex. The kernels the device's batches call are declared in
// Runtime/GfxDevice/BatchVertexBaking.h; this adds the path test and the plain sprite kernel.

#include "Runtime/GfxDevice/BatchVertexBaking.h"

namespace Nerra
{
    // Whether TransformVertices takes the fast routines for these sources: not forced to the general one,
    // no tangents without normals, not colours and TexCoord1 without TexCoord0, and the layout of one
    // interleaved stream (normal right after the position, the colour and UV words contiguous, all at
    // the position's stride of at least 16 bytes; the tangent at that stride too).
    bool UsesFastTransformVertices(const TransformVerticesSources& sources, bool forceGeneral);

    // Bakes packed 20-byte sprite vertices (position, UV) in [begin, end) at destination: position, then
    // the normal (M x (0, 0, -1, 0)) when asked, the colour, the UV, then the tangent (M x (1, 0, 0, -1))
    // when asked with the normal; answers the end of what was written.
    uint8_t* TransformSpriteVertices(uint8_t* destination, const Matrix4x4f& matrix, const uint8_t* begin,
                                     const uint8_t* end, ColorRGBA32 color, bool needsNormal, bool needsTangent);
}
