#pragma once
// The mesh's carving obstacles: one record per obstacle, by handle, and the areas obstacles left. Each frame
// the tiles an obstacle covers now or covered before are restored from the baked data and carved again.

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Navigation/TileCarving.h"

class NavMesh;
class NavMeshObstacle;

struct CarveRecord
{
    Matrix4x4f shape;   // the obstacle's local-to-world matrix at its last snapshot
    Vector3f extents;   // half sizes of the carve box along the matrix's axes
    Vector3f boundsMin;
    Vector3f boundsMax;
    NavMeshObstacle* obstacle;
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
    // Refreshes moved obstacles and carves when any moved or left; true when a tile was rebuilt. Without a
    // level mesh nothing happens and the dirty bounds wait.
    bool Update();
    // Restores and carves every tile an obstacle or dirty bounds overlap; true when a tile changed.
    bool Carve(NavMesh& asset);

    int GetRecordCount() const { return int(m_Records.size()); }
    const CarveRecord& GetRecord(int index) const { return m_Records[size_t(index)]; }
    int GetDirtyBoundsCount() const { return int(m_DirtyBounds.size()); }

private:
    // The work arrays of one carve, with room for every record.
    struct CarveWork
    {
        explicit CarveWork(size_t records);
        dynamic_array<Matrix4x4f> shapes;
        dynamic_array<Vector3f> extents;
        dynamic_array<CarveBounds> bounds;
        dynamic_array<int> order;
    };

    bool UpdateObstacles();
    // 2 when records overlap the box (written sorted into the work arrays), 1 when only dirty bounds do,
    // else 0.
    int CollectObstaclesForTile(const CarveBounds& box, CarveWork& work, int& count);

    dynamic_array<CarveRecord> m_Records;
    dynamic_array<CarveBounds> m_DirtyBounds;
};

// Ascending by translation x, then z, then y; at one position the larger extents first.
bool CompareCarveRecords(const CarveRecord& a, const CarveRecord& b);
