#include "Runtime/Navigation/Detour/DetourNavMeshQuery.h"

#include <cmath>
#include <cstring>
#include <new>

dtNavMeshQuery* dtAllocNavMeshQuery()
{
    void* memory = dtAlloc(sizeof(dtNavMeshQuery));
    return memory ? new (memory) dtNavMeshQuery() : nullptr;
}

void dtFreeNavMeshQuery(dtNavMeshQuery* query)
{
    if (query == nullptr)
        return;
    query->~dtNavMeshQuery();
    dtFree(query);
}

dtQueryFilter::dtQueryFilter()
    : m_includeFlags(0xffffffffu)
{
    for (float& cost : m_areaCost)
        cost = 1.0f;
}

float dtQueryFilter::getCost(const float* pa, const float* pb, const dtMeshTile* tile, const dtPoly* poly) const
{
    const float dx = pb[0] - pa[0], dy = pb[1] - pa[1], dz = pb[2] - pa[2];
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    float cost = getAreaCost(poly->getArea());
    if (poly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
    {
        const int index = int(poly - tile->polys) - tile->header->offMeshBase;
        if (index >= 0 && index < tile->header->offMeshConCount && tile->offMeshCons[index].cost != -1.0f)
            cost = tile->offMeshCons[index].cost;
    }
    return length * cost;
}

dtNavMeshQuery::dtNavMeshQuery()
    : m_nav(nullptr), m_heightQuery(nullptr), m_nodes(nullptr), m_maxNodes(0)
{
}

dtNavMeshQuery::~dtNavMeshQuery()
{
    dtFree(m_nodes);
}

dtStatus dtNavMeshQuery::init(const dtNavMesh* mesh, int maxNodes)
{
    if (mesh == nullptr || maxNodes <= 0 || maxNodes > 65535)
        return DT_FAILURE | DT_INVALID_PARAM;
    dtFree(m_nodes);
    m_nodes = static_cast<dtNode*>(dtAlloc(sizeof(dtNode) * size_t(maxNodes)));
    if (m_nodes == nullptr)
    {
        m_maxNodes = 0;
        return DT_FAILURE | DT_OUT_OF_MEMORY;
    }
    std::memset(m_nodes, 0, sizeof(dtNode) * size_t(maxNodes));
    m_nav = mesh;
    m_maxNodes = maxNodes;
    return DT_SUCCESS;
}

namespace
{
    // Hands on only the polygons that pass the filter.
    class FilteringCallback : public dtQueryCallback
    {
    public:
        FilteringCallback(const dtQueryFilter& filter, dtQueryCallback& inner) : m_filter(filter), m_inner(inner) {}
        void process(const dtMeshTile* tile, dtPolyRef* refs, const dtPoly** polys, int count) override
        {
            int n = 0;
            for (int i = 0; i < count; ++i)
            {
                if (!m_filter.passFilter(refs[i], tile, polys[i]))
                    continue;
                refs[n] = refs[i];
                polys[n] = polys[i];
                ++n;
            }
            if (n > 0)
                m_inner.process(tile, refs, polys, n);
        }

    private:
        const dtQueryFilter& m_filter;
        dtQueryCallback& m_inner;
    };
}

dtStatus dtNavMeshQuery::queryPolygons(const float* center, const float* extents, const dtQueryFilter* filter,
                                       dtQueryCallback& callback) const
{
    if (m_nav == nullptr || center == nullptr || extents == nullptr || filter == nullptr)
        return DT_FAILURE | DT_INVALID_PARAM;
    const float qmin[3] = {center[0] - extents[0], center[1] - extents[1], center[2] - extents[2]};
    const float qmax[3] = {center[0] + extents[0], center[1] + extents[1], center[2] + extents[2]};
    FilteringCallback filtering(*filter, callback);
    for (int i = 0; i < m_nav->getMaxTiles(); ++i)
    {
        const dtMeshTile* tile = m_nav->getTile(i);
        const dtMeshHeader* h = tile->header;
        if (h == nullptr || qmin[0] > h->bmax[0] || qmax[0] < h->bmin[0] || qmin[1] > h->bmax[1] ||
            qmax[1] < h->bmin[1] || qmin[2] > h->bmax[2] || qmax[2] < h->bmin[2])
            continue;
        m_nav->queryPolygonsInTile(tile, qmin, qmax, filtering);
    }
    return DT_SUCCESS;
}

dtStatus dtNavMeshQuery::findNearestPoly(const float* center, const float* extents, const dtQueryFilter* filter,
                                         dtPolyRef* nearestRef, float* nearestPt) const
{
    if (nearestRef == nullptr || m_nav == nullptr)
        return DT_FAILURE | DT_INVALID_PARAM;
    dtFindNearestPolyQuery query(*m_nav, center);
    const dtStatus status = queryPolygons(center, extents, filter, query);
    if (dtStatusFailed(status))
        return status;
    *nearestRef = query.nearestRef();
    if (nearestPt != nullptr && query.nearestRef() != 0)
        std::memcpy(nearestPt, query.nearestPoint(), sizeof(float) * 3);
    return DT_SUCCESS;
}

dtStatus dtNavMeshQuery::getPolyHeight(dtPolyRef ref, const float* pos, float* height) const
{
    if (m_nav == nullptr || pos == nullptr)
        return DT_FAILURE | DT_INVALID_PARAM;
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (dtStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
        return DT_FAILURE | DT_INVALID_PARAM;
    if (poly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
    {
        const float* v0 = &tile->verts[poly->verts[0] * 3];
        const float* v1 = &tile->verts[poly->verts[1] * 3];
        const float d0 = std::sqrt((pos[0] - v0[0]) * (pos[0] - v0[0]) + (pos[1] - v0[1]) * (pos[1] - v0[1]) +
                                   (pos[2] - v0[2]) * (pos[2] - v0[2]));
        const float d1 = std::sqrt((pos[0] - v1[0]) * (pos[0] - v1[0]) + (pos[1] - v1[1]) * (pos[1] - v1[1]) +
                                   (pos[2] - v1[2]) * (pos[2] - v1[2]));
        if (height != nullptr)
        {
            const float sum = d0 + d1;
            const float u = sum > 0 ? d0 / sum : 0.0f;
            *height = v0[1] + (v1[1] - v0[1]) * u;
        }
        return DT_SUCCESS;
    }
    if (m_heightQuery != nullptr)
        return m_heightQuery->getHeight(tile, poly, pos, height);
    // A height mesh is only read through the hook.
    if (tile->header->flags & DT_TILE_HEIGHT_MESH)
        return DT_FAILURE;
    float h;
    if (!m_nav->getPolyDetailHeight(tile, poly, pos, &h))
        return DT_FAILURE | DT_INVALID_PARAM;
    if (height != nullptr)
        *height = h;
    return DT_SUCCESS;
}
