#pragma once
// A channel of a vertex block read into or written from packed floats, whatever the channel's format.

#include "Runtime/Meshes/VertexData.h"

namespace Nerra
{
    // vertexCount x components floats of the channel (missing components 0); false when the channel is
    // absent or the block was freed.
    bool ReadChannelFloats(const VertexData& data, int channel, float* out, int components);
    // The packed floats into the channel, converted to its format; false when the channel is absent.
    bool WriteChannelFloats(VertexData& data, int channel, const float* in, int components);
}
