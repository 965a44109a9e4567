#pragma once
// Queries over the engine's navigation mesh: the layer-cost filter, the height hook and nearest polygons.

#include "Runtime/Navigation/Detour/DetourNavMesh.h"

// 32 layer costs and an include mask over the polygons' layer bits.
class dtQueryFilter
{
public:
    dtQueryFilter();

    // A polygon passes when its flags share a bit with the include mask.
    bool passFilter(dtPolyRef ref, const dtMeshTile* tile, const dtPoly* poly) const
    {
        (void)ref;
        (void)tile;
        return (poly->flags & m_includeFlags) != 0;
    }
    // Length of pa-pb times the layer cost; an off-mesh connection's own cost when it is not -1.
    float getCost(const float* pa, const float* pb, const dtMeshTile* tile, const dtPoly* poly) const;

    float getAreaCost(int area) const { return area >= 0 && area < DT_MAX_AREAS ? m_areaCost[area] : 0.0f; }
    void setAreaCost(int area, float cost)
    {
        if (area >= 0 && area < DT_MAX_AREAS)
            m_areaCost[area] = cost;
    }
    uint32_t getIncludeFlags() const { return m_includeFlags; }
    void setIncludeFlags(uint32_t flags) { m_includeFlags = flags; }

private:
    float m_areaCost[DT_MAX_AREAS];
    uint32_t m_includeFlags;
};

// The height of a position on a polygon; installed in a query, it answers every polygon height.
class dtHeightQuery
{
public:
    virtual ~dtHeightQuery() {}
    virtual dtStatus getHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* height) const = 0;
};

struct dtNode
{
    float pos[3];
    float cost;
    float total;
    uint32_t pidx;
    uint32_t flags;
    dtPolyRef id;
};

class dtNavMeshQuery
{
public:
    dtNavMeshQuery();
    ~dtNavMeshQuery();
    dtNavMeshQuery(const dtNavMeshQuery&) = delete;
    dtNavMeshQuery& operator=(const dtNavMeshQuery&) = delete;

    dtStatus init(const dtNavMesh* mesh, int maxNodes);
    const dtNavMesh* getAttachedNavMesh() const { return m_nav; }
    int getNodePoolSize() const { return m_maxNodes; }

    void setHeightQuery(const dtHeightQuery* query) { m_heightQuery = query; }
    const dtHeightQuery* getHeightQuery() const { return m_heightQuery; }

    // The polygons passing the filter whose bounds overlap the box, handed to the callback in batches.
    dtStatus queryPolygons(const float* center, const float* extents, const dtQueryFilter* filter,
                           dtQueryCallback& callback) const;
    // The polygon passing the filter whose closest point is nearest to the centre; 0 when none.
    dtStatus findNearestPoly(const float* center, const float* extents, const dtQueryFilter* filter,
                             dtPolyRef* nearestRef, float* nearestPt) const;
    // The height of pos on the polygon; reads only, allocates nothing.
    dtStatus getPolyHeight(dtPolyRef ref, const float* pos, float* height) const;

private:
    const dtNavMesh* m_nav;
    const dtHeightQuery* m_heightQuery;
    dtNode* m_nodes;
    int m_maxNodes;
};

dtNavMeshQuery* dtAllocNavMeshQuery();
void dtFreeNavMeshQuery(dtNavMeshQuery* query);
