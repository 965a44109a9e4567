#pragma once
// The engine's way into terrain code: heightmap queries for physics and navigation. The camera hooks draw
// nothing yet (no terrain renderer exists).

#include "Runtime/BaseClasses/ModuleInterfaces.h"

class TerrainManager : public ITerrainManager
{
public:
    ~TerrainManager() override {}
    void* GetPhysicsHeightField(Heightmap& heightmap) override;
    int GetHeightmapMaterialIndex(Heightmap& heightmap) override;
    Vector3f GetTerrainSize(Heightmap& heightmap) override;
    // Reads only the heightmap, so crowd jobs may call it.
    int GetTerrainHeightAt(Object* terrainData, const float* terrainPosition, const float* point,
        float& outHeight) override;
};
