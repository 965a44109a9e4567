#pragma once
// What one camera's culling fills: the parameters it culls with (the camera's part, then the five
// renderer lists and the scene's part), the visible indices per list and the visible renderers in
// visible order, the visible lights with the lights of each visible renderer, and the shadow record.

#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Camera/Lighting/LightCulling.h"
#include "Runtime/Camera/Lighting/ShadowCulling.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Renderers/BaseRenderer.h"
#include "Runtime/Renderers/CullingLists.h"
#include "Runtime/Renderers/SceneNode.h"

class Camera;
class Shader;
struct OcclusionVisibility;

// Bits of a culling request.
enum CullFlag
{
    kCullFlagForceEvenIfCameraIsNotActive = 1,
    kCullFlagOcclusionCull = 2,
    kCullFlagNeedsLighting = 4,
};

enum LayerCullMode
{
    kLayerCullNone = 0,
    kLayerCullPlanar = 1,
    kLayerCullSpherical = 2,
};

struct CullingRequest
{
    Camera* camera = nullptr;
    Shader* replacementShader = nullptr;
    int replacementTagID = 0;
    bool hasReplacementTag = false;
    uint32_t cullFlags = 0;
};

struct CullingList
{
    const AABB* bounds = nullptr;
    const SceneNode* nodes = nullptr;
    int count = 0;
};

struct CameraCullingResults;

struct SceneCullingParameters
{
    static constexpr int kMaxPlanes = 10;
    static constexpr int kLayerCount = 32;

    // The camera's part.
    Vector3f cameraPosition;
    float fieldOfView = 0.0f;
    float orthographicSize = 0.0f;
    float viewportHeight = 0.0f;
    Plane planes[kMaxPlanes] = {};
    int planeCount = 0;
    uint32_t cullingMask = 0;
    float layerFarCullDistances[kLayerCount] = {};
    int layerCull = kLayerCullNone;
    bool isOrthographic = false;
    Matrix4x4f worldToClipMatrix;
    Vector3f position;
    // The scene's part.
    CullingList renderers[kCullingListCount];
    const uint8_t* lodMasks = nullptr;
    int lodGroupCount = 0;
    bool useOcclusionCulling = false;
    bool useOcclusionForLights = false;
    bool useSingleLightmapsInForward = false;
    bool needsPerObjectLights = true;
    bool cullLightsAndShadowCasters = false;
    int renderPath = 0;
    CameraCullingResults* results = nullptr;
    const void* occlusionData = nullptr;
    void* occlusionQuery = nullptr;
};

struct CameraCullingResults
{
    IndexList visibleIndices[kCullingListCount];
    // The occlusion runtime's workspace for this camera while it culls with occlusion data; owned.
    OcclusionVisibility* occlusionVisibility = nullptr;
    dynamic_array<VisibleNode> visibleNodes{kMemTempAlloc};
    VisibleLightList visibleLights;
    // The lights of visible node i: perObjectLightIndices from perObjectLightOffsets[i] up to [i + 1].
    dynamic_array<int> perObjectLightIndices{kMemTempAlloc};
    dynamic_array<int> perObjectLightOffsets{kMemTempAlloc};
    // Indices of the visible lights with a shadow slot; a light's slot points at its entry.
    dynamic_array<int> shadowedLights{kMemTempAlloc};
    SceneCullingParameters sceneCullParameters;
    dynamic_array<uint8_t> lodMasks{kMemTempAlloc};
    // List 4: the terrains' tree meshes, written by the terrain manager.
    dynamic_array<SceneNode> terrainNodes{kMemTempAlloc};
    dynamic_array<AABB> terrainBounds{kMemTempAlloc};
    ShadowCullData* shadowCullData = nullptr;
    // Whether the visible lights were culled, and the light registry's removal count then.
    bool lightsCulled = false;
    uint32_t lightRemovalsAtCull = 0;
    Shader* replacementShader = nullptr;
    int replacementTagID = 0;
    bool hasReplacementTag = false;
    bool isValid = false;

    CameraCullingResults();
    ~CameraCullingResults();
    CameraCullingResults(const CameraCullingResults&) = delete;
    CameraCullingResults& operator=(const CameraCullingResults&) = delete;
};

// Frees the list's indices and makes room for the capacity (none for 0).
void PrepareIndexList(IndexList& list, int capacity);
// The in-place filter of one list's visible indices, keeping order: layer in the mask, renderer present and
// not pending removal, the LOD mask, and the per-layer far distances (planar or spherical; 0 accepts).
void FilterVisibleIndices(const SceneCullingParameters& parameters, int list, IndexList& visible);
// Plane culling, then the in-place filter keeping order: layer in the mask, renderer present and not
// pending removal, the LOD mask, and the per-layer far distances (planar or spherical; 0 accepts).
void CullNodesByPlanes(const SceneCullingParameters& parameters, IndexList* visible);
// The lists culled into visible nodes; the will-render and became-visible messages sent.
void CullScene(SceneCullingParameters& parameters, CameraCullingResults& results);
// Culls the lights again when one left the light registry since they were culled (a script callback
// between culling and drawing destroyed or disabled it), so that no visible light outlives its light.
void RecullLightsIfRemoved(CameraCullingResults& results);
