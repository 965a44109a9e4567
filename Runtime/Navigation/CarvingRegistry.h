#pragma once
// The mesh's carving obstacles: one record per obstacle, by handle, and the areas obstacles left. Nothing
// carves yet: the update never changes the mesh.

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

class NavMeshObstacle;

struct CarveRecord
{
    Matrix4x4f shape;   // the obstacle's local-to-world matrix at its last snapshot
    Vector3f extents;   // half sizes of the carve box along the matrix's axes
    Vector3f boundsMin;
    Vector3f boundsMax;
    NavMeshObstacle* obstacle;
};

struct CarveBounds
{
    Vector3f min;
    Vector3f max;
};

class CarvingRegistry
{
public:
    CarvingRegistry();

    // handle = the record count; a zeroed record is appended for the obstacle.
    void AddObstacle(NavMeshObstacle& obstacle, int& handle);
    // The record's bounds become dirty; the last record moves into the freed slot and its obstacle takes
    // the slot as its handle.
    void RemoveObstacle(int& handle);
    // True when the mesh changed.
    bool Update() { return false; }

    int GetRecordCount() const { return int(m_Records.size()); }
    const CarveRecord& GetRecord(int index) const { return m_Records[size_t(index)]; }
    int GetDirtyBoundsCount() const { return int(m_DirtyBounds.size()); }

private:
    dynamic_array<CarveRecord> m_Records;
    dynamic_array<CarveBounds> m_DirtyBounds;
};
