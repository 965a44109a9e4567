#pragma once
// The cameras registered for rendering, in registration order, and the window they render into.

#include <vector>

#include "Runtime/Math/Rect.h"

class Camera;

class RenderManager
{
public:
    void AddCamera(Camera& camera);
    void RemoveCamera(Camera& camera);
    const std::vector<Camera*>& GetOnscreenCameras() const { return m_Cameras; }

    // Renders every registered camera in order.
    void RenderCameras();

    const Rectf& GetWindowRect() const { return m_WindowRect; }
    void SetWindowRect(const Rectf& rect) { m_WindowRect = rect; }

private:
    std::vector<Camera*> m_Cameras;
    Rectf m_WindowRect;
};

RenderManager& GetRenderManager();
