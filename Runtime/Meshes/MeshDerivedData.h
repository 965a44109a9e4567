#pragma once
// Values computed from a mesh's own data that other code shares.

#include <cstddef>
#include <cstdint>

// Area-weighted vertex normals of a triangle list: each triangle adds its unnormalised cross product
// (p1 - p0) x (p2 - p0) to its three vertices, then every sum is normalised. Vertices no triangle uses,
// and those whose sum is zero, get (0, 0, 0); vertices at one position are not merged. Triangles naming a
// vertex at or past vertexCount are skipped.
void CalculateNormals(const void* positions, size_t positionStride, const uint32_t* triangles, size_t vertexCount,
                      size_t triangleCount, void* normals, size_t normalStride);
