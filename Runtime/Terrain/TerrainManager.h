#pragma once
// The engine's way into terrain code: heightmap queries for physics and navigation, and the camera pass
// that draws every registered terrain. A terrain keeps one renderer set per camera that draws it; a set
// goes when its camera has not drawn the terrain for more than 100 frames, when the terrain moves and when
// its terrain data is gone.

#include <cstdint>
#include <list>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class DetailRenderSet;
class PatchQuadtree;
class TerrainData;
class TreeRenderSet;
namespace Nerra
{
    class GameObject;
    class Material;
}

// One camera's renderers of one terrain.
struct CameraTerrainRenderers
{
    Camera* camera = nullptr;
    PatchQuadtree* quadtree = nullptr;
    TreeRenderSet* trees = nullptr;
    DetailRenderSet* details = nullptr;
    uint32_t lastUsedFrame = 0;
};

enum TerrainDrawFlags
{
    kDrawHeightmap = 1,
    kDrawTrees = 2,
    kDrawDetails = 4,
};

enum TerrainChangeFlags
{
    kTerrainHeightmapChanged = 1,
    kTerrainTreesChanged = 2,
    kTerrainErrorsChanged = 4,
};

// A terrain's drawing settings, filled by its component, and its renderer sets, destroyed with it.
struct TerrainEntry
{
    TerrainEntry();
    ~TerrainEntry();
    TerrainEntry(const TerrainEntry&) = delete;
    TerrainEntry& operator=(const TerrainEntry&) = delete;

    PPtr<TerrainData> terrainData;
    Vector3f lastPosition;
    Nerra::GameObject* gameObject = nullptr;
    float pixelError = 5.0f;
    int32_t maximumLOD = 0;
    float baseMapDistance = 1000.0f;
    int32_t lightmapIndex = -1;
    float treeDistance = 5000.0f;
    float treeBillboardDistance = 50.0f;
    float treeCrossFadeLength = 5.0f;
    float detailDistance = 80.0f;
    float detailDensity = 1.0f;
    uint8_t castShadows = 1;
    uint8_t drawTreesAndDetails = 1;
    uint8_t detailFlag = 0;
    PPtr<Nerra::Material> materialOverride;
    TerrainEntry* left = nullptr;
    TerrainEntry* right = nullptr;
    TerrainEntry* bottom = nullptr;
    TerrainEntry* top = nullptr;
    int32_t drawFlags = kDrawHeightmap | kDrawTrees | kDrawDetails;
    int32_t changeFlags = 0;
    dynamic_array<CameraTerrainRenderers> cameraRenderers;
};

class TerrainManager : public ITerrainManager
{
public:
    TerrainManager();
    ~TerrainManager() override;
    TerrainManager(const TerrainManager&) = delete;
    TerrainManager& operator=(const TerrainManager&) = delete;

    void* GetPhysicsHeightField(Heightmap& heightmap) override;
    int GetHeightmapMaterialIndex(Heightmap& heightmap) override;
    Vector3f GetTerrainSize(Heightmap& heightmap) override;
    // Reads only the heightmap, so crowd jobs may call it.
    int GetTerrainHeightAt(Object* terrainData, const float* terrainPosition, const float* point,
        float& outHeight) override;
    void DrawTerrainsForCamera(uint32_t cullingMask) override;
    void SetTerrainsLightmapIndex(int index) override;
    void RegisterTerrain(TerrainEntry& entry) override;
    // Also clears the links of the other terrains to it.
    void UnregisterTerrain(TerrainEntry& entry) override;
    TerrainEntry* GetCurrentTerrain() override { return m_CurrentTerrain; }
    const std::list<TerrainEntry*>* GetRegisteredTerrains() override { return &m_Terrains; }
    void ReleaseTerrainBuffers() override;
    void RestoreTerrainBuffers() override;
    void AddTreeMeshesToCulling(dynamic_array<SceneNode>& nodes, dynamic_array<AABB>& bounds) override;

    // The set of the current camera, made when there is none (null without a camera, when the terrain's layer
    // is not culled by it or when its terrain data does not resolve).
    static CameraTerrainRenderers* GetOrCreateCameraRenderers(TerrainEntry& entry);
    static CameraTerrainRenderers* FindCameraRenderers(TerrainEntry& entry, const Camera* camera);
    // Sets whose camera is gone or has not used them for more than 100 frames.
    static void ExpireCameraRenderers(TerrainEntry& entry);
    static void DestroyCameraRenderers(TerrainEntry& entry);
    static void ApplyChangeFlags(TerrainEntry& entry);

    const dynamic_array<TerrainEntry*>& GetPassTerrains() const { return m_PassTerrains; }

private:
    dynamic_array<TerrainEntry*> m_PassTerrains;
    std::list<TerrainEntry*> m_Terrains;
    TerrainEntry* m_CurrentTerrain = nullptr;
};
