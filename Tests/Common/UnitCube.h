#pragma once
// A unit cube centred on the origin, for the device tests and the benchmarks that draw one.

#include <vector>

namespace NerraTest
{
    // 36 vertices, position then normal interleaved (stride 24): six faces, each two triangles wound clockwise
    // seen from outside (the device's front faces).
    inline std::vector<float> UnitCubePositionsAndNormals()
    {
        std::vector<float> out;
        for (int axis = 0; axis < 3; ++axis)
            for (float sign : {-1.0f, 1.0f})
            {
                float n[3] = {0, 0, 0}, u[3] = {0, 0, 0}, v[3] = {0, 0, 0};
                n[axis] = sign;
                u[(axis + 1) % 3] = 0.5f;
                v[(axis + 2) % 3] = 0.5f * sign;
                // (u, v, n) is right-handed for sign +1: counter-clockwise around n is (-,-) (+,-) (+,+).
                const float corners[6][2] = {{-1, -1}, {1, 1}, {1, -1}, {-1, -1}, {-1, 1}, {1, 1}};
                for (const auto& c : corners)
                {
                    for (int k = 0; k < 3; ++k)
                        out.push_back(0.5f * n[k] + c[0] * u[k] + c[1] * v[k]);
                    out.insert(out.end(), n, n + 3);
                }
            }
        return out;
    }
}
