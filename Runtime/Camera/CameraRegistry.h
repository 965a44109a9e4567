#pragma once
// The registry of the render pipeline: the behaviours that draw in "OnRenderObject", and access to the
// window rectangle, which the render manager holds.

#include "Runtime/BaseClasses/BehaviourManager.h"

class Camera;

class CameraRegistry
{
public:
    CameraRegistry() = default;
    CameraRegistry(const CameraRegistry&) = delete;
    CameraRegistry& operator=(const CameraRegistry&) = delete;

    // A script component appends its node when enabled and unlinks it when disabled.
    void AddRenderObjectBehaviour(BehaviourListNode& node);
    // Calls each listed behaviour's "OnRenderObject" once, in list order; the list may change meanwhile.
    void CallRenderObjectBehaviours();
    bool HasRenderObjectBehaviours() const { return !m_RenderObjects.empty(); }

    // The render manager's window rectangle.
    void SetWindowRect(float x, float y, float width, float height);
    void GetWindowRect(float& x, float& y, float& width, float& height) const;

    // The camera being rendered (set while Camera::Render runs), or null.
    Camera* GetCurrentCamera() const { return m_CurrentCamera; }
    void SetCurrentCamera(Camera* camera) { m_CurrentCamera = camera; }

private:
    BehaviourList m_RenderObjects;
    Camera* m_CurrentCamera = nullptr;
};

// Made on first use.
CameraRegistry& GetCameraRegistry();
// The registry's current camera.
inline Camera* GetCurrentCamera() { return GetCameraRegistry().GetCurrentCamera(); }
