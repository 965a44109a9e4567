#pragma once
// A Detour mesh and query over a container baked from the baker's text form or description.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Navigation/Detour/DetourNavMeshQuery.h"
#include "Tools/NavMeshBaker/NavMeshBaker.h"

namespace NerraTest
{
    // Two floors of two tiles with a gap between x 8 and 12 bridged at z 5 by a link both ways.
    inline const char* const kLinkedGapMesh =
        "grid 0 0 0 10 10\n"
        "agent 2 0.5 0.5\n"
        "tile 0 0\n"
        "poly 0  0 0 0  0 0 10  8 0 10  8 0 0\n"
        "link 7 0 5  13 0 5  radius 1\n"
        "tile 1 0\n"
        "poly 0  12 0 0  12 0 10  20 0 10  20 0 0\n";

    class BakedMesh
    {
    public:
        explicit BakedMesh(const std::string& text, int searchNodes = 2048)
        {
            NavMeshBaker::Description description;
            std::string error;
            EXPECT_TRUE(NavMeshBaker::Parse(text, description, error)) << error;
            Build(description, searchNodes);
        }
        explicit BakedMesh(const NavMeshBaker::Description& description, int searchNodes = 2048)
        {
            Build(description, searchNodes);
        }
        ~BakedMesh()
        {
            dtFreeNavMeshQuery(query);
            dtFreeNavMesh(mesh);
        }
        BakedMesh(const BakedMesh&) = delete;
        BakedMesh& operator=(const BakedMesh&) = delete;

        // The polygon under the point (within 0.1 up and down), 0 when none.
        dtPolyRef PolyAt(float x, float y, float z) const
        {
            const float center[3] = {x, y, z};
            const float extents[3] = {0.01f, 0.1f, 0.01f};
            dtPolyRef ref = 0;
            query->findNearestPoly(center, extents, &filter, &ref, nullptr);
            return ref;
        }
        // The reference of polygon index in the tile of slot tileSlot.
        dtPolyRef Poly(int tileSlot, int index) const
        {
            return mesh->getPolyRefBase(mesh->getTile(tileSlot)) | dtPolyRef(index);
        }

        dtNavMesh* mesh = nullptr;
        dtNavMeshQuery* query = nullptr;
        dtQueryFilter filter;

    private:
        void Build(const NavMeshBaker::Description& description, int searchNodes)
        {
            std::vector<uint8_t> container;
            std::string error;
            ASSERT_TRUE(NavMeshBaker::BakeContainer(description, container, error)) << error;
            mesh = dtAllocNavMesh();
            ASSERT_TRUE(dtStatusSucceed(mesh->init(container.data(), container.size())));
            query = dtAllocNavMeshQuery();
            ASSERT_TRUE(dtStatusSucceed(query->init(mesh, searchNodes)));
        }
    };

    // Three 10 x 10 tiles along x of 1 x 1 quads, with a wall across the middle tile at x 15..16 that leaves a
    // gap only in the top row: a search from the left tile to the right one expands well over 100 nodes.
    inline NavMeshBaker::Description ThreeTileMaze()
    {
        NavMeshBaker::Description d;
        for (int t = 0; t < 3; ++t)
        {
            NavMeshBaker::Tile tile;
            tile.x = t;
            NavMeshBaker::AddQuadGrid(tile, t * 10, 0, t * 10 + 10, 10, 1, 0.0f,
                                      [](int x, int z) { return !(x == 15 && z < 9); });
            d.tiles.push_back(tile);
        }
        return d;
    }

    // Three tiles of 1 x 1 quads with every fifth column closed but for one row, at the top and the bottom in
    // turn: the way across winds up and down.
    inline NavMeshBaker::Description SerpentineMaze()
    {
        NavMeshBaker::Description d;
        for (int t = 0; t < 3; ++t)
        {
            NavMeshBaker::Tile tile;
            tile.x = t;
            NavMeshBaker::AddQuadGrid(tile, t * 10, 0, t * 10 + 10, 10, 1, 0.0f, [](int x, int z) {
                return !(x % 5 == 4 && x < 29 && ((x / 5) % 2 == 0 ? z < 9 : z > 0));
            });
            d.tiles.push_back(tile);
        }
        return d;
    }
}
