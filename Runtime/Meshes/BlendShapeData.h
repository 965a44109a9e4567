#pragma once
// A mesh's blend shapes: delta records, the frames that own runs of them, the named channels that own runs
// of frames, and the channel weight at which each frame applies fully.

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/ConstantString.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

struct BlendShapeVertex
{
    Vector3f vertex, normal, tangent;   // deltas
    uint32_t index = 0;                 // the base vertex it displaces
};

struct MeshBlendShape
{
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    bool hasNormals = false;
    bool hasTangents = false;
};

struct MeshBlendShapeChannel
{
    ConstantString name;
    uint32_t nameHash = 0;
    int32_t frameIndex = 0;
    int32_t frameCount = 0;
};

struct BlendShapeData
{
    dynamic_array<BlendShapeVertex> vertices{kMemGeometry};
    dynamic_array<MeshBlendShape> shapes{kMemGeometry};
    dynamic_array<MeshBlendShapeChannel> channels{kMemGeometry};
    dynamic_array<float> fullWeights{kMemGeometry};

    // Frees the arrays and releases the channel names; arrays that do not own their memory are only emptied.
    void Clear();
};
