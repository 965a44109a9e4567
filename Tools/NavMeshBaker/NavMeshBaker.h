#pragma once
// Bakes navigation-mesh data containers from a small text description (see README.md here).

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Math/Vector3.h"

class NavMesh;

namespace NavMeshBaker
{
    struct Polygon
    {
        int layer = 0;
        std::vector<Vector3f> points;
    };

    struct Link
    {
        Vector3f start;
        Vector3f end;
        float radius = 0.5f;
        float cost = -1.0f;
        bool bothWays = true;
        int layer = 2;
    };

    struct Tile
    {
        int x = 0;
        int y = 0;
        int layer = 0;
        bool heightMesh = false;
        std::vector<Polygon> polygons;
        std::vector<Link> links;
    };

    struct Heightmap
    {
        Vector3f position;
        int terrainInstanceID = 0;
    };

    struct Description
    {
        Vector3f origin;
        float tileWidth = 10.0f;
        float tileHeight = 10.0f;
        float walkableHeight = 2.0f;
        float walkableRadius = 0.5f;
        float walkableClimb = 0.5f;
        // Polygons a tile may grow to (carving adds some); at least the largest tile's count.
        int maxPolys = 0;
        std::vector<Tile> tiles;
        std::vector<Heightmap> heightmaps;
    };

    // Parses the text form; false with the error and its line on bad input.
    bool Parse(const std::string& text, Description& out, std::string& error);
    // The data container; false with the error for non-convex polygons, more than 6 vertices or vertices
    // outside their tile.
    bool BakeContainer(const Description& description, std::vector<uint8_t>& container, std::string& error);
    // Adds square polygons of the cell size at height y over x0..x1 and z0..z1 (in whole cells), leaving out
    // the cells whose corner (x, z) keep refuses.
    void AddQuadGrid(Tile& tile, int x0, int z0, int x1, int z1, int cell, float y = 0.0f,
                     bool (*keep)(int x, int z) = nullptr);
    // Fills the asset's mesh data and heightmaps.
    bool BakeInto(const Description& description, NavMesh& mesh, std::string& error);
}
