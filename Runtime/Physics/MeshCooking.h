#pragma once
// Turning a mesh into the physics kit's collision meshes: the positions and triangles a collider needs,
// welded, and the cooked stream of a convex or triangle mesh. Safe on the loading thread: it reads only the
// mesh and writes only the stream.

#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Math/Vector3.h"

class Mesh;
class MemoryStream;
struct Matrix4x4f;

// The mesh's positions and every submesh's triangles (strips converted), equal positions welded; remap holds
// each mesh vertex's index after welding. False (with a message where the mesh is at fault) when the mesh
// has no vertices, is not readable or has a submesh that is not made of triangles.
bool ExtractCollisionData(Mesh& mesh, dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices,
    dynamic_array<uint16_t>& remap);

// Cooks kind 1 as a convex hull, any other kind as a triangle mesh, into the stream. A transform type other
// than 0 bakes the matrix's 3 x 3 part into the points; its bit 4 (a mirroring scale) flips the normals.
bool CookMesh(Mesh& mesh, int kind, const Matrix4x4f& matrix, int transformType, MemoryStream& stream);
