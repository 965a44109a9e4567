#pragma once
// A terrain's height samples and what was derived from them when it was authored: a geometric error and a
// height range for every patch of every level of detail. It answers height and normal queries, gives the
// patch structure, and turns the samples into the physics kit's height field that terrain colliders share.
// Sample (x, z) is element x * height + z; a value v stands for v * scale.y / 32766 above the terrain.

#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector3.h"

class Collider;
class PatchQuadtree;
class PhysicMaterial;
class TerrainData;
struct HeightFieldDescription;
namespace Nerra
{
    class VBO;
}

// How a patch's vertex buffer is drawn, and the patch's bounds relative to the terrain position.
struct PatchDrawRecord
{
    int32_t firstIndexByte = 0;
    int32_t indexCount = 0;
    int32_t topology = 0;
    int32_t firstVertex = 0;
    int32_t vertexCount = 0;
    AABB localBounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
};

// A terrain collider's link in its heightmap's list; a node whose next link is null is in no list.
struct HeightmapListenerNode
{
    HeightmapListenerNode* next = nullptr;
    HeightmapListenerNode* previous = nullptr;
    Collider* owner = nullptr;

    bool IsLinked() const { return next != nullptr; }
};

class Heightmap
{
public:
    // The world height of sample value 32766 is scale.y.
    static constexpr float kMaxHeightValue = 32766.0f;
    // Beyond this many levels the patch sizes overflow.
    static constexpr int kMaxLevels = 14;

    explicit Heightmap(TerrainData* owner);
    virtual ~Heightmap();
    Heightmap(const Heightmap&) = delete;
    Heightmap& operator=(const Heightmap&) = delete;

    // Sample heights in world units; indices are clamped to the map.
    float GetHeight(int x, int z) const;
    // u, v from 0 to 1 across the terrain; each cell is split on its (x, z)-(x + 1, z + 1) diagonal.
    float GetInterpolatedHeight(float u, float v) const;
    Vector3f ComputeNormal(int x, int z) const;
    Vector3f GetInterpolatedNormal(float u, float v) const;
    Vector3f GetSize() const;

    // Patches: level 0 first, the single root patch of level m_Levels last. These trust the patch invariants.
    int GetPatchIndex(int x, int z, int level) const;
    int GetPatchCount() const;
    float GetPatchError(int x, int z, int level) const;
    AABB GetPatchBounds(int x, int z, int level) const;

    // Patch geometry: 17 x 17 vertices u-major (vertex 17 u + i, u along x), 32 bytes each (position, normal,
    // uv), read straight from the samples: the patch must lie inside the map. Normals reach across into the
    // quadtree's neighbour terrains (none without a quadtree).
    void FillPatchVertices(float* positions, int positionStride, float* normals, int normalStride, float* uvs,
        int uvStride, int patchX, int patchZ, int level, const PatchQuadtree* quadtree) const;
    // Fills and uploads the 289 vertices; the record gets the vertex count and the patch bounds. The edge mask
    // does not change the vertices.
    void UpdatePatchMesh(Nerra::VBO& vbo, PatchDrawRecord& record, int patchX, int patchZ, int level,
        int edgeMask, const PatchQuadtree* quadtree) const;
    // Uploads the index strip of the edge mask; the record gets its count and topology 1 (strip).
    void UpdatePatchIndices(Nerra::VBO& vbo, PatchDrawRecord& record, int patchX, int patchZ, int level,
        int edgeMask) const;
    // A sample height that continues into the neighbour terrain on each side it falls off, clamped where none.
    float GetHeightAcrossNeighbors(int x, int z, const PatchQuadtree* quadtree) const;
    Vector3f ComputeNormalAcrossNeighbors(int x, int z, const PatchQuadtree* quadtree) const;

    // The physics side: the kit material index of m_DefaultPhysicMaterial (0 when it does not resolve) and the
    // kit's height field, made on first request (null without a physics module or when the kit refuses).
    int GetMaterialIndex() const;
    void* GetHeightField();
    void CreateOrReloadHeightField();
    void ReloadHeightField();
    void ReleaseHeightField();
    // Creates or reloads the height field, then rebuilds every attached collider, newest first.
    void UpdatePhysics();
    // Fills a descriptor the caller zeroed with format 1; the samples are a new kMemTerrain buffer the caller
    // frees with FreeHeightFieldSamples.
    void BuildHeightFieldDesc(HeightFieldDescription& desc) const;
    static void FreeHeightFieldSamples(HeightFieldDescription& desc);

    // The collider list: a collider appends itself when it made its shape and leaves when it releases it.
    void AddCollider(HeightmapListenerNode& node);
    static void RemoveCollider(HeightmapListenerNode& node);

    // The data, set by the terrain asset's read transfer.
    dynamic_array<int16_t>& GetHeights() { return m_Heights; }
    const dynamic_array<int16_t>& GetHeights() const { return m_Heights; }
    dynamic_array<float>& GetPrecomputedError() { return m_PrecomputedError; }
    dynamic_array<float>& GetMinMaxPatchHeights() { return m_MinMaxPatchHeights; }
    int GetWidth() const { return m_Width; }
    int GetHeightSamples() const { return m_Height; }
    int GetLevels() const { return m_Levels; }
    const Vector3f& GetScale() const { return m_Scale; }
    void SetResolution(int width, int height, int levels)
    {
        m_Width = width;
        m_Height = height;
        m_Levels = levels;
    }
    void SetScale(const Vector3f& scale) { m_Scale = scale; }
    const PPtr<PhysicMaterial>& GetDefaultPhysicMaterial() const { return m_DefaultPhysicMaterial; }
    void SetDefaultPhysicMaterial(const PPtr<PhysicMaterial>& material) { m_DefaultPhysicMaterial = material; }
    TerrainData* GetOwner() const { return m_Owner; }
    // Sample count agrees with the resolution.
    bool HasSamples() const;

    // Checks the read sizes once: a map whose samples do not fill it (or narrower than 2, or of a level count
    // that overflows) logs that it is damaged and reads flat without a height field; one whose patch arrays
    // do not match its levels is never queried by patch.
    void CheckData(int contextInstanceID);
    bool IsDamaged() const { return m_Damaged; }
    bool HasPatchData() const { return m_PatchesValid; }

    static const char* GetTypeString() { return "Heightmap"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    TerrainData* m_Owner;
    dynamic_array<int16_t> m_Heights;
    dynamic_array<float> m_PrecomputedError;
    dynamic_array<float> m_MinMaxPatchHeights;
    HeightmapListenerNode m_Colliders;
    int m_Width;
    int m_Height;
    int m_Levels;
    Vector3f m_Scale;
    PPtr<PhysicMaterial> m_DefaultPhysicMaterial;
    void* m_HeightField;
    bool m_Damaged = false;
    bool m_PatchesValid = false;
};

template<class TransferFunction>
void Heightmap::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Heights, "m_Heights");
    transfer.Align();
    transfer.Transfer(m_PrecomputedError, "m_PrecomputedError");
    transfer.Transfer(m_MinMaxPatchHeights, "m_MinMaxPatchHeights");
    transfer.Transfer(m_DefaultPhysicMaterial, "m_DefaultPhysicMaterial");
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_Levels, "m_Levels");
    transfer.Transfer(m_Scale, "m_Scale");
}
