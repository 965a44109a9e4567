// Damaged navigation-mesh data containers handed to the tile restore of a live mesh: every slot restored from
// them, then each tile that came back queried, carved by a box at its centre and queried again.
#include "Runtime/BaseClasses/ObjectModelRuntime.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Navigation/Detour/DetourNavMeshQuery.h"
#include "Runtime/Navigation/TileCarving.h"
#include "Runtime/Utilities/Log.h"
#include "Tools/NavMeshBaker/NavMeshBaker.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
    int DiscardConsole(int, const char*, va_list)
    {
        return 0;
    }

    // The live mesh's own bake: two tiles, one with a height mesh, a link, room for carved pieces.
    const std::vector<uint8_t>& Baked()
    {
        // Baked once from fixed text, so every input starts from the same bytes.
        static const std::vector<uint8_t> container = [] {
            SetConsolePrintHook(&DiscardConsole);
            InitializeObjectModelRuntime();
            NavMeshBaker::Description description;
            std::string error;
            // Two squares of 10 by 10 units that meet along x = 10: the first tile's polygon spans
            // x from 0 to 10, the second's from 10 to 20.
            NavMeshBaker::Parse(
                "grid 0 0 0 10 10\nagent 2 0.5 0.5\nmaxpolys 64\n"
                "tile 0 0\npoly 0  0 0 0  0 0 10  10 0 10  10 0 0\nlink 1 0 1  9 0 9\n"
                "tile 1 0 heightmesh\npoly 2  10 0 0  10 0 10  20 0 10  20 0 0\n",
                description, error);
            std::vector<uint8_t> bytes;
            NavMeshBaker::BakeContainer(description, bytes, error);
            return bytes;
        }();
        return container;
    }

    // Queries the mesh at the first corner of up to 64 polygons per tile and drops the results. It
    // looks up tiles, headers and counts afresh on each call, so it can run after every step that
    // replaces or carves tiles.
    void Probe(const dtNavMesh& mesh, const dtNavMeshQuery& query)
    {
        dtQueryFilter filter;
        for (int t = 0; t < mesh.getMaxTiles(); ++t)
        {
            const dtMeshTile* tile = mesh.getTile(t);
            if (tile->header == nullptr)
                continue;
            const dtPolyRef base = mesh.getPolyRefBase(tile);
            for (int i = 0; i < tile->header->polyCount && i < 64; ++i)
            {
                const float* v = &tile->verts[tile->polys[i].verts[0] * 3];
                float height = 0;
                query.getPolyHeight(base | dtPolyRef(i), v, &height);
                const float extents[3] = {1, 1, 1};
                dtPolyRef nearest = 0;
                query.findNearestPoly(v, extents, &filter, &nearest, nullptr);
            }
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t>& baked = Baked();
    dtNavMesh* mesh = dtAllocNavMesh();
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    // The order matters: the null checks come first, and the query is initialised on a mesh that
    // has already accepted the baked data.
    if (mesh != nullptr && query != nullptr && dtStatusSucceed(mesh->init(baked.data(), baked.size())) &&
        dtStatusSucceed(query->init(mesh, 256)))
    {
        // Slots 0 and 1 are tried along with the one after them and a negative one. The results
        // are ignored, and the loops below skip any tile without a header.
        for (int slot : {0, 1, 2, -1})
            RestoreTile(mesh, data, size, slot);
        Probe(*mesh, *query);
        for (int t = 0; t < mesh->getMaxTiles(); ++t)
        {
            dtMeshTile* tile = mesh->getTile(t);
            if (tile->header == nullptr)
                continue;
            const dtMeshHeader& h = *tile->header;
            // The box stands at the middle of the tile in x and z and at its lowest y. The
            // quaternion holds the sine and cosine of 22.5 degrees, which is a turn of 45 degrees
            // about y.
            Matrix4x4f shape;
            shape.SetTRS(Vector3f((h.bmin[0] + h.bmax[0]) * 0.5f, h.bmin[1], (h.bmin[2] + h.bmax[2]) * 0.5f),
                         Quaternionf(0, 0.38268343f, 0, 0.92387953f), Vector3f(1, 1, 1));
            const Vector3f extents(1.5f, 1, 0.5f);
            // The bounds must enclose the turned box: it reaches (1.5 + 0.5) * 0.7071 = 1.41 units
            // in x and z, within the 1.5 given here.
            const CarveBounds bounds = {Vector3f(shape.GetPosition()) - Vector3f(1.5f, 1, 1.5f),
                                        Vector3f(shape.GetPosition()) + Vector3f(1.5f, 1, 1.5f)};
            // The count of 1 covers shape, extents and bounds alike, each passed as the address of
            // a single value.
            CarveTile(tile, mesh, 1, &shape, &extents, &bounds);
        }
        Probe(*mesh, *query);
        // The baked tiles back.
        for (int slot = 0; slot < mesh->getMaxTiles(); ++slot)
            RestoreTile(mesh, baked.data(), baked.size(), slot);
        // The third probe runs on slots that have been through a damaged restore, a carve and a
        // restore from good data.
        Probe(*mesh, *query);
    }
    // Placed after the branch so that a failed init also releases what was allocated. The query
    // goes first, as it refers to the mesh.
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
    return 0;
}
