#pragma once
// Cuts carving obstacles out of one tile of the live mesh: the tile's ground polygons go into an editable
// mesh relative to the tile centre, each obstacle becomes a convex volume grown by the agent's size, the
// polygons are clipped against the volumes, and new tile data replaces the tile under the same reference.

#include <cstddef>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Navigation/CarvingGeometry.h"
#include "Runtime/Navigation/Detour/DetourNavMesh.h"

struct CarveBounds
{
    Vector3f min;
    Vector3f max;
};

// The obstacle's box (translation t, half axes extents[k] times column k of the matrix) grown by the agent
// (half width radius in x and z, height below its feet), relative to centre; with bevel planes along world
// axes no box axis lies near. False, with no planes, when an axis is degenerate.
bool BuildCarvePlaneSet(const Matrix4x4f& shape, const Vector3f& extents, const CarveBounds& bounds,
    const Vector3f& centre, float radius, float height, CarvePlaneSet& planes);

// Copies the tile's vertices (snapped, relative to centre) and its ground polygons; false without a header.
bool BuildEditableMesh(const dtMeshTile& tile, EditablePolyMesh& mesh, const Vector3f& centre);
// Cuts every polygon that existed when a set began by that set; true when any polygon was cut.
bool CarveEditableMesh(EditablePolyMesh& mesh, const dynamic_array<CarvePlaneSet>& sets);
// New tile data from the mesh and the old tile's off-mesh connections and detail meshes; null with size 0
// when the allocation fails. Freed with dtFree by whoever holds it.
unsigned char* BuildTileData(int& size, const EditablePolyMesh& mesh, const dtMeshTile& oldTile, const Vector3f& centre);

// Carves the tile by count obstacles, in the order given. The tile keeps its data when nothing was cut or
// the result would not fit the tile format or the mesh's polygon references.
void CarveTile(dtMeshTile* tile, dtNavMesh* mesh, int count, const Matrix4x4f* shapes, const Vector3f* extents,
    const CarveBounds* bounds);
