#pragma once
// Merges vertices with exactly equal positions before a collision mesh is built.

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

// Removes duplicate positions, keeping first occurrences in their order, and rewrites indices to the
// kept vertices; remap receives the kept index of every input vertex. Returns true when vertices
// were removed; otherwise vertices and indices are unchanged. More than 65536 vertices are not
// welded (false). Indices beyond the input vertices are left as they are.
bool WeldVertices(dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices, dynamic_array<uint16_t>& remap);
