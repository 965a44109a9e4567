/*
 * Builds the run-time navigation mesh, its query and an optional height hook from the asset's
 * serialized bytes. Loading ends in Create, which first tears down what an earlier build left,
 * then makes the mesh, the query over it and the hook, in that order. Destroy undoes all three and
 * tells the manager beforehand. Once installed, the hook answers the query's height requests by
 * weighing the polygon's detail triangles against the terrains listed in the same asset.
 */
#include "Runtime/Navigation/NavMesh.h"

#include <cmath>
#include <new>

#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/BaseClasses/ObjectTransfers.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/Utilities/Log.h"

// The array is borrowed, not copied: it must outlive this object, and entries added to it later
// are seen by the next height request.
HeightMeshQuery::HeightMeshQuery(const dynamic_array<HeightmapData>* heightmaps, float verticalOffset)
    : m_Heightmaps(heightmaps), m_VerticalOffset(verticalOffset)
{
}

HeightMeshQuery::~HeightMeshQuery()
{
}

// Collects the nearest detail triangle height and the nearest terrain height, each measured from a
// raised probe point, and answers with the nearer of the two.
dtStatus HeightMeshQuery::getHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos,
                                    float* height) const
{
    // Distances are taken from above the position. With pos y 10 and offset 0.42 the probe is at
    // 10.42, so a terrain at 10.3 (0.12 away) beats a triangle at 10.0 (0.42 away).
    const float q[3] = {pos[0], pos[1] + m_VerticalOffset, pos[2]};

    bool detailFound = false;
    float detailHeight = 0.0f;
    float detailDistance = INFINITY;
    const int ip = int(poly - tile->polys);
    const dtPolyDetail* detail = &tile->detailMeshes[ip];
    for (int j = 0; j < detail->triCount; ++j)
    {
        const float* v[3];
        dtGetDetailTriVerts(tile, poly, detail, j, v);
        float h;
        // Triangles that do not lie under or over the probe in the horizontal plane give no
        // height.
        if (!dtClosestHeightPointTriangle(q, v[0], v[1], v[2], h))
            continue;
        const float distance = std::fabs(q[1] - h);
        if (!detailFound || distance < detailDistance)
        {
            detailFound = true;
            detailHeight = h;
            detailDistance = distance;
        }
    }

    bool terrainFound = false;
    float terrainHeight = 0.0f;
    float terrainDistance = INFINITY;
    ITerrainManager* terrain = GetITerrainManager();
    if (terrain != nullptr && m_Heightmaps != nullptr)
    {
        for (const HeightmapData& heightmap : *m_Heightmaps)
        {
            Object* data = InstanceIDToObjectThreadSafe(heightmap.terrainData.GetInstanceID());
            const float origin[3] = {heightmap.position.x, heightmap.position.y, heightmap.position.z};
            float h = 0.0f;
            if (terrain->GetTerrainHeightAt(data, origin, q, h) != 1)
                continue;
            const float distance = std::fabs(h - q[1]);
            if (distance < terrainDistance)
            {
                terrainFound = true;
                terrainHeight = h;
                terrainDistance = distance;
            }
        }
    }

    float result;
    // The comparison is strict, so at equal distance the terrain wins.
    if (detailFound && terrainFound)
        result = detailDistance < terrainDistance ? detailHeight : terrainHeight;
    else if (detailFound)
        result = detailHeight;
    else if (terrainFound)
        result = terrainHeight;
    else
    {
        // Even on failure the caller gets a usable number: the incoming height, without the
        // offset.
        if (height != nullptr)
            *height = pos[1];
        return DT_FAILURE;
    }
    if (height != nullptr)
        *height = result;
    return DT_SUCCESS;
}

NavMesh::NavMesh(MemoryLabel label)
    : NamedObject(label)
    , m_MeshData(kMemNavigation)
    , m_Heightmaps(kMemNavigation)
    , m_NavMesh(nullptr)
    , m_NavMeshQuery(nullptr)
    , m_HeightMeshQuery(nullptr)
{
}

NavMesh::~NavMesh()
{
    Destroy();
}

void NavMesh::AwakeAfterLoad(int awakeMode)
{
    NamedObject::AwakeAfterLoad(awakeMode);
    Create();
    // The level's settings wake before the assets of their file and have bound the mesh this rebuild just
    // replaced: the new one is bound in its place.
    NavMeshSettings* settings = GetNavMeshSettings();
    NavMeshManager* manager = GetNavMeshManagerPtr();
    if (settings != nullptr && manager != nullptr && settings->GetNavMeshInstanceID() == GetInstanceID() &&
        m_NavMesh != nullptr && manager->GetCrowdSystem() == nullptr)
        manager->LoadNavMesh(m_NavMesh, m_HeightMeshQuery);
}

void NavMesh::SetData(const uint8_t* data, size_t size)
{
    // Only the bytes are replaced here; the running mesh stays as it was until Create is called.
    m_MeshData.assign(data, data + size);
}

// Leaves either a mesh with its query or neither. The height hook is optional, and its absence is
// not an error.
void NavMesh::Create()
{
    Destroy();
    if (m_MeshData.empty())
        return;
    m_NavMesh = dtAllocNavMesh();
    if (m_NavMesh == nullptr || dtStatusFailed(m_NavMesh->init(m_MeshData.begin(), m_MeshData.size())))
    {
        ErrorString("Creating NavMesh failed");
        Destroy();
        return;
    }
    // A mesh without tiles counts as no mesh and is dropped without an error message.
    if (m_NavMesh->getTileCount() == 0)
    {
        Destroy();
        return;
    }
    m_NavMeshQuery = dtAllocNavMeshQuery();
    if (m_NavMeshQuery == nullptr || dtStatusFailed(m_NavMeshQuery->init(m_NavMesh, kSearchNodes)))
    {
        ErrorString("Creating NavMesh failed");
        Destroy();
        return;
    }
    const dtMeshTile* first = m_NavMesh->getTile(0);
    if (first == nullptr || first->header == nullptr)
        return;
    // The first tile speaks for the whole mesh: without a height mesh flag on it and without
    // terrains the hook has nothing to add.
    if ((first->header->flags & DT_TILE_HEIGHT_MESH) == 0 && m_Heightmaps.empty())
        return;
    void* memory = dtAlloc(sizeof(HeightMeshQuery));
    if (memory == nullptr)
        return;
    // The probe offset is 5% above the climb height, so a climb of 0.4 gives 0.42.
    m_HeightMeshQuery = new (memory) HeightMeshQuery(&m_Heightmaps, 1.05f * first->header->walkableClimb);
    m_NavMeshQuery->setHeightQuery(m_HeightMeshQuery);
}

void NavMesh::Destroy()
{
    // The manager hears of it while the mesh still exists, so it can let go of the pointer before
    // the memory is freed.
    if (NavMeshManager* manager = GetNavMeshManagerPtr())
        manager->OnNavMeshDestroyed(m_NavMesh);
    dtFreeNavMesh(m_NavMesh);
    m_NavMesh = nullptr;
    dtFreeNavMeshQuery(m_NavMeshQuery);
    m_NavMeshQuery = nullptr;
    // Built by placement new in dtAlloc memory, so it needs an explicit destructor call and
    // dtFree, not delete. The null afterwards lets Destroy run again, as it does from Create and
    // the destructor.
    if (m_HeightMeshQuery != nullptr)
    {
        m_HeightMeshQuery->~HeightMeshQuery();
        dtFree(m_HeightMeshQuery);
        m_HeightMeshQuery = nullptr;
    }
}

template<class TransferFunction>
void NavMesh::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_MeshData, "m_MeshData");
    // The byte array can have any length, so the stream is realigned before the next field.
    transfer.Align();
    transfer.Transfer(m_Heightmaps, "m_Heightmaps");
}

NERRA_IMPLEMENT_OBJECT_TRANSFERS(NavMesh, "NavMesh")
