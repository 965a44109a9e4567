#pragma once
// Terrain data for the quadtree and manager tests: a heightmap of 16 x 2^levels + 1 samples a side from a
// function, with the patch errors of a function and the patch height ranges of the samples.

#include <algorithm>
#include <cstdint>
#include <functional>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/TerrainData.h"

namespace NerraTest
{
    using TerrainSample = std::function<int16_t(int x, int z)>;
    using PatchErrorOf = std::function<float(int x, int z, int level)>;

    // Level L's patches have error L unless told otherwise.
    inline void FillTerrainData(TerrainData& data, int levels, const Vector3f& scale, const TerrainSample& sample,
        const PatchErrorOf& error = [](int, int, int level) { return float(level); })
    {
        Heightmap& map = data.GetHeightmap();
        const int size = 16 * (1 << levels) + 1;
        map.SetResolution(size, size, levels);
        map.SetScale(scale);
        map.GetHeights().resize_uninitialized(size_t(size) * size_t(size));
        for (int x = 0; x < size; ++x)
            for (int z = 0; z < size; ++z)
                map.GetHeights()[size_t(x) * size_t(size) + size_t(z)] = sample(x, z);
        map.GetPrecomputedError().clear();
        map.GetMinMaxPatchHeights().clear();
        for (int level = 0; level <= levels; ++level)
        {
            const int n = 1 << (levels - level), span = 16 << level;
            for (int z = 0; z < n; ++z)
            {
                for (int x = 0; x < n; ++x)
                {
                    map.GetPrecomputedError().push_back(error(x, z, level));
                    int lo = 32767, hi = -32768;
                    for (int a = x * span; a <= (x + 1) * span; ++a)
                        for (int b = z * span; b <= (z + 1) * span; ++b)
                        {
                            lo = std::min<int>(lo, sample(a, b));
                            hi = std::max<int>(hi, sample(a, b));
                        }
                    map.GetMinMaxPatchHeights().push_back(float(lo) / Heightmap::kMaxHeightValue);
                    map.GetMinMaxPatchHeights().push_back(float(hi) / Heightmap::kMaxHeightValue);
                }
            }
        }
        map.CheckData(0);
    }
}
