// Navigation-mesh data containers as they arrive in a NavMesh asset: load, then query every polygon.
#include "Runtime/BaseClasses/ClassList/RegisterAllClasses.h"
#include "Runtime/BaseClasses/ObjectModelRuntime.h"
#include "Runtime/Navigation/NavMesh.h"
#include "Runtime/Utilities/Log.h"

#include <cstddef>
#include <cstdint>

namespace
{
    int DiscardConsole(int, const char*, va_list)
    {
        return 0;
    }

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
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    NavMesh* mesh = Asset();
    mesh->SetData(data, size);
    mesh->Create();
    const dtNavMesh* nav = mesh->GetInternalNavMesh();
    const dtNavMeshQuery* query = mesh->GetInternalNavMeshQuery();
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
                const float* v = &tile->verts[tile->polys[i].verts[0] * 3];
                float height = 0;
                query->getPolyHeight(base | dtPolyRef(i), v, &height);
                const float extents[3] = {1, 1, 1};
                dtPolyRef nearest = 0;
                query->findNearestPoly(v, extents, &filter, &nearest, nullptr);
            }
        }
    }
    mesh->Destroy();
    return 0;
}
