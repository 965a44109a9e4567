#include "Runtime/Renderers/CullingScene.h"

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/Camera/CullingResults.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    CullingScene* g_CullingScene = nullptr;

    // Raises the culling depth for the scope.
    class CullingDepthScope
    {
    public:
        explicit CullingDepthScope(CullingScene& scene) : m_Scene(scene) { m_Scene.IncrementCullingDepth(); }
        ~CullingDepthScope() { m_Scene.DecrementCullingDepth(); }
        CullingDepthScope(const CullingDepthScope&) = delete;
        CullingDepthScope& operator=(const CullingDepthScope&) = delete;

    private:
        CullingScene& m_Scene;
    };
}

int CullingScene::AddRenderer(Renderer& renderer)
{
    if (m_CullingDepth > 0)
        return -1;
    SceneNode node;
    node.renderer = &renderer;
    node.layer = renderer.GetLayer();
    m_Nodes.push_back(node);
    m_Bounds.push_back(renderer.GetWorldAABB());
    m_Visibility.push_back(0);
    return int(m_Nodes.size()) - 1;
}

BaseRenderer* CullingScene::RemoveRenderer(int handle)
{
    const int last = int(m_Nodes.size()) - 1;
    if (handle < 0 || handle > last)
    {
        ErrorString("Invalid SceneHandle");
        return nullptr;
    }
    SceneNode& node = m_Nodes[size_t(handle)];
    BaseRenderer* renderer = node.renderer;
    // Whatever culled or is rendering must not reach the renderer any more.
    if (renderer != nullptr)
        ForgetInLiveResults(renderer);
    if (m_CullingDepth > 0)
    {
        if (!node.removalPending)
            m_PendingRemovals.push_back(handle);
        node.removalPending = true;
        node.renderer = nullptr;
        return renderer;
    }
    if (handle < m_StaticCount)
    {
        node.renderer = nullptr;
        node.queuedForBoundsUpdate = false;
        m_Visibility[size_t(handle)] = 0;
        return renderer;
    }
    if (handle != last && m_Nodes[size_t(last)].renderer != nullptr)
    {
        m_Nodes[size_t(handle)] = m_Nodes[size_t(last)];
        m_Bounds[size_t(handle)] = m_Bounds[size_t(last)];
        m_Visibility[size_t(handle)] = m_Visibility[size_t(last)];
        // Only scene renderers are registered here.
        static_cast<Renderer*>(m_Nodes[size_t(handle)].renderer)->SetSceneHandle(handle);
    }
    else if (handle != last)
    {
        // The last node is a placeholder or a deferred removal: it moves as it is.
        m_Nodes[size_t(handle)] = m_Nodes[size_t(last)];
        m_Bounds[size_t(handle)] = m_Bounds[size_t(last)];
        m_Visibility[size_t(handle)] = m_Visibility[size_t(last)];
    }
    m_Nodes.pop_back();
    m_Bounds.pop_back();
    m_Visibility.pop_back();
    // Queued handles: the removed node's go, the moved node's follow it.
    for (size_t i = 0; i < m_DirtyHandles.size();)
    {
        if (m_DirtyHandles[i] == handle)
            m_DirtyHandles.erase(m_DirtyHandles.begin() + ptrdiff_t(i), m_DirtyHandles.begin() + ptrdiff_t(i) + 1);
        else
        {
            if (m_DirtyHandles[i] == last)
                m_DirtyHandles[i] = handle;
            ++i;
        }
    }
    // So do pending removals (a removal outside culling while some are still deferred).
    for (int& pending : m_PendingRemovals)
    {
        if (pending == last)
            pending = handle;
    }
    return renderer;
}

void CullingScene::ProcessPendingRemovals()
{
    if (m_PendingRemovals.empty() || m_CullingDepth > 0)
        return;
    dynamic_array<int> pending(kMemCulling);
    pending.swap(m_PendingRemovals);
    std::sort(pending.begin(), pending.end());
    // Descending: moving the last node never disturbs a handle still to be removed.
    for (size_t i = pending.size(); i-- > 0;)
    {
        const int handle = pending[i];
        if (handle < int(m_Nodes.size()) && m_Nodes[size_t(handle)].removalPending)
        {
            m_Nodes[size_t(handle)].removalPending = false;
            RemoveRenderer(handle);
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
        if (!node.queuedForBoundsUpdate || node.renderer == nullptr)
            continue;
        m_Bounds[size_t(handle)] = node.renderer->GetWorldAABB();
        node.queuedForBoundsUpdate = false;
    }
    m_DirtyHandles.clear();
}

void CullingScene::BeginCulling()
{
    // No occlusion data is installed yet: a rebuild only clears the request.
    if (m_NeedsRebuild)
        m_NeedsRebuild = false;
}

void CullingScene::ScheduleOcclusionRebuild()
{
    m_NeedsRebuild = true;
}

void CullingScene::SetVisible(CameraCullingResults& results)
{
    SetVisible(results.visibleIndices);
}

void CullingScene::SetVisible(const IndexList* lists)
{
    const IndexList& statics = lists[kStaticRenderers];
    for (int i = 0; i < statics.count; ++i)
        m_Visibility[size_t(statics.indices[i])] |= kVisibleThisFrame;
    const IndexList& dynamics = lists[kDynamicRenderers];
    for (int i = 0; i < dynamics.count; ++i)
        m_Visibility[size_t(m_StaticCount + dynamics.indices[i])] |= kVisibleThisFrame;

    CullingDepthScope depth(*this);
    // The node count cannot change while the depth is raised; a renderer removed from a callback
    // leaves its node without a renderer.
    for (size_t i = 0; i < m_Nodes.size(); ++i)
    {
        if (m_Visibility[i] != kVisibleThisFrame)
            continue;
        m_Visibility[i] |= kBecameVisibleSent;
        if (BaseRenderer* renderer = m_Nodes[i].renderer)
            renderer->RendererBecameVisible();
    }
}

void CullingScene::UpdateVisibilityAtFrameStart()
{
    {
        CullingDepthScope depth(*this);
        for (size_t i = 0; i < m_Nodes.size(); ++i)
        {
            if (m_Visibility[i] != kVisibleLastFrame)
                continue;
            if (BaseRenderer* renderer = m_Nodes[i].renderer)
                renderer->RendererBecameInvisible();
        }
        for (uint8_t& byte : m_Visibility)
            byte = uint8_t((byte << 1) & kVisibleLastFrame);
    }
    ProcessPendingRemovals();
}

void CullingScene::AttachResults(CameraCullingResults& results)
{
    m_LiveResults.push_back(&results);
}

void CullingScene::DetachResults(CameraCullingResults& results)
{
    for (size_t i = m_LiveResults.size(); i-- > 0;)
    {
        if (m_LiveResults[i] == &results)
        {
            m_LiveResults.erase(m_LiveResults.begin() + ptrdiff_t(i), m_LiveResults.begin() + ptrdiff_t(i) + 1);
            return;
        }
    }
}

void CullingScene::ForgetInLiveResults(const BaseRenderer* renderer)
{
    for (CameraCullingResults* results : m_LiveResults)
    {
        for (VisibleNode& visible : results->visibleNodes)
        {
            if (visible.renderer == renderer)
                visible.renderer = nullptr;
        }
    }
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

void CullingSceneFrameStart()
{
    if (g_CullingScene != nullptr)
        g_CullingScene->UpdateVisibilityAtFrameStart();
}

void CullingSceneFrameEnd()
{
    if (g_CullingScene != nullptr)
        g_CullingScene->ClearIntermediateRenderers();
}
