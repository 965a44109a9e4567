/*
 * Answers heightmap queries and draws the registered terrains for the current camera. Each entry
 * holds an array of renderer sets keyed by camera; static helpers find, make, age and free them,
 * while the manager keeps only raw pointers to entries that live elsewhere. A pass filters entries
 * by layer, drops sets outdated by a move or by age, applies pending change flags and chooses
 * patch levels. Linking neighbours, balancing and drawing follow in separate loops, so that each
 * step is finished for all collected entries before the next starts.
 */
#include "Runtime/Terrain/TerrainManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightRegistry.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/PatchQuadtree.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeRenderer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
    // Sets unused for more frames than this go.
    constexpr uint32_t kCameraRenderersLifetime = 100;

    uint32_t CurrentFrame()
    {
        const TimeManager* time = GetTimeManagerPtr();
        return time != nullptr ? uint32_t(time->GetFrameCount()) : 0u;
    }

    // The slot stays in its array with null pointers, so destroying it a second time does nothing;
    // the caller removes it.
    void DestroySet(CameraTerrainRenderers& set)
    {
        // Trees, quadtree, details.
        delete set.trees;
        set.trees = nullptr;
        delete set.quadtree;
        set.quadtree = nullptr;
        delete set.details;
        set.details = nullptr;
    }

    bool InMask(const Nerra::GameObject& gameObject, uint32_t mask)
    {
        return (gameObject.GetLayerMask() & mask) != 0;
    }

    Vector3f PositionOf(const Nerra::GameObject& gameObject)
    {
        const Transform* transform = gameObject.GetTransformPtr();
        return transform != nullptr ? transform->GetPosition() : Vector3f::zero();
    }
}

TerrainEntry::TerrainEntry() : lastPosition(0, 0, 0), cameraRenderers(kMemTerrain)
{
}

// Frees the renderer sets but does not unregister the entry. The manager's lists and neighbouring
// entries hold its raw address, so a registered entry has to go through UnregisterTerrain first.
TerrainEntry::~TerrainEntry()
{
    TerrainManager::DestroyCameraRenderers(*this);
}

TerrainManager::TerrainManager() : m_PassTerrains(kMemTerrain)
{
}

TerrainManager::~TerrainManager()
{
    m_PassTerrains.clear();
    m_Terrains.clear();
    m_CurrentTerrain = nullptr;
}

void* TerrainManager::GetPhysicsHeightField(Heightmap& heightmap) { return heightmap.GetHeightField(); }

int TerrainManager::GetHeightmapMaterialIndex(Heightmap& heightmap) { return heightmap.GetMaterialIndex(); }

Vector3f TerrainManager::GetTerrainSize(Heightmap& heightmap) { return heightmap.GetSize(); }

// Returns 1 and writes outHeight only for a point over the terrain; with 0, which a null or
// foreign object also gives, outHeight keeps its old value.
int TerrainManager::GetTerrainHeightAt(Object* terrainData, const float* terrainPosition, const float* point,
    float& outHeight)
{
    const TerrainData* terrain = dynamic_cast<const TerrainData*>(terrainData);
    if (terrain == nullptr)
        return 0;
    const Heightmap& map = terrain->GetHeightmap();
    const Vector3f scale = map.GetScale();
    // There is one interval fewer than samples. With 513 samples 2 units apart the span is 1024,
    // so a point 256 units from the terrain's position along x gives u = 0.25.
    const float u = 1.0f / (float(map.GetWidth() - 1) * scale.x) * (point[0] - terrainPosition[0]);
    const float v = 1.0f / (float(map.GetHeightSamples() - 1) * scale.z) * (point[2] - terrainPosition[2]);
    // Not finite (an empty map, a zero scale) counts as outside.
    if (!(u >= 0 && u <= 1 && v >= 0 && v <= 1))
        return 0;
    outHeight = terrainPosition[1] + map.GetInterpolatedHeight(u, v);
    return 1;
}

// Camera sets

CameraTerrainRenderers* TerrainManager::FindCameraRenderers(TerrainEntry& entry, const Camera* camera)
{
    // Without this test a null camera would match a set whose own camera is null.
    if (camera == nullptr)
        return nullptr;
    for (CameraTerrainRenderers& set : entry.cameraRenderers)
    {
        if (set.camera == camera)
            return &set;
    }
    return nullptr;
}

// The result points into entry.cameraRenderers, so it holds only until that array changes. Finding
// a set also stamps it with the current frame, which keeps it from expiring.
CameraTerrainRenderers* TerrainManager::GetOrCreateCameraRenderers(TerrainEntry& entry)
{
    Camera* camera = GetCurrentCamera();
    if (camera == nullptr || entry.gameObject == nullptr || !InMask(*entry.gameObject, camera->GetCullingMask()))
        return nullptr;
    if (CameraTerrainRenderers* set = FindCameraRenderers(entry, camera))
    {
        if (set->quadtree != nullptr && !set->quadtree->GetTerrainData().IsNull())
        {
            set->lastUsedFrame = CurrentFrame();
            return set;
        }
        // Once this set's terrain data is gone, the sets of all cameras go. A new one is built
        // below if the entry's own terrain data resolves.
        DestroyCameraRenderers(entry);
    }
    if (entry.terrainData.IsNull())
        return nullptr;
    const Vector3f position = PositionOf(*entry.gameObject);
    CameraTerrainRenderers set;
    set.camera = camera;
    set.quadtree = new PatchQuadtree(entry.terrainData, position, entry.lightmapIndex);
    set.trees = new TreeRenderSet(&entry.terrainData->GetTreeDatabase(), position, entry.lightmapIndex);
    set.details = new DetailRenderSet(entry.terrainData, position, entry.lightmapIndex);
    set.lastUsedFrame = CurrentFrame();
    // The array takes a plain copy and with it the ownership of the three renderers; the struct
    // has no destructor, so the local one frees nothing.
    entry.cameraRenderers.push_back(set);
    return &entry.cameraRenderers.back();
}

// Compacts the array in place and keeps its order: with sets A, B, C and B expired, C is copied to
// index 1 and kept ends at 2.
void TerrainManager::ExpireCameraRenderers(TerrainEntry& entry)
{
    const uint32_t frame = CurrentFrame();
    size_t kept = 0;
    for (size_t i = 0; i < entry.cameraRenderers.size(); ++i)
    {
        CameraTerrainRenderers& set = entry.cameraRenderers[i];
        // The unsigned difference stays right when the frame counter wraps. A set last used in
        // frame 50 survives frame 150 (age 100) and goes in frame 151.
        if (set.camera == nullptr || frame - set.lastUsedFrame > kCameraRenderersLifetime)
            DestroySet(set);
        else
            entry.cameraRenderers[kept++] = set;
    }
    // Slots past kept hold destroyed sets or leftover copies of sets that moved down, so they are
    // dropped without freeing anything.
    entry.cameraRenderers.resize_uninitialized(kept);
}

void TerrainManager::DestroyCameraRenderers(TerrainEntry& entry)
{
    for (CameraTerrainRenderers& set : entry.cameraRenderers)
        DestroySet(set);
    entry.cameraRenderers.clear();
}

// Updates existing sets instead of remaking them. A heightmap change reaches trees, details and
// quadtree, a tree change only the trees, and an error change only the quadtree's errors.
void TerrainManager::ApplyChangeFlags(TerrainEntry& entry)
{
    const int flags = entry.changeFlags;
    if (flags == 0)
        return;
    for (CameraTerrainRenderers& set : entry.cameraRenderers)
    {
        if ((flags & kTerrainErrorsChanged) != 0 && set.quadtree != nullptr)
            set.quadtree->ReloadErrors();
        if ((flags & (kTerrainHeightmapChanged | kTerrainTreesChanged)) != 0 && set.trees != nullptr)
            set.trees->RebuildTreeRenderers();
        if ((flags & kTerrainHeightmapChanged) != 0 && set.details != nullptr)
            set.details->ClearPatchCaches();
        if ((flags & kTerrainHeightmapChanged) != 0 && set.quadtree != nullptr)
            set.quadtree->Reset();
    }
    entry.changeFlags = 0;
}

// The camera pass

void TerrainManager::DrawTerrainsForCamera(uint32_t cullingMask)
{
    m_PassTerrains.clear();
    Camera* camera = GetCurrentCamera();
    for (TerrainEntry* entry : m_Terrains)
    {
        if (entry->gameObject == nullptr || !InMask(*entry->gameObject, cullingMask))
            continue;
        m_PassTerrains.push_back(entry);
        const Vector3f position = PositionOf(*entry->gameObject);
        // The renderers got the position when they were made, so a move along any axis drops the
        // sets of all cameras; the current camera's is made anew below.
        if (position.x != entry->lastPosition.x || position.y != entry->lastPosition.y ||
            position.z != entry->lastPosition.z)
        {
            entry->lastPosition = position;
            DestroyCameraRenderers(*entry);
        }
        ExpireCameraRenderers(*entry);
        ApplyChangeFlags(*entry);
        CameraTerrainRenderers* set = GetOrCreateCameraRenderers(*entry);
        // A set comes back only when there is a current camera, so camera can be dereferenced
        // after this test.
        if (set == nullptr)
            continue;
        if (TerrainData* data = entry->terrainData)
            data->GetSplatDatabase().RebuildBaseMapIfDirty();
        if ((entry->drawFlags & kDrawHeightmap) != 0)
        {
            // The whole flags value is compared, not one bit: a terrain drawing only its heightmap
            // gets the largest float, while the default flags (7) use the entry's own distance.
            const float baseMapDistance =
                entry->drawFlags == kDrawHeightmap ? std::numeric_limits<float>::max() : entry->baseMapDistance;
            set->quadtree->SelectPatchLOD(*camera, entry->maximumLOD, entry->pixelError, baseMapDistance);
        }
    }

    // A missing neighbour and one without a set for this camera both give null.
    auto quadtreeOf = [camera](TerrainEntry* entry) -> PatchQuadtree* {
        if (entry == nullptr)
            return nullptr;
        CameraTerrainRenderers* set = FindCameraRenderers(*entry, camera);
        return set != nullptr ? set->quadtree : nullptr;
    };
    for (TerrainEntry* entry : m_PassTerrains)
    {
        PatchQuadtree* quadtree = quadtreeOf(entry);
        if (quadtree != nullptr && (entry->drawFlags & kDrawHeightmap) != 0)
            quadtree->SetNeighbours(quadtreeOf(entry->top), quadtreeOf(entry->right), quadtreeOf(entry->bottom),
                quadtreeOf(entry->left));
    }
    for (TerrainEntry* entry : m_PassTerrains)
    {
        PatchQuadtree* quadtree = quadtreeOf(entry);
        if (quadtree != nullptr && (entry->drawFlags & kDrawHeightmap) != 0)
            quadtree->BalancePatchQuadtree();
    }
    for (TerrainEntry* entry : m_PassTerrains)
    {
        CameraTerrainRenderers* set = FindCameraRenderers(*entry, camera);
        if (set == nullptr)
            continue;
        const int layer = int(entry->gameObject->GetLayer());
        if ((entry->drawFlags & kDrawHeightmap) != 0)
            set->quadtree->RenderPatchQuadtree(camera, int(entry->gameObject->GetLayer()), entry->castShadows != 0,
                entry->materialOverride);
        if ((entry->drawFlags & kDrawDetails) != 0 && entry->drawTreesAndDetails != 0 &&
            entry->detailDistance > 0.001f && set->details != nullptr)
            set->details->Render(*camera, entry->detailDistance, int(entry->gameObject->GetLayer()),
                entry->detailDensity, entry->detailFlag != 0);
        if ((entry->drawFlags & kDrawTrees) != 0 && entry->drawTreesAndDetails != 0 && entry->treeDistance > 0.001f &&
            set->trees != nullptr)
        {
            // The directional lights that light the terrain's layer.
            LightRegistry* registry = GetLightRegistryPtr();
            const std::vector<Light*> lights =
                registry != nullptr ? registry->GetLights(kLightTypeDirectional, layer) : std::vector<Light*>();
            set->trees->RenderTrees(*camera, lights, entry->treeBillboardDistance, entry->treeDistance,
                entry->treeCrossFadeLength, layer);
        }
    }
}

// The index stored in the entry serves sets made later; the inner loop brings the existing ones
// into line without remaking them.
void TerrainManager::SetTerrainsLightmapIndex(int index)
{
    for (TerrainEntry* entry : m_Terrains)
    {
        entry->lightmapIndex = index;
        for (CameraTerrainRenderers& set : entry->cameraRenderers)
        {
            if (set.quadtree != nullptr)
                set.quadtree->SetLightmapIndex(index);
            if (set.trees != nullptr)
                set.trees->SetLightmapIndex(index);
            if (set.details != nullptr)
                set.details->SetLightmapIndex(index);
        }
    }
}

// Registering an entry again adds no second list element but still makes it the current terrain.
void TerrainManager::RegisterTerrain(TerrainEntry& entry)
{
    if (std::find(m_Terrains.begin(), m_Terrains.end(), &entry) == m_Terrains.end())
        m_Terrains.push_back(&entry);
    m_CurrentTerrain = &entry;
}

void TerrainManager::UnregisterTerrain(TerrainEntry& entry)
{
    auto at = std::find(m_Terrains.begin(), m_Terrains.end(), &entry);
    if (at == m_Terrains.end())
        return;
    m_Terrains.erase(at);
    if (m_CurrentTerrain == &entry)
        m_CurrentTerrain = nullptr;
    // No link and no pass entry outlives the entry.
    for (TerrainEntry* other : m_Terrains)
    {
        for (TerrainEntry** link : { &other->left, &other->right, &other->bottom, &other->top })
        {
            if (*link == &entry)
            {
                *link = nullptr;
                // Makes the next pass that draws the former neighbour reset its quadtrees, rebuild
                // its trees and clear its detail caches.
                other->changeFlags |= kTerrainHeightmapChanged;
            }
        }
    }
    // The pass list is cleared only when the next pass begins, so between passes it can still hold
    // this entry.
    auto pass = std::find(m_PassTerrains.begin(), m_PassTerrains.end(), &entry);
    if (pass != m_PassTerrains.end())
        m_PassTerrains.erase(pass);
}

// Unloads only the quadtrees; the sets stay in place, and their trees and details are left as they
// are.
void TerrainManager::ReleaseTerrainBuffers()
{
    for (TerrainEntry* entry : m_Terrains)
    {
        for (CameraTerrainRenderers& set : entry->cameraRenderers)
        {
            if (set.quadtree != nullptr)
                set.quadtree->Unload();
        }
    }
}

void TerrainManager::RestoreTerrainBuffers()
{
    // Rendered patches fill new buffers when they are drawn next.
}

void TerrainManager::AddTreeMeshesToCulling(dynamic_array<SceneNode>& nodes, dynamic_array<AABB>& bounds)
{
    for (TerrainEntry* entry : m_Terrains)
    {
        if ((entry->drawFlags & kDrawTrees) == 0 || entry->drawTreesAndDetails == 0 || entry->treeDistance <= 0.001f)
            continue;
        // This can make the current camera's set before the draw pass does, and it counts as a use
        // of the set.
        CameraTerrainRenderers* set = GetOrCreateCameraRenderers(*entry);
        if (set != nullptr && set->trees != nullptr)
            set->trees->AddTreeMeshesToCulling(nodes, bounds);
    }
}
