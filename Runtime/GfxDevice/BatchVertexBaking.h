#pragma once
// The vertex baking the device's dynamic batches use: vertices through a matrix into world space, written
// packed per vertex (Runtime/GfxDevice/TransformVertices.cpp; its header, TransformVertices.h, adds the
// rest of that code, which the meshes, sprites and the UI batches use too).

#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>

namespace Nerra
{
    // The six sources in channel order (position, normal, colour, TexCoord0, TexCoord1, tangent), each a
    // pointer to the first vertex's value and the bytes to the next; a null pointer is an absent channel.
    // Positions, normals and UVs are floats, colours four bytes, tangents four floats.
    struct TransformVerticesSources
    {
        const uint8_t* data[kVertexChannelCount] = {};
        int stride[kVertexChannelCount] = {};
    };

    // The sources of the mask's channels of a vertex-buffer description, from vertex firstVertex on;
    // false when one of them is absent, the description has no bytes, or a channel is not in the layout
    // TransformVertices reads (float positions, normals and UVs, four-byte colours, four-float tangents).
    bool GetTransformVerticesSources(const VertexBufferData& vertices, uint32_t channelMask, int firstVertex,
                                     TransformVerticesSources& sources);

    // Writes count vertices at destination, packed in this order and only for the present sources:
    // position (3 floats, M x (x, y, z, 1)), normal (3 floats), colour (4 bytes), TexCoord0 (2 floats),
    // TexCoord1 (2 floats), tangent (4 floats, w copied bit for bit); answers the end of what was written.
    // The general routine turns normals and tangents by M's 3 x 3 divided by the length of its first
    // column (unscaled when that length is not above 1e-6); the fast routines, taken for one interleaved
    // stream unless forceGeneral, turn them by the 3 x 3 as it stands.
    uint8_t* TransformVertices(const TransformVerticesSources& sources, uint8_t* destination, const Matrix4x4f& matrix,
                               int count, bool forceGeneral);

    // Bakes vertexCount packed sprite vertices in the layout of the channel mask (its normal and tangent
    // bits choose the kernel; a tangent is written only with a normal) and copies indexCount indices, each
    // plus baseVertex; answers the end of the vertices written.
    uint8_t* TransformSpriteVerticesAndIndices(uint8_t* vertexOut, uint16_t* indexOut, uint32_t channelMask,
                                               const Matrix4x4f& matrix, const uint8_t* vertices, int vertexCount,
                                               const uint16_t* indices, int indexCount, ColorRGBA32 color,
                                               int baseVertex);
}
