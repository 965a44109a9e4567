#pragma once
// The process-wide list of active cameras in render order (on-screen and off-screen lists, ascending
// depth), the current camera, the window rectangle that screen cameras map their viewports into, the
// pixel rectangle of the camera being set up, the queue-ordered custom render objects and the script
// behaviours that draw in "OnRenderObject". Additions and removals during a render pass are deferred
// until its end, removals first.

#include <map>
#include <vector>

#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Rect.h"

class Camera;

// Drawn by the render loops at its render queue (queues of 5000 and above never run).
class CustomRenderObject
{
public:
    virtual ~CustomRenderObject() = default;
    virtual void RenderForCamera(Camera& camera) = 0;
};

class CameraRegistry
{
public:
    typedef std::vector<PPtr<Camera>> CameraList;
    typedef std::multimap<int, CustomRenderObject*> RenderObjects;

    CameraRegistry() = default;
    CameraRegistry(const CameraRegistry&) = delete;
    CameraRegistry& operator=(const CameraRegistry&) = delete;

    // Files the camera by its target texture, before the first listed camera of greater depth; while
    // rendering, only queued.
    void AddCamera(Camera* camera);
    // Takes the camera out (queued while rendering); a removed current camera gives way to the first
    // on-screen camera.
    void RemoveCamera(Camera* camera);
    // The queued removals, then the queued additions.
    void DelayedAddRemoveCameras();
    // Culls and renders every off-screen camera in list order, each made the current camera, with
    // is-rendering set and the current pixel rectangle kept; then applies the queued changes.
    void RenderOffscreenCameras();
    // The same for the on-screen cameras; before each the culling scene is brought up to date, after
    // each the renderers removed meanwhile leave it.
    void RenderCameras();
    bool IsRendering() const { return m_IsRendering; }

    // The current camera resolved (null when it no longer exists).
    Camera* GetCurrentCamera() const;
    void SetCurrentCamera(Camera* camera);

    // Stores the window rectangle and resets the implicit aspect of every on-screen camera.
    void SetWindowRect(const Rectf& rect);
    const Rectf& GetWindowRect() const { return m_WindowRect; }
    const RectInt& GetCurrentPixelRect() const { return m_CurrentPixelRect; }
    void SetCurrentPixelRect(const RectInt& rect) { m_CurrentPixelRect = rect; }

    const CameraList& GetOnscreenCameras() const { return m_OnscreenCameras; }
    const CameraList& GetOffscreenCameras() const { return m_OffscreenCameras; }
    // The on-screen plus off-screen cameras; enumeration gives the on-screen list, then the off-screen one.
    int GetCameraCount() const { return int(m_OnscreenCameras.size() + m_OffscreenCameras.size()); }
    void GetAllCameras(std::vector<Camera*>& cameras) const;

    // Equal queues keep their insertion order.
    void AddRenderObject(int queue, CustomRenderObject& object);
    // Every entry of the object.
    void RemoveRenderObject(CustomRenderObject& object);
    const RenderObjects& GetRenderObjects() const { return m_RenderObjects; }

    // A script behaviour with "OnRenderObject" appends its node when it joins its managers and unlinks it
    // when it leaves.
    void AddRenderObjectBehaviour(BehaviourListNode& node);
    // Invokes each listed behaviour's "OnRenderObject" once, in list order: one removed meanwhile is not
    // visited, one added meanwhile waits for the next pass.
    void InvokeOnRenderObject();
    bool HasRenderObjectBehaviours() const { return !m_RenderObjectBehaviours.empty(); }

private:
    int m_CurrentCamera = 0;
    CameraList m_OnscreenCameras;
    CameraList m_OffscreenCameras;
    CameraList m_CamerasToAdd;
    CameraList m_CamerasToRemove;
    bool m_IsRendering = false;
    Rectf m_WindowRect{ 0.0f, 0.0f, 128.0f, 128.0f };
    RectInt m_CurrentPixelRect{ 0, 0, 128, 128 };
    RenderObjects m_RenderObjects;
    BehaviourList m_RenderObjectBehaviours;
};

// The registry: created by the class initialisation of GraphicsSettings and destroyed by its clean-up.
// GetCameraRegistry is for code that runs within that time (outside it the process stops with a fatal
// error); GetCameraRegistryPtr answers null outside it.
CameraRegistry& GetCameraRegistry();
CameraRegistry* GetCameraRegistryPtr();
void CreateCameraRegistry();
void DestroyCameraRegistry();
// The registry's current camera; null when there is none or no registry.
inline Camera* GetCurrentCamera()
{
    CameraRegistry* registry = GetCameraRegistryPtr();
    return registry ? registry->GetCurrentCamera() : nullptr;
}
