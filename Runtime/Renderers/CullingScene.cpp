/*
 * Holds the table of scene renderers that cameras cull, as parallel arrays of nodes, boxes and
 * visibility bytes indexed by scene handle. When occlusion data is installed, the nodes are
 * reordered so that its objects come first, and the rest follow as dynamic nodes. The culling
 * depth guards the table: while it is above 0, additions are refused and removals are queued, so
 * indices stay valid during callbacks. SetVisible marks what was seen during a frame, and
 * UpdateVisibilityAtFrameStart compares and ages those marks at the start of the next. Whenever a
 * node moves, its renderer must be told the new handle.
 */
#include "Runtime/Renderers/CullingScene.h"

#include <algorithm>
#include <cstring>

#include "Kits/Occlusion/OcclusionKit.h"
#include "Runtime/Allocator/Memory.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/Renderers/CullingLists.h"
#include "Runtime/Renderers/OcclusionSetup.h"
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
    // Growing the arrays could move them under a loop that is reading them, so nothing is added at
    // depth above 0.
    if (m_CullingDepth > 0)
        return -1;
    SceneNode node;
    node.renderer = &renderer;
    node.layer = renderer.GetLayer();
    m_Nodes.push_back(node);
    // The three arrays grow together; a handle indexes all of them, so their sizes must stay
    // equal.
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
    // The node stays in place, so other handles keep their meaning. A second removal of the same
    // handle is not queued again and returns null, since the renderer is already forgotten.
    if (m_CullingDepth > 0)
    {
        if (!node.removalPending)
            m_PendingRemovals.push_back(handle);
        node.removalPending = true;
        node.renderer = nullptr;
        return renderer;
    }
    // A static node's position is its object's index in the occlusion data, so the slot is emptied
    // and no other node may move into it.
    if (handle < m_StaticCount)
    {
        node.renderer = nullptr;
        node.queuedForBoundsUpdate = false;
        m_Visibility[size_t(handle)] = 0;
        return renderer;
    }
    // Filling the gap with the last node avoids shifting the rest: removing handle 1 of 5 moves
    // node 4 to 1 and leaves 4 nodes.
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
        // The removed handle is tested before the moved one is renamed to it, so the renamed entry
        // survives. After an erase the index stays, because the next entry has slid into its
        // place.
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
    // Taking the list out first leaves the member empty, so RemoveRenderer has no pending handles
    // to rewrite while this loop runs.
    pending.swap(m_PendingRemovals);
    std::sort(pending.begin(), pending.end());
    // Descending: moving the last node never disturbs a handle still to be removed.
    for (size_t i = pending.size(); i-- > 0;)
    {
        // With 7 nodes and handles 2 and 5 pending, removing 5 moves node 6 there, then removing 2
        // moves node 5; in each step the handle still to come is untouched.
        const int handle = pending[i];
        if (handle < int(m_Nodes.size()) && m_Nodes[size_t(handle)].removalPending)
        {
            // A static slot outlives its removal, and CleanupOcclusionData drops only emptied
            // slots that no longer carry this flag.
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
        // The flag is cleared after the refresh, so a handle queued twice is refreshed once. Nodes
        // whose renderer has gone keep their old box.
        if (!node.queuedForBoundsUpdate || node.renderer == nullptr)
            continue;
        m_Bounds[size_t(handle)] = node.renderer->GetWorldAABB();
        node.queuedForBoundsUpdate = false;
    }
    m_DirtyHandles.clear();
}

CullingScene::~CullingScene()
{
    m_OcclusionData = nullptr;
    // The query was constructed inside a separately allocated block, so it is destroyed before
    // that memory is freed. The gate states attached to it are freed last.
    Occlusion::DestroyQuery(m_OcclusionQuery);
    if (m_OcclusionQuery != nullptr)
        FreeMemory(m_OcclusionQuery, kMemCulling);
    if (m_GateStates != nullptr)
        FreeMemory(m_GateStates, kMemCulling);
}

void CullingScene::BeginCulling()
{
    // The tables may not change under a running cull: the rebuild waits for the next camera.
    if (m_NeedsRebuild && m_CullingDepth == 0)
    {
        // At a raised depth this is not reached and the flag stays set, so a later call still does
        // the rebuild.
        m_NeedsRebuild = false;
        InstallOcclusionData();
    }
}

void CullingScene::ScheduleOcclusionRebuild()
{
    // Until the rebuild runs there is no occlusion data and the static count is 0, so every node
    // counts as dynamic.
    CleanupOcclusionData();
    m_NeedsRebuild = true;
}

void CullingScene::CleanupOcclusionData()
{
    m_OcclusionData = nullptr;
    Occlusion::DestroyQuery(m_OcclusionQuery);
    if (m_OcclusionQuery != nullptr)
        FreeMemory(m_OcclusionQuery, kMemCulling);
    m_OcclusionQuery = nullptr;
    if (m_GateStates != nullptr)
        FreeMemory(m_GateStates, kMemCulling);
    m_GateStates = nullptr;
    for (SceneNode& node : m_Nodes)
        node.staticIndex = -1;
    // This must be 0 before the loop below: RemoveRenderer would otherwise only empty a static
    // slot again, and the loop would never get past it.
    m_StaticCount = 0;
    // At a raised depth RemoveRenderer would only queue the nodes. Leftover placeholders go in a
    // later cleanup, such as the one InstallOcclusionData starts with.
    if (m_CullingDepth > 0)
        return;
    // Placeholders and emptied static slots go; a deferred removal keeps its node until it is applied.
    for (size_t i = 0; i < m_Nodes.size();)
    {
        // The index stays after a removal, because the last node may have moved into this position
        // and needs the same test.
        if (m_Nodes[i].renderer == nullptr && !m_Nodes[i].removalPending)
            RemoveRenderer(int(i));
        else
            ++i;
    }
}

int CullingScene::AppendPlaceholder()
{
    // A node with no renderer and an empty box, which only holds the position of an object whose
    // renderer cannot be used.
    m_Nodes.push_back(SceneNode());
    m_Bounds.push_back(AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)));
    m_Visibility.push_back(0);
    return int(m_Nodes.size()) - 1;
}

void CullingScene::SwapNodes(int a, int b)
{
    // Queued dirty handles and pending removals are not rewritten here, so both queues must be
    // empty before nodes are swapped.
    std::swap(m_Nodes[size_t(a)], m_Nodes[size_t(b)]);
    std::swap(m_Bounds[size_t(a)], m_Bounds[size_t(b)]);
    std::swap(m_Visibility[size_t(a)], m_Visibility[size_t(b)]);
    // Only scene renderers are registered here.
    if (BaseRenderer* renderer = m_Nodes[size_t(a)].renderer)
        static_cast<Renderer*>(renderer)->SetSceneHandle(a);
    if (BaseRenderer* renderer = m_Nodes[size_t(b)].renderer)
        static_cast<Renderer*>(renderer)->SetSceneHandle(b);
}

void CullingScene::InstallOcclusionData()
{
    // Both queues hold handles that the reordering below would make stale, so they are worked off
    // first. The removals are applied only at culling depth 0.
    UpdateDirtyBounds();
    ProcessPendingRemovals();
    CleanupOcclusionData();

    const OcclusionSetup* settings = GetLevelOcclusionSetup();
    const Occlusion::Data* data = settings != nullptr ? settings->GetOcclusionData() : nullptr;
    if (data == nullptr)
        return;

    // Each object of the data claims one node: its loaded renderer's, or a placeholder. A renderer listed
    // for two objects keeps the first; the second gets a placeholder, so that node i is object i.
    const dynamic_array<PPtr<Renderer>>& listed = settings->GetPVSObjectsArray();
    const int objectCount = Occlusion::GetObjectCount(data);
    for (int i = 0; i < objectCount; ++i)
    {
        const uint32_t user = Occlusion::GetObjectUserIndex(data, i);
        int handle = -1;
        if (user < listed.size())
        {
            Object* object = Object::FindLoadedObject(listed[user].GetInstanceID());
            if (object != nullptr && object->IsDerivedFromClassID(ClassID::Renderer))
            {
                const int candidate = static_cast<Renderer*>(object)->GetSceneHandle();
                // The handle must lie in this table, its node must point back to the same
                // renderer, and no earlier object may have claimed it. Otherwise the object gets a
                // placeholder.
                if (candidate >= 0 && candidate < int(m_Nodes.size()) &&
                    m_Nodes[size_t(candidate)].renderer == static_cast<BaseRenderer*>(static_cast<Renderer*>(object)) &&
                    m_Nodes[size_t(candidate)].staticIndex == -1)
                    handle = candidate;
            }
        }
        if (handle == -1)
            handle = AppendPlaceholder();
        m_Nodes[size_t(handle)].staticIndex = i;
    }
    // Every node goes to the position of its object.
    for (int p = 0; p < int(m_Nodes.size()); ++p)
    {
        // Each swap puts one object in its final position, so the loop ends. Static indices [-1,
        // 2, 0, 1] become [0, -1, 2, 1] after position 1 and [0, 1, 2, -1] after position 3, which
        // leaves the dynamic node last.
        while (true)
        {
            const int s = m_Nodes[size_t(p)].staticIndex;
            if (s == -1 || s == p)
                break;
            SwapNodes(p, s);
        }
    }
    m_StaticCount = objectCount;
    m_OcclusionData = data;

    void* block = AllocateMemory(Occlusion::kQueryBlockSize, kMemCulling, 16);
    m_OcclusionQuery = Occlusion::ConstructQuery(block, Occlusion::kQueryBlockSize, data);
    if (m_OcclusionQuery == nullptr)
    {
        // The member is null here, so the cleanup cannot free the block and it has to be released
        // first. The cleanup then drops the placeholders and makes every node dynamic again.
        FreeMemory(block, kMemCulling);
        CleanupOcclusionData();
        return;
    }

    // Gates: no portal component exists, so the states keep their zeroed (closed) bits.
    const int gateCount = Occlusion::GetGateCount(data);
    const dynamic_array<PPtr<OcclusionPortal>>& portals = settings->GetPVSPortalsArray();
    if (gateCount > 0 && !portals.empty())
    {
        const int words = Occlusion::GetGateStateWordCount(data);
        m_GateStates = static_cast<uint32_t*>(AllocateMemory(size_t(words) * sizeof(uint32_t), kMemCulling, 16));
        // Cleared before the query is attached, so it never sees uninitialised bits.
        std::memset(m_GateStates, 0, size_t(words) * sizeof(uint32_t));
        Occlusion::AttachGateStates(m_OcclusionQuery, m_GateStates, size_t(words));
        for (int g = 0; g < gateCount; ++g)
        {
            const uint64_t user = Occlusion::GetGateUserIndex(data, g);
            if (user < listed.size())
                continue;
            const uint64_t portal = user - listed.size();
            if (portal >= portals.size())
                continue;
            Object* object = Object::FindLoadedObject(portals[size_t(portal)].GetInstanceID());
            if (object == nullptr || !object->IsDerivedFromClassID(OcclusionSetup::kOcclusionPortalClassID))
                continue;
            // A portal component would take its gate index and open or close it here.
        }
    }
}

void CullingScene::SetVisible(const IndexList* lists)
{
    const IndexList& statics = lists[kStaticRenderers];
    for (int i = 0; i < statics.count; ++i)
        m_Visibility[size_t(statics.indices[i])] |= kVisibleThisFrame;
    const IndexList& dynamics = lists[kDynamicRenderers];
    // Dynamic indices count from the first dynamic node: with 100 static nodes, index 3 is handle
    // 103.
    for (int i = 0; i < dynamics.count; ++i)
        m_Visibility[size_t(m_StaticCount + dynamics.indices[i])] |= kVisibleThisFrame;

    // Callbacks may remove renderers. Those removals stay queued after this scope and are applied
    // by a later ProcessPendingRemovals.
    CullingDepthScope depth(*this);
    // The node count cannot change while the depth is raised; a renderer removed from a callback
    // leaves its node without a renderer.
    for (size_t i = 0; i < m_Nodes.size(); ++i)
    {
        // Exactly 1 means seen now, not last frame and not yet told. A byte of 3 was also seen
        // last frame, and 5 was already told through an earlier camera or light this frame.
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
            // Exactly 2 means seen last frame with no mark since, as any mark would have added
            // kVisibleThisFrame.
            if (m_Visibility[i] != kVisibleLastFrame)
                continue;
            if (BaseRenderer* renderer = m_Nodes[i].renderer)
                renderer->RendererBecameInvisible();
        }
        for (uint8_t& byte : m_Visibility)
            byte = uint8_t((byte << 1) & kVisibleLastFrame);
    }
    // Outside the inner block on purpose: the scope must have lowered the depth first, or the call
    // would return without removing anything.
    ProcessPendingRemovals();
}

void CullingScene::AttachResults(dynamic_array<VisibleNode>& visibleNodes)
{
    // Only the address is kept, so the array must be detached before it is destroyed.
    m_LiveResults.push_back(&visibleNodes);
}

void CullingScene::DetachResults(dynamic_array<VisibleNode>& visibleNodes)
{
    // Searches from the newest entry and removes one match, so an array attached twice needs two
    // detaches. An array that is not attached is ignored.
    for (size_t i = m_LiveResults.size(); i-- > 0;)
    {
        if (m_LiveResults[i] == &visibleNodes)
        {
            m_LiveResults.erase(m_LiveResults.begin() + ptrdiff_t(i), m_LiveResults.begin() + ptrdiff_t(i) + 1);
            return;
        }
    }
}

void CullingScene::ForgetInLiveResults(const BaseRenderer* renderer)
{
    for (dynamic_array<VisibleNode>* visibleNodes : m_LiveResults)
    {
        for (VisibleNode& visible : *visibleNodes)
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
    // A second call keeps the existing scene and its registered renderers.
    if (g_CullingScene == nullptr)
        g_CullingScene = new CullingScene();
}

void DestroyCullingScene()
{
    delete g_CullingScene;
    // Reset so that the frame steps do nothing and CreateCullingScene can make a new scene.
    g_CullingScene = nullptr;
}

void CullingSceneFrameStart()
{
    if (g_CullingScene != nullptr)
        g_CullingScene->UpdateVisibilityAtFrameStart();
}

void CullingSceneFrameEnd()
{
    // Registered nodes and their visibility bytes carry over to the next frame, where the ageing
    // step needs them.
    if (g_CullingScene != nullptr)
        g_CullingScene->ClearIntermediateRenderers();
}
