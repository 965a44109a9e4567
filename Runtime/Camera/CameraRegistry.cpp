#include "Runtime/Camera/CameraRegistry.h"

#include "Runtime/Mono/MonoBehaviour.h"

void CameraRegistry::AddRenderObjectBehaviour(BehaviourListNode& node)
{
    BehaviourList::unlink(node);
    m_RenderObjects.push_back(node);
}

void CameraRegistry::CallRenderObjectBehaviours()
{
    // Each node goes back before its call, so a node removed meanwhile is skipped.
    BehaviourList pass;
    pass.swap(m_RenderObjects);
    while (!pass.empty())
    {
        BehaviourListNode* node = pass.first();
        BehaviourList::unlink(*node);
        m_RenderObjects.push_back(*node);
        static_cast<MonoBehaviour*>(node->behaviour)->CallOnRenderObject();
    }
}

void CameraRegistry::SetWindowRect(float x, float y, float width, float height)
{
    m_Window[0] = x;
    m_Window[1] = y;
    m_Window[2] = width;
    m_Window[3] = height;
}

void CameraRegistry::GetWindowRect(float& x, float& y, float& width, float& height) const
{
    x = m_Window[0];
    y = m_Window[1];
    width = m_Window[2];
    height = m_Window[3];
}

CameraRegistry& GetCameraRegistry()
{
    static CameraRegistry registry;
    return registry;
}
