#include "Runtime/Camera/CameraRegistry.h"

#include "Runtime/Camera/RenderManager.h"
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
    GetRenderManager().SetWindowRect(Rectf(x, y, width, height));
}

void CameraRegistry::GetWindowRect(float& x, float& y, float& width, float& height) const
{
    const Rectf& window = GetRenderManager().GetWindowRect();
    x = window.x;
    y = window.y;
    width = window.width;
    height = window.height;
}

CameraRegistry& GetCameraRegistry()
{
    static CameraRegistry registry;
    return registry;
}
