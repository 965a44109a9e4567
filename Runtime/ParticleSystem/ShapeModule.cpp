#include "Runtime/ParticleSystem/ShapeModule.h"

#include <algorithm>

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/TriangleStrips.h"
#include "Runtime/ParticleSystem/InitialModule.h"

ShapeModule::ShapeModule() : ParticleSystemModule(true)
{
    random.Seed(0);
}

ShapeModule::~ShapeModule()
{
    m_MeshUserNode.RemoveFromList();
}

void ShapeModule::ResetSeed(const ParticleSystemMainSettings& settings)
{
    random.Seed(ChooseRandomSeed(settings));
}

void ShapeModule::AwakeAfterLoad(Object& owner, const ParticleSystemMainSettings& settings)
{
    m_MeshUserNode.RemoveFromList();
    m_Owner = &owner;
    m_MeshUserNode.SetData(&owner);
    m_CachedMesh = m_Mesh;
    if (m_CachedMesh != nullptr)
        m_CachedMesh->AddObjectUser(m_MeshUserNode);
    PrepareMesh();
    ResetSeed(settings);
}

void ShapeModule::OnMeshDeleted()
{
    m_CachedMesh = nullptr;
    m_MeshUserNode.RemoveFromList();
    m_Vertices.clear();
    m_Triangles.clear();
    m_TotalArea = 0.0f;
}

void ShapeModule::PrepareMesh()
{
    m_Vertices.clear();
    m_Triangles.clear();
    m_TotalArea = 0.0f;
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0)
        return;

    dynamic_array<uint32_t> indices(kMemTempAlloc);
    if (!mesh->GetIndices(indices, 0))
        return;
    const int topology = mesh->GetSubMesh(0).topology;
    if (topology == kMeshTopologyTriangleStrip)
    {
        dynamic_array<uint32_t> list(kMemTempAlloc);
        list.resize_uninitialized(CountTrianglesInStrip(indices.data(), indices.size()) * 3);
        list.resize_uninitialized(StripToTriangles(indices.data(), indices.size(), list.data()));
        indices.swap(list);
    }
    else if (topology != kMeshTopologyTriangles)
    {
        return;  // no mesh for other topologies
    }

    dynamic_array<Vector3f> positions(kMemTempAlloc);
    dynamic_array<Vector3f> normals(kMemTempAlloc);
    dynamic_array<ColorRGBA32> colors(kMemTempAlloc);
    mesh->GetVertices(positions);
    mesh->GetNormals(normals);
    mesh->GetColors32(colors);
    const size_t vertexCount = positions.size();
    m_Vertices.resize_uninitialized(vertexCount);
    for (size_t i = 0; i < vertexCount; ++i)
    {
        ParticleShapeVertex& vertex = m_Vertices[i];
        vertex.position = positions[i];
        vertex.normal = normals.size() == vertexCount ? normals[i] : Vector3f(0.0f, 0.0f, 0.0f);
        vertex.color = colors.size() == vertexCount ? colors[i] : ColorRGBA32(255, 255, 255, 255);
    }

    const size_t triangleCount = indices.size() / 3;
    m_Triangles.reserve(triangleCount);
    for (size_t t = 0; t < triangleCount; ++t)
    {
        const uint32_t* tri = &indices[t * 3];
        // A triangle naming a vertex the mesh lacks is left out.
        if (tri[0] >= vertexCount || tri[1] >= vertexCount || tri[2] >= vertexCount || vertexCount > 65536)
            continue;
        const Vector3f& a = positions[tri[0]];
        ParticleShapeTriangle triangle;
        triangle.area = 0.5f * Magnitude(Cross(positions[tri[1]] - a, positions[tri[2]] - a));
        for (int k = 0; k < 3; ++k)
            triangle.indices[k] = uint16_t(tri[k]);
        m_Triangles.push_back(triangle);
    }
    std::stable_sort(m_Triangles.begin(), m_Triangles.end(),
        [](const ParticleShapeTriangle& l, const ParticleShapeTriangle& r) { return l.area > r.area; });
    for (const ParticleShapeTriangle& triangle : m_Triangles)
        m_TotalArea += triangle.area;
}

