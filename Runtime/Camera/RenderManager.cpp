/*
 * Keeps each registered camera once, as a pointer it does not own, and renders the cameras in the
 * order they were added.
 */
#include "Runtime/Camera/RenderManager.h"

#include <algorithm>

#include "Runtime/Camera/Camera.h"

void RenderManager::AddCamera(Camera& camera)
{
    if (std::find(m_Cameras.begin(), m_Cameras.end(), &camera) == m_Cameras.end())
        m_Cameras.push_back(&camera);
}

void RenderManager::RemoveCamera(Camera& camera)
{
    m_Cameras.erase(std::remove(m_Cameras.begin(), m_Cameras.end(), &camera), m_Cameras.end());
}

void RenderManager::RenderCameras()
{
    // A camera may leave the list while rendering: walk a copy.
    const std::vector<Camera*> cameras = m_Cameras;
    for (Camera* camera : cameras)
    {
        // The copied pointer is only compared until the live list confirms it, so a camera
        // destroyed after its removal is not touched.
        if (std::find(m_Cameras.begin(), m_Cameras.end(), camera) != m_Cameras.end())
            camera->Render();
    }
}

RenderManager& GetRenderManager()
{
    static RenderManager manager;
    return manager;
}
