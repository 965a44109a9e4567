#pragma once
// The asset that carries a level's baked navigation mesh and builds the run-time mesh from it.

#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Navigation/Detour/DetourNavMeshQuery.h"

// A terrain the mesh was baked over.
struct HeightmapData
{
    Vector3f position;
    PPtr<Object> terrainData;

    static const char* GetTypeString() { return "HeightmapData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(position, "position", 0x200000);
        transfer.Transfer(terrainData, "terrainData");
    }
};

// The height hook: the nearest of the polygon's detail triangles and the baked-over terrains.
class HeightMeshQuery : public dtHeightQuery
{
public:
    HeightMeshQuery(const dynamic_array<HeightmapData>* heightmaps, float verticalOffset);
    ~HeightMeshQuery() override;
    dtStatus getHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* height) const override;
    float GetVerticalOffset() const { return m_VerticalOffset; }

private:
    const dynamic_array<HeightmapData>* m_Heightmaps;
    float m_VerticalOffset;
};

class NavMesh : public NamedObject
{
public:
    static constexpr int kClassID = ClassID::NavMesh;
    static constexpr int kSearchNodes = 2048;

    explicit NavMesh(MemoryLabel label);
    ~NavMesh() override;

    int GetClassID() const override { return kClassID; }
    void AwakeAfterLoad(int awakeMode) override;

    // Rebuilds the run-time mesh, query and height hook from the mesh data.
    void Create();
    void Destroy();

    dtNavMesh* GetInternalNavMesh() const { return m_NavMesh; }
    dtNavMeshQuery* GetInternalNavMeshQuery() const { return m_NavMeshQuery; }
    const HeightMeshQuery* GetHeightMeshQuery() const { return m_HeightMeshQuery; }
    const uint8_t* GetMeshData() const { return m_MeshData.begin(); }
    size_t GetMeshDataSize() const { return m_MeshData.size(); }

    void SetData(const uint8_t* data, size_t size);
    dynamic_array<HeightmapData>& GetHeightmaps() { return m_Heightmaps; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    NERRA_DECLARE_OBJECT_TRANSFERS

private:
    dynamic_array<uint8_t> m_MeshData;
    dynamic_array<HeightmapData> m_Heightmaps;
    dtNavMesh* m_NavMesh;
    dtNavMeshQuery* m_NavMeshQuery;
    HeightMeshQuery* m_HeightMeshQuery;
};
