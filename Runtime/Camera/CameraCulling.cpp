// A camera's cull into culling results, and its render of them.

#include <cmath>
#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/Lighting/CameraUtil.h"
#include "Runtime/Camera/Lighting/CullingResults.h"
#include "Runtime/Camera/Lighting/OcclusionCulling.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Renderers/CullingScene.h"
#include "Runtime/Shaders/Prismal/ShaderTag.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    // Axes no longer than this are left undivided in CalculateCullingParameters, so a camera
    // scaled to almost nothing does not divide by a length near zero.
    const float kAxisEpsilon = 1e-5f;

    void SendToCameraObject(Camera& camera, const MessageIdentifier& message)
    {
        MessageData data;
        camera.SendMessage(message, data);
    }

    // Fills the scene's part of the results' parameters for a request: the five lists, room for the visible
    // indices, the rendering path and the back-pointer. The camera's part is filled by the camera first.
    void PrepareSceneCullingParameters(const CullingRequest& request, int renderPath, CameraCullingResults& results)
    {
        SceneCullingParameters& parameters = results.sceneCullParameters;
        CullingScene& scene = *GetCullingScene();

        // The installed occlusion data when the request asks for occlusion culling.
        const bool occlusion = (request.cullFlags & kCullFlagOcclusionCull) != 0 && scene.GetOcclusionQuery() != nullptr;
        // Data and query are set or cleared together, so reused parameters never keep a pointer
        // from an earlier cull that had occlusion on.
        parameters.occlusionData = occlusion ? scene.GetOcclusionData() : nullptr;
        parameters.occlusionQuery = occlusion ? scene.GetOcclusionQuery() : nullptr;

        // Each list pairs a bounds array with a node array of the same count, so one index reads
        // both. The pointers are borrowed from the scene: growing or shrinking a list between here
        // and the end of CullScene would leave pointer or count stale.
        parameters.renderers[kStaticRenderers] = { scene.GetStaticBounds(), scene.GetStaticNodes(), scene.GetStaticCount() };
        parameters.renderers[kDynamicRenderers] = { scene.GetDynamicBounds(), scene.GetDynamicNodes(), scene.GetDynamicCount() };
        IntermediateRenderers& sceneQueued = scene.GetIntermediateRenderers();
        parameters.renderers[kSceneIntermediateRenderers] = { sceneQueued.GetBounds(), sceneQueued.GetNodes(),
            int(sceneQueued.GetCount()) };
        // Reset first, because the results may be reused and a request without a camera must not
        // see the list of an earlier one.
        parameters.renderers[kCameraIntermediateRenderers] = CullingList();
        if (request.camera != nullptr)
        {
            IntermediateRenderers& cameraQueued = request.camera->GetIntermediateRenderers();
            parameters.renderers[kCameraIntermediateRenderers] = { cameraQueued.GetBounds(), cameraQueued.GetNodes(),
                int(cameraQueued.GetCount()) };
        }
        // Terrain trees have no lasting list in the scene, so the results own these arrays. They
        // are emptied on each cull, otherwise the trees would pile up when the results are reused.
        results.terrainNodes.clear();
        results.terrainBounds.clear();
        if (ITerrainManager* terrains = GetITerrainManager())
            terrains->AddTreeMeshesToCulling(results.terrainNodes, results.terrainBounds);
        // The pointers are taken only after the arrays are filled, since an append may move their
        // storage. Nothing may append to them until the cull is over.
        parameters.renderers[kTerrainRenderers] = { results.terrainBounds.data(), results.terrainNodes.data(),
            int(results.terrainNodes.size()) };

        // Runs after all five lists are set, because each index list is prepared from the count of
        // its renderer list.
        for (int i = 0; i < kCullingListCount; ++i)
            PrepareIndexList(results.visibleIndices[i], parameters.renderers[i].count);
        // The previous cull's visibility is released here, and the pointer is cleared at once so
        // that a cull without occlusion does not leave it dangling.
        DestroyOcclusionVisibility(results.occlusionVisibility);
        results.occlusionVisibility = nullptr;
        if (occlusion)
            results.occlusionVisibility = CreateOcclusionVisibility(scene.GetOcclusionQuery(), scene.GetOcclusionData());

        // The camera's values have to be in place before ComputeLODMasks below, which is handed
        // these same parameters.
        if (request.camera != nullptr)
            request.camera->CalculateCullingParameters(parameters);
        // Asking for occlusion is not enough: the flag stays off when no visibility object could
        // be made. Lights additionally need the occlusion data itself, as the request check above
        // tests only the query.
        parameters.useOcclusionCulling = occlusion && results.occlusionVisibility != nullptr;
        parameters.useOcclusionForLights = parameters.useOcclusionCulling && parameters.occlusionData != nullptr;
        parameters.cullLightsAndShadowCasters = (request.cullFlags & kCullFlagNeedsLighting) != 0;
        parameters.renderPath = renderPath;
        parameters.results = &results;

        // No level uses dual lightmaps in the forward path yet.
        parameters.useSingleLightmapsInForward = renderPath == 1;
        parameters.needsPerObjectLights = true;

        // One selected-LOD mask per LOD group for this camera.
        results.lodMasks.clear();
        // A missing manager counts as zero groups, so the mask array stays empty and
        // ComputeLODMasks is not called.
        const LODGroupManager* lods = GetLODGroupManager();
        const int groups = lods != nullptr ? lods->GetLODGroupCount() : 0;
        results.lodMasks.resize_initialized(size_t(groups));
        if (groups > 0)
            ComputeLODMasks(*lods, parameters, results.lodMasks.data());
        // Taken after the resize, which may move the storage. The masks belong to the results and
        // must live as long as the parameters are read.
        parameters.lodMasks = results.lodMasks.data();
        parameters.lodGroupCount = groups;
    }
}

// Culls without the force flag, so for an inactive or disabled camera CustomCull returns after
// "OnPreCull" and leaves the results as they were.
void Camera::Cull(CameraCullingResults& results)
{
    CullingRequest request;
    request.camera = this;
    request.cullFlags = kCullFlagNeedsLighting | (m_OcclusionCulling ? uint32_t(kCullFlagOcclusionCull) : 0u);
    CustomCull(request, results);
}

// Forces the cull even for an inactive camera. With a null shader the tag given here is not used
// either: CustomCull then falls back to the camera's own replacement shader and tag, if it has
// one.
void Camera::CullWithReplacement(Shader* shader, const std::string& tag, CameraCullingResults& results)
{
    CullingRequest request;
    request.camera = this;
    request.replacementShader = shader;
    request.replacementTagID = Prismal::GetShaderTag(tag.c_str());
    request.hasReplacementTag = !tag.empty();
    request.cullFlags = kCullFlagForceEvenIfCameraIsNotActive | kCullFlagNeedsLighting |
                        (m_OcclusionCulling ? uint32_t(kCullFlagOcclusionCull) : 0u);
    CustomCull(request, results);
}

// The steps build on each other: scripts run first, then terrains and bounds are brought up to
// date, then the parameters are captured, and only then are shadows set up and the scene culled.
// Each early return leaves isValid untouched, so it tells nothing new about a cull that did not
// happen.
void Camera::CustomCull(const CullingRequest& request, CameraCullingResults& results)
{
    // The flag is raised further down, once the camera is known to be culled, and guards against
    // code called during the cull starting another one on this camera.
    if (m_IsCulling)
    {
        ErrorString("Recursive culling with the same camera is not possible.");
        return;
    }
    if (!IsValidToRender())
        return;
    // Sent before the active state and the matrices are read, so a script that moves, enables or
    // disables the camera here affects this very cull.
    SendToCameraObject(*this, Messages::kOnPreCull);
    const Nerra::GameObject* gameObject = GetGameObjectPtr();
    const bool active = gameObject != nullptr && gameObject->IsActive() && GetEnabled();
    if (!active && (request.cullFlags & kCullFlagForceEvenIfCameraIsNotActive) == 0)
        return;
    CullingScene* scene = GetCullingScene();
    if (scene == nullptr)
        return;

    m_IsCulling = true;
    // A zero mask selects no layer, so the terrains need not draw. The call comes before the
    // parameters are prepared because those capture list counts, and anything queued later would
    // be missed.
    if (GetCullingMask() != 0)
    {
        if (ITerrainManager* terrains = GetITerrainManager())
            terrains->DrawTerrainsForCamera(GetCullingMask());
    }
    scene->UpdateDirtyBounds();
    PrepareSceneCullingParameters(request, CalculateRenderingPath(), results);

    // The request's shader wins over the camera's own. The last branch clears all three fields,
    // since reused results may still hold a replacement from an earlier cull.
    if (request.replacementShader != nullptr)
    {
        results.replacementShader = request.replacementShader;
        results.replacementTagID = request.replacementTagID;
        results.hasReplacementTag = request.hasReplacementTag;
    }
    else if (Shader* own = GetReplacementShader())
    {
        results.replacementShader = own;
        results.replacementTagID = Prismal::GetShaderTag(m_ReplacementTag.c_str());
        results.hasReplacementTag = !m_ReplacementTag.empty();
    }
    else
    {
        results.replacementShader = nullptr;
        results.replacementTagID = 0;
        results.hasReplacementTag = false;
    }

    if ((request.cullFlags & kCullFlagNeedsLighting) != 0)
    {
        // An existing block is zeroed rather than reallocated. This also drops the old
        // visibleResults, which is set again below only when occlusion is in use.
        if (results.shadowCullData == nullptr)
            results.shadowCullData = CreateShadowCullData();
        else
            std::memset(static_cast<void*>(results.shadowCullData), 0, sizeof(ShadowCullData));
        ShaderReplaceData replace;
        replace.replacementShader = results.replacementShader;
        replace.replacementTagID = results.replacementTagID;
        replace.hasReplacementTag = results.hasReplacementTag;
        SetupShadowCullData(*this, GetPosition(), replace, &results.sceneCullParameters, *results.shadowCullData);
        if (results.sceneCullParameters.useOcclusionCulling && results.occlusionVisibility != nullptr)
            results.shadowCullData->visibleResults = &results;
    }

    // Comes last because it reads the parameters and the shadow data prepared above.
    CullScene(results.sceneCullParameters, results);
    results.isValid = true;
    m_IsCulling = false;
}

void Camera::CalculateCullingParameters(SceneCullingParameters& parameters) const
{
    const Vector3f position = GetPosition();
    parameters.cameraPosition = position;
    parameters.fieldOfView = m_FieldOfView;
    parameters.orthographicSize = m_OrthographicSize;
    parameters.viewportHeight = GetScreenViewportRect(false).height;

    // The six planes come from the combined matrix; indices 4 and 5 are the near and far plane. A
    // point is inside when Dot(normal, point) + distance is not negative.
    const Matrix4x4f& worldToClip = GetWorldToClipMatrix();
    Plane planes[6];
    ExtractProjectionPlanes(worldToClip, planes);
    for (int i = 0; i < 6; ++i)
        parameters.planes[i] = planes[i];
    float baseDistance;
    if (m_ImplicitWorldToCameraMatrix)
    {
        // Near and far exactly from the camera, not from the matrix.
        Vector3f backward = GetCameraToWorldMatrix().GetAxis(2);
        const float length = Magnitude(backward);
        if (length > kAxisEpsilon)
            backward = backward / length;
        // Position along the backward axis. With backward (0,0,1), camera at z = 10, near 0.3 and
        // far 1000, the near distance is 9.7 and the far distance 990, giving planes at z = 9.7
        // and z = -990.
        const float along = Dot(backward, position);
        parameters.planes[4].normal = -backward;
        parameters.planes[4].distance = along - m_NearClip;
        parameters.planes[5].normal = backward;
        parameters.planes[5].distance = -along + m_FarClip;
        baseDistance = -along;
    }
    else
        baseDistance = parameters.planes[5].distance - m_FarClip;
    // For both matrix kinds, baseDistance plus a range gives the distance of a plane parallel to
    // the far plane at that range from the camera.
    parameters.planeCount = 6;
    parameters.cullingMask = GetCullingMask();
    parameters.isOrthographic = m_Orthographic;
    parameters.worldToClipMatrix = worldToClip;
    parameters.position = position;

    if (m_LayerCullSpherical)
    {
        // The ranges are copied as they are, so a zero stays zero here, whereas the planar branch
        // replaces it with the far clip.
        parameters.layerCull = kLayerCullSpherical;
        for (int i = 0; i < kLayerCount; ++i)
            parameters.layerFarCullDistances[i] = m_LayerCullDistances[i];
    }
    else
    {
        parameters.layerCull = kLayerCullPlanar;
        for (int i = 0; i < kLayerCount; ++i)
        {
            // A zero means the layer has no range of its own and uses the far plane. In the
            // example above baseDistance is -10, so a layer range of 50 stores 40, a plane at z =
            // -40, which is 50 units in front of the camera.
            const float distance = m_LayerCullDistances[i] != 0.0f ? m_LayerCullDistances[i] : m_FarClip;
            parameters.layerFarCullDistances[i] = baseDistance + distance;
        }
    }
}
