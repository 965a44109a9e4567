#include "Runtime/Renderers/CullingScene.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Renderers/Renderer.h"

namespace
{
    CullingScene* g_CullingScene = nullptr;
}

int CullingScene::AddRenderer(Renderer& renderer)
{
    if (m_CullingDepth > 0)
        return -1;
    SceneNode node;
    node.renderer = &renderer;
    m_Nodes.push_back(node);
    m_Bounds.push_back(AABB(Vector3f::zero(), Vector3f::zero()));
    return int(m_Nodes.size()) - 1;
}

void CullingScene::RemoveRenderer(int handle)
{
    const int last = int(m_Nodes.size()) - 1;
    if (handle < 0 || handle > last)
        return;
    if (handle != last)
    {
        m_Nodes[size_t(handle)] = m_Nodes[size_t(last)];
        m_Bounds[size_t(handle)] = m_Bounds[size_t(last)];
        BaseRenderer* moved = m_Nodes[size_t(handle)].renderer;
        // Only scene renderers are registered here.
        static_cast<Renderer*>(moved)->SetSceneHandle(handle);
    }
    m_Nodes.pop_back();
    m_Bounds.pop_back();
    // Queued handles: the removed node's go, the moved node's follow it.
    for (size_t i = 0; i < m_DirtyHandles.size();)
    {
        if (m_DirtyHandles[i] == handle)
            m_DirtyHandles.erase(m_DirtyHandles.begin() + ptrdiff_t(i));
        else
        {
            if (m_DirtyHandles[i] == last)
                m_DirtyHandles[i] = handle;
            ++i;
        }
    }
}

void CullingScene::UpdateDirtyBounds()
{
    for (int handle : m_DirtyHandles)
    {
        if (handle < 0 || handle >= int(m_Nodes.size()))
            continue;
        SceneNode& node = m_Nodes[size_t(handle)];
        m_Bounds[size_t(handle)] = node.renderer->GetWorldAABB();
        node.queuedForBoundsUpdate = false;
    }
    m_DirtyHandles.clear();
}

CullingScene* GetCullingScene()
{
    return g_CullingScene;
}

void CreateCullingScene()
{
    if (g_CullingScene == nullptr)
        g_CullingScene = new CullingScene();
}

void DestroyCullingScene()
{
    delete g_CullingScene;
    g_CullingScene = nullptr;
}
