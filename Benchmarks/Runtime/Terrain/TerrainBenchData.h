#pragma once
// Terrain data for the terrain benchmarks: a heightmap of samples x samples at the scale, all heights 0.

#include <cstddef>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Terrain/TerrainData.h"

inline TerrainData* MakeBenchTerrainData(int samples, int levels, const Vector3f& scale)
{
    auto* data = static_cast<TerrainData*>(ProduceObjectOfClass<TerrainData>(kMemTerrain, 0));
    data->AssignNewInstanceID();
    Heightmap& map = data->GetHeightmap();
    map.SetResolution(samples, samples, levels);
    map.SetScale(scale);
    map.GetHeights().resize_initialized(size_t(samples) * size_t(samples), 0);
    return data;
}
