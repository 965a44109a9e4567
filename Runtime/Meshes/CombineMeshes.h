#pragma once
// One mesh built from several: every usable source's vertices (optionally moved by its matrix), the union
// of their channels with defaults where a source lacks one, skin renumbered, and one submesh of each
// source's triangles, merged or kept apart.

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

#include <cstddef>
#include <cstdint>

class Mesh;

struct CombineInstance
{
    Mesh* mesh = nullptr;
    int32_t subMeshIndex = 0;
    Matrix4x4f transform = Matrix4x4f::Identity();
    Vector4f lightmapTilingOffset = Vector4f(1, 1, 0, 0);   // scale (x, y), offset (z, w) of the lightmap UVs
    int32_t vertexOffset = 0;                                // first vertex, when preset offsets are asked for
};

// Indices are 16-bit: a combine of more vertices than this is refused.
inline constexpr uint32_t kMaxCombinedVertices = 65536;

// Checks everything first (an error leaves the target as it was; null inputs and bad submeshes are only
// warned about), then fills the target and recalculates its bounds.
void CombineMeshes(const CombineInstance* instances, size_t count, Mesh& target, bool mergeSubMeshes,
                   bool useMatrices);
void CombineMeshVertices(const CombineInstance* instances, size_t count, const char* name, Mesh& target,
                         bool useMatrices);
void CombineMeshIndices(const CombineInstance* instances, size_t count, Mesh& target, bool mergeSubMeshes,
                        bool usePresetOffsets);
// Appends the instance's submesh triangles, offset by its first vertex, to out (reversed for a mirroring
// matrix); advances the running offset by the mesh's vertex count unless preset offsets are used.
void AppendCombineInstanceIndices(const CombineInstance& instance, bool usePresetOffsets, uint32_t& runningOffset,
                                  dynamic_array<uint16_t>& out);
