#include "Runtime/Terrain/TerrainManager.h"

#include <cmath>

#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/TerrainData.h"

void* TerrainManager::GetPhysicsHeightField(Heightmap& heightmap) { return heightmap.GetHeightField(); }

int TerrainManager::GetHeightmapMaterialIndex(Heightmap& heightmap) { return heightmap.GetMaterialIndex(); }

Vector3f TerrainManager::GetTerrainSize(Heightmap& heightmap) { return heightmap.GetSize(); }

int TerrainManager::GetTerrainHeightAt(Object* terrainData, const float* terrainPosition, const float* point,
    float& outHeight)
{
    const TerrainData* terrain = dynamic_cast<const TerrainData*>(terrainData);
    if (terrain == nullptr)
        return 0;
    const Heightmap& map = terrain->GetHeightmap();
    const Vector3f scale = map.GetScale();
    const float u = 1.0f / (float(map.GetWidth() - 1) * scale.x) * (point[0] - terrainPosition[0]);
    const float v = 1.0f / (float(map.GetHeightSamples() - 1) * scale.z) * (point[2] - terrainPosition[2]);
    // Not finite (an empty map, a zero scale) counts as outside.
    if (!(u >= 0 && u <= 1 && v >= 0 && v <= 1))
        return 0;
    outHeight = terrainPosition[1] + map.GetInterpolatedHeight(u, v);
    return 1;
}
