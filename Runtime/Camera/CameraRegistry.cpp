/*
 * Keeps the cameras in two lists sorted by depth, one for those with a target texture and one for
 * the rest, and culls and renders each list on request. While a list is being rendered, additions
 * and removals are queued and applied afterwards, so the loops never see their list change. The
 * current camera is stored as an instance ID and looked up on each use. A single global registry
 * is created and destroyed here, together with the function tables through which lower-level code
 * asks about the current camera and the window.
 */
#include "Runtime/Camera/CameraRegistry.h"

#include <algorithm>
#include <cstdlib>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting/CullingResults.h"
#include "Runtime/Graphics/CameraQueries.h"
#include "Runtime/Renderers/CullingScene.h"
#include "Runtime/Scripting/ScriptingHost.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    // Owned by CreateCameraRegistry and DestroyCameraRegistry; null outside that span.
    CameraRegistry* g_CameraRegistry = nullptr;

    // Compares IDs without looking up the camera, and removes every entry with that ID.
    void EraseID(CameraRegistry::CameraList& list, int id)
    {
        std::erase_if(list, [id](const PPtr<Camera>& entry) { return entry.GetInstanceID() == id; });
    }

    // Inserts before the first deeper camera, so equal depths keep the order in which they were
    // added. With depths 0, 1, 1, 3 a new 1 lands just before the 3. Entries that no longer
    // resolve are stepped over.
    void InsertByDepth(CameraRegistry::CameraList& list, Camera& camera)
    {
        const float depth = camera.GetDepth();
        auto at = std::find_if(list.begin(), list.end(), [depth](const PPtr<Camera>& entry) {
            const Camera* listed = entry;
            return listed != nullptr && listed->GetDepth() > depth;
        });
        list.insert(at, PPtr<Camera>(&camera));
    }
}

// Adding a camera again is how it gets re-sorted: it is taken out of both lists and put back by
// its present depth and target texture.
void CameraRegistry::AddCamera(Camera* camera)
{
    const int id = camera ? camera->GetInstanceID() : 0;
    if (m_IsRendering)
    {
        // Cancels a removal queued earlier in the same render, so the last request wins. A camera
        // queued twice still ends up listed once, because the later AddCamera erases it before
        // inserting.
        EraseID(m_CamerasToRemove, id);
        m_CamerasToAdd.push_back(PPtr<Camera>(id));
        return;
    }
    EraseID(m_CamerasToAdd, id);
    EraseID(m_CamerasToRemove, id);
    EraseID(m_OnscreenCameras, id);
    EraseID(m_OffscreenCameras, id);
    if (camera == nullptr)
        return;
    InsertByDepth(camera->GetTargetTexture() != nullptr ? m_OffscreenCameras : m_OnscreenCameras, *camera);
}

// While rendering, the camera stays in its list and only its ID is queued; otherwise it goes at
// once. A pending addition is cancelled in both cases.
void CameraRegistry::RemoveCamera(Camera* camera)
{
    const int id = camera ? camera->GetInstanceID() : 0;
    EraseID(m_CamerasToAdd, id);
    EraseID(m_CamerasToRemove, id);
    if (m_IsRendering)
        m_CamerasToRemove.push_back(PPtr<Camera>(id));
    else
    {
        EraseID(m_OnscreenCameras, id);
        EraseID(m_OffscreenCameras, id);
    }
    // The current camera must not stay on a removed one, so it falls back to the first onscreen
    // camera, or to 0 when there is none.
    if (id == m_CurrentCamera)
        m_CurrentCamera = m_OnscreenCameras.empty() ? 0 : m_OnscreenCameras.front().GetInstanceID();
}

// Must run with m_IsRendering already false, otherwise AddCamera and RemoveCamera would only queue
// the same entries again.
void CameraRegistry::DelayedAddRemoveCameras()
{
    // The queue is moved to a local list because RemoveCamera erases from the member list, which
    // would break a loop over it. The additions below need the same.
    CameraList removals;
    removals.swap(m_CamerasToRemove);
    for (const PPtr<Camera>& entry : removals)
        RemoveCamera(entry);
    m_CamerasToRemove.clear();
    CameraList additions;
    additions.swap(m_CamerasToAdd);
    for (const PPtr<Camera>& entry : additions)
        AddCamera(entry);
    m_CamerasToAdd.clear();
}

namespace
{
    // Culls the camera while it is enabled and renders it when it still is (a script may disable it in
    // "OnPreCull").
    void CullAndRender(Camera* camera)
    {
        // Fresh results for each camera, so nothing from one camera's cull reaches the next.
        CameraCullingResults results;
        if (camera == nullptr || !camera->GetEnabled())
            return;
        camera->Cull(results);
        if (camera->GetEnabled())
            camera->Render(results, Camera::kRenderFlagSetRenderTarget);
    }
}

void CameraRegistry::RenderOffscreenCameras()
{
    m_IsRendering = true;
    // Put back after the loop, so a pixel rectangle set while rendering to textures does not
    // outlast this pass.
    const RectInt savedPixelRect = m_CurrentPixelRect;
    for (const PPtr<Camera>& entry : m_OffscreenCameras)
    {
        Camera* camera = entry;
        // Set before culling, so that queries made by scripts and drawing code during the cull and
        // render are answered for this camera. It is not reset afterwards: the last camera stays
        // current.
        m_CurrentCamera = camera ? camera->GetInstanceID() : 0;
        CullAndRender(camera);
    }
    m_CurrentPixelRect = savedPixelRect;
    m_IsRendering = false;
    DelayedAddRemoveCameras();
}

void CameraRegistry::RenderCameras()
{
    m_IsRendering = true;
    for (const PPtr<Camera>& entry : m_OnscreenCameras)
    {
        // The scene is fetched once per camera, so that BeginCulling and ProcessPendingRemovals
        // bracket the work on the same scene. Removals are processed only after the render, when
        // the camera's results are no longer in use.
        CullingScene* scene = GetCullingScene();
        if (scene != nullptr)
            scene->BeginCulling();
        Camera* camera = entry;
        m_CurrentCamera = camera ? camera->GetInstanceID() : 0;
        CullAndRender(camera);
        if (scene != nullptr)
            scene->ProcessPendingRemovals();
    }
    m_IsRendering = false;
    DelayedAddRemoveCameras();
}

Camera* CameraRegistry::GetCurrentCamera() const
{
    return PPtr<Camera>(m_CurrentCamera);
}

void CameraRegistry::SetCurrentCamera(Camera* camera)
{
    m_CurrentCamera = camera ? camera->GetInstanceID() : 0;
}

// Only onscreen cameras whose aspect is implicit follow the window; an aspect set explicitly is
// kept.
void CameraRegistry::SetWindowRect(const Rectf& rect)
{
    m_WindowRect = rect;
    for (const PPtr<Camera>& entry : m_OnscreenCameras)
    {
        Camera* camera = entry;
        if (camera != nullptr && camera->IsImplicitAspect())
            camera->ResetAspect();
    }
}

// Lists onscreen cameras first, each group by depth. Entries that no longer resolve are left out,
// and so are cameras still waiting in the add queue.
void CameraRegistry::GetAllCameras(std::vector<Camera*>& cameras) const
{
    cameras.clear();
    for (const CameraList* list : { &m_OnscreenCameras, &m_OffscreenCameras })
    {
        for (const PPtr<Camera>& entry : *list)
        {
            if (Camera* camera = entry)
                cameras.push_back(camera);
        }
    }
}

// Only the address is stored, so the object has to be removed before it is destroyed.
void CameraRegistry::AddRenderObject(int queue, CustomRenderObject& object)
{
    m_RenderObjects.emplace(queue, &object);
}

void CameraRegistry::RemoveRenderObject(CustomRenderObject& object)
{
    std::erase_if(m_RenderObjects, [&object](const auto& entry) { return entry.second == &object; });
}

void CameraRegistry::AddRenderObjectBehaviour(BehaviourListNode& node)
{
    // Unlinking first lets a node that is already listed be added again: it moves to the end
    // instead of being linked twice.
    BehaviourList::unlink(node);
    m_RenderObjectBehaviours.push_back(node);
}

void CameraRegistry::InvokeOnRenderObject()
{
    // Each node goes back before its call, so a node removed meanwhile is skipped.
    BehaviourList pass;
    // Nodes added by a callback go to the member list, not to this pass, so they are first called
    // the next time and cannot keep the loop running.
    pass.swap(m_RenderObjectBehaviours);
    while (!pass.empty())
    {
        BehaviourListNode* node = pass.first();
        BehaviourList::unlink(*node);
        m_RenderObjectBehaviours.push_back(*node);
        // Script behaviours join the list only under a script host.
        GetScriptingHost()->callOnRenderObject(*node->behaviour);
    }
}

namespace
{
    // The cameras' answers to the units below them (the loops and lights, the drawing code).
    RenderLoopCamera* CurrentRenderLoopCamera() { return GetCurrentCamera(); }

    int CurrentCameraInstanceID()
    {
        const Camera* camera = GetCurrentCamera();
        return camera != nullptr ? camera->GetInstanceID() : 0;
    }

    // Reaches the registry through the accessor that aborts without one, so it may be called only
    // while the registry exists.
    RectInt CurrentPixelRect() { return GetCameraRegistry().GetCurrentPixelRect(); }

    Rectf WindowRect() { return GetCameraRegistry().GetWindowRect(); }

    bool CurrentScreenRect(bool zeroOrigin, Rectf& rect)
    {
        const Camera* camera = GetCurrentCamera();
        if (camera == nullptr)
            return false;
        rect = camera->GetScreenViewportRect(zeroOrigin);
        return true;
    }

    bool CurrentHDR()
    {
        const Camera* camera = GetCurrentCamera();
        return camera != nullptr && camera->GetHDR();
    }

    bool CurrentProjection(Matrix4x4f& projection)
    {
        const Camera* camera = GetCurrentCamera();
        if (camera == nullptr)
            return false;
        projection = camera->GetProjectionMatrix();
        return true;
    }

    bool CurrentWorldToCamera(Matrix4x4f& matrix)
    {
        const Camera* camera = GetCurrentCamera();
        if (camera == nullptr)
            return false;
        matrix = camera->GetWorldToCameraMatrix();
        return true;
    }

    // Unlike WindowRect, this reports a missing registry by returning false.
    bool RegistryWindowRect(Rectf& rect)
    {
        if (g_CameraRegistry == nullptr)
            return false;
        rect = g_CameraRegistry->GetWindowRect();
        return true;
    }

    void SetRegistryWindowRect(const Rectf& rect)
    {
        if (g_CameraRegistry != nullptr)
            g_CameraRegistry->SetWindowRect(rect);
    }
}

void CreateCameraRegistry()
{
    // A second call changes nothing, so the existing registry keeps its cameras.
    if (g_CameraRegistry != nullptr)
        return;
    g_CameraRegistry = new CameraRegistry();
    // The tables are installed after the registry is made, because some of their functions use it
    // without a check.
    RenderLoopCameraCalls calls;
    calls.current = &CurrentRenderLoopCamera;
    calls.currentInstanceID = &CurrentCameraInstanceID;
    calls.currentPixelRect = &CurrentPixelRect;
    calls.windowRect = &WindowRect;
    SetRenderLoopCameraCalls(calls);
    Nerra::CameraQueries queries;
    queries.currentScreenRect = &CurrentScreenRect;
    queries.currentHDR = &CurrentHDR;
    queries.currentProjection = &CurrentProjection;
    queries.currentWorldToCamera = &CurrentWorldToCamera;
    queries.windowRect = &RegistryWindowRect;
    queries.setWindowRect = &SetRegistryWindowRect;
    Nerra::SetCameraQueries(queries);
}

void DestroyCameraRegistry()
{
    // Empty tables go in before the delete, so no call through them can reach the freed registry.
    SetRenderLoopCameraCalls(RenderLoopCameraCalls());
    Nerra::SetCameraQueries(Nerra::CameraQueries());
    delete g_CameraRegistry;
    g_CameraRegistry = nullptr;
}

CameraRegistry* GetCameraRegistryPtr()
{
    return g_CameraRegistry;
}

// For callers that rely on the registry being there; code that may run without it uses
// GetCameraRegistryPtr and tests for null.
CameraRegistry& GetCameraRegistry()
{
    // Only GraphicsSettings' class initialisation makes it: a use outside its life is a fault of the caller.
    if (g_CameraRegistry == nullptr)
    {
        FatalErrorString("The camera registry was asked for outside the life of the graphics settings' class");
        std::abort();
    }
    return *g_CameraRegistry;
}

