#pragma once
// Cloth meshes for the cloth tests: a grid of n x n vertices hanging down from its top row.

#include <cstdint>
#include <vector>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Meshes/Mesh.h"

namespace NerraTest
{
    struct ClothGridOptions
    {
        int n = 10;          // vertices per side
        float size = 1;      // side length
        bool normals = true;
        bool uvs = true;
        bool vertical = true;  // in the x-y plane from y = 0 down to y = -size; else in x-z from z = 0 to size
        int rows = 0;          // 0: n
    };

    // Row r (0 at the top), column c: vertex r * n + c.
    inline void FillClothGrid(Mesh& mesh, const ClothGridOptions& o = ClothGridOptions())
    {
        std::vector<Vector3f> positions, normals;
        std::vector<Vector2f> uvs;
        const float step = o.size / float(o.n - 1);
        const int rows = o.rows > 0 ? o.rows : o.n;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < o.n; ++c)
            {
                const float x = -o.size * 0.5f + step * float(c);
                positions.push_back(o.vertical ? Vector3f(x, -step * float(r), 0) : Vector3f(x, 0, step * float(r)));
                normals.push_back(o.vertical ? Vector3f(0, 0, 1) : Vector3f(0, 1, 0));
                uvs.push_back(Vector2f(float(c) / float(o.n - 1), float(r) / float(rows - 1)));
            }
        std::vector<uint16_t> indices;
        for (int r = 0; r + 1 < rows; ++r)
            for (int c = 0; c + 1 < o.n; ++c)
            {
                const uint16_t a = uint16_t(r * o.n + c), b = uint16_t(a + 1), d = uint16_t(a + o.n), e = uint16_t(d + 1);
                for (uint16_t i : { a, d, b, b, d, e })
                    indices.push_back(i);
            }
        mesh.SetVertices(positions.data(), positions.size());
        if (o.normals)
            mesh.SetNormals(normals.data(), normals.size());
        if (o.uvs)
            mesh.SetUv(0, uvs.data(), uvs.size());
        mesh.SetSubMeshCount(1);
        mesh.SetIndices(indices.data(), indices.size(), 0, kMeshTopologyTriangles, Mesh::kIndices16Bit);
        mesh.RecalculateBounds();
    }
}
