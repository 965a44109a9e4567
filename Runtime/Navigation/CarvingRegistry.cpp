/*
 * Keeps one record per carving obstacle and recuts the navigation mesh tiles that obstacles touch
 * or have left. Update takes new snapshots from changed obstacles, and the bounds they leave
 * behind, like those of removed obstacles, collect in m_DirtyBounds. Carve then goes through the
 * tiles, restoring each affected one and cutting the obstacles that overlap it now. The dirty list
 * is shared by all tiles of a pass and is emptied only at its end.
 */
#include "Runtime/Navigation/CarvingRegistry.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Navigation/NavMesh.h"
#include "Runtime/Navigation/NavMeshObstacle.h"
#include "Runtime/Navigation/NavMeshSettings.h"

namespace
{
    AABB BoundsBox(const Vector3f& min, const Vector3f& max)
    {
        return AABB((min + max) * 0.5f, (max - min) * 0.5f);
    }
}

CarvingRegistry::CarvingRegistry()
    : m_Records(kMemNavigation)
    , m_DirtyBounds(kMemNavigation)
{
}

// Sized for all records, so one set of buffers serves every tile of a pass.
CarvingRegistry::CarveWork::CarveWork(size_t records)
    : shapes(records, kMemTempAlloc)
    , extents(records, kMemTempAlloc)
    , bounds(records, kMemTempAlloc)
    , order(kMemTempAlloc)
{
    order.reserve(records);
}

// The handle is the record's index. Shape and bounds stay zero until UpdateObstacles takes the
// first snapshot.
void CarvingRegistry::AddObstacle(NavMeshObstacle& obstacle, int& handle)
{
    handle = int(m_Records.size());
    CarveRecord record;
    std::memset(static_cast<void*>(&record), 0, sizeof(record));
    record.obstacle = &obstacle;
    m_Records.push_back(record);
}

void CarvingRegistry::RemoveObstacle(int& handle)
{
    if (handle < 0 || size_t(handle) >= m_Records.size())
    {
        handle = -1;
        return;
    }
    // Saved before the record is overwritten, so that the tiles it covered get restored.
    m_DirtyBounds.push_back({ m_Records[size_t(handle)].boundsMin, m_Records[size_t(handle)].boundsMax });
    const size_t last = m_Records.size() - 1;
    if (size_t(handle) != last)
    {
        // The last record fills the gap, and its obstacle must learn the new index: removing 1 of
        // 5 records moves record 4 to index 1.
        m_Records[size_t(handle)] = m_Records[last];
        m_Records[size_t(handle)].obstacle->SetCarvingHandle(handle);
    }
    m_Records.pop_back();
    handle = -1;
}

bool CarvingRegistry::Update()
{
    NavMeshSettings* settings = GetNavMeshSettings();
    NavMesh* asset = settings != nullptr ? settings->GetNavMesh() : nullptr;
    // Without an asset the dirty bounds are kept for a later call.
    if (asset == nullptr)
        return false;
    if (UpdateObstacles() || !m_DirtyBounds.empty())
        return Carve(*asset);
    return false;
}

bool CarvingRegistry::UpdateObstacles()
{
    bool changed = false;
    for (size_t i = 0; i < m_Records.size(); ++i)
    {
        CarveRecord& record = m_Records[i];
        if (!record.obstacle->NeedsCarveUpdate())
            continue;
        // The old bounds must be stored before the new ones replace them. The new ones need no
        // entry, since CollectObstaclesForTile tests the records themselves.
        m_DirtyBounds.push_back({ record.boundsMin, record.boundsMax });
        record.obstacle->SnapshotCarveState(record);
        const AABB bounds = TransformAABBCorners(AABB(Vector3f(0, 0, 0), record.extents), record.shape);
        record.boundsMin = bounds.m_Center - bounds.m_Extent;
        record.boundsMax = bounds.m_Center + bounds.m_Extent;
        changed = true;
    }
    return changed;
}

// Orders by position, then larger extents first, so that the cutting order does not depend on
// record indices, which RemoveObstacle shuffles. Only full ties keep record order.
bool CompareCarveRecords(const CarveRecord& a, const CarveRecord& b)
{
    const Vector3f pa = a.shape.GetPosition();
    const Vector3f pb = b.shape.GetPosition();
    if (pa.x != pb.x)
        return pa.x < pb.x;
    if (pa.z != pb.z)
        return pa.z < pb.z;
    if (pa.y != pb.y)
        return pa.y < pb.y;
    return SqrMagnitude(a.extents) > SqrMagnitude(b.extents);
}

// Answers 2 when obstacles overlap the box, 1 when only dirty bounds do and a restore is enough, 0
// when the tile can stay as it is. Only the first count entries of the work arrays belong to this
// tile.
int CarvingRegistry::CollectObstaclesForTile(const CarveBounds& box, CarveWork& work, int& count)
{
    const AABB tileBox = BoundsBox(box.min, box.max);
    work.order.clear();
    for (size_t i = 0; i < m_Records.size(); ++i)
        if (IntersectAABBAABB(BoundsBox(m_Records[i].boundsMin, m_Records[i].boundsMax), tileBox))
            work.order.push_back(int(i));
    std::stable_sort(work.order.begin(), work.order.end(),
        [this](int a, int b) { return CompareCarveRecords(m_Records[size_t(a)], m_Records[size_t(b)]); });
    count = int(work.order.size());
    for (int k = 0; k < count; ++k)
    {
        const CarveRecord& record = m_Records[size_t(work.order[size_t(k)])];
        work.bounds[size_t(k)] = { record.boundsMin, record.boundsMax };
        work.extents[size_t(k)] = record.extents;
        work.shapes[size_t(k)] = record.shape;
    }
    if (count > 0)
        return 2;
    for (size_t i = 0; i < m_DirtyBounds.size(); ++i)
        if (IntersectAABBAABB(BoundsBox(m_DirtyBounds[i].min, m_DirtyBounds[i].max), tileBox))
            return 1;
    return 0;
}

bool CarvingRegistry::Carve(NavMesh& asset)
{
    dtNavMesh* mesh = asset.GetInternalNavMesh();
    if (mesh == nullptr)
    {
        m_DirtyBounds.clear();
        return false;
    }
    CarveWork work(m_Records.size());

    bool changed = false;
    // Every slot: an empty record, or a restore that failed, leaves an empty slot before live ones.
    for (int slot = 0; slot < mesh->getMaxTiles(); ++slot)
    {
        const dtMeshTile* tile = mesh->getTile(slot);
        if (tile == nullptr || tile->header == nullptr)
            continue;
        const dtMeshHeader& h = *tile->header;
        const float r = h.walkableRadius;
        // Widened so that an obstacle within the walkable radius beside the tile still counts, and
        // upward but not downward: with r = 0.5, x from 0 to 10 becomes -0.5 to 10.5.
        const CarveBounds box = { Vector3f(h.bmin[0] - r, h.bmin[1], h.bmin[2] - r),
                                  Vector3f(h.bmax[0] + r, h.bmax[1] + r, h.bmax[2] + r) };
        int count = 0;
        const int touched = CollectObstaclesForTile(box, work, count);
        if (touched == 0)
            continue;
        // Restoring comes first so that cuts of an earlier pass do not pile up. h refers to the
        // old tile's header and is not read after this; the tile is fetched again for carving.
        RestoreTile(mesh, asset.GetMeshData(), asset.GetMeshDataSize(), slot);
        changed = true;
        if (touched == 2)
            CarveTile(mesh->getTile(slot), mesh, count, work.shapes.data(), work.extents.data(), work.bounds.data());
    }
    m_DirtyBounds.clear();
    return changed;
}
