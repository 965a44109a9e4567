#pragma once
// The built-in primitive meshes, made in code: positions, normals, one UV set and tangents, one
// triangle submesh, bounds filled in.

#include <cstdint>
#include <vector>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class Mesh;

namespace SampleData
{
    struct PrimitiveVertex
    {
        Vector3f position;
        Vector3f normal;
        Vector2f uv;
        Vector4f tangent;
    };

    struct PrimitiveGeometry
    {
        std::vector<PrimitiveVertex> vertices;
        std::vector<uint16_t> indices;
    };

    // A unit cube about the origin: 24 vertices (4 per face), 36 indices.
    PrimitiveGeometry MakeCubeGeometry();
    // Radius 0.5, height 2 along y, caps included.
    PrimitiveGeometry MakeCylinderGeometry();
    // Radius 0.5.
    PrimitiveGeometry MakeSphereGeometry();
    // Radius 0.5, height 2 along y.
    PrimitiveGeometry MakeCapsuleGeometry();
    // 10 x 10 in the x-z plane facing +y, 11 x 11 vertices.
    PrimitiveGeometry MakePlaneGeometry();
    // 1 x 1 in the x-y plane facing -z.
    PrimitiveGeometry MakeQuadGeometry();
    // The light volumes: an icosahedron and a once-subdivided icosphere whose faces all lie outside the
    // unit sphere, and a pyramid with its apex at the origin and its base at z = 1 over x, y in [-1, 1].
    PrimitiveGeometry MakeIcosahedronGeometry();
    PrimitiveGeometry MakeIcosphereGeometry();
    PrimitiveGeometry MakePyramidGeometry();

    // Fills the mesh with the geometry: vertices, indices, one submesh and the bounds.
    void FillMesh(Mesh& mesh, const PrimitiveGeometry& geometry);

    struct BuiltinMeshRecord
    {
        const char* name;
        int local;
        PrimitiveGeometry (*make)();
    };
    // The primitive meshes of the built-in resource file, at their locals there.
    extern const BuiltinMeshRecord kBuiltinMeshes[9];
}
