// Navigation-mesh data containers as they arrive in a NavMesh asset: load, query every polygon, then walk
// between pairs of ground polygons with the queries an agent makes: a sliced path search, its straight path, a
// surface move and a ray cast.
#include "Runtime/BaseClasses/ClassList/RegisterAllClasses.h"
#include "Runtime/BaseClasses/ObjectModelRuntime.h"
#include "Runtime/Navigation/Detour/DetourNavMeshQuery.h"
#include "Runtime/Navigation/NavMesh.h"
#include "Runtime/Utilities/Log.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
    int DiscardConsole(int, const char*, va_list)
    {
        return 0;
    }

    // One NavMesh serves every input; the entry point fills it with SetData and Create and ends
    // with Destroy. The object model is started and the classes registered before the object is
    // produced, all inside a static initialiser that runs once.
    NavMesh* Asset()
    {
        static NavMesh* mesh = [] {
            SetConsolePrintHook(&DiscardConsole);
            InitializeObjectModelRuntime();
            RegisterAllClasses();
            NavMesh* made = static_cast<NavMesh*>(ProduceObjectOfClass<NavMesh>(kMemNavigation, kCreateObjectDefault));
            made->AssignNewInstanceID();
            return made;
        }();
        return mesh;
    }

    // Ground polygons taken as path ends: at most this many, spread over the mesh.
    const int kEnds = 12;

    // A polygon reference together with a point at its centre, since the path queries take both
    // for each end.
    struct End
    {
        dtPolyRef ref;
        float pos[3];
    };

    // Gathers every ground polygon of the loaded tiles in tile order, then thins the list to kEnds
    // entries if it is longer. An empty mesh gives an empty list, and the entry point then makes
    // no walks.
    std::vector<End> PathEnds(const dtNavMesh& nav)
    {
        std::vector<End> all;
        for (int t = 0; t < nav.getMaxTiles(); ++t)
        {
            const dtMeshTile* tile = nav.getTile(t);
            if (tile->header == nullptr)
                continue;
            // The base reference has a zero polygon part, so or-ing in an index names a polygon of
            // this tile: polygon 5 is base | 5.
            const dtPolyRef base = nav.getPolyRefBase(tile);
            for (int i = 0; i < tile->header->polyCount; ++i)
            {
                const dtPoly& poly = tile->polys[i];
                if (poly.getType() != DT_POLYTYPE_GROUND)
                    continue;
                End end{base | dtPolyRef(i), {0, 0, 0}};
                // Averages the corners, dividing each term as it is added. Corners with x of 0, 0,
                // 10 and 10 give 0 + 0 + 2.5 + 2.5 = 5.
                for (int j = 0; j < poly.vertCount; ++j)
                    for (int k = 0; k < 3; ++k)
                        end.pos[k] += tile->verts[poly.verts[j] * 3 + k] / float(poly.vertCount);
                all.push_back(end);
            }
        }
        if (all.size() <= size_t(kEnds))
            return all;
        std::vector<End> spread;
        // Multiplying before dividing keeps the spacing even: 30 polygons give indices 0, 2, 5, 7
        // and so on up to 27. More than 12 entries means a step above one, so no polygon is taken
        // twice.
        for (int i = 0; i < kEnds; ++i)
            spread.push_back(all[all.size() * size_t(i) / kEnds]);
        return spread;
    }

    void Walk(dtNavMeshQuery& query, const dtQueryFilter& filter, const End& from, const End& to)
    {
        // The ends and the filter are handed over here alone; the update and finalize calls take
        // neither, so the search state lives in the query and one walk must finish before the next
        // begins.
        dtStatus status = query.initSlicedFindPath(from.ref, to.ref, from.pos, to.pos, &filter);
        // The search's node pool bounds its work; the count bounds the calls.
        for (int calls = 0; dtStatusInProgress(status) && calls < 64; ++calls)
            status = query.updateSlicedFindPath(64, nullptr);
        // Finalizing follows even when the loop stopped at its 64 calls of up to 64 iterations
        // each. A failure or an empty path ends the walk, so the straight path below gets at least
        // one polygon.
        dtPolyRef path[64];
        int count = 0;
        if (dtStatusFailed(query.finalizeSlicedFindPath(path, &count, 64)) || count == 0)
            return;
        // Sixteen corners of three floats each; the flags and refs hold one entry per corner, and
        // the last argument of findStraightPath must match these sizes.
        float corners[16 * 3];
        unsigned char flags[16];
        dtPolyRef refs[16];
        int cornerCount = 0;
        query.findStraightPath(from.pos, to.pos, path, count, corners, flags, refs, &cornerCount, 16);
        float moved[3];
        dtPolyRef visited[DT_MAX_MOVE_POLYS];
        int visitedCount = 0;
        // The move and the ray cast start again from the first end and do not use the path found
        // above.
        query.moveAlongSurface(from.ref, from.pos, to.pos, &filter, moved, visited, &visitedCount, DT_MAX_MOVE_POLYS);
        float t = 0, normal[3], cost = 0;
        dtPolyRef crossed[DT_MAX_RAYCAST_POLYS];
        int crossedCount = 0;
        query.raycast(from.ref, from.pos, to.pos, &filter, &t, normal, crossed, &crossedCount, DT_MAX_RAYCAST_POLYS,
                      &cost);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    NavMesh* mesh = Asset();
    mesh->SetData(data, size);
    mesh->Create();
    const dtNavMesh* nav = mesh->GetInternalNavMesh();
    dtNavMeshQuery* query = mesh->GetInternalNavMeshQuery();
    // Either pointer may be null when the data gave no mesh; control then goes straight to
    // Destroy.
    if (nav != nullptr && query != nullptr)
    {
        dtQueryFilter filter;
        for (int t = 0; t < nav->getMaxTiles(); ++t)
        {
            const dtMeshTile* tile = nav->getTile(t);
            if (tile->header == nullptr)
                continue;
            const dtPolyRef base = nav->getPolyRefBase(tile);
            for (int i = 0; i < tile->header->polyCount; ++i)
            {
                // The polygon's first corner, a point on its very border; vertex indices count
                // triples of floats, hence the factor 3.
                const float* v = &tile->verts[tile->polys[i].verts[0] * 3];
                float height = 0;
                query->getPolyHeight(base | dtPolyRef(i), v, &height);
                const float extents[3] = {1, 1, 1};
                dtPolyRef nearest = 0;
                query->findNearestPoly(v, extents, &filter, &nearest, nullptr);
            }
        }
        const std::vector<End> ends = PathEnds(*nav);
        // At most 12 by 12, so 144 walks, including those from a polygon to itself.
        for (const End& from : ends)
            for (const End& to : ends)
                Walk(*query, filter, from, to);
    }
    // Runs whether or not the load gave a mesh, because the same NavMesh object takes the next
    // input.
    mesh->Destroy();
    return 0;
}
